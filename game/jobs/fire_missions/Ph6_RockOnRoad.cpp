/*
 * Runs a touch scene in two views: a road blocked by a rock, seen from the side, and the rock from
 * the front, where the player drills it apart and drags the pieces to the roadside. Both views are
 * built at the start, the front one at scale 0 until it is needed. Timed callbacks and touch
 * handlers pass control along: a tap on the rock opens the front view, drill ticks break the
 * pieces off, the last break opens the pieces phase, and the last placed piece starts the finale.
 * The fields of state_ decide what a touch means, while the opacity of the rock sprites records
 * their progress, so changing an opacity for looks alone would change the game.
 */
#include "jobs/fire_missions/Ph6_RockOnRoad.h"

#include "bridge/demoClass.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/fire_missions/Butterflies.h"
#include "jobs/fire_missions/MissionKit.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/VoiceOver.h"

using engine::Vec2;

namespace {

constexpr PanelFrame kFrame = {
    .code = PanelCode::kRock,
    .screenView = "Wyndalore : Ph6_RockOnRoad",
    .overlays = {{{Overlay::kHints, 100000}, {Overlay::kParticles, 100000}, {Overlay::kPanel, 100000}}}};

// ---- the side view ----------------------------------------------------------------------------

constexpr ScenePiece kSideBackground = {"Ph5_Side_View_BG.jpg", {384, 512}, 0};
constexpr ScenePiece kRockShadow = {"Ph6_Rock_Sedow.png", {715, 405}, 0};
constexpr ScenePiece kRock = {"Ph6_Rock.png", {715, 405}, 0};
// Two broken pieces that lie beside the road once the front view is done.
struct RoadsidePiece {
  ScenePiece piece;
  float rotation;
};
constexpr RoadsidePiece kRoadsidePieces[] = {{{"Ph6_Rock_Side_Rock_4.png", {685, 600}, 0}, -80},
                                             {{"Ph6_Rock_Side_Rock_2.png", {530, 590}, 0}, 30}};
constexpr float kRoadsideScale = 0.8f;

constexpr Butterfly kSideButterflies[] = {
    {{"orangeBlue1", "Fly", {279, 584}, 0.12f, 0.6f}, kFlightStartWait, kSideFlightOrange},
    {{"pinkBlueButterfly1png", "animation", {422, 553}, 0.12f, 0.6f}, kFlightStartWait, kSideFlightPink},
};

// The truck drives in from the left and stops before the rock.
constexpr TruckLayout kTruckLayout = {.start = {-700, 0},
                                      .shadow = {75, 270},
                                      .truck = {-25, 545},
                                      .tyres = {{{-200, 320}, {270, 320}, {-25, 320}}},
                                      .layerSize = {},
                                      .z = 1};
// The layout's coordinates are those of the parked truck, because the drive ends at offset 0. The
// truck picture at x -25 thus starts at -25 - 700 = -725.
constexpr TruckArrival kArrival = {.to = {0, 0}, .tyreTurn = 600, .swayAngle = 1};
constexpr TruckDeparture kDeparture = {.driveAt = 3.9f, .tyreTurn = 600, .tyreSeconds = 3.2f, .tiltAngle = -1};

// The fireman walks up to the rock from the truck's door and back again.
constexpr int kSideFiremanTag = 500;
constexpr FiremanSpec kSideFireman = {FiremanView::kSide, "Idle", {270, 310}, 0.3f, 0, {0, 20}, 2};
constexpr FiremanSpec kFrontFireman = {FiremanView::kFront, "Idle_Eb", {512, 300}, 0.575f, 0, {0, 40}, 1.5f};
constexpr int kRockFireman = 2;  // the number in the skeletons' names
constexpr Vec2 kFiremanAtRock = {510, 310};
// The same point as the start in kSideFireman, so that the walk back ends where the walk out
// began. Change both together.
constexpr Vec2 kFiremanAtTruck = {270, 310};
// Repeats the scale in kSideFireman. Char_Go_Back needs it as a number of its own to mirror the
// figure and to undo the scale 0 set by In_Tool.
constexpr float kFiremanScale = 0.3f;

constexpr const char* kDustPlist = "VIew2CutPartical.plist";
constexpr Vec2 kDustStart = {484, 350};
constexpr int kDustZ = 10000;
// Never seen: follows the finger.
constexpr ScenePiece kTouchMarker = {"SettingLevel.png", {715, 405}, -100};
constexpr float kTouchMarkerScale = 1.5f;

// ---- the front view ---------------------------------------------------------------------------

constexpr int kFrontViewZ = 5;
constexpr ScenePiece kFrontBackground = {"Ph5_Front_View_BG.jpg", {384, 512}, 0};
constexpr ScenePiece kFog = {"fog.png", {384, 800}, 4};
constexpr float kFogScale = 0.8f;
constexpr SkeletonSpec kSun = {"Sun", "idle", {525, 825}, 0.8f, 2.2f, 4};
constexpr float kSunRock = 7;
constexpr Butterfly kFrontButterflies[] = {
    {{"pinkBlueButterfly1png", "animation", {39, 394}, 0.15f, 0.6f, 6}, kFlightStartWait, kFrontFlightPink},
    {{"orange_Butterfly", "Fly", {20, 295}, 0.15f, 0.6f, 6}, kFlightStartWait, kFrontFlightOrange},
};
constexpr const char* kSkyPlist = "SkyParticle.plist";
constexpr Vec2 kSkyAt = {484, 900};
constexpr int kSkyZ = 10000;

// Piece k of the rock is entry k. Together the four parts show the whole rock; each breaks off
// to its rest place turning to its rotation, which its roadside target shows too.
struct RockPiece {
  Vec2 whole;  // where it lies in the whole rock
  Vec2 rest;  // where it lies once broken off
  float rotation;
  int restZ;
  Vec2 grabBox;  // its grab box's home
  Vec2 hand;
  Vec2 target;  // its place at the roadside
  int targetZ;
  Vec2 ringHint;
  Vec2 pieceOffset;  // the piece in the finger is drawn at the finger plus this
  Vec2 boxOffset;  // and its grab box at the finger plus this
};
// Entry 0 stays empty because 0 stands for no piece, both in RockBreak and in pickedPiece. Pieces
// 1 and 3 belong on the right of the road, 2 and 4 on the left.
constexpr RockPiece kRockPieces[Ph6_RockOnRoad::kPieces + 1] = {
    {},
    {{386, 466}, {300, 500}, -60, 4, {315, 420}, {325, 510}, {760, 350}, 6, {730, 350}, {0, 120}, {15, 50}},
    {{385.5f, 467.5f}, {450, 470}, 10, 4, {480, 425}, {465, 500}, {20, 350}, 5, {50, 350}, {-35, 100}, {0, 50}},
    {{387, 466.5f}, {535, 450}, 120, 6, {565, 365}, {555, 450}, {725, 425}, 5, {725, 425}, {0, 130}, {10, 75}},
    {{388, 466}, {295, 495}, -80, 6, {230, 435}, {200, 550}, {75, 515}, 5, {75, 515}, {50, 120}, {0, 75}},
};
constexpr const char* kRockPartImage = "Ph6_Rock_Part_%d.png";
constexpr const char* kTargetImage = "Ph6_Rock_Side_Rock_%d.png";
constexpr int kRockPartZ = 5;
constexpr const char* kGrabBoxImage = "SettingLevel.png";
constexpr float kGrabBoxScale = 1.5f;
constexpr int kHiddenZ = -100;
constexpr const char* kHandImage = "Common_Indication_Hand.png";
constexpr float kPieceHandScale = 0.7f, kPieceHandRotation = -130;
constexpr int kPieceHandZ = 20;
constexpr float kPieceHandHop = 8, kHandHopSeconds = 0.5f;
// A picked piece is drawn above everything else of the front view.
constexpr int kPickedZ = 1000;

// The ticks (the count before the tick) on which parts break off, and where the dust bursts.
struct RockBreak {
  int count;
  Vec2 dust;
  std::array<int, 2> pieces;  // 0: none
};
// A count of 4 matches the tick that raises drillCount from 4 to 5, which frees piece 4. Piece 3
// follows five ticks later, and pieces 2 and 1 together after another five. The four pieces must
// all appear here, or Check_Driller_Tool_Done would not see the drilling end.
constexpr RockBreak kBreaks[] = {{4, {350, 510}, {4, 0}}, {9, {445, 475}, {3, 0}}, {14, {384, 440}, {2, 1}}};
constexpr float kBreakSeconds = 0.5f, kBreakHop = 5, kBreakHopSeconds = 0.5f;
constexpr int kBreakHops = 3;
constexpr float kDustRestart = 0.1f;
// Long enough to carry the sound of the last break past Stop_Drill_Effect, which silences all
// effects 0.1 s after that break.
constexpr float kBreakSoundDelay = 0.7f;
constexpr VoiceLine kBreakSound = {"stone break1.mp3", 1};

// ---- the drill --------------------------------------------------------------------------------

constexpr ScenePiece kDrillBody = {"Ph6_Drill_Center_Part.png", {1500, 505}, 5};
constexpr const char* kDrillBitImage = "Ph6_Drill_Down_Part.png";
constexpr const char* kDrillHandleImage = "Ph6_Drill_Up_PArt.png";
constexpr const char* kSwitchOffImage = "Ph6_Drill_Switch_Off.png";
constexpr const char* kSwitchOnImage = "Ph6_Drill_Switch_On.png";
// In the body's own space, from the middle of its bottom edge / its centre.
constexpr float kBitY = -40, kHandleY = 115;
constexpr Vec2 kSwitchFromCentre = {40, 105};
// FollowWithDrill reads nothing of this sprite but its opacity: at 255 the drill can still tick,
// at 0 drilling is over.
constexpr float kTipLatchScaleY = 3;
constexpr int kPointBoxZ = -101;
constexpr ScenePiece kDrillHand = {kHandImage, {670, 600}, 100};
constexpr float kDrillHandRotation = -80, kDrillHandHop = 5;

constexpr Vec2 kDrillRest = {600, 450};
constexpr Vec2 kDrillGone = {5000, 505};
// kDrillReady is the delay plus the slide, 0.3 + 2 = 2.3 s. The hand and the latch appear at that
// moment, so it has to change with the other two.
constexpr float kDrillInDelay = 0.3f, kDrillInSeconds = 2, kDrillReady = 2.3f;
constexpr float kDrillOutDelay = 0.1f, kDrillOutSeconds = 2, kDrillOutWait = 1;
// While dragged the body (and its tip latch) hangs below the finger, its working point lower.
constexpr Vec2 kBodyBelowFinger = {0, 100};
// With the finger at (384, 660) the body is drawn at (384, 560) and the working point lies at
// (384, 460), inside kRockArea. The finger therefore stays above the spot being drilled and
// doesn't hide it.
constexpr Vec2 kPointBelowFinger = {0, 200};
// Covers x 335 to 435 and y 410 to 510. The point box has a size of its own, so touching the edge
// of this area is enough.
constexpr engine::Rect kRockArea = {335, 410, 100, 100};
constexpr float kShakeHeight = 10, kShakeHalf = 0.08f;
constexpr float kTickDelay = 0.1f;

// ---- hints, timings, sounds -------------------------------------------------------------------

constexpr Vec2 kRockRing = {680, 405};
constexpr float kRockRingDelay = 6;
constexpr Vec2 kDrillRing = {384, 475};
constexpr float kPieceRingDelay = 0.1f;
constexpr float kTouchOnAt = 9;
constexpr float kWalkAt = 3.5f, kWalkSeconds = 2, kShownAt = 4;
// The walk starts at 3.5 s and takes 2 s, so the stamping begins at 5.5 s, just as he arrives. Two
// rounds of 1.2 + 3 s then last until 13.9 s, which is later than the first possible tap at 9 s.
constexpr float kAngryAfterWalk = 2, kAngrySeconds = 1.2f, kAngryPause = 3;
constexpr unsigned kAngryTimes = 2;
constexpr float kAngryTimeScale = 0.8f, kCalmTimeScale = 0.5f;
constexpr float kInToolDelay = 0.5f;
constexpr float kStopDrillDelay = 0.1f;
constexpr float kHandsDelay = 0.2f, kHandsAfterPlacing = 0.1f;
// Shrinking and growing take 0.5 s each, so one pulse ends as the next one is due and two pulses
// on the same piece don't overlap.
constexpr float kPulseEvery = 1, kPulseHalf = 0.5f, kPulseScale = 0.95f;
constexpr Vec2 kPiecesBurst = {400, 460};
constexpr float kPiecesBurstDelay = 0.2f, kPlacedBurstDelay = 0.1f;
constexpr float kPraiseTouchBack = 0.5f;
// Longer than kPraiseTouchBack, so touches have been given back by the time the finale can start.
constexpr float kFrontViewDoneCheck = 0.7f;

// The finale, from its start.
constexpr Vec2 kIrisAt = {384, 512};
constexpr float kFrontViewCloses = 0.3f;
// The side fireman appears at 3 s, so the two figures overlap by 0.05 s and there is no moment
// without a fireman.
constexpr float kFrontFiremanShown = 3.05f;
constexpr float kClappingAt = 0.5f, kIdleAfterClapping = 1.4f;
// The walk back ends at 3 + 3.5 = 6.5 s from the start of the finale. The truck's sound starts at
// 3.5 + 3.6 = 7.1 s, so he is gone before it is heard. A slower walk would need a later truck.
constexpr float kGoBackAt = 3, kGoBackSeconds = 3.5f, kGoBackTimeScale = 0.8f;
constexpr float kMoveTruckAt = 3.5f;
// From Move_Truck.
constexpr Vec2 kPhaseBurst = {384, 512};
constexpr float kPhaseBurstDelay = 8.5f;
// The award stays for 16 - 10 = 6 s, and the panel returns 1 s after that. The three times must
// keep this order, since they run as separate timers.
constexpr float kAwardAt = 10, kAwardParkedAt = 16, kPanelBackAt = 17;
constexpr AwardPlacement kAward = {10000000};

constexpr VoiceLine kTruckComes = {"fire truck come & stop1.mp3", 5};
constexpr VoiceLine kRemoveIt = {"TIME TO REMOVE IT .mp3", 3};
constexpr float kRemoveItAt = 3;
constexpr VoiceLine kBreakIt[] = {{"BREAK THE ROCK IN TO PIECES .mp3", 3.5f}};
constexpr VoiceLine kCarefully[] = {{"DO IT CAREFULLY .mp3", 2.3f}};
constexpr float kBreakItAt = 2, kCarefullyAfter = 0.1f;
constexpr VoiceLine kPlaceThem = {"PLACE THE PIECES ON THE SIDE .mp3", 3};
constexpr float kPlaceThemAt = 0.6f;
constexpr VoiceLine kGoFurther = {"TIME TO GO FURTHER .mp3", 3};
constexpr float kGoFurtherAt = 0.2f;
constexpr VoiceLine kTruckGoes = {"fire truck go1.mp3", 10};
constexpr float kTruckGoesAt = 3.6f;
constexpr const char* kSwitchSound = "switch on.mp3";
constexpr const char* kJackhammer = "jackhammer.mp3";
constexpr const char* kCarefullyNow = "DO IT CAREFULLY .mp3";
constexpr const char* kPieceDown = "rock pieces put.mp3";
constexpr int kPieceWithWarning = 2;

// These opacities double as the state of a rock part. 254 looks the same as 255 but marks the part
// as broken off, and 0 both hides a part and marks it as placed.
constexpr uint8_t kWhole = 255, kBroken = 254, kPlaced = 0;
// The same trick for the rock of the side view: a tapped rock looks unchanged but no longer passes
// the test for 255.
constexpr uint8_t kTapped = 254;

// Tests against the box in the space of the node's parent, so the point has to be given in that
// space. A null node holds no point.
bool Holds(const engine::Node* node, Vec2 point) { return node && node->getBoundingBox().containsPoint(point); }

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool Ph6_RockOnRoad::init() {
  // panel() and particles() are read right after this, so the frame has to exist first. On failure
  // nothing of the scene is built.
  if (!InitFrame(kFrame)) return false;
  // Emptied before the two views are built, so that their pictures are loaded into a fresh cache.
  engine::TextureCache::instance().removeAllTextures();
  demoClass::YubPromotion_ShowHomeScreenPopup(false);  // asked once more after the cache is emptied
  Ph6_SettingObj = panel();
  Ph6_Partical_Obj = particles();
  SettingPanel::HideItem(panelItem(SettingPanel::kPreviousTag));  // the job's first level

  BuildSideView();
  BuildFrontView();
  FinishFrame();
  StartOpening();
  return true;
}

Ph6_RockOnRoad::~Ph6_RockOnRoad() {
  // The globals are cleared only while they still point to this scene's objects. If another scene
  // has stored its own there by now, those stay untouched.
  if (Ph6_SettingObj == panel()) Ph6_SettingObj = nullptr;
  if (Ph6_Partical_Obj == particles()) Ph6_Partical_Obj = nullptr;
}

void Ph6_RockOnRoad::BuildSideView() {
  Parts& p = parts_;
  p.background = AddPiece(this, kSideBackground);
  p.rockShadow = AddPiece(this, kRockShadow);
  p.rock = AddPiece(this, kRock);
  for (std::size_t i = 0; i < p.roadsidePieces.size(); ++i) {
    engine::Sprite* piece = AddPiece(this, kRoadsidePieces[i].piece);
    piece->setScale(kRoadsideScale);
    piece->setRotation(kRoadsidePieces[i].rotation);
    // These two lie hidden beside the road until StartFinale shows them, so that the side view
    // looks cleared when it returns.
    piece->setVisible(false);
    p.roadsidePieces[i] = piece;
  }
  for (const Butterfly& butterfly : kSideButterflies) AddButterfly(this, butterfly);
  truck_.Build(this, kTruckLayout);

  p.sideFireman = AddFireman(this, kRockFireman, kSideFireman);
  // The skeleton can be null, and the later steps that call it directly check for that as well.
  // Without a fireman the opening just lacks the walk and the stamping.
  if (p.sideFireman) {
    p.sideFireman->setTag(kSideFiremanTag);
    p.sideFireman->setVisible(false);
  }
  p.frontFireman = AddFireman(this, kRockFireman, kFrontFireman);
  if (p.frontFireman) p.frontFireman->setVisible(false);

  p.dust = AddParticles(this, kDustPlist, kDustStart, kDustZ);
  // The dust is created in advance and held still. Rock_Partical restarts it when a part breaks
  // off.
  StopParticles(p.dust);
  p.touchMarker = AddPiece(this, kTouchMarker);
  p.touchMarker->setScale(kTouchMarkerScale);
}

void Ph6_RockOnRoad::BuildFrontView() {
  Parts& p = parts_;
  p.frontView = engine::Layer::create();
  // Scale 0 hides the whole view with everything in it, so one setScale in In_Tool is enough to
  // open it.
  p.frontView->setScale(0);
  addChild(p.frontView, kFrontViewZ);
  engine::Layer* view = p.frontView;

  AddPiece(view, kFrontBackground);
  AddPiece(view, kFog)->setScale(kFogScale);
  RockForever(AddSkeleton(view, kSun), kSunRock);

  for (int k = 1; k <= kPieces; ++k) {
    const RockPiece& piece = kRockPieces[k];
    p.rockParts[k] = createSpriteOrEmpty(view, getFormatedString(kRockPartImage, k), piece.whole, kRockPartZ);
    engine::Sprite* target = createSpriteOrEmpty(view, getFormatedString(kTargetImage, k), piece.target, piece.targetZ);
    target->setRotation(piece.rotation);
    // The roadside picture waits hidden at its place. Its visibility later tells DragPiece whether
    // this piece has been placed.
    target->setVisible(false);
    p.targets[k] = target;
  }
  BuildDrill();
  for (int k = 1; k <= kPieces; ++k) {
    const RockPiece& piece = kRockPieces[k];
    // The grab box is a sprite apart from the rock part, hidden behind the background. Touches are
    // tested against it, so the pulsing and turning of the part don't change where it can be
    // picked.
    p.grabBoxes[k] = createSpriteOrEmpty(view, kGrabBoxImage, piece.grabBox, kHiddenZ);
    p.grabBoxes[k]->setScale(kGrabBoxScale);
  }
  for (int k = 1; k <= kPieces; ++k) {
    engine::Sprite* hand = createSpriteOrEmpty(view, kHandImage, kRockPieces[k].hand, kPieceHandZ);
    hand->setScale(kPieceHandScale);
    hand->setRotation(kPieceHandRotation);
    hand->setVisible(false);
    HopForever(hand, kPieceHandHop, kHandHopSeconds);
    p.pieceHands[k] = hand;
  }
  for (const Butterfly& butterfly : kFrontButterflies) AddButterfly(view, butterfly);
  AddParticles(view, kSkyPlist, kSkyAt, kSkyZ);
}

void Ph6_RockOnRoad::BuildDrill() {
  Parts& p = parts_;
  engine::Layer* view = p.frontView;
  p.drillBody = AddPiece(view, kDrillBody);
  const engine::Size size = p.drillBody->getContentSize();
  // Children are placed from the body's bottom left corner, so offsets from its centre need half
  // its size added. In a body of 200 by 300, the switch would sit at (100 + 40, 150 + 105) = (140,
  // 255).
  const Vec2 centre = {size.width / 2, size.height / 2};
  // Bit, handle and both switch pictures are children of the body, so moving the body moves the
  // whole drill. The bit's order of -1 draws it behind the body.
  p.drillBit = createSpriteOrEmpty(p.drillBody, kDrillBitImage, {centre.x, kBitY}, -1);
  p.drillHandle = createSpriteOrEmpty(p.drillBody, kDrillHandleImage, {centre.x, kHandleY});
  p.switchOff = createSpriteOrEmpty(p.drillBody, kSwitchOffImage, centre + kSwitchFromCentre);
  p.switchOn = createSpriteOrEmpty(p.drillBody, kSwitchOnImage, centre + kSwitchFromCentre);
  // The two switch pictures share one spot and are swapped by GrabDrill and ReleaseDrill.
  p.switchOn->setVisible(false);

  p.tipLatch = createSpriteOrEmpty(view, kDrillHandleImage, kParked, kHiddenZ);
  p.tipLatch->setScaleY(kTipLatchScaleY);
  p.pointBox = createSpriteOrEmpty(view, kGrabBoxImage, kParked, kPointBoxZ);
  p.drillHand = AddPiece(view, kDrillHand);
  p.drillHand->setRotation(kDrillHandRotation);
  p.drillHand->setVisible(false);
  HopForever(p.drillHand, kDrillHandHop, kHandHopSeconds);
}

// ---- the opening -------------------------------------------------------------------------------

void Ph6_RockOnRoad::StartOpening() {
  truck_.Arrive(kArrival);
  runAction(VoiceOver().say(kTruckComes).action());
  RingAt(*this, kRockRing, kRockRingDelay);
  // Touches stay off until Set_Touch at 9 s, so the rock can't be tapped while the truck and the
  // fireman are still arriving.
  SwitchOwnTouches(*this, false);
  scheduleOnce(&Ph6_RockOnRoad::Set_Touch, kTouchOnAt);
  runAction(VoiceOver().wait(kRemoveItAt).say(kRemoveIt).action());
  scheduleOnce(&Ph6_RockOnRoad::Char_Walk_Step, kWalkAt);
  RunOn(parts_.sideFireman, After(kShownAt, engine::Show::create()));
}

void Ph6_RockOnRoad::Set_Touch(float /*dt*/) { SwitchOwnTouches(*this, true); }

void Ph6_RockOnRoad::Char_Walk_Step(float /*dt*/) {
  engine::SkeletonNode* fireman = parts_.sideFireman;
  if (!fireman) return;
  PlayAfresh(fireman, "Walk_Step_2(Eb)", true);
  fireman->setVisible(true);
  fireman->runAction(engine::MoveTo::create(kWalkSeconds, kFiremanAtRock));
  scheduleOnce(&Ph6_RockOnRoad::Char_Engry, kAngryAfterWalk);
}

void Ph6_RockOnRoad::Char_Engry(float /*dt*/) {
  engine::SkeletonNode* fireman = parts_.sideFireman;
  if (!fireman) return;
  // Ends the looping walk. The rounds below run as one action on the fireman, which Char_Go_Back
  // relies on when it stops his actions.
  fireman->clearTracks();
  fireman->runAction(engine::Repeat::create(
      engine::Sequence::create(
          engine::CallFunc::create([this] { charangrycontinue(); }), engine::DelayTime::create(kAngrySeconds),
          engine::CallFunc::create([this] { stopcontinueangry(); }), engine::DelayTime::create(kAngryPause)),
      kAngryTimes));
}

void Ph6_RockOnRoad::charangrycontinue() {
  if (!parts_.sideFireman) return;
  PlayAfresh(parts_.sideFireman, "Angry_Step_2", false);
  parts_.sideFireman->setTimeScale(kAngryTimeScale);
}

void Ph6_RockOnRoad::stopcontinueangry() {
  if (!parts_.sideFireman) return;
  PlayAfresh(parts_.sideFireman, "Idle_Eb", true);
  // The slower time scale stays on the skeleton after this, which is why Char_Go_Back sets its
  // own.
  parts_.sideFireman->setTimeScale(kCalmTimeScale);
}

// ---- touches -----------------------------------------------------------------------------------

bool Ph6_RockOnRoad::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  const Vec2 t = touchPoint();
  parts_.touchMarker->setPosition(t);
  // The opacity test lets a single tap through. The rock stays visible for another 0.5 s until
  // In_Tool hides it, and a second tap in that time would restart the switch.
  if (parts_.rock->isVisible() && Holds(parts_.rock, t) && parts_.rock->getOpacity() == kWhole) TapRock();
  // Once the pieces phase has begun the drill no longer reacts, so a touch near its old place goes
  // to the pieces.
  if (!state_.piecesPhase && TouchesDrill()) GrabDrill();
  if (state_.piecesPhase) PickPiece();
  return true;
}

