// The juice of level 3, made the way a child makes it: four knife swipes across the strawberry's
// guides, then one tap on the blender's switch, and back to the hub with the cup.
#include "jobs/nanny/FruitMixer.h"
#include "jobs/nanny/JuiceMaker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "helpers/GameFixture.h"
#include "jobs/nanny/FeedView_Selection.h"

using engine::Vec2;

namespace {

enum class Dir { Right, Down };

// Where a child swipes across each guide (the scene's own points): guide A moves with the cuts,
// guide B stays.
Vec2 guideA(int state) {
  if (state == 0) return {393, 543};
  if (state == 1) return {384, 450};
  return {262, 442};
}
constexpr Vec2 kGuideB = {522, 442};
constexpr Vec2 kBothGuidesOfState1 = {450, 445};  // guide A's hit area over guide B's
constexpr Vec2 kNeitherGuide = {600, 750};

constexpr const char* kImages[] = {"Fruit_strawberries  01.png", "Fruit_strawberries  02.png",
                                   "Fruit_strawberries  03.png", "Fruit_strawberries  04.png",
                                   "Fruit_strawberries  06.png", "Fruit_strawberries  05.png",
                                   "Fruit_strawberries  05.png"};

class JuiceTest : public GameTest {
 protected:
  // As the hub opens it: the hub has been built (its entry voice has played) and set `Which_level`.
  FruitMixer* openMixer() {
    ISFeedvocal = true;
    Which_level = 2;
    mixer = open<FruitMixer>(FruitMixer::createScene());
    h().advance(4.5);  // the voice and its input lock
    return mixer;
  }
  LayerFinger finger() { return {h(), mixer}; }
  // One touch: from `length` before the point (left of it, or above it) to the point.
  void swipe(Vec2 to, Dir dir, float length = 120) {
    const Vec2 from = dir == Dir::Right ? to - Vec2(length, 0) : to + Vec2(0, length);
    finger().down(from);
    finger().move(to);
    finger().up(to);
  }
  // The cuts a child makes to reach `state` (3: the left piece first, 4: the right one first).
  void cutTo(int state) {
    const std::vector<std::vector<int>> paths = {{}, {1}, {1, 2}, {1, 2, 3}, {1, 2, 4}, {1, 2, 4, 5}, {1, 2, 3, 6}};
    for (int to : paths[static_cast<std::size_t>(state)]) {
      if (to == 1) swipe(guideA(0), Dir::Right);
      else if (to == 4 || to == 6) swipe(kGuideB, Dir::Down);
      else swipe(guideA(mixer->cutState()), Dir::Down);
    }
    ASSERT_EQ(mixer->cutState(), state);
  }
  // Through the four cuts and the fade to the blender; input is back at the fade's end.
  JuiceMaker* toBlender() {
    openMixer();
    cutTo(5);
    h().advance(0.5 + 0.2 + 0.05);
    return runningLayer<JuiceMaker>();
  }

  FruitMixer* mixer = nullptr;
};

// ---- the cuts ------------------------------------------------------------------------------------

struct CutCase {
  int from;
  const char* where;
  Vec2 point;
  Dir dir;
  float length;
  int to;
};

std::ostream& operator<<(std::ostream& out, const CutCase& c) {
  return out << "state " << c.from << ", " << c.where << (c.dir == Dir::Right ? " right " : " down ") << c.length;
}

class CutTableTest : public JuiceTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutTableTest, TheSwipeLeadsToItsState) {
  const CutCase c = GetParam();
  openMixer();
  cutTo(c.from);
  const int sounds = timesPlayed("Food cutting.mp3");
  const int bursts = timesPlayed("ToolComplete.mp3");
  swipe(c.point, c.dir, c.length);
  h().step();
  EXPECT_EQ(mixer->cutState(), c.to);
  EXPECT_EQ(mixer->strawberry()->imageName(), kImages[c.to]);
  const int cuts = c.to != c.from ? 1 : 0;
  EXPECT_EQ(timesPlayed("Food cutting.mp3") - sounds, cuts) << "one sound a cut";
  EXPECT_EQ(timesPlayed("ToolComplete.mp3") - bursts, cuts) << "one burst a cut";
}

