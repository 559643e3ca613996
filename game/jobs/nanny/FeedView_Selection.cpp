/*
 * Runs the hub of the feeding level, where a crying baby waits for milk, juice and a meal. Tapping
 * an icon leaves for the sub-scene that prepares that item. When the hub is built again, it reads
 * the global `isviewcomplete` flags, calms the baby and offers the prepared item for dragging.
 * Dropping it at her mouth locks input, plays the feeding as timed action sequences, clears the
 * flag and records the feeding in a second set of globals. A delayed check after each feeding then
 * completes the level once all three are recorded.
 */
#include "jobs/nanny/FeedView_Selection.h"

#include <iterator>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/nanny/FeedView.h"
#include "jobs/nanny/FruitMixer.h"
#include "jobs/nanny/MilkView.h"
#include "screens/SettingPanel.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/VoiceOver.h"

using namespace engine;

namespace {

constexpr PanelFrame kFrame = {
    .code = PanelCode::kFeedingHub,
    .screenView = "tundermoss : FeedView_Selection",
    .overlays = {{{Overlay::kPanel, 150}, {Overlay::kHints, 150}, {Overlay::kParticles, 150}}}};

// An entry of 1 means prepared and waiting to be fed. The feeding sets it back to 0, and the icons
// open their sub-scenes only while all three entries are 0.
constexpr int kBottle = 1, kJuice = 2, kMeal = 3;  // entries of `isviewcomplete`

// The play area: picture, position, z-order.
constexpr ScenePiece kBackground = {"FV_backgrounds_ipad.jpg", {384, 512}, 0};
constexpr ScenePiece kStool = {"FV_stool.png", {400, 400}, 1};
constexpr ScenePiece kTable = {"FV_maintabel.png", {384, 110}, 5};
constexpr ScenePiece kBowl = {"FV_bowl_front.png", {385, 320}, 7};
constexpr ScenePiece kSpoon = {"FV_Spoon_cold 2.png", {480, 500}, 10};
constexpr ScenePiece kBottleIcon = {"FV_iconmilk-bottel.png", {120, 385}, 8};
// Same position as the empty icon, so swapping the visibility of the two looks like the bottle
// filling in place.
constexpr ScenePiece kFullBottle = {"FV_iconmilk-bottel 1.png", {120, 385}, 8};
constexpr ScenePiece kDrinkingBottle = {"milkani1.png", {413, 505}, 8};
constexpr int kCupLayerZ = 7;
// This z-order and those of the straw and juice count inside the cup layer, not in the hub. There
// the cup, at 9, covers both the straw and the juice, at 8.
constexpr ScenePiece kCup = {"FV_cup0.png", {665, 360}, 9};
constexpr ScenePiece kStraw = {"FV_iconstraw.png", {665, 430}, 8};
constexpr ScenePiece kJuiceLevel = {"FV_juiceiconDrink.png", {665, 360}, 8};
// Inside the bowl, the spoon and the cup (at their content centre unless said).
constexpr const char* kBowlBackImage = "SV_bowl_back_full.png";
constexpr const char* kBowlFoodImage = "FV_bowlitemicon.png";
constexpr const char* kSpoonFoodImage = "FV_Spoon_cold 3.png";
constexpr int kSpoonFoodZ = 10;
constexpr const char* kCupLidImage = "FV_cap0.png";
constexpr float kCupLidAboveCentre = 95;
constexpr const char* kCupShineImage = "FV_cup_h.png";
constexpr int kCupPartsZ = 9;

constexpr Vec2 kBabyAt = {400, 225};
// Between the stool at 1 and the table at 5, so the baby sits in front of the one and behind the
// other.
constexpr int kBabyZ = 2;
constexpr float kBowlScale = 0.73f;

// The icons' pulses, each repeated forever: wait, grow, shrink back, wait.
struct Pulse {
  float before;
  float grownScale;
  float restScale;
  float after;
};
// The three cycles each last 8 seconds, so the icons take turns: the bottle moves from 3 to 4, the
// bowl from 5 to 6 and the cup from 7 to 8. Changing one wait means rebalancing the others, or the
// pulses drift into each other.
constexpr Pulse kBowlPulse = {5, 0.76f, kBowlScale, 2};
constexpr Pulse kBottlePulse = {3, 1.05f, 1.0f, 4};
constexpr Pulse kCupPulse = {7, 1.05f, 1.0f, 0};
constexpr float kPulseStepSeconds = 0.5f;
constexpr float kNextPulseSeconds = 0.5f;  // the panel's Next, each way, once the level is done

// What the baby does while she waits for nothing, picked at random whenever her track is empty.
constexpr const char* kIdleAnimations[] = {"Down", "Left", "Right", "Up", "Idle_EB", "Idle"};

// Where a prepared item is dropped (origin and size, in the hub's space).
constexpr Rect kBottleAtMouth = {390, 415, 50, 50};  // the full bottle's position
// The finger must come within x 410 to 460 and y 280 to 330.
constexpr Rect kCupAtMouth = {410, 280, 50, 50};  // the finger
// Tested by overlap, so any part of the spoon's box reaching this square is enough; the bottle and
// the cup are tested by a single point.
constexpr Rect kSpoonInBowl = {350, 350, 70, 70};  // the spoon's box
constexpr Rect kSpoonAtMouth = {385, 540, 50, 50};  // the spoon's box

// Hints.
struct DragHint {
  Vec2 from, to;
};
constexpr DragHint kBottleHint = {{150, 350}, {430, 500}};
constexpr DragHint kCupHint = {{570, 290}, {320, 470}};
constexpr DragHint kSpoonToMouthHint = {{450, 360}, {440, 500}};
constexpr int kBottleHandRotation = 0, kCupHandRotation = 90;
constexpr Vec2 kSpoonTapHint = {505, 505};
constexpr float kSpoonTapHintRotation = -90;
constexpr Vec2 kRingAtMouth = {405, 560}, kRingAtBowl = {385, 380};
constexpr float kFirstHintDelay = 1.0f, kReturnHintDelay = 0.5f, kRingDelay = 0.1f;

// The feedings.
constexpr Vec2 kBottleDrinkingAt = {410, 420};
constexpr float kMilkFrameSeconds = 0.3f;
constexpr const char* kMilkFrames[] = {"milkani1.png", "milkani2.png", "milkani3.png", "milkani4.png"};
constexpr float kIconBackDelay = 2.0f;
// The level check runs half a second after the item's own burst, here and for the juice and the
// meal. All of them use the same particle object, so the item's burst gets its moment before the
// level's burst resets it.
constexpr float kMilkCheckDelay = 2.5f, kMilkBurstDelay = 2.0f;
constexpr Vec2 kMilkBurst = {405, 515};

// An offset of the whole cup layer, not a place for the cup: 665 - 230 and 360 - 65 put the cup at
// (435, 295), inside the drop square.
constexpr Vec2 kCupDrinkingAt = {-230, -65};
struct CupStep {
  Vec2 to;
  float after;  // the wait after the move
};
// With half a second for each move, the waits end at 0.7, 2.1 and 3.6 seconds and the cup is home
// at 4.1. The last step must be {0, 0}, the layer's resting place, because touches are tested
// against the cup's box inside the layer.
constexpr CupStep kCupDrinkingMoves[] = {{{-225, -65}, 0.2f}, {{-225, -60}, 0.9f}, {{-225, -65}, 1.0f}, {{0, 0}, 0}};
constexpr float kCupMoveSeconds = 0.5f;
constexpr float kStrawHideDelay = 3.0f;
constexpr float kJuiceDrinkDelay = 0.5f, kJuiceDrainSeconds = 3.0f;
constexpr float kPreparedJuicePercent = 55;
constexpr float kJuiceCheckDelay = 3.0f, kJuiceBurstDelay = 2.5f;
constexpr Vec2 kJuiceBurst = {450, 280};

constexpr Vec2 kSpoonScoopedAt = {480, 400};
constexpr float kSpoonGrabOffsetX = 80;
constexpr float kScoopFadeSeconds = 0.5f;
// Must stay strictly between 0 and 255: scooping recognises a full bowl by 255, and feeding
// recognises an empty one by 0.
constexpr uint8_t kBowlHalfFull = 130;
// Longer than the scoop fade, so the food on the spoon has reached exactly 255, which the mouth
// test requires, before the spoon can be dragged again.
constexpr float kScoopInputLock = 0.6f;
constexpr Vec2 kSpoonEatingAt = {480, 525}, kSpoonAfterBite = {460, 500};
constexpr float kSpoonBackSeconds = 0.5f;
// The next bite's hint appears just as input comes back.
constexpr float kBiteInputLock = 3.5f, kNextBiteHintDelay = 3.5f;
// The spoon is gone at 3.5 seconds, the moment the bite's input lock ends, so it can't be caught
// on its way out.
constexpr float kSpoonLeaveDelay = 3.0f, kSpoonLeaveSeconds = 0.5f;
constexpr Vec2 kSpoonLeaveBy = {1000, 0};
constexpr float kMealCheckDelay = 3.5f, kMealBurstDelay = 3.0f;
constexpr Vec2 kMealBurst = {400, 560};

constexpr float kIconBounceScale = 0.9f, kIconBounceSeconds = 0.2f;
// Above the hub's other pieces, whose z-orders go up to 10, so a dragged item passes in front of
// everything.
constexpr int kDraggedBottleZ = 50, kDraggedCupZ = 50, kDraggedSpoonZ = 100;

constexpr Vec2 kPhaseBurst = {384, 512};
constexpr float kPhaseBurstDelay = 0.1f;

constexpr float kEntryVoiceDelay = 1.0f, kEntryVoiceLock = 3.78f;

// Voices and sounds.
constexpr const char* kEntryVoice = "FV_Sound2.mp3";
constexpr VoiceLine kCrying = {"Baby_cry (2 Time Repeat).mp3", 4.09f};
constexpr VoiceLine kDrinking = {"Baby_Drink.mp3", 2.06f};
constexpr VoiceLine kEating = {"Baby_Eat.mp3", 2.06f};
constexpr VoiceLine kSmiling = {"Baby_Smile.mp3", 1.41f};

// The centre in the node's own unscaled coordinates, which is what its children are placed in. The
// bowl's 0.73 scale therefore needs no correction.
Vec2 centreOf(const Node* node) {
  const Size size = node->getContentSize();
  return {size.width / 2, size.height / 2};
}

// Both scales are absolute, so repeating never makes the icon drift in size. Stopping in mid-pulse
// does leave it at an in-between size, which QuietBaby resets.
void runPulse(Node* node, const Pulse& pulse) {
  auto* once = Sequence::create(DelayTime::create(pulse.before), ScaleTo::create(kPulseStepSeconds, pulse.grownScale),
                                ScaleTo::create(kPulseStepSeconds, pulse.restScale), DelayTime::create(pulse.after));
  node->runAction(Repeat::create(once, Repeat::kForever));
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool FeedView_Selection::init() {
  if (!InitFrame(kFrame)) return false;

  // A hub built after the level was completed starts with Next already asking to be tapped.
  if (IsFeedingComplete)
    SettingPanel::PulseItem(panelItem(SettingPanel::kNextTag), 0, kNextPulseSeconds, kNextPulseSeconds);

  AddPiece(this, kBackground);
  Create_PlayArea();
  FinishFrame();

  // The entry voice comes once a run, with its input lock (the router's fade ends the lock early).
  if (!ISFeedvocal) {
    // Set when the voice is scheduled, not when it plays, so a hub rebuilt during the delay
    // doesn't start it again.
    ISFeedvocal = true;
    Touch_Disable();
    scheduleOnce(&FeedView_Selection::Start_Vocal, kEntryVoiceDelay);
  }
  return true;
}

// The unlock is timed from the start of the voice. Input is thus off for 1 + 3.78 = 4.78 seconds
// after init.
void FeedView_Selection::Start_Vocal(float /*dt*/) {
  scheduleOnce(&FeedView_Selection::Touch_Enable, kEntryVoiceLock);
  PlayEffect(kEntryVoice);
}

void FeedView_Selection::Create_PlayArea() {
  AddPiece(this, kStool);
  AddPiece(this, kTable);

  bowl_ = AddPiece(this, kBowl);
  bowl_->setScale(kBowlScale);
  // Behind the bowl's front. The food shares this z-order and is added after it, so it is drawn
  // over the back and still inside the bowl.
  createSpriteOrEmpty(bowl_, kBowlBackImage, centreOf(bowl_), -1);
  bowlFood_ = createSpriteOrEmpty(bowl_, kBowlFoodImage, centreOf(bowl_), -1);
  bowlFood_->setOpacity(0);

  spoon_ = AddPiece(this, kSpoon);
  spoon_->setVisible(false);
  spoonFood_ = createSpriteOrEmpty(spoon_, kSpoonFoodImage, centreOf(spoon_), kSpoonFoodZ);
  // The opacity of this sprite is the record of whether the spoon is loaded: 0 is empty, 255 is
  // full, and touches are judged by it.
  spoonFood_->setOpacity(0);

  bottleIcon_ = AddPiece(this, kBottleIcon);
  fullBottle_ = AddPiece(this, kFullBottle);
  fullBottle_->setVisible(false);
  drinkingBottle_ = AddPiece(this, kDrinkingBottle);
  drinkingBottle_->setVisible(false);

  // The cup, its straw and its juice move as one while the cup is dragged.
  cupLayer_ = Layer::create();
  addChild(cupLayer_, kCupLayerZ);
  cup_ = AddPiece(cupLayer_, kCup);
  const Size cupSize = cup_->getContentSize();
  createSpriteOrEmpty(cup_, kCupLidImage, {cupSize.width / 2, cupSize.height / 2 + kCupLidAboveCentre}, kCupPartsZ);
  createSpriteOrEmpty(cup_, kCupShineImage, centreOf(cup_), kCupPartsZ);
  straw_ = AddPiece(cupLayer_, kStraw);
  straw_->setVisible(false);
  juiceLevel_ = createFillLevel(cupLayer_, kJuiceLevel.image, kJuiceLevel.position, kJuiceLevel.z);

  baby_ = SkeletonNode::createWithFile("Feeding_baby.json", "Feeding_baby.atlas", 1);
  if (baby_) {
    baby_->setPosition(kBabyAt);
    addChild(baby_, kBabyZ);
    baby_->setAnimation(0, "Cry", true);
  }
  // Only what she hasn't had yet pulses.
  StartPulses(!IsMilkDrunk, !IsJuiceDrunk, !IsMealEaten);

  // The crying goes on until the layer's actions stop.
  runAction(RepeatForever::create(SayLine(kCrying)));

  // Has to come last: for a prepared item it stops the pulses and the crying started just above.
  // With nothing prepared they simply go on.
  ShowPreparedItem();
}

// Adds pulses without stopping earlier ones, so a node must not be pulsing already. The feedings
// can call it because QuietBaby stopped every pulse when the prepared item was shown.
void FeedView_Selection::StartPulses(bool bottle, bool cup, bool bowl) {
  if (bottle) runPulse(bottleIcon_, kBottlePulse);
  if (cup) runPulse(cup_, kCupPulse);
  if (bowl) runPulse(bowl_, kBowlPulse);
}

// The baby stops crying and waits for what is ready; the icons rest.
void FeedView_Selection::QuietBaby() {
  AudioPlayer::instance().stopAllEffects();
  // Ends the repeating cry. Stopping the sound alone would let the next repeat start it again.
  stopAllActions();
  bowl_->stopAllActions();
  bowl_->setScale(kBowlScale);
  cup_->stopAllActions();
  cup_->setScale(1);
  bottleIcon_->stopAllActions();
  bottleIcon_->setScale(1);
  if (baby_) {
    // The looping "Cry" entry would never end by itself, so anything queued behind it could wait
    // forever.
    baby_->clearTracks();
    baby_->addAnimation(0, "Idle", false);
  }
  PlayAnimation();
}

// Offers one item at most, in the order bottle, juice, meal.
void FeedView_Selection::ShowPreparedItem() {
  if (isviewcomplete[kBottle] == 1) {
    QuietBaby();
    bottleIcon_->setVisible(false);
    fullBottle_->setVisible(true);
    // Set once here; the hint that restarts after a failed drop relies on it and doesn't set it
    // again.
    if (hints()) hints()->HandRotation = kBottleHandRotation;
    if (hints())
      hints()->OneWayHintAnimation(kFirstHintDelay, kBottleHint.from.x, kBottleHint.from.y, kBottleHint.to.x,
                                   kBottleHint.to.y, -1, 1);
  } else if (isviewcomplete[kJuice] == 1) {
    QuietBaby();
    juiceLevel_->setPercentage(kPreparedJuicePercent);
    straw_->setVisible(true);
    if (hints()) hints()->HandRotation = kCupHandRotation;
    if (hints())
      hints()->OneWayHintAnimation(kFirstHintDelay, kCupHint.from.x, kCupHint.from.y, kCupHint.to.x, kCupHint.to.y, -1,
                                   1);
  } else if (isviewcomplete[kMeal] == 1) {
    QuietBaby();
    spoon_->setVisible(true);
    if (hints()) hints()->ShowTapHintHand(kSpoonTapHint, kSpoonTapHintRotation, kFirstHintDelay);
    bowlFood_->setOpacity(255);
  }
}

// ---- the baby's idle moves ---------------------------------------------------------------------

void FeedView_Selection::PlayAnimation() { schedule(&FeedView_Selection::RandomAnimation); }

void FeedView_Selection::RandomAnimation(float /*dt*/) {
  // A looping entry (her contented idle after a feeding) keeps the track busy for good.
  if (!baby_ || baby_->getCurrent(0)) return;
  // Not looped, so the track empties when the clip ends and the next frame picks another.
  baby_->addAnimation(0, kIdleAnimations[random32() % std::size(kIdleAnimations)], false);
}

// ---- touches -----------------------------------------------------------------------------------

bool FeedView_Selection::onTouchesBegan(Touch* /*touch*/, Event* /*event*/) {
  const Vec2 p = touchPoint();
  const bool nothingPrepared =
      isviewcomplete[kBottle] == 0 && isviewcomplete[kJuice] == 0 && isviewcomplete[kMeal] == 0;

  if (bottleIcon_->getBoundingBox().containsPoint(p) && nothingPrepared) {
    // Only the bottle passes its icon for the bounce; the cup and the bowl open without one.
    OpenSubScene(&MilkView::createScene, bottleIcon_);
  } else if (bottleIcon_->getBoundingBox().containsPoint(p) && isviewcomplete[kBottle] == 1) {
    // The icon is hidden by now, but its box still serves as the grab area for the full bottle at
    // the same place.
    SceneTapSound();
    draggingBottle_ = true;
    if (hints()) hints()->HideHint();
    fullBottle_->setPosition(p);
    fullBottle_->setLocalZOrder(kDraggedBottleZ);
    ShowPanel(false);
  } else if (cup_->getBoundingBox().containsPoint(p) && nothingPrepared) {
    OpenSubScene(&FruitMixer::createScene);
  } else if (cup_->getBoundingBox().containsPoint(p) && isviewcomplete[kJuice] == 1) {
    SceneTapSound();
    draggingCup_ = true;
    if (hints()) hints()->HideHint();
    cupLayer_->setPosition(p - kCup.position);  // the cup under the finger
    cupLayer_->setLocalZOrder(kDraggedCupZ);
    ShowPanel(false);
  } else if (bowl_->getBoundingBox().containsPoint(p) && nothingPrepared) {
    OpenSubScene(&FeedView::createScene);
  } else if (spoon_->getBoundingBox().containsPoint(p) && isviewcomplete[kMeal] == 1) {
    SceneTapSound();
    draggingSpoon_ = true;
    // The spoon hangs 80 to the left of the finger.
    spoon_->setPosition(p.x - kSpoonGrabOffsetX, p.y);
    spoon_->setLocalZOrder(kDraggedSpoonZ);
    ShowPanel(false);
    if (hints()) hints()->HideHint();
    // The ring marks the next target: the mouth for a loaded spoon, the bowl for an empty one.
    if (hints()) hints()->RoundHint(spoonFood_->getOpacity() != 0 ? kRingAtMouth : kRingAtBowl, kRingDelay);
  }
  return true;
}

void FeedView_Selection::onTouchesMoved(Touch* /*touch*/, Event* /*event*/) {
  const Vec2 p = touchPoint();
  if (draggingBottle_) {
    fullBottle_->setPosition(p);
    if (kBottleAtMouth.containsPoint(fullBottle_->getPosition())) {
      Touch_Disable();
      // Cleared before the finger lifts, so onTouchesEnded doesn't treat the drop as a miss and
      // send the bottle home. The cup and the spoon do the same in their own methods.
      draggingBottle_ = false;
      fullBottle_->setPosition(kBottleDrinkingAt);
      fullBottle_->setLocalZOrder(kFullBottle.z);
      ShowPanel(true);
      MilkAction();
    }
  } else if (draggingCup_) {
    cupLayer_->setPosition(p - kCup.position);
    if (kCupAtMouth.containsPoint(p)) GiveJuice();
  } else if (draggingSpoon_) {
    spoon_->setPosition(p.x - kSpoonGrabOffsetX, p.y);
    const Rect spoonBox = spoon_->getBoundingBox();
    // The exact opacities matter: while the food is still fading, the spoon can neither scoop nor
    // feed.
    if (spoonBox.intersectsRect(kSpoonInBowl) && spoonFood_->getOpacity() == 0) ScoopMeal();
    else if (spoonBox.intersectsRect(kSpoonAtMouth) && spoonFood_->getOpacity() == 255) FeedSpoonful();
  }
}

void FeedView_Selection::onTouchesEnded(Touch* /*touch*/, Event* /*event*/) {
  // Let go short of the mouth: the item goes back and its hint starts again.
  if (draggingBottle_) {
    draggingBottle_ = false;
    ShowPanel(true);
    fullBottle_->setPosition(kFullBottle.position);
    fullBottle_->setLocalZOrder(kFullBottle.z);
    if (hints())
      hints()->OneWayHintAnimation(kReturnHintDelay, kBottleHint.from.x, kBottleHint.from.y, kBottleHint.to.x,
                                   kBottleHint.to.y, -1, 1);
  } else if (draggingCup_) {
    draggingCup_ = false;
    ShowPanel(true);
    // The layer's zero position is the cup's home, since the cup keeps its own place inside the
    // layer.
    cupLayer_->setPosition(0, 0);
    cupLayer_->setLocalZOrder(kCupLayerZ);
    if (hints())
      hints()->OneWayHintAnimation(kReturnHintDelay, kCupHint.from.x, kCupHint.from.y, kCupHint.to.x, kCupHint.to.y, -1,
                                   1);
  } else if (draggingSpoon_) {
    draggingSpoon_ = false;
    ShowPanel(true);
    spoon_->setPosition(kSpoon.position);
    spoon_->setLocalZOrder(kSpoon.z);
    if (hints()) hints()->ShowTapHintHand(kSpoonTapHint, kSpoonTapHintRotation, kReturnHintDelay);
  }
  const Vec2 p = touchPoint();
  logPrint(LogPriority::Debug, "FeedView_Selection", "Vec2(%.0f,%.0f)", p.x, p.y);
}

// An icon's sub-scene replaces the hub at once (the icon, if given, starts a bounce).
void FeedView_Selection::OpenSubScene(engine::Scene* (*subScene)(), Node* icon) {
  // A refusal means the tap is dropped, before any sound or bounce.
  if (!StartLeaving()) return;
  SceneTapSound();
  if (icon)
    icon->runAction(Sequence::create(ScaleTo::create(kIconBounceSeconds, kIconBounceScale),
                                     ScaleTo::create(kIconBounceSeconds, 1.0f)));
  LeaveTo(subScene);
}

// ---- the feedings ------------------------------------------------------------------------------

void FeedView_Selection::MilkAction() {
  // Expects input to be locked by the caller; the sequence on the bottle icon unlocks it at its
  // end. Stopping that icon's actions in between would leave the hub without touches.
  drinkingBottle_->setVisible(true);
  // Must precede clearing the track, or the next frame could find it empty and slip an idle move
  // in front of the drinking.
  unschedule(&FeedView_Selection::RandomAnimation);
  if (baby_) baby_->clearTracks();

  auto* frames =
      Animation::create(std::vector<std::string>(std::begin(kMilkFrames), std::end(kMilkFrames)), kMilkFrameSeconds);
  // The spawn lasts as long as its longest part, so the bottle is hidden only after the voice and
  // all four frames, 1.2 seconds of them, are done.
  drinkingBottle_->runAction(Sequence::create(
      Spawn::create(AddAnimation::create(baby_, "Drink", false), SayLine(kDrinking), Animate::create(frames)),
      Hide::create()));

  fullBottle_->setVisible(false);
  fullBottle_->setPosition(kFullBottle.position);

  bottleIcon_->runAction(Sequence::create(DelayTime::create(kIconBackDelay), Show::create(),
                                          Spawn::create(SayLine(kSmiling), AddAnimation::create(baby_, "Smile", false)),
                                          AddAnimation::create(baby_, "Idle_EB", true),
                                          CallFunc::create([this] { Touch_Enable(); }),
                                          CallFunc::create([this] { PlayAnimation(); })));

  // If no other item waits, the icons lead to their sub-scenes again once touches return.
  isviewcomplete[kBottle] = 0;
  IsMilkDrunk = true;
  scheduleOnce(&FeedView_Selection::CheckLevelComplete, kMilkCheckDelay);
  if (particles()) particles()->ResetParticle(false, kMilkBurst, kMilkBurstDelay);
  StartPulses(false, !IsJuiceDrunk, !IsMealEaten);
}

void FeedView_Selection::GiveJuice() {
  // Unlocked again by the sequence on the juice level, after the smile.
  Touch_Disable();
  draggingCup_ = false;
  cupLayer_->setPosition(kCupDrinkingAt);
  cupLayer_->setLocalZOrder(kCupLayerZ);
  ShowPanel(true);
  isviewcomplete[kJuice] = 0;

  std::vector<FiniteTimeAction*> moves;
  for (const CupStep& step : kCupDrinkingMoves) {
    moves.push_back(MoveTo::create(kCupMoveSeconds, step.to));
    // The last step has no wait, so no empty delay is added.
    if (step.after > 0) moves.push_back(DelayTime::create(step.after));
  }
  cupLayer_->runAction(Sequence::createWithVector(moves));
  // The straw goes at 3 seconds, while the cup still rests at the mouth; the trip home starts at
  // 3.6, after the juice has drained at 3.5.
  straw_->runAction(Sequence::create(DelayTime::create(kStrawHideDelay), Hide::create()));
  unschedule(&FeedView_Selection::RandomAnimation);

  juiceLevel_->runAction(Sequence::create(DelayTime::create(kJuiceDrinkDelay),
                                          Spawn::create(AddAnimation::create(baby_, "Drink", false), SayLine(kDrinking),
                                                        ProgressTo::create(kJuiceDrainSeconds, 0)),
                                          Spawn::create(SayLine(kSmiling), AddAnimation::create(baby_, "Smile", false)),
                                          AddAnimation::create(baby_, "Idle_EB", true),
                                          CallFunc::create([this] { Touch_Enable(); }),
                                          CallFunc::create([this] { PlayAnimation(); })));

  IsJuiceDrunk = true;
  scheduleOnce(&FeedView_Selection::CheckLevelComplete, kJuiceCheckDelay);
  if (particles()) particles()->ResetParticle(false, kJuiceBurst, kJuiceBurstDelay);
  StartPulses(!IsMilkDrunk, false, !IsMealEaten);
}

void FeedView_Selection::ScoopMeal() {
  ShowPanel(true);
  Touch_Disable();
  scheduleOnce(&FeedView_Selection::Touch_Enable, kScoopInputLock);
  // Ends the drag in mid-touch, so the spoon stays beside the bowl and must be picked up again to
  // be brought to the mouth.
  draggingSpoon_ = false;
  if (hints()) hints()->HideHint();
  spoonFood_->runAction(FadeTo::create(kScoopFadeSeconds, 255));
  // Two spoonfuls in the bowl: full, half, empty.
  if (bowlFood_->getOpacity() == 255) bowlFood_->runAction(FadeTo::create(kScoopFadeSeconds, kBowlHalfFull));
  else bowlFood_->runAction(FadeOut::create(kScoopFadeSeconds));
  spoon_->setPosition(kSpoonScoopedAt);
  if (hints())
    hints()->OneWayHintAnimation(kReturnHintDelay, kSpoonToMouthHint.from.x, kSpoonToMouthHint.from.y,
                                 kSpoonToMouthHint.to.x, kSpoonToMouthHint.to.y, -1, 1);
}

// Handles both bites; the food left in the bowl tells them apart. The first scoop takes the bowl
// from 255 to 130, so the bite sees 130 and only asks for another. The second takes it from 130 to
// 0, and that bite finishes the meal.
void FeedView_Selection::FeedSpoonful() {
  Touch_Disable();
  scheduleOnce(&FeedView_Selection::Touch_Enable, kBiteInputLock);
  ShowPanel(true);
  draggingSpoon_ = false;
  if (hints()) hints()->HideHint();
  spoonFood_->runAction(FadeOut::create(kScoopFadeSeconds));
  unschedule(&FeedView_Selection::RandomAnimation);
  if (baby_) baby_->clearTracks();
  spoon_->runAction(Sequence::create(
      Spawn::create(SayLine(kEating), AddAnimation::create(baby_, "Eat", false), Place::create(kSpoonEatingAt)),
      Spawn::create(SayLine(kSmiling), AddAnimation::create(baby_, "Smile", false),
                    MoveTo::create(kSpoonBackSeconds, kSpoonAfterBite)),
      CallFunc::create([this] { PlayAnimation(); })));

  if (bowlFood_->getOpacity() != 0) {
    if (hints()) hints()->ShowTapHintHand(kSpoonTapHint, kSpoonTapHintRotation, kNextBiteHintDelay);
    return;
  }
  // The second spoonful: the meal is eaten.
  spoon_->runAction(
      Sequence::create(DelayTime::create(kSpoonLeaveDelay), MoveBy::create(kSpoonLeaveSeconds, kSpoonLeaveBy)));
  if (particles()) particles()->ResetParticle(false, kMealBurst, kMealBurstDelay);
  IsMealEaten = true;
  // From here on the spoon can't be grabbed, as picking it up requires this entry to be 1.
  isviewcomplete[kMeal] = 0;
  scheduleOnce(&FeedView_Selection::CheckLevelComplete, kMealCheckDelay);
  StartPulses(!IsMilkDrunk, !IsJuiceDrunk, false);
}

// Scheduled by each feeding after it has set its own flag, so the order of the three doesn't
// matter and the last one passes. The completed flag lets the burst and the start of the Next
// pulse happen only once.
void FeedView_Selection::CheckLevelComplete(float /*dt*/) {
  if (IsFeedingComplete || !IsMilkDrunk || !IsJuiceDrunk || !IsMealEaten) return;
  IsFeedingComplete = true;
  if (particles()) particles()->ResetParticle(true, kPhaseBurst, kPhaseBurstDelay);
  SettingPanel::PulseItem(panelItem(SettingPanel::kNextTag), 0, kNextPulseSeconds, kNextPulseSeconds);
}
