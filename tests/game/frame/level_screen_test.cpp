// The job and level selection: which page opens, what every tile and button opens, the fashion
// model's page slide and its lock, the back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nodes/ParticleSystem.h"
#include "helpers/GameFixture.h"
#include "screens/IntroductionScreen.h"
#include "screens/LevelScreen.h"
#include "toolkit/ParticleSetup.h"

// The layer name that runningLayerName() must report once home or the back key has left the job
// list.
constexpr const char* kMainMenu = "MainScreen";

namespace {

using engine::Vec2;
using engine::testing::isShown;
using engine::testing::shownCentre;

// Length of one frame at 60 frames a second, the unit for the timing checks.
constexpr double kFrame = 1.0 / 60;
// Three frames, 0.05 s, is the tolerance for measured waits. It absorbs frame rounding yet still
// separates the two waits a tile can have, 0.2 s and 0.7 s.
constexpr double kSlack = 3 * kFrame;

// Opens the level screen for a chosen value of the global Introductionlevel and keeps a pointer to
// the layer it opened. That pointer stays on the old layer when a tap or key changes scenes, so
// tests that look at the next screen fetch it from the running scene instead.
class LevelScreenTest : public GameTest {
 protected:
  LevelScreen* openLevels(int introductionLevel) {
    // The global must be written before createScene() runs, because the page that opens depends on
    // it.
    Introductionlevel = introductionLevel;
    screen = open<LevelScreen>(LevelScreen::createScene());
    return screen;
  }
  // Steps until a transition runs; returns its start time (or -1 after `limit` seconds).
  double runUntilTransition(double limit) {
    // The limit counts in the harness's clock. At least one step runs before the first check for
    // any positive limit, and the -1 on timeout makes a caller's check for a time above 0 fail.
    double end = h().now() + limit;
    while (h().now() < end) {
      h().step();
      if (transition()) return h().now();
    }
    return -1;
  }
  // Lets a running transition end.
  void finishTransition() { h().advance(1.1); }
  Vec2 pagesAt() const { return screen->getPageContainer()->getPosition(); }
  // The visible area is 768 by 1024 with both edges included, so a box that exactly touches the
  // border still counts as on screen.
  bool onScreen(Vec2 world) const { return world.x >= 0 && world.x <= 768 && world.y >= 0 && world.y <= 1024; }
  bool loggedTouchEnd() const {
    // Searching backwards from position 0 can match only at the start of the text, so this is a
    // prefix test. It looks at all recorded lines, so a test that expects no touch end has to
    // clear the recorder first.
    for (const auto& line : engine::LogRecorder::lines())
      if (line.tag == "LevelScreen" && line.text.rfind("Vec2(POSX*", 0) == 0) return true;
    return false;
  }

