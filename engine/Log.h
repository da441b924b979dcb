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

// The lowest level the terminal (stderr) shows, Info unless set; the file and the captures keep
// every line. Applies to the sinks there are and to those configured later.
void SetTerminalLevel(LogLevel lowest);
LogLevel terminalLevel();

// The file keeps info lines in memory for a while; warnings and errors are written at once and
// take the waiting lines with them. Flush writes everything now (also done at exit);
// FlushIfDue does when lines have waited `seconds` (the engine calls it every frame).
void Flush();
void FlushIfDue(double seconds = 1.0);

// Where lines go. A file path that cannot be opened is reported on stderr and skipped.
void Configure(bool toStderr, const std::filesystem::path& file);

// The longest message a line keeps, in bytes before escaping; the rest is cut off and the line
// says how much.
inline constexpr size_t kMaxLineBytes = 8192;

// From now on no line shows `secret`: wherever it stands in a line (and in its JSON-escaped
// form), whoever writes it, it reads "****". Values shorter than 4 characters are ignored (they
// would mask ordinary text); at most 64 values are kept, the first ones. Any thread.
void HideSecret(std::string_view secret);
// `text` with every hidden secret masked: for callers that cut text before they log it.
std::string WithoutSecrets(std::string_view text);
// Tests: forgets the hidden secrets.
void ForgetSecretsForTests();
}  // namespace Log

// Bounds what one piece of work on this thread logs (a fetch, the reading of a catalogue that
// may list thousands of games): while it exists, each line keeps at most `maxLineBytes` and all
// lines together at most `maxBytes`; later lines are left out, and at its end one line says how
// many. Scopes nest: an inner one counts against the outer one.
class LogBudget {
  public:
    LogBudget(std::string what, size_t maxBytes = size_t{32} * 1024, size_t maxLineBytes = 512);
    ~LogBudget();
    LogBudget(const LogBudget&) = delete;
    LogBudget& operator=(const LogBudget&) = delete;

    // True (and the line counted as left out) when this thread's budget is spent: lets a caller
    // skip building a line that would not be written.
    static bool Skip();

    // The scope of this thread, or null (the log's own use).
    static LogBudget* current();
    // Takes a line of `bytes` (false: left out and counted); the budget's line length.
    bool Take(size_t bytes);
    size_t maxLineBytes() const { return maxLineBytes_; }

  private:
    std::string what_;
    size_t left_;
    size_t maxLineBytes_;
    size_t leftOut_ = 0;
    LogBudget* outer_;
};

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
