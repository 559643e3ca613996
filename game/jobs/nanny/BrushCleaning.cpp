#include "jobs/nanny/BrushCleaning.h"

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/nanny/NannyGirl.h"
#include "jobs/nanny/SleepView.h"
#include "screens/SettingPanel.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"

using namespace engine;

namespace {

// A child layer of the bedtime hub: its panel's level item is the back item to the hub, it shares
// the hub's squash and leaves input as the hub left it. One particle layer per end burst.
constexpr int kEndBurstCount = 3;
constexpr PanelFrame kFrame = {
    .screenView = "tundermoss : BrushCleaning",
    .overlays = {{{Overlay::kPanel, 50}, {Overlay::kParticles, 50, kEndBurstCount}, {Overlay::kHints, 50}}},
    .inputOff = kInputAsItIs,
    .subView = true,
    .squash = false};

// The bathroom behind the close-up.
constexpr ScenePiece kBackground = {"BVbg.jpg", {384, 512}, 0};
constexpr ScenePiece kBackdrop = {"Brush_Cleaning_BG1.png", {384, 215}, 0};
constexpr Vec2 kBabyAt = {384, 120};

// The close-up of her mouth, grown in after 1 s.
constexpr float kCloseUpDelay = 1.0f, kCloseUpSeconds = 0.5f;
constexpr ScenePiece kMagnifierBack = {"Brush_Cleaning_magnifier BG.png", {371, 646}, 0};
constexpr ScenePiece kMagnifier = {"Brush_Cleaning_magnifier.png", {415, 505}, 0};
constexpr ScenePiece kMouth = {"Brush_Cleaning_Mouth.png", {372, 540}, 0};
constexpr Vec2 kTeethAt = {372, 535};
constexpr const char* kTeethImages = "Brush_Cleaning_teeth%d.png";
constexpr const char* kDirtImages = "Brush_Cleaning_teeth_dirt%d.png";
constexpr ScenePiece kUpperLip = {"Brush_Cleaning_Mouth_up.png", {372, 540}, 3};
constexpr const char* kProgressBackImage = "Brush_Cleaning_progressBar_back.png";
constexpr float kProgressBackY = 985;  // + 2.9 x I5_Height
constexpr float kProgressBackX = 384;
constexpr ScenePiece kProgressBar = {"Brush_Cleaning_progressBar.png", {172, 35}, 0};
constexpr float kPercentPerSpot = 5.19f;

// The foam spots, numbered from 0: where they sit and how they lean (degrees).
struct FoamSpot {
  Vec2 position;
  float rotation;
};
constexpr FoamSpot kFoamSpotPlaces[BrushCleaning::kFoamSpots] = {
    {{200, 600}, 20}, {{295, 565}, 0},   {{385, 555}, -15}, {{475, 565}, -30}, {{560, 605}, -35},
    {{275, 495}, 10}, {{360, 470}, -10}, {{470, 490}, -25}, {{245, 570}, 0},   {{350, 555}, 0},
    {{430, 550}, 0},  {{525, 570}, 0},   {{315, 475}, 0},   {{410, 465}, 0},   {{300, 555}, 0},
    {{385, 550}, 0},  {{480, 560}, 0},   {{330, 485}, 0},   {{430, 480}, 0},
};
constexpr const char* kFoamImage = "Brush_Cleaning_brushFoam.png";
constexpr int kFoamZ = 2;
constexpr float kFoamPulseScale = 0.9f;
constexpr float kFoamPulseShort = 1.0f, kFoamPulseLong = 2.0f;  // each half, picked at random
constexpr float kFoamFadeIn = 0.3f;
constexpr int kProperlySpot = 9;  // brushing it asks to brush properly
constexpr int kBurstSpot = 4;

// The toothbrush: it slides in after 2 s and waits at (700, 300), leaning, pulsing.
constexpr const char* kToothbrushImage = "Brush_Cleaning_toothBrush_usable.png";
constexpr Vec2 kToothbrushStart = {1000, 300};
constexpr Vec2 kToothbrushRest = {700, 300};
constexpr int kToothbrushZ = 10;
constexpr float kToothbrushLean = 80;
constexpr float kToothbrushInDelay = 2.0f, kToothbrushInSeconds = 0.5f;
constexpr float kToothbrushPulseScale = 0.9f, kToothbrushPulseSeconds = 1.0f;
constexpr float kPickBounceScale = 0.9f, kPickBounceSeconds = 0.1f;
constexpr float kGrabOffsetX = -30;
constexpr Vec2 kBrushFromFinger = {-100, 40};
constexpr Vec2 kProbeFromFinger = {-200, 30};
constexpr float kToothbrushBackSeconds = 0.3f;
constexpr Vec2 kToothbrushAway = {1000, 0};
constexpr float kToothbrushAwaySeconds = 0.5f;

// The brush head's contact area: an invisible picture, parked far away between strokes.
constexpr const char* kProbeImage = "shower_view1_particle.png";
constexpr Vec2 kProbeParked = {100000, 100000};
constexpr int kProbeZ = 100;

// The drag hint from the toothbrush to the teeth.
constexpr float kHintHandRotation = 90;
constexpr Vec2 kHintFrom = {600, 250}, kHintTo = {300, 480};
constexpr float kFirstHintDelay = 3.0f, kReturnHintDelay = 1.0f;
constexpr int kHintSeconds = 3;

// The end: the foam fades together, the bursts, then back to the hub.
constexpr float kFoamFadeOutDelay = 1.0f, kFoamFadeOut = 0.3f;
constexpr float kBurstDelay = 0.1f;
constexpr float kPhaseCompleteDelay = 2.5f;
constexpr Vec2 kEndBursts[kEndBurstCount] = {{475, 585}, {371, 486}, {254, 597}};
constexpr float kLeaveDelay = 3.0f;

constexpr float kBrushingSoundGuard = 1.0f;
constexpr const char* kBrushingSound = "teeth brush.mp3";
constexpr const char* kProperlyVoice = "brush it properly.mp3";

FiniteTimeAction* toothbrushPulse() {
  return Repeat::create(Sequence::create(ScaleTo::create(kToothbrushPulseSeconds, kToothbrushPulseScale),
                                         ScaleTo::create(kToothbrushPulseSeconds, 1.0f)),
                        Repeat::kForever);
}

float randomPulseHalf() { return (random32() & 1) ? kFoamPulseLong : kFoamPulseShort; }

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool BrushCleaning::init() {
  if (!InitFrame(kFrame)) return false;

  AddPiece(this, kBackground);
  baby_ = SkeletonNode::createWithFile(kGirlSkeletonJson, kGirlSkeletonAtlas, 1);
  if (baby_) {
    baby_->setPosition(kBabyAt);
    addChild(baby_, 0);
    baby_->setAnimation(1, "Idle", false);
    Hide_Slots();
  }
  AddPiece(this, kBackdrop);
  BuildCloseUp();

  if (hints()) hints()->HandRotation = static_cast<int>(kHintHandRotation);
  StartBrushHint(kFirstHintDelay);

  FinishFrame();
  return true;
}

void BrushCleaning::BuildCloseUp() {
  closeUp_ = Layer::create();
  addChild(closeUp_, 0);
  closeUp_->setScale(0);
  closeUp_->runAction(Sequence::create(DelayTime::create(kCloseUpDelay), ScaleTo::create(kCloseUpSeconds, 1.0f)));

  AddPiece(closeUp_, kMagnifierBack);
  AddPiece(closeUp_, kMagnifier);
  AddPiece(closeUp_, kMouth);
  for (int k = 1; k <= 2; ++k) {
    createSpriteOrEmpty(closeUp_, getFormatedString(kTeethImages, k), kTeethAt);
    dirt_[k - 1] = createSpriteOrEmpty(closeUp_, getFormatedString(kDirtImages, k), kTeethAt);
  }
  for (int i = 0; i < kFoamSpots; ++i) {
    Sprite* spot = createSpriteOrEmpty(closeUp_, kFoamImage, kFoamSpotPlaces[i].position, kFoamZ);
    spot->setRotation(kFoamSpotPlaces[i].rotation);
    spot->setOpacity(0);
    const float down = randomPulseHalf();
    const float up = randomPulseHalf();
    spot->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(down, kFoamPulseScale), ScaleTo::create(up, 1.0f))));
    foam_[i] = spot;
  }
  AddPiece(closeUp_, kUpperLip);

  toothbrush_ = createSpriteOrEmpty(closeUp_, kToothbrushImage, kToothbrushStart, kToothbrushZ);
  toothbrush_->setVisible(false);
  toothbrush_->setRotation(kToothbrushLean);
  toothbrush_->runAction(toothbrushPulse());
  toothbrush_->runAction(Sequence::create(DelayTime::create(kToothbrushInDelay), Show::create(),
                                          MoveBy::create(kToothbrushInSeconds, kToothbrushRest - kToothbrushStart)));

  const float barY = kProgressBackY + 2.9f * static_cast<float>(I5_Height);
  Sprite* barBack = createSpriteOrEmpty(closeUp_, kProgressBackImage, {kProgressBackX, barY});
  progressBar_ = createFillBar(barBack, kProgressBar.image, kProgressBar.position, kProgressBar.z);

  probe_ = createSpriteOrEmpty(closeUp_, kProbeImage, kProbeParked, kProbeZ);
  probe_->setVisible(false);
}