void Ph6_RockOnRoad::onTouchesMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  parts_.touchMarker->setPosition(touchPoint());
  if (state_.drillDragState == kDragging) FollowWithDrill();
  if (state_.piecesPhase) DragPiece();
}

void Ph6_RockOnRoad::onTouchesEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  parts_.touchMarker->setPosition(kParked);
  // Grabbing the drill or picking a piece hid the panel. It comes back here whichever of them the
  // touch did.
  ShowPanel(true);
  // Has to come before the pieces block: it puts the drill back at its rest place, and in the
  // pieces phase the block below then parks it out of the way.
  if (state_.drillGrabbed) ReleaseDrill();
  if (state_.piecesPhase) {
    parts_.drillBody->stopAllActions();
    parts_.drillBody->setPosition(kParked);
    Show_Hand_Indication();
    HideRing(*this);
    // Does nothing if the piece was placed during the drag, because PlacePiece has set pickedPiece
    // to 0.
    ReturnPiece();
  }
  const Vec2 t = touchPoint();
  engine::logPrint(engine::LogPriority::Debug, className().c_str(), "Vec2(%2.0f,%2.0f)", t.x, t.y);
}

// ---- the rock and the switch to the front view -----------------------------------------------------

void Ph6_RockOnRoad::TapRock() {
  parts_.rock->setOpacity(kTapped);
  SceneTapSound();
  CloseAndOpenIris(this, kIrisAt, false);
  HideRing(*this);
  scheduleOnce(&Ph6_RockOnRoad::In_Tool, kInToolDelay);
}

