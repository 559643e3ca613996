/*
 * Plays an interactive refuelling scene: a truck drives in, the player opens its fuel door, takes
 * the cap off, taps the pump, drags the cap back on and shuts the door, and the truck leaves. init
 * builds the nodes into parts_ and starts the timed opening; after that state_.fillStep decides
 * what a touch means, going through kDoorShut, kDoorOpen, kCapOff, kPouring, kTankFull, kCapBackOn
 * and kFinished. Taps are sorted in onTouchesBegan, while the cap is dragged home in
 * onTouchesMoved. Several steps move on from a scheduled callback and not from the touch itself,
 * so the delays and the step changes have to be kept in agreement.
 */
#include "jobs/fire_workshop/Ph3_PetrolFilling.h"

#include <cstdio>
#include <string>

#include "bridge/demoClass.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/scene/LayerColor.h"
#include "jobs/fire_missions/Achiment_screen.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"

using engine::Vec2;

namespace {

// No `Which_level`; the ten hint layers (three used), the bursts and the panel over everything.
// The view is reported once the scene is built.
constexpr int kOverlayZ = 100000;
constexpr PanelFrame kFrame = {
    .overlays = {{{Overlay::kHints, kOverlayZ, 10}, {Overlay::kParticles, kOverlayZ}, {Overlay::kPanel, kOverlayZ}}},
    .squash = false};
constexpr const char* kScreenView = "Wyndalore : kalvorin_Ph3_PetrolFilling";
// The landscape stage squeezed across the portrait one, and its background stretched back.
constexpr float kLayerScaleX = 0.8f, kBackgroundScaleX = 1.3f;

// The settings panel, flattened on the tall phone (every device after the launch).
constexpr float kPanelScaleY = 0.8f;
constexpr Vec2 kPanelAt{-64, 60};

// Where a parked node waits.
constexpr Vec2 kParked{100000, 100000};

// A picture of the scene: at `position` (scaled by the screen factor) plus `offset` (not).
struct Piece {
  const char* image;
  Vec2 position;
  int z;
  Vec2 offset = {};
};

constexpr Piece kSettingsIcon{"setting_menu.png", {10, 700}, 100};
constexpr Piece kBackground{"Ph3Bg_Ipad.png", {512, 384}, 0};
constexpr Piece kTrees[] = {
    {"Ph3_tree_1.png", {355, 677}, 5}, {"Ph3_tree_2.png", {32, 566}, 7}, {"Ph3_tree_3.png", {1056, 567}, 7}};
constexpr Piece kHouses[] = {{"Ph3_house_1.png", {790, 648}, 5},
                             {"Ph3_house_2.png", {929, 568}, 6},
                             {"Ph3_house_3.png", {554, 648}, 5},
                             {"Ph3_house_4.png", {211, 654}, 6},
                             {"Ph3_house_5.png", {56, 657}, 5}};

// The truck: a group (a clear 1024 x 768 colour layer) holding the body layer and, over it, the
// wheel layer. It drives in from x 1500 to 480 in 12 s, waits 1 s and rolls on to 700 by 21 s,
// where the fuel door stands at (718, 416) on the scene's layer.
constexpr engine::Size kStageLayerSize{1024, 768};
constexpr Vec2 kTruckGroupStart{1500, 0};
constexpr int kTruckGroupZ = 8;
constexpr Vec2 kTruckFirstStop{480, 0};
// Relative to the first stop: 480 + 220 = 700. The door at x 18 inside the truck then stands at
// 718 in the scene and the tank's cap at 22 stands at 722, which is where the door target and the
// loose cap are placed. Moving the final stop means moving those scene positions too.
constexpr Vec2 kTruckLastRoll{220, 0};
// Together 12 + 1 + 8 = 21 s, the moment kDoorHandAt shows the hand; kDoorTargetReadyAt comes one
// second later. These times are separate constants, so a change to the drive must be carried over
// by hand.
constexpr float kTruckFirstDrive = 12, kTruckPause = 1, kTruckLastDrive = 8;
constexpr Vec2 kShadowAt{58, 241}, kTruckAt{152, 594}, kBellAt{2, 600}, kHornAt{-130, 672};
constexpr Vec2 kFuelHoleAt{19, 415}, kTankCapAt{22, 410}, kFuelDoorAt{18, 416};
// The bell's clapper shakes under it forever.
constexpr float kClapperDrop = 25;  // below the bell's middle, not scaled
constexpr float kClapperWait = 0.2f, kClapperSwing = 0.3f, kClapperSwingBy = 3;
constexpr Vec2 kWheelsAt[] = {{360, 306}, {165, 303}, {-160, 303}};
constexpr const char* kWheel = "PH2_screen1_truck_Tyre.png";
constexpr Vec2 kDoorSlide{70, 0};
constexpr float kDoorSlideSeconds = 0.2f;

// The fuel door's tap target, behind the background: at scale 0 until the truck has stopped.
constexpr Piece kDoorTarget{"Ph3_Petrol_Filling_Hole_Door.png", {719, 415}, -100};
constexpr float kDoorTargetScale = 0.9f, kDoorTargetReadyAt = 22;
constexpr Vec2 kDoorTargetShutAt{794, 415};  // where the opened door stands
constexpr float kDoorTargetShutDelay = 0.1f;

// The pump, its readout plates and its hose.
constexpr Piece kPump{"Ph3_Pump.png", {261, 263}, 8, {50, 0}};
constexpr float kPumpScale = 0.8f;
constexpr Piece kMeterPlates[] = {{"Ph3_Meter_Back.png", {301, 334}, 8}, {"Ph3_Meter_Back.png", {302, 307}, 8}};
constexpr Piece kPipeOnPump{"Ph3_Pipe_On_Pump.png", {513, 227}, 8, {50, 0}};
constexpr Piece kPipeUsed{"Ph3_Pipe_Used.png", {548, 375}, 8};
constexpr float kPipeScale = 0.8f;

// The pointing hands: the door, the pump, the door again, the fallen cap.
constexpr const char* kHand = "Indication_Hand.png";
constexpr Piece kHands[] = {
    {kHand, {754, 390}, 150}, {kHand, {368, 443}, 150, {50, -150}}, {kHand, {806, 395}, 150}, {kHand, {764, 84}, 150}};
constexpr float kHandScale = 0.6f;
constexpr float kDoorHandAt = 21;
constexpr float kBlinkSeconds = 0.5f;
constexpr float kCapHandJumpHeight = 5, kCapHandJumpSeconds = 0.5f;

// The unseen targets and markers, all "9_Bel.png".
constexpr Piece kCapPickUp{"9_Bel.png", {722, 60}, -100};
constexpr float kCapPickUpScale = 2.5f;
constexpr Piece kFingerMarker{"9_Bel.png", kParked, -100};
constexpr Piece kSpareMarker{"9_Bel.png", kParked, 100};
constexpr float kSpareMarkerScale = 0.5f;
constexpr Piece kPumpTarget{"9_Bel.png", {413, 291}, -100};
constexpr float kPumpTargetScale = 1.5f;

// The cap: taken off the tank it falls 300 to the ground; let go short of the tank it goes back
// to lie at (718, 108).
constexpr Piece kLooseCap{"Ph3_Cap.png", {722, 410}, 8};
// Passed to MoveBy without ScreenPoint, so it is not scaled. From y 410 the cap lands at 110,
// close to the 108 where a dropped cap is laid down.
constexpr Vec2 kCapFall{0, -300};
constexpr float kCapFallSeconds = 0.5f;
constexpr Vec2 kCapLiesAt{718, 108};
constexpr Vec2 kCapCarried{-60, 100};  // from the finger
constexpr float kCapPulseWait = 0.2f, kCapPulseSeconds = 0.2f, kCapPulseLow = 0.95f;

// The tap boxes, not scaled: the touch's 20 x 20 box against the cap's; the carried cap's box
// against the tank's 50 x 50.
constexpr float kCapTapBox = 20;
// The boxes are taken to grow right and up from their origin, so the cap covers x 720 to 740 and y
// 413 to 433. A touch at (705, 400) covers 705 to 725 and 400 to 420 and counts as a hit, though
// the finger itself is outside the cap's box.
constexpr Vec2 kCapBoxAt{720, 413};
constexpr engine::Rect kTankBox{719, 412, 50, 50};
// The tall phone's shift of the moved and ended handlers' point, not scaled.
constexpr float kTouchShiftX = 40;

// The gauge slides in beside the pump while it pours, and away after.
constexpr Piece kGaugePlate{"Petrol_Filling_Meter_Back.png", {9440, 393}, 8};
constexpr Piece kGauge{"Water (1).png", {9590, 402}, 8};
constexpr Vec2 kGaugePlateIn{944, 393}, kGaugeIn{945, 401}, kGaugeOut{5000, 400};
constexpr float kGaugeInDelay = 0.1f, kGaugeSlideSeconds = 1, kGaugeOutDelay = 0.2f;
constexpr Vec2 kPourAt{912, 493};
constexpr float kPourScaleY = 1.2f;
constexpr Piece kHandlePart{"Cut_Handle_part.png", {736, 332}, -70};

// The readouts: two rows of hundreds, tens and units.
constexpr Vec2 kReadoutsAt[2][3] = {{{280, 333}, {301, 333}, {320, 333}}, {{282, 307}, {300, 307}, {321, 307}}};
constexpr const char* kReadoutFont = "Big_Bottom_Cartoon";
constexpr float kReadoutFontSize = 8;
constexpr int kReadoutZ = 9;

// The buttons: previous at 142 - I5_Width (not scaled), next beyond the squeezed stage's edge.
constexpr Vec2 kNextAt{980, 700};
constexpr float kPreviousX = 142, kButtonsY = 700;
constexpr int kButtonsZ = 500;
constexpr float kFlipSeconds = 0.3f, kFlipBackSeconds = 0.2f, kFlipScaleY = 0.05f, kFlipJump = 10;
constexpr int kFlipJumps = 3;
constexpr float kFinalePulseSeconds = 0.15f, kFinalePulseHigh = 1.2f;

// The opening: the engine and the voice lines, the door's hand from 21 s.
constexpr float kArrivalSoundSeconds = 0.7f, kStopSoundSeconds = 22;
constexpr float kFirstVoiceAt = 1, kVoiceSeconds = 3, kSecondVoiceWait = 17;
constexpr float kSetTouchEvery = 1.5f;
constexpr float kDoorOpenSeconds = 1.5f;  // the door target at scale 0 before the cap can come off

// The taps' bursts and rings.
constexpr Vec2 kDoorOpenBurst{723, 409}, kCapOffBurst{721, 409}, kPumpBurst{723, 409};
constexpr Vec2 kCapOnBurst{707, 408}, kDoorShutBurst{707, 408}, kTankFullBurst{724, 409};
constexpr Vec2 kCapRing{724, 413}, kTankRing{720, 409};

// The pouring, from the pump tap.
constexpr float kFillAnimationAt = 0.2f, kPourStartAt = 1.3f, kPourStopAt = 7.5f, kFullAt = 8;
constexpr float kFrameSeconds = 0.2f, kMeterEvery = 0.2f;
// The gauge's 37 frames at 0.2 s last 7.4 s; started at 0.2 s they end at 7.6 s, just before the
// tank is full at 8 s. The pipe's 8 frames loop every 1.6 s. The meter ticks about 40 times before
// it is stopped, so the readouts end near 040.
constexpr int kPipeFrames = 8, kGaugeFrames = 37;
constexpr float kTouchBackAfterPump = 20;
constexpr float kFullVoiceWait = 0.5f;

// The praise: a random 32-bit value modulo the list's length; the last entry is silence.
constexpr const char* kPraiseVoices[] = {"VERY GOOD .mp3", "Wow.mp3", nullptr};
constexpr float kPraiseTouchBack = 0.5f;

// Leaving, from Move_Truck (1 s after the door is shut).
constexpr float kTruckLeaveAfter = 1;
constexpr float kGoVoiceWait = 0.2f;
constexpr Vec2 kTruckLeave{-1800, 0};
constexpr float kTruckLeaveSeconds = 25, kWheelTurnSeconds = 6;
constexpr Vec2 kPhaseBurstAt{512, 384};
constexpr float kPhaseBurstDelay = 5;
// Counted from Move_Truck: the award stays up for 7.5 s, and the next button starts pulsing half a
// second after it has been removed. The truck is still driving then, as its way out takes 25 s.
constexpr float kAwardAt = 8, kAwardParkedAt = 15.5f, kNextPulseAt = 16;
constexpr AwardPlacement kAward{1000000, 1.3f};

// The offset is added after scaling, so it keeps its size on each screen. The pump's hand, {368,
// 443} with {50, -150}, lands at (418, 293) with a factor of 1 and at (786, 736) with a factor of
// 2. Callers use the returned sprite without a null check.
engine::Sprite* addPiece(engine::Node* parent, const Piece& p) {
  engine::Sprite* sprite = createSpriteOrEmpty(parent, p.image, ScreenPoint(p.position) + p.offset, p.z);
  return sprite;
}

// Fades in and out, half a second each way, practically for ever.
engine::FiniteTimeAction* blinkForever() {
  return engine::Repeat::create(
      engine::Sequence::create(engine::FadeTo::create(kBlinkSeconds, 255), engine::FadeTo::create(kBlinkSeconds, 0)),
      engine::Repeat::kForever);
}

// Shown after `wait`, then blinking.
engine::FiniteTimeAction* showAndBlink(float wait) {
  return engine::Sequence::create(engine::DelayTime::create(wait), engine::FadeIn::create(0), engine::Show::create(),
                                  blinkForever());
}

engine::FiniteTimeAction* voiceAfter(float wait, const char* file) {
  return engine::Sequence::create(engine::DelayTime::create(wait), SoundAction::create(file, kVoiceSeconds, 0));
}

// Half a turn flattening it, then half a turn back up with a little jump, then upright.
engine::FiniteTimeAction* flip() {
  return engine::Sequence::create(
      engine::Spawn::create(engine::RotateBy::create(kFlipSeconds, 180),
                            engine::ScaleTo::create(kFlipSeconds, 1, kFlipScaleY)),
      engine::Spawn::create(engine::EaseBackInOut::create(engine::ScaleTo::create(kFlipBackSeconds, 1, 1)),
                            engine::JumpBy::create(kFlipBackSeconds, Vec2(0, 0), kFlipJump, kFlipJumps),
                            engine::RotateBy::create(kFlipBackSeconds, 180)),
      engine::RotateTo::create(0, 0));
}

}  // namespace

