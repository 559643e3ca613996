/*
 * Plays a mission in which a log blocks the fire truck: the player taps it, starts a chainsaw,
 * makes two cuts and drags the pieces to the roadside, and the truck drives on. Both views are
 * built at the start, and the front one waits at scale 0 until the log is tapped. Control passes
 * through timed callbacks and the flags in state_, which the touch handlers read to decide whether
 * a move pulls the cord, carries the saw, draws a cut or drags a piece. Sprite opacity also serves
 * as state: it tells whether the log was tapped, a guide used or a piece placed. A poll every half
 * second starts the finale once the pieces are all at opacity 0.
 */
#include "jobs/fire_missions/Ph5_WoodOnRoad.h"

#include "bridge/demoClass.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/LayerColor.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/fire_missions/Butterflies.h"
#include "jobs/fire_missions/MissionKit.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/VoiceOver.h"

using engine::Rect;
using engine::Vec2;

namespace {

constexpr PanelFrame kFrame = {
    .code = PanelCode::kLog,
    .screenView = "Wyndalore : Ph5_WoodOnRoad",
    .overlays = {{{Overlay::kHints, 100000}, {Overlay::kParticles, 100000}, {Overlay::kPanel, 100000}}}};

// Both views are 1024 x 768 colour layers; their backgrounds are stretched back over the squash.
constexpr engine::Size kViewSize = {1024, 768};
constexpr float kBackgroundScaleY = 1.26f;

// ---- the side view ----------------------------------------------------------------------------

constexpr ScenePiece kSideBackground = {"Ph5_Side_View_BG.jpg", {384, 512}, 0};
// The two cut pieces that lie beside the road once the front view is done.
constexpr ScenePiece kSidePieces[] = {{"Ph5_CutWood_Part_1.png", {505, 575}, 0},
                                      {"Ph5_CutWood_Part_2.png", {675, 580}, 0}};
constexpr float kSidePieceScale = 0.6f;
constexpr ScenePiece kLogShadow = {"Ph5_Wood_Sedow.png", {946, 321}, 0};
constexpr ScenePiece kLog = {"Ph5_Wood.png", {684, 346}, 0};
// Far outside the 1024 x 768 view, so the log and its shadow vanish and no touch on the screen can
// fall inside the log's box again.
constexpr Vec2 kLogGone = {5000, 5000};

// Two butterflies over the meadow, three more far off to the right, hopping as they fly.
constexpr FlightLeg kSideFlight3[] = {Hopping(TurnAndFly(-50, {947, 645}, 0.5f, 2), 2),
                                      Hopping(TurnAndFly(-90, {905, 651}, 0.5f, 2), 2),
                                      Hopping(TurnAndFly(90, {969, 666}, 0.5f, 2), 2)};
constexpr FlightLeg kSideFlight4[] = {Hopping(Fly({966, 625}, 2, 1), 2), Hopping(Fly({967, 669}, 2, 1), 2),
                                      Hopping(Fly({980, 642}, 2, 1), 2)};
constexpr FlightLeg kSideFlight5[] = {Hopping(Fly({962, 640}, 2, 1), 2), Hopping(Fly({944, 659}, 2, 1), 2),
                                      Hopping(Fly({921, 645}, 2, 1), 2)};
constexpr Butterfly kSideButterflies[] = {
    {{"orangeBlue1", "Fly", {279, 584}, 0.12f}, kFlightStartWait, kSideFlightOrange},
    {{"pinkBlueButterfly1png", "animation", {422, 553}, 0.12f}, kFlightStartWait, kSideFlightPink},
    {{"orangeBlue1", "Fly", {938, 573}, 0.06f, 1, 4}, 0, kSideFlight3},
    {{"orange_Butterfly", "Fly", {933, 650}, 0.06f, 1, 4}, 0, kSideFlight4},
    {{"pinkBlueButterfly1png", "animation", {988, 655}, 0.06f, 1, 4}, 0, kSideFlight5},
};

// The truck drives in from the left and stops before the log, idles, and drives off at the end.
constexpr TruckLayout kTruckLayout = {.start = {-700, 100},
                                      .shadow = {223, 219},
                                      .truck = {-7, 496},
                                      .tyres = {{{-180, 268}, {290, 270}, {-7, 268}}},
                                      .layerSize = kViewSize,
                                      .z = 1};
constexpr TruckArrival kArrival = {.to = {0, 100}, .tyreTurn = 360, .swayAngle = 2};
constexpr TruckDeparture kDeparture = {.driveAt = 3.6f, .tyreTurn = 360, .tyreSeconds = 4};
// The truck breathes every 0.4 s for the first 6 s of the scene, and every 0.6 s once Move_Truck
// starts it again for the departure.
constexpr float kBreathEvery = 0.4f, kBreathStopsAt = 6, kBreathEveryLeaving = 0.6f;
// The bell, the siren and the horn of the truck: parked for good, never seen.
constexpr const char* kTruckParkedImages[] = {"Ph5_Alarm (1).png", "Ph5_Bhopu.png"};
constexpr const char* kBellImage = "Ph5_Bell1.png";
constexpr const char* kBellSwingImage = "Ph5_Bell2.png";
constexpr float kBellSwingWait = 0.2f, kBellSwing = 3, kBellSwingSeconds = 0.3f;

// The fireman walks up to the log from the truck and back again.
constexpr int kSideFiremanTag = 500;
constexpr int kLogFireman = 2;  // `which_fireman` in this scene
constexpr FiremanSpec kSideFireman = {FiremanView::kSide, "Idle", {295, 348}, 0.3f, 0, {0, 20}, 2};
constexpr FiremanSpec kFrontFireman = {FiremanView::kFront, "Idle_Eb", {640, 348}, 0.6f, 0, {0, 40}, 1.5f};
constexpr Vec2 kFiremanAtLog = {585, 350};
constexpr Vec2 kFiremanBack = {350, 348};
constexpr float kFiremanScale = 0.3f;

constexpr const char* kSawdustPlist = "wood8.plist";
constexpr Vec2 kSawdustAt[Ph5_WoodOnRoad::kCuts] = {{350, 415}, {460, 415}};  // by cut
// The sawdust belongs to the scene, not to the front view, so it needs a z above kFrontViewZ to
// show over the cut.
constexpr int kSawdustZ = 10000;
// Never seen: the finger's box while the cord is pulled.
constexpr ScenePiece kProbe = {"9_Bel.png", {761, 266}, -100};
constexpr float kProbeScale = 0.6f;

// ---- the front view ---------------------------------------------------------------------------

constexpr int kFrontViewZ = 5;
constexpr ScenePiece kFrontBackground = {"Ph5_Front_View_BG.jpg", {384, 512}, 0};
constexpr ScenePiece kFog = {"fog (2).png", {3009, 670}, 4};
constexpr float kFogScale = 0.6f;
constexpr SkeletonSpec kSun = {"Sun", "idle", {392, 841}, 0.8f, 1, 4};
constexpr float kSunRock = 7;
constexpr ScenePiece kTrees[] = {{"Ph5_Tree_1.png", {240, 474}, 5},
                                 {"Ph5_Tree_2.png", {786, 470}, 5},
                                 {"Ph5_Tree_3.png", {140, 478}, 5},
                                 {"Ph5_Tree_4.png", {105, 472}, 5},
                                 {"Ph5_Tree_5.png", {828, 481}, 4}};
constexpr FlightLeg kFrontFlight8[] = {Fly({986, 315}), Fly({974, 358}), Fly({936, 301}), Fly({965, 346}),
                                       Fly({1012, 263})};
constexpr FlightLeg kFrontFlight9[] = {Fly({932, 302}),  Fly({945, 377}),  Fly({987, 317}),
                                       Fly({1000, 258}), Fly({1019, 325}), Fly({970, 249})};
constexpr Butterfly kFrontButterflies[] = {
    {{"pinkBlueButterfly1png", "animation", {39, 394}, 0.15f, 1, 6}, kFlightStartWait, kFrontFlightPink},
    {{"orange_Butterfly", "Fly", {20, 295}, 0.15f, 1, 6}, kFlightStartWait, kFrontFlightOrange},
    {{"pinkBlueButterfly1png1", "animation", {1012, 263}, 0.15f, 1, 6}, kFlightStartWait, kFrontFlight8},
    {{"orangeBlue1", "Fly", {970, 249}, 0.15f, 1, 6}, kFlightStartWait, kFrontFlight9},
};
constexpr const char* kSkyPlist = "SkyParticle.plist";
constexpr Vec2 kSkyAt = {384, 900};
constexpr int kSkyZ = 10000;

// Piece k of the log is entry k; together the three show the whole log, each over its shadow.
struct LogPiece {
  Vec2 at;  // in the whole log; its grab zone and its shadow lie there too
  // The pieces lie at z 6 to 8, between the blade's z while it cuts (5) and its z while it is
  // carried (9).
  int z;
  Vec2 hand;
  Rect target;  // its box meeting this places it
  Vec2 roadside;  // the placed piece shown at the roadside
  Vec2 ringHint;
  // For piece 1 a finger at (100, 300) draws the piece at (100, 380), so it stays visible above
  // the fingertip.
  Vec2 dragOffset;  // the piece in the finger is drawn at the finger plus this
  // Close to where the piece lies after the cuts, not to where it was built: piece 3 starts at
  // (308, 384), drops by (-20, -20) to (288, 364) and returns to (288, 363). Piece 2 does not
  // drop, so it returns to its own place.
  Vec2 returnTo;  // where it goes when let go anywhere else
};
// Entry 0 is an empty filler, so that a piece number from 1 up is also its index. The per-piece
// sprite arrays in parts_ are indexed the same way.
constexpr LogPiece kLogPieces[Ph5_WoodOnRoad::kPieces + 1] = {
    {},
    {{481, 385}, 8, {510, 452}, {18, 362, 50, 50}, {24, 362}, {20, 362}, {0, 80}, {499, 366}},
    {{390, 387}, 7, {397, 467}, {751, 355, 30, 30}, {751, 355}, {751, 355}, {10, 80}, {390, 387}},
    {{308, 384}, 6, {278, 434}, {36, 483, 30, 30}, {113, 478}, {113, 478}, {0, 80}, {288, 363}},
};
constexpr const char* kPieceImage = "Ph5_CutWood_Part_%d.png";
constexpr const char* kLogShadowImage = "Ph5_CutWood_Shadow_%d.png";
constexpr int kLogShadowZ = 5, kTargetZ = 5;
constexpr const char* kGrabZoneImage = "9_Bel.png";
constexpr float kGrabZoneScale = 2.5f;
// Below the background's z of 0, so the grab zones are covered by it. They are there only for
// their bounding boxes, which the touch tests read whatever is drawn on top.
constexpr int kHiddenZ = -100;
constexpr const char* kHandImage = "Common_Indication_Hand.png";
constexpr float kHandScale = 0.7f, kHandRotation = -100;
constexpr int kHandZ = 20;
constexpr float kHandHop = 8, kHandHopSeconds = 0.5f;
constexpr float kPulseEvery = 1, kPulseHalf = 0.5f, kPulseScale = 0.95f;
constexpr float kPlacedHop = 5, kPlacedHopSeconds = 0.5f;
constexpr int kPlacedHops = 2;

// ---- the saws and the cuts ----------------------------------------------------------------------

// The big saw slides in with its starter cord; a downward drag over the cord starts it.
constexpr ScenePiece kBigSaw = {"Ph5_Saw_back_Part.png", {-525, 346}, 20};
constexpr Vec2 kBigSawIn = {525, 346};
constexpr float kBigSawInDelay = 0.2f, kBigSawInSeconds = 2;
// Its children, from the centre of the saw's own picture.
struct SawPart {
  const char* image;
  Vec2 fromCentre;
};
constexpr SawPart kBigSawHandle = {"Ph5_Handle.png", {0, 20}};
constexpr SawPart kBigSawParts[] = {{"Ph5_Saw_Front_Part.png", {0, 0}}, {"Ph5_Big_BLade.png", {140, 120}}};
constexpr int kSawPartZ = 5;
// The starter handle jumps by this at once and springs back by its opposite after kCordBack.
constexpr Vec2 kCordJerk = {-125, -95};
constexpr float kCordBack = 0.4f;
constexpr Rect kCordStart = {404, 306, 70, 50};
// This box lies wholly under the start box: its top is at y 281 and the start box's bottom at 306,
// which makes the pull a downward stroke.
constexpr Rect kCordEnd = {372, 226, 105, 55};
constexpr ScenePiece kPullHand = {kHandImage, {526, 305}, 100};
constexpr Vec2 kPullHandTo = {448, 229};
constexpr float kHandStroke = 0.5f, kHandFade = 0.5f;

// The small running saw and its blade, which it carries at (75, 65) from itself.
constexpr ScenePiece kSmallSaw = {"Ph5_Saw_back_Part11.png", {417, 148}, 10};
constexpr SawPart kSmallSawParts[] = {{"Ph5_Samll_Handle.png", {-5, 7}}, {"Ph5_Small_Saw_Front_Part.png", {0, 0}}};
constexpr ScenePiece kSmallBlade = {"Ph5_Small_BLade.png", {489, 210}, 10};
// Used only while the saw is carried. At home, below and during a cut the blade has positions of
// its own, which differ a little from this offset: home would give (492, 313), but the blade rests
// at (489, 310).
constexpr Vec2 kBladeFromSaw = {75, 65};
constexpr Vec2 kSawHome = {417, 248}, kBladeHome = {489, 310};
constexpr Vec2 kSawBelow = {417, 148}, kBladeBelow = {489, 210};
// Off the right edge of the view. Both saw and blade end here once the second cut is done.
constexpr Vec2 kSawsGone = {5000, 500};
constexpr float kSawSwap = 0.6f, kSawHomeSeconds = 0.2f;
constexpr float kSawOutWait = 0.2f, kSawOutSeconds = 0.5f;
constexpr float kVibration = 10, kVibrationSeconds = 0.15f;
// Carried, the blade is drawn over the saw. While cutting it drops to z 5, under the log pieces at
// 6 to 8, so it seems to sink into the wood.
constexpr int kSawZ = 8, kBladeZ = 9, kBladeCuttingZ = 5;
constexpr ScenePiece kSawHand = {kHandImage, {452, 321}, 20};
constexpr float kSawHandAfterPull = 1.5f, kSawHandAfterRelease = 0.2f;

// The dotted guides pulse, each after its own pause of 0, 1 or 2 s.
constexpr const char* kGuideImage = "Dottedd.png";
constexpr float kGuideScaleX = 1, kGuideScaleY = 0.8f, kGuidePulseX = 0.95f, kGuidePulseY = 0.75f;
// Taken as a modulus, so the pause is 0, 1 or 2 whole seconds. The two guides may draw the same
// pause.
constexpr int kGuidePauses = 3;

// The two cuts, by Cut (left, right).
struct CutData {
  Vec2 guide;
  int guideZ;
  Rect guideStart;  // the blade's box meeting it chooses the cut
  // Listed from the top of the cut to the bottom. DrawCut tests only the one at the current step,
  // so touching the lowest first does nothing.
  std::array<Rect, 3> checkpoints;  // the finger's box meets them in order
  Vec2 sawAt, bladeAt;  // while the cut is drawn
  Vec2 hand, handTo, handBack;  // the cut's hand strokes from handBack (first from hand) to handTo
  Vec2 burst;
  // The left cut takes away shadow 3, the right one shadows 1 and 2, so after both cuts no log
  // shadow is left.
  std::array<int, 2> shadows;  // the log shadows that go (0: none)
  int piece;  // the piece that drops off
  Vec2 drop;
  // Stored in state_.lastCut when the cut is finished. CutOfLast turns it back into an index for
  // the callbacks that run later.
  int lastCut;
};
constexpr CutData kCutData[Ph5_WoodOnRoad::kCuts] = {
    {{339, 383},
     7,
     {347, 394, 20, 20},
     {{{356, 419, 30, 20}, {343, 391, 30, 20}, {340, 364, 30, 30}}},
     {267, 301},
     {332, 383},
     {576, 190},
     {376, 312},
     {376, 450},
     {591, 317},
     {3, 0},
     3,
     {-20, -20},
     Ph5_WoodOnRoad::kLastCutLeft},
    {{442, 389},
     8,
     {443, 396, 20, 20},
     {{{453, 421, 30, 30}, {445, 395, 30, 30}, {444, 378, 30, 30}}},
     {376, 308},
     {441, 389},
     {427, 105},
     {477, 315},
     {475, 444},
     {418, 305},
     {1, 2},
     1,
     {20, -20},
     Ph5_WoodOnRoad::kLastCutRight},
};
constexpr float kCutHandScale = 0.6f;
constexpr int kCutHandZ = 10;
// The finger's box while a cut is drawn: its lower-left corner at the finger.
constexpr engine::Size kFingerBox = {60, 60};
constexpr Vec2 kSawDown = {-10, -50};
// The saw sinks for 0.5 s and is put back home 1.3 s after the cut ends, before FinishCut's own
// touch switch at 1.5 s.
constexpr float kSawDownSeconds = 0.5f, kSawBack = 1.3f;
constexpr Vec2 kSawdustDrift = {-25, -65};
constexpr float kSawdustDriftSeconds = 1;
constexpr float kShadowsGo = 1.5f;
// Seconds from the end of a cut. The saw becomes movable at 1 s, after Drop_Wood and
// Stop_Wood_Partical have read lastCut, so a following cut cannot overwrite it too early.
constexpr float kDropAt = 0.4f, kStopSawdustAt = 0.6f, kSawMovableAt = 1, kTouchBackAfterCut = 1.5f;
// The check at 1.5 s comes after the saw's return at 1.3 s, and the blade's usual z is restored
// after that, so the blade does not jump to the front while still in the wood.
constexpr float kCheckCutAt = 1.5f, kZOrderAt = 1.6f, kCutBurstDelay = 1;
constexpr float kDropWait = 0.3f, kDropSeconds = 0.2f, kDropHop = 2, kDropHopSeconds = 0.5f;
constexpr int kDropHops = 2;

// ---- hints, timings, sounds -------------------------------------------------------------------

constexpr Vec2 kLogRing = {680, 405};
constexpr float kLogRingDelay = 6;
constexpr float kPieceRingDelay = 0.1f;
// Touches come on before the fireman's temper is over: he starts walking at 3.5 s, Char_Engry
// follows 3.7 s later at 7.2 s, and its two rounds of 4.2 s end at 15.6 s.
constexpr float kTouchOnAt = 10;
// The 3.7 s from the start of the walk leave 0.2 s after its 3.5 s, so he has reached the log
// before the walking animation is cleared.
constexpr float kWalkAt = 3.5f, kWalkSeconds = 3.5f, kShownAt = 4, kAngryAfterWalk = 3.7f;
constexpr float kAngryWait = 1, kAngrySeconds = 1.2f, kAngryPause = 2;
constexpr unsigned kAngryTimes = 2;
constexpr float kInToolDelay = 0.5f;
constexpr float kPullHandAt = 2.2f;
constexpr float kTouchBackAfterPull = 2;
constexpr float kHandsAfterCuts = 0.2f, kHandsAfterPlacing = 0.2f, kHandsAfterPlacingLast = 0.1f;
constexpr float kPlacedBurstDelay = 0.1f;
constexpr float kPraiseTouchBack = 0.5f;
// The poll adds at most about half a second between the last piece being placed and the finale.
constexpr float kFrontViewCheckEvery = 0.5f;

// The finale, from its start.
constexpr Vec2 kIrisAt = {512, 386};
constexpr float kFrontViewCloses = 0.3f;
// The front fireman is seen from 0.3 s to 3.5 s, the moment at which the side fireman appears in
// his place.
constexpr float kFrontFiremanIn = 0.3f, kFrontFiremanShown = 3.2f;
constexpr float kClappingAt = 0.5f, kIdleAfterClapping = 1.4f;
constexpr float kSideFiremanTurns = 3.5f, kGoBackAt = 3.7f, kGoBackSeconds = 2.5f;
constexpr float kMoveTruckAt = 3.5f;
// From Move_Truck.
constexpr Vec2 kPhaseBurst = {512, 384};
constexpr float kPhaseBurstDelay = 8;
// Counted from Move_Truck, so the award comes 13.5 s into the finale and is put away at 19.5 s,
// when the panel comes back too.
constexpr float kAwardAt = 10, kAwardParkedAt = 16, kPanelBackAt = 16;
constexpr AwardPlacement kAward = {10000};

constexpr VoiceLine kTruckComes = {"fire truck come & stop1.mp3", 5};
constexpr VoiceLine kOpeningVoices[] = {{"DRIVE THE VAN CAREFULLY.mp3", 2},
                                        {"AW NEED TO REMOVE THE OBSTACLE .mp3", 4.5f}};
constexpr float kOpeningVoiceAt = 0.1f, kOpeningVoicePause = 2.1f;
constexpr VoiceLine kHugePiece = {"IT'S A HUGE PIECE OF WOOD .mp3", 3.3f};
constexpr float kHugePieceAt = 0.2f;
constexpr VoiceLine kCutIt = {"LET'S CUT IT IN TO PIECES .mp3", 3.3f};
constexpr float kCutItAt = 0.6f;
constexpr VoiceLine kSawStarts = {"Chainsaw start.mp3", 2.3f};
constexpr float kSawStartsAt = 0.2f;
constexpr const char* kSawIdle = "Chainsaw idle.mp3";
constexpr VoiceLine kSawCuts = {"Chainsaw cut wood.mp3", 1.5f};
constexpr VoiceLine kRemovePieces = {"REMOVE THE PIECES.mp3", 2.5f};
constexpr float kRemovePiecesAt = 0.5f;
constexpr const char* kPieceDown = "wood pieces put.mp3";
constexpr VoiceLine kGoAhead = {"TIME TO GO AHEAD .mp3", 2};
constexpr float kGoAheadAt = 0.2f;
constexpr VoiceLine kTruckGoes = {"fire truck go1.mp3", 10};
// Equal to driveAt in kDeparture, so that the sound starts with the truck. Change both together.
constexpr float kTruckGoesAt = 3.6f;

// Opacities used as marks. 255 means still to be used; 254 looks the same to the eye but tells a
// tapped log from an untapped one; 0 both hides a guide or piece and records that it is done.
constexpr uint8_t kUnused = 255, kTapped = 254, kGuideChosen = 0, kPlaced = 0;

// Null counts as not touched, so callers need no check of their own. Visibility is not tested: a
// hidden sprite can still hold the point.
bool Holds(const engine::Node* node, Vec2 point) { return node && node->getBoundingBox().containsPoint(point); }
bool Meets(const engine::Node* node, const Rect& rect) { return node && node->getBoundingBox().intersectsRect(rect); }

// One round lasts a second: half a second moving, half a second fading out, then the jump back
// while unseen and full opacity again in no time.
engine::Sequence* Stroke(Vec2 to, Vec2 back) {
  return engine::Sequence::create(engine::MoveTo::create(kHandStroke, to), engine::FadeTo::create(kHandFade, 0),
                                  engine::Place::create(back), engine::FadeTo::create(0, 255));
}

// A hand stroking from its place to `to`, fading, and starting again from `back`, for good.
engine::Sprite* AddStrokingHand(engine::Node* parent, const ScenePiece& piece, Vec2 to, Vec2 back) {
  engine::Sprite* hand = AddPiece(parent, piece);
  hand->setVisible(false);
  // Only the first stroke starts from the piece's own place. Later ones start from `back`, which
  // for the cut hands is a different point: the left one first sets out from (576, 190), then from
  // (376, 450).
  hand->runAction(engine::RepeatForever::create(Stroke(to, back)));
  return hand;
}

// One of the hopping hands of the front view (the pieces', the saw's), hidden.
engine::Sprite* AddHoppingHand(engine::Node* parent, Vec2 at) {
  engine::Sprite* hand = createSpriteOrEmpty(parent, kHandImage, at, kHandZ);
  hand->setScale(kHandScale);
  hand->setRotation(kHandRotation);
  hand->setVisible(false);
  HopForever(hand, kHandHop, kHandHopSeconds);
  return hand;
}

// The cut that `lastCut` names, or -1.
int CutOfLast(int lastCut) {
  for (int cut = 0; cut < Ph5_WoodOnRoad::kCuts; ++cut)
    if (kCutData[cut].lastCut == lastCut) return cut;
  // Reached when lastCut matches neither entry. Both callers test for a negative result before
  // they use it as an index.
  return -1;
}

// Children are placed from the lower-left corner of their parent's picture, so half its size is
// added first. On a saw picture of 200 x 100 the big blade's (140, 120) would land at (240, 170).
void AddSawParts(engine::Sprite* saw, std::span<const SawPart> parts) {
  const engine::Size size = saw->getContentSize();
  const Vec2 centre = {size.width / 2, size.height / 2};
  for (const SawPart& part : parts) createSpriteOrEmpty(saw, part.image, centre + part.fromCentre, kSawPartZ);
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool Ph5_WoodOnRoad::init() {
  // Set first, because BuildSideView hands this global to AddFireman for both firemen.
  which_fireman = kLogFireman;
  if (!InitFrame(kFrame)) return false;
  engine::TextureCache::instance().removeAllTextures();
  demoClass::YubPromotion_ShowHomeScreenPopup(false);  // asked once more after the cache is emptied
  // These globals point at this scene's own panel and particles. The destructor has to clear them,
  // or they would outlive what they point to.
  Ph5_SettingObj = panel();
  Partical_Obj = particles();

  BuildSideView();
  BuildFrontView();
  FinishFrame();
  // The back key's switch is cancelled with every other pending call as the scene starts: it
  // stays off (its handler does nothing anyway).
  unschedule(&SceneLayer::EnabledKeyBack);
  // Done after FinishFrame, on the backgrounds alone: the other pieces keep the scale they were
  // given when built.
  parts_.sideBackground->setScaleY(kBackgroundScaleY);
  parts_.frontBackground->setScaleY(kBackgroundScaleY);
  // Comes last because the opening at once uses the truck and the sprites that the two build steps
  // create.
  StartOpening();
  return true;
}

Ph5_WoodOnRoad::~Ph5_WoodOnRoad() {
  // Cleared only if the global still holds this scene's panel. Should another scene have put its
  // own there already, that one must be left alone. The same holds for the particles below.
  if (Ph5_SettingObj == panel()) Ph5_SettingObj = nullptr;
  if (Partical_Obj == particles()) Partical_Obj = nullptr;
}

void Ph5_WoodOnRoad::BuildSideView() {
  Parts& p = parts_;
  p.sideBackground = AddPiece(this, kSideBackground);
  for (std::size_t i = 0; i < p.sidePieces.size(); ++i) {
    engine::Sprite* piece = AddPiece(this, kSidePieces[i]);
    piece->setScale(kSidePieceScale);
    // The cut pieces stay hidden beside the road until StartFinale shows them, when the view
    // returns from the front.
    piece->setVisible(false);
    p.sidePieces[i] = piece;
  }
  p.logShadow = AddPiece(this, kLogShadow);
  p.log = AddPiece(this, kLog);
  for (const Butterfly& butterfly : kSideButterflies) AddButterfly(this, butterfly);

  truck_.Build(this, kTruckLayout);
  engine::Sprite* bell = createSpriteOrEmpty(truck_.body(), kBellImage, kParked);
  engine::Sprite* swing = createSpriteOrEmpty(bell, kBellSwingImage, kParked, -1);
  swing->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::DelayTime::create(kBellSwingWait), engine::MoveBy::create(kBellSwingSeconds, {-kBellSwing, 0}),
      engine::MoveBy::create(kBellSwingSeconds, {kBellSwing, 0}))));
  for (const char* image : kTruckParkedImages) createSpriteOrEmpty(truck_.body(), image, kParked);

  p.sideFireman = AddFireman(this, which_fireman, kSideFireman);
  // A fireman may come back null, so the code that uses him directly checks first. The mission can
  // go on without him.
  if (p.sideFireman) {
    p.sideFireman->setTag(kSideFiremanTag);
    p.sideFireman->setVisible(false);
  }
  p.frontFireman = AddFireman(this, which_fireman, kFrontFireman);
  if (p.frontFireman) p.frontFireman->setVisible(false);

  for (int cut = 0; cut < kCuts; ++cut) {
    p.sawdust[cut] = AddParticles(this, kSawdustPlist, kSawdustAt[cut], kSawdustZ);
    // The emitter is created ahead of time and stopped at once; FinishCut restarts it when its cut
    // is done.
    StopParticles(p.sawdust[cut]);
  }
  p.probe = AddPiece(this, kProbe);
  p.probe->setScale(kProbeScale);
}

