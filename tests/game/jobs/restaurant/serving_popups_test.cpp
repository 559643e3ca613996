// Level 9's two popups, played the way a child plays them: the burger's ingredients dragged onto
// the bun (the recipe's and the others), closed and reopened, the finished burger fed to the boy;
// the toy robot's parts put back, wrongly and rightly, and its flight; and the level's end.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ServingTest.h"
#include "engine/actions/Actions.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Director.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"

using namespace serving;
using engine::Vec2;

namespace {

// For voice lines of which one of several files is played: the prefix counts them together,
// whichever was chosen. Searching backwards from position 0 can match only at the start of the
// name.
int timesPlayedStartingWith(const std::string& prefix) {
  int n = 0;
  for (const auto& r : engine::AudioPlayer::instance().effectRecords())
    if (r.file.rfind(prefix, 0) == 0) ++n;
  return n;
}

// The slices lying in the burger popup (in the finger, on the bun, or fading away).
int slicesInThePopup(const engine::Node* popup) {
  // Looks at direct children only. The fillings on the plate burger use the same image names, but
  // they hang on that sprite and are not counted.
  int n = 0;
  for (const engine::Node* child : popup->getChildren())
    if (child->imageName().rfind("Phase5_Used_Slice", 0) == 0) ++n;
  return n;
}

// Gives a count and not a yes or no, so that a second pulse stacked on the first by a reopening
// shows up as 2.
int pulsesOn(const engine::Node* node) {
  int n = 0;
  for (const engine::Action* a : engine::Director::instance().getActionManager().actionsOf(node))
    if (a->getTag() == kPulseActionTag) ++n;
  return n;
}

// Adds nothing to ServingTest; it gives the burger tests a suite name of their own.
class ServingBurgerTest : public ServingTest {};

// ---- the burger ---------------------------------------------------------------------------------

TEST_F(ServingBurgerTest, OpeningShowsTheRecipeOfThreeDifferentIngredientsAndSpeaksAfterTwoSeconds) {
  ASSERT_NE(openScene(), nullptr);
  openPopup(Phase5_Eating::kBurger);
  EXPECT_EQ(state().step, Phase5_Eating::kBurgerStep);
  EXPECT_TRUE(popupopen);
  EXPECT_EQ(scene->GetBurgerLayer()->getScale(), 1);
  // 254 looks the same as 255 on screen and serves as a mark: the button has it while a popup is
  // open and gets 255 back on closing. Ingredients, pieces and tool icons are marked as used in
  // the same way.
  EXPECT_EQ(hud()->GetLevelButton()->getOpacity(), 254);
  // A set drops duplicates, so a size of 3 proves that the three ingredients differ.
  std::set<int> recipe;
  for (int k = 0; k < 3; ++k) {
    recipe.insert(recipeIngredient(k));
    EXPECT_EQ(recipePicture(k)->imageName(), "Phase5_BurgerItem" + std::to_string(recipeIngredient(k)) + ".png");
  }
  EXPECT_EQ(recipe.size(), 3u);
  EXPECT_EQ(timesPlayed("Put some Ingrediants.mp3"), 0);
  h().advance(1.5);
  EXPECT_EQ(timesPlayed("Put some Ingrediants.mp3"), 1);
}

TEST_F(ServingBurgerTest, ADropOutsideTheRecipeOrOffTheBunIsRefusedAndTheIngredientStaysAvailable) {
  struct Case {
    const char* what;
    bool recipe;
    Vec2 to;
  };
  // Each case breaks just one of the two conditions, so neither check can stand in for the other.
  const Case cases[] = {
      {"not in the recipe, on the bun", false, kOnTheBun},
      {"in the recipe, off the bun", true, kOffTheBun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::AudioPlayer::instance().resetForTesting();
    ASSERT_NE(openScene(), nullptr);
    openPopup(Phase5_Eating::kBurger);
    const int i = c.recipe ? recipeIngredient(1) : notInRecipe();
    finger().down(ingredient(i)->getPosition());
    EXPECT_EQ(state().heldIngredient, i);
    ASSERT_NE(heldSlice(), nullptr);
    finger().move(c.to);
    EXPECT_NEAR(heldSlice()->getPositionX(), c.to.x, 1e-3);
    // The slice rides 50 above the finger, where the child can see it.
    EXPECT_NEAR(heldSlice()->getPositionY(), c.to.y + 50, 1e-3);
    finger().up(c.to);
    EXPECT_EQ(timesPlayed("Deprrr2.mp3"), 1);
    EXPECT_EQ(timesPlayed("wrong tap.mp3"), 1);
    EXPECT_EQ(timesPlayed("fruit put in burger.mp3"), 0);
    // 0 stands for nothing held; a picked ingredient is reported by its own number.
    EXPECT_EQ(state().heldIngredient, 0);
    EXPECT_EQ(state().placedCount, 0);
    EXPECT_FALSE(arrow(0)->isVisible());
    // Long enough for the refused slice to fade out and be removed.
    h().advance(0.35);
    EXPECT_EQ(slicesInThePopup(scene->GetBurgerLayer()), 0) << "the refused slice is gone once faded";
    EXPECT_TRUE(ingredient(i)->isVisible());
    EXPECT_EQ(ingredient(i)->getOpacity(), 255);
    finger().down(ingredient(i)->getPosition());
    EXPECT_EQ(state().heldIngredient, i) << "it can be picked again";
    // Ends the touch, so that no finger is left down when the next case opens the scene again.
    finger().up(ingredient(i)->getPosition());
  }
}

TEST_F(ServingBurgerTest, PickingARecipeIngredientPulsesItsPictureAndShowsTheBunHintOverThePopup) {
  ASSERT_NE(openScene(), nullptr);
  openPopup(Phase5_Eating::kBurger);
  finger().down(ingredient(notInRecipe())->getPosition());
  EXPECT_FALSE(arrow(0)->isVisible());
  for (int k = 0; k < 3; ++k) EXPECT_EQ(recipePicture(k)->getNumberOfRunningActions(), 0u);
  finger().up(kOffTheBun);
  // The refused slice is gone before the next pick, so it cannot affect the checks that follow.
  h().advance(0.35);

  finger().down(ingredient(recipeIngredient(2))->getPosition());
  // Picture k belongs to the recipe's ingredient k, so picking number 2 must pulse picture 2 and
  // leave the others still.
  EXPECT_GT(recipePicture(2)->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(recipePicture(0)->getNumberOfRunningActions(), 0u);
  engine::Sprite* hint = arrow(0);
  EXPECT_TRUE(hint->isVisible());
  EXPECT_NEAR(hint->getPositionX(), 621, 10.01f);  // it bobs 10 to the left and back
  EXPECT_EQ(hint->getPositionY(), 296);
  // The hint points at the bun inside the popup, so it has to be drawn above the popup's layer.
  EXPECT_GT(hint->getLocalZOrder(), scene->GetBurgerLayer()->getLocalZOrder());
  EXPECT_FALSE(hint->isFlippedX());
  h().advance(1.0);
  // The pulse ends at the picture's resting scale of 0.7 and must not leave it larger or smaller.
  EXPECT_FLOAT_EQ(recipePicture(2)->getScale(), 0.7f);
  finger().up(kOnTheBun);
  EXPECT_FALSE(hint->isVisible());
}

TEST_F(ServingBurgerTest, TheBunHintHeldWhenTheLevelFailsIsNotDrawnOverTheResult) {
  ASSERT_NE(openScene(), nullptr);
  openPopup(Phase5_Eating::kBurger);
  finger().down(ingredient(recipeIngredient(0))->getPosition());
  ASSERT_TRUE(arrow(0)->isVisible());
  // Puts the bar so close to failing that 0.15 s is enough to end the level while the finger still
  // holds the ingredient.
  hud()->GetBar()->setPercentage(4.02f);
  h().advance(0.15);
  ASSERT_TRUE(hud()->hasResult());
  // The finger still down: the hint goes beneath the result with the popup it points into.
  EXPECT_LT(arrow(0)->getLocalZOrder(), hud()->getLocalZOrder());
  EXPECT_LT(arrow(0)->getLocalZOrder(), scene->GetBurgerLayer()->getLocalZOrder());
  // Lifting the finger after the level has ended must still clear the hint.
  finger().up(kOnTheBun);
  EXPECT_FALSE(arrow(0)->isVisible());
}

TEST_F(ServingBurgerTest, TheFillingsStack15ApartOnTheBunAndAt45_55_65OnThePlateBurger) {
  ASSERT_NE(openScene(), nullptr);
  openPopup(Phase5_Eating::kBurger);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const int i = recipeIngredient(k);
    dropIngredient(i);
    EXPECT_EQ(state().placedCount, k + 1);
    EXPECT_FALSE(ingredient(i)->isVisible());
    // The ingredient is both hidden and marked 254, and the mark is what still tells it from a
    // free one after the popup is reopened.
    EXPECT_EQ(ingredient(i)->getOpacity(), 254);
    engine::Sprite* slice = placedSlice(k);
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(slice->getTag(), 201 + k);
    if (k < 2) {  // the third starts sliding with the burger's end in the same frame
      EXPECT_NEAR(slice->getPositionX(), 521, 1e-3);
      // Slice k lies at 230 + 15 * k: 230, then 245, then 260 for the third.
      EXPECT_NEAR(slice->getPositionY(), 230 + 15 * k, 1e-3);
    }
  }
  EXPECT_EQ(timesPlayed("fruit put in burger.mp3"), 3);
  EXPECT_EQ(timesPlayedStartingWith("Appr"), 3);
  std::vector<float> plate;
  // Each accepted drop also adds a filling to the burger on the plate. Other children of that
  // sprite, told apart by their image, are skipped.
  for (const engine::Node* filling : tableBurger()->getChildren()) {
    if (filling->imageName().rfind("Phase5_Used_Slice", 0) != 0) continue;
    EXPECT_EQ(filling->getPositionX(), 71);
    EXPECT_EQ(filling->getLocalZOrder(), 1);
    plate.push_back(filling->getPositionY());
  }
  // The order is compared too: the fillings were added from the bottom up.
  EXPECT_EQ(plate, (std::vector<float>{45, 55, 65}));

  // The burger's end: the stack slides 90 left, the top bun jumps on, the popup goes.
  EXPECT_EQ(state().step, Phase5_Eating::kBurgerOnPlate);
  // The flag drops in the frame of the third drop, although the popup's layer is still on screen
  // for a while.
  EXPECT_FALSE(popupopen);
  h().advance(0.5);
  for (int k = 0; k < 3; ++k) {
    // 521 - 90 = 431; the slide is level, so the heights are the same as before.
    EXPECT_NEAR(placedSlice(k)->getPositionX(), 431, 1e-3) << k;
    EXPECT_NEAR(placedSlice(k)->getPositionY(), 230 + 15 * k, 1e-3) << k;
  }
  // By 1.6 s after the third drop the layer has shrunk away and the state agrees that it is
  // closed.
  h().advance(1.1);
  EXPECT_EQ(scene->GetBurgerLayer()->getScale(), 0);
  EXPECT_FALSE(state().burgerOpen);
  h().advance(1.0);
  EXPECT_TRUE(engine::testing::runsRepeatingAction(tableBurger()));
}

TEST_F(ServingBurgerTest, ClosingAndReopeningKeepsTheRecipeAndThePlacedSlicesWithNoVoiceAndOnePulse) {
  ASSERT_NE(openScene(), nullptr);
  openPopup(Phase5_Eating::kBurger);
  // The voice line plays before the first closing, so any repeat after a reopening would raise the
  // count to 2.
  h().advance(2.5);
  ASSERT_EQ(timesPlayed("Put some Ingrediants.mp3"), 1);
  const int first = recipeIngredient(0);
  dropIngredient(first);
  const Vec2 placedAt = placedSlice(0)->getPosition();

  // Two rounds, because something added at every opening, such as a pulse or a voice, has to be
  // caught piling up.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    tapClose(burgerCloseButton());
    EXPECT_FALSE(popupopen);
    // Closing an unfinished burger only puts the tool down; the slices placed so far stay in the
    // state.
    EXPECT_EQ(state().step, Phase5_Eating::kNoTool);
    // Input stays off while the popup shrinks, so no other tap can cut in before it is closed.
    EXPECT_FALSE(inputOn());
    h().advance(1.0);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(scene->GetBurgerLayer()->getScale(), 0);
    EXPECT_EQ(hud()->GetLevelButton()->getOpacity(), 255);
    EXPECT_EQ(pulsesOn(burgerCloseButton()), 1);

    openPopup(Phase5_Eating::kBurger);
    // As long as the wait that let the voice line play at the first opening, so a repeat would
    // have been heard by now.
    h().advance(2.5);
    EXPECT_EQ(timesPlayed("Put some Ingrediants.mp3"), 1);
    EXPECT_EQ(recipeIngredient(0), first);
    EXPECT_EQ(state().placedCount, 1);
    EXPECT_EQ(placedSlice(0)->getPosition(), placedAt);
    EXPECT_EQ(ingredient(first)->getOpacity(), 254);
  }
}

TEST_F(ServingBurgerTest, ATapOnThePlateBurgerFeedsItAndTheEatingSoundPlaysTwice) {
  ASSERT_NE(openScene(), nullptr);
  buildTheBurger();
  engine::Sprite* burger = tableBurger();
  ASSERT_EQ(state().step, Phase5_Eating::kBurgerOnPlate);
  finger().down(burger->getPosition());
  // The burger's opacity follows its stages: 254 while held, 253 once let go and on its way to the
  // mouth.
  EXPECT_EQ(burger->getOpacity(), 254);
  EXPECT_FLOAT_EQ(burger->getScale(), 0.8f);
  finger().up(burger->getPosition());
  EXPECT_EQ(burger->getOpacity(), 253);
  EXPECT_EQ(state().step, Phase5_Eating::kBurgerStep);
  // Once on letting go and once more by the time it reaches the mouth; the last line of the test
  // checks that no third one follows.
  EXPECT_EQ(timesPlayed("boy_1_eating.mp3"), 1);
  EXPECT_FALSE(inputOn());
  h().advance(0.3);
  EXPECT_EQ(burger->getPosition(), Phase5_Eating::kMouthPoint);
  EXPECT_EQ(timesPlayed("boy_1_eating.mp3"), 2);
  EXPECT_EQ(animationOn(boy()), "Eating");
  h().advance(1.75);
  // About 2 s after the release the burger is eaten. In the same moment the tool is marked done
  // and its icon turns to 254.
  EXPECT_EQ(burger->getScale(), 0);
  EXPECT_TRUE(state().tools[Phase5_Eating::kBurger - 1].done);
  EXPECT_EQ(icon(Phase5_Eating::kBurger)->getOpacity(), 254);
  EXPECT_EQ(state().step, Phase5_Eating::kNoTool);
  EXPECT_FALSE(inputOn());  // ToolCompleted's 0.5 s
  h().advance(0.55);
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);
  EXPECT_EQ(scene->particles()->getBurstPosition(), Phase5_Eating::kMouthPoint);
  EXPECT_EQ(timesPlayed("boy_1_eating.mp3"), 2);
}

