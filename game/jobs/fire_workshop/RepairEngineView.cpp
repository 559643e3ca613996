/*
 * Plays the engine repair from the bonnet tap to the finale: scan, join three wires, towel, two
 * sprays, brush, cap off, water, cap back on. Began takes up a tool or a wire end, MovedTool and
 * MovedDrag work with it and finish steps, and EndedTool puts back what was let go early. What is
 * held lives in the scene's pickedTool and wireDrag; a finished step clears it. How far the repair
 * has come is kept in the opacity of icons and targets, compared for exact values, and each
 * finished step readies the next icon or the cap. Changing an opacity therefore changes what can
 * be touched.
 */
#include "jobs/fire_workshop/RepairEngineView.h"

#include <cstdint>
#include <span>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "jobs/fire_workshop/Ph10_TruckRepairing.h"
#include "jobs/fire_workshop/RepairBulbView.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/HintAnimation.h"

using engine::Rect;
using engine::Vec2;

namespace {

// Tools are put away by place, which leaves their opacity free to hold a step's state.
constexpr Vec2 kParked = {100000, 100000};
constexpr float kBarInsets = 3;  // the bar's pictures and its hands stand 3 x I5_Height higher
constexpr float kNearBottom = -2;  // the cap's places stand 2 x I5_Height lower

// ---- the view's layer ------------------------------------------------------------------------------

// Above the stage until the bonnet opens; its tool bar comes down into it.
constexpr int kEngineLayerZ = 200;
// The background, centred at y 512 in the layer, waits centred at 2292, well above the stage.
constexpr Vec2 kEngineLayerAbove = {0, 1780};
constexpr ScenePiece kEngineBackground = {"ph10_Engineview_Background-ipad.jpg", {384, 512}, 1};
constexpr float kTallBackgroundScaleY = 1.26f;
constexpr int kEngineToolBarZ = 201;
constexpr Vec2 kEngineToolBarStart = {0, 100};
constexpr ScenePiece kBarBack = {"ph10_Engineview_panel_New.png", {392, 961}, 0};
constexpr ScenePiece kBarFront = {"ph10_Engineview_panel.png", {392, 874}, 2};
// The six icons, greyed at 0.8 until their step comes.
constexpr float kIconScale = 0.8f;
constexpr ScenePiece kXrayIcon = {"ph10_Engineview_panal_tool_X-Ray_machimne.png", {121, 856}, 2};
constexpr ScenePiece kEngineTowelIcon = {"ph10_Engineview_panal_tool_Towle.png", {229, 855}, 2};
constexpr ScenePiece kEngineTowelIconDirt = {"ph10_Engineview_Towle_Dirt.png", {50, 45}, 200};
constexpr ScenePiece kSprayIcon = {"ph10_Engineview_panal_tool_Skretch_Spray.png", {324, 856}, 2};
constexpr ScenePiece kDirtSprayIcon = {"ph10_Engineview_panal_tool_Dirt_Spray.png", {438, 858}, 2};
constexpr ScenePiece kEngineBrushIcon = {"ph10_Engineview_panal_tool_Brush.png", {534, 859}, 2};
constexpr ScenePiece kWaterIcon = {"ph10_Engineview_panal_tool_Water_tank.png", {641, 856}, 2};

// What the tools work on, in the view's layer.
constexpr int kSpotZ = 200;
constexpr ScenePiece kEngineOil[3] = {{"ph10_Engineview_Oil_1.png", {394, 324}, kSpotZ},
                                      {"ph10_Engineview_Oil_2.png", {237, 341}, kSpotZ},
                                      {"ph10_Engineview_Oil_2.png", {381, 210}, kSpotZ}};
constexpr ScenePiece kCracks[2] = {{"ph10_Engineview_Crack_Injury_1.png", {575, 371}, kSpotZ},
                                   {"ph10_Engineview_Crack_Injury_1.png", {349, 419}, kSpotZ}};
constexpr float kFirstCrackRotation = 70;
constexpr ScenePiece kEngineDirt[3] = {{"ph10_Engineview_Dirt_1.png", {210, 520}, kSpotZ},
                                       {"ph10_Engineview_Dirt_2.png", {552, 479}, kSpotZ},
                                       {"ph10_Engineview_Dirt_3.png", {296, 255}, kSpotZ}};
constexpr ScenePiece kEngineBrushDirt[2] = {{"ph10_Engineview_Brush_Dirt_2.png", {386, 389}, kSpotZ},
                                            {"ph10_Engineview_Brush_Dirt_1.png", {547, 533}, kSpotZ}};
constexpr ScenePiece kCapPiece = {"ph10_Engineview_Ca.png", {237, 221}, kSpotZ};  // 2 x I5_Height lower
// The gauge waits off the left edge. PourWater slides it to x 126 and later moves it by -550, so
// it ends at -424, out of sight again.
constexpr ScenePiece kWaterGauge = {"ph10_Engineview_Water-Hint_Part_Up.png", {-526, 340}, kSpotZ};
constexpr ScenePiece kWaterLevel = {"ph10_Engineview_Water_Hint_Part_Back.png", {63, 121}, -1};

// ---- on the scene layer ----------------------------------------------------------------------------

constexpr ScenePiece kScannerPiece = {"ph10_Engineview_Scanner.png", kParked, 500};
constexpr ScenePiece kScannerLight = {"ph10_Engineview_scanner_Lightoff.png", {197, 129}, 500};
constexpr const char* kScannerLightOff = "ph10_Engineview_scanner_Lightoff.png";
constexpr const char* kScannerLightOn = "ph10_Engineview_scanner_on-Green.png";
// One below the scanner's z, so the injury shows under the scanner that finds it.
constexpr ScenePiece kXrayInjury = {"ph10_Engineview_X-ray_Injury.png", {153, 304}, 499};
constexpr ScenePiece kXrayPanel = {"Ph10-Xray-Panel.png", {382, 1748}, 500};
constexpr int kWireZ = 500;
constexpr const char* kSpark = "mobile_short_circuit_paricale copy.plist";
constexpr int kSparkZ = 501;
// Two sparks for each wire, in the panel's own coordinates; WireLine's last field names them by
// index.
constexpr Vec2 kSparksAt[6] = {{258, 439}, {445, 323}, {360, 344}, {187, 174}, {245, 220}, {317, 85}};
constexpr ScenePiece kEngineTowelPiece = {"ph10_Engineview_Towle.png", kParked, 10000};
constexpr ScenePiece kEngineTowelDirt = {"ph10_Engineview_Towle_Dirt.png", {75, 67}, 200};
constexpr const char* kMist = "ph10_Engineview_Spray_sower.png";
// Anchored at its left middle, the mist grows out to the right from the nozzle when it is scaled
// up.
constexpr Vec2 kMistAnchor = {0, 0.5f};
constexpr ScenePiece kScratchSprayPiece = {"ph10_Engineview_Skretch_Spray.png", kParked, 1000};
constexpr ScenePiece kScratchSprayMist = {kMist, {56, 120}, -1};
constexpr ScenePiece kDirtSprayPiece = {"ph10_Engineview_Dirt_Spray.png", kParked, 1000};
constexpr ScenePiece kDirtSprayMist = {kMist, {67, 163}, 1};
constexpr ScenePiece kEngineBrushPiece = {"ph10_Engineview_Brush_move.png", kParked, 10000};
constexpr ScenePiece kWaterTankPiece = {"ph10_Engineview_Water-Tank_2.png", kParked, 1000};
constexpr float kWaterTankTilt = 58;
constexpr ScenePiece kWaterFlow = {
    "ph10_Engineview_Water_Flo_Animation_1.png", {276, 288}, 999};  // 1.7 x I5_Height lower
constexpr float kWaterFlowInsets = -1.7f;
// Anchored at its top right corner, the water grows down and to the left from the spout.
constexpr Vec2 kWaterFlowAnchor = {1, 1};
constexpr int kTailZ = 10000;
constexpr const char* kBlueTail = "Z_blueWireTail.plist";
constexpr const char* kRedTail = "Z_redWireTail.plist";

// ---- the opening -----------------------------------------------------------------------------------

constexpr const char* kBonnetSound = "truck bonnet open.mp3";
// This is the bulb view's ring number too: that view puts it on the bonnet, and OpenView hides it.
constexpr int kXrayRing = 19;  // the bonnet's ring before, the found injury's after
constexpr float kToolHandAt = 3;
constexpr Vec2 kXrayHandAt = {61, 771};
constexpr float kIrisClosed = 1, kIrisOpen = 17;  // times the mean screen factor
constexpr float kIrisSeconds = 1, kIrisHold = 0.3f;
// The iris takes 1 s to close and stays closed for 0.3 s, so the view has to change at this moment
// to do it unseen.
constexpr float kViewInAt = 1;  // the iris is closed
constexpr float kBarDownWait = 1, kBarDownSeconds = 1.9f;
constexpr float kPanelBackAt = 2.5f;
constexpr float kViewOutSeconds = 0.5f;  // back above the stage while the iris is closed

// ---- the x-ray -------------------------------------------------------------------------------------

constexpr Vec2 kScannerFromTouch = {-70, 0};
// Reaches from 100 to 40 left of the finger, so its middle is 70 left, just where
// kScannerFromTouch puts the scanner. The scanner's middle has to cross the injury, not its edge.
constexpr Rect kProbe = {-100, -25, 60, 45};  // from the touch
constexpr const char* kScanSound = "scanning.mp3";
constexpr float kScanRearm = 0.83f;
constexpr Vec2 kScannerRestsAt = {167, 279};
constexpr Vec2 kXrayRingAt = {153, 299};

constexpr const char* kJoinVoice = "JOIN THE WIRES PROPERLY .mp3";
constexpr int kXrayDimZ = 499;
constexpr float kWireHandAt = 0.5f;
// The panel comes down from y 1748, and leaves to a higher place than it came from.
constexpr Vec2 kXrayPanelIn = {382, 548}, kXrayPanelOut = {541, 2412};
constexpr float kXrayPanelSeconds = 0.5f;
constexpr const char* kCableSound = "cable joint.mp3";
constexpr Vec2 kJoinBox = {10, 10};

// Each wire: its two ends on the stage (the first tested first), its halves and its full wire in
// the panel, where it bursts when joined and its two sparks.
struct WireLine {
  // The ends are tested against the touch and so are stage areas, while the three pictures are
  // placed inside the panel.
  std::array<Rect, 2> ends;
  ScenePiece left, right, full;
  Vec2 burst;
  std::array<int, 2> sparks;
};
// The order must match the wire numbers kBlue, kGreen and kRed: the same number picks the line
// here, the joined flag and the tail in TailOf.
constexpr WireLine kWireLines[RepairEngineView::kWires] = {
    {{{{279, 698, 60, 60}, {478, 626, 60, 80}}},
     {"Ph10-Xray-blue-Wire_Lrft.png", {155, 383}, kWireZ},
     {"Ph10-Xray-blue-Wire_Rigth.png", {533, 385}, kWireZ},
     {"Ph10-Xray-blue-FullWire.png", {336, 381}, kWireZ},
     {511, 528},
     {0, 1}},
    {{{{217, 492, 70, 70}, {403, 601, 50, 60}}},
     {"Ph10-Xray-green-Wire_LEft.png", {124, 215}, kWireZ},
     {"Ph10-Xray-green-Wire_Right.png", {488, 277}, kWireZ},
     {"Ph10-Xray-green-FullWire.png", {335, 241}, kWireZ},
     {519, 336},
     {2, 3}},
    {{{{302, 477, 40, 70}, {380, 378, 90, 80}}},
     {"Ph10-Xray-red-Wire_Left.png", {151, 129}, kWireZ},
     {"Ph10-Xray-red-Wire_Right.png", {460, 113}, kWireZ},
     {"Ph10-Xray-red-Full_Wire.png", {336, 105}, kWireZ},
     {519, 336},
     {4, 5}},
};

constexpr float kTowelHandAfter = 0.7f;
constexpr Vec2 kTowelHandAt = {158, 779};
constexpr Vec2 kPanelClosedBurst = {242, 258};
constexpr float kPanelClosedBurstAt = 0.5f;

// ---- the rub tools ---------------------------------------------------------------------------------

constexpr RubRule kRubRule = {5, 0};  // 51 hits a spot
constexpr int kEngineDirtZ = 1000;
constexpr float kDirtEvery = 1.4f;

// The towel and the brush; a clean spot's ring goes behind the stage; the brush's praise comes
// from a timer.
using RubSpotLine = Ph10_TruckRepairing::RubSpotLine;
using RubLine = Ph10_TruckRepairing::RubLine;
using CleanRing = Ph10_TruckRepairing::CleanRing;
// A spot's place and its ring. The first, at {241, 338}, lies on the oil at {237, 341}, which is
// index 1 of kEngineOil, so the sprite table below starts with 1.
constexpr RubSpotLine kEngineTowelSpots[3] = {{{241, 338}, 8}, {{382, 318}, 7}, {{386, 208}, 9}};
// The towel's spots take the oil sprites 2, 1 and 3 in this order.
constexpr std::size_t kEngineTowelSprite[3] = {1, 0, 2};
constexpr RubSpotLine kEngineBrushSpots[2] = {{{381, 381}, 15}, {{547, 531}, 16}};
constexpr RubLine kEngineTowelRub = {{0, 50},
                                     "towel.mp3",
                                     RepairSound::kEngineTowel,
                                     0.73f,
                                     DirtThrottle::kDirtParticle,
                                     kEngineDirtZ,
                                     CleanRing::kBehind,
                                     -1100,
                                     false,
                                     false};
constexpr RubLine kEngineBrushRub = {{-20, 70},
                                     "cleaning brush.mp3",
                                     RepairSound::kEngineBrush,
                                     0.42f,
                                     "Z_hornDirtCleaning.plist",
                                     kEngineDirtZ,
                                     CleanRing::kBehind,
                                     -1100,
                                     false,
                                     true};
constexpr Vec2 kTowelDoneHand = {278, 781};

// Anything but the towel gets the brush's lines, so callers must pass one of these two tools.
std::span<const RubSpotLine> RubSpotsOf(int tool) {
  if (tool == RepairEngineView::kEngineTowel) return kEngineTowelSpots;
  return kEngineBrushSpots;
}
const RubLine& RubLineOf(int tool) {
  return tool == RepairEngineView::kEngineTowel ? kEngineTowelRub : kEngineBrushRub;
}

// ---- the sprays ------------------------------------------------------------------------------------

// A target: its small rectangle, where the spray then stands, what becomes of its ring (pushed
// behind the stage, or scaled away) and where it bursts, and when.
struct TargetLine {
  // Scaled to the screen and met by the box of the whole spray, not by the finger, so a small area
  // is enough.
  Rect rect;
  Vec2 ringAt;
  // In each line this is below and left of the ring, so that the mist, which grows to the right,
  // blows towards the target.
  Vec2 sprayTo;
  int ring;
  bool ringScaledAway;
  Vec2 burst;
  // Delays both the burst and the praise for this target.
  float burstAt;
};
constexpr TargetLine kCrackTargets[2] = {{{576, 372, 40, 10}, {576, 372}, {470, 337}, 10, false, {502, 364}, 0.5f},
                                         {{345, 417, 10, 100}, {345, 417}, {280, 363}, 11, false, {576, 372}, 0.5f}};
// The second and third dirt targets lie about 110 below-left of their rings.
constexpr TargetLine kDirtTargets[3] = {{{208, 519, 20, 10}, {208, 519}, {134, 460}, 12, true, {208, 519}, 1},
                                        {{436, 364, 10, 10}, {549, 478}, {436, 394}, 13, false, {436, 364}, 1},
                                        {{175, 146, 10, 10}, {288, 253}, {175, 146}, 14, false, {175, 146}, 1}};
constexpr int kRingBehind = -1000;
constexpr Vec2 kSprayFromTouch = {0, 50};
// Longer than all that a sprayed target sets going: the puffs take 1.2 s and the fade is over
// after 1 s.
constexpr float kSprayedTouchBack = 2;  // the layer's own touch switch
constexpr const char* kSpraySound = "Spray.mp3";
// Three sounds of 0.31 s with two gaps of 0.1 s make 1.13 s, about as long as the three puffs of
// 0.4 s each.
constexpr float kSpraySoundSeconds = 0.31f, kSpraySoundGap = 0.1f;
constexpr int kMistPuffs = 3;
constexpr float kMistGrow = 0.3f, kMistShrink = 0.1f;
constexpr float kTargetFadeWait = 0.5f, kTargetFade = 0.5f;
constexpr float kSprayPulseWait = 1, kSprayPulseHalf = 0.5f, kSprayPulseLow = 0.9f;
// The last target has faded by 1 s and the mist has stopped by 1.2 s, so the spray leaves after
// both and before touches return at 2 s.
constexpr float kSprayStepEndAt = 1.5f;
constexpr Vec2 kCracksDoneHand = {379, 786}, kDirtDoneHand = {487, 787};

struct SprayLine {
  std::span<const TargetLine> targets;
  Vec2 doneHand;
  bool marksSpray;  // the scratch spray's own opacity 254 once it has sprayed
};
constexpr SprayLine kScratchSprayLine = {kCrackTargets, kCracksDoneHand, true};
constexpr SprayLine kDirtSprayLine = {kDirtTargets, kDirtDoneHand, false};
// As with the rub tools, anything but the scratch spray is taken for the dirt spray.
const SprayLine& SprayLineOf(int tool) {
  return tool == RepairEngineView::kScratchSpray ? kScratchSprayLine : kDirtSprayLine;
}

// ---- the water and the cap -------------------------------------------------------------------------

constexpr int kWaterRing = 17;  // the tank's filler, then the cap's places
constexpr Vec2 kFillerRingAt = {355, 169};
constexpr Vec2 kCapOffRingAt = {455, 169};
constexpr Vec2 kCapBackRingAt = {241, 218};  // 2 x I5_Height lower
constexpr const char* kLidSound = "lid open.mp3";
constexpr const char* kPutSound = "objects put.mp3";
constexpr int kCarriedCapZ = 100000;
// The cap rides 100 above the finger, so the hand doesn't cover it.
constexpr Vec2 kCapFromTouch = {0, 100};
constexpr Rect kCapOffPlace = {459, 162, 20, 20};
constexpr Vec2 kCapBackPlace = {239, 220};  // 20 x 20, 2 x I5_Height lower
constexpr Vec2 kCapPlaceSize = {20, 20};
constexpr Vec2 kCapAside = {459, 162};  // 2 x I5_Height lower
constexpr Vec2 kCapOn = {236, 221};  // 2 x I5_Height lower
constexpr Vec2 kWaterHandAt = {581, 787};
constexpr Vec2 kCapOffBurst = {454, 157}, kCapBackBurst = {236, 120};
constexpr float kFinaleAt = 3;

constexpr Vec2 kTankFromTouch = {0, 70};
// Only 5 by 5, but the tank's whole box is tested against it, so the picture just has to cover
// that point.
constexpr Rect kFiller = {479, 142, 5, 5};
constexpr const char* kPourSound = "water pour in radiation.mp3";
constexpr float kPourSoundAt = 1, kPourSoundSeconds = 5;
constexpr Vec2 kGaugeIn = {126, 378}, kGaugeOut = {-550, 0};
constexpr float kGaugeInSeconds = 0.1f, kGaugeStays = 6, kGaugeOutSeconds = 0.2f;
// The pouring is timed to end here: the sound waits 1 s and lasts 5, the level waits 1 and fills
// for 5, the tank turns for 0.5 and stays 5.5. The flow is gone at 5.8 s. A change to one of them
// needs the others checked.
constexpr float kPourSeconds = 6;  // the water icon, the burst, the touch switch, the cap's hand, the praise
constexpr Vec2 kTankPours = {382, 274};  // 1.7 x I5_Height lower
constexpr float kTankTurnSeconds = 0.5f, kTankStays = 5.5f;
constexpr float kFlowWait = 0.5f, kFlowGrow = 0.5f, kFlowStays = 4.8f;
constexpr float kLevelWait = 1, kLevelFill = 5;
constexpr Vec2 kPourBurst = {409, 189};
constexpr Vec2 kCapHandAt = {463, 270};  // 2 x I5_Height lower
constexpr Vec2 kBarAway = {0, 200};
constexpr float kBarAwaySeconds = 0.5f;

// ---- small helpers ---------------------------------------------------------------------------------

Rect BoxAt(Vec2 corner, Vec2 size) { return {corner.x, corner.y, size.x, size.y}; }
// The tables are written in stage units and touches and boxes are in screen ones, so a table's
// area passes through here before it is tested. Place and size are both scaled, with separate
// factors across and up.
Rect Scaled(const Rect& r) {
  const Vec2 at = ScreenPoint({r.origin.x, r.origin.y});
  return {at.x, at.y, r.size.width * ScreenFactorX(), r.size.height * ScreenFactorY()};
}
// A missing node answers false here and in the two helpers below, so its step just can't be
// reached.
bool Contains(const engine::Node* node, Vec2 p) { return node && node->getBoundingBox().containsPoint(p); }
bool Meets(const engine::Node* node, const Rect& r) { return node && node->getBoundingBox().intersectsRect(r); }
// Compares for the exact value. Opacities near 255 look alike on the screen but stand for
// different steps.
bool HasOpacity(const engine::Node* node, std::uint8_t opacity) { return node && node->getOpacity() == opacity; }
void Park(engine::Node* node) {
  if (node) node->setPosition(kParked);
}
// Does nothing without a node, so the delayed change is then left out.
void RunAfter(engine::Node* node, float seconds, engine::FiniteTimeAction* action) {
  if (node) node->runAction(engine::Sequence::create(engine::DelayTime::create(seconds), action));
}
void ShowAfter(engine::Node* node, float seconds) { RunAfter(node, seconds, engine::Show::create()); }
// The iris closes over the stage and opens again; the view changes while it is closed.
void CloseAndOpen(engine::Node* iris) {
  // The whole run takes 1 + 0.3 + 1 = 2.3 s; the settings panel comes back just after it, at 2.5
  // s.
  if (!iris) return;
  const float f = ScreenFactorMean();
  iris->runAction(engine::Sequence::create(engine::ScaleTo::create(kIrisSeconds, kIrisClosed * f),
                                           engine::DelayTime::create(kIrisHold),
                                           engine::ScaleTo::create(kIrisSeconds, kIrisOpen * f)));
}
// For nodes placed in screen units, on the scene or in the view's layer. The layer stands at {0,
// 0} while it is in use, so its children share the scene's coordinates.
engine::Sprite* OnLayer(engine::Node* parent, const ScenePiece& piece) {
  return createSpriteOrEmpty(parent, piece.image, ScreenPoint(piece.position), piece.z);
}
engine::Sprite* OnBar(engine::Node* bar, const ScenePiece& piece) {
  return createSpriteOrEmpty(bar, piece.image, Ph10_TruckRepairing::BarPoint(piece.position, kBarInsets), piece.z);
}
// In a sprite: at its own point, not scaled by the screen factor again.
engine::Sprite* InSprite(engine::Node* parent, const ScenePiece& piece) { return AddPiece(parent, piece); }

}  // namespace

