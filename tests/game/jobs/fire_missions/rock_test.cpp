// Level 11, the rock on the road, played with a finger: the locked opening, the drill's ticks
// and what they break, the pieces dropped on their own place or anywhere else, the praise after
// a placement, and the finale with the award and the pulsing next item.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/testing/Harness.h"
#include "game/jobs/fire_missions/MissionEndChecks.h"
#include "helpers/GameFixture.h"
#include "jobs/fire_missions/Ph6_RockOnRoad.h"
#include "screens/SettingPanel.h"
#include "state/Globals.h"

namespace {

using engine::Vec2;
constexpr int kPieces = Ph6_RockOnRoad::kPieces;
constexpr double kFrame = 1.0 / 60;

constexpr double kTouchOnAt = 9;
constexpr Vec2 kRockAt = {715, 405};
constexpr Vec2 kDrillRest = {600, 450};
constexpr Vec2 kParked = {100000, 100000};
// A finger here holds the drill's working point (86 x 86, 200 below the finger) over the rock's
// square (335, 410) 100 x 100; the second point is beside it, for a move that changes nothing.
constexpr Vec2 kOverRock = {385, 660};
constexpr Vec2 kOverRockToo = {386, 660};
constexpr Vec2 kBesideRock = {600, 720};

// What the pieces do, by piece (1 to 4).
struct PieceData {
  Vec2 rest;
  int restZ;
  Vec2 boxHome;
  Vec2 target;
  Vec2 boxOffset;  // the grab box at the finger plus this
};
constexpr PieceData kPiece[kPieces + 1] = {
    {},
    {{300, 500}, 4, {315, 420}, {760, 350}, {15, 50}},
    {{450, 470}, 4, {480, 425}, {20, 350}, {0, 50}},
    {{535, 450}, 6, {565, 365}, {725, 425}, {10, 75}},
    {{295, 495}, 6, {230, 435}, {75, 515}, {0, 75}},
};

constexpr const char* kPraise[6] = {
    "THAT'S NICE .mp3", "WOW GOOD JOB .mp3", "BE CAREFUL .mp3", nullptr, nullptr, nullptr};

// The random source set so that the next draw modulo `mod` gives `value`.
void seedNextDraw(uint32_t mod, uint32_t value) {
  for (uint32_t seed = 1;; ++seed) {
    engine::seedRandom(seed);
    if (engine::random32() % mod != value) continue;
    engine::seedRandom(seed);
    return;
  }
}

class RockTest : public GameTest {
 public:
  void openScene(uint32_t seed = 1) {
    engine::seedRandom(seed);
    engine::LogRecorder::clear();
    scene = open<Ph6_RockOnRoad>(Ph6_RockOnRoad::createScene());
    ASSERT_NE(scene, nullptr);
  }
  LayerFinger finger() { return LayerFinger(h(), scene); }
  const Ph6_RockOnRoad::Parts& parts() const { return scene->parts(); }
  const Ph6_RockOnRoad::State& state() const { return scene->state(); }
  void runTo(double t) { h().advance(builtAt + t - h().now()); }
  bool ownTouchesOn() const { return scene->getTouchListener()->isEnabled(); }

  // The front view with the drill at rest, ready to be grabbed.
  void toFrontView() {
    runTo(kTouchOnAt + 0.05);
    finger().tap(kRockAt);
    h().advance(0.5 + 2.4);
  }
  // A move that finds the working point over the rock (each one to a new point).
  void moveOverRock() {
    overRockToo_ = !overRockToo_;
    finger().move(overRockToo_ ? kOverRockToo : kOverRock);
  }
  // One tick: such a move, then a pause past 0.1 s.
  void tick() {
    moveOverRock();
    h().advance(0.15);
  }
  void breakRock() {
    finger().down(kDrillRest);
    for (int n = 0; n < 15; ++n) tick();
    h().advance(0.2);
    finger().up(kOverRock);
  }
  // The rock broken, the pieces at rest (their hop over), the hands shown.
  void toPieces(uint32_t seed = 1) {
    openScene(seed);
    toFrontView();
    breakRock();
    h().advance(1);
  }
  // Piece k picked at its grab box and moved so that the box is centred on `boxAt`; the finger
  // stays down.
  void carry(int k, Vec2 boxAt) {
    finger().down(kPiece[k].boxHome);
    finger().move(boxAt - kPiece[k].boxOffset);
  }
  void place(int k) {
    carry(k, kPiece[k].target);
    finger().up(kPiece[k].target - kPiece[k].boxOffset);
    h().advance(0.6);  // the praise's lock is over
  }

