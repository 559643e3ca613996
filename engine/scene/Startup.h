#pragma once
// What a platform does before it launches the application, in one place so the window and the
// headless runs cannot drift apart: the random seed, the writable directory, the search path, the
// store, what is kept of the journal, and the view.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace engine {

struct PlatformSetup {
  uint32_t seed = 1;
  std::string writableDir;  // made when missing
  // The directory was made for this run: no store there is the expected case (no warning).
  bool freshWritableDir = false;
  std::vector<std::string> searchPaths;
  // Journal entries and log lines kept for readers in the process (tests); a program that
  // streams them to its log keeps none, so a long run does not grow.
  bool keepRecords = true;
  // The view, with its frame size in window pixels; none when `viewName` is empty.
  std::string viewName;
  Size frameSize;
};

// False, with nothing changed but the seed and what is kept, when the writable directory cannot
// be used (the error names it).
bool startPlatform(const PlatformSetup& setup, std::string& error);

}  // namespace engine
