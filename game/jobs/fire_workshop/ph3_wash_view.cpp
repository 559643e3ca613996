/*
 * Runs the truck wash from the closed shutter to the soaped truck, and builds the pictures of the
 * later tools along the way. `init` places everything up front, mostly hidden, transparent or
 * waiting off the stage, so the steps afterwards just move, show and fade what is there. Touches
 * drive the play: a tap takes a tool if `state_.stage` matches, each move goes to that tool's drag
 * method, and lifting the finger puts the tool back with its progress kept. A drag wears down the
 * counters in `spots_` or marks soap cells, and when enough is done the stage's closing method
 * sets the next stage and schedules the next tool's icon. `state_.toolHeld` and `state_.jetState`
 * decide whether a move or a release counts at all, so a closing method has to clear them as well
 * as change the stage.
 */
#include "jobs/fire_workshop/ph3_wash_view.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/Animation.h"
#include "engine/scene/LayerColor.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/VoiceOver.h"

using engine::Vec2;
using Stage = ph3_wash_view::Stage;

namespace {

// The panel at z 10, the bursts and the nine ring layers (ph3_hint slots 1 to 9) at z 100.
// Touches are live from the start and never locked; the back key does nothing.
constexpr int kHintLayers = ph3_wash_view::kHintSlots - 1;
// The frame is asked for one hint layer fewer than there are slots, because slot 0 has no layer;
// `hint` turns slot n into layer n - 1.
constexpr PanelFrame kFrame = {
    .code = PanelCode::kTruckWash,
    .screenView = "Wyndalore : ph3_wash_view",
    .overlays = {{{Overlay::kPanel, 10}, {Overlay::kParticles, 100}, {Overlay::kHints, 100, kHintLayers}}}};

// A place far beyond the screen, used to switch a hit area off. Taps and overlaps are tested on
// bounding boxes without looking at visibility, so hiding a sprite would leave it live.
constexpr Vec2 kParked = {100000, 100000};

// A picture of the scene: image, place (insets of `I5_Height` after the scaling), z-order.
struct Piece {
  // A picture, or for the sprays and the dryer's stream the name of a particle description.
  const char* image;
  // Insets are subtracted from y: an inset of 1 lowers the piece by one `I5_Height`, an inset of
  // -3 raises it by three.
  InsetPlace at;
  int z = 0;
};

// ---- the bay ------------------------------------------------------------------------------------

constexpr Piece kBgBack = {"ph3_wash_view_Bg_Ipad_Part2.png", {{384, 512}, 0}};
constexpr Piece kShutter = {"ph3_wash_view_Shutter.png", {{690, 229}, 1}};
// Set after the sprite is placed, so the table's position is where this point of the picture sits,
// and the targets of the opening and closing moves refer to the same point.
constexpr Vec2 kShutterAnchor = {0.9f, 0.25f};
constexpr Piece kBgFront = {"ph3_wash_view_Bg_Ipad_Part1.png", {{384, 512}, 0}};
// On the tall phone the backgrounds and the shutter are stretched back up.
constexpr float kTallBackgroundScaleY = 1.3f, kTallShutterScaleY = 1.5f;
// The shutter switch's hit area, never seen.
constexpr Piece kShutterButton = {"ph4_paint_view_Shutter_dummy.png", {{715, 733}, 0}, 1};
constexpr Vec2 kShutterButtonScale = {0.7f, 0.8f};
constexpr Piece kBayLight = {"ph3_wash_view_Light.png", {{2884, 780}, 0}};
constexpr Piece kBayFloor = {"ph3_wash_view_Down_Part.png", {{404, 321}, 0}};
constexpr Piece kFountainAnim = {"ph3_wash_view_1.png", {{408, 363}, 0}};

// ---- the tool panel (in its layer, which waits above the stage) ---------------------------------

constexpr engine::Size kStageLayerSize = {1024, 768};
constexpr engine::Size kTruckPartSize = {768, 1024};
// The icons' own places are already their final ones; the layer's offset alone keeps them away.
// `Holds` takes that offset into account, so a waiting icon is not found at its final place.
constexpr Vec2 kToolPanelWaits = {0, 2000};
constexpr int kToolPanelZ = 2;
constexpr Piece kPanelBackground = {"ph10_Engineview_panel_New.png", {{392, 961}, -3}};
constexpr Piece kToolPanel = {"ph3_wash_view_Panel.png", {{392, 874}, -3}};
constexpr Piece kTyreCleanerIcon = {"ph3_wash_view_Tyre_Cleaner.png", {{124, 858}, -3}};
constexpr Piece kSoapIcon = {"ph3_wash_view_Soap.png", {{226, 860}, -3}};
constexpr Piece kShowerIcon = {"ph3_wash_view_Shower.png", {{329, 867}, -3}};
constexpr Piece kFountainIcon = {"ph3_wash_view_Water_From_Down.png", {{430, 864}, -3}};
constexpr Piece kDryerIcon = {"ph3_wash_view_Dryer.png", {{536, 857}, -3}};
constexpr Piece kShinerIcon = {"ph3_wash_view_Clean_Equipment.png", {{633, 861}, -3}};

// ---- the truck: its layer holds the body layer and, over it, the wheel layer ---------------------

constexpr Vec2 kTruckWaits = {1500, 0};  // beyond the right edge
constexpr int kTruckZ = 2;
constexpr Piece kTruckShadow = {"ph3_wash_view_Truck_Shadow.png", {{440, 299}, 0}};
constexpr Piece kAlarmLight = {"9_Alarm2.png", {{584, 664}, 0}};
constexpr Piece kTruck = {"ph3_wash_view_Truck.png", {{388, 574}, 0}};
constexpr float kTruckScale = 0.9f;
constexpr Piece kHorn = {"ph3_wash_view_Bhopu.png", {{592, 652}, 0}};
constexpr Piece kBell2 = {"ph3_wash_view_Bell2.png", {{469, 567}, 0}};
constexpr Piece kBell1 = {"ph3_wash_view_Bell1.png", {{469, 588}, 0}};
constexpr const char* kTyreImage = "ph3_wash_view_Tyre.png";
constexpr Vec2 kTyreLeftAt = {240, 365}, kTyreRightAt = {615, 369}, kTyreMiddleAt = {376, 368};
constexpr const char* kWheelDirtImage = "ph3_wash_view_Dirt.png";
// The dirt lies on the left and right tyres and turns with them during the drive-in; the middle
// tyre has none.
constexpr Vec2 kWheelDirtAt[ph3_wash_view::kWheels] = {kTyreLeftAt, kTyreRightAt};
constexpr float kWheelDirtScale = 0.6f;
constexpr Piece kWetLayer = {"ph3_wash_view_Dryer_Layer.png", {{392, 553}, 0}};
constexpr Piece kShowerDirt = {"ph3_wash_view_shower_Dirt.png", {{443, 549}, 0}};
constexpr float kShowerDirtScale = 0.9f;
constexpr const char* kColorDirtImage = "ph3_wash_view_Color_Dirt (%d).png";
// Colour-dirt spot i (slot 0 unused), in the body layer.
constexpr Vec2 kColorDirtAt[ph3_wash_view::kDirtSpots + 1] = {
    {0, 0}, {284, 504}, {403, 546}, {557, 364}, {167, 469}, {449, 431}, {614, 457}, {378, 428}, {528, 403}};
constexpr Piece kCleanLayer = {"ph3_wash_view_Clean_Layer.png", {{488, 400}, 0}};

// ---- the jet --------------------------------------------------------------------------------------

constexpr Piece kJet = {"ph3_wash_view_Water_Fountain1.png", {{763, 3500}, 0}, 3};  // above the stage
constexpr const char* kSprayParticle = "shower_view1_particle_uppar.plist";
constexpr Piece kJetSpray = {kSprayParticle, {{863, 3500}, 0}, 3};
constexpr Piece kJetNozzle = {"ph3_wash_view_Fountain.png", {{11, -13}, 0}};  // in the jet
constexpr Vec2 kJetNozzleAnchor = {0.7f, 0.6f};
// One swing to -15 degrees and back to 0 takes two seconds in all.
constexpr float kNozzleRock = -15, kNozzleRockSeconds = 1;
constexpr const char* kHitBoxImage = "Phase1_mouth-Close.png";
// Its picture is never shown. `JetDrag` moves it beside the jet and uses its bounding box as the
// area that washes.
constexpr Piece kJetHitBox = {kHitBoxImage, {{250, 250}, 0}, -1};
constexpr Vec2 kJetHitBoxScale = {1, 1.82f};
constexpr float kJetHitBoxRotation = 50;

// ---- the hands --------------------------------------------------------------------------------------

constexpr const char* kHandImage = "Common_Indication_Hand.png";
constexpr Piece kJetHintHand = {kHandImage, {{688, 330}, 0}, 1000000000};
constexpr Piece kToolHintHand = {kHandImage, {{52, 767}, -3}, 5};
constexpr Piece kBucketHintHand = {kHandImage, {{148, 190}, 0}, 5};
constexpr Piece kRubHintHand = {kHandImage, {{192, 532}, 0}, 5};
constexpr Vec2 kHandNudge = {10, 10};
constexpr float kHandNudgeSeconds = 0.3f;

// ---- the tyre cleaner and the soap --------------------------------------------------------------

constexpr Piece kHeldTyreCleaner = {"ph3_wash_view_use_hane_Tyre_Cleaner.png", {{250, 716}, 0}};
constexpr Piece kTyreCleanerHitBox = {kHitBoxImage, {{250, 716}, 0}};
constexpr float kTyreCleanerHitBoxScale = 0.8f;
constexpr Piece kBucketFront = {"ph3_wash_view_useph3_wash_view_useBucket_upper_Part.png", {{94, 155}, 0}, 4};
constexpr Piece kHeldSoap = {"ph3_wash_view_useSoap.png", {{351, 719}, 0}, 3};
constexpr Piece kBucketHitBox = {kHitBoxImage, {{114, 180}, 0}, 3};
constexpr Vec2 kBucketHitBoxScale = {1.3f, 2};
constexpr Piece kBucketBack = {"ph3_wash_view_useBucketprt1.png", {{94, 155}, 0}, 2};
constexpr Piece kBucketShadow = {"ph3_wash_view_useShadow.png", {{86, 153}, 0}};

// ---- the soap cells and the drops (in the scene) ----------------------------------------------------

constexpr const char* kBubbleImage = "ph3_wash_view_Bubble.png";
constexpr int kCellZ = 3;
// Soap cell i (slot 0 unused).
constexpr Vec2 kSoapCellAt[ph3_wash_view::kSoapCells + 1] = {
    {0, 0},     {229, 539}, {282, 542}, {337, 541}, {396, 542}, {454, 541}, {513, 541}, {570, 541}, {633, 541},
    {662, 541}, {723, 541}, {731, 584}, {686, 610}, {645, 615}, {655, 641}, {223, 480}, {288, 480}, {348, 480},
    {415, 480}, {475, 480}, {534, 480}, {599, 480}, {587, 480}, {656, 480}, {714, 480}, {767, 480}, {784, 435},
    {738, 435}, {677, 435}, {564, 435}, {506, 435}, {446, 435}, {383, 435}, {323, 395}, {273, 446}, {215, 481},
    {169, 449}, {207, 351}, {223, 398}, {269, 406}, {324, 394}, {349, 340}, {377, 389}, {422, 404}, {475, 390},
    {510, 351}, {564, 356}, {528, 394}, {577, 406}, {604, 360}, {639, 398}, {685, 416}, {734, 412}, {767, 380},
    {789, 340}, {823, 368}, {823, 414}, {354, 637}, {405, 631}, {460, 633}, {455, 586}, {403, 585}, {529, 641},
    {353, 588}, {35, 712},  {50, 664},  {98, 744},  {122, 700}, {145, 651}, {154, 604}, {714, 589}, {749, 566},
    {760, 523}, {765, 473}, {801, 449}, {808, 404}, {141, 577}, {147, 530}, {161, 483}};
constexpr const char* kDropImage = "ph3_wash_view_Drop.png";
constexpr int kDropZ = 50;
constexpr Vec2 kBodyDropAt[ph3_wash_view::kBodyDrops] = {{173, 540}, {238, 540}, {298, 540}, {365, 540}, {425, 540},
                                                         {484, 540}, {549, 540}, {537, 540}, {606, 540}, {664, 540},
                                                         {717, 540}, {734, 495}, {688, 495}, {627, 495}, {514, 495}};
constexpr Vec2 kLowDropAt[ph3_wash_view::kLowDrops] = {{135, 354}, {157, 351}, {375, 351}, {399, 365}, {425, 351},
                                                       {455, 348}, {477, 371}, {536, 370}, {510, 359}, {575, 353},
                                                       {601, 381}, {568, 381}, {338, 430}, {244, 450}, {192, 398},
                                                       {629, 447}, {691, 455}, {593, 418}, {727, 464}, {428, 388}};

// ---- the shower, the dryer and the shiner ---------------------------------------------------------

constexpr Piece kShowerHead = {"ph3_wash_view_Showerpart2.png", {{454, 1300}, 0}};
constexpr Piece kShowerPart2 = {"ph3_wash_view_part-2.png", {{14, 39}, 0}};  // in the head
constexpr Piece kShowerSpray = {kSprayParticle, {{452, 635}, 0}, 110};
constexpr Piece kShowerPart1 = {"ph3_wash_view_part1.png", {{14, 40}, 0}};  // in the head
constexpr Piece kShowerInner = {"ph3_wash_view_inner_Showerpart1_dumyyy.png", {{454, 1300}, 0}, 100};
constexpr Piece kShowerHitBox = {"RoundFadeIris_2.png", {{454, 1300}, 0}};
constexpr Vec2 kShowerHitBoxScale = {0.8f, 1.27f};
constexpr Piece kDryerInUse = {"ph3_dryer_used_Dryer.png", {{654, 500}, 0}, 100};
constexpr float kDryerShakeSeconds = 0.5f, kDryerShakeHeight = 6;
constexpr int kDryerShakeJumps = 20;
constexpr Piece kDryerParticle = {"DryerParticle.plist", {{150, 118}, 0}};  // in the dryer
constexpr Piece kDryerHitBox = {kHitBoxImage, {{654, 500}, 0}, 10};
constexpr Piece kShinerBrush1 = {"ph3_wash_view_Wash_Equipment1.png", {{715, 637}, -3}, 1};
constexpr Piece kShinerBrush2 = {"ph3_wash_view_Wash_Equipment1.png", {{815, 637}, -3}, 3};
constexpr const char* kBrushFrames = "ph3_wash_view_Wash_Equipment%d.png";
constexpr int kBrushFrameCount = 3;
constexpr float kBrushFrameSeconds = 0.2f;
constexpr Piece kShineParticles = {"shineparticles2.plist", {{384, 512}, 0}, 100};

// ---- the opening (seconds after the start) ----------------------------------------------------------

constexpr Vec2 kShutterRingAt = {731, 736};
constexpr float kShutterRingDelay = 0.2f;
constexpr float kOpeningVoiceWaits[] = {1.0f, 1.0f};
constexpr VoiceLine kOpenTheShutter = {"OPEN THE SHUTTER .mp3", 1.38f};

// ---- the tools' mechanics ---------------------------------------------------------------------------

constexpr const char* kPraiseVoices[9] = {"AHA THAT'S MUCH BETTER .mp3",
                                          "amazing.mp3",
                                          "AWESOME WORK .mp3",
                                          "FANTASTIC JOB.mp3",
                                          "GOOD JOB .mp3",
                                          "LOVELY .mp3",
                                          "PERFECT .mp3",
                                          "THAT'S NICE .mp3",
                                          "WELL DONE .mp3"};
// Praise asked for within these 3 s of the last one is dropped: if the second wheel comes clean 2
// s after the first, it gets its burst but no second voice.
constexpr float kPraiseBusy = 3;
constexpr float kDirtEvery = 1.4f;  // the tyre cleaner's dirt
constexpr const char* kScrubSound = "scrubber.mp3";
// Steady rubbing starts the sound at most about three times a second (1 / 0.35 is roughly 2.9).
constexpr float kScrubRearm = 0.35f;
constexpr const char* kSoapRubSound = "soap rub.mp3";
constexpr float kSoapRearm = 1.2f;

// ---- the shutter and the drive-in (seconds after the tap) --------------------------------------

constexpr const char* kShutterSound = "Shutter open close.mp3";
constexpr Vec2 kShutterUp = {690, 1100};
constexpr float kShutterMoves = 1.5f;
constexpr Vec2 kShutterDown = {690, 229};  // where it closes behind the truck
// The truck stands still 8 s after the tap (1 s waiting and 7 s driving), so the shutter starts
// down one second later and is closed at 10.5 s. A longer drive needs these times moved too, or
// the shutter closes on a moving truck.
constexpr float kShutterClosesAt = 9, kShutterSoundAgainAt = 9.1f;
constexpr VoiceLine kShutterCloses = {kShutterSound, 2.2f};
constexpr float kTruckSoundAt = 3;
constexpr VoiceLine kTruckComes = {"fire truck come & stop.mp3", 5};
constexpr float kTruckWaitsFor = 1, kTruckDrives = 7;
// Two turns of 4 s make 8 s, the same as the truck's wait and drive together, so wheels and truck
// stop at the same moment.
constexpr float kTyreTurn = -360, kTyreTurnSeconds = 4;
constexpr unsigned kTyreTurns = 2;
constexpr float kDirtyVoicesAt = 10;
constexpr VoiceLine kSoDirty = {"A AW IT'S SO DIRTY .mp3", 4.8f};
constexpr float kBetweenDirtyVoices = 1;
constexpr VoiceLine kCleanIt = {"clean the truck properly.mp3", 2.92f};

// ---- the jet ----------------------------------------------------------------------------------------

constexpr InsetPlace kJetComesTo = {{663, 764}, -1};
// The hand appears 0.2 s after the jet has arrived, as both times count from the same moment.
constexpr float kJetComes = 2, kJetHandAfter = 2.2f;
constexpr int kJetHeldZ = 100;
constexpr const char* kShowerSound = "Shower.mp3";
constexpr float kRingDelay = 0.2f;
// One more than the counter at which the jet's rule calls a spot clean, so a clean spot gets no
// ring. The two numbers have to change together.
constexpr int kRingAtLeast = 4;  // a spot gets its ring while its counter is at least this
// Around the finger: the jet above it, its hit box and spray below.
constexpr Vec2 kJetFromFinger = {0, 250}, kJetHitBoxFromFinger = {-140, -220}, kJetSprayFromFinger = {-65, -157};
// Its lowest place (insets of 2.9 x I5_Height), and there its hit box's and spray's heights.
constexpr float kJetLowest = 665, kJetHitBoxLowest = 195, kJetSprayLowest = 258, kJetLowestInsets = 2.9f;
// Each hit takes 3 off 255: after 83 hits the counter is 6, and the 84th brings it to 3, which
// counts as clean.
constexpr RubRule kJetRule = {3, 3};
constexpr float kJetLeavesTo = 2500, kJetLeaves = 1.5f;
constexpr float kPanelComesAfter = 1;

// ---- the tool panel and the ready tools -------------------------------------------------------------

constexpr float kPanelSlides = 2, kPanelElasticPeriod = 0.3f, kFirstToolAfter = 2.3f;
constexpr float kToolHandY = 772, kToolHandInsets = -3;
constexpr float kNextToolAfter = 0.5f;

// ---- the tyre cleaner -------------------------------------------------------------------------------

constexpr int kHeldToolZ = 100;
constexpr Vec2 kCleanerFromFinger = {0, 100};
constexpr Vec2 kCleanerRest = {250, 716};
// One hit per move event and one step per hit, so a wheel takes 255 moves over it before it is
// clean.
constexpr RubRule kCleanerRule = {1, 0};
constexpr Vec2 kWheelDirtPoint[ph3_wash_view::kWheels] = {{239, 367}, {616, 367}};
// Ring slots of the two wheels, shared with colour-dirt spots 2 and 3. That works because the
// jet's stage is over before the cleaner can be taken, and each spot's ring is hidden by its first
// hit.
constexpr int kWheelRing[ph3_wash_view::kWheels] = {2, 3};
constexpr Vec2 kWheelRingAt[ph3_wash_view::kWheels] = {{240, 367}, {618, 365}};

// ---- the soap ---------------------------------------------------------------------------------------

constexpr Vec2 kSoapRest = {351, 719};
constexpr Vec2 kSoapFromFinger = {0, 100};
constexpr float kBucketGrows = 1, kBucketShrinks = 1;
constexpr int kBucketRing = 2;
constexpr Vec2 kBucketRingAt = {120, 232};
constexpr const char* kSoakSound = "soap soak.mp3";
// The dip: the bar into the bucket and out again; the bar is wet 2.2 s after it starts.
constexpr Vec2 kDipFrom = {110, 195}, kDipDown = {124, 150}, kDipUp = {120, 220};
// The wait and the two moves take 0.2 + 0.5 + 0.5 = 1.2 s, so the bar rests above the bucket for
// one more second before it counts as wet at 2.2 s.
constexpr float kDipWaits = 0.2f, kDipMoves = 0.5f, kDipLasts = 2.2f;
// Above the soap cells at z 3, so the bar stays visible over the foam it makes.
constexpr int kWetSoapZ = 10;
// The soap's rectangle, from the finger.
constexpr engine::Rect kSoapRubFromFinger = {10, 50, 10, 10};
// The table gives 78 places, so the stage can end with seven of them still bare and the player
// need not hunt for the last cells.
constexpr int kSoapedToFinish = 71;
constexpr Vec2 kStageBurstAt = {510, 358};
// The foam's pulse, added to every cell each time one more is soaped.
constexpr float kFoamPeak = 1.06f, kFoamPeakSpread = 0.03f, kFoamBack = 1;
// The rub hand's circuit over the truck.
constexpr Vec2 kRubHandCircuit[] = {{287, 210}, {446, 306}, {710, 264}, {818, 326},
                                    {658, 391}, {452, 374}, {366, 528}, {706, 582}};
constexpr Vec2 kRubHandHome = {192, 532};
constexpr float kRubHandFades = 0.5f, kRubHandMoves = 1;

// ---- small helpers --------------------------------------------------------------------------------

// A design place on the node's parent, with the tall phone's insets added after the scaling.
Vec2 At(const InsetPlace& place) {
  // The insets are taken off after the scaling, so they are plain `I5_Height` units and not design
  // units.
  return ScreenPoint(place.position) - Vec2{0, place.insets * static_cast<float>(I5_Height)};
}
// The piece's place is in its parent's coordinates, so for a child of a moving layer it is the
// place it has once that layer is at (0, 0).
engine::Sprite* Add(engine::Node* parent, const Piece& piece) {
  return createSpriteOrEmpty(parent, piece.image, At(piece.at), piece.z);
}
// A scale of the table, times the screen factor per axis.
void ScaleBy(engine::Node* node, Vec2 scale) { node->setScale(scale.x * ScreenFactorX(), scale.y * ScreenFactorY()); }
// A uniform scale of the table, times the mean screen factor.
void ScaleBy(engine::Node* node, float scale) { node->setScale(scale * ScreenFactorMean()); }
// Gives the same sprite back so that it can wrap `Add` in one expression.
engine::Sprite* Hidden(engine::Sprite* sprite) {
  sprite->setVisible(false);
  return sprite;
}
// A fully transparent layer that only groups its children: moving it moves them all, which is how
// the truck drives in and the panel slides down.
engine::LayerColor* AddClearLayer(engine::Node* parent, engine::Size size, Vec2 at, int z) {
  auto* layer = engine::LayerColor::create(engine::Color4B{0, 0, 0, 0}, size.width, size.height);
  layer->setPosition(ScreenPoint(at));
  parent->addChild(layer, z);
  return layer;
}
// Built early but silent; the step that uses the spray restarts it.
engine::ParticleSystem* AddStoppedParticles(engine::Node* parent, const Piece& piece) {
  engine::ParticleSystem* system = AddParticles(parent, piece.image, At(piece.at), piece.z);
  StopParticles(system);
  return system;
}
// The hints' endless nudge: (10, 10) away and back, 0.3 s each way.
void Nudge(engine::Node* hand) {
  // The two moves cancel out, so the hand does not drift however long it runs, and it nudges
  // around whatever place it was given.
  hand->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::MoveBy::create(kHandNudgeSeconds, kHandNudge), engine::MoveBy::create(kHandNudgeSeconds, -kHandNudge))));
}
// The shiner's brushes turn through their three pictures, 0.2 s each, for good.
void RunBrush(engine::Sprite* brush) {
  engine::Animation* frames =
      engine::Animation::createWithFormat(kBrushFrames, 1, kBrushFrameCount, kBrushFrameSeconds);
  brush->runAction(engine::RepeatForever::create(engine::Animate::create(frames)));
}

}  // namespace

