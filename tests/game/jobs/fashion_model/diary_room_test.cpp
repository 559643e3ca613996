// Level 24's room of the lost diary, played with a finger: which object a tap opens, the second's
// lock after it, the idle reminder and what restarts it, the diary tap and the guide's visit that
// ends the level.
#include "jobs/fashion_model/Phase12_FindDairy.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/testing/Harness.h"
#include "game/jobs/fashion_model/FashionFixture.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "toolkit/Helpers.h"

namespace {

using Scene = Phase12_FindDairy;

// A point of the room that no object covers.
constexpr engine::Vec2 kEmptyFloor = {600, 650};

// Tests may open several rooms, one after another; the times and the sound starts here refer to
// the latest one.
class DiaryRoomTest : public FashionTest {
 protected:
  // Seeds first, so the room is built from a known random state. It does not wait afterwards,
  // which lets tests place their actions from the start of the scene.
  Scene* openRoom(uint32_t seed = 1) {
    engine::seedRandom(seed);
    scene = open<Scene>(Scene::createScene());
    return scene;
  }
  void advanceTo(double seconds) { h().advance(builtAt + seconds - h().now()); }
  double now() const { return harness->now() - builtAt; }
  std::vector<double> startsOf(const std::string& file) const {
    std::vector<double> at;
    // Effects of rooms opened earlier in the same test stay recorded, so only starts since this
    // room was built are kept.
    for (const auto& r : effectsOf(file))
      if (r.startTime >= builtAt) at.push_back(r.startTime - builtAt);
    return at;
  }
  void tap(engine::Vec2 p) { LayerFinger(h(), scene).tap(p); }
  void tapObject(int k) { tap(scene->roomObject(k)->getPosition()); }
  // Taps the purse and waits until its close-up is open and input is back (3.0 s after it
  // opened, 0.4 s after the tap).
  void openPurse() {
    tapObject(Scene::kPurse);
    // 0.4 s for the bounce and 3.0 s until input returns make 3.4 s, plus a margin of 0.05 s.
    h().advance(3.45);
    ASSERT_GE(scene->closeUpLayer->getScaleX(), 1);
    ASSERT_TRUE(inputOn());
  }
  // Part 3 is the diary only while the purse is open, as the close-ups share their parts. The
  // position is read at each call, so the tap follows the diary when it moves.
  void tapDiary() { tap(scene->closeUpPart(3)->getPosition()); }

  Scene* scene = nullptr;
};

TEST_F(DiaryRoomTest, WhereTwoObjectsOverlapTheLowerNumberOpens) {
  struct Case {
    int moved, onto, opens;
  };
  // Objects 1 and 2 are drawn under the others; the order of the search still decides.
  const Case cases[] = {{9, 4, 4}, {3, 8, 3}, {1, 7, 1}, {6, 2, 2}};
  // In {9, 4, 4} the object that stayed opens and in {3, 8, 3} the moved one does, so the number
  // decides and not which was moved.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moved);
    ASSERT_NE(openRoom(), nullptr);
    scene->roomObject(c.moved)->setPosition(scene->roomObject(c.onto)->getPosition() + engine::Vec2(20, 10));
    // This point is (30, 20) from the centre of the object that stayed and (10, 10) from that of
    // the moved one, so it falls within both.
    tap(scene->roomObject(c.onto)->getPosition() + engine::Vec2(30, 20));
    EXPECT_EQ(scene->currentObject, c.opens);
    EXPECT_EQ(scene->roomObject(c.opens)->imageName(), getFormatedString("Phs12_Object%d_YellowGlow.png", c.opens));
  }
}

