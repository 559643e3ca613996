// Level 18, tidying the bedroom, played with a finger on the scene layer: the wanted list and the
// silhouettes that follow it, what a box takes and what it tells off, the praise, the idle hint
// and the end.
#include "jobs/fashion_model/Phase13_bedroomCleaning.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/testing/Harness.h"
#include "game/jobs/fashion_model/FashionFixture.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "toolkit/HintAnimation.h"

using engine::Vec2;

namespace {

using Scene = Phase13_bedroomCleaning;

constexpr const char* kWrongVoices[] = {"incorrect.mp3", "no.mp3",         "not that one.mp3", "not there.mp3",
                                        "ops.mp3",       "play again.mp3", "that's wrong.mp3"};
constexpr const char* kPraise[] = {"amazing.mp3", "awesome.mp3",   "welldone.mp3", "febulous.mp3",   "fantastic.mp3",
                                   "perfect.mp3", "GOOD JOB .mp3", "great.mp3",    "intelligent.mp3"};
constexpr float kDragAbove = 80;

template <std::size_t N>
int timesPlayedOf(const char* const (&files)[N]) {
  int n = 0;
  for (const char* f : files) n += timesPlayed(f);
  return n;
}

class BedroomTest : public FashionTest {
 protected:
  Scene* openRoom(uint32_t seed = 1) {
    engine::seedRandom(seed);
    scene = open<Scene>(Scene::createScene());
    if (scene) h().advance(5.6);  // the four boxes in and open
    return scene;
  }
  LayerFinger finger() { return LayerFinger(h(), scene); }
  // Entry i (0 to 2) of box k's share of the wanted list.
  int wanted(int k, int i) const { return scene->wantedList()[static_cast<std::size_t>((k - 1) * 3 + i)]; }
  // A point of object n that no higher-numbered object covers (they are taken first).
  Vec2 grip(int n) const {
    const engine::Rect box = scene->roomObject(n)->getBoundingBox();
    for (float fy : {0.5f, 0.1f, 0.9f})
      for (float fx : {0.5f, 0.1f, 0.9f}) {
        const Vec2 p(box.origin.x + fx * box.size.width, box.origin.y + fy * box.size.height);
        bool covered = false;
        for (int m = n + 1; m <= Scene::kObjects; ++m)
          covered =
              covered || (scene->roomObject(m)->isVisible() && scene->roomObject(m)->getBoundingBox().containsPoint(p));
        if (!covered) return p;
      }
    ADD_FAILURE() << "object " << n << " has no free spot";
    return box.origin;
  }
  // The finger that drops the dragged picture (80 above it) centred on `p`.
  static Vec2 fingerFor(Vec2 p) { return p - Vec2(0, kDragAbove); }
  // Drags object n and lets go with its picture centred on `drop`.
  void dragTo(int n, Vec2 drop) {
    LayerFinger f = finger();
    const Vec2 from = grip(n);
    f.down(from);
    f.move((from + fingerFor(drop)) * 0.5f);
    f.move(fingerFor(drop));
    f.up(fingerFor(drop));
  }
  Vec2 silhouetteOf(int k) const { return scene->box(k).silhouette->getPosition(); }
  void dropOnBox(int n, int k) { dragTo(n, silhouetteOf(k)); }
  // Fills every box in its order; `after(drop)` runs after each (1 to 12).
  template <class F>
  void fillAll(F after) {
    int drop = 0;
    for (int k = 1; k <= 4; ++k)
      for (int i = 0; i < 3; ++i) {
        dropOnBox(wanted(k, i), k);
        after(++drop);
        h().advance(1.1);
      }
  }

  Scene* scene = nullptr;
};

// ---- the wanted list ----------------------------------------------------------------------------

TEST_F(BedroomTest, TwelveDistinctObjectsAreWantedAndEachBoxShowsItsFirst) {
  std::set<std::vector<int>> lists;
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    ASSERT_NE(openRoom(seed), nullptr);
    const auto& list = scene->wantedList();
    std::set<int> distinct(list.begin(), list.end());
    EXPECT_EQ(distinct.size(), 12u);
    EXPECT_GE(*distinct.begin(), 1);
    EXPECT_LE(*distinct.rbegin(), 24);
    lists.insert(std::vector<int>(list.begin(), list.end()));
    for (int k = 1; k <= 4; ++k) {
      const engine::Sprite* silhouette = scene->box(k).silhouette;
      EXPECT_EQ(silhouette->getTag(), wanted(k, 0)) << "box " << k;
      EXPECT_EQ(silhouette->imageName(), "phase13_boxobjectsshadow_0" + std::to_string(wanted(k, 0)) + ".png");
      EXPECT_EQ(scene->box(k).layer->getPosition(), Vec2(0, 0)) << "slid in";
    }
  }
  EXPECT_GT(lists.size(), 1u);
}

