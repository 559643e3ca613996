// Level 16's street, shared by the kite and the cat, played with a finger through a small scene of
// the level whose step call-back only counts its calls: the opening on both records, the ladder
// picked up, dragged, let go and leant against the tree, the swipe that raises it, and the walk and
// the climb up to the step call-back 13.2 s later.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/testing/Harness.h"
#include "game/jobs/fire_missions/TreeRescuePlay.h"
#include "helpers/GameFixture.h"
#include "jobs/fire_missions/TreeRescueScene.h"
#include "screens/SettingPanel.h"
#include "state/Globals.h"
#include "toolkit/HintAnimation.h"

namespace {

using engine::Vec2;
constexpr double kFrame = 1.0 / 60;
// 127.6 points, taken off a design y in some places and not in others: the walker starts at 325 -
// 127.6 = 197.4, while firemanBack ends its walk at a plain 450.
constexpr float kInset = 2.9f * 44;
constexpr Vec2 kLadderIn = TreeRescueScene::kLadderInStreet;
constexpr Vec2 kLadderAtTree = TreeRescueScene::kLadderAtTree;
// In seconds since the scene was built, as runTo takes them, not in the harness's own time.
constexpr double kLadderReady = TreeRescuePlay::kLadderReady;
// The swipe rows below write their heights as plain numbers that count on a y of 600 here: a move
// to 700 is a rise of exactly 100. If this point moves, those rows must move with it.
constexpr Vec2 kOnLeaningLadder = TreeRescuePlay::kOnLeaningLadder;

// A scene of the level with nothing of its own: it counts the step call-backs and the touches
// that reach it.
class RescueProbe : public TreeRescueSceneOf<RescueProbe> {
 public:
  // The constructor takes no arguments, so the record reaches it through this static. It must be
  // set before createScene() runs, and it keeps its value until the next openScene.
  static inline const TreeRescueRecord* record = &kKiteRescue;
  RescueProbe() : TreeRescueSceneOf(*record) {}
  std::string className() const override { return "RescueProbe"; }

  std::vector<int> stepCalls;  // the step at each call
  int touchesBegan = 0;

 protected:
  // Reads the step at the moment of the call, so one vector shows both how often the call-back ran
  // and where the level stood.
  void StepCallback() override { stepCalls.push_back(Step()); }
  // A touch the scene refuses adds nothing here, which is how the climb test tells a refused tap
  // from an accepted one.
  void OwnTouchBegan() override { ++touchesBegan; }
};

class TreeRescueTest : public GameTest {
 public:
  // The seed comes first so that random choices repeat from run to run, then the record, which the
  // probe's constructor reads. The function returns void because ASSERT_NE leaves it with a plain
  // return.
  void openScene(const TreeRescueRecord& record = kKiteRescue) {
    engine::seedRandom(1);
    RescueProbe::record = &record;
    scene = open<RescueProbe>(RescueProbe::createScene());
    ASSERT_NE(scene, nullptr);
  }
  // A new finger at each call: a press made through one may be moved or lifted through another, so
  // the touch in progress can't depend on the LayerFinger object that began it.
  LayerFinger finger() { return LayerFinger(h(), scene); }
  TreeRescuePlay play() { return TreeRescuePlay(h(), scene, builtAt); }
  const TreeRescueScene::Parts& parts() const { return scene->parts(); }
  int step() const { return scene->state().rescueState; }
  // Turns a scene time into a step forward from now: with builtAt 5 and now 7, runTo(9.6) advances
  // 7.6 s. Calls in one scene must come in rising order of t.
  void runTo(double t) { h().advance(builtAt + t - h().now()); }
  engine::Sprite* hand() const { return scene->hints()->getHand(); }
  void dragLadderTo(Vec2 at) { play().dragLadderTo(at); }
  void leanLadder() { play().leanLadder(); }

