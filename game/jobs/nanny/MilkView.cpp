/*
 * Runs the making of a milk bottle on two small state machines: `stage_` steps from the first
 * scoop to the shake, and `scoopState_` says what a drag may do with the scoop. Touches drive the
 * scoops and the shake, tilt readings drive the water, and the stage set by one step decides which
 * input counts next. Actions and timers pace the rest, so the durations below depend on each
 * other: a longer step needs longer delays in whatever waits for it. Remove_FromParent ends the
 * scene in one of two ways, chosen by the current panel code.
 */
#include "jobs/nanny/MilkView.h"

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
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

// The panel's level item takes the player back to the hub. In level 4 the layer shares the
// bedtime hub's squash (the base leaves it be); input is as the hub left it.
constexpr PanelFrame kFrame = {
    .screenView = "tundermoss : MilkView",
    .overlays = {{{Overlay::kPanel, 50}, {Overlay::kHints, 100}, {Overlay::kParticles, 100}}},
    .inputOff = kInputAsItIs,
    .subView = true};

// z-orders in the layer.
constexpr int kScoopDraggedZ = 101;
// Lower than the powder stream at 6, so the powder falls in front of the tipped scoop. PourScoop
// restores the rest order before the scoop travels home.
constexpr int kScoopPouringZ = 5;
constexpr int kScoopRestZ = 10;
constexpr int kPowderStreamZ = 6;

// The play area: picture, position, z-order.
constexpr ScenePiece kBackground = {"FV_backgrounds_ipad.jpg", {384, 512}, 0};
constexpr ScenePiece kTable = {"FV_maintabel.png", {384, 110}, 0};
// The bottle is a sandwich. Milk, water and powder share z 1 with this back wall and are added
// after it, so they draw over it; the front and the ring at 2 cover them, and the overlay at 7
// lies above all of these until the shake.
constexpr ScenePiece kBottleBack = {"FV_milkbottel_down.png", {385, 520}, 1};
constexpr ScenePiece kBottleFront = {"FV_milkbottel_up.png", {385, 520}, 2};
constexpr ScenePiece kBottleRing = {"FV_milkcap.png", {385, 520}, 2};
constexpr ScenePiece kBottleOverlay = {"FV_dummybottel_up.png", {385, 520}, 7};
constexpr ScenePiece kBottleTop = {"FV_milkup.png", {640, 350}, 10};
constexpr ScenePiece kMilk = {"FV_milk.png", {385, 228}, 1};
constexpr ScenePiece kWaterLevel = {"FV_milkwoter.png", {385, 400}, 1};
constexpr ScenePiece kPowderInBottle = {"FV_milkpawdoer.png", {375, 290}, 1};
// The two spaces belong to the picture's name, as does the space before the dot in kTiltArrow's;
// tidying them would break the lookup.
constexpr ScenePiece kPowderBox = {"FV_milkBox  changes.png", {80, 700}, 5};
constexpr ScenePiece kScoop = {"FV_milkpowderS1.png", {550, 750}, 10};
constexpr ScenePiece kBoxHitArea = {"SettingHome.png", {225, 785}, -5};  // behind the background: only its box counts
constexpr ScenePiece kJug = {"FV_waterjuicejug.png", {15000, 750}, 5};  // out of sight until the water
constexpr ScenePiece kWaterStream = {"FV_wateranimation1.png", {425, 575}, 6};
constexpr ScenePiece kTiltArrow = {"Common_ACcarrow .png", {570, 760}, 6};
constexpr const char* kShakeArrowImage = "Common_ArrowIndication.png";
// Two pairs, left and right of the bottle, mirrored about x = 384: 179 and 589 both lie 205 away,
// 204 and 564 both 180.
constexpr Vec2 kShakeArrowPositions[4] = {{179, 495}, {204, 500}, {564, 500}, {589, 495}};
constexpr int kShakeArrowZ = 10;

