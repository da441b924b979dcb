// The developer scene's screen: binds its buttons "btnAdsIds", "btnRemoteConfig" and
// "btnMoreGames" to the test behaviours on the same object, and "btnGame" to the game's menu.
// The D key opens the developer scene again from any scene of a run that started in it (DevKey).
#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"

class DevTests : public engine::Behaviour {
  public:
    static constexpr int kSceneIndex = 2;
    void Start() override;
    static void Describe();
};

// Kept across scene loads (one per run): the D key loads the developer scene.
class DevKey : public engine::Behaviour {
  public:
    void Awake() override;
    void Update() override;

  private:
    static engine::Ref<DevKey> kept_;
};
