#include "app/AppEntry.h"

#include "app/GameApplication.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "screens/IntroductionScreen.h"
#include "state/Globals.h"
#include "toolkit/SceneChange.h"

engine::Application& careerApplication() {
  if (!gameApplication()) careerNativeInit(nullptr);
  return *gameApplication();
}

bool careerOpenLevel(int level) {
  if (level < 1 || level > kCareerLevelCount) {
    engine::logPrint(engine::LogPriority::Error, "main", "no level %d (levels are 1 to %d)", level, kCareerLevelCount);
    return false;
  }
  Introductionlevel = level;  // read by the introduction while it is built
  return ReplaceScene(IntroductionScreen::createScene());
}
