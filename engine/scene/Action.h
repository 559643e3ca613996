#pragma once
// Actions: timed changes run on a node by the director's action manager.
//
// An action run at game time T starts (start(), then its first step) in the next frame's action
// step and lands exactly on its end value at T + duration. Every action gets one start() call and
// exactly one stop() call: when it finishes, or when it, an enclosing action or all its node's
// actions are stopped.
#include <cstdint>

#include "engine/core/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
 public:
  static constexpr int kInvalidTag = -1;

  // Called once when the action starts on `target`.
  virtual void start(Node* target);
  // Called exactly once: when the action finishes or is stopped.
  virtual void stop();
  // Advances the action by dt microseconds (top-level driving by the action manager).
  virtual void step(int64_t dtMicros) = 0;
  virtual bool isDone() const = 0;
  // Whether a repeating action (repeat, repeat forever) runs now: this one, or one inside it at
  // any depth that has started and not finished ("pulsing" checks read it).
  virtual bool isRepeating() const { return false; }

  // Copies and reverses; the default yields no action.
  virtual Action* clone() const { return nullptr; }
  virtual Action* reverse() const { return nullptr; }

  // Between start() and stop().
  bool isRunning() const { return running_; }
  Node* getTarget() const { return target_; }
  void setTarget(Node* t) { target_ = t; }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

 protected:
  Node* target_ = nullptr;
  int tag_ = kInvalidTag;
  // Between start() and stop(); containers check it after every child call, since a child (a
  // call-back, a remove-self) may stop the whole action from inside its own step.
  bool running_ = false;
};

// An action with a duration. The progress hook update(t) gets t from 0 to 1 (an easing may take
// it outside that range); it lands exactly on t = 1 at the end.
class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return static_cast<float>(durationMicros_) / 1e6f; }
  void setDuration(float seconds);
  int64_t getDurationMicros() const { return durationMicros_; }
  void setDurationMicros(int64_t us) { durationMicros_ = us < 0 ? 0 : us; }

  // The progress hook subclasses implement.
  virtual void update(float t) {}
  // What drivers and containers call; containers override it to place their children exactly.
  virtual void updateTo(double t) { update(static_cast<float>(t)); }

  void start(Node* target) override;
  void step(int64_t dtMicros) override;
  bool isDone() const override;
  FiniteTimeAction* clone() const override { return nullptr; }
  FiniteTimeAction* reverse() const override { return nullptr; }

  int64_t getElapsedMicros() const { return elapsedMicros_; }

 protected:
  // The time position (microseconds) that t stands for; exact when t comes from this action's
  // own step(), so containers driven at the top never drift.
  int64_t positionAt(double t) const;

  int64_t durationMicros_ = 0;
  int64_t elapsedMicros_ = 0;
  // A zero-duration action is done only once it has taken its step.
  bool stepped_ = false;
};

// An action that takes time; the base of the game's own timed actions.
class ActionInterval : public FiniteTimeAction {
 public:
  bool initWithDuration(float seconds) {
    setDuration(seconds);
    return true;
  }
};

// An action of zero duration: it acts once, at its first step, with t = 1.
class ActionInstant : public FiniteTimeAction {
 public:
  ActionInstant() { durationMicros_ = 0; }
};

}  // namespace engine