  // Null until openLevels() runs, and replaced by each further call to it.
  LevelScreen* screen = nullptr;
};

// ---- pages -------------------------------------------------------------------------------------

struct PageCase {
  int introductionLevel;
  // Expected position of the page container, compared exactly. The origin stands for the job list.
  Vec2 container;
  // Which of the four navigation buttons must be visible; the others must be hidden.
  bool home, back, previous, next;
  std::vector<int> shownLevels;  // level tiles on screen; none on the job list
};
// GoogleTest finds this by the argument's type and prints the level value in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const PageCase& c, std::ostream* os) { *os << "Introductionlevel " << c.introductionLevel; }

// Each page appears with its first and last level, which pins the borders 5/6, 10/11, 16/17 and
// 22/23. The pages for 17 and 23 lie 768 units apart, one screen width. The values 0 and 40 both
// leave the container at the origin, but 0 shows home and 40 shows back.
const std::vector<PageCase> kPages = {
    {0, {0, 0}, true, false, false, false, {}},
    {1, {1536, -2048}, false, true, false, false, {1, 2, 3, 4, 5}},
    {5, {1536, -2048}, false, true, false, false, {1, 2, 3, 4, 5}},
    {6, {-1536, -2048}, false, true, false, false, {6, 7, 8, 9, 10}},
    {10, {-1536, -2048}, false, true, false, false, {6, 7, 8, 9, 10}},
    {11, {1536, 2048}, false, true, false, false, {11, 12, 13, 14, 15, 16}},
    {16, {1536, 2048}, false, true, false, false, {11, 12, 13, 14, 15, 16}},
    {17, {-1536, 2048}, false, true, false, true, {17, 18, 19, 20, 22}},
    {22, {-1536, 2048}, false, true, false, true, {17, 18, 19, 20, 22}},
    {23, {-2304, 2048}, false, true, true, false, {23, 24, 25, 26, 27}},
    {27, {-2304, 2048}, false, true, true, false, {23, 24, 25, 26, 27}},
    {40, {0, 0}, false, true, false, false, {}},
};

class LevelPagesTest : public LevelScreenTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(LevelPagesTest, OpensOnThePageOfIntroductionlevel) {
  const PageCase& c = GetParam();
  ASSERT_NE(openLevels(c.introductionLevel), nullptr);
  EXPECT_EQ(pagesAt(), c.container);
  EXPECT_EQ(isShown(screen->getHomeButton()), c.home);
  EXPECT_EQ(isShown(screen->getBackButton()), c.back);
  EXPECT_EQ(isShown(screen->getPreviousButton()), c.previous);
  EXPECT_EQ(isShown(screen->getNextButton()), c.next);
  // All 27 tiles must exist whichever page is open; only their visibility depends on the page.
  for (int level = 1; level <= 27; ++level) {
    engine::Sprite* tile = screen->getLevelTile(level);
    ASSERT_NE(tile, nullptr) << level;
    bool expected = std::find(c.shownLevels.begin(), c.shownLevels.end(), level) != c.shownLevels.end();
    EXPECT_EQ(isShown(tile), expected) << "tile of level " << level;
    if (expected) {
      // Wholly on screen, so that it can be tapped anywhere.
      engine::Rect box = engine::testing::worldBoundingBox(tile);
      // Two opposite corners are enough: the box is axis-aligned, so if both lie inside the screen
      // rectangle the whole box does.
      EXPECT_TRUE(onScreen(box.origin) && onScreen({box.getMaxX(), box.getMaxY()})) << "tile of level " << level;
    }
  }
  // Derived from the container and not from the level, so the row for 40 also expects the job
  // tiles to be visible.
  bool jobList = c.container == Vec2(0, 0);
  for (int job = 1; job <= LevelScreen::kJobTileCount; ++job)
    EXPECT_EQ(isShown(screen->getJobTile(job)), jobList) << "job tile " << job;
}

INSTANTIATE_TEST_SUITE_P(Table, LevelPagesTest, ::testing::ValuesIn(kPages));

TEST_F(LevelScreenTest, ReportsItsViewStartsItsMusicAndLetsTheTilesMove) {
  ASSERT_NE(openLevels(0), nullptr);
  EXPECT_EQ(h().screens(), std::vector<std::string>{"Zantherly : LevelScreen"});
  auto& audio = engine::AudioPlayer::instance();
  EXPECT_EQ(audio.currentMusic(), "LEVEL SCREEN .mp3");
  // Checked first because back() on an empty list is undefined.
  ASSERT_FALSE(audio.musicRecords().empty());
  EXPECT_TRUE(audio.musicRecords().back().loop);
  EXPECT_FLOAT_EQ(screen->getScaleY(), 0.8f);
  EXPECT_TRUE(inputOn());

  // Level tiles wobble, job tiles pulse; the rate-us tile is bigger.
  for (int level = 1; level <= 27; ++level)
    EXPECT_EQ(engine::testing::runsRepeatingAction(screen->getLevelTile(level)), level != 21) << level;
  for (int job = 1; job <= 5; ++job) EXPECT_TRUE(engine::testing::runsRepeatingAction(screen->getJobTile(job)));
  EXPECT_FLOAT_EQ(screen->getJobTile(5)->getScaleX(), 1.2f);
  // Gives the wobble nine seconds to run before the angles are sampled, so a rotation that kept
  // growing would exceed the 5 degree bound.
  h().advance(9);
  for (int level = 1; level <= 27; ++level) EXPECT_LE(std::abs(screen->getLevelTile(level)->getRotation()), 5.0f);
  // Tile 21 has no repeating action, so its angle stays exactly 0. It is parked at 10000, 10000,
  // far outside the 768 by 1024 screen.
  EXPECT_EQ(screen->getLevelTile(21)->getRotation(), 0.0f);
  EXPECT_EQ(screen->getLevelTile(21)->getPosition(), Vec2(10000, 10000));
}

TEST_F(LevelScreenTest, TheGirlPlaysHappyThenRandomIdlesForever) {
  ASSERT_NE(openLevels(0), nullptr);
  engine::SkeletonNode* girl = screen->getGirl();
  ASSERT_NE(girl, nullptr);
  EXPECT_FLOAT_EQ(girl->getScaleX(), 0.75f);
  ASSERT_NE(girl->getCurrent(0), nullptr);
  EXPECT_EQ(girl->getCurrent(0)->getAnimationName(), "Happy");
  // These slots must be fully transparent and those in the next list fully opaque, which together
  // fix the outfit she wears. A slot missing from the skeleton fails by name before its alpha is
  // read.
  for (const char* slot : {"Dust", "Body_1", "Pent/1", "Cap/1", "Googles/3", "TShirt/DF"}) {
    auto* s = girl->findSlot(slot);
    ASSERT_NE(s, nullptr) << slot;
    EXPECT_EQ(s->getAlpha(), 0.0f) << slot;
  }
  for (const char* slot : {"Pent/6", "Shoes/10", "Socks/1", "TShirt/7", "Body_2", "Head"}) {
    auto* s = girl->findSlot(slot);
    ASSERT_NE(s, nullptr) << slot;
    EXPECT_EQ(s->getAlpha(), 1.0f) << slot;
  }
  // Whenever the track runs dry an idle and "Happy_EB" follow at once.
  for (int i = 0; i < 600; ++i) {
    // The track is checked after every one of the 600 steps, about 10 s, so even a single empty
    // frame between two animations fails.
    h().step();
    ASSERT_NE(girl->getCurrent(0), nullptr) << "frame " << i;
  }
}

// ---- tiles ---------------------------------------------------------------------------------------

class LevelTileTest : public LevelScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(LevelTileTest, ATileOpensItsLevelsIntroduction) {
  int level = GetParam();
  ASSERT_NE(openLevels(level), nullptr);
  // By now the first second, in which the back key does not act, is over. Without this wait the
  // check that the tap turns the key listener off would prove nothing.
  h().advance(1.2);
  Introductionlevel = -1;  // the tile must set it
  engine::Sprite* tile = screen->getLevelTile(level);
  // The tile's position is in the container's space, so the container converts it. It is read
  // before the tap so that nothing the tap starts can alter the expected value.
  Vec2 expectedBurst = screen->getPageContainer()->convertToWorldSpace(tile->getPosition());