constexpr float kPowderBoxRotation = 60;
constexpr float kBoxHitAreaScale = 0.5f;
constexpr float kWaterStreamScale = 1.7f;
constexpr float kShakeArrowScale = 0.5f;

// Hints: the arrow next to the powder box, the tap arrow over the bottle's mouth.
constexpr Vec2 kBoxArrow = {300, 800};
constexpr float kBoxArrowRotation = 90;
constexpr int kBoxArrowDirection = 3;
constexpr Vec2 kBottleMouthArrow = {385, 670};

// Scoop.
constexpr Vec2 kScoopRest = kScoop.position;
constexpr float kScoopBounceDown = 0.9f, kScoopBounceSeconds = 0.2f;
constexpr float kScoopPowderFadeIn = 0.2f;
// The pour: the scoop tips over the bottle, waits, then goes home; input is back after 2.5 s.
constexpr Vec2 kScoopPourAt = {390, 800};
constexpr float kScoopPourRotation = -90;
constexpr float kScoopPourWait = 2.0f, kScoopHomeSeconds = 0.5f;
constexpr Vec2 kPowderStreamAt = {385, 635};
constexpr float kPowderPourSoundSeconds = 1.0f;
// Has to end before input returns at 2.5 s, because onTouchesMoved reads a powder opacity of 255
// as a full scoop.
constexpr float kScoopPowderFadeOut = 2.0f;
constexpr float kBottlePowderFadeIn = 1.5f;
constexpr float kPourBurstDelay = 1.0f;

// After the second scoop: the box and the scoop slide away, the jug comes in.
constexpr Vec2 kPowderBoxAway = {-3000, 700};
constexpr Vec2 kScoopAway = {3000, 750};
constexpr float kSlideSeconds = 0.5f, kSlideEaseRate = 1.0f;
constexpr Vec2 kJugAt = {590, 750};
constexpr float kJugInDelay = 0.5f, kJugInSeconds = 0.5f;
// The box and the scoop are gone at 0.5 s, when the jug starts; it stands at kJugAt at 1.0 s, and
// the tilt arrow waits for that moment.
constexpr float kTiltArrowDelay = 1.0f;

// The water pour.
constexpr float kWaterFillSeconds = 1.5f;
// The water is full at 1.5 s and the jug leaves 0.1 s later. It is gone at 1.6 + 0.45 = 2.05 s,
// which is when touches come back.
constexpr float kJugLeaveDelay = 1.6f, kJugLeaveSeconds = 0.45f;
constexpr Vec2 kJugAway = {2000, 623};
constexpr float kWaterBurstDelay = 1.6f;
constexpr Vec2 kCentreBurst = {384, 512};
constexpr float kShakeArrowsDelay = 1.6f;
constexpr JugPourTiming kJugPour = {0.22f, 0.22f, 3};
// While it pours the jug turns once more by the last reading's tilt.
constexpr float kDegreesPerG = 10, kTurnSeconds = 0.01f;
constexpr float kShakeVoiceDelay = 1.7f;

// The shake: three times up and down, each also shifting the bottle a little to the right.
constexpr float kShakeRise = 30, kShakeStepSeconds = 0.5f;
// Each shake is two steps of 0.5 s, so three take 3 s. kLidDelay has to match, or the lid lands on
// a moving bottle.
constexpr unsigned kShakes = 3;
constexpr float kShakeFadeSeconds = 3.5f;
constexpr float kShakeSoundSeconds = 1.0f;
constexpr unsigned kShakeSounds = 4;
constexpr float kLidDelay = 3.0f, kLidSoundSeconds = 0.3f, kLidSeconds = 0.5f;
constexpr Vec2 kLidOn = {390, 690};
constexpr float kShakeBurstDelay = 3.2f;
// By now the shake (3 s), the fades and the lid (3.5 s) and the four shake sounds (4 s) are over.
// The scene leaves 3.8 s later, 8.22 s after the tap.
constexpr float kEndVoiceDelay = 4.42f;
constexpr float kLeaveAfterEndVoice = 3.8f;

