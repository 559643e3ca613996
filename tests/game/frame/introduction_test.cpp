// The level introduction and the router: each level's text and voice timetable, the skip button,
// and the level -> scene table behind LevelNavigate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nodes/Label.h"
#include "helpers/GameFixture.h"
#include "screens/IntroductionScreen.h"
#include "screens/LevelRoutes.h"
#include "toolkit/TransitionRoundFade.h"

namespace {

// Length of one frame in seconds. Times that should be exact are checked to one frame or two,
// scene changes and sound starts to kSlack, which is three: 0.05 s.
constexpr double kFrame = 1.0 / 60;
// Scene changes and sound starts land within a couple of frames of their time (an action starts
// in the frame after it is run, a replaced scene in the frame after the request).
constexpr double kSlack = 3 * kFrame;

struct Voice {
  const char* file;
  // How long the line is heard, from its start to its stop.
  double seconds;
};
struct Schedule {
  int level;
  // Equals 0.5 s of silence plus the length of each voice line, as they follow each other without
  // a gap. Changing a length means changing this sum as well.
  double opensAt;  // seconds after the screen is built
  std::vector<Voice> voices;
};
// GoogleTest finds this overload by argument type and prints the level when a case fails, in place
// of the raw bytes of the struct.
void PrintTo(const Schedule& s, std::ostream* os) { *os << "level " << s.level; }

// For level 2 the sum is 0.5 + 3.9 + 7.8 + 5.5 = 17.7. Level 21 has no row, since it has no voice
// and never opens by itself; it has its own test. The numbers in the file names do not follow the
// levels, so they cannot be worked out from one another.
const std::vector<Schedule> kSchedules = {
    {1, 11.2, {{"Introduction_5.mp3", 4.4}, {"Introduction_5_2.mp3", 6.3}}},
    {2, 17.7, {{"Introduction_1.mp3", 3.9}, {"Introduction_1_2.mp3", 7.8}, {"Introduction_1_3.mp3", 5.5}}},
    {3, 15.8, {{"Introduction_2.mp3", 5.9}, {"Introduction_2_2.mp3", 2.5}, {"Introduction_2_3.mp3", 6.9}}},
    {4, 15.3, {{"Introduction_4.mp3", 6.4}, {"Introduction_4_2.mp3", 4.8}, {"Introduction_4_3.mp3", 3.6}}},
    {5, 9.8, {{"Introduction_3.mp3", 9.3}}},
    {6, 11.8, {{"Introduction_6.mp3", 3.4}, {"Introduction_6_2.mp3", 3.0}, {"Introduction_6_3.mp3", 4.9}}},
    {7, 9.3, {{"Introduction_9.mp3", 4.9}, {"Introduction_9_2.mp3", 3.9}}},
    {8, 4.9, {{"Introduction_7.mp3", 4.4}}},
    {9, 17.3, {{"Introduction_10.mp3", 4.2}, {"Introduction_10_2.mp3", 5.3}, {"Introduction_10_3.mp3", 7.3}}},
    {10, 17.2, {{"Introduction_8.mp3", 4.8}, {"Introduction_8_2.mp3", 4.5}, {"Introduction_8_3.mp3", 7.4}}},
    {11, 16.2, {{"Introduction_22.mp3", 9.2}, {"Introduction_22_2.mp3", 6.5}}},
    {12, 16.3, {{"Introduction_23.mp3", 9.0}, {"Introduction_23_2.mp3", 6.8}}},
    {13, 9.7, {{"Introduction_24.mp3", 4.2}, {"Introduction_24_2.mp3", 5.0}}},
    {14, 14.1, {{"Introduction_25.mp3", 6.5}, {"Introduction_25_2.mp3", 7.1}}},
    {15, 14.2, {{"Introduction_26.mp3", 6.5}, {"Introduction_26_2.mp3", 7.2}}},
    {16, 16.8, {{"Introduction_27.mp3", 7.4}, {"Introduction_27_2.mp3", 4.8}, {"Introduction_27_3.mp3", 4.1}}},
    {17, 18.8, {{"Introduction_11.mp3", 4.2}, {"Introduction_11_2.mp3", 6.0}, {"Introduction_11_3.mp3", 8.1}}},
    {18, 11.1, {{"Introduction_15.mp3", 5.6}, {"Introduction_15_2.mp3", 5.0}}},
    {19, 15.7, {{"Introduction_18.mp3", 8.0}, {"Introduction_18_2.mp3", 7.2}}},
    {20, 18.2, {{"Introduction_12.mp3", 4.9}, {"Introduction_12_2.mp3", 6.3}, {"Introduction_12_3.mp3", 6.5}}},
    {22, 12.8, {{"Introduction_19.mp3", 5.4}, {"Introduction_19_2.mp3", 6.9}}},
    {23, 12.1, {{"Introduction_13.mp3", 5.3}, {"Introduction_13_2.mp3", 6.3}}},
    {24, 13.8, {{"Introduction_21.mp3", 8.0}, {"Introduction_21_2.mp3", 5.3}}},
    {25, 15.2, {{"Introduction_16.mp3", 6.0}, {"Introduction_16_2.mp3", 4.9}, {"Introduction_16_3.mp3", 3.8}}},
    {26, 11.6, {{"Introduction_14.mp3", 4.8}, {"Introduction_14_2.mp3", 6.3}}},
    {27, 14.4, {{"Introduction_17.mp3", 7.6}, {"Introduction_17_2.mp3", 6.3}}},
};

// The router's table: level -> the class of the scene it opens.
constexpr const char* kRoutes[] = {
    "BathView",
    "Dressup_View",
    "FeedView_Selection",
    "SleepView",
    "Paintselection",
    "Phase1_GetReady",
    "Phase2_FindObject",
    "Phase8_DressSelection",
    "Phase5_Eating",
    "Phase3_PlateCollect",
    "Ph6_RockOnRoad",
    "Ph5_WoodOnRoad",
    "ph8_truckView",
    "ph9_buildingView",
    "LevelScreen_New",
    "(cat or kite)",
    "Wakeup",
    "Phase13_bedroomCleaning",
    "Phase19_GymView",
    "Phase2_BreakFast",
    "Swimming_PhotoShoot",
    "Phase20_JushView",
    "Phase3",
    "Phase12_FindDairy",
    "Phase16_ShootingItems",
    "Phase11_PhotoShoot",
    "Phase17_AwardView",
};

// Shared by the plain tests and, through the two derived classes, by those that take a level or a
// schedule as parameter.
class IntroductionTest : public GameTest {
 protected:
  IntroductionScreen* openLevel(int level) {
    // The level is a global that the screen reads, so it must be set before the scene is created.
    // It stays set afterwards, and LevelNavigate reads it again when called.
    Introductionlevel = level;
    return open<IntroductionScreen>(IntroductionScreen::createScene());
  }
  // False when the tap could not be made, so callers assert it first: the checks after it mean
  // nothing without a tap.
  bool tapSkip() { return h().tapImage("SettingSkip.png"); }
};

class IntroductionScheduleTest : public IntroductionTest, public ::testing::WithParamInterface<Schedule> {};

TEST_P(IntroductionScheduleTest, PlaysTheVoiceLinesInOrderThenOpensTheLevel) {
  const Schedule& s = GetParam();
  // A level's scene may speak as soon as it is built: a stand-in in its place keeps what is heard
  // to the introduction's own lines.
  if (s.level == 16) {
    // Level 16 draws one of two scenes, so both names must be covered.
    standInFor("Ph12_Cat_Saving");
    standInFor("Ph12_Kite_Saving");
  } else {
    // Levels count from 1 and the table from 0. The text in the slot of level 16 is never used as
    // a scene name; it keeps the later levels at their index.
    standInFor(kRoutes[s.level - 1]);
  }
  IntroductionScreen* intro = openLevel(s.level);
  ASSERT_NE(intro, nullptr);
  ASSERT_NE(intro->getDescription(), nullptr);
  EXPECT_FALSE(intro->getDescription()->getString().empty());
  EXPECT_EQ(intro->getDescription()->getSystemFontSize(), s.level == 4 ? 30 : 35);

  // Waits one second more than the schedule allows. A screen that never leaves gives a result that
  // is not above 0, which the next line turns into a clear failure.
  double left = runUntilLeft("IntroductionScreen", s.opensAt + 1);
  ASSERT_GT(left, 0) << "level " << s.level << " never left its introduction";
  EXPECT_NEAR(left - builtAt, s.opensAt, kSlack);

  // The first line starts half a second after the screen is built and each further one when the
  // line before it ends. For level 2 the starts are 0.5, 4.4 and 12.2 s.
  double start = 0.5;
  for (const Voice& v : s.voices) {
    auto played = effectsOf(v.file);
    // Must be an assertion that ends the test, because the lines below read the first element.
    ASSERT_EQ(played.size(), 1u) << v.file;
    EXPECT_NEAR(played[0].startTime - builtAt, start, kSlack) << v.file;
    EXPECT_NEAR(played[0].stopTime - played[0].startTime, v.seconds, kFrame) << v.file;
    start += v.seconds;
  }
  // Nothing but the voice lines was heard, in table order.
  std::vector<std::string> expected;
  for (const Voice& v : s.voices) expected.push_back(v.file);
  // Compares the whole list of sounds, so an extra sound, a missing line or a wrong order fails
  // here even if each line was on time.
  EXPECT_EQ(h().soundsPlayed(), expected);

  if (s.level == 16) {
    EXPECT_EQ(transitionName(), "TransitionRoundFade");
    EXPECT_TRUE(h().runningLayerName() == "Ph12_Cat_Saving" || h().runningLayerName() == "Ph12_Kite_Saving");
  } else {
    EXPECT_EQ(transitionName(), "TransitionFade");
    EXPECT_EQ(h().runningLayerName(), kRoutes[s.level - 1]);
  }
  // The fade lasts 1 s and the scene has only just changed, so the transition is still there to be
  // asked.
  ASSERT_NE(transition(), nullptr);
  EXPECT_FLOAT_EQ(transition()->getDuration(), 1.0f);
}

// Names each case after its level. The plain index would mislead: it counts from 0 and shifts
// again after the gap at 21.
INSTANTIATE_TEST_SUITE_P(EveryLevel, IntroductionScheduleTest, ::testing::ValuesIn(kSchedules),
                         [](const auto& param_info) { return "Level" + std::to_string(param_info.param.level); });

TEST_F(IntroductionTest, BuildsTheScreenAroundTheTextAndTheSkipButton) {
  IntroductionScreen* intro = openLevel(2);
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(h().screens(), std::vector<std::string>{"Pellivar : IntroductionScreen"});
  EXPECT_FLOAT_EQ(intro->getScaleY(), 0.8f);
  ASSERT_NE(intro->getSkipButton(), nullptr);
  EXPECT_EQ(intro->getSkipButton()->getPosition(), engine::Vec2(404, 200));
  EXPECT_EQ(intro->getDescription()->getPosition(), engine::Vec2(404, 508));
  EXPECT_EQ(intro->getDescription()->getDimensions(), engine::Size(500, 500));
  // The text is kept exactly, double space included.
  EXPECT_NE(intro->getDescription()->getString().find("لاختبار  زي"), std::string::npos);
  EXPECT_TRUE(inputOn());

  // The back key is heard from 1.0 s on, and does nothing.
  ASSERT_NE(intro->getKeyListener(), nullptr);
  // The listener exists from the start but is switched on later, so a back key pressed in the
  // first second is not heard at all.
  EXPECT_FALSE(intro->getKeyListener()->isEnabled());
  h().advance(1.05);
  EXPECT_TRUE(intro->getKeyListener()->isEnabled());
  h().backKey();
  h().step(2);
  EXPECT_EQ(h().runningLayerName(), "IntroductionScreen");
  EXPECT_EQ(transition(), nullptr);
}

TEST_F(IntroductionTest, SkipDuringTheSecondLineCutsItAndOpensTheLevelHalfASecondLater) {
  openLevel(2);
  // The first line ends at 0.5 + 3.9 = 4.4 s, so this point is 2 s into the second, which would
  // last until 12.2 s.
  h().advance(0.5 + 3.9 + 2.0);
  ASSERT_EQ(effectsOf("Introduction_1_2.mp3").size(), 1u);
  // A negative stop time marks a sound that has not stopped yet.
  ASSERT_LT(effectsOf("Introduction_1_2.mp3")[0].stopTime, 0) << "the second line should be playing";

  ASSERT_TRUE(tapSkip());
  double tappedAt = h().now();
  // Asked for again after the tap, since the stop time checked above was that of a line still
  // playing.
  auto second = effectsOf("Introduction_1_2.mp3");
  EXPECT_NEAR(second[0].stopTime, tappedAt, 2 * kFrame) << "the line stops at once";
  ASSERT_EQ(effectsOf("other button.mp3").size(), 1u);
  // Input goes off with the tap, so a second one during the half second of waiting cannot start
  // another change of scene.
  EXPECT_FALSE(inputOn());
  EXPECT_TRUE(engine::testing::runsRepeatingAction(engine::testing::findImage("SettingSkip.png")));

  double left = runUntilLeft("IntroductionScreen", 2.0);
  ASSERT_GT(left, 0);
  EXPECT_NEAR(left - tappedAt, 0.5, kSlack);
  EXPECT_EQ(h().runningLayerName(), "Dressup_View");
  EXPECT_EQ(transitionName(), "TransitionFade");

  // The sequence's own call-back never comes: the third line never plays and the level opens once.
  h().advance(15);
  // 15 s more passes both 12.2 s, where the third line was due, and 17.7 s, where the sequence
  // would have opened the level itself.
  EXPECT_TRUE(effectsOf("Introduction_1_3.mp3").empty());
  // A second opening would add another entry at the end of this journal.
  EXPECT_EQ(h().journalNames("scene", "name"),
            (std::vector<std::string>{"SplashScreen", "IntroductionScreen", "Dressup_View"}));
}

TEST_F(IntroductionTest, ATapOutsideTheSkipButtonDoesNothing) {
  openLevel(5);
  h().advance(2);
  // Two points away from the button, tapped while the voice line is playing, from 0.5 to 9.8 s.
  // The schedule must run on as if nothing had happened.
  h().tap({700, 950});
  h().tap({100, 100});
  EXPECT_TRUE(inputOn());
  EXPECT_TRUE(effectsOf("other button.mp3").empty());
  EXPECT_LT(effectsOf("Introduction_3.mp3")[0].stopTime, 0) << "the voice goes on";
  double left = runUntilLeft("IntroductionScreen", 10);
  EXPECT_NEAR(left - builtAt, 9.8, kSlack);
}

TEST_F(IntroductionTest, Level21HasNoTextNorVoiceAndWaitsForTheSkip) {
  IntroductionScreen* intro = openLevel(21);
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(intro->getDescription()->getString(), "");
  // Much longer than the longest schedule, 18.8 s, so a level that did leave by itself would have
  // done so by now.
  h().advance(60);
  EXPECT_EQ(h().runningLayerName(), "IntroductionScreen");
  EXPECT_TRUE(h().soundsPlayed().empty());

  ASSERT_TRUE(tapSkip());
  double tappedAt = h().now();
  double left = runUntilLeft("IntroductionScreen", 2.0);
  EXPECT_NEAR(left - tappedAt, 0.5, kSlack);
  EXPECT_EQ(h().runningLayerName(), "Swimming_PhotoShoot");
  EXPECT_EQ(transitionName(), "TransitionFade");
  // Runs past the 1 s fade, to check that the scene is still there once the transition has gone.
  h().advance(1.1);
  EXPECT_EQ(transition(), nullptr);
  EXPECT_EQ(h().runningLayerName(), "Swimming_PhotoShoot");
}

// ---- the router ------------------------------------------------------------------------------

class RouterTest : public IntroductionTest, public ::testing::WithParamInterface<int> {};

TEST_P(RouterTest, OpensTheLevelsSceneThroughAOneSecondFade) {
  int level = GetParam();
  IntroductionScreen* intro = openLevel(level);
  ASSERT_NE(intro, nullptr);
  // Calls the router directly, without waiting for the voice lines or the skip. The change of
  // scene is carried out in the next frame, hence the step after it.
  intro->LevelNavigate();
  h().step();
  ASSERT_NE(transition(), nullptr) << "level " << level;
  EXPECT_FLOAT_EQ(transition()->getDuration(), 1.0f);
  if (level == 16) {
    EXPECT_EQ(transitionName(), "TransitionRoundFade");
    EXPECT_TRUE(h().runningLayerName() == "Ph12_Cat_Saving" || h().runningLayerName() == "Ph12_Kite_Saving");
  } else {
    EXPECT_EQ(transitionName(), "TransitionFade");
    EXPECT_EQ(h().runningLayerName(), kRoutes[level - 1]);
  }
  // The table in LevelRoutes agrees.
  const LevelRoute* route = findLevelRoute(level);
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->level, level);
  // The route of level 16 is compared by number only, as its scene comes from a draw.
  if (level != 16) {
    EXPECT_STREQ(route->scene, kRoutes[level - 1]);
  }
}

