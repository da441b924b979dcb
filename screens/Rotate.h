// A constant spin about the vertical axis at 100 degrees per second of game time.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"

class Rotate : public engine::Behaviour {
  public:
    static constexpr float kDegreesPerSecond = 100;
    engine::Vec3 angle;  // current Euler angles, degrees

    void Start() override;
    void Update() override;
};
