#pragma once
// The immutable description of a skeleton read from its json and atlas files: bones, slots,
// region attachments and animations. Many posed instances share one.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Types.h"
#include "engine/skeleton/SkeletonAtlas.h"

namespace engine {

struct BoneData {
  std::string name;
  int parent = -1;  // index of an earlier bone, -1 for a root
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

// A textured quad fixed to a slot's bone.
struct RegionAttachment {
  std::string name;
  int region = 0;  // index into the atlas's regions
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
  // Maps the unscaled rectangle centred on the origin (width x height) to bone space.
  AffineTransform toBone;
  // Corners in bone space: bottom-left, bottom-right, top-right, top-left.
  Vec2 corners[4];
};

struct SlotData {
  std::string name;
  int bone = 0;
  Color4F color;
  int attachment = -1;  // index into `attachments`, -1 for none
  std::vector<RegionAttachment> attachments;
  int findAttachment(const std::string& name) const;
};

enum class Curve { Linear, Stepped };

// A key of a rotate (a = degrees) or translate / scale (a = x, b = y) timeline. The curve shapes
// the way from this key to the next.
struct BoneKey {
  float time = 0;
  float a = 0, b = 0;
  Curve curve = Curve::Linear;
};

struct BoneTimeline {
  int bone = 0;
  std::vector<BoneKey> rotate, translate, scale;
};

struct AttachmentKey {
  float time = 0;
  int attachment = -1;  // -1 clears the slot
};

struct SlotTimeline {
  int slot = 0;
  std::vector<AttachmentKey> attachment;
};

class SkeletonAnimation {
 public:
  const std::string& getName() const { return name_; }
  float getDuration() const { return duration_; }
  const std::vector<BoneTimeline>& boneTimelines() const { return bones_; }
  const std::vector<SlotTimeline>& slotTimelines() const { return slots_; }

 private:
  friend class SkeletonLoader;
  std::string name_;
  float duration_ = 0;
  std::vector<BoneTimeline> bones_;
  std::vector<SlotTimeline> slots_;
};

class SkeletonData {
 public:
  // Reads and checks a skeleton and its atlas from files (paths as they are). Positions and sizes
  // are multiplied by `scale`. On failure returns null and sets `error` to a message naming the
  // file and the line or key at fault. The skeletons read last are kept: the same files at the
  // same scale, unchanged since, give the description read before.
  static std::shared_ptr<const SkeletonData> loadFiles(const std::string& jsonPath, const std::string& atlasPath,
                                                       float scale, std::string& error);
  // The same from texts already read; the names are used in messages and for the image path.
  static std::shared_ptr<const SkeletonData> parse(std::string_view json, const std::string& jsonName,
                                                   std::string_view atlas, const std::string& atlasName, float scale,
                                                   std::string& error);

  float getWidth() const { return width_; }
  float getHeight() const { return height_; }
  const std::vector<BoneData>& getBones() const { return bones_; }
  const std::vector<SlotData>& getSlots() const { return slots_; }
  // Animations in file order.
  const std::vector<SkeletonAnimation>& getAnimations() const { return animations_; }
  const SkeletonAtlas& getAtlas() const { return atlas_; }

  int findBone(const std::string& name) const;  // -1 when missing
  int findSlot(const std::string& name) const;
  const SkeletonAnimation* findAnimation(const std::string& name) const;

 private:
  friend class SkeletonLoader;
  float width_ = 0, height_ = 0;
  std::vector<BoneData> bones_;
  std::vector<SlotData> slots_;
  std::vector<SkeletonAnimation> animations_;
  SkeletonAtlas atlas_;
  std::unordered_map<std::string, int> boneIndex_, slotIndex_, animationIndex_;
};

}  // namespace engine
