#include "jobs/fire_workshop/ph8_truckView.h"

#include <cmath>
#include <functional>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/Animation.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/VoiceOver.h"

using engine::Vec2;

namespace {

// Touches are taken from the start; the back key does nothing.
constexpr PanelFrame kFrame = {.code = PanelCode::kTruck,
                               .screenView = "Ostrebind : Truck View",
                               .overlays = {{{Overlay::kParticles, 1000}, {Overlay::kPanel, 10000}}}};

constexpr int kFireman = 2;  // the number in the fireman skeletons' names
constexpr Vec2 kParked = {100000, 100000};

// ---- the stage --------------------------------------------------------------------------------

// Four tiles side by side: the ride scrolls from the first to the last, where the garage stands.
constexpr const char* kTileImage = "8_BG.jpg";
constexpr float kTileStep = 768;
constexpr Vec2 kFirstTile = {384, 512};
constexpr float kTallTileScaleY = 1.26f;
// Decorations, in each tile's own space: {tile, piece}.
struct TilePiece {
  int tile;
  ScenePiece piece;
  bool turns;  // a windmill: one turn every 5 s, for good
};
constexpr TilePiece kDecorations[] = {
    {0, {"8_Tree.png", {531, 813}, 1}, false},  {0, {"8_Tower.png", {94, 791}, 0}, false},
    {0, {"8_wind.png", {96, 845}, 0}, true},    {1, {"8_Tree.png", {531, 813}, 1}, false},
    {2, {"8_Tower.png", {116, 654}, 0}, false}, {2, {"8_wind.png", {115, 709}, 0}, true},
};
constexpr ScenePiece kGarage = {"8_Garage.png", {609, 624}, 1};
constexpr int kGarageTile = 2;
constexpr float kWindmillTurn = 5;

// ---- the crane truck (its children in its own space, in their order) -----------------------------

constexpr ScenePiece kCraneTruck = {"8_Truck.png", {512, 680}, 1};
constexpr ScenePiece kCraneShadow = {"9_Shadow.png", {300, 10}, -1};
constexpr float kCraneShadowScale = 0.8f;
constexpr ScenePiece kBell2 = {"8_Bell2.png", {329, 207}, 0};
constexpr ScenePiece kBell1 = {"8_Bell1.png", {331, 247}, 0};
constexpr float kBellSwing = 5, kBellSwingSeconds = 0.5f;
constexpr Vec2 kCraneTyreAt[ph8_truckView::kCraneTyres] = {{92, 21}, {529, 27}, {253, 21}};
constexpr const char* kCraneTyreImage = "8_Tyre.png";
constexpr ScenePiece kSmallPipe = {"8_PipeSmall2.png", {-24, 230}, 0};
constexpr ScenePiece kCranePipe = {"8_Pipe1.png", {10, 168}, 0};
struct ArmPart {
  ScenePiece piece;
  Vec2 anchor;
  float rotation;
};
// Built in this order: cranePart3, cranePart4, cranePart2.
constexpr ArmPart kCranePart3 = {{"8_CranePart3.png", {-80, 385}, 0}, {1, 0.5f}, -10};
constexpr ArmPart kCranePart4 = {{"8_CranePart4.png", {-120, 422}, 0}, {1, 0.5f}, -48};
constexpr ArmPart kCranePart2 = {{"8_CranePart2.png", {-10, 300}, 0}, {0.5f, 0.25f}, -45};
constexpr ScenePiece kCranePart1 = {"8_CranePart1.png", {-8, 110}, 0};
constexpr ArmPart kCraneHookPiece = {{"8_AAnkdo.png", {-177, 355}, 0}, {0.4f, 0.75f}, 0};

// ---- the fire truck (its children in its own space, in their order) ------------------------------

constexpr ScenePiece kFireTruck = {"8_Back_Part2.png", {300, 515}, 2};
constexpr float kFireTruckScale = 0.8f;
constexpr ScenePiece kTruckLock = {"8_Front_Lock2.png", {671, 69}, 0};
constexpr ScenePiece kTruckShadow = {"8_Sedow.png", {342, 117}, 0};
constexpr const char* kFarTyreImage = "8_Tyre_Puncher_Animation_4.png";
constexpr Vec2 kFarTyreAt[2] = {{135, 60}, {511, 51}};
constexpr int kFarTyreZ = kFireTruck.z - 3;
constexpr const char* kFlatTyreImage = "8_Tyre_Puncher_Animation_1.png";
constexpr const char* kPumpedTyreImage = "8_Tyre_Puncher_Animation_%d.png";
constexpr Vec2 kTyreLeftAt = {82, 5}, kTyreRightAt = {476, 2};
constexpr const char* kExhaust = "Car_smoke.plist";
constexpr Vec2 kExhaustAt = {55, 218};
constexpr ScenePiece kTruckFront = {"8_Front_Part2.png", {346, 177}, 0};
constexpr const char* kSlotImage = "8_Bamboo_Front.png";
constexpr Vec2 kSlotAt[ph8_truckView::kPipes] = {{320, 167}, {440, 167}, {561, 167}, {380, 271}, {501, 271}};
constexpr ScenePiece kTieRope = {"8_Rope_Animation_1.png", {638, 117}, 2};
constexpr Vec2 kTieRopeAnchor = {0.65f, 0.45f};
constexpr float kTieRopeScale = 1.02f;
constexpr const char* kTieRopeFrames = "8_Rope_Animation_%d.png";
constexpr float kTieFrameSeconds = 0.2f;

// ---- the pump, the pipes, the ring, the hand, the rope and hook ----------------------------------

constexpr ScenePiece kPump = {"8_Pump_Front_Part.png", {450, 1500}, 0};  // above the stage
constexpr ScenePiece kPumpHandle = {"8_Pumping_handle.png", {70, 128}, -1};
constexpr ScenePiece kPumpBack = {"8_Pump_Back_PArt.png", {65, 51}, -2};
constexpr Vec2 kPumpRest = {343, 642};
constexpr int kCarriedZ = 10;
constexpr const char* kLoosePipeImage = "8_Bamboo_Side.png";
constexpr Vec2 kLoosePipeAt[ph8_truckView::kPipes] = {{596, 161}, {387, 226}, {333, 202}, {388, 159}, {131, 174}};
constexpr ScenePiece kRing = {"Common_Indication_Round.png", {402, 375}, 100};
constexpr ScenePiece kHand = {"Common_Indication_Hand.png", {380, 559}, 100};
constexpr float kHandScale = 0.5f, kHandRotation = 45;
constexpr ScenePiece kDragRope = {"8_Rope.png", {529, 586}, 0};
constexpr ScenePiece kDragHook = {"8_AAnkdo.png", {529, 575}, 0};

// ---- the firemen ---------------------------------------------------------------------------------

struct FiremanLook {
  const char* view;  // "Character_%d_Side"
  const char* walk;
  Vec2 at;
  Vec2 scale;  // times the mean screen factor, but for the side view
  float shadowScale;
};
constexpr FiremanLook kSideLook = {"Character_%d_Side", "Walk_Step_2(Eb)", {1400, 384}, {-0.25f, 0.25f}, 2.0f};
constexpr FiremanLook kFrontLook = {"Character_%d_Front", "Walk_Step_2", {512, 384}, {0.25f, 0.25f}, 1.2f};
constexpr FiremanLook kBackLook = {"Character_%d_Back", "Walk", {700, 384}, {0.25f, 0.25f}, 1.2f};
constexpr const char* kShadowImage = "char_shadow.png";
constexpr Vec2 kShadowAt = {0, 10};
constexpr std::uint8_t kShadowOpacity = 200;
constexpr const char* kIdle = "Idle_Eb";
constexpr const char* kHappyMoves[] = {"Down_Happy", "Left_Happy", "Right_Happy", "Up_Happy"};
constexpr const char* kClapping = "Clapping";
constexpr const char* kClapSound = "clap.mp3";
constexpr float kHappyEvery = 2, kHappyLasts = 4, kClapLasts = 2;

// ---- the parked buttons --------------------------------------------------------------------------

constexpr int kParkedMenuZ = 5002;

// ---- the opening (seconds after the start) -------------------------------------------------------

constexpr Vec2 kCraneFirstStop = {1600, 680};
constexpr Vec2 kCraneFirstLeg = {1088, 0};  // from (512, 680), over 4 s
constexpr float kCraneFirstLegSeconds = 4;
constexpr float kCraneJumpAt = 3;
constexpr Vec2 kCraneJumpTo = {1500, 500};
constexpr Vec2 kCraneRest = {1050, 500};
constexpr float kCraneSecondLegSeconds = 4;
constexpr float kCraneSettleAt = 9, kCraneSettleSeconds = 2;
constexpr float kJoltAt = 8.8f;
constexpr float kFiremanWalkAt = 11, kFiremanWalkSeconds = 5;
constexpr Vec2 kFiremanAtTruck = {586, 384};
constexpr float kFiremanTurnAt = 16, kFiremanStepSeconds = 4;
constexpr Vec2 kFiremanAtWork = {706, 241};
constexpr int kFiremanFrontZ = 4;
constexpr float kHookSwingAt = 16, kHookSwing = 15, kHookSwingSeconds = 0.5f;
constexpr float kPumpDropAt = 20, kPumpDropSeconds = 0.5f;
constexpr float kPumpPulseAt = 21;
constexpr float kFirstIdleAt = 20, kSecondIdleAt = 28;
constexpr float kTyreVoiceAt = 28;
constexpr VoiceLine kTyreVoice = {"FILL SOME AIR IN THE TIRES .mp3", 2};
constexpr float kHandBlinkAt = 28.5f, kHandBlinkSeconds = 0.5f;
constexpr VoiceLine kEngineIdle = {"fire truck idle.mp3", 9};

// ---- the steps -----------------------------------------------------------------------------------

constexpr const char* kPraiseVoices[8] = {"BRAVO .mp3",          "GOOD JOB .mp3", "LOVELY .mp3",
                                          "THAT'S PERFECT .mp3", "TOO GOOD .mp3", "WELL DONE .mp3",
                                          "THAT'S PERFECT .mp3", "Wow.mp3"};
constexpr float kPraiseBusy = 3;

// The ring's pulse, as a multiple of the mean screen factor.
constexpr float kRingLow = 0.5f, kRingHigh = 0.6f, kRingPulseHalf = 0.1f;
constexpr float kPumpPulseLow = 0.9f;

// Tyres: the valves, where the pump stands on each, and its handle's stroke point.
struct TyreStation {
  Vec2 valve;
  Vec2 pumpAt;
  Vec2 handle;
};
constexpr TyreStation kFirstTyre = {{402, 375}, {450, 331}, {490, 455}};
constexpr TyreStation kSecondTyre = {{89, 375}, {136, 331}, {177, 451}};
constexpr int kSecondTyreBase = 10;
constexpr int kTyresDone = 15;
constexpr Vec2 kHandleStroke = {0, -50};
constexpr float kStrokeDown = 0.3f, kStrokeHold = 0.1f, kStrokeUp = 0.2f;
constexpr float kRingBackAfterStroke = 1;
constexpr const char* kAirSound = "air fill in tyre.mp3";
constexpr float kPumpBackAfterFirstTyre = 1, kFastPulseHalf = 0.2f, kSlowPulseHalf = 0.5f;
// Tyres done: the pump leaves, input rests, the pipes hop one by one and the drop zone opens.
constexpr float kPipeVoiceAt = 2;
constexpr VoiceLine kPipeVoice = {"NEED TO ARRANGE THE PIPES ON THE TRUCK .mp3", 4};
constexpr float kPumpLeavesAt = 0.5f, kPumpLeaveSeconds = 0.5f, kPumpGoneAt = 1;
constexpr Vec2 kPumpGone = {-450, 500};
constexpr float kInputRest = 3;
constexpr Vec2 kPipeHop = {0, 50};
constexpr float kPipeHopUp = 0.3f, kPipeHopDown = 0.15f;
constexpr float kPipeHandAt = 3;
constexpr float kHandLeftOfPipe = 41;
constexpr Vec2 kDropZoneAt = {448, 502};
constexpr float kDropZoneScale = 2.5f, kDropZoneOpensAt = 3;
constexpr float kClapAndPraise = 0.5f;

// Pipes.
constexpr float kHandAboveSlot = 400;
constexpr float kLandBurstBelowHand = 100;
constexpr const char* kPipeLandSound = "metal bamboo put on truck.mp3";
constexpr Vec2 kSlotHop = {0, 20};
constexpr std::uint8_t kSlotEmpty = 0, kSlotLoaded = 255;
constexpr float kTiePulseAt = 1.5f, kTiePulseLow = 0.9f, kTiePulseHalf = 0.2f;
constexpr float kTieVoiceAt = 1;
constexpr VoiceLine kTieVoice = {"TIE THEM PROPERLY .mp3", 2};
constexpr Vec2 kTieHandAt = {640, 330};
constexpr float kTieHandShowsAt = 1.5f, kHandBackAfterDrop = 0.1f;

// Tie and crane.
constexpr float kTiePraiseAt = 1;
constexpr Vec2 kFirstCraneTarget = {736, 565};
constexpr float kFirstCraneTargetAt = 6.5f;
constexpr float kFiremanLeavesAt = 1.5f, kFiremanLeaveSeconds = 3;
constexpr Vec2 kFiremanAside = {200, 241};
constexpr const char* kCraneSound = "crane part down drag.mp3";
constexpr Vec2 kSecondCraneTarget = {667, 631};
constexpr float kSecondCraneTargetAt = 1.5f;
constexpr Vec2 kArmDown = {0, -60};
constexpr float kArmDownSeconds = 0.5f;
constexpr float kArmBendAt = 0.3f, kArmBendSeconds = 0.3f, kArmBend = -10;
constexpr Vec2 kArmPartsBend = {-10, -10}, kHookBend = {-2, -20};
constexpr float kRopeTakesOverAt = 1;
constexpr int kRopeZ = 2;
constexpr Vec2 kDragHintFrom = {561, 556}, kDragHintTo = {572, 390};
constexpr float kDragHintSeconds = 0.7f;

// Hook.
constexpr const char* kRopeDragSound = "rope drag.mp3";
constexpr Vec2 kClampPoint = {575, 431};
constexpr float kClampRingScale = 0.1f;
constexpr int kDraggedZ = 100;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr Vec2 kHookHangs = {529, 570};
constexpr float kHookRestSwing = 10;
constexpr const char* kClampSound = "fire truck clamp pick.mp3";
constexpr Vec2 kClampedHook = {565, 468};
constexpr float kClampedRopeScaleY = 0.7f, kClampedRopeRotation = -19;
constexpr float kTruckLifted = -3;

// The ride, counted from the clamp.
constexpr Vec2 kSideWalk1 = {626, 261}, kSideWalk2 = {626, 384}, kSideLeaves = {1500, 384};
constexpr float kWalk1Seconds = 2, kWalk2Seconds = 3, kWalk3Seconds = 3;
constexpr float kRideVoicesAt = 14;
constexpr VoiceLine kGarageVoice = {"TIME TO TAKE THE TRUCK TO THE GARRAGE .mp3", 3};
constexpr VoiceLine kTruckGo = {"fire truck go.mp3", 7};
constexpr float kReachedAt = 25;
constexpr VoiceLine kReachedVoice = {"WE REACH THE GARRAGE .mp3", 3.5f};
constexpr float kRideAt = 8, kFireTruckRideAt = 8.05f, kRideSeconds = 20;
constexpr Vec2 kRide = {1920, 0};
constexpr float kRideTyreTurn = 180, kFireTyreTurn = 270, kRideTyreSeconds = 1;
constexpr unsigned kRideTyreTurns = 20;
constexpr Vec2 kRideHandFromRing = {10, 50};
constexpr float kHandBobAt = 4.5f, kHandBob = 50, kHandBobHalf = 0.5f;
constexpr float kHandRideAt = 10, kHandShowsAt = 28.1f;

// Finale, counted from the final tap.
constexpr Vec2 kFinaleToolBurst = {2480, 768};
constexpr float kFinaleToolBurstDelay = 0.1f;
constexpr VoiceLine kFinaleGo = {"fire truck go.mp3", 3};
constexpr Vec2 kHandGone = {100000, 5500000};
constexpr float kHookLetGo = -50, kHookLetGoSeconds = 0.1f, kHookGoneAt = 1;
constexpr Vec2 kHookGone = {713, 553};
constexpr float kRopeGoneAt = 1.1f;
constexpr float kCraneLeavesAt = 2, kCraneLeaveSeconds = 1.5f;
constexpr Vec2 kCraneLeaves = {500, 0};
constexpr float kLeaveTyreTurn = 360, kLeaveTyreSeconds = 0.15f;
constexpr unsigned kLeaveTyreTurns = 10;
constexpr float kPhaseBurstAt = 2, kPhaseBurstDelay = 0.1f;
constexpr Vec2 kPhaseBurst = {2304, 512};
constexpr float kLetGoSoundAt = 0.1f;
constexpr VoiceLine kLetGoSound = {"fire truck clamp pick.mp3", 0.5f};
constexpr float kJobDoneAt = 3;
constexpr VoiceLine kJobDone = {"WOW JOB DONE .mp3", 3};
constexpr float kAwardAt = 3.5f, kAwardParkedAt = 8.5f;
constexpr float kAwardX = 2050, kAwardInset = -130;
constexpr float kWobble = 0.95f, kWobbleStep = 0.15f;

// ---- small action builders -----------------------------------------------------------------------

engine::FiniteTimeAction* Delay(float seconds) { return engine::DelayTime::create(seconds); }
engine::FiniteTimeAction* Call(std::function<void()> fn) { return engine::CallFunc::create(std::move(fn)); }

// `fn` once, `seconds` from now, as an action of the node (it stops with the node's actions).
void After(engine::Node* node, float seconds, std::function<void()> fn) {
  if (node) node->runAction(engine::Sequence::create(Delay(seconds), Call(std::move(fn))));
}
// The node runs the interval action `seconds` from now.
void RunAfter(engine::Node* node, float seconds, engine::ActionInterval* action) {
  if (node) node->runAction(engine::Sequence::create(Delay(seconds), action));
}
// A two-step endless swing or bob: `first`, then `second`.
engine::Action* Forever(engine::FiniteTimeAction* first, engine::FiniteTimeAction* second) {
  return engine::RepeatForever::create(engine::Sequence::create(first, second));
}
engine::Action* PulseBetween(float low, float high, float half) {
  return Forever(engine::ScaleTo::create(half, low), engine::ScaleTo::create(half, high));
}
// A voice line on the layer, `seconds` from now.
void SayAfter(engine::Node* layer, float seconds, const VoiceLine& line, unsigned times = 1) {
  engine::ActionInterval* sound = SoundAction::create(line.file, line.seconds, 0);
  if (times > 1) sound = engine::Repeat::create(sound, times);
  if (seconds <= 0) {
    layer->runAction(sound);
    return;
  }
  RunAfter(layer, seconds, sound);
}

engine::SkeletonNode* Fireman(const FiremanLook& look) {
  const std::string name = getFormatedString(look.view, which_fireman);
  engine::SkeletonNode* man = engine::SkeletonNode::createWithFile(name + ".json", name + ".atlas", 1);
  if (!man) return nullptr;
  man->setTimeScale(1);
  man->setAnimation(0, look.walk, true);
  engine::Sprite* shadow = createSpriteOrEmpty(man, kShadowImage, kShadowAt, -1);
  shadow->setOpacity(kShadowOpacity);
  shadow->setScale(look.shadowScale);
  return man;
}

}  // namespace

