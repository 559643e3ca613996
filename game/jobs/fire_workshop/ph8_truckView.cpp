/*
 * Runs a tow job as a chain of touch steps: two tyres are pumped, pipes are loaded and tied, the
 * crane arm is lowered, and its hook is dragged to the truck for a ride to the garage. init builds
 * the nodes and starts the opening as timed actions on them. After that the touch handlers test
 * the counters in state_, and the end of one step sets the values that let the next react. One
 * ring and one hand serve several steps as target and hint, so their position, scale and
 * visibility are part of that hand-over.
 */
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
// Tile i is centred at 384 + 768 * i, so the tiles stand at 384, 1152, 1920 and so on. The ride's
// 1920 is two and a half of these steps; a new step width needs a new kRide and new finale
// positions, which are given in stage coordinates.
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
// Comes to 2 - 3 = -1. A child with a negative z is drawn behind its parent, so the far tyres show
// behind the truck's body, while the near ones at 0 are drawn over it.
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
// Starting at x 512, the leg ends at 512 + 1088 = 1600, which the static_assert in StartOpening
// holds against kCraneFirstStop.
constexpr Vec2 kCraneFirstLeg = {1088, 0};  // from (512, 680), over 4 s
constexpr float kCraneFirstLegSeconds = 4;
constexpr float kCraneJumpAt = 3;
constexpr Vec2 kCraneJumpTo = {1500, 500};
constexpr Vec2 kCraneRest = {1050, 500};
constexpr float kCraneSecondLegSeconds = 4;
constexpr float kCraneSettleAt = 9, kCraneSettleSeconds = 2;
constexpr float kJoltAt = 8.8f;
// The fireman's times follow on from each other: the walk starts at 11 and lasts 5, so it ends at
// 16, when he turns; the 4 s step up to the truck then ends at 20, when his first idle starts.
// Moving one of them means moving those after it.
constexpr float kFiremanWalkAt = 11, kFiremanWalkSeconds = 5;
constexpr Vec2 kFiremanAtTruck = {586, 384};
constexpr float kFiremanTurnAt = 16, kFiremanStepSeconds = 4;
constexpr Vec2 kFiremanAtWork = {706, 241};
constexpr int kFiremanFrontZ = 4;
constexpr float kHookSwingAt = 16, kHookSwing = 15, kHookSwingSeconds = 0.5f;
// The drop takes 20 to 20.5 s. StartOpening then waits 21 - 20 - 0.5 = 0.5 s before the pulse, so
// kPumpPulseAt must not be earlier than the drop's end, or that wait turns negative.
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
// The ring is built at kRing's position, which is this same valve point (402, 375). The code reads
// the valve of the second tyre only, so to move the first target change kRing as well.
constexpr TyreStation kFirstTyre = {{402, 375}, {450, 331}, {490, 455}};
constexpr TyreStation kSecondTyre = {{89, 375}, {136, 331}, {177, 451}};
// tyreState holds both tyre and step. On the first tyre 0 is the pump at rest, 1 the pump in the
// hand, and 2 to 4 the strokes; the second tyre uses the same steps plus 10, so 10, 11, and 12 to
// 14. The last stroke brings it to 15, kTyresDone.
constexpr int kSecondTyreBase = 10;
constexpr int kTyresDone = 15;
// The handle is a child of the pump, so the stroke is measured in the pump's own space and shrinks
// or grows with the pump's scale.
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
// The hand next to the first pipe and the opening of the drop zone are also set to 3 s, so touches
// come back just when there is something to carry and somewhere to put it.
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
// A slot's opacity is also its state: PipeCarry and PipeRelease read it back to tell an empty slot
// from a loaded one. Fading a slot to some value in between would make it count as neither.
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
// The stage scrolls 1920 in 20 s, which is 96 a second. Starting 0.05 s late therefore leaves the
// fire truck 4.8 behind the crane truck during the ride, until it catches up at 28.05 s.
constexpr float kRideAt = 8, kFireTruckRideAt = 8.05f, kRideSeconds = 20;
constexpr Vec2 kRide = {1920, 0};
constexpr float kRideTyreTurn = 180, kFireTyreTurn = 270, kRideTyreSeconds = 1;
// Twenty turns of 1 s last exactly as long as kRideSeconds, so the wheels stop with the trucks.
// Change the two together.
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
// Ten turns of 0.15 s make 1.5 s, the same as kCraneLeaveSeconds.
constexpr unsigned kLeaveTyreTurns = 10;
constexpr float kPhaseBurstAt = 2, kPhaseBurstDelay = 0.1f;
constexpr Vec2 kPhaseBurst = {2304, 512};
constexpr float kLetGoSoundAt = 0.1f;
constexpr VoiceLine kLetGoSound = {"fire truck clamp pick.mp3", 0.5f};
constexpr float kJobDoneAt = 3;
constexpr VoiceLine kJobDone = {"WOW JOB DONE .mp3", 3};
constexpr float kAwardAt = 3.5f, kAwardParkedAt = 8.5f;
// With a screen factor of 1 this gives 2050 - 130 = 1920, the distance the layer has scrolled by
// then. The award hangs on that scrolled layer, so it needs this offset to be seen.
constexpr float kAwardX = 2050, kAwardInset = -130;
constexpr float kWobble = 0.95f, kWobbleStep = 0.15f;

// ---- small action builders -----------------------------------------------------------------------

engine::FiniteTimeAction* Delay(float seconds) { return engine::DelayTime::create(seconds); }
engine::FiniteTimeAction* Call(std::function<void()> fn) { return engine::CallFunc::create(std::move(fn)); }

// `fn` once, `seconds` from now, as an action of the node (it stops with the node's actions).
void After(engine::Node* node, float seconds, std::function<void()> fn) {
  // The wait belongs to the node, so a stopAllActions on it before the time is up means fn does
  // not run. Start such a wait after the stop, not before it.
  if (node) node->runAction(engine::Sequence::create(Delay(seconds), Call(std::move(fn))));
}
// The node runs the interval action `seconds` from now.
void RunAfter(engine::Node* node, float seconds, engine::ActionInterval* action) {
  // A null node is skipped, so callers can pass nodes that failed to be created.
  if (node) node->runAction(engine::Sequence::create(Delay(seconds), action));
}
// A two-step endless swing or bob: `first`, then `second`.
engine::Action* Forever(engine::FiniteTimeAction* first, engine::FiniteTimeAction* second) {
  return engine::RepeatForever::create(engine::Sequence::create(first, second));
}
// The first half runs from whatever scale the node has now to `low`. A ring set to 0 beforehand
// thus grows into view instead of popping up. The pulse does not end by itself; the caller has to
// stop an older one first, or both will write the scale.
engine::Action* PulseBetween(float low, float high, float half) {
  return Forever(engine::ScaleTo::create(half, low), engine::ScaleTo::create(half, high));
}
// A voice line on the layer, `seconds` from now.
void SayAfter(engine::Node* layer, float seconds, const VoiceLine& line, unsigned times = 1) {
  // A repeated line is wrapped as a whole, so the wait before it happens once and the repeats
  // follow each other directly. With no wait the action is run at once, without a sequence around
  // it.
  engine::ActionInterval* sound = SoundAction::create(line.file, line.seconds, 0);
  if (times > 1) sound = engine::Repeat::create(sound, times);
  if (seconds <= 0) {
    layer->runAction(sound);
    return;
  }
  RunAfter(layer, seconds, sound);
}