  double tappedAt = h().now() + kFrame;
  h().tap(shownCentre(tile));
  EXPECT_EQ(Introductionlevel, level);
  EXPECT_EQ(effectsOf("Tap button.mp3").size(), 1u);
  EXPECT_FALSE(screen->getTouchListener()->isEnabled());
  EXPECT_FALSE(screen->getKeyListener()->isEnabled());

  // The burst: at the tile's world position, drawn in this squashed layer, yet on screen.
  ParticleSetup* particles = screen->getParticles();
  ASSERT_NE(particles, nullptr);
  EXPECT_FALSE(particles->isPhaseComplete());
  EXPECT_EQ(particles->getBurstPosition(), expectedBurst);
  // The burst's sound and its particle nodes are checked one step after the tap.
  h().step();
  EXPECT_EQ(effectsOf("ToolComplete.mp3").size(), 1u);
  // Guards against an empty pass: with no particle system among the children the loop would check
  // nothing and still succeed.
  bool burstFound = false;
  for (engine::Node* child : particles->getChildren()) {
    if (child->className() != "ParticleSystem") continue;
    burstFound = true;
    EXPECT_TRUE(onScreen(particles->convertToWorldSpace(child->getPosition())));
  }
  EXPECT_TRUE(burstFound);

  double fadeAt = runUntilTransition(2);
  ASSERT_GT(fadeAt, 0);
  // Levels 6 to 10 wait half a second longer before the fade. A tap on level 3 fades after 0.2 s,
  // one on level 7 after 0.2 + 0.5 = 0.7 s.
  double wait = 0.2 + (level >= 6 && level <= 10 ? 0.5 : 0.0);
  EXPECT_NEAR(fadeAt - tappedAt, wait, kSlack);
  EXPECT_EQ(transitionName(), "TransitionRoundFade");
  EXPECT_FLOAT_EQ(transition()->getDuration(), 1.0f);
  // The harness already names the incoming layer while the transition is still running.
  EXPECT_EQ(h().runningLayerName(), "IntroductionScreen");
}

// Level 21 is left out because its tile is never on screen and cannot be tapped.
INSTANTIATE_TEST_SUITE_P(EveryShownTile, LevelTileTest,
                         ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22,
                                           23, 24, 25, 26, 27));

