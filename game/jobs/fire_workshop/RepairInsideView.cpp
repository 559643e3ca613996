/*
 * Runs the inside-injury step around one shared value, scene().play().pickedObject: Began puts a
 * part's kind or kTorch there, the moves act on it, and it returns to 0 at the hole or on release.
 * Build makes the nodes and has the requests drawn, Open lets touches in, and DragPart counts the
 * requested parts in. At the third, CheckAllPlaced locks the parts and readies the welding
 * machine, whose torch lets Weld close the hole and time the way out. Opacities and insideViewOpen
 * decide what can be picked up, so the order of the steps depends on them.
 */
#include "jobs/fire_workshop/RepairInsideView.h"

#include <algorithm>
#include <functional>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/graphics/Texture.h"
#include "jobs/fire_workshop/Ph10_TruckRepairing.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

// The view waits above the stage and slides down over the truck.
constexpr int kLayerZ = 125;
// Offsets of the whole layer: Open brings it to {0, 0}, and Weld sends it up to kAwayAt, not back
// to where it started.
constexpr Vec2 kClosedAt = {0, 1786}, kAwayAt = {0, 1024};
constexpr float kSlideSeconds = 0.5f;

constexpr ScenePiece kPanel = {"ph10_inside_injueryview_of_Panle.png", {383, 549}, 98};
constexpr ScenePiece kHintPanel = {"ph10_inside_injueryview_hint_panal_Hint_Panel.png", {384, 779}, 100};
constexpr const char* kSlotImage = "ph10_inside_injueryview_hint_panal_1.png";
constexpr const char* kRequestImage = "ph10_inside_injueryview_hint_panal_%d.png";
constexpr Vec2 kSlotAt[RepairInsideView::kSlots] = {{189, 781}, {387, 781}, {609, 781}};
constexpr const char* kPlusImage = "ph10_inside_injueryview_hint_panal_Pluse_Symble.png";
constexpr Vec2 kPlusAt[2] = {{274, 781}, {494, 779}};
constexpr int kPanelItemsZ = 100;
// The hint panel's slots are filled at these times after the scene's start.
constexpr float kRequestsAt[RepairInsideView::kSlots] = {0.1f, 0.5f, 1.0f};

// The metal parts, metalPart1 to metalPart5, with their shadows and kinds (the number the
// requests use: metalPart1 is kind 5, never requested).
struct PartLine {
  const char* image;
  Vec2 at;
  const char* shadow;
  Vec2 shadowAt;
  int kind;
};
// The row number indexes metalParts, shadows and placed, while pickedObject and requestedKinds
// hold the kind. Touching row 1 stores kind 3, and PartOfKind(3) leads back to row 1. Each kind
// from 1 to 5 must stay in the table exactly once.
constexpr PartLine kPartLines[RepairInsideView::kParts] = {
    {"ph10_inside_injueryview_Matel_Objact_1.png",
     {90, 375},
     "ph10_inside_injueryview_Matel_Objact_1_Sedow.png",
     {95, 377},
     5},
    {"ph10_inside_injueryview_Matel_Objact_2.png",
     {206, 376},
     "ph10_inside_injueryview_Matel_Objact_2_Sedow.png",
     {207, 377},
     3},
    {"ph10_inside_injueryview_Matel_Objact_3.png",
     {326, 362},
     "ph10_inside_injueryview_Matel_Objact_3_Sedow.png",
     {329, 362},
     1},
    {"ph10_inside_injueryview_Matel_Objact_4.png",
     {425, 378},
     "ph10_inside_injueryview_Matel_Objact_4_Sedow.png",
     {425, 377},
     2},
    {"ph10_inside_injueryview_Matel_Objact_5.png",
     {526, 371},
     "ph10_inside_injueryview_Matel_Objact_5_Sedow.png",
     {532, 372},
     4},
};
constexpr int kPartZ = 100, kShadowZ = 99, kDraggedZ = 500;
constexpr int kNeverRequested = 5;
constexpr Vec2 kPartAboveTouch = {0, 100};
constexpr float kHopSeconds = 0.5f, kHopHeight = 20;
constexpr int kHops = 3;

