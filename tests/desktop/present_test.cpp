// The window's presentation, on a virtual X server each test process starts for itself: what the
// window shows, read back from the server, against the `shot` of the same frame; letterboxing;
// timing again after a resize; and the program's --renderer option and its log line.
#include <SDL.h>
#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppEntry.h"
#include "desktop/Presenter.h"
#include "desktop/window_pixels.h"
#include "engine/core/Log.h"
#include "engine/graphics/Canvas.h"
#include "engine/render/Capture.h"
#include "engine/temp_dir.h"
#include "engine/testing/Harness.h"
#include "engine/testing/PlayScript.h"

extern char** environ;

namespace {

using desktop::FramePresenter;
using desktop::PresentPath;

constexpr int kStageW = 768, kStageH = 1024;

// ---- the virtual X server ---------------------------------------------------------------------

// Xvfb on a display it picks itself (so parallel tests never collide), stopped with the process.
class VirtualDisplay : public ::testing::Environment {
 public:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string fd = std::to_string(fds[1]), log = dir_ / "xvfb.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                          "1280x1280x24", "-nolisten",  "tcp",      nullptr};
    int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    ASSERT_EQ(rc, 0) << "cannot start Xvfb (make deps installs the xvfb package)";
    // The server writes its display number once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb gave no display: " << slurp(log);
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  // SDL is left open: closing the display unloads the software GL driver, whose remaining
  // allocations a leak check could then neither name nor suppress.
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  engine_test::TempDir dir_;
  pid_t pid_ = -1;
  std::string display_;
};

[[maybe_unused]] ::testing::Environment* const g_display = ::testing::AddGlobalTestEnvironment(new VirtualDisplay);

// ---- pictures ---------------------------------------------------------------------------------

std::string hex(uint32_t rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06x", rgb);
  return text;
}

Picture readPng(const std::string& path) {
  Picture pic;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    pic.w = cairo_image_surface_get_width(s);
    pic.h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < pic.h; ++y)
      for (int x = 0; x < pic.w; ++x)
        pic.rgb.push_back(reinterpret_cast<const uint32_t*>(data + std::ptrdiff_t(y) * stride)[x] & 0xffffffu);
  }
  cairo_surface_destroy(s);
  return pic;
}

Picture readWindow(SDL_Window* window) {
  Picture pic;
  std::string fault = readWindowPixels(window, pic);
  EXPECT_EQ(fault, "");
  return pic;
}

// ---- the frame: the idle main menu, shot by a play script, and the canvas of the same frame ---

struct Frame {
  std::unique_ptr<engine::Canvas> canvas;
  Picture shot;
};

const Frame& mainMenu() {
  static engine_test::TempDir dir;
  static Frame frame = [] {
    Frame f;
    engine::testing::HarnessOptions o;
    o.assetsDir = TEST_ASSETS_DIR;
    engine::testing::Harness harness(o);
    engine::testing::PlayScriptRunner runner(harness);
    runner.setLauncher([&] { harness.launch(careerApplication()); });
    const std::string shot = dir / "menu.png";
    engine::testing::PlayResult result = runner.runText("seed 1\nwait 3\nshot " + shot + "\n");
    EXPECT_EQ(result.exitCode(), 0) << result.describe();
    f.canvas = engine::renderScreen();  // no frame has passed since the shot
    f.shot = readPng(shot);
    return f;
  }();
  return frame;
}

// ---- windows ----------------------------------------------------------------------------------

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;

WindowPtr openWindow(int w, int h) {
  WindowPtr window(SDL_CreateWindow("present test", 0, 0, w, h, SDL_WINDOW_RESIZABLE));
  EXPECT_TRUE(window) << SDL_GetError();
  SDL_PumpEvents();
  return window;
}