bool Ph3_PetrolFilling::init() {
  if (!InitFrame(kFrame)) return false;
  // Emptied before the Build methods load the scene's own pictures. Callbacks are cleared here
  // too, ahead of the ones StartOpening schedules; clearing them later would cancel the opening.
  engine::TextureCache::instance().removeAllTextures();
  unscheduleAllCallbacks();
  HidePromotions();
  state_.fillStep = kDoorShut;
  setKeypadEnabled(true);
  setTouchEnabled(false);

  // These come from the frame, so InitFrame has to succeed first. Both can be null, which is why
  // their uses are guarded.
  particleObj_ = particles();
  settingObj_ = panel();
  if (panel()) {  // never seen on the tall phone: the scene has its own buttons
    panel()->setScaleY(isIphone5 ? 0 : kPanelScaleY);
    if (!isIphone5) panel()->setPosition(ScreenPoint(kPanelAt));
  }

  BuildStage();
  BuildTruck();
  BuildPump();
  StartOpening();
  BuildButtons();

  // Comes after BuildStage because that method may call setScale(1) on the background, which would
  // wipe out the horizontal stretch. The two factors multiply: 0.8 * 1.3 = 1.04, so the background
  // still spans the full width while the other pieces are squeezed.
  setScaleX(kLayerScaleX);
  parts_.background->setScaleX(kBackgroundScaleX);
  ReportLevelScreen(kScreenView);
  FinishFrame();  // the back key (which does nothing) after 1 s, the touches
  return true;
}