void Ph5_WoodOnRoad::BuildFrontView() {
  Parts& p = parts_;
  p.frontView = engine::LayerColor::create({0, 0, 0, 0}, kViewSize.width, kViewSize.height);
  // Scale 0 hides the whole view with its children. In_Tool sets it to 1, and the finale shrinks
  // it to 0 again.
  p.frontView->setScale(0);
  addChild(p.frontView, kFrontViewZ);
  engine::Layer* view = p.frontView;

  p.frontBackground = AddPiece(view, kFrontBackground);
  AddPiece(view, kFog)->setScale(kFogScale);
  p.sun = AddSkeleton(view, kSun);
  RockForever(p.sun, kSunRock);
  for (const ScenePiece& tree : kTrees) AddPiece(view, tree);

  for (int k = 1; k <= kPieces; ++k) {
    const LogPiece& piece = kLogPieces[k];
    p.pieces[k] = createSpriteOrEmpty(view, getFormatedString(kPieceImage, k), piece.at, piece.z);
    // The zone is a separate sprite scaled up 2.5 times, so a piece can be grabbed from a wider
    // area than a small picture would give. It stays where the piece was built and does not follow
    // it.
    p.grabZones[k] = createSpriteOrEmpty(view, kGrabZoneImage, piece.at, kHiddenZ);
    p.grabZones[k]->setScale(kGrabZoneScale);
    p.logShadows[k] = createSpriteOrEmpty(view, getFormatedString(kLogShadowImage, k), piece.at, kLogShadowZ);
  }
  for (int k = 1; k <= kPieces; ++k) {
    // A second copy of the piece's picture, waiting hidden at the roadside. PlacePiece shows it in
    // place of the dragged one, so the piece ends up exactly there wherever the finger was.
    p.targets[k] = createSpriteOrEmpty(view, getFormatedString(kPieceImage, k), kLogPieces[k].roadside, kTargetZ);
    p.targets[k]->setVisible(false);
  }
  BuildSaws();
  BuildCutNodes();
  for (int k = 1; k <= kPieces; ++k) p.pieceHands[k] = AddHoppingHand(view, kLogPieces[k].hand);
  p.sawHand = AddHoppingHand(view, kSawHand.position);
  for (const Butterfly& butterfly : kFrontButterflies) AddButterfly(view, butterfly);
  AddParticles(view, kSkyPlist, kSkyAt, kSkyZ);
}