// The hole (kind 4 has its own), where a requested part shrinks to and where its burst plays.
constexpr engine::Rect kHole = {238, 569, 25, 5};
// A corner and a size: this one covers x 239 to 264 and y 570 to 575.
constexpr engine::Rect kHoleOfKind4 = {239, 570, 25, 5};
constexpr Vec2 kIntoHole = {238, 569}, kIntoHoleOfKind4 = {239, 570};
constexpr Vec2 kAwayFromHole = {416, 418};  // kinds 1 and 2
constexpr float kShrinkSeconds = 0.5f;
constexpr int kHoleRing = 4;
constexpr Vec2 kHoleRingAt = {223, 569};
constexpr const char* kPutSound = "objects put.mp3";
constexpr const char* kOpenVoice = "let's fix all the parts correctly .mp3";
constexpr int kRequested = 3;

// The welding machine and its torch.
constexpr ScenePiece kMachine = {"ph10_inside_injueryview_Welding_Machine.png", {651, 390}, 100};
constexpr ScenePiece kInjuryBar = {"ph10_inside_injueryview_of_Inside_Injury.png", {235, 566}, 99};
constexpr const char* kTorchImage = "ph10_inside_injueryview_Welding_Machine_Movble.png";
// The torch is a child of the scene, not of the view's layer, so this is weighed against kLayerZ
// (125) and keeps the torch above the view.
constexpr int kTorchZ = 200;
constexpr const char* kFire = "ph10_welderFire.plist";
constexpr Vec2 kFireAt = {-23, 145};
constexpr float kFireRotation = -30;
constexpr int kFireZ = 10;
constexpr Vec2 kParked = {100000, 100000};
constexpr Vec2 kTorchAboveTouch = {-20, 100};
constexpr engine::Rect kWeldSpot = {238, 569, 5, 5};
constexpr const char* kWeldSound = "welding pump.mp3";
constexpr Vec2 kWeldFrom = {260, 449}, kWeldTo = {371, 528};
// Counted from the moment the torch meets the hole: the weld takes 1 s, and the slide away starts
// at 2 s and lasts kSlideSeconds (0.5 s), so the hand at 2.5 s appears just as the view is gone.
// Change one and the others must follow.
constexpr float kWeldSeconds = 1, kViewAwayAt = 2, kBrushHandAt = 2.5f;
constexpr Vec2 kBrushHand = {350, 782};
constexpr float kBarInsets = 3;

// The box is in the parent's coordinates, so a touch matches the layer's children only with the
// layer at {0, 0}, where Open moves it. A null node contains nothing.
bool Contains(const engine::Node* node, Vec2 p) { return node && node->getBoundingBox().containsPoint(p); }
// The delay is an action of the node itself, so stopAllActions on that node also drops the pending
// call.
void After(engine::Node* node, float seconds, std::function<void()> fn) {
  node->runAction(
      engine::Sequence::create(engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(fn))));
}
// Callers cast the result straight to an index, so they may pass only kinds that are in the table.
int PartOfKind(int kind) {
  for (int i = 0; i < RepairInsideView::kParts; ++i)
    if (kPartLines[i].kind == kind) return i;
  return -1;
}

}  // namespace

RepairInsideView::RepairInsideView(Ph10_TruckRepairing& scene) : RepairView(scene) {}

