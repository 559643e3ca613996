// Level 7, finding objects, played the way a child plays it: the shuffled thumbnails and their
// ticks, what a tap costs where it lands, the wrong-tap voice, the hint and its cooldown, the
// stars the wrong taps cost and the end of the level.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Director.h"
#include "helpers/GameFixture.h"
#include "jobs/restaurant/HUDProgressLayer.h"
#include "jobs/restaurant/LevelCompleteFail.h"
#include "jobs/restaurant/Phase2_FindObject.h"
#include "screens/IntroductionScreen.h"
#include "toolkit/Helpers.h"

namespace {

using engine::Vec2;

// The objects that count as finds, in number order. It holds the same eight numbers as
// kThumbnailObjects and serves to check what a hint points at. Object 8 is in neither list, so the
// tests use it as their standard wrong tap.
constexpr int kTargets[] = {1, 2, 3, 5, 7, 10, 11, 12};
// The thumbnails' fixed order: thumbnail i shows this object.
constexpr int kThumbnailObjects[] = {12, 3, 5, 11, 10, 7, 1, 2};
constexpr const char* kWrongSound = "wrong put.mp3";
// Counted apart from kWrongSound: the sound comes with each tap that costs points, while the voice
// is held back by a 1.5 s gap and sometimes stays silent.
constexpr const char* kWrongVoice = "A AA NOT THAT 1 .mp3";
constexpr const char* kSparkle = "sparkle.mp3";
constexpr const char* kWindowClose = "pop up Window close.mp3";

// Public: the tables of cases below reach the scene through the fixture.
class FindObjectTest : public GameTest {
 public:
  // Seeding and clearing the log must come before createScene(), so that a seed gives a repeatable
  // shuffle and the log holds this scene's lines alone. Tests call this repeatedly, and each call
  // replaces both pointers. On failure it returns null with hud null too, so callers assert on the
  // result before going on.
  Phase2_FindObject* openScene(uint32_t seed = 1) {
    engine::seedRandom(seed);
    engine::LogRecorder::clear();
    scene = open<Phase2_FindObject>(Phase2_FindObject::createScene());
    hud = scene ? scene->hud() : nullptr;
    return scene;
  }
  // Past the 2.0 s without input at the start.
  void startPlaying() { h().advance(2.05); }
  void tapAt(Vec2 layerPoint) { LayerFinger(h(), scene).tap(layerPoint); }
  void tapObject(int n) { tapAt(scene->GetObject(n)->getPosition()); }
  void tapHint() { tapAt(scene->GetHintButton()->getPosition()); }
  // Where a HUD node lies in the scene layer's space.
  Vec2 onScene(const engine::Node* node) const {
    // A node's position is measured in its parent's space, so the parent converts it to world
    // space and the scene then brings it into its own. The node must have a parent.
    return scene->convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition()));
  }
  // Waits until the hint button is live again.
  void waitForHint() {
    // Opacity 255 is what marks the button as live. The wait gives up after 600 frames, 10 s at 60
    // frames a second, without reporting a failure; the caller's next check has to notice.
    for (int i = 0; i < 600 && scene->GetHintButton()->getOpacity() != 255; ++i) h().step();
  }
  // The target the hint is pointing at: the one object still to find that is swelling.
  int pointedAt() const {
    // Objects are numbered from 1, so 0 is free to mean that nothing is pointed at.
    int pointed = 0;
    for (int n = 1; n <= Phase2_FindObject::kObjects; ++n) {
      engine::Sprite* object = scene->GetObject(n);
      // Both conditions are needed: running actions show the swelling, and full opacity leaves out
      // objects that are no longer to be found.
      if (object->getOpacity() == 255 && object->getNumberOfRunningActions() > 0) {
        EXPECT_EQ(pointed, 0) << "two objects point at once";
        pointed = n;
      }
    }
    return pointed;
  }

  // Set by openScene(), except in the fade test, which takes the scene from the running layer and
  // leaves hud null.
  Phase2_FindObject* scene = nullptr;
  HUDProgressLayer* hud = nullptr;
};

