#pragma once
// The one virtual clock. Game time counts whole microseconds; the director advances it one
// fixed frame at a time. Everything that records "when" (audio, logs) reads it here.
#include <cstdint>

namespace engine {

int64_t gameTimeMicros();
inline double gameTimeSeconds() { return static_cast<double>(gameTimeMicros()) / 1e6; }
// Seconds to microseconds, rounded to the nearest whole microsecond.
int64_t secondsToMicros(double seconds);

namespace clock_detail {
void setGameTimeMicros(int64_t t);  // the director's, and tests'
}

}  // namespace engine
