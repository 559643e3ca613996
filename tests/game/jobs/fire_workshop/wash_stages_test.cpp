// Level 15's truck wash played with a finger from the shutter to the soap: the drive-in, the jet
// over the eight spots, the tyre cleaner, the soap's dip and rub; and the cases that guard them.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WashFixture.h"
#include "engine/scene/LayerColor.h"
#include "toolkit/HintAnimation.h"

namespace {

using engine::Vec2;
using W = ph3_wash_view;
using Stage = ph3_wash_view::Stage;

class WashStagesTest : public WashTest {
 protected:
  void SetUp() override {
    WashTest::SetUp();
    ASSERT_NE(openWash(), nullptr);
    h().advance(0.5);
  }
  // Whether ring `slot` shows (pulsing, opaque).
  bool ringShows(int slot) const {
    HintAnimation* ring = wash->hint(slot);
    return ring && ring->getRing()->getOpacity() == 255 && ring->getRing()->getPosition().x < 10000;
  }
};

TEST_F(WashStagesTest, AChildWashesTheTruckFromTheShutterToTheSoap) {
  // The shutter opens, the truck drives in over 1 + 7 s and the jet comes down.
  openShutter(false);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 1);
  EXPECT_EQ(timesPlayed("Shutter open close.mp3"), 1);
  EXPECT_FALSE(ringShows(1));
  h().advance(1.6);
  EXPECT_EQ(parts().shutter->getPosition(), Vec2(690, 1100));
  h().advance(7);
  EXPECT_EQ(parts().truckLayer->getPosition(), Vec2(0, 0));
  EXPECT_EQ(timesPlayed("fire truck come & stop.mp3"), 1);
  h().advance(2.1);
  EXPECT_EQ(parts().jet->getPosition(), Vec2(663, 808));
  EXPECT_TRUE(parts().jetHintHand->isVisible());
  EXPECT_EQ(parts().shutter->getPosition(), Vec2(690, 229)) << "closed again behind the truck at 9 + 1.5 s";
  EXPECT_EQ(timesPlayed("Shutter open close.mp3"), 2);
  EXPECT_EQ(timesPlayed("A AW IT'S SO DIRTY .mp3"), 1);

  // The jet: rings on the eight spots; the panel hidden while it is dragged.
  LayerFinger f = finger();
  f.down(kJetGrip);
  EXPECT_EQ(state().jetState, W::kJetHeld);
  EXPECT_EQ(effectsOf("Shower.mp3").size(), 1u);
  h().advance(0.3);
  for (int i = 1; i <= W::kDirtSpots; ++i) EXPECT_TRUE(ringShows(i)) << i;
  f.move(jetOver(1));
  EXPECT_FALSE(wash->panel()->isVisible());
  EXPECT_FALSE(ringShows(1));
  washAllSpots(f, false);
  EXPECT_EQ(state().stage, Stage::kTyreCleaner);
  EXPECT_EQ(state().jetState, W::kJetGone);
  EXPECT_TRUE(wash->panel()->isVisible());
  EXPECT_TRUE(wash->praise().isBusy());
  f.up(jetOver(W::kDirtSpots));
  h().advance(1.6);
  EXPECT_FLOAT_EQ(parts().jet->getScale(), 0) << "flown off";
  h().advance(2.0);
  EXPECT_EQ(parts().toolPanelLayer->getPosition(), Vec2(0, 0)) << "slid in 1 + 2 s after the end";
  h().advance(0.4);
  EXPECT_TRUE(parts().toolHintHand->isVisible()) << "the tyre cleaner ready 2.3 s after";

  // The tyre cleaner: the left wheel, then the right.
  cleanWheels();
  EXPECT_EQ(state().stage, Stage::kSoap);
  EXPECT_EQ(parts().tyreCleanerIcon->getOpacity(), 150);
  EXPECT_GE(timesPlayed("scrubber.mp3"), 2);
  EXPECT_EQ(parts().soapIcon->getOpacity(), 255) << "ready half a second after";

