#pragma once
// The scene-graph node: transform, children, actions, timers and drawing hooks.
//
// Transform: position, anchor point (pivot for rotation and scale, and the point placed at the
// position), content size, scale x/y, rotation in degrees clockwise. Layers and scenes ignore the
// anchor for placement: their position names their lower-left corner and the anchor only moves the
// pivot.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Action;
class Canvas;
class Scene;

class Node : public Ref {
 public:
  static constexpr int kInvalidTag = -1;

  static Node* create() { return createObject<Node>(); }
  virtual bool init() { return true; }

  // ---- kind and identity -----------------------------------------------------------------
  // The class name shown in dumps and the scene log ("MainScreen", "Sprite", ...).
  virtual std::string className() const;
  virtual bool isLayer() const { return false; }
  virtual bool isScene() const { return false; }
  // The image a node shows, "" for none (sprites, menu items); used by dumps and @IMAGE lookups.
  virtual std::string imageName() const { return {}; }

  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }
  void setName(const std::string& name) { name_ = name; }
  const std::string& getName() const { return name_; }

  // ---- transform ---------------------------------------------------------------------------
  virtual void setPosition(const Vec2& p);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return position_; }
  void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
  void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  virtual void setAnchorPoint(const Vec2& a) { anchor_ = a; }
  const Vec2& getAnchorPoint() const { return anchor_; }
  Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
  virtual void setContentSize(const Size& s) { size_ = s; }
  const Size& getContentSize() const { return size_; }
  virtual void setScale(float s) { scaleX_ = scaleY_ = s; }
  void setScale(float sx, float sy) {
    setScaleX(sx);
    setScaleY(sy);
  }
  virtual void setScaleX(float s) { scaleX_ = s; }
  virtual void setScaleY(float s) { scaleY_ = s; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // The uniform scale; meaningful when both axes agree (returns x otherwise).
  float getScale() const { return scaleX_; }
  virtual void setRotation(float degreesClockwise) { rotation_ = degreesClockwise; }
  float getRotation() const { return rotation_; }
  // Layers and scenes: position is the lower-left corner whatever the anchor.
  void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

  // ---- appearance --------------------------------------------------------------------------
  virtual void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }
  // Opacity belongs to the node itself; children keep theirs unless cascading is switched on
  // (which only affects drawing).
  virtual void setOpacity(uint8_t o) { opacity_ = o; }
  uint8_t getOpacity() const { return opacity_; }
  void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  virtual void setColor(const Color3B& c) { color_ = c; }
  const Color3B& getColor() const { return color_; }

  // ---- hierarchy ---------------------------------------------------------------------------
  // Children are kept in local z order, then insertion order.
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  void removeFromParent() { removeFromParentAndCleanup(true); }
  void removeFromParentAndCleanup(bool cleanup);
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  const std::vector<Node*>& getChildren() const;
  std::size_t getChildrenCount() const { return children_.size(); }
  Node* getParent() const { return parent_; }
  // The scene this node belongs to, or null.
  Scene* getScene() const;

  void setLocalZOrder(int z);
  int getLocalZOrder() const { return localZ_; }
  // Overrides the tree order for drawing and touch order (0 = follow the tree).
  void setGlobalZOrder(float z) { globalZ_ = z; }
  float getGlobalZOrder() const { return globalZ_; }
  // Insertion order among siblings, for sorting; increases with every addChild.
  uint64_t orderOfArrival() const { return arrival_; }

  // ---- life cycle --------------------------------------------------------------------------
  // Entering the running scene resumes the node's timers and actions; leaving pauses them.
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  virtual void onExit();
  // Stops actions and timers of this node and its whole subtree.
  virtual void cleanup();
  bool isRunning() const { return running_; }
  // Pauses/resumes this node's own timers, actions and listeners.
  void pause();
  void resume();
  bool isPaused() const { return paused_; }
  // Timers, actions and listeners of a node run only while it is in the running scene and not
  // paused.
  bool isActive() const { return running_ && !paused_; }

  // ---- space -------------------------------------------------------------------------------
  AffineTransform getNodeToParentTransform() const;
  AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
  Vec2 convertToNodeSpace(const Vec2& world) const;
  Vec2 convertToWorldSpace(const Vec2& local) const;
  // Content rectangle in the parent's space (axis-aligned hull).
  virtual Rect getBoundingBox() const;

  // ---- actions -----------------------------------------------------------------------------
  // Counts as running at once; starts and takes its first step in the next frame.
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  void stopAllActionsByTag(int tag);
  Action* getActionByTag(int tag) const;
  std::size_t getNumberOfRunningActions() const;

  // ---- timers ------------------------------------------------------------------------------
  // One timer per operation and node: scheduling a pending one restarts it, never adds a second.
  // Member functions are keyed by the member pointer; std::function timers by their key.
  template <class T>
  void scheduleOnce(void (T::*fn)(float), float delay) {
    scheduleMember(fn, 0, 0, delay);
  }
  // repeat = extra fires after the first (as usual for such timers); kRepeatForever for endless.
  static constexpr unsigned kRepeatForever = 0xffffffffu;
  template <class T>
  void schedule(void (T::*fn)(float), float interval = 0, unsigned repeat = kRepeatForever, float delay = 0) {
    scheduleMember(fn, interval, repeat, delay);
  }
  template <class T>
  void unschedule(void (T::*fn)(float)) {
    unscheduleKey(memberKey(fn));
  }
  template <class T>
  bool isScheduled(void (T::*fn)(float)) const {
    return isScheduledKey(memberKey(fn));
  }
  void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
  void schedule(std::function<void(float)> fn, float interval, const std::string& key);
  void schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay, const std::string& key);
  void unschedule(const std::string& key) { unscheduleKey("k:" + key); }
  bool isScheduled(const std::string& key) const { return isScheduledKey("k:" + key); }
  // Removes this node's timers and its per-frame update (not its children's).
  void unscheduleAllCallbacks();
  // Per-frame update: calls update(dt) once every frame from the next frame on.
  void scheduleUpdate();
  void unscheduleUpdate();
  virtual void update(float dt) {}

  // Skeletons and particle systems advance here, right after the actions of the frame, by the
  // frame's game time in whole microseconds.
  virtual void advanceAnimation(int64_t dtMicros) {}
  void setAnimated(bool on);
  bool isAnimated() const { return animated_; }

  // ---- drawing -----------------------------------------------------------------------------
  // Draws this node alone (not its children); `toWorld` maps node space to design space and
  // `alpha` is the effective opacity (0..1).
  virtual void draw(Canvas& canvas, const AffineTransform& toWorld, float alpha) {}

  Node();
  ~Node() override;

 protected:
  // Sorts children by (local z, arrival) when needed.
  void sortChildren() const;

 private:
  using TimerFn = std::function<void(float)>;
  template <class T>
  static std::string memberKey(void (T::*fn)(float)) {
    std::string key = "m:";
    key.append(reinterpret_cast<const char*>(&fn), sizeof fn);
    return key;
  }
  template <class T>
  void scheduleMember(void (T::*fn)(float), float interval, unsigned repeat, float delay) {
    T* self = static_cast<T*>(this);
    scheduleKey(
        memberKey(fn), [self, fn](float dt) { (self->*fn)(dt); }, interval, repeat, delay);
  }
  void scheduleKey(const std::string& key, TimerFn fn, float interval, unsigned repeat, float delay);
  void unscheduleKey(const std::string& key);
  bool isScheduledKey(const std::string& key) const;
  void setParent(Node* p) { parent_ = p; }
  void detachChild(Node* child, bool cleanup);
  void insertChild(Node* child, int z);

  Vec2 position_;
  Vec2 anchor_;
  Size size_;
  float scaleX_ = 1, scaleY_ = 1;
  float rotation_ = 0;
  bool ignoreAnchor_ = false;
  bool visible_ = true;
  uint8_t opacity_ = 255;
  bool cascadeOpacity_ = false;
  Color3B color_;
  int tag_ = kInvalidTag;
  std::string name_;
  int localZ_ = 0;
  float globalZ_ = 0;
  uint64_t arrival_ = 0;
  Node* parent_ = nullptr;
  mutable std::vector<Node*> children_;
  mutable bool childrenDirty_ = false;
  bool running_ = false;
  bool paused_ = false;
  bool animated_ = false;

  friend class Director;
};

using NodePtr = RefPtr<Node>;

}  // namespace engine
