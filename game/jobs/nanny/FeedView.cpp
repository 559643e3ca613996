/*
 * Runs a cooking level as a fixed chain of steps: switch, water, cheese, mashing, butter, salt,
 * stirring. Touch handlers drive the switch and the hand tools, while accelerometer readings drive
 * the three pours, and a step that completes starts the actions and delayed calls that open the
 * next one. The scales of stoveLayer_ and cookingLayer_ double as state, since they decide which
 * touches count. The stove timer runs twice, and waterBoiled_ and cheeseIn_ tell TimerDone which
 * run has ended. Stage values, counters and flags keep a step from firing twice, so they must
 * change before its follow-up can begin.
 */
#include "jobs/nanny/FeedView.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "jobs/nanny/FeedView_Selection.h"
#include "jobs/nanny/TiltPour.h"
#include "screens/SettingPanel.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/VoiceOver.h"

using namespace engine;

namespace {

// Entered without a transition from the hub, so its input lock holds.
constexpr PanelFrame kFrame = {
    .screenView = "tundermoss : FeedView",
    .overlays = {{{Overlay::kPanel, 50}, {Overlay::kHints, 50}, {Overlay::kParticles, 1000}}},
    .inputOff = 2.0f,
    .subView = true};

// The play area: picture, position, z-order.
constexpr ScenePiece kBackground = {"FV_backgrounds_ipad.jpg", {384, 512}, 0};
constexpr ScenePiece kTable = {"FV_maintabel.png", {384, 110}, 0};

// The stove layer.
constexpr ScenePiece kStove = {"SV_stove-body.png", {384, 285}, 5};
constexpr Vec2 kTimerLabelAt = {257, 270};
constexpr int kTimerLabelZ = 20;
constexpr float kTimerLabelRotation = 4.5f;
constexpr ScenePiece kSwitch = {"SV_ON_button.png", {490, 260}, 5};
// The on angle is 1 rather than 0 because onTouchesBegan takes a switch tap only at a rotation of
// 0 or less; a fully turned switch therefore no longer answers.
constexpr float kSwitchOff = -145, kSwitchOn = 1;
constexpr ScenePiece kFlame = {"SV_start_stove.png", {384, 350}, 5};
// The pot's back, cheese and water sit at z 7 and its front at 12, so the contents look as if they
// are inside. The jug at 10 and its stream at 11 fall between, which lets the water disappear
// behind the front.
constexpr ScenePiece kPotBack = {"SV_bowl_back.png", {384, 480}, 7};
constexpr ScenePiece kCheeseInPot = {"SV_butter.png", {394, 510}, 7};
constexpr ScenePiece kWaterInPot = {"fs_water_1.png", {384, 485}, 7};
constexpr ScenePiece kPotFront = {"SV_bowl_front.png", {384, 480}, 12};
constexpr ScenePiece kJug = {"FV_waterjuicejug.png", {15000, 780}, 10};  // out of sight until the stove is on
constexpr ScenePiece kWaterStream = {"FV_wateranimation1.png", {425, 620}, 11};
constexpr float kWaterStreamScale = 1.7f;
constexpr ScenePiece kTiltArrow = {"Common_ACcarrow .png", {570, 790}, 25};
constexpr ScenePiece kCheeseBowl = {"SV_bowl_front_full.png", {1500, 780}, 6};
constexpr float kCheeseBowlScale = 0.75f;
// Position and z are relative to the cheese bowl, which is the parent. The negative z draws the
// piece behind the bowl's own picture, and it moves, scales and tips together with the bowl.
constexpr ScenePiece kCheeseBowlBack = {"SV_bowl_back_full.png", {222, 190}, -1};  // in the cheese bowl
constexpr ScenePiece kCheeseInBowl = {"SV_butter.png", {233, 242}, -1};  // in the cheese bowl
constexpr ScenePiece kFallingCheese = {"SV_butter_fall.png", {400, 670}, 7};
constexpr float kFallingCheeseScale = 0.75f;

// The cooking layer.
constexpr ScenePiece kBowlBack = {"SV_bowl_back_full.png", {385, 360}, 7};
constexpr ScenePiece kFood = {"SV_butter.png", {395, 420}, 7};
constexpr ScenePiece kBowlFront = {"FV_bowl_front.png", {385, 360}, 8};
// The hand tools start at x = 1500, far right of a scene centred on x = 384. That also keeps them
// from being picked up early, as onTouchesBegan tests their boxes and not which step is running.
constexpr ScenePiece kMasher = {"SV_smash_tool.png", {1500, 675}, 7};
constexpr const char* kMarkerImage = "FV_ON OFFbutton.png";  // the invisible hit markers
constexpr Vec2 kMashPoints[4] = {{265, 460}, {385, 505}, {385, 410}, {515, 460}};
constexpr float kMashPointScale = 0.3f;
constexpr ScenePiece kMasherTip = {kMarkerImage, {461, 528}, 7};
constexpr ScenePiece kButter = {"SV_butter0.png", {1500, 700}, 7};
constexpr ScenePiece kSaltShaker = {"SV_salt_battle.png", {1500, 700}, 7};
constexpr Vec2 kSaltStreamAt = {15000, 590};
constexpr int kSaltStreamZ = 8;
constexpr ScenePiece kSaltOnFood = {"SV_salt_white.png", {385, 445}, 7};
constexpr ScenePiece kSaltArrow = {"Common_ACcarrow .png", {400, 705}, 25};
constexpr float kSaltArrowScale = 0.6f;
constexpr ScenePiece kStirSpoon = {"SV_spoon_01.png", {1500, 465}, 7};
constexpr float kStirSpoonScale = 0.6f;
constexpr Vec2 kStirPoints[8] = {{250, 480}, {320, 500}, {475, 500}, {530, 460},
                                 {515, 420}, {375, 420}, {250, 420}, {385, 450}};
constexpr int kStirPointZ = 70;
constexpr ScenePiece kSpoonTip = {kMarkerImage, {1500, 465}, 7};
constexpr float kSpoonTipScale = 0.5f;
// Parking place for markers that have been counted and for tool tips that are finished. Tips and
// markers share the spot and would meet there, so Mash and Stir check their counters before
// testing for a hit.
constexpr Vec2 kUsedMarker = {100000, 100000};

// Where the tools wait and where they are held.
struct Clamp {
  float minX, maxX, minY, maxY;
  // std::clamp needs min no greater than max, so a range must be written with its low end first.
  Vec2 operator()(Vec2 p) const { return {std::clamp(p.x, minX, maxX), std::clamp(p.y, minY, maxY)}; }
};
constexpr Clamp kMasherRange = {260, 515, 580, 675};
// Shared by both tool tips. The masher's tip stays inside by itself (x 260 to 515, y 430 to 525
// after the offset), but the spoon's needs the limit: a spoon at y 700 puts its tip at 590, which
// is cut to 545.
constexpr Clamp kToolTipRange = {185, 590, 400, 545};
constexpr Vec2 kMasherTipOffset = {0, -150};
constexpr Clamp kStirSpoonRange = {250, 580, 530, 700};
constexpr Vec2 kSpoonTipOffset = {-30, -110};
constexpr Vec2 kMasherHome = {490, 675};
constexpr Vec2 kButterHome = {385, 700};
constexpr Vec2 kStirSpoonHome = {550, 650};
constexpr float kButterReach = 100;  // the butter's and the food's centres this close in x and y

// Hints.
constexpr Vec2 kSwitchHint = {575, 220};
constexpr Vec2 kMasherHint = {575, 750};
constexpr Vec2 kButterHint = {450, 710};
constexpr Vec2 kSpoonHint = {650, 666};
constexpr float kMasherHintDelay = 1.6f, kButterHintDelay = 1.6f, kSpoonHintDelay = 2.5f;

// Timings.
constexpr float kStoveVoiceDelay = 1.0f;
constexpr float kSwitchTurnDelay = 0.2f, kSwitchTurnSeconds = 0.2f;
constexpr float kFlameDelay = 0.2f, kFlameSeconds = 0.3f;
constexpr float kWaterVoiceDelay = 0.4f;
constexpr float kJugInDelay = 1.0f, kJugInSeconds = 0.5f;
constexpr Vec2 kJugAt = {590, 780};
constexpr float kTiltArrowDelay = 2.0f;
constexpr float kWaterStageDelay = 2.0f;
constexpr JugPourTiming kJugPour = {0.15f, 0.1f, 5};
constexpr float kJugLeaveDelay = 2.0f, kJugLeaveSeconds = 0.45f;
constexpr Vec2 kJugAway = {2000, 780};
constexpr float kWaterFadeDelay = 0.5f, kWaterFadeSeconds = 2.0f;
constexpr float kBoilDelay = 3.0f, kBoilFrameSeconds = 0.2f;
constexpr const char* kBoilFrames[] = {"fs_water_1.png", "fs_water_2.png"};
constexpr float kWaterBurstDelay = 2.5f;
constexpr float kTimerInterval = 0.3f, kTimerFirstTick = 3.0f;
constexpr float kCheeseBowlInDelay = 2.0f, kCheeseBowlInSeconds = 0.45f;
constexpr Vec2 kCheeseBowlAt = {600, 780};
constexpr float kCheeseStageDelay = 3.5f;
constexpr Vec2 kCheeseTiltArrowAt = {610, 790};
constexpr float kCheeseTiltArrowDelay = 2.5f, kCheeseVoiceDelay = 2.5f;
constexpr float kCheesePourAt = -0.5f;
constexpr float kCheeseDegreesPerG = 100, kTurnSeconds = 0.01f;
constexpr float kCheeseGrowDelay = 1.0f, kCheeseGrowSeconds = 2.5f;
constexpr float kCheeseBowlLeaveDelay = 4.0f, kCheeseBowlLeaveSeconds = 0.5f;
constexpr float kCheeseBowlAwayX = 2000;
constexpr Vec2 kCheeseFallFrom = {400, 670};
constexpr Vec2 kCheeseFallsTo[3] = {{310, 450}, {380, 450}, {450, 450}};
constexpr float kCheeseFallSeconds = 1.0f;
constexpr float kCheeseBurstDelay = 4.0f;
constexpr float kBoilAgainDelay = 3.0f;
constexpr float kMixVoiceDelay = 1.0f, kCookingInputDelay = 2.5f;
constexpr float kMasherInDelay = 1.0f, kMasherInSeconds = 0.5f;
constexpr float kTimerBurstDelay = 0.3f;
// kMashDone lies one past the four points, so a finished mash differs from a count that has just
// reached 4.
constexpr int kMashPointsToDo = 4, kMashFoodTurns = 2, kMashDone = 5;
constexpr const char* kMashedHalf = "SV_fs_dw_1.png";
constexpr const char* kMashed = "SV_fs_dw_2.png";
constexpr float kMashBurstDelay = 0.5f;
constexpr Vec2 kMasherOut = {515, 675}, kMasherAway = {1500, 675};
constexpr float kMasherOutSeconds = 0.1f, kMasherAwaySeconds = 0.5f;
constexpr float kAfterMashLock = 1.5f;
constexpr float kButterInDelay = 1.0f, kButterInSeconds = 0.5f;
constexpr float kButterVoiceDelay = 1.5f;
constexpr Vec2 kButterOnFood = {380, 400};
constexpr float kButterOnFoodSeconds = 0.5f, kButterBurstDelay = 0.5f;
constexpr float kSaltInDelay = 1.0f, kSaltInSeconds = 0.5f;
constexpr Vec2 kSaltShakerAt = {380, 700};
constexpr float kSaltArrowDelay = 1.5f, kSaltStageDelay = 4.0f, kSaltVoiceDelay = 1.8f;
constexpr float kSaltPourAt = -0.1f;
constexpr float kAfterSaltLock = 4.0f;
constexpr float kShakerTipSeconds = 0.5f, kShakerTip = -180;
constexpr float kShakerBackDelay = 1.5f, kShakerBackSeconds = 0.3f, kShakerAwaySeconds = 0.5f;
constexpr float kShakerAwayX = 2000;
constexpr float kSaltStreamDelay = 0.5f, kSaltStreamSeconds = 1.1f;
constexpr Vec2 kSaltStreamPouring = {370, 590};
constexpr float kSaltGrowDelay = 1.0f, kSaltGrowSeconds = 1.0f, kSaltBurstDelay = 1.5f;
constexpr float kSpoonInDelay = 2.3f, kSpoonInSeconds = 0.5f;
constexpr float kSaltPutVoiceDelay = 0.2f, kMixAgainVoiceDelay = 1.8f;
constexpr float kStirSoundGap = 2.48f;
constexpr int kStirHalfway = 5, kStirPointsToDo = 8;
constexpr uint8_t kStirredHalfOpacity = 150;
constexpr float kStirFadeSeconds = 0.5f;
constexpr float kStirBurstDelay = 1.0f, kAfterStirLock = 2.0f;
constexpr float kSpoonOutDelay = 0.8f, kSpoonOutSeconds = 0.2f, kSpoonAwaySeconds = 0.3f;
constexpr Vec2 kSpoonAway = {2500, 650};
constexpr float kLeaveDelay = 2.5f, kRoundFadeSeconds = 1.0f;
constexpr Vec2 kCentreBurst = {384, 512};

// Voices and sounds.
constexpr VoiceLine kVoiceStove = {"switch on the stove.mp3", 2.1f};
constexpr VoiceLine kVoiceWater = {"add some water in to bowl.mp3", 2.03f};
constexpr VoiceLine kVoiceCheese = {"add some cheese.mp3", 2.5f};
constexpr VoiceLine kVoiceMix = {"mix it well.mp3", 2.5f};
constexpr VoiceLine kVoiceButter = {"add some butter.mp3", 2.4f};
constexpr VoiceLine kVoiceSalt = {"add some salt.mp3", 2.52f};
constexpr VoiceLine kVoiceSaltPut = {"salt put.mp3", 2.8f};
constexpr VoiceLine kVoiceMixAgain = {"mix it well.mp3", 2.52f};
constexpr VoiceLine kBoiling = {"Boiling water.mp3", 7.53f};
constexpr const char* kSwitchSound = "switch on off.mp3";
constexpr const char* kStirSound = "Stir In.mp3";
constexpr const char* kCheesePourSound = "Put In Bowl.mp3";
constexpr float kCheesePourSoundSeconds = 1.2f;
constexpr const char* kTimerSound = "Stove Timer.mp3";
constexpr float kTimerSoundSeconds = 0.5f;
constexpr int kLoopedSound = 2, kCheesePourLoop = 3, kTimerSoundLoop = 10;  // loop flags: looped, cut at the end

// The voice line after a wait, as one sequence.
FiniteTimeAction* sayAfter(float delay, const VoiceLine& line) { return VoiceOver().wait(delay).say(line).action(); }

// The butter reaches the food when these squares of the two meet: 100 x 100 with their lower-left
// corner at the centre of each one's box.
Rect squareAtCentreOf(const Node* node) {
  // Both squares are shifted from their centres in the same way, so the shift cancels out and only
  // the distance between centres matters. With the food centred at (395, 420), butter at (395,
  // 510) is 90 away and meets it; at its home height of 700 it is 280 away and does not.
  const Rect box = node->getBoundingBox();
  return {box.getMidX(), box.getMidY(), kButterReach, kButterReach};
}

// The stove timer's face after a tick that found `count` (it shows count - 1).
std::string timerText(int count) {
  char text[16];
  // A count of 11 gives "00:10" and a count of 10 gives "00:09". The test is on the count before
  // the subtraction, so the padding zero starts exactly when the shown number drops to one digit.
  std::snprintf(text, sizeof text, count > 10 ? "00:%d" : "00:0%d", count - 1);
  return text;
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool FeedView::init() {
  if (!InitFrame(kFrame)) return false;
  stoveNotYetOn_ = true;
  waterBoiled_ = cheeseIn_ = false;
  runAction(Sequence::create(DelayTime::create(kStoveVoiceDelay),
                             SoundAction::create(kVoiceStove.file, kVoiceStove.seconds, kLoopedSound)));

  background_ = AddPiece(this, kBackground);
  AddPiece(this, kTable);
  stoveLayer_ = Layer::create();
  addChild(stoveLayer_, 0);
  AddPiece(stoveLayer_, kStove);
  timerLabel_ = Label::createWithSystemFont("00:00", "calibrib", 38);
  timerLabel_->setTextColor(Color4B(255, 0, 0, 255));
  // Anchored at the left edge, so the text keeps its starting point when its width changes from
  // one tick to the next.
  timerLabel_->setAnchorPoint({0, 0.5f});
  timerLabel_->setPosition(kTimerLabelAt);
  timerLabel_->setRotation(kTimerLabelRotation);
  timerLabel_->setScale(0);
  stoveLayer_->addChild(timerLabel_, kTimerLabelZ);
  switch_ = AddPiece(stoveLayer_, kSwitch);
  switch_->setRotation(kSwitchOff);
  flame_ = AddPiece(stoveLayer_, kFlame);
  flame_->setScale(0);
  AddPiece(stoveLayer_, kPotBack);
  cheeseInPot_ = AddPiece(stoveLayer_, kCheeseInPot);
  cheeseInPot_->setScale(0);
  waterInPot_ = AddPiece(stoveLayer_, kWaterInPot);
  waterInPot_->setOpacity(0);
  AddPiece(stoveLayer_, kPotFront);
  timerCount_ = kTimerStart;

  if (hints()) hints()->BlinkHint(kSwitchHint, -1);
  // The cooking layer is built now, although it is needed much later, because onTouchesBegan and
  // cookingShown read its scale without a null check.
  Create_PlayArea();

  FinishFrame();
  ListenToTilt();  // the device's accelerometer stays off until a tilt stage
  return true;
}

void FeedView::Create_PlayArea() {
  jug_ = AddPiece(stoveLayer_, kJug);
  waterStream_ = AddPiece(stoveLayer_, kWaterStream);
  waterStream_->setScale(kWaterStreamScale);
  waterStream_->setVisible(false);
  tiltArrow_ = AddPiece(stoveLayer_, kTiltArrow);
  tiltArrow_->setVisible(false);
  RockTiltArrow(tiltArrow_);
  cheeseBowl_ = AddPiece(stoveLayer_, kCheeseBowl);
  cheeseBowl_->setScale(kCheeseBowlScale);
  AddPiece(cheeseBowl_, kCheeseBowlBack);
  cheeseInBowl_ = AddPiece(cheeseBowl_, kCheeseInBowl);
  fallingCheese_ = AddPiece(stoveLayer_, kFallingCheese);
  fallingCheese_->setScale(kFallingCheeseScale);
  fallingCheese_->setVisible(false);
  food_cook();
}

void FeedView::food_cook() {
  cookingLayer_ = Layer::create();
  // Scale 0 hides the whole layer and is also what cookingShown tests; TimerDone sets it to 1
  // after the cheese run.
  cookingLayer_->setScale(0);
  addChild(cookingLayer_, 0);
  AddPiece(cookingLayer_, kBowlBack);
  food_ = AddPiece(cookingLayer_, kFood);
  AddPiece(cookingLayer_, kBowlFront);
  masher_ = AddPiece(cookingLayer_, kMasher);
  for (int i = 0; i < kMashPointsToDo; ++i) {
    // The markers are never seen; they serve as hit targets. Mash looks only at a point's
    // position, while Stir tests a point's whole box, so the marker's size matters for stirring
    // but not for mashing.
    mashPoints_[i] = createSpriteOrEmpty(cookingLayer_, kMarkerImage, kMashPoints[i], kMasherTip.z);
    mashPoints_[i]->setScale(kMashPointScale);
    mashPoints_[i]->setVisible(false);
  }
  masherTip_ = AddPiece(cookingLayer_, kMasherTip);
  masherTip_->setVisible(false);
  butter_ = AddPiece(cookingLayer_, kButter);
  saltShaker_ = AddPiece(cookingLayer_, kSaltShaker);

  saltStream_ = AddParticles(cookingLayer_, "salt.plist", kSaltStreamAt, kSaltStreamZ);
  // The salt stream may be null, and SprinkleSalt checks for that as well; the step then goes on
  // without the visible stream.
  if (saltStream_) {
    saltStream_->setScale(ScreenFactorMean());
    saltStream_->stopSystem();
    saltStream_->setVisible(false);
  }
  saltOnFood_ = AddPiece(cookingLayer_, kSaltOnFood);
  saltOnFood_->setScale(0);
  saltArrow_ = AddPiece(cookingLayer_, kSaltArrow);
  saltArrow_->setScale(kSaltArrowScale);
  saltArrow_->setVisible(false);
  RockTiltArrow(saltArrow_);
  stirSpoon_ = AddPiece(cookingLayer_, kStirSpoon);
  stirSpoon_->setScale(kStirSpoonScale);
  for (int i = 0; i < kStirPointsToDo; ++i) {
    stirPoints_[i] = createSpriteOrEmpty(cookingLayer_, kMarkerImage, kStirPoints[i], kStirPointZ);
    stirPoints_[i]->setVisible(false);
  }
  spoonTip_ = AddPiece(cookingLayer_, kSpoonTip);
  spoonTip_->setScale(kSpoonTipScale);
  spoonTip_->setVisible(false);
}

// Moves and releases act only while this holds, so dragging a finger over the stove does nothing.
bool FeedView::cookingShown() const { return cookingLayer_->getScale() > 0; }

// ---- the stove ---------------------------------------------------------------------------------

bool FeedView::onTouchesBegan(Touch* /*touch*/, Event* /*event*/) {
  const Vec2 p = touchPoint();
  // The flag is needed besides the rotation: the switch waits 0.2 s and then turns for 0.2 s, and
  // until it passes 0 a second tap would still satisfy the angle test and start the step again.
  if (switch_->getBoundingBox().containsPoint(p) && switch_->getRotation() <= 0 && stoveLayer_->getScale() > 0 &&
      cookingLayer_->getScale() <= 0 && stoveNotYetOn_) {
    SwitchOnStove();
  }
  // Opposite scales to the switch test, so one touch can never serve both layers. The masher and
  // the spoon need no flag of their own, as they are off to the side before and after their step.
  // The butter stays on the food within reach, hence butterAdded_.
  if (cookingLayer_->getScale() >= 1 && stoveLayer_->getScale() <= 0) {
    if (masher_->getBoundingBox().containsPoint(p)) {
      SceneTapSound();
      draggingMasher_ = true;
    }
    if (butter_->getBoundingBox().containsPoint(p) && !butterAdded_) {
      SceneTapSound();
      draggingButter_ = true;
    }
    if (stirSpoon_->getBoundingBox().containsPoint(p)) {
      SceneTapSound();
      stirring_ = true;
    }
  }
  return true;
}

// Starts the water step. The jug waits 1 s and slides for 0.5 s, so it is in place at 1.5 s; the
// tilt arrow and the tilt stage follow at 2 s, which keeps a tilted device from pouring before the
// jug has arrived.
void FeedView::SwitchOnStove() {
  stoveNotYetOn_ = false;
  PlayEffect(kSwitchSound);
  runAction(sayAfter(kWaterVoiceDelay, kVoiceWater));
  switch_->runAction(
      Sequence::create(DelayTime::create(kSwitchTurnDelay), RotateTo::create(kSwitchTurnSeconds, kSwitchOn)));
  flame_->runAction(Sequence::create(DelayTime::create(kFlameDelay), ScaleTo::create(kFlameSeconds, 1)));
  if (hints()) hints()->HideHint();
  jug_->runAction(Sequence::create(DelayTime::create(kJugInDelay), MoveTo::create(kJugInSeconds, kJugAt)));
  tiltArrow_->runAction(Sequence::create(DelayTime::create(kTiltArrowDelay), Show::create()));
  timerLabel_->setScale(1);
  scheduleOnce(&FeedView::enable_accelometer, kWaterStageDelay);
}

// Opens the water stage. The stage is set before the device's tilt is switched on, so the first
// reading already finds it open.
void FeedView::enable_accelometer(float /*dt*/) {
  waterStage_ = kStageOpen;
  SwitchDeviceTilt(true);
}

// Opens the cheese stage, despite the name. TimerDone schedules it after the first timer run.
void FeedView::set_butter_acce(float /*dt*/) {
  cheeseStage_ = kStageOpen;
  SwitchDeviceTilt(true);
}

// Opens the salt stage, scheduled by DragButter once the butter has met the food.
void FeedView::enable_salt(float /*dt*/) {
  saltStage_ = kStageOpen;
  SwitchDeviceTilt(true);
}

// ---- the three tilts ---------------------------------------------------------------------------

void FeedView::onAcceleration(Acceleration* acc, Event* /*event*/) {
  const auto x = static_cast<float>(acc->x);
  tiltX_ = x;
  tiltY_ = static_cast<float>(acc->y);
  if (waterStage_ == kStageOpen) {
    logPrint(LogPriority::Debug, "FeedView", "x=%f y=%f", acc->x, acc->y);
    // The jug follows the tilt with each reading, and a true result is taken as the moment to
    // pour.
    if (TurnJug(jug_, x)) PourWater();
    logPrint(LogPriority::Debug, "FeedView", "%f", static_cast<double>(jug_->getRotation()));
  }
  if (cheeseStage_ == kStageOpen) {
    // Marks the coming timer run as the second one for TimerDone. No timer is running while this
    // stage is open, so setting it before the actual pour has no early effect.
    cheeseIn_ = true;
    logPrint(LogPriority::Debug, "FeedView", "x=%f y=%f", acc->x, acc->y);
    // The threshold is a single reading: x = -0.4 leaves the bowl upright, x = -0.5 pours.
    if (x <= kCheesePourAt) PourCheese(x);
    logPrint(LogPriority::Debug, "FeedView", "%f", static_cast<double>(jug_->getRotation()));
  }
  if (saltStage_ == kStageOpen) {
    logPrint(LogPriority::Debug, "FeedView", "x=%f y=%f", acc->x, acc->y);
    if (x <= kSaltPourAt) SprinkleSalt();
  }
}

// Ends the water stage and starts the first timer run. Touches are off until the jug has left, 2 s
// of waiting plus 0.45 s of sliding. The pot fills between 0.5 s and 2.5 s, so the water is fully
// visible when the boiling frames begin at 3 s.
void FeedView::PourWater() {
  SwitchDeviceTilt(false);
  runAction(SayLine(kBoiling));
  // Must come before the new actions below, which it would otherwise cancel too. It ends what is
  // still running on the jug, and the fixed position gives the pour a known starting place.
  jug_->stopAllActions();
  jug_->setPosition(kJugAt);
  waterBoiled_ = true;
  tiltArrow_->stopAllActions();
  tiltArrow_->setVisible(false);
  waterStage_ = kStageDone;
  Touch_Disable();

  JugAnimation();
  jug_->setRotation(0);
  jug_->runAction(Sequence::create(DelayTime::create(kJugLeaveDelay), MoveTo::create(kJugLeaveSeconds, kJugAway),
                                   CallFunc::create([this] { Touch_Enable(); })));
  waterInPot_->runAction(Sequence::create(DelayTime::create(kWaterFadeDelay), FadeTo::create(kWaterFadeSeconds, 255)));
  Animation* boiling = Animation::create({kBoilFrames[0], kBoilFrames[1]}, kBoilFrameSeconds);
  // The endless repeat has to be the last item, because nothing placed after it in the sequence
  // would ever run.
  waterInPot_->runAction(
      Sequence::create(DelayTime::create(kBoilDelay), Repeat::create(Animate::create(boiling), Repeat::kForever)));
  if (particles()) particles()->ResetParticle(false, kCentreBurst, kWaterBurstDelay);
  StartTimer();
}

void FeedView::JugAnimation() { PlayJugPour(jug_, waterStream_, stoveLayer_, kJugPour); }

// Ends the cheese stage and starts the second timer run. Here x is the reading that crossed the
// threshold, and it sets how far the bowl tips: -0.5 turns it by -50 degrees, -0.8 by -80.
void FeedView::PourCheese(float x) {
  runAction(SoundAction::create(kCheesePourSound, kCheesePourSoundSeconds, kCheesePourLoop));
  runAction(Sequence::create(DelayTime::create(kBoilAgainDelay), SayLine(kBoiling)));
  tiltArrow_->stopAllActions();
  tiltArrow_->setVisible(false);
  cheeseStage_ = kStageDone;
  SwitchDeviceTilt(false);
  Touch_Disable();  // back at the end of the next timer run

  // The bowl tips in one go, by the one reading that poured.
  cheeseBowl_->runAction(RotateBy::create(kTurnSeconds, kCheeseDegreesPerG * x));
  // The cheese in the pot grows over the same span, 1 s to 3.5 s, in which the cheese in the bowl
  // shrinks to nothing. The bowl leaves at 4 s, when it is already empty.
  cheeseInPot_->runAction(
      Sequence::create(DelayTime::create(kCheeseGrowDelay), ScaleTo::create(kCheeseGrowSeconds, 1)));
  cheeseInBowl_->runAction(
      Sequence::create(DelayTime::create(kCheeseGrowDelay), ScaleTo::create(kCheeseGrowSeconds, 0)));
  cheeseBowl_->runAction(
      Sequence::create(DelayTime::create(kCheeseBowlLeaveDelay),
                       MoveTo::create(kCheeseBowlLeaveSeconds, Vec2(kCheeseBowlAwayX, cheeseBowl_->getPositionY()))));
  // One sprite plays three falling pieces in turn, 1 s each, to the left, middle and right of the
  // pot.
  std::vector<FiniteTimeAction*> fall{Show::create()};
  for (const Vec2& to : kCheeseFallsTo) {
    // The vector holds only the Show on the first pass, so no Place is added then: the sprite
    // already stands at the start. The later passes jump back up before falling again.
    if (fall.size() > 1) fall.push_back(Place::create(kCheeseFallFrom));
    fall.push_back(MoveTo::create(kCheeseFallSeconds, to));
  }
  fall.push_back(ScaleTo::create(0, 0));
  fallingCheese_->runAction(Sequence::createWithVector(fall));

  if (particles()) particles()->ResetParticle(false, kCentreBurst, kCheeseBurstDelay);
  StartTimer();
}

// Ends the salt stage and brings in the spoon. The shaker has left by 2.3 s and the spoon arrives
// at 2.8 s, both inside the 4 s during which touches are off.
void FeedView::SprinkleSalt() {
  saltArrow_->setVisible(false);
  saltStage_ = kStageDone;
  SwitchDeviceTilt(false);
  Touch_Disable();
  scheduleOnce(&FeedView::Touch_Enable, kAfterSaltLock);

  saltShaker_->runAction(RotateTo::create(kShakerTipSeconds, kShakerTip));
  // Runs beside the tipping action above. That one ends at 0.5 s and this one first turns the
  // shaker at 1.5 s, so the two never rotate it at the same time.
  saltShaker_->runAction(
      Sequence::create(DelayTime::create(kShakerBackDelay), RotateTo::create(kShakerBackSeconds, 0),
                       MoveTo::create(kShakerAwaySeconds, Vec2(kShakerAwayX, saltShaker_->getPositionY()))));
  if (saltStream_) {
    // The emitter restarts while still hidden and off to the side, then is placed under the shaker
    // and shown at 0.5 s, when the shaker has finished tipping. At 1.6 s it is moved away again.
    saltStream_->resetSystem();
    saltStream_->runAction(Sequence::create(DelayTime::create(kSaltStreamDelay), Place::create(kSaltStreamPouring),
                                            Show::create(), DelayTime::create(kSaltStreamSeconds),
                                            Place::create(kUsedMarker)));
  }
  saltOnFood_->runAction(Sequence::create(DelayTime::create(kSaltGrowDelay), ScaleTo::create(kSaltGrowSeconds, 1)));
  if (particles()) particles()->ResetParticle(false, kCentreBurst, kSaltBurstDelay);
  stirSpoon_->runAction(
      Sequence::create(DelayTime::create(kSpoonInDelay), MoveTo::create(kSpoonInSeconds, kStirSpoonHome)));
  runAction(sayAfter(kSaltPutVoiceDelay, kVoiceSaltPut));
  runAction(sayAfter(kMixAgainVoiceDelay, kVoiceMixAgain));
  if (hints()) hints()->BlinkHint(kSpoonHint, kSpoonHintDelay, -1);
}

// ---- the stove timer ---------------------------------------------------------------------------

void FeedView::StartTimer() {
  timerLabel_->setString("00:" + std::to_string(timerCount_));
  schedule(&FeedView::time_count, kTimerInterval, Node::kRepeatForever, kTimerFirstTick);
}

// The tick that finds 1 shows "00:00", brings the count to 0 and ends the run.
void FeedView::time_count(float /*dt*/) {
  const int c = timerCount_;
  timerCount_ = c - 1;
  timerLabel_->setString(timerText(c));
  runAction(SoundAction::create(kTimerSound, kTimerSoundSeconds, kTimerSoundLoop));
  if (timerCount_ == 0) TimerDone();
}

// Ends either timer run. The count is refilled here because StartTimer does not set it, and the
// second run has to begin from the full value.
void FeedView::TimerDone() {
  unschedule(&FeedView::time_count);
  timerCount_ = kTimerStart;
  // Clearing the flag makes the second run skip this block. On the first run cheeseIn_ is still
  // false, since only readings in the cheese stage set it, so the block below is passed over.
  if (waterBoiled_) {
    // The first run: the cheese comes.
    waterBoiled_ = false;
    cheeseBowl_->runAction(
        Sequence::create(DelayTime::create(kCheeseBowlInDelay), MoveTo::create(kCheeseBowlInSeconds, kCheeseBowlAt)));
    scheduleOnce(&FeedView::set_butter_acce, kCheeseStageDelay);
    tiltArrow_->setPosition(kCheeseTiltArrowAt);
    // PourWater stopped the arrow's actions, so its rocking has to be started anew for the cheese.
    RockTiltArrow(tiltArrow_);
    tiltArrow_->runAction(Sequence::create(DelayTime::create(kCheeseTiltArrowDelay), Show::create()));
    runAction(sayAfter(kCheeseVoiceDelay, kVoiceCheese));
  }
  if (cheeseIn_) {
    // The second run: the pot makes way for the bowl and the masher.
    runAction(sayAfter(kMixVoiceDelay, kVoiceMix));
    // Swapping the two scales changes the picture and also hands touches over from the switch to
    // the hand tools.
    stoveLayer_->setScale(0);
    cookingLayer_->setScale(1);
    // Gives back the input that PourCheese took away; the masher is in place at 1.5 s, a second
    // before touches count again.
    scheduleOnce(&FeedView::Touch_Enable, kCookingInputDelay);
    masher_->runAction(
        Sequence::create(DelayTime::create(kMasherInDelay), MoveTo::create(kMasherInSeconds, kMasherHome)));
    if (hints()) hints()->BlinkHint(kMasherHint, kMasherHintDelay, -1);
  }
  if (particles()) particles()->ResetParticle(false, kCentreBurst, kTimerBurstDelay);
}

// ---- the cooking layer's tools -----------------------------------------------------------------

void FeedView::onTouchesMoved(Touch* /*touch*/, Event* /*event*/) {
  if (!cookingShown()) return;
  if (draggingMasher_) Mash();
  if (draggingButter_) DragButter();
  if (stirring_) Stir();
}

void FeedView::Mash() {
  // The tip is derived from the clamped masher, not from the finger. A touch at (100, 300) puts
  // the masher at (260, 580) and its tip at (260, 430).
  masher_->setPosition(kMasherRange(touchPoint()));
  masherTip_->setPosition(kToolTipRange(masher_->getPosition() + kMasherTipOffset));
  if (hints()) hints()->HideHint();
  // Each point counts on its own, so one move over two of them still passes every count.
  for (Sprite* point : mashPoints_) {
    // The count test also matters within this loop. MashDone parks the tip where the used points
    // are, so without it the remaining points would register as hits after the fourth.
    if (mashCount_ >= kMashDone || !masherTip_->getBoundingBox().containsPoint(point->getPosition())) continue;
    stirSoundId_ = AudioPlayer::instance().playEffect(kStirSound);
    // Moving the point away is what marks it as used; the tip cannot reach it there during
    // mashing, so passing over the same place again adds nothing.
    point->setPosition(kUsedMarker);
    ++mashCount_;
    logPrint(LogPriority::Debug, "FeedView", "counter_dummy %d", mashCount_);
    if (mashCount_ == kMashFoodTurns) food_->setTexture(kMashedHalf);
    if (mashCount_ == kMashPointsToDo) MashDone();
  }
}

// Runs once, on the fourth point, while the finger may still be down. Dropping the drag flag stops
// further moves from pulling the masher back during its exit. Touches return after 1.5 s, just as
// the butter reaches its place (1 s wait, 0.5 s slide).
void FeedView::MashDone() {
  mashCount_ = kMashDone;
  if (hints()) hints()->HideHint();
  AudioPlayer::instance().stopEffect(stirSoundId_);
  food_->setTexture(kMashed);
  if (particles()) particles()->ResetParticle(false, kCentreBurst, kMashBurstDelay);
  masherTip_->setPosition(kUsedMarker);
  draggingMasher_ = false;
  masher_->runAction(Sequence::create(MoveTo::create(kMasherOutSeconds, kMasherOut),
                                      MoveTo::create(kMasherAwaySeconds, kMasherAway), ScaleTo::create(0, 0)));
  Touch_Disable();
  scheduleOnce(&FeedView::Touch_Enable, kAfterMashLock);
  butter_->runAction(
      Sequence::create(DelayTime::create(kButterInDelay), MoveTo::create(kButterInSeconds, kButterHome)));
  if (hints()) hints()->BlinkHint(kButterHint, kButterHintDelay, -1);
  runAction(sayAfter(kButterVoiceDelay, kVoiceButter));
}

// The butter follows the finger without limits until it meets the food, then slides to its final
// spot by itself.
void FeedView::DragButter() {
  if (hints()) hints()->HideHint();
  butter_->setPosition(touchPoint());
  if (!squareAtCentreOf(butter_).intersectsRect(squareAtCentreOf(food_))) return;
  if (hints()) hints()->HideHint();
  draggingButter_ = false;
  // Blocks a second pick-up and tells onTouchesEnded not to send the butter home.
  butterAdded_ = true;
  butter_->runAction(MoveTo::create(kButterOnFoodSeconds, kButterOnFood));
  if (particles()) particles()->ResetParticle(false, kCentreBurst, kButterBurstDelay);
  saltShaker_->runAction(
      Sequence::create(DelayTime::create(kSaltInDelay), MoveTo::create(kSaltInSeconds, kSaltShakerAt)));
  saltArrow_->runAction(Sequence::create(DelayTime::create(kSaltArrowDelay), Show::create()));
  // The shaker is in place at 1.5 s, when the arrow appears, but tilting counts only from 4 s. The
  // salt threshold is so small that a slightly tilted device would otherwise pour at once.
  scheduleOnce(&FeedView::enable_salt, kSaltStageDelay);
  runAction(sayAfter(kSaltVoiceDelay, kVoiceSalt));
}

void FeedView::Stir() {
  if (hints()) hints()->HideHint();
  stirSpoon_->setPosition(kStirSpoonRange(touchPoint()));
  spoonTip_->setPosition(kToolTipRange(stirSpoon_->getPosition() + kSpoonTipOffset));
  for (Sprite* point : stirPoints_) {
    // Here whole boxes have to overlap, which is more generous than the masher's test. The count
    // check stops the loop from counting used points once StirDone has parked the tip among them.
    if (stirCount_ >= kStirPointsToDo || !point->getBoundingBox().intersectsRect(spoonTip_->getBoundingBox())) continue;
    // The stirring sound starts at most once per clip.
    if (background_->getNumberOfRunningActions() == 0) {
      // The delay does nothing but occupy the background, which acts as the clock for the clip.
      // Any other action run on the background would keep the stirring silent for as long as it
      // lasts.
      background_->runAction(DelayTime::create(kStirSoundGap));
      stirSoundId_ = AudioPlayer::instance().playEffect(kStirSound);
    }
    point->setPosition(kUsedMarker);
    ++stirCount_;
    // At the fifth of eight points the butter and salt turn half transparent, and StirDone fades
    // them out completely, leaving the mashed food alone in the bowl.
    if (stirCount_ == kStirHalfway)
      for (Sprite* topping : {butter_, saltOnFood_})
        topping->runAction(FadeTo::create(kStirFadeSeconds, kStirredHalfOpacity));
    if (stirCount_ == kStirPointsToDo) StirDone();
  }
}

// Closes the last step. The spoon waits 0.8 s, returns to its home spot and is gone at 1.3 s, well
// before the scene leaves at 2.5 s.
void FeedView::StirDone() {
  spoonTip_->setPosition(kUsedMarker);
  if (particles()) particles()->ResetParticle(false, kCentreBurst, kStirBurstDelay);
  stirring_ = false;
  Touch_Disable();
  scheduleOnce(&FeedView::Touch_Enable, kAfterStirLock);
  for (Sprite* topping : {butter_, saltOnFood_}) topping->runAction(FadeTo::create(kStirFadeSeconds, 0));
  stirSpoon_->runAction(Sequence::create(DelayTime::create(kSpoonOutDelay),
                                         MoveTo::create(kSpoonOutSeconds, kStirSpoonHome),
                                         MoveTo::create(kSpoonAwaySeconds, kSpoonAway)));
  AudioPlayer::instance().stopEffect(stirSoundId_);
  scheduleOnce(&FeedView::Remove_FromParent, kLeaveDelay);
}

void FeedView::onTouchesEnded(Touch* /*touch*/, Event* /*event*/) {
  const Vec2 p = touchPoint();
  logPrint(LogPriority::Debug, "FeedView", "Vec2(%.0f,%.0f)", p.x, p.y);
  if (!cookingShown()) return;
  // Let go early: the tool goes back; the points already done stay done.
  AudioPlayer::instance().stopEffect(stirSoundId_);
  if (draggingMasher_) {
    draggingMasher_ = false;
    masher_->setPosition(kMasherHome);
  }
  // Butter that has not reached the food goes back and its hint returns, as DragButter hid the
  // hint on the first move. Butter already added stays where it is.
  if (draggingButter_ && !butterAdded_) {
    draggingButter_ = false;
    butter_->setPosition(kButterHome);
    if (hints()) hints()->BlinkHint(kButterHint, -1);
  }
  if (stirring_) {
    stirring_ = false;
    stirSpoon_->setPosition(kStirSpoonHome);
  }
}

// ---- the end -----------------------------------------------------------------------------------

void FeedView::Remove_FromParent(float /*dt*/) {
  // The shared flags are written before leaving, so they already hold their new values when the
  // selection scene is created.
  isviewcomplete[3] = 1;
  isSubView = false;
  LeaveTo(&FeedView_Selection::createScene, SceneFade::RoundFade, kRoundFadeSeconds);
}