  // The soap dipped, taken wet and rubbed over the truck.
  dipSoap();
  EXPECT_EQ(timesPlayed("soap soak.mp3"), 1);
  EXPECT_TRUE(state().soapWet);
  EXPECT_EQ(state().toolHeld, W::kNoTool);
  EXPECT_TRUE(parts().bucketHintHand->isVisible());
  f.down(kWetBar);
  EXPECT_EQ(state().toolHeld, W::kToolInHand);
  EXPECT_TRUE(parts().rubHintHand->isVisible());
  EXPECT_FALSE(parts().bucketFront->isVisible());
  ASSERT_TRUE(soapCells(f, 71));
  EXPECT_EQ(state().stage, Stage::kShower);
  EXPECT_EQ(parts().soapIcon->getOpacity(), 150);
  EXPECT_FALSE(parts().heldSoap->isVisible());
  f.up(kWetBar);
  h().advance(0.6);
  EXPECT_EQ(parts().showerIcon->getOpacity(), 255) << "the shower ready";
  EXPECT_TRUE(wash->panel()->isVisible()) << "the panel leads on";
}

TEST_F(WashStagesTest, ASecondTapOnTheSwitchDuringTheDriveInDoesNothing) {
  openShutter(false);
  h().advance(2);
  tap(kSwitch);
  tap({731, 736});
  EXPECT_EQ(timesPlayed("Shutter open close.mp3"), 1);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 1);
  h().advance(6.2);
  EXPECT_EQ(parts().truckLayer->getPosition(), Vec2(0, 0)) << "the drive-in not started again";
  EXPECT_EQ(timesPlayed("fire truck come & stop.mp3"), 1);
}

TEST_F(WashStagesTest, TheShutterTapCutsTheVoiceAskingForIt) {
  advanceTo(2.5);
  ASSERT_EQ(effectsOf("OPEN THE SHUTTER .mp3").size(), 1u);
  EXPECT_LT(effectsOf("OPEN THE SHUTTER .mp3")[0].stopTime, 0) << "playing";
  openShutter(false);
  EXPECT_NEAR(effectsOf("OPEN THE SHUTTER .mp3")[0].stopTime, h().now(), 0.05) << "cut by the tap, before its 1.38 s";
}

// The pre-wash ends in the very event in which the last spot reaches 3, never before.
TEST_F(WashStagesTest, ThePreWashEndsInTheEventOfTheLastSpotsThree) {
  openShutter();
  LayerFinger f = finger();
  f.down(kJetGrip);
  auto dirtiest = [this] {
    int most = 1;
    for (int i = 2; i <= W::kDirtSpots; ++i)
      if (spot(i).counter > spot(most).counter) most = i;
    return most;
  };
  int events = 0;
  while (spot(dirtiest()).counter > 3 && events < 2000) {
    const int last = dirtiest();
    rub(f, jetOver(last));
    ++events;
    if (spot(dirtiest()).counter > 3) {
      ASSERT_EQ(state().stage, Stage::kPreWash) << "event " << events;
    } else {
      EXPECT_EQ(spot(last).counter, 3) << "the last spot reached 3 in this event";
      EXPECT_EQ(state().stage, Stage::kTyreCleaner);
      EXPECT_EQ(state().jetState, W::kJetGone);
    }
  }
  EXPECT_EQ(state().stage, Stage::kTyreCleaner);
  f.up(jetOver(1));
}

// A released jet stays where it was let go; taken again, it rings only the spots at 4 or more.
TEST_F(WashStagesTest, ARetakenJetRingsOnlyTheSpotsStillDirty) {
  openShutter();
  LayerFinger f = finger();
  f.down(kJetGrip);
  while (spot(1).counter > 3) rub(f, jetOver(1));
  f.up(jetOver(1));
  EXPECT_EQ(state().jetState, W::kJetFree);
  for (int i = 1; i <= W::kDirtSpots; ++i) EXPECT_FALSE(ringShows(i)) << i;
  EXPECT_NEAR(parts().jet->getPositionX(), jetOver(1).x, 0.5f) << "left where it was let go";
  EXPECT_FLOAT_EQ(parts().jet->getPositionY(), jetOver(1).y + 250);

  std::vector<bool> dirty;
  for (int i = 1; i <= W::kDirtSpots; ++i) dirty.push_back(spot(i).counter >= 4);
  ASSERT_FALSE(dirty[0]);
  f.down(parts().jet->getPosition());
  EXPECT_EQ(state().jetState, W::kJetHeld);
  h().advance(0.3);
  for (int i = 1; i <= W::kDirtSpots; ++i) EXPECT_EQ(ringShows(i), dirty[static_cast<std::size_t>(i - 1)]) << i;
  f.up(parts().jet->getPosition());
}

