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

namespace {

// What a level tile finds: the road to the level selection runs through a panel's navigation or
// the result popup, so no scene's popup, sub-view or painting popup is open and no nanny progress
// is left behind. A level opened from inside another (a play script's `level`) starts from the
// same state, or the flags of the scene it cut short would leave the new level's panel deaf.
void ForgetTheScenesFlags() {
  popupopen = isSubView = ispaintviewopen = false;
  IsPoemRead = IsBabySlept = IsTeethCleaned = false;
  IsFeedingComplete = IsJuiceDrunk = IsMealEaten = IsMilkDrunk = false;
  isviewcomplete = {};
}

}  // namespace

bool careerOpenLevel(int level) {
  if (level < 1 || level > kCareerLevelCount) {
    engine::logPrint(engine::LogPriority::Error, "main", "no level %d (levels are 1 to %d)", level, kCareerLevelCount);
    return false;
  }
  ForgetTheScenesFlags();
  Introductionlevel = level;  // read by the introduction while it is built
  return ReplaceScene(IntroductionScreen::createScene());
}
