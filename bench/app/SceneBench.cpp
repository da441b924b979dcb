// The frames players see, through the whole engine, each beside three floors drawn with SDL's
// own renderer on the same renderer (bench/app/Floors.h says what they draw and why they are
// fair):
//   with --data DIR (a returning player's data folder, copied): the menu, play, and the
//   more-games panel over the menu;
//   without it (a first start): the consent dialog over the menu.
//
//   scene_bench [--size WxH] [--data DIR] [--windowed] [--screens menu,play,...]
//               [--variants engine,visible,cached,copy] [--repetitions N] [--frame-time S]
//               [benchmark flags]
//
// Each repetition of each frame runs the engine and then its floors, one after the other, so
// that all of them see the same machine; times are the process's CPU time (a renderer's own
// threads count). --windowed opens a real window on $DISPLAY with the renderer SDL picks, as the
// game does; otherwise the offscreen software renderer of headless runs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "app/Registration.h"
#include "app/Runtime.h"
#include "bench/app/Floors.h"
#include "bench/support/BenchWorld.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "sdk/consent/SdkGDPRConsentDialog.h"
#include "sdk/selfads/SelfAdsMgr.h"

namespace {

namespace fs = std::filesystem;
using benchapp::Floors;
constexpr double kFrame = 1.0 / 60.0;

struct Settings {
    int width = 1280, height = 720;
    fs::path data;  // a returning player's folder; empty: a first start
    bool windowed = false;
    int repetitions = 5;
    double frameTime = 0.1;            // seconds of CPU time each measurement runs at least
    std::vector<std::string> screens;  // empty: all of the folder's
    std::vector<std::string> variants{"engine", "visible", "cached", "copy"};
};
Settings g_settings;

bool WantFloors() {
    return std::any_of(g_settings.variants.begin(), g_settings.variants.end(),
                       [](const std::string& v) { return v != "engine"; });
}

struct Game : benchsupport::BenchWorld {
    engine::RenderSystem* render = nullptr;
    std::string screen;  // the frame being shown
    std::unique_ptr<Floors> floors;