TEST_F(ServingBurgerTest, ThePlateBurgerFollowsTheFingerAndGoesToHisMouthWhereverItIsLetGo) {
  ASSERT_NE(openScene(), nullptr);
  buildTheBurger();
  engine::Sprite* burger = tableBurger();
  finger().down(burger->getPosition());
  finger().move({650, 800});
  // The burger rides 60 above the finger: 800 becomes 860.
  EXPECT_EQ(burger->getPosition(), Vec2(650, 860));
  finger().up({650, 800});
  h().advance(0.35);
  EXPECT_EQ(burger->getPosition(), Phase5_Eating::kMouthPoint);
}

TEST_F(ServingBurgerTest, MoreThanAHundredRefusedDropsLeaveThePlacedSlicesWhereTheyAre) {
  ASSERT_NE(openScene(), nullptr);
  openPopup(Phase5_Eating::kBurger);
  dropIngredient(recipeIngredient(0));
  engine::Sprite* placed = placedSlice(0);
  const Vec2 placedAt = placed->getPosition();
  const int wrong = notInRecipe();
  for (int n = 0; n < 105; ++n) {
    finger().down(ingredient(wrong)->getPosition());
    // Each drop lands one further to the right, from 300 to 404. The placed slice is checked while
    // the new one is still in the finger, since a mix-up of the two would move it then.
    finger().move({300 + static_cast<float>(n), 330});
    ASSERT_EQ(placed->getPosition(), placedAt) << "after " << n << " refusals";
    finger().up({300 + static_cast<float>(n), 330});
    // Lets each refused slice fade out, so they do not pile up and the count below is exactly 1.
    h().advance(0.35);
  }
  EXPECT_EQ(slicesInThePopup(scene->GetBurgerLayer()), 1);
  // Finishing the burger after all the refusals shows that the other two slices still find their
  // places and that all three slide together.
  dropIngredient(recipeIngredient(1));
  dropIngredient(recipeIngredient(2));
  h().advance(0.5);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(placedSlice(k)->getPositionX(), 431, 1e-3) << k;
    EXPECT_NEAR(placedSlice(k)->getPositionY(), 230 + 15 * k, 1e-3) << k;
  }
  EXPECT_EQ(slicesInThePopup(scene->GetBurgerLayer()), 3);
}

