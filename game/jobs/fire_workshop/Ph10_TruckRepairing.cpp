/*
 * Runs the truck repair scene: it builds the damaged truck, the tool bar and the tools that follow
 * the finger, then leads the player through the outside jobs in a fixed chain. Touches drive it
 * all: a press takes an icon that is ready, moves run that tool's step, and finishing a step
 * readies the next icon or opens another view, while a release before the end puts the tool back.
 * `state_` carries the picked tool and the progress, `parts_` the nodes, and icon opacity doubles
 * as the state of each tool. The inside, bulb and engine views share the same touches and are
 * called in a fixed order. The third pump stroke hands the work over to those views, and
 * `levelcmpt` plays the finale.
 */
#include "jobs/fire_workshop/Ph10_TruckRepairing.h"

#include <functional>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/graphics/Texture.h"
#include "engine/scene/LayerColor.h"
#include "jobs/fire_workshop/RepairBulbView.h"
#include "jobs/fire_workshop/RepairEngineView.h"
#include "jobs/fire_workshop/RepairInsideView.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SceneRegistry.h"
#include "toolkit/TransitionRoundFade.h"

using engine::Vec2;

namespace {

// The panel at z 100; the bursts and the twenty ring hints above everything. Touches are taken from
// the start; the back key does nothing.
constexpr PanelFrame kFrame = {.code = PanelCode::kTruckRepair,
                               .screenView = "Wyndalore : kalvorin_Ph10_TruckRepairing",
                               .overlays = {{{Overlay::kPanel, 100},
                                             {Overlay::kParticles, 10000000},
                                             {Overlay::kHints, 10000000, Ph10_TruckRepairing::kHintSlots}}}};

// The panel's previous item opens the truck wash.
constexpr const char* kPreviousScene = "ph3_wash_view";
// Far outside the stage. Held tools and the pump layer are built once and kept here between uses,
// so taking one is just a change of position.
constexpr Vec2 kParked = {100000, 100000};
constexpr Vec2 kCentre = {384, 512};
// Cancels the 0.8 squash that `FinishFrame` applies on the tall phone: 0.8 x 1.26 is about 1.01,
// so the background and its frame keep nearly their full height.
constexpr float kTallBackgroundScaleY = 1.26f;

// ---- scene-wide nodes ----------------------------------------------------------------------------

constexpr float kIrisOpen = 17;  // times the mean screen factor
constexpr int kIrisZ = 1000;
constexpr const char* kDimImage = "ph10_mainpanal_Transtran_Image.png";
constexpr Vec2 kDimScale = {3, 1};
constexpr int kDimZ = 100;

// The hands: where each stands, and its endless motion (a move there and a move back; the pull and
// screw hands also fade in before the first and out before the second).
constexpr const char* kHandImage = "Common_Indication_Hand.png";
constexpr int kHandZ = 1000000000;
struct HandLine {
  // The field of `Hands` that receives the sprite. `BuildHands` stores through this pointer, so
  // the order of the table's lines does not matter.
  engine::Sprite* Ph10_TruckRepairing::Hands::*member;
  Vec2 at;
  float insets;  // times I5_Height, added to y
  float rotation;
  bool relative;  // the motion moves by `there` and back, else to `there` and to `back`
  Vec2 there;
  float thereSeconds;
  Vec2 back;
  float backSeconds;
  bool blinks;
};
using H = Ph10_TruckRepairing::Hands;
// Relative lines need no `back`, since the return is the reverse of `there`: the pump hand rises
// 80 in half a second and sinks 80 in the next. Absolute lines go to fixed points, so the bulb
// wire hand starts at x 593 but from its first return on swings between 340 and 590.
constexpr HandLine kHandLines[] = {
    {&H::tool, {90, 772}, 3, 0, true, {10, 10}, 0.3f, {}, 0.3f, false},
    {&H::pump, {460, 374}, 0, -25, true, {0, 80}, 0.5f, {}, 0.5f, false},
    {&H::bulbWire, {593, 490}, 0, 25, false, {340, 419}, 0.5f, {590, 490}, 0.5f, false},
    {&H::xrayWire, {434, 646}, 0, -120, false, {686, 538}, 1, {434, 646}, 1, false},
    {&H::pull, {638, 746}, 0, -50, false, {668, 633}, 1, {638, 746}, 0.3f, true},
    {&H::screw, {668, 633}, 0, -50, false, {638, 746}, 1, {668, 633}, 0.3f, true},
    {&H::cap, {247, 284}, -2, -120, true, {0, 50}, 0.5f, {}, 0.5f, false},
    {&H::weld, {826, 287}, 0, -120, true, {0, 50}, 0.5f, {}, 0.5f, false},
    {&H::bulb, {281, 518}, 0, -120, true, {0, 50}, 0.5f, {}, 0.5f, false},
};

// ---- the outside view ----------------------------------------------------------------------------

constexpr ScenePiece kBackground = {"ph10_ipad_background.jpg", kCentre, 1};
constexpr ScenePiece kFrameImage = {"ph10_ipad_bg_frame.png", kCentre, 0};

// The tool bar slides in from above; its pictures stand 3 x I5_Height higher on the stage.
constexpr int kToolBarZ = 10;
// The bar layer starts 500 above its place and slides to {0, 0}. The icons inside are placed for
// that resting position.
constexpr Vec2 kToolBarStart = {0, 500};
constexpr float kToolBarSlide = 2.5f;
constexpr float kBarInsets = 3;
constexpr int kBarZ = 2;
constexpr ScenePiece kToolBarBack = {"ph10_mainpanal_Panel_new.png", {392, 961}, kBarZ};
constexpr ScenePiece kToolBarFront = {"ph10_mainpanal_Panel.png", {392, 874}, kBarZ};
constexpr ScenePiece kTowelIcon = {"ph10_mainpanal_tools_Towale.png", {161, 856}, kBarZ};
// Placed inside the towel icon, not on the stage, because `BuildToolBar` adds it as the icon's
// child; it therefore hides and shows with the icon.
constexpr ScenePiece kTowelIconDirt = {"ph10_mainpanal_tools_Towae-dirt.png", {42, 48}, 5};
constexpr ScenePiece kInsideToolIcon = {"ph10_mainpanal_tools_IOnside_Injury_Tools.png", {276, 859}, kBarZ};
constexpr ScenePiece kBrushIcon = {"ph10_mainpanal_tools_Brush.png", {390, 862}, kBarZ};
constexpr ScenePiece kScratchToolIcon = {"ph10_mainpanal_tools_Skretch_Tools.png", {507, 861}, kBarZ};
constexpr ScenePiece kPumpIcon = {"ph10_mainpanal_tools_Air_Pump.png", {621, 859}, kBarZ};
constexpr Vec2 kBarOut = {0, 200};  // after the third pump stroke
constexpr float kBarOutAt = 0.5f, kBarOutSeconds = 0.5f;

constexpr int kTruckLayerZ = 2;
constexpr ScenePiece kTruck = {"ph10_Engineview_truck_Truck.png", {388, 580}, 2};
constexpr float kTruckScale = 0.9f;
constexpr ScenePiece kAlarmLight = {"alarm_1.png", {2925, 512}, 3};
constexpr ScenePiece kHorn = {"ph10_Engineview_truck_Horn.png", {2944, 491}, 4};
constexpr const char* kTyreFrames = "ph10_Engineview_truck_Tyre-Animation_%d.png";
constexpr Vec2 kTyreAt = {216, 357};
constexpr int kTyreZ = 1;

constexpr int kInjuryZ = 6;
// The first and third spots share a picture and a place. `RubMove` stops at the first spot that
// reports a hit, so the third gets its turn there only when the first reports none.
constexpr ScenePiece kOilSpots[3] = {{"ph10_injuryof_Oile_Dirt_2.png", {97, 250}, kInjuryZ},
                                     {"ph10_injuryof_Oile_Dirt_1.png", {670, 283}, kInjuryZ},
                                     {"ph10_injuryof_Oile_Dirt_2.png", {97, 250}, kInjuryZ}};
constexpr ScenePiece kBrushDirt[3] = {{"ph10_injuryof_Brush_Dirt_1.png", {635, 466}, kInjuryZ},
                                      {"ph10_injuryof_Brush_Dirt_2.png", {403, 388}, kInjuryZ},
                                      {"ph10_injuryof_Brush_Dirt_3.png", {304, 580}, kInjuryZ}};
// Same picture and place as the first scratch, but at z -6 it lies beneath the background at z 1.
constexpr ScenePiece kBonnetTarget = {"ph10_injuryof_Skretch_1.png", {121, 516}, -6};
constexpr ScenePiece kScratches[2] = {{"ph10_injuryof_Skretch_1.png", {121, 516}, kInjuryZ},
                                      {"ph10_injuryof_Skretch2.png", {442, 460}, kInjuryZ}};
constexpr ScenePiece kBrokenGlass = {"ph10_injuryof_Glass_Broken_For_Light_Bulb.png", {107, 450}, kInjuryZ};
constexpr ScenePiece kInsideInjury = {"ph10_injuryof_Inside-.png", {206, 509}, kInjuryZ};
// With this anchor the point (206, 509) marks the picture's right edge at 80 percent of its
// height, not its centre.
constexpr Vec2 kInsideInjuryAnchor = {1, 0.8f};

// Above the panel at 100 and the pump layer at 200, so a carried tool is drawn over both.
constexpr int kHeldZ = 10000;
constexpr const char* kHeldTowel = "ph10_movabletools_Towale.png";
constexpr ScenePiece kHeldTowelDirt = {"ph10_movabletools_Towle_Dirt.png", {49, 63}, 2};
constexpr const char* kHeldInsideTool = "ph10_movabletools_Inside_INjury_Tools.png";
// A hundred hops of height 3 in a tenth of a second, with no travel of their own, look like a
// tremble. `BuildHeldTools` repeats them forever, even while the tool is parked.
constexpr float kTrembleSeconds = 0.1f, kTrembleHeight = 3;
constexpr int kTrembleJumps = 100;
constexpr const char* kHeldBrush = "ph10_movabletools_Brush.png";
constexpr const char* kHeldScratchTool = "ph10_movabletools_Skretch_Tools.png";

constexpr int kPumpLayerZ = 200;
constexpr engine::Size kPumpLayerSize = {1024, 768};
constexpr ScenePiece kPumpPicture = {"ph10_movabletools_Air_Pump.png", {340, 401}, 5};
constexpr ScenePiece kPumpHandle = {"ph10_movabletools_Pump_handle.png", {385, 395}, 3};
constexpr ScenePiece kPumpSpring = {"ph10_movabletools_Sprint_1.png", {385, 420}, 3};
constexpr const char* kSmoke = "Truck_smoke_particle.plist";
constexpr Vec2 kSmokeAt = {110, 516};

// ---- the opening and the voices ------------------------------------------------------------------

constexpr const char* kOpeningVoice = "THE VAN NEEDS TO BE CLEANED AND REPAIRED.mp3";
constexpr float kToolHandShowsAt = 2.7f;
constexpr float kPartsHopEvery = 3;
constexpr const char* kPraiseVoices[5] = {"BRAVO .mp3", "GOOD JOB .mp3", nullptr, "GREAT WORK .mp3", "LOVELY .mp3"};
constexpr float kPraiseBusy = 2;
constexpr float kDirtEvery = 1.4f;
constexpr int kDirtZ = 100;
constexpr const char* kPutSound = "objects put.mp3";

// ---- the outside tools ---------------------------------------------------------------------------

// The rub tools, each with where the hand goes when its step ends.
constexpr RubRule kRub = {5, 0};
// Seconds before a rub sound may start again. Moves arrive far more often than that, and without
// the wait they would pile the same sound up on itself.
constexpr float kRubSoundRearm = 0.73f;
// The spot's hit area: 5 by 5 from the spot's point up and to the right, not centred on it. The
// tool's whole bounding box is tested against it, so the finger need not be exact.
constexpr Vec2 kSpotBox = {5, 5};
using CleanRing = Ph10_TruckRepairing::CleanRing;
using RubSpotLine = Ph10_TruckRepairing::RubSpotLine;
struct RubTool {
  int tool;
  Ph10_TruckRepairing::RubLine rub;
  Vec2 handAt;  // the next icon's hand (3 x I5_Height higher)
};
// The inner braces read in this order: offset from the finger, sound file, sound key, rearm time,
// dirt effect and its z, what happens to the ring of a clean spot, the z used for `kBehind`,
// whether all effects stop, and whether the praise waits for the scheduler. The z of -1100 sends a
// cleaned spot's ring behind the scene.
constexpr RubTool kTowelTool = {Ph10_TruckRepairing::kTowel,
                                {{0, 50},
                                 "towel.mp3",
                                 RepairSound::kTowel,
                                 kRubSoundRearm,
                                 DirtThrottle::kDirtParticle,
                                 kDirtZ,
                                 CleanRing::kBehind,
                                 -1100,
                                 false,
                                 false},
                                {205, 779}};
constexpr RubTool kBrushTool = {Ph10_TruckRepairing::kBrush,
                                {{-60, 85},
                                 "color paint.mp3",
                                 RepairSound::kBrush,
                                 kRubSoundRearm,
                                 DirtThrottle::kDirtParticle,
                                 kDirtZ,
                                 CleanRing::kScaledAway,
                                 0,
                                 false,
                                 false},
                                {462, 781}};
// The scratch remover's clean spot and step end stop every effect.
constexpr RubTool kScratchTool = {Ph10_TruckRepairing::kScratchTool,
                                  {{-30, 45},
                                   "scratches remover.mp3",
                                   RepairSound::kScratch,
                                   kRubSoundRearm,
                                   DirtThrottle::kDirtParticle,
                                   kDirtZ,
                                   CleanRing::kBehind,
                                   -5000,
                                   true,
                                   false},
                                  {587, 789}};
// Each line is the corner of a hit box and the ring slot that marks it. The lines run parallel to
// the spots in `state_`, which `BuildTruck` ties to their sprites, so both must keep the same
// order.
constexpr RubSpotLine kTowelSpots[3] = {{{79, 235}, 1}, {{673, 288}, 2}, {{79, 235}, 3}};
// These reuse the towel's ring slots 1 to 3. The order differs from `kBrushDirt`: the first box at
// (417, 379) lies by the second sprite at (403, 388), which is why `kBrushSpotSprite` starts with
// index 1.
constexpr RubSpotLine kBrushSpots[3] = {{{417, 379}, 1}, {{302, 573}, 2}, {{636, 460}, 3}};
// Slot 4 is also the inside tool's ring. The two steps never hold a tool at the same time, as
// `pickedTool` has room for one.
constexpr RubSpotLine kScratchSpots[2] = {{{112, 511}, 4}, {{428, 443}, 5}};
// The brush's spots take the dirt sprites 2, 3 and 1 in this order.
constexpr int kBrushSpotSprite[3] = {1, 2, 0};
constexpr int kRingsInFront = 100000;  // the brush's rings, pushed back by the towel's clean spots

// The inside-injury tool, dropped on the damaged panel.
constexpr Vec2 kInsideToolOffset = {-30, 55};
constexpr engine::Rect kInsideToolTarget = {161, 501, 10, 5};
constexpr int kInsideRing = 4;
constexpr Vec2 kInsideRingAt = {153, 494};

// The air pump: carried by its layer, fitted on the tyre, its handle pumped.
constexpr Vec2 kPumpLayerFromTouch = {-532, -286};
constexpr Vec2 kPumpFitBox = {50, 50};
// Together with the 50 by 50 box that starts at the finger, this accepts touches from about x 289
// to 389 and y 241 to 341.
constexpr engine::Rect kPumpFitTarget = {339, 291, 50, 50};
constexpr int kPumpRing = 6;
constexpr Vec2 kPumpRingAt = {339, 291};
constexpr engine::Rect kHandleTop = {385, 471, 90, 20};
constexpr Vec2 kTouchBox = {10, 10};
constexpr engine::Rect kFollowZone = {462, 286, 136, 64};  // x 462 to 598, y 286 to 350
// Inside the follow zone the finger's y runs from 286 to 350, so the handle stays between 346 and
// 410 and the spring between 361 and 425. Both ranges include the rest heights, 395 and 420.
constexpr float kHandleAboveTouch = 60, kSpringAboveTouch = 75;
constexpr Vec2 kStrokeBox = {100, 100};
constexpr engine::Rect kArmZone = {387, 468, 130, 60};
constexpr engine::Rect kStrokeZone = {383, 469, 130, 60};
constexpr int kStrokes = 3;
constexpr const char* kAirSound = "air fill in tyre.mp3";
constexpr const char* kKeepItUp = "KEEP IT UP .mp3";
// Degrees added by the first, second and third stroke, 0.4 in all. The array has one entry for
// each of the `kStrokes` strokes, and `PumpStroke` indexes it by the count before the stroke.
constexpr float kTruckTilt[kStrokes] = {0.1f, 0.1f, 0.2f};
constexpr Vec2 kTyreFullBurst = {391, 165};
constexpr float kTyreFullBurstAt = 0.5f, kPumpAwayAt = 0.3f;
constexpr Vec2 kHeadlightRingAt = {109, 451};
// The same points at which `kPumpHandle` and `kPumpSpring` are built; change them together, or a
// release will leave the handle off its starting place.
constexpr Vec2 kHandleRest = {385, 395}, kSpringRest = {385, 420};
constexpr float kHandleBackSeconds = 0.5f;

// ---- the finale ----------------------------------------------------------------------------------

constexpr const char* kFinaleVoice = "VERY WELL DONE .mp3";
constexpr Vec2 kFinaleBurst = {351, 172};
// All three count from `levelcmpt`: the award comes at 2 s, goes at 7 s, and the panel returns at
// 10 s. Keep them in this order.
constexpr float kAwardAt = 2, kAwardParkedAt = 7, kPanelBackAt = 10;
constexpr AwardPlacement kAward = {1215752192};
constexpr float kNextPeak = 1.1f, kNextHalf = 0.5f;

// ---- small helpers -------------------------------------------------------------------------------

engine::Rect BoxAt(Vec2 corner, Vec2 size) { return {corner.x, corner.y, size.x, size.y}; }
bool Meets(const engine::Rect& a, const engine::Rect& b) { return a.intersectsRect(b); }
// Accepts null. The box is in the coordinates of the node's parent, so the point must be given in
// that same space.
bool Contains(const engine::Node* node, Vec2 p) { return node && node->getBoundingBox().containsPoint(p); }
void Park(engine::Node* node) {
  if (node) node->setPosition(kParked);
}
// The delay and the action both belong to `node`, so stopping the node's actions cancels what is
// still waiting.
void RunAfter(engine::Node* node, float seconds, engine::FiniteTimeAction* action) {
  node->runAction(engine::Sequence::create(engine::DelayTime::create(seconds), action));
}
void After(engine::Node* node, float seconds, std::function<void()> fn) {
  RunAfter(node, seconds, engine::CallFunc::create(std::move(fn)));
}

}  // namespace

