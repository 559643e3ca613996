// The award screen on a bare host scene (the store in the test's own directory): the award it
// picks and counts, the board it shows, its timeline and sparkle, the touches it keeps from the
// scene, and the end-of-mission steps a scene runs with it.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/testing/Harness.h"
#include "helpers/GameFixture.h"
#include "jobs/fire_missions/Achiment_screen.h"
#include "jobs/fire_missions/MissionEnd.h"
#include "screens/PanelScene.h"
#include "screens/SettingPanel.h"
#include "state/Globals.h"

namespace {

using engine::Vec2;
// Awards are numbered from 1 to kAwards, while every per-award array here is indexed from 0, so
// award n is always found at n - 1.
constexpr int kAwards = Achiment_screen::kAwards;
constexpr Vec2 kCentre{384, 512};
// Parking moves both the popup and the board layer to this point and leaves the screen in the
// scene, so its running actions and sounds carry on out of sight.
constexpr Vec2 kParked{100000, 100000};
constexpr const char* kSparkleSound = "medals give sparkle.mp3";

// A scene as small as a mission, on the panel scene base: its own touch listener (counting what
// reaches it) and, when asked, the settings panel of level 11 over it.
class AwardHost : public PanelSceneOf<AwardHost> {
 public:
  static constexpr PanelFrame kBare = {.code = PanelCode::kRock};
  static constexpr PanelFrame kWithPanel = {.code = PanelCode::kRock, .overlays = {{{Overlay::kPanel, 100}}}};
  // createScene() takes no arguments, so the choice of frame reaches init() through this static.
  // It has to be set before the scene is created; changing it afterwards has no effect on a scene
  // already built.
  static inline bool withPanel = false;
  bool init() override {
    if (!InitFrame(withPanel ? kWithPanel : kBare)) return false;
    FinishFrame();
    return true;
  }
  std::string className() const override { return "AwardHost"; }
  // Counts just the touches that get past whatever lies above the scene. The tests compare the
  // count before and after a tap, so its absolute value doesn't matter.
  bool onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) override {
    ++touches;
    return true;
  }

  MissionEnd missionEnd;
  int touches = 0;
};

class AwardScreenTest : public GameTest {
 protected:
  // The flag is static and outlives a test, so it is cleared here lest a test that opened a host
  // with the panel leave it set for the next one.
  void SetUp() override {
    GameTest::SetUp();
    AwardHost::withPanel = false;
  }
  // A failed ASSERT here returns from this helper only, not from the calling test. The flag is
  // written first because init() reads it while createScene() builds the host.
  void openHost(bool panel = false) {
    AwardHost::withPanel = panel;
    host = open<AwardHost>(AwardHost::createScene());
    ASSERT_NE(host, nullptr);
  }
  // The random source set so that the next draw gives `award`.
  static void seedForAward(int award) {
    // Tries seeds in turn until the first draw maps to the wanted award: for award 3, a draw whose
    // remainder by 5 is 2, since 2 + 1 = 3. `award` must be from 1 to kAwards; for another value
    // no seed matches and the loop doesn't end.
    for (uint32_t seed = 1;; ++seed) {
      engine::seedRandom(seed);
      if (static_cast<int>(engine::random32() % kAwards) + 1 != award) continue;
      // The trial draw has moved the generator on, so the same seed is set again to make the next
      // draw repeat it. Nothing else may draw between this call and the creation of the screen, or
      // the pick changes.
      engine::seedRandom(seed);
      return;
    }
  }
  // Only counts above zero are written, so an award given as 0 keeps no key in a fresh store, just
  // like one never won. Call it before the screen is created, because the screen takes up the
  // earlier wins as it counts the new one.
  static void store(const std::array<int, kAwards>& counts) {
    auto& s = engine::KeyValueStore::instance();
    for (int n = 1; n <= kAwards; ++n)
      if (counts[static_cast<std::size_t>(n - 1)] > 0)
        s.setInt(Achiment_screen::AwardKey(n), counts[static_cast<std::size_t>(n - 1)]);
    ASSERT_TRUE(s.flush());
  }
  // What the store file holds for award n.
  static int storedCount(int n) {
    // Reloading first makes the answer come from the file and not from values still held in
    // memory, so a count that was set but not flushed shows up as missing. The default of -1 tells
    // a key that was never written from a stored 0.
    auto& s = engine::KeyValueStore::instance();
    s.reload();
    return s.getInt(Achiment_screen::AwardKey(n), -1);
  }
  // The end of a mission: the screen drawing `award`, added to the host as most missions add it.
  Achiment_screen* callScreen(int award, const AwardPlacement& placement = {}) {
    // Seeding comes right before Call, which makes the draw. The time is noted in between, and as
    // the clock stands still during Call it is the exact moment the screen appears.
    seedForAward(award);
    screenAt = h().now();
    return host->missionEnd.Call(*host, placement);
  }
  // Runs the clock until `seconds` after the screen was added.
  void runTo(double seconds) { h().advance(screenAt + seconds - h().now()); }