ph8_truckView::ph8_truckView() : praise_(this, kPraiseVoices, kPraiseBusy, "voiceCut") {}

// ---- creation ----------------------------------------------------------------------------------

bool ph8_truckView::init() {
  which_fireman = kFireman;
  if (!InitFrame(kFrame)) return false;
  engine::TextureCache::instance().removeAllTextures();
  unscheduleAllCallbacks();
  pickedPipe_ = kNoPipe;
  placedPipes_ = 0;

  BuildStage();
  BuildCraneTruck();
  BuildFireTruck();
  BuildPumpAndPipes();
  BuildFiremen();
  BuildParkedButtons();
  StartOpening();
  scheduleOnce(&ph8_truckView::jsonIdelAnim, kSecondIdleAt);
  FinishFrame();
  return true;
}

void ph8_truckView::BuildStage() {
  for (int i = 0; i < kTiles; ++i) {
    engine::Sprite* tile = createSpriteOrEmpty(
        this, kTileImage, ScreenPoint({kFirstTile.x + kTileStep * static_cast<float>(i), kFirstTile.y}));
    if (isIphone5) tile->setScaleY(kTallTileScaleY * ScreenFactorY());
    bgTiles_[static_cast<std::size_t>(i)] = tile;
  }
  for (const TilePiece& d : kDecorations) {
    engine::Sprite* piece = AddPiece(bgTiles_[static_cast<std::size_t>(d.tile)], d.piece);
    if (d.turns) piece->runAction(engine::RepeatForever::create(engine::RotateBy::create(kWindmillTurn, 360)));
  }
  garage_ = AddPiece(bgTiles_[kGarageTile], kGarage);
  if (isIphone5) garage_->setScaleY(kTallTileScaleY);
}

