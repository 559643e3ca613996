/*
 * Builds the bedroom's baby from the girl's skeleton and attaches her to the caller's node.
 */
#include "jobs/nanny/Bedroom.h"

#include "jobs/nanny/NannyGirl.h"

namespace bedroom {

namespace {
constexpr engine::Vec2 kBabyAt = {375, 125};
constexpr float kBabyScale = 0.8f;
}  // namespace

engine::SkeletonNode* AddBaby(engine::Node* parent) {
  engine::SkeletonNode* baby = engine::SkeletonNode::createWithFile(kGirlSkeletonJson, kGirlSkeletonAtlas, 1);
  if (!baby) return nullptr;
  baby->setPosition(kBabyAt);
  baby->setScale(kBabyScale);
  // Added at z 0, so siblings at z 0 added later cover her.
  parent->addChild(baby, 0);
  return baby;
}

}  // namespace bedroom