// The fireman in one of his views, walking in place, with his shadow under his feet.
engine::SkeletonNode* AddFireman(engine::Node* parent, const FiremanLook& look, Vec2 scale) {
  // With which_fireman at 2 the side view's name becomes Character_2_Side. init sets the number
  // before BuildFiremen runs, and the names depend on that order.
  const std::string name = getFormatedString(look.view, which_fireman);
  engine::SkeletonNode* man =
      AddSkeleton(parent, {.name = name.c_str(), .animation = look.walk, .position = ScreenPoint(look.at)});
  // Null tells the caller that this view is absent. The rest of the code tests the three firemen
  // before using them, and the steps go on without the walk.
  if (!man) return nullptr;
  man->setScale(scale.x, scale.y);
  engine::Sprite* shadow = createSpriteOrEmpty(man, kShadowImage, kShadowAt, -1);
  shadow->setOpacity(kShadowOpacity);
  // The shadow is a child and takes on the man's scale too: 2.0 times 0.25 gives 0.5 for the side
  // view, and 1.2 times 0.25 gives 0.3 for the others, before the screen factor.
  shadow->setScale(look.shadowScale);
  return man;
}

}  // namespace

ph8_truckView::ph8_truckView() : praise_(this, kPraiseVoices, kPraiseBusy, "voiceCut") {}

// ---- creation ----------------------------------------------------------------------------------