class JobTileTest : public LevelScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(JobTileTest, AJobTileOpensItsPageAndTheFifthTheRateUsScreen) {
  int job = GetParam();
  ASSERT_NE(openLevels(0), nullptr);
  h().advance(1.2);
  engine::Sprite* tile = screen->getJobTile(job);
  // Unlike the level tiles, a job tile's burst is compared with the tile's own position, without
  // conversion.
  Vec2 at = tile->getPosition();
  h().tap(shownCentre(tile));
  // Indexed by job - 1: job 3 must set 11, the first level of its page. The fifth tile opens no
  // page, so the value stays 0.
  constexpr int kFirstLevels[] = {1, 6, 11, 17, 0};
  EXPECT_EQ(Introductionlevel, kFirstLevels[job - 1]);
  EXPECT_EQ(effectsOf("Tap button.mp3").size(), 1u);
  EXPECT_EQ(screen->getParticles()->getBurstPosition(), at);

  double fadeAt = runUntilTransition(1);
  ASSERT_GT(fadeAt, 0);
  EXPECT_EQ(transitionName(), "TransitionRoundFade");
  if (job == 5) {
    EXPECT_EQ(h().runningLayerName(), "WriteReview");
    return;
  }
  EXPECT_EQ(h().runningLayerName(), "LevelScreen");
  finishTransition();
  // The member still refers to the job list that was left, so the new layer is taken from the
  // running scene. The cast gives null if another kind of layer is there.
  auto* next = dynamic_cast<LevelScreen*>(h().runningScene()->getChildren().front());
  ASSERT_NE(next, nullptr);
  // In the same order as the first levels above: job 3 set 11, and the container for 11 stands at
  // 1536, 2048.
  constexpr Vec2 kPagePositions[] = {{1536, -2048}, {-1536, -2048}, {1536, 2048}, {-1536, 2048}};
  EXPECT_EQ(next->getPageContainer()->getPosition(), kPagePositions[job - 1]);
}

// The end of Range is exclusive, so this runs jobs 1 to 5.
INSTANTIATE_TEST_SUITE_P(Jobs, JobTileTest, ::testing::Range(1, 6));

TEST_F(LevelScreenTest, TheLevel21TileIsNeverShown) {
  // Covers the job list, both fashion pages and a value beyond the last level. The picture is
  // searched for as well as the tile, so another node showing it would also fail.
  for (int intro : {0, 17, 23, 40}) {
    ASSERT_NE(openLevels(intro), nullptr);
    EXPECT_FALSE(isShown(screen->getLevelTile(21))) << intro;
    EXPECT_EQ(engine::testing::findImage("LSsub45.png"), nullptr) << intro;
  }
}