// The names given to the two sounds are the keys of their re-arm timers and match the scene's own
// steps; the praise and the dirt use their defaults, "actionfinished" and "Particlestop". Renaming
// a step means changing its key too.
ph3_wash_view::ph3_wash_view()
    : praise_(this, kPraiseVoices, kPraiseBusy),
      dirt_(this, kDirtEvery),
      scrub_(this, kScrubSound, kScrubRearm, "scrubber_sound"),
      soap_(this, kSoapRubSound, kSoapRearm, "soap_sond") {}

ph3_wash_view::~ph3_wash_view() {
  // The ring layers are children of the scene: the table forgets them with it, unless a newer
  // wash has filled it since.
  for (int slot = 1; slot < kHintSlots; ++slot) {
    HintAnimation*& kept = ph3_hint[static_cast<std::size_t>(slot)];
    if (kept == hints(slot - 1)) kept = nullptr;
  }
}

// Slot 0 and slots past the end give null instead of reading outside the layers, which is why
// `Ring` and `HideRing` test the result.
HintAnimation* ph3_wash_view::hint(int slot) const {
  return slot >= 1 && slot < kHintSlots ? hints(slot - 1) : nullptr;
}

// ---- creation ---------------------------------------------------------------------------------------

bool ph3_wash_view::init() {
  // On failure nothing of the scene has been built, so the part pointers must not be used.
  if (!InitFrame(kFrame)) return false;
  // Emptied before the pictures below are loaded, so the cache does not hold them and older ones
  // together.
  engine::TextureCache::instance().removeAllTextures();
  unscheduleAllCallbacks();
  HidePromotions();  // once more, as the wash always has
  particleObj_ = particles();
  // The table is shared beyond this scene, so the destructor has to take these pointers out again.
  for (int slot = 1; slot < kHintSlots; ++slot) ph3_hint[static_cast<std::size_t>(slot)] = hint(slot);

  // The order matters twice. The clean layer is added to the truck's body layer, so the truck must
  // exist before the shower-to-shine part is built; and pieces with the same z are drawn in the
  // order they are added.
  BuildBay();
  BuildToolPanel();
  BuildTruck();
  BuildTools();
  BuildCellsAndDrops();
  BuildShowerToShine();
  if (HintAnimation* ring = hint(1)) ring->RoundHint(ScreenPoint(kShutterRingAt), kShutterRingDelay);
  // After the building, because it replaces the vertical scale the sprites were created with; the
  // horizontal one stays.
  if (isIphone5) {
    parts_.bgBack->setScaleY(kTallBackgroundScaleY * ScreenFactorY());
    parts_.bgFront->setScaleY(kTallBackgroundScaleY * ScreenFactorY());
    parts_.shutter->setScaleY(kTallShutterScaleY * ScreenFactorY());
  }
  FinishFrame();
  return true;
}