bool ph8_truckView::init() {
  which_fireman = kFireman;
  if (!InitFrame(kFrame)) return false;
  // Comes before the build steps, so that the pictures they load stay in the cache.
  engine::TextureCache::instance().removeAllTextures();
  // Has to stay above the scheduleOnce further down, which it would otherwise cancel.
  unscheduleAllCallbacks();
  // kNoPipe must be greater than kPipes, because the touch handlers take a pickedPipe up to kPipes
  // as a pipe in the hand. Real picks are indexes from 0.
  state_.pickedPipe = kNoPipe;
  state_.placedPipes = 0;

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

// Decorations and garage are children of their tiles, so they scroll with the stage and take on
// the tile's scale. On the tall screen the tile's height is stretched by 1.26 and the garage's by
// 1.26 again, about 1.59 in all before the screen factor.
void ph8_truckView::BuildStage() {
  for (int i = 0; i < kTiles; ++i) {
    engine::Sprite* tile = createSpriteOrEmpty(
        this, kTileImage, ScreenPoint({kFirstTile.x + kTileStep * static_cast<float>(i), kFirstTile.y}));
    if (isIphone5) tile->setScaleY(kTallTileScaleY * ScreenFactorY());
    parts_.bgTiles[static_cast<std::size_t>(i)] = tile;
  }
  for (const TilePiece& d : kDecorations) {
    engine::Sprite* piece = AddPiece(parts_.bgTiles[static_cast<std::size_t>(d.tile)], d.piece);
    if (d.turns) piece->runAction(engine::RepeatForever::create(engine::RotateBy::create(kWindmillTurn, 360)));
  }
  parts_.garage = AddPiece(parts_.bgTiles[kGarageTile], kGarage);
  if (isIphone5) parts_.garage->setScaleY(kTallTileScaleY);
}

// The truck alone gets the screen factor; its children are placed in its own unscaled space and
// follow it. Those with the same z are drawn in the order they are added, so moving a line here
// changes what covers what.
void ph8_truckView::BuildCraneTruck() {
  const float m = ScreenFactorMean();
  parts_.craneTruck = createSpriteOrEmpty(this, kCraneTruck.image, ScreenPoint(kCraneTruck.position), kCraneTruck.z);
  parts_.craneTruck->setScale(m);
  AddPiece(parts_.craneTruck, kCraneShadow)->setScale(kCraneShadowScale);
  AddPiece(parts_.craneTruck, kBell2);
  engine::Sprite* bell = AddPiece(parts_.craneTruck, kBell1);
  // The bell hangs from its top edge, so the swing turns it about that point and not about its
  // middle.
  bell->setAnchorPoint({0.5f, 1});
  bell->runAction(Forever(engine::RotateTo::create(kBellSwingSeconds, -kBellSwing),
                          engine::RotateTo::create(kBellSwingSeconds, kBellSwing)));
  for (int i = 0; i < kCraneTyres; ++i)
    parts_.craneTyres[static_cast<std::size_t>(i)] = AddPiece(parts_.craneTruck, {kCraneTyreImage, kCraneTyreAt[i], 0});
  AddPiece(parts_.craneTruck, kSmallPipe);
  AddPiece(parts_.craneTruck, kCranePipe);
  auto arm = [this](const ArmPart& part) {
    engine::Sprite* sprite = AddPiece(parts_.craneTruck, part.piece);
    sprite->setAnchorPoint(part.anchor);
    sprite->setRotation(part.rotation);
    return sprite;
  };
  // The indexes do not follow the build order: 0 is cranePart2, 1 is cranePart3 and 2 is
  // cranePart4. StartOpening and CraneTap treat index 0 differently from the other two, so keep
  // this mapping.
  parts_.craneParts[1] = arm(kCranePart3);
  parts_.craneParts[2] = arm(kCranePart4);
  parts_.craneParts[0] = arm(kCranePart2);
  AddPiece(parts_.craneTruck, kCranePart1);
  parts_.craneHook = arm(kCraneHookPiece);
}

// Near tyres, exhaust, truck front and pipe slots share z 0 and are layered by the order they are
// added here. The tie rope has z 2 and stays over the slots. The slots exist from the start but
// are fully transparent until a pipe lands.
void ph8_truckView::BuildFireTruck() {
  parts_.fireTruck = createSpriteOrEmpty(this, kFireTruck.image, ScreenPoint(kFireTruck.position), kFireTruck.z);
  parts_.fireTruck->setScale(kFireTruckScale * ScreenFactorMean());
  AddPiece(parts_.fireTruck, kTruckLock);
  AddPiece(parts_.fireTruck, kTruckShadow);
  for (std::size_t i = 0; i < parts_.farTyres.size(); ++i)
    parts_.farTyres[i] = AddPiece(parts_.fireTruck, {kFarTyreImage, kFarTyreAt[i], kFarTyreZ});
  parts_.tyreLeft = AddPiece(parts_.fireTruck, {kFlatTyreImage, kTyreLeftAt, 0});
  parts_.tyreRight = AddPiece(parts_.fireTruck, {kFlatTyreImage, kTyreRightAt, 0});
  AddParticles(parts_.fireTruck, kExhaust, kExhaustAt, 0);
  AddPiece(parts_.fireTruck, kTruckFront);
  for (int i = 0; i < kPipes; ++i) {
    engine::Sprite* slot = AddPiece(parts_.fireTruck, {kSlotImage, kSlotAt[i], 0});
    slot->setOpacity(kSlotEmpty);
    parts_.pipeSlots[static_cast<std::size_t>(i)] = slot;
  }
  parts_.tieRope = AddPiece(parts_.fireTruck, kTieRope);
  parts_.tieRope->setAnchorPoint(kTieRopeAnchor);
  parts_.tieRope->setScale(kTieRopeScale);
}

// Pump, pipes, ring, hand, rope and hook hang directly from the layer, not from a truck. The touch
// tests compare their boxes with the touch point, and the drags set their positions from it, so
// they must share its space.
void ph8_truckView::BuildPumpAndPipes() {
  const float m = ScreenFactorMean();
  parts_.pump = createSpriteOrEmpty(this, kPump.image, ScreenPoint(kPump.position), kPump.z);
  parts_.pump->setScale(m);
  parts_.pumpHandle = AddPiece(parts_.pump, kPumpHandle);
  parts_.pumpHandle->setAnchorPoint({0.5f, 0});
  AddPiece(parts_.pump, kPumpBack);
  for (int i = 0; i < kPipes; ++i) {
    engine::Sprite* pipe = createSpriteOrEmpty(this, kLoosePipeImage, ScreenPoint(kLoosePipeAt[i]), i);
    pipe->setScale(m);
    parts_.loosePipes[static_cast<std::size_t>(i)] = pipe;
  }
  parts_.targetRing = createSpriteOrEmpty(this, kRing.image, ScreenPoint(kRing.position), kRing.z);
  // Scale 0 keeps the ring from being seen or hit while its visible flag is on. Several steps use
  // this to close the target and then let a pulse open it again.
  parts_.targetRing->setScale(0);
  parts_.hintHand = createSpriteOrEmpty(this, kHand.image, ScreenPoint(kHand.position), kHand.z);
  parts_.hintHand->setScale(kHandScale * m);
  parts_.hintHand->setRotation(kHandRotation);
  parts_.hintHand->setOpacity(0);
  parts_.hintHand->setVisible(false);
  parts_.dragRope = createSpriteOrEmpty(this, kDragRope.image, ScreenPoint(kDragRope.position), kDragRope.z);
  // Anchored at its top, the rope keeps its upper end in place while HookDrag turns it and
  // stretches it down to the finger. A y scale of 0 means that no rope is let out.
  parts_.dragRope->setAnchorPoint({0.5f, 1});
  parts_.dragRope->setScale(ScreenFactorX(), 0);
  parts_.dragRope->setVisible(false);
  parts_.dragHook = createSpriteOrEmpty(this, kDragHook.image, ScreenPoint(kDragHook.position), kDragHook.z);
  parts_.dragHook->setScale(m);
  // Uses the same anchor as the crane's own hook, because this one takes its place in CraneTap.
  parts_.dragHook->setAnchorPoint(kCraneHookPiece.anchor);
  parts_.dragHook->setVisible(false);
}

void ph8_truckView::BuildFiremen() {
  const float m = ScreenFactorMean();
  parts_.firemanSide = AddFireman(this, kSideLook, kSideLook.scale);
  parts_.firemanFront = AddFireman(this, kFrontLook, kFrontLook.scale * m);
  if (parts_.firemanFront) parts_.firemanFront->setVisible(false);
  parts_.firemanBack = AddFireman(this, kBackLook, kBackLook.scale * m);
  if (parts_.firemanBack) parts_.firemanBack->setVisible(false);
}

void ph8_truckView::BuildParkedButtons() {
  // The panel's next and previous pictures, parked where nothing can touch them; the ride takes
  // them along.
  engine::MenuItemImage* next = engine::MenuItemImage::create("SettingNext.png", "SettingNext1.png");
  engine::MenuItemImage* previous = engine::MenuItemImage::create("SettingPrevious.png", "SettingPrevious1.png");
  if (next) next->setScaleX(0);
  engine::MenuItemImage* items[] = {next, previous};
  for (std::size_t i = 0; i < parts_.parkedMenus.size(); ++i) {
    // If a picture can't be made, an empty menu stands in for it. A menu that can't be created
    // leaves its entry null, which RunAfter skips when the ride starts.
    engine::Menu* menu = items[i] ? engine::Menu::create(items[i]) : engine::Menu::create();
    if (!menu) continue;
    menu->setPosition(kParked);
    addChild(menu, kParkedMenuZ);
    parts_.parkedMenus[i] = menu;
  }
}

// ---- the opening ---------------------------------------------------------------------------------

void ph8_truckView::StartOpening() {
  const float m = ScreenFactorMean();
  SayAfter(this, 0, kEngineIdle, 2);

  // The crane truck drives in beyond the right edge, comes back from above and settles.
  parts_.craneTruck->runAction(engine::MoveBy::create(kCraneFirstLegSeconds, ScreenPoint(kCraneFirstLeg)));
  static_assert(kCraneFirstStop.x == kCraneTruck.position.x + kCraneFirstLeg.x);
  // This runs beside the first leg, which lasts until 4 s while the jump comes at 3 s. The move
  // back then takes from 3 to 7 s.
  parts_.craneTruck->runAction(
      engine::Sequence::create(Delay(kCraneJumpAt), Call([this, m] { parts_.craneTruck->setScale(m); }),
                               engine::Place::create(ScreenPoint(kCraneJumpTo)),
                               engine::MoveTo::create(kCraneSecondLegSeconds, ScreenPoint(kCraneRest))));
  // Goes to kCraneRest a second time, from 9 to 11 s, so the truck stands exactly there at the end
  // whatever the overlapping moves before it did.
  RunAfter(parts_.craneTruck, kCraneSettleAt, engine::MoveTo::create(kCraneSettleSeconds, ScreenPoint(kCraneRest)));
  for (engine::Sprite* tyre : parts_.craneTyres) {
    tyre->runAction(engine::Repeat::create(engine::RotateBy::create(2, 270), 5));
    RunAfter(tyre, kCraneJumpAt, engine::Repeat::create(engine::RotateBy::create(2, -180), 2));
    RunAfter(tyre, kCraneSettleAt, engine::RotateBy::create(kCraneSettleSeconds, 180));
  }

  // The crane jolts as the truck stops, and its hook swings from 16 s.
  auto jolt = [](engine::Node* node, engine::ActionInterval* down, engine::ActionInterval* back) {
    // The two halves are equal and opposite, -8 then 8 degrees for example, so a part is back in
    // its pose after 0.3 s, at 9.1 s.
    node->runAction(engine::Sequence::create(Delay(kJoltAt), down, back));
  };
  jolt(parts_.craneParts[0], engine::RotateBy::create(0.2f, -8), engine::RotateBy::create(0.1f, 8));
  for (std::size_t i = 1; i < parts_.craneParts.size(); ++i)
    jolt(parts_.craneParts[i], engine::RotateBy::create(0.2f, -15), engine::RotateBy::create(0.1f, 15));
  jolt(parts_.craneHook, engine::MoveBy::create(0.2f, {5, -15}), engine::MoveBy::create(0.1f, {-5, 15}));
  // The swing is started by a call when the wait is over, since an endless action can't be a step
  // of a sequence. The same pattern is used for the pump's pulse and the hand's blinking.
  After(parts_.craneHook, kHookSwingAt, [this] {
    parts_.craneHook->runAction(Forever(engine::RotateBy::create(kHookSwingSeconds, -kHookSwing),
                                        engine::RotateBy::create(kHookSwingSeconds, kHookSwing)));
  });

  // The fireman walks over from the right, turns to the player and steps up to the truck.
  for (engine::SkeletonNode* man : {parts_.firemanSide, parts_.firemanFront}) {
    if (!man) continue;
    // Both views make the same walk, though one of them is hidden. That keeps them at the same
    // spot, so that hiding one and showing the other at 16 s looks like a turn.
    RunAfter(man, kFiremanWalkAt, engine::MoveTo::create(kFiremanWalkSeconds, ScreenPoint(kFiremanAtTruck)));
    RunAfter(man, kFiremanTurnAt,
             engine::Sequence::create(man == parts_.firemanSide
                                          ? static_cast<engine::FiniteTimeAction*>(engine::Hide::create())
                                          : engine::Show::create(),
                                      ZorderLocal::create(kFiremanFrontZ),
                                      engine::MoveTo::create(kFiremanStepSeconds, ScreenPoint(kFiremanAtWork))));
  }
  After(parts_.firemanFront, kFirstIdleAt, [this] { jsonIdelAnim(); });

  // The pump drops in and pulses; the voice asks for air; the hand blinks next to the pump.
  parts_.pump->runAction(engine::Sequence::create(
      Delay(kPumpDropAt),
      engine::EaseBackInOut::create(engine::MoveTo::create(kPumpDropSeconds, ScreenPoint(kPumpRest))),
      Delay(kPumpPulseAt - kPumpDropAt - kPumpDropSeconds),
      Call([this, m] { parts_.pump->runAction(PulseBetween(kPumpPulseLow * m, m, kSlowPulseHalf)); })));
  SayAfter(this, kTyreVoiceAt, kTyreVoice);
  parts_.hintHand->runAction(engine::Sequence::create(
      Delay(kHandBlinkAt), engine::Place::create(ScreenPoint(kHand.position)), engine::Show::create(), Call([this] {
        parts_.hintHand->runAction(
            Forever(engine::FadeTo::create(kHandBlinkSeconds, 255), engine::FadeTo::create(kHandBlinkSeconds, 0)));
      })));
}

// ---- the fireman ---------------------------------------------------------------------------------

void ph8_truckView::jsonIdelAnim(float) {
  engine::AudioPlayer::instance().stopEffect(state_.clapSoundId);
  state_.clapSoundId = 0;
  if (parts_.firemanFront) {
    parts_.firemanFront->clearTrack(0);
    parts_.firemanFront->setAnimation(0, kIdle, true);
  }
  // Idle and happy moves take turns: this fires after 2 s, jsonHpyAnim unschedules it and comes
  // back here after 4 s, so a round takes about 6 s.
  schedule(&ph8_truckView::jsonHpyAnim, kHappyEvery);
}

void ph8_truckView::jsonHpyAnim(float) {
  engine::AudioPlayer::instance().stopEffect(state_.clapSoundId);
  state_.clapSoundId = 0;
  unschedule(&ph8_truckView::jsonHpyAnim);
  if (!parts_.firemanFront) return;
  parts_.firemanFront->clearTrack(0);
  parts_.firemanFront->setAnimation(0, kHappyMoves[engine::random32() & 3], false);
  // The happy move plays once, and the looping idle is queued behind it on the same track, so he
  // doesn't freeze if the move is shorter than the 4 s.
  parts_.firemanFront->addAnimation(0, kIdle, true);
  After(parts_.firemanFront, kHappyLasts, [this] { jsonIdelAnim(); });
}

void ph8_truckView::jsonSedAnim(float) {}

// Clapping breaks into the idle round. It unschedules the next happy move, loops the clap sound
// and picture for 2 s, then goes back through jsonIdelAnim, which stops the sound by the stored
// id. The old sound is stopped before the id is overwritten, since the id is the handle used to
// stop it.
void ph8_truckView::jsonClapping(float) {
  unschedule(&ph8_truckView::jsonHpyAnim);
  unschedule(&ph8_truckView::jsonSedAnim);
  auto& audio = engine::AudioPlayer::instance();
  audio.stopEffect(state_.clapSoundId);
  state_.clapSoundId = audio.playEffect(kClapSound, true);
  if (!parts_.firemanFront) return;
  parts_.firemanFront->clearTrack(0);
  parts_.firemanFront->setAnimation(0, kClapping, true);
  After(parts_.firemanFront, kClapLasts, [this] { jsonIdelAnim(); });
}

void ph8_truckView::correctAppreciationVocal(float) { praise_.correctAppreciationVocal(); }

void ph8_truckView::voiceCut(float) { praise_.actionfinished(); }

// The praise waits on the scheduler, not on a node's actions, so stopping the ring's or the hand's
// actions doesn't cancel it.
void ph8_truckView::PraiseAfter(float delay) { scheduleOnce(&ph8_truckView::correctAppreciationVocal, delay); }

// The callers pass positions read from nodes, which are already in screen units, so nothing is
// converted here.
void ph8_truckView::StepBurst(Vec2 at) {
  if (ParticleSetup* bursts = particles()) bursts->ResetParticle(false, at, 0);
}

// Callers stop an earlier pulse first; starting a second one on top would leave two endless
// actions setting the ring's scale.
void ph8_truckView::PulseRing() {
  const float m = ScreenFactorMean();
  parts_.targetRing->runAction(PulseBetween(kRingLow * m, kRingHigh * m, kRingPulseHalf));
}

// The box is in the space of the node's parent, so this works for direct children of the layer. A
// node scaled to 0 has a box without area, which is how pipes and targets are taken out of play.
bool ph8_truckView::inside(const engine::Node* node) const {
  return node->getBoundingBox().containsPoint(touchPoint());
}

// ---- touches -------------------------------------------------------------------------------------

bool ph8_truckView::onTouchesBegan(engine::Touch* touch, engine::Event* event) {
  SceneLayer::onTouchesBegan(touch, event);
  // One touch is offered to the steps in turn, and their own state tests decide which one reacts.
  // The pump comes before the ring, so a touch that hits both counts as a tap on the pump.
  if (inside(parts_.pump) && pumpInPlay()) PumpTap();
  else if (inside(parts_.targetRing)) HandleStroke();
  PipePick();
  // TieTap sets craneStage to 1 itself. Its result keeps that same touch from going on to the
  // crane or the hook.
  if (!TieTap()) {
    if (inside(parts_.targetRing) && (state_.craneStage == 1 || state_.craneStage == 2)) CraneTap();
    else HookPick();
  }
  // Needs hookState 2, while HookPick leaves at most 1, so a single touch can't both pick up the
  // hook and end the ride.
  FinalTap();
  return true;
}

void ph8_truckView::onTouchesMoved(engine::Touch* touch, engine::Event* event) {
  SceneLayer::onTouchesMoved(touch, event);
  if ((state_.tyreState == 1 || state_.tyreState == kSecondTyreBase + 1) && pumpInPlay()) PumpCarry();
  // placedPipes is used as an index into the slots, so it has to be 0 to 4 here. At 5 the pipes
  // wait to be tied, and at -1 they are tied; both shut this step. The pump's scale reaches 0 a
  // second after the last stroke.
  if (state_.pickedPipe <= kPipes && parts_.pump->getScaleX() == 0 && state_.placedPipes >= 0 &&
      state_.placedPipes < kPipes)
    PipeCarry();
  if (state_.hookState == 1) HookDrag();
}

// When a carry has reached its target, the release finds the state already changed. PumpRelease
// returns at once after the pump has snapped to a tyre, and a hook that clamped is at 2 and not 1,
// so neither is sent back. A landed pipe does go through PipeRelease, which does the counting.
void ph8_truckView::onTouchesEnded(engine::Touch* touch, engine::Event* event) {
  SceneLayer::onTouchesEnded(touch, event);
  // The pump is at the finger after every move, so a carry ends where the touch ends; a touch can
  // also end with no move at its last point, off the pump: that ends the carry too (the pump
  // goes back and the panel comes back), or the panel stayed hidden with nothing carried.
  if ((inside(parts_.pump) || PumpCarried()) && pumpInPlay() && state_.hookState == 0) PumpRelease();
  else if (state_.pickedPipe <= kPipes && state_.placedPipes >= 0 && state_.placedPipes < kPipes && !pumpInPlay() &&
           state_.hookState == 0)
    PipeRelease();
  else if (state_.hookState == 1) HookRelease();
}

// ---- tyres ---------------------------------------------------------------------------------------

void ph8_truckView::PumpTap() {
  // Counts up from the two rest values only, 0 to 1 and 10 to 11, which turns on the carry. A tap
  // on the pump between strokes leaves the count alone and just brings the ring back.
  if (state_.tyreState == 0 || state_.tyreState == kSecondTyreBase) {
    ++state_.tyreState;
    SceneTapSound();
  }
  parts_.pump->stopAllActions();
  // The stopped pulse can leave the pump anywhere between 0.9 and 1 times its size, so the scale
  // is set again.
  parts_.pump->setScale(ScreenFactorMean());
  parts_.targetRing->stopAllActions();
  parts_.targetRing->setVisible(true);
  PulseRing();
}

// Moves the pump with the finger until its box meets the ring's. Then it snaps to the tyre, the
// ring moves up to the handle, and tyreState goes from 1 to 2 or from 11 to 12. That ends the
// carry under the same finger, because onTouchesMoved calls this only for 1 and 11.
void ph8_truckView::PumpCarry() {
  ShowPanel(false);
  parts_.hintHand->setVisible(false);
  parts_.pump->setLocalZOrder(kCarriedZ);
  parts_.pump->setPosition(touchPoint());
  if (!parts_.pump->getBoundingBox().intersectsRect(parts_.targetRing->getBoundingBox())) return;
  ShowPanel(true);
  // Taken before the ring moves on, so the burst appears at the valve.
  StepBurst(parts_.targetRing->getPosition());
  PraiseAfter(0.1f);
  const bool first = state_.tyreState < kSecondTyreBase;
  const TyreStation& station = first ? kFirstTyre : kSecondTyre;
  state_.tyreState = first ? 2 : kSecondTyreBase + 2;
  parts_.pump->setPosition(ScreenPoint(station.pumpAt));
  parts_.targetRing->setPosition(ScreenPoint(station.handle));
  parts_.targetRing->stopAllActions();
  parts_.targetRing->setScale(0);
  PulseRing();
}

bool ph8_truckView::PumpCarried() const { return state_.tyreState == 1 || state_.tyreState == kSecondTyreBase + 1; }

// A pump let go away from the ring goes back to rest, and the count steps back from 1 to 0 or from
// 11 to 10, so that the next tap can pick it up again. The ring is scaled to 0 until then.
void ph8_truckView::PumpRelease() {
  if (!PumpCarried()) return;
  ShowPanel(true);
  parts_.hintHand->setVisible(true);
  --state_.tyreState;
  parts_.targetRing->stopAllActions();
  parts_.targetRing->setScale(0);
  parts_.pump->setLocalZOrder(0);
  parts_.pump->setPosition(ScreenPoint(kPumpRest));
  const float m = ScreenFactorMean();
  parts_.pump->runAction(PulseBetween(kPumpPulseLow * m, m, kSlowPulseHalf));
}

// One tap on the ring is one stroke. States 2, 3 and 4 show tyre pictures 2, 3 and 4 on the right
// tyre, and 12, 13 and 14 do the same on the left one. After 4 the count jumps to 10 for the
// second tyre; after 14 it becomes 15 and TyresDone runs.
void ph8_truckView::HandleStroke() {
  const bool firstTyre = state_.tyreState >= 2 && state_.tyreState <= 4;
  const bool secondTyre = state_.tyreState >= kSecondTyreBase + 2 && state_.tyreState <= kSecondTyreBase + 4;
  if (!(firstTyre || secondTyre) || !pumpInPlay() || !parts_.targetRing->isVisible()) return;
  // The hidden ring blocks further strokes. It comes back after 1 s, while the handle needs 0.3 +
  // 0.1 + 0.2 = 0.6 s, so strokes don't overlap.
  parts_.targetRing->setVisible(false);
  parts_.pumpHandle->runAction(engine::Sequence::create(engine::MoveBy::create(kStrokeDown, kHandleStroke),
                                                        Delay(kStrokeHold),
                                                        engine::MoveBy::create(kStrokeUp, -kHandleStroke)));
  PlayEffect(kAirSound);
  const int stroke = firstTyre ? state_.tyreState : state_.tyreState - kSecondTyreBase;  // 2, 3, 4
  if (stroke < 4) After(parts_.targetRing, kRingBackAfterStroke, [this] { parts_.targetRing->setVisible(true); });
  (firstTyre ? parts_.tyreRight : parts_.tyreLeft)->setTexture(getFormatedString(kPumpedTyreImage, stroke));

  if (state_.tyreState == 4) {
    state_.tyreState = kSecondTyreBase;
    jsonClapping();
    StepBurst(parts_.targetRing->getPosition());
    PraiseAfter(kClapAndPraise);
    // The ring already waits at the second valve but is still hidden from the stroke. PumpTap
    // shows it when the pump is taken again.
    parts_.targetRing->setPosition(ScreenPoint(kSecondTyre.valve));
    After(parts_.pump, kPumpBackAfterFirstTyre, [this] {
      parts_.hintHand->setVisible(true);
      parts_.pump->setPosition(ScreenPoint(kPumpRest));
      const float m = ScreenFactorMean();
      parts_.pump->runAction(PulseBetween(kPumpPulseLow * m, m, kFastPulseHalf));
    });
    return;
  }
  if (++state_.tyreState == kTyresDone) TyresDone();
}

// Hands over from the tyres to the pipes. The ring becomes an unseen drop zone: it is hidden and
// moved at once, and gets its size after 3 s. Its box still counts for the hit test while it is
// invisible.
void ph8_truckView::TyresDone() {
  const float m = ScreenFactorMean();
  parts_.hintHand->setRotation(-kHandRotation);
  parts_.hintHand->setOpacity(255);
  jsonClapping();
  StepBurst(parts_.targetRing->getPosition());
  PraiseAfter(kClapAndPraise);
  SayAfter(this, kPipeVoiceAt, kPipeVoice);
  parts_.targetRing->stopAllActions();
  parts_.targetRing->setScale(0);
  parts_.pump->runAction(engine::Sequence::create(
      Delay(kPumpLeavesAt),
      engine::EaseBackInOut::create(engine::MoveTo::create(kPumpLeaveSeconds, ScreenPoint(kPumpGone)))));
  // PipeCarry is held back until this scale is 0, so it is a signal as well as a way to hide the
  // pump. It comes at 1 s, just as the move away ends.
  After(parts_.pump, kPumpGoneAt, [this] { parts_.pump->setScale(0); });
  TouchDisable();
  scheduleOnce(&ph8_truckView::TouchEnable, kInputRest);
  for (int i = 0; i < kPipes; ++i) {
    // Pipe i hops at i + 1 seconds, so the five go at 1 to 5 s. Up and down cancel out, and the
    // pipe lies where it was.
    RunAfter(parts_.loosePipes[static_cast<std::size_t>(i)], static_cast<float>(i + 1),
             engine::EaseBounceInOut::create(engine::Sequence::create(
                 engine::MoveBy::create(kPipeHopUp, kPipeHop), engine::MoveBy::create(kPipeHopDown, -kPipeHop))));
  }
  After(parts_.hintHand, kPipeHandAt, [this] {
    parts_.hintHand->setPosition(parts_.loosePipes[0]->getPosition() - Vec2(kHandLeftOfPipe, 0));
    parts_.hintHand->setVisible(true);
  });
  parts_.targetRing->setVisible(false);
  parts_.targetRing->setPosition(ScreenPoint(kDropZoneAt));
  After(parts_.targetRing, kDropZoneOpensAt, [this, m] { parts_.targetRing->setScale(kDropZoneScale * m); });
}

// ---- pipes ---------------------------------------------------------------------------------------

void ph8_truckView::PipePick() {
  // The pipes are in sight during the pumping, so they are locked until the pump is out of play.
  if (pumpInPlay()) return;
  for (int i = 0; i < kPipes; ++i) {
    engine::Sprite* pipe = parts_.loosePipes[static_cast<std::size_t>(i)];
    if (!inside(pipe)) continue;  // a loaded pipe (scale 0) holds no point
    SceneTapSound();
    state_.pickedPipe = i;
    // Kept for PipeRelease, which puts the pipe back here. Where pipes overlap, the one with the
    // lowest index is taken, because the search stops at the first hit.
    state_.pipeHome = pipe->getPosition();
    return;
  }
}

// Pipes fill the slots in slot order, whichever loose pipe is carried: the slot is number
// placedPipes. On reaching the drop zone the loose pipe shrinks to 0 and the slot turns opaque in
// its place. The count itself goes up in PipeRelease, so the slot stays the same for the rest of
// this touch.
void ph8_truckView::PipeCarry() {
  engine::Sprite* pipe = parts_.loosePipes[static_cast<std::size_t>(state_.pickedPipe)];
  engine::Sprite* slot = parts_.pipeSlots[static_cast<std::size_t>(state_.placedPipes)];
  ShowPanel(false);
  pipe->setLocalZOrder(kCarriedZ);
  pipe->setPosition(touchPoint());
  // The slot's position is in the truck's space but is used here in the layer's, with the offset
  // making up for it. For the first slot the hand stands at (320, 167 + 400) = (320, 567), and the
  // landing burst at (320, 467).
  parts_.hintHand->setPosition(slot->getPosition() + Vec2(0, kHandAboveSlot));
  if (!pipe->getBoundingBox().intersectsRect(parts_.targetRing->getBoundingBox())) return;
  ShowPanel(true);
  // Later moves of the same touch can get here again. The slot is opaque by then, so sound, burst
  // and praise come once for each pipe.
  if (slot->getOpacity() == kSlotEmpty) {
    PlayEffect(kPipeLandSound);
    StepBurst(parts_.hintHand->getPosition() - Vec2(0, kLandBurstBelowHand));
    PraiseAfter(kClapAndPraise);
    parts_.hintHand->setLocalZOrder(-1);
    pipe->setScale(0);
    slot->setOpacity(kSlotLoaded);
    slot->runAction(engine::EaseBounceInOut::create(engine::Sequence::create(
        engine::MoveBy::create(kPipeHopUp, kSlotHop), engine::MoveBy::create(kPipeHopDown, -kSlotHop))));
    slot->setLocalZOrder(0);
  }
  // Goes on only when the last slot is filled. Then the drop zone is closed and the tie rope
  // starts to pulse to show what comes next.
  for (const engine::Sprite* s : parts_.pipeSlots)
    if (s->getOpacity() != kSlotLoaded) return;
  parts_.targetRing->setScale(0);
  After(parts_.tieRope, kTiePulseAt,
        [this] { parts_.tieRope->runAction(PulseBetween(kTiePulseLow, 1.0f, kTiePulseHalf)); });
}

// Ends a carry whether or not the pipe landed. The pipe goes back to its place and its z, which is
// its index; if it landed it has scale 0 and isn't seen there. The slot's opacity tells whether to
// count it.
void ph8_truckView::PipeRelease() {
  engine::Sprite* pipe = parts_.loosePipes[static_cast<std::size_t>(state_.pickedPipe)];
  ShowPanel(true);
  parts_.hintHand->setLocalZOrder(kHand.z);
  pipe->setLocalZOrder(state_.pickedPipe);
  pipe->setPosition(state_.pipeHome);
  state_.pickedPipe = kNoPipe;
  if (parts_.pipeSlots[static_cast<std::size_t>(state_.placedPipes)]->getOpacity() == kSlotLoaded) {
    ++state_.placedPipes;
    engine::log(" counter : %d", state_.placedPipes);
  }
  if (state_.placedPipes == kPipes) {
    SayAfter(this, kTieVoiceAt, kTieVoice);
    // The hand becomes the button for tying. It is hidden while it moves, and TieTap needs it
    // visible, so the tie can't be tapped during the 1.5 s wait.
    parts_.hintHand->setVisible(false);
    parts_.hintHand->setPosition(ScreenPoint(kTieHandAt));
    After(parts_.hintHand, kTieHandShowsAt, [this] { parts_.hintHand->setVisible(true); });
    return;
  }
  After(parts_.hintHand, kHandBackAfterDrop, [this] {
    // The loop doesn't stop at the first match, so the hand ends up at the remaining pipe with the
    // highest index. With pipes 0 and 4 loaded, it points to pipe 3.
    for (const engine::Sprite* p : parts_.loosePipes)
      if (p->getScale() != 0) parts_.hintHand->setPosition(p->getPosition() - Vec2(kHandLeftOfPipe, 0));
    parts_.hintHand->setVisible(true);
  });
}

// ---- tie and crane -------------------------------------------------------------------------------

bool ph8_truckView::TieTap() {
  if (!(inside(parts_.hintHand) && state_.placedPipes == kPipes && parts_.hintHand->isVisible())) return false;
  jsonClapping();
  StepBurst(parts_.hintHand->getPosition());
  PraiseAfter(kTiePraiseAt);
  SceneTapSound();
  parts_.hintHand->setVisible(false);
  parts_.hintHand->setOpacity(255);
  // Below the 0 to 4 of the pipe steps and not equal to kPipes, so neither the pipe handlers nor
  // this tap react again.
  state_.placedPipes = -1;
  parts_.tieRope->stopAllActions();
  // Puts back the size that the pulse, running between 0.9 and 1, had changed.
  parts_.tieRope->setScale(kTieRopeScale);
  if (engine::Animation* frames = engine::Animation::createWithFormat(kTieRopeFrames, 1, 4, kTieFrameSeconds))
    parts_.tieRope->runAction(engine::Animate::create(frames));
  state_.craneStage = 1;
  parts_.targetRing->setScale(0);
  parts_.targetRing->setPosition(ScreenPoint(kFirstCraneTarget));
  parts_.targetRing->setVisible(true);
  // The ring is visible from now on but has scale 0 until the pulse starts at 6.5 s, so the crane
  // can't properly be tapped while the tying and the fireman's walk are going on.
  After(parts_.targetRing, kFirstCraneTargetAt, [this] { PulseRing(); });
  // The two views swap for the walk. The side view shows and crosses to (200, 241) while the front
  // view makes the same move hidden, and they swap back on arrival at 1.5 + 3 = 4.5 s.
  if (parts_.firemanSide)
    parts_.firemanSide->runAction(engine::Sequence::create(
        Delay(kFiremanLeavesAt), engine::Show::create(),
        engine::MoveTo::create(kFiremanLeaveSeconds, ScreenPoint(kFiremanAside)), engine::Hide::create()));
  if (parts_.firemanFront)
    parts_.firemanFront->runAction(engine::Sequence::create(
        Delay(kFiremanLeavesAt), engine::Hide::create(),
        engine::MoveTo::create(kFiremanLeaveSeconds, ScreenPoint(kFiremanAside)), engine::Show::create()));
  return true;
}

// Works in two taps. The first lowers the arm and hook by 60 and moves the ring to its second
// place; the second bends the arm and swaps in the loose rope and hook. The crane's hook goes from
// (-177, 355) to (-179, 275): 60 down, then 2 left and 20 down.
void ph8_truckView::CraneTap() {
  StepBurst(parts_.targetRing->getPosition());
  PraiseAfter(kClapAndPraise);
  parts_.targetRing->stopAllActions();
  parts_.targetRing->setScale(0);
  if (state_.craneStage == 1) {
    PlayEffect(kCraneSound);
    parts_.targetRing->setPosition(ScreenPoint(kSecondCraneTarget));
    After(parts_.targetRing, kSecondCraneTargetAt, [this] { PulseRing(); });
    for (engine::Sprite* part : parts_.craneParts) part->runAction(engine::MoveBy::create(kArmDownSeconds, kArmDown));
    parts_.craneHook->runAction(engine::MoveBy::create(kArmDownSeconds, kArmDown));
    state_.craneStage = 2;
    return;
  }
  runAction(SoundAction::create(kCraneSound, kArmBendAt, 0));
  RunAfter(parts_.craneParts[0], kArmBendAt, engine::RotateBy::create(kArmBendSeconds, kArmBend));
  for (std::size_t i = 1; i < parts_.craneParts.size(); ++i)
    RunAfter(parts_.craneParts[i], kArmBendAt,
             engine::Spawn::create(engine::MoveBy::create(kArmBendSeconds, kArmPartsBend),
                                   engine::RotateBy::create(kArmBendSeconds, kArmBend)));
  RunAfter(parts_.craneHook, kArmBendAt, engine::MoveBy::create(kArmBendSeconds, kHookBend));
  parts_.dragRope->setLocalZOrder(kRopeZ);
  parts_.dragHook->setLocalZOrder(kRopeZ);
  // By 1 s the bend is over, as it ends at 0.3 + 0.3 = 0.6 s, and the loose hook can take over
  // from the crane's own. Showing it is also what unlocks HookPick, so HookDrag can't stop this
  // wait before it has run.
  After(parts_.dragHook, kRopeTakesOverAt, [this] {
    parts_.dragRope->setVisible(true);
    parts_.dragHook->setVisible(true);
    parts_.craneHook->setScale(0);
  });
  // Neither 1 nor 2, so later touches pass the crane by and go to HookPick.
  state_.craneStage = 3;
  const float m = ScreenFactorMean();
  parts_.hintHand->stopAllActions();
  parts_.hintHand->setOpacity(255);
  parts_.hintHand->setRotation(kHandRotation);
  parts_.hintHand->setScale(0);
  parts_.hintHand->setPosition(ScreenPoint(kDragHintFrom));
  After(parts_.hintHand, kRopeTakesOverAt, [this, m] {
    parts_.hintHand->setVisible(true);
    // Moves of the hand from the hook to the truck, over and over. The scalings of 0 s work as
    // switches: the hand appears, slides for 0.7 s, vanishes, and is put back unseen.
    parts_.hintHand->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(0, kHandScale * m), engine::MoveTo::create(kDragHintSeconds, ScreenPoint(kDragHintTo)),
        engine::ScaleTo::create(0, 0), engine::Place::create(ScreenPoint(kDragHintFrom)))));
  });
}