  // Replaced by each openScene, so anything fetched from parts() or hints() belongs to the scene
  // open at that moment and must be fetched again after the next one.
  RescueProbe* scene = nullptr;
};

// ---- the opening -------------------------------------------------------------------------------

struct OpeningRow {
  const TreeRescueRecord* record;
  // Becomes the end of the generated test's name, which GoogleTest limits to letters and digits.
  const char* name;
};
class TreeRescueOpeningTest : public TreeRescueTest, public ::testing::WithParamInterface<OpeningRow> {};

TEST_P(TreeRescueOpeningTest, PlaysTheRecordsTimeline) {
  const TreeRescueRecord& r = *GetParam().record;
  openScene(r);
  EXPECT_EQ(Which_level, 17);
  EXPECT_EQ(h().screens().back(), r.screenView);
  EXPECT_EQ(step(), TreeRescueScene::kLadderDown);
  EXPECT_FLOAT_EQ(scene->getScaleY(), 0.8f);
  EXPECT_EQ(parts().worldLayer->getPosition(), Vec2(0, -768));
  EXPECT_TRUE(parts().childSide->isVisible());
  EXPECT_FALSE(parts().childFront->isVisible());
  // hintLayers is a count and the index starts at 0: for a count of 2, index 1 exists and index 2
  // gives null.
  EXPECT_NE(scene->hints(r.hintLayers - 1), nullptr);
  EXPECT_EQ(scene->hints(r.hintLayers), nullptr);

  // The camera looks up at the tree top; the start-up voice at 2 s.
  runTo(2.05);
  EXPECT_FLOAT_EQ(parts().worldLayer->getScale(), 1.5f);
  EXPECT_EQ(parts().worldLayer->getPosition(), Vec2(190, -1368));
  ASSERT_EQ(timesPlayed(r.startUpVoice), 1);
  // Sound times are on the harness's clock, so builtAt comes off before they are compared with the
  // record's scene times.
  EXPECT_NEAR(effectsOf(r.startUpVoice)[0].startTime - builtAt, 2, 2 * kFrame);
  EXPECT_EQ(scene->state().voiceId, effectsOf(r.startUpVoice)[0].id);

  // The checks at the record's times, in the order they come.
  engine::SkeletonNode* side = parts().childSide;
  engine::SkeletonNode* front = parts().childFront;
  engine::SkeletonNode* walker = parts().firemanWalker;
  engine::SkeletonNode* back = parts().firemanBack;
  // True as soon as a look is queued on track 0, even if another animation is still playing in
  // front of it. An empty track counts as not looking up.
  auto looksUpSadly = [side] {
    const engine::TrackEntry* now = side->getCurrent(0);
    // rfind from position 0 is a prefix test, so any ending after "Sad_look-up_" is accepted.
    return side->hasQueued(0) || (now && now->getAnimationName().rfind("Sad_look-up_", 0) == 0);
  };
  struct Check {
    double at;
    std::function<void()> check;
  };
  std::vector<Check> checks = {
      {9.6,
       [&] {
         EXPECT_EQ(parts().worldLayer->getPosition(), Vec2(0, -kInset)) << "down at the street";
         EXPECT_FLOAT_EQ(parts().worldLayer->getScale(), 1);
       }},
      {r.childTurnsAt - 0.05, [&] { EXPECT_TRUE(side->isVisible() && !front->isVisible()); }},
      {r.childTurnsAt + 0.05, [&] { EXPECT_TRUE(!side->isVisible() && front->isVisible()) << "turned"; }},
      {r.childTalksAt + 0.05,
       [&] {
         const auto voice = effectsOf(r.childVoice.file);
         ASSERT_EQ(voice.size(), 1u);
         EXPECT_NEAR(voice[0].startTime - builtAt, r.childTalksAt, 2 * kFrame);
         EXPECT_TRUE(front->hasQueued(0)) << "talking";
       }},
      {r.childTalksAt + r.childVoice.seconds + 0.05,
       [&] {
         // The voice's length is checked through the moment it stops: its start time plus the
         // seconds the record gives it.
         EXPECT_NEAR(effectsOf(r.childVoice.file)[0].stopTime - builtAt, r.childTalksAt + r.childVoice.seconds,
                     2 * kFrame);
       }},
      {r.walkerShownAt - 0.05, [&] { EXPECT_EQ(walker->getPosition(), Vec2(1000, 325 - kInset)); }},
      {r.walkerShownAt + r.walkerSeconds - 0.05,
       [&] {
         EXPECT_TRUE(walker->isVisible());
         // The walk runs leftwards from x 1000 to 400, so just before its end he must still be to
         // the right of 400.
         EXPECT_GT(walker->getPositionX(), 400);
       }},
      {r.walkerShownAt + r.walkerSeconds + 0.15,
       [&] {
         EXPECT_FALSE(walker->isVisible());
         EXPECT_EQ(walker->getPosition(), Vec2(400, 450 - kInset));
         EXPECT_EQ(walker->getLocalZOrder(), 5);
       }},
      {r.backShownAt - 0.05, [&] { EXPECT_FALSE(back->isVisible()); }},
      {r.backShownAt + 0.05, [&] { EXPECT_TRUE(back->isVisible()); }},
      {r.backShownAt + r.backSeconds + 0.05, [&] { EXPECT_EQ(back->getPosition(), Vec2(390, 450)); }},
  };
  // The child looks up sadly at each of the record's times, and not just before.
  for (float at : r.sadLooksAt) {
    // `at` is captured by value because the loop variable is gone by the time the check runs. A
    // look at 5 s gives one check at 4.9 s and another one frame after 5 s.
    checks.push_back({at - 0.1, [&, at] { EXPECT_FALSE(looksUpSadly()) << at; }});
    checks.push_back({at + kFrame, [&, at] { EXPECT_TRUE(looksUpSadly()) << at; }});
  }
  // The clock can't go back, and the two records may interleave their events differently, so the
  // checks are sorted by time rather than written in a fixed order. The stable sort keeps checks
  // with equal times in the order they were added.
  std::stable_sort(checks.begin(), checks.end(), [](const Check& a, const Check& b) { return a.at < b.at; });
  for (const Check& c : checks) {
    runTo(c.at);
    SCOPED_TRACE(c.at);
    c.check();
  }

  // The footsteps along the road: ten, from 17 s, whatever the record.
  runTo(28);
  const auto steps = effectsOf("foot step on road.mp3");
  ASSERT_EQ(steps.size(), 10u);
  EXPECT_NEAR(steps[0].startTime - builtAt, 17, 2 * kFrame);
  EXPECT_EQ(timesPlayed("fire truck come & stop1.mp3"), 1);
}

INSTANTIATE_TEST_SUITE_P(BothScenes, TreeRescueOpeningTest,
                         ::testing::Values(OpeningRow{&kKiteRescue, "Kite"}, OpeningRow{&kCatRescue, "Cat"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(TreeRescueTest, TheStreetIsBuiltAsTheSceneLaysItOut) {
  openScene();
  EXPECT_EQ(parts().ladder->getLocalZOrder(), 4);
  EXPECT_EQ(parts().raisedLadder->getLocalZOrder(), 5);
  EXPECT_FALSE(parts().raisedLadder->isVisible());
  EXPECT_FALSE(parts().ringMarker->isVisible());
  // The ring and the walker hang on the scene itself and the truck's layer on worldLayer, so of
  // these three only the truck is carried along when the camera moves worldLayer.
  EXPECT_EQ(parts().ringMarker->getParent(), scene);
  EXPECT_EQ(parts().firemanWalker->getParent(), scene);
  EXPECT_EQ(parts().firemanWalker->getPosition(), Vec2(1000, 325 - kInset));
  EXPECT_FLOAT_EQ(parts().firemanTop->getTimeScale(), 0);
  EXPECT_EQ(parts().truckLayer->getParent(), parts().worldLayer);
  EXPECT_LT(parts().truck->getScaleX(), 0) << "mirrored";
  // Each character's shadow one below the character's own z-order.
  struct ShadowRow {
    engine::SkeletonNode* skeleton;
    int shadowZ;
  };
  for (const ShadowRow& row :
       {ShadowRow{parts().childFront, -1}, ShadowRow{parts().childSide, -1}, ShadowRow{parts().firemanWalker, -1},
        ShadowRow{parts().firemanTop, 19}, ShadowRow{parts().firemanBack, 4}}) {
    ASSERT_NE(row.skeleton, nullptr);
    // Exactly one child is required first, so that index 0 below can be nothing but the shadow.
    ASSERT_EQ(row.skeleton->getChildren().size(), 1u);
    EXPECT_EQ(row.skeleton->getChildren()[0]->getLocalZOrder(), row.shadowZ);
    EXPECT_EQ(row.skeleton->getChildren()[0]->getOpacity(), 200);
  }
  // The next item has no level to open.
  engine::MenuItemImage* next = scene->panelItem(SettingPanel::kNextTag);
  EXPECT_EQ(next->getScale(), 0);
  EXPECT_FALSE(next->isEnabled());
  // The truck drives in from 9 s and stands at 12 s.
  runTo(12.05);
  EXPECT_EQ(parts().truckLayer->getPosition(), Vec2(450, 0));
  // Read once the truck stands, so an equal angle two seconds later shows that the tyre has
  // stopped too.
  const float tyreTurn = parts().tyre->getRotation();
  runTo(14.1);
  EXPECT_EQ(parts().tyre->getRotation(), tyreTurn) << "the tyre stops turning as the truck stops";
}

// ---- the ladder ----------------------------------------------------------------------------------

TEST_F(TreeRescueTest, NothingIsPickedUpBeforeTheLadderSlidesInAndItIsTakenWhileItSlides) {
  openScene();
  runTo(29.5);
  // Pressed where the ladder will come to rest, before it is there. The lift that follows ends
  // this touch, so the next press counts as a new one.
  finger().down(kLadderIn);
  EXPECT_EQ(step(), TreeRescueScene::kLadderDown);
  finger().up(kLadderIn);

  runTo(30.45);  // sliding in
  const Vec2 sliding = parts().ladder->getPosition();
  // Makes sure the ladder is still to the right of its resting place; if the slide were over, the
  // press below would not test a pick-up on the move.
  ASSERT_GT(sliding.x, kLadderIn.x);
  finger().down(sliding);
  EXPECT_EQ(step(), TreeRescueScene::kLadderDragged);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 1);
  EXPECT_EQ(parts().ladder->getNumberOfRunningActions(), 0u) << "its slide stopped";
  EXPECT_EQ(parts().ladder->getLocalZOrder(), 100);
  // Long enough to show that neither the slide nor the pulse starts again while the finger holds
  // the ladder still.
  h().advance(1.5);
  EXPECT_EQ(parts().ladder->getPosition(), sliding);
  EXPECT_FALSE(engine::testing::runsRepeatingAction(parts().ladder)) << "no pulse";
}

TEST_F(TreeRescueTest, ADraggedLadderHidesThePanelAndGoesBackWhenLetGoAwayFromTheTree) {
  openScene();
  runTo(kLadderReady);
  EXPECT_TRUE(engine::testing::runsRepeatingAction(parts().ladder)) << "pulsing in the street";
  EXPECT_FLOAT_EQ(hand()->getRotation(), 180);
  EXPECT_EQ(hand()->getPosition(), Vec2(200, 720 - kInset)) << "the first blink";

  // dragLadderTo leaves the finger down, so the hidden panel can be checked before the lift below.
  dragLadderTo({500, 500});
  EXPECT_FALSE(scene->panel()->isVisible());
  EXPECT_EQ(parts().ladder->getPosition(), Vec2(500, 500));
  finger().up({500, 500});
  EXPECT_TRUE(scene->panel()->isVisible());
  EXPECT_EQ(step(), TreeRescueScene::kLadderDown);
  // The ladder's z-order follows its state: 4 as built, 100 while held, 2 once let go in the
  // street, 4 again against the tree.
  EXPECT_EQ(parts().ladder->getLocalZOrder(), 2);
  EXPECT_EQ(hand()->getPosition(), Vec2(200, 720)) << "the blink without the inset";
  EXPECT_FLOAT_EQ(hand()->getRotation(), 180);
  h().advance(0.15);
  EXPECT_EQ(parts().ladder->getPosition(), kLadderIn);
  EXPECT_TRUE(engine::testing::runsRepeatingAction(parts().ladder)) << "pulsing again";

  // Taken again and brought to the marker by the tree: it leans there.
  dragLadderTo({100, 700});
  // Reaching the marker is enough: the ladder snaps to kLadderAtTree, away from the finger's own
  // point, while the finger is still down.
  EXPECT_EQ(step(), TreeRescueScene::kLadderLeaning);
  EXPECT_TRUE(scene->panel()->isVisible()) << "shown as it reaches the tree";
  EXPECT_EQ(parts().ladder->getPosition(), kLadderAtTree);
  EXPECT_EQ(parts().ladder->getLocalZOrder(), 4);
  h().advance(0.15);
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);
  finger().up({100, 700});
  EXPECT_EQ(step(), TreeRescueScene::kLadderLeaning) << "a lift changes nothing now";
  EXPECT_EQ(parts().ladder->getPosition(), kLadderAtTree);
}

struct SwipeRow {
  const char* name;
  Vec2 down;
  // Must hold at least one point, since a row that doesn't raise the ladder lifts the finger at
  // the last of them.
  std::vector<Vec2> moves;
  bool raises;
};

class TreeRescueSwipeTest : public TreeRescueTest, public ::testing::WithParamInterface<SwipeRow> {};

// The rise is measured from where the finger went down, and it counts only on the ladder. From y
// 600, 700 is not enough and 701 is. A move to (200, 720) has risen 120 but is off the ladder.
// Wandering off doesn't end the swipe: after (300, 610), coming back at 650 and going on to 720
// still raises it, though that last stretch is only 70.
TEST_P(TreeRescueSwipeTest, RaisesTheLadderOnlyWhenTheFingerRisesMoreThan100OnIt) {
  const SwipeRow& row = GetParam();
  openScene();
  leanLadder();
  finger().down(row.down);
  for (Vec2 to : row.moves) finger().move(to);
  if (row.raises) {
    EXPECT_EQ(step(), TreeRescueScene::kRaised);
    EXPECT_TRUE(parts().raisedLadder->isVisible());
    EXPECT_EQ(timesPlayed("ladder drag.mp3"), 1);
    EXPECT_FALSE(scene->getTouchListener()->isEnabled());
    h().advance(1.05);
    EXPECT_EQ(parts().raisedLadder->getPosition(), Vec2(103, 1250));
  } else {
    // With the finger still down, only "not raised" is required; the return to kLadderLeaning is
    // checked after the lift.
    EXPECT_NE(step(), TreeRescueScene::kRaised);
    EXPECT_FALSE(parts().raisedLadder->isVisible());
    finger().up(row.moves.back());
    EXPECT_EQ(step(), TreeRescueScene::kLadderLeaning) << "lifted: ready for another swipe";
    // and the next swipe raises it
    finger().down(kOnLeaningLadder);
    finger().move(kOnLeaningLadder + Vec2(0, 101));
    EXPECT_EQ(step(), TreeRescueScene::kRaised);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Swipes, TreeRescueSwipeTest,
    ::testing::Values(SwipeRow{"BegunOffTheLadder", {300, 600}, {{300, 760}, {100, 760}}, false},
                      SwipeRow{"RisingExactly100", kOnLeaningLadder, {{100, 650}, {100, 700}}, false},
                      SwipeRow{"RisingOffTheLadder", kOnLeaningLadder, {{200, 720}, {300, 800}}, false},
                      SwipeRow{"RisingMoreThan100", kOnLeaningLadder, {{100, 701}}, true},
                      SwipeRow{"AfterWanderingSideways", kOnLeaningLadder, {{300, 610}, {150, 650}, {150, 720}}, true}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- the walk and the climb ---------------------------------------------------------------------

struct ClimbRow {
  const TreeRescueRecord* record;
  const char* name;
};
class TreeRescueClimbTest : public TreeRescueTest, public ::testing::WithParamInterface<ClimbRow> {};

TEST_P(TreeRescueClimbTest, TouchesAreRefusedUntilTheStepCallBackAtTheTop) {
  const TreeRescueRecord& r = *GetParam().record;
  openScene(r);
  // The moment of raising on the harness's clock; the times below are counted from it, not from
  // the scene's opening.
  const double raisedAt = play().raiseLadder();
  // Taken after the ladder is up, because the touches that raised it may have been counted
  // already.
  const int touchesBefore = scene->touchesBegan;

  h().advance(raisedAt + 12 - h().now());
  finger().tap({384, 512});
  EXPECT_EQ(scene->touchesBegan, touchesBefore) << "refused while he climbs";
  // Refusing touches is done on the scene's own listener, not by switching off input as a whole.
  EXPECT_TRUE(inputOn()) << "the panel's items stay live";
  h().advance(raisedAt + 13.2 - kFrame - h().now());
  EXPECT_TRUE(scene->stepCalls.empty());
  // The count runs from the opening: its ten steps along the road plus seven on this walk to the
  // ladder.
  EXPECT_EQ(timesPlayed("foot step on road.mp3"), 10 + 7);
  EXPECT_EQ(timesPlayed("foot step on stairs.mp3"), 6);

  h().advance(raisedAt + 13.2 + 2 * kFrame - h().now());
  // Comparing the whole vector checks two things at once: a single call, and the step still at
  // kRaised when it came.
  EXPECT_EQ(scene->stepCalls, std::vector<int>{TreeRescueScene::kRaised});
  EXPECT_TRUE(scene->getTouchListener()->isEnabled());
  EXPECT_FALSE(parts().firemanBack->isVisible());
  EXPECT_EQ(parts().firemanBack->getPosition(), Vec2(100, 1280));
  EXPECT_TRUE(parts().firemanTop->isVisible());
  EXPECT_FLOAT_EQ(parts().firemanTop->getScaleX(), 0.3f) << "turned round";
  EXPECT_EQ(parts().worldLayer->getPosition(), Vec2(0, -768)) << "the camera followed him up";
  // A record without a voice after the climb has a null file, and then none may be heard.
  EXPECT_EQ(timesPlayed("HURRY UP .mp3"), r.afterClimb.file ? 1 : 0);
  finger().tap({384, 512});
  EXPECT_EQ(scene->touchesBegan, touchesBefore + 1);

  h().advance(20);
  EXPECT_EQ(scene->stepCalls.size(), 1u) << "once";
  engine::MenuItemImage* next = scene->panelItem(SettingPanel::kNextTag);
  EXPECT_EQ(next->getScale(), 0);
  EXPECT_FALSE(next->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(BothScenes, TreeRescueClimbTest,
                         ::testing::Values(ClimbRow{&kKiteRescue, "Kite"}, ClimbRow{&kCatRescue, "Cat"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(TreeRescueTest, TheSadIdleClearsTheChildTheRecordNames) {
  for (const TreeRescueRecord* r : {&kKiteRescue, &kCatRescue}) {
    openScene(*r);
    runTo(r->childSadAgainAt - 0.1);
    // Just before the change the child may still be talking or have something queued behind the
    // current animation; either will do.
    EXPECT_TRUE(parts().childFront->hasQueued(0) || parts().childFront->getCurrent(0)->getAnimationName() == "Talking");
    runTo(r->childSadAgainAt + 2 * kFrame);
    // The sad idle goes to the front view with both records; the flag says which view's track is
    // emptied first. With the front emptied, Idle_Sad plays at once. With the side emptied, the
    // front keeps its current animation and the sad idle waits in the queue.
    engine::SkeletonNode* cleared = r->sadIdleClearsSide ? parts().childSide : parts().childFront;
    engine::SkeletonNode* kept = r->sadIdleClearsSide ? parts().childFront : parts().childSide;
    ASSERT_NE(parts().childFront->getCurrent(0), nullptr);
    if (cleared == parts().childFront) {
      EXPECT_EQ(parts().childFront->getCurrent(0)->getAnimationName(), "Idle_Sad") << "cleared, then sad";
    } else {
      EXPECT_EQ(cleared->getCurrent(0), nullptr) << "the side view cleared";
      EXPECT_TRUE(kept->hasQueued(0)) << "sad queued behind the talking";
    }
  }
}

}  // namespace
