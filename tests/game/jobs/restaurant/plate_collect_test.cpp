// Level 10, plate collecting, played on the real scene: a finger on the Left and Right buttons as
// items cross the glows. The plates that fill the bar and speed the conveyor up, the stars and
// their celebrations, bombs and food plates on the clock, the voice line that plays one at a
// time, a button pressed with nothing in reach, the layer back in place when the clock runs out
// during a shake, and buttons that do nothing once it has run out.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ClockAndFillTest.h"
#include "engine/audio/Audio.h"
#include "jobs/restaurant/Phase3_PlateCollect.h"
#include "state/Globals.h"

namespace {

using Plates = Phase3_PlateCollect;
constexpr const char* kStarsKey = "Level_Star_2";
constexpr const char* kTap = "other button.mp3";

enum class Side { Left, Right };

class PlateCollectTest : public ClockAndFillTest<Phase3_PlateCollect> {
 protected:
  engine::Sprite* button(Side side) const {
    return side == Side::Left ? scene->GetLeftButton() : scene->GetRightButton();
  }
  engine::Sprite* glow(Side side) const { return side == Side::Left ? scene->GetLeftGlow() : scene->GetRightGlow(); }
  void press(Side side) { LayerFinger(h(), scene).tap(button(side)->getPosition()); }
  void pressDown(Side side) { LayerFinger(h(), scene).down(button(side)->getPosition()); }

  // The item the button would pick now: the first (Left) or last (Right) at 255 inside its glow.
  engine::Sprite* inZone(Side side) const {
    const auto& items = scene->GetItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
      engine::Sprite* item = items[side == Side::Left ? i : items.size() - 1 - i];
      if (item->getOpacity() == 255 && glow(side)->getBoundingBox().containsPoint(item->getPosition())) return item;
    }
    return nullptr;
  }
  // Frames until an item has just come into a glow (either side, well inside it); which side.
  Side waitForAnItemInAGlow() {
    for (;;) {
      h().step();
      for (Side side : {Side::Left, Side::Right})
        if (engine::Sprite* item = inZone(side))
          if (item->getPositionY() < glow(side)->getPositionY() + 30) return side;
    }
  }
  // Makes `item` show number `n` (1-5 plates, 6 the bomb, 7-8 food plates).
  static void make(engine::Sprite* item, int n) {
    item->setTag(Plates::kItemTag + n);
    item->setTexture("Phase3_0" + std::to_string(n) + ".png");
  }

  // A child who presses only when a plate is in a glow, until `n` are on the tray; `afterEach`
  // runs after each plate.
  template <class After>
  void collectPlates(int n, After afterEach) {
    while (scene->GetPlates() < n && scene->ClockRunning()) {
      bool pressed = false;
      for (Side side : {Side::Left, Side::Right}) {
        engine::Sprite* item = inZone(side);
        if (!item || !Plates::IsPlate(item)) continue;
        const int before = scene->GetPlates();
        press(side);
        pressed = true;
        if (scene->GetPlates() > before) afterEach(scene->GetPlates());
        break;
      }
      if (!pressed) h().step();
    }
    ASSERT_EQ(scene->GetPlates(), n);
  }
  void collectPlates(int n) {
    collectPlates(n, [](int) {});
  }
  int starBursts() const {
    int n = 0;
    for (engine::Node* child : scene->getChildren())
      if (child->imageName() == "starfly.plist") ++n;
    return n;
  }
};