// ---- hook ----------------------------------------------------------------------------------------

void ph8_truckView::HookPick() {
  // A hook already released (3) stays where the finale put it.
  if (state_.hookState > 1 || !inside(parts_.dragHook) || !parts_.dragHook->isVisible()) return;
  state_.hookState = 1;
}

// Runs for each move with the hook in hand: the hook follows the finger, the rope is turned and
// stretched to reach it, and Clamp is called as soon as the hook's box touches the small ring at
// the clamp point. Setting hookState to 2 there ends the drag even if the finger stays down.
void ph8_truckView::HookDrag() {
  ShowPanel(false);
  // Ends the resting swing that HookRelease starts, which would work against the rotation set
  // below.
  parts_.dragHook->stopAllActions();
  PlayEffect(kRopeDragSound);
  parts_.hintHand->setVisible(false);
  parts_.craneHook->setVisible(false);
  parts_.targetRing->setScale(kClampRingScale * ScreenFactorMean());
  parts_.targetRing->setPosition(ScreenPoint(kClampPoint));
  const Vec2 t = touchPoint(), rope = parts_.dragRope->getPosition();
  parts_.dragHook->setPosition(t);
  parts_.dragRope->setLocalZOrder(kDraggedZ);
  parts_.dragHook->setLocalZOrder(kDraggedZ);
  // The rope hangs straight down at rotation 0. A finger right below its top gives 180 - 180 = 0;
  // one 200 to the right and 200 below gives 135 - 180 = -45, which swings the lower end to the
  // right.
  const float angle = std::atan2(t.x - rope.x, t.y - rope.y) * kRadiansToDegrees - 180;
  parts_.dragRope->setRotation(angle);
  parts_.dragHook->setRotation(angle);
  const float ropeHeight = parts_.dragRope->getContentSize().height;
  // Stretches the rope by distance over picture height: a finger 300 away with a picture 150 high
  // gives 2, times the screen factor. The test keeps a sprite without a picture from causing a
  // division by 0.
  if (ropeHeight > 0) parts_.dragRope->setScaleY(t.distance(rope) / ropeHeight * ScreenFactorY());
  if (parts_.dragHook->getBoundingBox().intersectsRect(parts_.targetRing->getBoundingBox())) Clamp();
}

