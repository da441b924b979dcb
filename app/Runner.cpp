#include "app/Runner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <vector>

#include "app/DevTools.h"
#include "app/Registration.h"
#include "app/Runtime.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/FolderLock.h"
#include "engine/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/web/WebRequests.h"
#include "game/GameRandom.h"
#include "platform/appservices/EventsCommand.h"
#include "sdk/selfads/SelfAdsMgr.h"

namespace app {

namespace fs = std::filesystem;

namespace {
constexpr const char* kPackage = "com.tallowby.arrow.tw";
// The game's log in its data folder: an owned name, so nothing from outside may take it.
const engine::OwnedFileName kLogFile{"arrow.log"};
constexpr int kDemoLevels = 3;
constexpr int kDevScene = 2;
// A folder of the bot's own below the temporary folder ($TMPDIR), left for its report and log.
fs::path MakeBotDataDir(std::string& error) {
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    std::string pattern = (tmp / "arrow-bot-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error =
            "can't make a data folder for the bot in " + tmp.string() + ": " + std::strerror(errno);
        return {};
    }
    return pattern;
}

// Real time of each frame, for the log line a run ends with.
class FrameTimes {
  public:
    void Add(std::chrono::steady_clock::duration d) {
        ms_.push_back(std::chrono::duration<double, std::milli>(d).count());
    }
    void Log() {
        if (ms_.empty()) return;
        auto longest = std::max_element(ms_.begin(), ms_.end());
        std::vector<double> sorted = ms_;
        std::sort(sorted.begin(), sorted.end());
        // The first frame loads the scene and starts the SDK; the rest is the steady state.
        double afterFirst = ms_.size() > 1 ? *std::max_element(ms_.begin() + 1, ms_.end()) : 0.0;
        char line[240];
        std::snprintf(line, sizeof line,
                      "arrow: %zu frames, real time per frame: median %.2f ms, longest %.2f ms "
                      "(frame %td), longest after the first %.2f ms",
                      sorted.size(), sorted[sorted.size() / 2], *longest, longest - ms_.begin() + 1,
                      afterFirst);
        engine::Log::Info(line);
    }

  private:
    std::vector<double> ms_;
};

// Runs frames until no web request is pending, for at most `seconds` of real time; a request
// that finishes may start others (a catalogue its pictures), so it waits for quiet three times.
void Settle(engine::Engine& engine, double seconds, const std::function<void()>& step) {
    auto* web = engine::WebRequests::current();
    if (!web) return;
    auto giveUp = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    int quiet = 0;
    while (quiet < 3 && std::chrono::steady_clock::now() < giveUp && !engine.quitRequested()) {
        if (web->pendingCount() > 0) {
            quiet = 0;
            web->WaitForCompletions(1, 0.01);
        } else {
            ++quiet;
            for (int k = 0; k < 10; ++k)
                step();
        }
        step();
    }
}

// Opens the self ad named by --self-ad (the option has checked the name).
void OpenSelfAd(const std::string& kind) {
    using VelSDK::SelfAds::SelfAdsMgr;
    SelfAdsMgr& mgr = SelfAdsMgr::Instance();
    float refresh = mgr.RefreshAdIntervalTime;
    if (kind == "more") mgr.ShowMoreSelfAd(true, refresh);
    if (kind == "full") mgr.ShowFullSelfAds(nullptr, refresh);
    if (kind == "center") mgr.ShowFullCenterSelfAds(nullptr, refresh);
    if (kind == "reward")
        mgr.ShowRewardSelfAds(
            nullptr, [] {}, refresh);
    if (kind == "banner" || kind == "rectangle")
        mgr.ShowBannerSelfAdCanvas(nullptr, SelfAdsMgr::BannerPosition::BOTTOM,
                                   kind == "banner" ? SelfAdsMgr::BannerSize::Banner
                                                    : SelfAdsMgr::BannerSize::MediumRectangle,
                                   refresh);
}

}  // namespace

int Run(const Options& options, const char* argv0) {
    // The terminal is for what needs a person's eye; the log file keeps everything.
    engine::Log::SetTerminalLevel(options.verbosity > 0    ? engine::LogLevel::Info
                                  : options.verbosity == 0 ? engine::LogLevel::Warning
                                                           : engine::LogLevel::Error);
    engine::EngineConfig config;
    config.assetsDir = FindAssetsDir(options.assetsDir, argv0);
    // Without them the game is an empty window that looks like it works.
    std::error_code ec;
    if (!options.events && !fs::is_directory(config.assetsDir / "Resources", ec)) {
        std::fprintf(stderr,
                     "arrow: no game assets in %s (it has no Resources folder); give the assets "
                     "folder with --assets or ARROW_ASSETS_DIR\n",
                     config.assetsDir.c_str());
        return kExitNoAssets;
    }
    if (!options.labTask.empty()) return RunLabTask(options, argv0);
    if (options.lab) return RunLab(options);
    if (options.events) {
        std::string error;
        fs::path folder = FindDataDir(options.dataDir, kPackage, error);
        if (folder.empty()) {
            std::fprintf(stderr, "arrow: %s\n", error.c_str());
            return kExitNoDataFolder;
        }
        return platform::PrintRecentEvents(folder, *options.events, std::cout, std::cerr);
    }
    bool headless = options.headless;
    if (!headless) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (!(display && *display) && !(wayland && *wayland)) {
            std::fprintf(stderr,
                         "arrow: no display found (DISPLAY is not set); running headless\n");
            headless = true;
        }
    }
    const bool timed = options.frames || options.seconds;
    const bool demo = headless && !timed && options.screenshot.empty();
    const bool bot = headless && (options.autoplay || !options.shot.empty() || demo);
    if (bot && !DevToolsBuilt()) {
        std::fprintf(stderr,
                     "arrow: no display, and this build leaves the bot of the headless demo out; "
                     "give --frames or --seconds, or use a developer build "
                     "(-DARROW_DEVELOPER=ON)\n");
        return kExitUsage;
    }
    // The bot answers the consent dialog, raises the record and uses up the first-play flags:
    // it plays in the player's own folder only when that folder is named.
    fs::path dataDir = ExplicitDataDir(options.dataDir);
    if (bot && dataDir.empty()) {
        std::string error;
        dataDir = MakeBotDataDir(error);
        if (dataDir.empty()) {
            std::fprintf(stderr, "arrow: %s\n", error.c_str());
            return kExitFailed;
        }
        std::fprintf(stderr,
                     "arrow: the bot plays in a fresh data folder, %s (it plays in a player's "
                     "folder only when --data-dir or ARROW_DATA_DIR names it)\n",
                     dataDir.c_str());
    }
    if (dataDir.empty()) {
        std::string error;
        dataDir = FindDataDir({}, kPackage, error);
        if (dataDir.empty()) {
            std::fprintf(stderr, "arrow: %s\n", error.c_str());
            return kExitNoDataFolder;
        }
    }
    config.dataDir = dataDir;
    // Before the engine opens its log and stores there: a second instance touches nothing.
    std::string lockError;
    bool busy = false, readOnly = false;
    auto lock = engine::FolderLock::Acquire(config.dataDir, lockError, &busy, &readOnly);
    // A data folder that cannot be written is played from a private copy, dropped at the end.
    std::unique_ptr<engine::ScratchFolder> unsaved;
    std::string unsavedWarning;
    if (!lock && readOnly && !busy) {
        std::string copyError;
        unsaved = engine::ScratchFolder::CopyOf(config.dataDir, copyError);
        if (unsaved) {
            unsavedWarning = "arrow: the data folder " + config.dataDir.string() +
                             " can't be written (" + lockError +
                             "); playing without saving: nothing of this run is kept";
            config.dataDir = unsaved->path();
        } else {
            lockError += "; " + copyError;
        }
    }
    if (!lock && !unsaved) {
        if (busy) {
            std::fprintf(stderr,
                         "arrow: the data folder %s is in use by another instance of arrow; "
                         "close it, or give another folder with --data-dir\n",
                         config.dataDir.c_str());
            return kExitDataFolderInUse;
        }
        std::fprintf(stderr, "arrow: %s\n", lockError.c_str());
        return kExitFailed;
    }
    config.identifier = kPackage;
    config.productName = "Arrow";
    config.version = ARROW_VERSION;
    config.logFileName = kLogFile;
    config.screenWidth = options.width;
    config.screenHeight = options.height;
    config.headless = headless;
    // Headless runs step a simulated clock, one 60th of a second a frame, as fast as they can.
    config.manualClock = headless;