void Ph6_RockOnRoad::In_Tool(float /*dt*/) {
  Parts& p = parts_;
  engine::AudioPlayer::instance().stopAllEffects();
  // Scaled to 0 rather than hidden, while his stamping rounds may still be running. Char_Go_Back
  // gives him his size back.
  if (p.sideFireman) p.sideFireman->setScale(0);
  p.rock->setVisible(false);
  p.rockShadow->setVisible(false);
  p.frontView->setScale(1);
  runAction(VoiceOver().wait(kBreakItAt).say(kBreakIt).wait(kCarefullyAfter).say(kCarefully).action());
  p.drillHand->runAction(After(kDrillReady, engine::Show::create()));
  p.drillBody->runAction(
      After(kDrillInDelay, engine::EaseBackInOut::create(engine::MoveTo::create(kDrillInSeconds, kDrillRest))));
  p.tipLatch->runAction(After(kDrillReady, engine::Place::create(kDrillRest)));
}

// ---- drilling ----------------------------------------------------------------------------------

bool Ph6_RockOnRoad::TouchesDrill() const {
  const Parts& p = parts_;
  if (Holds(p.drillBody, touchPoint())) return true;
  // Handle and bit are children of the body, so their boxes are in its space and the touch has to
  // be converted into it. The body's own box, tested above, needs no conversion.
  const Vec2 inBody = p.drillBody->convertToNodeSpace(convertToWorldSpace(touchPoint()));
  return Holds(p.drillHandle, inBody) || Holds(p.drillBit, inBody);
}