// Puts a hook that was let go too early back on its swing, with the rope drawn in, ready to be
// picked again. The hand's hint loop was merely hidden during the drag and is still running, so
// making it visible is enough.
void ph8_truckView::HookRelease() {
  engine::AudioPlayer::instance().stopAllEffects();
  ShowPanel(true);
  state_.hookState = 0;
  parts_.hintHand->setVisible(true);
  parts_.dragRope->setLocalZOrder(1);
  parts_.dragHook->setLocalZOrder(1);
  parts_.dragHook->setPosition(ScreenPoint(kHookHangs));
  parts_.dragHook->setRotation(0);
  parts_.dragRope->setScaleY(0);
  parts_.dragHook->runAction(Forever(engine::RotateBy::create(kHookSwingSeconds, -kHookRestSwing),
                                     engine::RotateBy::create(kHookSwingSeconds, kHookRestSwing)));
}

void ph8_truckView::Clamp() {
  // Cuts off the drag sounds, one of which was started with each move. It has to come before the
  // clamp sound, or that would be cut off too.
  engine::AudioPlayer::instance().stopAllEffects();
  ShowPanel(true);
  StepBurst(parts_.targetRing->getPosition());
  PraiseAfter(kClapAndPraise);
  PlayEffect(kClampSound);
  parts_.hintHand->setVisible(false);
  parts_.targetRing->setScale(0);
  state_.hookState = 2;
  // Rope at 0 and hook at 1 both lie under the fire truck's z of 2, so the truck covers them where
  // they meet.
  parts_.dragRope->setLocalZOrder(0);
  parts_.dragHook->setLocalZOrder(1);
  engine::log("ytrukLock = %d", parts_.fireTruck->getLocalZOrder());
  engine::log("hukDmy = %d", parts_.dragHook->getLocalZOrder());
  parts_.dragHook->setPosition(ScreenPoint(kClampedHook));
  parts_.dragRope->setScaleY(kClampedRopeScaleY * ScreenFactorY());
  parts_.dragRope->setRotation(kClampedRopeRotation);
  parts_.fireTruck->setRotation(kTruckLifted);
  // The side view starts from the same place in StartRide and takes over from this one.
  if (parts_.firemanFront) parts_.firemanFront->setVisible(false);
  StartRide();
}

