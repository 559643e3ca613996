// Level 15's truck repair, its inside-injury and bulb views, played with a finger from the scene's
// start (a fixed seed): the requests, the parts dropped on the hole, the weld, and the bulb's steps
// in and out of order.
#include <algorithm>
#include <ostream>
#include <vector>

#include "TruckRepairFixture.h"
#include "engine/core/Random.h"
#include "jobs/fire_workshop/RepairBulbView.h"
#include "jobs/fire_workshop/RepairInsideView.h"
#include "toolkit/HintAnimation.h"

namespace {

using engine::Vec2;

// Plays the repair scene by touch alone and reads the outcome from the two views' state, node
// opacities and positions, and the audio records. Each step method assumes the scene is as the
// step before it left it: inside view, requested parts, weld, outside rubbing, pump, then
// headlight, wires, pulls, new bulb, turns and switch. The tests run these steps up to the point
// they examine and then break the order or split a gesture. The shared global popupopen stays true
// while either view still has work to do, so it serves as the sign that a view is not finished.
class TruckRepairViewsTest : public TruckRepairTest {
 public:
  // The metal parts (metalPart1 to metalPart5) where they wait, their kinds, and the touch whose
  // part (held 100 above the finger) meets the hole.
  static constexpr Vec2 kPartAt[5] = {{90, 375}, {206, 376}, {326, 362}, {425, 378}, {526, 371}};
  // Indexed like kPartAt: part 0 is kind 5, part 2 is kind 1. Requests hold kinds 1 to 4 only, so
  // part 0 never fits.
  static constexpr int kKindOf[5] = {5, 3, 1, 2, 4};
  static constexpr Vec2 kOverHole{250, 470};
  static constexpr Vec2 kMachine{651, 390}, kTorchOverHole{260, 470};
  // The bulb view's places.
  static constexpr Vec2 kHeadlight{107, 450};
  static constexpr Vec2 kGreenA{495, 569}, kGreenB{380, 520}, kYellowA{444, 559}, kYellowB{500, 385};
  static constexpr Vec2 kPullAt{590, 690}, kNewBulbWaits{250, 344}, kSocket{410, 660}, kSwitch{153, 583};

  RepairInsideView& inside() const { return scene->insideView(); }
  RepairBulbView& bulb() const { return scene->bulbView(); }
  // Reads the live request list, so it means something only once the slots have been drawn, about
  // a second into the scene.
  bool requested(int kind) const {
    const auto& kinds = inside().state().requestedKinds;
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
  }
  // Part i carried to the hole in one drag.
  void tryPart(int i) {
    down(kPartAt[i]);
    move({kPartAt[i].x + 40, kPartAt[i].y + 40});
    move(kOverHole);
    up(kOverHole);
  }
  // Sends a press, a move to the midpoint, a move to the end and a release there. From (495, 569)
  // to (380, 520) the middle move is at (437.5, 544.5).
  void drag(Vec2 from, Vec2 to) {
    down(from);
    move({(from.x + to.x) / 2, (from.y + to.y) / 2});
    move(to);
    up(to);
  }