  AwardHost* host = nullptr;
  // The zero point of the award timeline in harness time, set by callScreen(). runTo() counts from
  // it, so a test that calls MissionEnd directly must advance the clock by durations instead.
  double screenAt = 0;
};

// ---- the award and the board --------------------------------------------------------------------

struct BoardCase {
  const char* name;
  // Index n - 1 holds the wins of award n before this mission; onBoard must equal it with one
  // added at the drawn award.
  std::array<int, kAwards> storedBefore;
  int award;  // the one drawn now
  std::array<int, kAwards> onBoard;  // the counts the board shows
};

class AwardBoardTest : public AwardScreenTest, public testing::WithParamInterface<BoardCase> {};

// A board award shows from its first win, its badge with the count from its second.
TEST_P(AwardBoardTest, ShowsTheAwardJustWonAndEveryCountSoFar) {
  const BoardCase& c = GetParam();
  store(c.storedBefore);
  openHost();
  Achiment_screen* screen = callScreen(c.award);
  ASSERT_NE(screen, nullptr);
  const auto& parts = screen->parts();

  EXPECT_EQ(screen->state().currentAward, c.award);
  // storedCount() rereads the file, so this passes only if the new count was saved while the
  // screen was being created. With no earlier win the expected value is 0 + 1 = 1.
  EXPECT_EQ(storedCount(c.award), c.storedBefore[static_cast<std::size_t>(c.award - 1)] + 1) << "flushed at once";
  for (int n = 1; n <= kAwards; ++n)
    EXPECT_EQ(parts.popupAwards[static_cast<std::size_t>(n - 1)]->isVisible(), n == c.award) << "popup award " << n;

  // By 3.5 s the board has finished growing, so its scale can be compared exactly; the popup and
  // stripe come before it.
  runTo(3.5);
  EXPECT_EQ(screen->boardLayer->getScale(), 1.0f);
  for (int n = 1; n <= kAwards; ++n) {
    SCOPED_TRACE("award " + std::to_string(n));
    const auto i = static_cast<std::size_t>(n - 1);
    const int count = c.onBoard[i];
    EXPECT_EQ(screen->state().counts[i], count);
    EXPECT_TRUE(parts.shadows[i]->isVisible());
    EXPECT_EQ(parts.boardAwards[i]->isVisible(), count >= 1);
    EXPECT_EQ(parts.boardAwards[i]->getPosition(), parts.shadows[i]->getPosition());
    // The badge needs a count of 2, one more than the award itself. In won_again_beside_eleven
    // award 3 goes from 1 to 2 and gains its badge, while award 5 keeps its 11; in
    // one_win_elsewhere_no_badge both awards stand at 1 and neither has one.
    EXPECT_EQ(parts.badges[i]->isVisible(), count >= 2);
    if (count >= 2) {
      EXPECT_EQ(parts.countLabels[i]->getString(), std::to_string(count));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AwardBoardTest,
                         testing::Values(BoardCase{"first_award_ever", {0, 0, 0, 0, 0}, 3, {0, 0, 1, 0, 0}},
                                         BoardCase{"won_again_beside_eleven", {0, 0, 1, 0, 11}, 3, {0, 0, 2, 0, 11}},
                                         BoardCase{"one_win_elsewhere_no_badge", {1, 0, 0, 0, 0}, 2, {1, 1, 0, 0, 0}},
                                         BoardCase{"eleventh_win", {0, 0, 0, 10, 2}, 4, {0, 0, 0, 11, 2}}),
                         [](const testing::TestParamInfo<BoardCase>& param) { return std::string(param.param.name); });

TEST_F(AwardScreenTest, ReportsItsViewAndLogsThePick) {
  openHost();
  ASSERT_NE(callScreen(2), nullptr);
  const std::vector<std::string> screens = h().screens();
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens.back(), "Wyndalore : Achiment_screen");
  EXPECT_TRUE(logged("Achiment_screen", "no is 2"));
  // The recorded values are the clock times of the calls. Exact equality with screenAt holds
  // because the clock doesn't advance while the screen is being created.
  const std::vector<double> hidden = javaCalls("mainScreenFalse");
  ASSERT_FALSE(hidden.empty());
  EXPECT_EQ(hidden.back(), screenAt);
}

TEST_F(AwardScreenTest, CountersSurviveAReloadAndTheSameAwardMayComeTwiceInARow) {
  openHost();
  ASSERT_NE(callScreen(5), nullptr);
  engine::KeyValueStore::instance().reload();  // as the next start of the app reads it
  // A new host brings a new screen with a fresh list of picks. That is why award 5 can come again
  // here, though a single screen doesn't give the same award twice.
  openHost();
  Achiment_screen* second = callScreen(5);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->state().counts[4], 2);
  EXPECT_EQ(storedCount(5), 2);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(storedCount(n), -1) << "award " << n << " never written";
}

