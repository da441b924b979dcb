/*
 * Keeps typed preferences in a map and mirrors them to a JSON file in which each entry is a
 * one-member object whose key names the type, such as {"int": 3}. The constructor reads the file
 * once; after that, reads are answered from memory. A setter or delete that alters the map goes
 * through Changed, which marks the store dirty and, for a write-through store with no open batch,
 * saves at once. The PlayerPrefs functions forward to the store of the current engine.
 */
#include "engine/PrefStore.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace engine {

namespace {

using json = nlohmann::json;

// A store holds a few dozen short entries; anything near this size is not one of ours.
constexpr JsonLimits kLimits{.maxBytes = size_t{4} * 1024 * 1024, .maxDepth = 8};

// Expects an integer. The parser holds non-negative numbers as unsigned, and these must be read as
// such: 18446744073709551615 read as int64 would become -1 and pass.
bool FitsInt(const json& v) {
    return v.is_number_unsigned() ? std::in_range<int>(v.get<std::uint64_t>())
                                  : std::in_range<int>(v.get<std::int64_t>());
}

}  // namespace

PrefStore::PrefStore(std::filesystem::path file, bool writeThrough)
    : file_(std::move(file)), writeThrough_(writeThrough) {
    Load();
}

// Fills the map directly rather than through Set, so loading leaves the store clean and triggers
// no save.
void PrefStore::Load() {
    values_.clear();
    std::error_code ec;
    std::string error;
    bool missing = false;
    std::optional<std::string> text = ReadRegularFile(file_, kLimits.maxBytes, error, &missing);
    // No file yet is a normal start: empty store, nothing logged.
    if (missing) return;

    // Stays empty while the document is usable; any text here rejects the whole file below.
    std::string problem;
    std::string detail;
    json doc;
    if (!text) {
        problem = "can't be read: " + error;
    } else if (auto parsed = ParseJson(*text, "", error, kLimits); !parsed) {
        problem = "not valid JSON";
        detail = ": " + error;
    } else {
        doc = std::move(*parsed);
        if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object())
            problem = "no \"values\" object";
    }
    if (problem.empty()) {
        for (const auto& [key, entry] : doc["values"].items()) {
            // Exactly one member makes begin() valid and the type unambiguous.
            if (!entry.is_object() || entry.size() != 1) {
                problem = "entry '" + key + "' is not {type: value}";
                break;
            }
            auto only = entry.begin();
            const std::string& type = only.key();
            const json& v = only.value();
            // A number the type cannot hold would wrap or become infinite: that entry alone is
            // dropped (its default is used); the rest is read, and a copy of the file is kept
            // aside before the next save drops the entry from it.
            if ((type == "int" && v.is_number_integer() && !FitsInt(v)) ||
                (type == "float" && v.is_number() && !std::isfinite(v.get<float>()))) {
                std::filesystem::path aside = file_;
                aside += ".corrupt";
                // Written as every store file is: a link in its place is replaced, not followed.
                int err = WriteFileAtomically(aside, *text);
                std::string message = "Preferences " + file_.string() + ": entry '";
                message += key + "' holds " + v.dump() + ", out of range for ";
                message += (type == "int" ? "an int" : "a float");
                message += "; using the default (the file is kept as " + aside.string();
                if (err != 0) message += std::string(" failed: ") + std::strerror(err);
                Log::Error(message + ")");
                // The store is not marked dirty, so the file keeps this entry until a later change
                // is saved.
                continue;
            }
            // Types are matched strictly, except that a float also takes a whole number: {"float":
            // 2} loads as 2.0, while {"int": 2.5} rejects the file.
            if (type == "int" && v.is_number_integer())
                values_[key] = v.get<int>();
            else if (type == "float" && v.is_number())
                values_[key] = v.get<float>();
            else if (type == "string" && v.is_string())
                values_[key] = v.get<std::string>();
            else if (type == "bool" && v.is_boolean())
                values_[key] = v.get<bool>();
            else {
                problem = "entry '" + key + "' has a bad type or value";
                break;
            }
        }
    }
    if (problem.empty()) return;

    // Entries read before the bad one go too, so a rejected file never leaves a half-filled store.
    values_.clear();
    std::filesystem::path aside = file_;
    aside += ".corrupt";
    // With an error code the rename does not throw; a failure only adds its reason to the log
    // line.
    std::filesystem::rename(file_, aside, ec);
    Log::Error("Preferences " + file_.string() + " are unreadable (" + problem + ")" + detail +
               "; kept as " + aside.string() + (ec ? " failed: " + ec.message() : std::string()) +
               ", starting from defaults");
}

