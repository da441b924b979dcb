#include "app/Runner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/Registration.h"
#include "app/Runtime.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/render/RenderSystem.h"
#include "platform/appservices/EventsCommand.h"

namespace app {

namespace {
constexpr double kHeadlessFrame = 1.0 / 60.0;
constexpr const char* kPackage = "com.tallowby.arrow.tw";
}  // namespace

int Run(const Options& options, const char* argv0) {
    engine::EngineConfig config;
    config.assetsDir = FindAssetsDir(options.assetsDir, argv0);
    config.dataDir = FindDataDir(options.dataDir, kPackage);
    if (options.events)
        return platform::PrintRecentEvents(config.dataDir, *options.events, std::cout, std::cerr);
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
    InstallSubsystems(engine, {.fullscreen = options.fullscreen});
    auto& render = *engine.subsystem<engine::RenderSystem>();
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
