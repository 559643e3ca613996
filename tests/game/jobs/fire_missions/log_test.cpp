// Level 12, the log on the road, played with a finger: the locked opening, the cord pulled in two
// moves, the small saw carried to a guide and each cut drawn through its checkpoints, the pieces
// dropped on their own place or anywhere else, and the finale with the award and the pulsing
// next item.
#include <algorithm>
#include <array>
#include <string>
#include <tuple>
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
#include "jobs/fire_missions/Ph5_WoodOnRoad.h"
#include "screens/SettingPanel.h"
#include "state/Globals.h"

namespace {

using engine::Vec2;
using Cut = Ph5_WoodOnRoad::Cut;
constexpr int kPieces = Ph5_WoodOnRoad::kPieces;
constexpr double kFrame = 1.0 / 60;

constexpr double kTouchOnAt = 10;
constexpr Vec2 kLogAt = {684, 346};
constexpr Vec2 kParked = {100000, 100000};
constexpr Vec2 kSawHome = {417, 248};
constexpr Vec2 kBladeHome = {489, 310};

// The finger (the probe's 30 x 30 box is centred on it) over the cord: in its start box only, in
// its end box only, and in both at once.
constexpr Vec2 kCordStart = {440, 330};
constexpr Vec2 kCordEnd = {420, 250};
constexpr Vec2 kCordBoth = {440, 293};

// By cut (left, right): the finger carrying the saw below the guide, then where the blade meets
// the guide's start; the finger (its 60 x 60 box from the finger up and right) at each
// checkpoint alone, one point meeting checkpoints 1 and 2 and one meeting 3 but not 1; where the
// saw and blade are put for the cut.
struct CutPoints {
  Vec2 below, start;
  std::array<Vec2, 3> checkpoint;
  Vec2 firstTwo, thirdOnly;
  Vec2 sawAt, bladeAt;
  int piece;  // the piece that drops
  std::vector<int> shadows;  // and the log shadows that go
};
const CutPoints kCut[2] = {
    {{280, 248},
     {280, 340},
     {{{340, 430}, {320, 395}, {320, 340}}},
     {330, 400},
     {320, 330},
     {267, 301},
     {332, 383},
     3,
     {3}},
    {{378, 248},
     {378, 340},
     {{{440, 440}, {420, 400}, {430, 330}}},
     {430, 415},
     {430, 330},
     {376, 308},
     {441, 389},
     1,
     {1, 2}},
};

// What the pieces do, by piece (1 to 3): the grab zone's centre (where the piece lay in the log),
// the finger that puts the piece on its own target, and where it goes when let go elsewhere.
struct PieceData {
  Vec2 zone;
  Vec2 onTarget;
  Vec2 returnTo;
};
constexpr PieceData kPiece[kPieces + 1] = {
    {},
    {{481, 385}, {43, 307}, {499, 366}},
    {{390, 387}, {756, 290}, {390, 387}},
    {{308, 384}, {51, 418}, {288, 363}},
};

constexpr const char* kPraise[6] = {
    "THAT'S NICE .mp3", "WOW GOOD JOB .mp3", "BE CAREFUL .mp3", nullptr, nullptr, nullptr};

// The saw and its blade vibrate and the hands hop in place: they stand within `hop` of `at`
// (a move that ends mid-hop leaves the hop's offset of that moment).
constexpr float kSawHop = 10, kHandHop = 8;
void ExpectAt(const engine::Node* node, Vec2 at, float hop = 0) {
  const Vec2 p = node->getPosition();
  EXPECT_NEAR(p.x, at.x, 0.01f);
  EXPECT_GE(p.y, at.y - hop - 0.01f);
  EXPECT_LE(p.y, at.y + hop + 0.01f);
}

class LogTest : public GameTest {
 public:
  void openScene(uint32_t seed = 1) {
    engine::seedRandom(seed);
    engine::LogRecorder::clear();
    scene = open<Ph5_WoodOnRoad>(Ph5_WoodOnRoad::createScene());
    ASSERT_NE(scene, nullptr);
  }
  LayerFinger finger() { return LayerFinger(h(), scene); }
  const Ph5_WoodOnRoad::Parts& parts() const { return scene->parts(); }
  const Ph5_WoodOnRoad::State& state() const { return scene->state(); }
  void runTo(double t) { h().advance(builtAt + t - h().now()); }
  bool ownTouchesOn() const { return scene->getTouchListener()->isEnabled(); }

