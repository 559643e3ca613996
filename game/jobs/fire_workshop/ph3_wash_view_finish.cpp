// The wash from the shower on: the shower rinses the soap off, the fountain under the truck runs
// by itself, the dryer dries the film and the drops, the shiner polishes the truck on its own,
// and a tap on the shutter switch sends the truck out and ends the level.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/scene/LayerColor.h"
#include "jobs/fire_workshop/ph3_wash_view.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/VoiceOver.h"

using engine::Vec2;

namespace {

constexpr Vec2 kParked = {100000, 100000};
constexpr Vec2 kStageBurst = {510, 358};  // the tool burst when a stage ends
constexpr const char* kWashSound = "Shower.mp3";

// ---- the shower ---------------------------------------------------------------------------------

constexpr float kShowerLowestY = 250;  // below it the shower only follows sideways
// Where its parts stand, from the touch.
constexpr Vec2 kShowerHeadOffset = {0, 550};
constexpr Vec2 kShowerInnerOffset = {0, -108};
constexpr Vec2 kShowerHitOffset = {0, -330};
constexpr Vec2 kShowerSprayOffset = {0, -114};
constexpr RubRule kRinse = {5, RubRule::kNoCleanTest};
constexpr std::size_t kFilmCell = 5;  // the dirt under the soap is as opaque as this cell
constexpr int kShowerDoneAbove = 3890;
// The wet film's opacity at exact hit counts.
struct OpacityStep {
  int hits;
  std::uint8_t opacity;
};
constexpr OpacityStep kFilmSteps[] = {{250, 50}, {1550, 100}, {1950, 150}, {3050, 200}, {3500, 255}};
// The body drops', tested once a move.
constexpr OpacityStep kBodyDropSteps[] = {{350, 50}, {1050, 100}, {2050, 150}, {3050, 200}, {3890, 255}};
constexpr Vec2 kShowerHome = {454, 1300};
constexpr Vec2 kShowerSprayHome = {452, 635};
constexpr int kShowerHeadZ = 100, kShowerInnerZ = 10000;

// A drop's drip: grows over 0.2 s, runs 20 down in 1 s, shrinks over 0.3 s, is back at once,
// then waits 0 to 3 s (half a second more for the odd ones).
constexpr float kDripGrow = 0.2f, kDripRun = 1, kDripShrink = 0.3f, kOddDropWait = 0.5f;
constexpr Vec2 kDripFall = {0, -20};

// ---- the fountain -------------------------------------------------------------------------------

constexpr float kFountainReadyEvery = 0.5f;
// Its water under the truck, once: frames 1 to 4, then 5 and 6 in turn six times each, 7, and 1 again.
constexpr const char* kFountainFrames[] = {
    "ph3_wash_view_1.png", "ph3_wash_view_2.png", "ph3_wash_view_3.png", "ph3_wash_view_4.png", "ph3_wash_view_5.png",
    "ph3_wash_view_6.png", "ph3_wash_view_5.png", "ph3_wash_view_6.png", "ph3_wash_view_5.png", "ph3_wash_view_6.png",
    "ph3_wash_view_5.png", "ph3_wash_view_6.png", "ph3_wash_view_5.png", "ph3_wash_view_6.png", "ph3_wash_view_5.png",
    "ph3_wash_view_6.png", "ph3_wash_view_7.png", "ph3_wash_view_1.png"};
constexpr float kFountainFrameSeconds = 0.2f;
constexpr float kFountainSoundAt = 0.7f, kDropsAt = 3.0f, kFountainBurstAt = 3.1f;
constexpr Vec2 kFountainBurst = {583, 195};
constexpr float kDryerReadyAfterDrops = 1.0f;

// ---- the dryer ----------------------------------------------------------------------------------

constexpr int kDryerZ = 50;
constexpr const char* kBlowerSound = "blower.mp3";
constexpr Vec2 kDryerOffset = {0, 50};
constexpr Vec2 kDryerHitOffset = {118, 100};
constexpr RubRule kDryFilm = {5, RubRule::kNoCleanTest};
constexpr RubRule kDryDrop = {25, RubRule::kNoCleanTest};
constexpr int kFilmHitsNeeded = 10, kBodyDropHitsNeeded = 120, kLowDropHitsNeeded = 180;
constexpr Vec2 kDryerHome = {654, 719};
constexpr float kShinerReadyAfter = 0.5f;

// ---- the shine ----------------------------------------------------------------------------------

constexpr const char* kShinerSound = "shining brush.mp3";
constexpr float kBrushY = 637;  // and three insets on the tall phone
constexpr float kBrushStep = 1, kBrushUp = 0.5f, kBrushGoneY = 2500;
constexpr float kBrush2Path[] = {715, 615, 515, 415, 315, 415, 515, 615, 715, 615, 515, 415, 315, 415, 515, 615, 715};
constexpr float kBrush1Path[] = {615, 515, 415, 315, 215, 315, 415, 515, 615, 515, 415, 315, 215, 315, 415, 515, 615};
constexpr float kShineBurstAt = 19, kCleanFade = 18, kShineEndsAt = 17;
constexpr const char* kShineDoneSound = "dress up sparkle.mp3";
constexpr const char* kShineDoneParticle = "toolComplete.plist";
constexpr Vec2 kShineDoneAt = {384, 512};
constexpr int kShineDoneZ = 10000;
constexpr float kPhaseBurstAfter = 2.2f;
constexpr float kToolPanelAwayAfter = 1;
constexpr float kShineVoicesAt = 2.1f;
constexpr VoiceLine kShineVoices[] = {{"VERY WELL DONE .mp3", 2.3f}, {"wow the truck is clean now.mp3", 4.5f}};
constexpr float kBeforeGo = 0.5f;
constexpr VoiceLine kGoVoice = {"TIME TO GO .mp3", 2.2f};
constexpr Vec2 kSwitchAt = {715, 733};
constexpr Vec2 kSwitchRing = {735, 733};
constexpr float kRingAfter = 0.2f;

// ---- the exit -----------------------------------------------------------------------------------

constexpr const char* kShutterSound = "Shutter open close.mp3";
constexpr Vec2 kShutterUp = {1026, 1100};
constexpr float kShutterMove = 1.5f;
constexpr float kTruckLeavesAt = 1, kTruckLeave = 7;
constexpr VoiceLine kTruckGoes = {"fire truck go.mp3", 6};
constexpr Vec2 kTruckGone = {1500, 0};
constexpr float kTyreTurn = 5, kTyreTurnDegrees = 360;
constexpr float kShutterDownAt = 6;
constexpr Vec2 kShutterDown = {919, 197};
constexpr VoiceLine kShutterCloses = {kShutterSound, 2.2f};
constexpr float kAwardAt = 6, kAwardParkedAt = 12.5f, kNextPulseAt = 13.5f;
constexpr AwardPlacement kAward = {10000, 1.3f};

// ---- shared by the stages ------------------------------------------------------------------------

// A drop drips for good, from wherever it is.
void Drip(engine::Node* drop, std::size_t k) {
  const float wait = static_cast<float>(engine::random32() & 3u) + (k % 2 == 1 ? kOddDropWait : 0.0f);
  drop->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::ScaleTo::create(kDripGrow, ScreenFactorX(), ScreenFactorY()),
      engine::MoveBy::create(kDripRun, ScreenPoint(kDripFall)), engine::ScaleTo::create(kDripShrink, 0),
      engine::MoveBy::create(0, ScreenPoint(-kDripFall)), engine::DelayTime::create(wait))));
}

}  // namespace

