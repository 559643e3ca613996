// Level 9's two popups, members of Phase5_Eating: the burger recipe (three of six ingredients onto
// the bun, then the burger fed to the boy from his plate) and the rocket assembly (five broken-off
// parts of the toy robot put back, then its flight).
#include <cstdint>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/Animation.h"
#include "jobs/restaurant/HUDProgressLayer.h"
#include "jobs/restaurant/Phase5_Eating.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/Popup.h"
#include "toolkit/VoiceOver.h"

using namespace engine;

namespace {

constexpr const char* kPopupBackground = "Complete_PopupBg.png";
constexpr const char* kCloseImage = "Phase1_mouth-Close.png";
constexpr Vec2 kPopupCentre = {384, 512};
constexpr Vec2 kCloseAt = {697, 896};
constexpr float kOpenSeconds = 0.5f;
constexpr float kCloseDelay = 0.4f, kCloseSeconds = 0.5f;
constexpr float kCloseInputOff = 0.5f;
constexpr const char* kWindowOpen = "pop up Window open.mp3";
constexpr VoiceLine kWindowCloseLine = {"pop up Window close.mp3", 0.6f};  // as the popup shrinks
constexpr const char* kWrongTap = "wrong tap.mp3";

// ---- the burger ----------------------------------------------------------------------------------

constexpr ScenePiece kBurgerPanel = {"Phase1_Fruit_pop_Panel.png", kPopupCentre, 0};
// The two plus signs stand between the three recipe places: x 299 lies between 229 and 388, and x
// 473 between 388 and 543. If kRecipeAt moves, these must move with it.
constexpr ScenePiece kPluses[] = {{"Phase1_Fruit_pop_Pluse.png", {299, 869}, 0},
                                  {"Phase1_Fruit_pop_Pluse.png", {473, 869}, 0}};
constexpr const char* kIngredientImage = "Phase5_BurgerItem%d.png";
// Indexed from 0 in two rows of three, while the pictures are numbered from 1, so index 3, at
// {180, 496}, shows item 4.
constexpr Vec2 kIngredientAt[Phase5_Eating::kIngredients] = {{180, 675}, {380, 674}, {580, 658},
                                                             {180, 496}, {380, 491}, {580, 491}};
constexpr Vec2 kRecipeAt[Phase5_Eating::kRecipeSize] = {{229, 866}, {388, 866}, {543, 866}};
constexpr float kRecipeScale = 0.7f, kRecipePulseScale = 0.9f, kRecipePulseSeconds = 0.5f;
constexpr ScenePiece kShadow = {"Phase5_Burger-Shadow.png", {524, 196}, 0};
constexpr ScenePiece kBunBottom = {"Phase5_bread_bottom_1-hd copy.png", {521, 230}, 0};
constexpr ScenePiece kBunTop = {"Phase5_bread_top_1-hd.png", {255, 226}, 3};
// Raises the top bun from its resting 3 to the slices' own level of 10, so that it no longer lies
// beneath the fillings it lands on.
constexpr int kBunTopOnStackZ = 10;

constexpr VoiceLine kBurgerVoice = {"Put some Ingrediants.mp3", 2.73f};
constexpr float kBurgerVoiceDelay = 2.0f;

// Slices: in the finger 50 above it, tagged from 100 on; on the bun 200 + their place.
constexpr const char* kSliceImage = "Phase5_Used_Slice%d.png";
constexpr int kSliceZ = 10;
constexpr int kPlacedSliceTag = 200;
constexpr Vec2 kSliceAboveFinger = {0, 50};
// The bun's hint, beside it: (bun x + 100, shadow y + 100), drawn over the popup.
constexpr Vec2 kBunHintOffset = {100, 100};
constexpr int kBunHintZ = Phase5_Eating::kPopupZ + 1;
// The drop: a jump onto the stack, 15 a filling; the same filling on the plate burger.
constexpr float kStackStep = 15;
constexpr float kSliceJumpSeconds = 0.3f, kSliceJumpHeight = 150, kSliceTurn = 360;
// The filling's number is counted after it has been placed, so the three sit at y 45, 55 and 65 in
// the plate burger's own picture.
constexpr float kPlateFillingX = 71, kPlateFillingBaseY = 35, kPlateFillingStep = 10;
constexpr int kPlateFillingZ = 1;
constexpr float kDropInputOff = 0.3f;
constexpr float kRefusedFadeSeconds = 0.3f;
constexpr const char* kDropSound = "fruit put in burger.mp3";
constexpr const char* kPraiseVoice = "Appr%d.mp3";
constexpr int kPraiseVoices = 10;
constexpr const char* kRefusalVoice = "Deprrr%d.mp3";
constexpr int kRefusalVoiceNumber = 2;

// The burger done: the stack slides left, the top bun jumps on, the popup goes, the burger on the
// plate grows in and pulses.
constexpr float kBurgerCompleteDelay = 0.3f;
constexpr Vec2 kStackSlide = {-90, 0};
constexpr float kStackSlideSeconds = 0.5f;
constexpr Vec2 kBunTopJump = {180, 80};
constexpr float kBunTopJumpSeconds = 0.5f, kBunTopJumpHeight = 80;
constexpr float kBurgerPopupGoesAfter = 1.0f;
// The 1.5 s wait is the popup's 1.0 s wait plus its 0.5 s closing, so the plate burger starts
// growing only when the popup has gone. Change one of these times and the others have to follow.
constexpr float kPlateBurgerDelay = 1.5f, kPlateBurgerScale = 0.8f, kPlateBurgerSmall = 0.7f;
constexpr float kPlateBurgerGrowSeconds = 0.5f, kPlateBurgerPause = 0.5f, kPlateBurgerPulseSeconds = 0.5f;

// The feeding: held 60 above the finger, released anywhere it flies to his mouth.
constexpr Vec2 kBurgerAboveFinger = {0, 60};
constexpr float kToMouthSeconds = 0.3f, kSwallowSeconds = 0.2f;
constexpr float kEatingInputOff = 2.0f;
constexpr float kEatAnimDelay = 0.3f, kBackToIdleDelay = 4.0f, kBurgerDoneDelay = 2.0f, kEatBurstDelay = 2.5f;
constexpr const char* kEatingSound = "boy_1_eating.mp3";
constexpr const char* kEating[] = {"Eating", "Idle_EB"};
constexpr const char* kIdleLoop = "Idle_EB";
// The plate burger's latch: ready, in the finger, eaten.
constexpr uint8_t kBurgerReady = 255, kBurgerHeld = 254, kBurgerEaten = 253;

// ---- the rocket ----------------------------------------------------------------------------------

constexpr const char* kRocketPanelImage = "Phase5_Roket_Panel.png";
constexpr float kRocketPanelScale = 3;
constexpr const char* kRobotImage = "Phase5_Roket_Robot.png";
constexpr Vec2 kRobotAt = {384, 612};
// The robot's parts, in the robot's picture, and the loose pieces that belong to them, in the
// popup (the right ear's piece is the picture named so).
constexpr ScenePiece kRobotParts[Phase5_Eating::kRobotPieces] = {
    {"Phase5_Roket_Eyes.png", {168, 263}, 0},      {"Phase5_Roket_Left Ear.png", {256, 311}, 0},
    {"Phase5_Roket_Left Hand.png", {293, 87}, 0},  {"Phase6_Right Ear Cut.png", {94, 312}, 0},
    {"Phase6_Right hand - Cut.png", {48, 111}, 0},
};
constexpr ScenePiece kFlame = {"Phase5_Ani_1.png", {187, 0}, -1};
constexpr ScenePiece kPieces[Phase5_Eating::kRobotPieces] = {
    {"Phase5_Roket_Eyes.png", {379, 695}, 0},       {"Phase5_Roket_Left Ear.png", {466, 743}, 0},
    {"Phase5_Roket_Left Hand.png", {503, 517}, 0},  {"Phase5_Roket_Right Hand-1.png", {303, 741}, 0},
    {"Phase5_Roket_Right hand.png", {258, 542}, 0},
};
// Slot i belongs to piece i for good: the piece falls there on the first opening and returns there
// after a wrong drop, so two pieces never share a slot.
constexpr Vec2 kRowSlots[Phase5_Eating::kRobotPieces] = {{183, 233}, {283, 233}, {383, 233}, {483, 233}, {583, 233}};
// The rocket layer's own opacity remembers whether it has been opened before. The step from 255 to
// 254 can't be seen, but any other code that sets or fades this opacity would upset the test in
// OpenRocketPopup.
constexpr uint8_t kNeverOpened = 255, kOpened = 254;
// Opacity is the latch here too. A placed piece is hidden, but its bounding box remains, so this
// value is what keeps it from being picked up again.
constexpr uint8_t kPieceLoose = 255, kPiecePlaced = 254;
constexpr int kPieceHeldZ = 2, kPieceBackZ = 1;
constexpr Vec2 kPieceAboveFinger = {0, 50};

// The first opening: the parts break off one after another and fall into the row.
constexpr float kOpenRocketDelay = 0.5f, kFirstOpeningInputOff = 2.0f;
constexpr float kBreakStagger = 0.3f, kFallSeconds = 0.5f, kFallElasticPeriod = 1.0f;
constexpr float kPopDelay = 1.0f, kPopStagger = 0.1f, kPopSeconds = 0.1f;
constexpr VoiceLine kBreakSound = {"plane piece break.mp3", 3.0f};
constexpr const char* kRocketVoice = "Join the Peaces.mp3";
constexpr const char* kPieceSound = "plane piece put.mp3";

// A piece put back: the robot wiggles twice; a wrong drop: it shakes three times.
constexpr float kWiggleAngle = 5, kWiggleOut = 0.1f, kWiggleBack = 0.2f;
constexpr unsigned kWiggles = 2;
constexpr float kShake = 10, kShakeSeconds = 0.1f;
constexpr unsigned kShakes = 3;
constexpr float kPieceInputOff = 0.5f, kPieceBackSeconds = 0.3f;

// The flight: a turn, the flame, up and off, across the screen twice, gone; the tool done 10.5 s
// after it starts. Its offsets and places are the stage's own (not scaled).
constexpr float kSpinSeconds = 0.5f, kSpin = 360, kFlyDelay = 0.5f;
constexpr const char* kFlightVoice = "Wohooo,It's Ready.mp3";
constexpr VoiceLine kFlySound = {"plane fly sound.mp3", 3.0f};
constexpr float kFlySoundGaps[] = {1.0f, 0.7f, 0.3f, 1.0f};  // before, between and after the three
constexpr float kPanelAwaySeconds = 0.5f;
// The robot is hidden at 0.7 + 3 x 3.0 = 9.7 s, before its layer goes at 10.0 s and the tool is
// completed at 10.5 s. A longer leg needs both later times moved as well.
constexpr float kTakeOffDelay = 0.7f, kFlightLegSeconds = 3.0f;
constexpr Vec2 kUp = {0, 1000};
constexpr Vec2 kFirstPass = {-500, 400}, kFirstPassMove = {2000, 0};
constexpr float kFirstPassAngle = 90;
constexpr Vec2 kSecondPass = {1500, 400}, kSecondPassMove = {-2000, 500};
constexpr float kSecondPassAngle = -60;
constexpr float kRocketLayerGoesAfter = 10.0f;
constexpr float kRocketDoneDelay = 10.5f;
constexpr const char* kFlameFrames[] = {"Phase5_Ani_2.png", "Phase5_Ani_1.png"};
constexpr float kFlameFrameSeconds = 0.1f;

// Each swing goes out by `by` and back by the same amount, so the node ends where it began. The
// three shakes last 3 x (0.1 + 0.1) = 0.6 s. A new action is built on each call.
FiniteTimeAction* shake(float by) {
  return Repeat::create(
      Sequence::create(MoveBy::create(kShakeSeconds, Vec2(by, 0)), MoveBy::create(kShakeSeconds, Vec2(-by, 0))),
      kShakes);
}

// A touch in `space`'s own coordinates.
Vec2 touchIn(const Node* space, const Touch* touch) { return space->convertToNodeSpace(touch->getLocation()); }

}  // namespace

