// The apple burst: pieces (2D bodies) flung apart from where the arrow stuck, then put back and
// hidden after a second.
#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/physics/Rigidbody2D.h"

class EffectApple : public engine::Behaviour {
  public:
    std::vector<engine::Ref<engine::Rigidbody2D>> rigs;  // the pieces (scene value)
    std::vector<engine::Vec3> pos;                       // their rest local positions
    float foce = 1;                                      // impulse scale, newton-seconds
    float timer = 0;                                     // seconds since the burst

    static constexpr float kShowSeconds = 1;

    // Records the pieces' rest places when the effect first becomes active, before any impulse.
    void Awake() override;
    void Update() override;
    void Explode(engine::Vec3 at);
    void Restoration();

    static void Describe();
};