// Everything from the clamp to the garage is set up here in one go as delayed actions. The layer
// itself moves left by the ride's distance, and what should stay on the screen moves right by the
// same amount over the same time. A node added to the layer later must be among the riders, or it
// scrolls away.
void ph8_truckView::StartRide() {
  // The fireman climbs into the cab and the crane driver walks off.
  if (parts_.firemanSide)
    parts_.firemanSide->runAction(engine::Sequence::createWithVector(
        {engine::Show::create(), Call([this] { parts_.firemanSide->setScale(kFrontLook.scale.x, kFrontLook.scale.y); }),
         engine::MoveTo::create(kWalk1Seconds, ScreenPoint(kSideWalk1)), engine::Hide::create(), ZorderLocal::create(0),
         engine::MoveTo::create(kWalk2Seconds, ScreenPoint(kSideWalk2)), engine::Show::create(),
         engine::MoveTo::create(kWalk3Seconds, ScreenPoint(kSideLeaves)), engine::Hide::create()}));
  // The back view moves unseen to the point where the side view arrives after 2 s, takes over for
  // the 3 s walk up, and hides as the side view shows again. That one leaves in another 3 s, so
  // the walk ends at 8 s, when the ride begins.
  if (parts_.firemanBack)
    parts_.firemanBack->runAction(engine::Sequence::create(
        engine::MoveTo::create(kWalk1Seconds, ScreenPoint(kSideWalk1)), engine::Show::create(), ZorderLocal::create(0),
        engine::MoveTo::create(kWalk2Seconds, ScreenPoint(kSideWalk2)), engine::Hide::create()));
  SayAfter(this, kRideVoicesAt, kGarageVoice);
  SayAfter(this, kRideVoicesAt, kTruckGo, 2);
  SayAfter(this, kReachedAt, kReachedVoice);

  // The stage scrolls to the garage; the trucks, the panel and the hook ride along with the screen.
  RunAfter(this, kRideAt, engine::MoveBy::create(kRideSeconds, -ScreenPoint(kRide)));
  std::vector<engine::Node*> riders = {panel(),         parts_.parkedMenus[0], parts_.parkedMenus[1],
                                       parts_.dragRope, parts_.dragHook,       parts_.craneTruck};
  for (engine::Node* rider : riders) RunAfter(rider, kRideAt, engine::MoveBy::create(kRideSeconds, ScreenPoint(kRide)));
  RunAfter(parts_.fireTruck, kFireTruckRideAt, engine::MoveBy::create(kRideSeconds, ScreenPoint(kRide)));
  for (std::size_t i = 0; i < 2; ++i)
    RunAfter(parts_.craneTyres[i], kRideAt,
             engine::Repeat::create(engine::RotateBy::create(kRideTyreSeconds, kRideTyreTurn), kRideTyreTurns));
  for (engine::Sprite* tyre : {parts_.farTyres[0], parts_.farTyres[1], parts_.tyreLeft, parts_.tyreRight})
    RunAfter(tyre, kRideAt,
             engine::Repeat::create(engine::RotateBy::create(kRideTyreSeconds, kFireTyreTurn), kRideTyreTurns));

  // The hand waits over the hook and comes into sight as the garage does.
  parts_.hintHand->stopAllActions();
  parts_.hintHand->setRotation(-kHandRotation);
  // Relies on Clamp leaving the ring at the clamp point: (575, 431) plus (10, 50) puts the hand at
  // (585, 481).
  parts_.hintHand->setPosition(parts_.targetRing->getPosition() + ScreenPoint(kRideHandFromRing));
  After(parts_.hintHand, kHandBobAt, [this] {
    parts_.hintHand->runAction(Forever(engine::MoveBy::create(kHandBobHalf, {0, kHandBob}),
                                       engine::MoveBy::create(kHandBobHalf, {0, -kHandBob})));
  });
  // Starts 2 s after the scroll and so ends 2 s later, at 30 s. When the hand shows at 28.1 s it
  // still has 1.9 s to go, about 182, and slides into place next to the hook.
  RunAfter(parts_.hintHand, kHandRideAt, engine::MoveBy::create(kRideSeconds, ScreenPoint(kRide)));
  // This also unlocks the end: FinalTap needs the hand visible, so it can't come before the stage
  // has stopped at 28 s and the fire truck at 28.05 s.
  After(parts_.hintHand, kHandShowsAt, [this] { parts_.hintHand->setVisible(true); });
}