INSTANTIATE_TEST_SUITE_P(
    StateGuideDirection, CutTableTest,
    ::testing::Values(
        CutCase{0, "guide A", guideA(0), Dir::Right, 120, 1}, CutCase{0, "guide A", guideA(0), Dir::Down, 120, 0},
        CutCase{0, "guide A", guideA(0), Dir::Right, 90, 0}, CutCase{0, "guide B", kGuideB, Dir::Down, 120, 0},
        CutCase{1, "guide A", guideA(1), Dir::Down, 120, 2}, CutCase{1, "guide A", guideA(1), Dir::Right, 120, 1},
        CutCase{1, "guide A", guideA(1), Dir::Down, 99, 1},
        CutCase{1, "both, guide A wins", kBothGuidesOfState1, Dir::Down, 120, 2},
        CutCase{1, "guide B", kGuideB, Dir::Down, 120, 1},
        CutCase{1, "neither guide", kNeitherGuide, Dir::Down, 120, 1},
        CutCase{2, "guide A", guideA(2), Dir::Down, 120, 3}, CutCase{2, "guide B", kGuideB, Dir::Down, 120, 4},
        CutCase{2, "guide B", kGuideB, Dir::Right, 120, 2},
        CutCase{3, "guide A's area left behind", guideA(3), Dir::Down, 120, 3},
        CutCase{3, "guide B", kGuideB, Dir::Down, 120, 6}, CutCase{4, "guide A", guideA(4), Dir::Down, 120, 5},
        CutCase{4, "guide B", kGuideB, Dir::Down, 120, 4}, CutCase{5, "guide A", guideA(5), Dir::Down, 120, 5},
        CutCase{6, "guide B", kGuideB, Dir::Down, 120, 6}));

TEST_F(JuiceTest, OneLongTouchCanCutTwice) {
  openMixer();
  const Vec2 start = guideA(0) - Vec2(100, 0);
  finger().down(start);
  finger().move(guideA(0));  // right by 100: across guide A
  EXPECT_EQ(mixer->cutState(), 1);
  finger().move({384, start.y - 103});  // down by 103 from the same start, on guide A's new place
  EXPECT_EQ(mixer->cutState(), 2);
  finger().up({384, start.y - 103});
}

TEST_F(JuiceTest, TouchesBeforeTheVoiceHasPlayedAreLost) {
  Which_level = 2;
  mixer = open<FruitMixer>(FruitMixer::createScene());
  h().advance(4.3);
  swipe(guideA(0), Dir::Right);
  EXPECT_EQ(mixer->cutState(), 0);
  h().advance(0.2);  // 1 s + 3.48 s
  swipe(guideA(0), Dir::Right);
  EXPECT_EQ(mixer->cutState(), 1);
}

TEST_F(JuiceTest, TheBlenderFadesInHalfASecondAfterTheLastCut) {
  for (int last : {5, 6}) {
    SCOPED_TRACE(last);
    resetGameState();
    standInForUnbuiltScenes();
    const int cutsBefore = timesPlayed("Food cutting.mp3");
    openMixer();
    cutTo(last);
    const double cut = h().now();
    EXPECT_EQ(mixer->knife()->getPosition(), Vec2(100000, 100000));
    swipe(kGuideB, Dir::Down);  // nothing more to cut
    EXPECT_EQ(timesPlayed("Food cutting.mp3") - cutsBefore, 4);
    h().advance(cut + 0.45 - h().now());
    EXPECT_EQ(transitionName(), "");
    h().advance(0.1);
    EXPECT_EQ(transitionName(), "TransitionFade");
    EXPECT_NEAR(transition()->getDuration(), 0.2f, 1e-6);
    h().advance(0.25);
    EXPECT_EQ(h().runningLayerName(), "JuiceMaker");
    EXPECT_TRUE(isSubView) << "the same sub-view";
  }
}

// ---- the blender ---------------------------------------------------------------------------------

