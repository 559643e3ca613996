/*
 * Plays the headlight repair as a chain of gated steps: join two wires, pull the old bulb, seat
 * and turn the new one, press the switch. Build makes the nodes once and Began turns a touch into
 * a step; MovedDrag carries it on until its goal is met, and EndedDrag undoes or tidies a drag let
 * go early. The drag in hand lives in the scene's wireDrag, which a finished step sets back to 0
 * so the rest of that touch does nothing. Progress lives in opacities, joined flags and counters,
 * and each step sets the value the next one tests.
 */
#include "jobs/fire_workshop/RepairBulbView.h"

#include <functional>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/scene/LayerColor.h"
#include "jobs/fire_workshop/Ph10_TruckRepairing.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

// The view waits above the stage and slides down over the truck.
constexpr int kLayerZ = 200;
constexpr engine::Size kLayerSize = {1024, 768};
// Opening moves the layer to {0, 0}, so the pieces' positions below are stage positions once the
// view is down, and touches can be compared with their boxes directly.
constexpr Vec2 kClosedAt = {0, 1024};
constexpr float kSlideSeconds = 0.5f;
constexpr Vec2 kParked = {100000, 100000};

constexpr int kViewZ = 3;
constexpr ScenePiece kPanel = {"ph10_Balbview_Panle.png", {384, 548}, kViewZ};
constexpr ScenePiece kBrokenBulb = {"ph10_Balbview_Broken_Bulb.png", {409, 644}, kViewZ};
// At y 1645 the new bulb is above the 1024 high stage even with the view open; Pull brings it
// down. Its z of 20 keeps it over the socket cover (10) while it is carried, until PlaceBulb
// lowers it to 5, between the panel and the cover.
constexpr ScenePiece kNewBulbPicture = {"ph10_Balbview_Bulb_Without_Light.png", {408, 1645}, 20};
constexpr ScenePiece kSocketCover = {"ph10_Balbview_Panle_Part.png", {625, 691}, 10};
constexpr ScenePiece kYellowWireFull = {"ph10_Balbview_Yellow_Wire_full.png", {470, 553}, kViewZ};
constexpr ScenePiece kGreenWireFull = {"ph10_Balbview_Green_Wire_full.png", {402, 446}, kViewZ};
constexpr ScenePiece kSwitch = {"ph10_Balbview_Switch_Off.png", {153, 583}, kViewZ};
constexpr ScenePiece kYellowWireDown = {"ph10_Balbview_Yellow_Wire_Downe.png", {557, 378}, kViewZ};
constexpr ScenePiece kYellowWireUp = {"ph10_Balbview_Yellow_Wire_Up.png", {399, 613}, kViewZ};
constexpr ScenePiece kGreenWireDown = {"ph10_Balbview_Green_Wire_Downe.png", {262, 430}, kViewZ};
constexpr ScenePiece kGreenWireUp = {"ph10_Balbview_Green_Wire_Up.png", {557, 546}, kViewZ};
constexpr ScenePiece kWireCovers[4] = {{"ph10_Balbview_Wire_Cober_Red_Part_1.png", {276, 736}, kViewZ},
                                       {"ph10_Balbview_Wire_Cober_Red_Part_1.png", {664, 390}, kViewZ},
                                       {"ph10_Balbview_Wire_Cober_Green_Part_1.png", {143, 350}, kViewZ},
                                       {"ph10_Balbview_Wire_Cober_Green_Part_2.png", {670, 554}, kViewZ}};
constexpr const char* kSparks = "mobile_short_circuit_paricale copy.plist";
// The first two sparks belong to the green wire and the last two to the yellow one; JoinWire stops
// them by these indexes.
constexpr Vec2 kSparkAt[4] = {{341, 490}, {473, 546}, {419, 567}, {477, 367}};
constexpr int kEffectsZ = 10000;
constexpr const char* kGreenTail = "Z_greenWireTail.plist";
constexpr const char* kYellowTail = "Z_yellowWireTail.plist";