    Game()
        : BenchWorld([](engine::EngineConfig& c) {
              c.assetsDir = ARROW_SOURCE_ASSETS_DIR;
              c.screenWidth = g_settings.width;
              c.screenHeight = g_settings.height;
              c.headless = !g_settings.windowed;
              // The game's own log: everything to the file, warnings to the terminal.
              c.logToFile = true;
              c.logToStderr = true;
              c.logFileName = "arrow.log";
              if (!g_settings.data.empty())
                  fs::copy(g_settings.data, c.dataDir,
                           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
          }) {
        engine::Log::SetTerminalLevel(engine::LogLevel::Warning);
        app::RegisterTypes();
        app::InstallSubsystems(*engine);
        app::RegisterScenes(*engine);
        render = engine->subsystem<engine::RenderSystem>();
    }
    ~Game() { floors.reset(); }  // its textures go before the renderer does

    // Game time on, drawing only where it is needed: frames that are not looked at are not drawn.
    void Skip(double seconds) {
        render->SetDrawOnDemand(true);
        engine->Advance(seconds, kFrame);
        render->SetDrawOnDemand(false);
    }

    static engine::Vec2 Centre(engine::RectTransform& rt) {
        engine::Canvas* canvas = rt.gameObject().GetComponentInParent<engine::Canvas>();
        auto corners = rt.GetWorldCorners();
        engine::Vec3 c = (corners[0] + corners[2]) * 0.5F;
        if (!canvas) return {c.x, c.y};
        engine::Vec3 s = canvas->rootCanvas().CanvasToScreen().MultiplyPoint(c);
        return {s.x, s.y};
    }

    bool ConsentShown() const {
        auto* dialog = engine->FindObjectOfType<SdkGDPRConsentDialog>();
        engine::Button* close = dialog ? dialog->closeButton() : nullptr;
        return close && close->isActiveAndEnabled();
    }

    void Show(const std::string& name) {
        if (screen == name) return;
        floors.reset();
        if (name == "consent") {
            engine->LoadSceneImmediate(0);
            for (int i = 0; i < 40 && !ConsentShown(); ++i)
                Skip(0.5);
            if (!ConsentShown()) std::fprintf(stderr, "scene_bench: no consent dialog shown\n");
        } else if (name == "menu" || name == "more") {
            if (screen.empty())
                engine->LoadSceneImmediate(0);
            else
                engine->LoadScene(0);
            Skip(6.0);  // past the intro
            if (ConsentShown())
                std::fprintf(stderr, "scene_bench: the data folder asks for consent again\n");
            if (name == "more") {
                auto& mgr = VelSDK::SelfAds::SelfAdsMgr::Instance();
                mgr.ShowMoreSelfAd(true, mgr.RefreshAdIntervalTime);
                Skip(2.0);
            }
        } else if (name == "play") {
            if (screen.empty()) {  // the game starts at its menu
                engine->LoadSceneImmediate(0);
                Skip(6.0);
            }
            engine->LoadScene(1);
            Skip(4.0);  // past the camera's glide
        }
        screen = name;
        engine->Advance(0.5, kFrame);  // drawn, so that the engine's scaled copies settle
        if (WantFloors()) Record();
    }

    // Frames a quarter of a second apart show what stays; the last is the one to reach.
    void Record() {
        engine::Painter* painter = render->painter();
        std::vector<std::vector<Floors::Record>> earlier(4);
        for (auto& r : earlier) {
            painter->SetRecorder(&r);
            engine->Step(kFrame);
            painter->SetRecorder(nullptr);
            engine->Advance(0.25, kFrame);
        }
        std::vector<Floors::Record> frame;
        render->RequestCapture();
        painter->SetRecorder(&frame);
        engine->Step(kFrame);
        painter->SetRecorder(nullptr);
        auto shown = render->lastCapture();
        floors = std::make_unique<Floors>(render->window()->renderer(), frame, earlier,
                                          shown ? shown->pixels() : std::vector<uint8_t>{});
    }
};

std::unique_ptr<Game> g_game;

void Counters(benchmark::State& state) {
    if (!g_game->floors) return;
    const Floors& f = *g_game->floors;
    state.counters["recorded"] = f.recorded();
    state.counters["visible"] = f.visible();
    state.counters["static"] = f.staticDraws();
    state.counters["unblended"] = f.unblended();
    state.counters["fills"] = f.fills();
    state.counters["replay_off"] = f.engineMismatch();
    state.counters["visible_off"] = f.mismatch(Floors::Kind::Visible);
    state.counters["cached_off"] = f.mismatch(Floors::Kind::Cached);
    state.counters["copy_off"] = f.mismatch(Floors::Kind::Copy);
}

void Measure(benchmark::State& state, const std::string& screen, const std::string& variant) {
    g_game->Show(screen);
    if (variant == "engine") {
        for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores)
            g_game->engine->Step(kFrame);
    } else {
        const Floors::Kind kind = variant == "visible"  ? Floors::Kind::Visible
                                  : variant == "cached" ? Floors::Kind::Cached
                                                        : Floors::Kind::Copy;
        for (auto _ : state)  // NOLINT(clang-analyzer-deadcode.DeadStores)
            g_game->floors->Frame(kind);
    }
    Counters(state);
}

std::vector<std::string> List(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find(',', at), text.size());
        if (end > at) out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

bool ParseSize(const char* text, int& w, int& h) {
    return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("ARROW_LOOPBACK_ONLY", "1", 0);
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (!std::strcmp(argv[i], "--size")) {
            if (!ParseSize(next(), g_settings.width, g_settings.height)) return 2;
        } else if (!std::strcmp(argv[i], "--data")) {
            g_settings.data = next();
        } else if (!std::strcmp(argv[i], "--windowed")) {
            g_settings.windowed = true;
        } else if (!std::strcmp(argv[i], "--repetitions")) {
            g_settings.repetitions = std::max(1, std::atoi(next()));
        } else if (!std::strcmp(argv[i], "--screens")) {
            g_settings.screens = List(next());
        } else if (!std::strcmp(argv[i], "--variants")) {
            g_settings.variants = List(next());
        } else if (!std::strcmp(argv[i], "--frame-time")) {
            g_settings.frameTime = std::atof(next());
        } else {
            std::fprintf(stderr, "scene_bench: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    g_game = std::make_unique<Game>();
    if (!g_game->render->ready()) {
        std::fprintf(stderr, "scene_bench: no renderer\n");
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(g_game->render->window()->renderer(), &info);
    benchmark::AddCustomContext("renderer", info.name ? info.name : "?");
    benchmark::AddCustomContext("window", g_settings.windowed ? "windowed" : "offscreen");

    const std::string size =
        std::to_string(g_settings.width) + "x" + std::to_string(g_settings.height);
    std::vector<std::string> screens = g_settings.data.empty()
                                           ? std::vector<std::string>{"consent"}
                                           : std::vector<std::string>{"menu", "play", "more"};
    if (!g_settings.screens.empty()) screens = g_settings.screens;
    for (const std::string& screen : screens)
        for (int rep = 0; rep < g_settings.repetitions; ++rep)
            for (const std::string& variant : g_settings.variants) {
                std::string name = screen;
                name.append("/").append(size).append("/").append(variant);
                name.append("/rep:").append(std::to_string(rep));
                benchmark::RegisterBenchmark(
                    name.c_str(),
                    [screen, v = variant](benchmark::State& s) { Measure(s, screen, v); })
                    ->Unit(benchmark::kMillisecond)
                    ->MeasureProcessCPUTime()
                    ->MinTime(g_settings.frameTime);
            }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_game.reset();  // before the statics the engine's libraries keep
    return 0;
}