TEST_F(LevelScreenTest, OnlyTheFirstOfTwoQuickTapsCounts) {
  ASSERT_NE(openLevels(1), nullptr);
  h().advance(1.2);
  h().tap(shownCentre(screen->getLevelTile(3)));
  // No time is advanced between the taps. The first one has turned the touch listener off, so the
  // second must change neither the level nor the sound count.
  h().tap(shownCentre(screen->getLevelTile(4)));
  EXPECT_EQ(Introductionlevel, 3);
  EXPECT_EQ(effectsOf("Tap button.mp3").size(), 1u);
}

TEST_F(LevelScreenTest, OnlyATouchOnNothingIsFollowedToItsEnd) {
  ASSERT_NE(openLevels(0), nullptr);
  h().advance(1.2);
  h().tap({384, 600});  // between the job tiles
  EXPECT_TRUE(loggedTouchEnd());
  EXPECT_TRUE(screen->getTouchListener()->isEnabled());
  EXPECT_EQ(Introductionlevel, 0);
}

// ---- the fashion model's two pages -------------------------------------------------------------

TEST_F(LevelScreenTest, NextAndPreviousSlideBetweenTheFashionPagesAndLockTapsMeanwhile) {
  ASSERT_NE(openLevels(17), nullptr);
  h().advance(1.2);
  h().tap(shownCentre(screen->getNextButton()));
  // The level changes at the tap itself, before the slide has moved the page.
  EXPECT_EQ(Introductionlevel, 23);
  EXPECT_EQ(effectsOf("other button.mp3").size(), 1u);

  // Mid-slide: a tile tap does nothing, and the touch is not followed.
  h().advance(0.1);
  // Earlier touches may have logged an end, which would spoil the check below that this one did
  // not.
  engine::LogRecorder::clear();
  h().tap(shownCentre(screen->getLevelTile(19)));
  EXPECT_EQ(Introductionlevel, 23);
  EXPECT_TRUE(effectsOf("Tap button.mp3").empty());
  EXPECT_FALSE(loggedTouchEnd());
  // The slide's lock differs from the one set by leaving: the listener stays enabled and the tap
  // is turned away all the same.
  EXPECT_TRUE(screen->getTouchListener()->isEnabled());

  // Together with the 0.1 s above this outlasts the slide, so the container must have arrived
  // exactly and the two buttons must have changed places.
  h().advance(0.5);
  EXPECT_EQ(pagesAt(), Vec2(-2304, 2048));
  EXPECT_FALSE(isShown(screen->getNextButton()));
  EXPECT_TRUE(isShown(screen->getPreviousButton()));
  for (int level = 23; level <= 27; ++level) EXPECT_TRUE(isShown(screen->getLevelTile(level))) << level;
  for (int level : {17, 18, 19, 20, 22}) EXPECT_FALSE(isShown(screen->getLevelTile(level))) << level;

  h().tap(shownCentre(screen->getPreviousButton()));
  EXPECT_EQ(Introductionlevel, 17);
  h().advance(0.6);
  EXPECT_EQ(pagesAt(), Vec2(-1536, 2048));
  EXPECT_TRUE(isShown(screen->getNextButton()));
  EXPECT_FALSE(isShown(screen->getPreviousButton()));

  // A later tile tap works again, and the back key from here goes to the job list.
  h().tap(shownCentre(screen->getLevelTile(18)));
  EXPECT_EQ(Introductionlevel, 18);
}

// ---- leaving -------------------------------------------------------------------------------------

TEST_F(LevelScreenTest, TheBackKeyIsDeafForTheFirstSecond) {
  ASSERT_NE(openLevels(6), nullptr);
  h().advance(0.8);
  h().backKey();
  h().step(2);
  EXPECT_EQ(transition(), nullptr);
  EXPECT_EQ(Introductionlevel, 6);
}