TEST_F(BedroomTest, EachBoxTakesItsThreeInOrderAndClosesOnTheThird) {
  ASSERT_NE(openRoom(), nullptr);
  const int k = 2;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const int n = wanted(k, i);
    dropOnBox(n, k);
    EXPECT_FALSE(scene->roomObject(n)->isVisible()) << "a placed object never comes back";
    EXPECT_EQ(scene->box(k).placed, i + 1);
    if (i < 2) {
      EXPECT_EQ(scene->box(k).stars[static_cast<std::size_t>(i)]->imageName(), "phase13_Boxstar.png");
      EXPECT_EQ(scene->box(k).silhouette->getTag(), wanted(k, i + 1)) << "the next one at once";
      h().advance(0.55);
      EXPECT_EQ(scene->box(k).silhouette->imageName(), "phase13_boxobjects_0" + std::to_string(n) + ".png");
      h().advance(0.5);
      EXPECT_EQ(scene->box(k).silhouette->imageName(),
                "phase13_boxobjectsshadow_0" + std::to_string(wanted(k, i + 1)) + ".png");
    }
  }
  EXPECT_EQ(scene->box(k).stars[2]->imageName(), "phase13_BoxstarBlanck.png") << "the third star never lights";
  for (const engine::Sprite* gone : {scene->box(k).silhouette, scene->box(k).openBox, scene->box(k).stars[0]})
    EXPECT_FALSE(gone->isVisible());
  h().advance(0.35);
  EXPECT_EQ(scene->box(k).lid->getOpacity(), 255);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 3);
}

// ---- what the boxes refuse -----------------------------------------------------------------------

