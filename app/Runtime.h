// Puts every engine module into an engine, in frame order: input first (events of this frame),
// finished web requests, physics, animation, audio, the window/offscreen renderer and the UI drawn
// over it; then the sandbox ad network's creatives above it, and the SDK's services (main-thread
// queue, app-services dispatcher, analytics store) with the ad bootstrap registered for the facade.
// The program and the tests that need the whole runtime use the same function.
#pragma once

namespace engine {
class Engine;
}

namespace app {

struct RuntimeOptions {
    bool fullscreen = false;
};

void InstallSubsystems(engine::Engine& engine, const RuntimeOptions& options = {});

}  // namespace app