// ---- building ----------------------------------------------------------------------------------------

RepairEngineView::RepairEngineView(Ph10_TruckRepairing& scene)
    : RepairView(scene), dirt_(&scene, kDirtEvery, kEngineDirtZ, DirtThrottle::kDirtParticle, "engineParticlestop") {}

// What is worked on goes into the sliding layer. The tools carried by a finger go onto the scene
// itself, above that layer, where a touch can be used as their position.
void RepairEngineView::Build() {
  BuildEngineLayer();
  BuildSceneNodes();
}

void RepairEngineView::BuildEngineLayer() {
  Ph10_TruckRepairing& s = scene();
  Parts& p = parts_;
  engine::Layer* layer = engine::Layer::create();
  layer->setPosition(ScreenPoint(kEngineLayerAbove));
  s.addChild(layer, kEngineLayerZ);
  p.engineLayer = layer;
  p.engineBackground = OnLayer(layer, kEngineBackground);
  // Replaces the vertical scale alone, so the picture fills a taller screen without growing wider.
  if (isIphone5) p.engineBackground->setScaleY(kTallBackgroundScaleY * ScreenFactorY());

  engine::Layer* bar = engine::Layer::create();
  bar->setPosition(ScreenPoint(kEngineToolBarStart));
  layer->addChild(bar, kEngineToolBarZ);
  p.engineToolBar = bar;
  OnBar(bar, kBarBack);
  OnBar(bar, kBarFront);
  const float iconScale = kIconScale * ScreenFactorMean();
  // Icons start as kNotYet, which TakeTool doesn't accept, so a tool can't be taken before the
  // step ahead of it has readied its icon.
  auto icon = [&](const ScenePiece& piece) {
    engine::Sprite* sprite = OnBar(bar, piece);
    sprite->setScale(iconScale);
    sprite->setOpacity(ToolOpacity::kNotYet);
    return sprite;
  };
  p.xrayIcon = icon(kXrayIcon);
  p.engineTowelIcon = icon(kEngineTowelIcon);
  // A clear dirt picture on the icon; Rub raises it together with the dirt on the held towel, so
  // the two look equally dirty when the towel goes back.
  p.engineTowelIconDirt = InSprite(p.engineTowelIcon, kEngineTowelIconDirt);
  p.engineTowelIconDirt->setScale(iconScale);
  p.engineTowelIconDirt->setOpacity(0);
  p.sprayIcon = icon(kSprayIcon);
  p.dirtSprayIcon = icon(kDirtSprayIcon);
  p.engineBrushIcon = icon(kEngineBrushIcon);
  p.waterIcon = icon(kWaterIcon);

  for (std::size_t i = 0; i < p.engineOil.size(); ++i) p.engineOil[i] = OnLayer(layer, kEngineOil[i]);
  for (std::size_t i = 0; i < p.cracks.size(); ++i) p.cracks[i] = OnLayer(layer, kCracks[i]);
  p.cracks[0]->setRotation(kFirstCrackRotation);
  for (std::size_t i = 0; i < p.engineDirt.size(); ++i) p.engineDirt[i] = OnLayer(layer, kEngineDirt[i]);
  for (std::size_t i = 0; i < p.engineBrushDirt.size(); ++i) p.engineBrushDirt[i] = OnLayer(layer, kEngineBrushDirt[i]);
  p.cap = createSpriteOrEmpty(layer, kCapPiece.image, Ph10_TruckRepairing::BarPoint(kCapPiece.position, kNearBottom),
                              kCapPiece.z);
  // The cap's opacity runs through its steps: kStage1 locked, kReady once the brush is done,
  // kStage2 laid aside, kStage3 after the water, kStage4 back on. It can be taken at kReady and
  // kStage3.
  p.cap->setOpacity(ToolOpacity::kStage1);
  p.waterGauge = OnLayer(layer, kWaterGauge);
  p.waterLevel = createFillLevel(p.waterGauge, kWaterLevel.image, kWaterLevel.position, kWaterLevel.z);

  // Ties each rub spot to the picture it cleans. The towel's spots go through the index table
  // because they are listed in another order than the oil.
  for (std::size_t i = 0; i < state_.engineTowelLevel.size(); ++i)
    state_.engineTowelLevel[i].sprite = p.engineOil[kEngineTowelSprite[i]];
  for (std::size_t i = 0; i < state_.engineBrushLevel.size(); ++i)
    state_.engineBrushLevel[i].sprite = p.engineBrushDirt[i];
}

