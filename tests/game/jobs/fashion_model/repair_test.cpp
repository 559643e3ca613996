// Level 25, the equipment repair scene, played with a finger: its frame and panel, the opening
// line and the hand, picking items up and letting them go, the two pages, the repair popup (an
// item reaching its equipment opens it during the move), its close button, the finished repairs
// (a mini-game's end stood in for by its finishing step) and the sixth leading on to the studio,
// and the idle hint.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Journal.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "game/jobs/fashion_model/RepairFixture.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

// These strings are matched against the names of the effects played, so the odd spelling is part
// of the lookup: tidying one here without renaming the sound makes its count come out as zero.
constexpr const char* kOpeningVoice = "Before the shooting let's checkout the equipments.mp3";
constexpr const char* kPopupOpen = "popup open.mp3";
constexpr const char* kPopupClose = "popup close.mp3";
constexpr const char* kToolComplete = "ToolComplete.mp3";

// Gives the plain tests a suite name of their own on the common fixture; the parameterised idle
// tests derive from the same base separately, since a TEST_F has no parameter to read.
class RepairSceneTest : public RepairTest {};

// ---- the frame ----------------------------------------------------------------------------------

TEST_F(RepairSceneTest, ThePanelSitsOverThePopupWithHomeDoneAndPreviousMovedRight) {
  openRepair();
  ASSERT_NE(repair, nullptr);
  EXPECT_EQ(WhichLevel, 9);
  // The whole list is compared, so both the order (scene first, then its panel) and the absence of
  // further entries are checked.
  EXPECT_EQ(h().screens(), (std::vector<std::string>{"brevastol: Phase16_ShootingItems", "brevastol: SettingPanel"}));
  EXPECT_EQ(repair->panel->getLocalZOrder(), 10000);
  EXPECT_FLOAT_EQ(repair->panel->homeButton->getPositionX(), 160);
  EXPECT_FLOAT_EQ(repair->panel->previousButton->getPositionX(), 255);
  EXPECT_FLOAT_EQ(repair->panel->doneButton->getPositionX(), 1770);
  EXPECT_FLOAT_EQ(repair->panel->nextButton->getPositionX(), 708) << "next stays";
  EXPECT_EQ(repair->hintHand->getLocalZOrder(), 1000);
  // The anchor is the top left corner, y growing upwards, so the hand positions expected in the
  // later tests say where that corner lies, not the middle of the picture.
  EXPECT_EQ(repair->hintHand->getAnchorPoint(), Vec2(0, 1));
}

TEST_F(RepairSceneTest, TheOpeningLineAtOneSecondShowsTheHandTwoSecondsLaterBesideItemZero) {
  openRepair();
  EXPECT_FALSE(repair->hintHand->isVisible());
  // One second to the voice, two more to the hand, and 0.05 s of slack for the steps on which they
  // land.
  h().advance(3.05);
  const auto voice = effectsOf(kOpeningVoice);
  ASSERT_EQ(voice.size(), 1u);
  EXPECT_NEAR(voice[0].startTime - builtAt, 1.0, 0.02);
  EXPECT_TRUE(repair->hintHand->isVisible());
  EXPECT_EQ(repair->hintHand->getPosition(), Vec2(79, 868));
  h().advance(0.5);
  EXPECT_NEAR(repair->hintHand->getScale(), 0.9f, 0.01) << "the pulse";
}

// ---- items in the panel -------------------------------------------------------------------------

// Each item: its voice and where the hand marks its equipment (the tall-phone layout: I5_Width 44).
struct PickUpCase {
  int item;
  const char* voice;
  // Compared exactly, so these numbers hold for the fixture's screen layout and no other.
  Vec2 hint;
};
constexpr PickUpCase kPickUps[] = {
    {0, "let's repair the microphone.mp3", {642, 321}},
    {1, "Fix the broken bulb.mp3", {404, 710}},
    {2, "drag the axe to repair tha chair.mp3", {697, 537}},
    {3, "drag clapper board.mp3", {707, 274}},
    {4, "Repair the chip.mp3", {210, 450}},
    {5, "Join the wires.mp3", {689, 793}},
};

