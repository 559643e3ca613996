#pragma once
// Reads back what the X server holds in a window (kept apart: the X headers define names such as
// None and Status that clash with the test framework's).
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

// Opaque pixels as 0xRRGGBB, row by row.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[std::size_t(y) * std::size_t(w) + std::size_t(x)]; }
};

// The window's pixels as the server has them now; "" when fine, else what went wrong.
std::string readWindowPixels(SDL_Window* window, Picture& out);
