// Frame times of the play scripts: each script of tests/playthroughs/ played headless with a
// frame drawn after every step, onto a canvas of the window's size, as the window draws it.
//
//   bench_frames                              every script, this build's figures
//   bench_frames --base OTHER/bench_frames    the same with another build's program (today's main,
//                                             built beside: bench/frame_times.sh) side by side
//   bench_frames --runs 5 --only level05      five runs of each script whose path holds "level05"
//   bench_frames --record SCRIPT              one run, a line a frame: its microseconds, whether it
//                                             opens a scene, the change in the texture cache's size
//                                             (pictures loaded; a purge), the running scene's layer,
//                                             the microseconds of it spent drawing and the pictures
//                                             decoded in it (not ahead); then "status N"
//
// A frame's time is everything the game does for it: the input, the logic (a scene built in it
// included, with the pictures it decodes) and the drawing. A command's own work outside the
// frames (a `shot` encoding its PNG, an `expect`) is left out, except a `level`'s: it builds the
// introduction as the tap on a level tile does, in the frame that follows. A frame "opens" a
// scene when the root scene it ends with is new and not the incoming scene of the transition that
// ran before.
//
// Scripts are deterministic, so each run plays the same frames; the figures are taken over the
// fastest time of each frame across the runs (runs of both programs alternate), which filters
// out most of the noise of a busy machine. Each run is a fresh process.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppEntry.h"
#include "engine/core/Log.h"
#include "engine/graphics/Canvas.h"
#if __has_include("engine/graphics/PictureCache.h")
#include "engine/graphics/PictureCache.h"
#define BENCH_PICTURE_CACHE 1
#endif
#include "engine/graphics/Texture.h"
#include "engine/render/Capture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Transition.h"
#include "engine/testing/Harness.h"
#include "engine/testing/PlayScript.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Frame {
  double micros = 0;
  double drawMicros = 0;  // of which drawing (renderScreen); the rest is input, logic and building
  bool opens = false;
  long decoded = 0;  // the change in the texture cache's size (pictures loaded, or a purge)
  long decodedHere = 0;  // pictures decoded in the frame itself (not ahead)
  std::string scene;  // the running scene's layer
};

// ---- one run, in this process ----------------------------------------------------------------

// The pictures the texture cache has decoded on request so far (not ahead). The revision built
// beside for comparison may be older than the count: it reads 0 there, and the program still builds.
template <class Cache>
auto decodedOnRequest(const Cache& cache, int) -> decltype(uint64_t(cache.decodedOnRequest())) {
  return cache.decodedOnRequest();
}
template <class Cache>
uint64_t decodedOnRequest(const Cache&, long) {
  return 0;
}

// Copies made ahead, as in the window. The revision built beside for comparison may be older than
// them, or than the picture cache: it makes every copy in its frames, and the program still builds.
template <class Cache>
auto setMakingAhead(Cache& cache, int) -> decltype(cache.setMakingAhead(true)) {
  cache.setMakingAhead(true);
}
template <class Cache>
void setMakingAhead(Cache&, long) {}

void makeCopiesAhead() {
#ifdef BENCH_PICTURE_CACHE
  setMakingAhead(engine::PictureCache::instance(), 0);
#endif
}