// Has to run first, since the other methods use these nodes without a null check. Everything but
// the torch and its fire is a child of the layer and slides with it.
void RepairInsideView::Build() {
  Ph10_TruckRepairing& s = scene();
  engine::Layer* layer = engine::Layer::create();
  layer->setPosition(ScreenPoint(kClosedAt));
  s.addChild(layer, kLayerZ);
  parts_.layer = layer;
  AddPiece(layer, kPanel);
  AddPiece(layer, kHintPanel);
  parts_.slots[0] = createSpriteOrEmpty(layer, kSlotImage, ScreenPoint(kSlotAt[0]), kPanelItemsZ);
  createSpriteOrEmpty(layer, kPlusImage, ScreenPoint(kPlusAt[0]), kPanelItemsZ);
  createSpriteOrEmpty(layer, kPlusImage, ScreenPoint(kPlusAt[1]), kPanelItemsZ);
  parts_.slots[1] = createSpriteOrEmpty(layer, kSlotImage, ScreenPoint(kSlotAt[1]), kPanelItemsZ);
  parts_.slots[2] = createSpriteOrEmpty(layer, kSlotImage, ScreenPoint(kSlotAt[2]), kPanelItemsZ);
  for (std::size_t i = 0; i < kParts; ++i) {
    const PartLine& line = kPartLines[i];
    parts_.metalParts[i] = createSpriteOrEmpty(layer, line.image, ScreenPoint(line.at), kPartZ);
    parts_.shadows[i] = createSpriteOrEmpty(layer, line.shadow, ScreenPoint(line.shadowAt), kShadowZ);
  }
  parts_.weldingMachine = AddPiece(layer, kMachine);
  // Began takes the torch only at kReady, so the machine is mere scenery until CheckAllPlaced
  // readies it.
  parts_.weldingMachine->setOpacity(ToolOpacity::kNotYet);
  parts_.injuryBar = engine::ProgressTimer::create(SpriteOrEmpty(kInjuryBar.image));
  parts_.injuryBar->setType(engine::ProgressTimer::Type::Bar);
  // With the midpoint at the right edge and only the width changing, a falling percentage eats the
  // injury away from the left: at 50 the right half remains. The torch travels the same way in
  // Weld, from x 260 to 371.
  parts_.injuryBar->setMidpoint({1, 1});
  parts_.injuryBar->setBarChangeRate({1, 0});
  parts_.injuryBar->setPercentage(100);
  parts_.injuryBar->setPosition(ScreenPoint(kInjuryBar.position));
  parts_.injuryBar->setScale(ScreenFactorX(), ScreenFactorY());
  layer->addChild(parts_.injuryBar, kInjuryBar.z);

  // Parked far off the screen instead of hidden, so taking the torch only needs a new position.
  parts_.welder = createSpriteOrEmpty(&s, kTorchImage, kParked, kTorchZ);
  parts_.welderFire = AddParticles(parts_.welder, kFire, kFireAt, kFireZ);
  if (parts_.welderFire) parts_.welderFire->setRotation(kFireRotation);

  // The requests are drawn as the scene starts, before the view is first seen.
  layer->runAction(engine::Sequence::create(
      engine::DelayTime::create(kRequestsAt[0]), engine::CallFunc::create([this] { hintimg_disp(); }),
      engine::DelayTime::create(kRequestsAt[1] - kRequestsAt[0]), engine::CallFunc::create([this] { hintimg_disp(); }),
      engine::DelayTime::create(kRequestsAt[2] - kRequestsAt[1]),
      engine::CallFunc::create([this] { hintimg_disp(); })));
}

// ---- the requests --------------------------------------------------------------------------------

int RepairInsideView::getRandom() {
  // The low two bits give 0 to 3, so the kind is 1 to 4.
  state_.lastPick = static_cast<int>(engine::random32() & 3) + 1;
  // With all four kinds in pickList the redraw loop below could never end.
  if (state_.pickCount == 4) return 1;
  // Looks only at the first pickCount entries; the rest are still 0. With 3 and 1 already picked,
  // the loop draws again until a 2 or a 4 comes.
  const auto drawn = [this] {
    const auto end = state_.pickList.begin() + state_.pickCount;
    return std::find(state_.pickList.begin(), end, state_.lastPick) != end;
  };
  while (drawn()) state_.lastPick = static_cast<int>(engine::random32() & 3) + 1;
  state_.pickList[static_cast<std::size_t>(state_.pickCount++)] = state_.lastPick;
  return state_.lastPick;
}

// The kind is drawn before the slot is checked, so a call past the third slot uses up a kind but
// shows nothing.
void RepairInsideView::hintimg_disp() {
  const int kind = getRandom();
  const int slot = state_.slotCounter++;
  if (slot < 0 || slot >= kSlots) return;
  parts_.slots[static_cast<std::size_t>(slot)]->setTexture(getFormatedString(kRequestImage, kind));
  state_.requestedKinds[static_cast<std::size_t>(slot)] = kind;
}

// Slots not yet filled hold 0, which is no part's kind, so they match nothing.
bool RepairInsideView::isRequested(int kind) const {
  return std::find(state_.requestedKinds.begin(), state_.requestedKinds.end(), kind) != state_.requestedKinds.end();
}

// A jump with no displacement sets the part down where it was, after three hops of 20. The draw
// covers all five parts, requested or not.
void RepairInsideView::scalling_effect() {
  engine::Sprite* part = parts_.metalParts[engine::random32() % kParts];
  part->runAction(engine::JumpBy::create(kHopSeconds, {0, 0}, kHopHeight, kHops));
}

// ---- opening ----------------------------------------------------------------------------------------

void RepairInsideView::Open() {
  popupopen = true;
  parts_.layer->runAction(engine::MoveTo::create(kSlideSeconds, {0, 0}));
  scene().stage().dimOverlay->setVisible(true);
  // Opens the gate at the top of Began; Weld shuts it again.
  state_.insideViewOpen = true;
  PlayEffect(kPutSound);
  PlayEffect(kOpenVoice);
}