// ---- the panel --------------------------------------------------------------------------------

TEST_F(FindObjectTest, EachTickShowsOnItsOwnThumbnailWhereverTheShuffleSetIt) {
  // Collects the slot order of each seed. Two different orders among the five are enough for the
  // last check.
  std::set<std::vector<int>> orders;
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(seed);
    ASSERT_NE(openScene(seed), nullptr);
    std::vector<int> slots;
    // slots[i] is the slot that thumbnail i landed in. Sorting a copy and comparing it with 0 to 7
    // catches a slot used twice or left empty, while the unsorted list is kept for the log
    // comparison.
    for (int i = 0; i < Phase2_FindObject::kTargets; ++i) slots.push_back(scene->GetSlotOf(i));
    std::vector<int> sorted = slots;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7})) << "every slot holds one thumbnail";
    orders.insert(slots);
    std::vector<std::string> logged;
    for (const auto& line : engine::LogRecorder::lines())
      if (line.tag == "Phase2_FindObject") logged.push_back(line.text);
    // An assertion rather than an expectation, because the next loop indexes eight entries. The
    // scene logs one slot number per thumbnail, in thumbnail order.
    ASSERT_EQ(logged.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(logged[i], std::to_string(slots[i]));

    startPlaying();
    // In the thumbnails' order, so that no tap lands on a target still to find before it.
    for (int i = 0; i < 8; ++i) {
      const int object = kThumbnailObjects[i];
      tapObject(object);
      EXPECT_EQ(scene->GetFound(), i + 1) << "object " << object;
      EXPECT_EQ(scene->GetCounter()->imageName(), "Phase2_scr_" + std::to_string(i + 1) + ".png");
      // Finds go in thumbnail order, so after the find at i = 2 ticks 0 to 2 show and 3 to 7 stay
      // hidden. Comparing positions as well proves that a tick follows its thumbnail to the
      // shuffled slot.
      for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(scene->GetTick(t)->isVisible(), t <= i) << "tick " << t;
        EXPECT_EQ(scene->GetTick(t)->getPosition(), scene->GetThumbnail(t)->getPosition());
      }
      EXPECT_EQ(scene->GetThumbnail(i)->imageName(), "Phase2_obj_Tmb_" + std::to_string(object) + ".png");
    }
  }
  EXPECT_GT(orders.size(), 1u) << "the order changes from visit to visit";
}

// ---- taps ---------------------------------------------------------------------------------------