void ph8_truckView::BuildCraneTruck() {
  const float m = ScreenFactorMean();
  craneTruck_ = createSpriteOrEmpty(this, kCraneTruck.image, ScreenPoint(kCraneTruck.position), kCraneTruck.z);
  craneTruck_->setScale(m);
  AddPiece(craneTruck_, kCraneShadow)->setScale(kCraneShadowScale);
  AddPiece(craneTruck_, kBell2);
  engine::Sprite* bell = AddPiece(craneTruck_, kBell1);
  bell->setAnchorPoint({0.5f, 1});
  bell->runAction(Forever(engine::RotateTo::create(kBellSwingSeconds, -kBellSwing),
                          engine::RotateTo::create(kBellSwingSeconds, kBellSwing)));
  for (int i = 0; i < kCraneTyres; ++i)
    craneTyres_[static_cast<std::size_t>(i)] = AddPiece(craneTruck_, {kCraneTyreImage, kCraneTyreAt[i], 0});
  AddPiece(craneTruck_, kSmallPipe);
  AddPiece(craneTruck_, kCranePipe);
  auto arm = [this](const ArmPart& part) {
    engine::Sprite* sprite = AddPiece(craneTruck_, part.piece);
    sprite->setAnchorPoint(part.anchor);
    sprite->setRotation(part.rotation);
    return sprite;
  };
  craneParts_[1] = arm(kCranePart3);
  craneParts_[2] = arm(kCranePart4);
  craneParts_[0] = arm(kCranePart2);
  AddPiece(craneTruck_, kCranePart1);
  craneHook_ = arm(kCraneHookPiece);
}