// The end of the range is not included, so the last level tested is 27.
INSTANTIATE_TEST_SUITE_P(Levels1To27, RouterTest, ::testing::Range(1, 28));

TEST_F(IntroductionTest, Level16PicksTheCatOnOddNumbersAndTheKiteOnEven) {
  int cats = 0, kites = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    // Seeds the generator and looks at the first number it gives: its lowest bit tells which scene
    // to expect.
    engine::seedRandom(seed);
    bool odd = engine::random32() & 1u;

    IntroductionScreen* intro = openLevel(16);
    ASSERT_NE(intro, nullptr);
    // Seeded again with the same value right before the call, so that LevelNavigate draws the
    // number looked at above, whatever was drawn while the screen was built.
    engine::seedRandom(seed);
    intro->LevelNavigate();
    h().step();
    EXPECT_EQ(h().runningLayerName(), odd ? "Ph12_Cat_Saving" : "Ph12_Kite_Saving") << "seed " << seed;
    EXPECT_EQ(transitionName(), "TransitionRoundFade");
    (odd ? cats : kites)++;
    h().advance(1.1);  // let the transition end before the next round
  }
  // Without both of these the test could pass on seeds that all give the same parity, with one of
  // the two scenes never checked.
  EXPECT_GT(cats, 0);
  EXPECT_GT(kites, 0);
}