// The view's areas, in the scene's space: the wires' ends, and the zone where the broken bulb is
// pulled and the new one turned.
constexpr engine::Rect kGreenEndA = {470, 544, 50, 50}, kGreenEndB = {351, 490, 70, 70};
constexpr engine::Rect kYellowEndA = {424, 539, 40, 40}, kYellowEndB = {473, 354, 70, 70};
// Pulling and turning happen at the same spot, x 565 to 615 and y 650 to 725, so Began tells them
// apart by the new bulb's opacity and not by place.
constexpr engine::Rect kPullZone = {565, 650, 50, 75}, kScrewZone = kPullZone;
// The box grows right and up from the touch, so a finger at {560, 645} already meets the pull
// zone, whose corner is {565, 650}.
constexpr Vec2 kTouchBox = {10, 10};

// Opening, from the headlight.
constexpr const char* kOpenVoice = "THE BULB IS BROKEN LET'S FIX IT .mp3";
constexpr float kWireHandAt = 0.5f, kDimAt = 0.3f;
constexpr int kHeadlightRing = 6;

// The steps.
constexpr const char* kCableSound = "cable joint.mp3";
constexpr Vec2 kGreenBurst = {559, 312}, kYellowBurst = {604, 363};
// Five pulls shift the bulb 20 left and 2.5 down; kBulbOut then takes it 30 further left before it
// drops 1000, which ends below the stage.
constexpr Vec2 kPullNudge = {-4, -0.5f};
constexpr float kNudgeSeconds = 0.2f;
constexpr float kBulbHandAt = 0.5f;
constexpr Vec2 kBulbOut = {-30, 0}, kBulbFalls = {0, -1000};
constexpr float kBulbFallSeconds = 1;
constexpr Vec2 kNewBulbWaits = {250, 344};
constexpr float kNewBulbComes = 0.5f, kPulseLow = 0.9f, kPulseHalf = 0.5f;
// A depth behind the stage is what hides this hand for good, because EndedDrag makes it visible
// again at later touch ends.
constexpr int kPullHandBehind = -500;
// One ring serves the socket, the switch and then the bonnet, so it has to be hidden or moved
// between steps. The engine view hides the same number when the bonnet opens.
constexpr int kBulbRing = 19;
constexpr Vec2 kSocketRingAt = {590, 704};
constexpr engine::Rect kSocket = {389, 636, 50, 50};
constexpr Vec2 kInSocket = {389, 636};
constexpr int kUnderCover = 5;
constexpr const char* kPutSound = "objects put.mp3";
// Three turns carry the new bulb from {389, 636} to {413, 640.8}, close to where the broken one
// stood at {409, 644}.
constexpr Vec2 kTurnNudge = {8, 1.6f};
constexpr Vec2 kFastenedBurst = {833, 550};
constexpr int kScrewHandBehind = -5200;
constexpr Vec2 kSwitchRingAt = {144, 592};
constexpr const char* kLightSound = "light On.mp3";
constexpr const char* kSwitchOn = "ph10_Balbview_Switch_On.png";
constexpr const char* kBulbLit = "ph10_Balbview_Bulb_With_Light.png";
constexpr Vec2 kLitBurst = {738, 520};
constexpr float kLitDimGoesAt = 1, kBarJumpsAt = 1, kBonnetRingAt = 1.2f;
constexpr Vec2 kBarAway = {0, 300};
constexpr Vec2 kBonnetRing = {106, 514};
constexpr float kViewAwayAt = 0.5f, kClosedBurstAt = 2;
constexpr Vec2 kClosedBurst = {251, 263};

// Tests the box and not the visibility, so a hidden sprite still answers; that is why the steps
// are closed by opacity and not by hiding.
bool Contains(const engine::Node* node, Vec2 p) { return node && node->getBoundingBox().containsPoint(p); }
engine::Rect TouchBox(Vec2 p) { return {p.x, p.y, kTouchBox.x, kTouchBox.y}; }
// The delay is an action of the node, so stopping that node's actions would also drop the waiting
// call. The callers here use the view's layer, whose actions are not stopped in this class.
void After(engine::Node* node, float seconds, std::function<void()> fn) {
  node->runAction(
      engine::Sequence::create(engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(fn))));
}
// Relies on the four ends being numbered 1 to 4 without a gap, and on 0 meaning that nothing is
// dragged.
bool IsWireEnd(int drag) { return drag >= RepairBulbView::kGreenA && drag <= RepairBulbView::kYellowB; }

}  // namespace

