// The scene table and the names the frame opens: every line of the table makes the class it
// names, and every class name in the route and panel tables is either built or one of the job
// scenes still to come, so a misspelt name fails here instead of logging at run time.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/SceneTable.h"
#include "helpers/GameFixture.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "jobs/restaurant/HUDProgressLayer.h"
#include "screens/LevelRoutes.h"
#include "screens/SettingPanel.h"

namespace {

// Every class name a table of the frame opens by name.
std::vector<std::string> namesTheFrameOpens() {
  std::vector<std::string> names;
  for (int level = kFirstLevel; level <= kLastLevel; ++level) {
    const LevelRoute* route = findLevelRoute(level);
    names.push_back(route->scene);
    if (route->sceneWhenOdd) names.push_back(route->sceneWhenOdd);
  }
  for (const char* name : SettingPanel::SceneTargets()) names.push_back(name);
  for (const char* name : HUDProgressLayer::SceneTargets()) names.push_back(name);
  for (const char* name : SettingPanelNew::SceneTargets()) names.push_back(name);
  return names;
}

bool isJobScene(const std::string& name) {
  for (const char* job : kJobSceneNames)
    if (name == job) return true;
  return false;
}

class SceneTableTest : public GameTest {};

TEST_F(SceneTableTest, EveryLineMakesTheClassItNames) {
  std::set<std::string> seen;
  for (const SceneEntry& entry : GameScenes()) {
    ASSERT_NE(entry.name, nullptr);
    SCOPED_TRACE(entry.name);
    EXPECT_TRUE(seen.insert(entry.name).second) << "listed twice";
    ASSERT_NE(entry.factory, nullptr);
    engine::Scene* scene = entry.factory();
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(scene->getChildren().empty());
    EXPECT_EQ(scene->getChildren().front()->className(), entry.name);
  }
  for (const char* frame :
       {"SplashScreen", "MainScreen", "StoryView", "LevelScreen", "IntroductionScreen", "WriteReview"})
    EXPECT_TRUE(seen.count(frame)) << frame;
}

TEST_F(SceneTableTest, EveryNameOfTheRouteAndPanelTablesIsBuiltOrAJobSceneToCome) {
  clearRegisteredSceneFactories();
  for (const std::string& name : namesTheFrameOpens()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(isSceneBuilt(name) || isJobScene(name)) << "neither built nor a known job scene: misspelt?";
    if (isSceneBuilt(name)) {
      EXPECT_NE(createSceneNamed(name), nullptr);
    }
  }
}

TEST_F(SceneTableTest, EveryBuiltJobSceneIsAKnownName) {
  // The frame's screens aside, the table holds job scenes, and each is one the frame opens: a
  // line the routes would never find (or a name they spell another way) fails here.
  const std::set<std::string> frame = {"SplashScreen", "MainScreen",         "StoryView",
                                       "LevelScreen",  "IntroductionScreen", "WriteReview"};
  std::set<std::string> opened;
  for (const std::string& name : namesTheFrameOpens()) opened.insert(name);
  // A complete scene that nothing in the game starts, listed so that it can be made by name.
  const std::set<std::string> openedByNothing = {"Ph3_PetrolFilling"};
  for (const SceneEntry& entry : GameScenes()) {
    if (frame.count(entry.name) || openedByNothing.count(entry.name)) continue;
    SCOPED_TRACE(entry.name);
    EXPECT_TRUE(isJobScene(entry.name));
    EXPECT_TRUE(opened.count(entry.name)) << "no route or panel opens it";
  }
  for (const std::string& name : openedByNothing) EXPECT_FALSE(opened.count(name)) << name << " is opened now";
  // And the list of job scenes holds no name that nothing opens.
  for (const char* job : kJobSceneNames) EXPECT_TRUE(opened.count(job)) << job;
}

TEST_F(SceneTableTest, ANameThatIsNeverBuiltHasNoSceneAndChangesNothing) {
  EXPECT_FALSE(isSceneBuilt("NeverBuiltScene"));
  EXPECT_EQ(findSceneFactory("NeverBuiltScene"), nullptr);
  EXPECT_EQ(createSceneNamed("NeverBuiltScene"), nullptr);
  standInFor("NeverBuiltScene");
  EXPECT_NE(createSceneNamed("NeverBuiltScene"), nullptr) << "a stand-in answers in front of the table";
  EXPECT_FALSE(isSceneBuilt("NeverBuiltScene"));
}

}  // namespace
