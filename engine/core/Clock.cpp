/*
 * Holds game time as one integer that changes only through setGameTimeMicros, and rounds seconds
 * to whole microseconds.
 */
#include "engine/core/Clock.h"

#include <cmath>

namespace engine {
namespace {
int64_t g_now = 0;
}
int64_t gameTimeMicros() { return g_now; }
int64_t secondsToMicros(double seconds) { return static_cast<int64_t>(std::llround(seconds * 1e6)); }
namespace clock_detail {
void setGameTimeMicros(int64_t t) { g_now = t; }
}  // namespace clock_detail
}  // namespace engine