void RepairEngineView::BuildSceneNodes() {
  Ph10_TruckRepairing& s = scene();
  Parts& p = parts_;
  p.scanner = OnLayer(&s, kScannerPiece);
  p.scannerLight = InSprite(p.scanner, kScannerLight);
  p.xrayInjury = OnLayer(&s, kXrayInjury);
  // Hidden but at full opacity, which stands for not found yet. Its box can still be met, and that
  // is how Scan finds it.
  p.xrayInjury->setVisible(false);
  p.xrayPanel = OnLayer(&s, kXrayPanel);
  for (std::size_t w = 0; w < p.wires.size(); ++w) {
    const WireLine& line = kWireLines[w];
    p.wires[w] = {InSprite(p.xrayPanel, line.left), InSprite(p.xrayPanel, line.right),
                  InSprite(p.xrayPanel, line.full)};
    p.wires[w].full->setVisible(false);
  }
  for (std::size_t i = 0; i < p.xraySparks.size(); ++i) {
    // Children of the panel, so they come and go with it.
    p.xraySparks[i] = AddParticles(p.xrayPanel, kSpark, kSparksAt[i], kSparkZ);
    StopParticles(p.xraySparks[i]);
  }
  p.engineTowel = OnLayer(&s, kEngineTowelPiece);
  p.engineTowelDirt = InSprite(p.engineTowel, kEngineTowelDirt);
  p.engineTowelDirt->setOpacity(0);

  auto mist = [](engine::Sprite* spray, const ScenePiece& piece) {
    engine::Sprite* sprite = InSprite(spray, piece);
    sprite->setAnchorPoint(kMistAnchor);
    // No width and no opacity: the mist can't show until SprayTarget raises both.
    sprite->setScaleX(0);
    sprite->setOpacity(0);
    return sprite;
  };
  p.scratchSpray = OnLayer(&s, kScratchSprayPiece);
  p.scratchSprayMist = mist(p.scratchSpray, kScratchSprayMist);
  p.scratchSprayMist->setVisible(false);
  p.dirtSpray = OnLayer(&s, kDirtSprayPiece);
  p.dirtSprayMist = mist(p.dirtSpray, kDirtSprayMist);
  p.engineBrush = OnLayer(&s, kEngineBrushPiece);
  p.waterTank = OnLayer(&s, kWaterTankPiece);
  // Carried tilted; PourWater turns it to 0 when it reaches the filler.
  p.waterTank->setRotation(kWaterTankTilt);
  p.waterFlow = createSpriteOrEmpty(&s, kWaterFlow.image,
                                    Ph10_TruckRepairing::BarPoint(kWaterFlow.position, kWaterFlowInsets), kWaterFlow.z);
  p.waterFlow->setScale(0);
  p.waterFlow->setAnchorPoint(kWaterFlowAnchor);

  // Two tails for three wires: the green one is borrowed from the bulb view through TailOf.
  for (auto [tail, plist] : {std::pair{&p.blueTail, kBlueTail}, std::pair{&p.redTail, kRedTail}}) {
    *tail = AddParticles(&s, plist, kParked, kTailZ);
    StopParticles(*tail);
  }
}