// Lets the window settle at its size; true once SDL has seen it.
bool settleAt(SDL_Window* window, int w, int h) {
  for (int i = 0; i < 200; ++i) {
    SDL_PumpEvents();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    if (ww == w && wh == h) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

const char* pathName(PresentPath p) {
  return p == PresentPath::Auto ? "auto" : p == PresentPath::Surface ? "surface" : "accelerated";
}

// Counts the pixels that differ and describes the first.
std::string compareExactly(const Picture& window, const Picture& shot, int* differing) {
  *differing = 0;
  std::string first;
  for (int y = 0; y < shot.h; ++y)
    for (int x = 0; x < shot.w; ++x)
      if (window.at(x, y) != shot.at(x, y) && (*differing)++ == 0)
        first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): window " + hex(window.at(x, y)) +
                ", shot " + hex(shot.at(x, y));
  return first;
}

// Checks a window of any size: black outside the letterbox, and inside it the shot scaled by
// nearest neighbour (a pixel may come from a source pixel next to the exact one: the two paths
// round sample positions differently).
void expectLetterboxed(const Picture& window, const Picture& shot) {
  const SDL_Rect box = desktop::letterbox(window.w, window.h, shot.w, shot.h);
  int badBars = 0, badPicture = 0;
  std::string firstBar, firstPicture;
  for (int y = 0; y < window.h; ++y)
    for (int x = 0; x < window.w; ++x) {
      const uint32_t px = window.at(x, y);
      const bool inside = x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
      if (!inside) {
        if (px != 0 && badBars++ == 0)
          firstBar = "bar pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") " + hex(px);
        continue;
      }
      const int sx = int((x - box.x + 0.5) * shot.w / box.w), sy = int((y - box.y + 0.5) * shot.h / box.h);
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int u = std::clamp(sx + dx, 0, shot.w - 1), v = std::clamp(sy + dy, 0, shot.h - 1);
          found = shot.at(u, v) == px;
        }
      if (!found && badPicture++ == 0)
        firstPicture = "picture pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") " + hex(px) +
                       ", near shot " + hex(shot.at(std::clamp(sx, 0, shot.w - 1), std::clamp(sy, 0, shot.h - 1)));
    }
  EXPECT_EQ(badBars, 0) << "first: " << firstBar;
  EXPECT_EQ(badPicture, 0) << "first: " << firstPicture;
}

int presentLines() {
  int n = 0;
  for (const auto& line : engine::LogRecorder::lines())
    if (line.tag == "desktop" && line.text.rfind("window: presenting through ", 0) == 0) ++n;
  return n;
}

// ---- tests ------------------------------------------------------------------------------------

TEST(Present, WindowOfTheStageSizeShowsTheShotPixelForPixel) {
  const Frame& frame = mainMenu();
  ASSERT_EQ(frame.shot.w, kStageW);
  ASSERT_EQ(frame.shot.h, kStageH);
  for (PresentPath path : {PresentPath::Surface, PresentPath::Accelerated, PresentPath::Auto}) {
    SCOPED_TRACE(pathName(path));
    WindowPtr window = openWindow(kStageW, kStageH);
    ASSERT_TRUE(window);
    FramePresenter presenter(window.get(), path);
    ASSERT_TRUE(presenter.prepare()) << SDL_GetError();
    ASSERT_TRUE(presenter.present(*frame.canvas)) << SDL_GetError();
    EXPECT_NE(presenter.path(), PresentPath::Auto);
    if (path != PresentPath::Auto) {
      EXPECT_EQ(presenter.path(), path) << "this machine has both paths";
    }
    EXPECT_GT(presenter.millisecondsPerFrame(), 0.0);

    Picture shown = readWindow(window.get());
    ASSERT_EQ(shown.w, kStageW);
    ASSERT_EQ(shown.h, kStageH);
    int differing = 0;
    std::string first = compareExactly(shown, frame.shot, &differing);
    EXPECT_EQ(differing, 0) << first;
  }
}

TEST(Present, OtherWindowSizesAreLetterboxed) {
  const Frame& frame = mainMenu();
  struct Case {
    int w, h;
    const char* what;
  };
  const Case sizes[] = {{900, 700, "wider: bars left and right"},
                        {500, 900, "taller: bars above and below"},
                        {1000, 1200, "larger than the stage"}};
  for (PresentPath path : {PresentPath::Surface, PresentPath::Accelerated})
    for (const Case& c : sizes) {
      SCOPED_TRACE(std::string(pathName(path)) + ", " + c.what);
      WindowPtr window = openWindow(c.w, c.h);
      ASSERT_TRUE(window);
      FramePresenter presenter(window.get(), path);
      ASSERT_TRUE(presenter.prepare()) << SDL_GetError();
      ASSERT_TRUE(presenter.present(*frame.canvas)) << SDL_GetError();
      Picture shown = readWindow(window.get());
      ASSERT_EQ(shown.w, c.w);
      ASSERT_EQ(shown.h, c.h);
      expectLetterboxed(shown, frame.shot);
    }
}

