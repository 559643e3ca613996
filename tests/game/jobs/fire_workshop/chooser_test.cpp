// Level 15's workshop chooser, played with a finger: the two choices (stand-ins answer for the
// truck wash and the truck repair), home, the back key, and what is not a button.
#include "jobs/fire_workshop/LevelScreen_New.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/testing/Harness.h"
#include "helpers/GameFixture.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SceneRegistry.h"

namespace {

using engine::Vec2;

// The image names are both the tap targets and the imageName expected of the items. The scene
// names are what standInFor receives and what the opened names are compared with.
constexpr const char* kWash = "level_screen_Washing.png";
constexpr const char* kRepair = "level_screen_Repairing.png";
constexpr const char* kHome = "SettingLevel.png";
constexpr const char* kWashScene = "ph3_wash_view";
constexpr const char* kRepairScene = "Ph10_TruckRepairing";

class WorkshopChooserTest : public GameTest {
 protected:
  bool launchesGame() override { return false; }
  void SetUp() override {
    GameTest::SetUp();
    setLaunchValues();
    // Set after setLaunchValues, so that 15 is in force whatever the launch values hold.
    Introductionlevel = 15;
    // The two jobs answer as stand-ins, built or not: what they do is their own tests' matter.
    standInFor(kWashScene);
    standInFor(kRepairScene);
  }
  // The chooser, its popup grown unless asked not to wait.
  LevelScreen_New* build(bool grown = true) {
    chooser = open<LevelScreen_New>(LevelScreen_New::createScene());
    // The popup is still tiny after its first frame and reaches scale 1 within this second, so the
    // taps that follow meet the buttons at their final places.
    if (grown) h().advance(1.0);
    return chooser;
  }
  static std::vector<std::string> opened() {
    std::vector<std::string> names;
    for (const auto& [name, level] : StandInLayer::created()) names.push_back(name);
    return names;
  }
  // Steps until a stand-in is made (or `limit` seconds pass): the time it was made, or -1.
  double stepUntilOpened(double limit) {
    // The check comes after each step, so the time returned is late by at most one step; the
    // callers' 0.05 s tolerance covers that.
    const double end = h().now() + limit;
    while (h().now() < end) {
      h().step();
      if (!StandInLayer::created().empty()) return h().now();
    }
    // With -1 the callers' difference (opened minus tapped) comes out negative, far from the 1.0
    // they expect, so a timeout fails there without a check of its own.
    return -1;
  }
  // The tap on an image, and the time its button fired (the release, a frame after the press).
  double tap(const char* image) {
    EXPECT_TRUE(h().tapImage(image)) << image;
    return h().now();
  }