  // The front view with the big saw in.
  void toFrontView() {
    runTo(kTouchOnAt + 0.05);
    finger().tap(kLogAt);
    h().advance(0.5 + 2.3);
  }
  // The cord pulled, the finger lifted, the small saw ready to move.
  void pullCord() {
    finger().down({440, 400});
    finger().move(kCordStart);
    finger().move(kCordEnd);
    finger().up(kCordEnd);
    h().advance(2.1);
  }
  void toSaw(uint32_t seed = 1) {
    openScene(seed);
    toFrontView();
    pullCord();
  }
  // The saw taken from its home and carried to the cut's guide: the cut begins; the finger
  // stays down.
  void beginCut(Cut cut) {
    finger().down(kSawHome);
    finger().move(kCut[cut].below);
    finger().move(kCut[cut].start);
  }
  // The cut drawn through its checkpoints and the finger lifted; its lock over.
  void makeCut(Cut cut) {
    beginCut(cut);
    for (Vec2 p : kCut[cut].checkpoint) finger().move(p);
    finger().up(kCut[cut].checkpoint[2]);
    h().advance(1.5);
  }
  // Both cuts made, the saw gone, the pieces ready.
  void toPieces(uint32_t seed = 1) {
    toSaw(seed);
    makeCut(Ph5_WoodOnRoad::kLeft);
    makeCut(Ph5_WoodOnRoad::kRight);
    h().advance(1.5);
  }
  void place(int k) {
    finger().down(kPiece[k].zone);
    finger().move(kPiece[k].onTarget);
    finger().up(kPiece[k].onTarget);
    h().advance(0.6);  // the praise's lock is over
  }

  Ph5_WoodOnRoad* scene = nullptr;
};

// ---- the opening ------------------------------------------------------------------------------

TEST_F(LogTest, OpensWithItsPanelAndLayersInItsGlobals) {
  openScene();
  EXPECT_EQ(Which_level, 12);
  EXPECT_EQ(which_fireman, 2);
  EXPECT_EQ(Ph5_SettingObj, scene->panel());
  EXPECT_EQ(Partical_Obj, scene->particles());
  EXPECT_EQ(h().screens().back(), "Wyndalore : Ph5_WoodOnRoad");
  EXPECT_EQ(parts().frontView->getScale(), 0.0f);
  EXPECT_FLOAT_EQ(scene->getScaleY(), 0.8f);
  EXPECT_FLOAT_EQ(parts().sideBackground->getScaleY(), 1.26f);
  EXPECT_FLOAT_EQ(parts().frontBackground->getScaleY(), 1.26f);

  runTo(1.25);
  EXPECT_EQ(scene->truck().container()->getPosition(), Vec2(0, 100)) << "driven in";
  runTo(7.1);
  EXPECT_TRUE(parts().sideFireman->isVisible());
  EXPECT_EQ(parts().sideFireman->getPosition(), Vec2(585, 350)) << "walked up to the log";
  EXPECT_EQ(timesPlayed("DRIVE THE VAN CAREFULLY.mp3"), 1);
  EXPECT_EQ(timesPlayed("AW NEED TO REMOVE THE OBSTACLE .mp3"), 1);
  EXPECT_FALSE(scene->getKeyListener()->isEnabled()) << "the back key's switch is cancelled";
}

// The scene's own listener is off until 10 s; the panel's items answer from the start.
TEST_F(LogTest, TouchesBeforeTenSecondsDoNothing) {
  openScene();
  runTo(kTouchOnAt - 0.1);
  EXPECT_FALSE(ownTouchesOn());
  EXPECT_TRUE(inputOn()) << "the engine's input stays on";
  finger().tap(kLogAt);
  h().advance(1);
  EXPECT_EQ(parts().log->getOpacity(), 255);
  EXPECT_EQ(parts().frontView->getScale(), 0.0f);

  finger().tap(kLogAt);
  EXPECT_EQ(parts().log->getOpacity(), 254);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 1);
  h().advance(0.55);
  EXPECT_EQ(parts().frontView->getScale(), 1.0f);
  EXPECT_TRUE(state().pullArmed);
  finger().tap(kLogAt);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 1) << "a second tap on the log does nothing";
}