TEST_F(AwardScreenTest, OneScreenPicksEachAwardOnceAndThenNothing) {
  openHost();
  Achiment_screen* screen = callScreen(1);
  ASSERT_NE(screen, nullptr);
  std::vector<int> picked = {screen->state().currentAward};
  // Creating the screen has already made the first pick, so kAwards - 1 further draws use up the
  // rest. The order depends on the seed, hence the sort before comparing.
  for (int k = 0; k < kAwards - 1; ++k) picked.push_back(screen->getRandom());
  std::sort(picked.begin(), picked.end());
  EXPECT_EQ(picked, (std::vector<int>{1, 2, 3, 4, 5}));
  // 0 is no award number: it marks that none is left, and the extra call leaves pickCount at
  // kAwards.
  EXPECT_EQ(screen->getRandom(), 0);
  EXPECT_EQ(screen->state().pickCount, kAwards);
}

// ---- the timeline -------------------------------------------------------------------------------

TEST_F(AwardScreenTest, PopupThenStripeThenBoardGrowIn) {
  struct Step {
    double at;
    float popupScale;
    float stripeRotation;
    float boardScale;
  };
  // A value of -1 means the part is in motion at that time, so only a lower bound is checked;
  // other values are compared as exact. The rows must stay in ascending time because the clock
  // only runs forward. At 2.55 s, for example, the stripe has completed its 360 degrees while the
  // board is still growing.
  const Step steps[] = {
      {0.98, -1, 0, 0},  // -1: still growing
      {1.05, 1.3f, -1, 0}, {2.30, 1.3f, -1, 0}, {2.55, 1.3f, 360, -1}, {3.35, 1.3f, 360, 1}, {20.0, 1.3f, 360, 1},
  };
  openHost();
  Achiment_screen* screen = callScreen(1);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->popupLayer->getScale(), 0.0f);
  EXPECT_EQ(screen->boardLayer->getScale(), 0.0f);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    runTo(s.at);
    if (s.popupScale >= 0) {
      EXPECT_FLOAT_EQ(screen->popupLayer->getScale(), s.popupScale);
    } else {
      EXPECT_GT(screen->popupLayer->getScale(), 0.5f);
    }
    if (s.stripeRotation >= 0) {
      EXPECT_FLOAT_EQ(screen->parts().stripe->getRotation(), s.stripeRotation);
    } else {
      EXPECT_GT(screen->parts().stripe->getRotation(), 0.0f);
    }
    if (s.boardScale >= 0) {
      EXPECT_FLOAT_EQ(screen->boardLayer->getScale(), s.boardScale);
    } else {
      EXPECT_GT(screen->boardLayer->getScale(), 0.0f);
    }
  }
}

