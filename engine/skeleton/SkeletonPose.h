#pragma once
// A posed instance of a skeleton: the current transform of every bone and the colour and
// attachment of every slot. Animations write it; the node reads it for queries and drawing.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

class SkeletonBone {
 public:
  const std::string& getName() const { return data_->name; }
  SkeletonBone* getParent() const { return parent_; }
  // Local values: relative to the parent bone, rotation in degrees counter-clockwise.
  float getX() const { return x_; }
  float getY() const { return y_; }
  float getRotation() const { return rotation_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // Position in the skeleton's space (the node's own space), accumulated over the parents.
  float getWorldX() const { return world_.tx; }
  float getWorldY() const { return world_.ty; }
  // Maps bone space to skeleton space.
  const AffineTransform& getWorldTransform() const { return world_; }

 private:
  friend class SkeletonPose;
  friend class AnimationState;
  const BoneData* data_ = nullptr;
  SkeletonBone* parent_ = nullptr;
  float x_ = 0, y_ = 0, rotation_ = 0, scaleX_ = 1, scaleY_ = 1;
  AffineTransform world_;
};

class SkeletonSlot {
 public:
  const std::string& getName() const { return data_->name; }
  SkeletonBone* getBone() const { return bone_; }
  // The game owns slot colours: animations and the setup pose never change them.
  const Color4F& getColor() const { return color_; }
  void setColor(const Color4F& c) { color_ = c; }
  float getAlpha() const { return color_.a; }
  void setAlpha(float a) { color_.a = a; }
  // "" when the slot shows nothing.
  const std::string& getAttachmentName() const;
  const RegionAttachment* getAttachment() const;
  // Shows the slot's attachment of that name; "" shows nothing. Unknown names change nothing
  // and return false.
  bool setAttachment(const std::string& name);

 private:
  friend class SkeletonPose;
  friend class AnimationState;
  const SlotData* data_ = nullptr;
  SkeletonBone* bone_ = nullptr;
  Color4F color_;
  int attachment_ = -1;
};

class SkeletonPose {
 public:
  explicit SkeletonPose(std::shared_ptr<const SkeletonData> data);
  SkeletonPose(const SkeletonPose&) = delete;
  SkeletonPose& operator=(const SkeletonPose&) = delete;

  const SkeletonData& getData() const { return *data_; }

  SkeletonBone* findBone(const std::string& name);
  SkeletonSlot* findSlot(const std::string& name);
  // In file order; slots in draw order (first drawn first).
  const std::vector<SkeletonBone*>& getBones() const { return bonePtrs_; }
  const std::vector<SkeletonSlot*>& getSlots() const { return slotPtrs_; }

  // Setup pose: bone transforms and slot attachments as in the file; slot colours stay.
  void setToSetupPose();
  void setBonesToSetupPose();
  void setSlotsToSetupPose();

  // Recomputes world transforms from the local values, parents first.
  void updateWorldTransform();

  // Hull of the region attachments shown, in skeleton space, whatever the slot colours. A
  // zero-size rectangle at the origin when nothing is shown.
  Rect getBounds() const;

 private:
  friend class AnimationState;
  std::shared_ptr<const SkeletonData> data_;
  std::vector<SkeletonBone> bones_;
  std::vector<SkeletonSlot> slots_;
  std::vector<SkeletonBone*> bonePtrs_;
  std::vector<SkeletonSlot*> slotPtrs_;
};

}  // namespace engine
