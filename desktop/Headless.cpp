#include "desktop/Headless.h"

#include <chrono>
#include <cstdio>

#include "desktop/GameStart.h"
#include "desktop/JournalLog.h"
#include "engine/testing/Harness.h"

namespace desktop {
using namespace engine::testing;

uint32_t clockSeed() {
  auto ns = std::chrono::system_clock::now().time_since_epoch().count();
  return static_cast<uint32_t>(ns ^ (ns >> 32));
}

int runHeadless(const Options& options, const PlayScript& script, const std::string& scriptName) {
  JournalLog log;
  if (!options.log.empty() && !log.open(options.log)) {
    std::fprintf(stderr, "careergame: cannot write the log file %s: %s\n", options.log.c_str(), log.failure().c_str());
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
  {
    Harness harness(h);
    // As in the window: a directory the game cannot save into is a bad option, not a run that
    // silently saves somewhere else.
    if (!harness.startupError().empty()) {
      std::fprintf(stderr, "careergame: %s\n", harness.startupError().c_str());
      return 2;
    }
    engine::Application& app = startApplication(options.demo);
    PlayScriptRunner runner(harness);
    runner.setLevelOpener(levelOpener(options.demo));
    runner.setLauncher([&] { harness.launch(app); });
    PlayResult result = runner.run(script);
    status = result.exitCode();
    if (status == 0)
      std::printf("careergame: %s: passed (%zu commands, %.2f s of game time)\n", scriptName.c_str(),
                  script.commands.size(), harness.now());
    else std::fprintf(stderr, "careergame: %s\n", result.describe(scriptName).c_str());
  }
  // A run asked to leave a log has not done its job without one.
  if (!log.close()) {
    std::fprintf(stderr, "careergame: cannot write the log file %s: %s\n", options.log.c_str(), log.failure().c_str());
    status = 2;
  }
  return status;
}

}  // namespace desktop
