/*
 * Plays the morning scene in a fixed order: four strands straightened one after another,
 * toothpaste put on the brush, then the teeth brushed until they are clean. Touches set a held tag
 * on a tool, moves drag the held tool with an unseen hit box beside it, and the box's overlap with
 * the strand target or the mouth drives progress. Opacities serve as state marks on the tray
 * tools, the girl, the background and the mouth, so changing one changes behaviour. The girl's
 * running actions tell IdleAnimation that she is busy, and stopping them lets the idles return.
 */
#include "jobs/fashion_model/P2_TeethBrush.h"

#include <algorithm>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"

using engine::Vec2;

namespace {

// A point that sits `insets` times `I5_Width` lower on the tall phone.
struct Spot {
  Vec2 at;
  // A factor, not a distance: 0 ignores I5_Width and 1 lowers the point by all of it.
  float insets = 0;
};
// With I5_Width at 50, the mouth's {385, 548} would become {385, 498}; with 0 it stays put.
Vec2 placed(const Spot& s) { return {s.at.x, s.at.y - s.insets * static_cast<float>(I5_Width)}; }

constexpr const char* kBackground = "Teethbrush_background.jpg";
constexpr int kParticlesZ = 100;
// The hit box and a spent strand target may both rest here. That does no harm, because the overlap
// is tested only after the box has been moved to the finger.
constexpr Vec2 kOffStage = {100000, 100000};

// The girl and the slots she starts without (her hand, two strands that are never messy, her
// necklace).
constexpr const char* kGirlJson = "BrushView.json";
constexpr const char* kGirlAtlas = "BrushView.atlas";
constexpr Vec2 kGirlAt = {391, 102};
constexpr int kGirlZ = 1;
constexpr float kGirlScale = 0.8f;
constexpr const char* kHiddenSlots[] = {"Hand", "Hair_5", "Hair_6", "1"};
constexpr const char* kFoamSlot = "bubble";
// The girl's opacity marks: free, and playing the brushing animation.
constexpr int kGirlFree = 255, kGirlBrushing = 252;

// The three idle pairs on track 1; the pause after each is the length of the first and of
// "Idle_EB".
constexpr const char* kIdlePairs[3][2] = {{"Idle", "Idle_EB"}, {"Idle_EB", "Idle"}, {"Random2", "Idle_EB"}};
// Together with "Idle_EB" each entry adds up to the length of its pair above, in either playing
// order. A changed pair needs its entry here changed as well.
constexpr const char* kIdlePauseFirst[3] = {"Idle", "Idle", "Random2"};
constexpr float kIdleInterval = 0.1f;

// The hidden hit boxes: the mouth (its opacity counts the brushing) and the box that follows the
// tool in hand, with the strand's target.
constexpr const char* kMouthImage = "P2Character_Bubble.png";
constexpr Spot kMouthAt = {{365 + 20, 588 - 40}, 1};
constexpr int kMouthZ = -10;
constexpr const char* kDotImage = "ph4_Dots.png";
constexpr int kHitBoxZ = -1000;
constexpr float kHitBoxScaleX = 4.5f, kHitBoxScaleY = 0.5f, kBrushHitBoxScaleX = 0.5f;

// The tray and its tools: 1 straightener, 2 toothpaste, 3 toothbrush.
constexpr const char* kTrayImage = "P2_panel.png";
constexpr Spot kTrayAt = {{380, 47 + 50}, 1};
constexpr int kTrayZ = 3;
constexpr const char* kStandImage = "P2_BruashStand%d.png";
constexpr Spot kStandAt = {{233, 114 + 130}, 1};
// The tools at z 5 stand between the back stand at 4 and the front one at 6.
constexpr int kStandZ = 4, kFrontStandZ = 6;
constexpr const char* kToolImage = "P2_PanelTool_%d.png";
constexpr Spot kToolAt[3] = {{{598, 130 + 99}, 1}, {{223, 130 + 147}, 1}, {{246, 130 + 176}, 1}};
constexpr int kToolZ = 5;
// The tray tool that is due pulses: up to `peak` in 0.3 s, back in 0.2 s.
constexpr float kStraightenerPeak = 1.1f, kPastePeak = 1.05f;
constexpr float kPulseUp = 0.3f, kPulseDown = 0.2f;

// The tools in hand: the straightener (mirrored) and the brush, which waits at its rest point.
constexpr const char* kInHandImage = "P2_UseTool_%d.png";
constexpr int kInHandZ = 100;
constexpr Vec2 kBrushRest = {525, 50 + 270};

// The toothpaste: the tube opens and tilts over the brush, the stripe grows on it, then the brush
// waits at its rest point.
constexpr const char* kTubeImage = "P2_Tube_open.png";
constexpr const char* kBrushUseImage = "P2_BrushUse.png";
constexpr const char* kStripeImage = "p2_Tooth_paste.png";
constexpr Vec2 kTubeAt = {223, 134}, kBrushUseAt = {223, 50 + 134}, kStripeAt = {66, 57};
constexpr int kPasteZ = 6, kStripeZ = 7;
constexpr Vec2 kBrushUseTo = {529, 50 + 267};
// Move and wait come to 2.3 seconds, just when the stripe has finished growing (2.0 plus 0.3) and
// the brush in hand appears. Change these times together, or the brush vanishes too soon or shows
// twice.
constexpr float kBrushUseMove = 1.0f, kBrushUseWait = 1.3f;
constexpr Vec2 kTubeTo = {30 + 325, 50 + 391 - 40}, kTubeAway = {325 - 30, 50 + 391 - 40};
// The tube leaves after 2 seconds, as the stripe begins to grow and the paste sound plays.
constexpr float kTubeMove = 1.0f, kTubeTilt = 45, kTubeWait = 2.0f, kTubeAwayMove = 0.3f;
constexpr float kStripeWait = 2.0f, kStripeGrow = 0.3f;
constexpr float kPasteSoundDelay = 2.0f;

// The four strands: where the hint shows, where the hit box must touch, the hair slot that fades.
struct Strand {
  Vec2 hint;
  Spot target;
  int hairSlot;
};
// The rows are in the order the strands must be done, and strandIndex counts them from 1. The hair
// slot numbers follow their own order: the first strand fades "Hair_3".
constexpr Strand kStrandTable[P2_TeethBrush::kStrands] = {
    {{171, 560}, {{172, 617}, 1}, 3},
    {{177, 728}, {{185, 797}, 1}, 1},
    {{457 + 100, 836 - 150}, {{445 + 120, 881 - 170}, 1}, 2},
    {{600, 749 - 250}, {{588, 798 - 290}, 1}, 4},
};
constexpr const char* kHintImage = "P2_Indication.png";
constexpr int kHintZ = 6;
constexpr const char* kHairSlot = "Hair_%d";
// The straightener follows the finger 90 left and 55 up, its hit box 90 further left.
constexpr Vec2 kStraightenerFromFinger = {-90, 55};
// Both offsets add up: a finger at {400, 600} puts the tool at {310, 655} and the hit box at {220,
// 655}.
constexpr float kHitBoxLeftOfTool = 90;
// A strand done: input off, the straightener laid on it slides down, the strand fades.
constexpr float kStrandLock = 1.0f;
constexpr Vec2 kStraightenerOnStrand = {20, 50};
// The slide lasts as long as kStrandLock, so input returns about when the tool is back on the
// tray.
constexpr float kStraightenerSlide = -150, kStraightenerSlideSeconds = 1.0f;
constexpr float kHairFade = 1.0f;
constexpr const char* kStraighten = "L_Straighter";
// All four done.
constexpr float kBrushTheTeethDelay = 4.5f;
constexpr Vec2 kHairBurstAt = {384, 512};
constexpr float kHairBurstDelay = 0.5f;

// Brushing: the brush 50 above the finger, its hit box 90 left of it.
constexpr float kBrushAboveFinger = 50, kBrushHitBoxLeft = 90;
constexpr const char* kBrushing = "Brush";
constexpr int kBackgroundFree = 255, kBrushSoundOn = 253;
// After this long the sound mark is cleared, and the next move inside the mouth starts the sound
// afresh.
constexpr float kBrushSoundAgain = 5.25f;
constexpr float kFoamStep = 0.01f;
constexpr int kProperlyAt = 50;
// Clean: the tool burst on her mouth, then the phase burst and the next button.
constexpr Vec2 kTeethBurstAt = {382, 448};
constexpr float kTeethBurstDelay = 0.2f, kPhaseCallDelay = 1.5f, kPhaseBurstDelay = 1.0f;
constexpr Vec2 kPhaseBurstAt = {384, 512};

constexpr const char* kFirstVoice = "Time to start my special day.mp3";
constexpr float kSecondVoiceDelay = 3.0f;
constexpr const char* kSecondVoice = "Hair looks bit messy,Let's straighten it.mp3";
constexpr const char* kWellDone = "Well done you did a great job.mp3";
constexpr const char* kBrushTheTeeth = "It's time to brush the teeth.mp3";
constexpr const char* kPasteSound = "tooth paste apply.mp3";
constexpr const char* kBrushSound = "tooth brush.mp3";
constexpr const char* kProperly = "Brush it properly.mp3";

// Opacity must equal kFree exactly, so a tool marked kNotYet or kUsedUp is refused even though it
// can still be seen.
bool pickable(const engine::Sprite* tool, Vec2 point) {
  return tool->isVisible() && tool->getOpacity() == P2_TeethBrush::kFree && tool->getBoundingBox().containsPoint(point);
}

// Ends at scale 1, where the next round begins, so it repeats without a jump.
engine::ActionInterval* pulse(float peak) {
  return engine::Sequence::create(engine::ScaleTo::create(kPulseUp, peak), engine::ScaleTo::create(kPulseDown, 1.0f));
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool P2_TeethBrush::init() {
  if (!InitFrame()) return false;
  particles = AddParticleLayer(kParticlesZ);

  AddBackground(kBackground);
  girl = engine::SkeletonNode::createWithFile(kGirlJson, kGirlAtlas, 1);
  // Without her skeleton the scene still runs: girl stays null, and the methods below check it
  // before use.
  if (girl) {
    girl->setPosition(kGirlAt);
    girl->setScale(kGirlScale);
    addChild(girl, kGirlZ);
    for (const char* slot : kHiddenSlots) HideSlot(girl, slot);
  }
  mouthZone = createSpriteOrEmpty(this, kMouthImage, placed(kMouthAt), kMouthZ);
  // Opacity 0 hides the box and is also the start of the brushing count.
  mouthZone->setOpacity(0);
  BuildTray();
  BuildToolsInHand();

  // Comes after the nodes because it stretches the background made above. The line's input lock
  // also starts here.
  FinishFrame();
  schedule(&P2_TeethBrush::IdleAnimation, kIdleInterval);
  Indication_Position();
  return true;
}

void P2_TeethBrush::BuildTray() {
  tray = createSpriteOrEmpty(this, kTrayImage, placed(kTrayAt), kTrayZ);
  for (int i = 0; i < 2; ++i)
    brushStands[i] = createSpriteOrEmpty(this, getFormatedString(kStandImage, i + 1), placed(kStandAt), kStandZ);
  brushStands[1]->setLocalZOrder(kFrontStandZ);

  engine::Sprite* tools[3] = {};
  for (int i = 0; i < 3; ++i)
    tools[i] = createSpriteOrEmpty(this, getFormatedString(kToolImage, i + 1), placed(kToolAt[i]), kToolZ);
  straightenerTool = tools[0];
  pasteTool = tools[1];
  brushTool = tools[2];
  // Only the tool that is due pulses and is pickable; the toothpaste takes over once the strands
  // are done.
  straightenerTool->runAction(engine::RepeatForever::create(pulse(kStraightenerPeak)));
  pasteTool->setOpacity(kNotYet);
  brushTool->setOpacity(kNotYet);
}

void P2_TeethBrush::BuildToolsInHand() {
  straightenerInHand = createSpriteOrEmpty(this, getFormatedString(kInHandImage, 1), kOffStage, kInHandZ);
  straightenerInHand->setScaleX(-1);
  brushInHand = createSpriteOrEmpty(this, getFormatedString(kInHandImage, 2), kBrushRest, kInHandZ);
  // Visibility is what makes the brush pickable, so it stays hidden until the paste is on.
  brushInHand->setVisible(false);

  openTube = createSpriteOrEmpty(this, kTubeImage, kTubeAt, kPasteZ);
  openTube->setVisible(false);
  brushWithPaste = createSpriteOrEmpty(this, kBrushUseImage, kBrushUseAt, kPasteZ);
  brushWithPaste->setVisible(false);
  pasteStripe = createSpriteOrEmpty(brushWithPaste, kStripeImage, kStripeAt, kStripeZ);
  // Anchored at its right edge, the stripe grows from right to left as its horizontal scale goes
  // from 0 to 1.
  pasteStripe->setAnchorPoint({1.0f, 0.5f});
  pasteStripe->setScaleX(0);

  strandHint = createSpriteOrEmpty(this, kHintImage, kOffStage, kHintZ);
  toolHitBox = createSpriteOrEmpty(this, kDotImage, kOffStage, kHitBoxZ);
  toolHitBox->setScale(kHitBoxScaleX, kHitBoxScaleY);
  strandTarget = createSpriteOrEmpty(this, kDotImage, kOffStage, kHitBoxZ);
}

// ---- timed steps -------------------------------------------------------------------------------

void P2_TeethBrush::Start_Vocal(float /*dt*/) {
  PlayEffect(kFirstVoice);
  // The second line goes through PlayKept, so lifting a finger can cut it; the first is a plain
  // effect whose id is not stored.
  runAction(engine::Sequence::create(engine::DelayTime::create(kSecondVoiceDelay),
                                     engine::CallFunc::create([this] { PlayKept(kSecondVoice, false); })));
}

void P2_TeethBrush::IdleAnimation(float /*dt*/) {
  // Runs every 0.1 seconds but acts only when she has no action left, so an idle pair or a
  // brushing wait is not interrupted.
  if (!girl || girl->getNumberOfRunningActions() > 0) return;
  girl->clearTracks();
  const uint32_t r = engine::random32() % 3;
  PlayAnimationChain(girl, 1, kIdlePairs[r]);
  // This empty wait does nothing visible. It keeps her counted as busy until the pair has played
  // out.
  girl->runAction(engine::DelayTime::create(GetAnimationDuration(girl, kIdlePauseFirst[r]) +
                                            GetAnimationDuration(girl, "Idle_EB")));
}

void P2_TeethBrush::Indication_Position() {
  // Past the fourth strand nothing is left to straighten: the target leaves the stage.
  strandTarget->setPosition(strandIndex <= kStrands ? placed(kStrandTable[strandIndex - 1].target) : kOffStage);
}

void P2_TeethBrush::Tap_Sound() { SceneTapSound(); }

// One id is held at a time, so a newer kept sound takes over what StopKept can stop. A replaced
// voice line plays on, while a replaced loop is stopped first.
void P2_TeethBrush::PlayKept(const char* file, bool loop) {
  // A loop whose id is given up would play on with nothing left to stop it (the brushing sound
  // when "It's time to brush the teeth" comes while she brushes).
  if (soundLoops_) StopKept();
  soundId = engine::AudioPlayer::instance().playEffect(file, loop);
  soundLoops_ = loop;
}

void P2_TeethBrush::StopKept() { engine::AudioPlayer::instance().stopEffect(soundId); }

void P2_TeethBrush::SetFoam(float alpha) {
  if (!girl) return;
  if (engine::SkeletonSlot* slot = girl->findSlot(kFoamSlot)) slot->setAlpha(alpha);
}

// An animation does not count as a running action, so a wait of the same length stands in for it.
// The endless form lasts until stopAllActions; the other closes with an instant fade-in, which
// puts her back at full opacity, the free mark.
void P2_TeethBrush::KeepGirlBusy(const char* animation, bool forever) {
  if (!girl) return;
  engine::DelayTime* wait = engine::DelayTime::create(GetAnimationDuration(girl, animation));
  if (forever) girl->runAction(engine::RepeatForever::create(wait));
  else girl->runAction(engine::Sequence::create(wait, engine::FadeIn::create(0)));
}

// ---- touches -----------------------------------------------------------------------------------

bool P2_TeethBrush::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  if (PopupGateClosed()) return false;
  const Vec2 p = touchPoint();
  if (pickable(straightenerTool, p)) {
    Tap_Sound();
    straightenerTool->setTag(kHeld);
    straightenerTool->setVisible(false);
    straightenerInHand->setPosition(p);
    // strandIndex is still within the table here, because the straightener is marked used up when
    // the fourth strand is done.
    strandHint->setPosition(kStrandTable[strandIndex - 1].hint);
    strandHint->setVisible(true);
  } else if (pickable(pasteTool, p)) {
    Tap_Sound();
    pasteTool->setTag(kHeld);
    TakeToothpaste();
  }
  // A separate test rather than an else branch, since the brush in hand is no tray tool and
  // becomes visible only at the end of TakeToothpaste.
  if (brushInHand->isVisible() && brushInHand->getBoundingBox().containsPoint(p)) {
    Tap_Sound();
    brushInHand->setTag(kHeld);
  }
  return true;
}

void P2_TeethBrush::TakeToothpaste() {
  using namespace engine;
  // The tray's tube and brush are hidden for good and replaced by the open tube and the brush that
  // receives the paste.
  pasteTool->setVisible(false);
  brushTool->setVisible(false);
  brushWithPaste->setVisible(true);
  openTube->setVisible(true);
  brushWithPaste->runAction(
      Sequence::create(MoveTo::create(kBrushUseMove, kBrushUseTo), DelayTime::create(kBrushUseWait), Hide::create()));
  openTube->runAction(Spawn::create(MoveTo::create(kTubeMove, kTubeTo), RotateTo::create(kTubeMove, kTubeTilt)));
  openTube->runAction(
      Sequence::create(DelayTime::create(kTubeWait), MoveTo::create(kTubeAwayMove, kTubeAway), Hide::create()));
  // The brush in hand appears from this callback, so brushing cannot begin before the stripe is
  // complete.
  pasteStripe->runAction(Sequence::create(DelayTime::create(kStripeWait), ScaleTo::create(kStripeGrow, 1.0f, 1.0f),
                                          CallFunc::create([this] { brushInHand->setVisible(true); })));
  runAction(Sequence::create(DelayTime::create(kPasteSoundDelay), CallFunc::create([] { PlayEffect(kPasteSound); })));
}

void P2_TeethBrush::onTouchesMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  const Vec2 p = touchPoint();
  // The tags decide which tool follows the finger. A touch that took nothing moves nothing.
  if (straightenerTool->getTag() == kHeld) MoveStraightener(p);
  if (brushInHand->getTag() == kHeld) MoveBrush(p);
}

