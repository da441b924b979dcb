#include "legacy/LoadLevelUnDestroyWLT.h"

#include "engine/Engine.h"

engine::Ref<engine::GameObject> LoadLevelUnDestroyWLT::Instance;

void LoadLevelUnDestroyWLT::Awake() {
    if (engine::GameObject* kept = Instance.get(); kept && kept != &gameObject()) {
        // Deactivated first, so that the copy's other behaviours never start.
        gameObject().SetActive(false);
        engine::Destroy(&gameObject());
        return;
    }
    Instance = &gameObject();
    engine::DontDestroyOnLoad(gameObject());
}
