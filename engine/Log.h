// The engine's log: three levels, a global on/off switch, sinks to stderr and to a file in the
// data folder, and a capture sink for tests. Safe to call from any thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace Log {
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);

// The global switch: when off nothing is written anywhere (also not captured).
void SetEnabled(bool enabled);
bool enabled();
// Whether a line written now would go anywhere (switch on and a sink or capture to take it):
// lets a caller skip building lines that nobody reads.
bool wanted();

// Where lines go. A file path that cannot be opened is reported on stderr and skipped.
void Configure(bool toStderr, const std::filesystem::path& file);
}  // namespace Log

// Collects every line logged while it exists (tests). Several may exist at once.
class LogCapture {
  public:
    struct Entry {
        LogLevel level;
        std::string message;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> entries() const;
    std::vector<std::string> messages() const;
    // Lines containing `text`.
    size_t Count(std::string_view text) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    // Lines of `level` containing `text`.
    size_t Count(LogLevel level, std::string_view text) const;
    void Clear();

    void Add(LogLevel level, std::string_view message);

  private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace engine
