#pragma once
// The one random source behind every random call of the game: seeded once, deterministic.
#include <cstdint>

namespace engine {

void seedRandom(uint32_t seed);
uint32_t random32();
// Uniform in [0, 1).
float random01();

}  // namespace engine