TEST_F(RepairSceneTest, APickedUpItemSaysItsLineAndTheHandMarksItsEquipment) {
  openRepair();
  for (const PickUpCase& c : kPickUps) {
    SCOPED_TRACE("item " + std::to_string(c.item));
    // Items 4 and 5 are on the second page, and an item on the page not shown cannot be hit.
    showPageOf(c.item);
    finger().down(home(c.item));
    // The item panel's tag is the record of what is held: the item's number from the touch on,
    // kNoItem when nothing is.
    EXPECT_EQ(repair->itemPanel->getTag(), c.item);
    // The scene is not reopened between items and the count runs on, but no two items share a
    // voice, so one is right for each.
    EXPECT_EQ(timesPlayed(c.voice), 1);
    EXPECT_EQ(repair->hintHand->getPosition(), c.hint);
    EXPECT_FALSE(repair->panel->homeButton->isVisible()) << "the HUD hides during the drag";
    finger().up(home(c.item));
    // Waits out the slide home, during which the item could not be taken.
    h().advance(0.45);
  }
}

TEST_F(RepairSceneTest, AnItemLetGoShortSlidesHomeAndCannotBeTakenUntilItIsThere) {
  openRepair();
  finger().down(home(1));
  finger().move({300, 300});
  // A held item is raised to 5 to draw over its neighbours; at rest it is back at 1, as the popup
  // test checks.
  EXPECT_EQ(item(1)->getLocalZOrder(), 5);
  EXPECT_NEAR(item(1)->getPositionX(), 300, 0.01);
  EXPECT_NEAR(item(1)->getPositionY(), 370, 0.01) << "70 above the finger";
  // Counts the effects of every name, so a sound of any kind on the release would show up below.
  const int voices = static_cast<int>(engine::AudioPlayer::instance().effectRecords().size());
  finger().up({300, 300});
  EXPECT_EQ(repair->itemPanel->getTag(), Repair::kNoItem);
  EXPECT_EQ(repair->hintHand->getPosition(), Repair::kParking);
  EXPECT_TRUE(repair->panel->homeButton->isVisible());
  EXPECT_EQ(static_cast<int>(engine::AudioPlayer::instance().effectRecords().size()), voices) << "no voice";
  h().advance(0.2);
  // The second touch aims at where the item is now, not at its home, so a miss can be put down to
  // the slide and not to the place touched.
  const Vec2 halfWay = item(1)->getPosition();
  finger().down(halfWay);
  EXPECT_EQ(repair->itemPanel->getTag(), Repair::kNoItem) << "still sliding";
  finger().up(halfWay);
  // With the 0.2 s before it this makes 0.45 s, enough for the slide to end exactly on the home
  // position.
  h().advance(0.25);
  EXPECT_EQ(item(1)->getPosition(), home(1));
  finger().down(home(1));
  EXPECT_EQ(repair->itemPanel->getTag(), 1) << "home again";
}

TEST_F(RepairSceneTest, OnlyTheLiveArrowSwitchesPagesAndHiddenItemsCannotBeHit) {
  openRepair();
  // Pages are switched by scale: 1 for an item on the shown page, 0 for the rest. With four items
  // on the first page, item 4 gives false == true, so 0, on page 1, and false == false, so 1, on
  // page 2.
  auto pageShown = [&](bool first) {
    for (int n = 0; n < Repair::kItems; ++n)
      EXPECT_EQ(item(n)->getScale(), (n < Repair::kFirstPageItems) == first ? 1.0f : 0.0f) << "item " << n;
  };
  pageShown(true);
  finger().tap(repair->upArrow->getPosition());
  pageShown(true);
  // A dead arrow is dimmed with the same opacity as a repaired item.
  EXPECT_EQ(repair->upArrow->getOpacity(), Repair::kRepaired) << "the up arrow is dead on page 1";

  finger().tap(repair->downArrow->getPosition());
  pageShown(false);
  EXPECT_EQ(repair->downArrow->getOpacity(), Repair::kRepaired);
  EXPECT_EQ(repair->upArrow->getOpacity(), Repair::kAvailable);
  // One sound after two taps: the tap on the dead up arrow was silent as well.
  EXPECT_EQ(timesPlayed(kOtherButtonSound), 1);
  h().advance(0.2);
  EXPECT_NEAR(repair->downArrow->getScale(), 0.9f, 0.01) << "the bounce";
  // The second page's items reuse the first page's places, so items 0 and 4 share a home. Page 2
  // has just two items, which leaves the place of item 2 empty.
  finger().down(home(0));
  EXPECT_EQ(repair->itemPanel->getTag(), 4) << "the item shown there, not the hidden item 0";
  finger().up(home(0));
  h().advance(0.45);
  finger().down(home(2));
  EXPECT_EQ(repair->itemPanel->getTag(), Repair::kNoItem) << "item 2 is hidden";
  finger().up(home(2));

  finger().tap(repair->upArrow->getPosition());
  pageShown(true);
}