void Ph6_RockOnRoad::GrabDrill() {
  Parts& p = parts_;
  PlayEffect(kSwitchSound);
  p.drillHand->setVisible(false);
  p.switchOn->setVisible(true);
  p.switchOff->setVisible(false);
  state_.drillGrabbed = true;
  Start_Drill();
  state_.drillDragState = kDragging;
  ShowPanel(false);
  p.drillBody->setPosition(touchPoint() - kBodyBelowFinger);
  p.tipLatch->setPosition(touchPoint() - kBodyBelowFinger);
  p.pointBox->setPosition(touchPoint() - kPointBelowFinger);
  RingAt(*this, kDrillRing, 0);
  // The sound loops, so its id is kept for ReleaseDrill and Check_Driller_Tool_Done to stop it.
  state_.jackhammerId = engine::AudioPlayer::instance().playEffect(kJackhammer, true);
}

void Ph6_RockOnRoad::Start_Drill() {
  parts_.drillBody->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::MoveBy::create(kShakeHalf, {0, kShakeHeight}), engine::MoveBy::create(kShakeHalf, {0, -kShakeHeight}))));
}

void Ph6_RockOnRoad::FollowWithDrill() {
  Parts& p = parts_;
  p.drillBody->setPosition(touchPoint() - kBodyBelowFinger);
  p.tipLatch->setPosition(touchPoint() - kBodyBelowFinger);
  p.pointBox->setPosition(touchPoint() - kPointBelowFinger);
  // Goes on only if the working point reaches the rock and the latch is still at full opacity. The
  // latch matters after the last break: a new grab would set the drag state again, but no further
  // tick could follow.
  if (!p.pointBox->getBoundingBox().intersectsRect(kRockArea) || p.tipLatch->getOpacity() != kWhole) return;
  HideRing(*this);
  // Scheduled again on every such move, it waits 0.1 s from the last one.
  scheduleOnce(&Ph6_RockOnRoad::Check_Drop_Rock, kTickDelay);
}

