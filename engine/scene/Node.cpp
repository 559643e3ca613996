/*
 * Keeps the node tree and carries enter, exit and cleanup calls down it. A parent holds one
 * reference to each child and sorts its children lazily, when getChildren is called. Entering and
 * leaving the running tree update the animated list, and leaving drops touch claims; actions and
 * timers are forwarded to the director's managers and are dropped by cleanup, not by exit.
 * Callbacks may change the tree, so the life-cycle walks go over retained copies of the child
 * list.
 */
#include "engine/scene/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/Clock.h"
#include "engine/scene/Action.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace engine {
namespace {
// One rising counter for all nodes. It orders siblings of equal z by when they were added, and a
// node added again gets a new number and goes behind its equals.
uint64_t g_arrival = 0;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

Node::Node() : anchor_(0, 0) {}

Node::~Node() {
  // Timers and listeners keep plain pointers: drop them. (Running actions retain the node, so
  // none can be left here.)
  Director& d = Director::instance();
  d.getScheduler().unscheduleAll(this);
  d.getEventDispatcher().removeEventListenersForTarget(this);
  if (animated_) d.removeAnimatedNode(this);
  for (Node* c : children_) {
    // A child retained elsewhere can outlive this node; clearing its parent avoids a dangling
    // pointer and lets it be added to another node.
    c->setParent(nullptr);
    c->release();
  }
}

std::string Node::className() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // The demangled name is allocated with malloc, hence free as the deleter. If demangling fails,
  // the mangled name is used.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string out = status == 0 && name ? name.get() : mangled;
  // Matches at the start only: "engine::Node" becomes "Node", while names from other namespaces
  // stay whole.
  if (out.rfind("engine::", 0) == 0) out = out.substr(8);
  return out;
}

void Node::setPosition(const Vec2& p) { position_ = p; }

// ---- hierarchy -------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0); }

void Node::addChild(Node* child, int z) {
  // A child that already has a parent is ignored, not moved: remove it from the old parent first.
  if (!child || child->parent_ || child == this) return;
  insertChild(child, z);
}

void Node::addChild(Node* child, int z, int tag) {
  if (!child || child->parent_ || child == this) return;
  // Set after the guard, so a refused call leaves the child's tag as it was.
  child->tag_ = tag;
  insertChild(child, z);
}

void Node::insertChild(Node* child, int z) {
  // The parent's reference, given back by detachChild or by the destructor.
  child->retain();
  child->localZ_ = z;
  child->arrival_ = ++g_arrival;
  child->setParent(this);
  children_.push_back(child);
  childrenDirty_ = true;
  // Under a running parent the child enters at once, with its parent already set. Otherwise it
  // waits for the parent's onEnter.
  if (running_) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

void Node::sortChildren() const {
  if (!childrenDirty_) return;
  // Children with z 2, 0, 0 and arrivals 1, 2, 3 end up with arrivals in the order 2, 3, 1.
  std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
    if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
    return a->arrival_ < b->arrival_;
  });
  childrenDirty_ = false;
}

// This is the live vector: code that may add or remove children while looping must take its own
// copy, as the life-cycle methods do.
const std::vector<Node*>& Node::getChildren() const {
  sortChildren();
  return children_;
}

void Node::setLocalZOrder(int z) {
  if (z == localZ_) return;
  localZ_ = z;
  if (parent_) parent_->childrenDirty_ = true;
}

void Node::detachChild(Node* child, bool cleanup) {
  // Keep the child alive until it has left the tree; it may be in its own callback.
  RefPtr<Node> keep(child);
  // The exit callbacks run while the child is still attached, so they can still reach its parent
  // and scene.
  if (child->running_) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  // Without cleanup the actions and timers stay registered for the detached child, so it can be
  // added again with them in place.
  if (cleanup) child->cleanup();
  // Those callbacks may have sorted or removed children (this one too): look it up again.
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;  // removed meanwhile, and that removal dropped our reference
  child->setParent(nullptr);
  children_.erase(it);
  // The caller's frame may still use it: the pool drops the parent's reference at the frame end.
  child->autorelease();
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child || std::find(children_.begin(), children_.end(), child) == children_.end()) return;
  detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) { removeChild(getChildByTag(tag), cleanup); }

// The list is read afresh for each child, so one added by an exit callback is removed as well.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
  while (!children_.empty()) detachChild(children_.back(), cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

// Searches direct children only. When tags repeat, the lowest z wins, then the earliest added.
Node* Node::getChildByTag(int tag) const {
  for (Node* c : getChildren())
    if (c->tag_ == tag) return c;
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* c : getChildren())
    if (c->name_ == name) return c;
  return nullptr;
}

Scene* Node::getScene() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  return n->isScene() ? static_cast<Scene*>(const_cast<Node*>(n)) : nullptr;
}

// ---- life cycle ------------------------------------------------------------------------------