TEST(Present, AResizedWindowIsFollowedAtOnceAndTimedAgainOnceSettled) {
  const Frame& frame = mainMenu();
  WindowPtr window = openWindow(kStageW, kStageH);
  ASSERT_TRUE(window);
  FramePresenter presenter(window.get(), PresentPath::Auto);
  ASSERT_TRUE(presenter.prepare());
  engine::LogRecorder::clear();
  ASSERT_TRUE(presenter.present(*frame.canvas));
  EXPECT_EQ(presentLines(), 1) << "one line at start";

  SDL_SetWindowSize(window.get(), 600, 500);
  ASSERT_TRUE(settleAt(window.get(), 600, 500));
  presenter.windowResized();
  ASSERT_TRUE(presenter.present(*frame.canvas));
  EXPECT_EQ(presentLines(), 1) << "a window still changing size is not timed";
  expectLetterboxed(readWindow(window.get()), frame.shot);

  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ASSERT_TRUE(presenter.present(*frame.canvas));
  EXPECT_EQ(presentLines(), 2) << "timed again at the new size";
  expectLetterboxed(readWindow(window.get()), frame.shot);
}

// ---- the program ------------------------------------------------------------------------------

struct ProgramRun {
  int status = -1;
  std::string output, log;
};

// Runs the program in a window until it has logged how it presents and run a moment more, then
// closes it as a window manager would (SDL turns SIGTERM into a quit).
ProgramRun runWindowed(const std::vector<std::string>& args) {
  engine_test::TempDir dir;
  std::vector<std::string> words{CAREERGAME_PROGRAM, "--assets", TEST_ASSETS_DIR, "--writable",   dir / "save",
                                 "--seed",           "1",        "--log",         dir / "run.log"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const std::string out = dir / "out.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The program closes its display at the end, which unloads the software GL driver and leaves
  // its allocations nameless (see TearDown above); its own leaks are checked by its headless runs.
  std::vector<std::string> env;
  std::string asan = "ASAN_OPTIONS=detect_leaks=0";
  for (char** e = environ; *e; ++e) {
    if (std::string_view(*e).rfind("ASAN_OPTIONS=", 0) == 0) asan = std::string(*e) + ":detect_leaks=0";
    else env.emplace_back(*e);
  }
  env.push_back(asan);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  ProgramRun run;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return run;
  }
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 600 && !ended; ++i) {
    if (VirtualDisplay::slurp(out).find("window: presenting through") != std::string::npos) {
      // A while longer, so a second timing (the window taken as resized at start) would show.
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      break;
    }
    ended = waitpid(pid, &status, WNOHANG) == pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ended) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = VirtualDisplay::slurp(out);
  run.log = VirtualDisplay::slurp(dir / "run.log");
  return run;
}

TEST(Present, TheProgramLogsItsPathOnceAndHonoursRenderer) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{}, "window: presenting through the "},
      {{"--renderer", "surface"}, "window: presenting through the window surface as --renderer asks, "},
      {{"--renderer=accelerated"}, "window: presenting through the accelerated renderer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    ProgramRun run = runWindowed(c.args);
    EXPECT_EQ(run.status, 0) << run.output;
    std::istringstream log(run.log);
    std::string line;
    int entries = 0;
    while (std::getline(log, line))
      if (line.find("\"kind\":\"log\"") != std::string::npos && line.find(c.says) != std::string::npos) ++entries;
    EXPECT_EQ(entries, 1) << run.log;
    EXPECT_NE(run.output.find(std::string("I/desktop: ") + c.says), std::string::npos) << run.output;
  }
}

}  // namespace