void P2_TeethBrush::onTouchesEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  LogTouchPoint();
  panel->showUI();
  // Also a voice line it kept: lifting the finger cuts it.
  StopKept();
  if (straightenerTool->getTag() == kHeld) {
    straightenerTool->setVisible(true);
    straightenerTool->setTag(0);
    straightenerInHand->setPosition(kOffStage);
    toolHitBox->setPosition(kOffStage);
  }
  if (brushInHand->getTag() == kHeld) {
    brushInHand->setTag(0);
    brushInHand->setPosition(kBrushRest);
    toolHitBox->setPosition(kOffStage);
    if (girl) {
      girl->setOpacity(kGirlFree);
      // Ends the endless brushing wait, so the next idle tick finds her free. Before any brushing
      // her idle wait is left alone.
      if (brushMoves > 0) girl->stopAllActions();
    }
  }
}

// ---- the straightener --------------------------------------------------------------------------

void P2_TeethBrush::MoveStraightener(Vec2 finger) {
  straightenerInHand->setPosition(finger + kStraightenerFromFinger);
  toolHitBox->setPosition(
      {straightenerInHand->getPositionX() - kHitBoxLeftOfTool, finger.y + kStraightenerFromFinger.y});
  panel->hideUI();
  // One touch of the target is enough; the finger need not be lifted or drawn along the strand.
  if (toolHitBox->getBoundingBox().intersectsRect(strandTarget->getBoundingBox())) StrandDone();
}