RepairBulbView::RepairBulbView(Ph10_TruckRepairing& scene) : RepairView(scene) {}

// Leaves the view in its first step: full wires hidden, particles stopped, and the new bulb at a
// fresh sprite's full opacity, which Began reads as not yet placed.
void RepairBulbView::Build() {
  Ph10_TruckRepairing& s = scene();
  engine::LayerColor* layer = engine::LayerColor::create({0, 0, 0, 0}, kLayerSize.width, kLayerSize.height);
  layer->setPosition(ScreenPoint(kClosedAt));
  s.addChild(layer, kLayerZ);
  parts_.layer = layer;
  AddPiece(layer, kPanel);
  parts_.brokenBulb = AddPiece(layer, kBrokenBulb);
  parts_.newBulb = AddPiece(layer, kNewBulbPicture);
  AddPiece(layer, kSocketCover);
  parts_.yellowWireFull = AddPiece(layer, kYellowWireFull);
  parts_.yellowWireFull->setVisible(false);
  parts_.greenWireFull = AddPiece(layer, kGreenWireFull);
  parts_.greenWireFull->setVisible(false);
  parts_.lightSwitch = AddPiece(layer, kSwitch);
  parts_.yellowWireDown = AddPiece(layer, kYellowWireDown);
  parts_.yellowWireUp = AddPiece(layer, kYellowWireUp);
  parts_.greenWireDown = AddPiece(layer, kGreenWireDown);
  parts_.greenWireUp = AddPiece(layer, kGreenWireUp);
  for (const ScenePiece& cover : kWireCovers) AddPiece(layer, cover);
  for (std::size_t i = 0; i < parts_.sparks.size(); ++i) {
    // The sparks hang on the scene and not on the sliding layer, so they don't travel with the
    // view; they stay stopped until OpenView restarts them.
    parts_.sparks[i] = AddParticles(&s, kSparks, ScreenPoint(kSparkAt[i]), kEffectsZ);
    StopParticles(parts_.sparks[i]);
  }
  parts_.greenTail = AddParticles(&s, kGreenTail, kParked, kEffectsZ);
  StopParticles(parts_.greenTail);
  parts_.yellowTail = AddParticles(&s, kYellowTail, kParked, kEffectsZ);
  StopParticles(parts_.yellowTail);
}

// ---- touch began ----------------------------------------------------------------------------------

bool RepairBulbView::Began(Vec2 touch) {
  // A touch starts at most one drag. The glass is read after OpenView has run, so the touch that
  // opens the view already counts as made in an open view. Pressing the switch is the one case
  // that returns true.
  Ph10_TruckRepairing& s = scene();
  auto& drag = s.play().wireDrag;
  OpenView(touch);
  const bool open = s.stage().brokenGlass->getOpacity() == ToolOpacity::kStage1;
  const std::uint8_t stage = parts_.newBulb->getOpacity();
  if (open && TakeWireEnd(touch)) {
    // a wire end in the hand
  } else if (kPullZone.containsPoint(touch) && stage == ToolOpacity::kReady && state_.greenJoined &&
             state_.yellowJoined) {
    // A wire that is joined can't be taken again, so once both are, touches fall through to this
    // branch. It needs the new bulb still out of the socket.
    SceneTapSound();
    drag = kPull;
    s.stage().hands.pull->setVisible(false);
  } else if (Contains(parts_.newBulb, touch) && stage == ToolOpacity::kReady) {
    s.stage().hands.bulb->setVisible(false);
    SceneTapSound();
    // The waiting bulb pulses without end, and it may still be sliding in. Stopping both and
    // restoring the resting scale keeps it from being dragged at a size between 0.9 and 1, or
    // pulled back by the slide.
    parts_.newBulb->stopAllActions();
    parts_.newBulb->setScale(ScreenFactorMean());
    s.Ring(kBulbRing, kSocketRingAt);
    drag = kNewBulb;
  } else if (kScrewZone.containsPoint(touch) && stage == ToolOpacity::kStage1) {
    SceneTapSound();
    drag = kTurn;
    s.stage().hands.screw->setVisible(false);
  } else if (Contains(parts_.lightSwitch, touch) && stage == ToolOpacity::kStage2) {
    LightOn();
    return true;
  }
  return false;
}

