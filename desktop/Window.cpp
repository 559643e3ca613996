#include "desktop/Window.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "desktop/GameStart.h"
#include "desktop/Headless.h"
#include "desktop/JournalLog.h"
#include "desktop/Presenter.h"
#include "engine/audio/Audio.h"
#include "engine/audio/MixerBackend.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/graphics/PictureCache.h"
#include "engine/platform/Platform.h"
#include "engine/render/Capture.h"
#include "engine/scene/Startup.h"

extern char** environ;

namespace desktop {
using namespace engine;

namespace {

constexpr double kTilt = 0.5;  // g per arrow key

// URLs open in the desktop's browser; the URL is one argument, never seen by a shell.
std::vector<pid_t> g_openers;

void openWithDesktop(const std::string& url) {
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ); rc != 0) {
    logPrint(LogPriority::Error, "desktop", "cannot start xdg-open: %s", std::strerror(rc));
    return;
  }
  g_openers.push_back(pid);
}

void reapOpeners() {
  std::erase_if(g_openers, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

class DesktopWindow {
 public:
  DesktopWindow() = default;
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  ~DesktopWindow() {
    presenter_.reset();
    if (window_) SDL_DestroyWindow(window_);
  }

  // Sized to the view's frame (the stage), shrunk to fit the screen.
  bool open(PresentPath path) {
    const Size stage = Director::instance().getView()->getFrameSize();
    SDL_Rect usable{0, 0, int(stage.width), int(stage.height) + 100};
    SDL_GetDisplayUsableBounds(0, &usable);
    double fit = std::min({1.0, usable.w * 0.95 / stage.width, usable.h * 0.95 / stage.height});
    int w = std::max(200, int(stage.width * fit)), h = std::max(200, int(stage.height * fit));
    window_ =
        SDL_CreateWindow("careergame", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    if (!window_) return fail("cannot open a window");
    presenter_ = std::make_unique<FramePresenter>(window_, path);
    if (!presenter_->prepare()) return fail("cannot draw into the window");
    return true;
  }

  // The platform's side of a frame: draws what the director hands over.
  void draw() {
    if (background_) return;
    renderScreen(canvas());
    presenter_->present(*canvas_);
  }

  // The canvas of the screen's size, made anew when that changes. Its pixels are written once as
  // it is made, so a frame that draws into it does not also pay for new memory.
  Canvas& canvas() {
    int w = 0, h = 0;
    screenPixelSize(&w, &h);
    Size design = Director::instance().getWinSize();
    if (!canvas_ || canvas_->width() != w || canvas_->height() != h || !(canvas_->designSize() == design)) {
      canvas_ = std::make_unique<Canvas>(w, h, design);
      canvas_->clear(Color4B(0, 0, 0, 255));
    }
    return *canvas_;
  }

  // Handles the queued window events; false once the window was closed.
  bool pollEvents() {
    SDL_Event e;
    bool moved = false;
    Vec2 moveTo;
    auto& events = Director::instance().getEventDispatcher();
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          return false;
        case SDL_APP_WILLENTERBACKGROUND:
          enterBackground();
          break;
        case SDL_APP_DIDENTERFOREGROUND:
          enterForeground();
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) presenter_->windowResized();
          else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) enterBackground();
          else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
            enterForeground();
          else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && touching_) {
            events.queueTouchCancelled(0, lastTouch_);
            touching_ = moved = false;
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button != SDL_BUTTON_LEFT || touching_) break;
          touching_ = true;
          moved = false;
          lastTouch_ = toFrame(e.button.x, e.button.y);
          events.queueTouchBegan(0, lastTouch_);
          break;
        case SDL_MOUSEMOTION:
          if (!touching_) break;
          moveTo = toFrame(e.motion.x, e.motion.y);
          moved = true;
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button != SDL_BUTTON_LEFT || !touching_) break;
          if (moved) events.queueTouchMoved(0, moveTo);
          moved = touching_ = false;
          lastTouch_ = toFrame(e.button.x, e.button.y);
          events.queueTouchEnded(0, lastTouch_);
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          key(e.key, e.type == SDL_KEYDOWN);
          break;
        default:
          break;
      }
    }
    // Motion is coalesced: one move per frame, at the latest position.
    if (moved) {
      lastTouch_ = moveTo;
      events.queueTouchMoved(0, moveTo);
    }
    return true;
  }

  // Launches the application (its context attributes were read before the window opened) and
  // runs frames at the animation interval until the window is closed or the log cannot be
  // written any more (the run then ends with the reason).
  void run(Application& app, const JournalLog& log) {
    Director& director = Director::instance();
    director.setRenderHook([this](Scene*) { draw(); });
    app.applicationDidFinishLaunching();
    canvas();  // before the first frame
    const double frequency = double(SDL_GetPerformanceFrequency());
    double next = double(SDL_GetPerformanceCounter()) / frequency;
    while (log.failure().empty() && pollEvents()) {
      director.mainLoop();
      reapOpeners();
      next += director.getAnimationInterval();
      double now = double(SDL_GetPerformanceCounter()) / frequency;
      if (next > now) SDL_Delay(static_cast<Uint32>((next - now) * 1000));
      else if (now - next > 0.25) next = now;  // far behind (a stall): do not race to catch up
    }
    director.setRenderHook(nullptr);
  }

 private:
  bool fail(const char* what) {
    std::fprintf(stderr, "careergame: %s: %s\n", what, SDL_GetError());
    return false;
  }

  // Window coordinates to the engine's frame pixels (the stage is letterboxed in the window).
  Vec2 toFrame(int x, int y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    Size frame = Director::instance().getView()->getFrameSize();
    SDL_Rect box = letterbox(ww, wh, int(frame.width), int(frame.height));
    float fx = float(x - box.x) * frame.width / float(box.w);
    float fy = float(y - box.y) * frame.height / float(box.h);
    return {std::clamp(fx, 0.0f, frame.width), std::clamp(fy, 0.0f, frame.height)};
  }

  void key(const SDL_KeyboardEvent& k, bool down) {
    if (k.repeat) return;
    auto& events = Director::instance().getEventDispatcher();
    switch (k.keysym.sym) {
      case SDLK_ESCAPE:
      case SDLK_BACKSPACE:
      case SDLK_AC_BACK:
        events.queueKey(KeyCode::Back, down);
        break;
      case SDLK_LEFT:
        left_ = down;
        tilt();
        break;
      case SDLK_RIGHT:
        right_ = down;
        tilt();
        break;
      case SDLK_UP:
        up_ = down;
        tilt();
        break;
      case SDLK_DOWN:
        down_ = down;
        tilt();
        break;
      case SDLK_F12:
        if (down) screenshot();
        break;
      default:
        break;
    }
  }

  void tilt() {
    double x = (right_ ? kTilt : 0) - (left_ ? kTilt : 0);
    double y = (up_ ? kTilt : 0) - (down_ ? kTilt : 0);
    Director::instance().getEventDispatcher().setAcceleration({x, y, 0, gameTimeSeconds()});
  }

  void screenshot() {
    std::time_t now = std::time(nullptr);
    char name[64];
    std::strftime(name, sizeof name, "screenshot-%Y%m%d-%H%M%S.png", std::localtime(&now));
    std::string path = captureScreen(name);
    if (!path.empty()) logPrint(LogPriority::Info, "desktop", "screenshot written to %s", path.c_str());
  }

  void enterBackground() {
    if (background_) return;
    background_ = true;
    if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
  }
  void enterForeground() {
    if (!background_) return;
    background_ = false;
    if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
  }

  SDL_Window* window_ = nullptr;
  std::unique_ptr<FramePresenter> presenter_;
  std::unique_ptr<Canvas> canvas_;  // reused frame after frame
  bool touching_ = false;
  Vec2 lastTouch_;
  bool left_ = false, right_ = false, up_ = false, down_ = false;
  bool background_ = false;
};

}  // namespace

