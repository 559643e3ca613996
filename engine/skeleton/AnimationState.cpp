#include "engine/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"

namespace engine {
namespace {

// The value pair of a timeline at `time`: held before the first key and after the last one.
bool sample(const std::vector<BoneKey>& keys, float time, float& a, float& b) {
  if (keys.empty()) return false;
  auto after = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const BoneKey& k) { return t < k.time; });
  if (after == keys.begin() || after == keys.end() || after[-1].curve == Curve::Stepped) {
    const BoneKey& k = after == keys.begin() ? keys.front() : after[-1];
    a = k.a;
    b = k.b;
    return true;
  }
  const BoneKey& k0 = after[-1];
  const BoneKey& k1 = *after;
  float span = k1.time - k0.time;
  float f = span > 0 ? (time - k0.time) / span : 1;
  a = k0.a + (k1.a - k0.a) * f;
  b = k0.b + (k1.b - k0.b) * f;
  return true;
}

}  // namespace

std::unique_ptr<TrackEntry> AnimationState::makeEntry(int track, const SkeletonAnimation* anim, bool loop,
                                                      float delay) const {
  auto entry = std::make_unique<TrackEntry>();
  entry->animation_ = anim;
  entry->loop_ = loop;
  entry->delay_ = delay > 0 ? delay : 0;
  entry->delayMicros_ = secondsToMicros(entry->delay_);
  entry->track_ = track;
  entry->duration_ = std::max<int64_t>(secondsToMicros(anim->getDuration()), 0);
  return entry;
}

TrackEntry* AnimationState::setAnimation(int track, const std::string& name, bool loop) {
  const SkeletonAnimation* anim = data_->findAnimation(name);
  if (!anim || track < 0) return nullptr;
  Track& t = tracks_[track];
  trackCount_ = std::max(trackCount_, track + 1);
  t.queue.clear();
  t.current = makeEntry(track, anim, loop, 0);
  return t.current.get();
}

TrackEntry* AnimationState::addAnimation(int track, const std::string& name, bool loop, float delay) {
  const SkeletonAnimation* anim = data_->findAnimation(name);
  if (!anim || track < 0) return nullptr;
  Track& t = tracks_[track];
  trackCount_ = std::max(trackCount_, track + 1);
  std::unique_ptr<TrackEntry> entry = makeEntry(track, anim, loop, delay);
  TrackEntry* result = entry.get();
  if (!t.current) {
    entry->time_ = -entry->delayMicros_;
    t.current = std::move(entry);
    return result;
  }
  // Only the entry playing now has a known end; a queued one fixes its end when it starts.
  if (t.queue.empty()) scheduleEnd(*t.current, *entry);
  t.queue.push_back(std::move(entry));
  return result;
}

TrackEntry* AnimationState::getCurrent(int track) const {
  auto it = tracks_.find(track);
  return it == tracks_.end() ? nullptr : it->second.current.get();
}

bool AnimationState::hasQueued(int track) const {
  auto it = tracks_.find(track);
  return it != tracks_.end() && !it->second.queue.empty();
}

void AnimationState::clearTracks() { tracks_.clear(); }

void AnimationState::clearTrack(int track) { tracks_.erase(track); }

void AnimationState::scheduleEnd(TrackEntry& entry, const TrackEntry& next) {
  const int64_t duration = entry.duration_;
  const int64_t played = std::max<int64_t>(entry.time_, 0);
  int64_t end = duration;
  if (entry.loop_) {
    // The end of the loop cycle in progress; a cycle that has just begun plays to its end.
    end = duration > 0 ? (played / duration + 1) * duration : played;
  }
  entry.end_ = end + next.delayMicros_;
  entry.endKnown_ = true;
}

int64_t AnimationState::localTime(const TrackEntry& entry, int64_t trackTime, bool atEnd) {
  const int64_t duration = entry.duration_;
  if (!entry.loop_ || duration <= 0) return std::clamp<int64_t>(trackTime, 0, duration);
  int64_t t = trackTime % duration;
  // A cycle that ends exactly shows its last pose, not the first of the next cycle.
  if (atEnd && t == 0 && trackTime > 0) t = duration;
  return t;
}

void AnimationState::applyEntry(const TrackEntry& entry, int64_t localTime, SkeletonPose& pose) {
  // Keys are in seconds; the last microsecond of an animation samples its last key exactly.
  const float time =
      localTime == entry.duration_ ? entry.getDuration() : static_cast<float>(static_cast<double>(localTime) / 1e6);
  const SkeletonAnimation& anim = *entry.animation_;
  for (const BoneTimeline& line : anim.boneTimelines()) {
    SkeletonBone& bone = pose.bones_[static_cast<std::size_t>(line.bone)];
    const BoneData& setup = *bone.data_;
    float a, b;
    if (sample(line.rotate, time, a, b)) bone.rotation_ = setup.rotation + a;
    if (sample(line.translate, time, a, b)) {
      bone.x_ = setup.x + a;
      bone.y_ = setup.y + b;
    }
    if (sample(line.scale, time, a, b)) {
      bone.scaleX_ = setup.scaleX * a;
      bone.scaleY_ = setup.scaleY * b;
    }
  }
  for (const SlotTimeline& line : anim.slotTimelines()) {
    const auto& keys = line.attachment;
    auto after =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AttachmentKey& k) { return t < k.time; });
    // Before its first key the timeline leaves the slot alone.
    if (after != keys.begin()) pose.slots_[static_cast<std::size_t>(line.slot)].attachment_ = after[-1].attachment;
  }
}

void AnimationState::advanceTrack(Track& track, int64_t dt, SkeletonPose& pose) {
  if (!track.current) return;
  int64_t t = track.current->time_ + dt;
  for (;;) {
    TrackEntry& cur = *track.current;
    if (!track.queue.empty() && t >= cur.end_) {
      // The ended entry leaves its last pose for whatever the next one does not key.
      applyEntry(cur, localTime(cur, cur.end_, true), pose);
      t -= cur.end_;
      track.current = std::move(track.queue.front());
      track.queue.pop_front();
      if (!track.queue.empty()) scheduleEnd(*track.current, *track.queue.front());
      continue;
    }
    cur.time_ = t;
    if (track.queue.empty() && !cur.loop_ && t >= cur.duration_) {
      applyEntry(cur, cur.duration_, pose);
      track.current.reset();
      return;
    }
    break;
  }
  const TrackEntry& cur = *track.current;
  if (cur.time_ >= 0) applyEntry(cur, localTime(cur, cur.time_, false), pose);
}

void AnimationState::advance(int64_t dtMicros, SkeletonPose& pose) {
  int64_t step = 0;
  if (dtMicros > 0 && timeScale_ == 1) {
    step = dtMicros;
  } else if (dtMicros > 0 && timeScale_ > 0) {
    // A scaled step in whole microseconds; the fraction is carried into the next one.
    const double exact = static_cast<double>(dtMicros) * static_cast<double>(timeScale_) + scaledCarry_;
    step = static_cast<int64_t>(std::floor(exact));
    scaledCarry_ = exact - static_cast<double>(step);
  }
  for (auto& [index, track] : tracks_) advanceTrack(track, step, pose);
  pose.updateWorldTransform();
}

void AnimationState::apply(SkeletonPose& pose) const {
  for (const auto& [index, track] : tracks_) {
    const TrackEntry* cur = track.current.get();
    if (cur && cur->time_ >= 0) applyEntry(*cur, localTime(*cur, cur->time_, false), pose);
  }
  pose.updateWorldTransform();
}

}  // namespace engine
