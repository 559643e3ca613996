#pragma once
// Puts the composed frame into the window, letterboxed, by one of two paths:
//  - accelerated: SDL's default renderer (the frame uploaded to a texture, scaled by it);
//  - surface: the window's own pixels, the frame scaled into them once in software.
// Without a graphics card the default renderer is itself emulated on the CPU and costs several
// times the surface path; with one it may be the cheaper. So unless told which, both are timed
// on the machine at hand, at the first frame and again once the window has settled at a new
// size, and the cheaper is kept.
#include <SDL.h>

#include <cstdint>
#include <string>

#include "desktop/Options.h"

namespace engine {
class Canvas;
}

namespace desktop {

// The largest rectangle of the inner shape that fits `outer`, centred.
SDL_Rect letterbox(int outerW, int outerH, int innerW, int innerH);
const char* presentPathName(PresentPath path);

class FramePresenter {
 public:
  // Takes no ownership of the window, which must outlive the presenter.
  FramePresenter(SDL_Window* window, PresentPath asked);
  ~FramePresenter();
  FramePresenter(const FramePresenter&) = delete;
  FramePresenter& operator=(const FramePresenter&) = delete;

  // Makes ready the path(s) that may be used; false (SDL_GetError says why) when none can draw.
  bool prepare();
  // Shows `frame` (opaque premultiplied ARGB32, as the canvas holds it) letterboxed in the
  // window, timing the paths first when that is due. False when the frame could not be shown.
  bool present(const engine::Canvas& frame);
  // The window changed size: the paths are timed again once it has kept its size a moment.
  void windowResized();

  // The path in use (Auto until the first frame).
  PresentPath path() const { return path_; }
  // CPU time of one present through the path in use, in milliseconds, as last timed.
  double millisecondsPerFrame() const;
  // The path in use and what the timing found, as the log line says it.
  std::string describe() const;

 private:
  bool ready(PresentPath path);
  bool presentBy(PresentPath path, const engine::Canvas& frame);
  bool presentAccelerated(const engine::Canvas& frame);
  bool presentSurface(const engine::Canvas& frame);
  double timePresents(PresentPath path, const engine::Canvas& frame);
  void choose(const engine::Canvas& frame);
  void dropSource();

  SDL_Window* window_;
  PresentPath asked_;
  PresentPath path_ = PresentPath::Auto;
  // Accelerated: the renderer and the texture the frame is uploaded to.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
  // Surface: the frame's pixels seen as an SDL surface (no copy), rebuilt when they move.
  SDL_Surface* source_ = nullptr;
  const void* sourcePixels_ = nullptr;
  uint32_t sourceFormat_ = 0;
  // Milliseconds of CPU per present, as last timed; < 0 = not timed, infinite = failed.
  double surfaceMs_ = -1, acceleratedMs_ = -1;
  bool timingDue_ = true;
  uint64_t resizedAt_ = 0;  // SDL ticks of the last size change not yet timed, 0 = none
};

}  // namespace desktop
