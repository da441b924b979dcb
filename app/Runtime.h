// Puts every engine module into an engine, in frame order: input first (events of this frame),
// finished web requests, physics, animation, audio, the window/offscreen renderer and the UI drawn
// over it; then the ad inspector (closed) and the sandbox ad network's creatives above it, and the
// SDK's services (main-thread queue, app-services dispatcher, analytics store) with the ad
// bootstrap registered for the facade.
// The program and the tests that need the whole runtime use the same function.
#pragma once

namespace engine {
class Engine;
}

namespace app {

struct RuntimeOptions {
    bool fullscreen = false;
    bool inspector = true;  // the ad inspector overlay (F2); off only for the benchmark's baseline
};

void InstallSubsystems(engine::Engine& engine, const RuntimeOptions& options = {});

// The window's size, place and full-screen state, kept with the player's preferences: saved when
// the game ends, given back at the next start (a place off every screen is left to the desktop).
void SaveWindowPlace(engine::Engine& engine);
// `size`/`fullscreen`: what the command line asked for, which wins over what was saved.
void RestoreWindowPlace(engine::Engine& engine, bool sizeGiven, bool fullscreenGiven);

}  // namespace app