// A scene may park the screen before the sparkle: its sound still plays at 4 s, off screen.
TEST_F(AwardScreenTest, SparkleBurstsOnceAtFourSecondsOnTheNewAwardsShadow) {
  // -1 leaves the screen in place; 2.0 parks it two seconds before the sparkle is due.
  for (const double parkAt : {-1.0, 2.0}) {
    SCOPED_TRACE(parkAt);
    store({4, 4, 4, 4, 4});  // every award on the board: the sparkle must still find the new one
    openHost();
    Achiment_screen* screen = callScreen(4);
    ASSERT_NE(screen, nullptr);
    engine::ParticleSystem* sparkle = screen->parts().sparkle;
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->getParent(), screen->boardLayer);
    EXPECT_EQ(sparkle->getPosition(), screen->parts().shadows[3]->getPosition());
    // Both rounds run in one test and share the record of played sounds, so each round counts from
    // what was there before it.
    const int soundsBefore = timesPlayed(kSparkleSound);
    if (parkAt > 0) {
      runTo(parkAt);
      host->missionEnd.Remove();
    }
    // The 0.02 s margin is slightly more than one frame at 60 per second (about 0.0167 s), so the
    // check falls before the burst even with the clock moving in whole frames.
    runTo(Achiment_screen::kSparkleDelay - 0.02);
    EXPECT_EQ(sparkle->getParticleCount(), 0);
    EXPECT_EQ(timesPlayed(kSparkleSound), soundsBefore);
    runTo(Achiment_screen::kSparkleDelay + 0.1);
    EXPECT_GT(sparkle->getParticleCount(), 0);
    ASSERT_EQ(timesPlayed(kSparkleSound), soundsBefore + 1);
    EXPECT_NEAR(effectsOf(kSparkleSound).back().startTime - screenAt, Achiment_screen::kSparkleDelay, 0.02);
    runTo(30);
    EXPECT_EQ(timesPlayed(kSparkleSound), soundsBefore + 1);
    EXPECT_FALSE(sparkle->isActive()) << "one short burst";
  }
}

// ---- touches ------------------------------------------------------------------------------------

TEST_F(AwardScreenTest, PopupKeepsTouchesOnItFromTheSceneUntilParked) {
  struct Touch {
    double at;
    Vec2 point;
    bool reachesScene;
  };
  // The popup blocks only the area it covers at that moment: at 0.05 s the corner point still
  // reaches the scene, and at 1.5 s the same point no longer does. Rows are in ascending time.
  const Touch touches[] = {
      {0.05, kCentre, false},  // the popup just growing
      {0.05, {20, 20}, true},  // beside it
      {1.5, kCentre, false},  // grown: it covers the screen
      {1.5, {20, 20}, false},  //
      {3.6, kCentre, false},  // under the board, which takes no touch itself
      {3.6, {20, 1000}, false},  //
  };
  openHost();
  Achiment_screen* screen = callScreen(3);
  ASSERT_NE(screen, nullptr);
  for (const Touch& t : touches) {
    SCOPED_TRACE(testing::Message() << t.at << " s at " << t.point.x << ", " << t.point.y);
    runTo(t.at);
    const int before = host->touches;
    h().tap(t.point);
    EXPECT_EQ(host->touches - before, t.reachesScene ? 1 : 0);
  }
  EXPECT_TRUE(screen->parts().popupBackground->isEnabled());
  EXPECT_EQ(screen->parts().popupBackground->getTag(), Achiment_screen::kPopupBackgroundTag);

  // Parking alone must give the touches back, as the screen is still a child of the host. The
  // points are two that the grown popup kept from the scene above.
  host->missionEnd.Remove();
  for (const Vec2 p : {kCentre, Vec2{20, 20}}) {
    const int before = host->touches;
    h().tap(p);
    EXPECT_EQ(host->touches - before, 1) << "parked: " << p.x << ", " << p.y;
  }
}

// ---- the end of a mission -----------------------------------------------------------------------

