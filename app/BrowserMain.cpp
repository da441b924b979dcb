// The game in the browser: the page's main(). No command line: the page's address gives the
// choices ("?autoplay=N&seed=S" lets the bot play, "?loopback=1" keeps requests on this machine,
// "?verbose=1" shows the log's info lines in the console). Before anything is touched the page
// takes the game's lock (a second tab of the same origin says the game is open elsewhere and
// stops there, as a second desktop instance does), then loads the data folder from the browser's
// persistent storage and the operator's settings beside the page, and only then starts the engine,
// whose frames the browser's animation frames drive.
//
// What the page's scripts can read: window.arrowState ("loading", "running", "in-use", "ended",
// "failed"), window.arrowReady and window.arrowFirstFrameMs (the first interactive frame),
// window.arrowFrames, window.arrowBotReport and window.arrowBotExit (once the bot is done).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <emscripten.h>

#include "app/DevTools.h"
#include "app/ExitCodes.h"
#include "app/Registration.h"
#include "app/Runtime.h"
#include "engine/BrowserPage.h"
#include "engine/BrowserStorage.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/render/Input.h"
#include "engine/render/RenderSystem.h"
#include "game/GameRandom.h"

namespace {

using engine::BrowserPage;

constexpr const char* kPackage = "com.tallowby.arrow.tw";
constexpr const char* kDataDir = "/data";
constexpr const char* kAssetsDir = "/assets";
const engine::OwnedFileName kLogFile{"arrow.log"};
// Files written in place (the analytics database, the log) reach storage this often at least.
constexpr double kSyncSeconds = 5.0;
// The engine's preference store is saved when it changed, at most this often: a page may be
// closed at any moment without a word.
constexpr double kPrefsSeconds = 1.0;

struct Game {
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<app::FrameBot> bot;
    long frames = 0;
    bool ready = false;
    double lastSync = 0;
    double lastPrefs = 0;
};

Game& TheGame() {
    static Game game;
    return game;
}

void SetState(const char* state) {
    BrowserPage::SetValue("arrowState", std::string("\"") + state + "\"");
}

std::optional<long> NumberParameter(const char* name) {
    std::optional<std::string> v = BrowserPage::QueryParameter(name);
    if (!v || v->empty()) return std::nullopt;
    char* end = nullptr;
    long n = std::strtol(v->c_str(), &end, 10);
    if (!end || *end != '\0') return std::nullopt;
    return n;
}

void End() {
    Game& g = TheGame();
    emscripten_cancel_main_loop();
    engine::Input::SetPointerInjectionRoute({});
    g.bot.reset();
    g.engine.reset();  // saves the preferences and closes the stores
    engine::BrowserStorage::RequestSync();
    SetState("ended");
    BrowserPage::ShowMessage("The game has ended. Reload the page to play again.");
}

void Frame() {
    Game& g = TheGame();
    engine::Engine& e = *g.engine;
    if (g.bot) {
        g.bot->Tick();
        if (g.bot->done()) {
            engine::Log::Info("arrow: the bot is done");
            BrowserPage::SetValue("arrowBotReport", g.bot->Report());
            BrowserPage::SetValue("arrowBotExit", std::to_string(g.bot->exitCode()));
            engine::Input::SetPointerInjectionRoute({});
            g.bot.reset();
        }
    }
    e.Frame();
    ++g.frames;
    BrowserPage::SetValue("arrowFrames", std::to_string(g.frames));
    auto* render = e.subsystem<engine::RenderSystem>();
    if (!g.ready && render && render->framesDrawn() > 0) {
        g.ready = true;
        SetState("running");
        BrowserPage::SetValue("arrowFirstFrameMs", std::to_string(BrowserPage::Now()));
        BrowserPage::SetValue("arrowReady", "true");
    }
    const double now = e.realtimeSinceStartup();
    if (e.prefs().dirty() && now - g.lastPrefs >= kPrefsSeconds) {
        g.lastPrefs = now;
        e.prefs().Save();
    }
    if (now - g.lastSync >= kSyncSeconds) {
        g.lastSync = now;
        engine::BrowserStorage::RequestSync();
    }
    if (e.quitRequested()) End();
}

void Start(bool stored, const std::string& storageError) {
    if (BrowserPage::QueryParameter("verbose").value_or("") == "1")
        engine::Log::SetTerminalLevel(engine::LogLevel::Info);
    if (BrowserPage::QueryParameter("loopback").value_or("") == "1")
        setenv("ARROW_LOOPBACK_ONLY", "1", 1);
    engine::EngineConfig config;
    config.assetsDir = kAssetsDir;
    config.dataDir = kDataDir;
    config.identifier = kPackage;
    config.productName = "Arrow";
    config.version = ARROW_VERSION;
    config.logFileName = kLogFile;
    config.headless = false;
    config.manualClock = false;

    const std::optional<long> autoplay = NumberParameter("autoplay");
    const std::optional<long> seed = NumberParameter("seed");
    if (seed) GameRandom::Seed(static_cast<unsigned>(*seed));

    Game& g = TheGame();
    app::RegisterTypes();
    g.engine = std::make_unique<engine::Engine>(config);
    engine::Engine& e = *g.engine;
    if (!stored)
        engine::Log::Warning("arrow: the browser's storage could not be opened (" + storageError +
                             "); playing without saving: nothing of this visit is kept");
    app::InstallSubsystems(e);
    app::RegisterScenes(e);
    // The page's clipboard: SDL's in the browser keeps the text to itself.
    e.app().clipboardWriter = [](const std::string& text) { return BrowserPage::CopyText(text); };
    if (!e.LoadSceneImmediate(0)) {
        engine::Log::Error("arrow: the first scene could not be loaded from " +
                           config.assetsDir.string());
        SetState("failed");
        BrowserPage::ShowMessage("The game could not start: its assets are missing.");
        return;
    }
    BrowserPage::Watch(
        [](bool hidden) {
            // A hidden page runs no frames; its clock stops too, so that no time has passed for
            // the game when it is seen again.
            Game& game = TheGame();
            if (!game.engine) return;
            auto* clock = dynamic_cast<engine::SteadyClock*>(&game.engine->clock());
            if (hidden) {
                if (game.engine->prefs().dirty()) game.engine->prefs().Save();
                if (clock) clock->Pause();
            } else if (clock) {
                clock->Resume();
            }
        },
        [] { engine::Input::InjectKeyPress(engine::Key::Escape); });

    if (autoplay) {
        g.bot = app::StartFrameBot(static_cast<int>(*autoplay),
                                   static_cast<unsigned>(seed.value_or(1)));
        if (g.bot) {
            engine::Log::Info("arrow: the bot plays " + std::to_string(*autoplay) + " levels");
            // The bot's presses take a person's way in: DOM events on the canvas.
            engine::Input::SetPointerInjectionRoute([](const engine::PointerInput& p) {
                int kind = p.kind == engine::PointerInput::Kind::Down ? 0
                           : p.kind == engine::PointerInput::Kind::Up ? 1
                                                                      : 2;
                BrowserPage::DispatchPointer(kind, p.position.x, p.position.y, p.button);
            });
        } else {
            engine::Log::Warning("arrow: this build leaves the bot out; autoplay is ignored");
        }
    }
    emscripten_set_main_loop(&Frame, 0, false);
}

// clang-format off
// The operator's settings beside the page ("settings.json"; none is fine) become the data
// folder's, then the game starts.
EM_JS(void, ArrowFetchSettings, (const char* folder), {
    // Started on a turn of its own: nothing the game does is taken for a failed fetch.
    var done = function() { setTimeout(function() { _arrow_browser_start(); }, 0); };
    fetch("settings.json", {cache: "no-store", credentials: "same-origin"}).then(function(r) {
        if (!r.ok) return null;
        return r.text();
    }).then(function(text) {
        if (text !== null) {
            try { JSON.parse(text); FS.writeFile(UTF8ToString(folder) + "/settings.json", text); }
            catch (e) { console.warn("arrow: settings.json beside the page is not JSON; ignored"); }
        }
        done();
    }).catch(function() { done(); });
});
// clang-format on

struct Storage {
    bool ok = false;
    std::string error;
};

Storage& TheStorage() {
    static Storage s;
    return s;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void arrow_browser_start() {
    if (TheGame().engine) return;
    try {
        Start(TheStorage().ok, TheStorage().error);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("arrow: the game could not start: ") + e.what());
        SetState("failed");
        BrowserPage::ShowMessage(std::string("The game could not start: ") + e.what());
    }
}

int main() {
    SetState("loading");
    // Before anything is read or written: one tab plays at a time.
    BrowserPage::HoldLock(std::string("arrow-game ") + kPackage, [](bool held) {
        if (!held) {
            SetState("in-use");
            BrowserPage::ShowMessage(
                "Arrow is already open in another tab or window of this browser. Play there, or "
                "close it and reload this page.");
            std::fprintf(stderr,
                         "arrow: the game is open in another tab; this one touches "
                         "nothing\n");
            return;
        }
        engine::BrowserStorage::Mount(kDataDir, [](bool ok, const std::string& error) {
            TheStorage() = {ok, error};
            ArrowFetchSettings(kDataDir);
        });
    });
    return app::kExitOk;
}
