// Level 16 with the kite, played with a finger from the top of the ladder: the scissors taken and
// brought over the branches (one cut a take, the first uncut branch the cutting tip meets), put
// back when let go, the kite's fall after the fourth cut, the kite taken in the street and brought
// to the child, and the end.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/testing/Harness.h"
#include "game/jobs/fire_missions/MissionEndChecks.h"
#include "game/jobs/fire_missions/TreeRescuePlay.h"
#include "helpers/GameFixture.h"
#include "jobs/fire_missions/Ph12_Kite_Saving.h"
#include "screens/SettingPanel.h"
#include "toolkit/HintAnimation.h"

namespace {

using engine::Vec2;
using Kite = Ph12_Kite_Saving;
constexpr int kBranches = Kite::kBranches;
constexpr double kFrame = 1.0 / 60;
constexpr float kInset = 2.9f * 44;

constexpr Vec2 kScissorsAtTop = {400, 482};  // the world point (400, 1250) with the street at the top
constexpr Vec2 kTipAboveFinger = {0, 120};
constexpr Vec2 kBranchPoint[kBranches] = {{260, 765}, {240, 700}, {230, 735}, {295, 735}};
constexpr double kAfterCut = 1.1;  // the call-back that returns the scissors or drops the kite
constexpr double kKiteReady = 10.7;  // from that call-back
constexpr Vec2 kKiteInStreet = {350, 450};
constexpr Vec2 kAtTheChild = {400, 500};  // the kite there meets the marker at the child's hands
// The tip over all four branches' halves at once.
constexpr Vec2 kTipOverAll = {272, 719};

class KiteTest : public GameTest {
 public:
  void openScene() {
    engine::seedRandom(1);
    scene = open<Kite>(Kite::createScene());
    ASSERT_NE(scene, nullptr);
  }
  TreeRescuePlay play() { return TreeRescuePlay(h(), scene, builtAt); }
  // Up the ladder, the scissors slid in.
  void toTheScissors() {
    play().toTheTop();
    h().advance(1.05);
  }
  LayerFinger finger() { return LayerFinger(h(), scene); }
  const Kite::KiteParts& kite() const { return scene->kiteParts(); }
  int step() const { return scene->state().rescueState; }
  bool cut(int i) const { return kite().branches[static_cast<std::size_t>(i - 1)]->getOpacity() == 0; }
  int cutCount() const {
    int n = 0;
    for (int i = 1; i <= kBranches; ++i) n += cut(i);
    return n;
  }

  // The scissors taken and the cutting tip brought to `tip` in one move; lifted, and the
  // call-back waited out. Returns the branch cut (0: none).
  int takeAndCutAt(Vec2 tip) {
    const int before = cutCount();
    std::vector<bool> was;
    for (int i = 1; i <= kBranches; ++i) was.push_back(cut(i));
    finger().down(kScissorsAtTop);
    EXPECT_EQ(step(), Kite::kScissorsHeld);
    finger().move(tip - kTipAboveFinger);
    finger().up(tip - kTipAboveFinger);
    h().advance(kAfterCut + 0.1);
    EXPECT_LE(cutCount(), before + 1) << "one take cuts one branch at most";
    for (int i = 1; i <= kBranches; ++i)
      if (cut(i) && !was[static_cast<std::size_t>(i - 1)]) return i;
    return 0;
  }
  // Every branch cut; returns the time of the call-back that drops the kite.
  double cutAll() {
    for (int i = 1; i <= kBranches; ++i) EXPECT_EQ(takeAndCutAt(kTipOverAll), i);
    return h().now() - 0.1;
  }