void P2_TeethBrush::StrandDone() {
  using namespace engine;
  Touch_Disable();
  scheduleOnce(&SceneLayer::Touch_Enable, kStrandLock);

  // Read the target here, before Indication_Position moves it to the next strand at the end. With
  // I5_Width at 0 the first strand puts the tool at {192, 667}, and it slides down to 517.
  straightenerInHand->setPosition(strandTarget->getPosition() + kStraightenerOnStrand);
  straightenerInHand->runAction(Sequence::create(MoveBy::create(kStraightenerSlideSeconds, {0, kStraightenerSlide}),
                                                 CallFunc::create([this] { StraightenerBack(); })));

  AudioPlayer::instance().stopAllEffects();
  StopKept();
  panel->showUI();

  // The slot name must be taken before strandIndex goes up, or the next strand would fade instead.
  const std::string slot = getFormatedString(kHairSlot, kStrandTable[strandIndex - 1].hairSlot);
  if (girl) girl->runAction(FadeOutSlot::create(kHairFade, slot));
  logPrint(LogPriority::Debug, "P2_TeethBrush", "Hair %s", slot.c_str());
  logPrint(LogPriority::Debug, "P2_TeethBrush", "HairCount%d", strandIndex);
  // The last-strand test and Indication_Position below both expect the index of the next strand, 5
  // once all four are done.
  ++strandIndex;

  if (girl && girl->getOpacity() == kGirlFree) {
    girl->clearTracks();
    girl->setAnimation(1, kStraighten, false);
    KeepGirlBusy(kStraighten, false);
  }

  // The straightener is retired and the toothpaste freed in one step, so the two are not on offer
  // together.
  if (strandIndex == kStrands + 1) {
    PlayKept(kWellDone, false);
    runAction(Sequence::create(DelayTime::create(kBrushTheTeethDelay),
                               CallFunc::create([this] { PlayKept(kBrushTheTeeth, false); })));
    straightenerTool->setOpacity(kUsedUp);
    pasteTool->setOpacity(kFree);
    pasteTool->runAction(RepeatForever::create(pulse(kPastePeak)));
    if (particles) particles->ResetParticle(false, kHairBurstAt, kHairBurstDelay);
  }
  Indication_Position();
}

