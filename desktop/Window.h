#pragma once
#include "desktop/Options.h"

namespace desktop {

// True when a window could be opened (DISPLAY or WAYLAND_DISPLAY is set).
bool displayAvailable();
// Runs the game in an SDL window until it is closed; returns the exit status (2 when no window
// can be opened).
int runWindow(const Options& options);

}  // namespace desktop