TEST_F(PlateCollectTest, TheLastLevelIsLaidOutWideAndHasNoNextButton) {
  ASSERT_NE(openLevel(), nullptr);
  EXPECT_FLOAT_EQ(scene->getScaleX(), 1.02f);
  EXPECT_FLOAT_EQ(scene->getScaleY(), 0.8f);
  EXPECT_EQ(waitressview, 5);
  EXPECT_EQ(WhichPhase, 3);
  EXPECT_EQ(hud->GetStars(), 0);
  EXPECT_FALSE(hud->GetNextButton()->isVisible());
  ASSERT_NE(scene->GetWaiter(), nullptr);
  EXPECT_EQ(scene->GetWaiter()->getCurrent(Plates::kWaiterTrack)->getAnimationName(), "Idle");
  EXPECT_FLOAT_EQ(scene->GetWaiter()->getTimeScale(), 1.3f);
  EXPECT_FALSE(scene->GetBombBlast()->isVisible());
  h().advance(0.3);
  for (engine::Sprite* tyre : scene->GetTyres()) EXPECT_GT(tyre->getNumberOfRunningActions(), 0u);
}

// ---- plates ---------------------------------------------------------------------------------------

TEST_F(PlateCollectTest, PlatesFillTheBarAndSpeedTheConveyorUpToFiftyFourAndTwoSixty) {
  ASSERT_NE(openLevel(), nullptr);
  EXPECT_FLOAT_EQ(scene->GetSpeed(), 15);
  EXPECT_FLOAT_EQ(scene->GetGap(), 130);
  collectPlates(30, [&](int plates) {
    SCOPED_TRACE(plates);
    // Plates 1, 3, ... 25 speed it up.
    const int speedUps = std::min((plates + 1) / 2, 13);
    EXPECT_FLOAT_EQ(scene->GetSpeed(), 15.0f + 3.0f * static_cast<float>(speedUps));
    EXPECT_FLOAT_EQ(scene->GetGap(), 130.0f + 10.0f * static_cast<float>(speedUps));
    EXPECT_FLOAT_EQ(hud->GetProgress(), 2.0f * static_cast<float>(plates));
    EXPECT_EQ(timesPlayed("plate tap.mp3"), plates);
  });
  EXPECT_FLOAT_EQ(scene->GetSpeed(), 54);
  EXPECT_FLOAT_EQ(scene->GetGap(), 260);
  // The plates stay on the tray.
  int onTray = 0;
  for (engine::Node* child : scene->getChildren())
    if (child->getLocalZOrder() == 3 && child->imageName().rfind("Phase3_0", 0) == 0) ++onTray;
  EXPECT_EQ(onTray, 30);
  // Every pool is in step after all that recycling: backgrounds and lanes 1024 apart.
  for (const auto* pool : {&scene->GetMovingBackgrounds(), &scene->GetLeftLanes(), &scene->GetRightLanes()}) {
    std::vector<float> ys;
    for (engine::Sprite* node : *pool) ys.push_back(node->getPositionY());
    std::sort(ys.begin(), ys.end());
    for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_NEAR(ys[i] - ys[i - 1], 1024, 0.05);
  }
}

class PlateCollectStarsTest : public PlateCollectTest, public testing::WithParamInterface<ClockStarsCase> {};

TEST_P(PlateCollectStarsTest, ThePlatesDecideTheResultAndEachStarIsCelebrated) {
  const ClockStarsCase& c = GetParam();
  ASSERT_NE(openLevel(), nullptr);
  collectPlates(c.picks, [&](int plates) {
    SCOPED_TRACE(plates);
    // The ladder climbs in the frame after the plate that passes its mark.
    h().step();
    const int stars = plates >= 50 ? 3 : plates >= 38 ? 2 : plates >= 25 ? 1 : 0;
    EXPECT_EQ(hud->GetStars(), stars);
    EXPECT_EQ(timesPlayed("sparkle.mp3"), stars);
    EXPECT_EQ(starBursts(), stars);
  });
  ASSERT_TRUE(runToTheEnd());
  EXPECT_EQ(timesPlayed("sparkle.mp3"), c.stars);
  for (engine::Sprite* tyre : scene->GetTyres()) EXPECT_EQ(tyre->getNumberOfRunningActions(), 0u);
  expectTheClocksResult(c.stars, kStarsKey);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, PlateCollectStarsTest,
                         testing::Values(ClockStarsCase{"twenty_four_fail", 24, 0},
                                         ClockStarsCase{"twenty_five_one", 25, 1},
                                         ClockStarsCase{"thirty_eight_two", 38, 2},
                                         ClockStarsCase{"fifty_three", 50, 3}),
                         clockStarsCaseName);