void Ph3_PetrolFilling::BuildStage() {
  parts_.settingsIcon = addPiece(this, kSettingsIcon);
  parts_.background = addPiece(this, kBackground);
  if (isIphone5 || isIphone6) parts_.background->setScale(1);  // not stretched by the screen factor
  for (const Piece& tree : kTrees) addPiece(this, tree);
  for (const Piece& house : kHouses) addPiece(this, house);
}

// The truck's parts are placed relative to the group, so moving the group carries the door, the
// cap and the wheels along. The tap target is added to the scene instead and does not move with
// the truck.
void Ph3_PetrolFilling::BuildTruck() {
  const engine::Color4B clear{0, 0, 0, 0};
  parts_.truckGroup = engine::LayerColor::create(clear, kStageLayerSize.width, kStageLayerSize.height);
  parts_.truckGroup->setPosition(ScreenPoint(kTruckGroupStart));
  addChild(parts_.truckGroup, kTruckGroupZ);

  auto* body = engine::LayerColor::create(clear, kStageLayerSize.width, kStageLayerSize.height);
  parts_.truckGroup->addChild(body);
  createSpriteOrEmpty(body, "Ph3_Shadow.png", ScreenPoint(kShadowAt));
  createSpriteOrEmpty(body, "Ph3_Truck.png", ScreenPoint(kTruckAt));
  engine::Sprite* bell = createSpriteOrEmpty(body, "Ph3_Bell1.png", ScreenPoint(kBellAt));
  const engine::Size bellSize = bell->getContentSize();
  if (engine::Sprite* clapper = engine::Sprite::create("Ph3_Bell2.png")) {
    clapper->setPosition(bellSize.width / 2, bellSize.height / 2 - kClapperDrop);
    // A negative z puts the clapper behind its parent, the bell. One swing takes 0.2 + 0.3 + 0.3 =
    // 0.8 s, and the two moves cancel out, so it does not drift however long it runs.
    bell->addChild(clapper, -1);
    clapper->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(kClapperWait), engine::MoveBy::create(kClapperSwing, Vec2(-kClapperSwingBy, 0)),
        engine::MoveBy::create(kClapperSwing, Vec2(kClapperSwingBy, 0)))));
  }
  createSpriteOrEmpty(body, "Ph3_Bhopu.png", ScreenPoint(kHornAt))->setScaleX(0);
  // Hole, cap and door share the default z, so the order in which they are added is the order in
  // which they are drawn. The door must come last to cover the cap until it slides aside.
  createSpriteOrEmpty(body, "Ph3_Petrol_Filling_Hole.png", ScreenPoint(kFuelHoleAt));
  parts_.tankCap = createSpriteOrEmpty(body, "Ph3_Cap.png", ScreenPoint(kTankCapAt));
  parts_.fuelDoor = createSpriteOrEmpty(body, "Ph3_Petrol_Filling_Hole_Door.png", ScreenPoint(kFuelDoorAt));

  parts_.doorTarget = addPiece(this, kDoorTarget);
  // A scale of 0 leaves the bounding box without area, which turns the tap target off.
  // StartOpening, OpenDoor and Set_Tool_Done use this scale as the target's switch.
  parts_.doorTarget->setScale(0);

  auto* wheels = engine::LayerColor::create(clear, kStageLayerSize.width, kStageLayerSize.height);
  parts_.truckGroup->addChild(wheels);
  for (std::size_t i = 0; i < parts_.wheels.size(); ++i) {
    parts_.wheels[i] = createSpriteOrEmpty(wheels, kWheel, ScreenPoint(kWheelsAt[i]));
    parts_.wheels[i]->setScale(ScreenFactorMean());
  }
}