  Ph6_RockOnRoad* scene = nullptr;

 private:
  bool overRockToo_ = false;
};

// ---- the opening ------------------------------------------------------------------------------

TEST_F(RockTest, OpensWithItsPanelAndLayersInItsGlobals) {
  openScene();
  EXPECT_EQ(Which_level, 11);
  EXPECT_EQ(Ph6_SettingObj, scene->panel());
  EXPECT_EQ(Ph6_Partical_Obj, scene->particles());
  EXPECT_EQ(h().screens().back(), "Wyndalore : Ph6_RockOnRoad");
  EXPECT_EQ(scene->panelItem(SettingPanel::kPreviousTag)->getScale(), 0.0f) << "the job's first level";
  EXPECT_EQ(parts().frontView->getScale(), 0.0f);
  EXPECT_FLOAT_EQ(scene->getScaleY(), 0.8f);

  runTo(1.25);
  EXPECT_EQ(scene->truck().container()->getPosition(), Vec2(0, 0)) << "driven in";
  runTo(5.6);
  EXPECT_TRUE(parts().sideFireman->isVisible());
  EXPECT_EQ(parts().sideFireman->getPosition(), Vec2(510, 310)) << "walked up to the rock";
  EXPECT_EQ(timesPlayed("TIME TO REMOVE IT .mp3"), 1);
}

// The scene's own listener is off until 9 s; the panel's items answer from the start.
TEST_F(RockTest, TouchesBeforeNineSecondsDoNothing) {
  openScene();
  runTo(kTouchOnAt - 0.1);
  EXPECT_FALSE(ownTouchesOn());
  EXPECT_TRUE(inputOn()) << "the engine's input stays on";
  finger().tap(kRockAt);
  h().advance(1);
  EXPECT_EQ(parts().rock->getOpacity(), 255);
  EXPECT_EQ(parts().frontView->getScale(), 0.0f);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 0);

  finger().tap(kRockAt);
  EXPECT_EQ(parts().rock->getOpacity(), 254);
  h().advance(0.55);
  EXPECT_EQ(parts().frontView->getScale(), 1.0f);
  EXPECT_FALSE(parts().rock->isVisible());
  finger().tap(kRockAt);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 1) << "a second tap on the rock does nothing";
}

struct PanelItemCase {
  const char* name;
  int tag;
  const char* opens;
  int introductionLevel;  // 0: not checked
};

class RockPanelTest : public RockTest, public testing::WithParamInterface<PanelItemCase> {};