// Opens once: the air pump must be fitted and the glass untouched, and the glass's opacity is
// lowered here so that a second tap fails the test. Began ignores the result and looks at the
// glass.
bool RepairBulbView::OpenView(Vec2 touch) {
  Ph10_TruckRepairing& s = scene();
  engine::Sprite* glass = s.stage().brokenGlass;
  if (!Contains(glass, touch) || s.stage().pumpIcon->getOpacity() != ToolOpacity::kFitted ||
      glass->getOpacity() != ToolOpacity::kReady)
    return false;
  PlayEffect(kOpenVoice);
  SceneTapSound();
  engine::Sprite* hand = s.stage().hands.bulbWire;
  After(parts_.layer, kWireHandAt, [hand] { hand->setVisible(true); });
  popupopen = true;
  parts_.layer->runAction(engine::MoveTo::create(kSlideSeconds, {0, 0}));
  s.HideRing(kHeadlightRing);
  glass->setOpacity(ToolOpacity::kStage1);
  engine::Sprite* dim = s.stage().dimOverlay;
  After(parts_.layer, kDimAt, [dim] { dim->setVisible(true); });
  for (engine::ParticleSystem* spark : parts_.sparks) RestartParticles(spark);
  return true;
}

// Tries the ends in turn and skips those of a joined wire; 0 means that none was hit and the touch
// is free for the later steps.
bool RepairBulbView::TakeWireEnd(Vec2 touch) {
  int end = 0;
  if (kGreenEndA.containsPoint(touch) && !state_.greenJoined) end = kGreenA;
  else if (kGreenEndB.containsPoint(touch) && !state_.greenJoined) end = kGreenB;
  else if (kYellowEndA.containsPoint(touch) && !state_.yellowJoined) end = kYellowA;
  else if (kYellowEndB.containsPoint(touch) && !state_.yellowJoined) end = kYellowB;
  if (end == 0) return false;
  Ph10_TruckRepairing& s = scene();
  s.play().wireDrag = end;
  SceneTapSound();
  s.stage().hands.bulbWire->setVisible(false);
  engine::ParticleSystem* tail = end <= kGreenB ? parts_.greenTail : parts_.yellowTail;
  RestartParticles(tail);
  if (tail) tail->setPosition(touch);
  // The sound loops and its id is not kept, so joining or letting go has to stop it by stopping
  // all effects.
  engine::AudioPlayer::instance().playEffect(kCableSound, true);
  return true;
}

// Ends the repair and hands over to the engine view: bonnetReady is what its Began asks for. The
// bulb's kStage3 lets EndedClose put this view away, so it must be set before the touch ends.
void RepairBulbView::LightOn() {
  Ph10_TruckRepairing& s = scene();
  popupopen = false;
  PlayEffect(kLightSound);
  s.HideRing(kBulbRing);
  parts_.lightSwitch->setTexture(kSwitchOn);
  parts_.newBulb->setTexture(kBulbLit);
  s.ToolBurst(kLitBurst);
  parts_.newBulb->setOpacity(ToolOpacity::kStage3);
  engine::Sprite* dim = s.stage().dimOverlay;
  After(parts_.layer, kLitDimGoesAt, [dim] { dim->setVisible(false); });
  // The tool bar is moved by a jump after a second, not by a slide, to 300 above its place.
  s.stage().toolBarLayer->runAction(
      engine::Sequence::create(engine::DelayTime::create(kBarJumpsAt), engine::Place::create(ScreenPoint(kBarAway))));
  s.play().bonnetReady = true;
  s.Ring(kBulbRing, kBonnetRing, kBonnetRingAt);
  s.correctAppreciationVocal();
}

// ---- the drags ------------------------------------------------------------------------------------

void RepairBulbView::MovedDrag(Vec2 touch) {
  // The engine view keeps its wire drags in the same field, so values that aren't this view's own
  // are passed over.
  const int drag = scene().play().wireDrag;
  if (IsWireEnd(drag)) JoinWire(touch);
  else if (drag == kPull) Pull(touch);
  else if (drag == kNewBulb) PlaceBulb(touch);
  else if (drag == kTurn) Turn(touch);
}

