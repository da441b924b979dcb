/*
 * Registers the component types of the game, its screens and the legacy code, and gives the engine
 * its scenes.
 */
#include "app/Registration.h"

#include "engine/Engine.h"
#include "game/GameTypes.h"
#include "legacy/LegacyTypes.h"
#include "screens/ScreenTypes.h"

namespace app {

void RegisterTypes() {
    RegisterGameTypes();
    RegisterScreenTypes();
    RegisterLegacyTypes();
}

void RegisterScenes(engine::Engine& engine) {
    // The position is the scene's index: Run loads 0, or 2 for --dev.
    engine.SetSceneList({"Scenes/Menu", "Scenes/Play", "Scenes/Dev"});
}

}  // namespace app
