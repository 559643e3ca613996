#pragma once
// Tracks of animations playing on a skeleton pose: what each track plays now, what is queued
// behind it, and the per-frame posing. No blending: an animation writes the bone values and
// slot attachments it keys, tracks in index order, so a higher track overrides a lower one.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonPose.h"

namespace engine {

class TrackEntry {
 public:
  const SkeletonAnimation* getAnimation() const { return animation_; }
  const std::string& getAnimationName() const { return animation_->getName(); }
  // Unscaled by the time scale.
  float getDuration() const { return animation_->getDuration(); }
  bool getLoop() const { return loop_; }
  float getDelay() const { return delay_; }
  int getTrackIndex() const { return track_; }
  // Seconds played (time-scaled), counting every loop cycle; negative while an entry that was
  // added with a delay onto an empty track waits.
  float getTrackTime() const { return static_cast<float>(static_cast<double>(time_) / 1e6); }

 private:
  friend class AnimationState;
  const SkeletonAnimation* animation_ = nullptr;
  bool loop_ = false;
  float delay_ = 0;
  int track_ = 0;
  // Whole microseconds, as game time counts them: a track and an action of one length end in
  // the same frame, and a loop that plays for hours does not drift.
  int64_t duration_ = 0;
  int64_t delayMicros_ = 0;
  int64_t time_ = 0;
  // Track time at which the entry behind this one starts; set once there is one.
  int64_t end_ = 0;
  bool endKnown_ = false;
};

class AnimationState {
 public:
  explicit AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

  // Replaces what the track plays and holds. Unknown names (or a negative track) change
  // nothing and return null.
  TrackEntry* setAnimation(int track, const std::string& name, bool loop);
  // Queues behind the last entry of the track: it starts `delay` seconds after that entry ends,
  // or after its loop cycle ends if it loops; on an empty track `delay` seconds from now.
  TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
  // Null once a non-looping entry has ended with nothing queued.
  TrackEntry* getCurrent(int track) const;
  bool hasQueued(int track) const;
  // One more than the highest track index ever set or queued; never drops.
  int getTrackCount() const { return trackCount_; }
  // Empty the tracks; the pose stays as it is.
  void clearTracks();
  void clearTrack(int track);

  // 0 freezes; negative values count as 0.
  void setTimeScale(float s) { timeScale_ = s; }
  float getTimeScale() const { return timeScale_; }

  // Advances every track by dt (microseconds of game time) × time scale and poses `pose`, world
  // transforms included.
  void advance(int64_t dtMicros, SkeletonPose& pose);
  // Poses `pose` from the current entries without advancing time.
  void apply(SkeletonPose& pose) const;

 private:
  struct Track {
    std::unique_ptr<TrackEntry> current;
    std::deque<std::unique_ptr<TrackEntry>> queue;
  };
  std::unique_ptr<TrackEntry> makeEntry(int track, const SkeletonAnimation* anim, bool loop, float delay) const;
  // Fixes when the entry `entry` gives way to `next`.
  static void scheduleEnd(TrackEntry& entry, const TrackEntry& next);
  void advanceTrack(Track& track, int64_t dt, SkeletonPose& pose);
  static void applyEntry(const TrackEntry& entry, int64_t localTime, SkeletonPose& pose);
  static int64_t localTime(const TrackEntry& entry, int64_t trackTime, bool atEnd);

  std::shared_ptr<const SkeletonData> data_;
  std::map<int, Track> tracks_;
  int trackCount_ = 0;
  float timeScale_ = 1;
  double scaledCarry_ = 0;  // the fraction of a microsecond a time scale left over
};

}  // namespace engine
