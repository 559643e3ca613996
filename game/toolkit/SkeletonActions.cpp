// The custom actions that work on skeletons: animation changes and the slot fade.
#include "engine/actions/Actions.h"
#include "engine/skeleton/SkeletonNode.h"
#include "toolkit/CustomActions.h"

using namespace engine;

// ---- SetAnimation ------------------------------------------------------------------------------

SetAnimation* SetAnimation::create(SkeletonNode* skeleton, const std::string& name, bool loop) {
  return createObject<SetAnimation>(skeleton, name, loop);
}

bool SetAnimation::init(SkeletonNode* skeleton, const std::string& name, bool loop) {
  skeleton_ = skeleton;
  name_ = name;
  loop_ = loop;
  return true;
}

// The progress value is ignored: each call puts the skeleton back in its setup pose and starts the
// animation on track 0. The reset comes first, so the new animation starts from the setup pose and
// not from where the last one left off.
void SetAnimation::update(float) {
  if (!skeleton_) return;
  skeleton_->setToSetupPose();
  skeleton_->setAnimation(0, name_, loop_);
}

SetAnimation::~SetAnimation() = default;

// ---- AddAnimation ------------------------------------------------------------------------------

AddAnimation* AddAnimation::create(SkeletonNode* skeleton, const std::string& name, bool loop) {
  return createObject<AddAnimation>(skeleton, name, loop);
}

bool AddAnimation::init(SkeletonNode* skeleton, const std::string& name, bool loop) {
  skeleton_ = skeleton;
  name_ = name;
  loop_ = loop;
  return true;
}

// Queues on track 0, the one SetAnimation starts on, with zero delay and no pose reset.
void AddAnimation::update(float) {
  if (skeleton_) skeleton_->addAnimation(0, name_, loop_, 0);
}

AddAnimation::~AddAnimation() = default;

// ---- FadeOutSlot -------------------------------------------------------------------------------

FadeOutSlot* FadeOutSlot::create(float duration, const std::string& slot) {
  return createObject<FadeOutSlot>(duration, slot);
}

bool FadeOutSlot::init(float duration, const std::string& slot) {
  setDuration(duration);
  slotName_ = slot;
  return true;
}

void FadeOutSlot::update(float t) {
  // The skeleton is the node the action runs on, not an argument as in the two actions above; on
  // another kind of node nothing happens.
  auto* skeleton = dynamic_cast<SkeletonNode*>(target_);
  if (!skeleton) return;
  // Alpha comes from progress alone: at t = 0.25 it is 0.75, whatever the slot had before. The
  // slot is looked up by name on each update, and a missing one is skipped.
  if (SkeletonSlot* slot = skeleton->findSlot(slotName_)) slot->setAlpha(1.0f - t);
}

ActionInterval* FadeOutSlot::reverse() { return FadeOut::create(getDuration()); }

FadeOutSlot::~FadeOutSlot() = default;