TEST_F(FindObjectTest, ATapCostsFourPointsOnlyWhereItMissesInTheRoom) {
  // The set-up and the point are functions of the fixture because the scene is reopened for each
  // case: positions can be read only once that scene exists and the set-up has run.
  struct Case {
    const char* what;
    std::function<void(FindObjectTest&)> setUp;
    std::function<Vec2(FindObjectTest&)> layerPoint;
    bool costs;
  };
  auto nothing = [](FindObjectTest&) {};
  // The inner lambda copies n, since it is called long after objectAt has returned.
  auto objectAt = [](int n) { return [n](FindObjectTest& t) { return t.scene->GetObject(n)->getPosition(); }; };
  const Case cases[] = {
      {"object 8, no target", nothing, objectAt(8), true},
      {"object 20, never looked at", nothing, objectAt(20), true},
      {"object 1, already found", [](FindObjectTest& t) { t.tapObject(1); }, objectAt(1), true},
      {"the room's floor", nothing, [](FindObjectTest&) { return Vec2(700, 330); }, true},
      {"the panel's empty area", nothing,
       [](FindObjectTest& t) {
         const engine::Rect panel = t.scene->GetPanel()->getBoundingBox();
         return Vec2(panel.getMinX() + 8, panel.getMinY() + 8);
       },
       false},
      {"the HUD's bar", nothing, [](FindObjectTest& t) { return t.onScene(t.hud->GetBarBack()); }, false},
      {"the HUD's Level button, not live", [](FindObjectTest& t) { t.hud->GetLevelButton()->setOpacity(254); },
       [](FindObjectTest& t) { return t.onScene(t.hud->GetLevelButton()); }, false},
      {"the hint during its cooldown", [](FindObjectTest& t) { t.tapHint(); },
       [](FindObjectTest& t) { return t.scene->GetHintButton()->getPosition(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(openScene(), nullptr);
    startPlaying();
    c.setUp(*this);
    // Noted after the set-up, so that its own find or hint is not counted. For object 1 the set-up
    // raises the finds to 1, and the second tap must leave them there and cost 4 points.
    const int foundBefore = scene->GetFound();
    const float barBefore = hud->GetProgress();
    const int wrongBefore = timesPlayed(kWrongSound), sparklesBefore = timesPlayed(kSparkle);
    tapAt(c.layerPoint(*this));
    const float cost = barBefore - hud->GetProgress();  // one countdown tick at most besides
    EXPECT_EQ(scene->GetFound(), foundBefore);
    EXPECT_EQ(timesPlayed(kSparkle), sparklesBefore);
    if (c.costs) {
      EXPECT_NEAR(cost, 4, 0.1);
      EXPECT_EQ(timesPlayed(kWrongSound), wrongBefore + 1);
    } else {
      EXPECT_LT(cost, 0.1);
      EXPECT_EQ(timesPlayed(kWrongSound), wrongBefore);
    }
    EXPECT_TRUE(inputOn());
    // A tap on the disabled Level button must not leave the level either.
    EXPECT_EQ(h().runningLayerName(), "Phase2_FindObject");
  }
}

TEST_F(FindObjectTest, NoTapCountsBeforeTwoSecondsHavePassed) {
  ASSERT_NE(openScene(), nullptr);
  EXPECT_FALSE(inputOn());
  h().advance(1.9);
  tapObject(1);
  EXPECT_EQ(scene->GetFound(), 0);
  EXPECT_FALSE(inputOn());
  // 1.9 s and 0.15 s make 2.05 s, just past the moment input comes on.
  h().advance(0.15);
  EXPECT_TRUE(inputOn());
  EXPECT_LT(hud->GetProgress(), 100) << "the countdown ran meanwhile";
}

TEST_F(FindObjectTest, TheFadeThatBringsTheLevelInSwitchesInputOnAtItsEnd) {
  Introductionlevel = 7;
  auto* intro = open<IntroductionScreen>(IntroductionScreen::createScene());
  ASSERT_NE(intro, nullptr);
  intro->LevelNavigate();
  // The transition is looked for only after a frame has run, and the fade is timed from there. The
  // loop's 2 s limit keeps a stuck fade from hanging the test.
  h().step();
  ASSERT_EQ(transitionName(), "TransitionFade");
  const double fadeStart = h().now();
  while (transition() && h().now() - fadeStart < 2) h().step();
  EXPECT_NEAR(h().now() - fadeStart, 1.0, 0.05);
  // tapObject() works through this pointer, so it has to be set before the tap below.
  scene = runningLayer<Phase2_FindObject>();
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(inputOn()) << "on at the fade's end, before the scene's own 2.0 s";
  tapObject(1);
  EXPECT_EQ(scene->GetFound(), 1);
}

TEST_F(FindObjectTest, TheWrongTapVoiceSpeaksAtMostOnceIn1_5Seconds) {
  ASSERT_NE(openScene(), nullptr);
  startPlaying();
  // Twelve misses 0.3 s apart (48 points).
  for (int i = 0; i < 12; ++i) {
    tapObject(8);
    h().advance(0.3);
  }
  EXPECT_EQ(timesPlayed(kWrongSound), 12);
  const auto voices = effectsOf(kWrongVoice);
  // The taps span a little under 4 s, which leaves room for voices at about 0, 1.5 and 3 s, so
  // three at most. Two are enough because a voice can also be skipped at random.
  EXPECT_GE(voices.size(), 2u);
  EXPECT_LE(voices.size(), 3u);
  for (size_t i = 1; i < voices.size(); ++i) EXPECT_GE(voices[i].startTime - voices[i - 1].startTime, 1.5 - 1e-6);

  // A praise voice keeps the wrong-tap voice quiet for its 1.5 s too.
  h().advance(1.6);
  tapObject(1);
  ASSERT_EQ(scene->GetFound(), 1);
  const size_t before = effectsOf(kWrongVoice).size();
  for (int i = 0; i < 4; ++i) {
    tapObject(8);
    h().advance(0.3);
  }
  EXPECT_EQ(timesPlayed(kWrongSound), 16);
  EXPECT_EQ(effectsOf(kWrongVoice).size(), before);
  // Sixteen misses cost 64 points, so the bar has not run empty.
  EXPECT_FALSE(hud->hasResult());
}

TEST_F(FindObjectTest, AboutOneFirstWrongTapInSixSaysNothing) {
  int silent = 0;
  constexpr int kVisits = 48;
  for (uint32_t seed = 1; seed <= kVisits; ++seed) {
    // Clears the played sounds, so the counts below belong to this visit alone.
    engine::AudioPlayer::instance().resetForTesting();
    ASSERT_NE(openScene(seed), nullptr);
    startPlaying();
    tapObject(8);
    ASSERT_EQ(timesPlayed(kWrongSound), 1);
    if (timesPlayed(kWrongVoice) == 0) ++silent;
  }
  // One in six of 48 visits is 8. The wide band from 2 to 16 checks the rough rate, and the fixed
  // seeds make the outcome repeatable.
  EXPECT_GE(silent, 2);
  EXPECT_LE(silent, 16);
}

TEST_F(FindObjectTest, NineWrongTapsFromAFullBarCostAStarAtTheNextTick) {
  ASSERT_NE(openScene(), nullptr);
  startPlaying();
  // Eight misses take 32 points and leave just under 68. The ninth brings the bar to about 64,
  // below the 66 limit, but the star goes only with the next countdown tick, hence the short
  // advance before each star check.
  for (int i = 0; i < 8; ++i) tapObject(8);
  h().advance(0.1);
  EXPECT_EQ(hud->GetStars(), 3) << "eight taps leave the bar above 66 %";
  tapObject(8);
  ASSERT_LE(hud->GetProgress(), 66);
  const int closes = timesPlayed(kWindowClose);
  h().advance(0.1);
  EXPECT_EQ(hud->GetStars(), 2);
  EXPECT_EQ(timesPlayed(kWindowClose), closes + 1);
}

// ---- the hint -----------------------------------------------------------------------------------

TEST_F(FindObjectTest, TheHintPointsAtAnotherTargetEachTimeAndAtTheLastOneOnceOneIsLeft) {
  ASSERT_NE(openScene(3), nullptr);
  startPlaying();
  engine::Sprite* button = scene->GetHintButton();
  engine::ProgressTimer* overlay = scene->GetHintOverlay();
  EXPECT_FALSE(overlay->isVisible());

  tapHint();
  int previous = pointedAt();
  ASSERT_NE(previous, 0);
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_EQ(button->getOpacity(), 254);
  h().advance(5.05);
  EXPECT_FALSE(overlay->isVisible()) << "the overlay empties in 5.0 s";
  EXPECT_EQ(overlay->getPercentage(), 0);
  EXPECT_EQ(pointedAt(), 0) << "five swells in 5 s";
  // About 5.35 s after the hint: the overlay is already gone, but the button is still in its
  // cooldown, so this tap must do nothing.
  h().advance(0.3);
  tapHint();
  EXPECT_EQ(pointedAt(), 0) << "not live before 5.5 s";
  waitForHint();

  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    tapHint();
    const int now = pointedAt();
    ASSERT_NE(now, 0);
    // With several targets left, a hint never repeats the one before it.
    EXPECT_NE(now, previous);
    EXPECT_TRUE(std::find(std::begin(kTargets), std::end(kTargets), now) != std::end(kTargets));
    previous = now;
    waitForHint();
  }
  // Every other target found: the last pointed at is the one left, and the hint points at it
  // every time.
  for (int object : kThumbnailObjects)
    if (object != previous) tapObject(object);
  ASSERT_EQ(scene->GetFound(), 7);
  waitForHint();
  for (int round = 0; round < 2; ++round) {
    tapHint();
    EXPECT_EQ(pointedAt(), previous);
    waitForHint();
  }
}

TEST_F(FindObjectTest, HintsRestartTheButtonsPulseInsteadOfStackingPulses) {
  ASSERT_NE(openScene(), nullptr);
  startPlaying();
  engine::Sprite* button = scene->GetHintButton();
  for (int i = 0; i < 4; ++i) {
    tapHint();
    waitForHint();
  }
  tapHint();
  int pulses = 0;
  // Pulses are told apart by their tag, because the button may be running other actions, such as
  // its cooldown.
  for (const engine::Action* action : engine::Director::instance().getActionManager().actionsOf(button))
    if (action->getTag() == kPulseActionTag) ++pulses;
  EXPECT_EQ(pulses, 1);
  float largest = 0;
  // Samples 1.5 s of frames for the peak. A pulse that started from an already swollen button
  // would rise above 1.1.
  for (int i = 0; i < 90; ++i) {
    h().step();
    largest = std::max(largest, button->getScaleX());
  }
  EXPECT_NEAR(largest, 1.1f, 0.01f) << "the pulse swells from the button's own size";
}

// ---- the end ------------------------------------------------------------------------------------

TEST_F(FindObjectTest, AfterTheEighthFindTouchesDoNothingAndTheResultOpens2sLater) {
  ASSERT_NE(openScene(), nullptr);
  startPlaying();
  for (int object : kThumbnailObjects) tapObject(object);
  ASSERT_EQ(scene->GetFound(), 8);
  // Read once the last tap is over, so it can lie slightly after the find itself; the time checks
  // below allow for that.
  const double lastFind = h().now();
  const float bar = hud->GetProgress();
  const int wrong = timesPlayed(kWrongSound), sparkles = timesPlayed(kSparkle);

  tapObject(8);
  tapHint();
  tapAt({700, 330});
  EXPECT_EQ(timesPlayed(kWrongSound), wrong);
  EXPECT_EQ(timesPlayed(kSparkle), sparkles);
  EXPECT_EQ(pointedAt(), 0);

  // The three taps above took some frames, so only the rest of the 1.9 s is waited. The 0.15 s
  // further on then crosses the 2.0 s mark.
  h().advance(1.9 - (h().now() - lastFind));
  EXPECT_FALSE(hud->hasResult());
  ASSERT_EQ(effectsOf("PhaseComplete.mp3").size(), 1u);
  EXPECT_NEAR(effectsOf("PhaseComplete.mp3")[0].startTime - lastFind, 0.5, 0.05);
  EXPECT_EQ(hud->GetProgress(), bar) << "the countdown stopped at the last find";
  h().advance(0.15);
  ASSERT_TRUE(hud->hasResult());
  EXPECT_TRUE(isLevlCompleted);
  // No tap missed before the last find, so the bar never fell to 66 and all three stars remain.
  EXPECT_EQ(NoOfStar, 3);
  const float atResult = hud->GetProgress();
  h().advance(1.0);
  EXPECT_EQ(hud->GetProgress(), atResult);
}

}  // namespace