TEST_F(WashStagesTest, TheJetStaysAboveItsLowestPlace) {
  openShutter();
  LayerFinger f = finger();
  f.down(kJetGrip);
  const float inset = 2.9f * 44;
  f.move({400, 100});
  EXPECT_FLOAT_EQ(parts().jet->getPositionY(), 665 + inset);
  EXPECT_FLOAT_EQ(parts().jetHitBox->getPositionY(), 195 + inset);
  EXPECT_FLOAT_EQ(parts().jetHitBox->getPositionX(), 260);
  f.move({400, 700});
  EXPECT_FLOAT_EQ(parts().jet->getPositionY(), 950);
  EXPECT_FLOAT_EQ(parts().jetHitBox->getPositionY(), 480);
  f.up({400, 700});
}

// In one move the cleaner rubs one wheel: the first, when it meets both.
TEST_F(WashStagesTest, TheCleanerRubsOneWheelAnEventTheFirstWinning) {
  openShutter();
  finishPreWash();
  // The right wheel's dirt moved under the left one's, so that the cleaner meets both.
  spots().wheelDirt[1].sprite->setPosition(spots().wheelDirt[0].sprite->getPosition() + Vec2{20, 0});
  LayerFinger f = finger();
  f.down(kTyreCleanerIcon);
  h().advance(0.3);
  EXPECT_TRUE(ringShows(2));
  EXPECT_TRUE(ringShows(3));
  for (int n = 0; n < 10; ++n) rub(f, cleanerOver(0));
  EXPECT_EQ(spots().wheelDirt[0].counter, 245);
  EXPECT_EQ(spots().wheelDirt[1].counter, 255);
  while (spots().wheelDirt[0].counter > 0) rub(f, cleanerOver(0));
  rub(f, cleanerOver(0));
  EXPECT_EQ(spots().wheelDirt[1].counter, 254) << "the clean wheel lets the other be rubbed";
  f.up(cleanerOver(0));
  EXPECT_EQ(state().stage, Stage::kTyreCleaner);
  EXPECT_TRUE(parts().tyreCleanerIcon->isVisible());
  EXPECT_EQ(parts().tyreCleanerIcon->getPosition(), Vec2(124, 990));
}

// The fault: during the dip the hidden soap icon still takes taps, and the drag that followed
// stopped the bar's moves before they made it wet, with the bucket's hit box already parked.
TEST_F(WashStagesTest, AStartedDipAlwaysMakesTheSoapWet) {
  openShutter();
  finishPreWash();
  cleanWheels();
  LayerFinger f = finger();
  f.down(kSoapIcon);
  f.move(kToBucket);
  ASSERT_EQ(state().toolHeld, W::kDipping);
  f.up(kToBucket);
  h().advance(0.3);
  f.down(kSoapIcon);  // the icon is hidden, but its box still takes the tap
  for (Vec2 p : {Vec2{300, 400}, Vec2{400, 450}, kToBucket}) f.move(p);
  f.up(kToBucket);
  EXPECT_EQ(state().toolHeld, W::kDipping) << "the dip is not cut short";
  EXPECT_FALSE(parts().soapIcon->isVisible());
  h().advance(1.95);
  EXPECT_TRUE(state().soapWet) << "2.2 s after the dip started";
  EXPECT_EQ(state().toolHeld, W::kNoTool);
  EXPECT_EQ(parts().heldSoap->getPosition(), kWetBar);
  f.down(kWetBar);
  EXPECT_EQ(state().toolHeld, W::kToolInHand);
  EXPECT_TRUE(soapCells(f, 71)) << "and the wash can go on";
  EXPECT_EQ(state().stage, Stage::kShower);
}

TEST_F(WashStagesTest, ASoapReleasedBeforeTheDipGoesBackToItsPlace) {
  openShutter();
  finishPreWash();
  cleanWheels();
  LayerFinger f = finger();
  f.down(kSoapIcon);
  EXPECT_TRUE(parts().bucketFront->isVisible());
  h().advance(0.3);
  EXPECT_TRUE(ringShows(2)) << "the bucket's ring";
  f.move({300, 300});
  EXPECT_NEAR(parts().heldSoap->getPositionY(), 400, 0.01f) << "carried 100 above the finger";
  f.up({300, 300});
  EXPECT_EQ(state().toolHeld, W::kNoTool);
  EXPECT_FALSE(state().soapWet);
  EXPECT_FALSE(parts().heldSoap->isVisible());
  EXPECT_EQ(parts().heldSoap->getPosition(), Vec2(351, 719));
  EXPECT_TRUE(parts().soapIcon->isVisible());
  EXPECT_EQ(parts().soapIcon->getPosition(), Vec2(226, 992));
  EXPECT_FALSE(parts().bucketFront->isVisible());
  EXPECT_FALSE(ringShows(2));
  EXPECT_TRUE(parts().toolHintHand->isVisible()) << "the soap ready again";
  dipSoap();
  EXPECT_TRUE(state().soapWet) << "and it can still be dipped";
}

