/*
 * Draws every number from one Mersenne Twister, created on first use with a random-device seed;
 * Seed restarts its sequence from a known point.
 */
#include "game/GameRandom.h"

#include <random>

namespace GameRandom {
namespace {
std::mt19937& Generator() {
    static std::mt19937 generator(std::random_device{}());
    return generator;
}
}  // namespace

void Seed(uint32_t seed) {
    Generator().seed(seed);
}

float Range(float min, float max) {
    return std::uniform_real_distribution<float>(min, max)(Generator());
}
}  // namespace GameRandom
