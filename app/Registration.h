// What the application puts into the engine: the scene list and the component types of the game
// and the SDK. Tests call the same functions.
#pragma once

namespace engine {
class Engine;
}

namespace app {

// Describes every component type of the game and the SDK (idempotent).
void RegisterTypes();
// The scenes by index: 0 the menu, 1 the play scene.
void RegisterScenes(engine::Engine& engine);

}  // namespace app