TEST_F(BedroomTest, AnObjectNotDueIsRejectedLikeAnUnwantedOne) {
  ASSERT_NE(openRoom(), nullptr);
  std::set<int> wantedSet(scene->wantedList().begin(), scene->wantedList().end());
  int unwanted = 1;
  while (wantedSet.count(unwanted)) ++unwanted;
  struct Case {
    const char* what;
    int object;
  };
  const Case cases[] = {{"unwanted", unwanted}, {"box 1's second", wanted(1, 1)}, {"box 2's first", wanted(2, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int voicesBefore = timesPlayedOf(kWrongVoices);
    dropOnBox(c.object, 1);
    EXPECT_EQ(scene->correctDrops(), 0);
    EXPECT_EQ(scene->box(1).placed, 0);
    EXPECT_TRUE(scene->roomObject(c.object)->isVisible()) << "back where it lay";
    EXPECT_FALSE(scene->dragImage(c.object)->isVisible());
    EXPECT_EQ(timesPlayedOf(kWrongVoices), voicesBefore + 1) << "told off beside the box";
    EXPECT_EQ(scene->box(1).silhouette->getTag(), wanted(1, 0));
  }
}

TEST_F(BedroomTest, ADropMeetingTwoSilhouettesIsBookedInTheLowerMatchingBox) {
  // A large dragged picture between boxes 1 and 2 meets both their squares.
  for (int k : {1, 2}) {
    SCOPED_TRACE(k);
    ASSERT_NE(openRoom(), nullptr);
    const int n = wanted(k, 0);
    scene->dragImage(n)->setScale(2.2f);
    dragTo(n, (silhouetteOf(1) + silhouetteOf(2)) * 0.5f);
    EXPECT_EQ(scene->box(k).placed, 1);
    EXPECT_EQ(scene->box(3 - k).placed, 0);
  }
}

TEST_F(BedroomTest, OnlyADropInAWrongZoneIsToldOff) {
  ASSERT_NE(openRoom(), nullptr);
  std::set<int> wantedSet(scene->wantedList().begin(), scene->wantedList().end());
  int unwanted = 24;
  while (wantedSet.count(unwanted)) --unwanted;
  struct Case {
    const char* where;
    Vec2 drop;  // where the dragged picture lands
    int voices;
  };
  // The zones lie along the tops of the boxes; the silhouettes' squares reach them.
  const Case cases[] = {
      {"box 1's zone", {723, 760}, 1}, {"box 2's zone", {727, 585}, 1}, {"box 3's zone", {723, 410}, 1},
      {"box 4's zone", {717, 248}, 1}, {"the room", {300, 600}, 0},     {"below box 4", {671, 100}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const unsigned praise = engine::AudioPlayer::instance().playEffect("amazing.mp3");
    const int before = timesPlayedOf(kWrongVoices);
    dragTo(unwanted, c.drop);
    EXPECT_EQ(timesPlayedOf(kWrongVoices), before + c.voices);
    EXPECT_EQ(engine::AudioPlayer::instance().isEffectPlaying(praise), c.voices == 0)
        << "a wrong voice stops every sound first";
    engine::AudioPlayer::instance().stopAllEffects();
  }
}

TEST_F(BedroomTest, ATouchCancelledOnTheWayDropsWhatItHeld) {
  // The same finger pressed again (its release lost) cancels the touch that held the object.
  struct Case {
    const char* what;
    bool overItsBox;
  };
  for (const Case& c : {Case{"in the room", false}, Case{"over its box", true}}) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(openRoom(), nullptr);
    const int n = wanted(1, 0);
    LayerFinger f = finger();
    f.down(grip(n));
    f.move(c.overItsBox ? fingerFor(silhouetteOf(1)) : Vec2(300, 600));
    EXPECT_FALSE(scene->roomObject(n)->isVisible());
    f.down(grip(wanted(2, 0)));
    EXPECT_EQ(scene->box(1).placed, c.overItsBox ? 1 : 0);
    EXPECT_EQ(scene->roomObject(n)->isVisible(), !c.overItsBox) << "back in the room, or in its box";
    EXPECT_FALSE(scene->dragImage(n)->isVisible() && !c.overItsBox);
    f.up(grip(wanted(2, 0)));
  }
}

// ---- praise, idle hint and the end ----------------------------------------------------------------

TEST_F(BedroomTest, PraiseFollowsEverySecondDropAndTheEndComesOnceOnTheTwelfth) {
  ASSERT_NE(openRoom(), nullptr);
  int praised = 0;
  fillAll([&](int drop) {
    SCOPED_TRACE(drop);
    const int now = timesPlayedOf(kPraise);
    EXPECT_EQ(now - praised, drop % 2 == 0 ? 1 : 0);
    praised = now;
    EXPECT_EQ(scene->correctDrops(), drop);
    if (drop < 12) {
      EXPECT_EQ(scene->guide->getNumberOfRunningActions(), 0u) << "no walk before the twelfth";
    }
  });
  // The guide walks in 2.0 s after the twelfth drop (1.1 s of it already waited), for 0.5 s.
  ASSERT_NE(scene->guide, nullptr);
  h().advance(1.5);
  EXPECT_GT(scene->guide->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(scene->guide->getPosition(), Vec2(550, -584));
  const Vec2 someObject = scene->roomObject(1)->getPosition();
  finger().tap(someObject);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 12) << "no touch while she walks";

  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 0);
  h().advance(1.6);  // her "Idle"
  EXPECT_EQ(timesPlayed("Well done you did a great job.mp3"), 1);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 1);
  EXPECT_TRUE(engine::testing::runsRepeatingAction(scene->panel->nextButton));
  h().advance(10);
  EXPECT_EQ(scene->guide->getPosition(), Vec2(1700, -684));
  EXPECT_EQ(scene->panel->nextButton->getNumberOfRunningActions(), 1u) << "one pulse";
  EXPECT_EQ(timesPlayed("Well done you did a great job.mp3"), 1);
}

TEST_F(BedroomTest, TheIdleHintComesAfterFiftyCountedSeconds) {
  ASSERT_NE(openRoom(), nullptr);
  engine::Sprite* hand = scene->hints()->getHand();
  // The hand is back at box 1's object exactly when the count reaches 50; it was parked before.
  auto hintReturnsAt = [&](double limit) {
    scene->hints()->HideHint();
    const double until = h().now() + limit;
    while (h().now() < until) {
      h().step();
      if (hand->getPositionX() < 10000) return h().now();
    }
    return -1.0;
  };
  // Counted from the scene's start: the first hint ran at 3.5 s, the idle one at 50 s.
  h().advance(45 - (h().now() - builtAt));
  EXPECT_NEAR(hintReturnsAt(10) - builtAt, 50, 0.05);
  EXPECT_EQ(scene->idleCounter(), 0);

  // A held finger pauses the count; lifting it starts it again from 0.
  h().advance(10);
  LayerFinger f = finger();
  f.down({300, 900});
  h().advance(60);
  EXPECT_EQ(scene->idleCounter(), 10);
  const double upAt = h().now();
  f.up({300, 900});
  EXPECT_EQ(scene->idleCounter(), 0);
  EXPECT_NEAR(hintReturnsAt(55) - upAt, 50, 0.05);
}

}  // namespace
