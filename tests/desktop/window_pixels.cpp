/*
 * Captures a window's contents by asking the X server directly, through the native handles SDL
 * exposes. The image arrives in the window's own pixel format; each colour channel is cut out by
 * its mask and packed into 24-bit RGB. Xlib's default reaction to an error ends the process, so a
 * temporary handler records the code for the image request and the failure is returned as text.
 */
#include "desktop/window_pixels.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

int g_xError = 0;
int recordXError(Display*, XErrorEvent* e) {
  g_xError = e->error_code;
  return 0;
}

// A mask of 0xF800 gives shift 11 and 5 bits, so a full 31 becomes 248.
uint32_t channel(unsigned long pixel, unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  // Scaled to 8 bits whatever the depth of the channel.
  int bits = 0;
  for (unsigned long m = mask; m; m >>= 1) ++bits;
  uint32_t v = uint32_t((pixel >> shift) & mask);
  return bits >= 8 ? v >> (bits - 8) : v << (8 - bits);
}

}  // namespace

std::string readWindowPixels(SDL_Window* window, Picture& out) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return std::string("not an X11 window: ") + SDL_GetError();
  Display* display = info.info.x11.display;
  const ::Window xwindow = info.info.x11.window;
  XWindowAttributes attrs;
  // Errors of earlier requests surface here, under the old handler, and are not blamed on the
  // capture.
  XSync(display, False);
  if (!XGetWindowAttributes(display, xwindow, &attrs)) return "cannot read the window's attributes";
  g_xError = 0;
  auto previous = XSetErrorHandler(recordXError);
  XImage* image = XGetImage(display, xwindow, 0, 0, unsigned(attrs.width), unsigned(attrs.height), AllPlanes, ZPixmap);
  XSync(display, False);
  XSetErrorHandler(previous);
  if (!image) return "XGetImage failed (X error " + std::to_string(g_xError) + ")";
  out.w = attrs.width;
  out.h = attrs.height;
  out.rgb.clear();
  out.rgb.reserve(std::size_t(out.w) * std::size_t(out.h));
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      unsigned long px = XGetPixel(image, x, y);
      out.rgb.push_back(channel(px, image->red_mask) << 16 | channel(px, image->green_mask) << 8 |
                        channel(px, image->blue_mask));
    }
  XDestroyImage(image);
  return {};
}