  // ---- the steps, each from where the previous one left the scene ---------------------------
  void OpenInsideView() {
    // Long enough for all three requests to be drawn, which PlaceRequestedParts relies on when it
    // asks requested().
    wait(2.5);
    CleanWithTowel();
    down(kInsideToolIcon);
    move(kDentDrop);
    up(kDentDrop);
    wait(0.6);
  }
  // Goes by part index, not by slot order. Three different kinds from 1 to 4 are requested, so
  // exactly three of the five parts are dropped, with no pause between them.
  void PlaceRequestedParts() {
    for (int i = 0; i < 5; ++i)
      if (requested(kKindOf[i])) tryPart(i);
  }
  // Needs all three parts placed first. The wait outlasts both the weld and the view's move off
  // the stage, so the outside tools are free afterwards.
  void WeldHole() {
    drag(kMachine, kTorchOverHole);
    wait(2.6);
  }
  // Has to follow WeldHole, after which the brush icon is at full opacity.
  void RubOutside() {
    for (const Vec2& spot : kBrushSpot) rub(kBrushIcon, spot, 51);
    for (const Vec2& spot : kScratchSpot) rub(kScratchIcon, spot, 51);
  }
  void PumpTyre() {
    drag(kPumpIcon, kPumpFit);
    down(kPumpHandle);
    rubAt(kStrokeAt, 3);
    up(kStrokeAt);
  }
  // Leaves the scene ready for a tap on the headlight; the bulb tests all start from here.
  void PlayToHeadlight() {
    OpenInsideView();
    PlaceRequestedParts();
    WeldHole();
    RubOutside();
    PumpTyre();
    wait(1);
  }
  void OpenBulbView() {
    tap(kHeadlight);
    wait(0.6);
  }
  // Both wires must be joined before a pull on the old bulb counts.
  void JoinWires() {
    drag(kGreenA, kGreenB);
    drag(kYellowA, kYellowB);
  }
  // One pixel of movement is enough, since a pull is counted per touch and not by distance.
  void PullOnce() { drag(kPullAt, {kPullAt.x + 1, kPullAt.y}); }
  // The wait lets the new bulb arrive at kNewBulbWaits, where PutBulbIn picks it up.
  void PullBulbOut() {
    for (int i = 0; i < RepairBulbView::kPulls; ++i) PullOnce();
    wait(0.6);
  }
  void PutBulbIn() { drag(kNewBulbWaits, kSocket); }
  // The same gesture as PullOnce: the scene takes it as a turn only when the new bulb is in the
  // socket, and as a pull before that.
  void TurnOnce() { drag(kPullAt, {kPullAt.x + 1, kPullAt.y}); }
};

TEST_F(TruckRepairViewsTest, TheRequestsAreThreeDifferentKindsOfOneToFourDrawnAtTheStart) {
  EXPECT_EQ(inside().state().slotCounter, 0);
  wait(1.1);
  // A copy, so the draws made further down are compared with the first three whatever they do to
  // the state.
  const auto kinds = inside().state().requestedKinds;
  EXPECT_EQ(inside().state().slotCounter, 3);
  for (int kind : kinds) {
    EXPECT_GE(kind, 1);
    EXPECT_LE(kind, 4) << "never kind 5";
  }
  EXPECT_NE(kinds[0], kinds[1]);
  EXPECT_NE(kinds[0], kinds[2]);
  EXPECT_NE(kinds[1], kinds[2]);
  for (std::size_t slot = 0; slot < kinds.size(); ++slot)
    EXPECT_EQ(inside().parts().slots[slot]->imageName(),
              "ph10_inside_injueryview_hint_panal_" + std::to_string(kinds[slot]) + ".png");
  // A fourth draw gives the last kind left, and later draws give 1.
  const int fourth = inside().getRandom();
  // With requests 2, 4 and 1, for example, the fourth draw must be 3.
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), fourth), 0);
  EXPECT_EQ(inside().getRandom(), 1);
}

TEST_F(TruckRepairViewsTest, APartDroppedOnTheHoleGoesBackUnlessRequestedAndCountsOnce) {
  OpenInsideView();
  EXPECT_TRUE(popupopen);
  EXPECT_TRUE(inside().state().insideViewOpen);
  struct Row {
    const char* what;
    int part;
  };
  // The rejected parts come first, because the third accepted part ends the placing and dims them
  // all.
  std::vector<Row> rows = {{"kind 5, never requested", 0}};
  int unrequested = -1;
  // Starts at 1 because part 0 is already in the table. Of kinds 1 to 4 exactly one is left
  // unrequested.
  for (int i = 1; i < 5; ++i)
    if (!requested(kKindOf[i])) unrequested = i;
  ASSERT_GE(unrequested, 0);
  rows.push_back({"an unrequested kind", unrequested});
  for (int i = 1; i < 5; ++i)
    if (requested(kKindOf[i])) rows.push_back({"a requested kind", i});
  int placed = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto i = static_cast<std::size_t>(row.part);
    engine::Sprite* part = inside().parts().metalParts[i];
    // Taken before the drop, so each row checks the difference and not a running total.
    const int bursts = timesPlayed("ToolComplete.mp3");
    tryPart(row.part);
    h().step();
    if (!requested(kKindOf[i])) {
      EXPECT_EQ(part->getPosition(), kPartAt[i]) << "back at once";
      EXPECT_TRUE(inside().parts().shadows[i]->isVisible());
      EXPECT_EQ(timesPlayed("ToolComplete.mp3"), bursts);
      continue;
    }
    ++placed;
    EXPECT_EQ(timesPlayed("ToolComplete.mp3"), bursts + 1);
    EXPECT_FALSE(inside().parts().shadows[i]->isVisible());
    // Skipped for the third part, since by then the placing is over and the parts no longer take
    // part.
    if (placed < 3) {
      // Touched again while it shrinks away, and dropped on the hole again: it counts nothing.
      tryPart(row.part);
      EXPECT_EQ(inside().state().placedCount, placed);
      EXPECT_EQ(scene->state().pickedObject, 0);
    }
    wait(0.6);
    EXPECT_FLOAT_EQ(part->getScale(), 0);
  }
  EXPECT_EQ(inside().state().placedCount, RepairInsideView::kAllPlaced);
  // The turn has passed to the welding machine: the parts are dimmed, the machine is at full
  // opacity and the hand points the way.
  for (engine::Sprite* part : inside().parts().metalParts) EXPECT_EQ(part->getOpacity(), 150);
  EXPECT_EQ(inside().parts().weldingMachine->getOpacity(), 255);
  EXPECT_TRUE(scene->stage().hands.weld->isVisible());
  EXPECT_TRUE(popupopen) << "until the weld";
}