    if (options.seed) GameRandom::Seed(*options.seed);
    RegisterTypes();
    engine::Engine engine(config);
    if (!unsavedWarning.empty()) engine::Log::Warning(unsavedWarning);
    InstallSubsystems(engine, {.fullscreen = options.fullscreen});
    auto& render = *engine.subsystem<engine::RenderSystem>();
    // Nothing looks at a headless frame unless it is captured: only those are drawn.
    render.SetDrawOnDemand(headless && !options.renderEveryFrame);
    RegisterScenes(engine);
    if (!headless) RestoreWindowPlace(engine, options.sizeGiven, options.fullscreen);
    engine::Log::Info("arrow: assets " + config.assetsDir.string() + ", data " +
                      config.dataDir.string());
    // A scene with a broken part (a picture that does not decode) has said what is broken and
    // is shown without it; only a scene that built nothing could not be loaded (the objects
    // kept across scenes, the SDK's and the overlays', are there before it).
    const size_t kept = engine.RootObjects().size();
    if (!engine.LoadSceneImmediate(options.dev ? kDevScene : 0) &&
        engine.RootObjects().size() <= kept) {
        engine::Log::Error("arrow: the first scene could not be loaded from " +
                           config.assetsDir.string() + "; nothing to run");
        return kExitNoAssets;
    }

    if (!options.selfAd.empty()) OpenSelfAd(options.selfAd);
    const bool inspector = options.inspector || !options.inspectorPage.empty();
    // Over a bot's run the overlay opens at the end, so that it does not take the bot's presses.
    const bool botShot = headless && !options.shot.empty();
    if (inspector && !botShot) OpenInspector(options.inspectorPage);

    if (bot) {
        const bool asked = options.autoplay || !options.shot.empty();
        return RunBot(options, engine, render, asked ? options.levels : kDemoLevels);
    }

    long frames = -1;
    if (options.frames) frames = *options.frames;
    if (options.seconds) frames = static_cast<long>(std::ceil(*options.seconds / kHeadlessFrame));
    if (headless && frames < 0) frames = 600;

    FrameTimes times;
    auto step = [&] {
        auto start = std::chrono::steady_clock::now();
        if (headless)
            engine.Step(kHeadlessFrame);
        else
            engine.Frame();
        times.Add(std::chrono::steady_clock::now() - start);
    };
    bool settling = headless && options.settle > 0;
    for (long i = 0; frames < 0 || i < frames; ++i) {
        if (!settling && !options.screenshot.empty() && i == frames - 1)
            render.RequestScreenshot(options.screenshot);
        step();
        if (engine.quitRequested()) break;
    }
    if (settling && !engine.quitRequested()) {
        Settle(engine, options.settle, step);
        if (!options.screenshot.empty()) render.RequestScreenshot(options.screenshot);
        step();
    }
    times.Log();
    if (!headless) SaveWindowPlace(engine);
    return render.screenshotsOk() ? 0 : 1;
}

}  // namespace app
