/*
 * Plays the blender half of the juice-making: one tap on the switch starts a fixed show of
 * blending, pouring and filling, after which the hub takes over. A delayed voice line comes first
 * and turns input on when its lock runs out. The tap then turns input off again and starts the
 * sounds, animations and exit timer together, so they stay in step only through their durations.
 * Leaving records the result in globals, from which the hub decides what to show.
 */
#include "jobs/nanny/JuiceMaker.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "jobs/nanny/FeedView_Selection.h"
#include "screens/SettingPanel.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/VoiceOver.h"

using namespace engine;

namespace {

// Input stays off until the voice has played (Start_Vocal).
constexpr PanelFrame kFrame = {.screenView = "tundermoss : JuiceMaker",
                               .overlays = {{{Overlay::kHints, 100}, {Overlay::kPanel, 100}}},
                               .inputOff = kInputOffUntilScene,
                               .subView = true};
constexpr int kBurstZ = 100;  // the blend's burst, with the panel

// The play area: picture, position, z-order.
constexpr ScenePiece kBackground = {"FV_backgrounds_ipad.jpg", {384, 512}, 0};
constexpr ScenePiece kTable = {"FV_maintabel.png", {384, 110}, 0};
constexpr ScenePiece kBlender = {"FV_juiceblender-machine.png", {386, 416}, 2};
constexpr ScenePiece kJar = {"FV_juiceblender_cup.png", {383, 670}, 4};
constexpr ScenePiece kJarBack = {"FV_juiceblender_cup_Down.png", {383, 670}, 3};
constexpr ScenePiece kJarLid = {"FV_juiceblender_cup_cover.png", {383, 670}, 5};
constexpr ScenePiece kSwitch = {"FV_ON OFFbutton.png", {383, 525}, 5};
constexpr ScenePiece kStrip = {"FV_strip0.png", {384, 416}, 5};
constexpr ScenePiece kJuiceStream = {"FV_juicepourani1.png", {382, 332}, 4};
constexpr float kJuiceStreamScaleY = 1.5f;
// At z 3 the fruit lies behind the jar's front (4) and lid (5), so it appears to be inside the
// jar.
constexpr ScenePiece kFruit = {"FV_bowlstrawberry.png", {384, 648}, 3};
constexpr ScenePiece kCup = {"FV_cup0.png", {383, 345}, 6};
constexpr ScenePiece kCupShine = {"FV_cup_h.png", {383, 345}, 5};
constexpr ScenePiece kJuiceLevel = {"FV_juiceiconDrink.png", {383, 345}, 5};
constexpr float kCupScale = 0.55f;
constexpr float kSwitchArrowAbove = 100;

constexpr float kVoiceDelay = 1.0f, kVoiceLock = 2.16f;
constexpr const char* kVoice = "lets make some fruit  juice.mp3";
constexpr const char* kSwitchSound = "switch on off.mp3";
constexpr float kSwitchBounceScale = 0.9f, kSwitchBounceSeconds = 0.2f;
constexpr VoiceLine kBlenderSound = {"Juicer Mixer Sound.mp3", 4.22f};
constexpr const char* kBlendFrames = "FV_bowlstrawberry%d.png";
// Seven frames of 0.3 s make the fruit blend for 2.1 s.
constexpr int kBlendFrameCount = 7;
constexpr float kBlendFrameSeconds = 0.3f;
constexpr float kStreamFadeInSeconds = 0.3f;
constexpr VoiceLine kPourSound = {"juice pour in glass.mp3", 2.7f};
constexpr const char* kStreamFrames[] = {"FV_juicepourani1.png", "FV_juicepourani2.png"};
constexpr float kStreamFrameSeconds = 0.2f;
constexpr unsigned kStreamRepeats = 3;
constexpr float kFillSeconds = 3.0f, kFilledPercent = 55;
constexpr float kBurstDelay = 3.0f;
constexpr float kReadyVoiceDelay = 2.5f;
constexpr VoiceLine kReadyVoice = {"juice is ready.mp3", 3.5f};
// Must outlast the closing voice: it starts at 2.5 s and takes 3.5 s, ending at 6.0 s, half a
// second before the scene leaves.
constexpr float kLeaveDelay = 6.5f;

}  // namespace