TEST_F(DiaryRoomTest, EachObjectSaysItsNameAndOpensItsCloseUpAtTheEndOfItsBounce) {
  // Indexed by object - 1. Objects 3, 4 and 6 share one clip, and the null entry is for object 5.
  const char* voices[Scene::objectCount] = {"Laptop.mp3", "purse.mp3", "Book.mp3",          "Book.mp3", nullptr,
                                            "Book.mp3",   "Clock.mp3", "it's tes time.mp3", "gift.mp3"};
  for (int k = 1; k <= Scene::objectCount; ++k) {
    SCOPED_TRACE(k);
    ASSERT_NE(openRoom(), nullptr);
    // Adds up all the names, so a wrong name played beside the right one would show as an extra
    // play.
    const int namesBefore = timesPlayed("Book.mp3") + timesPlayed("Laptop.mp3") + timesPlayed("purse.mp3") +
                            timesPlayed("Clock.mp3") + timesPlayed("it's tes time.mp3") + timesPlayed("gift.mp3");
    const int sparklesBefore = timesPlayedStartingWith("tap sparkle ");
    tapObject(k);
    EXPECT_EQ(timesPlayedStartingWith("tap sparkle "), sparklesBefore + 1);
    const int namesAfter = timesPlayed("Book.mp3") + timesPlayed("Laptop.mp3") + timesPlayed("purse.mp3") +
                           timesPlayed("Clock.mp3") + timesPlayed("it's tes time.mp3") + timesPlayed("gift.mp3");
    if (voices[k - 1]) {
      EXPECT_EQ(namesAfter, namesBefore + 1);
      EXPECT_NEAR(effectsOf(voices[k - 1]).back().startTime, h().now(), 0.05) << "at the tap";
    } else {
      EXPECT_EQ(namesAfter, namesBefore) << "the pillow has no name";
    }
    // 0.35 s and then 0.45 s after the tap lie on either side of the bounce's end at 0.4 s.
    h().advance(0.35);
    EXPECT_EQ(scene->closeUpLayer->getScaleX(), 0) << "the bounce is still on";
    EXPECT_TRUE(scene->panel->homeButton->isVisible());
    h().advance(0.1);
    EXPECT_EQ(scene->closeUpLayer->getScaleX(), 1);
    EXPECT_FALSE(scene->panel->homeButton->isVisible()) << "the panel's buttons hide under a close-up";
    // The glow picture lasts only for the bounce; by now the object has its plain one again.
    EXPECT_EQ(scene->roomObject(k)->imageName(), getFormatedString("Phs12_Object%d.png", k));
  }
}

TEST_F(DiaryRoomTest, ATapDuringTheSecondsLockReachesNeitherTheSceneNorThePanel) {
  ASSERT_NE(openRoom(), nullptr);
  advanceTo(2.5);
  tapObject(7);
  EXPECT_FALSE(inputOn());
  h().advance(0.2);
  tapObject(4);  // before the close-up opens
  // If this tap got through to the home button the room would be left; the layer name checked
  // below shows it was not.
  tapNode(h(), scene->panel->homeButton);
  EXPECT_EQ(scene->currentObject, 7);
  EXPECT_EQ(timesPlayed("Book.mp3"), 0);
  // 0.9 s after the tap input is still off and at 1.05 s it is on, which places the end of the
  // lock at about one second.
  h().advance(0.7);
  EXPECT_FALSE(inputOn());
  h().advance(0.15);
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(h().runningLayerName(), "Phase12_FindDairy");
  // Within the close-up, other objects do nothing and it is not cut short.
  tapObject(4);
  EXPECT_EQ(scene->currentObject, 7);
  EXPECT_EQ(scene->closeUpLayer->getScaleX(), 1);
}