void Ph6_RockOnRoad::Check_Drop_Rock(float /*dt*/) {
  // Keeps the old count for the table and raises the stored one. The count survives letting go of
  // the drill, so the player continues where he stopped.
  const int counted = state_.drillCount++;
  for (const RockBreak& rockBreak : kBreaks) {
    if (rockBreak.count != counted) continue;
    if (parts_.dust) parts_.dust->setPosition(rockBreak.dust);
    // The position is set at once and the restart follows 0.1 s later, so the burst starts at its
    // new place.
    scheduleOnce(&Ph6_RockOnRoad::Rock_Partical, kDustRestart);
    for (int piece : rockBreak.pieces)
      if (piece && parts_.rockParts[piece]->getOpacity() == kWhole) BreakOff(piece);
  }
  Check_Driller_Tool_Done();
}

void Ph6_RockOnRoad::BreakOff(int piece) {
  const RockPiece& data = kRockPieces[piece];
  // Runs on the scene as an action, so the wait of 0.7 s goes on even if the drill is let go
  // meanwhile.
  runAction(VoiceOver().wait(kBreakSoundDelay).say(kBreakSound).action());
  engine::Sprite* part = parts_.rockParts[piece];
  // Turns and moves for 0.5 s, then hops three times on the spot for another 0.5 s.
  part->runAction(engine::Sequence::create(engine::Spawn::create(engine::RotateTo::create(kBreakSeconds, data.rotation),
                                                                 engine::MoveTo::create(kBreakSeconds, data.rest)),
                                           engine::JumpBy::create(kBreakHopSeconds, {0, 0}, kBreakHop, kBreakHops)));
  // Marked at once, not when the movement ends. The check that follows in the same tick therefore
  // already counts this part, and the last break ends the drilling without another tick.
  part->setOpacity(kBroken);
}

