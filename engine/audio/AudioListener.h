// The ears of the game, usually on the main camera. While no listener is enabled on an active
// object, everything is silent (sounds still play, unheard); switching the last listener off
// silences the game at once.
#pragma once

#include <cstddef>

#include "engine/Behaviour.h"

namespace engine {

class AudioListener : public Behaviour {
  public:
    void OnEnable() override;
    void OnDisable() override;

    // Listeners that are enabled on active objects now.
    static size_t enabledCount();
};

}  // namespace engine