// ---- bombs and food plates ------------------------------------------------------------------------

TEST_F(PlateCollectTest, ABombCostsTheClockAndBlastsThroughItsSixFrames) {
  ASSERT_NE(openLevel(), nullptr);
  const Side side = waitForAnItemInAGlow();
  engine::Sprite* bomb = inZone(side);
  make(bomb, Plates::kBomb);
  const engine::Vec2 at = bomb->getPosition();
  const float before = clock();
  const engine::Vec2 rest = scene->getPosition();
  pressDown(side);
  EXPECT_EQ(timesPlayed("bomb.mp3"), 1);
  EXPECT_FALSE(bomb->isVisible());
  EXPECT_NEAR(clock(), before - 5, 0.15);
  EXPECT_EQ(scene->GetPlates(), 0);
  engine::Sprite* blast = scene->GetBombBlast();
  EXPECT_TRUE(blast->isVisible());
  EXPECT_EQ(blast->getPosition(), at);
  // The frames, one every 0.05 s, then the blast is gone.
  std::vector<std::pair<double, std::string>> shown = {{h().now(), blast->imageName()}};
  // Meanwhile the waiter darkens to (1, 1, 1) over 0.2 s and comes back to white over 0.2 s.
  int darkest = 255;
  while (blast->isVisible()) {
    h().step();
    if (blast->imageName() != shown.back().second) shown.push_back({h().now(), blast->imageName()});
    darkest = std::min<int>(darkest, scene->GetWaiter()->getColor().r);
  }
  EXPECT_LE(darkest, 1 + 255 / 12) << "he is tinted dark";
  const std::vector<std::string> frames = {"Bomb_Animation5.png", "Bomb_Animation6.png",   "Bomb_Animation7 2.png",
                                           "Bomb_Animation7.png", "Bomb_Animation8 2.png", "Bomb_Animation10 2.png"};
  ASSERT_EQ(shown.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(shown[i].second, frames[i]);
    if (i > 0) {
      EXPECT_NEAR(shown[i].first - shown[i - 1].first, 0.05, 1.0 / 60 + 1e-6) << i;
    }
  }
  // The layer and the waiter shake twice (0.8 s) and come back where they were.
  EXPECT_NE(scene->getPosition(), rest);
  h().advance(0.6);
  EXPECT_EQ(scene->getPosition(), rest);
  EXPECT_EQ(scene->GetWaiter()->getColor(), engine::Color3B::WHITE);
}

TEST_F(PlateCollectTest, AClockRunningOutDuringABombsShakePutsTheSceneBackInPlace) {
  ASSERT_NE(openLevel(), nullptr);
  const Side side = waitForAnItemInAGlow();
  make(inZone(side), Plates::kBomb);
  const engine::Vec2 rest = scene->getPosition();
  const engine::Vec2 hudOnScreen = hud->convertToWorldSpace({0, 0});
  // The bomb's 5 points leave three ticks: the clock runs out 0.27 s into the 0.8 s shake.
  scene->GetClockHand()->setPercentage(5.25f);
  pressDown(side);
  h().advance(0.15);
  ASSERT_FALSE(scene->hasEnded());
  EXPECT_NE(scene->getPosition(), rest) << "the shake is under way";
  ASSERT_TRUE(runToTheEnd(0.5));
  EXPECT_EQ(scene->getPosition(), rest);
  EXPECT_TRUE(hud->hasResult()) << "no plate, no star: the failure popup";
  h().advance(1.0);
  EXPECT_EQ(scene->getPosition(), rest);
  EXPECT_EQ(hud->convertToWorldSpace({0, 0}), hudOnScreen);
}