void ph3_wash_view::BuildBay() {
  // These share z 0 and so are stacked in the order they are added: the shutter lies over the back
  // picture and under the front one, which lets it slide up behind the front.
  parts_.bgBack = Add(this, kBgBack);
  parts_.shutter = Add(this, kShutter);
  parts_.shutter->setAnchorPoint(kShutterAnchor);
  parts_.bgFront = Add(this, kBgFront);
  parts_.shutterButton = Hidden(Add(this, kShutterButton));
  ScaleBy(parts_.shutterButton, kShutterButtonScale);
  // The voice asks for the shutter 2 s in, as an action of the layer: the shutter's tap cuts it.
  runAction(VoiceOver().wait(kOpeningVoiceWaits[0]).wait(kOpeningVoiceWaits[1]).say(kOpenTheShutter).action());
  parts_.bayLight = Add(this, kBayLight);
  parts_.bayLight->setAnchorPoint({0.5f, 1});
  parts_.shinerBrush1 = Hidden(Add(this, kShinerBrush1));
  RunBrush(parts_.shinerBrush1);
  parts_.bayFloor = Add(this, kBayFloor);
  parts_.fountainAnim = Add(this, kFountainAnim);
}

void ph3_wash_view::BuildToolPanel() {
  parts_.toolPanelLayer = AddClearLayer(this, kStageLayerSize, kToolPanelWaits, kToolPanelZ);
  engine::Node* panel = parts_.toolPanelLayer;
  parts_.panelBackground = Add(panel, kPanelBackground);
  parts_.toolPanel = Add(panel, kToolPanel);
  parts_.tyreCleanerIcon = Add(panel, kTyreCleanerIcon);
  // The opacity shows the tool's state but does not gate it in this scene: the tap handler asks
  // for the stage, so this bright icon still does nothing during the pre-wash.
  parts_.tyreCleanerIcon->setOpacity(ToolOpacity::kReady);
  parts_.soapIcon = Add(panel, kSoapIcon);
  parts_.showerIcon = Add(panel, kShowerIcon);
  parts_.fountainIcon = Add(panel, kFountainIcon);
  parts_.dryerIcon = Add(panel, kDryerIcon);
  parts_.shinerIcon = Add(panel, kShinerIcon);
  for (engine::Sprite* icon :
       {parts_.soapIcon, parts_.showerIcon, parts_.fountainIcon, parts_.dryerIcon, parts_.shinerIcon})
    icon->setOpacity(ToolOpacity::kNotYet);
}

