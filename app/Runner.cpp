#include "app/Runner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/Registration.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"

namespace app {

namespace {
constexpr double kHeadlessFrame = 1.0 / 60.0;
constexpr const char* kPackage = "com.tallowby.arrow.tw";
}  // namespace

int Run(const Options& options, const char* argv0) {
    engine::EngineConfig config;
    config.assetsDir = FindAssetsDir(options.assetsDir, argv0);
    config.dataDir = FindDataDir(options.dataDir, kPackage);
    config.identifier = kPackage;
    config.productName = "Arrow";
    config.screenWidth = options.width;
    config.screenHeight = options.height;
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
    config.headless = headless;
    // Headless runs step a simulated clock, one 60th of a second a frame, as fast as they can.
    config.manualClock = headless;

    RegisterTypes();
    engine::Engine engine(config);
    // Window (or offscreen target), then the UI drawn over it.
    engine::RenderConfig renderConfig = engine::RenderConfig::From(config);
    renderConfig.fullscreen = options.fullscreen;
    auto& render =
        engine.AddSubsystem(std::make_unique<engine::RenderSystem>(engine, renderConfig));
    engine.AddSubsystem(std::make_unique<engine::UISystem>(engine));
    RegisterScenes(engine);
    engine::Log::Info("arrow: assets " + config.assetsDir.string() + ", data " +
                      config.dataDir.string());
    if (!engine.LoadSceneImmediate(0)) {
        engine::Log::Error("arrow: the first scene could not be loaded");
    }

    long frames = -1;
    if (options.frames) frames = *options.frames;
    if (options.seconds) frames = static_cast<long>(std::ceil(*options.seconds / kHeadlessFrame));
    if (headless && frames < 0) frames = 600;

    for (long i = 0; frames < 0 || i < frames; ++i) {
        if (!options.screenshot.empty() && i == frames - 1)
            render.RequestScreenshot(options.screenshot);
        if (headless)
            engine.Step(kHeadlessFrame);
        else
            engine.Frame();
        if (engine.quitRequested()) break;
    }
    return render.screenshotsOk() ? 0 : 1;
}

}  // namespace app
