#pragma once
// The one random source behind every random call of the game: seeded once, deterministic.
#include <cstdint>
#include <span>

namespace engine {

void seedRandom(uint32_t seed);
uint32_t random32();
// Uniform in [0, 1).
float random01();
// Fills `items` with 0, 1, ... n - 1 in a uniformly random order: from the last entry down to the
// second, entry i swaps with entry random32() % (i + 1).
void shuffleIndices(std::span<int> items);

}  // namespace engine