// Runs on each move of a wire drag: the tail follows the finger until the small touch box meets
// the opposite end. A drag from either end works, as the goal is chosen from the end it began at.
void RepairBulbView::JoinWire(Vec2 touch) {
  Ph10_TruckRepairing& s = scene();
  const int drag = s.play().wireDrag;
  const bool green = drag <= kGreenB;
  engine::ParticleSystem* tail = green ? parts_.greenTail : parts_.yellowTail;
  s.ShowPanel(false);
  if (tail) tail->setPosition(touch);
  const engine::Rect& other = drag == kGreenA    ? kGreenEndB
                              : drag == kGreenB  ? kGreenEndA
                              : drag == kYellowA ? kYellowEndB
                                                 : kYellowEndA;
  if (!TouchBox(touch).intersectsRect(other)) return;
  engine::AudioPlayer::instance().stopAllEffects();  // the cable sound with them
  s.ShowPanel(true);
  StopParticles(tail);
  (green ? parts_.greenWireDown : parts_.yellowWireDown)->setVisible(false);
  (green ? parts_.greenWireUp : parts_.yellowWireUp)->setVisible(false);
  (green ? parts_.greenWireFull : parts_.yellowWireFull)->setVisible(true);
  s.ToolBurst(green ? kGreenBurst : kYellowBurst);
  // With the drag cleared, EndedDrag skips its wire branch, and further moves of this finger don't
  // join the wire again.
  s.play().wireDrag = 0;
  (green ? state_.greenJoined : state_.yellowJoined) = true;
  s.correctAppreciationVocal();
  StopParticles(parts_.sparks[green ? 0 : 2]);
  StopParticles(parts_.sparks[green ? 1 : 3]);
}

// One touch gives one pull, since the drag is cleared as soon as a move lands in the zone; the
// next pull needs a new touch.
void RepairBulbView::Pull(Vec2 touch) {
  Ph10_TruckRepairing& s = scene();
  s.ShowPanel(false);
  if (!TouchBox(touch).intersectsRect(kScrewZone)) return;
  s.ShowPanel(true);
  parts_.brokenBulb->runAction(engine::MoveBy::create(kNudgeSeconds, ScreenPoint(kPullNudge)));
  s.play().wireDrag = 0;
  // The old count is compared: pulls one to four read 0 to 3 and stop here, the fifth reads 4 and
  // goes on. A later pull reads 5 or more and stops, so the bulb falls once.
  if (state_.bulbPulls++ != kPulls - 1) return;

  // The broken bulb falls out and the new one comes.
  engine::Sprite* hand = s.stage().hands.bulb;
  After(parts_.layer, kBulbHandAt, [hand] { hand->setVisible(true); });
  parts_.brokenBulb->runAction(
      engine::Sequence::create(engine::MoveBy::create(kNudgeSeconds, ScreenPoint(kBulbOut)),
                               engine::MoveBy::create(kBulbFallSeconds, ScreenPoint(kBulbFalls))));
  // The pulse waits for the slide to finish, and is skipped if Began stops the slide because the
  // bulb was caught on its way.
  parts_.newBulb->runAction(engine::Sequence::create(engine::MoveTo::create(kNewBulbComes, ScreenPoint(kNewBulbWaits)),
                                                     engine::CallFunc::create([this] { PulseNewBulb(); })));
  s.stage().hands.pull->setLocalZOrder(kPullHandBehind);
  s.correctAppreciationVocal();
}

void RepairBulbView::PulseNewBulb() {
  const float m = ScreenFactorMean();
  parts_.newBulb->runAction(
      engine::Repeat::create(engine::Sequence::create(engine::ScaleTo::create(kPulseHalf, kPulseLow * m),
                                                      engine::ScaleTo::create(kPulseHalf, m)),
                             engine::Repeat::kForever));
}