// Most pieces here are made in advance and kept hidden, parked or out of the picture, so the later
// steps show and move them without creating nodes. Pieces of equal z are drawn in the order they
// are added, so this order matters for what covers what.
void Ph3_PetrolFilling::BuildPump() {
  const float f = ScreenFactorMean();
  engine::Sprite* pump = addPiece(this, kPump);
  pump->setScale(-kPumpScale * ScreenFactorX(), kPumpScale * ScreenFactorY());  // facing the truck
  for (const Piece& plate : kMeterPlates) addPiece(this, plate);
  parts_.pipeOnPump = addPiece(this, kPipeOnPump);
  parts_.pipeOnPump->setScale(kPipeScale * f);
  parts_.pipeUsed = addPiece(this, kPipeUsed);
  parts_.pipeUsed->setScale(kPipeScale * f);
  parts_.pipeUsed->setVisible(false);
  for (std::size_t i = 0; i < parts_.hands.size(); ++i) {
    parts_.hands[i] = addPiece(this, kHands[i]);
    parts_.hands[i]->setScale(kHandScale * f);
    parts_.hands[i]->setVisible(false);
  }
  // Lies behind the background at z -100 and is never seen; onTouchesBegan uses its bounding box.
  // It is much larger than the cap's own tap box would be, which makes the fallen cap easy to pick
  // up.
  parts_.capPickUp = addPiece(this, kCapPickUp);
  parts_.capPickUp->setScale(kCapPickUpScale * f);
  parts_.fingerMarker = addPiece(this, kFingerMarker);
  parts_.fingerMarker->setScale(0);
  parts_.spareMarker = addPiece(this, kSpareMarker);
  parts_.spareMarker->setScale(kSpareMarkerScale * f);
  parts_.pumpTarget = addPiece(this, kPumpTarget);
  parts_.pumpTarget->setScale(kPumpTargetScale * f);
  parts_.looseCap = addPiece(this, kLooseCap);
  parts_.looseCap->setVisible(false);
  // Plate, petrol and gauge are all at z 8 and are added in that order, so the petrol is drawn
  // over the plate and under the gauge.
  parts_.gaugePlate = addPiece(this, kGaugePlate);
  parts_.pour = AddParticles(this, "Puuring_Petrol_Particle.plist", ScreenPoint(kPourAt), kTruckGroupZ);
  if (parts_.pour) {
    parts_.pour->setScale(ScreenFactorX(), kPourScaleY * ScreenFactorY());
    // Stopped right away so nothing pours during the opening; Start_Stop_Partical restarts it
    // after the pump is tapped.
    StopParticles(parts_.pour);
  }
  parts_.gauge = addPiece(this, kGauge);
  engine::Sprite* handle = addPiece(this, kHandlePart);
  handle->setScale(-1.25f * ScreenFactorX(), 1.3f * ScreenFactorY());
  handle->setRotation(80);

  for (int row = 0; row < 2; ++row) {
    for (int digit = 0; digit < 3; ++digit) {
      engine::Label* label = engine::Label::createWithSystemFont(
          "0", kReadoutFont, kReadoutFontSize, {0, 0}, engine::TextHAlignment::Center, engine::TextVAlignment::Top);
      // A label that could not be made leaves its slot unset, and Update_Leter_Meter skips such
      // slots, so a missing font costs a digit and not the scene.
      if (!label) continue;
      label->setPosition(ScreenPoint(kReadoutsAt[row][digit]));
      label->setTextColor({0, 0, 0, 255});
      addChild(label, kReadoutZ);
      parts_.readouts[static_cast<std::size_t>(row)][static_cast<std::size_t>(digit)] = label;
    }
  }
}