// ---- building ------------------------------------------------------------------------------------

void Phase5_Eating::CreateBurgerLayer() {
  // The layer is built in full at scale 0, so it takes no room on the stage until OpenBurger grows
  // it with PopupIn.
  burgerLayer_ = Layer::create();
  burgerLayer_->setScale(0);
  addChild(burgerLayer_, kPopupZ);

  createSpriteOrEmpty(burgerLayer_, kPopupBackground, kPopupCentre);
  AddPiece(burgerLayer_, kBurgerPanel);
  burgerClose_ = createSpriteOrEmpty(burgerLayer_, kCloseImage, kCloseAt);
  for (const ScenePiece& plus : kPluses) AddPiece(burgerLayer_, plus);
  for (int i = 0; i < kIngredients; ++i)
    ingredients_[i] = createSpriteOrEmpty(burgerLayer_, getFormatedString(kIngredientImage, i + 1), kIngredientAt[i]);

  // The recipe: the first three entries of a shuffle.
  engine::shuffleIndices(state_.order);
  // Being the start of a shuffle, the three entries differ, so no ingredient is asked for twice.
  // Entries count from 0 and pictures from 1: an order beginning 4, 0, 2 shows items 5, 1 and 3.
  for (int k = 0; k < kRecipeSize; ++k) {
    recipePictures_[k] =
        createSpriteOrEmpty(burgerLayer_, getFormatedString(kIngredientImage, state_.order[k] + 1), kRecipeAt[k]);
    ScaleOnScreen(recipePictures_[k], kRecipeScale);
  }
  shadow_ = AddPiece(burgerLayer_, kShadow);
  bunBottom_ = AddPiece(burgerLayer_, kBunBottom);
  bunTop_ = AddPiece(burgerLayer_, kBunTop);
}

