#include "app/Registration.h"

#include "engine/Engine.h"

namespace app {

void RegisterTypes() {}

void RegisterScenes(engine::Engine& engine) {
    engine.SetSceneList({"Scenes/Menu"});
}

}  // namespace app