void ph8_truckView::BuildFireTruck() {
  fireTruck_ = createSpriteOrEmpty(this, kFireTruck.image, ScreenPoint(kFireTruck.position), kFireTruck.z);
  fireTruck_->setScale(kFireTruckScale * ScreenFactorMean());
  AddPiece(fireTruck_, kTruckLock);
  AddPiece(fireTruck_, kTruckShadow);
  for (std::size_t i = 0; i < farTyres_.size(); ++i)
    farTyres_[i] = AddPiece(fireTruck_, {kFarTyreImage, kFarTyreAt[i], kFarTyreZ});
  tyreLeft_ = AddPiece(fireTruck_, {kFlatTyreImage, kTyreLeftAt, 0});
  tyreRight_ = AddPiece(fireTruck_, {kFlatTyreImage, kTyreRightAt, 0});
  AddParticles(fireTruck_, kExhaust, kExhaustAt, 0);
  AddPiece(fireTruck_, kTruckFront);
  for (int i = 0; i < kPipes; ++i) {
    engine::Sprite* slot = AddPiece(fireTruck_, {kSlotImage, kSlotAt[i], 0});
    slot->setOpacity(kSlotEmpty);
    pipeSlots_[static_cast<std::size_t>(i)] = slot;
  }
  tieRope_ = AddPiece(fireTruck_, kTieRope);
  tieRope_->setAnchorPoint(kTieRopeAnchor);
  tieRope_->setScale(kTieRopeScale);
}

void ph8_truckView::BuildPumpAndPipes() {
  const float m = ScreenFactorMean();
  pump_ = createSpriteOrEmpty(this, kPump.image, ScreenPoint(kPump.position), kPump.z);
  pump_->setScale(m);
  pumpHandle_ = AddPiece(pump_, kPumpHandle);
  pumpHandle_->setAnchorPoint({0.5f, 0});
  AddPiece(pump_, kPumpBack);
  for (int i = 0; i < kPipes; ++i) {
    engine::Sprite* pipe = createSpriteOrEmpty(this, kLoosePipeImage, ScreenPoint(kLoosePipeAt[i]), i);
    pipe->setScale(m);
    loosePipes_[static_cast<std::size_t>(i)] = pipe;
  }
  targetRing_ = createSpriteOrEmpty(this, kRing.image, ScreenPoint(kRing.position), kRing.z);
  targetRing_->setScale(0);
  hintHand_ = createSpriteOrEmpty(this, kHand.image, ScreenPoint(kHand.position), kHand.z);
  hintHand_->setScale(kHandScale * m);
  hintHand_->setRotation(kHandRotation);
  hintHand_->setOpacity(0);
  hintHand_->setVisible(false);
  dragRope_ = createSpriteOrEmpty(this, kDragRope.image, ScreenPoint(kDragRope.position), kDragRope.z);
  dragRope_->setAnchorPoint({0.5f, 1});
  dragRope_->setScale(ScreenFactorX(), 0);
  dragRope_->setVisible(false);
  dragHook_ = createSpriteOrEmpty(this, kDragHook.image, ScreenPoint(kDragHook.position), kDragHook.z);
  dragHook_->setScale(m);
  dragHook_->setAnchorPoint(kCraneHookPiece.anchor);
  dragHook_->setVisible(false);
}

void ph8_truckView::BuildFiremen() {
  const float m = ScreenFactorMean();
  auto add = [this](const FiremanLook& look, Vec2 scale) {
    engine::SkeletonNode* man = Fireman(look);
    if (!man) return man;
    man->setPosition(ScreenPoint(look.at));
    man->setScale(scale.x, scale.y);
    addChild(man, 0);
    return man;
  };
  firemanSide_ = add(kSideLook, kSideLook.scale);
  firemanFront_ = add(kFrontLook, kFrontLook.scale * m);
  if (firemanFront_) firemanFront_->setVisible(false);
  firemanBack_ = add(kBackLook, kBackLook.scale * m);
  if (firemanBack_) firemanBack_->setVisible(false);
}

void ph8_truckView::BuildParkedButtons() {
  // The panel's next and previous pictures, parked where nothing can touch them; the ride takes
  // them along.
  engine::MenuItemImage* next = engine::MenuItemImage::create("SettingNext.png", "SettingNext1.png");
  engine::MenuItemImage* previous = engine::MenuItemImage::create("SettingPrevious.png", "SettingPrevious1.png");
  if (next) next->setScaleX(0);
  engine::MenuItemImage* items[] = {next, previous};
  for (std::size_t i = 0; i < parkedMenus_.size(); ++i) {
    engine::Menu* menu = items[i] ? engine::Menu::create(items[i]) : engine::Menu::create();
    if (!menu) continue;
    menu->setPosition(kParked);
    addChild(menu, kParkedMenuZ);
    parkedMenus_[i] = menu;
  }
}

// ---- the opening ---------------------------------------------------------------------------------