void Phase5_Eating::CreatPalneLayer() {
  rocketLayer_ = Layer::create();
  rocketLayer_->setScale(0);
  addChild(rocketLayer_, kPopupZ);

  createSpriteOrEmpty(rocketLayer_, kPopupBackground, kPopupCentre);
  rocketPanel_ = createSpriteOrEmpty(rocketLayer_, kRocketPanelImage, kPopupCentre);
  ScaleOnScreen(rocketPanel_, kRocketPanelScale);
  rocketClose_ = createSpriteOrEmpty(rocketLayer_, kCloseImage, kCloseAt);
  robot_ = createSpriteOrEmpty(rocketLayer_, kRobotImage, kRobotAt);
  robot_->setScale(1);
  // The parts and the flame are children of the robot, so they turn, shake and fly with it. The
  // loose pieces below are children of the layer instead, so they can be dragged and laid in the
  // row while the robot stays put.
  for (int i = 0; i < kRobotPieces; ++i) parts_[i] = AddPiece(robot_, kRobotParts[i]);
  flame_ = AddPiece(robot_, kFlame);
  for (int i = 0; i < kRobotPieces; ++i) pieces_[i] = AddPiece(rocketLayer_, kPieces[i]);

  // The homes are read back from the sprites rather than from kPieces, so they match the positions
  // actually in use. This has to happen before OpenRocket moves the pieces, since DropPiece judges
  // every drop against these points.
  for (int i = 0; i < kRobotPieces; ++i) homes_[i] = pieces_[i]->getPosition();
  // At first the loose pieces lie over the robot and stand in for its parts. A part is shown when
  // its piece is put back.
  for (Sprite* part : parts_) part->setVisible(false);
  flame_->setVisible(false);
}

