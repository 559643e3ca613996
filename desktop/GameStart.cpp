#include "desktop/GameStart.h"

#include "desktop/DemoScene.h"

#ifdef CAREER_WITH_GAME
#include "app/AppEntry.h"
#define DESKTOP_HAS_GAME 1
#endif

namespace desktop {

bool hasGame() {
#ifdef DESKTOP_HAS_GAME
  return true;
#else
  return false;
#endif
}

engine::Application& startApplication(bool demo) {
#ifdef DESKTOP_HAS_GAME
  if (!demo) return careerApplication();
#endif
  (void)demo;
  static DemoApplication app;
  return app;
}

std::function<bool(int)> levelOpener(bool demo) {
#ifdef DESKTOP_HAS_GAME
  if (!demo) return [](int level) { return careerOpenLevel(level); };
#endif
  (void)demo;
  return {};
}

}  // namespace desktop