// The three views receive the scene while it is still under construction, before `init` has made
// any node. Their nodes are therefore made later, by their `Build` calls.
Ph10_TruckRepairing::Ph10_TruckRepairing()
    : praise_(this, kPraiseVoices, kPraiseBusy),
      dirt_(this, kDirtEvery, kDirtZ),
      particleGlobal_(particle_ph10),
      insideView_(std::make_unique<RepairInsideView>(*this)),
      bulbView_(std::make_unique<RepairBulbView>(*this)),
      engineView_(std::make_unique<RepairEngineView>(*this)) {}

Ph10_TruckRepairing::~Ph10_TruckRepairing() {
  // The hint table is valid only while this scene lives (unless a newer scene has set it since).
  bool ours = true;
  // A single slot that differs means another scene has filled the table, and then it must be left
  // alone.
  for (int k = 0; k < kHintSlots; ++k)
    if (ph10_hint[static_cast<std::size_t>(k)] != hints(k)) ours = false;
  if (ours) ph10_hint = {};
}

// ---- creation ----------------------------------------------------------------------------------

bool Ph10_TruckRepairing::init() {
  if (!InitFrame(kFrame)) return false;  // view, promotions, Which_level, panel, bursts, hints
  // Has to come before the first picture is loaded; later it would drop textures this scene has
  // just put in the cache.
  engine::TextureCache::instance().removeAllTextures();
  HidePromotions();
  // The burst layer exists only once `InitFrame` has run, so the global cannot be filled in the
  // constructor.
  particleGlobal_ = particles();
  // The panel leaves the scene before it opens its target: with no wash to open, the item would
  // leave the repair dead, so it is not offered.
  if (!findSceneFactory(kPreviousScene)) SettingPanel::HideItem(panelItem(SettingPanel::kPreviousTag));
  for (int k = 0; k < kHintSlots; ++k) ph10_hint[static_cast<std::size_t>(k)] = hints(k);

  parts_.background = AddPiece(this, kBackground);
  parts_.frame = AddPiece(this, kFrameImage);
  parts_.iris = createSpriteOrEmpty(this, TransitionRoundFade::kIrisImage, ScreenPoint(kCentre), kIrisZ);
  parts_.iris->setScale(kIrisOpen * ScreenFactorMean());
  // The order matters from here on. `BuildTruck` links the rub spots to sprites it has just made,
  // the views are built after the scene's own hands, bar and truck, and `StartOpening` needs both
  // the bar layer and the tool hand.
  BuildHands();
  BuildToolBar();
  BuildTruck();
  BuildHeldTools();
  parts_.dimOverlay = createSpriteOrEmpty(this, kDimImage, ScreenPoint(kCentre), kDimZ);
  parts_.dimOverlay->setScale(kDimScale.x * ScreenFactorX(), kDimScale.y * ScreenFactorY());
  parts_.dimOverlay->setVisible(false);

  insideView_->Build();
  BuildPump();
  bulbView_->Build();
  engineView_->Build();
  parts_.truckSmoke = AddParticles(this, kSmoke, ScreenPoint(kSmokeAt), kInjuryZ);

  PlayEffect(kOpeningVoice);
  // Repeats for as long as the scene runs; the call goes on to `insideView_`.
  schedule(&Ph10_TruckRepairing::scalling_effect, kPartsHopEvery);
  if (isIphone5) {
    parts_.background->setScaleY(kTallBackgroundScaleY * ScreenFactorY());
    parts_.frame->setScaleY(kTallBackgroundScaleY * ScreenFactorY());
  }
  StartOpening();
  FinishFrame();  // the 0.8 squash, the back key after 1 s, the touches
  return true;
}