int recordScript(const std::string& scriptPath, const std::string& assets) {
  std::ifstream in(scriptPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  engine::testing::PlayParseResult parsed = engine::testing::parsePlayScript(text.str());
  if (!parsed.ok()) {
    std::printf("status 2\n");
    return 2;
  }
  const engine::testing::PlayScript& script = parsed.script;
  if (!script.directive.empty()) {  // the engine's own test scene: not the game
    std::printf("status 3\n");
    return 0;
  }

  // Shots and dumps go to a directory of their own, removed at the end.
  std::string tmpl = (fs::temp_directory_path() / "bench-frames-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 2;
  const fs::path work = tmpl;
  fs::current_path(work);

  std::vector<Frame> frames;
  int status = 0;
  {
    engine::testing::HarnessOptions options;
    options.assetsDir = assets;
    options.keepRecords = false;
    options.seed = script.seed.value_or(1);
    engine::testing::Harness harness(options);
    engine::LogRecorder::setStderrPriority(engine::LogPriority::Error);  // the pack has no sounds
    makeCopiesAhead();

    // The canvas of the screen's size, as the window makes it: anew when that changes, its pixels
    // written once as it is made.
    std::unique_ptr<engine::Canvas> canvas;
    const auto screenCanvas = [&]() -> engine::Canvas& {
      int w = 0, h = 0;
      engine::screenPixelSize(&w, &h);
      const engine::Size design = engine::Director::instance().getWinSize();
      if (!canvas || canvas->width() != w || canvas->height() != h || !(canvas->designSize() == design)) {
        canvas = std::make_unique<engine::Canvas>(w, h, design);
        canvas->clear(engine::Color4B(0, 0, 0, 255));
      }
      return *canvas;
    };
    Clock::time_point mark = Clock::now();
    engine::Scene* lastRoot = nullptr;
    engine::Scene* lastIncoming = nullptr;
    std::size_t lastTextures = 0;
    uint64_t lastDecodedHere = 0;
    engine::Director::instance().setRenderHook([&](engine::Scene* root) {
      engine::Canvas& screen = screenCanvas();
      const Clock::time_point drawStart = Clock::now();
      engine::renderScreen(screen);
      const Clock::time_point now = Clock::now();
      Frame f;
      f.micros = std::chrono::duration<double, std::micro>(now - mark).count();
      f.drawMicros = std::chrono::duration<double, std::micro>(now - drawStart).count();
      f.opens = root != lastRoot && root != lastIncoming;
      const std::size_t textures = engine::TextureCache::instance().textureCount();
      f.decoded = static_cast<long>(textures) - static_cast<long>(lastTextures);
      lastTextures = textures;
      const uint64_t decodedHere = decodedOnRequest(engine::TextureCache::instance(), 0);
      f.decodedHere = static_cast<long>(decodedHere - lastDecodedHere);
      lastDecodedHere = decodedHere;
      f.scene = harness.runningLayerName();
      frames.push_back(f);
      lastRoot = root;
      auto* transition = dynamic_cast<engine::TransitionScene*>(root);
      lastIncoming = transition ? transition->getInScene() : nullptr;
      mark = Clock::now();
    });

    engine::testing::PlayScriptRunner runner(harness);
    runner.setLevelOpener([](int level) { return careerOpenLevel(level); });
    engine::testing::PlayScript launch;
    launch.seed = script.seed;
    runner.setLauncher([&] { harness.launch(careerApplication()); });
    mark = Clock::now();
    engine::testing::PlayResult result = runner.run(launch);
    runner.setLauncher(nullptr);
    screenCanvas();  // before the first frame, as the window
    for (const engine::testing::PlayCommand& c : script.commands) {
      if (result.status != engine::testing::PlayResult::Status::Passed) break;
      if (c.kind != engine::testing::PlayCommand::Kind::Level) mark = Clock::now();
      engine::testing::PlayScript one;
      one.commands.push_back(c);
      result = runner.run(one);
    }
    status = result.exitCode();
    if (status != 0) std::fprintf(stderr, "bench_frames: %s\n", result.describe(scriptPath).c_str());
    engine::Director::instance().setRenderHook(nullptr);
  }
  std::error_code ec;
  fs::current_path(fs::temp_directory_path(), ec);
  fs::remove_all(work, ec);

  for (const Frame& f : frames)
    std::printf("%.1f %d %ld %s %.1f %ld\n", f.micros, f.opens ? 1 : 0, f.decoded,
                f.scene.empty() ? "-" : f.scene.c_str(), f.drawMicros, f.decodedHere);
  std::printf("status %d\n", status);
  return 0;
}

// ---- many runs, in child processes ------------------------------------------------------------

struct Run {
  std::vector<Frame> frames;
  int status = -1;  // 3: not a game script
};

Run runChild(const std::string& program, const std::string& script) {
  Run run;
  const std::string command = "'" + program + "' --record '" + script + "'";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return run;
  char line[128];
  while (std::fgets(line, sizeof line, out)) {
    if (std::strncmp(line, "status ", 7) == 0) {
      run.status = std::atoi(line + 7);
      continue;
    }
    Frame f;
    int opens = 0;
    if (std::sscanf(line, "%lf %d", &f.micros, &opens) == 2) {
      f.opens = opens != 0;
      run.frames.push_back(f);
    }
  }
  const int rc = pclose(out);
  if (rc != 0 && run.status == 0) run.status = 1;
  return run;
}

struct Figures {
  bool ok = false;
  std::size_t frames = 0;
  double median = 0, p99 = 0, worst = 0, open = 0;
  std::string failure;
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[k];
}

// The fastest time of each frame over the runs; the runs must have played the same frames.
Figures figuresOf(const std::vector<Run>& runs) {
  Figures out;
  for (const Run& r : runs) {
    if (r.status != 0) {
      out.failure = r.status == 3 ? "not a game script" : "the script failed (status " + std::to_string(r.status) + ")";
      return out;
    }
  }
  if (runs.empty()) return out;
  const std::size_t n = runs.front().frames.size();
  for (const Run& r : runs) {
    if (r.frames.size() != n) {
      out.failure = "the runs played different numbers of frames";
      return out;
    }
  }
  std::vector<double> best(n);
  for (std::size_t i = 0; i < n; ++i) {
    best[i] = runs.front().frames[i].micros;
    for (const Run& r : runs) best[i] = std::min(best[i], r.frames[i].micros);
    if (runs.front().frames[i].opens) out.open = std::max(out.open, best[i]);
  }
  out.ok = true;
  out.frames = n;
  out.median = percentile(best, 0.5);
  out.p99 = percentile(best, 0.99);
  out.worst = n ? *std::max_element(best.begin(), best.end()) : 0;
  return out;
}

std::vector<std::string> findScripts(const fs::path& dir, const std::string& only) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string path = it->path().string();
    if (it->path().extension() == ".play" && (only.empty() || path.find(only) != std::string::npos))
      out.push_back(path);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string ms(double micros) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", micros / 1000.0);
  return text;
}

std::string pair(double base, double now, bool withBase) {
  if (!withBase) return ms(now);
  char text[64];
  std::snprintf(text, sizeof text, "%s / %s (%.2f)", ms(base).c_str(), ms(now).c_str(), base > 0 ? now / base : 0.0);
  return text;
}

int compare(const std::string& self, const std::string& base, int runs, const std::string& only,
            const fs::path& scriptsDir) {
  const std::vector<std::string> scripts = findScripts(scriptsDir, only);
  if (scripts.empty()) {
    std::fprintf(stderr, "bench_frames: no play script under %s\n", scriptsDir.string().c_str());
    return 2;
  }
  const bool withBase = !base.empty();
  std::printf("Frame times, ms (the fastest of %d runs of each frame; a frame drawn after every step)\n", runs);
  if (withBase) std::printf("each figure: base / this build (this build's share of the base's)\n");
  std::printf("\n| script | frames | median | p99 | worst | opening a scene (worst) |\n|---|---|---|---|---|---|\n");
  int status = 0;
  for (const std::string& script : scripts) {
    // A script the base cannot play (a level it does not have) is not run on it again: this build's
    // figures are given alone.
    std::vector<Run> mine, theirs;
    bool baseFailed = false;
    for (int r = 0; r < runs; ++r) {
      if (withBase && !baseFailed) {
        theirs.push_back(runChild(base, script));
        baseFailed = theirs.back().status != 0;
      }
      mine.push_back(runChild(self, script));
    }
    const Figures now = figuresOf(mine);
    const Figures before = withBase ? figuresOf(theirs) : Figures{};
    const bool besideBase = withBase && before.ok;
    std::string name = fs::relative(script, scriptsDir).replace_extension().string();
    if (!now.ok) {
      std::printf("| %s | - | %s | | | |\n", name.c_str(), now.failure.c_str());
      if (now.failure != "not a game script") status = 1;
      continue;
    }
    if (withBase && !besideBase) name += " (base: " + before.failure + ")";
    std::printf("| %s | %zu | %s | %s | %s | %s |\n", name.c_str(), now.frames,
                pair(before.median, now.median, besideBase).c_str(), pair(before.p99, now.p99, besideBase).c_str(),
                pair(before.worst, now.worst, besideBase).c_str(), pair(before.open, now.open, besideBase).c_str());
    std::fflush(stdout);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string record, base, only, assets = TEST_ASSETS_DIR;
  fs::path scriptsDir = fs::path(TEST_FIXTURES_DIR).parent_path() / "playthroughs";
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool more = i + 1 < argc;
    if (arg == "--record" && more) record = argv[++i];
    else if (arg == "--base" && more) base = argv[++i];
    else if (arg == "--only" && more) only = argv[++i];
    else if (arg == "--scripts" && more) scriptsDir = argv[++i];
    else if (arg == "--assets" && more) assets = argv[++i];
    else if (arg == "--runs" && more) runs = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr,
                   "usage: bench_frames [--base PROGRAM] [--runs N] [--only TEXT] [--scripts DIR]\n"
                   "       bench_frames --record SCRIPT [--assets DIR]\n");
      return 2;
    }
  }
  if (!record.empty()) return recordScript(fs::absolute(record).string(), assets);
  const std::string self = fs::canonical("/proc/self/exe").string();
  if (!base.empty()) base = fs::absolute(base).string();
  return compare(self, base, runs, only, fs::absolute(scriptsDir));
}