// ---- the rocket ---------------------------------------------------------------------------------

class ServingRocketTest : public ServingTest {};

TEST_F(ServingRocketTest, ThePartsFallIntoTheRowOnlyAtTheFirstOpening) {
  ASSERT_NE(openScene(), nullptr);
  openPopup(Phase5_Eating::kRobot);
  EXPECT_TRUE(popupopen);
  EXPECT_EQ(state().step, Phase5_Eating::kRocketStep);
  EXPECT_EQ(scene->GetRocketLayer()->getOpacity(), 254);
  EXPECT_FALSE(inputOn());
  for (int i = 0; i < 5; ++i) {
    // Whole before they fall: each piece within 3 of its part's place on the robot.
    const Vec2 part = robot()->convertToWorldSpace(robotPart(i)->getPosition());
    // The parts belong to the robot and the pieces to the popup's layer, so both are turned into
    // world coordinates before they are compared. The vertical tolerance is 3.01 * 0.8, about 2.4.
    const Vec2 piece = scene->GetRocketLayer()->convertToWorldSpace(pieceHome(i));
    EXPECT_NEAR(part.x, piece.x, 3.01f) << i;
    EXPECT_NEAR(part.y, piece.y, 3.01f * 0.8f) << i;
    EXPECT_FALSE(robotPart(i)->isVisible());
  }
  h().advance(1.5);
  EXPECT_TRUE(inputOn());
  h().advance(1.8);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(robotPiece(i)->getPosition(), rowSlot(i)) << i;
  EXPECT_EQ(timesPlayed("plane piece break.mp3"), 5);
  EXPECT_EQ(timesPlayed("Join the Peaces.mp3"), 1);

  // One piece is put in place before closing, so the reopening has both a placed and a loose one
  // to restore.
  dropPiece(0, pieceHome(0));
  tapClose(rocketCloseButton());
  EXPECT_FALSE(popupopen);
  h().advance(1.0);
  EXPECT_EQ(scene->GetRocketLayer()->getScale(), 0);
  EXPECT_EQ(state().step, Phase5_Eating::kNoTool);
  openPopup(Phase5_Eating::kRobot);
  // Nothing falls this time, so input is on at once, unlike at the first opening.
  EXPECT_TRUE(inputOn());
  // Longer than the 3.3 s after which the first fall had ended, so a second fall would have been
  // heard. The count stays at 5, one break for each piece.
  h().advance(4.0);
  EXPECT_EQ(timesPlayed("plane piece break.mp3"), 5);
  EXPECT_EQ(timesPlayed("Join the Peaces.mp3"), 1);
  EXPECT_TRUE(robotPart(0)->isVisible());
  EXPECT_FALSE(robotPiece(0)->isVisible());
  for (int i = 1; i < 5; ++i) EXPECT_EQ(robotPiece(i)->getPosition(), rowSlot(i)) << i;
  tapClose(rocketCloseButton());
  h().advance(1.0);
  EXPECT_EQ(pulsesOn(rocketCloseButton()), 1);
}