// ---- the shower (stage 3) -------------------------------------------------------------------------

void ph3_wash_view::ShowerTap() {
  RestartParticles(parts_.showerSpray);
  parts_.showerHead->setLocalZOrder(kShowerHeadZ);
  parts_.showerInner->setLocalZOrder(kShowerInnerZ);
  state_.showerSoundId = engine::AudioPlayer::instance().playEffect(kWashSound, true);
  SceneTapSound();
  state_.toolHeld = kToolInHand;
  parts_.showerHead->setVisible(true);
  parts_.showerIcon->setVisible(false);
  parts_.toolHintHand->setVisible(false);
}

void ph3_wash_view::ShowerDrag() {
  ShowPanel(false);
  parts_.toolHintHand->setVisible(false);
  const Vec2 at = touchPoint();
  if (at.y < kShowerLowestY) {
    // Too low over the floor: the shower follows only sideways and rinses nothing.
    parts_.showerHead->setPositionX(at.x);
    parts_.showerInner->setPositionX(at.x);
    if (parts_.showerSpray) parts_.showerSpray->setPositionX(at.x);
    return;
  }
  parts_.showerHead->setPosition(at + kShowerHeadOffset);
  parts_.showerInner->setPosition(at + kShowerInnerOffset);
  parts_.showerHitBox->setPosition(at + kShowerHitOffset);
  if (parts_.showerSpray) parts_.showerSpray->setPosition(at + kShowerSprayOffset);
  RinseCells();
  WetBodyDrops();
}

