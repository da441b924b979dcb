// Launch of the game: keeps the screen on, creates the game state, records the package in the
// legacy bridge and installs the host-callback object. Lives on a persistent object.
#pragma once

#include "engine/Behaviour.h"

class GameContext : public engine::Behaviour {
  public:
    static constexpr const char* kPackage = "com.tallowby.arrow.tw";
    void Awake() override;
};
