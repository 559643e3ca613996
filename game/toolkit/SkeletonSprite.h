#pragma once
// A picture a skeleton carries as a child and that follows one of its bones every frame: the
// bone's world position plus an offset, and (each switchable) the bone's own rotation and scale.
#include <string>

#include "engine/nodes/Sprite.h"

namespace engine {
class SkeletonNode;
class SkeletonBone;
}  // namespace engine

class SkeletonSprite : public engine::Sprite {
 public:
  // Added to the skeleton as a child at z-order 0. Null (nothing added) when the image cannot be
  // loaded or there is no skeleton.
  static SkeletonSprite* create(const std::string& file, engine::SkeletonNode* skeleton);

  using engine::Sprite::initWithFile;
  virtual bool initWithFile(const std::string& file, engine::SkeletonNode* skeleton);
  virtual bool initWithFile(const std::string& file, const engine::Rect& rect, engine::SkeletonNode* skeleton);

  // Follows the named bone from the next frame on; the offset stays as it is. A name the
  // skeleton lacks leaves the sprite where it is, as if unattached.
  void AttachBone(const std::string& boneName);
  void AttachBone(const std::string& boneName, float offsetX, float offsetY);
  void SetOffsetPosition(float x, float y) { offset_ = {x, y}; }
  float GetOffsetY() const { return offset_.y; }
  // Both on by default. Scenes that want a fixed picture size switch scaling off.
  void CanUpdateScaling(bool on) { followScale_ = on; }
  void CanUpdateRotation(bool on) { followRotation_ = on; }

  std::string className() const override { return "SkeletonSprite"; }
  void update(float dt) override;
  ~SkeletonSprite() override;

 private:
  // Not retained: the skeleton owns this sprite as its child, not the other way round. Only
  // followed while it is still the parent.
  engine::SkeletonNode* skeleton_ = nullptr;
  std::string boneName_;
  engine::SkeletonBone* bone_ = nullptr;
  engine::Vec2 offset_;
  bool followScale_ = true;
  bool followRotation_ = true;
};