// ---- shared by both popups -----------------------------------------------------------------------

void Phase5_Eating::ClosePopup(Layer* popup, Sprite* closeButton) {
  FadeLevelButtonIn();
  popupopen = false;
  Tap_Sound();
  // One pulse, however often the popup is closed.
  closeButton->stopAllActionsByTag(kPulseActionTag);
  // Stopping the pulse can leave the button at a size halfway through it, so its scale is set
  // again before the new pulse starts from there.
  ScaleOnScreen(closeButton, 1);
  ScaleInOutEffect(closeButton);
  PopupOut(popup, kCloseSeconds, kWindowCloseLine, kCloseDelay);
  DisableTouchFor(kCloseInputOff);
  // Only what both popups share is reset here. The callers clear burgerOpen or rocketOpen
  // themselves, and without that their touch handlers would go on answering for a closed popup.
  state_.step = kNoTool;
}

// Moves whatever is in the finger. heldPiece and heldIngredient count from 1 with 0 for none,
// hence the - 1 on the index. The plate burger has no such number: it is held while its opacity is
// kBurgerHeld.
void Phase5_Eating::PopupTouchMoved() {
  const Vec2 p = touchPoint();
  if (state_.heldPiece > 0) {
    pieces_[state_.heldPiece - 1]->setPosition(p + kPieceAboveFinger);
  } else if (state_.heldIngredient > 0) {
    if (heldSlice_) heldSlice_->setPosition(p + kSliceAboveFinger);
  } else if (state_.step == kBurgerOnPlate && tableBurger_->getOpacity() == kBurgerHeld) {
    tableBurger_->setPosition(p + kBurgerAboveFinger);
  }
}

// Hands the release to the one thing being held, asking in the same order as PopupTouchMoved. Each
// drop method clears its held mark at once, so a second release finds nothing to drop. With
// nothing held, the release does nothing.
void Phase5_Eating::PopupTouchEnded() {
  if (state_.heldPiece > 0) DropPiece();
  else if (state_.heldIngredient > 0) DropIngredient();
  else if (tableBurger_->getOpacity() == kBurgerHeld) FeedBurger();
}