void ph3_wash_view::RinseCells() {
  const engine::Rect shower = parts_.showerHitBox->getBoundingBox();
  for (int i = 1; i <= kSoapCells; ++i) {
    if (spots_.soapCells[static_cast<std::size_t>(i)].Rub(shower, kRinse) != RubHit::kNone) {
      ++state_.showerHits;
      engine::log("bubblee.............................%d", state_.showerHits);
      // The dirt under the soap goes only as cell 5 goes, whichever cell was rinsed.
      parts_.showerDirt->setOpacity(static_cast<std::uint8_t>(spots_.soapCells[kFilmCell].counter & 0xff));
      for (const OpacityStep& step : kFilmSteps)
        if (state_.showerHits == step.hits) spots_.wet.sprite->setOpacity(step.opacity);
    }
    // Tested after every cell: once over, the rest of the pass ends it again, with the same result.
    if (state_.showerHits > kShowerDoneAbove) ShowerDone();
  }
}

void ph3_wash_view::WetBodyDrops() {
  // Once a move: a step that the move's hits jumped over is not made up later.
  for (std::size_t k = 0; k < spots_.bodyDrops.size(); ++k) {
    engine::Node* drop = spots_.bodyDrops[k].sprite;
    for (const OpacityStep& step : kBodyDropSteps)
      if (state_.showerHits == step.hits) drop->setOpacity(step.opacity);
    if (state_.showerHits > kShowerDoneAbove) {
      drop->setOpacity(255);
      Drip(drop, k);
    }
  }
}

void ph3_wash_view::ShowerDone() {
  correctAppreciationVocal();
  Burst(kStageBurst);
  parts_.showerHead->setPosition(kParked);
  if (parts_.showerSpray) parts_.showerSpray->setPosition(kParked);
  state_.stage = Stage::kFountainReady;
  // The icons never leave their places in the panel.
  parts_.showerIcon->setVisible(true);
  parts_.showerIcon->setOpacity(ToolOpacity::kDone);
  TakeTool(parts_.showerIcon);
  unschedule(&ph3_wash_view::third_tool);
  engine::AudioPlayer::instance().stopEffect(state_.showerSoundId);
  for (int i = 1; i <= kSoapCells; ++i) spots_.soapCells[static_cast<std::size_t>(i)].sprite->setOpacity(0);
  schedule(&ph3_wash_view::fourth_tool, kFountainReadyEvery);
  state_.toolHeld = kNoTool;
}

void ph3_wash_view::ShowerRelease() {
  ShowPanel(true);
  state_.toolHeld = kNoTool;
  parts_.showerHead->setPosition(kShowerHome);
  parts_.showerHead->setVisible(false);
  parts_.showerIcon->setVisible(true);
  if (parts_.showerSpray) parts_.showerSpray->setPosition(kShowerSprayHome);
  third_tool();
  engine::AudioPlayer::instance().stopEffect(state_.showerSoundId);
  StopParticles(parts_.showerSpray);
}

// ---- the fountain (stages 4 and 100) ----------------------------------------------------------------

void ph3_wash_view::fourth_tool(float /*dt*/) { MakeReady(parts_.fountainIcon, 4); }

void ph3_wash_view::FountainTap() {
  ShowPanel(true);
  SceneTapSound();
  parts_.toolHintHand->setVisible(false);
  unschedule(&ph3_wash_view::fourth_tool);
  TakeTool(parts_.fountainIcon);
  parts_.fountainIcon->setOpacity(ToolOpacity::kDone);
  state_.stage = Stage::kFountainRunning;
  const std::vector<std::string> frames(std::begin(kFountainFrames), std::end(kFountainFrames));
  parts_.fountainAnim->runAction(engine::Animate::create(engine::Animation::create(frames, kFountainFrameSeconds)));
  scheduleOnce(&ph3_wash_view::drop_animation_start, kDropsAt);
  scheduleOnce(&ph3_wash_view::shower_sound_start, kFountainSoundAt);
  if (particles()) particles()->ResetParticle(false, kFountainBurst, kFountainBurstAt);
}

void ph3_wash_view::shower_sound_start(float /*dt*/) {
  state_.showerSoundId = engine::AudioPlayer::instance().playEffect(kWashSound);
}

