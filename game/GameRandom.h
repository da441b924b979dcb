// The game's random numbers (burst directions, the freeze delay of a stuck arrow): one generator
// for the process, seeded once so that a run can be repeated.
#pragma once

#include <cstdint>

namespace GameRandom {
void Seed(uint32_t seed);
// Uniform in [min, max].
float Range(float min, float max);
}  // namespace GameRandom