// Nothing here waits for anything else: the drive, the wheels, the sounds, the hand and the tap
// target each run on their own clock from the start of the scene. They meet at 21 to 22 s because
// their delays add up to that.
void Ph3_PetrolFilling::StartOpening() {
  parts_.truckGroup->runAction(engine::Sequence::create(
      engine::DelayTime::create(0), engine::MoveTo::create(kTruckFirstDrive, ScreenPoint(kTruckFirstStop)),
      engine::DelayTime::create(kTruckPause), engine::MoveBy::create(kTruckLastDrive, ScreenPoint(kTruckLastRoll))));
  // The truck first drives left and then rolls right, so the wheels turn -360 degrees and then
  // +360. Delays and durations match those of the group, so the wheels stand still during the
  // pause.
  for (engine::Sprite* wheel : parts_.wheels) {
    wheel->runAction(engine::Sequence::create(
        engine::DelayTime::create(0), engine::RotateBy::create(kTruckFirstDrive, -360),
        engine::DelayTime::create(kTruckPause), engine::RotateBy::create(kTruckLastDrive, 360)));
  }
  runAction(engine::Sequence::create(SoundAction::create("fire truck come & stop.mp3", kArrivalSoundSeconds, 0),
                                     engine::DelayTime::create(kArrivalSoundSeconds),
                                     SoundAction::create("fire truck come & stop NEW.mp3", kStopSoundSeconds, 0)));
  runAction(engine::Sequence::create(engine::DelayTime::create(kFirstVoiceAt),
                                     SoundAction::create("TIME TO FILL FUEL IN THE VAN.mp3", kVoiceSeconds, 0),
                                     voiceAfter(kSecondVoiceWait, "OPEN THE FUEL TANK LID .mp3")));

  scheduleOnce(&Ph3_PetrolFilling::Set_Touch, kDoorHandAt);
  engine::Sprite* doorHand = parts_.hands[0];
  doorHand->runAction(engine::Sequence::create(engine::DelayTime::create(kDoorHandAt), engine::Show::create()));
  doorHand->runAction(showAndBlink(kDoorHandAt));
  // ScaleTo over 0 s switches the target on a second after the truck has stopped. Until then a tap
  // on the door finds no area to hit, whether or not touches are on.
  parts_.doorTarget->runAction(engine::Sequence::create(engine::DelayTime::create(kDoorTargetReadyAt),
                                                        engine::ScaleTo::create(0, kDoorTargetScale)));
  // Runs from the start although the hand is hidden; Check_Petroll_Filled then just has to show
  // it, already hopping.
  parts_.hands[3]->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::DelayTime::create(0), engine::JumpBy::create(kCapHandJumpSeconds, Vec2(0, 0), kCapHandJumpHeight, 1))));
}

void Ph3_PetrolFilling::BuildButtons() {
  const float f = ScreenFactorMean();
  // Both items must exist before a touch is handled, because onTouchesEnded calls show_button,
  // which uses them without a check.
  parts_.nextItem = engine::MenuItemImage::create("SettingNext.png", "SettingNext.png",
                                                  [this](engine::Ref* sender) { Mth_next(sender); });
  parts_.nextItem->setScale(f);
  engine::Menu* next = engine::Menu::create(parts_.nextItem);
  next->setPosition(ScreenPoint(kNextAt));
  addChild(next, kButtonsZ);

  parts_.previousItem = engine::MenuItemImage::create("SettingPrevious.png", "SettingPrevious.png",
                                                      [this](engine::Ref* sender) { Mth_previous(sender); });
  parts_.previousItem->setScale(f);
  engine::Menu* previous = engine::Menu::create(parts_.previousItem);
  previous->setPosition(ScreenPoint({kPreviousX, kButtonsY}) - Vec2(static_cast<float>(I5_Width), 0));
  addChild(previous, kButtonsZ);
}

// ---- touches ------------------------------------------------------------------------------------

bool Ph3_PetrolFilling::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  const Vec2 point = touchPoint();
  engine::Sprite* icon = parts_.settingsIcon;
  // The effect is started only when the icon has no running action, so quick taps do not stack one
  // scaling on another.
  if (icon->getBoundingBox().containsPoint(point) && icon->getNumberOfRunningActions() == 0) ScaleInOutEffect(icon);

  const bool onDoor = parts_.doorTarget->getBoundingBox().containsPoint(point);
  // A tap counts only for the current step. The door target serves two steps, opening and
  // shutting, and the step tells them apart.
  switch (state_.fillStep) {
    case kDoorShut:
      if (onDoor) OpenDoor();
      break;
    case kCapBackOn:
      if (onDoor) CloseDoor();
      break;
    case kDoorOpen: {
      const engine::Rect touchBox(point, {kCapTapBox, kCapTapBox});
      const engine::Rect capBox(kCapBoxAt, {kCapTapBox, kCapTapBox});
      // An opacity of 255 marks the cap as still on the tank. TakeCapOff lowers it to 254, which
      // looks the same on screen but fails this test.
      if (parts_.tankCap->getOpacity() == 255 && touchBox.intersectsRect(capBox)) TakeCapOff();
      break;
    }
    case kCapOff:
      if (parts_.pumpTarget->getBoundingBox().containsPoint(point)) StartPump();
      break;
    case kTankFull:
      if (!state_.capHeld && parts_.capPickUp->getBoundingBox().containsPoint(point)) PickCapUp();
      break;
    default:
      break;  // pouring, or finished
  }
  return true;
}

// The moved and ended handlers use this, while onTouchesBegan tests the unshifted point. A finger
// at x 300 is thus 300 when it picks the cap up and 340 when it carries it on the phones named
// here.
Vec2 Ph3_PetrolFilling::ShiftedTouchPoint() const {
  Vec2 point = touchPoint();
  if (isIphone5 || isIphone6) point.x += kTouchShiftX;
  return point;
}