void Ph5_WoodOnRoad::BuildSaws() {
  Parts& p = parts_;
  engine::Layer* view = p.frontView;
  p.bigSaw = AddPiece(view, kBigSaw);
  const engine::Size size = p.bigSaw->getContentSize();
  // Kept in parts_, unlike the saw's other children, because CordPulled has to move the handle by
  // itself.
  p.bigSawHandle = createSpriteOrEmpty(p.bigSaw, kBigSawHandle.image,
                                       Vec2(size.width / 2, size.height / 2) + kBigSawHandle.fromCentre, kSawPartZ);
  AddSawParts(p.bigSaw, kBigSawParts);
  p.pullHand = AddStrokingHand(view, kPullHand, kPullHandTo, kPullHand.position);

  p.smallSaw = AddPiece(view, kSmallSaw);
  AddSawParts(p.smallSaw, kSmallSawParts);
  p.smallSaw->setVisible(false);
  p.smallBlade = AddPiece(view, kSmallBlade);
  p.smallBlade->setVisible(false);
  // Saw and blade are separate sprites with the same hop and the same timing, so they shake
  // together. The shaking goes on until Check_Wood_Cut stops their actions.
  HopForever(p.smallSaw, kVibration, kVibrationSeconds);
  HopForever(p.smallBlade, kVibration, kVibrationSeconds);
}