// The fade's end switches input on before the voice does, so the switch can be tapped before the
// voice, while it plays, or after its own switch-on. From the tap on input stays off until the
// hub: the voice does not start over the blender, the back item cannot throw the juice away, and
// the switch blends once.
TEST_F(JuiceTest, FromTheSwitchOnInputStaysOffUntilTheHub) {
  struct Case {
    const char* when;
    double afterFade;  // seconds from the fade's end to the tap
    int voices;  // times the voice has played by the end
  };
  // The scene came in 0.25 s before the fade's end; the voice starts 1 s, input 3.16 s after it.
  for (const Case c : {Case{"at once, before the voice", 0, 0}, Case{"while the voice plays", 1.5, 1},
                       Case{"after the voice's switch-on", 3.2, 1}}) {
    SCOPED_TRACE(c.when);
    resetGameState();
    standInForUnbuiltScenes();
    JuiceMaker* maker = toBlender();
    ASSERT_NE(maker, nullptr);
    ASSERT_TRUE(inputOn());
    const int voicesBefore = timesPlayed("lets make some fruit  juice.mp3");
    const int switchesBefore = timesPlayed("switch on off.mp3");
    h().advance(c.afterFade);
    LayerFinger blender{h(), maker};
    blender.tap({200, 300});  // the blender's table, not the switch
    EXPECT_FALSE(maker->isBlending());
    blender.tap({383, 525});
    ASSERT_TRUE(maker->isBlending());
    const double tapped = h().now();
    h().advance(4.0);
    EXPECT_FALSE(inputOn()) << "mid-blend";
    h().tapImage("SettingBack.png");
    blender.tap({383, 525});
    h().step();
    EXPECT_EQ(h().runningLayerName(), "JuiceMaker") << "the back item is not heard";
    EXPECT_EQ(timesPlayed("switch on off.mp3") - switchesBefore, 1);
    EXPECT_NEAR(maker->juiceLevel()->getPercentage(), 55, 1e-3);
    EXPECT_GT(runUntilLeft("JuiceMaker", 3), 0);
    EXPECT_NEAR(h().now(), tapped + 6.5, 0.05) << "6.5 s after the tap, not pushed back";
    EXPECT_EQ(timesPlayed("lets make some fruit  juice.mp3") - voicesBefore, c.voices);
    EXPECT_EQ(h().runningLayerName(), "FeedView_Selection");
    EXPECT_EQ(isviewcomplete[2], 1);
    EXPECT_FALSE(isSubView);
    EXPECT_TRUE(inputOn()) << "the hub takes input";
    EXPECT_NE(engine::testing::findImage("FV_iconstraw.png"), nullptr) << "the cup waits with its straw";
  }
}

TEST_F(JuiceTest, OpenedDirectlyTheBlenderTakesInputAfterItsVoice) {
  Which_level = 2;
  auto* maker = open<JuiceMaker>(JuiceMaker::createScene());
  EXPECT_TRUE(isSubView);
  EXPECT_EQ(h().screens().back(), "tundermoss : JuiceMaker");
  h().advance(3.1);
  EXPECT_FALSE(inputOn());
  h().advance(0.1);
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(timesPlayed("lets make some fruit  juice.mp3"), 1);
  EXPECT_FALSE(maker->isBlending());
}

// ---- leaving -------------------------------------------------------------------------------------

class JuiceBackItemTest : public JuiceTest, public ::testing::WithParamInterface<bool> {};

// From either scene the back item leads to the hub with the juice not marked.
TEST_P(JuiceBackItemTest, LeadsToTheHubWithoutTheJuice) {
  const bool fromBlender = GetParam();
  if (fromBlender) {
    ASSERT_NE(toBlender(), nullptr);
    h().advance(3.2);
  } else {
    openMixer();
    cutTo(2);
  }
  ASSERT_TRUE(h().tapImage("SettingBack.png"));
  h().advance(1.5);
  EXPECT_EQ(h().runningLayerName(), "FeedView_Selection");
  EXPECT_EQ(isviewcomplete[2], 0);
  EXPECT_FALSE(isSubView);
  EXPECT_EQ(engine::testing::findImage("FV_iconstraw.png"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(FromEitherScene, JuiceBackItemTest, ::testing::Bool(),
                         [](const auto& param_info) { return param_info.param ? "JuiceMaker" : "FruitMixer"; });

TEST_F(JuiceTest, TheHubsCupOpensTheMixer) {
  ISFeedvocal = true;
  auto* hub = open<FeedView_Selection>(FeedView_Selection::createScene());
  LayerFinger({h(), hub}).tap({665, 360});
  EXPECT_EQ(h().runningLayerName(), "FruitMixer");
  EXPECT_TRUE(isSubView);
  EXPECT_FALSE(inputOn()) << "its voice's lock holds: no transition switches it on";
}

}  // namespace