void Ph3_PetrolFilling::onTouchesMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  const Vec2 point = ShiftedTouchPoint();
  parts_.fingerMarker->setPosition(point);
  engine::Sprite* cap = parts_.looseCap;
  // The visibility test matters after PutCapBack: the step stays kTankFull for another 0.2 s, and
  // the hidden cap is what keeps further moves from putting it back a second time.
  if (state_.fillStep != kTankFull || !cap->isVisible() || !state_.capHeld) return;
  hide_button();
  // Ends the pulse so it does not run on while the cap is being carried. The cap may keep a
  // slightly smaller scale until PulseLooseCap starts again.
  cap->stopAllActions();
  // Keeps the cap clear of the finger. On the phones the 40 shift and the -60 offset leave it 20
  // to the left and 100 above the finger at a screen factor of 1.
  const Vec2 carried = (isIphone5 || isIphone6) ? kCapCarried : Vec2(0, 50);
  cap->setPosition(point + ScreenPoint(carried));
  if (cap->getBoundingBox().intersectsRect(kTankBox)) PutCapBack();
}

// Undoes what a drag changed: the buttons hidden by onTouchesMoved return, and a cap still held is
// laid down, pulsing, with its hand shown and the tank's ring hidden. Tapping the cap without
// moving ends here as well, so it can be picked up again.
void Ph3_PetrolFilling::onTouchesEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  show_button();
  const Vec2 point = ShiftedTouchPoint();
  parts_.fingerMarker->setPosition(kParked);
  if (state_.fillStep == kTankFull && state_.capHeld) {  // let go short of the tank
    parts_.looseCap->setPosition(ScreenPoint(kCapLiesAt));
    PulseLooseCap();
    if (hints(2)) hints(2)->HideRoundHint();
    parts_.hands[3]->setVisible(true);
    state_.capHeld = false;
  }
  engine::logPrint(engine::LogPriority::Debug, "Ph3_PetrolFilling", "Vec2(POSX*%2.0f,POSY*%2.0f)", point.x, point.y);
}

// ---- the steps ----------------------------------------------------------------------------------

void Ph3_PetrolFilling::OpenDoor() {
  parts_.doorTarget->setScale(0);
  setTouchEnabled(false);
  schedule(&Ph3_PetrolFilling::Set_Touch, kSetTouchEvery);
  PlayEffect("lid open big.mp3");
  if (particles()) particles()->ResetParticle(false, ScreenPoint(kDoorOpenBurst), 0.1f);
  parts_.fuelDoor->runAction(
      engine::Sequence::create(engine::DelayTime::create(0), engine::MoveBy::create(kDoorSlideSeconds, kDoorSlide)));
  parts_.fuelDoor->setOpacity(254);
  parts_.hands[0]->setScale(0);
  if (hints(0)) hints(0)->RoundHint(ScreenPoint(kCapRing), 0.2f);
  scheduleOnce(&Ph3_PetrolFilling::tool_done_1, kDoorOpenSeconds);
}

// The change is delayed because the cap's tap box lies under the door target: without the wait,
// quick repeated taps on the door could take the cap off before the door has opened.
void Ph3_PetrolFilling::tool_done_1(float /*dt*/) { state_.fillStep = kDoorOpen; }

// Two caps trade places: the one on the truck is hidden and the loose one, a child of the scene at
// the same spot, appears and falls. This lets the cap be dragged on its own, while the truck's cap
// stays fixed to the truck.
void Ph3_PetrolFilling::TakeCapOff() {
  PlayEffect("lid open.mp3");
  runAction(voiceAfter(0.2f, "FILL THE FUEL .mp3"));
  parts_.tankCap->setVisible(false);
  parts_.looseCap->setVisible(true);
  parts_.looseCap->runAction(
      engine::Sequence::create(engine::DelayTime::create(0), engine::MoveBy::create(kCapFallSeconds, kCapFall)));
  parts_.tankCap->setOpacity(254);
  if (particles()) particles()->ResetParticle(false, ScreenPoint(kCapOffBurst), 0.1f);
  if (hints(0)) hints(0)->RoundHint(kParked, 0.2f);
  parts_.hands[1]->runAction(showAndBlink(0.4f));
  state_.fillStep = kCapOff;
}

// The step change to kPouring is what makes later taps do nothing, as onTouchesBegan has no case
// for it. From here the timers set in Start_Pouring carry the scene on, without further input,
// until the tank is full.
void Ph3_PetrolFilling::StartPump() {
  SceneTapSound();
  if (particles()) particles()->ResetParticle(false, ScreenPoint(kPumpBurst), 0.1f);
  setTouchEnabled(false);
  parts_.pipeUsed->setVisible(true);
  parts_.pipeOnPump->setVisible(false);
  parts_.hands[1]->setPosition(kParked);
  parts_.spareMarker->setScale(0);
  Start_Pouring();
  Pump_Animation();
  scheduleOnce(&Ph3_PetrolFilling::Set_Touch, kTouchBackAfterPump);
  state_.fillStep = kPouring;
}

// Only marks the cap as held and points to the tank; the cap moves with the next onTouchesMoved.
void Ph3_PetrolFilling::PickCapUp() {
  SceneTapSound();
  if (hints(2)) hints(2)->RoundHint(ScreenPoint(kTankRing), 0);
  state_.capHeld = true;
  parts_.hands[3]->setVisible(false);
}

