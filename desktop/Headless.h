#pragma once
#include <string>

#include "desktop/Options.h"
#include "engine/testing/PlayScript.h"

namespace desktop {

// Runs a parsed play script without a window; returns the exit status (0, 1 or 2).
int runHeadless(const Options& options, const engine::testing::PlayScript& script, const std::string& scriptName);

// A seed from the clock, for runs that were given none.
uint32_t clockSeed();

}  // namespace desktop