// A tap in the first second leaves the screen: the back key must not wake up afterwards and
// leave it a second time (here to the job list, before the tile's own introduction).
TEST_F(LevelScreenTest, ATapInTheFirstSecondKeepsTheBackKeyOff) {
  ASSERT_NE(openLevels(6), nullptr);
  h().advance(0.5);
  h().tap(shownCentre(screen->getLevelTile(7)));
  // The clock is now near 1.1 s. Tile 7 waits 0.7 s from its tap at 0.5 s, so its fade is due near
  // 1.2 s and no transition may be running yet.
  h().advance(0.6);  // past the back key's first second, within the tile's bounce and wait
  EXPECT_FALSE(screen->getKeyListener()->isEnabled());
  h().backKey();
  h().step();
  EXPECT_EQ(transition(), nullptr);
  EXPECT_EQ(Introductionlevel, 7);
  // The transition that does come must be the tile's own, with the level it chose still in place.
  ASSERT_GT(runUntilTransition(1), 0);
  EXPECT_EQ(h().runningLayerName(), "IntroductionScreen");
  EXPECT_EQ(Introductionlevel, 7);
}

TEST_F(LevelScreenTest, TheBackKeyOnAJobPageReturnsToTheJobList) {
  ASSERT_NE(openLevels(6), nullptr);
  h().advance(1.1);
  h().backKey();
  h().step();
  EXPECT_EQ(Introductionlevel, 0);
  ASSERT_NE(transition(), nullptr);
  EXPECT_EQ(transitionName(), "TransitionRoundFade");
  EXPECT_FLOAT_EQ(transition()->getDuration(), 1.0f);
  EXPECT_EQ(h().runningLayerName(), "LevelScreen");
  // Advances 1.1 s, longer than the 1 s fade, so the job list is read after the change has ended.
  finishTransition();
  auto* list = dynamic_cast<LevelScreen*>(h().runningScene()->getChildren().front());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getPageContainer()->getPosition(), Vec2(0, 0));
  EXPECT_TRUE(isShown(list->getHomeButton()));
}

TEST_F(LevelScreenTest, TheBackKeyOnTheJobListReturnsToTheMainMenu) {
  ASSERT_NE(openLevels(0), nullptr);
  h().advance(1.1);
  h().backKey();
  h().step();
  ASSERT_NE(transition(), nullptr);
  EXPECT_EQ(transitionName(), "TransitionRoundFade");
  EXPECT_EQ(h().runningLayerName(), kMainMenu);
}

TEST_F(LevelScreenTest, HomeBouncesThenReturnsToTheMainMenu) {
  ASSERT_NE(openLevels(0), nullptr);
  h().advance(1.2);
  double tappedAt = h().now() + kFrame;
  h().tap(shownCentre(screen->getHomeButton()));
  EXPECT_EQ(effectsOf("other button.mp3").size(), 1u);
  EXPECT_FALSE(screen->getTouchListener()->isEnabled());
  EXPECT_FALSE(screen->getKeyListener()->isEnabled());
  double fadeAt = runUntilTransition(1);
  EXPECT_NEAR(fadeAt - tappedAt, 0.2, kSlack);
  EXPECT_EQ(transitionName(), "TransitionRoundFade");
  EXPECT_EQ(h().runningLayerName(), kMainMenu);
}

TEST_F(LevelScreenTest, BackBouncesThenFadesToTheJobList) {
  ASSERT_NE(openLevels(11), nullptr);
  h().advance(1.2);
  double tappedAt = h().now() + kFrame;
  h().tap(shownCentre(screen->getBackButton()));
  // Back writes the global only after its 0.2 s bounce, whereas next and previous write it at the
  // tap. The value is therefore checked twice, right after the tap and when the fade starts.
  EXPECT_EQ(Introductionlevel, 11) << "set when the bounce ends";
  double fadeAt = runUntilTransition(1);
  EXPECT_NEAR(fadeAt - tappedAt, 0.2, kSlack);
  EXPECT_EQ(Introductionlevel, 0);
  EXPECT_EQ(transitionName(), "TransitionFade");
  // The button uses a plain fade of 0.1 s; the back key makes the same move with a 1 s round fade.
  EXPECT_FLOAT_EQ(transition()->getDuration(), 0.1f);
  EXPECT_EQ(h().runningLayerName(), "LevelScreen");
}

}  // namespace
