#include "legacy/LoadLevelUnDestroyWLT.h"

#include "engine/Engine.h"

engine::Ref<engine::GameObject> LoadLevelUnDestroyWLT::Instance;

void LoadLevelUnDestroyWLT::Awake() {
    if (engine::GameObject* kept = Instance.get(); kept && kept != &gameObject()) {
        engine::Destroy(&gameObject());
        return;
    }
    Instance = &gameObject();
    engine::DontDestroyOnLoad(gameObject());
}