void ph3_wash_view::BuildTruck() {
  // Body and wheels hang in one outer layer, so a single move drives the truck in while each wheel
  // can still turn by itself.
  parts_.truckLayer = AddClearLayer(this, kStageLayerSize, kTruckWaits, kTruckZ);
  parts_.truckBodyLayer = AddClearLayer(parts_.truckLayer, kTruckPartSize, {0, 0}, 0);
  engine::Node* body = parts_.truckBodyLayer;
  parts_.truckShadow = Add(body, kTruckShadow);
  parts_.alarmLight = Add(body, kAlarmLight);
  parts_.truck = Add(body, kTruck);
  ScaleBy(parts_.truck, kTruckScale);
  parts_.horn = Add(body, kHorn);
  parts_.horn->setScale(0);
  parts_.bell2 = Add(body, kBell2);
  parts_.bell1 = Add(body, kBell1);

  parts_.wheelLayer = AddClearLayer(parts_.truckLayer, kTruckPartSize, {0, 0}, 0);
  engine::Node* wheels = parts_.wheelLayer;
  parts_.tyreLeft = createSpriteOrEmpty(wheels, kTyreImage, ScreenPoint(kTyreLeftAt));
  parts_.tyreRight = createSpriteOrEmpty(wheels, kTyreImage, ScreenPoint(kTyreRightAt));
  parts_.tyreMiddle = createSpriteOrEmpty(wheels, kTyreImage, ScreenPoint(kTyreMiddleAt));
  for (int i = 0; i < kWheels; ++i) {
    engine::Sprite* dirt = createSpriteOrEmpty(wheels, kWheelDirtImage, ScreenPoint(kWheelDirtAt[i]));
    ScaleBy(dirt, kWheelDirtScale);
    // The spot borrows the sprite, which the wheel layer owns. Its counter starts at 255, and the
    // first hit copies 254 into the opacity.
    spots_.wheelDirt[static_cast<std::size_t>(i)].sprite = dirt;
  }

  engine::Sprite* wet = Add(body, kWetLayer);
  wet->setOpacity(0);
  spots_.wet.sprite = wet;
  parts_.showerDirt = Add(body, kShowerDirt);
  ScaleBy(parts_.showerDirt, kShowerDirtScale);
  // Starts at 1 to match the picture names and the ring slots. Slot 0 keeps a null sprite and a
  // counter of 255, so loops over these spots have to leave it out.
  for (int i = 1; i <= kDirtSpots; ++i)
    spots_.colorDirt[static_cast<std::size_t>(i)].sprite =
        createSpriteOrEmpty(body, getFormatedString(kColorDirtImage, i), {});
  for (int i = 1; i <= kDirtSpots; ++i)
    spots_.colorDirt[static_cast<std::size_t>(i)].sprite->setPosition(ScreenPoint(kColorDirtAt[i]));
}