struct EndCase {
  const char* name;
  AwardPlacement placement;
  // Also decides whether the host is opened with a panel, and whether Call or CallWithoutPanel is
  // used.
  std::optional<PanelDuringAward> panel;  // none: a scene without the settings panel
  int pulsingTag;  // 0: none
};

class MissionEndTest : public AwardScreenTest, public testing::WithParamInterface<EndCase> {};

TEST_P(MissionEndTest, HidesThePanelParksTheScreenAndPulsesTheItemForGood) {
  const EndCase& c = GetParam();
  openHost(c.panel.has_value());
  SettingPanel* panel = host->panel();
  ASSERT_EQ(panel != nullptr, c.panel.has_value());
  // callScreen() is not used because it always goes through Call with the default panel choice,
  // while this test passes its own or none.
  seedForAward(1);
  Achiment_screen* screen = c.panel ? host->missionEnd.Call(*host, c.placement, *c.panel)
                                    : host->missionEnd.CallWithoutPanel(*host, c.placement);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(host->missionEnd.screen(), screen);
  if (panel) {
    EXPECT_EQ(panel->isVisible(), c.panel == PanelDuringAward::kKept);
  }
  EXPECT_EQ(screen->getParent(), host);
  EXPECT_EQ(screen->getLocalZOrder(), c.placement.z);
  EXPECT_EQ(screen->getScaleX(), c.placement.scaleX);
  EXPECT_EQ(screen->getScaleY(), 1.0f);
  // An unset x leaves the screen at 0; a scene whose stage has scrolled passes its offset, such as
  // 1920, to bring the screen into view.
  EXPECT_EQ(screen->getPosition().x, c.placement.x.value_or(0));

  h().advance(5);
  host->missionEnd.Remove();
  EXPECT_EQ(screen->popupLayer->getPosition(), kParked);
  EXPECT_EQ(screen->boardLayer->getPosition(), kParked);
  EXPECT_EQ(screen->getParent(), host) << "parked, never removed";
  if (!panel) return;

  h().advance(1);
  // Showing the panel is a separate step from parking the screen, and the second between them here
  // shows that the two needn't happen together.
  MissionEnd::ShowPanel(*host, c.pulsingTag);
  EXPECT_TRUE(panel->isVisible());
  const double shownAt = h().now();
  // Tag 0 stands for no item, so the lookup is expected to give null; the loop then checks that
  // all three items are still, and the test ends before the pulse checks.
  engine::Node* item = host->panelItem(c.pulsingTag);
  for (engine::MenuItemImage* other : {panel->levelItem, panel->previousItem, panel->nextItem}) {
    if (other == item) continue;
    EXPECT_FALSE(engine::testing::runsRepeatingAction(other));
  }
  if (!item) return;
  h().advance(shownAt + 0.5 - h().now());
  // One pulse lasts a second: up to 1.1 at the half and back to 1.0 at the end, timed from
  // ShowPanel.
  EXPECT_FLOAT_EQ(item->getScale(), 1.1f);
  h().advance(shownAt + 1.0 - h().now());
  EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
  h().advance(60);
  EXPECT_TRUE(engine::testing::runsRepeatingAction(item)) << "it pulses until the player leaves";
}

constexpr auto kHidden = PanelDuringAward::kHidden;
// Placements are given as z, horizontal scale and x. The z values run from 0 to 1215752192, which
// still fits a 32-bit int, and a scale of 1.3 stretches the width only, as the vertical scale is
// expected to stay 1.
INSTANTIATE_TEST_SUITE_P(
    Scenes, MissionEndTest,
    testing::Values(EndCase{"next_pulses", {10000000}, kHidden, SettingPanel::kNextTag},
                    EndCase{"stretched_level_pulses", {0, 1.3f}, kHidden, SettingPanel::kLevelTag},
                    EndCase{"panel_kept_nothing_pulses", {1215752192}, PanelDuringAward::kKept, 0},
                    EndCase{"placed_on_a_scrolled_stage", {10000000, 1, 1920.0f}, kHidden, SettingPanel::kNextTag},
                    EndCase{"scene_without_panel", {1000000, 1.3f}, std::nullopt, 0}),
    [](const testing::TestParamInfo<EndCase>& param) { return std::string(param.param.name); });

}  // namespace
