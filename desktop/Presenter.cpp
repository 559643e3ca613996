#include "desktop/Presenter.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "engine/core/Log.h"
#include "engine/graphics/Canvas.h"

namespace desktop {

namespace {

// One present is not timed (it makes the texture or the surface and fills caches); the mean of
// the next few is the figure. Six presents of the frame at hand are invisible at start.
constexpr int kTimedPresents = 6;
// A window being dragged to a new size sends a size change every few milliseconds; it is timed
// again once it has kept one size this long.
constexpr uint64_t kSettleMs = 300;
constexpr double kFailed = std::numeric_limits<double>::infinity();

// CPU time of the whole process: a renderer emulated on the CPU works in threads of its own.
double processCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

PresentPath otherPath(PresentPath path) {
  return path == PresentPath::Surface ? PresentPath::Accelerated : PresentPath::Surface;
}

}  // namespace

SDL_Rect letterbox(int outerW, int outerH, int innerW, int innerH) {
  double scale = std::min(double(outerW) / innerW, double(outerH) / innerH);
  int w = std::max(1, int(innerW * scale + 0.5)), h = std::max(1, int(innerH * scale + 0.5));
  return {(outerW - w) / 2, (outerH - h) / 2, w, h};
}

const char* presentPathName(PresentPath path) {
  switch (path) {
    case PresentPath::Surface:
      return "the window surface";
    case PresentPath::Accelerated:
      return "the accelerated renderer";
    case PresentPath::Auto:
      break;
  }
  return "the cheaper path";
}

FramePresenter::FramePresenter(SDL_Window* window, PresentPath asked) : window_(window), asked_(asked) {
  // By default SDL backs the window surface with its renderer too; the surface path is meant to
  // be the plain window pixels. Read once, at the first surface; the environment still wins.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

FramePresenter::~FramePresenter() {
  dropSource();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
}

bool FramePresenter::prepare() {
  if (asked_ == PresentPath::Auto) {
    // The renderer first: it may have to make the window anew, which would drop its surface.
    bool accelerated = ready(PresentPath::Accelerated);
    bool surface = ready(PresentPath::Surface);
    return accelerated || surface;
  }
  if (ready(asked_)) return true;
  engine::logPrint(engine::LogPriority::Warn, "desktop", "cannot use %s (%s); using %s", presentPathName(asked_),
                   SDL_GetError(), presentPathName(otherPath(asked_)));
  return ready(otherPath(asked_));
}

bool FramePresenter::ready(PresentPath path) {
  if (path == PresentPath::Accelerated) {
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    return renderer_ != nullptr;
  }
  return SDL_GetWindowSurface(window_) != nullptr;
}

void FramePresenter::windowResized() {
  if (asked_ == PresentPath::Auto) resizedAt_ = std::max<uint64_t>(1, SDL_GetTicks64());
}

bool FramePresenter::present(const engine::Canvas& frame) {
  if (resizedAt_ && SDL_GetTicks64() - resizedAt_ >= kSettleMs) {
    resizedAt_ = 0;
    timingDue_ = true;
  }
  if (timingDue_) {
    timingDue_ = false;
    choose(frame);
    return millisecondsPerFrame() != kFailed;
  }
  return presentBy(path_, frame);
}

double FramePresenter::millisecondsPerFrame() const {
  if (path_ == PresentPath::Auto) return -1;
  return path_ == PresentPath::Surface ? surfaceMs_ : acceleratedMs_;
}

void FramePresenter::choose(const engine::Canvas& frame) {
  if (asked_ == PresentPath::Auto) {
    acceleratedMs_ = ready(PresentPath::Accelerated) ? timePresents(PresentPath::Accelerated, frame) : kFailed;
    surfaceMs_ = ready(PresentPath::Surface) ? timePresents(PresentPath::Surface, frame) : kFailed;
    path_ = surfaceMs_ <= acceleratedMs_ ? PresentPath::Surface : PresentPath::Accelerated;
    // The window shows what the last timed path drew; the kept one draws the frame again.
    if (path_ == PresentPath::Accelerated) presentBy(path_, frame);
  } else {
    path_ = ready(asked_) ? asked_ : otherPath(asked_);
    (path_ == PresentPath::Surface ? surfaceMs_ : acceleratedMs_) = timePresents(path_, frame);
  }
  // What the path in use no longer needs.
  if (path_ == PresentPath::Surface && texture_) {
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }
  if (path_ == PresentPath::Accelerated) {
    dropSource();
#if SDL_VERSION_ATLEAST(2, 28, 0)
    SDL_DestroyWindowSurface(window_);
#endif
  }
  if (millisecondsPerFrame() == kFailed)
    engine::logPrint(engine::LogPriority::Error, "desktop", "cannot draw into the window: %s", SDL_GetError());
  else engine::logPrint(engine::LogPriority::Info, "desktop", "%s", describe().c_str());
}

double FramePresenter::timePresents(PresentPath path, const engine::Canvas& frame) {
  if (!presentBy(path, frame)) return kFailed;
  const double start = processCpuMs();
  for (int i = 0; i < kTimedPresents; ++i)
    if (!presentBy(path, frame)) return kFailed;
  return (processCpuMs() - start) / kTimedPresents;
}

std::string FramePresenter::describe() const {
  if (path_ == PresentPath::Auto) return "window: no frame shown yet";
  auto name = [this](PresentPath path) {
    std::string text = presentPathName(path);
    SDL_RendererInfo info;
    if (path == PresentPath::Accelerated && renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && info.name)
      text += std::string(" (") + info.name + ")";
    return text;
  };
  char ms[32];
  std::snprintf(ms, sizeof ms, "%.2f ms", millisecondsPerFrame());
  std::string line = "window: presenting through " + name(path_);
  if (asked_ != PresentPath::Auto) line += " as --renderer asks";
  line += std::string(", ") + ms + " of CPU a frame";
  if (asked_ == PresentPath::Auto) {
    PresentPath other = otherPath(path_);
    double otherMs = other == PresentPath::Surface ? surfaceMs_ : acceleratedMs_;
    std::snprintf(ms, sizeof ms, "%.2f ms", otherMs);
    line += "; " + name(other) + (otherMs == kFailed ? std::string(" is unavailable") : " took " + std::string(ms));
  }
  return line;
}

bool FramePresenter::presentBy(PresentPath path, const engine::Canvas& frame) {
  return path == PresentPath::Surface ? presentSurface(frame) : presentAccelerated(frame);
}

bool FramePresenter::presentAccelerated(const engine::Canvas& frame) {
  if (!renderer_) return false;
  const int w = frame.width(), h = frame.height();
  if (!texture_ || textureW_ != w || textureH_ != h) {
    if (texture_) SDL_DestroyTexture(texture_);
    textureW_ = w;
    textureH_ = h;
    // Cairo's premultiplied ARGB32 is this format; the screen is opaque, so no blending is needed.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture_) return false;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  }
  if (SDL_UpdateTexture(texture_, nullptr, frame.data(), frame.stride()) != 0) return false;
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  SDL_Rect dst = letterbox(ow, oh, w, h);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
  return true;
}

bool FramePresenter::presentSurface(const engine::Canvas& frame) {
  SDL_Surface* window = SDL_GetWindowSurface(window_);  // a new one after each size change
  if (!window) return false;
  const int w = frame.width(), h = frame.height();
  // The frame is opaque, so its pixels read as the window's own 32-bit format need no
  // conversion: the blit is a copy, or a plain stretch. Other formats are converted by SDL.
  const uint32_t windowFormat = window->format->format;
  const uint32_t format = windowFormat == SDL_PIXELFORMAT_RGB888 || windowFormat == SDL_PIXELFORMAT_ARGB8888
                              ? windowFormat
                              : uint32_t(SDL_PIXELFORMAT_ARGB8888);
  if (!source_ || sourcePixels_ != frame.data() || source_->w != w || source_->h != h ||
      source_->pitch != frame.stride() || sourceFormat_ != format) {
    dropSource();
    source_ = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(frame.data()), w, h, 32, frame.stride(), format);
    if (!source_) return false;
    SDL_SetSurfaceBlendMode(source_, SDL_BLENDMODE_NONE);
    sourcePixels_ = frame.data();
    sourceFormat_ = format;
  }
  const SDL_Rect box = letterbox(window->w, window->h, w, h);
  const SDL_Rect bars[] = {{0, 0, window->w, box.y},
                           {0, box.y + box.h, window->w, window->h - box.y - box.h},
                           {0, box.y, box.x, box.h},
                           {box.x + box.w, box.y, window->w - box.x - box.w, box.h}};
  const Uint32 black = SDL_MapRGB(window->format, 0, 0, 0);
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(window, &bar, black);
  SDL_Rect dst = box;  // the blits clip it in place
  int rc = box.w == w && box.h == h ? SDL_BlitSurface(source_, nullptr, window, &dst)
                                    : SDL_BlitScaled(source_, nullptr, window, &dst);
  return rc == 0 && SDL_UpdateWindowSurface(window_) == 0;
}

void FramePresenter::dropSource() {
  if (source_) SDL_FreeSurface(source_);
  source_ = nullptr;
  sourcePixels_ = nullptr;
}

}  // namespace desktop
