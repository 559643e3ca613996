/*
 * Runs the bedtime hub: three icons open the brushing, story and milk layers, and once all three
 * tasks are done with the blanket on, the girl falls asleep. Progress lives in globals, while
 * `isSubView`, `inputLock_`, `blanketOff_` and `bottleReady_` decide which touches count. A
 * one-shot timer kicks the blanket off, which blocks the icons until it is dragged back. The milk
 * takes a longer path: its layer calls milk_ready, the player drags the bottle to her mouth, and
 * milk_action leads to Check_LevelComplete.
 */
#include "jobs/nanny/SleepView.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/nanny/Bedroom.h"
#include "jobs/nanny/BookStoryView.h"
#include "jobs/nanny/BrushCleaning.h"
#include "jobs/nanny/NannyGirl.h"
#include "screens/SettingPanel.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SkeletonSprite.h"
#include "toolkit/VoiceOver.h"

using namespace engine;

namespace {

constexpr PanelFrame kFrame = {.code = PanelCode::kBedtimeHub,
                               .screenView = "tundermoss : SleepView",
                               .overlays = {{{Overlay::kPanel, 50}, {Overlay::kParticles, 50}, {Overlay::kHints, 50}}}};
constexpr int kChildLayerZ = 100;

// The blanket's place and the icons, over the bedroom.
constexpr ScenePiece kBlanketOutline = bedroom::kBlanket;  // the blanket's place, blinking
constexpr ScenePiece kMilkIcon = {"FV_iconmilk-bottel.png", {120, 315}, 3};
constexpr ScenePiece kBrushIcon = {"Sleeping_Brush_Paste.png", {360, 290}, 3};
constexpr ScenePiece kBookIcon = {"Sleeping_Book.png", {620, 220}, 3};
constexpr const char* kFullBottleImage = "FV_iconmilk-bottel 1.png";

constexpr const char* kBottleAtLipsImage = "milkani1.png";
constexpr const char* kLipsBone = "lips";
constexpr Vec2 kBottleAtLipsOffset = {0, -65};
constexpr const char* kSleepParticles = "Z.plist";
constexpr Vec2 kSleepParticlesAt = {470, 638};
constexpr int kSleepParticlesZ = 1;

// The outline of the blanket's place blinks for as long as the hub lives.
constexpr uint8_t kOutlineOpacity = 100;
constexpr float kOutlineFadeIn = 0.5f, kOutlineHold = 0.25f, kOutlineFadeOut = 0.5f, kOutlineRest = 0.5f;

// The icons pulse in turn, an 8 s cycle, each repeated forever: wait, grow, shrink back, wait.
struct Pulse {
  float before;
  float after;
};
// The two waits plus 1 s of pulse make 8 s for each icon: the milk grows at 3 s, the brush at 5 s,
// the book at 7 s. They stay in turn only if started together and if the sums stay equal.
constexpr Pulse kMilkPulse = {3, 4};
constexpr Pulse kBrushPulse = {5, 2};
constexpr Pulse kBookPulse = {7, 0};
constexpr float kPulseScale = 1.1f, kPulseStepSeconds = 0.5f;
constexpr float kIconBounceScale = 0.9f, kIconBounceSeconds = 0.1f;
constexpr float kOpenChildDelay = 2 * kIconBounceSeconds;  // the child comes after the bounce

// The blanket: the kick, the grab band, where a drag may take it and where it counts as back.
constexpr float kKickEvery = 8.0f;
// Must stay below the 0.5 s of the kick. The blanket can't be grabbed until the kick ends, so the
// outline is already showing when DropBlanket hides it; a longer delay could show it afterwards.
constexpr float kOutlineShowDelay = 0.4f;
// From kBlanketOn (385, 85) the kick ends at (315, -15): outside kBlanketDrop, so it has to be
// dragged back, yet inside the drag limits below.
constexpr Vec2 kKickBy = {-70, -100};
constexpr float kKickSeconds = 0.5f;
constexpr float kGrabHalfWidth = 373, kGrabBottom = 235;
constexpr float kBlanketMinX = 300, kBlanketMaxX = 470, kBlanketMinY = -20, kBlanketMaxY = 150;
constexpr Rect kBlanketDrop = {365, 0, 50, 170};  // the blanket's position
constexpr Vec2 kBlanketOn = {385, 85};
constexpr float kBlanketBackSeconds = 0.3f;

// The bottle: the drag hint, her mouth and where the bottle waits.
constexpr Vec2 kBottleHome = kMilkIcon.position;
// The bottle's position follows the finger, so it counts as at her mouth from x 360 to 410 and y
// 340 to 390.
constexpr Rect kMouth = {360, 340, 50, 50};  // the bottle's position
constexpr Vec2 kBottleAtMouth = {380, 360};
constexpr int kDraggedBottleZ = 10, kBottleAtMouthZ = 1;
struct DragHint {
  Vec2 from, to;
};
constexpr DragHint kBottleHint = {{150, 275}, {400, 450}};
constexpr float kBottleHintDelay = 0.5f;
constexpr int kBottleHintSeconds = 1;

// The drink.
constexpr float kDrinkLock = 3.5f, kDrinkCheckDelay = 3.0f;
// Four frames of 0.5 s last 2 s, the same as kBottleBackDelay, so the bottle leaves her lips as
// the icon comes back. Another number of frames needs another delay.
constexpr const char* kMilkFrames[] = {"milkani1.png", "milkani2.png", "milkani3.png", "milkani4.png"};
constexpr float kMilkFrameSeconds = 0.5f;
constexpr float kBottleBackDelay = 2.0f, kBottleBackSeconds = 1.0f;
constexpr VoiceLine kDrinking = {"Baby_Drink.mp3", 2.0f};
constexpr Vec2 kDrinkBurst = {380, 486};
constexpr float kDrinkBurstDelay = 2.0f;
constexpr float kSleepParticlesAfterDrink = 3.5f;

// The sleep.
constexpr Vec2 kPhaseBurst = {384, 512};
constexpr float kPhaseBurstDelay = 0.5f;
constexpr float kNextPulseSeconds = 0.5f;
constexpr float kSleepLock = 3.0f;
constexpr float kSleepSoundDelay = 2.5f, kSleepParticlesDelay = 0.5f;
constexpr const char* kSleepSound = "Baby_Sleep_step_2.mp3";

constexpr const char* kBrushVoice = "you should brush your teeth before you sleep.mp3";
constexpr const char* kBookVoice = "ITS STORY TIME.mp3";
constexpr const char* kOpenChildTimer = "OpenChildLayer";
constexpr const char* kCompletionTimer = "Check_LevelComplete";

void runPulse(Node* node, const Pulse& pulse) {
  auto* once = Sequence::create(DelayTime::create(pulse.before), ScaleTo::create(kPulseStepSeconds, kPulseScale),
                                ScaleTo::create(kPulseStepSeconds, 1.0f), DelayTime::create(pulse.after));
  node->runAction(Repeat::create(once, Repeat::kForever));
}

FiniteTimeAction* iconBounce() {
  return Sequence::create(ScaleTo::create(kIconBounceSeconds, kIconBounceScale),
                          ScaleTo::create(kIconBounceSeconds, 1.0f));
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool SleepView::init() {
  if (!InitFrame(kFrame)) return false;

  background_ = AddPiece(this, bedroom::kBackground);
  AddPiece(this, bedroom::kBed);
  AddPiece(this, bedroom::kDoll);

  baby_ = bedroom::AddBaby(this);
  // The girl may be missing; later uses of baby_ are guarded too, and the hub still runs without
  // her.
  if (baby_) {
    Hide_Slots();
    baby_->setAnimation(1, "Idle_EB", true);
    bottleAtLips_ = SkeletonSprite::create(kBottleAtLipsImage, baby_);
    if (bottleAtLips_) {
      // Tied to the lips bone, so the bottle follows her mouth as she moves.
      bottleAtLips_->AttachBone(kLipsBone, kBottleAtLipsOffset.x, kBottleAtLipsOffset.y);
      bottleAtLips_->CanUpdateScaling(false);
      bottleAtLips_->setVisible(false);
    }
  }

  Z_Par = AddParticles(this, kSleepParticles, kSleepParticlesAt, kSleepParticlesZ);
  // Created now but kept still; the last step of Check_LevelComplete restarts it.
  StopParticles(Z_Par);

  // Uses the blanket's own piece and is added before it, so it lies beneath and comes into view
  // when the blanket is kicked away.
  blanketOutline_ = AddPiece(this, kBlanketOutline);
  // Visibility is the switch, while the blink runs on unseen. Hiding it with stopAllActions would
  // end the blink for good, which is what Check_LevelComplete does.
  blanketOutline_->setVisible(false);
  blanketOutline_->setOpacity(0);
  blanketOutline_->runAction(RepeatForever::create(
      Sequence::create(FadeTo::create(kOutlineFadeIn, kOutlineOpacity), DelayTime::create(kOutlineHold),
                       FadeOut::create(kOutlineFadeOut), DelayTime::create(kOutlineRest))));
  blanket_ = AddPiece(this, bedroom::kBlanket);
  AddPiece(this, bedroom::kShelf);

  milkIcon_ = AddPiece(this, kMilkIcon);
  brushIcon_ = AddPiece(this, kBrushIcon);
  bookIcon_ = AddPiece(this, kBookIcon);
  // Only tasks still open pulse; the flags may already be set when the hub is created.
  StartIconPulses(!IsMilkDrunk, !IsTeethCleaned, !IsPoemRead);

  FinishFrame();  // the child layers share the squash
  BlenketMove_schedule();
  return true;
}

void SleepView::Hide_Slots() { DressInDefaults(baby_); }

void SleepView::Tap_Sound() { SceneTapSound(); }

void SleepView::Tap_Reset(float /*dt*/) { inputLock_ = false; }

void SleepView::StartIconPulses(bool milk, bool brush, bool book) {
  if (milk) runPulse(milkIcon_, kMilkPulse);
  if (brush) runPulse(brushIcon_, kBrushPulse);
  if (book) runPulse(bookIcon_, kBookPulse);
}

void SleepView::StopIconPulses() {
  for (Sprite* icon : {milkIcon_, brushIcon_, bookIcon_}) {
    icon->stopAllActions();
    // A pulse cut short leaves the icon somewhere between 1 and 1.1 times its size.
    icon->setScale(1);
  }
}

Rect SleepView::blanketGrabArea() const {
  const Vec2 at = blanket_->getPosition();
  const float top = at.y + blanket_->getContentSize().height / 2;
  // Only the part of the blanket above y = 235 can be grabbed; without this test a low blanket
  // would give a negative height. With a picture 600 high lying at (315, -15), the top is 285, so
  // the band is 50 high and runs from x = -58 to 688.
  if (top <= kGrabBottom) return {};
  return {at.x - kGrabHalfWidth, kGrabBottom, 2 * kGrabHalfWidth, top - kGrabBottom};
}

// ---- touches -----------------------------------------------------------------------------------

bool SleepView::onTouchesBegan(Touch* /*touch*/, Event* /*event*/) {
  // isSubView covers an open or opening layer, inputLock_ the drink and the falling asleep.
  if (isSubView || inputLock_) return true;
  const Vec2 p = touchPoint();

  // The kicked blanket, once its kick has ended.
  if (blanketOff_ && blanket_->getNumberOfRunningActions() == 0 && blanketGrabArea().containsPoint(p)) {
    Tap_Sound();
    draggingBlanket_ = true;
    // Keeps the grip where the finger took hold. A blanket at (315, -15) grabbed at (300, 250)
    // gives (15, -265), so moving the finger to (370, 350) puts it at (385, 85).
    dragOffset_ = blanket_->getPosition() - p;
    ShowPanel(false);
    return true;
  }
  // The icons answer only while the blanket is on.
  if (blanketOff_) return true;
  // While a full bottle waits, brush and book stay shut; milk_action clears bottleReady_ and so
  // opens them again.
  if (!bottleReady_ && brushIcon_->getBoundingBox().containsPoint(p)) {
    OpenChildLayer(brushIcon_, &SleepView::Open_BrushView);
  } else if (!bottleReady_ && bookIcon_->getBoundingBox().containsPoint(p)) {
    OpenChildLayer(bookIcon_, &SleepView::Open_BookView);
  } else if (milkIcon_->getBoundingBox().containsPoint(p)) {
    if (bottleReady_) PickUpBottle();
    else OpenChildLayer(milkIcon_, &SleepView::Open_MilkView);
  }
  return true;
}

void SleepView::onTouchesMoved(Touch* /*touch*/, Event* /*event*/) {
  if (isSubView) return;
  const Vec2 p = touchPoint();
  if (draggingBlanket_) {
    const Vec2 at = p + dragOffset_;
    // The limits take in both the kicked place and the drop area up to y = 150, so the blanket
    // can't be lost off the screen and can still get home.
    blanket_->setPosition(std::clamp(at.x, kBlanketMinX, kBlanketMaxX), std::clamp(at.y, kBlanketMinY, kBlanketMaxY));
  }
  if (draggingBottle_) {
    milkIcon_->setPosition(p);
    if (kMouth.containsPoint(milkIcon_->getPosition())) {
      // Cleared before the drink starts, so the release that follows doesn't send the bottle home
      // from onTouchesEnded.
      draggingBottle_ = false;
      ShowPanel(true);
      milkIcon_->setPosition(kBottleAtMouth);
      milkIcon_->setLocalZOrder(kBottleAtMouthZ);
      // milk_ready stopped the kick timer, so no kick could break into the drag; from here it
      // counts again.
      BlenketMove_schedule();
      milk_action();
    }
  }
}

void SleepView::onTouchesEnded(Touch* /*touch*/, Event* /*event*/) {
  const Vec2 p = touchPoint();
  logPrint(LogPriority::Debug, "SleepView", "Vec2(%.0f,%.0f)", p.x, p.y);
  if (isSubView) return;
  if (draggingBlanket_) DropBlanket();
  if (draggingBottle_) {
    // Let go short of her mouth: the bottle goes back to wait, with its hint.
    draggingBottle_ = false;
    ShowPanel(true);
    if (hints())
      hints()->OneWayHintAnimation(kBottleHintDelay, kBottleHint.from.x, kBottleHint.from.y, kBottleHint.to.x,
                                   kBottleHint.to.y, -1, kBottleHintSeconds);
    milkIcon_->setPosition(kBottleHome);
    milkIcon_->setLocalZOrder(kMilkIcon.z);
  }
}

void SleepView::DropBlanket() {
  ShowPanel(true);
  draggingBlanket_ = false;
  // Released elsewhere, it stays where it lies, still off.
  if (!kBlanketDrop.containsPoint(blanket_->getPosition())) return;
  blanketOutline_->setVisible(false);
  // Check_LevelComplete gives up while this is true, so it has to be cleared before the call
  // below.
  blanketOff_ = false;
  blanket_->runAction(MoveTo::create(kBlanketBackSeconds, kBlanketOn));
  StartIconPulses(!IsMilkDrunk, !IsTeethCleaned, !IsPoemRead);
  // Has to stay above Check_LevelComplete, which cancels this timer when she falls asleep; the
  // other way round, a sleeping girl would kick the blanket off.
  BlenketMove_schedule();
  Check_LevelComplete();
}

void SleepView::PickUpBottle() {
  if (hints()) hints()->HideHint();
  Tap_Sound();
  milkIcon_->runAction(iconBounce());
  // The bottle jumps to the finger, without the offset the blanket keeps, so the mouth test
  // follows the finger itself.
  milkIcon_->setPosition(touchPoint());
  milkIcon_->setLocalZOrder(kDraggedBottleZ);
  draggingBottle_ = true;
  ShowPanel(false);
}

// ---- the child layers --------------------------------------------------------------------------

void SleepView::OpenChildLayer(Sprite* icon, void (SleepView::*open)()) {
  // Also ends her sleeping breath if it is playing. It has to come before the layer's voice line,
  // which starts 0.2 s later.
  AudioPlayer::instance().stopAllEffects();
  // Set before the delay: during the bounce the child doesn't exist yet, and a second tap could
  // otherwise open another layer.
  isSubView = true;
  Tap_Sound();
  icon->runAction(iconBounce());
  scheduleOnce([this, open](float) { (this->*open)(); }, kOpenChildDelay, kOpenChildTimer);
}

void SleepView::Open_BrushView() {
  PlayEffect(kBrushVoice);
  AddChildLayer(BrushCleaning::create());
}

void SleepView::Open_BookView() {
  PlayEffect(kBookVoice);
  AddChildLayer(BookStoryView::create());
}

// The bottle layer sees `Which_level` 3 and comes back through milk_ready.
void SleepView::Open_MilkView() { AddChildLayer(MilkView::create()); }

void SleepView::AddChildLayer(Node* child) {
  addChild(child, kChildLayerZ);
  if (panel()) panel()->menu->setEnabled(false);  // the child brings its own panel
}

void SleepView::EnablePanelMenu() {
  // After the milk layer closes, the menu stays off until milk_action calls this.
  if (panel()) panel()->menu->setEnabled(true);
}

void SleepView::milk_ready() {
  for (Sprite* icon : {brushIcon_, bookIcon_}) icon->stopAllActions();
  bottleReady_ = true;

  // OpenChildLayer leaves the kick timer running, so the blanket may have come off under the milk
  // layer. It is put back here, because the bottle can't be picked up while blanketOff_ is set.
  unschedule(&SleepView::Blenket_Move);
  blanketOutline_->setVisible(false);
  blanketOff_ = false;
  blanket_->setPosition(kBlanketOn);

  if (baby_) {
    // Drops the sad loop that such a kick may have left playing.
    baby_->clearTracks();
    baby_->setAnimation(1, "Idle_EB", true);
  }
  milkIcon_->stopAllActions();
  milkIcon_->setScale(1);
  milkIcon_->setTexture(kFullBottleImage);
  if (hints())
    hints()->OneWayHintAnimation(kBottleHintDelay, kBottleHint.from.x, kBottleHint.from.y, kBottleHint.to.x,
                                 kBottleHint.to.y, -1, kBottleHintSeconds);
}

void SleepView::Entry_Sound() {
  // In spite of its name it plays nothing: once her teeth are clean, it ends the brush icon's
  // pulse.
  if (!IsTeethCleaned) return;
  brushIcon_->stopAllActions();
  brushIcon_->setScale(1);
}

// ---- the blanket -------------------------------------------------------------------------------

void SleepView::BlenketMove_schedule() { scheduleOnce(&SleepView::Blenket_Move, kKickEvery); }

// Fires once and doesn't renew itself; putting the blanket back or giving her the bottle starts
// the next 8 s.
void SleepView::Blenket_Move(float /*dt*/) {
  blanketOutline_->runAction(Sequence::create(DelayTime::create(kOutlineShowDelay), Show::create()));
  blanketOff_ = true;
  blanket_->runAction(MoveBy::create(kKickSeconds, kKickBy));
  if (baby_) baby_->setAnimation(1, "Sad_EB", true);
  // The icons ignore taps while the blanket is off, so they stop asking for one.
  StopIconPulses();
}

// ---- the drink ---------------------------------------------------------------------------------

void SleepView::milk_action() {
  // Set at the start of the drink, so the check 3 s later already counts the milk.
  IsMilkDrunk = true;
  inputLock_ = true;
  // The 3.5 s outlast the icon's way back, which ends at 2 + 1 = 3 s, and the check at 3 s.
  scheduleOnce(&SleepView::Tap_Reset, kDrinkLock);
  scheduleOnce([this](float) { Check_LevelComplete(); }, kDrinkCheckDelay, kCompletionTimer);

  if (baby_) {
    // She drinks, then goes back to her idle for good.
    baby_->clearTracks();
    baby_->setAnimation(1, "Drink", false);
    baby_->addAnimation(1, "Idle_EB", true);
  }
  BlenketMove_schedule();

  milkIcon_->stopAllActions();
  milkIcon_->setScale(1);
  // The first picture is put back while the icon is hidden, so the swap isn't seen. The icon
  // reappears at kBottleAtMouth and glides home from there.
  milkIcon_->runAction(Sequence::create(
      Hide::create(), ImageChange::create(kMilkIcon.image, 0), DelayTime::create(kBottleBackDelay), Show::create(),
      ZorderLocal::create(kMilkIcon.z), MoveTo::create(kBottleBackSeconds, kBottleHome)));
  bottleReady_ = false;

  if (bottleAtLips_) {
    auto* frames =
        Animation::create(std::vector<std::string>(std::begin(kMilkFrames), std::end(kMilkFrames)), kMilkFrameSeconds);
    bottleAtLips_->runAction(Sequence::create(Show::create(), Animate::create(frames), Hide::create()));
  }
  background_->runAction(SayLine(kDrinking));
  if (particles()) particles()->ResetParticle(false, kDrinkBurst, kDrinkBurstDelay);
  if (Z_Par)
    Z_Par->runAction(Sequence::create(Hide::create(), DelayTime::create(kSleepParticlesAfterDrink), Show::create()));
  EnablePanelMenu();
  StartIconPulses(false, !IsTeethCleaned, !IsPoemRead);
}

// ---- the sleep ---------------------------------------------------------------------------------

void SleepView::Check_LevelComplete() {
  // Comes before the test, so the panel works again even when tasks are still open.
  EnablePanelMenu();
  if (!IsMilkDrunk || !IsTeethCleaned || !IsPoemRead || blanketOff_) return;

  // The burst and the pulsing next item come once. The player can give her another bottle after
  // she has slept, and then only the steps below run again.
  if (!IsBabySlept) {
    if (particles()) particles()->ResetParticle(true, kPhaseBurst, kPhaseBurstDelay);
    SettingPanel::PulseItem(panelItem(SettingPanel::kNextTag), 0, kNextPulseSeconds, kNextPulseSeconds);
  }
  IsBabySlept = true;
  unschedule(&SleepView::Blenket_Move);
  blanketOutline_->stopAllActions();
  blanketOutline_->setVisible(false);
  // DropBlanket may have just started its 0.3 s move; it is cut short and the blanket put straight
  // at its end point.
  blanket_->stopAllActions();
  blanket_->setPosition(kBlanketOn);
  StopIconPulses();

  if (baby_) {
    // The three queue on one track: happy once, the first sleep step once, then the second in a
    // loop.
    baby_->setAnimation(1, "Happy_EB", false);
    baby_->addAnimation(1, "Sleep_step_1", false);
    baby_->addAnimation(1, "Sleep_step_2", true);
  }
  inputLock_ = true;
  scheduleOnce(&SleepView::Tap_Reset, kSleepLock);
  // Her sleeping breath, then the Z's; the skeleton carries the timing (the layer without her).
  Node* sleeper = baby_ ? static_cast<Node*>(baby_) : this;
  // The breath starts at 2.5 s and the Z's at 3 s, just as the input lock runs out.
  sleeper->runAction(Sequence::create(DelayTime::create(kSleepSoundDelay),
                                      CallFunc::create([] { AudioPlayer::instance().playEffect(kSleepSound, true); }),
                                      DelayTime::create(kSleepParticlesDelay),
                                      CallFunc::create([this] { RestartParticles(Z_Par); })));
}
