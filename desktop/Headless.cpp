#include "desktop/Headless.h"

#include <chrono>
#include <cstdio>

#include "desktop/GameStart.h"
#include "desktop/JournalLog.h"
#include "engine/graphics/Texture.h"
#include "engine/testing/Harness.h"

namespace desktop {
using namespace engine::testing;

uint32_t clockSeed() {
  auto ns = std::chrono::system_clock::now().time_since_epoch().count();
  return static_cast<uint32_t>(ns ^ (ns >> 32));
}

int runHeadless(const Options& options, const PlayScript& script, const std::string& scriptName) {
  JournalLog log;
  auto logFault = [&](const std::string& why) { return "cannot write the log file " + options.log + ": " + why; };
  // The first entry that cannot be written ends the run (the harness below is the one running).
  Harness* running = nullptr;
  if (!options.log.empty() && !log.open(options.log, [&](const std::string& why) {
        if (running) running->stop(logFault(why));
      })) {
    std::fprintf(stderr, "careergame: %s\n", logFault(log.failure()).c_str());
    return 2;
  }
  HarnessOptions h;
  h.assetsDir = options.assets.empty() ? defaultAssetsDir() : options.assets;
  h.writableDir = options.writable;  // "" = a fresh temporary directory
  h.keepRecords = false;  // --log streams them; nothing reads them back
  if (script.seed) h.seed = *script.seed;
  else if (options.seed) h.seed = *options.seed;
  else {
    h.seed = clockSeed();
    std::fprintf(stderr, "careergame: seed %u (from the clock)\n", static_cast<unsigned>(h.seed));
  }

  int status = 0;
  std::string outcome;  // said once the log is closed: a run whose log failed has not passed
  bool stopped = false;
  {
    Harness harness(h);
    // Frames run as fast as they can here, not a frame a 60th of a second: decoding pictures
    // ahead of them would only race them (and add memory and work that depend on the machine).
    engine::TextureCache::instance().setPreloading(false);
    // As in the window: a directory the game cannot save into is a bad option, not a run that
    // silently saves somewhere else.
    if (!harness.startupError().empty()) {
      std::fprintf(stderr, "careergame: %s\n", harness.startupError().c_str());
      return 2;
    }
    running = &harness;
    if (!log.failure().empty()) harness.stop(logFault(log.failure()));
    engine::Application& app = startApplication(options.demo);
    PlayScriptRunner runner(harness);
    runner.setLevelOpener(levelOpener(options.demo), levelCount(options.demo));
    runner.setLauncher([&] { harness.launch(app); });
    PlayResult result = runner.run(script);
    status = result.exitCode();
    stopped = result.status == PlayResult::Status::Stopped;  // it says why, and at which line
    if (status == 0) {
      char passed[96];
      std::snprintf(passed, sizeof passed, ": passed (%zu commands, %.2f s of game time)", script.commands.size(),
                    harness.now());
      outcome = scriptName + passed;
    } else {
      outcome = result.describe(scriptName);
    }
    running = nullptr;
  }
  // A run asked to leave a log has not done its job without one.
  if (!log.close()) {
    if (!stopped) outcome = logFault(log.failure());
    status = 2;
  }
  std::fprintf(status == 0 ? stdout : stderr, "careergame: %s\n", outcome.c_str());
  return status;
}

}  // namespace desktop