void Ph5_WoodOnRoad::BuildCutNodes() {
  Parts& p = parts_;
  engine::Layer* view = p.frontView;
  // The right guide first, as the view is built.
  for (int cut : {kRight, kLeft}) {
    engine::Sprite* guide = createSpriteOrEmpty(view, kGuideImage, kCutData[cut].guide, kCutData[cut].guideZ);
    guide->setScale(kGuideScaleX, kGuideScaleY);
    guide->setVisible(false);
    // Drawn once per guide and kept for every round of its loop, so a guide keeps its own rhythm.
    const float pause = static_cast<float>(engine::random32() % kGuidePauses);
    guide->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(pause), engine::ScaleTo::create(kPulseHalf, kGuidePulseX, kGuidePulseY),
        engine::ScaleTo::create(kPulseHalf, kGuideScaleX, kGuideScaleY))));
    p.guides[cut] = guide;
  }
  for (int cut : {kLeft, kRight}) {
    const CutData& data = kCutData[cut];
    engine::Sprite* hand = AddStrokingHand(view, {kHandImage, data.hand, kCutHandZ}, data.handTo, data.handBack);
    hand->setScale(kCutHandScale);
    p.cutHands[cut] = hand;
  }
}

// ---- the opening -------------------------------------------------------------------------------