void ph3_wash_view::BuildTools() {
  parts_.jet = Add(this, kJet);
  parts_.jetSpray = AddStoppedParticles(this, kJetSpray);
  // A child of the jet, so it follows it without help, but its box is in the jet's coordinates and
  // not the scene's.
  parts_.jetNozzle = Add(parts_.jet, kJetNozzle);
  parts_.jetNozzle->setAnchorPoint(kJetNozzleAnchor);
  parts_.jetNozzle->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::RotateTo::create(kNozzleRockSeconds, kNozzleRock), engine::RotateTo::create(kNozzleRockSeconds, 0))));
  // A child of the scene and not of the jet, so it can be tested against the dirt directly; the
  // price is that each drag has to move it as well.
  parts_.jetHitBox = Hidden(Add(this, kJetHitBox));
  ScaleBy(parts_.jetHitBox, kJetHitBoxScale);
  parts_.jetHitBox->setRotation(kJetHitBoxRotation);
  parts_.jetHintHand = Hidden(Add(this, kJetHintHand));
  Nudge(parts_.jetHintHand);

  parts_.heldTyreCleaner = Hidden(Add(this, kHeldTyreCleaner));
  parts_.tyreCleanerHitBox = Hidden(Add(this, kTyreCleanerHitBox));
  ScaleBy(parts_.tyreCleanerHitBox, kTyreCleanerHitBoxScale);
  parts_.toolHintHand = Hidden(Add(this, kToolHintHand));
  parts_.toolHintHand->setFlippedX(true);
  Nudge(parts_.toolHintHand);
  parts_.bucketHintHand = Hidden(Add(this, kBucketHintHand));
  Nudge(parts_.bucketHintHand);
  parts_.rubHintHand = Hidden(Add(this, kRubHintHand));

  parts_.bucketFront = Hidden(Add(this, kBucketFront));
  parts_.heldSoap = Hidden(Add(this, kHeldSoap));
  parts_.bucketHitBox = Hidden(Add(this, kBucketHitBox));
  ScaleBy(parts_.bucketHitBox, kBucketHitBoxScale);
  parts_.bucketBack = Hidden(Add(this, kBucketBack));
  parts_.bucketShadow = Hidden(Add(this, kBucketShadow));
  // Starts at nothing, so that the shadow spreads when the soap is first taken out.
  parts_.bucketShadow->setScale(0);
}

void ph3_wash_view::BuildCellsAndDrops() {
  for (int i = 1; i <= kSoapCells; ++i) {
    engine::Sprite* cell = createSpriteOrEmpty(this, kBubbleImage, {}, kCellZ);
    // Opacity is the cell's flag: 0 means not yet soaped, and `SoapCells` sets 255 once it is. The
    // spot's counter plays no part in the soap's stage, so nothing else should fade these sprites
    // while it runs.
    cell->setOpacity(0);
    spots_.soapCells[static_cast<std::size_t>(i)].sprite = cell;
  }
  for (int i = 1; i <= kSoapCells; ++i)
    spots_.soapCells[static_cast<std::size_t>(i)].sprite->setPosition(ScreenPoint(kSoapCellAt[i]));

  for (RubSpot& drop : spots_.bodyDrops) {
    drop.sprite = createSpriteOrEmpty(this, kDropImage, {}, kDropZ);
    // Full width but no height, so the drop is flat as well as transparent until a later step
    // stretches it.
    ScaleBy(drop.sprite, Vec2{1, 0});
    drop.sprite->setOpacity(0);
  }
  for (std::size_t k = 0; k < spots_.bodyDrops.size(); ++k)
    spots_.bodyDrops[k].sprite->setPosition(ScreenPoint(kBodyDropAt[k]));
  for (RubSpot& drop : spots_.lowDrops) {
    drop.sprite = createSpriteOrEmpty(this, kDropImage, {}, kDropZ);
    drop.sprite->setScale(0);
  }
  for (std::size_t k = 0; k < spots_.lowDrops.size(); ++k)
    spots_.lowDrops[k].sprite->setPosition(ScreenPoint(kLowDropAt[k]));
}

void ph3_wash_view::BuildShowerToShine() {
  parts_.showerHead = Hidden(Add(this, kShowerHead));
  parts_.showerPart2 = Add(parts_.showerHead, kShowerPart2);
  parts_.showerSpray = AddStoppedParticles(this, kShowerSpray);
  parts_.showerPart1 = Add(parts_.showerHead, kShowerPart1);
  parts_.showerInner = Hidden(Add(this, kShowerInner));
  parts_.showerHitBox = Hidden(Add(this, kShowerHitBox));
  ScaleBy(parts_.showerHitBox, kShowerHitBoxScale);

  parts_.dryerInUse = Hidden(Add(this, kDryerInUse));
  // A jump with no distance: 20 hops of height 6 in half a second shake the dryer on the spot. It
  // runs from the start, unseen while the dryer is hidden.
  parts_.dryerInUse->runAction(engine::RepeatForever::create(
      engine::JumpBy::create(kDryerShakeSeconds, {0, 0}, kDryerShakeHeight, kDryerShakeJumps)));
  // This stream is not stopped after creation like the sprays. It hangs in the hidden dryer, so it
  // is seen only when the dryer is.
  parts_.dryerParticle = AddParticles(parts_.dryerInUse, kDryerParticle.image, At(kDryerParticle.at), 0);
  parts_.dryerHitBox = Hidden(Add(this, kDryerHitBox));

  parts_.cleanLayer = Add(parts_.truckBodyLayer, kCleanLayer);
  // No width yet, full height: the clean layer can later be drawn across the truck by its
  // horizontal scale.
  ScaleBy(parts_.cleanLayer, Vec2{0, 1});
  parts_.shinerBrush2 = Hidden(Add(this, kShinerBrush2));
  RunBrush(parts_.shinerBrush2);
  parts_.shineParticles = AddStoppedParticles(this, kShineParticles);
}

// ---- shared by the steps ------------------------------------------------------------------------

float ph3_wash_view::Inset(float times) const { return times * static_cast<float>(I5_Height); }

// The node's box in the scene's coordinates. For a deeper node the parent's transform goes up to
// the world and the scene's inverse brings it back down. An icon at height 860 in a panel waiting
// 2000 higher thus gives a box around 2860, not 860 (scaling and insets left aside).
engine::Rect ph3_wash_view::BoxInLayer(const engine::Node* node) const {
  const engine::Node* parent = node->getParent();
  if (!parent || parent == this) return node->getBoundingBox();
  return (getWorldToNodeTransform() * parent->getNodeToWorldTransform()).apply(node->getBoundingBox());
}

// Hidden nodes count as well, so callers combine this with a stage or state test, or park the
// node.
bool ph3_wash_view::Holds(const engine::Node* node) const { return BoxInLayer(node).containsPoint(touchPoint()); }

void ph3_wash_view::Ring(int slot, Vec2 at) {
  if (HintAnimation* ring = hint(slot)) ring->RoundHint(at, kRingDelay);
}

void ph3_wash_view::HideRing(int slot) {
  if (HintAnimation* ring = hint(slot)) ring->HideRoundHint();
}

void ph3_wash_view::Burst(Vec2 at) {
  if (ParticleSetup* bursts = particles()) bursts->ResetParticle(false, at, 0);
}

// `tool` indexes the table of hand positions; the soap passes 2 and the shower 3. The hand gets
// the same -3 insets as the icons, so it keeps its place beside them on the tall phone.
void ph3_wash_view::MakeReady(engine::Node* icon, int tool) {
  const Vec2 hand =
      ScreenPoint({kToolHandX[static_cast<std::size_t>(tool)], kToolHandY}) - Vec2{0, Inset(kToolHandInsets)};
  MakeToolReady(icon, kStretchPulse, parts_.toolHintHand, hand);
}

// One round takes 10 s: half a second to fade in, eight moves of a second each, half a second to
// fade out and a second back home. The way home comes after the fade-out, so the hand is not seen
// crossing the truck.
void ph3_wash_view::StartRubCircuit() {
  std::vector<engine::FiniteTimeAction*> circuit = {engine::FadeIn::create(kRubHandFades)};
  for (Vec2 point : kRubHandCircuit) circuit.push_back(engine::MoveTo::create(kRubHandMoves, ScreenPoint(point)));
  circuit.push_back(engine::FadeOut::create(kRubHandFades));
  circuit.push_back(engine::MoveTo::create(kRubHandMoves, ScreenPoint(kRubHandHome)));
  parts_.rubHintHand->setVisible(true);
  parts_.rubHintHand->runAction(engine::RepeatForever::create(engine::Sequence::createWithVector(circuit)));
}