  LevelScreen_New* chooser = nullptr;
};

TEST_F(WorkshopChooserTest, BuildsTheRoadAndGrowsThePopupWithItsButtonsEachInAMenu) {
  // Zeroed first, so that the 15 read below must have been written while the chooser was built.
  Which_level = 0;
  build(false);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(Which_level, 15);
  EXPECT_EQ(h().screens().back(), "Wyndalore : LevelScreen_New");
  ASSERT_NE(P1ParObj, nullptr);
  EXPECT_EQ(P1ParObj->getParent(), chooser);
  EXPECT_EQ(P1ParObj->getLocalZOrder(), 10000);
  EXPECT_FLOAT_EQ(chooser->getScaleY(), 0.8f);
  EXPECT_FLOAT_EQ(chooser->background()->getScaleY(), 1.26f);
  EXPECT_EQ(chooser->background()->imageName(), "Ph5_Side_View_BG.jpg");
  EXPECT_TRUE(musicPlayed().empty());
  h().step();
  EXPECT_EQ(musicPlayed(), std::vector<std::string>{"LEVEL SCREEN .mp3"}) << "from its first frame";

  engine::Layer* popup = chooser->popup();
  EXPECT_EQ(popup->getLocalZOrder(), 1000);
  // One step in, the popup is under a tenth of its size: it grows, and does not appear at full
  // size.
  EXPECT_LT(popup->getScale(), 0.1f);
  h().advance(1.0);
  EXPECT_FLOAT_EQ(popup->getScale(), 1.0f);

  struct Item {
    const char* image;
    int tag;
    Vec2 at;
    float scale;
  };
  // Rows stand in the order the items were added. The home image comes twice at the same place,
  // first and last, told apart by its tag.
  const Item kItems[LevelScreen_New::kItems] = {
      {kHome, LevelScreen_New::kCoveredHomeTag, {60, 1052}, 1},
      {"Transaprant_Image.png", engine::Node::kInvalidTag, {384, 512}, 5},
      {"level_screen_Back_pop_Up.png", engine::Node::kInvalidTag, {516, 490}, 1},
      {kRepair, LevelScreen_New::kRepairTag, {574, 561}, 1.2f},
      {kWash, LevelScreen_New::kWashTag, {255, 566}, 1.2f},
      {kHome, LevelScreen_New::kHomeTag, {60, 1052}, 1},
  };
  for (std::size_t k = 0; k < LevelScreen_New::kItems; ++k) {
    engine::MenuItemImage* item = chooser->item(k);
    ASSERT_NE(item, nullptr) << k;
    EXPECT_EQ(item->imageName(), kItems[k].image) << k;
    EXPECT_EQ(item->getTag(), kItems[k].tag) << k;
    EXPECT_FLOAT_EQ(item->getScale(), kItems[k].scale) << k;
    // The place belongs to the menu and the scale to the item, so position is checked on the
    // parent. The cast gives null if the parent is no Menu.
    auto* menu = dynamic_cast<engine::Menu*>(item->getParent());
    ASSERT_NE(menu, nullptr) << k;
    EXPECT_EQ(menu->getChildrenCount(), 1u) << k;
    EXPECT_EQ(menu->getParent(), popup) << k;
    EXPECT_EQ(menu->getPosition(), kItems[k].at) << k;
    // The first item has no predecessor, and k - 1 would wrap round at 0.
    if (k > 0) {
      EXPECT_GT(menu->orderOfArrival(), chooser->item(k - 1)->getParent()->orderOfArrival()) << k;
    }
  }
}

// ---- the choices --------------------------------------------------------------------------------

struct ChoiceCase {
  const char* what;
  std::vector<const char*> taps;  // 0.6 s apart
  const char* opens;
};
// gtest finds this by the argument's type and names a failing case with it, where it would
// otherwise print raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.what; }

class WorkshopChoiceTest : public WorkshopChooserTest, public ::testing::WithParamInterface<ChoiceCase> {};

// The choice tapped last opens, once, a second after its tap.
TEST_P(WorkshopChoiceTest, TheLastChoiceOpensOneSecondAfterItsTap) {
  const ChoiceCase& c = GetParam();
  build();
  double lastTap = 0;
  for (std::size_t i = 0; i < c.taps.size(); ++i) {
    // 0.6 s is inside the first choice's one-second wait. Were wash still pending after repair is
    // tapped, it would open 0.4 s after the last tap and miss the 1.0 expected below.
    if (i > 0) h().advance(0.6);
    lastTap = tap(c.taps[i]);
    EXPECT_TRUE(opened().empty());
  }
  const double openedAt = stepUntilOpened(2.0);
  EXPECT_NEAR(openedAt - lastTap, 1.0, 0.05);
  ASSERT_NE(transition(), nullptr);
  EXPECT_EQ(transitionName(), "TransitionRoundFade");
  EXPECT_FLOAT_EQ(transition()->getDuration(), 0.2f);
  // Outlasts the 0.2 s fade, and gives a second, unwanted opening time to show.
  h().advance(1.0);
  EXPECT_EQ(opened(), std::vector<std::string>{c.opens});
  EXPECT_EQ(h().runningLayerName(), c.opens);
  // A choice that is replaced by a later one has still played its sound: two taps, two sounds.
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), static_cast<int>(c.taps.size()));
}

INSTANTIATE_TEST_SUITE_P(LevelScreen_New, WorkshopChoiceTest,
                         ::testing::Values(ChoiceCase{"wash", {kWash}, kWashScene},
                                           ChoiceCase{"repair", {kRepair}, kRepairScene},
                                           ChoiceCase{"wash then repair", {kWash, kRepair}, kRepairScene},
                                           ChoiceCase{"repair then wash", {kRepair, kWash}, kWashScene}));

TEST_F(WorkshopChooserTest, AChoiceStillBouncingIgnoresASecondTap) {
  build();
  const double first = tap(kWash);
  // Halfway through the wait: a restarted wait would open the job 1.5 s after the first tap, not
  // 1.0.
  h().advance(0.5);
  tap(kWash);
  const double openedAt = stepUntilOpened(2.0);
  EXPECT_NEAR(openedAt - first, 1.0, 0.05) << "the second tap did not restart the wait";
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);
  EXPECT_EQ(opened(), std::vector<std::string>{kWashScene});
}

