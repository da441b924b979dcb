// The background music: the looping AudioSource on its object (the persistent game context, so
// it goes on across scene loads) plays the menu's piece in the menu scene and the play piece in
// the play scene, each from its start when the scene changes, and is silent while the game's
// sound switch is off. It reads the switch every frame rather than joining the switch's list of
// sources.
#pragma once

#include <memory>

#include "engine/Behaviour.h"
#include "engine/audio/AudioClip.h"

class MusicLoop : public engine::Behaviour {
  public:
    static constexpr int kPlayScene = 1;

    std::shared_ptr<engine::AudioClip> menu;  // scene value; without it the source's own clip
    std::shared_ptr<engine::AudioClip> play;  // scene value; without it the menu's piece

    // The piece for scene `sceneIndex`.
    std::shared_ptr<engine::AudioClip> PieceFor(int sceneIndex) const;

    void Update() override;

    static void Describe();
};