void Ph5_WoodOnRoad::StartOpening() {
  truck_.Arrive(kArrival);
  runAction(VoiceOver().say(kTruckComes).action());
  schedule(&Ph5_WoodOnRoad::Truck_Breathing, kBreathEvery);
  scheduleOnce(&Ph5_WoodOnRoad::Stop_Breathing, kBreathStopsAt);
  RingAt(*this, kLogRing, kLogRingDelay);
  // The player cannot touch the log during the arrival. Set_Touch switches touches on after 10 s,
  // although the ring hint is asked for with a delay of 6 s.
  SwitchOwnTouches(*this, false);
  scheduleOnce(&Ph5_WoodOnRoad::Set_Touch, kTouchOnAt);
  runAction(VoiceOver()
                .wait(kOpeningVoiceAt)
                .say(kOpeningVoices[0])
                .wait(kOpeningVoicePause)
                .say(kOpeningVoices[1])
                .action());
  RunOn(parts_.sideFireman, After(kShownAt, engine::Show::create()));
  scheduleOnce(&Ph5_WoodOnRoad::Char_Walk_Step, kWalkAt);
  // Runs from the very start. It does nothing until each piece is at opacity 0, which only
  // PlacePiece sets.
  schedule(&Ph5_WoodOnRoad::Check_Front_View_Complete, kFrontViewCheckEvery);
}

void Ph5_WoodOnRoad::Set_Touch(float /*dt*/) { SwitchOwnTouches(*this, true); }

void Ph5_WoodOnRoad::Truck_Breathing(float /*dt*/) { truck_.Breathe(); }

void Ph5_WoodOnRoad::Stop_Breathing(float /*dt*/) { unschedule(&Ph5_WoodOnRoad::Truck_Breathing); }

void Ph5_WoodOnRoad::Char_Walk_Step(float /*dt*/) {
  engine::SkeletonNode* fireman = parts_.sideFireman;
  if (!fireman) return;
  PlayAfresh(fireman, "Walk_Step_2(Eb)", true);
  fireman->setVisible(true);
  fireman->runAction(engine::MoveTo::create(kWalkSeconds, kFiremanAtLog));
  scheduleOnce(&Ph5_WoodOnRoad::Char_Engry, kAngryAfterWalk);
}

void Ph5_WoodOnRoad::Char_Engry(float /*dt*/) {
  engine::SkeletonNode* fireman = parts_.sideFireman;
  if (!fireman) return;
  fireman->clearTracks();
  // Each round waits 1 s, plays the angry animation for 1.2 s and idles for 2 s, 4.2 s in all.
  // Later steps may hide him while this still runs, and Char_Go_Back stops it.
  fireman->runAction(engine::Repeat::create(
      engine::Sequence::create(
          engine::DelayTime::create(kAngryWait), engine::CallFunc::create([this] { charangrycontinue(); }),
          engine::DelayTime::create(kAngrySeconds), engine::CallFunc::create([this] { stopcontinueangry(); }),
          engine::DelayTime::create(kAngryPause)),
      kAngryTimes));
}

void Ph5_WoodOnRoad::charangrycontinue() { PlayAfresh(parts_.sideFireman, "Angry_Step_2", false); }

void Ph5_WoodOnRoad::stopcontinueangry() { PlayAfresh(parts_.sideFireman, "Idle_Eb", true); }

// ---- touches -----------------------------------------------------------------------------------

bool Ph5_WoodOnRoad::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  const Vec2 t = touchPoint();
  // The log is moved away only half a second after the tap. The opacity test keeps a second tap in
  // that time from starting the switch again.
  if (Holds(parts_.log, t) && parts_.log->getOpacity() == kUnused) TapLog();
  // Only a touch on the small saw itself picks it up. The first carry after the cord is the
  // exception, since CordPulled leaves sawHeld at 1.
  if (state_.sawMovable && Holds(parts_.smallSaw, t)) TakeSaw();
  if (state_.piecesPhase) PickPiece();
  return true;
}

void Ph5_WoodOnRoad::onTouchesMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  if (state_.pullArmed) PullCord();
  // Comes before the cut loop, so a move that begins a cut here is also tested against that cut's
  // first checkpoint.
  if (state_.sawMovable) CarrySaw();
  for (Cut cut : {kLeft, kRight})
    if (state_.cutActive[cut] == 1) DrawCut(cut);
  if (state_.piecesPhase) DragPiece();
}

void Ph5_WoodOnRoad::onTouchesEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  ShowPanel(true);
  // Not reached while a cut is being drawn, because BeginCut clears both flags. Lifting the finger
  // then leaves the saw at the cut and keeps the step, so the cut can be finished with another
  // touch.
  if (state_.sawMovable && state_.sawHeld == 1) ReleaseSaw();
  if (state_.piecesPhase) {
    HideRing(*this);
    Show_Hand_Indication();
    // Also runs for a piece just placed: its unseen sprite goes back to the log, and the pick is
    // cleared so that the next touch starts afresh.
    ReturnPiece();
  }
  const Vec2 t = touchPoint();
  engine::logPrint(engine::LogPriority::Debug, className().c_str(), "Vec2(POSX*%2.0f,POSY*%2.0f)", t.x, t.y);
}

// ---- the log and the switch to the front view --------------------------------------------------