// The pulse starts while the view is still above the stage; OpenView sets the kReady that TakeTool
// asks for.
void RepairEngineView::OnPumpDone() { StartReadyPulse(parts_.xrayIcon, kDipPulse); }

// ---- touch began ---------------------------------------------------------------------------------------

bool RepairEngineView::Began(Vec2 touch) {
  // Four tests in a row, each guarded by its own opacity or flag. Opening the x-ray panel sets the
  // injury to kStage2 at once, which is what TakeWireEnd asks for, so the wires can be taken from
  // that moment. No case returns true.
  TakeTool(touch);
  if (Contains(parts_.xrayInjury, touch) && HasOpacity(parts_.xrayInjury, ToolOpacity::kStage1)) OpenXrayPanel();
  TakeWireEnd(touch);
  Ph10_TruckRepairing::State& play = scene().play();
  engine::Sprite* bonnet = scene().stage().bonnetTarget;
  if (play.bonnetReady && Contains(bonnet, touch) && HasOpacity(bonnet, ToolOpacity::kReady)) OpenView();
  return false;
}

// Brings the view in behind the iris. The iris is closed at 1 s, when the layer is placed; the
// settings panel returns at 2.5 s and the pointing hand shows at 3 s, once the tool bar is down.
void RepairEngineView::OpenView() {
  Ph10_TruckRepairing& s = scene();
  Ph10_TruckRepairing::Parts& stage = s.stage();
  popupopen = true;
  PlayEffect(kBonnetSound);
  stage.hands.tool->setPosition(Ph10_TruckRepairing::BarPoint(kXrayHandAt, kBarInsets));
  ShowAfter(stage.hands.tool, kToolHandAt);
  s.HideRing(kXrayRing);
  // The bonnet's opacity and the cleared bonnetReady both close the test in Began, so the view
  // opens once.
  stage.bonnetTarget->setOpacity(ToolOpacity::kStage1);
  s.play().bonnetReady = false;
  s.ShowPanel(false);
  CloseAndOpen(stage.iris);
  RunAfter(parts_.engineLayer, kViewInAt, engine::Place::create({0, 0}));
  // The ease wraps the wait and the slide together, so it bends the time of the whole 2.9 s and
  // the bar starts to move later than the wait alone would give.
  parts_.engineToolBar->runAction(engine::EaseBackIn::create(engine::Sequence::create(
      engine::DelayTime::create(kBarDownWait), engine::MoveTo::create(kBarDownSeconds, {0, 0}))));
  parts_.xrayIcon->setOpacity(ToolOpacity::kReady);
  // The bulb view's stage was kept in this opacity, so it is lost here; that view has to be
  // finished before this one opens.
  if (engine::Sprite* bulb = s.bulbView().newBulb()) bulb->setOpacity(ToolOpacity::kNotYet);
  s.scheduleOnce(&Ph10_TruckRepairing::show_setting_panel, kPanelBackAt);
}