void ph3_wash_view::drop_animation_start(float /*dt*/) {
  state_.stage = Stage::kDryer;  // the dryer can be taken from now on
  for (std::size_t k = 0; k < spots_.lowDrops.size(); ++k) Drip(spots_.lowDrops[k].sprite, k);
  unschedule(&ph3_wash_view::fourth_tool);
  parts_.fountainIcon->setOpacity(ToolOpacity::kDone);
  TakeTool(parts_.fountainIcon);
  scheduleOnce(&ph3_wash_view::fifth_tool, kDryerReadyAfterDrops);
  engine::AudioPlayer::instance().stopEffect(state_.showerSoundId);
  unschedule(&ph3_wash_view::shower_sound_start);
}

// ---- the dryer (stage 5) --------------------------------------------------------------------------

void ph3_wash_view::fifth_tool(float /*dt*/) {
  engine::AudioPlayer::instance().stopEffect(state_.showerSoundId);
  MakeReady(parts_.dryerIcon, 5);
}

void ph3_wash_view::DryerTap() {
  parts_.dryerInUse->setLocalZOrder(kDryerZ);
  SceneTapSound();
  parts_.dryerInUse->setVisible(true);
  parts_.dryerIcon->setVisible(false);
  parts_.toolHintHand->setVisible(false);
  state_.toolHeld = kToolInHand;
  state_.blowerSoundId = engine::AudioPlayer::instance().playEffect(kBlowerSound, true);
  StartRubCircuit();
}

void ph3_wash_view::DryerDrag() {
  ShowPanel(false);
  const Vec2 at = touchPoint();
  parts_.dryerInUse->setPosition(at + kDryerOffset);
  parts_.dryerHitBox->setPosition(at + kDryerHitOffset);
  const engine::Rect dryer = parts_.dryerHitBox->getBoundingBox();
  // The film lies on the truck's body, in the truck's layers.
  if (spots_.wet.Rub(dryer, BoxInLayer(spots_.wet.sprite), kDryFilm) != RubHit::kNone) {
    StopRubHand(false);
    ++state_.dryerCountA;
  }
  for (RubSpot& drop : spots_.bodyDrops) {
    if (drop.Rub(dryer, kDryDrop) == RubHit::kNone) continue;
    StopRubHand(false);
    ++state_.dryerCountB;
  }
  for (RubSpot& drop : spots_.lowDrops) {
    if (drop.Rub(dryer, kDryDrop) == RubHit::kNone) continue;
    StopRubHand(false);
    ++state_.dryerCountC;
  }
  if (state_.dryerCountA >= kFilmHitsNeeded && state_.dryerCountB >= kBodyDropHitsNeeded &&
      state_.dryerCountC >= kLowDropHitsNeeded)
    DryerDone();
}

void ph3_wash_view::DryerDone() {
  correctAppreciationVocal();
  ShowPanel(true);
  state_.stage = Stage::kShinerReady;
  state_.toolHeld = kNoTool;
  // The low drops drip on, unseen.
  spots_.wet.sprite->setOpacity(0);
  for (RubSpot& drop : spots_.bodyDrops) drop.sprite->setOpacity(0);
  for (RubSpot& drop : spots_.lowDrops) drop.sprite->setOpacity(0);
  TakeTool(parts_.dryerIcon);
  unschedule(&ph3_wash_view::fifth_tool);
  Burst(kStageBurst);
  parts_.dryerInUse->setVisible(false);
  parts_.dryerIcon->setVisible(true);
  parts_.dryerIcon->setOpacity(ToolOpacity::kDone);
  engine::AudioPlayer::instance().stopEffect(state_.blowerSoundId);
  scheduleOnce(&ph3_wash_view::sixth_tool, kShinerReadyAfter);
}

void ph3_wash_view::DryerRelease() {
  ShowPanel(true);
  state_.toolHeld = kNoTool;
  parts_.dryerInUse->setVisible(false);
  parts_.dryerIcon->setVisible(true);
  fifth_tool();
  parts_.dryerInUse->setPosition(kDryerHome);
  engine::AudioPlayer::instance().stopEffect(state_.blowerSoundId);
  StopRubHand(true);
}

// ---- the shine (stages 6 and 500) -----------------------------------------------------------------

void ph3_wash_view::sixth_tool(float /*dt*/) { MakeReady(parts_.shinerIcon, 6); }

void ph3_wash_view::ShinerTap() {
  SceneTapSound();
  state_.stage = Stage::kShining;
  unschedule(&ph3_wash_view::sixth_tool);
  parts_.shinerIcon->setOpacity(ToolOpacity::kDone);
  TakeTool(parts_.shinerIcon);
  state_.toolHeld = kToolInHand;  // nothing drags or lets go of the shiner
  parts_.shinerBrush2->setVisible(true);
  parts_.shinerBrush1->setVisible(true);
  action_shiner();
  parts_.toolHintHand->setVisible(false);
}

