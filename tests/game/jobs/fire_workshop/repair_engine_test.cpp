// Level 15's truck repair, its engine view: opened at the bonnet once the headlight works, and
// played with a finger on the scene layer's own points, each step from where the one before left
// the view, up to the finale.
#include "jobs/fire_workshop/RepairEngineView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TruckRepairFixture.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/testing/Harness.h"
#include "helpers/GameFixture.h"
#include "jobs/fire_missions/Achiment_screen.h"
#include "jobs/fire_missions/MissionEnd.h"
#include "jobs/fire_workshop/Ph10_TruckRepairing.h"
#include "jobs/fire_workshop/RepairBulbView.h"
#include "screens/SettingPanel.h"
#include "state/Globals.h"

namespace {

using engine::Vec2;
using View = RepairEngineView;

// One step of the harness. Waits written with it put a check a frame or two before and after a
// moment, which pins the moment down.
constexpr double kFrame = 1.0 / 60;
// Where a tool stands while it is out of use; the tests compare positions with it exactly.
constexpr Vec2 kParked{100000, 100000};

// For positions that the test itself computes by adding an offset to the finger's point, where
// float rounding may differ.
bool near(Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f; }

// Where the steps touch, in the scene layer's space (the bar's row 3 x 44 higher).
constexpr Vec2 kBonnet{121, 516};
constexpr Vec2 kXrayIcon{121, 988}, kEngineTowelIcon{229, 987}, kSprayIcon{324, 988}, kDirtSprayIcon{438, 990},
    kEngineBrushIcon{534, 991}, kWaterIcon{641, 988};
// The probe's lower left corner is at (100, 275) from here, so its 60 x 45 box covers x 100 to 160
// and y 275 to 320, inside the injury's box.
constexpr Vec2 kOnInjury{200, 300};  // the scanner's probe meets the injury
// The middle of the injury's box: (93 + 213) / 2 = 153 and (244 + 364) / 2 = 304.
constexpr Vec2 kInjury{153, 304};
// The x-ray wires' ends (blue, green, red), the first and the other.
constexpr Vec2 kWireEnds[View::kWires][2] = {
    {{309, 728}, {508, 666}}, {{252, 527}, {428, 631}}, {{322, 512}, {425, 418}}};
// The held towel (0, 50) and brush (-20, 70) meet one rub square each from these points.
constexpr Vec2 kTowelOver[3] = {{241, 300}, {382, 280}, {386, 170}};
constexpr Vec2 kBrushOver[2] = {{390, 300}, {556, 450}};
// The sprays held 50 above the finger: on the rings of the cracks and of the dirt.
constexpr Vec2 kCrackRings[2] = {{576, 372}, {345, 417}};
constexpr Vec2 kDirtRings[3] = {{208, 519}, {549, 478}, {288, 253}};
// Where a spray stands after each target.
constexpr Vec2 kCrackSprayAt[2] = {{470, 337}, {280, 363}};
constexpr Vec2 kDirtSprayAt[3] = {{134, 460}, {436, 394}, {175, 146}};
constexpr Vec2 kCapOn{237, 133}, kCapAside{459, 74};  // 2 x 44 lower than the written places
// With the finger at (241, 30) the cap is at (241, 130), a few points from (236, 133), where it
// settles once it is back.
constexpr Vec2 kCapToTank{455, 69}, kCapBackHome{241, 30};  // the cap carried 100 above the finger
constexpr Vec2 kOnFiller{355, 169};

// A case's name in the test's name.
struct ByName {
  // Works for a case struct that has a `name`. gtest accepts letters, digits and underscores there
  // and needs each name once per suite, hence names such as "OnTheInjury".
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& param) const {
    return param.param.name;
  }
};

// The step helpers form a chain, from OpenView through the panel, towel, sprays and brush to the
// cap and the water, and contain no checks of their own. One called out of turn finds its tool not
// ready and shows up only in a later expectation.
class TruckRepairEngineTest : public TruckRepairTest {
 protected:
  View& view() const { return scene->engineView(); }
  const View::Parts& parts() const { return view().parts(); }
  // Kept in the scene's state, not the view's; 0 means that no tool is held.
  int pickedTool() const { return scene->state().pickedTool; }
  // One drag: down at `from`, a move a frame through each point, up at the last.
  void drag(Vec2 from, std::initializer_list<Vec2> via) {
    down(from);
    // With no points in `via` the finger is lifted where it went down.
    Vec2 last = from;
    for (Vec2 p : via) {
      move(p);
      last = p;
    }
    up(last);
  }