// The common part of taking a tool from the bar. The call with the leading colons is the free
// helper, not this class's TakeTool. A tool without a node to place passes null.
void RepairEngineView::Hold(int tool, engine::Sprite* icon, engine::Node* held, Vec2 at) {
  SceneTapSound();
  scene().stage().hands.tool->setVisible(false);
  ::TakeTool(icon);
  icon->setVisible(false);
  if (held) held->setPosition(at);
  scene().play().pickedTool = tool;
}

// The first match wins, so a touch takes one thing. Rings are put on the targets as the tool is
// taken, and hidden again when it is let go early or the targets are done.
bool RepairEngineView::TakeTool(Vec2 touch) {
  Ph10_TruckRepairing& s = scene();
  Parts& p = parts_;
  auto ready = [touch](const engine::Sprite* icon) {
    return Contains(icon, touch) && HasOpacity(icon, ToolOpacity::kReady);
  };
  auto rings = [&s](std::span<const RubSpotLine> lines) {
    for (const RubSpotLine& line : lines) s.Ring(line.ring, line.box);
  };
  auto targetRings = [&s](std::span<const TargetLine> lines) {
    for (const TargetLine& line : lines) s.Ring(line.ring, line.ringAt);
  };
  // A spray standing on the engine, taken again where it stands.
  auto takeAgain = [&](int tool, engine::Sprite* spray, engine::Sprite* icon) {
    // kStage1 on the icon means that the spray is out of the bar. After the first crack, for
    // example, it stands pulsing at {470, 337} with no tool held, and a touch on it has to pick it
    // up for the second.
    if (!Contains(spray, touch) || !HasOpacity(icon, ToolOpacity::kStage1)) return false;
    spray->stopAllActions();
    Hold(tool, icon, spray, touch);
    return true;
  };

  if (ready(p.xrayIcon)) {
    Hold(kScanner, p.xrayIcon, p.scanner, touch + ScreenPoint(kScannerFromTouch));
  } else if (ready(p.engineTowelIcon)) {
    Hold(kEngineTowel, p.engineTowelIcon, p.engineTowel, touch);
    rings(kEngineTowelSpots);
  } else if (ready(p.sprayIcon)) {
    p.scratchSpray->stopAllActions();
    Hold(kScratchSpray, p.sprayIcon, p.scratchSpray, touch);
    targetRings(kCrackTargets);
    // Set after Hold, so that this value stands whatever the helper in Hold did to the icon.
    p.sprayIcon->setOpacity(ToolOpacity::kStage1);
  } else if (takeAgain(kScratchSpray, p.scratchSpray, p.sprayIcon)) {
  } else if (ready(p.dirtSprayIcon)) {
    p.dirtSpray->stopAllActions();
    Hold(kDirtSpray, p.dirtSprayIcon, p.dirtSpray, touch);
    p.dirtSprayIcon->setOpacity(ToolOpacity::kStage1);
    targetRings(kDirtTargets);
  } else if (takeAgain(kDirtSpray, p.dirtSpray, p.dirtSprayIcon)) {
  } else if (ready(p.engineBrushIcon)) {
    Hold(kEngineBrush, p.engineBrushIcon, nullptr, touch);  // it follows from the first move
    rings(kEngineBrushSpots);
  } else if (ready(p.waterIcon)) {
    Hold(kWaterTank, p.waterIcon, p.waterTank, touch);
    s.Ring(kWaterRing, kFillerRingAt);
  } else if (Contains(p.cap, touch) && HasOpacity(p.cap, ToolOpacity::kReady)) {
    // The cap has no icon, so it is taken without Hold. Here it comes off; the branch below takes
    // it back, and between the two the water must have been poured.
    PlayEffect(kLidSound);
    s.stage().hands.cap->setVisible(false);
    s.play().pickedTool = kCap;
    s.Ring(kWaterRing, kCapOffRingAt);
  } else if (Contains(p.cap, touch) && HasOpacity(p.cap, ToolOpacity::kStage3)) {
    SceneTapSound();
    s.stage().hands.cap->setVisible(false);
    s.play().pickedTool = kCap;
    // Ring is given stage points, so the shift towards the bottom is added by hand, where nodes
    // get it from BarPoint.
    s.Ring(kWaterRing, {kCapBackRingAt.x, kCapBackRingAt.y + kNearBottom * static_cast<float>(I5_Height)});
  } else {
    return false;
  }
  return true;
}

// Leaves scanning for wiring. The scanner is dropped and shrunk away, and the injury shrinks too,
// so that it has no box left to be tapped again.
void RepairEngineView::OpenXrayPanel() {
  Ph10_TruckRepairing& s = scene();
  Parts& p = parts_;
  PlayEffect(kJoinVoice);
  engine::Sprite* dim = s.stage().dimOverlay;
  // The overlay has to lie above the engine layer at 200 and below the panel at 500.
  dim->setLocalZOrder(kXrayDimZ);
  dim->setVisible(true);
  s.StopSound(RepairSound::kScanner1);
  SceneTapSound();
  ShowAfter(s.stage().hands.xrayWire, kWireHandAt);
  s.HideRing(kXrayRing);
  p.xrayInjury->setOpacity(ToolOpacity::kStage2);
  p.xrayPanel->runAction(engine::MoveTo::create(kXrayPanelSeconds, ScreenPoint(kXrayPanelIn)));
  p.xrayInjury->setScale(0);
  p.scanner->setScale(0);
  s.play().pickedTool = Ph10_TruckRepairing::kNoTool;
  Park(p.scanner);
  for (engine::ParticleSystem* spark : p.xraySparks) RestartParticles(spark);
}

// Works while the panel is open, which the injury's kStage2 stands for. Joined wires are skipped,
// so their ends can't be taken again.
bool RepairEngineView::TakeWireEnd(Vec2 touch) {
  if (!HasOpacity(parts_.xrayInjury, ToolOpacity::kStage2)) return false;
  for (int w = 0; w < kWires; ++w) {
    if (state_.xrayJoined[static_cast<std::size_t>(w)]) continue;
    for (int end = 0; end < 2; ++end) {
      if (!Scaled(kWireLines[w].ends[static_cast<std::size_t>(end)]).containsPoint(touch)) continue;
      Ph10_TruckRepairing& s = scene();
      SceneTapSound();
      s.stage().hands.xrayWire->setVisible(false);
      // Packs wire and end into one number: the second end of wire 1 is kFirstWireDrag + 3.
      // MovedDrag unpacks it with a division and a remainder by 2.
      s.play().wireDrag = kFirstWireDrag + 2 * w + end;
      if (engine::ParticleSystem* tail = TailOf(w)) {
        RestartParticles(tail);
        tail->setPosition(touch);
      }
      engine::AudioPlayer::instance().playEffect(kCableSound, true);
      return true;
    }
  }
  return false;
}

// ---- touch moved ---------------------------------------------------------------------------------------

void RepairEngineView::MovedTool(Vec2 touch) {
  // Runs on every move. A step that finishes sets pickedTool to none, so later moves of the same
  // finger end in the default case.
  switch (scene().play().pickedTool) {
    case kScanner:
      Scan(touch);
      break;
    case kEngineTowel:
    case kEngineBrush:
      Rub(scene().play().pickedTool, touch);
      break;
    case kScratchSpray:
    case kDirtSpray:
      SprayMove(scene().play().pickedTool, touch);
      break;
    case kWaterTank:
      PourWater(touch);
      break;
    case kCap:
      CarryCap(touch);
      break;
    default:
      break;
  }
}