// While one of level 16's two scenes cannot be made, every draw opens the other: the draw that
// names the missing one would leave the child on the introduction with its skip spent.
TEST_F(IntroductionTest, Level16OpensItsOnlySceneThatCanBeMadeWhateverTheDraw) {
  for (const char* only : {"Ph12_Kite_Saving", "Ph12_Cat_Saving"}) {
    SceneTableScope noTable{SceneList{}};
    // Also removes what the previous round registered; otherwise the second round would have both
    // scenes and prove nothing.
    clearRegisteredSceneFactories();
    standInFor(only);
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      IntroductionScreen* intro = openLevel(16);
      ASSERT_NE(intro, nullptr);
      // Several seeds, because the result must depend on which scene can be made and not on the
      // number drawn.
      engine::seedRandom(seed);
      intro->LevelNavigate();
      h().step();
      EXPECT_EQ(h().runningLayerName(), only) << "seed " << seed;
      h().advance(1.1);
    }
  }
}

TEST_F(IntroductionTest, ALevelOutsideTheTableStopsTheScreenButChangesNoScene) {
  // The nearest values below and above the table.
  for (int level : {0, 28}) {
    IntroductionScreen* intro = openLevel(2);
    ASSERT_NE(intro, nullptr);
    h().advance(1);  // the first voice line plays
    // Changed after the screen was opened for level 2, so there is a voice line to stop and the
    // router still meets a level it does not know.
    Introductionlevel = level;
    intro->LevelNavigate();
    h().step(2);
    EXPECT_EQ(h().runningLayerName(), "IntroductionScreen") << level;
    EXPECT_EQ(transition(), nullptr);
    // The second round plays the same file again, so the last entry is the one that belongs to
    // this screen.
    EXPECT_FALSE(engine::AudioPlayer::instance().isEffectPlaying(effectsOf("Introduction_1.mp3").back().id));
    EXPECT_FALSE(intro->isScheduled(&IntroductionScreen::EnabledKeyBack)) << "the layer's timers are gone";
  }
}