struct PanelItemCase {
  const char* name;
  int tag;
  const char* opens;
  int introductionLevel;  // 0: not checked
};

class LogPanelTest : public LogTest, public testing::WithParamInterface<PanelItemCase> {};

TEST_P(LogPanelTest, ItemsLeadOutWhileTheSceneIsLocked) {
  const PanelItemCase& c = GetParam();
  openScene();
  runTo(2);
  tapNode(h(), scene->panelItem(c.tag));
  ASSERT_GT(runUntilLeft("Ph5_WoodOnRoad", 3), 0);
  EXPECT_EQ(h().runningLayerName(), c.opens);
  if (c.introductionLevel) {
    EXPECT_EQ(Introductionlevel, c.introductionLevel);
  }
  h().advance(1.5);  // past the round fade, which keeps the scene to its end
  EXPECT_EQ(Ph5_SettingObj, nullptr) << "the scene's globals go with it";
  EXPECT_EQ(Partical_Obj, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Items, LogPanelTest,
                         testing::Values(PanelItemCase{"level", SettingPanel::kLevelTag, "LevelScreen", 0},
                                         PanelItemCase{"previous", SettingPanel::kPreviousTag, "Ph6_RockOnRoad", 0},
                                         PanelItemCase{"next", SettingPanel::kNextTag, "IntroductionScreen", 13}),
                         [](const testing::TestParamInfo<PanelItemCase>& param) {
                           return std::string(param.param.name);
                         });

// ---- the cord -----------------------------------------------------------------------------------

struct PullCase {
  const char* name;
  std::vector<Vec2> moves;  // one event each
  int stage;
};

class LogPullTest : public LogTest, public testing::WithParamInterface<PullCase> {};

// The start box, then the end box in a later move: one move reaching both only starts the pull.
TEST_P(LogPullTest, TheCordIsPulledByTheStartThenTheEndInALaterMove) {
  const PullCase& c = GetParam();
  openScene();
  toFrontView();
  finger().down({440, 400});
  for (Vec2 p : c.moves) finger().move(p);
  EXPECT_EQ(state().pullStage, c.stage);
  const bool pulled = c.stage == Ph5_WoodOnRoad::kPulled;
  EXPECT_EQ(state().pullArmed, !pulled);
  const auto idle = effectsOf("Chainsaw idle.mp3");
  ASSERT_EQ(idle.size(), pulled ? 1u : 0u);
  if (pulled) {
    EXPECT_TRUE(idle[0].loop);
    EXPECT_EQ(state().sawIdleSoundId, idle[0].id);
    EXPECT_EQ(state().sawHeld, 1);
    EXPECT_FALSE(ownTouchesOn());
    h().advance(0.7);
    EXPECT_EQ(parts().bigSaw->getScale(), 0.0f);
    EXPECT_TRUE(parts().smallSaw->isVisible());
    ExpectAt(parts().smallSaw, kSawHome, kSawHop);
    h().advance(1.35);
    EXPECT_TRUE(ownTouchesOn());
    EXPECT_TRUE(state().sawMovable);
  }
  finger().up(c.moves.back());
}

INSTANTIATE_TEST_SUITE_P(Moves, LogPullTest,
                         testing::Values(PullCase{"start_then_end", {kCordStart, kCordEnd}, Ph5_WoodOnRoad::kPulled},
                                         PullCase{"end_only", {kCordEnd, kCordEnd + Vec2(5, 0)}, 0},
                                         PullCase{
                                             "end_before_start", {kCordEnd, kCordStart}, Ph5_WoodOnRoad::kPullStarted},
                                         PullCase{"both_in_one_move", {kCordBoth}, Ph5_WoodOnRoad::kPullStarted},
                                         PullCase{"both_then_end", {kCordBoth, kCordEnd}, Ph5_WoodOnRoad::kPulled}),
                         [](const testing::TestParamInfo<PullCase>& param) { return std::string(param.param.name); });

// ---- the saw ------------------------------------------------------------------------------------

// The pull leaves the saw held: once it may move, it follows the first drag, wherever it began.
TEST_F(LogTest, TheFirstDragAfterThePullMovesTheSawUntouched) {
  toSaw();
  finger().down({650, 650});
  finger().move({600, 600});
  ExpectAt(parts().smallSaw, {600, 600}, kSawHop);
  ExpectAt(parts().smallBlade, {675, 665}, kSawHop);
  EXPECT_FALSE(scene->panel()->isVisible()) << "hidden while the saw is carried";
  EXPECT_TRUE(parts().guides[0]->isVisible());
  EXPECT_TRUE(parts().guides[1]->isVisible());
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 1) << "only the log's tap";
}

