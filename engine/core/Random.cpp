/*
 * Draws all come from one generator, created on first use from the clock and restarted by
 * seedRandom, so a repeated seed gives the same results only if the calls also come in the same
 * order.
 */
#include "engine/core/Random.h"

#include <chrono>
#include <utility>

namespace engine {
namespace {
// xorshift128+ seeded through splitmix64: small, fast and the same on every platform.
struct Rng {
  uint64_t s0, s1;
  explicit Rng(uint64_t seed) { reseed(seed); }
  static uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  void reseed(uint64_t seed) {
    s0 = splitmix(seed);
    s1 = splitmix(seed);
  }
  uint64_t next() {
    uint64_t x = s0, y = s1;
    s0 = y;
    x ^= x << 23;
    s1 = x ^ y ^ (x >> 17) ^ (y >> 26);
    return s1 + y;
  }
};
Rng& rng() {
  static Rng r(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return r;
}
}  // namespace

void seedRandom(uint32_t seed) { rng().reseed(seed); }
uint32_t random32() { return static_cast<uint32_t>(rng().next() >> 32); }
// Keeps the top 24 bits, which a float holds exactly: the largest result is 16777215 / 16777216,
// still below 1.
float random01() { return static_cast<float>(random32() >> 8) / 16777216.0f; }

void shuffleIndices(std::span<int> items) {
  for (size_t i = 0; i < items.size(); ++i) items[i] = static_cast<int>(i);
  // Stops after i = 1, so empty and one-entry spans make no draw.
  for (size_t i = items.size(); i-- > 1;) std::swap(items[i], items[random32() % static_cast<uint32_t>(i + 1)]);
}

}  // namespace engine