void Ph6_RockOnRoad::Rock_Partical(float /*dt*/) { RestartParticles(parts_.dust); }

void Ph6_RockOnRoad::Check_Driller_Tool_Done() {
  Parts& p = parts_;
  for (int k = 1; k <= kPieces; ++k)
    if (p.rockParts[k]->getOpacity() != kBroken) return;
  // The finger is usually still down at this point. Clearing the drag state keeps its next moves
  // from pulling the drill back while it slides out.
  state_.drillDragState = 0;
  engine::AudioPlayer::instance().stopEffect(state_.jackhammerId);
  PlayEffect(kSwitchSound);
  p.tipLatch->setOpacity(0);
  p.tipLatch->setPosition(kParked);
  p.pointBox->setPosition(kParked);
  p.drillHand->setPosition(kParked);
  p.drillBody->runAction(engine::Sequence::create(
      engine::DelayTime::create(kDrillOutDelay), engine::MoveTo::create(kDrillOutSeconds, kDrillGone),
      engine::DelayTime::create(kDrillOutWait), engine::ScaleTo::create(0, 0)));
  scheduleOnce(&Ph6_RockOnRoad::Stop_Drill_Effect, kStopDrillDelay);
  unschedule(&Ph6_RockOnRoad::Check_Drop_Rock);
}