  Kite* scene = nullptr;
};

// ---- the scissors --------------------------------------------------------------------------------

TEST_F(KiteTest, AtTheTopTheScissorsComeAndWaitToBeTaken) {
  openScene();
  play().toTheTop();
  EXPECT_EQ(step(), TreeRescueScene::kRaised);
  EXPECT_TRUE(kite().scissors->isVisible());
  EXPECT_EQ(timesPlayed("DO IT CAREFULLY .mp3"), 1);
  h().advance(1.05);
  EXPECT_EQ(kite().scissors->getPosition(), Vec2(400, 1250));
  EXPECT_TRUE(engine::testing::runsRepeatingAction(kite().scissors)) << "pulsing";
  EXPECT_EQ(scene->hints()->getHand()->getPosition(), Vec2(480, 480));
}

struct CutRow {
  const char* name;
  Vec2 tip;  // the cutting tip's centre (its box is 105 x 150)
  std::vector<int> cuts;  // the branch each take cuts, until one cuts none
};

class KiteCutTest : public KiteTest, public ::testing::WithParamInterface<CutRow> {};

TEST_P(KiteCutTest, EachTakeCutsTheFirstUncutBranchTheTipMeets) {
  const CutRow& row = GetParam();
  openScene();
  toTheScissors();
  std::vector<int> cuts;
  while (cutCount() < kBranches) {
    const int i = takeAndCutAt(row.tip);
    if (!i) break;
    cuts.push_back(i);
  }
  EXPECT_EQ(cuts, row.cuts);
  EXPECT_EQ(step(), cutCount() == kBranches ? Kite::kKiteFalls : TreeRescueScene::kRaised);
}

// The halves' squares on the screen, by branch: 1 (305, 688) and (275, 728); 2 (270, 660) and
// (215, 688); 3 (255, 684) and (205, 712); 4 (310, 680) and (305, 716).
INSTANTIATE_TEST_SUITE_P(Tips, KiteCutTest,
                         ::testing::Values(CutRow{"OverNothing", {600, 700}, {}},
                                           CutRow{"OverBranchThreeOnly", {160, 700}, {3}},
                                           CutRow{"OverTwoAndThree", {165, 700}, {2, 3}},
                                           CutRow{"OverFourOnly", {390, 700}, {4}},
                                           CutRow{"OverAllFour", kTipOverAll, {1, 2, 3, 4}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(KiteCutTest, OneMoveCutsOneBranchAndTheNextCutNeedsTheScissorsTakenAgain) {
  openScene();
  toTheScissors();
  HintAnimation* const* rings = kite().branchHints.data();

  finger().down(kScissorsAtTop);
  h().advance(0.15);
  for (int i = 0; i < kBranches; ++i) EXPECT_EQ(rings[i]->getRing()->getPosition(), kBranchPoint[i]) << i + 1;
  finger().move(kTipOverAll - kTipAboveFinger);
  EXPECT_EQ(step(), Kite::kBranchCut);
  finger().move(kTipOverAll - kTipAboveFinger + Vec2(1, 0));
  h().advance(0.8);
  EXPECT_EQ(cutCount(), 1);
  EXPECT_TRUE(cut(1));
  EXPECT_EQ(kite().scissorsInUse->getPosition(), kBranchPoint[0]);
  EXPECT_EQ(timesPlayed("scissor cut.mp3"), 1);
  finger().up(kTipOverAll - kTipAboveFinger);

  // Back in step 5 after 1.1 s: moving without the scissors cuts nothing.
  h().advance(kAfterCut - 0.8 + 0.05);
  EXPECT_EQ(step(), TreeRescueScene::kRaised);
  EXPECT_TRUE(kite().scissors->isVisible());
  EXPECT_FALSE(kite().scissorsInUse->isVisible());
  EXPECT_FLOAT_EQ(kite().scissorsInUse->getRotation(), 0);
  finger().down(kTipOverAll - kTipAboveFinger);
  finger().move(kTipOverAll - kTipAboveFinger + Vec2(0, 5));
  finger().up(kTipOverAll - kTipAboveFinger + Vec2(0, 5));
  h().advance(1.2);
  EXPECT_EQ(cutCount(), 1);

  // Taken again: the rings only at the branches still whole.
  finger().down(kScissorsAtTop);
  h().advance(0.15);
  EXPECT_NE(rings[0]->getRing()->getPosition(), kBranchPoint[0]);
  for (int i = 1; i < kBranches; ++i) EXPECT_EQ(rings[i]->getRing()->getPosition(), kBranchPoint[i]) << i + 1;

  // Lifted away from the branches: the scissors back, the hand blinking over them.
  finger().move({600, 300});
  finger().up({600, 300});
  EXPECT_EQ(step(), TreeRescueScene::kRaised);
  EXPECT_TRUE(kite().scissors->isVisible());
  EXPECT_FALSE(kite().scissorsInUse->isVisible());
  EXPECT_EQ(kite().scissorsInUse->getPosition(), Vec2(100000, 100000));
  EXPECT_EQ(scene->parts().ringMarker->getPosition(), Vec2(100000, 100000));
  EXPECT_EQ(scene->hints()->getHand()->getPosition(), Vec2(480, 480));
  for (int i = 0; i < kBranches; ++i) EXPECT_NE(rings[i]->getRing()->getPosition(), kBranchPoint[i]) << "rings gone";
  EXPECT_TRUE(scene->panel()->isVisible());
  EXPECT_EQ(takeAndCutAt(kTipOverAll), 2);
}

// ---- the kite ------------------------------------------------------------------------------------

TEST_F(KiteTest, AfterTheFourthCutTheKiteFallsAndWaitsInTheStreet) {
  openScene();
  toTheScissors();
  const double dropAt = cutAll();
  EXPECT_EQ(step(), Kite::kKiteFalls);
  EXPECT_EQ(timesPlayed("LOVELY .mp3"), 1);
  h().advance(dropAt + 6.1 + 0.05 - h().now());
  EXPECT_EQ(kite().kite->getPosition(), kKiteInStreet);
  EXPECT_FALSE(kite().kiteShadow->isVisible());
  EXPECT_EQ(timesPlayed("AHA THE KITE IS FREE NOW .mp3"), 1);
  EXPECT_TRUE(scene->getTouchListener()->isEnabled());
  finger().down(kKiteInStreet);
  finger().up(kKiteInStreet);
  EXPECT_EQ(step(), Kite::kKiteFalls) << "not yet";

  h().advance(dropAt + kKiteReady - 0.05 - h().now());
  EXPECT_EQ(step(), Kite::kKiteFalls);
  EXPECT_FALSE(kite().firemanFront->isVisible());
  h().advance(0.1);
  EXPECT_EQ(step(), Kite::kKiteDown);
  EXPECT_TRUE(kite().firemanFront->isVisible());
  EXPECT_TRUE(scene->parts().childFront->isVisible());
  EXPECT_FALSE(scene->parts().childSide->isVisible());
  EXPECT_EQ(scene->parts().worldLayer->getPosition(), Vec2(0, -kInset)) << "the camera back in the street";
  EXPECT_EQ(scene->parts().ringMarker->getPosition(), Vec2(400, 750 - kInset));
  EXPECT_TRUE(engine::testing::runsRepeatingAction(kite().kite));
  EXPECT_EQ(timesPlayed("BRAVO.mp3"), 1);
  EXPECT_EQ(timesPlayed("foot step on stairs.mp3"), 6 + 6);

  // Taken and dropped on the way, again and again: back in the street at once, pulsing.
  for (Vec2 dropped : {Vec2(150, 300), Vec2(600, 200), Vec2(300, 400)}) {
    finger().down(kKiteInStreet);
    EXPECT_EQ(step(), Kite::kKiteCarried);
    EXPECT_FALSE(engine::testing::runsRepeatingAction(kite().kite));
    finger().move(dropped);
    EXPECT_NEAR(kite().kite->getPositionX(), dropped.x, 0.01f);
    EXPECT_NEAR(kite().kite->getPositionY(), dropped.y, 0.01f);
    EXPECT_FALSE(scene->panel()->isVisible());
    finger().up(dropped);
    EXPECT_EQ(step(), Kite::kKiteDown);
    EXPECT_EQ(kite().kite->getPosition(), kKiteInStreet);
    EXPECT_TRUE(engine::testing::runsRepeatingAction(kite().kite));
    EXPECT_TRUE(scene->panel()->isVisible());
  }
}

TEST_F(KiteTest, TheKiteHandedOverEndsTheLevelWithTheLevelItemPulsing) {
  openScene();
  toTheScissors();
  const double dropAt = cutAll();
  h().advance(dropAt + kKiteReady + 0.1 - h().now());
  finger().down(kKiteInStreet);
  finger().move(kAtTheChild);
  const double handedAt = h().now() - kFrame;
  EXPECT_EQ(step(), Kite::kKiteHandedOver);
  EXPECT_TRUE(scene->panel()->isVisible());
  EXPECT_FALSE(scene->getTouchListener()->isEnabled());
  finger().up(kAtTheChild);

  h().advance(handedAt + 1.3 - h().now());
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 1);
  EXPECT_FALSE(scene->getTouchListener()->isEnabled()) << "the call-back leaves the touches off";
  EXPECT_EQ(kite().kite->getPosition(), Vec2(375, 695));
  finger().down(kKiteInStreet);
  finger().up(kKiteInStreet);
  EXPECT_EQ(kite().kite->getPosition(), Vec2(375, 695)) << "no touch is taken";

  ExpectMissionEnd(h(), *scene, scene->missionEnd(), handedAt, {3, 0, 8, 9, SettingPanel::kLevelTag});
  EXPECT_FLOAT_EQ(scene->missionEnd().screen()->getScaleX(), 1.3f);
  h().advance(5);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 1) << "one burst";

  // The panel's items still lead out.
  ASSERT_TRUE(h().tapImage("SettingLevel.png"));
  EXPECT_GT(runUntilLeft("Ph12_Kite_Saving", 2), 0);
  EXPECT_EQ(h().runningLayerName(), "LevelScreen");
}

}  // namespace