void Ph5_WoodOnRoad::TapLog() {
  parts_.log->setOpacity(kTapped);
  CloseAndOpenIris(this, kIrisAt, true);
  SceneTapSound();
  // The views are swapped half a second after the iris begins, not at the tap itself.
  scheduleOnce(&Ph5_WoodOnRoad::In_Tool, kInToolDelay);
}

void Ph5_WoodOnRoad::In_Tool(float /*dt*/) {
  Parts& p = parts_;
  if (p.sideFireman) p.sideFireman->setVisible(false);
  runAction(VoiceOver().wait(kHugePieceAt).say(kHugePiece).action());
  HideRing(*this);
  // From now on each move of the finger is tested against the cord by PullCord, until CordPulled
  // clears the flag.
  state_.pullArmed = true;
  p.frontView->setScale(1);
  if (p.sun) p.sun->setScale(1);
  p.log->setPosition(kLogGone);
  p.logShadow->setPosition(kLogGone);
  // The hand appears at 2.2 s, just as the saw's slide ends: 0.2 s of delay and 2 s of movement.
  p.pullHand->runAction(After(kPullHandAt, engine::Show::create()));
  p.bigSaw->runAction(
      After(kBigSawInDelay, engine::EaseBackInOut::create(engine::MoveTo::create(kBigSawInSeconds, kBigSawIn))));
}

// ---- the cord ----------------------------------------------------------------------------------

// The start box and the end box are met in different moves: the move that reaches the start
// does not look at the end.
void Ph5_WoodOnRoad::PullCord() {
  // The probe sprite is moved to the finger so that its whole box is tested, not a single point.
  // This makes the cord easier to hit.
  parts_.probe->setPosition(touchPoint());
  // The stage is not reset when the finger lifts, so a pull that has met the start box may be
  // completed by a later touch.
  if (state_.pullStage == 0) {
    if (Meets(parts_.probe, kCordStart)) state_.pullStage = kPullStarted;
  } else if (state_.pullStage == kPullStarted) {
    if (Meets(parts_.probe, kCordEnd)) CordPulled();
  }
}

void Ph5_WoodOnRoad::CordPulled() {
  Parts& p = parts_;
  ShowPanel(true);
  // Scale 0 also covers a Show still waiting from In_Tool: should the hand be made visible
  // afterwards, nothing is seen.
  p.pullHand->setScale(0);
  p.bigSawHandle->setPosition(p.bigSawHandle->getPosition() + kCordJerk);
  // The pull back takes no time: after 0.4 s the handle is moved by (125, 95), the exact opposite
  // of the jerk.
  p.bigSawHandle->runAction(After(kCordBack, engine::MoveBy::create(0, -kCordJerk)));
  // The big saw goes and the small one and its blade appear at the same 0.6 s, so one seems to
  // turn into the other.
  p.bigSaw->runAction(After(kSawSwap, engine::ScaleTo::create(0, 0)));
  p.smallSaw->runAction(After(kSawSwap, engine::Show::create()));
  p.smallBlade->runAction(After(kSawSwap, engine::Show::create()));
  // The small saw rises from (417, 148) to its home within 0.2 s, still hidden, and is therefore
  // in place when it is shown at 0.6 s.
  p.smallSaw->runAction(engine::MoveTo::create(kSawHomeSeconds, kSawHome));
  p.smallBlade->runAction(engine::MoveTo::create(kSawHomeSeconds, kBladeHome));
  runAction(VoiceOver().wait(kCutItAt).say(kCutIt).action());
  runAction(VoiceOver().wait(kSawStartsAt).say(kSawStarts).action());
  // The idle sound loops, so its id is kept: Check_Wood_Cut needs it to stop the sound after the
  // last cut.
  state_.sawIdleSoundId = engine::AudioPlayer::instance().playEffect(kSawIdle, true);

  state_.pullStage = kPulled;
  SwitchOwnTouches(*this, false);
  scheduleOnce(&Ph5_WoodOnRoad::Set_Touch, kTouchBackAfterPull);
  // Left held: once the saw may move, it follows the first drag without being touched.
  state_.sawHeld = 1;
  // Ends the cord phase. Without this, later moves would go on to PullCord while the saw is being
  // carried.
  state_.pullArmed = false;
  scheduleOnce(&Ph5_WoodOnRoad::Set_Move_Machine_Touch, kTouchBackAfterPull);
  p.sawHand->runAction(After(kSawHandAfterPull, engine::Show::create()));
}

// ---- carrying the saw and drawing the cuts ---------------------------------------------------------

void Ph5_WoodOnRoad::Set_Move_Machine_Touch(float /*dt*/) { state_.sawMovable = true; }

void Ph5_WoodOnRoad::TakeSaw() {
  parts_.sawHand->setVisible(false);
  SceneTapSound();
  state_.sawHeld = 1;
  // Both guides are made visible, but one already used has opacity 0 and stays unseen, so only the
  // cut still to be made is offered.
  for (engine::Sprite* guide : parts_.guides) guide->setVisible(true);
}

void Ph5_WoodOnRoad::CarrySaw() {
  Parts& p = parts_;
  if (state_.cutCount >= kCuts) state_.sawMovable = false;  // the rest of the move still runs
  if (state_.sawHeld != 1) return;
  ShowPanel(false);
  for (engine::Sprite* guide : p.guides) guide->setVisible(true);
  p.smallSaw->setPosition(touchPoint());
  // The blade, not the finger, has to reach the guide. To bring the blade to the middle of the
  // left start box at (357, 404), the finger must be at (282, 339).
  p.smallBlade->setPosition(p.smallSaw->getPosition() + kBladeFromSaw);
  // The left guide is tested first. A used guide is passed over, so a cut cannot be begun twice.
  for (Cut cut : {kLeft, kRight})
    if (!state_.guideUsed[cut] && Meets(p.smallBlade, kCutData[cut].guideStart) &&
        p.guides[cut]->getOpacity() == kUnused)
      BeginCut(cut);
}

void Ph5_WoodOnRoad::BeginCut(Cut cut) {
  Parts& p = parts_;
  const CutData& data = kCutData[cut];
  ShowPanel(true);
  // Clearing both flags takes the saw off the finger: it is set at the cut's fixed place, and the
  // finger's moves now only advance the cut.
  state_.sawMovable = false;
  state_.sawHeld = 0;
  p.cutHands[cut]->setVisible(true);
  p.smallSaw->setPosition(data.sawAt);
  p.smallBlade->setPosition(data.bladeAt);
  p.guides[cut]->setOpacity(kGuideChosen);
  // Picks the other guide, which relies on the two Cut values being 0 and 1. The next carry shows
  // it again.
  p.guides[1 - cut]->setVisible(false);
  state_.guideUsed[cut] = true;
  state_.cutActive[cut] = 1;
  state_.cutStep[cut] = 0;
  p.sawHand->setVisible(false);
}

// One checkpoint at most per move, in order; the finger may wander between them.
void Ph5_WoodOnRoad::DrawCut(Cut cut) {
  int& step = state_.cutStep[cut];
  // Only steps 0 to 2 have a checkpoint. The test also keeps a finished cut's step from being used
  // as an index.
  if (step < 0 || step > 2) return;
  // The finger's box reaches 60 up and to the right of the touch. The left cut's first checkpoint
  // (356, 419, 30, 20) is thus met with the finger at x 296 to 386 and y 359 to 439.
  if (!Rect(touchPoint(), kFingerBox).intersectsRect(kCutData[cut].checkpoints[static_cast<std::size_t>(step)])) return;
  // The step goes from 0 to 1 to 2, and meeting the checkpoint at step 2 finishes the cut. A cut
  // therefore takes at least three moves, however fast the finger is.
  if (step < 2) ++step;
  else FinishCut(cut);
}