TEST_F(PlateCollectTest, AFoodPlateShakesAndStaysAndTheNextPressPicksTheNextItemInTheZone) {
  struct Case {
    Side side;
    double shakeSeconds;
  };
  for (const Case& c : {Case{Side::Left, 1.2}, Case{Side::Right, 0.8}}) {
    SCOPED_TRACE(c.side == Side::Left ? "Left" : "Right");
    engine::AudioPlayer::instance().resetForTesting();
    ASSERT_NE(openLevel(), nullptr);
    // The item the button would pick, and a lane mate the button looks at after it, hung on the
    // same spot: a food plate in front of a plate.
    const auto& items = scene->GetItems();
    engine::Sprite* food = nullptr;
    engine::Sprite* plate = nullptr;
    while (!plate) {
      h().step();
      if (!(food = inZone(c.side))) continue;
      const auto at = std::find(items.begin(), items.end(), food) - items.begin();
      const std::ptrdiff_t behind = c.side == Side::Left ? at + 2 : at - 2;
      if (behind >= 0 && behind < static_cast<std::ptrdiff_t>(items.size()))
        plate = items[static_cast<std::size_t>(behind)];
    }
    make(food, 7);
    plate->setPosition(food->getPosition());
    make(plate, 2);

    const float before = clock();
    press(c.side);
    EXPECT_EQ(timesPlayed("food plate tap.mp3"), 1);
    EXPECT_NEAR(clock(), before - 5, 0.15);
    EXPECT_TRUE(food->isVisible());
    EXPECT_EQ(food->getOpacity(), 254);
    EXPECT_NE(food->getActionByTag(Plates::kShakeTag), nullptr);
    EXPECT_EQ(scene->GetPlates(), 0);

    press(c.side);
    EXPECT_EQ(timesPlayed("food plate tap.mp3"), 1) << "the food plate is not picked again";
    EXPECT_EQ(scene->GetPlates(), 1);
    EXPECT_FALSE(plate->isVisible());

    // Three shakes (1.2 s) with Left, two (0.8 s) with Right, counted from the first press.
    h().advance(c.shakeSeconds - 0.1 - 4.0 / 60);
    EXPECT_NE(food->getActionByTag(Plates::kShakeTag), nullptr);
    h().advance(0.15);
    EXPECT_EQ(food->getActionByTag(Plates::kShakeTag), nullptr);
    EXPECT_EQ(food->getOpacity(), 254) << "it stays picked until it is recycled";
  }
}

TEST_F(PlateCollectTest, AFoodPlateThatLeavesTheStageStillShakingComesBackOnItsLane) {
  ASSERT_NE(openLevel(), nullptr);
  engine::Sprite* food = nullptr;
  while (!(food = inZone(Side::Left))) h().step();
  make(food, 8);
  press(Side::Left);  // three shakes: 1.2 s
  h().advance(0.15);
  ASSERT_NE(food->getActionByTag(Plates::kShakeTag), nullptr);
  food->setPositionY(-295);  // the conveyor at full speed takes it off the stage this soon
  while (food->getPositionY() < 0) h().step();
  EXPECT_EQ(food->getActionByTag(Plates::kShakeTag), nullptr);
  EXPECT_FLOAT_EQ(food->getPositionX(), 85);
  EXPECT_EQ(food->getOpacity(), 255);
  h().advance(1.5);
  EXPECT_FLOAT_EQ(food->getPositionX(), 85);
}