  // What the outside steps leave: every tool of the truck's bar greyed (the pump fitted), and the
  // headlight working, so the bonnet opens the view.
  void OutsideDone() {
    // Writes the end state of the outside steps straight into the scene, so that the engine tests
    // need not play them.
    Ph10_TruckRepairing::Parts& stage = scene->stage();
    for (engine::Sprite* icon : {stage.towelIcon, stage.insideToolIcon, stage.brushIcon, stage.scratchToolIcon})
      icon->setOpacity(150);
    // The pump's icon ends at 149, unlike the 150 of the four above.
    stage.pumpIcon->setOpacity(149);
    // The flag that lets the bonnet act; the tap that opens the view clears it again.
    scene->play().bonnetReady = true;
  }

  // ---- the steps, each from where the one before left the view ---------------------------------
  void OpenView() {
    OutsideDone();
    tap(kBonnet);
    openedAt = h().now();
    // The bonnet test has the stages: the view in place at 1 s, the panel back at 2.5 s, the hand
    // at the x-ray icon from 3 s.
    wait(3);  // the iris open again, the bar down
  }
  // The first point is clear of the injury (the probe's box starts at y 475, the injury's ends at
  // 364), so the scanner is in hand before it meets anything.
  void Scan() { drag(kXrayIcon, {{160, 500}, kOnInjury}); }
  void OpenPanel() {
    tap(kInjury);
    wait(0.6);
  }
  // 1 - firstEnd is the wire's other end, so a wire can be joined from either side. One move from
  // end to end is enough.
  void Join(int wire, int firstEnd = 0) { drag(kWireEnds[wire][firstEnd], {kWireEnds[wire][1 - firstEnd]}); }
  void XrayDone() {
    OpenView();
    Scan();
    OpenPanel();
    for (int w = 0; w < View::kWires; ++w) Join(w);
    wait(0.8);  // the panel gone, the hand at the towel
  }
  void Towel() {
    down(kEngineTowelIcon);
    // A spot is clean at its 51st hit. The three are rubbed in one touch, since the towel stays in
    // hand from spot to spot; the third puts it away before the finger lifts.
    for (Vec2 p : kTowelOver) rubAt(p, 51);
    up(kTowelOver[2]);
  }
  // Each target: the spray taken (from its icon, then where it stands) and moved onto the ring.
  void Spray(Vec2 icon, std::span<const Vec2> rings, std::span<const Vec2> standsAt) {
    for (std::size_t i = 0; i < rings.size(); ++i) {
      // A sprayed target takes the spray out of the hand, so each target needs a new drag. For the
      // cracks: from the icon to (576, 372), then from (470, 337), where the spray was left, to
      // (345, 417).
      drag(i == 0 ? icon : standsAt[i - 1], {rings[i]});
      wait(0.2);
    }
  }
  void Sprays() {
    Spray(kSprayIcon, kCrackRings, kCrackSprayAt);
    // After its last target the spray still has to be parked and its icon shown again; 1.6 s
    // covers both.
    wait(1.6);
    Spray(kDirtSprayIcon, kDirtRings, kDirtSprayAt);
    wait(1.6);
  }
  void Brush() {
    down(kEngineBrushIcon);
    for (Vec2 p : kBrushOver) rubAt(p, 51);
    up(kBrushOver[1]);
  }
  void CapOff() { drag(kCapOn, {kCapToTank}); }
  void Water() {
    drag(kWaterIcon, {{500, 500}, kOnFiller});
    // The pouring lasts 6 s from the move onto the filler, so the gauge is full when this returns.
    wait(6.1);
  }
  void CapBack() {
    drag(kCapAside, {kCapBackHome});
    // Read after the release, a frame later than the move that put the cap back; the finale test
    // takes that frame off again.
    capBackAt = h().now();
  }
  // Stops with the cap still on and ready to be taken, which is where the cap and water tests
  // begin.
  void ToTheCap() {
    XrayDone();
    Towel();
    Sprays();
    Brush();
  }

  double openedAt = 0, capBackAt = 0;
};

// ---- the bonnet ------------------------------------------------------------------------------------