TEST_F(TruckRepairViewsTest, TheWeldClearsPopupopenAndThePanelIgnoresItsItemsUntilThen) {
  OpenInsideView();
  PlaceRequestedParts();
  ASSERT_TRUE(popupopen);
  ASSERT_TRUE(h().tapImage("SettingLevel.png"));
  // As long as the wait after the same tap at the end of the test, where it does reach the level
  // screen, so staying here is not just a matter of time.
  wait(1.2);
  EXPECT_EQ(h().runningLayerName(), "Ph10_TruckRepairing") << "the panel's items do nothing";

  // The torch let go short of the hole goes back; dragged onto it, it welds.
  drag(kMachine, {500, 300});
  EXPECT_EQ(inside().parts().welder->getPosition(), Vec2(100000, 100000));
  EXPECT_TRUE(inside().parts().weldingMachine->isVisible());
  EXPECT_FALSE(engine::AudioPlayer::instance().isEffectPlaying(scene->state().weldSoundId));
  EXPECT_TRUE(popupopen);
  drag(kMachine, kTorchOverHole);
  // The flag clears as soon as the torch lands, while the view itself needs the wait below to
  // leave.
  EXPECT_FALSE(popupopen);
  EXPECT_FALSE(parts().insideInjury->isVisible());
  EXPECT_EQ(parts().brushIcon->getOpacity(), 255);
  wait(2.6);
  EXPECT_EQ(inside().parts().layer->getPositionY(), 1024) << "the view away";
  EXPECT_FALSE(parts().dimOverlay->isVisible());
  EXPECT_FALSE(engine::AudioPlayer::instance().isEffectPlaying(scene->state().weldSoundId));
  ASSERT_TRUE(h().tapImage("SettingLevel.png"));
  wait(1.2);
  EXPECT_EQ(h().runningLayerName(), "LevelScreen");
}