TEST_F(LogTest, ALiftWhileCarryingSendsTheSawHome) {
  toSaw();
  finger().down(kSawHome);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 2);
  finger().move({600, 600});
  finger().up({600, 600});
  EXPECT_TRUE(scene->panel()->isVisible());
  EXPECT_FALSE(parts().guides[0]->isVisible());
  EXPECT_FALSE(parts().guides[1]->isVisible());
  EXPECT_EQ(state().sawHeld, 0);
  EXPECT_EQ(parts().smallSaw->getLocalZOrder(), 8);
  EXPECT_EQ(parts().smallBlade->getLocalZOrder(), 9);
  h().advance(0.2 - kFrame);
  EXPECT_FALSE(parts().sawHand->isVisible());
  h().advance(2 * kFrame);
  EXPECT_TRUE(parts().sawHand->isVisible());
  ExpectAt(parts().smallSaw, kSawHome, kSawHop);
  ExpectAt(parts().smallBlade, kBladeHome, kSawHop);

  finger().move({600, 600});  // no finger on it now
  ExpectAt(parts().smallSaw, kSawHome, kSawHop);
}

// While a cut is drawn the saw stays put; a guide once cut cannot be chosen again.
TEST_F(LogTest, TheSawStaysWhileACutIsDrawnAndACutGuideIsNotChosenAgain) {
  toSaw();
  beginCut(Ph5_WoodOnRoad::kLeft);
  ASSERT_EQ(state().cutActive[Ph5_WoodOnRoad::kLeft], 1);
  ExpectAt(parts().smallSaw, kCut[0].sawAt, kSawHop);
  ExpectAt(parts().smallBlade, kCut[0].bladeAt, kSawHop);
  EXPECT_EQ(parts().guides[0]->getOpacity(), 0);
  EXPECT_FALSE(parts().guides[1]->isVisible());
  EXPECT_TRUE(parts().cutHands[0]->isVisible());
  finger().move({600, 600});
  ExpectAt(parts().smallSaw, kCut[0].sawAt, kSawHop);  // it does not follow
  for (Vec2 p : kCut[0].checkpoint) finger().move(p);
  finger().up(kCut[0].checkpoint[2]);
  h().advance(1.5);
  ASSERT_EQ(state().cutCount, 1);

  beginCut(Ph5_WoodOnRoad::kLeft);  // over the left guide again
  EXPECT_EQ(state().cutActive[Ph5_WoodOnRoad::kLeft], 0);
  EXPECT_EQ(state().sawHeld, 1) << "still carried";
  ExpectAt(parts().smallSaw, kCut[0].start, kSawHop);
  finger().move(kCut[1].below);
  finger().move(kCut[1].start);
  EXPECT_EQ(state().cutActive[Ph5_WoodOnRoad::kRight], 1) << "the other guide still is";
  finger().up(kCut[1].start);
}

// ---- the cuts -----------------------------------------------------------------------------------

struct CheckpointCase {
  const char* name;
  std::vector<int> moves;  // checkpoint 1 to 3; 12: checkpoints 1 and 2 at once; 30: 3 but not 1;
                           // 0: off the line
  int step;  // the cut's step after them (100: done)
};

