#pragma once
// Screen capture: what the screen shows now, drawn in software into a PNG file.
#include <memory>
#include <string>

#include "engine/graphics/Canvas.h"

namespace engine {

// Draws the director's root scene (the transition while one runs) into a canvas of the window's
// size in pixels.
std::unique_ptr<Canvas> renderScreen();
// The same into an existing canvas (reused frame after frame by a window); it is cleared first.
void renderScreen(Canvas& canvas);
// Width and height in pixels of the window the screen is drawn for.
void screenPixelSize(int* width, int* height);
// Writes the screen as a PNG into the writable directory (an absolute name is taken as it is).
// Returns the full path written, "" on failure.
std::string captureScreen(const std::string& fileName);

}  // namespace engine