// ---- the burger ----------------------------------------------------------------------------------

void Phase5_Eating::OpenBurger() {
  MarkPopupOpen();
  Tap_Sound();
  state_.burgerOpen = true;
  state_.step = kBurgerStep;
  PopupIn(burgerLayer_, kOpenSeconds, kWindowOpen);
  State::ToolProgress& burger = progress(kBurger);
  // The instruction is spoken on the first opening only. The mark is set before the voice is
  // queued, so closing and opening again within the 2 s wait doesn't queue it twice.
  if (burger.voicePlayed) return;
  burger.voicePlayed = true;
  StopVoice();
  runAction(VoiceOver().wait(kBurgerVoiceDelay).say(kBurgerVoice).action());
}

void Phase5_Eating::BurgerTouchBegan(const Touch* touch) {
  if (!state_.burgerOpen) return;
  // The buttons and ingredients are children of the layer, and their bounding boxes are in its
  // coordinates, so the touch is converted before it is compared with them.
  const Vec2 p = touchIn(burgerLayer_, touch);
  if (burgerClose_->getBoundingBox().containsPoint(p)) {
    ClosePopup(burgerLayer_, burgerClose_);
    state_.burgerOpen = false;
    return;
  }
  // One slice at a time: another touch while a slice is held would otherwise overwrite heldSlice_
  // and leave the first slice lying in the popup.
  if (state_.heldIngredient > 0) return;
  for (int i = 1; i <= kIngredients; ++i) {
    Sprite* item = ingredients_[i - 1];
    // Hiding a used ingredient doesn't take away its bounding box. DropIngredient therefore also
    // sets its opacity to 254, and this test passes over it.
    if (!item->getBoundingBox().containsPoint(p) || item->getOpacity() != 255) continue;
    Tap_Sound();
    state_.heldIngredient = i;
    // Only an ingredient of the recipe pulses its picture and shows the hint; another one can
    // still be picked up, but DropIngredient will refuse it. The loop can stop at the first match
    // because the recipe holds no duplicates.
    for (int k = 0; k < kRecipeSize; ++k) {
      if (recipeIngredient(k) != i) continue;
      // ScaleTo sets an absolute scale, so the screen factor has to be multiplied in. With a
      // factor of 1.25 the picture grows to 1.125 and settles at 0.875; without it, the picture
      // would end at 0.7 and stay too small.
      const float f = ScreenFactorX();
      recipePictures_[k]->runAction(Sequence::create(ScaleTo::create(kRecipePulseSeconds, kRecipePulseScale * f),
                                                     ScaleTo::create(kRecipePulseSeconds, kRecipeScale * f)));
      Sprite* hint = arrows_[0];
      hint->setFlippedX(false);
      hint->setVisible(true);
      hint->setPosition(bunBottom_->getPositionX() + kBunHintOffset.x, shadow_->getPositionY() + kBunHintOffset.y);
      // Over the popup, which would hide it.
      hint->setLocalZOrder(kBunHintZ);
      break;
    }
    // The slice appears right under the finger and takes its place 50 above it at the first move.
    heldSlice_ = createSpriteOrEmpty(burgerLayer_, getFormatedString(kSliceImage, i), touchPoint(), kSliceZ);
    heldSlice_->setTag(sliceTag_++);
    return;
  }
}