// Reached from a move, so the finger is usually still down. Letting go within the next 0.2 s makes
// onTouchesEnded show the fallen cap's hand again, which is why that hand is scaled to 0 here and
// not just hidden.
void Ph3_PetrolFilling::PutCapBack() {
  PlayEffect("lid close.mp3");
  if (particles()) particles()->ResetParticle(false, ScreenPoint(kCapOnBurst), 0.2f);
  if (hints(2)) hints(2)->RoundHint(kParked, 0);
  parts_.hands[3]->setScale(0);
  parts_.looseCap->setVisible(false);
  parts_.tankCap->setVisible(true);
  parts_.hands[2]->runAction(showAndBlink(0.2f));
  parts_.fingerMarker->setScale(ScreenFactorMean());
  scheduleOnce(&Ph3_PetrolFilling::Set_Tool_Done, 0.2f);
}

// Moves the door target to where the opened door stands while its scale is still 0, then switches
// it on after 0.1 s. The step changes here, so the door can be shut only once the cap is back.
void Ph3_PetrolFilling::Set_Tool_Done(float /*dt*/) {
  state_.fillStep = kCapBackOn;
  parts_.doorTarget->runAction(engine::Sequence::create(engine::DelayTime::create(kDoorTargetShutDelay),
                                                        engine::ScaleTo::create(0, kDoorTargetScale)));
  parts_.doorTarget->setPosition(ScreenPoint(kDoorTargetShutAt));
}

// Slides the door back by exactly the distance it was opened, in 0.2 s, well before Move_Truck
// starts the drive a second later. kFinished has no case in onTouchesBegan, so the still active
// door target no longer reacts.
void Ph3_PetrolFilling::CloseDoor() {
  PlayEffect("lid close big.mp3");
  parts_.fuelDoor->runAction(
      engine::Sequence::create(engine::DelayTime::create(0), engine::MoveBy::create(kDoorSlideSeconds, -kDoorSlide)));
  parts_.fingerMarker->setOpacity(254);
  parts_.fingerMarker->setScale(0);
  parts_.hands[2]->setScale(0);
  if (particles()) particles()->ResetParticle(false, ScreenPoint(kDoorShutBurst), 0.2f);
  scheduleOnce(&Ph3_PetrolFilling::Move_Truck, kTruckLeaveAfter);
  correctAppreciationVocal();
  state_.fillStep = kFinished;
}

void Ph3_PetrolFilling::Set_Touch(float /*dt*/) { setTouchEnabled(true); }

// One pulse lasts 0.6 s and shrinks the cap to 95 percent before restoring it. Stopping the cap's
// actions first also ends a fall, but by the time the tank is full the half-second fall is long
// over.
void Ph3_PetrolFilling::PulseLooseCap() {
  const float f = ScreenFactorMean();
  parts_.looseCap->stopAllActions();  // one pulse at a time
  parts_.looseCap->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::DelayTime::create(kCapPulseWait), engine::ScaleTo::create(kCapPulseSeconds, kCapPulseLow * f),
      engine::ScaleTo::create(kCapPulseSeconds, f))));
}

// ---- the pouring --------------------------------------------------------------------------------

void Ph3_PetrolFilling::Start_Pouring() {
  parts_.gaugePlate->runAction(
      engine::Sequence::create(engine::DelayTime::create(kGaugeInDelay),
                               engine::MoveTo::create(kGaugeSlideSeconds, ScreenPoint(kGaugePlateIn))));
  parts_.gauge->runAction(engine::Sequence::create(engine::DelayTime::create(kGaugeInDelay),
                                                   engine::MoveTo::create(kGaugeSlideSeconds, ScreenPoint(kGaugeIn))));
  scheduleOnce(&Ph3_PetrolFilling::Start_Fill_Animation, kFillAnimationAt);
  scheduleOnce(&Ph3_PetrolFilling::Start_Stop_Partical, kPourStartAt);
  scheduleOnce(&Ph3_PetrolFilling::Stop_Partical, kPourStopAt);
  scheduleOnce(&Ph3_PetrolFilling::Check_Petroll_Filled, kFullAt);
  schedule(&Ph3_PetrolFilling::Update_Leter_Meter, kMeterEvery);
  parts_.hands[1]->setScale(0);
  if (hints(1)) hints(1)->RoundHint(kParked, 0.2f);
}

void Ph3_PetrolFilling::Pump_Animation() {
  engine::Animation* frames =
      engine::Animation::createWithFormat("Pipe_Animation%d.png", 1, kPipeFrames, kFrameSeconds);
  parts_.pipeUsed->runAction(engine::Repeat::create(engine::Animate::create(frames), engine::Repeat::kForever));
}

void Ph3_PetrolFilling::Start_Fill_Animation(float /*dt*/) {
  // The sound loops, so its id is kept for Check_Petroll_Filled to stop it. This callback must
  // therefore run before that one.
  state_.fuelSoundId = engine::AudioPlayer::instance().playEffect("fuel.mp3", true);
  engine::Animation* frames = engine::Animation::createWithFormat("Water (%d).png", 1, kGaugeFrames, kFrameSeconds);
  parts_.gauge->runAction(engine::Animate::create(frames));
}

void Ph3_PetrolFilling::Start_Stop_Partical(float /*dt*/) { RestartParticles(parts_.pour); }

void Ph3_PetrolFilling::Stop_Partical(float /*dt*/) { StopParticles(parts_.pour); }

void Ph3_PetrolFilling::Update_Leter_Meter(float /*dt*/) {
  // A decimal counter: after n ticks the three digits read n.
  ++state_.unitCount;
  // Units are carried before tens, because one tick can roll over both: 099 becomes 0, 9, 10, then
  // 0, 10, 0 and finally 1, 0, 0. After 999 the count starts again at 000. Both rows show the same
  // number.
  if (state_.unitCount == 10) {
    state_.unitCount = 0;
    ++state_.tenCount;
  }
  if (state_.tenCount == 10) {
    state_.tenCount = 0;
    state_.hundredCount = (state_.hundredCount + 1) % 10;
  }
  const int digits[3] = {state_.hundredCount, state_.tenCount, state_.unitCount};
  for (auto& row : parts_.readouts)
    for (std::size_t d = 0; d < row.size(); ++d)
      if (row[d]) row[d]->setString(std::to_string(digits[d]));
  engine::logPrint(engine::LogPriority::Debug, "Ph3_PetrolFilling", "Counter Val::%d", 0);
}