// Without `home` the hand stays where it was stopped, which does no harm while it is hidden. A
// release sends it home so that the next round starts from its usual place.
void ph3_wash_view::StopRubHand(bool home) {
  parts_.rubHintHand->setVisible(false);
  parts_.rubHintHand->stopAllActions();
  if (home) parts_.rubHintHand->setPosition(ScreenPoint(kRubHandHome));
}

void ph3_wash_view::correctAppreciationVocal(float) { praise_.correctAppreciationVocal(); }
// These steps hand the end of an interval to the helper that keeps the guard, under the same names
// as the helpers' timer keys. A praise or dirt guard that is not cleared here would drop every
// later request.
void ph3_wash_view::actionfinished(float) { praise_.actionfinished(); }
void ph3_wash_view::Particlestop(float) { dirt_.Particlestop(); }
void ph3_wash_view::scrubber_sound(float) { scrub_.Rearm(); }
void ph3_wash_view::soap_sond(float) { soap_.Rearm(); }

// ---- touches ----------------------------------------------------------------------------------------

bool ph3_wash_view::onTouchesBegan(engine::Touch* touch, engine::Event* event) {
  SceneLayer::onTouchesBegan(touch, event);
  // The nozzle's box is in the jet's space, so the touch has to be brought there before the two
  // can be compared. A touch on either the jet or its nozzle takes the jet.
  state_.jetTouchPoint = parts_.jet->convertToNodeSpace(touch->getLocation());
  // Read once, before `OpenShutter` moves the button away. The same switch serves as the exit in
  // the last stage, and the two tests below exclude each other.
  const bool onSwitch = Holds(parts_.shutterButton);
  if (onSwitch && !InStage(Stage::kExitReady)) OpenShutter();
  if (onSwitch && InStage(Stage::kExitReady)) ExitTap();
  if (Holds(parts_.jet) ||
      (state_.jetState != kJetGone && parts_.jetNozzle->getBoundingBox().containsPoint(state_.jetTouchPoint)))
    TakeJet();
  if (Holds(parts_.tyreCleanerIcon) && InStage(Stage::kTyreCleaner)) TakeTyreCleaner();
  if (Holds(parts_.soapIcon) && InStage(Stage::kSoap)) TakeSoapOut();
  // After the dip the bar lies free beside the bucket with no tool in hand, so it needs a tap of
  // its own. The icon's tap covers only a bar that is back in the panel.
  if (state_.soapWet && Holds(parts_.heldSoap) && InStage(Stage::kSoap)) TakeWetSoap();
  if (Holds(parts_.showerIcon) && InStage(Stage::kShower)) ShowerTap();
  if (Holds(parts_.fountainIcon) && InStage(Stage::kFountainReady)) FountainTap();
  if (Holds(parts_.dryerIcon) && InStage(Stage::kDryer)) DryerTap();
  if (Holds(parts_.shinerIcon) && InStage(Stage::kShinerReady)) ShinerTap();
  return true;
}

void ph3_wash_view::onTouchesMoved(engine::Touch* touch, engine::Event* event) {
  SceneLayer::onTouchesMoved(touch, event);
  if (state_.jetState == kJetHeld) JetDrag();
  // When this move cleans the last wheel, the stage becomes the soap's at once. The tool in hand
  // is cleared with it, so the soap's test below fails for the same event and the bar does not
  // jump to the finger.
  if (state_.toolHeld == kToolInHand && InStage(Stage::kTyreCleaner)) TyreCleanerDrag();
  if (state_.toolHeld == kToolInHand && InStage(Stage::kSoap)) {
    SoapDrag();
    if (state_.toolHeld != kToolInHand) return;
  }
  if (state_.toolHeld == kToolInHand && InStage(Stage::kShower)) ShowerDrag();
  if (state_.toolHeld == kToolInHand && InStage(Stage::kDryer)) DryerDrag();
}

void ph3_wash_view::onTouchesEnded(engine::Touch* touch, engine::Event* event) {
  SceneLayer::onTouchesEnded(touch, event);
  if (state_.jetState == kJetHeld) ReleaseJet();
  // Also false during a dip, so lifting the finger then does not pull the bar out of the bucket.
  if (state_.toolHeld != kToolInHand) return;
  if (InStage(Stage::kTyreCleaner)) ReleaseTyreCleaner();
  else if (InStage(Stage::kSoap)) ReleaseSoap();
  else if (InStage(Stage::kShower)) ShowerRelease();
  else if (InStage(Stage::kDryer)) DryerRelease();
}

// ---- the shutter and the drive-in -------------------------------------------------------------------

void ph3_wash_view::OpenShutter() {
  // Has to come first: it stops every action of the scene, and the voices started below are such
  // actions.
  stopAllActions();  // the voice asking for the shutter, if it still plays
  SceneTapSound();
  PlayEffect(kShutterSound);
  parts_.shutter->runAction(engine::MoveTo::create(kShutterMoves, ScreenPoint(kShutterUp)));
  // Takes the switch out of reach, so a second tap cannot start the drive-in again.
  parts_.shutterButton->setPosition(kParked);
  HideRing(1);
  runAction(VoiceOver().wait(kTruckSoundAt).say(kTruckComes).action());
  // Runs on the truck's own layer, and its last link starts the jet 8 s after the tap, when the
  // truck has stopped.
  parts_.truckLayer->runAction(engine::Sequence::create(engine::DelayTime::create(kTruckWaitsFor),
                                                        engine::MoveTo::create(kTruckDrives, {0, 0}),
                                                        engine::CallFunc::create([this] { shower_come(); })));
  for (engine::Node* wheel :
       {static_cast<engine::Node*>(parts_.tyreLeft), static_cast<engine::Node*>(parts_.tyreRight),
        static_cast<engine::Node*>(parts_.tyreMiddle), spots_.wheelDirt[0].sprite, spots_.wheelDirt[1].sprite})
    wheel->runAction(engine::Repeat::create(engine::RotateBy::create(kTyreTurnSeconds, kTyreTurn), kTyreTurns));
  // Runs beside the opening move on the same sprite. They do not fight over the position, because
  // the opening ends at 1.5 s and this one waits until 9 s.
  parts_.shutter->runAction(engine::Sequence::create(engine::DelayTime::create(kShutterClosesAt),
                                                     engine::MoveTo::create(kShutterMoves, ScreenPoint(kShutterDown))));
  runAction(VoiceOver().wait(kShutterSoundAgainAt).say(kShutterCloses).action());
  runAction(VoiceOver().wait(kDirtyVoicesAt).say(kSoDirty).wait(kBetweenDirtyVoices).say(kCleanIt).action());
}

void ph3_wash_view::shower_come(float) {
  parts_.jet->runAction(engine::MoveTo::create(kJetComes, At(kJetComesTo)));
  parts_.jetHintHand->runAction(
      engine::Sequence::create(engine::DelayTime::create(kJetHandAfter), engine::Show::create()));
}

// ---- the pre-wash jet -------------------------------------------------------------------------------

void ph3_wash_view::TakeJet() {
  parts_.jet->setLocalZOrder(kJetHeldZ);
  RestartParticles(parts_.jetSpray);
  state_.jetState = kJetHeld;
  // The sound loops, so its id is kept: `ReleaseJet` and `PreWashDone` need it to stop the sound,
  // which would otherwise play on.
  state_.showerSoundId = engine::AudioPlayer::instance().playEffect(kShowerSound, true);
  parts_.jetHintHand->setVisible(false);
  for (int i = 1; i <= kDirtSpots; ++i) {
    const RubSpot& spot = spots_.colorDirt[static_cast<std::size_t>(i)];
    // Ring slot i belongs to spot i. The spot's place is in the truck's body layer, which matches
    // the scene's coordinates only because the truck has arrived at (0, 0).
    if (spot.counter >= kRingAtLeast) Ring(i, spot.sprite->getPosition());
  }
}