// ---- touches ----------------------------------------------------------------------------------------

bool RepairInsideView::Began(Vec2 touch) {
  // Both this exit and those below return false, so the scene's handler goes on to the next view
  // even after a part was taken.
  if (!state_.insideViewOpen) return false;
  Ph10_TruckRepairing& s = scene();
  for (std::size_t i = 0; i < kParts; ++i) {
    engine::Sprite* part = parts_.metalParts[i];
    // A placed part keeps its node, shrunk to nothing, so the flag is what rules it out. The
    // opacity test shuts out the leftover parts once CheckAllPlaced has set them to kDone.
    if (state_.placed[i] || !Contains(part, touch) || part->getOpacity() != ToolOpacity::kReady) continue;
    SceneTapSound();
    s.play().pickedObject = kPartLines[i].kind;
    parts_.shadows[i]->setVisible(false);
    // The ring marks the hole only for a requested part; a wrong one can be dragged too, but
    // without it.
    if (kPartLines[i].kind != kNeverRequested && isRequested(kPartLines[i].kind)) s.Ring(kHoleRing, kHoleRingAt);
    return false;
  }
  if (Contains(parts_.weldingMachine, touch) && parts_.weldingMachine->getOpacity() == ToolOpacity::kReady) {
    s.stage().hands.weld->setVisible(false);
    SceneTapSound();
    // Ends the ready pulse; EndedObject readies the machine again if the torch is let go too
    // early.
    parts_.weldingMachine->stopAllActions();
    s.play().pickedObject = kTorch;
    parts_.welder->setPosition(touch);
    parts_.weldingMachine->setVisible(false);
    s.Ring(kHoleRing, kHoleRingAt);
    RestartParticles(parts_.welderFire);
    // The sound loops, so its id is kept for EndedObject to stop it.
    s.play().weldSoundId = engine::AudioPlayer::instance().playEffect(kWeldSound, true);
  }
  return false;
}

// Kinds 1 to 5 and the torch's 50 share pickedObject, and the range test tells them apart. The
// placed count is checked after the drag, so the third part is noticed in the same move that puts
// it in.
void RepairInsideView::MovedDrag(Vec2 touch) {
  const int picked = scene().play().pickedObject;
  if (picked >= 1 && picked <= kParts) DragPart(touch);
  if (picked == kTorch) Weld(touch);
  CheckAllPlaced();
}

void RepairInsideView::DragPart(Vec2 touch) {
  Ph10_TruckRepairing& s = scene();
  const int kind = s.play().pickedObject;
  const auto index = static_cast<std::size_t>(PartOfKind(kind));
  engine::Sprite* part = parts_.metalParts[index];
  s.ShowPanel(false);
  part->setLocalZOrder(kDraggedZ);
  // The part rides 100 above the touch: in design units, a touch at (250, 470) holds it at (250,
  // 570), over the hole while the finger is still below.
  part->setPosition(touch + ScreenPoint(kPartAboveTouch));
  if (!part->getBoundingBox().intersectsRect(kind == 4 ? kHoleOfKind4 : kHole)) return;

  s.ShowPanel(true);
  PlayEffect(kPutSound);
  // The first overlap decides, without waiting for the release. Clearing this makes the rest of
  // the drag and its release do nothing.
  s.play().pickedObject = 0;
  s.HideRing(kHoleRing);
  // If 1, 2 and 4 are requested, parts of kind 3 and 5 end here.
  if (kind == kNeverRequested || !isRequested(kind)) {
    PartBack(kind);
    return;
  }
  const Vec2 into = kind == 4 ? kIntoHoleOfKind4 : kIntoHole;
  // Kinds 1 and 2 shrink towards (416, 418), kind 3 towards (238, 569) and kind 4 towards (239,
  // 570); the burst plays at the hole in each case.
  const Vec2 to = kind <= 2 ? kAwayFromHole : into;
  part->runAction(engine::Spawn::create(engine::MoveTo::create(kShrinkSeconds, ScreenPoint(to)),
                                        engine::ScaleTo::create(kShrinkSeconds, 0)));
  state_.placed[index] = true;
  s.ToolBurst(into);
  ++state_.placedCount;
  s.correctAppreciationVocal();
}

