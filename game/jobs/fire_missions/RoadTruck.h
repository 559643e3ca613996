#pragma once
// The fire truck of the road missions (the rock, the log), seen from the side. A container layer
// drives in and out; in it the body layer holds the truck's shadow and picture and sways as the
// truck stops, breathes while it idles and shakes as it starts, turning about its anchor
// (0.3, 0.4); the tyre layer holds the three tyres, which turn as it drives.
//
//   truck_.Build(this, kTruckLayout);
//   truck_.Arrive(kArrival);      // in init
//   truck_.Leave(kDeparture);     // in Move_Truck
#include <array>

#include "engine/core/Types.h"

namespace engine {
class Layer;
class Node;
class Sprite;
}  // namespace engine

// Where the truck stands: the container's place before it drives in, and the pictures' places in
// their layers (design units).
struct TruckLayout {
  engine::Vec2 start;
  engine::Vec2 shadow;  // "Ph5_Truck_Shadow.png", in the body
  engine::Vec2 truck;  // "Ph5_Truck.png", in the body
  std::array<engine::Vec2, 3> tyres;  // "Ph5_Tyre_1.png", in the tyre layer
  // The three layers as transparent colour layers of this size; {0, 0}: plain, window-sized layers
  // (the size moves the body's pivot).
  engine::Size layerSize;
  int z;
};

// The drive in: the container moves to `to` over `seconds` while each tyre turns by `tyreTurn`
// once; at `swayAt` the body tips to `swayAngle` over 0.3 s and back over 0.5 s, dipping by 10
// and rising again meanwhile.
struct TruckArrival {
  engine::Vec2 to;
  float tyreTurn;
  float swayAngle;
  float seconds = 1.2f;
  float swayAt = 1.1f;
};

// The drive out, counted from its start: the body shakes five times (by 5 across, 0.1 s each)
// at `shakeAt`; from `driveAt` the container drives by `drive` over `driveSeconds`, each tyre turns
// by `tyreTurn` every `tyreSeconds` for good and the body tips to `tiltAngle` over 0.3 s and back
// over 0.3 s (0: no tip).
struct TruckDeparture {
  float driveAt;
  float tyreTurn;
  float tyreSeconds;
  float tiltAngle = 0;
  float shakeAt = 3.2f;
  engine::Vec2 drive = {1800, 0};
  float driveSeconds = 6.5f;
};

class RoadTruck {
 public:
  static constexpr int kTyres = 3;

  // The three layers, the container added to `parent` at layout.start and layout.z.
  void Build(engine::Node* parent, const TruckLayout& layout);
  void Arrive(const TruckArrival& arrival);
  // One breath of the idling body: down by 0.7 over 0.2 s and up again over 0.2 s.
  void Breathe();
  void Leave(const TruckDeparture& departure);

  engine::Layer* container() const { return container_; }
  engine::Layer* body() const { return body_; }
  engine::Layer* tyreLayer() const { return tyreLayer_; }
  engine::Sprite* picture() const { return picture_; }
  engine::Sprite* tyre(int k) const { return tyres_[static_cast<std::size_t>(k)]; }  // k 0 to 2

 private:
  // Children of the scene, which keeps them alive.
  engine::Layer* container_ = nullptr;
  engine::Layer* body_ = nullptr;
  engine::Layer* tyreLayer_ = nullptr;
  engine::Sprite* picture_ = nullptr;
  std::array<engine::Sprite*, kTyres> tyres_{};
};