void Phase5_Eating::DropIngredient() {
  // The number and the slice are copied before the fields are cleared, so both the refused and the
  // accepted path leave nothing marked as held.
  const int i = state_.heldIngredient;
  Sprite* slice = heldSlice_;
  state_.heldIngredient = 0;
  heldSlice_ = nullptr;
  bool inRecipe = false;
  for (int k = 0; k < kRecipeSize; ++k) inRecipe = inRecipe || recipeIngredient(k) == i;
  Sprite* item = ingredients_[i - 1];
  const bool accepted =
      bunBottom_->getBoundingBox().containsPoint(touchPoint()) && inRecipe && item->getOpacity() == 255;
  arrows_[0]->setVisible(false);
  DisableTouchFor(kDropInputOff);
  if (!accepted) {
    PlayVoice(getFormatedString(kRefusalVoice, kRefusalVoiceNumber).c_str());
    PlayEffect(kWrongTap);
    // Gone once faded: a refused slice is never taken for one on the bun.
    if (slice) slice->runAction(Sequence::create(FadeOut::create(kRefusedFadeSeconds), RemoveSelf::create()));
    return;
  }

  PlayEffect(kDropSound);
  item->setVisible(false);
  item->setOpacity(254);
  // Uses the count before it is raised, so the first filling lands on the bun itself and the next
  // two 15 and 30 higher.
  const Vec2 onStack = {bunBottom_->getPositionX(),
                        bunBottom_->getPositionY() + kStackStep * static_cast<float>(state_.placedCount)};
  // From here on the count is the filling's number from 1: the first gets tag 201 and index 0 in
  // placedSlices_. Moving this line would shift the stack, the tags and the plate burger's
  // fillings.
  ++state_.placedCount;
  if (slice) {
    slice->runAction(Spawn::create(JumpTo::create(kSliceJumpSeconds, onStack, kSliceJumpHeight, 1),
                                   RotateBy::create(kSliceJumpSeconds, kSliceTurn)));
    slice->setTag(kPlacedSliceTag + state_.placedCount);
    placedSlices_[state_.placedCount - 1] = slice;
  }
  // The same filling is added as a child of the plate burger, so it grows, pulses and flies to the
  // mouth with it.
  createSpriteOrEmpty(tableBurger_, getFormatedString(kSliceImage, i),
                      {kPlateFillingX, kPlateFillingBaseY + kPlateFillingStep * static_cast<float>(state_.placedCount)},
                      kPlateFillingZ);
  PlayVoice(getFormatedString(kPraiseVoice, static_cast<int>(random32() % kPraiseVoices) + 1).c_str());
  // The 0.3 s delay is as long as the slice's jump, so the third filling has landed before
  // BurgerComplete slides the stack away.
  if (state_.placedCount == kRecipeSize) scheduleOnce(&Phase5_Eating::BurgerComplete, kBurgerCompleteDelay);
}

void Phase5_Eating::BurgerComplete(float /*dt*/) {
  popupopen = false;
  FadeLevelButtonIn();
  bunTop_->setLocalZOrder(kBunTopOnStackZ);
  for (Node* part : {static_cast<Node*>(shadow_), static_cast<Node*>(bunBottom_)})
    part->runAction(MoveBy::create(kStackSlideSeconds, kStackSlide));
  // The slices are children of the layer, not of the bun, so each needs the same move to keep its
  // place in the stack. An entry is null when its filling was counted without a slice, and is
  // passed over.
  for (Sprite* slice : placedSlices_)
    if (slice) slice->runAction(MoveBy::create(kStackSlideSeconds, kStackSlide));
  // The two moves meet: with a screen factor of 1 the stack slides from x 521 to 431 while the top
  // bun jumps from 255 to 435. It lands at y 306, above the third filling at 260.
  bunTop_->runAction(JumpBy::create(kBunTopJumpSeconds, kBunTopJump, kBunTopJumpHeight, 1));
  PopupOut(burgerLayer_, kCloseSeconds, kWindowCloseLine, kBurgerPopupGoesAfter);
  // After 1.5 s the burger takes 0.5 s to grow, rests 0.5 s and then pulses between 0.8 and 0.7
  // without end. The endless part must stay last, since nothing after it in the sequence would
  // ever run. TableBurgerTouchBegan stops it.
  tableBurger_->runAction(Sequence::create(
      DelayTime::create(kPlateBurgerDelay), ScaleTo::create(kPlateBurgerGrowSeconds, kPlateBurgerScale),
      DelayTime::create(kPlateBurgerPause),
      Repeat::create(Sequence::create(ScaleTo::create(kPlateBurgerPulseSeconds, kPlateBurgerSmall),
                                      ScaleTo::create(kPlateBurgerPulseSeconds, kPlateBurgerScale)),
                     Repeat::kForever)));
  state_.burgerOpen = false;
  // This step is what lets PopupTouchMoved drag the burger from the plate.
  state_.step = kBurgerOnPlate;
}

void Phase5_Eating::TableBurgerTouchBegan() {
  const Vec2 p = touchPoint();
  if (!tableBurger_->getBoundingBox().containsPoint(p) || tableBurger_->getOpacity() != kBurgerReady) return;
  Eye_Rotation_Began();
  Tap_Sound();
  setBeganAnim();
  // The pulse would go on resizing the burger in the finger, so it is stopped, and the scale is
  // set because the pulse may have been caught anywhere between 0.7 and 0.8.
  tableBurger_->stopAllActions();
  tableBurger_->setScale(kPlateBurgerScale);
  tableBurger_->setOpacity(kBurgerHeld);
  tableBurger_->setPosition(p);
}