// Each move decides afresh whether the injury is under the scanner. Two sound keys play the same
// sound, one for searching and one for the find, and each state stops the other's.
void RepairEngineView::Scan(Vec2 touch) {
  Ph10_TruckRepairing& s = scene();
  Parts& p = parts_;
  s.ShowPanel(false);
  p.scanner->setPosition(touch + ScreenPoint(kScannerFromTouch));
  const Rect probe = BoxAt(touch + ScreenPoint(kProbe.origin), ScreenPoint({kProbe.size.width, kProbe.size.height}));
  if (Meets(p.xrayInjury, probe)) {
    s.ShowPanel(true);
    p.scanner->setPosition(ScreenPoint(kScannerRestsAt));
    // Letting go of the tool here freezes the find: later moves can't hide the injury again, and
    // the touch's end doesn't send the scanner back to the bar.
    s.play().pickedTool = Ph10_TruckRepairing::kNoTool;
    s.SoundOnHit(RepairSound::kScanner1, kScanSound, kScanRearm);
    p.xrayInjury->setVisible(true);
    // The mark that Began asks for before a tap on the injury opens the panel.
    p.xrayInjury->setOpacity(ToolOpacity::kStage1);
    p.scannerLight->setTexture(kScannerLightOn);
    s.Ring(kXrayRing, kXrayRingAt);
    s.StopSound(RepairSound::kScanner2);
    p.xrayIcon->setOpacity(ToolOpacity::kDone);
    return;
  }
  s.StopSound(RepairSound::kScanner1);
  s.SoundOnHit(RepairSound::kScanner2, kScanSound, kScanRearm);
  // Puts everything back to not found, which EndedTool relies on when it returns the scanner to
  // the bar.
  p.xrayInjury->setVisible(false);
  p.xrayInjury->setOpacity(ToolOpacity::kReady);
  p.scannerLight->setTexture(kScannerLightOff);
  s.HideRing(kXrayRing);
}

void RepairEngineView::Rub(int tool, Vec2 /*touch*/) {
  std::span<RubSpot> spots = SpotsOf(tool);
  // The scene does the moving and the cleaning, and reports whether a spot was touched; this class
  // adds the towel's own dirt and the end of the step.
  const bool hit = scene().RubMove(RubLineOf(tool), RubSpotsOf(tool), spots, HeldOf(tool), dirt_);
  if (tool == kEngineTowel) {
    if (hit) ++state_.engineTowelHits;
    // The hits serve directly as opacity, one step more for each. The mask keeps the value within
    // a byte, so hit 256 would begin at 0 again.
    const auto dirt = static_cast<std::uint8_t>(state_.engineTowelHits & 0xff);
    parts_.engineTowelDirt->setOpacity(dirt);
    parts_.engineTowelIconDirt->setOpacity(dirt);
  }
  if (AllClean(spots, kRubRule)) EndRub(tool);
}

// The last clean spot ends the step during a move, with the finger still down, so the tool is
// parked and dropped here and EndedTool finds nothing held.
void RepairEngineView::EndRub(int tool) {
  Ph10_TruckRepairing& s = scene();
  Ph10_TruckRepairing::Parts& stage = s.stage();
  const RubLine& rub = RubLineOf(tool);
  s.ShowPanel(true);
  s.StopSound(rub.soundKey);
  s.towelsndstop();
  s.play().pickedTool = Ph10_TruckRepairing::kNoTool;
  Park(HeldOf(tool));
  engine::Sprite* icon = IconOf(tool);
  icon->setVisible(true);
  icon->setOpacity(ToolOpacity::kDone);
  if (tool == kEngineTowel) {
    stage.hands.tool->setPosition(Ph10_TruckRepairing::BarPoint(kTowelDoneHand, kBarInsets));
    stage.hands.tool->setVisible(true);
    Ph10_TruckRepairing::ReadyIcon(parts_.sprayIcon);
  } else {
    // After the brush no icon is readied; the cap on the engine is next.
    stage.hands.cap->setVisible(true);
    parts_.cap->setOpacity(ToolOpacity::kReady);
  }
}

// The target pictures and the table's lines are matched by index, so the two must be kept in the
// same order.
void RepairEngineView::SprayMove(int tool, Vec2 touch) {
  Ph10_TruckRepairing& s = scene();
  const SprayLine& line = SprayLineOf(tool);
  engine::Sprite* spray = HeldOf(tool);
  std::span<engine::Sprite* const> targets = tool == kScratchSpray
                                                 ? std::span<engine::Sprite* const>(parts_.cracks)
                                                 : std::span<engine::Sprite* const>(parts_.engineDirt);
  s.ShowPanel(false);
  spray->setPosition(touch + ScreenPoint(kSprayFromTouch));
  const Rect box = spray->getBoundingBox();
  bool sprayed = false;
  for (std::size_t i = 0; i < line.targets.size() && !sprayed; ++i) {
    // A sprayed target has left kReady, so passing over it again doesn't count twice.
    if (!box.intersectsRect(Scaled(line.targets[i].rect)) || !HasOpacity(targets[i], ToolOpacity::kReady)) continue;
    SprayTarget(tool, i);
    sprayed = true;  // the spray now stands on the engine: one target a touch
  }
  if (!sprayed) (tool == kScratchSpray ? parts_.scratchSprayMist : parts_.dirtSprayMist)->setOpacity(0);
  // Counted after the loop, so the move that sprays the last target also ends the step: at 2
  // cracks or 3 dirt spots.
  const int count = tool == kScratchSpray ? state_.crackCount : state_.dirtSprayCount;
  if (count == static_cast<int>(line.targets.size())) EndSpray(tool);
}

// Plants the spray beside the target and lets it work by itself. The finger loses it, touches are
// switched off for 2 s, and afterwards the spray must be picked up again for the next target.
void RepairEngineView::SprayTarget(int tool, std::size_t target) {
  Ph10_TruckRepairing& s = scene();
  const SprayLine& sprayLine = SprayLineOf(tool);
  const TargetLine& line = sprayLine.targets[target];
  const bool scratch = tool == kScratchSpray;
  engine::Sprite* spray = HeldOf(tool);
  engine::Sprite* mist = scratch ? parts_.scratchSprayMist : parts_.dirtSprayMist;
  engine::Sprite* sprite = scratch ? parts_.cracks[target] : parts_.engineDirt[target];

  s.ShowPanel(true);
  // An action of the scene and not of the spray, so picking the spray up, which stops its actions,
  // doesn't cut the sound.
  s.runAction(engine::Sequence::create(
      SoundAction::create(kSpraySound, kSpraySoundSeconds, 0), engine::DelayTime::create(kSpraySoundGap),
      SoundAction::create(kSpraySound, kSpraySoundSeconds, 0), engine::DelayTime::create(kSpraySoundGap),
      SoundAction::create(kSpraySound, kSpraySoundSeconds, 0)));
  sprite->setOpacity(ToolOpacity::kStage1);
  s.play().pickedTool = Ph10_TruckRepairing::kNoTool;
  if (sprayLine.marksSpray) spray->setOpacity(ToolOpacity::kStage1);
  s.setTouchEnabled(false);
  s.scheduleOnce(&Ph10_TruckRepairing::start_touch, kSprayedTouchBack);
  mist->setOpacity(255);
  spray->setPosition(ScreenPoint(line.sprayTo));
  // Each puff grows for 0.3 s, vanishes and shrinks unseen for 0.1 s, so that the next one starts
  // from nothing again.
  mist->runAction(engine::Repeat::create(
      engine::Sequence::create(engine::Show::create(),
                               engine::ScaleTo::create(kMistGrow, ScreenFactorX(), ScreenFactorY()),
                               engine::Hide::create(), engine::ScaleTo::create(kMistShrink, 0, 0)),
      kMistPuffs));
  // Faded out and then moved away, so the picture leaves no box on the engine.
  sprite->runAction(engine::Sequence::create(engine::DelayTime::create(kTargetFadeWait),
                                             engine::FadeOut::create(kTargetFade), engine::Place::create(kParked)));
  if (HintAnimation* hint = s.ring(line.ring)) {
    if (line.ringScaledAway) {
      hint->setScale(0);
    } else {
      hint->setLocalZOrder(kRingBehind);
    }
  }
  ++(scratch ? state_.crackCount : state_.dirtSprayCount);
  s.ToolBurst(line.burst, line.burstAt);
  s.PraiseAfter(line.burstAt);
  const float f = ScreenFactorMean();
  // The pulse invites the player to take the spray up again. It has no end of its own, so whoever
  // takes the spray must stop its actions.
  spray->runAction(engine::Sequence::create(
      engine::DelayTime::create(kSprayPulseWait),
      engine::Repeat::create(engine::Sequence::create(engine::ScaleTo::create(kSprayPulseHalf, kSprayPulseLow * f),
                                                      engine::ScaleTo::create(kSprayPulseHalf, f)),
                             engine::Repeat::kForever)));
}