TEST_F(TruckRepairEngineTest, TheBonnetOpensTheViewBehindTheIrisOnlyOnceTheHeadlightWorks) {
  tap(kBonnet);
  wait(1.5);
  // (0, 1780) is where the view rests while closed; open, it is at (0, 0).
  EXPECT_EQ(parts().engineLayer->getPosition(), Vec2(0, 1780)) << "the headlight is not done";
  EXPECT_FALSE(popupopen);

  OutsideDone();
  // A press without its release, so that what the tap changes at once is read before the finger
  // lifts.
  down(kBonnet);  // the tap, and a frame
  EXPECT_TRUE(popupopen);
  EXPECT_EQ(timesPlayed("truck bonnet open.mp3"), 1);
  // Opacities near 255 mark how far a step has got. For the bar's icons 255 is ready, 254 is taken
  // and 150 is done, so the exact values matter.
  EXPECT_EQ(scene->parts().bonnetTarget->getOpacity(), 254);
  EXPECT_FALSE(scene->state().bonnetReady);
  EXPECT_FALSE(scene->panel()->isVisible());
  EXPECT_EQ(parts().xrayIcon->getOpacity(), 255);
  up(kBonnet);
  // Press and release took a frame each, so this ends one frame before 1 s. The waits below go on
  // from there: one frame after 1 s, then one before and one after 2.5 s.
  wait(1 - 3 * kFrame);
  EXPECT_EQ(parts().engineLayer->getPosition(), Vec2(0, 1780)) << "not before the iris is closed";
  wait(2 * kFrame);
  EXPECT_EQ(parts().engineLayer->getPosition(), Vec2(0, 0));
  // The iris is closed at scale 1 and open at 17.
  EXPECT_NEAR(scene->parts().iris->getScaleX(), 1, 0.05f);
  wait(1.5 - 2 * kFrame);
  EXPECT_FALSE(scene->panel()->isVisible());
  wait(2 * kFrame);
  EXPECT_TRUE(scene->panel()->isVisible()) << "back 2.5 s after the tap, its items still deaf";
  wait(0.5);
  EXPECT_NEAR(scene->parts().iris->getScaleX(), 17, 0.01f);
  EXPECT_EQ(parts().engineToolBar->getPosition(), Vec2(0, 0));
  EXPECT_TRUE(scene->parts().hands.tool->isVisible()) << "at the x-ray icon from 3 s";

  tap(kBonnet);
  EXPECT_EQ(timesPlayed("truck bonnet open.mp3"), 1) << "it opens once";
}

// ---- the x-ray scanner -----------------------------------------------------------------------------

// The probe is a 60 x 45 box 100 left of and 25 below the finger; the injury's box is
// (93..213, 244..364), so the probe meets it from a finger at (133..313, 224..389). Each point,
// a pixel inside or outside, is the first move of the scanner taken from its icon.
struct ProbeCase {
  Vec2 finger;
  bool meets;
};
class EngineProbeTest : public TruckRepairEngineTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(EngineProbeTest, TheInjuryLightsOnlyUnderTheProbeAndTheFirstMeetingEndsTheScan) {
  const ProbeCase c = GetParam();
  OpenView();
  down(kXrayIcon);
  EXPECT_EQ(pickedTool(), View::kScanner);
  move(c.finger);
  EXPECT_EQ(parts().xrayInjury->isVisible(), c.meets);
  // The injury's own marks: 255 not found, 254 found, 253 with the wire panel open, 252 once the
  // wires are joined.
  EXPECT_EQ(parts().xrayInjury->getOpacity(), c.meets ? 254 : 255);
  EXPECT_EQ(parts().scannerLight->imageName(),
            c.meets ? "ph10_Engineview_scanner_on-Green.png" : "ph10_Engineview_scanner_Lightoff.png");
  EXPECT_EQ(pickedTool(), c.meets ? 0 : View::kScanner);
  EXPECT_EQ(parts().xrayIcon->getOpacity(), c.meets ? 150 : 255);
  EXPECT_EQ(timesPlayed("scanning.mp3"), 1) << "one scan sound, lit or not";
  if (c.meets) {
    // On the first meeting the scanner leaves the finger for a fixed place, whichever edge was
    // touched; later moves no longer carry it.
    EXPECT_EQ(parts().scanner->getPosition(), Vec2(167, 279));
    move({600, 600});
    EXPECT_EQ(parts().scanner->getPosition(), Vec2(167, 279)) << "the scan is over";
    EXPECT_TRUE(parts().xrayInjury->isVisible());
  } else {
    // The scanner is drawn 70 left of the finger, an offset of its own, apart from that of the
    // probe's box.
    EXPECT_TRUE(near(parts().scanner->getPosition(), c.finger + Vec2(-70, 0)));
    move(kOnInjury);
    EXPECT_EQ(parts().xrayInjury->getOpacity(), 254) << "then lit where the probe meets it";
  }
  up(kOnInjury);
}

// For a finger at x 132 the box ends at 132 - 100 + 60 = 92, one short of 93; at 134 it ends at 94
// and meets. At x 314 it starts at 214, past 213. Upwards, y 223 puts its top at 223 - 25 + 45 =
// 243, under 244, and y 390 puts its bottom at 365, over 364.
INSTANTIATE_TEST_SUITE_P(Edges, EngineProbeTest,
                         ::testing::Values(ProbeCase{{132, 300}, false}, ProbeCase{{134, 300}, true},
                                           ProbeCase{{312, 300}, true}, ProbeCase{{314, 300}, false},
                                           ProbeCase{{200, 223}, false}, ProbeCase{{200, 225}, true},
                                           ProbeCase{{200, 388}, true}, ProbeCase{{200, 390}, false}));