// Released anywhere, the burger goes to his mouth.
void Phase5_Eating::FeedBurger() {
  Eye_Rotation_Began();
  // Marked eaten before anything else, so the burger can be neither picked up nor fed a second
  // time while it is still flying.
  tableBurger_->setOpacity(kBurgerEaten);
  tableBurger_->runAction(
      Sequence::create(MoveTo::create(kToMouthSeconds, kMouthPoint), ScaleTo::create(kSwallowSeconds, 0)));
  PlayEffect(kEatingSound);
  DisableTouchFor(kEatingInputOff);
  // Counted from the release: the burger reaches the mouth at 0.3 s, just as the eating animation
  // starts, and has shrunk away by 0.5 s. The tool is completed at 2.0 s, and the boy is set back
  // to idle at 4.0 s.
  scheduleOnce(&Phase5_Eating::EatAnim, kEatAnimDelay);
  scheduleOnce(&Phase5_Eating::setToIdelAnimation, kBackToIdleDelay);
  state_.step = kBurgerStep;
  scheduleOnce(&Phase5_Eating::ToolCompleted, kBurgerDoneDelay);
  particles()->ResetParticle(false, kMouthPoint, kEatBurstDelay);
}

void Phase5_Eating::EatAnim(float /*dt*/) {
  PlayEffect(kEatingSound);
  // Clears what the boy was playing, so the eating chain doesn't have to follow or blend with an
  // animation left on a track.
  if (boy_) boy_->clearTracks();
  PlayAnimationChain(boy_, kBoyTrack, kEating, kIdleLoop);
}

// ---- the rocket ----------------------------------------------------------------------------------

void Phase5_Eating::OpenRocketPopup() {
  MarkPopupOpen();
  Tap_Sound();
  state_.rocketOpen = true;
  state_.step = kRocketStep;
  PopupIn(rocketLayer_, kOpenSeconds, kWindowOpen);
  // Later openings stop here, so the pieces stay in the row or on the robot as they were left. The
  // break below would otherwise send placed pieces back to their slots.
  if (rocketLayer_->getOpacity() != kNeverOpened) return;
  rocketLayer_->setOpacity(kOpened);
  // The wait equals the popup's opening time, so the parts begin to break off once it has reached
  // full size.
  scheduleOnce(&Phase5_Eating::OpenRocket, kOpenRocketDelay);
  DisableTouchFor(kFirstOpeningInputOff);
}

void Phase5_Eating::OpenRocket(float /*dt*/) {
  for (int i = 0; i < kRobotPieces; ++i) {
    const float fi = static_cast<float>(i);
    // Piece 2, for example, waits 0.6 s, falls until 1.1 s, rests 1.2 s, then vanishes at 2.3 s
    // and pops back to full size by 2.4 s. The ScaleTo of no duration gives the pop its start from
    // nothing.
    pieces_[i]->runAction(Sequence::create(
        DelayTime::create(kBreakStagger * fi),
        EaseElasticOut::create(MoveTo::create(kFallSeconds, kRowSlots[i]), kFallElasticPeriod),
        DelayTime::create(kPopDelay + kPopStagger * fi), ScaleTo::create(0, 0), ScaleTo::create(kPopSeconds, 1)));
    // The sound runs as a second action beside the fall, with the same opening wait, so each crack
    // is heard as its piece comes loose and doesn't hold up the movement.
    pieces_[i]->runAction(Sequence::create(DelayTime::create(kBreakStagger * fi), SayLine(kBreakSound),
                                           DelayTime::create(kPopDelay + kPopStagger * fi)));
  }
  State::ToolProgress& robot = progress(kRobot);
  if (robot.voicePlayed) return;
  robot.voicePlayed = true;
  PlayVoice(kRocketVoice);
}

void Phase5_Eating::RocketTouchBegan(const Touch* touch) {
  if (!state_.rocketOpen) return;
  const Vec2 p = touchIn(rocketLayer_, touch);
  if (rocketClose_->getBoundingBox().containsPoint(p)) {
    ClosePopup(rocketLayer_, rocketClose_);
    state_.rocketOpen = false;
    return;
  }
  if (state_.heldPiece > 0) return;
  for (int i = 0; i < kRobotPieces; ++i) {
    Sprite* piece = pieces_[i];
    if (!piece->getBoundingBox().containsPoint(p) || piece->getOpacity() != kPieceLoose) continue;
    PlayEffect(kPieceSound);
    // Lifts the held piece over the others, which lie at 0 or, after a wrong drop, at 1.
    piece->setLocalZOrder(kPieceHeldZ);
    state_.heldPiece = i + 1;
    return;
  }
}