void Ph10_TruckRepairing::BuildHands() {
  for (const HandLine& line : kHandLines) {
    engine::Sprite* hand = createSpriteOrEmpty(this, kHandImage, BarPoint(line.at, line.insets), kHandZ);
    hand->setRotation(line.rotation);
    hand->setVisible(false);
    // The tool hand depends on the relative form: `EndRubStep` moves it to the next icon while
    // this motion runs, and a `MoveTo` would drag it back to its point in the table.
    engine::FiniteTimeAction* there =
        line.relative
            ? static_cast<engine::FiniteTimeAction*>(engine::MoveBy::create(line.thereSeconds, ScreenPoint(line.there)))
            : engine::MoveTo::create(line.thereSeconds, ScreenPoint(line.there));
    engine::FiniteTimeAction* back = line.relative ? static_cast<engine::FiniteTimeAction*>(engine::MoveBy::create(
                                                         line.backSeconds, ScreenPoint(line.there) * -1.0f))
                                                   : engine::MoveTo::create(line.backSeconds, ScreenPoint(line.back));
    // The fades take no time, so a blinking hand is seen on the way there and unseen on the way
    // back, which reads as a stroke in one direction. The other hands' opacity is left alone, and
    // `TakePumpHandle` relies on that for the pump hand.
    engine::Sequence* motion =
        line.blinks ? engine::Sequence::create(engine::FadeIn::create(0), there, engine::FadeOut::create(0), back)
                    : engine::Sequence::create(there, back);
    // The motion starts at once although the hand is hidden. Showing a hand later takes no more
    // than making it visible.
    hand->runAction(engine::RepeatForever::create(motion));
    parts_.hands.*line.member = hand;
  }
  parts_.hands.tool->setFlippedX(true);
}

