#pragma once
// Memory let go of on the drawing thread, freed on a thread of its own.
//
// A scene change lets go of tens of megabytes of pixels (the old scene's pictures, their copies),
// and giving large blocks back to the system costs milliseconds that would fall into the frame
// that builds the next scene. Whoever lets go of memory that nothing can reach any more may hand
// it over instead; the releasing thread runs nothing but the destructors of what it is handed, in
// the order handed. Bounded: what would take the memory waiting past kMostPendingBytes is freed by
// the caller at once. Any thread may hand things over.
#include <cstddef>
#include <memory>

namespace engine {

// Something to free: its destructor frees it. `bytes`: the memory it holds, for the bound.
struct Garbage {
  virtual ~Garbage() = default;
  std::size_t bytes = 0;
};

constexpr std::size_t kMostPendingBytes = std::size_t(256) << 20;

// Destroys `garbage` on the releasing thread (or here, past the bound).
void releaseLater(std::unique_ptr<Garbage> garbage);
// std::free(block) on the releasing thread; small blocks are freed at once (that is cheap).
void freeLater(void* block, std::size_t bytes);
// Waits until everything handed over so far is freed (tests).
void waitForReleases();

}  // namespace engine
