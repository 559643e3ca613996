/*
 * Joins a shared skeleton description, a pose and an animation state into one scene node. Loading
 * comes first because the pose and the state are both built from the description, and the methods
 * using these three do so unchecked, so they need an init that succeeded. As time advances, the
 * state works on the pose, and drawing and bounds read slots, bones and attachments back from it.
 * The atlas texture is requested at most once per node.
 */
#include "engine/skeleton/SkeletonNode.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/graphics/Canvas.h"
#include "engine/platform/FileUtils.h"

namespace engine {

SkeletonNode* SkeletonNode::createWithFile(const std::string& jsonFile, const std::string& atlasFile, float scale) {
  return createObject<SkeletonNode>(jsonFile, atlasFile, scale);
}

bool SkeletonNode::init(const std::string& jsonFile, const std::string& atlasFile, float scale) {
  if (!Node::init()) return false;
  std::string error;
  const FileUtils& files = FileUtils::instance();
  std::string jsonPath = files.fullPathForFilename(jsonFile);
  std::string atlasPath = files.fullPathForFilename(atlasFile);
  // With both files missing, only the json file is reported. A missing path leaves data_ null just
  // as a failed load does, so the single check below covers all three failures.
  if (jsonPath.empty()) error = jsonFile + ": file not found";
  else if (atlasPath.empty()) error = atlasFile + ": file not found";
  else data_ = SkeletonData::loadFiles(jsonPath, atlasPath, scale, error);
  if (!data_) {
    logPrint(LogPriority::Error, "engine", "skeleton not loaded: %s", error.c_str());
    return false;
  }
  pose_ = std::make_unique<SkeletonPose>(data_);
  state_ = std::make_unique<AnimationState>(data_);
  setAnimated(true);
  // Decoded ahead meanwhile, where pictures are (a skeleton often shows only later in its scene).
  TextureCache::instance().preload({data_->getAtlas().getImagePath()});
  return true;
}

TrackEntry* SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
  return state_->setAnimation(track, name, loop);
}

TrackEntry* SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay) {
  return state_->addAnimation(track, name, loop, delay);
}

// The pointers lead into the shared description, not to copies, so they must not outlive the last
// owner of that description.
std::vector<const SkeletonAnimation*> SkeletonNode::getAnimations() const {
  std::vector<const SkeletonAnimation*> out;
  out.reserve(data_->getAnimations().size());
  for (const SkeletonAnimation& a : data_->getAnimations()) out.push_back(&a);
  return out;
}

// An empty attachment name hides whatever the slot shows and counts as success.
bool SkeletonNode::setAttachment(const std::string& slotName, const std::string& attachmentName) {
  SkeletonSlot* slot = pose_->findSlot(slotName);
  return slot && slot->setAttachment(attachmentName);
}

Rect SkeletonNode::getBoundingBox() const { return getNodeToParentTransform().apply(pose_->getBounds()); }

void SkeletonNode::advanceAnimation(int64_t dtMicros) { state_->advance(dtMicros, *pose_); }

Texture* SkeletonNode::atlasTexture() {
  if (!textureTried_) {
    // Set before the load, so a picture that cannot be read is tried once and not again at every
    // draw.
    textureTried_ = true;
    texture_ = TextureCache::instance().addImage(data_->getAtlas().getImagePath());
  }
  return texture_.get();
}

void SkeletonNode::draw(Canvas& canvas, const AffineTransform& toWorld, float alpha) {
  bool any = false;
  // With no attachment in any slot the picture is never requested. Slot alpha is not looked at
  // here, so a fully transparent slot still causes the load.
  for (const SkeletonSlot* slot : pose_->getSlots()) any = any || slot->getAttachment();
  Texture* texture = any ? atlasTexture() : nullptr;
  if (!texture) return;
  const auto& regions = data_->getAtlas().getRegions();
  const Color3B& node = getColor();
  // Clamping the factor keeps the product within 0 to 255, so the narrowing cast cannot wrap: 200
  // at 0.5 gives 100, and 200 at 1.5 stays 200.
  auto channel = [](uint8_t n, float s) { return static_cast<uint8_t>(std::lround(n * std::clamp(s, 0.0f, 1.0f))); };
  for (const SkeletonSlot* slot : pose_->getSlots()) {
    const RegionAttachment* att = slot->getAttachment();
    if (!att) continue;
    const Color4F& c = slot->getColor();
    float a = alpha * std::clamp(c.a, 0.0f, 1.0f);
    if (a <= 0) continue;
    const AtlasRegion& r = regions[static_cast<std::size_t>(att->region)];
    Color3B tint{channel(node.r, c.r), channel(node.g, c.g), channel(node.b, c.b)};
    // The transforms apply from right to left: attachment rectangle to bone, bone to skeleton,
    // skeleton to world. The target rectangle is centred on the origin because toBone expects
    // that; a 40 x 20 attachment gives (-20, -10, 40, 20).
    canvas.drawTexture(*texture, Rect(float(r.x), float(r.y), float(r.width), float(r.height)),
                       toWorld * slot->getBone()->getWorldTransform() * att->toBone,
                       Rect(-att->width / 2, -att->height / 2, att->width, att->height), a, tint);
  }
}

}  // namespace engine