void Ph10_TruckRepairing::BuildToolBar() {
  engine::Layer* bar = engine::Layer::create();
  bar->setPosition(ScreenPoint(kToolBarStart));
  addChild(bar, kToolBarZ);
  parts_.toolBarLayer = bar;
  // The positions are local to the bar layer. They match scene points only when the layer rests at
  // {0, 0}, and the touch test on the icons counts on that.
  auto onBar = [bar](const ScenePiece& piece) {
    return createSpriteOrEmpty(bar, piece.image, BarPoint(piece.position, kBarInsets), piece.z);
  };
  onBar(kToolBarBack);
  onBar(kToolBarFront);
  parts_.towelIcon = onBar(kTowelIcon);
  // The towel is the one tool ready at the start. The others begin as `kNotYet` and
  // `onTouchesBegan` ignores them until an earlier step readies them.
  ReadyIcon(parts_.towelIcon);
  parts_.towelIconDirt = AddPiece(parts_.towelIcon, kTowelIconDirt);
  parts_.towelIconDirt->setOpacity(0);
  parts_.insideToolIcon = onBar(kInsideToolIcon);
  parts_.brushIcon = onBar(kBrushIcon);
  parts_.scratchToolIcon = onBar(kScratchToolIcon);
  parts_.pumpIcon = onBar(kPumpIcon);
  for (engine::Sprite* icon : {parts_.insideToolIcon, parts_.brushIcon, parts_.scratchToolIcon, parts_.pumpIcon})
    icon->setOpacity(ToolOpacity::kNotYet);
}

void Ph10_TruckRepairing::BuildTruck() {
  engine::Layer* layer = engine::Layer::create();
  addChild(layer, kTruckLayerZ);
  // The truck, lamp, horn and tyre live in this layer and tilt with it during pumping. The
  // injuries below are added to the scene itself, so the tilt does not turn them.
  parts_.truckLayer = layer;
  parts_.truck = AddPiece(layer, kTruck);
  parts_.truck->setScale(kTruckScale * ScreenFactorX(), kTruckScale * ScreenFactorY());
  AddPiece(layer, kAlarmLight);
  AddPiece(layer, kHorn);
  parts_.tyre = createSpriteOrEmpty(layer, getFormatedString(kTyreFrames, 1), ScreenPoint(kTyreAt), kTyreZ);

  for (std::size_t i = 0; i < parts_.oilSpots.size(); ++i) parts_.oilSpots[i] = AddPiece(this, kOilSpots[i]);
  for (std::size_t i = 0; i < parts_.brushDirt.size(); ++i) parts_.brushDirt[i] = AddPiece(this, kBrushDirt[i]);
  parts_.bonnetTarget = AddPiece(this, kBonnetTarget);
  for (std::size_t i = 0; i < parts_.scratches.size(); ++i) parts_.scratches[i] = AddPiece(this, kScratches[i]);
  parts_.brokenGlass = AddPiece(this, kBrokenGlass);
  parts_.insideInjury = AddPiece(this, kInsideInjury);
  parts_.insideInjury->setAnchorPoint(kInsideInjuryAnchor);

  // Gives each rub spot the sprite it works on. This must run after the sprites are made and
  // before the first touch.
  for (std::size_t i = 0; i < state_.towelLevel.size(); ++i) state_.towelLevel[i].sprite = parts_.oilSpots[i];
  for (std::size_t i = 0; i < state_.brushLevel.size(); ++i)
    state_.brushLevel[i].sprite = parts_.brushDirt[static_cast<std::size_t>(kBrushSpotSprite[i])];
  for (std::size_t i = 0; i < state_.scratchLevel.size(); ++i) state_.scratchLevel[i].sprite = parts_.scratches[i];
}