TEST_F(TruckRepairEngineTest, TheInjuryGoesDarkAgainWhenTheProbeLeavesBeforeMeetingIt) {
  OpenView();
  down(kXrayIcon);
  // The last point comes closest: from x 320 the probe's box starts at 220, 7 past the injury's
  // right edge.
  for (Vec2 p : {Vec2(600, 600), Vec2(400, 300), Vec2(320, 300)}) {
    move(p);
    EXPECT_FALSE(parts().xrayInjury->isVisible()) << p.x;
    EXPECT_EQ(parts().xrayInjury->getOpacity(), 255);
  }
  // Just over the 0.83 s interval, so by the next move one more scan sound is due, and no third.
  wait(0.9);
  move({330, 300});
  EXPECT_EQ(timesPlayed("scanning.mp3"), 2) << "the scan sound again after 0.83 s of moving";
  up({330, 300});
}

// Released before the injury is found the scanner goes back to its icon; after, it stays.
struct ScannerRelease {
  const char* name;
  Vec2 lastMove;
  bool found;
};
class EngineScannerReleaseTest : public TruckRepairEngineTest, public ::testing::WithParamInterface<ScannerRelease> {};

TEST_P(EngineScannerReleaseTest, TheScannerReleased) {
  const ScannerRelease c = GetParam();
  OpenView();
  drag(kXrayIcon, {c.lastMove});
  EXPECT_EQ(pickedTool(), 0);
  EXPECT_EQ(parts().xrayInjury->getOpacity(), c.found ? 254 : 255);
  EXPECT_EQ(parts().scanner->getPosition(), c.found ? Vec2(167, 279) : kParked);
  EXPECT_EQ(parts().xrayIcon->isVisible(), !c.found) << "back on the bar, or greyed away till the panel closes";
  EXPECT_EQ(parts().xrayIcon->getOpacity(), c.found ? 150 : 255);
  // The icon pulses again as an invitation while the injury is still to be found.
  EXPECT_EQ(engine::testing::runsRepeatingAction(parts().xrayIcon), !c.found);
  EXPECT_TRUE(scene->panel()->isVisible());

  down(kXrayIcon);  // taken again only while the injury is not found
  EXPECT_EQ(pickedTool(), c.found ? 0 : View::kScanner);
  up(kXrayIcon);
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfter, EngineScannerReleaseTest,
                         ::testing::Values(ScannerRelease{"BeforeTheInjury", {500, 600}, false},
                                           ScannerRelease{"OnTheInjury", kOnInjury, true}),
                         ByName{});

// ---- the x-ray panel -------------------------------------------------------------------------------

TEST_F(TruckRepairEngineTest, TheXrayPanelClosesAtTheEndOfTheTouchThatJoinsTheThirdWire) {
  OpenView();
  Scan();
  OpenPanel();
  EXPECT_EQ(parts().xrayInjury->getOpacity(), 253);
  EXPECT_EQ(parts().xrayPanel->getPosition(), Vec2(382, 548));
  EXPECT_EQ(parts().scanner->getPosition(), kParked);
  EXPECT_TRUE(scene->parts().dimOverlay->isVisible());
  EXPECT_EQ(scene->parts().dimOverlay->getLocalZOrder(), 499);
  EXPECT_EQ(timesPlayed("JOIN THE WIRES PROPERLY .mp3"), 1);

  Join(View::kBlue);
  Join(View::kRed, 1);  // from its other end
  for (int w : {View::kBlue, View::kRed}) {
    EXPECT_TRUE(view().state().xrayJoined[static_cast<std::size_t>(w)]);
    EXPECT_TRUE(parts().wires[static_cast<std::size_t>(w)].full->isVisible());
    EXPECT_FALSE(parts().wires[static_cast<std::size_t>(w)].left->isVisible());
  }
  wait(1);
  EXPECT_EQ(parts().xrayInjury->getOpacity(), 253) << "two wires: the panel stays";
  EXPECT_EQ(parts().xrayPanel->getPosition(), Vec2(382, 548));

  // Played by hand and not with Join, to look between the move that joins the wire and the release
  // that closes the panel.
  down(kWireEnds[View::kGreen][0]);
  move(kWireEnds[View::kGreen][1]);
  EXPECT_TRUE(view().state().xrayJoined[View::kGreen]);
  EXPECT_EQ(parts().xrayInjury->getOpacity(), 253) << "not before the touch ends";
  up(kWireEnds[View::kGreen][1]);
  // The sound has played in earlier steps too, so the closing's burst is counted from here.
  const int bursts = timesPlayed("ToolComplete.mp3");
  EXPECT_EQ(parts().xrayInjury->getOpacity(), 252);
  EXPECT_FALSE(scene->parts().dimOverlay->isVisible());
  EXPECT_EQ(parts().engineTowelIcon->getOpacity(), 255);
  EXPECT_TRUE(engine::testing::runsRepeatingAction(parts().engineTowelIcon));
  wait(0.6);
  EXPECT_EQ(parts().xrayPanel->getPosition(), Vec2(541, 2412));
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), bursts + 1) << "the closing's burst 0.5 s after";
}