// Runs when the slide ends, a second after StrandDone, so strandIndex already names the next
// strand.
void P2_TeethBrush::StraightenerBack() {
  straightenerTool->setTag(0);
  strandHint->setVisible(false);
  straightenerTool->setVisible(true);
  straightenerInHand->setPosition(kOffStage);
  toolHitBox->setPosition(kOffStage);
  // Ends the tray pulse, which is not started again, so the straightener pulses only until the
  // first strand is done. The scale is reset because the pulse may stop half-way.
  straightenerTool->stopAllActions();
  straightenerTool->setScale(1.0f);
  // The hint waits, hidden, at the next strand; once the four are done it leaves the stage.
  strandHint->setPosition(strandIndex <= kStrands ? kStrandTable[strandIndex - 1].hint : kOffStage);
}

// ---- the toothbrush ----------------------------------------------------------------------------

void P2_TeethBrush::MoveBrush(Vec2 finger) {
  brushInHand->setPosition({finger.x, finger.y + kBrushAboveFinger});
  toolHitBox->setPosition({finger.x - kBrushHitBoxLeft, finger.y + kBrushAboveFinger});
  // Narrows the box from the 4.5 used for the straightener, so the brush has to come closer to the
  // mouth. The straightener is no longer in use by now, so the width is not put back.
  toolHitBox->setScaleX(kBrushHitBoxScaleX);
  panel->hideUI();
  if (toolHitBox->getBoundingBox().intersectsRect(mouthZone->getBoundingBox())) BrushInMouth();
  else BrushOutsideMouth();
}