void BrushCleaning::Hide_Slots() { DressInDefaults(baby_); }

void BrushCleaning::Tap_Sound() { SceneTapSound(); }

void BrushCleaning::reset_sfx(float /*dt*/) { brushingSoundGuard_ = false; }

void BrushCleaning::StartBrushHint(float delay) {
  if (hints()) hints()->OneWayHintAnimation(delay, kHintFrom.x, kHintFrom.y, kHintTo.x, kHintTo.y, -1, kHintSeconds);
}

// ---- touches -----------------------------------------------------------------------------------

// The close-up has grown to the layer's own size before the toothbrush comes in, so the touch
// point serves its children as it is.
bool BrushCleaning::onTouchesBegan(Touch* /*touch*/, Event* /*event*/) {
  const Vec2 p = touchPoint();
  if (!toothbrush_->getBoundingBox().containsPoint(p)) return true;
  Tap_Sound();
  if (hints()) hints()->HideHint();
  toothbrush_->stopAllActions();
  toothbrush_->runAction(Sequence::create(ScaleTo::create(kPickBounceSeconds, kPickBounceScale),
                                          ScaleTo::create(kPickBounceSeconds, 1.0f), RotateTo::create(0, 0)));
  ShowPanel(false);
  toothbrush_->setPosition(p.x + kGrabOffsetX, p.y);
  dragging_ = true;
  return true;
}

