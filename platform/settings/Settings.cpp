/*
 * Answers typed lookups of operator settings from two sources: the environment, asked anew on each
 * lookup, and a JSON object read once when the object is built. A lookup finds the raw value,
 * converts it to the type asked for, hides it from the log if its key is secret, and only then
 * notes its use. A value that does not convert gives a warning and the caller's default, so the
 * getters report no error to the caller. Secrets must reach engine::Log::HideSecret before
 * anything that might print them.
 */
#include "platform/settings/Settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Strings.h"

extern char** environ;  // NOLINT: POSIX

namespace platform {

namespace {

// The operator's settings in the data folder (read, never written by the game).
const engine::OwnedFileName kSettingsFile{"settings.json"};

// Ignores case. Other text, the empty one included, gives nullopt, which Get turns into a warning
// and the default.
std::optional<bool> ParseBool(std::string_view text) {
    std::string t = engine::ToLower(text);
    if (t == "1" || t == "true" || t == "yes" || t == "on") return true;
    if (t == "0" || t == "false" || t == "no" || t == "off") return false;
    return std::nullopt;
}

// The whole text must be one decimal number that fits: "60" gives 60, while "60s", " 60", "+60"
// and an empty text give nullopt. An overflow is reported in ec.
std::optional<int64_t> ParseInt(std::string_view text) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// strtod needs a terminated string, which a string_view does not promise, hence the copy. The end
// check refuses trailing characters, so "0.5s" gives nullopt.
std::optional<double> ParseDouble(std::string_view text) {
    std::string s(text);
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return std::nullopt;
    return v;
}

// Environment values are text and get parsed; file values must already have the right JSON type.
// So 60 as text is an integer from the environment, but "60" in quotes in the file is not.
template <class T>
std::optional<T> Convert(const nlohmann::json& v, bool fromEnvironment) {
    if (fromEnvironment) {
        const auto& text = v.get_ref<const std::string&>();
        if constexpr (std::is_same_v<T, std::string>)
            return text;
        else if constexpr (std::is_same_v<T, bool>)
            return ParseBool(text);
        else if constexpr (std::is_same_v<T, int64_t>)
            return ParseInt(text);
        else
            return ParseDouble(text);
    }
    if constexpr (std::is_same_v<T, std::string>) {
        if (v.is_string()) return v.get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (v.is_boolean()) return v.get<bool>();
    } else if constexpr (std::is_same_v<T, int64_t>) {
        // A value above the int64_t range, such as 9223372036854775808, is held as unsigned and
        // would turn negative in the conversion, so it is refused. 60.0 is refused too, since it
        // is not an integer in JSON.
        if (v.is_number_integer() &&
            !(v.is_number_unsigned() && !std::in_range<int64_t>(v.get<uint64_t>())))
            return v.get<int64_t>();
    } else {
        // Takes whole numbers as well, so both 1 and 0.5 serve as a double.
        if (v.is_number()) return v.get<double>();
    }
    return std::nullopt;
}

}  // namespace

// The environment's secrets are hidden before the file is touched, so they stay hidden even when
// the file is missing or broken and the constructor returns early. In those cases values_ keeps
// its empty object and lookups fall back to the environment and the defaults.
Settings::Settings(std::filesystem::path file) : file_(std::move(file)) {
    // Whoever logs one of them later (a server that echoes it, a parser that quotes it), the
    // log shows "****".
    for (char** env = environ; env && *env; ++env) {
        std::string_view entry = *env;
        size_t eq = entry.find('=');
        if (eq != std::string_view::npos && IsSecretEnvironmentName(entry.substr(0, eq)))
            engine::Log::HideSecret(entry.substr(eq + 1));
    }
    if (file_.empty()) return;
    std::string error;
    bool missing = false;
    // A settings file holds a few dozen flat keys, some of them secrets: an error names the place
    // and the kind of fault, never the text around it.
    constexpr engine::JsonLimits kLimits{
        .maxBytes = size_t{1} << 20, .maxDepth = 16, .quoteText = false};
    std::optional<std::string> text =
        engine::ReadRegularFile(file_, kLimits.maxBytes, error, &missing);
    // A missing file is normal and passes without a log line; one that exists but can't be read is
    // an error.
    if (missing) return;
    if (!text) {
        engine::Log::Error("Settings: " + file_.string() + " can't be read (" + error +
                           "); using the defaults");
        return;
    }
    std::optional<nlohmann::json> parsed = engine::ParseJson(*text, "", error, kLimits);
    if (!parsed || !parsed->is_object()) {
        engine::Log::Error("Settings: " + file_.string() + " is not a JSON object" +
                           (parsed ? std::string() : " (" + error + ")") + "; using the defaults");
        return;
    }
    // Only an object gets this far; Lookup and the loop below rely on values_ being one.
    values_ = std::move(*parsed);
    for (const auto& [key, value] : values_.items())
        if (IsSecret(key) && value.is_string()) engine::Log::HideSecret(value.get<std::string>());
    engine::Log::Info("Settings: read " + std::to_string(values_.size()) + " keys from " +
                      file_.string());
}

// Rebuilds the settings when the data folder changes or an engine appears or goes away. withEngine
// is kept apart from the folder because an empty path alone would not tell "no engine" from an
// engine whose path is empty. A rebuild destroys the old object, so don't keep the reference
// across an engine change.
Settings& Settings::Instance() {
    static std::unique_ptr<Settings> settings;
    static std::filesystem::path folder;
    static bool withEngine = false;
    engine::Engine* e = engine::Engine::currentOrNull();
    std::filesystem::path now = e ? e->app().persistentDataPath() : std::filesystem::path();
    if (!settings || folder != now || withEngine != (e != nullptr)) {
        settings =
            std::make_unique<Settings>(e ? now / kSettingsFile.c_str() : std::filesystem::path());
        folder = now;
        withEngine = e != nullptr;
    }
    return *settings;
}

// Characters other than letters and digits become "_", so "a-b" and "a_b" share the variable
// ARROW_A_B.
std::string Settings::EnvironmentName(std::string_view key) {
    std::string out = "ARROW_";
    for (char c : key) {
        unsigned char u = static_cast<unsigned char>(c);
        out += std::isalnum(u) ? static_cast<char>(std::toupper(u)) : '_';
    }
    return out;
}

// Compares lower-case endings only; a key spelled "API_TOKEN" would not count as secret.
bool Settings::IsSecret(std::string_view key) {
    return key.ends_with("_secret") || key.ends_with("_token") || key.ends_with("_password");
}

// The upper-case twin of IsSecret, matching what EnvironmentName makes of a key. Change the
// endings in both together.
bool Settings::IsSecretEnvironmentName(std::string_view name) {
    return name.starts_with("ARROW_") &&
           (name.ends_with("_SECRET") || name.ends_with("_TOKEN") || name.ends_with("_PASSWORD"));
}

// A variable that is set but empty still wins over the file: GetString then returns "", and GetInt
// warns and returns its default. A JSON null in the file counts as no value.
std::optional<Settings::Found> Settings::Lookup(std::string_view key) const {
    std::string env = EnvironmentName(key);
    if (const char* v = std::getenv(env.c_str())) return Found{nlohmann::json(v), true};
    auto it = values_.find(key);
    if (it == values_.end() || it->is_null()) return std::nullopt;
    return Found{*it, false};
}

// Logs a key the first time it is used. The insert under the lock decides which caller logs, so
// two threads can't both do it, and the logging itself runs outside the lock.
void Settings::NoteUse(std::string_view key, const Found& found) const {
    {
        std::lock_guard lock(mutex_);
        if (!logged_.insert(std::string(key)).second) return;
    }
    std::string source =
        found.fromEnvironment ? EnvironmentName(key) : std::string("settings.json");
    if (IsSecret(key)) {
        engine::Log::Info("Settings: " + std::string(key) + " is set (from " + source + ")");
        return;
    }
    // Addresses may carry a login or a key in their user information or query.
    std::string shown = found.value.is_string()
                            ? engine::MaskAddress(found.value.get<std::string>())
                            : found.value.dump();
    engine::Log::Info("Settings: " + std::string(key) + " = " + shown + " (from " + source + ")");
}

template <class T>
T Settings::Get(std::string_view key, T defaultValue, const char* typeName) const {
    auto found = Lookup(key);
    if (!found) return defaultValue;
    std::optional<T> v = Convert<T>(found->value, found->fromEnvironment);
    if (!v) {
        // Neither the value nor its type is shown: the key may be a secret.
        engine::Log::Warning("Settings: " + std::string(key) + " is not " + typeName +
                             "; using the default");
        return defaultValue;
    }
    // Lookup reads the environment live, so a secret variable set after the constructor's scan is
    // hidden here, before the caller can pass the value on.
    if (IsSecret(key) && found->value.is_string())
        engine::Log::HideSecret(found->value.get_ref<const std::string&>());
    NoteUse(key, *found);
    return *v;
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
    return Get<std::string>(key, std::string(defaultValue), "a text");
}

int64_t Settings::GetInt(std::string_view key, int64_t defaultValue) const {
    return Get<int64_t>(key, defaultValue, "an integer");
}

double Settings::GetDouble(std::string_view key, double defaultValue) const {
    return Get<double>(key, defaultValue, "a number");
}

bool Settings::GetBool(std::string_view key, bool defaultValue) const {
    return Get<bool>(key, defaultValue, "true or false");
}

// Says nothing about the type: a value that GetInt would refuse still counts.
bool Settings::Has(std::string_view key) const {
    return Lookup(key).has_value();
}

}  // namespace platform
