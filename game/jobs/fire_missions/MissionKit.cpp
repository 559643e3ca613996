/*
 * Small building blocks shared by the mission scenes: adding a fireman, endless motions, the iris,
 * hints, touch switching and praise. The functions keep no state of their own; what must last,
 * such as the id of the last spoken line, is passed in and returned. Most accept a missing node or
 * layer and then do nothing, so a scene can chain them without checks.
 */
#include "jobs/fire_missions/MissionKit.h"

#include <iterator>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/skeleton/SkeletonNode.h"
#include "screens/PanelScene.h"
#include "toolkit/Helpers.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SceneLayer.h"
#include "toolkit/TransitionRoundFade.h"

using engine::Vec2;

namespace {

constexpr const char* kFiremanShadow = "char_shadow.png";
constexpr float kIrisClose = 0.4f, kIrisHold = 0.1f, kIrisOpen = 0.4f;
constexpr Vec2 kIrisParkedAt = {1000000, 1000000};

}  // namespace

// ---- the fireman ----------------------------------------------------------------------------------

std::string FiremanSkeleton(int which, FiremanView view) {
  const char* side = view == FiremanView::kSide ? "Side" : view == FiremanView::kFront ? "Front" : "Back";
  return "Character_" + std::to_string(which) + "_" + side;
}

engine::SkeletonNode* AddFireman(engine::Node* parent, int which, const FiremanSpec& look) {
  const std::string name = FiremanSkeleton(which, look.view);
  // The spec only borrows the name's characters, so the string must stay a local that lives
  // through this call.
  engine::SkeletonNode* fireman = AddSkeleton(
      parent,
      {.name = name.c_str(), .animation = look.animation, .position = look.position, .scale = look.scale, .z = look.z});
  if (!fireman) return nullptr;
  // As a child of the skeleton the shadow moves and scales with the fireman. A missing shadow
  // picture still leaves a usable fireman.
  if (engine::Sprite* shadow = createSprite(fireman, kFiremanShadow, look.shadowAt, -1))
    shadow->setScale(look.shadowScale);
  return fireman;
}

// ---- small motions --------------------------------------------------------------------------------

engine::FiniteTimeAction* After(float seconds, engine::FiniteTimeAction* action) {
  return engine::Sequence::create(engine::DelayTime::create(seconds), action);
}

void RunOn(engine::Node* node, engine::Action* action) {
  if (node) node->runAction(action);
}

void HopForever(engine::Node* node, float height, float seconds) {
  // The jump covers no distance, so each hop lands where it began and the node never wanders.
  if (node) node->runAction(engine::RepeatForever::create(engine::JumpBy::create(seconds, {0, 0}, height, 1)));
}

void RockForever(engine::Node* node, float degrees) {
  if (!node) return;
  // The two turns cancel out, so the node is back at its starting rotation every 2 s.
  node->runAction(engine::RepeatForever::create(
      engine::Sequence::create(engine::RotateBy::create(1, degrees), engine::RotateBy::create(1, -degrees))));
}

engine::Sprite* CloseAndOpenIris(engine::Node* parent, Vec2 at, bool parkAfter) {
  engine::Sprite* iris = createSprite(parent, TransitionRoundFade::kIrisImage, at, kIrisZ);
  if (!iris) return nullptr;
  const float open = TransitionRoundFade::kIrisLargestScale;
  iris->setScale(open);
  // The whole run takes 0.4 + 0.1 + 0.4 = 0.9 s. The null in the last place stands for no further
  // step, which leaves the iris open at `at`.
  iris->runAction(engine::Sequence::create(engine::ScaleTo::create(kIrisClose, 1), engine::DelayTime::create(kIrisHold),
                                           engine::ScaleTo::create(kIrisOpen, open),
                                           parkAfter ? engine::Place::create(kIrisParkedAt) : nullptr));
  return iris;
}

// ---- the scene's hints and bursts -------------------------------------------------------------------

void RingAt(PanelScene& scene, Vec2 at, float delay) {
  if (HintAnimation* hint = scene.hints()) hint->RoundHint(at, delay);
}

void HideRing(PanelScene& scene) {
  if (HintAnimation* hint = scene.hints()) hint->HideRoundHint();
}

void ToolBurstAt(PanelScene& scene, Vec2 at, float delay) {
  if (ParticleSetup* bursts = scene.particles()) bursts->ResetParticle(false, at, delay);
}

// ---- input and praise -----------------------------------------------------------------------------

void SwitchOwnTouches(SceneLayer& scene, bool on) {
  // Switching off always takes effect; switching on depends on the scene still taking input, so a
  // late scheduled call cannot wake a scene that is leaving.
  if (engine::TouchListener* touches = scene.getTouchListener()) touches->setEnabled(on && scene.isTakingInput());
}

std::uint32_t SayRoadPraise(std::uint32_t lastId, bool stopAllEffects) {
  auto& audio = engine::AudioPlayer::instance();
  // The old line is cut before the draw is known, so a draw without a line leaves silence.
  audio.stopEffect(lastId);
  const std::uint32_t draw = engine::random32();
  if (stopAllEffects) audio.stopAllEffects();
  // A draw of 8 leaves 2 and plays the third line; a draw of 10 leaves 4, an empty entry, and the
  // caller gets its old id back.
  const char* line = kRoadPraise[draw % std::size(kRoadPraise)];
  return line ? audio.playEffect(line) : lastId;
}