void Ph10_TruckRepairing::BuildHeldTools() {
  parts_.heldTowel = createSpriteOrEmpty(this, kHeldTowel, kParked, kHeldZ);
  // A child of the towel, so it follows the finger without code of its own. `RubStep` raises its
  // opacity from 0 as the towel picks up dirt.
  parts_.heldTowelDirt = AddPiece(parts_.heldTowel, kHeldTowelDirt);
  parts_.heldTowelDirt->setOpacity(0);
  parts_.heldInsideTool = createSpriteOrEmpty(this, kHeldInsideTool, kParked, kHeldZ);
  parts_.heldInsideTool->runAction(
      engine::RepeatForever::create(engine::JumpBy::create(kTrembleSeconds, {0, 0}, kTrembleHeight, kTrembleJumps)));
  parts_.heldBrush = createSpriteOrEmpty(this, kHeldBrush, kParked, kHeldZ);
  parts_.heldBrush->setFlippedX(true);
  parts_.heldBrush->setFlippedY(true);
  parts_.heldScratchTool = createSpriteOrEmpty(this, kHeldScratchTool, kParked, kHeldZ);
}

void Ph10_TruckRepairing::BuildPump() {
  // Fully transparent: the layer serves to carry the pump's three pictures as one. They are laid
  // out in stage positions, so a layer at (0, 0) puts the pump exactly at the tyre.
  engine::LayerColor* layer = engine::LayerColor::create({0, 0, 0, 0}, kPumpLayerSize.width, kPumpLayerSize.height);
  layer->setPosition(kParked);
  addChild(layer, kPumpLayerZ);
  parts_.pumpLayer = layer;
  parts_.pump = AddPiece(layer, kPumpPicture);
  parts_.pumpHandle = AddPiece(layer, kPumpHandle);
  parts_.pumpSpring = AddPiece(layer, kPumpSpring);
}

void Ph10_TruckRepairing::StartOpening() {
  parts_.toolBarLayer->runAction(engine::EaseBackIn::create(engine::MoveTo::create(kToolBarSlide, {0, 0})));
  // The slide takes 2.5 s and the hand appears at 2.7 s, when the icon it points to has settled.
  RunAfter(parts_.hands.tool, kToolHandShowsAt, engine::Show::create());
}

// ---- shared helpers ------------------------------------------------------------------------------

Vec2 Ph10_TruckRepairing::BarPoint(Vec2 at, float insets) {
  // The inset is added after the conversion to screen points, so it is not scaled with the stage.
  // With 0 insets this is plain `ScreenPoint`.
  return ScreenPoint(at) + Vec2(0, insets * static_cast<float>(I5_Height));
}

void Ph10_TruckRepairing::ReadyIcon(engine::Node* icon) { MakeToolReady(icon, kDipPulse); }

void Ph10_TruckRepairing::Ring(int slot, Vec2 at, float delay) {
  // A missing hint makes this do nothing; the rings guide the player and no step waits for them.
  if (HintAnimation* hint = ring(slot)) hint->RoundHint(ScreenPoint(at), delay);
}

void Ph10_TruckRepairing::HideRing(int slot) {
  if (HintAnimation* hint = ring(slot)) hint->HideRoundHint();
}

void Ph10_TruckRepairing::ToolBurst(Vec2 at, float delay) {
  if (ParticleSetup* bursts = particles()) bursts->ResetParticle(false, ScreenPoint(at), delay);
}

void Ph10_TruckRepairing::PraiseAfter(float delay) {
  // Even a delay of 0 goes through the scheduler, so the praise comes after the current touch has
  // been handled.
  scheduleOnce(&Ph10_TruckRepairing::correctAppreciationVocal, delay);
}

bool Ph10_TruckRepairing::SoundOnHit(RepairSound sound, const char* file, float rearm) {
  const auto k = static_cast<std::size_t>(sound);
  // Plays at most one sound per key until `towelsndstop` clears the flag. For the towel, the first
  // hit starts the sound and returns true, and hits during the next 0.73 s return false. The keys
  // share that one timer callback.
  if (state_.soundBusy[k]) return false;
  state_.soundBusy[k] = true;
  state_.soundId[k] = engine::AudioPlayer::instance().playEffect(file);
  scheduleOnce(&Ph10_TruckRepairing::towelsndstop, rearm);
  return true;
}

void Ph10_TruckRepairing::StopSound(RepairSound sound) {
  // Stops the last sound started under this key but leaves its busy flag set. Callers that want
  // the next hit to sound at once also call `towelsndstop`.
  engine::AudioPlayer::instance().stopEffect(state_.soundId[static_cast<std::size_t>(sound)]);
}

void Ph10_TruckRepairing::correctAppreciationVocal(float) { praise_.correctAppreciationVocal(); }
void Ph10_TruckRepairing::actionfinished(float) { praise_.actionfinished(); }
void Ph10_TruckRepairing::Particlestop(float) { dirt_.Particlestop(); }
void Ph10_TruckRepairing::start_touch(float) {}  // the scene's own listener hears every touch
void Ph10_TruckRepairing::scalling_effect(float) { insideView_->scalling_effect(); }

void Ph10_TruckRepairing::towelsndstop(float) {
  // Serves both as the rearm timer and as a direct call. It frees every key, not just the one
  // whose timer ran out, and also ends the welding sound.
  state_.soundBusy.fill(false);
  engine::AudioPlayer::instance().stopEffect(state_.weldSoundId);
}

// ---- touches ---------------------------------------------------------------------------------------