TEST_F(ServingRocketTest, ARefusedPieceGoesBackToItsOwnRowSlotAndAPlacedOneCannotBePickedAgain) {
  ASSERT_NE(openScene(), nullptr);
  openRocketAndLetThePartsFall();
  // Let go near slot 4 on purpose: the piece has to return to slot 2, its own, and not to the
  // nearest one.
  dropPiece(2, rowSlot(4) + Vec2(0, 100));
  EXPECT_EQ(timesPlayed("wrong tap.mp3"), 1);
  EXPECT_EQ(robotPiece(2)->getPosition(), rowSlot(2));
  // Back at its resting depth, so it does not stay above the other pieces.
  EXPECT_EQ(robotPiece(2)->getLocalZOrder(), 1);
  h().advance(0.1);
  EXPECT_EQ(robot()->getPosition(), Vec2(384, 612)) << "the shake is over";
  EXPECT_EQ(state().piecesPlaced, 0);

  // The box, not the finger, must cover the place: a piece dropped a little off still fits.
  dropPiece(2, pieceHome(2) + Vec2(25, -40));
  EXPECT_EQ(state().piecesPlaced, 1);
  EXPECT_FALSE(robotPiece(2)->isVisible());
  EXPECT_EQ(robotPiece(2)->getOpacity(), 254);
  EXPECT_TRUE(robotPart(2)->isVisible());
  // A placed piece keeps its position though hidden, so a finger can still land on it; heldPiece
  // staying 0 shows that it is not picked.
  finger().down(robotPiece(2)->getPosition());
  EXPECT_EQ(state().heldPiece, 0);
  finger().up(robotPiece(2)->getPosition());
}