// ---- the popup ----------------------------------------------------------------------------------

TEST_F(RepairSceneTest, AnItemReachingItsEquipmentOpensItsPopupDuringTheMoveAlreadyHome) {
  openRepair();
  for (int n = 0; n < Repair::kItems; ++n) {
    SCOPED_TRACE("item " + std::to_string(n));
    // The finger is still down when this returns; what follows happens within the same touch, up
    // to the release further on.
    carryToEquipment(n);
    engine::Layer* popup = repair->popupLayer();
    ASSERT_NE(popup, nullptr) << "open before the release";
    EXPECT_EQ(popup->getLocalZOrder(), Repair::kPopupZ);
    EXPECT_EQ(repair->currentItem, n);
    EXPECT_EQ(item(n)->getPosition(), home(n));
    EXPECT_EQ(item(n)->getLocalZOrder(), 1);
    EXPECT_EQ(repair->itemPanel->getTag(), Repair::kNoItem);
    // The count runs on through the loop: 3 by the time item 2 has opened its popup.
    EXPECT_EQ(timesPlayed(kPopupOpen), n + 1);
    // The pictures are numbered from 1, so item 0 shows Phase16_popupImg_1.png.
    auto* picture = engine::testing::findImage("Phase16_popupImg_" + std::to_string(n + 1) + ".png");
    ASSERT_NE(picture, nullptr);
    EXPECT_FLOAT_EQ(picture->getScale(), 2);
    EXPECT_EQ(repair->closeButton->getPosition(), n == 5 ? Vec2(719, 759) : Vec2(719, 852)) << "the wires move it";

    finger().move(onHand() + Vec2(-200, -200));
    EXPECT_EQ(item(n)->getPosition(), home(n)) << "the rest of the touch moves nothing";
    finger().up(onHand());
    EXPECT_NE(repair->popupLayer(), nullptr);
    EXPECT_FALSE(repair->panel->homeButton->isVisible()) << "the HUD stays hidden under the popup";
    // Closing by the button repairs nothing, so the next item starts from a scene without a popup
    // and with the items still available.
    finger().tap(repair->closeButton->getPosition());
  }
}

TEST_F(RepairSceneTest, TheCloseButtonCountsNothingAndTheIdleCounterWaitsForALaterTakenTouch) {
  openRepair();
  openItem(2);
  h().advance(2.05);
  // The counter goes up once a second, so 2.05 s gives 2. The checks below build on this value,
  // hence the ASSERT.
  ASSERT_EQ(repair->idleCounter, 2);
  finger().tap(repair->closeButton->getPosition());
  EXPECT_EQ(repair->popupLayer(), nullptr);
  EXPECT_EQ(timesPlayed(kPopupClose), 1);
  EXPECT_EQ(repair->repairCount, 0);
  EXPECT_EQ(item(2)->getOpacity(), Repair::kAvailable);
  EXPECT_EQ(repair->hintHand->getPosition(), Repair::kParking);
  EXPECT_TRUE(repair->panel->homeButton->isVisible());

  h().advance(5);
  EXPECT_EQ(repair->idleCounter, 2) << "the close tap was not taken: the counter stands still";
  // An empty spot, so the touch is taken without picking anything up. It sets the counter back to
  // 0, and 3.05 s later it reads 3; carrying on from 2 would have given 5.
  finger().tap({400, 120});
  h().advance(3.05);
  EXPECT_EQ(repair->idleCounter, 3) << "counting from the taken touch's end";
  finger().down(home(2));
  EXPECT_EQ(repair->itemPanel->getTag(), 2) << "still available";
}