class LogCheckpointTest : public LogTest, public testing::WithParamInterface<std::tuple<Cut, CheckpointCase>> {};

TEST_P(LogCheckpointTest, CheckpointsCountInOrderOnePerMove) {
  const auto& [cut, c] = GetParam();
  toSaw();
  beginCut(cut);
  const CutPoints& points = kCut[cut];
  for (int m : c.moves)
    finger().move(m == 12   ? points.firstTwo
                  : m == 30 ? points.thirdOnly
                  : m == 0  ? Vec2(650, 700)
                            : points.checkpoint[static_cast<std::size_t>(m - 1)]);
  EXPECT_EQ(state().cutStep[cut], c.step);
  EXPECT_EQ(state().cutCount, c.step == Ph5_WoodOnRoad::kCutDone ? 1 : 0);
  EXPECT_EQ(state().cutActive[cut], c.step == Ph5_WoodOnRoad::kCutDone ? 0 : 1);
  finger().up({650, 700});
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, LogCheckpointTest,
    testing::Combine(
        testing::Values(Ph5_WoodOnRoad::kLeft, Ph5_WoodOnRoad::kRight),
        testing::Values(CheckpointCase{"in_order", {1, 2, 3}, Ph5_WoodOnRoad::kCutDone},
                        CheckpointCase{"third_before_first", {30, 30}, 0}, CheckpointCase{"two_at_once", {12}, 1},
                        CheckpointCase{"two_at_once_then_on", {12, 2, 3}, Ph5_WoodOnRoad::kCutDone},
                        CheckpointCase{"off_the_line_between", {1, 0, 0, 2, 0, 3}, Ph5_WoodOnRoad::kCutDone},
                        CheckpointCase{"off_the_line_keeps_progress", {1, 2, 0, 0}, 2})),
    [](const testing::TestParamInfo<std::tuple<Cut, CheckpointCase>>& param) {
      return std::string(std::get<0>(param.param) == Ph5_WoodOnRoad::kLeft ? "left_" : "right_") +
             std::get<1>(param.param).name;
    });

class LogCutOrderTest : public LogTest, public testing::WithParamInterface<Cut> {};