void ph8_truckView::StartOpening() {
  const float m = ScreenFactorMean();
  SayAfter(this, 0, kEngineIdle, 2);

  // The crane truck drives in beyond the right edge, comes back from above and settles.
  craneTruck_->runAction(engine::MoveBy::create(kCraneFirstLegSeconds, ScreenPoint(kCraneFirstLeg)));
  static_assert(kCraneFirstStop.x == kCraneTruck.position.x + kCraneFirstLeg.x);
  craneTruck_->runAction(
      engine::Sequence::create(Delay(kCraneJumpAt), Call([this, m] { craneTruck_->setScale(m); }),
                               engine::Place::create(ScreenPoint(kCraneJumpTo)),
                               engine::MoveTo::create(kCraneSecondLegSeconds, ScreenPoint(kCraneRest))));
  RunAfter(craneTruck_, kCraneSettleAt, engine::MoveTo::create(kCraneSettleSeconds, ScreenPoint(kCraneRest)));
  for (engine::Sprite* tyre : craneTyres_) {
    tyre->runAction(engine::Repeat::create(engine::RotateBy::create(2, 270), 5));
    RunAfter(tyre, kCraneJumpAt, engine::Repeat::create(engine::RotateBy::create(2, -180), 2));
    RunAfter(tyre, kCraneSettleAt, engine::RotateBy::create(kCraneSettleSeconds, 180));
  }

  // The crane jolts as the truck stops, and its hook swings from 16 s.
  auto jolt = [](engine::Node* node, engine::ActionInterval* down, engine::ActionInterval* back) {
    node->runAction(engine::Sequence::create(Delay(kJoltAt), down, back));
  };
  jolt(craneParts_[0], engine::RotateBy::create(0.2f, -8), engine::RotateBy::create(0.1f, 8));
  for (std::size_t i = 1; i < craneParts_.size(); ++i)
    jolt(craneParts_[i], engine::RotateBy::create(0.2f, -15), engine::RotateBy::create(0.1f, 15));
  jolt(craneHook_, engine::MoveBy::create(0.2f, {5, -15}), engine::MoveBy::create(0.1f, {-5, 15}));
  After(craneHook_, kHookSwingAt, [this] {
    craneHook_->runAction(Forever(engine::RotateBy::create(kHookSwingSeconds, -kHookSwing),
                                  engine::RotateBy::create(kHookSwingSeconds, kHookSwing)));
  });

  // The fireman walks over from the right, turns to the player and steps up to the truck.
  for (engine::SkeletonNode* man : {firemanSide_, firemanFront_}) {
    if (!man) continue;
    RunAfter(man, kFiremanWalkAt, engine::MoveTo::create(kFiremanWalkSeconds, ScreenPoint(kFiremanAtTruck)));
    RunAfter(
        man, kFiremanTurnAt,
        engine::Sequence::create(man == firemanSide_ ? static_cast<engine::FiniteTimeAction*>(engine::Hide::create())
                                                     : engine::Show::create(),
                                 ZorderLocal::create(kFiremanFrontZ),
                                 engine::MoveTo::create(kFiremanStepSeconds, ScreenPoint(kFiremanAtWork))));
  }
  After(firemanFront_, kFirstIdleAt, [this] { jsonIdelAnim(); });

  // The pump drops in and pulses; the voice asks for air; the hand blinks next to the pump.
  pump_->runAction(engine::Sequence::create(
      Delay(kPumpDropAt),
      engine::EaseBackInOut::create(engine::MoveTo::create(kPumpDropSeconds, ScreenPoint(kPumpRest))),
      Delay(kPumpPulseAt - kPumpDropAt - kPumpDropSeconds),
      Call([this, m] { pump_->runAction(PulseBetween(kPumpPulseLow * m, m, kSlowPulseHalf)); })));
  SayAfter(this, kTyreVoiceAt, kTyreVoice);
  hintHand_->runAction(engine::Sequence::create(
      Delay(kHandBlinkAt), engine::Place::create(ScreenPoint(kHand.position)), engine::Show::create(), Call([this] {
        hintHand_->runAction(
            Forever(engine::FadeTo::create(kHandBlinkSeconds, 255), engine::FadeTo::create(kHandBlinkSeconds, 0)));
      })));
}

// ---- the fireman ---------------------------------------------------------------------------------

void ph8_truckView::jsonIdelAnim(float) {
  engine::AudioPlayer::instance().stopEffect(clapSoundId_);
  clapSoundId_ = 0;
  if (firemanFront_) {
    firemanFront_->clearTrack(0);
    firemanFront_->setAnimation(0, kIdle, true);
  }
  schedule(&ph8_truckView::jsonHpyAnim, kHappyEvery);
}

void ph8_truckView::jsonHpyAnim(float) {
  engine::AudioPlayer::instance().stopEffect(clapSoundId_);
  clapSoundId_ = 0;
  unschedule(&ph8_truckView::jsonHpyAnim);
  if (!firemanFront_) return;
  firemanFront_->clearTrack(0);
  firemanFront_->setAnimation(0, kHappyMoves[engine::random32() & 3], false);
  firemanFront_->addAnimation(0, kIdle, true);
  After(firemanFront_, kHappyLasts, [this] { jsonIdelAnim(); });
}

void ph8_truckView::jsonSedAnim(float) {}

void ph8_truckView::jsonClapping(float) {
  unschedule(&ph8_truckView::jsonHpyAnim);
  unschedule(&ph8_truckView::jsonSedAnim);
  auto& audio = engine::AudioPlayer::instance();
  audio.stopEffect(clapSoundId_);
  clapSoundId_ = audio.playEffect(kClapSound, true);
  if (!firemanFront_) return;
  firemanFront_->clearTrack(0);
  firemanFront_->setAnimation(0, kClapping, true);
  After(firemanFront_, kClapLasts, [this] { jsonIdelAnim(); });
}

void ph8_truckView::correctAppreciationVocal(float) { praise_.correctAppreciationVocal(); }

void ph8_truckView::voiceCut(float) { praise_.actionfinished(); }

void ph8_truckView::PraiseAfter(float delay) { scheduleOnce(&ph8_truckView::correctAppreciationVocal, delay); }

void ph8_truckView::StepBurst(Vec2 at) {
  if (ParticleSetup* bursts = particles()) bursts->ResetParticle(false, at, 0);
}

void ph8_truckView::PulseRing() {
  const float m = ScreenFactorMean();
  targetRing_->runAction(PulseBetween(kRingLow * m, kRingHigh * m, kRingPulseHalf));
}

bool ph8_truckView::inside(const engine::Node* node) const {
  return node->getBoundingBox().containsPoint(touchPoint());
}

// ---- touches -------------------------------------------------------------------------------------

bool ph8_truckView::onTouchesBegan(engine::Touch* touch, engine::Event* event) {
  SceneLayer::onTouchesBegan(touch, event);
  if (inside(pump_) && pumpInPlay()) PumpTap();
  else if (inside(targetRing_)) HandleStroke();
  PipePick();
  if (!TieTap()) {
    if (inside(targetRing_) && (craneStage_ == 1 || craneStage_ == 2)) CraneTap();
    else HookPick();
  }
  FinalTap();
  return true;
}

void ph8_truckView::onTouchesMoved(engine::Touch* touch, engine::Event* event) {
  SceneLayer::onTouchesMoved(touch, event);
  if ((tyreState_ == 1 || tyreState_ == kSecondTyreBase + 1) && pumpInPlay()) PumpCarry();
  if (pickedPipe_ <= kPipes && pump_->getScaleX() == 0 && placedPipes_ >= 0 && placedPipes_ < kPipes) PipeCarry();
  if (hookState_ == 1) HookDrag();
}

void ph8_truckView::onTouchesEnded(engine::Touch* touch, engine::Event* event) {
  SceneLayer::onTouchesEnded(touch, event);
  if (inside(pump_) && pumpInPlay() && hookState_ == 0) PumpRelease();
  else if (pickedPipe_ <= kPipes && placedPipes_ >= 0 && placedPipes_ < kPipes && !pumpInPlay() && hookState_ == 0)
    PipeRelease();
  else if (hookState_ == 1) HookRelease();
}

// ---- tyres ---------------------------------------------------------------------------------------

