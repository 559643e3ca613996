/*
 * Joins the frame screens and the scene lists of the five jobs into one list of names and
 * creators, then passes it on for lookup by name.
 */
#include "app/SceneTable.h"

#include "jobs/JobScenes.h"
#include "screens/IntroductionScreen.h"
#include "screens/LevelScreen.h"
#include "screens/MainScreen.h"
#include "screens/SplashScreen.h"
#include "screens/StoryView.h"
#include "screens/WriteReview.h"

SceneList GameScenes() {
  SceneList all = {
      {"SplashScreen", &SplashScreen::createScene},
      {"MainScreen", &MainScreen::createScene},
      {"StoryView", &StoryView::createScene},
      {"LevelScreen", &LevelScreen::createScene},
      {"IntroductionScreen", &IntroductionScreen::createScene},
      {"WriteReview", &WriteReview::createScene},
  };
  // Each job supplies its own list through a function of this type, so a further job joins the
  // table by adding its function here.
  for (SceneList (*job)() :
       {&NannyScenes, &RestaurantScenes, &FireMissionsScenes, &FireWorkshopScenes, &FashionModelScenes}) {
    SceneList scenes = job();
    all.insert(all.end(), scenes.begin(), scenes.end());
  }
  return all;
}

void InstallGameScenes() { InstallSceneTable(GameScenes()); }