TEST_F(TruckRepairEngineTest, AWireLetGoHalfwayStopsTheTailsAndTheSoundAndCanBeTakenAgain) {
  OpenView();
  Scan();
  OpenPanel();
  // The middle of the green wire, whose ends are (252, 527) and (428, 631).
  drag(kWireEnds[View::kGreen][1], {{340, 580}});
  EXPECT_FALSE(view().state().xrayJoined[View::kGreen]);
  const auto cable = effectsOf("cable joint.mp3");
  ASSERT_EQ(cable.size(), 1u);
  EXPECT_TRUE(cable[0].loop);
  // A stopTime of 0 or more means that the effect was stopped; a looping one would otherwise play
  // on after the finger lifted.
  EXPECT_GE(cable[0].stopTime, 0) << "stopped at the touch end";
  // The green tail is asked of the bulb view, the other two are this view's own parts. A tail that
  // is null has nothing to stop and is passed over.
  for (const engine::ParticleSystem* tail : {parts().blueTail, parts().redTail, scene->bulbView().greenTail()}) {
    if (tail) {
      EXPECT_FALSE(tail->isActive());
    }
  }
  EXPECT_TRUE(scene->panel()->isVisible());
  Join(View::kGreen, 1);
  EXPECT_TRUE(view().state().xrayJoined[View::kGreen]);
  drag(kWireEnds[View::kGreen][0], {kWireEnds[View::kGreen][1]});
  // One sound for the drag let go halfway and one for the join; the third drag adds none.
  EXPECT_EQ(timesPlayed("cable joint.mp3"), 2) << "a joined wire takes no more drags";
}

// ---- the rub tools ---------------------------------------------------------------------------------

TEST_F(TruckRepairEngineTest, TheEngineTowelNeedsThreeSpotsOfFiftyOneHits) {
  XrayDone();
  down(kEngineTowelIcon);
  EXPECT_EQ(pickedTool(), View::kEngineTowel);
  for (std::size_t i = 0; i < 3; ++i) {
    // One hit short of clean: the counter stands at 5 after 50 hits, and the 51st takes it to 0.
    rubAt(kTowelOver[i], 50);
    EXPECT_EQ(view().state().engineTowelLevel[i].counter, 5) << i;
    rubAt(kTowelOver[i], 1);
    EXPECT_EQ(view().state().engineTowelLevel[i].counter, 0) << i;
    rubAt(kTowelOver[i], 3);  // a clean spot takes no more
  }
  // 3 x 51 = 153: the three extra rubs on each clean spot are not counted.
  EXPECT_EQ(view().state().engineTowelHits, 153);
  EXPECT_EQ(parts().engineTowelDirt->getOpacity(), 153);
  EXPECT_EQ(parts().engineTowelIconDirt->getOpacity(), 153);
  EXPECT_EQ(pickedTool(), 0) << "the step ended with the third spot";
  EXPECT_EQ(parts().engineTowel->getPosition(), kParked);
  EXPECT_EQ(parts().engineTowelIcon->getOpacity(), 150);
  EXPECT_EQ(parts().sprayIcon->getOpacity(), 255);
  up(kTowelOver[2]);
}

struct RubCase {
  const char* name;
  int tool;
  const char* sound;
  // The least time in seconds between two starts of the sound.
  double rearm;
};
class EngineRubSoundTest : public TruckRepairEngineTest, public ::testing::WithParamInterface<RubCase> {
 protected:
  // Looks at the first spot, the one this test rubs, in the list that belongs to the tool.
  int SpotCounter(int tool) const {
    return tool == View::kEngineBrush ? view().state().engineBrushLevel[0].counter
                                      : view().state().engineTowelLevel[0].counter;
  }
};

