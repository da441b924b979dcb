// The background music: the looping AudioSource on its object (the persistent game context, so
// the loop goes on from the menu into play) is silent while the game's sound switch is off. It
// reads the switch every frame rather than joining the switch's list of sources.
#pragma once

#include "engine/Behaviour.h"

class MusicLoop : public engine::Behaviour {
  public:
    void Update() override;
};