bool PrefStore::Save() {
    if (!dirty_) return true;
    json values = json::object();
    for (const auto& [key, v] : values_) {
        json entry;
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                // The member name is the type tag Load looks for, so the two must change together.
                // The last branch takes whatever is left: a new alternative in Value needs its own
                // branch before it.
                if constexpr (std::is_same_v<T, int>)
                    entry["int"] = x;
                else if constexpr (std::is_same_v<T, float>)
                    entry["float"] = x;
                else if constexpr (std::is_same_v<T, std::string>)
                    entry["string"] = x;
                else
                    entry["bool"] = x;
            },
            v);
        values[key] = std::move(entry);
    }
    std::string text = json{{"format", 1}, {"values", values}}.dump(1);

    std::error_code ec;
    // A bare file name has no parent to create. The error code is not checked here; the write
    // below reports its own failure.
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    const char* step = "write";
    if (int err = WriteFileAtomically(file_, text, &step); err != 0) {
        Log::Error(std::string("Preferences: can't ") + step + " " + file_.string() + ": " +
                   std::strerror(err));
        // The store stays dirty, so the next Save tries again.
        return false;
    }
    dirty_ = false;
    return true;
}

void PrefStore::Changed() {
    dirty_ = true;
    if (writeThrough_ && batches_ == 0) Save();
}

// With nested batches only the outermost one saves, as the count goes 2, 1, 0. Save does nothing
// if no value changed. The store must outlive the batch.
PrefStore::Batch::~Batch() {
    if (--store_.batches_ == 0 && store_.writeThrough_) store_.Save();
}

// Nothing is converted between types: after SetInt("a", 1), GetFloat("a", 0.5F) returns 0.5.
template <class T>
T PrefStore::Get(std::string_view key, T defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return defaultValue;
}

// Setting an equal value costs no write. Variant equality includes the type, so float 1 over int 1
// counts as a change and replaces the stored type.
void PrefStore::Set(std::string_view key, Value v) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == v) return;
    values_.insert_or_assign(std::string(key), std::move(v));
    Changed();
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
    return Get<int>(key, defaultValue);
}
void PrefStore::SetInt(std::string_view key, int value) {
    Set(key, value);
}
float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
    return Get<float>(key, defaultValue);
}
void PrefStore::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    return Get<std::string>(key, std::string(defaultValue));
}
void PrefStore::SetString(std::string_view key, std::string_view value) {
    // The explicit copy is needed because a string_view does not convert to a string implicitly,
    // and the map must own its text.
    Set(key, std::string(value));
}
bool PrefStore::GetBool(std::string_view key, bool defaultValue) const {
    return Get<bool>(key, defaultValue);
}
void PrefStore::SetBool(std::string_view key, bool value) {
    Set(key, value);
}
// True for a value of any type, so a getter of another type can still return its default.
bool PrefStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void PrefStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    Changed();
}

// A write-through store then saves an empty "values" object; the file itself is not removed.
void PrefStore::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    Changed();
}

namespace PlayerPrefs {
namespace {
// Looked up on every call, so no reference to an engine's store is held between calls.
PrefStore& S() {
    return Engine::current().prefs();
}
}  // namespace
int GetInt(std::string_view key, int defaultValue) {
    return S().GetInt(key, defaultValue);
}
void SetInt(std::string_view key, int value) {
    S().SetInt(key, value);
}
float GetFloat(std::string_view key, float defaultValue) {
    return S().GetFloat(key, defaultValue);
}
void SetFloat(std::string_view key, float value) {
    S().SetFloat(key, value);
}
std::string GetString(std::string_view key, std::string_view defaultValue) {
    return S().GetString(key, defaultValue);
}
void SetString(std::string_view key, std::string_view value) {
    S().SetString(key, value);
}
bool HasKey(std::string_view key) {
    return S().HasKey(key);
}
void DeleteKey(std::string_view key) {
    S().DeleteKey(key);
}
void DeleteAll() {
    S().DeleteAll();
}
// The result is dropped, so game code learns of a failed save only from the log.
void Save() {
    S().Save();
}
}  // namespace PlayerPrefs

}  // namespace engine