// Rubbing one spot without a pause: the sound starts again at most once per its interval (a spot
// that gets clean re-arms it at once, for the next).
TEST_P(EngineRubSoundTest, TheRubSoundRestartsAtMostOncePerInterval) {
  const RubCase c = GetParam();
  XrayDone();
  Vec2 over = kTowelOver[0];
  Vec2 icon = kEngineTowelIcon;
  // The brush is ready only after the towel and the sprays, so those steps are played first.
  if (c.tool == View::kEngineBrush) {
    Towel();
    Sprays();
    over = kBrushOver[0];
    icon = kEngineBrushIcon;
  }
  down(icon);
  rubAt(over, 50);  // 50 hits in 0.83 s
  const auto played = effectsOf(c.sound);
  // In 0.83 s of rubbing the towel's sound starts at 0 and about 0.73 s, the brush's at 0 and
  // about 0.42 s. With fewer than two starts there would be no interval to measure.
  ASSERT_GE(played.size(), 2u);
  // The tiny allowance takes up rounding in the times.
  for (std::size_t i = 1; i < played.size(); ++i)
    EXPECT_GE(played[i].startTime - played[i - 1].startTime, c.rearm - 1e-6) << i;
  rubAt(over, 1);
  up(over);
  EXPECT_EQ(SpotCounter(c.tool), 0) << "the 51st hit cleans it";
  EXPECT_EQ(effectsOf(c.sound).back().stopTime >= 0, true) << "stopped when the spot got clean";
}

INSTANTIATE_TEST_SUITE_P(Tools, EngineRubSoundTest,
                         ::testing::Values(RubCase{"Towel", View::kEngineTowel, "towel.mp3", 0.73},
                                           RubCase{"Brush", View::kEngineBrush, "cleaning brush.mp3", 0.42}),
                         ByName{});

TEST_F(TruckRepairEngineTest, TheBrushReadiesTheCapAndItsDirtFliesOnce) {
  XrayDone();
  Towel();
  Sprays();
  down(kEngineBrushIcon);
  EXPECT_EQ(parts().engineBrush->getPosition(), kParked) << "not moved before the first move";
  rubAt(kBrushOver[0], 51);
  EXPECT_EQ(view().state().engineBrushLevel[0].counter, 0);
  rubAt(kBrushOver[1], 51);
  up(kBrushOver[1]);
  EXPECT_EQ(parts().engineBrushIcon->getOpacity(), 150);
  EXPECT_EQ(parts().cap->getOpacity(), 255);
  EXPECT_TRUE(scene->parts().hands.cap->isVisible());
  // The emitters hang on the scene, not on the view's layer, and are known by their file name. Two
  // spots of 51 moves make 1.7 s, so at one per 1.4 s there are at most two, at 0 and 1.4 s.
  int horn = 0;
  for (engine::Node* child : scene->getChildren())
    if (child->imageName() == "Z_hornDirtCleaning.plist") {
      ++horn;
      EXPECT_EQ(child->getLocalZOrder(), 1000);
    }
  EXPECT_GE(horn, 1);
  EXPECT_LE(horn, 2) << "one emitter per 1.4 s of rubbing (under 2 s here)";
}

// ---- the sprays ------------------------------------------------------------------------------------

TEST_F(TruckRepairEngineTest, ASprayLetGoMidDragIsParkedWithItsIconReadyAndKeepsWhatItSprayed) {
  XrayDone();
  Towel();
  Spray(kSprayIcon, kCrackRings, kCrackSprayAt);
  wait(1.6);
  drag(kDirtSprayIcon, {kDirtRings[0]});
  EXPECT_EQ(view().state().dirtSprayCount, 1);
  // The finger was lifted at the ring, (208, 519), but the spray stands at its own place for that
  // target.
  EXPECT_EQ(parts().dirtSpray->getPosition(), kDirtSprayAt[0]);
  EXPECT_EQ(parts().dirtSprayIcon->getOpacity(), 254);
  wait(1.2);
  EXPECT_TRUE(engine::testing::runsRepeatingAction(parts().dirtSpray)) << "pulsing where it stands";

  drag(kDirtSprayAt[0], {{400, 700}});  // taken again, let go short of the next target
  EXPECT_EQ(pickedTool(), 0);
  EXPECT_EQ(parts().dirtSpray->getPosition(), kParked);
  // Back from 254 to 255: the icon can be taken again, while the count of sprayed targets is kept.
  EXPECT_EQ(parts().dirtSprayIcon->getOpacity(), 255);
  EXPECT_TRUE(parts().dirtSprayIcon->isVisible());
  EXPECT_EQ(view().state().dirtSprayCount, 1);
  wait(1.1);
  EXPECT_EQ(parts().engineDirt[0]->getPosition(), kParked) << "the sprayed dirt faded and went";

  drag(kDirtSprayIcon, {kDirtRings[1]});  // from the icon again: the rest
  drag(kDirtSprayAt[1], {kDirtRings[2]});
  // The count went on from 1, so the two targets left finish the step and ready the brush.
  EXPECT_EQ(view().state().dirtSprayCount, 3);
  EXPECT_EQ(parts().dirtSprayIcon->getOpacity(), 150);
  EXPECT_EQ(parts().engineBrushIcon->getOpacity(), 255);
}

