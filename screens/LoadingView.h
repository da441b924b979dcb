// The game's loading overlay: a blocking picture shown before the play scene loads.
#pragma once

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/LoadingOverlay.h"

class LoadingView : public engine::Behaviour, public LoadingOverlay {
  public:
    static engine::Ref<LoadingView> Instance;
    engine::Ref<engine::GameObject> LoadingViewObj;  // scene value

    void Awake() override;
    void Show() override;
    void Hide();

    static void Describe();
};
