#pragma once
// The butterflies of the road missions: a skeleton flapping for good and flying a loop of legs
// for good. A scene writes each as one table line:
//
//   constexpr FlightLeg kFlight1[] = {TurnAndFly(10, {342, 594}), TurnAndFly(-30, {385, 572}), Turn(-180)};
//   constexpr Butterfly kButterflies[] = {
//       {{"orangeBlue1", "Fly", {279, 584}, 0.12f, 0.6f}, 0.5f, kFlight1},
//   };
//   for (const Butterfly& b : kButterflies) AddButterfly(this, b);
#include <span>

#include "engine/core/Types.h"
#include "toolkit/Helpers.h"

namespace engine {
class Node;
class SkeletonNode;
}  // namespace engine

// One leg of a flight, in order: a pause, a turn, a move (hopping in place on the way).
struct FlightLeg {
  float wait = 0;
  bool turns = false;
  float rotation = 0;  // the turn goes to this rotation
  float turnSeconds = 0;  // 0: at once
  bool moves = false;
  engine::Vec2 to{};
  float moveSeconds = 0;
  int hops = 0;  // hops of kFlightHopHeight along the move; 0: a plain move
};
inline constexpr float kFlightHopHeight = 5;

// The legs as the tables write them: a turn over `turnSeconds` then a move over `moveSeconds`; a
// move alone, after a pause; a turn alone; a move hopping `hops` times.
constexpr FlightLeg TurnAndFly(float rotation, engine::Vec2 to, float turnSeconds = 0.5f, float moveSeconds = 3) {
  return {.turns = true,
          .rotation = rotation,
          .turnSeconds = turnSeconds,
          .moves = true,
          .to = to,
          .moveSeconds = moveSeconds};
}
constexpr FlightLeg Fly(engine::Vec2 to, float moveSeconds = 3, float wait = 0) {
  return {.wait = wait, .moves = true, .to = to, .moveSeconds = moveSeconds};
}
constexpr FlightLeg Turn(float rotation, float turnSeconds = 0.5f) {
  return {.turns = true, .rotation = rotation, .turnSeconds = turnSeconds};
}
constexpr FlightLeg Hopping(FlightLeg leg, int hops) {
  leg.hops = hops;
  return leg;
}

struct Butterfly {
  SkeletonSpec skeleton;
  float startWait;  // at the start of every loop
  std::span<const FlightLeg> legs;
};

// The butterfly added to `parent`, flying its loop; null when its skeleton is missing.
engine::SkeletonNode* AddButterfly(engine::Node* parent, const Butterfly& butterfly);

// The flights both road missions show: two butterflies over the meadow beyond the road in the
// side view, two at the left roadside of the front view (the pink one pausing before its fourth
// way-point). Each loop starts with kFlightStartWait.
inline constexpr float kFlightStartWait = 0.5f;
inline constexpr FlightLeg kSideFlightOrange[] = {TurnAndFly(10, {342, 594}), TurnAndFly(-30, {385, 572}),
                                                  TurnAndFly(50, {451, 558}), TurnAndFly(100, {279, 584}), Turn(-180)};
inline constexpr FlightLeg kSideFlightPink[] = {TurnAndFly(100, {472, 598}), TurnAndFly(30, {489, 621}),
                                                TurnAndFly(50, {303, 578}), TurnAndFly(25, {422, 553}), Turn(10)};
inline constexpr FlightLeg kFrontFlightPink[] = {Fly({72, 419}), Fly({64, 330}), Fly({23, 329}),
                                                 Fly({105, 316}, 3, 0.5f), Fly({39, 394})};
inline constexpr FlightLeg kFrontFlightOrange[] = {Fly({9, 379}), Fly({78, 425}), Fly({96, 347}), Fly({122, 316}),
                                                   Fly({20, 395})};