void Ph6_RockOnRoad::Stop_Drill_Effect(float /*dt*/) {
  engine::AudioPlayer::instance().stopAllEffects();
  runAction(VoiceOver().wait(kPlaceThemAt).say(kPlaceThem).action());
  ToolBurstAt(*this, kPiecesBurst, kPiecesBurstDelay);
  scheduleOnce(&Ph6_RockOnRoad::Show_Hand_Indication, kHandsDelay);
  schedule(&Ph6_RockOnRoad::Rand_ScalInOut_Effect, kPulseEvery);
  // From here on touches pick pieces instead of the drill. It is set 0.1 s after the last break,
  // together with the hints.
  state_.piecesPhase = true;
}

// Every touch end after the first grab lets the drill go, whatever the touch did.
void Ph6_RockOnRoad::ReleaseDrill() {
  Parts& p = parts_;
  state_.drillDragState = 0;
  // Ends the shaking before the body is put back; otherwise it would go on shaking at its rest
  // place.
  p.drillBody->stopAllActions();
  p.drillBody->setPosition(kDrillRest);
  p.tipLatch->setPosition(kParked);
  p.pointBox->setPosition(kParked);
  p.switchOn->setVisible(false);
  p.switchOff->setVisible(true);
  PlayEffect(kSwitchSound);
  engine::AudioPlayer::instance().stopEffect(state_.jackhammerId);
  HideRing(*this);
  // Drops a tick that is still waiting for its 0.1 s, so nothing breaks off after the finger has
  // left.
  unschedule(&Ph6_RockOnRoad::Check_Drop_Rock);
  StopParticles(p.dust);
}

// ---- the pieces --------------------------------------------------------------------------------

void Ph6_RockOnRoad::Show_Hand_Indication(float /*dt*/) {
  // Also sets the hands of placed pieces visible, but PlacePiece gave those opacity 0, so they
  // stay unseen.
  for (int k = 1; k <= kPieces; ++k) parts_.pieceHands[k]->setVisible(true);
}

void Ph6_RockOnRoad::Rand_ScalInOut_Effect(float /*dt*/) {
  // The lowest two bits give 0 to 3, plus 1 gives a piece from 1 to 4. This fits exactly four
  // pieces. A placed piece may be drawn too, but at opacity 0 its pulse isn't seen.
  const int piece = static_cast<int>(engine::random32() & 3u) + 1;
  parts_.rockParts[piece]->runAction(engine::Sequence::create(engine::ScaleTo::create(kPulseHalf, kPulseScale),
                                                              engine::ScaleTo::create(kPulseHalf, 1)));
}

void Ph6_RockOnRoad::PickPiece() {
  for (int k = 1; k <= kPieces; ++k) {
    // Where boxes overlap, the piece with the lowest number wins. Boxes of placed pieces are
    // parked, so they are out of the choice.
    if (!Holds(parts_.grabBoxes[k], touchPoint())) continue;
    SceneTapSound();
    parts_.pieceHands[k]->setVisible(false);
    state_.pickedPiece = k;
    parts_.rockParts[k]->setLocalZOrder(kPickedZ);
    RingAt(*this, kRockPieces[k].ringHint, kPieceRingDelay);
    ShowPanel(false);
    return;
  }
}

void Ph6_RockOnRoad::DragPiece() {
  const int k = state_.pickedPiece;
  if (k < 1 || k > kPieces) return;  // a touch that picked nothing, or a piece already placed
  const RockPiece& piece = kRockPieces[k];
  parts_.rockParts[k]->setPosition(touchPoint() + piece.pieceOffset);
  parts_.grabBoxes[k]->setPosition(touchPoint() + piece.boxOffset);
  // The piece counts as placed once its grab box covers the target point; the finger itself
  // needn't be there. For piece 2 a finger at (20, 300) puts the box at (20, 350), right on the
  // target.
  if (Holds(parts_.grabBoxes[k], piece.target) && !parts_.targets[k]->isVisible()) PlacePiece(k);
}

void Ph6_RockOnRoad::PlacePiece(int k) {
  Parts& p = parts_;
  // Ends the drag at once, so later moves of the same touch don't pull the piece out again and the
  // touch end doesn't send it back.
  state_.pickedPiece = 0;
  p.rockParts[k]->setPosition(kParked);
  p.grabBoxes[k]->setPosition(kParked);
  if (k == kPieceWithWarning) {
    // Stops the effects before the warning, the sound of the piece and the praise start. Further
    // down it would cut those off as well.
    engine::AudioPlayer::instance().stopAllEffects();
    PlayEffect(kCarefullyNow);
  }
  PlayEffect(kPieceDown);
  // Check_Rock_FrontView_Done counts the piece as finished by this value.
  p.rockParts[k]->setOpacity(kPlaced);
  p.targets[k]->setVisible(true);
  p.pieceHands[k]->setOpacity(0);
  HideRing(*this);
  if (k < kPieces) scheduleOnce(&Ph6_RockOnRoad::Show_Hand_Indication, kHandsAfterPlacing);
  ToolBurstAt(*this, kRockPieces[k].target, kPlacedBurstDelay);
  correctAppreciationVocal();
  ShowPanel(true);
  scheduleOnce(&Ph6_RockOnRoad::Check_Rock_FrontView_Done, kFrontViewDoneCheck);
}