TEST_F(TruckRepairViewsTest, TheBulbStepsOutOfOrderDoNothing) {
  PlayToHeadlight();
  OpenBulbView();
  ASSERT_TRUE(popupopen);
  // Opacity doubles as a progress mark here: 254 looks like 255 to the player but tells the code
  // which step has been reached.
  ASSERT_EQ(parts().brokenGlass->getOpacity(), 254);
  const RepairBulbView::Parts& b = bulb().parts();
  struct Row {
    const char* what;
    std::function<void()> before;  // the steps done so far
    std::function<void()> tryIt;
    std::function<bool()> nothingHappened;
  };
  // The rows share one scene and each `before` continues from the previous row, so they cannot be
  // reordered or run alone.
  const Row rows[] = {
      {"a pull before both wires", [this] { drag(kGreenA, kGreenB); }, [this] { PullOnce(); },
       [this] { return bulb().state().bulbPulls == 0; }},
      {"the new bulb before the fifth pull",
       [this] {
         drag(kYellowA, kYellowB);
         for (int i = 0; i < 4; ++i) PullOnce();
       },
       [this] { PutBulbIn(); }, [&b] { return b.newBulb->getOpacity() == 255; }},
      {"a turn before the bulb is in the socket (the zone's touch is a pull while the bulb waits)",
       [this] {
         // This is the fifth pull, so the bulb is out; the touch in tryIt then raises bulbPulls to
         // 6 and leaves bulbScrews at 0.
         PullOnce();
         wait(0.6);
       },
       [this] { TurnOnce(); }, [this] { return bulb().state().bulbScrews == 0 && bulb().state().bulbPulls == 6; }},
      {"the switch before the third turn",
       [this] {
         PutBulbIn();
         TurnOnce();
         TurnOnce();
       },
       [this] { tap(kSwitch); },
       [&b] { return b.newBulb->getOpacity() == 254 && b.lightSwitch->imageName() == "ph10_Balbview_Switch_Off.png"; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.before();
    row.tryIt();
    EXPECT_TRUE(row.nothingHappened());
    EXPECT_TRUE(popupopen);
  }
  // The early switch tap cost nothing: the two turns made before it still count, and this one
  // completes the three.
  TurnOnce();
  EXPECT_EQ(b.newBulb->getOpacity(), 253);
}

TEST_F(TruckRepairViewsTest, APullCountsOncePerTouchStartedInItsZone) {
  PlayToHeadlight();
  OpenBulbView();
  JoinWires();
  down(kPullAt);
  // Six moves within a single touch still add only one pull.
  rubAt(kPullAt, 6);
  up(kPullAt);
  EXPECT_EQ(bulb().state().bulbPulls, 1);
  drag({500, 690}, kPullAt);  // started outside the zone
  EXPECT_EQ(bulb().state().bulbPulls, 1);
  // With the pull counted above this makes five, which brings the new bulb out.
  for (int i = 0; i < 4; ++i) PullOnce();
  EXPECT_EQ(bulb().state().bulbPulls, 5);
  wait(0.6);
  EXPECT_EQ(bulb().parts().newBulb->getPosition(), kNewBulbWaits);
  EXPECT_GT(bulb().parts().newBulb->getNumberOfRunningActions(), 0u) << "pulsing";
}

TEST_F(TruckRepairViewsTest, AWireReleasedHalfwayStopsItsTailAndTheSoundsAndCanBeDraggedAgain) {
  PlayToHeadlight();
  OpenBulbView();
  down(kGreenB);
  move({430, 540});
  // RepairBulbView::kGreenB identifies the wire end being dragged; the fixture's kGreenB is the
  // point touched.
  ASSERT_EQ(scene->state().wireDrag, RepairBulbView::kGreenB);
  EXPECT_TRUE(bulb().greenTail()->isActive());
  EXPECT_EQ(timesPlayed("cable joint.mp3"), 1);
  EXPECT_TRUE(engine::AudioPlayer::instance().isEffectPlaying(effectsOf("cable joint.mp3").back().id));
  up({430, 540});
  EXPECT_EQ(scene->state().wireDrag, 0);
  EXPECT_FALSE(bulb().greenTail()->isActive());
  EXPECT_FALSE(engine::AudioPlayer::instance().isEffectPlaying(effectsOf("cable joint.mp3").back().id));
  EXPECT_FALSE(bulb().state().greenJoined);
  drag(kGreenB, kGreenA);  // from the other end this time
  EXPECT_TRUE(bulb().state().greenJoined);
  EXPECT_TRUE(bulb().parts().greenWireFull->isVisible());
  EXPECT_FALSE(bulb().parts().greenWireUp->isVisible());
  drag(kGreenA, kGreenB);
  // One sound came from the abandoned drag and one from the drag that joined the wire; the third
  // drag adds none.
  EXPECT_EQ(timesPlayed("cable joint.mp3"), 2) << "a joined wire takes no more drags";
}

TEST_F(TruckRepairViewsTest, TheViewClosesAtTheEndOfTheSwitchTouch) {
  PlayToHeadlight();
  OpenBulbView();
  JoinWires();
  PullBulbOut();
  PutBulbIn();
  for (int i = 0; i < RepairBulbView::kTurns; ++i) TurnOnce();
  const RepairBulbView::Parts& b = bulb().parts();
  ASSERT_EQ(b.newBulb->getOpacity(), 253);
  // Press and release are sent apart because the switch works in two stages: the press lights the
  // bulb and readies the bonnet, the release closes the view.
  down(kSwitch);
  EXPECT_FALSE(popupopen);
  EXPECT_EQ(b.newBulb->getOpacity(), 252);
  EXPECT_EQ(b.lightSwitch->imageName(), "ph10_Balbview_Switch_On.png");
  EXPECT_TRUE(scene->state().bonnetReady);
  EXPECT_FLOAT_EQ(b.layer->getPositionY(), 0) << "open while the finger is down";
  up(kSwitch);
  // The new bulb's marks run 255 while waiting, 254 in the socket, 253 after the third turn, 252
  // on the press and 251 on the release.
  EXPECT_EQ(b.newBulb->getOpacity(), 251);
  EXPECT_FALSE(parts().brokenGlass->isVisible());
  wait(1.3);
  EXPECT_FLOAT_EQ(b.layer->getPositionY(), 1024);
  EXPECT_FALSE(parts().dimOverlay->isVisible());
  EXPECT_EQ(scene->ring(19)->getRing()->getPosition(), Vec2(106, 514)) << "on the bonnet";
  tap(kSwitch);
  EXPECT_EQ(b.newBulb->getOpacity(), 251) << "the switch does nothing more";
}

}  // namespace
