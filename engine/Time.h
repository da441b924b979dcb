// Frame times. Game time is scaled by the time scale (0 pauses it, and fixed steps, but not real
// time); unscaled values follow the real clock. Values are those of the current frame.
#pragma once

#include <cstdint>

namespace engine {

struct TimeState {
    double deltaTime = 0;       // game seconds of this frame (fixedDeltaTime inside a fixed step)
    double frameDeltaTime = 0;  // game seconds of this frame, also inside a fixed step
    double unscaledDeltaTime = 0;  // real seconds of this frame
    double time = 0;               // game seconds since start-up
    double unscaledTime = 0;       // real seconds since start-up, at the start of this frame
    double fixedDeltaTime = 0.02;  // length of one fixed step in game seconds
    double fixedTime = 0;          // game time of the last fixed step
    double timeScale = 1;
    double maximumDeltaTime = 1.0 / 3.0;  // longest game-time frame; longer stalls are cut
    double fixedAccumulator = 0;
    uint64_t frameCount = 0;  // frames begun so far; the first frame is 1
    bool inFixedStep = false;
};

// Static access to the running engine's time, as game code reads it.
namespace Time {
float deltaTime();
float unscaledDeltaTime();
float time();
float unscaledTime();
// Real seconds since the engine started, read now (not at frame start).
float realtimeSinceStartup();
float fixedDeltaTime();
void SetFixedDeltaTime(float seconds);
float timeScale();
void SetTimeScale(float scale);
uint64_t frameCount();
}  // namespace Time

}  // namespace engine