void ph3_wash_view::JetDrag() {
  ShowPanel(false);
  const Vec2 finger = touchPoint();
  Vec2 jetAt = finger + ScreenPoint(kJetFromFinger);
  Vec2 boxAt = finger + ScreenPoint(kJetHitBoxFromFinger);
  Vec2 sprayAt = finger + ScreenPoint(kJetSprayFromFinger);
  const float lowest = ScreenFactorY() * kJetLowest + Inset(kJetLowestInsets);
  // Stops the jet from sinking too low while its x still follows the finger. With scaling and
  // insets left out, a finger at 415 gives exactly jet 665, hit box 195 and spray 258, so nothing
  // jumps at the limit. At 400 the jet would be at 650 and all three stay at those heights.
  // Changing one offset from the finger means changing its lowest height too.
  if (jetAt.y < lowest) {
    jetAt.y = lowest;
    boxAt.y = ScreenFactorY() * kJetHitBoxLowest + Inset(kJetLowestInsets);
    sprayAt.y = ScreenFactorY() * kJetSprayLowest + Inset(kJetLowestInsets);
  }
  parts_.jet->setPosition(jetAt);
  parts_.jetHitBox->setPosition(boxAt);
  if (parts_.jetSpray) parts_.jetSpray->setPosition(sprayAt);

  const engine::Rect jetBox = parts_.jetHitBox->getBoundingBox();
  // One move can wash several spots at once, unlike the tyre cleaner. A spot already at 0 answers
  // `kNone` and is skipped.
  for (int i = 1; i <= kDirtSpots; ++i) {
    RubSpot& spot = spots_.colorDirt[static_cast<std::size_t>(i)];
    const RubHit hit = spot.Rub(jetBox, kJetRule);
    if (hit == RubHit::kNone) continue;
    HideRing(i);
    if (hit == RubHit::kClean) Burst(spot.sprite->getPosition());
  }
  // Slot 0 is cut off because its counter stays at 255; with it in the span the pre-wash would
  // never end.
  if (AllClean(std::span(spots_.colorDirt).subspan(1), kJetRule)) PreWashDone();
}

void ph3_wash_view::PreWashDone() {
  state_.stage = Stage::kTyreCleaner;
  ShowPanel(true);
  praise_.correctAppreciationVocal();
  // Ends the drag although the finger is still down: the next move no longer reaches `JetDrag`,
  // and lifting the finger skips `ReleaseJet`.
  state_.jetState = kJetGone;
  // Keeps its x, so the jet leaves straight up from wherever the last spot was washed.
  const Vec2 gone = {parts_.jet->getPositionX(), ScreenFactorY() * kJetLeavesTo};
  // Shrinking to nothing comes after the flight, so the jet is seen leaving at full size and then
  // has no box left to touch.
  parts_.jet->runAction(engine::Sequence::create(engine::DelayTime::create(0), engine::MoveTo::create(kJetLeaves, gone),
                                                 engine::ScaleTo::create(0, 0)));
  StopParticles(parts_.jetSpray);
  scheduleOnce(&ph3_wash_view::panel_come_inside, kPanelComesAfter);
  engine::AudioPlayer::instance().stopEffect(state_.showerSoundId);
}

// The jet stays where it was let go and the spots keep their counters, so the player can pick it
// up there and carry on.
void ph3_wash_view::ReleaseJet() {
  ShowPanel(true);
  StopParticles(parts_.jetSpray);
  state_.jetState = kJetFree;
  for (int i = 1; i <= kDirtSpots; ++i) HideRing(i);
  engine::AudioPlayer::instance().stopEffect(state_.showerSoundId);
}

// Brings the layer to (0, 0), where its icons stand at their table places and can be touched.
void ph3_wash_view::panel_come_inside(float) {
  parts_.toolPanelLayer->runAction(
      engine::EaseElasticIn::create(engine::MoveTo::create(kPanelSlides, {0, 0}), kPanelElasticPeriod));
  scheduleOnce(&ph3_wash_view::first_tool, kFirstToolAfter);
}

// The tyre cleaner's hand stays where the scene put it.
void ph3_wash_view::first_tool(float) { MakeToolReady(parts_.tyreCleanerIcon, kStretchPulse, parts_.toolHintHand); }
// Runs half a second after the tyre cleaner's stage and again from `ReleaseSoap`, each time an
// unfinished soaping is put down.
void ph3_wash_view::second_tool(float) { MakeReady(parts_.soapIcon, 2); }
void ph3_wash_view::third_tool(float) { MakeReady(parts_.showerIcon, 3); }

// ---- the tyre cleaner -------------------------------------------------------------------------------

void ph3_wash_view::TakeTyreCleaner() {
  parts_.heldTyreCleaner->setLocalZOrder(kHeldToolZ);
  // Makes the sound ready, so the first hit after taking the tool is heard without waiting for a
  // re-arm.
  scrub_.Take();
  SceneTapSound();
  // Ends the pulse. `MakeToolReady` adds a new one on every release, so without this they would
  // pile up on the icon.
  TakeTool(parts_.tyreCleanerIcon);
  parts_.toolHintHand->setVisible(false);
  parts_.heldTyreCleaner->setVisible(true);
  parts_.tyreCleanerIcon->setVisible(false);
  state_.toolHeld = kToolInHand;
  // If the player is quicker than the timer, it would otherwise fire during the rubbing and bring
  // back the pulse and the hand.
  unschedule(&ph3_wash_view::first_tool);
  for (std::size_t i = 0; i < spots_.wheelDirt.size(); ++i)
    if (spots_.wheelDirt[i].counter > 0) Ring(kWheelRing[i], ScreenPoint(kWheelRingAt[i]));
}

void ph3_wash_view::TyreCleanerDrag() {
  ShowPanel(false);
  const Vec2 at = touchPoint() + ScreenPoint(kCleanerFromFinger);
  parts_.heldTyreCleaner->setPosition(at);
  parts_.tyreCleanerHitBox->setPosition(at);
  unschedule(&ph3_wash_view::first_tool);

  // One wheel an event: the first wins when the cleaner meets both.
  const engine::Rect cleanerBox = parts_.tyreCleanerHitBox->getBoundingBox();
  for (std::size_t i = 0; i < spots_.wheelDirt.size(); ++i) {
    RubSpot& wheel = spots_.wheelDirt[i];
    const RubHit hit = wheel.Rub(cleanerBox, kCleanerRule);
    // A wheel at 0 answers `kNone`, so the loop goes on to the next. With the cleaner over both,
    // the left wheel takes every hit until it is clean, and only then does the right one begin to
    // fade.
    if (hit == RubHit::kNone) continue;
    dirt_.Emit(kWheelDirtPoint[i]);
    // Called on every hit; the helper decides whether the sound really starts.
    scrub_.OnHit();
    HideRing(kWheelRing[i]);
    if (hit == RubHit::kClean) {
      praise_.correctAppreciationVocal();
      Burst(wheel.sprite->getPosition());
      HideRing(kWheelRing[i]);
      if (i == 0) dirt_.StopCurrent();
    }
    break;
  }
  if (AllClean(spots_.wheelDirt, kCleanerRule)) TyreCleanerDone();
}

// The part shared by finishing and by letting go. It clears the tool in hand, so further moves are
// ignored, and leaves the stage, the icon's opacity and the sound to its callers.
void ph3_wash_view::PutTyreCleanerBack() {
  ShowPanel(true);
  state_.toolHeld = kNoTool;
  parts_.heldTyreCleaner->setVisible(false);
  parts_.heldTyreCleaner->setPosition(ScreenPoint(kCleanerRest));
  parts_.tyreCleanerIcon->setVisible(true);
  parts_.tyreCleanerIcon->setPosition(At(kTyreCleanerIcon.at));
}

void ph3_wash_view::TyreCleanerDone() {
  PutTyreCleanerBack();
  parts_.tyreCleanerIcon->setOpacity(ToolOpacity::kDone);
  unschedule(&ph3_wash_view::first_tool);
  state_.stage = Stage::kSoap;
  scheduleOnce(&ph3_wash_view::second_tool, kNextToolAfter);
  // Also cancels the pending re-arm, so no timer of this tool is left running into the soap's
  // stage.
  scrub_.Stop();
}

void ph3_wash_view::ReleaseTyreCleaner() {
  PutTyreCleanerBack();
  // Called directly, so the icon pulses again at once. The wheels keep their counters: one left at
  // 100 needs just 100 more hits.
  first_tool();
  scrub_.Stop();
  for (int slot : kWheelRing) HideRing(slot);
}

// ---- the soap ---------------------------------------------------------------------------------------