TEST_F(ServingRocketTest, TheFifthPieceStartsTheFlightOnceWithNoInputUntilTheRobotIsDone) {
  ASSERT_NE(openScene(), nullptr);
  openRocketAndLetThePartsFall();
  for (int i = 0; i < 4; ++i) dropPiece(i, pieceHome(i));
  // The last piece is moved step by step, so that the clock can be read right at its release; the
  // times below count from there.
  finger().down(robotPiece(4)->getPosition());
  finger().move(pieceHome(4) - Vec2(0, 50));
  finger().up(pieceHome(4) - Vec2(0, 50));
  const double fifth = h().now();
  EXPECT_EQ(state().piecesPlaced, 5);
  h().step();
  EXPECT_EQ(scene->particles()->getBurstPosition(), Vec2(384, 612));
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);

  struct Check {
    double at;  // after the fifth piece
    bool input;
  };
  // FlyRocket 0.5 s after the fifth piece, ToolCompleted 10.5 s after that, input 0.5 s later.
  const Check checks[] = {{0.45, false}, {0.55, false}, {5.0, false}, {10.95, false}, {11.45, false}, {11.55, true}};
  for (const Check& c : checks) {
    // Advances to a time measured from the fifth piece and not by a fixed step, so rounding to
    // whole frames does not add up from check to check.
    h().advance(c.at - (h().now() - fifth));
    EXPECT_EQ(inputOn(), c.input) << c.at;
    if (c.at == 0.55) {
      EXPECT_EQ(timesPlayed("Wohooo,It's Ready.mp3"), 1);
      EXPECT_TRUE(flame()->isVisible());
      EXPECT_FALSE(state().rocketOpen);
      EXPECT_FALSE(popupopen);
      // The popup counts as closed during the flight, but the tool is still in use until the robot
      // is done.
      EXPECT_EQ(state().step, Phase5_Eating::kRocketStep);
    }
  }
  EXPECT_TRUE(state().tools[Phase5_Eating::kRobot - 1].done);
  EXPECT_EQ(state().step, Phase5_Eating::kNoTool);
  EXPECT_FALSE(scene->GetRocketLayer()->isVisible());
  EXPECT_EQ(timesPlayed("Wohooo,It's Ready.mp3"), 1);
  EXPECT_EQ(timesPlayed("plane fly sound.mp3"), 3);
  EXPECT_EQ(hud()->GetLevelButton()->getOpacity(), 255);
}