// Either cut first: each drops its piece and takes its shadows; after the second the saw goes.
TEST_P(LogCutOrderTest, EachCutDropsItsPieceAndTheSecondSendsTheSawAway) {
  const Cut first = GetParam();
  const Cut second = first == Ph5_WoodOnRoad::kLeft ? Ph5_WoodOnRoad::kRight : Ph5_WoodOnRoad::kLeft;
  toSaw();
  double cutAt = 0;
  for (Cut cut : {first, second}) {
    SCOPED_TRACE(cut == Ph5_WoodOnRoad::kLeft ? "left" : "right");
    const CutPoints& points = kCut[cut];
    const Vec2 pieceAt = parts().pieces[points.piece]->getPosition();
    beginCut(cut);
    for (Vec2 p : points.checkpoint) finger().move(p);
    cutAt = h().now();
    EXPECT_EQ(state().lastCut, cut == Ph5_WoodOnRoad::kLeft ? 2 : 0);
    EXPECT_EQ(scene->panel()->isVisible(), cut == Ph5_WoodOnRoad::kRight);
    EXPECT_FALSE(ownTouchesOn());
    finger().up(points.checkpoint[2]);
    // The praise 0.4 s after the cut switches touch back on 0.5 s later.
    h().advance(cutAt + 0.9 - kFrame - h().now());
    EXPECT_FALSE(ownTouchesOn());
    h().advance(2 * kFrame);
    EXPECT_TRUE(ownTouchesOn());
    h().advance(cutAt + 1.6 - h().now());
    ExpectAt(parts().pieces[points.piece], pieceAt + (cut == Ph5_WoodOnRoad::kLeft ? Vec2(-20, -20) : Vec2(20, -20)));
    for (int k = 1; k <= kPieces; ++k) {
      const bool gone = std::count(points.shadows.begin(), points.shadows.end(), k) > 0;
      if (gone) {
        EXPECT_EQ(parts().logShadows[k]->getScale(), 0.0f) << "shadow " << k;
      }
    }
    if (cut == first) {
      ExpectAt(parts().smallSaw, kSawHome, kSawHop);  // back for the other cut
    }
  }
  for (int k = 1; k <= kPieces; ++k) EXPECT_EQ(parts().logShadows[k]->getScale(), 0.0f) << "shadow " << k;
  EXPECT_TRUE(state().piecesPhase);
  const auto idle = effectsOf("Chainsaw idle.mp3");
  ASSERT_EQ(idle.size(), 1u);
  EXPECT_NEAR(idle[0].stopTime, cutAt + 1.5, kFrame + 1e-6);
  h().advance(cutAt + 2 - kFrame - h().now());
  EXPECT_EQ(timesPlayed("REMOVE THE PIECES.mp3"), 0);
  h().advance(2 * kFrame);
  EXPECT_EQ(timesPlayed("REMOVE THE PIECES.mp3"), 1);
  h().advance(1);
  EXPECT_EQ(parts().smallSaw->getPosition(), Vec2(5000, 500)) << "the saw has gone";
  EXPECT_EQ(parts().smallBlade->getPosition(), Vec2(5000, 500));
  for (int k = 1; k <= kPieces; ++k) EXPECT_TRUE(parts().pieceHands[k]->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Orders, LogCutOrderTest, testing::Values(Ph5_WoodOnRoad::kLeft, Ph5_WoodOnRoad::kRight),
                         [](const testing::TestParamInfo<Cut>& param) {
                           return std::string(param.param == Ph5_WoodOnRoad::kLeft ? "left_first" : "right_first");
                         });

// ---- the pieces ---------------------------------------------------------------------------------

// The zones overlap: a touch in zones 1 and 2 takes piece 1.
TEST_F(LogTest, ATouchInTwoZonesPicksTheLowerPiece) {
  toPieces();
  finger().down({430, 385});
  EXPECT_EQ(state().pickedPiece, 1);
  EXPECT_FALSE(parts().pieceHands[1]->isVisible());
  finger().move({384, 250});
  ExpectAt(parts().pieces[1], {384, 330});
  ExpectAt(parts().pieces[2], {390, 387});
  finger().up({384, 250});
}

enum class DropOn { kOwnTarget, kOtherTarget, kOpenRoad };
struct DropCase {
  int piece;
  DropOn on;
};

class LogDropTest : public LogTest, public testing::WithParamInterface<DropCase> {};

TEST_P(LogDropTest, APieceIsPlacedOnlyOnItsOwnPlace) {
  const DropCase& c = GetParam();
  toPieces();
  const PieceData& piece = kPiece[c.piece];
  const Vec2 fingerAt = c.on == DropOn::kOwnTarget     ? piece.onTarget
                        : c.on == DropOn::kOtherTarget ? kPiece[c.piece % kPieces + 1].onTarget
                                                       : Vec2(384, 200);
  engine::Sprite* part = parts().pieces[c.piece];
  finger().down(piece.zone);
  finger().move(fingerAt);
  const bool placed = c.on == DropOn::kOwnTarget;
  EXPECT_EQ(scene->panel()->isVisible(), placed) << "hidden while a piece is carried";
  EXPECT_EQ(part->getOpacity(), placed ? 0 : 255);
  EXPECT_EQ(parts().targets[c.piece]->isVisible(), placed);
  EXPECT_EQ(timesPlayed("wood pieces put.mp3"), placed ? 1 : 0);
  if (placed) {
    EXPECT_EQ(state().pickedPiece, c.piece) << "kept after the placement";
    EXPECT_EQ(parts().grabZones[c.piece]->getPosition(), kParked);
    if (c.piece == 1) {
      EXPECT_EQ(parts().pieceHands[1]->getOpacity(), 0);
    } else {
      ExpectAt(parts().pieceHands[c.piece], kParked, kHandHop);
    }
    h().advance(0.6);
    finger().move(piece.onTarget + Vec2(3, 0));  // on its target again: no second placement
    EXPECT_EQ(timesPlayed("wood pieces put.mp3"), 1);
  }
  finger().up(fingerAt);
  EXPECT_EQ(state().pickedPiece, 0);
  EXPECT_TRUE(scene->panel()->isVisible());
  if (!placed) {
    ExpectAt(part, piece.returnTo);
    EXPECT_TRUE(parts().pieceHands[c.piece]->isVisible());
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

INSTANTIATE_TEST_SUITE_P(Pieces, LogDropTest, testing::ValuesIn(AllDrops()), DropName);

// Praise: a fresh draw modulo 6 picks the line (3 to 5 say nothing); touch comes back 0.5 s
// later in every case.
TEST_F(LogTest, ThePraiseAfterAPlacementAndTheTouchBackHalfASecondLater) {
  for (uint32_t value = 0; value < 6; ++value) {
    SCOPED_TRACE("draw " + std::to_string(value));
    toPieces();
    finger().down(kPiece[2].zone);
    std::vector<int> before;
    for (const char* line : kPraise)
      if (line) before.push_back(timesPlayed(line));
    for (uint32_t seed = 1;; ++seed) {
      engine::seedRandom(seed);
      if (engine::random32() % 6 != value) continue;
      engine::seedRandom(seed);
      break;
    }
    finger().move(kPiece[2].onTarget);
    ASSERT_EQ(parts().pieces[2]->getOpacity(), 0);
    const double placedAt = h().now();
    for (uint32_t line = 0; line < 3; ++line)
      EXPECT_EQ(timesPlayed(kPraise[line]), before[line] + (line == value ? 1 : 0)) << kPraise[line];
    if (kPraise[value]) {
      EXPECT_EQ(state().praiseSoundId, effectsOf(kPraise[value]).back().id);
    }
    const auto put = effectsOf("wood pieces put.mp3");
    ASSERT_FALSE(put.empty());
    EXPECT_LT(put.back().stopTime, 0) << "the praise leaves the put playing";
    EXPECT_FALSE(ownTouchesOn());
    h().advance(placedAt + 0.5 - kFrame - h().now());
    EXPECT_FALSE(ownTouchesOn());
    h().advance(2 * kFrame);
    EXPECT_TRUE(ownTouchesOn());
    finger().up(kPiece[2].onTarget);
  }
}

// ---- the finale ---------------------------------------------------------------------------------

TEST_F(LogTest, TheFinaleStartsOnceAfterTheThirdPieceAndEndsWithTheAward) {
  toPieces();
  place(1);
  place(2);
  EXPECT_FALSE(parts().sidePieces[0]->isVisible());
  finger().down(kPiece[3].zone);
  finger().move(kPiece[3].onTarget);
  const double placedAt = h().now();
  finger().up(kPiece[3].onTarget);
  double finaleAt = -1;
  while (h().now() < placedAt + 1) {
    h().step();
    if (parts().sidePieces[0]->isVisible()) {
      finaleAt = h().now();
      break;
    }
  }
  ASSERT_GT(finaleAt, 0);
  EXPECT_LE(finaleAt - placedAt, 0.5 + kFrame);
  EXPECT_TRUE(parts().sidePieces[1]->isVisible());
  EXPECT_FALSE(state().piecesPhase);
  h().advance(0.35);
  EXPECT_EQ(parts().frontView->getScale(), 0.0f);
  EXPECT_TRUE(parts().frontFireman->isVisible());

  const double truckAt = finaleAt + 3.5;
  h().advance(truckAt + 0.5 - h().now());
  EXPECT_TRUE(parts().sideFireman->isVisible()) << "walking back";
  EXPECT_FLOAT_EQ(parts().sideFireman->getScaleX(), -0.3f);
  EXPECT_EQ(timesPlayed("TIME TO GO AHEAD .mp3"), 1);

  ExpectMissionEnd(h(), *scene, scene->missionEnd(), truckAt, {10, 10000, 16, 16});
  EXPECT_GT(scene->truck().container()->getPosition().x, 1500) << "driven off";

  h().advance(30);
  EXPECT_EQ(timesPlayed("TIME TO GO AHEAD .mp3"), 1) << "the finale ran once";
  EXPECT_EQ(timesPlayed("medals give sparkle.mp3"), 1);
}

}  // namespace