void Ph5_WoodOnRoad::FinishCut(Cut cut) {
  Parts& p = parts_;
  const CutData& data = kCutData[cut];
  // The panel blinks: after the left cut it ends hidden, after the right one shown.
  ShowPanel(cut == kLeft);
  ShowPanel(cut == kRight);
  RestartParticles(p.sawdust[cut]);
  // The emitter drifts down with the saw and is not put back. It has no need to be, as each cut
  // has its own and is made once.
  RunOn(p.sawdust[cut], engine::MoveBy::create(kSawdustDriftSeconds, kSawdustDrift));
  runAction(VoiceOver().say(kSawCuts).action());

  p.smallSaw->setLocalZOrder(kSawZ);
  p.smallBlade->setLocalZOrder(kBladeCuttingZ);
  // For the left cut the saw sinks from (267, 301) to (257, 251), stays there, and at 1.3 s jumps
  // to its home at (417, 248).
  p.smallSaw->runAction(engine::MoveBy::create(kSawDownSeconds, kSawDown));
  p.smallBlade->runAction(engine::MoveBy::create(kSawDownSeconds, kSawDown));
  p.smallSaw->runAction(After(kSawBack, engine::Place::create(kSawHome)));
  p.smallBlade->runAction(After(kSawBack, engine::Place::create(kBladeHome)));
  p.sawHand->runAction(After(kSawBack, engine::Show::create()));

  state_.cutStep[cut] = kCutDone;
  // Drop_Wood and Stop_Wood_Partical run later and take no cut as argument; they find out from
  // this which piece and which sawdust are meant.
  state_.lastCut = data.lastCut;
  state_.cutActive[cut] = 0;
  p.cutHands[cut]->setScale(0);
  // Keeps the finger from disturbing the saw while it sinks and the piece falls. Set_Touch is
  // scheduled below to end this.
  SwitchOwnTouches(*this, false);
  ++state_.cutCount;
  // A 0 in the list means no shadow; the left cut has only one to remove. The shadows go at 1.5 s,
  // after the piece has dropped.
  for (int shadow : data.shadows)
    if (shadow) p.logShadows[shadow]->runAction(After(kShadowsGo, engine::ScaleTo::create(0, 0)));

  scheduleOnce(&Ph5_WoodOnRoad::Drop_Wood, kDropAt);
  scheduleOnce(&Ph5_WoodOnRoad::Stop_Wood_Partical, kStopSawdustAt);
  scheduleOnce(&Ph5_WoodOnRoad::Set_Move_Machine_Touch, kSawMovableAt);
  scheduleOnce(&Ph5_WoodOnRoad::Set_Touch, kTouchBackAfterCut);
  scheduleOnce(&Ph5_WoodOnRoad::Check_Wood_Cut, kCheckCutAt);
  scheduleOnce(&Ph5_WoodOnRoad::Set_Zorder, kZOrderAt);
  ToolBurstAt(*this, data.burst, kCutBurstDelay);
}

// A lift while carrying sends the saw home.
void Ph5_WoodOnRoad::ReleaseSaw() {
  Parts& p = parts_;
  for (engine::Sprite* guide : p.guides) guide->setVisible(false);
  // Carrying sets the positions directly, so the saw glides back from wherever the finger let go.
  // A guide counts as used only in BeginCut, so both may be tried again.
  p.smallSaw->runAction(engine::MoveTo::create(kSawHomeSeconds, kSawHome));
  p.smallBlade->runAction(engine::MoveTo::create(kSawHomeSeconds, kBladeHome));
  p.sawHand->runAction(After(kSawHandAfterRelease, engine::Show::create()));
  p.smallSaw->setLocalZOrder(kSawZ);
  p.smallBlade->setLocalZOrder(kBladeZ);
  state_.sawHeld = 0;
}

void Ph5_WoodOnRoad::Drop_Wood(float /*dt*/) {
  correctAppreciationVocal();
  const int cut = CutOfLast(state_.lastCut);
  if (cut < 0) return;
  const CutData& data = kCutData[cut];
  // The piece starts to fall 0.7 s after the cut ends: 0.4 s until this callback and 0.3 s of
  // wait. It falls for 0.2 s and then hops twice by 2 on the spot.
  parts_.pieces[data.piece]->runAction(engine::Sequence::create(
      engine::DelayTime::create(kDropWait), engine::MoveBy::create(kDropSeconds, data.drop),
      engine::Spawn::create(engine::RotateTo::create(0, 0),
                            engine::JumpBy::create(kDropHopSeconds, {0, 0}, kDropHop, kDropHops))));
}

void Ph5_WoodOnRoad::Stop_Wood_Partical(float /*dt*/) {
  const int cut = CutOfLast(state_.lastCut);
  if (cut >= 0) StopParticles(parts_.sawdust[static_cast<std::size_t>(cut)]);
}

void Ph5_WoodOnRoad::Set_Zorder(float /*dt*/) {
  parts_.smallSaw->setLocalZOrder(kSawZ);
  parts_.smallBlade->setLocalZOrder(kBladeZ);
}

void Ph5_WoodOnRoad::Check_Wood_Cut(float /*dt*/) {
  Parts& p = parts_;
  // After the first cut the count is 1 and nothing happens here; the saw simply stays ready for
  // the other guide.
  if (state_.cutCount < kCuts) return;
  // Moved away rather than hidden, because FinishCut has a Show on this hand that would undo
  // setVisible(false).
  p.sawHand->setPosition(kParked);
  runAction(VoiceOver().wait(kRemovePiecesAt).say(kRemovePieces).action());
  engine::AudioPlayer::instance().stopEffect(state_.sawIdleSoundId);
  state_.sawMovable = true;  // the next move clears it again: both cuts are done
  // From here touches pick, drag and return pieces. StartFinale switches this off again.
  state_.piecesPhase = true;
  state_.cutActive[kRight] = 0;
  Set_Zorder();
  // Ends the endless shaking, and any glide home still under way, so that nothing else moves the
  // saw during the exit that follows.
  p.smallSaw->stopAllActions();
  p.smallBlade->stopAllActions();
  // The saw dips to (417, 148) in 0.2 s, waits 0.2 s and leaves to the right in 0.5 s. The blade
  // does the same from its own place, so the two go out together.
  p.smallSaw->runAction(engine::Sequence::create(engine::MoveTo::create(kSawHomeSeconds, kSawBelow),
                                                 engine::DelayTime::create(kSawOutWait),
                                                 engine::MoveTo::create(kSawOutSeconds, kSawsGone)));
  p.smallBlade->runAction(engine::Sequence::create(engine::MoveTo::create(kSawHomeSeconds, kBladeBelow),
                                                   engine::DelayTime::create(kSawOutWait),
                                                   engine::MoveTo::create(kSawOutSeconds, kSawsGone)));
  scheduleOnce(&Ph5_WoodOnRoad::Show_Hand_Indication, kHandsAfterCuts);
  // One pulse lasts twice 0.5 s, which is this interval, so a piece chosen twice running finishes
  // one pulse as the next begins.
  schedule(&Ph5_WoodOnRoad::Rand_ScalInOut_Effect, kPulseEvery);
  unschedule(&Ph5_WoodOnRoad::Check_Wood_Cut);
}

// ---- the pieces --------------------------------------------------------------------------------

void Ph5_WoodOnRoad::Show_Hand_Indication(float /*dt*/) {
  // Shows the hands of placed pieces too, but those are at opacity 0 or parked, so only the pieces
  // left to move seem to have one.
  for (int k = 1; k <= kPieces; ++k) parts_.pieceHands[k]->setVisible(true);
}

// Placed pieces pulse too, unseen.
void Ph5_WoodOnRoad::Rand_ScalInOut_Effect(float /*dt*/) {
  // The remainder is 0 to 2 with three pieces; adding 1 gives a piece number and skips the empty
  // entry 0.
  const int piece = static_cast<int>(engine::random32() % kPieces) + 1;
  parts_.pieces[piece]->runAction(engine::Sequence::create(engine::ScaleTo::create(kPulseHalf, kPulseScale),
                                                           engine::ScaleTo::create(kPulseHalf, 1)));
}