void P2_TeethBrush::BrushInMouth() {
  using namespace engine;
  // Lets the next move outside the mouth restart the animation once.
  brushKeptMoving = false;
  // Moves arrive many times a second. The opacity mark lets only the first one in the mouth start
  // the animation, which would otherwise jump back to its start on each.
  if (girl && girl->getOpacity() == kGirlFree) {
    girl->setOpacity(kGirlBrushing);
    girl->stopAllActions();
    girl->clearTracks();
    girl->setAnimation(0, kBrushing, true);
    KeepGirlBusy(kBrushing, true);
  }
  // The background's opacity does the same for the sound: 255 means it may start, 253 that it has
  // been started.
  if (backgroundSprite->getOpacity() == kBackgroundFree) {
    backgroundSprite->setOpacity(kBrushSoundOn);
    backgroundSprite->runAction(Sequence::create(DelayTime::create(kBrushSoundAgain), CallFunc::create([this] {
                                                   backgroundSprite->setOpacity(kBackgroundFree);
                                                 })));
    StopKept();
    PlayKept(kBrushSound, true);
  }

  // Counts one step a move, so progress depends on moving and not on time held still. The cap
  // keeps the byte from wrapping to 0.
  mouthZone->setOpacity(static_cast<uint8_t>(std::min(mouthZone->getOpacity() + 1, 255)));
  // At 0.01 a move the foam takes about 100 moves to go from clear to full.
  foamAlpha = foamAlpha < 1.0f ? static_cast<float>(static_cast<double>(foamAlpha) + kFoamStep) : 1.0f;
  SetFoam(foamAlpha);

  ++brushMoves;
  logPrint(LogPriority::Debug, "P2_TeethBrush", "BubbleOpacity== %d", brushMoves);
  // Tested for equality, so the reminder is spoken on the 50th count and not on every move after
  // it.
  if (brushMoves == kProperlyAt) PlayEffect(kProperly);
  if (mouthZone->getOpacity() >= kCleanAt) TeethClean();
}