void ph8_truckView::PumpTap() {
  if (tyreState_ == 0 || tyreState_ == kSecondTyreBase) {
    ++tyreState_;
    SceneTapSound();
  }
  pump_->stopAllActions();
  pump_->setScale(ScreenFactorMean());
  targetRing_->stopAllActions();
  targetRing_->setVisible(true);
  PulseRing();
}

void ph8_truckView::PumpCarry() {
  ShowPanel(false);
  hintHand_->setVisible(false);
  pump_->setLocalZOrder(kCarriedZ);
  pump_->setPosition(touchPoint());
  if (!pump_->getBoundingBox().intersectsRect(targetRing_->getBoundingBox())) return;
  ShowPanel(true);
  StepBurst(targetRing_->getPosition());
  PraiseAfter(0.1f);
  const bool first = tyreState_ < kSecondTyreBase;
  const TyreStation& station = first ? kFirstTyre : kSecondTyre;
  tyreState_ = first ? 2 : kSecondTyreBase + 2;
  pump_->setPosition(ScreenPoint(station.pumpAt));
  targetRing_->setPosition(ScreenPoint(station.handle));
  targetRing_->stopAllActions();
  targetRing_->setScale(0);
  PulseRing();
}

void ph8_truckView::PumpRelease() {
  if (tyreState_ != 1 && tyreState_ != kSecondTyreBase + 1) return;
  ShowPanel(true);
  hintHand_->setVisible(true);
  --tyreState_;
  targetRing_->stopAllActions();
  targetRing_->setScale(0);
  pump_->setLocalZOrder(0);
  pump_->setPosition(ScreenPoint(kPumpRest));
  const float m = ScreenFactorMean();
  pump_->runAction(PulseBetween(kPumpPulseLow * m, m, kSlowPulseHalf));
}

void ph8_truckView::HandleStroke() {
  const bool firstTyre = tyreState_ >= 2 && tyreState_ <= 4;
  const bool secondTyre = tyreState_ >= kSecondTyreBase + 2 && tyreState_ <= kSecondTyreBase + 4;
  if (!(firstTyre || secondTyre) || !pumpInPlay() || !targetRing_->isVisible()) return;
  targetRing_->setVisible(false);
  pumpHandle_->runAction(engine::Sequence::create(engine::MoveBy::create(kStrokeDown, kHandleStroke),
                                                  Delay(kStrokeHold),
                                                  engine::MoveBy::create(kStrokeUp, -kHandleStroke)));
  PlayEffect(kAirSound);
  const int stroke = firstTyre ? tyreState_ : tyreState_ - kSecondTyreBase;  // 2, 3, 4
  if (stroke < 4) After(targetRing_, kRingBackAfterStroke, [this] { targetRing_->setVisible(true); });
  (firstTyre ? tyreRight_ : tyreLeft_)->setTexture(getFormatedString(kPumpedTyreImage, stroke));

  if (tyreState_ == 4) {
    tyreState_ = kSecondTyreBase;
    jsonClapping();
    StepBurst(targetRing_->getPosition());
    PraiseAfter(kClapAndPraise);
    targetRing_->setPosition(ScreenPoint(kSecondTyre.valve));
    After(pump_, kPumpBackAfterFirstTyre, [this] {
      hintHand_->setVisible(true);
      pump_->setPosition(ScreenPoint(kPumpRest));
      const float m = ScreenFactorMean();
      pump_->runAction(PulseBetween(kPumpPulseLow * m, m, kFastPulseHalf));
    });
    return;
  }
  if (++tyreState_ == kTyresDone) TyresDone();
}

void ph8_truckView::TyresDone() {
  const float m = ScreenFactorMean();
  hintHand_->setRotation(-kHandRotation);
  hintHand_->setOpacity(255);
  jsonClapping();
  StepBurst(targetRing_->getPosition());
  PraiseAfter(kClapAndPraise);
  SayAfter(this, kPipeVoiceAt, kPipeVoice);
  targetRing_->stopAllActions();
  targetRing_->setScale(0);
  pump_->runAction(engine::Sequence::create(Delay(kPumpLeavesAt), engine::EaseBackInOut::create(engine::MoveTo::create(
                                                                      kPumpLeaveSeconds, ScreenPoint(kPumpGone)))));
  After(pump_, kPumpGoneAt, [this] { pump_->setScale(0); });
  TouchDisable();
  scheduleOnce(&ph8_truckView::TouchEnable, kInputRest);
  for (int i = 0; i < kPipes; ++i) {
    RunAfter(loosePipes_[static_cast<std::size_t>(i)], static_cast<float>(i + 1),
             engine::EaseBounceInOut::create(engine::Sequence::create(
                 engine::MoveBy::create(kPipeHopUp, kPipeHop), engine::MoveBy::create(kPipeHopDown, -kPipeHop))));
  }
  After(hintHand_, kPipeHandAt, [this] {
    hintHand_->setPosition(loosePipes_[0]->getPosition() - Vec2(kHandLeftOfPipe, 0));
    hintHand_->setVisible(true);
  });
  targetRing_->setVisible(false);
  targetRing_->setPosition(ScreenPoint(kDropZoneAt));
  After(targetRing_, kDropZoneOpensAt, [this, m] { targetRing_->setScale(kDropZoneScale * m); });
}

// ---- pipes ---------------------------------------------------------------------------------------

void ph8_truckView::PipePick() {
  if (pumpInPlay()) return;
  for (int i = 0; i < kPipes; ++i) {
    engine::Sprite* pipe = loosePipes_[static_cast<std::size_t>(i)];
    if (!inside(pipe)) continue;  // a loaded pipe (scale 0) holds no point
    SceneTapSound();
    pickedPipe_ = i;
    pipeHome_ = pipe->getPosition();
    return;
  }
}

void ph8_truckView::PipeCarry() {
  engine::Sprite* pipe = loosePipes_[static_cast<std::size_t>(pickedPipe_)];
  engine::Sprite* slot = pipeSlots_[static_cast<std::size_t>(placedPipes_)];
  ShowPanel(false);
  pipe->setLocalZOrder(kCarriedZ);
  pipe->setPosition(touchPoint());
  hintHand_->setPosition(slot->getPosition() + Vec2(0, kHandAboveSlot));
  if (!pipe->getBoundingBox().intersectsRect(targetRing_->getBoundingBox())) return;
  ShowPanel(true);
  if (slot->getOpacity() == kSlotEmpty) {
    PlayEffect(kPipeLandSound);
    StepBurst(hintHand_->getPosition() - Vec2(0, kLandBurstBelowHand));
    PraiseAfter(kClapAndPraise);
    hintHand_->setLocalZOrder(-1);
    pipe->setScale(0);
    slot->setOpacity(kSlotLoaded);
    slot->runAction(engine::EaseBounceInOut::create(engine::Sequence::create(
        engine::MoveBy::create(kPipeHopUp, kSlotHop), engine::MoveBy::create(kPipeHopDown, -kSlotHop))));
    slot->setLocalZOrder(0);
  }
  for (const engine::Sprite* s : pipeSlots_)
    if (s->getOpacity() != kSlotLoaded) return;
  targetRing_->setScale(0);
  After(tieRope_, kTiePulseAt, [this] { tieRope_->runAction(PulseBetween(kTiePulseLow, 1.0f, kTiePulseHalf)); });
}

