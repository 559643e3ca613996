/*
 * Forwards to the game's entry points unless `demo` is set; the test scene's application is built
 * on first request and kept until exit.
 */
#include "desktop/GameStart.h"

#include "app/AppEntry.h"
#include "desktop/DemoScene.h"

namespace desktop {

engine::Application& startApplication(bool demo) {
  if (!demo) return careerApplication();
  static DemoApplication app;
  return app;
}

std::function<bool(int)> levelOpener(bool demo) {
  if (demo) return {};
  return [](int level) { return careerOpenLevel(level); };
}

int levelCount(bool demo) { return demo ? 0 : kCareerLevelCount; }

}  // namespace desktop