void Phase5_Eating::DropPiece() {
  const int i = state_.heldPiece - 1;
  state_.heldPiece = 0;
  Sprite* piece = pieces_[i];
  DisableTouchFor(kPieceInputOff);
  // What counts is whether the piece covers its home point, not where the finger is, so a drop may
  // be off by up to half the piece's width or height. A bigger picture is easier to place.
  if (!piece->getBoundingBox().containsPoint(homes_[i])) {
    PlayEffect(kWrongTap);
    robot_->runAction(shake(kShake));
    piece->setLocalZOrder(kPieceBackZ);
    piece->runAction(MoveTo::create(kPieceBackSeconds, kRowSlots[i]));
    return;
  }
  piece->setVisible(false);
  piece->setOpacity(kPiecePlaced);
  parts_[i]->setVisible(true);
  robot_->runAction(
      Repeat::create(Sequence::create(RotateTo::create(kWiggleOut, kWiggleAngle),
                                      RotateTo::create(kWiggleBack, -kWiggleAngle), RotateTo::create(kWiggleOut, 0)),
                     kWiggles));
  PlayEffect(kPieceSound);
  // Compares the count from before this piece: the first four drops see 0 to 3 and return, and the
  // fifth sees 4 and goes on to the flight.
  if (state_.piecesPlaced++ < kRobotPieces - 1) return;
  particles()->ResetParticle(false, robot_->getPosition(), 0);
  // The wiggle started just above would fight with the spin over the robot's angle, so it is
  // stopped first. The spin's 0.5 s then end as FlyRocket is called.
  robot_->stopAllActions();
  robot_->runAction(RotateBy::create(kSpinSeconds, kSpin));
  scheduleOnce(&Phase5_Eating::FlyRocket, kFlyDelay);
}

void Phase5_Eating::FlyRocket(float /*dt*/) {
  Touch_Disable();
  PlayVoice(kFlightVoice);
  runAction(VoiceOver()
                .wait(kFlySoundGaps[0])
                .say(kFlySound)
                .wait(kFlySoundGaps[1])
                .say(kFlySound)
                .wait(kFlySoundGaps[2])
                .say(kFlySound)
                .wait(kFlySoundGaps[3])
                .action());
  rocketPanel_->runAction(ScaleTo::create(kPanelAwaySeconds, 0));
  rocketClose_->runAction(ScaleTo::create(kPanelAwaySeconds, 0));
  state_.rocketOpen = false;
  flame_->setVisible(true);

  // The shake takes 0.6 s and the take-off waits 0.7 s, so the two never move the robot at the
  // same time.
  robot_->runAction(shake(kShake));
  // Each Place and instant turn falls between two legs. The robot climbs 1000, crosses from {-500,
  // 400} to {1500, 400} turned 90, then returns from {1500, 400} to {-500, 900} turned -60.
  robot_->runAction(Sequence::create(DelayTime::create(kTakeOffDelay), MoveBy::create(kFlightLegSeconds, kUp),
                                     Place::create(kFirstPass), RotateTo::create(0, kFirstPassAngle),
                                     MoveBy::create(kFlightLegSeconds, kFirstPassMove), Place::create(kSecondPass),
                                     RotateTo::create(0, kSecondPassAngle),
                                     MoveBy::create(kFlightLegSeconds, kSecondPassMove), Hide::create()));
  popupopen = false;
  rocketLayer_->runAction(Sequence::create(DelayTime::create(kRocketLayerGoesAfter), Hide::create()));
  rocketLayer_->runAction(Sequence::create(DelayTime::create(kRocketLayerGoesAfter), SayLine(kWindowCloseLine)));
  flame_->runAction(RepeatForever::create(
      Animate::create(Animation::create({kFlameFrames[0], kFlameFrames[1]}, kFlameFrameSeconds))));
  // Input stays off through the flight: ToolCompleted gives it back 0.5 s after it finishes the
  // robot.
  Touch_Disable();
  scheduleOnce(&Phase5_Eating::ToolCompleted, kRocketDoneDelay);
}