// ---- the finale ----------------------------------------------------------------------------------

void ph8_truckView::FinalTap() {
  // Moving hookState to 3 right after this test keeps the finale from starting twice and keeps
  // HookPick from taking the hook again.
  if (!(inside(parts_.dragHook) && state_.hookState == 2 && parts_.hintHand->isVisible())) return;
  state_.hookState = 3;
  parts_.fireTruck->setRotation(0);
  if (ParticleSetup* bursts = particles())
    bursts->ResetParticle(false, ScreenPoint(kFinaleToolBurst), kFinaleToolBurstDelay);
  engine::log("  %f    %f ", static_cast<double>(parts_.dragHook->getPositionX()),
              static_cast<double>(parts_.dragHook->getPositionY()));
  parts_.hintHand->stopAllActions();
  parts_.hintHand->setPosition(kHandGone);
  parts_.hintHand->setVisible(false);
  SayAfter(this, 0, kFinaleGo);
  // The hook turns loose in 0.1 s, waits the other 0.9 s, and is gone at 1 s. The rope follows at
  // 1.1 s, when the crane's own hook comes back.
  parts_.dragHook->runAction(engine::Sequence::create(
      engine::RotateBy::create(kHookLetGoSeconds, kHookLetGo), Delay(kHookGoneAt - kHookLetGoSeconds),
      engine::Place::create(ScreenPoint(kHookGone)), engine::ScaleTo::create(0, 0)));
  After(parts_.dragRope, kRopeGoneAt, [this] { parts_.dragRope->setScale(0); });
  After(parts_.craneHook, kRopeGoneAt, [this] {
    // Both are needed: CraneTap had set the scale to 0, and HookDrag had turned the visible flag
    // off.
    parts_.craneHook->setScale(1);
    parts_.craneHook->setVisible(true);
  });
  RunAfter(parts_.craneTruck, kCraneLeavesAt, engine::MoveBy::create(kCraneLeaveSeconds, ScreenPoint(kCraneLeaves)));
  RunAfter(parts_.craneTyres[0], kCraneLeavesAt,
           engine::Repeat::create(engine::RotateBy::create(kLeaveTyreSeconds, kLeaveTyreTurn), kLeaveTyreTurns));
  // The wait is an action of the burst node itself, so the pointer it holds lasts as long as the
  // action does.
  if (ParticleSetup* bursts = particles())
    After(bursts, kPhaseBurstAt,
          [bursts] { bursts->ResetParticle1(true, ScreenPoint(kPhaseBurst), kPhaseBurstDelay); });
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
  // Width and height take turns at 0.95 of the full size, and the fifth step brings back the even
  // shape before the round starts again: 5 times 0.15 makes 0.75 s.
  next->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::ScaleTo::create(kWobbleStep, kWobble * m, m), engine::ScaleTo::create(kWobbleStep, m, kWobble * m),
      engine::ScaleTo::create(kWobbleStep, kWobble * m, m), engine::ScaleTo::create(kWobbleStep, m, kWobble * m),
      engine::ScaleTo::create(kWobbleStep, m, m))));
}