// Unlike the wires, the bulb's own box is tested and not the finger's, so it snaps in as soon as
// its edge reaches the socket.
void RepairBulbView::PlaceBulb(Vec2 touch) {
  Ph10_TruckRepairing& s = scene();
  s.ShowPanel(false);
  parts_.newBulb->setPosition(touch);
  if (!parts_.newBulb->getBoundingBox().intersectsRect(kSocket)) return;
  s.ShowPanel(true);
  parts_.newBulb->setLocalZOrder(kUnderCover);
  PlayEffect(kPutSound);
  parts_.newBulb->setOpacity(ToolOpacity::kStage1);
  s.play().wireDrag = 0;
  parts_.newBulb->setPosition(ScreenPoint(kInSocket));
  s.stage().hands.screw->setVisible(true);
  s.HideRing(kBulbRing);
  s.correctAppreciationVocal();
}

void RepairBulbView::Turn(Vec2 touch) {
  Ph10_TruckRepairing& s = scene();
  s.ShowPanel(false);
  if (!TouchBox(touch).intersectsRect(kPullZone)) return;
  s.ShowPanel(true);
  parts_.newBulb->runAction(engine::MoveBy::create(kNudgeSeconds, ScreenPoint(kTurnNudge)));
  s.play().wireDrag = 0;
  s.stage().hands.screw->setVisible(true);
  // Counted before the test, so the third turn gives 3 and goes on. The first two leave the hand
  // showing for the next turn.
  if (++state_.bulbScrews != kTurns) return;
  parts_.newBulb->setOpacity(ToolOpacity::kStage2);
  s.ToolBurst(kFastenedBurst);
  s.stage().hands.screw->setLocalZOrder(kScrewHandBehind);
  s.Ring(kBulbRing, kSwitchRingAt);
  s.correctAppreciationVocal();
}

// ---- touch ended ----------------------------------------------------------------------------------

void RepairBulbView::EndedDrag(Vec2) {
  // A step that reached its goal has already cleared wireDrag, so these branches handle drags let
  // go too soon.
  Ph10_TruckRepairing& s = scene();
  const int drag = s.play().wireDrag;
  if (IsWireEnd(drag)) {
    engine::AudioPlayer::instance().stopAllEffects();
    s.ShowPanel(true);
    s.stage().hands.bulbWire->setVisible(false);
    StopParticles(parts_.greenTail);
    StopParticles(parts_.yellowTail);
  } else if (drag == kPull) {
    s.ShowPanel(true);
  } else if (drag == kNewBulb) {
    s.ShowPanel(true);
    s.stage().hands.bulb->setVisible(true);
    s.HideRing(kBulbRing);
    // The bulb goes back to its waiting place, and the pulse that Began stopped has to be started
    // anew.
    parts_.newBulb->setPosition(ScreenPoint(kNewBulbWaits));
    PulseNewBulb();
  } else if (drag == kTurn) {
    s.ShowPanel(true);
    s.stage().hands.screw->setVisible(true);
  }
  // Tested at each touch end, whatever was dragged, so the hand appears right after the second
  // wire and comes back after each unfinished pull.
  if (state_.greenJoined && state_.yellowJoined) {
    s.stage().hands.pull->setOpacity(ToolOpacity::kStage1);
    s.stage().hands.pull->setVisible(true);
    s.ShowPanel(true);
  }
}

// Runs once, for the touch that lit the bulb: kStage3 lets it in and kStage4 shuts it out
// afterwards.
void RepairBulbView::EndedClose(Vec2) {
  if (parts_.newBulb->getOpacity() != ToolOpacity::kStage3) return;
  Ph10_TruckRepairing& s = scene();
  s.ShowPanel(true);
  parts_.brokenBulb->setOpacity(0);
  parts_.brokenBulb->setPosition(kParked);
  parts_.newBulb->setOpacity(ToolOpacity::kStage4);
  engine::Node* layer = parts_.layer;
  After(layer, kViewAwayAt,
        [layer] { layer->runAction(engine::MoveTo::create(kSlideSeconds, ScreenPoint(kClosedAt))); });
  s.stage().brokenGlass->setVisible(false);
  // Zero is neither the untouched nor the opened value, so both OpenView and the open test in
  // Began refuse from now on.
  s.stage().brokenGlass->setOpacity(0);
  s.ToolBurst(kClosedBurst, kClosedBurstAt);
}