void Ph6_RockOnRoad::ReturnPiece() {
  const int k = state_.pickedPiece;
  if (k < 1 || k > kPieces) return;
  const RockPiece& piece = kRockPieces[k];
  // Sends a piece dropped short of its target back to where it broke off, its grab box to its home
  // and its drawing order down from kPickedZ. The next drag starts from the same state as the
  // first.
  parts_.rockParts[k]->setPosition(piece.rest);
  parts_.grabBoxes[k]->setPosition(piece.grabBox);
  parts_.rockParts[k]->setLocalZOrder(piece.restZ);
  engine::logPrint(engine::LogPriority::Debug, className().c_str(), "%d", k - 1);
  state_.pickedPiece = 0;
}

void Ph6_RockOnRoad::correctAppreciationVocal() {
  SwitchOwnTouches(*this, false);
  // The id of the last praise goes in and the new one is kept for the next call.
  state_.praiseId = SayRoadPraise(state_.praiseId, true);
  scheduleOnce(&Ph6_RockOnRoad::Set_Touch, kPraiseTouchBack);
}

void Ph6_RockOnRoad::Check_Rock_FrontView_Done(float /*dt*/) {
  // Runs after each placement and gives up while a piece is left. The order in which the player
  // places them makes no difference.
  for (int k = 1; k <= kPieces; ++k)
    if (parts_.rockParts[k]->getOpacity() != kPlaced) return;
  StartFinale();
}

// ---- the finale --------------------------------------------------------------------------------

void Ph6_RockOnRoad::StartFinale() {
  Parts& p = parts_;
  CloseAndOpenIris(this, kIrisAt, false);
  for (engine::Sprite* piece : p.roadsidePieces) piece->setVisible(true);
  // From now on touches no longer pick or drag pieces during the finale.
  state_.piecesPhase = false;
  p.frontView->runAction(After(kFrontViewCloses, engine::ScaleTo::create(0, 0)));
  RunOn(p.frontFireman, engine::Sequence::create(engine::Show::create(), engine::DelayTime::create(kFrontFiremanShown),
                                                 engine::Hide::create()));
  scheduleOnce(&Ph6_RockOnRoad::Char_Front_Clapping, kClappingAt);
  scheduleOnce(&Ph6_RockOnRoad::Char_Go_Back, kGoBackAt);
  scheduleOnce(&Ph6_RockOnRoad::Move_Truck, kMoveTruckAt);
  unschedule(&Ph6_RockOnRoad::Check_Rock_FrontView_Done);
}

void Ph6_RockOnRoad::Char_Front_Clapping(float /*dt*/) {
  PlayAfresh(parts_.frontFireman, "Clapping", true);
  scheduleOnce(&Ph6_RockOnRoad::Char_Front_Idel, kIdleAfterClapping);
}

void Ph6_RockOnRoad::Char_Front_Idel(float /*dt*/) { PlayAfresh(parts_.frontFireman, "Idle_Eb", true); }

void Ph6_RockOnRoad::Char_Go_Back(float /*dt*/) {
  engine::SkeletonNode* fireman = parts_.sideFireman;
  if (!fireman) return;
  // Stops stamping rounds that may be left from the opening. They would otherwise replace the walk
  // with the angry or the idle animation.
  fireman->stopAllActions();
  PlayAfresh(fireman, "Walk_Step_2(Eb)", true);
  fireman->setTimeScale(kGoBackTimeScale);
  fireman->setVisible(true);
  // The negative x scale mirrors him, so he faces the truck on the way back. It also undoes the
  // scale 0 from In_Tool, without which he would walk unseen.
  fireman->setScale(-kFiremanScale, kFiremanScale);
  fireman->runAction(
      engine::Sequence::create(engine::MoveTo::create(kGoBackSeconds, kFiremanAtTruck), engine::Hide::create()));
}

void Ph6_RockOnRoad::Move_Truck(float /*dt*/) {
  engine::AudioPlayer::instance().stopAllEffects();
  runAction(VoiceOver().wait(kGoFurtherAt).say(kGoFurther).action());
  // A second action of its own, so the truck's sound keeps its time of 3.6 s regardless of how
  // long the spoken line takes.
  runAction(VoiceOver().wait(kTruckGoesAt).say(kTruckGoes).action());
  truck_.Leave(kDeparture);
  if (ParticleSetup* bursts = particles()) bursts->ResetParticle(true, kPhaseBurst, kPhaseBurstDelay);
  scheduleOnce(&Ph6_RockOnRoad::call_Achivement_Screen, kAwardAt);
  scheduleOnce(&Ph6_RockOnRoad::Remove_Achivement_Screen, kAwardParkedAt);
  scheduleOnce(&Ph6_RockOnRoad::show_setting_panel, kPanelBackAt);
}

void Ph6_RockOnRoad::call_Achivement_Screen(float /*dt*/) { missionEnd_.Call(*this, kAward); }
void Ph6_RockOnRoad::Remove_Achivement_Screen(float /*dt*/) { missionEnd_.Remove(); }
// Brings the panel back with its next item as the one to tap, which is the way on from here.
void Ph6_RockOnRoad::show_setting_panel(float /*dt*/) { MissionEnd::ShowPanel(*this, SettingPanel::kNextTag); }