TEST_P(RockPanelTest, ItemsLeadOutWhileTheSceneIsLocked) {
  const PanelItemCase& c = GetParam();
  openScene();
  runTo(2);
  tapNode(h(), scene->panelItem(c.tag));
  ASSERT_GT(runUntilLeft("Ph6_RockOnRoad", 3), 0);
  EXPECT_EQ(h().runningLayerName(), c.opens);
  if (c.introductionLevel) {
    EXPECT_EQ(Introductionlevel, c.introductionLevel);
  }
  h().advance(1.5);  // past the round fade, which keeps the scene to its end
  EXPECT_EQ(Ph6_SettingObj, nullptr) << "the scene's globals go with it";
  EXPECT_EQ(Ph6_Partical_Obj, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Items, RockPanelTest,
                         testing::Values(PanelItemCase{"level", SettingPanel::kLevelTag, "LevelScreen", 0},
                                         PanelItemCase{"next", SettingPanel::kNextTag, "IntroductionScreen", 12}),
                         [](const testing::TestParamInfo<PanelItemCase>& param) {
                           return std::string(param.param.name);
                         });

// ---- drilling -----------------------------------------------------------------------------------

struct TickCase {
  const char* name;
  int framesOver;  // one move a frame with the working point over the rock
  int framesBeside;  // then one a frame beside it
  double liftAfter;  // the finger lifts this long after the last move
  int ticks;
};

class RockTickTest : public RockTest, public testing::WithParamInterface<TickCase> {};

// A tick falls 0.1 s after the last move over the rock, however the moves go on after it.
TEST_P(RockTickTest, FallsATenthAfterTheLastMoveOverTheRock) {
  const TickCase& c = GetParam();
  openScene();
  toFrontView();
  finger().down(kDrillRest);
  ASSERT_EQ(state().drillDragState, Ph6_RockOnRoad::kDragging);
  double lastOver = 0;
  for (int f = 0; f < c.framesOver; ++f) {
    finger().move(f % 2 ? kOverRockToo : kOverRock);
    lastOver = h().now();
  }
  EXPECT_EQ(state().drillCount, 0) << "moves within 0.1 s of each other give no tick";
  double tickAt = -1;
  auto watch = [&] {
    if (tickAt < 0 && state().drillCount > 0) tickAt = h().now();
  };
  for (int f = 0; f < c.framesBeside; ++f) {
    finger().move(kBesideRock + Vec2(static_cast<float>(f % 2), 0));
    watch();
  }
  while (h().now() < lastOver + c.liftAfter - kFrame / 2) {
    h().step();
    watch();
  }
  finger().up(kBesideRock);
  h().advance(1);
  watch();
  EXPECT_EQ(state().drillCount, c.ticks);
  if (c.ticks) {
    EXPECT_NEAR(tickAt, lastOver + 0.1, kFrame + 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Moves, RockTickTest,
                         testing::Values(TickCase{"pause_on_the_rock", 40, 0, 0.3, 1},
                                         TickCase{"leaving_the_rock", 40, 40, 0.3, 1},
                                         TickCase{"lift_inside_the_tenth", 40, 0, 0.05, 0}),
                         [](const testing::TestParamInfo<TickCase>& param) { return std::string(param.param.name); });

TEST_F(RockTest, TheRockBreaksAtTheFifthTenthAndFifteenthTick) {
  // Which parts are broken after each tick (bit k - 1 for part k).
  constexpr unsigned kBrokenAfter[16] = {0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 12, 12, 12, 12, 12, 15};
  openScene();
  toFrontView();
  finger().down(kDrillRest);
  EXPECT_EQ(effectsOf("jackhammer.mp3").size(), 1u);
  for (int n = 1; n <= 15; ++n) {
    SCOPED_TRACE("tick " + std::to_string(n));
    tick();
    ASSERT_EQ(state().drillCount, n);
    for (int k = 1; k <= kPieces; ++k) {
      const bool broken = kBrokenAfter[n] & (1u << (k - 1));
      EXPECT_EQ(parts().rockParts[k]->getOpacity(), broken ? 254 : 255) << "part " << k;
    }
  }
  EXPECT_EQ(parts().rockParts[4]->getPosition(), kPiece[4].rest);
  EXPECT_FLOAT_EQ(parts().rockParts[3]->getRotation(), 120);

  EXPECT_EQ(state().drillDragState, 0) << "the drill lets go by itself";
  EXPECT_EQ(parts().tipLatch->getOpacity(), 0);
  EXPECT_GE(effectsOf("jackhammer.mp3").back().stopTime, 0);
  h().advance(0.1);
  EXPECT_TRUE(state().piecesPhase);
  tick();
  EXPECT_EQ(state().drillCount, 15) << "no tick once the rock is broken";
  finger().up(kOverRock);
  EXPECT_EQ(parts().drillBody->getPosition(), kParked);

  const int switches = timesPlayed("switch on.mp3");
  finger().tap(kDrillRest);
  EXPECT_EQ(state().drillDragState, 0) << "the drill cannot be grabbed again";
  EXPECT_EQ(effectsOf("jackhammer.mp3").size(), 1u);
  EXPECT_EQ(timesPlayed("switch on.mp3"), switches + 1) << "every touch end after the first grab";
}

// A lift between the last tick and the start of the pieces leaves the drill where a release puts
// it; the next touch end parks it.
TEST_F(RockTest, ALiftRightAfterTheLastTickLeavesTheDrillUntilTheNextTouch) {
  openScene();
  toFrontView();
  finger().down(kDrillRest);
  for (int n = 0; n < 14; ++n) tick();
  moveOverRock();
  h().advance(0.1 + kFrame);
  ASSERT_EQ(state().drillCount, 15);
  ASSERT_FALSE(state().piecesPhase);
  finger().up(kOverRock);
  h().advance(0.5);
  EXPECT_TRUE(state().piecesPhase);
  EXPECT_EQ(parts().drillBody->getPosition(), kDrillRest);
  finger().tap({384, 200});
  EXPECT_EQ(parts().drillBody->getPosition(), kParked);
}

// ---- the pieces ---------------------------------------------------------------------------------

enum class DropOn { kOwnTarget, kOtherTarget, kOpenRoad };
struct DropCase {
  int piece;
  DropOn on;
};

class RockDropTest : public RockTest, public testing::WithParamInterface<DropCase> {};

TEST_P(RockDropTest, APieceIsPlacedOnlyOnItsOwnPlace) {
  const DropCase& c = GetParam();
  toPieces();
  const PieceData& piece = kPiece[c.piece];
  const Vec2 boxAt = c.on == DropOn::kOwnTarget     ? piece.target
                     : c.on == DropOn::kOtherTarget ? kPiece[c.piece % kPieces + 1].target
                                                    : Vec2(384, 250);
  engine::Sprite* part = parts().rockParts[c.piece];
  carry(c.piece, boxAt);
  EXPECT_EQ(scene->panel()->isVisible(), c.on == DropOn::kOwnTarget) << "hidden while a piece is carried";
  finger().up(boxAt - piece.boxOffset);
  h().advance(0.6);

  const bool placed = c.on == DropOn::kOwnTarget;
  EXPECT_EQ(parts().targets[c.piece]->isVisible(), placed);
  EXPECT_EQ(state().pickedPiece, 0);
  EXPECT_TRUE(scene->panel()->isVisible());
  if (placed) {
    EXPECT_EQ(part->getOpacity(), 0);
    EXPECT_EQ(part->getPosition(), kParked);
    EXPECT_EQ(parts().grabBoxes[c.piece]->getPosition(), kParked);
    EXPECT_EQ(parts().pieceHands[c.piece]->getOpacity(), 0);
    const auto put = effectsOf("rock pieces put.mp3");
    ASSERT_EQ(put.size(), 1u);
    EXPECT_EQ(put[0].stopTime, put[0].startTime) << "the praise step cuts it at once";
    int warnings = 0;  // piece 2's own warning, started with the put
    for (const auto& warning : effectsOf("DO IT CAREFULLY .mp3")) {
      if (warning.startTime != put[0].startTime) continue;
      ++warnings;
      EXPECT_EQ(warning.stopTime, warning.startTime) << "cut at once too";
    }
    EXPECT_EQ(warnings, c.piece == 2 ? 1 : 0);
  } else {
    EXPECT_EQ(part->getOpacity(), 254);
    EXPECT_EQ(part->getPosition(), piece.rest);
    EXPECT_EQ(part->getLocalZOrder(), piece.restZ);
    EXPECT_EQ(parts().grabBoxes[c.piece]->getPosition(), piece.boxHome);
    EXPECT_TRUE(parts().pieceHands[c.piece]->isVisible());
    EXPECT_EQ(timesPlayed("rock pieces put.mp3"), 0);
    EXPECT_TRUE(logged("Ph6_RockOnRoad", std::to_string(c.piece - 1))) << "the returned piece";
  }
}

std::vector<DropCase> AllDrops() {
  std::vector<DropCase> cases;
  for (int k = 1; k <= kPieces; ++k)
    for (DropOn on : {DropOn::kOwnTarget, DropOn::kOtherTarget, DropOn::kOpenRoad}) cases.push_back({k, on});
  return cases;
}

std::string DropName(const testing::TestParamInfo<DropCase>& param) {
  constexpr const char* kOn[] = {"own_target", "other_target", "open_road"};
  return "piece" + std::to_string(param.param.piece) + "_" + kOn[static_cast<int>(param.param.on)];
}

INSTANTIATE_TEST_SUITE_P(Pieces, RockDropTest, testing::ValuesIn(AllDrops()), DropName);

// After a placement, or from a touch that began on no grab box, moves drag nothing.
TEST_F(RockTest, AMoveWithNoPiecePickedMovesNothing) {
  toPieces();
  auto positions = [this] {
    std::vector<Vec2> at;
    for (int k = 1; k <= kPieces; ++k) at.push_back(parts().rockParts[k]->getPosition());
    for (int k = 1; k <= kPieces; ++k) at.push_back(parts().grabBoxes[k]->getPosition());
    return at;
  };
  carry(1, kPiece[1].target);
  ASSERT_EQ(parts().rockParts[1]->getOpacity(), 0);
  h().advance(0.6);  // the praise's lock is over; the finger is still down
  const auto afterPlacing = positions();
  for (Vec2 p : {Vec2(400, 400), Vec2(300, 450), Vec2(100, 500)}) finger().move(p);
  EXPECT_EQ(positions(), afterPlacing);
  finger().up({100, 500});

  finger().down({700, 800});
  for (Vec2 p : {Vec2(400, 400), Vec2(300, 450), Vec2(100, 500)}) finger().move(p);
  EXPECT_EQ(positions(), afterPlacing);
  EXPECT_EQ(state().pickedPiece, 0);
  finger().up({100, 500});
}

// Praise: a fresh draw modulo 6 picks the line (3 to 5 say nothing); touch comes back 0.5 s
// later in every case.
TEST_F(RockTest, ThePraiseAfterAPlacementAndTheTouchBackHalfASecondLater) {
  for (uint32_t value = 0; value < 6; ++value) {
    SCOPED_TRACE("draw " + std::to_string(value));
    toPieces();
    finger().down(kPiece[3].boxHome);
    std::vector<int> before;
    for (const char* line : kPraise)
      if (line) before.push_back(timesPlayed(line));
    seedNextDraw(6, value);
    finger().move(kPiece[3].target - kPiece[3].boxOffset);
    ASSERT_EQ(parts().rockParts[3]->getOpacity(), 0);
    const double placedAt = h().now();
    for (uint32_t line = 0; line < 3; ++line)
      EXPECT_EQ(timesPlayed(kPraise[line]), before[line] + (line == value ? 1 : 0)) << kPraise[line];
    if (kPraise[value]) {
      EXPECT_EQ(state().praiseId, effectsOf(kPraise[value]).back().id);
    }
    EXPECT_FALSE(ownTouchesOn());
    h().advance(placedAt + 0.5 - kFrame - h().now());
    EXPECT_FALSE(ownTouchesOn());
    h().advance(2 * kFrame);
    EXPECT_TRUE(ownTouchesOn());
    finger().up(kPiece[3].target);
  }
}

// ---- the finale ---------------------------------------------------------------------------------

TEST_F(RockTest, TheFinaleStartsOnceAfterTheFourthPieceAndEndsWithTheAward) {
  toPieces();
  for (int k = 1; k < kPieces; ++k) place(k);
  EXPECT_FALSE(parts().roadsidePieces[0]->isVisible());
  carry(4, kPiece[4].target);
  const double placedAt = h().now();
  finger().up(kPiece[4].target);
  double finaleAt = -1;
  while (h().now() < placedAt + 1) {
    h().step();
    if (parts().roadsidePieces[0]->isVisible()) {
      finaleAt = h().now();
      break;
    }
  }
  ASSERT_GT(finaleAt, 0);
  EXPECT_LE(finaleAt - placedAt, 0.7 + kFrame);
  EXPECT_TRUE(parts().roadsidePieces[1]->isVisible());
  EXPECT_FALSE(state().piecesPhase);
  h().advance(0.35);
  EXPECT_EQ(parts().frontView->getScale(), 0.0f);
  EXPECT_TRUE(parts().frontFireman->isVisible());

  const double truckAt = finaleAt + 3.5;
  h().advance(truckAt + 0.3 - h().now());
  EXPECT_TRUE(parts().sideFireman->isVisible()) << "walking back";
  EXPECT_FLOAT_EQ(parts().sideFireman->getScaleX(), -0.3f);
  EXPECT_EQ(timesPlayed("TIME TO GO FURTHER .mp3"), 1);

  ExpectMissionEnd(h(), *scene, scene->missionEnd(), truckAt, {10, 10000000, 16, 17});
  EXPECT_GT(scene->truck().container()->getPosition().x, 1500) << "driven off";

  h().advance(30);
  EXPECT_EQ(timesPlayed("TIME TO GO FURTHER .mp3"), 1) << "the finale ran once";
  EXPECT_EQ(timesPlayed("medals give sparkle.mp3"), 1);
}

}  // namespace
