/*
 * Holds the changeable state of one skeleton instance and derives world transforms and bounds from
 * it. Bones and slots point back into the shared description, which the pose keeps alive. Local
 * bone values are turned into world matrices only by updateWorldTransform, so code that writes
 * local values must call it before world positions or bounds are read.
 */
#include "engine/skeleton/SkeletonPose.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr float kDegrees = 3.14159265358979323846f / 180;
// Needs static lifetime because getAttachmentName returns a reference to it.
const std::string kNone;
}  // namespace

const std::string& SkeletonSlot::getAttachmentName() const {
  return attachment_ < 0 ? kNone : data_->attachments[static_cast<std::size_t>(attachment_)].name;
}

const RegionAttachment* SkeletonSlot::getAttachment() const {
  return attachment_ < 0 ? nullptr : &data_->attachments[static_cast<std::size_t>(attachment_)];
}

bool SkeletonSlot::setAttachment(const std::string& name) {
  if (name.empty()) {
    attachment_ = -1;
    return true;
  }
  // Looked up into a local first, so an unknown name leaves the current attachment showing.
  int index = data_->findAttachment(name);
  if (index < 0) return false;
  attachment_ = index;
  return true;
}

SkeletonPose::SkeletonPose(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
  const auto& bones = data_->getBones();
  const auto& slots = data_->getSlots();
  // Both vectors get their final size before any address is taken. Growing them later would leave
  // parent_, bone_ and the pointer lists dangling.
  bones_.resize(bones.size());
  slots_.resize(slots.size());
  for (std::size_t i = 0; i < bones.size(); ++i) {
    bones_[i].data_ = &bones[i];
    if (bones[i].parent >= 0) bones_[i].parent_ = &bones_[static_cast<std::size_t>(bones[i].parent)];
    bonePtrs_.push_back(&bones_[i]);
  }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    slots_[i].data_ = &slots[i];
    slots_[i].bone_ = &bones_[static_cast<std::size_t>(slots[i].bone)];
    // Colours are copied from the description only here; the setup pose methods leave them alone.
    slots_[i].color_ = slots[i].color;
    slotPtrs_.push_back(&slots_[i]);
  }
  setToSetupPose();
}

SkeletonBone* SkeletonPose::findBone(const std::string& name) {
  int i = data_->findBone(name);
  return i < 0 ? nullptr : &bones_[static_cast<std::size_t>(i)];
}

SkeletonSlot* SkeletonPose::findSlot(const std::string& name) {
  int i = data_->findSlot(name);
  return i < 0 ? nullptr : &slots_[static_cast<std::size_t>(i)];
}

void SkeletonPose::setToSetupPose() {
  setBonesToSetupPose();
  setSlotsToSetupPose();
}

void SkeletonPose::setBonesToSetupPose() {
  for (SkeletonBone& b : bones_) {
    b.x_ = b.data_->x;
    b.y_ = b.data_->y;
    b.rotation_ = b.data_->rotation;
    b.scaleX_ = b.data_->scaleX;
    b.scaleY_ = b.data_->scaleY;
  }
  updateWorldTransform();
}

void SkeletonPose::setSlotsToSetupPose() {
  for (SkeletonSlot& s : slots_) s.attachment_ = s.data_->attachment;
}

// One forward pass is enough because a parent has a lower index than its children, so its world
// matrix is already fresh when a child multiplies by it.
void SkeletonPose::updateWorldTransform() {
  for (SkeletonBone& b : bones_) {
    float r = b.rotation_ * kDegrees, cs = std::cos(r), sn = std::sin(r);
    // The first two pairs are the images of the bone's x and y axes. With rotation 90, scaleX 2
    // and scaleY 1 they are about (0, 2) and (-1, 0), so bone point (1, 0) lands at (x_, y_ + 2).
    AffineTransform local{cs * b.scaleX_, sn * b.scaleX_, -sn * b.scaleY_, cs * b.scaleY_, b.x_, b.y_};
    b.world_ = b.parent_ ? b.parent_->world_ * local : local;
  }
}

Rect SkeletonPose::getBounds() const {
  bool any = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const SkeletonSlot& s : slots_) {
    const RegionAttachment* att = s.getAttachment();
    if (!att) continue;
    for (const Vec2& corner : att->corners) {
      Vec2 p = s.bone_->world_.apply(corner);
      // The first corner seeds the hull. Starting from the zeros instead would pull in the origin:
      // corners from x = 100 to 140 would give a width of 140, not 40.
      if (!any) {
        x0 = x1 = p.x;
        y0 = y1 = p.y;
        any = true;
      }
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