TEST_F(DiaryRoomTest, TheReminderComesAfterTwentySecondsWithoutATouch) {
  ASSERT_NE(openRoom(), nullptr);
  advanceTo(19.9);
  EXPECT_TRUE(startsOf("find my diary.mp3").empty());
  advanceTo(20.05);
  ASSERT_EQ(startsOf("find my diary.mp3").size(), 1u);
  EXPECT_NEAR(startsOf("find my diary.mp3")[0], 20.0, 0.02);
  // The reminder lights up every object at once and so does not give away which one hides the
  // diary.
  for (int k = 1; k <= Scene::objectCount; ++k)
    EXPECT_EQ(scene->roomObject(k)->imageName(), getFormatedString("Phs12_Object%d_YellowGlow.png", k)) << k;
  advanceTo(21.5);
  for (int k = 1; k <= Scene::objectCount; ++k)
    EXPECT_EQ(scene->roomObject(k)->imageName(), getFormatedString("Phs12_Object%d.png", k)) << k;
  advanceTo(40.05);
  EXPECT_EQ(startsOf("find my diary.mp3").size(), 2u) << "then every 20 s";

  // A touch anywhere restarts the count.
  advanceTo(45.5);
  tap(kEmptyFloor);
  advanceTo(64.9);
  EXPECT_EQ(startsOf("find my diary.mp3").size(), 2u);
  // The third reminder comes by 65.05, a little under 20 s after the touch at 45.5. That fits a
  // count kept in whole seconds: 46 is the first after the touch and 65 the twentieth.
  advanceTo(65.05);
  EXPECT_EQ(startsOf("find my diary.mp3").size(), 3u);
}

TEST_F(DiaryRoomTest, AnObjectTapCutsTheReminderVoice) {
  ASSERT_NE(openRoom(), nullptr);
  // Shortly after the reminder's start at 20 s, while its voice is still sounding.
  advanceTo(20.2);
  ASSERT_EQ(effectsOf("find my diary.mp3").size(), 1u);
  EXPECT_TRUE(engine::AudioPlayer::instance().isEffectPlaying(effectsOf("find my diary.mp3")[0].id));
  tapObject(3);
  EXPECT_FALSE(engine::AudioPlayer::instance().isEffectPlaying(effectsOf("find my diary.mp3")[0].id));
}

TEST_F(DiaryRoomTest, OnceThePurseIsOpenThereIsNoReminderButTheDiaryPulses) {
  ASSERT_NE(openRoom(), nullptr);
  advanceTo(5.5);
  openPurse();
  engine::Sprite* diary = scene->closeUpPart(3);
  int pulses = 0;
  bool swelling = false;
  while (now() < 70) {
    h().step();
    const bool swollen = diary->getScaleX() > 1.01f;
    // Counts only the change from rest to swollen, so a swell lasting many frames is one pulse.
    if (swollen && !swelling) ++pulses;
    swelling = swollen;
  }
  EXPECT_TRUE(startsOf("find my diary.mp3").empty());
  // Watching runs from 8.95 s (5.5 + 3.45) to 70 s, about 61 s. At one pulse every 6 s that makes
  // 10, or 11 depending on when the first falls.
  EXPECT_GE(pulses, 10) << "every 6 s";
  EXPECT_LE(pulses, 11);
  EXPECT_EQ(scene->closeUpLayer->getScaleX(), 1) << "the purse waits for its diary";
  EXPECT_FALSE(scene->panel->nextButton->isVisible());
}

TEST_F(DiaryRoomTest, TheDiaryTappedTwiceCountsOnce) {
  ASSERT_NE(openRoom(), nullptr);
  advanceTo(2);
  openPurse();
  tapDiary();
  EXPECT_EQ(scene->closeUpPart(3)->getOpacity(), 250);
  EXPECT_EQ(scene->closeUpPart(3)->getPosition(), engine::Vec2(585, 420));
  // The diary has already moved to (585, 420), and this tap lands on it there, so the refusal is
  // not merely a miss.
  tapDiary();
  h().advance(0.2);
  tapDiary();
  EXPECT_EQ(timesPlayed("diary.mp3"), 1);
  // Long enough for the guide's whole visit, so a second visit started by the extra taps would
  // show in the counts.
  h().advance(10);
  EXPECT_EQ(timesPlayed("Wow You found it.mp3"), 1);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 1);
}