bool Ph10_TruckRepairing::onTouchesBegan(engine::Touch*, engine::Event*) {
  const Vec2 p = touchPoint();
  // Must stay in the order of the tool codes, since the loop passes index + 1 to `TakeTool`: the
  // towel at index 0 is tool 1 and the pump at index 4 is tool 5.
  engine::Sprite* const icons[] = {parts_.towelIcon, parts_.insideToolIcon, parts_.brushIcon, parts_.scratchToolIcon,
                                   parts_.pumpIcon};
  for (int i = 0; i < 5; ++i) {
    // Opacity is the state of the icon here: one that is not yet due, already done or fitted fails
    // this test. Changing an icon's opacity for looks would change whether it can be taken.
    if (Contains(icons[i], p) && icons[i]->getOpacity() == ToolOpacity::kReady) {
      TakeTool(i + 1);
      break;
    }
  }
  // Tried on each press, whether or not a tool was taken; its own checks decide if the pump is
  // ready to be worked.
  TakePumpHandle();
  insideView_->Began(p);
  // A press that the bulb view takes is not passed to the engine view.
  if (bulbView_->Began(p)) return true;
  engineView_->Began(p);
  return true;
}

void Ph10_TruckRepairing::onTouchesMoved(engine::Touch*, engine::Event*) {
  const Vec2 p = touchPoint();
  // A step that completes here sets `pickedTool` back to `kNoTool`, so later moves of the same
  // touch fall through to the default.
  switch (state_.pickedTool) {
    case kTowel:
    case kBrush:
    case kScratchTool:
      RubStep(state_.pickedTool);
      break;
    case kInsideTool:
      InsideToolStep();
      break;
    case kPump:
      PumpFitStep();
      break;
    default:
      break;
  }
  engineView_->MovedTool(p);
  // The third stroke clears `pumpHandleHeld`, which ends the pumping even if the finger stays
  // down.
  if (state_.pumpHandleHeld == 1 && state_.pumpStrokes <= kStrokes) Pumping();
  bulbView_->MovedDrag(p);
  insideView_->MovedDrag(p);
  engineView_->MovedDrag(p);
}

void Ph10_TruckRepairing::onTouchesEnded(engine::Touch* touch, engine::Event* event) {
  const Vec2 p = touchPoint();
  bulbView_->EndedDrag(p);
  engineView_->EndedDrag(p);
  // Cleared after both views have ended their drags, not before.
  state_.wireDrag = 0;
  if (state_.pumpHandleHeld == 1) ReleasePumpHandle();
  // Does nothing if the step was finished during the move, because no tool is picked any more. It
  // acts on a tool let go before its work was done.
  ReleaseTool();
  engineView_->EndedTool(p);
  insideView_->EndedObject(p);
  bulbView_->EndedClose(p);
  engineView_->EndedClose(p);
  SceneLayer::onTouchesEnded(touch, event);  // the point to the debug log
}

// ---- taking a tool ---------------------------------------------------------------------------------

void Ph10_TruckRepairing::TakeTool(int tool) {
  const Vec2 p = touchPoint();
  SceneTapSound();
  parts_.hands.tool->setVisible(false);
  engine::Sprite* icon = nullptr;
  engine::Node* held = nullptr;
  switch (tool) {
    case kTowel:
      icon = parts_.towelIcon;
      held = parts_.heldTowel;
      for (const RubSpotLine& spot : kTowelSpots) Ring(spot.ring, spot.box);
      break;
    case kInsideTool:
      icon = parts_.insideToolIcon;
      held = parts_.heldInsideTool;
      Ring(kInsideRing, kInsideRingAt);
      break;
    case kBrush:
      icon = parts_.brushIcon;
      held = parts_.heldBrush;
      // Cleaning with the towel sent these same three rings to z -1100. Without this line the
      // brush's hints would be drawn behind the background.
      for (const RubSpotLine& spot : kBrushSpots)
        if (HintAnimation* hint = ring(spot.ring)) hint->setLocalZOrder(kRingsInFront);
      for (const RubSpotLine& spot : kBrushSpots) Ring(spot.ring, spot.box);
      break;
    case kScratchTool:
      icon = parts_.scratchToolIcon;
      held = parts_.heldScratchTool;
      for (const RubSpotLine& spot : kScratchSpots) Ring(spot.ring, spot.box);
      break;
    // The pump has no single sprite to hold, so `held` stays null and the code below moves the
    // whole pump layer instead.
    default:
      icon = parts_.pumpIcon;
      Ring(kPumpRing, kPumpRingAt);
      break;
  }
  ::TakeTool(icon);
  if (held) {
    // The tool first appears right at the finger; its own offset is added from the first move on.
    held->setPosition(p);
  } else {
    parts_.pumpLayer->setPosition(p + ScreenPoint(kPumpLayerFromTouch));
  }
  icon->setVisible(false);
  state_.pickedTool = tool;
}

bool Ph10_TruckRepairing::TakePumpHandle() {
  // The pump must be fitted and its hand still opaque. The icon is set to `kFitted` again after
  // the tyre is full, so the hand's opacity, 0 by then, is what keeps the handle from being taken
  // once more.
  if (parts_.hands.pump->getOpacity() != 255 || parts_.pumpIcon->getOpacity() != ToolOpacity::kFitted) return false;
  if (!Meets(BoxAt(touchPoint(), kTouchBox), kHandleTop)) return false;
  SceneTapSound();
  state_.pumpHandleHeld = 1;
  parts_.hands.pump->setVisible(false);
  return true;
}

// ---- rubbing ---------------------------------------------------------------------------------------

namespace {

// Pairs a tool's rules with its spot lines. It points into the constant tables above, so returning
// it by value copies no table.
struct RubToolSpots {
  const RubTool* tool;
  std::span<const RubSpotLine> lines;
};
RubToolSpots RubToolOf(int tool) {
  switch (tool) {
    case Ph10_TruckRepairing::kTowel:
      return {&kTowelTool, kTowelSpots};
    case Ph10_TruckRepairing::kBrush:
      return {&kBrushTool, kBrushSpots};
    default:
      return {&kScratchTool, kScratchSpots};
  }
}

}  // namespace

void Ph10_TruckRepairing::RubStep(int tool) {
  const auto [rub, lines] = RubToolOf(tool);
  // The three levels differ in length, two scratches against three spots for the others, and a
  // span lets `RubMove` treat them alike.
  std::span<RubSpot> spots = tool == kTowel   ? std::span<RubSpot>(state_.towelLevel)
                             : tool == kBrush ? std::span<RubSpot>(state_.brushLevel)
                                              : std::span<RubSpot>(state_.scratchLevel);
  engine::Sprite* held = tool == kTowel ? parts_.heldTowel : tool == kBrush ? parts_.heldBrush : parts_.heldScratchTool;
  if (RubMove(rub->rub, lines, spots, held, dirt_) && tool == kTowel) ++state_.towelHits;
  if (tool == kTowel) {
    // One step of opacity per hit: after 40 hits the dirt shows at 40 of 255. The mask keeps the
    // value within a byte. The icon's dirt is set too, so the towel looks just as dirty back on
    // the bar.
    const auto dirt = static_cast<std::uint8_t>(state_.towelHits & 0xff);
    parts_.heldTowelDirt->setOpacity(dirt);
    parts_.towelIconDirt->setOpacity(dirt);
  }
  // Checked after each move. `EndRubStep` clears the picked tool, so the step ends once.
  if (AllClean(spots, kRub)) EndRubStep(tool);
}