TEST_F(PlateCollectTest, ABombAndAFoodPlateWithinTenSecondsShareOneVoice) {
  ASSERT_NE(openLevel(), nullptr);
  Side side = waitForAnItemInAGlow();
  make(inZone(side), Plates::kBomb);
  press(side);
  EXPECT_EQ(timesPlayedStartingWith("Deppre"), 1);
  EXPECT_TRUE(scene->IsVoiceBusy());
  h().advance(2.0);
  side = waitForAnItemInAGlow();
  make(inZone(side), 8);
  press(side);
  EXPECT_EQ(timesPlayed("food plate tap.mp3"), 1);
  EXPECT_EQ(timesPlayedStartingWith("Deppre"), 1) << "a voice still plays";
  // The line is cut 10 s after it started, and the next pick may speak again.
  std::string first;
  for (const auto& r : engine::AudioPlayer::instance().effectRecords())
    if (r.file.rfind("Deppre", 0) == 0) first = r.file;
  h().advance(8.0);
  EXPECT_FALSE(scene->IsVoiceBusy());
  EXPECT_GE(effectsOf(first).front().stopTime, 0);
  side = waitForAnItemInAGlow();
  make(inZone(side), 7);
  press(side);
  EXPECT_EQ(timesPlayedStartingWith("Deppre"), 2);
}

// ---- the buttons ----------------------------------------------------------------------------------

TEST_F(PlateCollectTest, AButtonWithNothingInItsZoneStillSquashesSoundsAndReaches) {
  ASSERT_NE(openLevel(), nullptr);
  h().advance(0.2);
  // Only the left lane's item in a glow: Right finds nothing, and Left is not asked.
  Side side = waitForAnItemInAGlow();
  while (side != Side::Left || inZone(Side::Right)) side = waitForAnItemInAGlow();
  engine::Sprite* left = inZone(Side::Left);
  const float bar = hud->GetProgress(), before = clock();
  pressDown(Side::Right);
  h().step();
  EXPECT_EQ(timesPlayed(kTap), 1);
  EXPECT_LT(scene->GetRightButton()->getScaleX(), 1.0f) << "it squashes";
  EXPECT_EQ(scene->GetWaiter()->getCurrent(Plates::kWaiterTrack)->getAnimationName(), "Right_Hand");
  EXPECT_EQ(left->getOpacity(), 255);
  EXPECT_FLOAT_EQ(hud->GetProgress(), bar);
  EXPECT_NEAR(clock(), before, 0.15);
  LayerFinger(h(), scene).up(scene->GetRightButton()->getPosition());
  // Every press squashes again, and he holds his last reach: the idle is not restored.
  press(Side::Right);
  EXPECT_EQ(timesPlayed(kTap), 2);
  h().advance(2.0);
  EXPECT_FLOAT_EQ(scene->GetRightButton()->getScaleX(), 1.0f);
  const auto* playing = scene->GetWaiter()->getCurrent(Plates::kWaiterTrack);
  EXPECT_TRUE(!playing || playing->getAnimationName() == "Right_Hand");
  EXPECT_FLOAT_EQ(scene->GetWaiter()->findBone("arm_r")->getRotation(), 100) << "the arm still reaches out";
}

TEST_F(PlateCollectTest, TheButtonsDoNothingOnceTheClockHasRunOut) {
  ASSERT_NE(openLevel(), nullptr);
  collectPlates(25);
  while (clock() > 0) h().step();
  // The frame the clock empties in, then the second before the popup.
  const int taps = timesPlayed(kTap);
  for (int i = 0; i < 10; ++i) {
    press(Side::Left);
    press(Side::Right);
  }
  EXPECT_EQ(timesPlayed(kTap), taps);
  EXPECT_TRUE(scene->hasEnded());
  EXPECT_FALSE(hud->hasResult());
  EXPECT_EQ(scene->GetPlates(), 25);
  EXPECT_EQ(timesPlayed("plate tap.mp3"), 25);
  EXPECT_EQ(timesPlayed("bomb.mp3") + timesPlayed("food plate tap.mp3"), 0);
  EXPECT_EQ(scene->GetLeftButton()->getNumberOfRunningActions(), 0u);
  EXPECT_FLOAT_EQ(hud->GetProgress(), 50);
  h().advance(1.0);
  ASSERT_TRUE(hud->hasResult());
  EXPECT_EQ(NoOfStar, 1);
}

}  // namespace