TEST_F(TruckRepairEngineTest, EachTargetIsSprayedByOneMoveAndTheSprayThenStandsAtItsPlace) {
  XrayDone();
  Towel();
  down(kSprayIcon);
  EXPECT_EQ(parts().sprayIcon->getOpacity(), 254);
  move(kCrackRings[0]);
  EXPECT_EQ(pickedTool(), 0);
  EXPECT_EQ(parts().scratchSpray->getPosition(), kCrackSprayAt[0]);
  EXPECT_EQ(parts().cracks[0]->getOpacity(), 254);
  EXPECT_EQ(parts().cracks[1]->getOpacity(), 255);
  EXPECT_EQ(view().state().crackCount, 1);
  // The same touch goes on over the second ring, which does nothing because the first target
  // emptied the hand.
  move(kCrackRings[1]);
  EXPECT_EQ(parts().scratchSpray->getPosition(), kCrackSprayAt[0]) << "it must be taken again";
  up(kCrackRings[1]);
  EXPECT_EQ(parts().scratchSpray->getPosition(), kCrackSprayAt[0]) << "the touch end leaves it standing";
  const int bursts = timesPlayed("ToolComplete.mp3");
  // With the frames of the move and the release this ends at about 0.48 s after the spraying, just
  // before the burst; the next wait ends at about 0.93 s.
  wait(0.45);
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), bursts);
  wait(0.45);
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), bursts + 1) << "the crack's burst 0.5 s after";
  const auto sprays = effectsOf("Spray.mp3");
  // Starts at about 0, 0.41 and 0.82 s fit into the 0.93 s gone by; a fourth would come at 1.23 s.
  ASSERT_EQ(sprays.size(), 3u);
  for (std::size_t i = 1; i < sprays.size(); ++i)
    EXPECT_NEAR(sprays[i].startTime - sprays[i - 1].startTime, 0.41, 2 * kFrame) << i;
  drag(kCrackSprayAt[0], {kCrackRings[1]});
  EXPECT_EQ(view().state().crackCount, 2);
  EXPECT_EQ(parts().dirtSprayIcon->getOpacity(), 255);
  wait(1.6);
  EXPECT_EQ(parts().scratchSpray->getPosition(), kParked);
  EXPECT_TRUE(parts().sprayIcon->isVisible());
  EXPECT_EQ(parts().sprayIcon->getOpacity(), 150);
}

// ---- the cap and the water -------------------------------------------------------------------------

// The cap dropped away from its place goes back where it was taken from.
struct CapDrop {
  const char* name;
  bool afterWater;
  // Both where the cap is taken from and where it must return to.
  Vec2 from;
};
class EngineCapDropTest : public TruckRepairEngineTest, public ::testing::WithParamInterface<CapDrop> {};

TEST_P(EngineCapDropTest, TheCapDroppedAwayGoesBack) {
  const CapDrop c = GetParam();
  ToTheCap();
  if (c.afterWater) {
    CapOff();
    Water();
  }
  // The cap's marks: 255 may come off, 253 stands aside, 252 may go back, 251 is back on. A drop
  // must leave the mark unchanged, or the step could not be tried again.
  const int opacity = c.afterWater ? 252 : 255;
  ASSERT_EQ(parts().cap->getOpacity(), opacity);
  drag(c.from, {{600, 600}});
  EXPECT_EQ(parts().cap->getPosition(), c.from);
  EXPECT_EQ(parts().cap->getOpacity(), opacity);
  EXPECT_EQ(pickedTool(), 0);
  EXPECT_TRUE(scene->parts().hands.cap->isVisible());
  EXPECT_TRUE(scene->panel()->isVisible());
  // The view still counts as open; this is cleared when the cap is put back.
  EXPECT_TRUE(popupopen);
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfterTheWater, EngineCapDropTest,
                         ::testing::Values(CapDrop{"TakenOff", false, kCapOn}, CapDrop{"PutBack", true, kCapAside}),
                         ByName{});

