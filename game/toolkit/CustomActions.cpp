/*
 * Actions that do their work in start(): they play a clip, schedule a picture swap, or write a tag
 * or drawing order to the target. Each create() passes its arguments to createObject, init()
 * stores them, and start() reads the stored values after the base class has started. SoundAction
 * also acts in stop(), because its clip has to be ended there.
 */
#include "toolkit/CustomActions.h"

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Animation.h"
#include "engine/scene/Node.h"

using namespace engine;

// ---- SoundAction -------------------------------------------------------------------------------

SoundAction* SoundAction::create(const std::string& file, float duration, int loop) {
  return createObject<SoundAction>(file, duration, loop);
}

bool SoundAction::init(const std::string& file, float duration, int loop) {
  if (!initWithDuration(duration)) return false;
  fileName_ = file;
  loop_ = loop;
  return true;
}

// Built from the stored settings, not the running state: the copy's effectId_ begins at 0, so a
// clip already playing stays with the original.
SoundAction* SoundAction::clone() { return create(fileName_, getDuration(), loop_); }
SoundAction* SoundAction::reverse() { return create(fileName_, getDuration(), loop_); }

void SoundAction::start(Node* target) {
  ActionInterval::start(target);
  // Each start overwrites effectId_, so stop() can end only the clip started last.
  effectId_ = AudioPlayer::instance().playEffect(fileName_, loop_ != 0, 1.0f, 0.0f, 1.0f);
}

// Runs whether the duration ran out or the node's actions were stopped: the clip never outlives
// its line.
void SoundAction::stop() {
  ActionInterval::stop();
  AudioPlayer::instance().stopEffect(effectId_);
}

SoundAction::~SoundAction() = default;

// ---- ImageChange -------------------------------------------------------------------------------

ImageChange* ImageChange::create(const std::string& file, float delay) {
  return createObject<ImageChange>(file, delay);
}

bool ImageChange::init(const std::string& file, float delay) {
  if (!initWithDuration(delay)) return false;
  fileName_ = file;
  return true;
}

ImageChange* ImageChange::clone() { return create(fileName_, getDuration()); }

void ImageChange::start(Node* target) {
  ActionInterval::start(target);
  if (!target) return;
  // A one-frame animation that keeps its frame: the sprite shows the whole new image for good.
  Animation* picture = Animation::create({fileName_}, 0.1f);
  if (!picture) return;
  picture->setRestoreOriginalFrame(false);
  // This action lasts as long as the inner DelayTime, so in a sequence the next step falls due at
  // about the moment of the swap.
  target->runAction(Sequence::create(DelayTime::create(getDuration()), Animate::create(picture)));
}

ImageChange::~ImageChange() = default;

// ---- TagChange, ZorderLocal, ZorderGlobal ------------------------------------------------------

TagChange* TagChange::create(uint32_t value) { return createObject<TagChange>(value); }

bool TagChange::init(uint32_t value) {
  value_ = value;
  return true;
}

void TagChange::start(Node* target) {
  ActionInterval::start(target);
  // The tag is signed, so a value above 2147483647 wraps: 4294967295 sets tag -1.
  if (target) target->setTag(static_cast<int>(value_));
}

TagChange::~TagChange() = default;

ZorderLocal* ZorderLocal::create(uint32_t value) { return createObject<ZorderLocal>(value); }

bool ZorderLocal::init(uint32_t value) {
  value_ = value;
  return true;
}

void ZorderLocal::start(Node* target) {
  ActionInterval::start(target);
  if (target) target->setLocalZOrder(static_cast<int>(value_));
}

ZorderLocal::~ZorderLocal() = default;

ZorderGlobal* ZorderGlobal::create(uint32_t value) { return createObject<ZorderGlobal>(value); }

bool ZorderGlobal::init(uint32_t value) {
  value_ = value;
  return true;
}

void ZorderGlobal::start(Node* target) {
  ActionInterval::start(target);
  // Unlike the local order, the conversion to float does not wrap: 4294967295 becomes a huge
  // positive order, not -1. Above 16777216 neighbouring values can round to the same order.
  if (target) target->setGlobalZOrder(static_cast<float>(value_));
}

ZorderGlobal::~ZorderGlobal() = default;