bool Ph10_TruckRepairing::RubMove(const RubLine& tool, std::span<const RubSpotLine> lines, std::span<RubSpot> spots,
                                  engine::Sprite* held, DirtThrottle& dirt) {
  ShowPanel(false);
  // Move first, then measure: the box below has to be the tool's place for this event, or hits
  // would lag one move behind the finger.
  held->setPosition(touchPoint() + ScreenPoint(tool.offset));
  const engine::Rect toolBox = held->getBoundingBox();
  for (std::size_t i = 0; i < spots.size() && i < lines.size(); ++i) {
    const RubSpotLine& line = lines[i];
    const RubHit hit = spots[i].Rub(toolBox, BoxAt(ScreenPoint(line.box), kSpotBox), kRub);
    // A miss goes on to the next spot. Any hit ends the call below with true, which `RubStep` uses
    // to count the towel's hits.
    if (hit == RubHit::kNone) continue;
    SoundOnHit(tool.soundKey, tool.sound, tool.rearm);
    dirt.Emit(line.box, tool.dirt, tool.dirtZ);
    HideRing(line.ring);
    if (hit == RubHit::kClean) {
      // The hit that cleans the spot may have started the sound just above, so it is stopped here,
      // and the flags are freed so that the next spot can sound immediately.
      StopSound(tool.soundKey);
      towelsndstop();
      if (tool.stopsAllEffects) engine::AudioPlayer::instance().stopAllEffects();
      if (HintAnimation* hint = ring(line.ring)) {
        // The ring is put out of sight by depth or by size, depending on the tool. A ring sent
        // behind needs its z restored before another tool can show it, as `TakeTool` does for the
        // brush.
        if (tool.cleanRing == CleanRing::kBehind) {
          hint->setLocalZOrder(tool.cleanZ);
        } else {
          hint->setScale(0);
        }
      }
      ToolBurst(line.box);
      if (tool.praiseLater) {
        PraiseAfter(0);
      } else {
        correctAppreciationVocal();
      }
    }
    return true;  // one spot a move event
  }
  return false;
}

void Ph10_TruckRepairing::EndRubStep(int tool) {
  const auto [rub, lines] = RubToolOf(tool);
  engine::Sprite* icon = tool == kTowel ? parts_.towelIcon : tool == kBrush ? parts_.brushIcon : parts_.scratchToolIcon;
  // The towel leads to the inside tool, the brush to the scratch remover and the scratch remover
  // to the pump. The inside tool does not rub, so its step ends in `InsideToolStep`.
  engine::Sprite* next = tool == kTowel   ? parts_.insideToolIcon
                         : tool == kBrush ? parts_.scratchToolIcon
                                          : parts_.pumpIcon;
  engine::Sprite* held = tool == kTowel ? parts_.heldTowel : tool == kBrush ? parts_.heldBrush : parts_.heldScratchTool;
  ShowPanel(true);
  StopSound(rub->rub.soundKey);
  towelsndstop();
  if (rub->rub.stopsAllEffects) engine::AudioPlayer::instance().stopAllEffects();
  // Anything but `kReady` keeps the used tool from being taken again.
  icon->setOpacity(ToolOpacity::kDone);
  ReadyIcon(next);
  // Without this, lifting the finger would run `ReleaseTool`, which makes the icon ready again and
  // undoes the end of the step.
  state_.pickedTool = kNoTool;
  Park(held);
  icon->setVisible(true);
  // The hand was hidden when the tool was taken; it comes back beneath the icon that has just
  // become ready.
  parts_.hands.tool->setPosition(BarPoint(rub->handAt, kBarInsets));
  parts_.hands.tool->setVisible(true);
}

// ---- the inside-injury tool and the pump -----------------------------------------------------------

void Ph10_TruckRepairing::InsideToolStep() {
  ShowPanel(false);
  parts_.heldInsideTool->setPosition(touchPoint() + ScreenPoint(kInsideToolOffset));
  // Tests the tool's whole bounding box, not the finger, which is held 30 to the right of and 55
  // below the tool's position in stage units.
  if (!Meets(parts_.heldInsideTool->getBoundingBox(), kInsideToolTarget)) return;
  ShowPanel(true);
  parts_.insideToolIcon->setOpacity(ToolOpacity::kDone);
  ::TakeTool(parts_.insideToolIcon);
  HideRing(kInsideRing);
  // As in `EndRubStep`, cleared so that the coming release does not put the finished tool back
  // into play.
  state_.pickedTool = kNoTool;
  Park(parts_.heldInsideTool);
  parts_.insideToolIcon->setVisible(true);
  insideView_->Open();
}

void Ph10_TruckRepairing::PumpFitStep() {
  const Vec2 p = touchPoint();
  ShowPanel(false);
  parts_.pumpLayer->setPosition(p + ScreenPoint(kPumpLayerFromTouch));
  if (!Meets(BoxAt(p, kPumpFitBox), kPumpFitTarget)) return;
  ShowPanel(true);
  PlayEffect(kPutSound);
  // Snaps the pump from the finger to its place at the tyre, where the pictures' own positions
  // take over.
  parts_.pumpLayer->setPosition({0, 0});
  // The release that follows now leaves the pump standing. Pumping needs a new press, because the
  // handle is taken in `onTouchesBegan`.
  state_.pickedTool = kNoTool;
  // The icon itself stays hidden while the pump is at the tyre; its opacity already tells
  // `TakePumpHandle` that the pump is in place.
  parts_.pumpIcon->setOpacity(ToolOpacity::kFitted);
  HideRing(kPumpRing);
  parts_.hands.pump->setVisible(true);
  correctAppreciationVocal();
}

void Ph10_TruckRepairing::Pumping() {
  const Vec2 p = touchPoint();
  ShowPanel(false);
  // Outside the zone the handle and spring keep their last height, so a wandering finger cannot
  // pull them off the pump. The stroke checks below run all the same.
  if (kFollowZone.containsPoint(p)) {
    parts_.pumpHandle->setPositionY(p.y + kHandleAboveTouch);
    parts_.pumpSpring->setPositionY(p.y + kSpringAboveTouch);
  }
  const engine::Rect box = BoxAt(p, kStrokeBox);
  if (Meets(box, kArmZone)) {
    engine::log("pump up");
    state_.pumpArmed = 1;
  }
  // A stroke uses up the arming, so the next one needs the arm zone to be met again. The arm check
  // comes first, which lets one move event do both.
  if (Meets(box, kStrokeZone) && state_.pumpArmed == 1) {
    PlayEffect(kAirSound);
    engine::log("pump down");
    state_.pumpArmed = 0;
    // Passes the count before this stroke, so the three strokes arrive as 0, 1 and 2.
    PumpStroke(state_.pumpStrokes++);
  }
}

