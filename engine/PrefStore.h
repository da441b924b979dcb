// A small typed key-value store backed by one JSON file, saved atomically: the new content goes
// to a temporary file beside it (see TemporaryPathFor), is flushed to disk, and only then renamed
// over the file, so a crash leaves either the old or the new content, never a mix. A file that
// cannot be read as a store is kept aside as "<file>.corrupt" and the store starts empty
// (defaults).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class PrefStore {
  public:
    // `writeThrough` saves after every change (the file-backed store); otherwise Save() does.
    PrefStore(std::filesystem::path file, bool writeThrough);

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    void SetFloat(std::string_view key, float value);
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetString(std::string_view key, std::string_view value);
    bool GetBool(std::string_view key, bool defaultValue = false) const;
    void SetBool(std::string_view key, bool value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes the store to disk when it has unsaved changes. False (and logged) on failure.
    bool Save();

    const std::filesystem::path& file() const { return file_; }
    bool dirty() const { return dirty_; }

    // Holds back the saves of a write-through store for its lifetime, then saves once: changes
    // that belong together reach the disk in one atomic write, so a crash keeps all or none.
    class Batch {
      public:
        explicit Batch(PrefStore& store) : store_(store) { ++store_.batches_; }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        PrefStore& store_;
    };

  private:
    using Value = std::variant<int, float, std::string, bool>;
    void Load();
    void Changed();
    template <class T>
    T Get(std::string_view key, T defaultValue) const;
    void Set(std::string_view key, Value v);

    std::filesystem::path file_;
    bool writeThrough_;
    bool dirty_ = false;
    int batches_ = 0;  // open Batch scopes
    std::map<std::string, Value, std::less<>> values_;
};

// The running engine's preference store, as game code reaches it.
namespace PlayerPrefs {
int GetInt(std::string_view key, int defaultValue = 0);
void SetInt(std::string_view key, int value);
float GetFloat(std::string_view key, float defaultValue = 0);
void SetFloat(std::string_view key, float value);
std::string GetString(std::string_view key, std::string_view defaultValue = "");
void SetString(std::string_view key, std::string_view value);
bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();
void Save();
}  // namespace PlayerPrefs

}  // namespace engine