namespace {

// A brush along its path: one second to each point at the brushes' height, then up and away.
engine::FiniteTimeAction* BrushSweep(std::span<const float> path, float y) {
  std::vector<engine::FiniteTimeAction*> moves;
  for (float x : path) moves.push_back(engine::MoveTo::create(kBrushStep, ScreenPoint({x, y})));
  moves.push_back(engine::MoveTo::create(kBrushUp, ScreenPoint({path.back(), kBrushGoneY})));
  return engine::Sequence::createWithVector(moves);
}

}  // namespace

void ph3_wash_view::action_shiner(float /*dt*/) {
  RestartParticles(parts_.shineParticles);
  state_.shinerSoundId = engine::AudioPlayer::instance().playEffect(kShinerSound, true);
  const float y = kBrushY + Inset(3);
  parts_.shinerBrush2->runAction(BrushSweep(kBrush2Path, y));
  parts_.shinerBrush1->runAction(BrushSweep(kBrush1Path, y));
  // Replaced by the phase burst that the shine's end asks for before it comes.
  if (particles()) particles()->ResetParticle(false, kStageBurst, kShineBurstAt);
  parts_.cleanLayer->runAction(engine::FadeOut::create(kCleanFade));
  scheduleOnce(&ph3_wash_view::stop_shyner_sound, kShineEndsAt);
}

void ph3_wash_view::stop_shyner_sound(float /*dt*/) {
  StopParticles(parts_.shineParticles);
  engine::AudioPlayer::instance().stopEffect(state_.shinerSoundId);
  PlayEffect(kShineDoneSound);
  if (engine::ParticleSystem* sparkle =
          AddParticles(this, kShineDoneParticle, ScreenPoint(kShineDoneAt), kShineDoneZ)) {
    sparkle->setScaleX(ScreenFactorX());
    sparkle->setScaleY(ScreenFactorY());
  }
  if (particles()) particles()->ResetParticle(true, kShineDoneAt, kPhaseBurstAfter);
  parts_.toolPanelLayer->runAction(
      engine::Sequence::create(engine::DelayTime::create(kToolPanelAwayAfter), engine::Place::create(kParked)));
  runAction(VoiceOver().wait(kShineVoicesAt).say(kShineVoices).wait(kBeforeGo).say(kGoVoice).action());
  parts_.shutterButton->setPosition(ScreenPoint(kSwitchAt));
  Ring(1, kSwitchRing);
  state_.stage = Stage::kExitReady;
}

// ---- the exit (stage 1000, then 5000000 for good) -------------------------------------------------

void ph3_wash_view::ExitTap() {
  state_.stage = Stage::kFinished;
  SceneTapSound();
  HideRing(1);
  PlayEffect(kShutterSound);
  parts_.shutterButton->setPosition(kParked);  // it takes no more taps
  parts_.shutter->runAction(engine::Sequence::create(engine::MoveTo::create(kShutterMove, ScreenPoint(kShutterUp)),
                                                     engine::DelayTime::create(kShutterDownAt - kShutterMove),
                                                     engine::MoveTo::create(kShutterMove, ScreenPoint(kShutterDown))));
  runAction(VoiceOver().wait(kTruckLeavesAt).say(kTruckGoes).action());
  parts_.truckLayer->runAction(engine::Sequence::create(engine::DelayTime::create(kTruckLeavesAt),
                                                        engine::MoveTo::create(kTruckLeave, ScreenPoint(kTruckGone))));
  for (engine::Node* tyre : {parts_.tyreLeft, parts_.tyreRight, parts_.tyreMiddle})
    tyre->runAction(engine::Sequence::create(engine::DelayTime::create(kTruckLeavesAt),
                                             engine::RotateBy::create(kTyreTurn, kTyreTurnDegrees)));
  runAction(VoiceOver().wait(kShutterDownAt).say(kShutterCloses).action());
  scheduleOnce(&ph3_wash_view::call_Achivement_Screen, kAwardAt);
  scheduleOnce(&ph3_wash_view::Remove_Achivement_Screen, kAwardParkedAt);
  scheduleOnce(&ph3_wash_view::show_setting_panel, kNextPulseAt);
}

void ph3_wash_view::call_Achivement_Screen(float /*dt*/) { missionEnd_.Call(*this, kAward); }
void ph3_wash_view::Remove_Achivement_Screen(float /*dt*/) { missionEnd_.Remove(); }
void ph3_wash_view::show_setting_panel(float /*dt*/) { MissionEnd::ShowPanel(*this, SettingPanel::kNextTag); }