void Node::onEnter() {
  // Set before the children are visited, so a child added by a callback enters at once through
  // insertChild. The running_ check below stops a second entry if the copy holds that child too.
  running_ = true;
  if (animated_) Director::instance().addAnimatedNode(this);
  // Copy: a child's onEnter may add or remove siblings.
  std::vector<RefPtr<Node>> kids(getChildren().begin(), getChildren().end());
  for (auto& c : kids)
    if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
  std::vector<RefPtr<Node>> kids(getChildren().begin(), getChildren().end());
  for (auto& c : kids)
    if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
  std::vector<RefPtr<Node>> kids(getChildren().begin(), getChildren().end());
  for (auto& c : kids)
    if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
  // Cleared before the children exit, so a child added by one of their callbacks does not enter a
  // tree that is being left.
  running_ = false;
  if (animated_) Director::instance().removeAnimatedNode(this);
  std::vector<RefPtr<Node>> kids(getChildren().begin(), getChildren().end());
  for (auto& c : kids)
    if (c->parent_ == this && c->running_) c->onExit();
  // A node that left the running scene loses its claims on touches.
  Director::instance().getEventDispatcher().dropClaimsOf(this);
}

void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  std::vector<RefPtr<Node>> kids(getChildren().begin(), getChildren().end());
  for (auto& c : kids) c->cleanup();
}

void Node::pause() { paused_ = true; }
void Node::resume() { paused_ = false; }

void Node::setAnimated(bool on) {
  if (animated_ == on) return;
  animated_ = on;
  // Off the running tree only the flag is kept; onEnter adds the node to the director's list
  // later.
  if (!running_) return;
  if (on) Director::instance().addAnimatedNode(this);
  else Director::instance().removeAnimatedNode(this);
}

// ---- space -----------------------------------------------------------------------------------

AffineTransform Node::getNodeToParentTransform() const {
  Vec2 pivot = getAnchorPointInPoints();
  // With the anchor ignored, the position names the content's origin corner. Adding the pivot
  // still lets rotation and scale work around the anchor.
  Vec2 origin = ignoreAnchor_ ? position_ + pivot : position_;
  double rad = rotation_ * kPi / 180.0;
  float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
  // Clockwise rotation with y up: (x, y) -> (x c + y s, -x s + y c).
  AffineTransform m;
  m.a = c * scaleX_;
  m.b = -s * scaleX_;
  m.c = s * scaleY_;
  m.d = c * scaleY_;
  // The translation is chosen so that the pivot lands on origin. With pivot (50, 25), position
  // (200, 100), scale 2 and no rotation, tx = 200 - 100 = 100 and ty = 100 - 50 = 50, which maps
  // the pivot back to (200, 100).
  m.tx = origin.x - (m.a * pivot.x + m.c * pivot.y);
  m.ty = origin.y - (m.b * pivot.x + m.d * pivot.y);
  return m;
}

AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform m = getNodeToParentTransform();
  // Each ancestor multiplies from the left, so a point passes through the node's own transform
  // first and the topmost one last. Nothing is cached: the cost grows with depth.
  for (const Node* p = parent_; p; p = p->parent_) m = p->getNodeToParentTransform() * m;
  return m;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }

Vec2 Node::convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }

// In the parent's coordinates and from this node's own size; children that reach outside it are
// not counted.
Rect Node::getBoundingBox() const { return getNodeToParentTransform().apply(Rect(0, 0, size_.width, size_.height)); }

// ---- actions ---------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
  Director::instance().getActionManager().addAction(action, this);
  return action;
}

void Node::stopAllActions() { Director::instance().getActionManager().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { Director::instance().getActionManager().removeAction(action); }
void Node::stopActionByTag(int tag) { Director::instance().getActionManager().removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { Director::instance().getActionManager().removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const {
  return Director::instance().getActionManager().getActionByTag(tag, this);
}
std::size_t Node::getNumberOfRunningActions() const {
  return Director::instance().getActionManager().numberOfRunningActions(this);
}

// ---- timers ----------------------------------------------------------------------------------

void Node::scheduleKey(const std::string& key, TimerFn fn, float interval, unsigned repeat, float delay) {
  Director::instance().getScheduler().schedule(this, key, std::move(fn), secondsToMicros(interval), repeat,
                                               secondsToMicros(delay));
}

void Node::unscheduleKey(const std::string& key) { Director::instance().getScheduler().unschedule(this, key); }

bool Node::isScheduledKey(const std::string& key) const {
  return Director::instance().getScheduler().isScheduled(this, key);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
  // The "k:" prefix keeps these names apart from keys given straight to scheduleKey. A timer named
  // "tick" is stored as "k:tick", and unscheduleKey and isScheduledKey need that full form.
  scheduleKey("k:" + key, std::move(fn), 0, 0, delay);
}

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
  scheduleKey("k:" + key, std::move(fn), interval, kRepeatForever, 0);
}

void Node::schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                    const std::string& key) {
  scheduleKey("k:" + key, std::move(fn), interval, repeat, delay);
}

void Node::unscheduleAllCallbacks() { Director::instance().getScheduler().unscheduleAll(this); }
void Node::scheduleUpdate() { Director::instance().getScheduler().scheduleUpdate(this); }
void Node::unscheduleUpdate() { Director::instance().getScheduler().unscheduleUpdate(this); }

}  // namespace engine