void ph8_truckView::PipeRelease() {
  engine::Sprite* pipe = loosePipes_[static_cast<std::size_t>(pickedPipe_)];
  ShowPanel(true);
  hintHand_->setLocalZOrder(kHand.z);
  pipe->setLocalZOrder(pickedPipe_);
  pipe->setPosition(pipeHome_);
  pickedPipe_ = kNoPipe;
  if (pipeSlots_[static_cast<std::size_t>(placedPipes_)]->getOpacity() == kSlotLoaded) {
    ++placedPipes_;
    engine::log(" counter : %d", placedPipes_);
  }
  if (placedPipes_ == kPipes) {
    SayAfter(this, kTieVoiceAt, kTieVoice);
    hintHand_->setVisible(false);
    hintHand_->setPosition(ScreenPoint(kTieHandAt));
    After(hintHand_, kTieHandShowsAt, [this] { hintHand_->setVisible(true); });
    return;
  }
  After(hintHand_, kHandBackAfterDrop, [this] {
    for (const engine::Sprite* p : loosePipes_)
      if (p->getScale() != 0) hintHand_->setPosition(p->getPosition() - Vec2(kHandLeftOfPipe, 0));
    hintHand_->setVisible(true);
  });
}

// ---- tie and crane -------------------------------------------------------------------------------

bool ph8_truckView::TieTap() {
  if (!(inside(hintHand_) && placedPipes_ == kPipes && hintHand_->isVisible())) return false;
  jsonClapping();
  StepBurst(hintHand_->getPosition());
  PraiseAfter(kTiePraiseAt);
  SceneTapSound();
  hintHand_->setVisible(false);
  hintHand_->setOpacity(255);
  placedPipes_ = -1;
  tieRope_->stopAllActions();
  tieRope_->setScale(kTieRopeScale);
  if (engine::Animation* frames = engine::Animation::createWithFormat(kTieRopeFrames, 1, 4, kTieFrameSeconds))
    tieRope_->runAction(engine::Animate::create(frames));
  craneStage_ = 1;
  targetRing_->setScale(0);
  targetRing_->setPosition(ScreenPoint(kFirstCraneTarget));
  targetRing_->setVisible(true);
  After(targetRing_, kFirstCraneTargetAt, [this] { PulseRing(); });
  if (firemanSide_)
    firemanSide_->runAction(engine::Sequence::create(
        Delay(kFiremanLeavesAt), engine::Show::create(),
        engine::MoveTo::create(kFiremanLeaveSeconds, ScreenPoint(kFiremanAside)), engine::Hide::create()));
  if (firemanFront_)
    firemanFront_->runAction(engine::Sequence::create(
        Delay(kFiremanLeavesAt), engine::Hide::create(),
        engine::MoveTo::create(kFiremanLeaveSeconds, ScreenPoint(kFiremanAside)), engine::Show::create()));
  return true;
}

void ph8_truckView::CraneTap() {
  StepBurst(targetRing_->getPosition());
  PraiseAfter(kClapAndPraise);
  targetRing_->stopAllActions();
  targetRing_->setScale(0);
  if (craneStage_ == 1) {
    PlayEffect(kCraneSound);
    targetRing_->setPosition(ScreenPoint(kSecondCraneTarget));
    After(targetRing_, kSecondCraneTargetAt, [this] { PulseRing(); });
    for (engine::Sprite* part : craneParts_) part->runAction(engine::MoveBy::create(kArmDownSeconds, kArmDown));
    craneHook_->runAction(engine::MoveBy::create(kArmDownSeconds, kArmDown));
    craneStage_ = 2;
    return;
  }
  runAction(SoundAction::create(kCraneSound, kArmBendAt, 0));
  RunAfter(craneParts_[0], kArmBendAt, engine::RotateBy::create(kArmBendSeconds, kArmBend));
  for (std::size_t i = 1; i < craneParts_.size(); ++i)
    RunAfter(craneParts_[i], kArmBendAt,
             engine::Spawn::create(engine::MoveBy::create(kArmBendSeconds, kArmPartsBend),
                                   engine::RotateBy::create(kArmBendSeconds, kArmBend)));
  RunAfter(craneHook_, kArmBendAt, engine::MoveBy::create(kArmBendSeconds, kHookBend));
  dragRope_->setLocalZOrder(kRopeZ);
  dragHook_->setLocalZOrder(kRopeZ);
  After(dragHook_, kRopeTakesOverAt, [this] {
    dragRope_->setVisible(true);
    dragHook_->setVisible(true);
    craneHook_->setScale(0);
  });
  craneStage_ = 3;
  const float m = ScreenFactorMean();
  hintHand_->stopAllActions();
  hintHand_->setOpacity(255);
  hintHand_->setRotation(kHandRotation);
  hintHand_->setScale(0);
  hintHand_->setPosition(ScreenPoint(kDragHintFrom));
  After(hintHand_, kRopeTakesOverAt, [this, m] {
    hintHand_->setVisible(true);
    hintHand_->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(0, kHandScale * m), engine::MoveTo::create(kDragHintSeconds, ScreenPoint(kDragHintTo)),
        engine::ScaleTo::create(0, 0), engine::Place::create(ScreenPoint(kDragHintFrom)))));
  });
}

// ---- hook ----------------------------------------------------------------------------------------

void ph8_truckView::HookPick() {
  // A hook already released (3) stays where the finale put it.
  if (hookState_ > 1 || !inside(dragHook_) || !dragHook_->isVisible()) return;
  hookState_ = 1;
}

void ph8_truckView::HookDrag() {
  ShowPanel(false);
  dragHook_->stopAllActions();
  PlayEffect(kRopeDragSound);
  hintHand_->setVisible(false);
  craneHook_->setVisible(false);
  targetRing_->setScale(kClampRingScale * ScreenFactorMean());
  targetRing_->setPosition(ScreenPoint(kClampPoint));
  const Vec2 t = touchPoint(), rope = dragRope_->getPosition();
  dragHook_->setPosition(t);
  dragRope_->setLocalZOrder(kDraggedZ);
  dragHook_->setLocalZOrder(kDraggedZ);
  const float angle = std::atan2(t.x - rope.x, t.y - rope.y) * kRadiansToDegrees - 180;
  dragRope_->setRotation(angle);
  dragHook_->setRotation(angle);
  const float ropeHeight = dragRope_->getContentSize().height;
  if (ropeHeight > 0) dragRope_->setScaleY(t.distance(rope) / ropeHeight * ScreenFactorY());
  if (dragHook_->getBoundingBox().intersectsRect(targetRing_->getBoundingBox())) Clamp();
}

void ph8_truckView::HookRelease() {
  engine::AudioPlayer::instance().stopAllEffects();
  ShowPanel(true);
  hookState_ = 0;
  hintHand_->setVisible(true);
  dragRope_->setLocalZOrder(1);
  dragHook_->setLocalZOrder(1);
  dragHook_->setPosition(ScreenPoint(kHookHangs));
  dragHook_->setRotation(0);
  dragRope_->setScaleY(0);
  dragHook_->runAction(Forever(engine::RotateBy::create(kHookSwingSeconds, -kHookRestSwing),
                               engine::RotateBy::create(kHookSwingSeconds, kHookRestSwing)));
}

