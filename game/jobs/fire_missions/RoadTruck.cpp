/*
 * Drives the truck with actions that are started once and then run by themselves; no state is kept
 * here about which phase is under way. The drive goes to the container while tips, dips and shakes
 * go to the body, so the two add up instead of overwriting each other, and the tyres turn one by
 * one in a layer that does not sway. Build has to come first, because the other calls use the
 * nodes it makes without a null check.
 */
#include "jobs/fire_missions/RoadTruck.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/LayerColor.h"
#include "jobs/fire_missions/MissionKit.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

constexpr const char* kTruckImage = "Ph5_Truck.png";
constexpr const char* kShadowImage = "Ph5_Truck_Shadow.png";
constexpr const char* kTyreImage = "Ph5_Tyre_1.png";
// A fraction of the layer's size, so the same anchor gives another pivot when the layout asks for
// another layer size.
constexpr Vec2 kBodyAnchor = {0.3f, 0.4f};

// The stop: a tip over 0.3 s and back over 0.5 s, with a dip of 10 meanwhile.
constexpr float kSwayDown = 0.3f, kSwayUp = 0.5f, kSwayDip = 10;
// The idle breath.
constexpr float kBreathHalf = 0.2f, kBreathDepth = 0.7f;
// The start: five shakes across, 0.1 s each, the last to the left.
constexpr float kShake = 5, kShakeSeconds = 0.1f;
constexpr float kTiltHalf = 0.3f;

// Both sides must be above zero to get the sized layer. Its colour has alpha 0, so it shows
// nothing and just supplies the size.
engine::Layer* NewLayer(engine::Size size) {
  if (size.width > 0 && size.height > 0) return engine::LayerColor::create({0, 0, 0, 0}, size.width, size.height);
  return engine::Layer::create();
}

}  // namespace

void RoadTruck::Build(engine::Node* parent, const TruckLayout& layout) {
  container_ = NewLayer(layout.layerSize);
  body_ = NewLayer(layout.layerSize);
  tyreLayer_ = NewLayer(layout.layerSize);
  container_->setPosition(layout.start);
  body_->setAnchorPoint(kBodyAnchor);
  createSpriteOrEmpty(body_, kShadowImage, layout.shadow);
  picture_ = createSpriteOrEmpty(body_, kTruckImage, layout.truck);
  for (int k = 0; k < kTyres; ++k)
    tyres_[static_cast<std::size_t>(k)] =
        createSpriteOrEmpty(tyreLayer_, kTyreImage, layout.tyres[static_cast<std::size_t>(k)]);
  container_->addChild(body_);
  container_->addChild(tyreLayer_);
  parent->addChild(container_, layout.z);
}

// With the default times the sway begins at 1.1 s, 0.1 s before the drive ends at 1.2 s, and is
// over at 1.9 s.
void RoadTruck::Arrive(const TruckArrival& arrival) {
  container_->runAction(engine::MoveTo::create(arrival.seconds, arrival.to));
  auto* tip = engine::Sequence::create(engine::RotateTo::create(kSwayDown, arrival.swayAngle),
                                       engine::RotateTo::create(kSwayUp, 0));
  // The two moves are relative and cancel out (-10, then +10), so the body ends at the height it
  // had.
  auto* dip = engine::Sequence::create(engine::MoveBy::create(kSwayDown, {0, -kSwayDip}),
                                       engine::MoveBy::create(kSwayUp, {0, kSwayDip}));
  body_->runAction(After(arrival.swayAt, engine::Spawn::create(tip, dip)));
  for (engine::Sprite* tyre : tyres_) tyre->runAction(engine::RotateBy::create(arrival.seconds, arrival.tyreTurn));
}

// The moves cancel out after 0.4 s. Starting a breath is left to the caller, once for each breath
// wanted.
void RoadTruck::Breathe() {
  body_->runAction(engine::Sequence::create(engine::MoveBy::create(kBreathHalf, {0, -kBreathDepth}),
                                            engine::MoveBy::create(kBreathHalf, {0, kBreathDepth})));
}

// The five shakes add up to -5, so the body stays 5 to the left in its container, which carries it
// away. With the default shakeAt they last from 3.2 s to 3.7 s.
void RoadTruck::Leave(const TruckDeparture& departure) {
  body_->setAnchorPoint(kBodyAnchor);
  body_->runAction(
      After(departure.shakeAt, engine::Sequence::create(engine::MoveBy::create(kShakeSeconds, {-kShake, 0}),
                                                        engine::MoveBy::create(kShakeSeconds, {kShake, 0}),
                                                        engine::MoveBy::create(kShakeSeconds, {-kShake, 0}),
                                                        engine::MoveBy::create(kShakeSeconds, {kShake, 0}),
                                                        engine::MoveBy::create(kShakeSeconds, {-kShake, 0}))));
  if (departure.tiltAngle != 0)
    body_->runAction(
        After(departure.driveAt, engine::Sequence::create(engine::RotateTo::create(kTiltHalf, departure.tiltAngle),
                                                          engine::RotateTo::create(kTiltHalf, 0))));
  container_->runAction(After(departure.driveAt, engine::MoveBy::create(departure.driveSeconds, departure.drive)));
  // Nothing here ends this turn; it goes on until the tyre's actions are stopped.
  for (engine::Sprite* tyre : tyres_)
    tyre->runAction(After(departure.driveAt,
                          engine::Repeat::create(engine::RotateBy::create(departure.tyreSeconds, departure.tyreTurn),
                                                 engine::Repeat::kForever)));
}