// Callers only open levels 1 to 27; a skip on any other value is left as it is: the screen stays,
// with input off.
TEST_F(IntroductionTest, SkipOnALevelOutsideTheTableLeavesInputOff) {
  IntroductionScreen* intro = openLevel(0);
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(intro->getDescription()->getString(), "");
  h().advance(1);
  ASSERT_TRUE(tapSkip());
  // Twice the half second between a skip and its change of scene, so a change would have shown by
  // now.
  h().advance(1);
  EXPECT_EQ(h().runningLayerName(), "IntroductionScreen");
  EXPECT_EQ(transition(), nullptr);
  EXPECT_FALSE(inputOn());
}

TEST_F(IntroductionTest, ASceneThatIsNotBuiltChangesNoScene) {
  // A build with the frame's screens and no job scene at all, whatever this build has.
  clearRegisteredSceneFactories();
  // The level is in the route table, but its scene has no factory here. Only the introduction
  // itself can be made, and the router must then leave it running.
  SceneTableScope frameOnly({{"IntroductionScreen", &IntroductionScreen::createScene}});
  IntroductionScreen* intro = openLevel(1);
  intro->LevelNavigate();
  h().step(2);
  EXPECT_EQ(h().runningLayerName(), "IntroductionScreen");
  EXPECT_EQ(transition(), nullptr);
}

TEST_F(IntroductionTest, RegisteredStandInsGoAwayAndBuiltScenesStay) {
  clearRegisteredSceneFactories();
  // With the registered factories cleared, a job scene may be found only if this build contains
  // it, so the two answers have to agree for every name.
  for (const char* name : kJobSceneNames) EXPECT_EQ(findSceneFactory(name) != nullptr, isSceneBuilt(name)) << name;
  EXPECT_EQ(findSceneFactory("NeverBuiltScene"), nullptr);
  EXPECT_EQ(createSceneNamed("NeverBuiltScene"), nullptr);
  // Lookups outside the table give null, both just below and just above it, so callers must check
  // the result before using it.
  EXPECT_EQ(findLevelRoute(0), nullptr);
  EXPECT_EQ(findLevelRoute(28), nullptr);
  EXPECT_EQ(pickLevelScene(28), nullptr);
}

}  // namespace