void ph8_truckView::Clamp() {
  engine::AudioPlayer::instance().stopAllEffects();
  ShowPanel(true);
  StepBurst(targetRing_->getPosition());
  PraiseAfter(kClapAndPraise);
  PlayEffect(kClampSound);
  hintHand_->setVisible(false);
  targetRing_->setScale(0);
  hookState_ = 2;
  dragRope_->setLocalZOrder(0);
  dragHook_->setLocalZOrder(1);
  engine::log("ytrukLock = %d", fireTruck_->getLocalZOrder());
  engine::log("hukDmy = %d", dragHook_->getLocalZOrder());
  dragHook_->setPosition(ScreenPoint(kClampedHook));
  dragRope_->setScaleY(kClampedRopeScaleY * ScreenFactorY());
  dragRope_->setRotation(kClampedRopeRotation);
  fireTruck_->setRotation(kTruckLifted);
  if (firemanFront_) firemanFront_->setVisible(false);
  StartRide();
}

void ph8_truckView::StartRide() {
  const float m = ScreenFactorMean();
  // The fireman climbs into the cab and the crane driver walks off.
  if (firemanSide_)
    firemanSide_->runAction(engine::Sequence::createWithVector(
        {engine::Show::create(), Call([this] { firemanSide_->setScale(kFrontLook.scale.x, kFrontLook.scale.y); }),
         engine::MoveTo::create(kWalk1Seconds, ScreenPoint(kSideWalk1)), engine::Hide::create(), ZorderLocal::create(0),
         engine::MoveTo::create(kWalk2Seconds, ScreenPoint(kSideWalk2)), engine::Show::create(),
         engine::MoveTo::create(kWalk3Seconds, ScreenPoint(kSideLeaves)), engine::Hide::create()}));
  if (firemanBack_)
    firemanBack_->runAction(engine::Sequence::create(
        engine::MoveTo::create(kWalk1Seconds, ScreenPoint(kSideWalk1)), engine::Show::create(), ZorderLocal::create(0),
        engine::MoveTo::create(kWalk2Seconds, ScreenPoint(kSideWalk2)), engine::Hide::create()));
  SayAfter(this, kRideVoicesAt, kGarageVoice);
  SayAfter(this, kRideVoicesAt, kTruckGo, 2);
  SayAfter(this, kReachedAt, kReachedVoice);

  // The stage scrolls to the garage; the trucks, the panel and the hook ride along with the screen.
  RunAfter(this, kRideAt, engine::MoveBy::create(kRideSeconds, -ScreenPoint(kRide)));
  std::vector<engine::Node*> riders = {panel(), parkedMenus_[0], parkedMenus_[1], dragRope_, dragHook_, craneTruck_};
  for (engine::Node* rider : riders) RunAfter(rider, kRideAt, engine::MoveBy::create(kRideSeconds, ScreenPoint(kRide)));
  RunAfter(fireTruck_, kFireTruckRideAt, engine::MoveBy::create(kRideSeconds, ScreenPoint(kRide)));
  for (std::size_t i = 0; i < 2; ++i)
    RunAfter(craneTyres_[i], kRideAt,
             engine::Repeat::create(engine::RotateBy::create(kRideTyreSeconds, kRideTyreTurn), kRideTyreTurns));
  for (engine::Sprite* tyre : {farTyres_[0], farTyres_[1], tyreLeft_, tyreRight_})
    RunAfter(tyre, kRideAt,
             engine::Repeat::create(engine::RotateBy::create(kRideTyreSeconds, kFireTyreTurn), kRideTyreTurns));

  // The hand waits over the hook and comes into sight as the garage does.
  hintHand_->stopAllActions();
  hintHand_->setRotation(-kHandRotation);
  hintHand_->setPosition(targetRing_->getPosition() + ScreenPoint(kRideHandFromRing));
  After(hintHand_, kHandBobAt, [this] {
    hintHand_->runAction(Forever(engine::MoveBy::create(kHandBobHalf, {0, kHandBob}),
                                 engine::MoveBy::create(kHandBobHalf, {0, -kHandBob})));
  });
  RunAfter(hintHand_, kHandRideAt, engine::MoveBy::create(kRideSeconds, ScreenPoint(kRide)));
  After(hintHand_, kHandShowsAt, [this] { hintHand_->setVisible(true); });
  (void)m;
}

// ---- the finale ----------------------------------------------------------------------------------

void ph8_truckView::FinalTap() {
  if (!(inside(dragHook_) && hookState_ == 2 && hintHand_->isVisible())) return;
  hookState_ = 3;
  fireTruck_->setRotation(0);
  if (ParticleSetup* bursts = particles()) bursts->ResetParticle(false, kFinaleToolBurst, kFinaleToolBurstDelay);
  engine::log("  %f    %f ", static_cast<double>(dragHook_->getPositionX()),
              static_cast<double>(dragHook_->getPositionY()));
  hintHand_->stopAllActions();
  hintHand_->setPosition(kHandGone);
  hintHand_->setVisible(false);
  SayAfter(this, 0, kFinaleGo);
  dragHook_->runAction(engine::Sequence::create(
      engine::RotateBy::create(kHookLetGoSeconds, kHookLetGo), Delay(kHookGoneAt - kHookLetGoSeconds),
      engine::Place::create(ScreenPoint(kHookGone)), engine::ScaleTo::create(0, 0)));
  After(dragRope_, kRopeGoneAt, [this] { dragRope_->setScale(0); });
  After(craneHook_, kRopeGoneAt, [this] {
    craneHook_->setScale(1);
    craneHook_->setVisible(true);
  });
  RunAfter(craneTruck_, kCraneLeavesAt, engine::MoveBy::create(kCraneLeaveSeconds, ScreenPoint(kCraneLeaves)));
  RunAfter(craneTyres_[0], kCraneLeavesAt,
           engine::Repeat::create(engine::RotateBy::create(kLeaveTyreSeconds, kLeaveTyreTurn), kLeaveTyreTurns));
  if (ParticleSetup* bursts = particles())
    After(bursts, kPhaseBurstAt, [bursts] { bursts->ResetParticle1(true, kPhaseBurst, kPhaseBurstDelay); });
  SayAfter(this, kLetGoSoundAt, kLetGoSound);
  SayAfter(this, kJobDoneAt, kJobDone);
  scheduleOnce(&ph8_truckView::call_Achivement_Screen, kAwardAt);
  scheduleOnce(&ph8_truckView::Remove_Achivement_Screen, kAwardParkedAt);
  scheduleOnce(&ph8_truckView::show_setting_panel, kAwardParkedAt);
}

void ph8_truckView::call_Achivement_Screen(float) {
  missionEnd_.Call(*this, {10000000, 1, kAwardX * ScreenFactorX() + kAwardInset});
}

void ph8_truckView::Remove_Achivement_Screen(float) { missionEnd_.Remove(); }

void ph8_truckView::show_setting_panel(float) {
  MissionEnd::ShowPanel(*this);
  engine::MenuItemImage* next = panelItem(SettingPanel::kNextTag);
  if (!next) return;
  const float m = ScreenFactorMean();
  next->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::ScaleTo::create(kWobbleStep, kWobble * m, m), engine::ScaleTo::create(kWobbleStep, m, kWobble * m),
      engine::ScaleTo::create(kWobbleStep, kWobble * m, m), engine::ScaleTo::create(kWobbleStep, m, kWobble * m),
      engine::ScaleTo::create(kWobbleStep, m, m))));
}