TEST_F(RepairSceneTest, AFinishedRepairClosesThePopupHalfASecondLaterAndGreysTheItemOut) {
  openRepair();
  openItem(0);
  // From here until the popup closes the scene takes no touches, so nothing can be pressed in the
  // half second between.
  repair->FinishRepair();
  EXPECT_FALSE(touchListenerOn());
  // The two checks, at 0.45 s and 0.55 s, bracket the half second.
  h().advance(0.45);
  EXPECT_NE(repair->popupLayer(), nullptr);
  h().advance(0.1);
  EXPECT_EQ(repair->popupLayer(), nullptr);
  EXPECT_TRUE(touchListenerOn());
  EXPECT_EQ(timesPlayed(kPopupClose), 1);
  EXPECT_TRUE(repair->panel->homeButton->isVisible());
  EXPECT_EQ(repair->repairCount, 1);
  EXPECT_EQ(item(0)->getOpacity(), Repair::kRepaired);

  finger().down(home(0));
  EXPECT_EQ(repair->itemPanel->getTag(), Repair::kNoItem) << "a repaired item cannot be taken";
  finger().up(home(0));
  // Calls the closing step directly with no popup open: a repeated call must not count the same
  // repair twice.
  repair->DoneToolPopUp();
  EXPECT_EQ(repair->repairCount, 1) << "nothing to finish without a popup";
}

// The equipment each repair shows: three items change a picture, the others none.
struct RepairedCase {
  int item;
  const char* image;  // the equipment's picture after it, or null
};
// Item 5 is left out because its repair ends the scene; the test below handles it on its own after
// these five.
constexpr RepairedCase kRepaired[] = {
    {0, nullptr}, {1, "Phase16_BlackLightImg_2.png"}, {2, "Phase16_chairImg_2.png"}, {3, nullptr}, {4, nullptr},
};

TEST_F(RepairSceneTest, ThreeRepairsShowTheirEquipmentMendedAndTheSixthMovesOnToTheStudio) {
  openRepair();
  // Reads the pictures in a fixed order, so the same index in two lists means the same piece of
  // equipment.
  auto equipmentImages = [&] {
    std::vector<std::string> names;
    for (engine::Sprite* s : {repair->blackLightSprite, repair->cameraSprite, repair->orangeLightSprite,
                              repair->chairEquipment, repair->musicSystemSprite, repair->boardSprite, repair->tvSprite})
      names.push_back(s->imageName());
    return names;
  };
  for (const RepairedCase& c : kRepaired) {
    SCOPED_TRACE("item " + std::to_string(c.item));
    // Taken anew for each item: mended pictures stay mended, and a comparison with the opening
    // state would count the earlier repairs again.
    const std::vector<std::string> before = equipmentImages();
    openItem(c.item);
    finishRepair();
    const std::vector<std::string> after = equipmentImages();
    int changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
      if (before[i] != after[i]) {
        // A change where the table has null fails against the empty string. A change that should
        // have come but did not never gets here, which is why the count is checked after the loop.
        ++changed;
        EXPECT_EQ(after[i], c.image ? c.image : "");
      }
    EXPECT_EQ(changed, c.image ? 1 : 0);
  }
  EXPECT_EQ(timesPlayed(kToolComplete), 0);
  openItem(5);
  repair->FinishRepair();
  // Stepping on from here until the popup is gone gives the moment of the sixth repair to within
  // one step, and the fade is timed from it.
  h().advance(0.5);
  while (repair->popupLayer()) h().step();
  const double sixthAt = h().now();
  EXPECT_EQ(repair->orangeLightSprite->imageName(), "Phase16_OrangeLightImg_2.png");
  // The count is one past the number of items once the sixth repair is in, so it cannot be read as
  // the number repaired at that point.
  EXPECT_EQ(repair->repairCount, 7);
  EXPECT_EQ(timesPlayed(kToolComplete), 1);
  ASSERT_NE(repair->phaseParticles, nullptr);
  EXPECT_TRUE(repair->phaseParticles->isActive());
  EXPECT_EQ(transitionName(), "TransitionFade");
  // Timed from the sixth repair, not from the last call: 0.95 s is still inside the fade and 1.05
  // s is past it, so the fade lasts about one second.
  h().advance(sixthAt + 0.95 - h().now());
  EXPECT_EQ(transitionName(), "TransitionFade") << "still fading";
  h().advance(0.1);
  EXPECT_EQ(transition(), nullptr);
  EXPECT_EQ(h().runningLayerName(), "Phase16_ShootingView");
}