// The zones overlap: the lowest-numbered zone holding the finger picks its piece.
void Ph5_WoodOnRoad::PickPiece() {
  for (int k = 1; k <= kPieces; ++k) {
    if (!Holds(parts_.grabZones[k], touchPoint())) continue;
    parts_.pieceHands[k]->setVisible(false);
    SceneTapSound();
    state_.pickedPiece = k;
    RingAt(*this, kLogPieces[k].ringHint, kPieceRingDelay);
    return;
  }
}

// A placed piece stays picked: moved on unseen, it is never placed again (its opacity is 0).
void Ph5_WoodOnRoad::DragPiece() {
  const int k = state_.pickedPiece;
  // A pick of 0 means nothing is held, as when the touch began outside the grab zones.
  if (k < 1 || k > kPieces) return;
  ShowPanel(false);
  engine::Sprite* piece = parts_.pieces[k];
  piece->setPosition(touchPoint() + kLogPieces[k].dragOffset);
  // Piece 2 with the finger at (755, 290) is drawn at (765, 370), inside its target from (751,
  // 355) to (781, 385), and is placed without waiting for the lift. The opacity test stops the
  // next move from placing it again.
  if (Meets(piece, kLogPieces[k].target) && piece->getOpacity() == kUnused) PlacePiece(k);
}

void Ph5_WoodOnRoad::PlacePiece(int k) {
  Parts& p = parts_;
  PlayEffect(kPieceDown);
  p.targets[k]->setVisible(true);
  p.targets[k]->runAction(engine::JumpBy::create(kPlacedHopSeconds, {0, 0}, kPlacedHop, kPlacedHops));
  // Hides the dragged sprite in favour of the roadside copy, and is the mark that
  // Check_Front_View_Complete waits for.
  p.pieces[k]->setOpacity(kPlaced);
  // With its zone parked, a placed piece can no longer be picked, and a zone that it overlapped
  // becomes reachable there.
  p.grabZones[k]->setPosition(kParked);
  if (k == 1) p.pieceHands[k]->setOpacity(0);
  else p.pieceHands[k]->setPosition(kParked);
  HideRing(*this);
  scheduleOnce(&Ph5_WoodOnRoad::Show_Hand_Indication, k == kPieces ? kHandsAfterPlacingLast : kHandsAfterPlacing);
  ToolBurstAt(*this, kLogPieces[k].roadside, kPlacedBurstDelay);
  correctAppreciationVocal();
  ShowPanel(true);
}

void Ph5_WoodOnRoad::ReturnPiece() {
  const int k = state_.pickedPiece;
  if (k < 1 || k > kPieces) return;
  parts_.pieces[k]->setPosition(kLogPieces[k].returnTo);
  state_.pickedPiece = 0;
}

void Ph5_WoodOnRoad::correctAppreciationVocal() {
  // Touches are off for half a second while the praise starts. This runs after each cut and after
  // each placed piece.
  SwitchOwnTouches(*this, false);
  // The id of the last praise is handed in and replaced by the new one, so it has to be kept
  // between calls.
  state_.praiseSoundId = SayRoadPraise(state_.praiseSoundId, false);
  scheduleOnce(&Ph5_WoodOnRoad::Set_Touch, kPraiseTouchBack);
}

void Ph5_WoodOnRoad::Check_Front_View_Complete(float /*dt*/) {
  // One piece not yet at opacity 0 ends the check until the next poll. The order of placing does
  // not matter.
  for (int k = 1; k <= kPieces; ++k)
    if (parts_.pieces[k]->getOpacity() != kPlaced) return;
  StartFinale();
}

// ---- the finale --------------------------------------------------------------------------------

void Ph5_WoodOnRoad::StartFinale() {
  Parts& p = parts_;
  CloseAndOpenIris(this, kIrisAt, false);
  for (engine::Sprite* piece : p.sidePieces) piece->setVisible(true);
  // Stops the handling of pieces at once, while the front view is still on the screen for another
  // 0.3 s.
  state_.piecesPhase = false;
  p.frontView->runAction(After(kFrontViewCloses, engine::ScaleTo::create(0, 0)));
  scheduleOnce(&Ph5_WoodOnRoad::Char_Front_Clapping, kClappingAt);
  scheduleOnce(&Ph5_WoodOnRoad::Move_Truck, kMoveTruckAt);
  scheduleOnce(&Ph5_WoodOnRoad::Char_Go_Back, kGoBackAt);
  // Stops the poll. The pieces stay at opacity 0, so otherwise the finale would start again every
  // half second.
  unschedule(&Ph5_WoodOnRoad::Check_Front_View_Complete);
  RunOn(p.frontFireman,
        engine::Sequence::create(engine::DelayTime::create(kFrontFiremanIn), engine::Show::create(),
                                 engine::DelayTime::create(kFrontFiremanShown), engine::Hide::create()));
  if (p.sideFireman) {
    p.sideFireman->setVisible(false);
    // The negative x scale mirrors him to face the truck. He appears at 3.5 s and begins to walk
    // 0.2 s later.
    p.sideFireman->runAction(After(
        kSideFiremanTurns,
        engine::Spawn::create(engine::ScaleTo::create(0, -kFiremanScale, kFiremanScale), engine::Show::create())));
  }
}

void Ph5_WoodOnRoad::Char_Front_Clapping(float /*dt*/) {
  PlayAfresh(parts_.frontFireman, "Clapping", true);
  // Clapping begins at 0.5 s and gives way to idling at 1.9 s; he is hidden at 3.5 s.
  scheduleOnce(&Ph5_WoodOnRoad::Char_Front_Idel, kIdleAfterClapping);
}

void Ph5_WoodOnRoad::Char_Front_Idel(float /*dt*/) { PlayAfresh(parts_.frontFireman, "Idle_Eb", true); }

void Ph5_WoodOnRoad::Char_Go_Back(float /*dt*/) {
  engine::SkeletonNode* fireman = parts_.sideFireman;
  if (!fireman) return;
  // Ends what is left of the angry rounds from the opening, whose callbacks would otherwise
  // replace the walking animation on the way back.
  fireman->stopAllActions();
  PlayAfresh(fireman, "Walk_Step_2(Eb)", true);
  fireman->setVisible(true);
  fireman->setScale(-kFiremanScale, kFiremanScale);
  fireman->runAction(
      engine::Sequence::create(engine::MoveTo::create(kGoBackSeconds, kFiremanBack), engine::Hide::create()));
}

void Ph5_WoodOnRoad::Move_Truck(float /*dt*/) {
  // Not stopped again: Stop_Breathing was a single call during the opening, so the truck breathes
  // on as it leaves.
  schedule(&Ph5_WoodOnRoad::Truck_Breathing, kBreathEveryLeaving);
  runAction(VoiceOver().wait(kGoAheadAt).say(kGoAhead).action());
  runAction(VoiceOver().wait(kTruckGoesAt).say(kTruckGoes).action());
  truck_.Leave(kDeparture);
  if (ParticleSetup* bursts = particles()) bursts->ResetParticle(true, kPhaseBurst, kPhaseBurstDelay);
  // These three are timed from here, not chained to one another: the award stays for 6 s before it
  // is removed, and the panel returns at the same moment.
  scheduleOnce(&Ph5_WoodOnRoad::call_Achivement_Screen, kAwardAt);
  scheduleOnce(&Ph5_WoodOnRoad::Remove_Achivement_Screen, kAwardParkedAt);
  scheduleOnce(&Ph5_WoodOnRoad::show_setting_panel, kPanelBackAt);
}

void Ph5_WoodOnRoad::call_Achivement_Screen(float /*dt*/) { missionEnd_.Call(*this, kAward); }
void Ph5_WoodOnRoad::Remove_Achivement_Screen(float /*dt*/) { missionEnd_.Remove(); }
void Ph5_WoodOnRoad::show_setting_panel(float /*dt*/) { MissionEnd::ShowPanel(*this, SettingPanel::kNextTag); }