void Ph10_TruckRepairing::PumpStroke(int before) {
  // Guards the index into `kTruckTilt`; a further stroke changes nothing.
  if (before < 0 || before >= kStrokes) return;
  // With 0, 1 and 2 strokes before it, a stroke shows tyre frame 1, 2 or 3 and tilts the truck by
  // 0.1, 0.1 or 0.2 on top of what it has.
  parts_.tyre->setTexture(getFormatedString(kTyreFrames, before + 1));
  parts_.truckLayer->setRotation(parts_.truckLayer->getRotation() + kTruckTilt[before]);
  if (before == 0) PlayEffect(kKeepItUp);
  if (before < kStrokes - 1) return;

  // The tyre is full: the pump goes, the ring moves to the headlight and the bar slides away.
  ShowPanel(true);
  // Opacity rather than visibility, because `TakePumpHandle` reads it: at 0 the handle can no
  // longer be taken.
  parts_.hands.pump->setOpacity(0);
  state_.pumpHandleHeld = 0;
  ToolBurst(kTyreFullBurst, kTyreFullBurstAt);
  // The full tyre is seen with the pump for 0.3 s. Then the pump leaves and its icon returns, just
  // as the ring appears at the headlight.
  After(parts_.pumpLayer, kPumpAwayAt, [this] {
    Park(parts_.pumpLayer);
    parts_.pumpIcon->setOpacity(ToolOpacity::kFitted);
    parts_.pumpIcon->setVisible(true);
  });
  state_.pickedTool = kNoTool;
  Ring(kPumpRing, kHeadlightRingAt, kPumpAwayAt);
  // The views hear of it after the scene has let go of the handle and the tool, so none of them
  // starts while the pump is still in use.
  insideView_->OnPumpDone();
  bulbView_->OnPumpDone();
  engineView_->OnPumpDone();
  PraiseAfter(0);
  // Starts at 0.5 s and takes another 0.5 s, so the bar has moved out a second after the last
  // stroke.
  RunAfter(parts_.toolBarLayer, kBarOutAt, engine::MoveBy::create(kBarOutSeconds, ScreenPoint(kBarOut)));
}

// ---- releases ----------------------------------------------------------------------------------------

void Ph10_TruckRepairing::ReleaseTool() {
  auto& audio = engine::AudioPlayer::instance();
  switch (state_.pickedTool) {
    case kTowel:
    case kBrush: {
      const bool towel = state_.pickedTool == kTowel;
      ShowPanel(true);
      // Ends the rub sound along with any other effect still playing, such as praise.
      audio.stopAllEffects();
      StopSound(towel ? RepairSound::kTowel : RepairSound::kBrush);
      parts_.hands.tool->setVisible(true);
      state_.pickedTool = kNoTool;
      Park(towel ? parts_.heldTowel : parts_.heldBrush);
      engine::Sprite* icon = towel ? parts_.towelIcon : parts_.brushIcon;
      icon->setVisible(true);
      // The towel and the brush use the same ring slots, so one loop serves both.
      for (int slot = 1; slot <= 3; ++slot) HideRing(slot);
      // The spots keep their progress in `state_`; the player can take the tool again and carry on
      // where the rubbing stopped.
      ReadyIcon(icon);
      towelsndstop();
      return;
    }
    case kInsideTool:
      ShowPanel(true);
      parts_.hands.tool->setVisible(true);
      state_.pickedTool = kNoTool;
      parts_.insideToolIcon->setVisible(true);
      Park(parts_.heldInsideTool);
      HideRing(kInsideRing);
      ReadyIcon(parts_.insideToolIcon);
      towelsndstop();
      return;
    case kScratchTool:
      audio.stopAllEffects();
      ShowPanel(true);
      StopSound(RepairSound::kScratch);
      state_.pickedTool = kNoTool;
      Park(parts_.heldScratchTool);
      parts_.scratchToolIcon->setVisible(true);
      for (const RubSpotLine& spot : kScratchSpots) HideRing(spot.ring);
      ReadyIcon(parts_.scratchToolIcon);
      parts_.hands.tool->setVisible(true);
      towelsndstop();
      return;
    case kPump:
      ShowPanel(true);
      state_.pickedTool = kNoTool;
      Park(parts_.pumpLayer);
      parts_.pumpIcon->setVisible(true);
      // A pump dropped before it fits goes back to being a tool on the bar. Once fitted,
      // `pickedTool` is already clear and this case is not reached.
      parts_.pumpIcon->setOpacity(ToolOpacity::kReady);
      HideRing(kPumpRing);
      ReadyIcon(parts_.pumpIcon);
      parts_.hands.tool->setVisible(true);
      return;
    default:
      return;
  }
}

void Ph10_TruckRepairing::ReleasePumpHandle() {
  ShowPanel(true);
  state_.pumpHandleHeld = 0;
  // A new grip has to arm again before it can count a stroke. The strokes already made are kept,
  // so the player may pump in several goes.
  state_.pumpArmed = 0;
  // The handle and spring glide back over the same half second, so they arrive together.
  parts_.pumpHandle->runAction(engine::MoveTo::create(kHandleBackSeconds, ScreenPoint(kHandleRest)));
  parts_.pumpSpring->runAction(engine::MoveTo::create(kHandleBackSeconds, ScreenPoint(kSpringRest)));
  parts_.hands.pump->setVisible(true);
}

// ---- the finale --------------------------------------------------------------------------------------

void Ph10_TruckRepairing::levelcmpt(float) {
  PlayEffect(kFinaleVoice);
  if (ParticleSetup* bursts = particles()) bursts->ResetParticle(true, ScreenPoint(kFinaleBurst), 0);
  // The timers run side by side from this moment rather than one starting the next, so a change to
  // one delay does not shift the others.
  scheduleOnce(&Ph10_TruckRepairing::call_Achivement_Screen, kAwardAt);
  scheduleOnce(&Ph10_TruckRepairing::Remove_Achivement_Screen, kAwardParkedAt);
  scheduleOnce(&Ph10_TruckRepairing::show_setting_panel1, kPanelBackAt);
  // Starts pulsing the panel's next item at once, with no delay, long before the panel is brought
  // back at 10 s.
  SettingPanel::PulseItem(panelItem(SettingPanel::kNextTag), 0, kNextHalf, kNextHalf, kNextPeak);
}

void Ph10_TruckRepairing::call_Achivement_Screen(float) { missionEnd_.Call(*this, kAward, PanelDuringAward::kKept); }
void Ph10_TruckRepairing::Remove_Achivement_Screen(float) { missionEnd_.Remove(); }
// Does the same as `show_setting_panel1`, the one the finale schedules. They are separate methods,
// so a timer set on one is not a timer on the other.
void Ph10_TruckRepairing::show_setting_panel(float) { MissionEnd::ShowPanel(*this); }
void Ph10_TruckRepairing::show_setting_panel1(float) { MissionEnd::ShowPanel(*this); }