// Ends the pouring and hands over to the player: the looping sound and the meter stop, the hose
// returns to the pump, the gauge slides out and the fallen cap starts to pulse. From kTankFull on,
// the cap can be picked up.
void Ph3_PetrolFilling::Check_Petroll_Filled(float /*dt*/) {
  engine::AudioPlayer::instance().stopEffect(state_.fuelSoundId);
  parts_.pipeUsed->setPosition(kParked);
  parts_.pipeUsed->setVisible(false);
  parts_.pipeOnPump->setVisible(true);
  correctAppreciationVocal();
  runAction(voiceAfter(kFullVoiceWait, "THE TANK IS FULL NOW .mp3"));
  for (engine::Sprite* gauge : {parts_.gaugePlate, parts_.gauge}) {
    gauge->runAction(engine::Sequence::create(engine::DelayTime::create(kGaugeOutDelay),
                                              engine::MoveTo::create(kGaugeSlideSeconds, ScreenPoint(kGaugeOut))));
  }
  if (particles()) particles()->ResetParticle(false, ScreenPoint(kTankFullBurst), 0.2f);
  PulseLooseCap();
  parts_.hands[3]->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f), engine::Show::create()));
  unschedule(&Ph3_PetrolFilling::Update_Leter_Meter);
  state_.fillStep = kTankFull;
}

void Ph3_PetrolFilling::correctAppreciationVocal() {
  setTouchEnabled(false);
  scheduleOnce(&Ph3_PetrolFilling::Set_Touch, kPraiseTouchBack);
  auto& audio = engine::AudioPlayer::instance();
  audio.stopEffect(state_.praiseId);
  // With three entries, a random 5 gives index 2, which is silence, and 6 gives index 0. On
  // silence praiseId keeps its old value, so the next call stops a sound that was already stopped
  // here.
  const char* voice = kPraiseVoices[engine::random32() % std::size(kPraiseVoices)];
  if (voice) state_.praiseId = audio.playEffect(voice);
}

// ---- leaving ------------------------------------------------------------------------------------

void Ph3_PetrolFilling::Move_Truck(float /*dt*/) {
  show_button();
  engine::AudioPlayer::instance().stopEffect(state_.idleSoundId);
  runAction(voiceAfter(kGoVoiceWait, "TIME TO GO .mp3"));
  engine::AudioPlayer::instance().playEffect("fire truck go.mp3", true);  // never stopped by the scene
  parts_.truckGroup->runAction(
      engine::Sequence::create(engine::DelayTime::create(0), engine::MoveBy::create(kTruckLeaveSeconds, kTruckLeave)));
  for (engine::Sprite* wheel : parts_.wheels)
    wheel->runAction(
        engine::Repeat::create(engine::RotateBy::create(kWheelTurnSeconds, -360), engine::Repeat::kForever));
  if (particles()) particles()->ResetParticle(true, ScreenPoint(kPhaseBurstAt), kPhaseBurstDelay);
  scheduleOnce(&Ph3_PetrolFilling::call_Achivement_Screen, kAwardAt);
  scheduleOnce(&Ph3_PetrolFilling::Remove_Achivement_Screen, kAwardParkedAt);
  scheduleOnce(&Ph3_PetrolFilling::show_setting_panel, kNextPulseAt);
}

void Ph3_PetrolFilling::call_Achivement_Screen(float /*dt*/) {
  // Keeps the buttons out of the award's way; show_setting_panel brings them back once it is gone.
  hide_button();
  missionEnd_.CallWithoutPanel(*this, kAward);
}

void Ph3_PetrolFilling::Remove_Achivement_Screen(float /*dt*/) { missionEnd_.Remove(); }

// Shows the two buttons, not the settings panel, and makes the next button grow and shrink every
// 0.3 s to invite a tap.
void Ph3_PetrolFilling::show_setting_panel(float /*dt*/) {
  show_button();
  const float f = ScreenFactorMean();
  parts_.nextItem->runAction(engine::RepeatForever::create(
      engine::Sequence::create(engine::ScaleTo::create(kFinalePulseSeconds, f),
                               engine::ScaleTo::create(kFinalePulseSeconds, kFinalePulseHigh * f))));
}

void Ph3_PetrolFilling::hide_button() {
  parts_.nextItem->setVisible(false);
  parts_.previousItem->setVisible(false);
}

void Ph3_PetrolFilling::show_button() {
  parts_.nextItem->setVisible(true);
  parts_.previousItem->setVisible(true);
}

// ---- the buttons --------------------------------------------------------------------------------

void Ph3_PetrolFilling::Mth_next(engine::Ref* /*sender*/) {
  // Nothing follows it: the scene stays, and so does input (a switch-off here would never end).
  engine::AudioPlayer::instance().stopAllEffects();
  // Ends the scene's own actions, among them voice lines still waiting to play, which would
  // otherwise sound after the effects were silenced. Scheduled callbacks and the actions of child
  // nodes go on.
  stopAllActions();
  TapSound();
  // There is no check for running actions as in Mth_previous: once show_setting_panel has started
  // the endless pulse, such a check would refuse every tap.
  parts_.nextItem->runAction(flip());
  engine::TextureCache::instance().removeAllTextures();
}

void Ph3_PetrolFilling::Mth_previous(engine::Ref* /*sender*/) {
  // Works because the flip is the one action this button is given here; a permanent animation on
  // it would block the button for good.
  if (parts_.previousItem->getNumberOfRunningActions() > 0) return;  // still flipping
  engine::AudioPlayer::instance().stopAllEffects();
  stopAllActions();
  TapSound();
  parts_.previousItem->runAction(flip());
}