// Serves both a wrong part at the hole and a part let go on the way, undoing the move and the
// hidden shadow.
void RepairInsideView::PartBack(int kind) {
  const auto index = static_cast<std::size_t>(PartOfKind(kind));
  parts_.metalParts[index]->setPosition(ScreenPoint(kPartLines[index].at));
  parts_.shadows[index]->setVisible(true);
}

void RepairInsideView::CheckAllPlaced() {
  // Passes once: placedCount becomes kAllPlaced (50) below and no longer equals 3, though each
  // later drag move asks again.
  if (state_.placedCount != kRequested) return;
  Ph10_TruckRepairing& s = scene();
  s.ShowPanel(false);
  s.ShowPanel(true);
  s.unschedule(&Ph10_TruckRepairing::scalling_effect);
  // Locks the two leftover parts as well, since Began takes a part only at kReady.
  for (engine::Sprite* part : parts_.metalParts) part->setOpacity(ToolOpacity::kDone);
  s.stage().hands.weld->setVisible(true);
  state_.placedCount = kAllPlaced;
  s.stage().insideToolIcon->setOpacity(ToolOpacity::kDone);
  Ph10_TruckRepairing::ReadyIcon(parts_.weldingMachine);
}

void RepairInsideView::Weld(Vec2 touch) {
  Ph10_TruckRepairing& s = scene();
  s.ShowPanel(false);
  parts_.welder->setLocalZOrder(kDraggedZ);
  parts_.welder->setPosition(touch + ScreenPoint(kTorchAboveTouch));
  // Until the torch's box meets the spot, each move ends here and a release goes through
  // EndedObject.
  if (!parts_.welder->getBoundingBox().intersectsRect(kWeldSpot)) return;

  // The hole closes; the view slides away and the brush is next.
  popupopen = false;
  s.ShowPanel(true);
  s.HideRing(kHoleRing);
  parts_.welder->setPosition(ScreenPoint(kWeldFrom));
  parts_.welder->runAction(
      engine::Sequence::create(engine::MoveTo::create(kWeldSeconds, ScreenPoint(kWeldTo)), engine::Hide::create()));
  // Began hid the machine when the torch was taken; it returns at the moment the torch hides.
  After(parts_.weldingMachine, kWeldSeconds, [this] { parts_.weldingMachine->setVisible(true); });
  parts_.injuryBar->runAction(engine::ProgressFromTo::create(kWeldSeconds, 100, 0));
  // Without this the release would reach EndedObject's torch branch, which parks the torch in the
  // middle of the weld and readies the machine again.
  s.play().pickedObject = 0;
  parts_.weldingMachine->setOpacity(ToolOpacity::kDone);
  s.ToolBurst(kWeldFrom, kWeldSeconds);
  After(parts_.layer, kViewAwayAt, [this] {
    parts_.layer->runAction(engine::MoveTo::create(kSlideSeconds, ScreenPoint(kAwayAt)));
    scene().stage().dimOverlay->setVisible(false);
  });
  Ph10_TruckRepairing::ReadyIcon(s.stage().brushIcon);
  s.stage().insideInjury->setVisible(false);
  // Takes effect at once, so the view ignores touches during the two seconds it still stands
  // there.
  state_.insideViewOpen = false;
  engine::Sprite* hand = s.stage().hands.tool;
  hand->setPosition(Ph10_TruckRepairing::BarPoint(kBrushHand, kBarInsets));
  After(parts_.layer, kBrushHandAt, [hand] { hand->setVisible(true); });
  s.scheduleOnce(&Ph10_TruckRepairing::towelsndstop, kWeldSeconds);
  s.PraiseAfter(kWeldSeconds);
}

void RepairInsideView::EndedObject(Vec2) {
  Ph10_TruckRepairing& s = scene();
  const int picked = s.play().pickedObject;
  if (picked >= 1 && picked <= kParts) {
    s.ShowPanel(true);
    PartBack(picked);
    s.play().pickedObject = 0;
    s.HideRing(kHoleRing);
  } else if (picked == kTorch) {
    s.ShowPanel(true);
    s.stage().hands.weld->setVisible(true);
    s.play().pickedObject = 0;
    engine::AudioPlayer::instance().stopEffect(s.play().weldSoundId);
    s.HideRing(kHoleRing);
    parts_.welder->setPosition(kParked);
    parts_.weldingMachine->setVisible(true);
    StopParticles(parts_.welderFire);
    Ph10_TruckRepairing::ReadyIcon(parts_.weldingMachine);
  }
}
