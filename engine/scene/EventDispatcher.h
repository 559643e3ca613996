#pragma once
// Input: touches (one finger in the game, several supported), keys and the accelerometer.
//
// Touch coordinates arrive in window pixels (origin top-left) and are converted to design units
// (origin bottom-left). Queued input is dispatched at the start of the next frame. Scene-graph
// listeners are asked front to back in drawing order; a claiming listener that swallows stops the
// touch there. One global switch turns all dispatch off and on; a switched-off listener hears
// nothing. A touch never stays claimed past its finger: an end its claimer will not hear (input
// off, the listener off) reaches it as a cancel, and a new press of a finger that is already
// down cancels that finger's earlier touch first.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Node;

class Touch {
 public:
  int getId() const { return id_; }
  Vec2 getLocation() const { return location_; }  // design units
  Vec2 getPreviousLocation() const { return previous_; }
  Vec2 getStartLocation() const { return start_; }
  Vec2 getDelta() const { return location_ - previous_; }
  Vec2 getLocationInView() const { return viewLocation_; }  // window pixels

 private:
  friend class EventDispatcher;
  int id_ = 0;
  Vec2 location_, previous_, start_, viewLocation_;
};

class Event {
 public:
  void stopPropagation() { stopped_ = true; }
  bool isStopped() const { return stopped_; }
  Node* getCurrentTarget() const { return target_; }

 private:
  friend class EventDispatcher;
  bool stopped_ = false;
  Node* target_ = nullptr;
};

enum class KeyCode : int { None = 0, Back = 6, Menu = 15, Enter = 35, Space = 59 };

struct Acceleration {
  double x = 0, y = 0, z = 0;  // in g; tilting left gives negative x
  double timestamp = 0;
};

class EventListener : public Ref {
 public:
  enum class Type { Touch, Touches, Key, Accel };
  virtual Type type() const = 0;
  // Every listener has its own switch.
  void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }
  Node* getNode() const { return node_; }
  bool isRegistered() const { return registered_; }

 private:
  friend class EventDispatcher;
  bool enabled_ = true;
  bool registered_ = false;
  Node* node_ = nullptr;  // scene-graph priority; null for fixed priority
  int fixedPriority_ = 0;
  uint64_t order_ = 0;
};

// One touch at a time per claim: began returns whether the listener claims the touch; moved and
// ended go only to claimers.
class TouchListener : public EventListener {
 public:
  static TouchListener* create() { return createObject<TouchListener>(); }
  bool init() { return true; }
  Type type() const override { return Type::Touch; }
  // Off unless set; can be switched at any time and applies from the next touch began.
  void setSwallowTouches(bool on) { swallow_ = on; }
  bool isSwallowTouches() const { return swallow_; }
  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;

 private:
  bool swallow_ = false;
};

// All touches at once: hears every touch that reaches it (it never claims or swallows).
class TouchesListener : public EventListener {
 public:
  static TouchesListener* create() { return createObject<TouchesListener>(); }
  bool init() { return true; }
  Type type() const override { return Type::Touches; }
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;
};

class KeyListener : public EventListener {
 public:
  static KeyListener* create() { return createObject<KeyListener>(); }
  bool init() { return true; }
  Type type() const override { return Type::Key; }
  std::function<void(KeyCode, Event*)> onKeyPressed;
  std::function<void(KeyCode, Event*)> onKeyReleased;
};

class AccelListener : public EventListener {
 public:
  static AccelListener* create(std::function<void(Acceleration*, Event*)> fn) {
    return createObject<AccelListener>(std::move(fn));
  }
  bool init(std::function<void(Acceleration*, Event*)> fn) {
    onAcceleration = std::move(fn);
    return true;
  }
  Type type() const override { return Type::Accel; }
  std::function<void(Acceleration*, Event*)> onAcceleration;
};

class EventDispatcher {
 public:
  // Listeners are retained while registered.
  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  void addEventListenerWithFixedPriority(EventListener* listener, int priority);
  void removeEventListener(EventListener* listener);
  void removeEventListenersForTarget(Node* node);
  void removeAllEventListeners();

  // The global switch (touch, keys, accelerometer). Off takes effect at once.
  void setEnabled(bool on) {
    enabled_ = on;
    ++switches_;
  }
  bool isEnabled() const { return enabled_; }
  // How many times the switch has been set, on or off: whoever set it can tell later whether
  // theirs is still the latest word.
  std::uint64_t switchCount() const { return switches_; }

  // Input from the platform, queued until the next frame. Positions in window pixels.
  void queueTouchBegan(int id, Vec2 windowPixels);
  void queueTouchMoved(int id, Vec2 windowPixels);
  void queueTouchEnded(int id, Vec2 windowPixels);
  void queueTouchCancelled(int id, Vec2 windowPixels);
  void queueKey(KeyCode key, bool pressed);
  // The device's accelerometer: while on, the latest reading is delivered once per frame.
  void setAccelerometerEnabled(bool on) { accelOn_ = on; }
  bool isAccelerometerEnabled() const { return accelOn_; }
  void setAcceleration(const Acceleration& a) {
    accel_ = a;
    haveAccel_ = true;
  }

  // Frame step 1: deliver what was queued.
  void dispatchQueued();
  // A node that left the running scene loses its claims.
  void dropClaimsOf(Node* node);
  // Drops every claim and queued event (scene teardown in tests).
  void reset();
  std::size_t listenerCount() const { return listeners_.size(); }

  ~EventDispatcher();

 private:
  struct Queued {
    enum Kind { Began, Moved, Ended, Cancelled, KeyDown, KeyUp } kind;
    int id = 0;
    Vec2 pixels;
    KeyCode key = KeyCode::None;
  };
  struct ActiveTouch {
    Touch touch;
    std::vector<RefPtr<EventListener>> claimers;
  };
  void dispatchTouch(const Queued& q);
  // A touch's move, end or cancel to those that claimed it; an end or cancel also ends the touch.
  // A claimer that would not hear an end (input off, its listener off) hears it cancelled.
  void deliverToClaimers(int id, Queued::Kind kind);
  void dispatchKey(const Queued& q);
  void dispatchAccel();
  bool listenerLive(EventListener* l) const;
  // Registered, and its node (if any) active in the running scene: its claims hold.
  bool claimHolds(EventListener* l) const;
  std::vector<EventListener*> orderedListeners(EventListener::Type type) const;
  std::vector<RefPtr<EventListener>> listeners_;  // in the order they were added
  std::vector<Queued> queue_;
  std::map<int, ActiveTouch> touches_;
  bool enabled_ = true;
  std::uint64_t switches_ = 0;
  bool accelOn_ = false;
  bool haveAccel_ = false;
  Acceleration accel_;
  uint64_t nextOrder_ = 1;
};

}  // namespace engine