// Voice lines and sounds.
constexpr const char* kVoicePowder = "take some powder.mp3";
constexpr const char* kVoiceWater = "add some water.mp3";
constexpr VoiceLine kVoiceShake = {"shake it well.mp3", 2.49f};
constexpr const char* kVoiceThanks = "thank you for help.mp3";
constexpr const char* kScoopSound = "scoop.mp3";
constexpr const char* kPowderPourSound = "Baby powder pour.mp3";
constexpr const char* kShakeSound = "bottle shake.mp3";
constexpr const char* kLidSound = "Lid close.mp3";
constexpr const char* kPowderParticle = "milkPowder.plist";

// Builds a new action on each call, since one action can't drive several nodes and ShakeBottle
// needs six of them moving in step. The rises and falls cancel out while the side steps add up:
// three shakes move a node right by six screen factors.
FiniteTimeAction* shakeMoves() {
  const float f = ScreenFactorX();
  return Repeat::create(Sequence::create(MoveBy::create(kShakeStepSeconds, Vec2(f, kShakeRise)),
                                         MoveBy::create(kShakeStepSeconds, Vec2(f, -kShakeRise))),
                        kShakes);
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool MilkView::init() {
  if (!InitFrame(kFrame)) return false;

  AddPiece(this, kBackground);
  AddPiece(this, kTable);
  Start_Vocal();
  Create_PlayArea();

  FinishFrame();
  ListenToTilt();  // the device's accelerometer stays off until the water
  return true;
}

void MilkView::Start_Vocal() { PlayEffect(kVoicePowder); }

void MilkView::Create_PlayArea() {
  bottleBack_ = AddPiece(this, kBottleBack);
  bottleFront_ = AddPiece(this, kBottleFront);
  bottleRing_ = AddPiece(this, kBottleRing);
  bottleOverlay_ = AddPiece(this, kBottleOverlay);
  bottleTop_ = AddPiece(this, kBottleTop);

  milk_ = AddPiece(this, kMilk);
  milk_->setOpacity(0);
  // With the anchor on the bottom edge, the position's y of 228 is where the base of the milk
  // stands.
  milk_->setAnchorPoint({0.5f, 0});

  waterLevel_ = createFillLevel(this, kWaterLevel.image, kWaterLevel.position, kWaterLevel.z);

  powderInBottle_ = AddPiece(this, kPowderInBottle);
  powderInBottle_->setOpacity(0);

  powderBox_ = AddPiece(this, kPowderBox);
  powderBox_->setRotation(kPowderBoxRotation);

  scoop_ = AddPiece(this, kScoop);
  const Size scoopSize = scoop_->getContentSize();
  // A child of the scoop, placed at its middle, so the powder moves, turns and scales with it. Its
  // opacity doubles as a sign that the scoop is loaded.
  powderInScoop_ = createSpriteOrEmpty(scoop_, "FV_nmilk-powder.png", {scoopSize.width / 2, scoopSize.height / 2}, 5);
  powderInScoop_->setOpacity(0);

  boxHitArea_ = AddPiece(this, kBoxHitArea);
  boxHitArea_->setScale(kBoxHitAreaScale);

  jug_ = AddPiece(this, kJug);

  waterStream_ = AddPiece(this, kWaterStream);
  waterStream_->setScale(kWaterStreamScale);
  waterStream_->setVisible(false);

  for (int i = 0; i < 4; ++i) {
    Sprite* arrow = createSpriteOrEmpty(this, kShakeArrowImage, kShakeArrowPositions[i], kShakeArrowZ);
    arrow->setScale(kShakeArrowScale);
    arrow->setVisible(false);
    arrow->setFlippedY(i % 2 == 1);  // the second of each pair points the other way
    // With no distance to cover, each jump is a hop of 10 on the spot. It runs while the arrow is
    // still hidden; PourWater only has to show it.
    arrow->runAction(RepeatForever::create(JumpBy::create(1.0f, Vec2(0, 0), 10, 1)));
    shakeArrows_[i] = arrow;
  }

  tiltArrow_ = AddPiece(this, kTiltArrow);
  tiltArrow_->setVisible(false);
  RockTiltArrow(tiltArrow_);

  if (hints()) hints()->ShowArrowHint(kBoxArrow, kBoxArrowRotation, 0, kBoxArrowDirection);
}

// ---- touches -----------------------------------------------------------------------------------

bool MilkView::onTouchesBegan(Touch* /*touch*/, Event* /*event*/) {
  const Vec2 p = touchPoint();
  // A scoop that was released full is in kScoopDragged, so a tap on it gives no bounce, though
  // onTouchesMoved still carries it. In kScoopPoured it ignores touches altogether.
  if (scoop_->getBoundingBox().containsPoint(p) && (scoopState_ == kScoopAtRest || scoopState_ == kScoopFull)) {
    SceneTapSound();
    scoop_->runAction(Sequence::create(ScaleTo::create(kScoopBounceSeconds, kScoopBounceDown),
                                       ScaleTo::create(kScoopBounceSeconds, ScreenFactorMean())));
    scoop_->setLocalZOrder(kScoopDraggedZ);
    scoop_->setPosition(p);
    if (scoopState_ == kScoopAtRest) scoopState_ = kScoopDragged;
  } else if (bottleBack_->getBoundingBox().containsPoint(p) && stage_ == kShakeAwaited) {
    ShakeBottle();
  }
  return true;
}

void MilkView::onTouchesMoved(Touch* /*touch*/, Event* /*event*/) {
  // A scoop that was let go full away from the bottle still follows any later drag.
  if (scoopState_ != kScoopDragged && scoopState_ != kScoopFull) return;
  scoop_->setPosition(touchPoint());
  ShowPanel(false);
  const Rect scoopBox = scoop_->getBoundingBox();
  // Filling and pouring fall in separate move events. FillScoop takes the hint arrow from the box
  // to the bottle's mouth, and the pour is tested against that new place on a later move.
  if (scoopState_ == kScoopDragged && scoopBox.intersectsRect(boxHitArea_->getBoundingBox())) {
    FillScoop();
  } else if (hints() && scoopBox.intersectsRect(hints()->getArrow()->getBoundingBox()) &&
             (scoopState_ == kScoopFull || powderInScoop_->getOpacity() == 255)) {
    // The hint arrow itself is the target. Next to the box it does nothing to an empty scoop; over
    // the bottle's mouth it takes one that is full by its state or by fully shown powder, and the
    // second test covers a scoop released and dragged again.
    PourScoop();
  }
}

void MilkView::onTouchesEnded(Touch* /*touch*/, Event* /*event*/) {
  // Has to come before the full case. The other way round, one release would take a full scoop to
  // dragged and on to at rest, and the next drag would move it only if it began on the scoop.
  if (scoopState_ == kScoopDragged) {
    scoopState_ = kScoopAtRest;
    scoop_->setPosition(kScoopRest);
  }
  if (scoopState_ == kScoopFull) {
    scoopState_ = kScoopDragged;
    scoop_->setPosition(kScoopRest);
  }
  ShowPanel(true);
  const Vec2 p = touchPoint();
  logPrint(LogPriority::Debug, "MilkView", "Vec2(%.0f,%.0f)", p.x, p.y);
}

// ---- the scoops --------------------------------------------------------------------------------

void MilkView::FillScoop() {
  scoopState_ = kScoopFull;
  PlayEffect(kScoopSound);
  powderInScoop_->runAction(FadeIn::create(kScoopPowderFadeIn));
  if (hints()) hints()->HideArrowHint();
  if (hints()) hints()->ShowTapHintArrow(kBottleMouthArrow, 0, 0);
}

void MilkView::PourScoop() {
  scoop_->setLocalZOrder(kScoopPouringZ);
  if (hints()) hints()->HideArrowHint();
  // onTouchesMoved calls this from a move over the arrow; leaving kScoopFull at once keeps the
  // next move from starting a second pour.
  scoopState_ = kScoopPoured;
  Touch_Disable();

  runAction(SoundAction::create(kPowderPourSound, kPowderPourSoundSeconds, 0));
  AddParticles(this, kPowderParticle, kPowderStreamAt, kPowderStreamZ);
  powderInScoop_->runAction(FadeOut::create(kScoopPowderFadeOut));
  // The first Spawn is instant; then come 2 s of pouring and 0.5 s home. Touches and the next
  // stage hang on the end of this sequence, so stopping the scoop's actions early would leave
  // input off.
  scoop_->runAction(Sequence::create(
      Spawn::create(Place::create(kScoopPourAt), RotateTo::create(0, kScoopPourRotation)),
      DelayTime::create(kScoopPourWait), ZorderLocal::create(kScoopRestZ),
      Spawn::create(MoveTo::create(kScoopHomeSeconds, kScoopRest), RotateTo::create(kScoopHomeSeconds, 0)),
      CallFunc::create([this] { Touch_Enable(); }), CallFunc::create([this] { Reset_Value(); })));
  powderInBottle_->runAction(FadeIn::create(kBottlePowderFadeIn));
  if (particles()) particles()->ResetParticle(false, powderInBottle_->getPosition(), kPourBurstDelay);
}

void MilkView::Reset_Value() {
  ShowPanel(true);
  // After the first pour the scoop may be filled again. After the second, scoopState_ stays
  // kScoopPoured, so the scoop can't be caught while it slides away.
  if (stage_ == kFirstScoop) {
    scoopState_ = kScoopAtRest;
    stage_ = kSecondScoop;
    if (hints()) hints()->ShowArrowHint(kBoxArrow, kBoxArrowRotation, 0, kBoxArrowDirection);
  } else if (stage_ == kSecondScoop) {
    stage_ = kWater;
    powderBox_->runAction(EaseInOut::create(MoveTo::create(kSlideSeconds, kPowderBoxAway), kSlideEaseRate));
    scoop_->runAction(EaseInOut::create(MoveTo::create(kSlideSeconds, kScoopAway), kSlideEaseRate));
    jug_->runAction(Sequence::create(DelayTime::create(kJugInDelay), MoveTo::create(kJugInSeconds, kJugAt)));
    tiltArrow_->runAction(Sequence::create(DelayTime::create(kTiltArrowDelay), Show::create()));
    SwitchDeviceTilt(true);
    PlayEffect(kVoiceWater);
  }
}

// ---- the water ---------------------------------------------------------------------------------

void MilkView::onAcceleration(Acceleration* acc, Event* /*event*/) {
  // Readings count only from the end of the second pour until the water starts. PourWater moves
  // the stage on at once, so it runs a single time.
  if (stage_ != kWater) return;
  const auto x = static_cast<float>(acc->x);
  logPrint(LogPriority::Debug, "MilkView", "x=%f y=%f", acc->x, acc->y);
  tiltX_ = x;
  tiltY_ = static_cast<float>(acc->y);
  if (TurnJug(jug_, x)) PourWater(x);
  logPrint(LogPriority::Debug, "MilkView", "%f", static_cast<double>(jug_->getRotation()));
}

void MilkView::PourWater(float x) {
  // The player may tilt while the jug is still sliding in. Its move is dropped and it is put at
  // kJugAt, so the pour starts from the same place either way.
  jug_->stopAllActions();
  jug_->setPosition(kJugAt);
  // Also drops the delayed Show if the tilt comes within the first second; otherwise the arrow
  // would appear after being hidden here.
  tiltArrow_->stopAllActions();
  tiltArrow_->setVisible(false);
  stage_ = kShakeAwaited;
  SwitchDeviceTilt(false);
  Touch_Disable();

  JugAnimation();
  waterLevel_->runAction(ProgressTo::create(kWaterFillSeconds, 100));
  jug_->setRotation(0);
  jug_->runAction(Sequence::create(DelayTime::create(kJugLeaveDelay), MoveTo::create(kJugLeaveSeconds, kJugAway),
                                   CallFunc::create([this] { Touch_Enable(); })));
  // Runs alongside the leaving sequence. A reading of 0.5 adds 5 degrees within a hundredth of a
  // second.
  jug_->runAction(RotateBy::create(kTurnSeconds, kDegreesPerG * x));

  if (particles()) particles()->ResetParticle(false, kCentreBurst, kWaterBurstDelay);
  for (Sprite* arrow : shakeArrows_)
    arrow->runAction(Sequence::create(DelayTime::create(kShakeArrowsDelay), Show::create()));
  runAction(VoiceOver().wait(kShakeVoiceDelay).say(kVoiceShake).action());
}

void MilkView::JugAnimation() { PlayJugPour(jug_, waterStream_, this, kJugPour); }

// ---- the shake and the end ---------------------------------------------------------------------

void MilkView::ShakeBottle() {
  // The overlay takes no part in the shake; left visible, it would stand still in front of the
  // moving bottle.
  bottleOverlay_->setVisible(false);
  // Leaves kShakeAwaited straight away, so a second tap can't stack another shake on this one.
  stage_ = kShaking;
  SceneTapSound();
  for (Sprite* arrow : shakeArrows_) arrow->setVisible(false);

  for (Node* glass :
       {static_cast<Node*>(bottleBack_), static_cast<Node*>(bottleFront_), static_cast<Node*>(bottleRing_)})
    glass->runAction(shakeMoves());
  // Water and powder fade out over the same 3.5 s in which the milk fades in, so they seem to mix.
  // The fades outlast the movement by half a second.
  waterLevel_->runAction(Spawn::create(shakeMoves(), FadeOut::create(kShakeFadeSeconds)));
  powderInBottle_->runAction(Spawn::create(shakeMoves(), FadeOut::create(kShakeFadeSeconds)));
  milk_->runAction(Spawn::create(shakeMoves(), FadeIn::create(kShakeFadeSeconds)));

  runAction(Repeat::create(SoundAction::create(kShakeSound, kShakeSoundSeconds, 0), kShakeSounds));
  bottleTop_->runAction(Sequence::create(
      DelayTime::create(kLidDelay),
      Spawn::create(SoundAction::create(kLidSound, kLidSoundSeconds, 0), MoveTo::create(kLidSeconds, kLidOn))));

  if (particles()) particles()->ResetParticle(false, kCentreBurst, kShakeBurstDelay);
  scheduleOnce(&MilkView::Endvocal, kEndVoiceDelay);
}

void MilkView::Endvocal(float /*dt*/) {
  PlayEffect(kVoiceThanks);
  scheduleOnce(&MilkView::Remove_FromParent, kLeaveAfterEndVoice);
}

void MilkView::Remove_FromParent(float /*dt*/) {
  // Cleared on both ways out: the bedtime hub ignores touches for as long as it is set.
  isSubView = false;
  if (CurrentPanelCode() == PanelCode::kBedtimeHub) {
    // Only the bedtime hub takes the bottle; the layer goes either way.
    if (auto* host = dynamic_cast<MilkViewHost*>(getParent())) host->milk_ready();
    // Has to follow milk_ready: once removed, the layer has no parent to call and may be
    // destroyed, so nothing of it is used after this.
    removeFromParent();
    return;
  }
  // Set before leaving, so that the new feeding hub finds the bottle prepared.
  isviewcomplete[1] = 1;
  LeaveTo(&FeedView_Selection::createScene);
}