// Called right after the last SprayTarget, so the visible changes wait until the mist and the fade
// are over.
void RepairEngineView::EndSpray(int tool) {
  Ph10_TruckRepairing& s = scene();
  engine::Sprite* hand = s.stage().hands.tool;
  engine::Sprite* spray = HeldOf(tool);
  engine::Sprite* icon = IconOf(tool);
  s.ShowPanel(true);
  hand->setPosition(Ph10_TruckRepairing::BarPoint(SprayLineOf(tool).doneHand, kBarInsets));
  ShowAfter(hand, kSprayStepEndAt);
  s.play().pickedTool = Ph10_TruckRepairing::kNoTool;
  RunAfter(spray, kSprayStepEndAt, engine::Place::create(kParked));
  // Set at once although the icon shows later: with kDone neither the ready test nor takeAgain
  // matches, so the spray can't be taken while it waits to leave.
  icon->setOpacity(ToolOpacity::kDone);
  ShowAfter(icon, kSprayStepEndAt);
  // Scratch spray, then dirt spray, then brush.
  Ph10_TruckRepairing::ReadyIcon(tool == kScratchSpray ? parts_.dirtSprayIcon : parts_.engineBrushIcon);
}

// Until the tank meets the filler this just follows the finger. From then on everything runs on
// timers, laid out to finish together at about 6 s.
void RepairEngineView::PourWater(Vec2 touch) {
  Ph10_TruckRepairing& s = scene();
  Parts& p = parts_;
  s.ShowPanel(false);
  p.waterTank->setPosition(touch + ScreenPoint(kTankFromTouch));
  if (!Meets(p.waterTank, Scaled(kFiller))) return;
  s.ShowPanel(true);
  PlayEffect(kPutSound);
  s.runAction(engine::Sequence::create(engine::DelayTime::create(kPourSoundAt),
                                       SoundAction::create(kPourSound, kPourSoundSeconds, 0)));
  p.waterGauge->runAction(engine::Sequence::create(engine::MoveTo::create(kGaugeInSeconds, ScreenPoint(kGaugeIn)),
                                                   engine::DelayTime::create(kGaugeStays),
                                                   engine::MoveBy::create(kGaugeOutSeconds, ScreenPoint(kGaugeOut))));
  p.waterIcon->setOpacity(ToolOpacity::kDone);
  ShowAfter(p.waterIcon, kPourSeconds);
  p.waterTank->setPosition(Ph10_TruckRepairing::BarPoint(kTankPours, kWaterFlowInsets));
  p.waterTank->runAction(engine::Sequence::create(engine::RotateTo::create(kTankTurnSeconds, 0),
                                                  engine::DelayTime::create(kTankStays),
                                                  engine::Place::create(kParked)));
  p.waterFlow->runAction(engine::Sequence::create(engine::DelayTime::create(kFlowWait),
                                                  engine::ScaleTo::create(kFlowGrow, ScreenFactorMean()),
                                                  engine::DelayTime::create(kFlowStays), engine::Hide::create()));
  RunAfter(p.waterLevel, kLevelWait, engine::ProgressFromTo::create(kLevelFill, 0, 100));
  s.play().pickedTool = Ph10_TruckRepairing::kNoTool;
  s.ToolBurst(kPourBurst, kPourSeconds);
  s.HideRing(kWaterRing);
  // No touch gets in while the water runs. The cap is marked as ready to go back below, but can't
  // be taken before touches return.
  s.setTouchEnabled(false);
  s.scheduleOnce(&Ph10_TruckRepairing::start_touch, kPourSeconds);
  p.cap->setOpacity(ToolOpacity::kStage3);
  engine::Sprite* capHand = s.stage().hands.cap;
  capHand->setPosition(Ph10_TruckRepairing::BarPoint(kCapHandAt, kNearBottom));
  ShowAfter(capHand, kPourSeconds);
  s.PraiseAfter(kPourSeconds);
  RunAfter(p.engineToolBar, kPourSeconds, engine::MoveBy::create(kBarAwaySeconds, ScreenPoint(kBarAway)));
}

// Serves both trips of the cap. Its opacity decides which place counts: at kReady the spot beside
// the tank, at kStage3 the filler, so putting it back can't happen before the water.
void RepairEngineView::CarryCap(Vec2 touch) {
  Ph10_TruckRepairing& s = scene();
  Parts& p = parts_;
  s.ShowPanel(false);
  p.cap->setLocalZOrder(kCarriedCapZ);
  p.cap->setPosition(touch + ScreenPoint(kCapFromTouch));
  if (Meets(p.cap, Scaled(kCapOffPlace)) && HasOpacity(p.cap, ToolOpacity::kReady)) {
    s.ShowPanel(true);
    PlayEffect(kPutSound);
    engine::Sprite* hand = s.stage().hands.tool;
    hand->setPosition(Ph10_TruckRepairing::BarPoint(kWaterHandAt, kBarInsets));
    hand->setVisible(true);
    // Neither of the two values that TakeTool accepts, so the cap lies still until PourWater moves
    // it on.
    p.cap->setOpacity(ToolOpacity::kStage2);
    s.play().pickedTool = Ph10_TruckRepairing::kNoTool;
    p.cap->setPosition(Ph10_TruckRepairing::BarPoint(kCapAside, kNearBottom));
    Ph10_TruckRepairing::ReadyIcon(p.waterIcon);
    s.HideRing(kWaterRing);
    s.ToolBurst(kCapOffBurst);
    s.PraiseAfter(0);
  } else if (Meets(p.cap,
                   BoxAt(Ph10_TruckRepairing::BarPoint(kCapBackPlace, kNearBottom), ScreenPoint(kCapPlaceSize))) &&
             HasOpacity(p.cap, ToolOpacity::kStage3)) {
    CapBack();
  }
}

void RepairEngineView::CapBack() {
  Ph10_TruckRepairing& s = scene();
  Parts& p = parts_;
  popupopen = false;
  s.ShowPanel(false);
  PlayEffect(kPutSound);
  p.cap->setOpacity(ToolOpacity::kStage4);
  s.play().pickedTool = Ph10_TruckRepairing::kNoTool;
  p.cap->setPosition(Ph10_TruckRepairing::BarPoint(kCapOn, kNearBottom));
  p.waterIcon->setOpacity(ToolOpacity::kDone);
  s.HideRing(kWaterRing);
  s.ToolBurst(kCapBackBurst);

  CloseAndOpen(s.stage().iris);
  RunAfter(p.engineLayer, kViewInAt, engine::MoveTo::create(kViewOutSeconds, ScreenPoint(kEngineLayerAbove)));
  s.scheduleOnce(&Ph10_TruckRepairing::show_setting_panel, kPanelBackAt);
  s.PraiseAfter(0);
  StopParticles(s.stage().truckSmoke);
  s.scheduleOnce(&Ph10_TruckRepairing::levelcmpt, kFinaleAt);
}

// The bulb view's drags share this field, so the numbers from kFirstWireDrag on must stay clear of
// its 1 to 4, 10, 20 and 30.
void RepairEngineView::MovedDrag(Vec2 touch) {
  const int drag = scene().play().wireDrag - kFirstWireDrag;
  if (drag < 0 || drag >= 2 * kWires) return;
  const int wire = drag / 2;
  // The goal is the end that wasn't taken: for drag 3, wire 1 taken by its second end, it is end
  // 0.
  const std::size_t otherEnd = drag % 2 == 0 ? 1 : 0;
  scene().ShowPanel(false);
  if (engine::ParticleSystem* tail = TailOf(wire)) tail->setPosition(touch);
  if (BoxAt(touch, ScreenPoint(kJoinBox)).intersectsRect(Scaled(kWireLines[wire].ends[otherEnd]))) JoinWire(wire);
}