// ---- the idle hint ------------------------------------------------------------------------------

// Which items are repaired first, which page is shown, and where the idle hint points (none:
// nothing is said and the hand stays).
struct IdleCase {
  // Becomes the end of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::vector<int> repaired;
  bool secondPage;
  int hinted;  // -1 for none
};

class IdleHintTest : public RepairTest, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(IdleHintTest, FiftySecondsAfterTheLastTouchTheFirstItemLeftOnTheShownPageIsHinted) {
  const IdleCase& c = GetParam();
  openRepair();
  // The idle hint speaks the same line as the opening, so the opening one has to be over before
  // the count is taken as a baseline.
  h().advance(1.1);  // past the opening line
  for (int n : c.repaired) {
    openItem(n);
    finishRepair();
  }
  if (c.secondPage) showPageOf(4);
  // Restarts the idle count after the repairs and the page change, so the 50 s below run from a
  // known moment.
  finger().tap({400, 120});
  // Read after the tap, so it is the place the hand must keep when there is nothing to hint.
  const Vec2 handBefore = repair->hintHand->getPosition();
  const int voices = timesPlayed(kOpeningVoice);
  h().advance(49.9);
  EXPECT_EQ(timesPlayed(kOpeningVoice), voices) << "not before 50 s";
  h().advance(0.2);
  if (c.hinted < 0) {
    EXPECT_EQ(timesPlayed(kOpeningVoice), voices);
    EXPECT_EQ(repair->hintHand->getPosition(), handBefore);
  } else {
    EXPECT_EQ(timesPlayed(kOpeningVoice), voices + 1);
    EXPECT_EQ(repair->hintHand->getPosition(), home(c.hinted));
  }
  // Checked in the cases without a hint too: the counter starts over at 50 s whether or not
  // anything was said.
  EXPECT_EQ(repair->idleCounter, 0) << "counting again";
}

// The search stays on the shown page. With items 0 to 3 repaired, page 1 gives no hint although 4
// and 5 are left, while page 2 gives 4. With 0 and 2 repaired, the first one left is 1.
INSTANTIATE_TEST_SUITE_P(Cases, IdleHintTest,
                         ::testing::Values(IdleCase{"Fresh", {}, false, 0}, IdleCase{"FirstDone", {0, 2}, false, 1},
                                           IdleCase{"PageDone", {0, 1, 2, 3}, false, -1},
                                           IdleCase{"OtherPage", {0, 1, 2, 3}, true, 4},
                                           IdleCase{"SecondPageFirst", {4}, true, 5}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(RepairSceneTest, NoIdleHintWhileAPopupIsOpen) {
  openRepair();
  h().advance(1.1);
  openItem(3);
  const int voices = timesPlayed(kOpeningVoice);
  // Longer than the 50 s limit, so the counter has run out once with the popup open and the
  // silence is not just a count cut short.
  h().advance(50.2);
  EXPECT_EQ(timesPlayed(kOpeningVoice), voices);
  EXPECT_EQ(repair->idleCounter, 0) << "the count starts over all the same";
}

// ---- ways out -----------------------------------------------------------------------------------

TEST_F(RepairSceneTest, ACancelledTouchLetsTheHeldItemGo) {
  openRepair();
  finger().down(home(3));
  // Carries the item away from home first, so that the final position shows it really slid back.
  finger().move({300, 300});
  h().touchDown(finger().at({500, 500}));  // the same finger pressed again: its release was lost
  // One step lets the scene deal with the cancelled touch before the held item is checked.
  h().step();
  EXPECT_EQ(repair->itemPanel->getTag(), Repair::kNoItem);
  EXPECT_TRUE(repair->panel->homeButton->isVisible());
  // Ends the second press, so that no finger is left down during the slide.
  h().touchUp(finger().at({500, 500}));
  h().advance(0.45);
  EXPECT_EQ(item(3)->getPosition(), home(3));
}

}  // namespace
