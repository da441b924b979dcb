/*
 * Turns locale names into languages, opens web addresses through a separate program and keeps the
 * screen, sleep and clipboard state that other code reads. An address passes the checks in
 * OpenURL, then goes to a replaced opener, to the log alone in a headless run, to a browser tab,
 * or to SpawnOpener. A started process is remembered in openers_ until PollOpeners collects it, so
 * a failure may be reported long after OpenURL returned true. The rules that hide environment
 * variables are shared by the whole process and must be registered before the first opener starts,
 * as each child gets its environment at spawn time.
 */
#include "engine/Application.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>

#include <spawn.h>
#include <sys/wait.h>

#include "engine/BrowserPage.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Strings.h"

extern char** environ;  // NOLINT: POSIX

namespace engine {

namespace {

struct HiddenRules {
    std::mutex mutex;
    // Plain function pointers, so that registering the same rule again can be found by comparing
    // them.
    std::vector<bool (*)(std::string_view)> rules;
};

HiddenRules& Hidden() {
    // Allocated and never deleted, so a call made while other statics are being destroyed still
    // finds the mutex and the rules.
    static auto* hidden = new HiddenRules();  // NOLINT: lives for the whole process
    return *hidden;
}

#ifndef __EMSCRIPTEN__
// The process's environment without the variables a rule hides ("NAME=value" entries).
std::vector<std::string> ChildEnvironment() {
    // Holds copies, so the list does not depend on environ once it is built.
    std::vector<std::string> out;
    for (char** env = environ; env && *env; ++env) {
        std::string_view entry = *env;
        // The rule sees the name alone: "LANG=de_DE" is asked about as "LANG". An entry without
        // "=" is passed whole, because substr takes npos as the rest of the string.
        if (!Application::IsHiddenFromChildProcesses(entry.substr(0, entry.find('='))))
            out.emplace_back(entry);
    }
    return out;
}
#endif

// Starts the opener without a shell; its process id, or -1 (errno-style code in `rc`). The
// child gets the standard streams and nothing else of ours: not the log, the fonts, the
// folder lock or the sockets, and none of the secrets in the environment.
int SpawnOpener(const std::string& program, const std::string& url, int& rc) {
#ifdef __EMSCRIPTEN__
    // The page starts no programs: OpenURL opens a tab instead.
    (void)program;
    (void)url;
    rc = ENOSYS;
    return -1;
#else
    pid_t pid = 0;
    std::string prog = program;
    // The list ends with a null pointer, as exec expects. The const_cast only fits the old
    // signature; posix_spawnp does not write to the arguments.
    std::vector<char*> argv{prog.data(), const_cast<char*>(url.c_str()), nullptr};
    // env must stay alive and unchanged until the spawn call, as envp points into its strings.
    std::vector<std::string> env = ChildEnvironment();
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    // Each early return has to undo only what was already set up: nothing here, the file actions
    // below.
    if ((rc = posix_spawn_file_actions_init(&actions)) != 0) return -1;
    if ((rc = posix_spawnattr_init(&attr)) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    // An ignored SIGPIPE (the game's own choice) and a blocked mask would pass on through exec.
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    // Closes descriptor 3 and everything above it in the child, which leaves 0, 1 and 2. From here
    // on each step runs only while rc is 0, so the first error code is the one the caller sees,
    // and both destroy calls are reached on every path.
    rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // glibc 2.34
    if (rc == 0) rc = posix_spawnattr_setsigmask(&attr, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr, &defaults);
    // The mask and the default set above are ignored by the spawn unless these two flags ask for
    // them.
    if (rc == 0)
        rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Arguments go as a list, never through a shell.
    if (rc == 0) rc = posix_spawnp(&pid, prog.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // A pid here means that the child was started, not that the address was opened. The caller
    // must collect it with waitpid, or it stays behind as a zombie.
    return rc == 0 ? static_cast<int>(pid) : -1;
#endif
}

}  // namespace

// A null rule is ignored, so the check below can call each entry without testing it.
void Application::HideFromChildProcesses(bool (*isHidden)(std::string_view name)) {
    HiddenRules& h = Hidden();
    std::lock_guard lock(h.mutex);
    if (isHidden && std::find(h.rules.begin(), h.rules.end(), isHidden) == h.rules.end())
        h.rules.push_back(isHidden);
}

// The rules run with the mutex held, so a rule must not call this function or
// HideFromChildProcesses: the mutex is not recursive. With no rules nothing is hidden.
bool Application::IsHiddenFromChildProcesses(std::string_view name) {
    HiddenRules& h = Hidden();
    std::lock_guard lock(h.mutex);
    return std::any_of(h.rules.begin(), h.rules.end(), [&](auto rule) { return rule(name); });
}

// The language is read from the environment once, here. A later change of LANG has no effect,
// while SetSystemLanguage still replaces the value.
Application::Application(Engine& engine, std::string productName, std::string identifier,
                         std::string version, std::filesystem::path assetsDir,
                         std::filesystem::path dataDir)
    : engine_(engine),
      productName_(std::move(productName)),
      identifier_(std::move(identifier)),
      version_(std::move(version)),
      assetsDir_(std::move(assetsDir)),
      dataDir_(std::move(dataDir)),
      language_(LanguageFromEnvironment()) {}

const char* Application::PlatformName(RuntimePlatform p) {
    switch (p) {
        case RuntimePlatform::LinuxPlayer:
            return "LinuxPlayer";
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::IPhonePlayer:
            return "IPhonePlayer";
        case RuntimePlatform::OSXEditor:
            return "OSXEditor";
        case RuntimePlatform::WindowsPlayer:
            return "WindowsPlayer";
    }
    // Reached only by a value outside the enum, such as one cast from a number.
    return "Unknown";
}

// Cuts the encoding and modifier off, then splits language from region, ignoring case:
// "de_DE.UTF-8" becomes "de_DE", then "de" and "de", which gives German. "zh_TW" gives "zh" and
// "tw", so ChineseTraditional. Only Chinese looks at the region; "pt_BR" and "pt" are both
// Portuguese.
SystemLanguage Application::LanguageFromLocale(std::string_view locale) {
    if (locale.empty()) return SystemLanguage::Unknown;
    // The C and POSIX locales are the system's untranslated (English) messages.
    if (locale == "C" || locale == "POSIX" || locale.starts_with("C."))
        return SystemLanguage::English;
    std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    std::string lang = ToLower(base.substr(0, base.find_first_of("_-")));
    std::string region = base.find_first_of("_-") == std::string_view::npos
                             ? std::string()
                             : ToLower(base.substr(base.find_first_of("_-") + 1));
    if (lang == "zh") {
        if (region == "tw" || region == "hk" || region == "mo" || region == "hant")
            return SystemLanguage::ChineseTraditional;
        if (region == "cn" || region == "sg" || region == "hans")
            return SystemLanguage::ChineseSimplified;
        // "zh" alone, or with a region not listed above, does not tell the script, so the general
        // value is returned.
        return SystemLanguage::Chinese;
    }
    // Built on the first call that gets this far. Several codes may share a language: "iw" and
    // "in" are the older codes for Hebrew and Indonesian, and "nb", "nn" and "no" all give
    // Norwegian.
    static const std::map<std::string, SystemLanguage> kCodes = {
        {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
        {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
        {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
        {"cs", SystemLanguage::Czech},         {"da", SystemLanguage::Danish},
        {"nl", SystemLanguage::Dutch},         {"en", SystemLanguage::English},
        {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
        {"fi", SystemLanguage::Finnish},       {"fr", SystemLanguage::French},
        {"de", SystemLanguage::German},        {"el", SystemLanguage::Greek},
        {"he", SystemLanguage::Hebrew},        {"iw", SystemLanguage::Hebrew},
        {"hu", SystemLanguage::Hungarian},     {"is", SystemLanguage::Icelandic},
        {"id", SystemLanguage::Indonesian},    {"in", SystemLanguage::Indonesian},
        {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
        {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
        {"lt", SystemLanguage::Lithuanian},    {"nb", SystemLanguage::Norwegian},
        {"nn", SystemLanguage::Norwegian},     {"no", SystemLanguage::Norwegian},
        {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},
        {"ro", SystemLanguage::Romanian},      {"ru", SystemLanguage::Russian},
        {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
        {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian},
        {"sk", SystemLanguage::Slovak},        {"sl", SystemLanguage::Slovenian},
        {"es", SystemLanguage::Spanish},       {"sv", SystemLanguage::Swedish},
        {"th", SystemLanguage::Thai},          {"tr", SystemLanguage::Turkish},
        {"uk", SystemLanguage::Ukrainian},     {"vi", SystemLanguage::Vietnamese},
    };
    auto it = kCodes.find(lang);
    return it == kCodes.end() ? SystemLanguage::Unknown : it->second;
}

// The first variable that is set and not empty decides, in the order POSIX gives them. With LC_ALL
// empty and LANG "fr_FR" the result is French; with LC_ALL "xx" it is Unknown, and LANG is not
// consulted.
SystemLanguage Application::LanguageFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return LanguageFromLocale(v);
    }
    return SystemLanguage::Unknown;
}

// Neither side goes below 1, so code that divides by the size never meets a zero: (0, -5) is
// stored as 1 x 1.
void Application::SetScreenSize(int width, int height) {
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}

// The value is stored before the observer runs, so sleepTimeout() already gives the new one there.
// The observer is told even when the value is the same as before.
void Application::SetSleepTimeout(int value) {
    sleepTimeout_ = value;
    if (onSleepTimeoutChanged) onSleepTimeoutChanged(value);
}

bool Application::OpenURL(std::string_view url) {
    std::string u(url);
    bool schemeOk = IsHttpUrl(u);
    // Taking the bytes as unsigned lets UTF-8 bytes from 0x80 up pass; as signed chars they would
    // be negative and count as control characters.
    bool clean = std::none_of(u.begin(), u.end(),
                              [](unsigned char c) { return c < 0x20 || c == 0x7f || c == ' '; });
    if (!schemeOk || !clean) {
        OpenFailed(u, "refused (only http and https addresses are opened)");
        return false;
    }
    // Recorded before any attempt, so an address that passed the checks is listed even if opening
    // it fails below. Refused ones are not.
    openedUrls_.push_back(u);
    // A replaced opener comes before the headless check, so it is called in headless runs too.
    if (urlOpener) {
        if (urlOpener(u)) return true;
        OpenFailed(u, "the opener refused it");
        return false;
    }
    if (engine_.config().headless) {
        Log::Info("OpenURL: " + MaskAddress(u) + " (headless run: not opened)");
        return true;
    }
    Log::Info("OpenURL: " + MaskAddress(u));
#ifdef __EMSCRIPTEN__
    // In the browser an address opens in a tab of its own, beside the game's.
    if (!BrowserPage::OpenTab(u)) {
        OpenFailed(u, "the browser refused to open a tab");
        return false;
    }
    return true;
#endif
    // Collects the openers that have ended before another is added to the list.
    PollOpeners();
    int rc = 0;
    int pid = SpawnOpener(openerProgram, u, rc);
    if (pid < 0) {
        OpenFailed(u, "can't start " + openerProgram + " (" + std::to_string(rc) + ")");
        return false;
    }
    openers_.push_back({pid, u});
    return true;
}

// The log gets the masked address, while the observer gets the full one, so an observer that logs
// it has to mask it itself.
void Application::OpenFailed(const std::string& url, const std::string& reason) {
    Log::Error("OpenURL: " + MaskAddress(url) + ": " + reason);
    if (onOpenUrlFailed) onOpenUrlFailed(url, reason);
}

void Application::PollOpeners() {
    // k moves on only past an opener that is still running; after an erase the next entry has
    // moved into the same place.
    for (size_t k = 0; k < openers_.size();) {
        int status = 0;
        pid_t done = waitpid(openers_[k].pid, &status, WNOHANG);
        if (done == 0) {
            ++k;
            continue;
        }
        // Copied and erased before the report, because the observer may call OpenURL, which polls
        // and adds to openers_ itself. The loop keeps an index and reads the size afresh, so such
        // a change leaves no dangling iterator.
        Opener ended = openers_[k];
        openers_.erase(openers_.begin() + static_cast<std::ptrdiff_t>(k));
        if (done < 0) continue;  // collected elsewhere: its outcome is unknown
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
        std::string how = WIFEXITED(status)
                              ? "exited with status " + std::to_string(WEXITSTATUS(status))
                              : "was stopped by a signal";
        OpenFailed(ended.url, openerProgram + " " + how + " (is a browser installed?)");
    }
}

// Only a write that the writer reports as successful is counted; without a writer the result is
// false.
bool Application::SetClipboardText(const std::string& text) {
    bool ok = clipboardWriter ? clipboardWriter(text) : false;
    if (ok) ++clipboardWrites_;
    return ok;
}

void Application::Quit() {
#ifdef __EMSCRIPTEN__
    // A page cannot close itself, and a game that ends on the back key leaves a player in front
    // of a dead page: the game stays where it is (the browser's own back leaves the page).
    Log::Info("Application: quit asked; in the browser the game stays open");
#else
    engine_.RequestQuit();
#endif
}

namespace Screen {
// Asks the current engine on each call, so a change made by SetScreenSize shows at once.
int width() {
    return Engine::current().app().screenWidth();
}
int height() {
    return Engine::current().app().screenHeight();
}
}  // namespace Screen

}  // namespace engine