void ph3_wash_view::TakeSoapOut() {
  // A dip under way is never cut short: the bar is in the bucket until it is wet.
  if (state_.toolHeld == kDipping) return;
  SceneTapSound();
  parts_.soapIcon->setVisible(false);
  parts_.heldSoap->setVisible(true);
  for (engine::Sprite* part : {parts_.bucketFront, parts_.bucketBack, parts_.bucketShadow}) {
    part->setVisible(true);
    part->runAction(engine::ScaleTo::create(kBucketGrows, ScreenFactorMean()));
  }
  state_.toolHeld = kToolInHand;
  parts_.toolHintHand->setVisible(false);
  // A dry bar has to be dipped first, so the bucket is pointed out; a bar that is already wet goes
  // straight to the truck.
  if (!state_.soapWet) Ring(kBucketRing, ScreenPoint(kBucketRingAt));
  engine::logPrint(engine::LogPriority::Debug, className().c_str(), "value is 1....");
}

void ph3_wash_view::SoapDrag() {
  ShowPanel(false);
  parts_.heldSoap->setPosition(touchPoint() + ScreenPoint(kSoapFromFinger));
  // Stops the ready pulse that the dip's end put on the bar. It has to come before the dip is
  // started below, whose moves would be stopped with it.
  parts_.heldSoap->stopAllActions();
  if (!state_.soapWet) {
    // Until the bar is wet, this overlap is all a drag looks for, and the soap cells are not
    // touched.
    if (parts_.heldSoap->getBoundingBox().intersectsRect(parts_.bucketHitBox->getBoundingBox())) DipSoap();
    return;
  }
  parts_.bucketHintHand->setVisible(false);
  parts_.heldSoap->setLocalZOrder(kWetSoapZ);
  for (engine::Sprite* part : {parts_.bucketFront, parts_.bucketBack, parts_.bucketShadow, parts_.bucketHitBox})
    part->setVisible(false);
  parts_.bucketHitBox->setPosition(kParked);
  SoapCells();
}

void ph3_wash_view::DipSoap() {
  ShowPanel(true);
  PlayEffect(kSoakSound);
  // Neither in hand nor free: moves, releases and taps on the icon are all ignored in this state,
  // until `action_bucket_sopa` ends it.
  state_.toolHeld = kDipping;
  HideRing(kBucketRing);
  parts_.bucketHitBox->setPosition(kParked);
  parts_.heldSoap->setPosition(ScreenPoint(kDipFrom));
  parts_.heldSoap->runAction(engine::Sequence::create(engine::DelayTime::create(kDipWaits),
                                                      engine::MoveTo::create(kDipMoves, ScreenPoint(kDipDown)),
                                                      engine::MoveTo::create(kDipMoves, ScreenPoint(kDipUp))));
  // The bar's own moves can be stopped by a drag; the dip's end cannot.
  scheduleOnce(&ph3_wash_view::action_bucket_sopa, kDipLasts);
}

// The bar becomes a tool waiting to be taken, pulsing where the dip left it. Wetness is kept when
// the bar is later put down, so one dip is enough for the whole stage.
void ph3_wash_view::action_bucket_sopa(float) {
  state_.soapWet = true;
  state_.toolHeld = kNoTool;
  MakeToolReady(parts_.heldSoap, kStretchPulse, parts_.bucketHintHand);
}

void ph3_wash_view::TakeWetSoap() {
  soap_.Take();
  SceneTapSound();
  parts_.bucketHintHand->setVisible(false);
  // Ends the hand's nudge for good, as the bucket is not needed again once the bar is wet.
  parts_.bucketHintHand->stopAllActions();
  state_.toolHeld = kToolInHand;
  for (engine::Sprite* part : {parts_.bucketFront, parts_.bucketBack, parts_.bucketShadow}) part->setVisible(false);
  StartRubCircuit();
  engine::logPrint(engine::LogPriority::Debug, className().c_str(), "value is 2....");
}

void ph3_wash_view::SoapCells() {
  const Vec2 finger = touchPoint();
  // A small square up and to the right of the finger, under the bar that is drawn higher. A finger
  // at (300, 490) rubs from (310, 540) to (320, 550); these offsets are not scaled by the screen
  // factor.
  const engine::Rect rub = {finger.x + kSoapRubFromFinger.origin.x, finger.y + kSoapRubFromFinger.origin.y,
                            kSoapRubFromFinger.size.width, kSoapRubFromFinger.size.height};
  const float fx = ScreenFactorX(), fy = ScreenFactorY();
  for (int i = 1; i <= kSoapCells; ++i) {
    engine::Node* cell = spots_.soapCells[static_cast<std::size_t>(i)].sprite;
    const engine::Rect cellBox = cell->getBoundingBox();
    // Tests the finger itself and not the rubbing square: once the player reaches the foam area,
    // the guiding hand has done its work.
    if (cellBox.containsPoint(finger)) StopRubHand(false);
    // A cell counts once. Its opacity goes to 255 below, so rubbing it again neither sounds nor
    // adds to the count.
    if (cell->getOpacity() != 0 || !rub.intersectsRect(cellBox)) continue;
    soap_.OnHit();
    ++state_.soapedCells;
    cell->setOpacity(255);
    // One more endless pulse on every cell; the earlier ones go on.
    for (int k = 1; k <= kSoapCells; ++k) {
      // The two low bits give 0 to 3, so the wait is 1, 2, 3 or 4 whole seconds.
      const float wait = static_cast<float>((engine::random32() & 3u) + 1u);
      // A fraction of 0.5 gives a peak of 1.06 + 0.015 = 1.075 and, on the next line, a rise of
      // 1.5 s. The differing values keep the foam from breathing in step.
      const float peak = kFoamPeak + kFoamPeakSpread * RandomFraction();
      const float rise = 1 + RandomFraction();
      spots_.soapCells[static_cast<std::size_t>(k)].sprite->runAction(engine::RepeatForever::create(
          engine::Sequence::create(engine::DelayTime::create(wait), engine::ScaleTo::create(rise, fx * peak, fy * peak),
                                   engine::ScaleTo::create(kFoamBack, fx, fy))));
    }
    if (state_.soapedCells >= kSoapedToFinish) SoapDone();
  }
}

void ph3_wash_view::SoapDone() {
  ShowPanel(true);
  praise_.correctAppreciationVocal();
  Burst(ScreenPoint(kStageBurstAt));
  parts_.heldSoap->setVisible(false);
  parts_.soapIcon->setVisible(true);
  parts_.soapIcon->setPosition(At(kSoapIcon.at));
  // Taking the soap out hides the icon but leaves its pulse running, so it has to be stopped here
  // before the icon is greyed.
  parts_.soapIcon->stopAllActions();
  parts_.soapIcon->setOpacity(ToolOpacity::kDone);
  parts_.heldSoap->setPosition(ScreenPoint(kSoapRest));
  // The shower's stage follows (ph3_wash_view_finish.cpp), its icon ready half a second later.
  state_.stage = Stage::kShower;
  // A pending call would make the finished soap's icon bright and pulsing again.
  unschedule(&ph3_wash_view::second_tool);
  scheduleOnce(&ph3_wash_view::third_tool, kNextToolAfter);
  // The finger is usually still down and the stage is already the shower's; without this the rest
  // of the same drag would be taken for the shower's.
  state_.toolHeld = kNoTool;
  soap_.Stop();
}

// Lets go without losing anything: the soaped cells, their count and the bar's wetness all stay. A
// bar that is still dry has to be dipped next time.
void ph3_wash_view::ReleaseSoap() {
  ShowPanel(true);
  HideRing(kBucketRing);
  state_.toolHeld = kNoTool;
  parts_.soapIcon->setVisible(true);
  parts_.soapIcon->setPosition(At(kSoapIcon.at));
  parts_.heldSoap->setVisible(false);
  parts_.heldSoap->setPosition(ScreenPoint(kSoapRest));
  for (engine::Sprite* part : {parts_.bucketFront, parts_.bucketBack, parts_.bucketShadow}) {
    // Not seen, since the part is hidden on the next line; it brings the scale down to 0 so that
    // the bucket grows from nothing when the soap is taken out again.
    part->runAction(engine::ScaleTo::create(kBucketShrinks, 0));
    part->setVisible(false);
  }
  StopRubHand(true);
  parts_.bucketHintHand->setVisible(false);
  second_tool();
  soap_.Stop();
}