// Swaps the two halves for the full wire and clears the drag, so that the touch's end finds
// nothing to tidy. The flag keeps the wire from being taken again and counts towards EndedClose.
void RepairEngineView::JoinWire(int wire) {
  Ph10_TruckRepairing& s = scene();
  const auto w = static_cast<std::size_t>(wire);
  const WireLine& line = kWireLines[w];
  engine::AudioPlayer::instance().stopAllEffects();  // the cable's loop with them
  s.ShowPanel(true);
  parts_.wires[w].left->setVisible(false);
  parts_.wires[w].right->setVisible(false);
  parts_.wires[w].full->setVisible(true);
  s.ToolBurst(line.burst);
  s.play().wireDrag = 0;
  state_.xrayJoined[w] = true;
  s.correctAppreciationVocal();
  StopParticles(TailOf(wire));
  for (int spark : line.sparks) StopParticles(parts_.xraySparks[static_cast<std::size_t>(spark)]);
}

// ---- touch ended ---------------------------------------------------------------------------------------

void RepairEngineView::EndedDrag(Vec2 /*touch*/) {
  // Reached with a wire still in hand when it was let go short of the other end. The halves stay
  // as they are, so the wire can be tried again.
  Ph10_TruckRepairing& s = scene();
  const int drag = s.play().wireDrag - kFirstWireDrag;
  if (drag < 0 || drag >= 2 * kWires) return;
  engine::AudioPlayer::instance().stopAllEffects();
  s.stage().hands.xrayWire->setVisible(false);
  s.ShowPanel(true);
  for (int w : {kRed, kBlue, kGreen}) StopParticles(TailOf(w));
}

// Handles tools let go before their step was done. Cleaning already achieved is kept in state_, so
// the player goes on from there with the next touch.
void RepairEngineView::EndedTool(Vec2 /*touch*/) {
  Ph10_TruckRepairing& s = scene();
  Ph10_TruckRepairing::Parts& stage = s.stage();
  Parts& p = parts_;
  auto& audio = engine::AudioPlayer::instance();
  const int tool = s.play().pickedTool;
  auto backToBar = [&](engine::Sprite* icon) {
    stage.hands.tool->setVisible(true);
    s.play().pickedTool = Ph10_TruckRepairing::kNoTool;
    icon->setVisible(true);
    Ph10_TruckRepairing::ReadyIcon(icon);
  };
  switch (tool) {
    case kScanner:
      // At kReady the injury isn't found, so the scanner goes back to the bar.
      if (!HasOpacity(p.xrayInjury, ToolOpacity::kReady)) return;
      s.ShowPanel(true);
      audio.stopAllEffects();
      s.StopSound(RepairSound::kScanner2);
      Park(p.scanner);
      backToBar(p.xrayIcon);
      return;
    case kEngineTowel:
    case kEngineBrush:
      audio.stopAllEffects();
      if (tool == kEngineBrush) {
        s.StopSound(RepairSound::kEngineBrush);
        s.towelsndstop();
      }
      s.ShowPanel(true);
      Park(HeldOf(tool));
      for (const RubSpotLine& line : RubSpotsOf(tool)) s.HideRing(line.ring);
      backToBar(IconOf(tool));
      return;
    case kScratchSpray:
    case kDirtSpray:
      ReleaseSpray(tool);
      return;
    case kWaterTank:
      s.ShowPanel(true);
      Park(p.waterTank);
      s.HideRing(kWaterRing);
      backToBar(p.waterIcon);
      return;
    case kCap:
      s.ShowPanel(true);
      // The cap returns to where this trip began: onto the tank if it was coming off, to the side
      // if it was going back.
      if (HasOpacity(p.cap, ToolOpacity::kReady)) {
        stage.hands.cap->setVisible(true);
        p.cap->setPosition(Ph10_TruckRepairing::BarPoint(kCapPiece.position, kNearBottom));
      } else if (HasOpacity(p.cap, ToolOpacity::kStage3)) {
        stage.hands.cap->setVisible(true);
        p.cap->setPosition(Ph10_TruckRepairing::BarPoint(kCapAside, kNearBottom));
      }
      s.play().pickedTool = Ph10_TruckRepairing::kNoTool;
      s.HideRing(kWaterRing);
      return;
    default:
      return;
  }
}

// Makes the icon ready again, so the spray is next taken from the bar and not where it stood. The
// count of sprayed targets stays.
void RepairEngineView::ReleaseSpray(int tool) {
  Ph10_TruckRepairing& s = scene();
  s.ShowPanel(true);
  engine::Sprite* icon = IconOf(tool);
  icon->setOpacity(ToolOpacity::kReady);
  Park(HeldOf(tool));
  for (const TargetLine& line : SprayLineOf(tool).targets) s.HideRing(line.ring);
  s.stage().hands.tool->setVisible(true);
  s.play().pickedTool = Ph10_TruckRepairing::kNoTool;
  icon->setVisible(true);
  Ph10_TruckRepairing::ReadyIcon(icon);
}

// Closes the x-ray panel at a touch's end once all three wires are joined. Moving the injury on to
// kStage3 makes this run once and also shuts TakeWireEnd.
void RepairEngineView::EndedClose(Vec2 /*touch*/) {
  Parts& p = parts_;
  const bool allJoined = state_.xrayJoined[0] && state_.xrayJoined[1] && state_.xrayJoined[2];
  if (!allJoined || !HasOpacity(p.xrayInjury, ToolOpacity::kStage2)) return;
  Ph10_TruckRepairing& s = scene();
  s.ShowPanel(true);
  s.stage().dimOverlay->setVisible(false);
  engine::Sprite* hand = s.stage().hands.tool;
  hand->setPosition(Ph10_TruckRepairing::BarPoint(kTowelHandAt, kBarInsets));
  ShowAfter(hand, kTowelHandAfter);
  p.xrayInjury->setOpacity(ToolOpacity::kStage3);
  p.xrayPanel->runAction(
      engine::EaseBackOut::create(engine::MoveTo::create(kXrayPanelSeconds, ScreenPoint(kXrayPanelOut))));
  s.ToolBurst(kPanelClosedBurst, kPanelClosedBurstAt);
  p.xrayIcon->setVisible(true);
  p.xrayIcon->setOpacity(ToolOpacity::kDone);
  Ph10_TruckRepairing::ReadyIcon(p.engineTowelIcon);
}

// ---- lookups -------------------------------------------------------------------------------------------

engine::Sprite* RepairEngineView::IconOf(int tool) const {
  // The cap has no icon and gets null, so callers that use the result unchecked must pass a tool
  // from the bar.
  switch (tool) {
    case kScanner:
      return parts_.xrayIcon;
    case kEngineTowel:
      return parts_.engineTowelIcon;
    case kScratchSpray:
      return parts_.sprayIcon;
    case kDirtSpray:
      return parts_.dirtSprayIcon;
    case kEngineBrush:
      return parts_.engineBrushIcon;
    case kWaterTank:
      return parts_.waterIcon;
    default:
      return nullptr;
  }
}

engine::Sprite* RepairEngineView::HeldOf(int tool) const {
  switch (tool) {
    case kScanner:
      return parts_.scanner;
    case kEngineTowel:
      return parts_.engineTowel;
    case kScratchSpray:
      return parts_.scratchSpray;
    case kDirtSpray:
      return parts_.dirtSpray;
    case kEngineBrush:
      return parts_.engineBrush;
    case kWaterTank:
      return parts_.waterTank;
    case kCap:
      return parts_.cap;
    default:
      return nullptr;
  }
}

// Returns a view of the live levels, not a copy, so what RubMove changes through it stays in
// state_.
std::span<RubSpot> RepairEngineView::SpotsOf(int tool) {
  if (tool == kEngineTowel) return state_.engineTowelLevel;
  if (tool == kEngineBrush) return state_.engineBrushLevel;
  return {};
}

// The green wire borrows the bulb view's tail, so stopping or moving it here acts on that view's
// node. Any number but blue and green gives the red tail.
engine::ParticleSystem* RepairEngineView::TailOf(int wire) const {
  switch (wire) {
    case kBlue:
      return parts_.blueTail;
    case kGreen:
      return scene().bulbView().greenTail();
    default:
      return parts_.redTail;
  }
}