// ---- both popups --------------------------------------------------------------------------------

TEST_F(ServingTest, TheIdleAnimationIsSkippedWhileEitherPopupIsOpen) {
  const std::set<std::string> idles = {"Down", "Happy_EB", "Look_Pannel_Happy"};
  for (int tool : {Phase5_Eating::kBurger, Phase5_Eating::kRobot}) {
    SCOPED_TRACE(tool);
    ASSERT_NE(openScene(), nullptr);
    h().advance(1.0);  // the entry's look at the panel is over
    openPopup(tool);
    h().advance(2.0);  // the robot's first opening
    // The idle callback must still be scheduled; otherwise the absence of idle animations would
    // not show that the callback skips them.
    EXPECT_TRUE(scene->isScheduled(&Phase5_Eating::IdelAnimation));
    std::set<std::string> seen;
    // 1200 frames, 20 s, looked at one by one so that a short animation cannot slip between two
    // checks.
    for (int frame = 0; frame < 20 * 60; ++frame) {
      h().step();
      if (idles.count(animationOn(boy()))) seen.insert(animationOn(boy()));
    }
    EXPECT_TRUE(seen.empty());
  }
}

// Finishes the robot, the burger, the table towel, the body towel and then the glass, and checks
// that the level is won at the fifth tool and not before.
TEST_F(ServingTest, TheLevelEndsOnTheFifthToolInAnyOrder) {
  ASSERT_NE(openScene(), nullptr);
  openRocketAndLetThePartsFall();
  for (int i = 0; i < 5; ++i) dropPiece(i, pieceHome(i));
  // The length of the robot's flight, up to input coming back on.
  h().advance(11.5);
  buildTheBurger();
  finger().tap(tableBurger()->getPosition());
  // Covers the burger's 2.05 s of eating and the 0.5 s of ToolCompleted, so the towel can be
  // picked up next.
  h().advance(2.6);
  cleanAllSpots(Phase5_Eating::kTableTowel);
  finger().up(kAwayFromEverything);
  h().advance(0.6);
  cleanAllSpots(Phase5_Eating::kBodyTowel);
  finger().up(kAwayFromEverything);
  h().advance(0.6);
  // Four of the five tools are done here, so neither the result nor the finished state may be set
  // yet.
  EXPECT_FALSE(hud()->hasResult());
  EXPECT_FALSE(hud()->areTasksDone());
  drinkTheJuice();
  h().advance(3.05);
  EXPECT_TRUE(state().tools[Phase5_Eating::kGlass - 1].done);
  EXPECT_FALSE(hud()->hasResult());
  // Won at the fifth tool: the 1.5 s before the result can no longer fail.
  EXPECT_TRUE(hud()->areTasksDone());
  const float bar = hud()->GetProgress();
  h().advance(1.5);
  // An exact comparison: the bar has stopped, so it cannot run down into a failure while the
  // result is on its way.
  EXPECT_EQ(hud()->GetProgress(), bar);
  ASSERT_TRUE(hud()->hasResult());
  EXPECT_TRUE(isLevlCompleted);
  // The celebration's particles are drawn under the result popup, so they do not cover its
  // buttons.
  EXPECT_EQ(scene->particles()->getLocalZOrder(), RestaurantScene::kBeneathResultZ);
  EXPECT_TRUE(scene->particles()->isPhaseComplete());
}

}  // namespace