TEST_F(DiaryRoomTest, TheGuidesVisitEndsTheLevel) {
  ASSERT_NE(openRoom(), nullptr);
  advanceTo(2);
  openPurse();
  tapDiary();
  const double tapped = now();
  ASSERT_NE(scene->guideSkeleton, nullptr);
  // Read from the skeleton itself, so the expected times follow the animations if their lengths
  // change.
  const double talk =
      GetAnimationDuration(scene->guideSkeleton, "Lipsing") + GetAnimationDuration(scene->guideSkeleton, "Idle");
  // Seconds from the diary tap to the guide's leaving, 3.8 plus talk: she appears at 1.7, the
  // bubble opens at 3.0 and closes talk later, and 0.8 s after that she is gone. A talk of 4 s
  // would give 7.8.
  const double leaves = 1.7 + 0.3 + 1.0 + talk + 0.3 + 0.5;

  advanceTo(tapped + 1.65);
  EXPECT_EQ(scene->guideLayer->getScaleX(), 0);
  EXPECT_EQ(scene->closeUpLayer->getScaleX(), 1);
  advanceTo(tapped + 1.75);
  EXPECT_EQ(scene->guideLayer->getScaleX(), 1);
  // The purse's close-up goes as the guide's layer comes, so the two are not left open together.
  EXPECT_EQ(scene->closeUpLayer->getScaleX(), 0);
  EXPECT_TRUE(scene->IsFound());
  EXPECT_EQ(scene->bubbleLabel->getString(), Scene::kFoundText);
  EXPECT_EQ(scene->bubbleSprite->getScaleX(), 0);
  // Touches are claimed and change nothing while she is on.
  tapObject(1);
  EXPECT_TRUE(startsOf("Laptop.mp3").empty());

  struct Sound {
    const char* file;
    double at;  // since the tap
  };
  const Sound sounds[] = {{"diary.mp3", 0},
                          {"Wow You found it.mp3", 2.7},
                          {"popup open.mp3", 3.0},
                          {"popup close.mp3", 1.7 + 0.3 + 1.0 + talk}};
  // Checked just before she leaves, so that one start per file also means that nothing repeated
  // during the visit.
  advanceTo(tapped + leaves - 0.05);
  EXPECT_FALSE(engine::testing::runsRepeatingAction(scene->panel->nextButton));
  EXPECT_FALSE(scene->panel->nextButton->isVisible());
  EXPECT_TRUE(scene->foundDiarySprite->isVisible());
  for (const Sound& s : sounds) {
    SCOPED_TRACE(s.file);
    ASSERT_EQ(startsOf(s.file).size(), 1u);
    EXPECT_NEAR(startsOf(s.file)[0], tapped + s.at, 0.05);
  }
  advanceTo(tapped + leaves + 0.05);
  EXPECT_EQ(scene->guideLayer->getScaleX(), 0);
  EXPECT_TRUE(engine::testing::runsRepeatingAction(scene->panel->nextButton));
  EXPECT_TRUE(scene->panel->nextButton->isVisible());
  EXPECT_TRUE(scene->panel->homeButton->isVisible());
  // The burst follows her leaving by 1.0 s, while the next button already pulses from the moment
  // she goes.
  advanceTo(tapped + leaves + 1.05);
  ASSERT_EQ(startsOf("PhaseComplete.mp3").size(), 1u);
  EXPECT_NEAR(startsOf("PhaseComplete.mp3")[0], tapped + leaves + 1.0, 0.05);

  // Done: no room object reacts any more.
  for (int k = 1; k <= Scene::objectCount; ++k) tapObject(k);
  // Much longer than the 0.4 s an object needs to open its close-up, so a late opening would be
  // seen.
  h().advance(2);
  EXPECT_EQ(scene->closeUpLayer->getScaleX(), 0);
  EXPECT_TRUE(startsOf("Laptop.mp3").empty());
  EXPECT_EQ(scene->currentObject, Scene::kPurse);
  // Input is on, so it is the finished level that keeps the objects quiet and not a leftover lock.
  EXPECT_TRUE(inputOn());
}

}  // namespace