TEST_F(WorkshopChooserTest, ThePanelAndTheBlockerAreNoButtons) {
  build();
  // The finger works in the chooser's own space, which is squeezed to 0.8 in height, so the points
  // below are layer points.
  LayerFinger finger(h(), chooser);
  for (Vec2 p : {Vec2(516, 300), Vec2(700, 100), Vec2(20, 20), Vec2(740, 1000)}) finger.tap(p);
  h().advance(2.0);
  EXPECT_TRUE(opened().empty());
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 0);
  EXPECT_EQ(chooser->lastTag(), 0);
  EXPECT_EQ(h().runningLayerName(), "LevelScreen_New");

  // Nor do they change the choice waiting to open.
  const double chosen = tap(kRepair);
  // The idle taps fall within the repair choice's wait, where a cancel or a restart would shift
  // the opening time.
  h().advance(0.4);
  for (Vec2 p : {Vec2(516, 300), Vec2(700, 100)}) finger.tap(p);
  EXPECT_NEAR(stepUntilOpened(2.0) - chosen, 1.0, 0.05);
  h().advance(0.5);
  EXPECT_EQ(opened(), std::vector<std::string>{kRepairScene});
}

// A job scene that is not built opens nothing, and the chooser still takes its taps.
TEST_F(WorkshopChooserTest, AnUnbuiltJobSceneLeavesTheChooserPlaying) {
  clearRegisteredSceneFactories();
  SceneTableScope withoutTheJobs({});
  ASSERT_FALSE(isSceneBuilt(kWashScene));
  build();
  tap(kWash);
  h().advance(1.5);
  EXPECT_EQ(h().runningLayerName(), "LevelScreen_New");
  EXPECT_TRUE(chooser->isTakingInput());
  tap(kHome);
  // Reaching the level screen shows that the opening that came to nothing did not use up the
  // chooser's input.
  EXPECT_NE(runUntilLeft("LevelScreen_New", 2.0), -1);
  EXPECT_EQ(h().runningLayerName(), "LevelScreen");
}

// ---- the ways home ------------------------------------------------------------------------------

// Home leaves at once through the 1 s round-fade, and a choice tapped just before opens nothing.
TEST_F(WorkshopChooserTest, HomeLeavesAtOnceAndCancelsAPendingChoice) {
  build();
  tap(kWash);
  h().advance(0.3);
  tap(kHome);
  EXPECT_EQ(timesPlayed("other button.mp3"), 1);
  EXPECT_EQ(transitionName(), "TransitionRoundFade") << "at once, with the bounce";
  ASSERT_NE(transition(), nullptr);
  EXPECT_FLOAT_EQ(transition()->getDuration(), 1.0f);
  // The wash choice was due 1 s after its tap, 0.7 s after home; two seconds go well past that.
  h().advance(2.0);
  EXPECT_TRUE(opened().empty());
  EXPECT_EQ(h().runningLayerName(), "LevelScreen");
  EXPECT_EQ(scenesEntered(), (std::vector<std::string>{"LevelScreen_New", "LevelScreen"}));
  EXPECT_EQ(P1ParObj, nullptr) << "the chooser's particle layer went with it";
}

struct BackKeyCase {
  double after;
  bool leaves;
};
void PrintTo(const BackKeyCase& c, std::ostream* os) { *os << c.after << " s"; }

class WorkshopBackKeyTest : public WorkshopChooserTest, public ::testing::WithParamInterface<BackKeyCase> {};

TEST_P(WorkshopBackKeyTest, TheBackKeyLeadsHomeOnceFromOneSecondOn) {
  // Not waiting for the popup makes `after` count from the building of the scene.
  build(false);
  h().advance(GetParam().after);
  h().backKey();
  // The second press must add nothing: in a leaving case LevelScreen is entered once.
  h().backKey();
  // A press at 0.95 s is dropped, not kept for later: this second carries the scene past the
  // one-second mark and it still stays.
  h().advance(1.0);
  const std::vector<std::string> expected = GetParam().leaves
                                                ? std::vector<std::string>{"LevelScreen_New", "LevelScreen"}
                                                : std::vector<std::string>{"LevelScreen_New"};
  EXPECT_EQ(scenesEntered(), expected);
}

TEST_F(WorkshopChooserTest, TheBackKeyLeavesThroughAShortFadeAndCancelsAPendingChoice) {
  build();
  tap(kRepair);
  h().advance(0.5);
  h().backKey();
  ASSERT_NE(transition(), nullptr);
  EXPECT_EQ(transitionName(), "TransitionRoundFade");
  // 0.1 s tells this way out from the home button, whose fade lasts 1 s.
  EXPECT_FLOAT_EQ(transition()->getDuration(), 0.1f);
  h().advance(2.0);
  EXPECT_TRUE(opened().empty());
  EXPECT_EQ(h().runningLayerName(), "LevelScreen");
}

// 0.95 and 1.05 sit 0.05 s either side of the moment the key begins to work.
INSTANTIATE_TEST_SUITE_P(LevelScreen_New, WorkshopBackKeyTest,
                         ::testing::Values(BackKeyCase{0.5, false}, BackKeyCase{0.95, false}, BackKeyCase{1.05, true},
                                           BackKeyCase{3.0, true}));

}  // namespace
