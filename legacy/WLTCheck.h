// Checks on its first frame that the game has set up the legacy bridge (package name and host
// interface) and logs an error for each part that is missing.
#pragma once

#include "engine/Behaviour.h"

class WLTCheck : public engine::Behaviour {
  public:
    void Start() override;
};