// A release after the wet bar was taken keeps it wet: the icon's next tap shows the bucket without
// its ring, and the bar carried from there rubs at once.
TEST_F(WashStagesTest, AReleasedWetSoapStaysWet) {
  openShutter();
  finishPreWash();
  cleanWheels();
  dipSoap();
  LayerFinger f = finger();
  f.down(kWetBar);
  f.up(kWetBar);
  EXPECT_TRUE(state().soapWet);
  EXPECT_EQ(state().toolHeld, W::kNoTool);
  EXPECT_FALSE(parts().rubHintHand->isVisible());
  EXPECT_EQ(parts().rubHintHand->getPosition(), Vec2(192, 532));
  f.down(kSoapIcon);
  h().advance(0.3);
  EXPECT_FALSE(ringShows(2));
  EXPECT_TRUE(soapCells(f, 3));
  EXPECT_EQ(state().soapedCells, 3);
  f.up(kWetBar);
}

struct SoapedCase {
  int cells;
  Stage stage;
  int toolHeld;
};
void PrintTo(const SoapedCase& c, std::ostream* os) { *os << c.cells << " cells"; }

class WashSoapEndTest : public WashStagesTest, public ::testing::WithParamInterface<SoapedCase> {};

// The soap stage ends on the 71st cell, not the 70th.
TEST_P(WashSoapEndTest, TheSoapEndsOnTheSeventyFirstCell) {
  const SoapedCase& c = GetParam();
  openShutter();
  finishPreWash();
  cleanWheels();
  dipSoap();
  const int bursts = timesPlayed("ToolComplete.mp3");
  LayerFinger f = finger();
  f.down(kWetBar);
  ASSERT_TRUE(soapCells(f, c.cells));
  ASSERT_EQ(state().soapedCells, c.cells);
  EXPECT_EQ(state().stage, c.stage);
  EXPECT_EQ(state().toolHeld, c.toolHeld);
  // Every cell pulses once for each cell soaped.
  EXPECT_EQ(cell(1).sprite->getNumberOfRunningActions(), static_cast<std::size_t>(c.cells));
  f.up(kWetBar);
  EXPECT_EQ(timesPlayed("ToolComplete.mp3") > bursts, c.stage == Stage::kShower) << "the stage's burst";
}

INSTANTIATE_TEST_SUITE_P(ph3_wash_view, WashSoapEndTest,
                         ::testing::Values(SoapedCase{70, Stage::kSoap, W::kToolInHand},
                                           SoapedCase{71, Stage::kShower, W::kNoTool}));

// A tool's icon tapped before or after its stage takes nothing.
TEST_F(WashStagesTest, AToolIconOutOfItsStageDoesNothing) {
  openShutter();
  finishPreWash();
  ASSERT_EQ(state().stage, Stage::kTyreCleaner);
  for (Vec2 icon : {kSoapIcon, kShowerIcon}) {
    tap(icon);
    EXPECT_EQ(state().toolHeld, W::kNoTool);
  }
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 1) << "only the shutter's";
  cleanWheels();
  ASSERT_EQ(state().stage, Stage::kSoap);
  const int taps = timesPlayed("Tap button.mp3");
  LayerFinger f = finger();
  f.down(kTyreCleanerIcon);
  EXPECT_EQ(state().toolHeld, W::kNoTool);
  EXPECT_FALSE(parts().heldTyreCleaner->isVisible());
  f.up(kTyreCleanerIcon);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), taps);
}

TEST_F(WashStagesTest, TheToolIconsTakeTapsOnlyWhereThePanelShowsThem) {
  openShutter();
  LayerFinger f = finger();
  washAllSpots(f);
  f.up(jetOver(W::kDirtSpots));
  ASSERT_EQ(state().stage, Stage::kTyreCleaner);
  tap(kTyreCleanerIcon);  // the panel is still above the stage
  EXPECT_EQ(state().toolHeld, W::kNoTool);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 1);
}

}  // namespace
