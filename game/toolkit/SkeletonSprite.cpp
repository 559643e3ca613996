#include "toolkit/SkeletonSprite.h"

#include "engine/core/Log.h"
#include "engine/graphics/Texture.h"
#include "engine/skeleton/SkeletonNode.h"

using namespace engine;

SkeletonSprite* SkeletonSprite::create(const std::string& file, SkeletonNode* skeleton) {
  auto* sprite = createObjectWith<SkeletonSprite>([&](SkeletonSprite* s) { return s->initWithFile(file, skeleton); });
  if (!sprite) return nullptr;
  skeleton->addChild(sprite, 0);
  return sprite;
}

bool SkeletonSprite::initWithFile(const std::string& file, SkeletonNode* skeleton) {
  Texture* texture = TextureCache::instance().addImage(file);
  if (!texture) return false;
  Size size = texture->getContentSize();
  return initWithFile(file, Rect(0, 0, size.width, size.height), skeleton);
}

bool SkeletonSprite::initWithFile(const std::string& file, const Rect& rect, SkeletonNode* skeleton) {
  if (!skeleton) {
    logPrint(LogPriority::Error, "toolkit", "SkeletonSprite \"%s\": no skeleton to carry it", file.c_str());
    return false;
  }
  if (!Sprite::initWithFile(file, rect)) return false;
  skeleton_ = skeleton;
  scheduleUpdate();
  return true;
}

void SkeletonSprite::AttachBone(const std::string& boneName) {
  boneName_ = boneName;
  bone_ = skeleton_ ? skeleton_->findBone(boneName_) : nullptr;
}

void SkeletonSprite::AttachBone(const std::string& boneName, float offsetX, float offsetY) {
  AttachBone(boneName);
  SetOffsetPosition(offsetX, offsetY);
}

void SkeletonSprite::update(float) {
  // Taken off its skeleton, the sprite no longer knows that the bone is alive.
  if (!bone_ || getParent() != skeleton_) return;
  if (followScale_) {
    // Crossed, unlike the position: x follows the bone's y scale and y its x scale.
    setScaleX(bone_->getScaleY());
    setScaleY(bone_->getScaleX());
  }
  // The skeleton counts angles counter-clockwise, the engine clockwise.
  if (followRotation_) setRotation(-bone_->getRotation());
  setPosition(bone_->getWorldX() + offset_.x, bone_->getWorldY() + offset_.y);
}

SkeletonSprite::~SkeletonSprite() = default;
