#pragma once
// A node showing an animated skeleton (see FORMAT.md for the files and the playing rules).
//
// Its own space is the skeleton's space: bone world positions are given in it, and children
// (pictures stuck onto bones) live in it. It advances once per frame after the actions, by the
// frame's time times its time scale, and draws its region attachments in slot order, tinted by
// the slot colours.
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Texture.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonPose.h"

namespace engine {

class SkeletonNode : public Node {
 public:
  // Files are looked up through the search path. Null, with one error in the log naming the
  // file and the fault, when either cannot be found or read or is malformed.
  static SkeletonNode* createWithFile(const std::string& jsonFile, const std::string& atlasFile, float scale = 1);
  SkeletonNode() = default;
  bool init(const std::string& jsonFile, const std::string& atlasFile, float scale);

  std::string className() const override { return "SkeletonNode"; }

  // ---- tracks ------------------------------------------------------------------------------
  // An unknown name changes nothing and returns null. Entries stay valid while they are on
  // their track.
  TrackEntry* setAnimation(int track, const std::string& name, bool loop);
  TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
  TrackEntry* getCurrent(int track = 0) const { return state_->getCurrent(track); }
  bool hasQueued(int track) const { return state_->hasQueued(track); }
  int getTrackCount() const { return state_->getTrackCount(); }
  void clearTracks() { state_->clearTracks(); }
  void clearTrack(int track) { state_->clearTrack(track); }
  void setTimeScale(float s) { state_->setTimeScale(s); }
  float getTimeScale() const { return state_->getTimeScale(); }

  // Bones and attachments as in the file; slot colours stay as the game set them.
  void setToSetupPose() { pose_->setToSetupPose(); }
  void setBonesToSetupPose() { pose_->setBonesToSetupPose(); }
  void setSlotsToSetupPose() { pose_->setSlotsToSetupPose(); }

  // ---- animations, slots, bones ------------------------------------------------------------
  const SkeletonAnimation* findAnimation(const std::string& name) const { return data_->findAnimation(name); }
  // In file order.
  std::vector<const SkeletonAnimation*> getAnimations() const;
  SkeletonSlot* findSlot(const std::string& name) const { return pose_->findSlot(name); }
  // In drawing order.
  const std::vector<SkeletonSlot*>& getSlots() const { return pose_->getSlots(); }
  // False, changing nothing, when the slot or its attachment is unknown.
  bool setAttachment(const std::string& slotName, const std::string& attachmentName);
  SkeletonBone* findBone(const std::string& name) const { return pose_->findBone(name); }

  const SkeletonData& getData() const { return *data_; }
  SkeletonPose& getPose() const { return *pose_; }

  // ---- node --------------------------------------------------------------------------------
  // Hull of the region attachments shown in the current pose, whatever their slot colours, in
  // the parent's space.
  Rect getBoundingBox() const override;
  void advanceAnimation(int64_t dtMicros) override;
  void draw(Canvas& canvas, const AffineTransform& toWorld, float alpha) override;

 private:
  Texture* atlasTexture();

  std::shared_ptr<const SkeletonData> data_;
  std::unique_ptr<SkeletonPose> pose_;
  std::unique_ptr<AnimationState> state_;
  // The atlas picture, read at the first draw so headless runs never decode it (asked ahead at
  // init where pictures are decoded ahead).
  TexturePtr texture_;
  bool textureTried_ = false;
};

using SkeletonNodePtr = RefPtr<SkeletonNode>;

}  // namespace engine