TEST_F(TruckRepairEngineTest, TheWaterPoursForSixSecondsAndReadiesTheCap) {
  ToTheCap();
  CapOff();
  EXPECT_EQ(parts().cap->getOpacity(), 253);
  EXPECT_EQ(parts().cap->getPosition(), kCapAside);
  EXPECT_EQ(parts().waterIcon->getOpacity(), 255);
  down(kWaterIcon);
  move({500, 500});
  move(kOnFiller);
  // The pouring starts with the move onto the filler, a frame before now. waitUntil goes to a time
  // counted from that move, so the frames spent on the release do not shift the later checks.
  const double pouredAt = h().now() - kFrame;
  auto waitUntil = [&](double t) { h().advance(pouredAt + t - h().now()); };
  EXPECT_EQ(pickedTool(), 0);
  EXPECT_EQ(parts().cap->getOpacity(), 252) << "the cap may go back at once";
  up(kOnFiller);
  waitUntil(0.5);
  EXPECT_EQ(parts().waterGauge->getPosition(), Vec2(126, 378));
  EXPECT_EQ(timesPlayed("water pour in radiation.mp3"), 0);
  waitUntil(1 + 2 * kFrame);
  EXPECT_EQ(timesPlayed("water pour in radiation.mp3"), 1);
  // Two frames either side of 6 s: the icon is still hidden before, and shown greyed after.
  waitUntil(6 - 2 * kFrame);
  EXPECT_FALSE(parts().waterIcon->isVisible());
  waitUntil(6 + 2 * kFrame);
  EXPECT_NEAR(parts().waterLevel->getPercentage(), 100, 0.01f);
  EXPECT_TRUE(parts().waterIcon->isVisible());
  EXPECT_EQ(parts().waterIcon->getOpacity(), 150);
  EXPECT_TRUE(scene->parts().hands.cap->isVisible());
  waitUntil(6.6);
  EXPECT_EQ(parts().waterTank->getPosition(), kParked);
  EXPECT_EQ(parts().engineToolBar->getPosition(), Vec2(0, 200)) << "the bar out of view";
}

// ---- the finale ------------------------------------------------------------------------------------

TEST_F(TruckRepairEngineTest, TheCapBackClosesTheViewAndTheFinaleFollows) {
  ToTheCap();
  CapOff();
  Water();
  CapBack();
  // Cleared with the move itself, well before the layer goes up.
  EXPECT_FALSE(popupopen);
  EXPECT_EQ(parts().cap->getOpacity(), 251);
  EXPECT_EQ(parts().cap->getPosition(), Vec2(236, 133));
  EXPECT_FALSE(scene->panel()->isVisible());
  const double from = capBackAt - kFrame;  // the move that put it back
  // Times count from that move, so the checks between the waits add no drift.
  auto waitUntil = [&](double t) { h().advance(from + t - h().now()); };

  waitUntil(1.5 + kFrame);
  EXPECT_EQ(parts().engineLayer->getPosition(), Vec2(0, 1780)) << "gone up while the iris was closed";
  // Passes both when there is no smoke and when it is there but has stopped.
  EXPECT_FALSE(scene->parts().truckSmoke && scene->parts().truckSmoke->isActive());
  waitUntil(2.5 + kFrame);
  EXPECT_TRUE(scene->panel()->isVisible());

  // A frame before and a frame after 3 s, so that the praise is shown to start then and not
  // earlier.
  waitUntil(3 - kFrame);
  EXPECT_EQ(timesPlayed("VERY WELL DONE .mp3"), 0);
  waitUntil(3 + kFrame);
  EXPECT_EQ(timesPlayed("VERY WELL DONE .mp3"), 1);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 1);
  engine::Node* next = scene->panelItem(SettingPanel::kNextTag);
  EXPECT_TRUE(engine::testing::runsRepeatingAction(next)) << "next pulses from 3 s";

  waitUntil(5 - kFrame);
  EXPECT_EQ(scene->awardScreen(), nullptr);
  waitUntil(5 + kFrame);
  Achiment_screen* award = scene->awardScreen();
  ASSERT_NE(award, nullptr);
  EXPECT_EQ(award->getLocalZOrder(), 1215752192);
  EXPECT_TRUE(scene->panel()->isVisible()) << "the panel stays during the award";
  EXPECT_EQ(h().screens().back(), "Wyndalore : Achiment_screen");

  waitUntil(10 + kFrame);
  // By 10 s, five after it came up, the award's popup has been moved out of view; the award object
  // is still there to be read.
  EXPECT_EQ(award->popupLayer->getPosition(), Vec2(MissionEnd::kParkedAt, MissionEnd::kParkedAt));
  waitUntil(13 + kFrame);
  EXPECT_TRUE(scene->panel()->isVisible());
  EXPECT_FALSE(popupopen);
  EXPECT_EQ(h().runningLayerName(), "Ph10_TruckRepairing") << "the scene stays until the panel leaves it";
}

TEST_F(TruckRepairEngineTest, TheCapPutBackDuringThePouringClosesTheViewAtOnce) {
  ToTheCap();
  CapOff();
  drag(kWaterIcon, {{500, 500}, kOnFiller});
  // One second into the six of pouring; the cap has been free to go back since the water met the
  // filler.
  wait(1);
  CapBack();
  EXPECT_EQ(parts().cap->getOpacity(), 251);
  EXPECT_FALSE(popupopen);
  // Past the 3 s at which the praise is due, yet short of the pouring's 6 s: the finale does not
  // wait for the water, and it comes once.
  wait(3.1);
  EXPECT_EQ(timesPlayed("VERY WELL DONE .mp3"), 1);
}

}  // namespace