void BrushCleaning::onTouchesMoved(Touch* /*touch*/, Event* /*event*/) {
  if (!dragging_) return;
  const Vec2 p = touchPoint();
  toothbrush_->setPosition(p + kBrushFromFinger);
  probe_->setPosition(p + kProbeFromFinger);

  // One spot a move at the most: the first clean one under the brush head.
  const Rect head = probe_->getBoundingBox();
  for (int i = 0; i < kFoamSpots; ++i) {
    if (foam_[i]->getOpacity() == 0 && foam_[i]->getBoundingBox().intersectsRect(head)) {
      BrushSpot(i);
      break;
    }
  }
  if (foamCount_ >= kCleanAt) TeethClean();
}

void BrushCleaning::onTouchesEnded(Touch* /*touch*/, Event* /*event*/) {
  const Vec2 p = touchPoint();
  logPrint(LogPriority::Debug, "BrushCleaning", "Vec2(%.0f,%.0f)", p.x, p.y);
  if (!dragging_) return;
  // Let go: the toothbrush goes back to wait, leaning and pulsing, and the hint comes back.
  probe_->setPosition(kProbeParked);
  ShowPanel(true);
  dragging_ = false;
  toothbrush_->runAction(Spawn::create(MoveTo::create(kToothbrushBackSeconds, kToothbrushRest),
                                       RotateTo::create(kToothbrushBackSeconds, kToothbrushLean)));
  toothbrush_->runAction(toothbrushPulse());
  StartBrushHint(kReturnHintDelay);
}

// ---- the brushing ------------------------------------------------------------------------------

void BrushCleaning::BrushSpot(int i) {
  if (i == kProperlySpot) PlayEffect(kProperlyVoice);
  if (!brushingSoundGuard_) {
    brushingSoundGuard_ = true;
    scheduleOnce(&BrushCleaning::reset_sfx, kBrushingSoundGuard);
    brushingSound_ = AudioPlayer::instance().playEffect(kBrushingSound);
  }
  foam_[i]->setOpacity(1);  // counted from now on
  foam_[i]->runAction(FadeIn::create(kFoamFadeIn));
  ++foamCount_;
  progressBar_->setPercentage(static_cast<float>(foamCount_) * kPercentPerSpot);
}

void BrushCleaning::TeethClean() {
  progressBar_->setPercentage(100);
  for (Sprite* spot : foam_) {
    spot->setOpacity(255);
    spot->runAction(Sequence::create(DelayTime::create(kFoamFadeOutDelay), FadeOut::create(kFoamFadeOut)));
  }
  for (Sprite* dirt : dirt_) dirt->setVisible(false);
  AudioPlayer::instance().stopEffect(brushingSound_);
  dragging_ = false;
  toothbrush_->runAction(MoveBy::create(kToothbrushAwaySeconds, kToothbrushAway));
  if (particles()) particles()->ResetParticle(false, kFoamSpotPlaces[kBurstSpot].position, kBurstDelay);
  scheduleOnce(&BrushCleaning::Phase_complete, kPhaseCompleteDelay);
  ShowPanel(true);
}

void BrushCleaning::Phase_complete(float /*dt*/) {
  for (int k = 0; k < kEndBurstCount; ++k)
    if (ParticleSetup* burst = particles(k)) burst->ResetParticle(false, kEndBursts[k], kBurstDelay);
  scheduleOnce(&BrushCleaning::Remove_FromParent, kLeaveDelay);
}

void BrushCleaning::Remove_FromParent(float /*dt*/) {
  isSubView = false;
  IsTeethCleaned = true;
  if (auto* hub = dynamic_cast<SleepView*>(getParent())) {
    hub->Entry_Sound();
    // The hub's panel was disabled for this layer; nothing else would wake it once the level is
    // done (no more kicks, so no blanket returns).
    hub->EnablePanelMenu();
  }
  removeFromParent();
}
