#pragma once
// Per-node timers and per-frame updates, stepped by the director (frame steps 3 and 4).
//
// One timer per operation and node: scheduling a key that is pending restarts it with the new
// delay and interval. A timer scheduled inside a callback counts its delay from that moment and
// does not fire in the same step; one unscheduled during the step never fires again.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Node;

class Scheduler {
 public:
  using Callback = std::function<void(float)>;

  // repeat: fires after the first one (Node::kRepeatForever for endless). interval 0 with repeat
  // means "every frame".
  void schedule(Node* target, const std::string& key, Callback fn, int64_t intervalMicros, unsigned repeat,
                int64_t delayMicros);
  void unschedule(Node* target, const std::string& key);
  bool isScheduled(const Node* target, const std::string& key) const;
  void unscheduleAll(Node* target);  // timers and the per-frame update of this node only
  void scheduleUpdate(Node* target);
  void unscheduleUpdate(Node* target);
  bool hasUpdate(const Node* target) const;

  // Frame step 3 (updates) and 4 (timers), for a frame of dt microseconds.
  void runUpdates(int64_t dtMicros, uint64_t frame);
  void runTimers(int64_t dtMicros, uint64_t frame);
  // The frame number that schedule calls made now belong to.
  void setCurrentFrame(uint64_t frame) { currentFrame_ = frame; }

  std::size_t timerCount() const;
  void clear();

 private:
  struct Timer {
    Node* target;
    std::string key;
    Callback fn;
    int64_t interval;
    int64_t delay;
    uint64_t remaining;  // fires left after the next one; UINT64_MAX for endless
    int64_t elapsed = 0;
    bool fired = false;  // the first fire (after the delay) has happened
    bool dead = false;
    uint64_t frame = 0;  // the frame it was scheduled in: it runs from the next one
    uint64_t order = 0;
  };
  struct Update {
    Node* target;
    bool dead = false;
    uint64_t frame = 0;
  };
  Timer* find(const Node* target, const std::string& key);
  const Timer* find(const Node* target, const std::string& key) const;
  void compact();

  std::vector<Timer*> timers_;
  std::vector<Update> updates_;
  uint64_t nextOrder_ = 1;
  bool inTimers_ = false;
  bool inUpdates_ = false;
  uint64_t currentFrame_ = 0;
};

}  // namespace engine