void P2_TeethBrush::BrushOutsideMouth() {
  StopKept();
  if (girl) {
    girl->setOpacity(kGirlFree);
    // Happens once per exit: brushKeptMoving blocks further restarts until the brush has been in
    // the mouth again. Before the first stroke she keeps her idle.
    if (!brushKeptMoving && brushMoves >= 1) {
      girl->stopAllActions();
      girl->clearTracks();
      brushKeptMoving = true;
      girl->addAnimation(0, kBrushing, true);
      KeepGirlBusy(kBrushing, true);
    }
  }
  // Frees the sound mark early, so going back into the mouth starts the sound at once instead of
  // after the 5.25 seconds.
  backgroundSprite->setOpacity(kBackgroundFree);
}

void P2_TeethBrush::TeethClean() {
  using namespace engine;
  AudioPlayer::instance().stopAllEffects();
  StopKept();
  SetFoam(0);
  panel->showUI();
  // Resets the count that led here.
  mouthZone->setOpacity(0);
  if (girl) {
    girl->setOpacity(kGirlFree);
    girl->stopAllActions();
  }
  // Without the held tag, further moves of the same touch no longer reach MoveBrush, and off the
  // stage the brush cannot be picked up again.
  brushInHand->setTag(0);
  brushInHand->setPosition(kOffStage);
  toolHitBox->setPosition(kOffStage);
  if (particles) particles->ResetParticle(false, kTeethBurstAt, kTeethBurstDelay);
  // The burst is requested after 1.5 seconds with a delay of its own of 1 second, and the sequence
  // waits that same second. Burst and next button therefore start together, 2.5 seconds after the
  // teeth are clean.
  runAction(Sequence::create(DelayTime::create(kPhaseCallDelay), CallFunc::create([this] {
                               if (particles) particles->ResetParticle(true, kPhaseBurstAt, kPhaseBurstDelay);
                             }),
                             DelayTime::create(kPhaseBurstDelay),
                             CallFunc::create([this] { panel->levelScaleInOut(); })));
}