bool JuiceMaker::init() {
  if (!InitFrame(kFrame)) return false;

  AddPiece(this, kBackground);
  AddPiece(this, kTable);
  AddPiece(this, kBlender);
  AddPiece(this, kJar);
  AddPiece(this, kJarBack);
  AddPiece(this, kJarLid);
  switch_ = AddPiece(this, kSwitch);
  const Vec2 at = switch_->getPosition();
  // The offset is scaled by the screen factor; at a factor of 1, a switch at y 525 gets its arrow
  // at y 625.
  if (hints()) hints()->ShowTapHintArrow({at.x, at.y + kSwitchArrowAbove * ScreenFactorY()}, 0, 0);
  AddPiece(this, kStrip);
  juiceStream_ = AddPiece(this, kJuiceStream);
  juiceStream_->setScaleY(kJuiceStreamScaleY);
  // The stream is in place from the start but transparent until Blend fades it in.
  juiceStream_->setOpacity(0);
  fruit_ = AddPiece(this, kFruit);
  AddPiece(this, kCup)->setScale(kCupScale);
  AddPiece(this, kCupShine)->setScale(kCupScale);
  juiceLevel_ = createFillLevel(this, kJuiceLevel.image, kJuiceLevel.position, kJuiceLevel.z);
  juiceLevel_->setScale(kCupScale);

  scheduleOnce(&JuiceMaker::Start_Vocal, kVoiceDelay);
  FinishFrame();
  return true;
}

void JuiceMaker::Start_Vocal(float /*dt*/) {
  // Input comes on 2.16 s after the voice starts, about 3.16 s after init.
  scheduleOnce(&JuiceMaker::Touch_Enable, kVoiceLock);
  PlayEffect(kVoice);
}

bool JuiceMaker::onTouchesBegan(Touch* /*touch*/, Event* /*event*/) {
  // `blending_` keeps a second tap from starting another set of animations and another exit timer.
  if (switch_->getBoundingBox().containsPoint(touchPoint()) && !blending_) Blend();
  return true;
}

void JuiceMaker::Blend() {
  blending_ = true;
  // Input stays off until the hub: neither the voice nor its switch-on may still come.
  unschedule(&JuiceMaker::Start_Vocal);
  unschedule(&JuiceMaker::Touch_Enable);
  Touch_Disable();
  if (hints()) hints()->HideArrowHint();
  PlayEffect(kSwitchSound);
  switch_->runAction(Sequence::create(ScaleTo::create(kSwitchBounceSeconds, kSwitchBounceScale),
                                      ScaleTo::create(kSwitchBounceSeconds, 1.0f)));
  fruit_->runAction(Spawn::create(SayLine(kBlenderSound), Animate::create(Animation::createWithFormat(
                                                              kBlendFrames, 1, kBlendFrameCount, kBlendFrameSeconds))));
  Animation* stream = Animation::create({kStreamFrames[0], kStreamFrames[1]}, kStreamFrameSeconds);
  // The two pictures alternate three times, 1.2 s in all. The spawn ends with its longest member,
  // and the zero-length fade then hides the stream at once.
  juiceStream_->runAction(Sequence::create(
      FadeIn::create(kStreamFadeInSeconds),
      Spawn::create(SayLine(kPourSound), Repeat::create(Animate::create(stream), kStreamRepeats)), FadeOut::create(0)));
  // The level rises to 55 percent, not to the top, and gets there at 3.0 s, just as the burst goes
  // off over the cup.
  juiceLevel_->runAction(ProgressTo::create(kFillSeconds, kFilledPercent));
  // `kFrame` lists no particle overlay, so the layer is added here, and the burst is skipped if
  // there is none.
  if (ParticleSetup* burst = AddParticleLayer(kBurstZ)) burst->ResetParticle(false, kCup.position, kBurstDelay);
  runAction(VoiceOver().wait(kReadyVoiceDelay).say(kReadyVoice).action());
  scheduleOnce(&JuiceMaker::Remove_FromParent, kLeaveDelay);
}

void JuiceMaker::Remove_FromParent(float /*dt*/) {
  // Both globals are set before LeaveTo, because the hub reads its state from them when it is
  // built. The sub-view flag, kept through the change from cutting to blending, is cleared here as
  // the sub-view ends.
  isviewcomplete[2] = 1;
  isSubView = false;
  LeaveTo(&FeedView_Selection::createScene);  // the hub switches input back on
}
