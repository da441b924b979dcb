// Facts about the running application and the device: names, platform, language, folders,
// screen, sleep setting, opening addresses and quitting.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

// Numbered as the engine reports system languages.
enum class SystemLanguage {
    Afrikaans = 0,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Unknown
};

enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer, OSXEditor, WindowsPlayer };

// Value of the sleep time-out that keeps the screen on.
inline constexpr int kSleepTimeoutNeverSleep = -1;
inline constexpr int kSleepTimeoutSystemSetting = -2;

class Application {
  public:
    Application(Engine& engine, std::string productName, std::string identifier,
                std::string version, std::filesystem::path assetsDir,
                std::filesystem::path dataDir);

    const std::string& productName() const { return productName_; }
    // The package identifier ("com.example.game").
    const std::string& identifier() const { return identifier_; }
    const std::string& version() const { return version_; }
    RuntimePlatform platform() const { return RuntimePlatform::LinuxPlayer; }
    static const char* PlatformName(RuntimePlatform p);
    SystemLanguage systemLanguage() const { return language_; }
    void SetSystemLanguage(SystemLanguage l) { language_ = l; }
    // From a POSIX locale name ("de_DE.UTF-8", "zh_TW", "pt"): the language, or Unknown.
    static SystemLanguage LanguageFromLocale(std::string_view locale);
    // The language of the process's locale environment (LC_ALL, LC_MESSAGES, LANG).
    static SystemLanguage LanguageFromEnvironment();

    // The read-only assets folder.
    const std::filesystem::path& dataPath() const { return assetsDir_; }
    // Packed files read with web requests: <assets>/StreamingAssets.
    std::filesystem::path streamingAssetsPath() const { return assetsDir_ / "StreamingAssets"; }
    // The writable data folder.
    const std::filesystem::path& persistentDataPath() const { return dataDir_; }

    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void SetScreenSize(int width, int height);

    int sleepTimeout() const { return sleepTimeout_; }
    // Observers (the window keeps the screen saver off while it is kNeverSleep).
    void SetSleepTimeout(int value);
    std::function<void(int)> onSleepTimeoutChanged;

    // Opens an http or https address in the user's browser. Other schemes are refused (false).
    // Headless runs only record the address. Every opened address is kept for tests.
    bool OpenURL(std::string_view url);
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    // Replaces how addresses are opened (the default starts xdg-open without a shell).
    std::function<bool(const std::string&)> urlOpener;
    // The program the default opener starts with the address as its one argument.
    std::string openerProgram = "xdg-open";
    // Told when an address could not be opened: refused, the opener could not start, or it
    // ended with a failure (seen by PollOpeners). The reason is also logged.
    std::function<void(const std::string& url, const std::string& reason)> onOpenUrlFailed;
    // Collects openers that have ended and reports those that failed. Cheap; call every frame.
    void PollOpeners();
    // Environment variables that no program the engine starts (the opener) inherits: the
    // layer that knows which variables hold secrets registers its rule on the name at start-up.
    // Process-wide, any thread; a rule given twice counts once. The opener also inherits no
    // descriptor but the standard three.
    static void HideFromChildProcesses(bool (*isHidden)(std::string_view name));
    static bool IsHiddenFromChildProcesses(std::string_view name);

    // Puts text on the system clipboard (through the window's writer); false when there is none.
    bool SetClipboardText(const std::string& text);
    std::function<bool(const std::string&)> clipboardWriter;
    // Successful clipboard writes so far.
    int clipboardWrites() const { return clipboardWrites_; }
    // The system's share sheet was opened (the browser's); it tells the person what came of it.
    void NoteShareSheet() { ++shareSheets_; }
    int shareSheets() const { return shareSheets_; }

    void Quit();

  private:
    Engine& engine_;
    std::string productName_, identifier_, version_;
    std::filesystem::path assetsDir_, dataDir_;
    SystemLanguage language_ = SystemLanguage::Unknown;
    int screenWidth_ = 1280, screenHeight_ = 720;
    int sleepTimeout_ = kSleepTimeoutSystemSetting;
    std::vector<std::string> openedUrls_;
    struct Opener {
        int pid;
        std::string url;
    };
    std::vector<Opener> openers_;  // started and not yet collected
    int clipboardWrites_ = 0;
    int shareSheets_ = 0;

    void OpenFailed(const std::string& url, const std::string& reason);
};

// Static access to the running engine's screen, as game code reads it.
namespace Screen {
int width();
int height();
}  // namespace Screen

}  // namespace engine