bool displayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

int runWindow(const Options& options) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "careergame: cannot open a window (%s).\n%s", SDL_GetError(),
                 howToRunWithoutDisplay().c_str());
    return 2;
  }
  // Without a reachable window system SDL falls back to drawing nowhere; that is no window.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
    std::fprintf(stderr, "careergame: cannot reach the display.\n%s", howToRunWithoutDisplay().c_str());
    SDL_Quit();
    return 2;
  }
  int status = 0;
  {
    JournalLog log;
    if (!options.log.empty() && !log.open(options.log)) {
      std::fprintf(stderr, "careergame: cannot write the log file %s: %s\n", options.log.c_str(),
                   log.failure().c_str());
      SDL_Quit();
      return 2;
    }
    PlatformSetup setup;
    setup.seed = options.seed ? *options.seed : clockSeed();
    setup.writableDir = options.writable.empty() ? defaultWritableDir() : options.writable;
    setup.searchPaths = {options.assets.empty() ? defaultAssetsDir() : options.assets};
    setup.keepRecords = false;  // hours of play: what happened goes to --log as it happens
    setup.viewName = "careergame";
    setup.frameSize = Director::instance().getWinSize();  // the stage, before any view
    if (std::string error; !startPlatform(setup, error)) {
      std::fprintf(stderr, "careergame: %s\n", error.c_str());
      SDL_Quit();
      return 2;
    }
    logPrint(LogPriority::Info, "desktop", "seed %u", static_cast<unsigned>(setup.seed));

    // As a platform does: the context attributes before the surface, the view before the launch.
    Application& app = startApplication(options.demo);
    app.initGLContextAttrs();
    DesktopWindow window;
    if (!window.open(options.renderer)) {
      status = 2;
    } else {
      AudioPlayer::instance().setBackend(std::make_unique<MixerBackend>());
      setUrlOpener(openWithDesktop);
      // Frames are paced here: the copies of pictures a frame will draw are made between them.
      PictureCache::instance().setMakingAhead(true);
      window.run(app, log);
      PictureCache::instance().setMakingAhead(false);
      Director::instance().reset();
      setUrlOpener(nullptr);
      AudioPlayer::instance().setBackend(nullptr);
    }
    if (!log.close()) {
      std::fprintf(stderr, "careergame: cannot write the log file %s: %s\n", options.log.c_str(),
                   log.failure().c_str());
      status = 2;
    }
  }
  SDL_Quit();
  return status;
}

}  // namespace desktop
