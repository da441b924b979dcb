/*
 * Gives game code the clock of the engine that is current at the moment of the call. Seconds are
 * kept as doubles in TimeState and narrowed to float on the way out.
 */
#include "engine/Time.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine::Time {

namespace {
TimeState& T() {
    return Engine::current().time();
}
}  // namespace

float deltaTime() {
    return static_cast<float>(T().deltaTime);
}
float unscaledDeltaTime() {
    return static_cast<float>(T().unscaledDeltaTime);
}
float time() {
    return static_cast<float>(T().time);
}
float unscaledTime() {
    return static_cast<float>(T().unscaledTime);
}
float realtimeSinceStartup() {
    // Measured now, not at the start of the frame.
    return static_cast<float>(Engine::current().realtimeSinceStartup());
}
float fixedDeltaTime() {
    return static_cast<float>(T().fixedDeltaTime);
}
void SetFixedDeltaTime(float seconds) {
    // Zero, negative and NaN lengths are ignored, and the old step stays.
    if (seconds > 0) T().fixedDeltaTime = seconds;
}
float timeScale() {
    return static_cast<float>(T().timeScale);
}
void SetTimeScale(float scale) {
    // A negative scale becomes 0, a pause.
    T().timeScale = std::max(0.0F, scale);
}
uint64_t frameCount() {
    return T().frameCount;
}

}  // namespace engine::Time
