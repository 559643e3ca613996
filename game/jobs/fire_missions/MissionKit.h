#pragma once
// What the fire missions build their scenes from: the fireman with his shadow, the hands that hop
// in place, the sun that rocks, the iris that closes and opens between the side and the front
// view, the scene's own touch switch, and the praise after a step.
//
// The missions lock their input with their own touch listener (SwitchOwnTouches), not with the
// engine's whole dispatch, so the settings panel's items stay live while a scene plays out.
#include <cstdint>
#include <string>

#include "engine/core/Types.h"

namespace engine {
class Action;
class FiniteTimeAction;
class Node;
class SkeletonNode;
class Sprite;
}  // namespace engine

class PanelScene;
class SceneLayer;

// Where a node out of use waits: out of sight and out of reach of every touch.
inline constexpr engine::Vec2 kParked = {100000, 100000};

// ---- the fireman --------------------------------------------------------------------------------

// The fireman's skeletons are "Character_%d_Side", "Character_%d_Front" and "Character_%d_Back"
// with the number of `which_fireman` (2 in every scene that sets it).
enum class FiremanView { kSide, kFront, kBack };
std::string FiremanSkeleton(int which, FiremanView view);
// The fireman standing on his origin, with "char_shadow.png" under his feet (a child at z-order
// -1, in the skeleton's own units).
struct FiremanSpec {
  FiremanView view;
  const char* animation;
  engine::Vec2 position;
  float scale;
  int z;
  engine::Vec2 shadowAt;
  float shadowScale;
};
engine::SkeletonNode* AddFireman(engine::Node* parent, int which, const FiremanSpec& look);

// ---- small motions --------------------------------------------------------------------------------

// `action` after a pause of `seconds`.
engine::FiniteTimeAction* After(float seconds, engine::FiniteTimeAction* action);
// The action run on the node; a null node (a skeleton that could not be loaded) runs nothing.
void RunOn(engine::Node* node, engine::Action* action);

// A hop in place of `height`, once every `seconds`, for good (the pointing hands, a running saw).
void HopForever(engine::Node* node, float height, float seconds);
// Turns by `degrees` over a second and back over a second, for good (the sun).
void RockForever(engine::Node* node, float degrees);

// The iris between the two views: the round-fade transition's picture over everything at `at`,
// 17 times its size, closing to its own size over 0.4 s, holding 0.1 s and opening again over
// 0.4 s; then parked far away when `parkAfter`, else left open where it is.
engine::Sprite* CloseAndOpenIris(engine::Node* parent, engine::Vec2 at, bool parkAfter);
inline constexpr int kIrisZ = 1000000;

// ---- the scene's hints and bursts -------------------------------------------------------------------

// The pulsing ring of the scene's hint layer at `at` after `delay`, or hidden; a tool burst of its
// particle layer at `at` after `delay`. A scene whose layer could not be made shows nothing.
void RingAt(PanelScene& scene, engine::Vec2 at, float delay);
void HideRing(PanelScene& scene);
void ToolBurstAt(PanelScene& scene, engine::Vec2 at, float delay);

// ---- input and praise -----------------------------------------------------------------------------

// The scene's own touch listener switched on or off (Set_Touch and its lock). A scene that has
// stopped taking input (on its way out) stays off.
void SwitchOwnTouches(SceneLayer& scene, bool on);

// The praise of the road missions: a fresh random 32-bit value modulo 6 picks a line, or none
// for 3 to 5.
inline constexpr const char* kRoadPraise[6] = {
    "THAT'S NICE .mp3", "WOW GOOD JOB .mp3", "BE CAREFUL .mp3", nullptr, nullptr, nullptr};
// The previous line (`lastId`) cut, then, when `stopAllEffects`, every effect too; a line drawn
// and played once. Returns the id of the line played, or `lastId` when the draw played none.
std::uint32_t SayRoadPraise(std::uint32_t lastId, bool stopAllEffects);
