// A pulsing scale: shrinks to `minSize` and back once per `loopTime` seconds of real time (so it
// also pulses while the game is paused). The curve is read in seconds, not stretched to the loop.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/anim/AnimationCurve.h"

class IconAni : public engine::Behaviour {
  public:
    float maxSize = 1;
    float minSize = 0.92F;
    float loopTime = 1;  // seconds
    float curTime = 0;
    engine::AnimationCurve ani;
    engine::Vec3 startSize{1, 1, 1};

    void Start() override;
    void Update() override;

    static void Describe();
};
