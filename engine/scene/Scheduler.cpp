/*
 * Runs per-node timers and per-frame updates, counting in whole microseconds and passing seconds
 * to the callbacks. Cancelling marks an entry dead, and the sweep waits until no step is walking
 * that list, so callbacks can schedule and unschedule while a step runs. New entries carry the
 * current frame number and are skipped until a later frame, so setCurrentFrame has to keep pace
 * with the frame passed to the run functions.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>
#include <limits>

#include "engine/scene/Node.h"

namespace engine {

Scheduler::Timer* Scheduler::find(const Node* target, const std::string& key) {
  for (Timer* t : timers_)
    if (!t->dead && t->target == target && t->key == key) return t;
  return nullptr;
}

const Scheduler::Timer* Scheduler::find(const Node* target, const std::string& key) const {
  return const_cast<Scheduler*>(this)->find(target, key);
}

void Scheduler::schedule(Node* target, const std::string& key, Callback fn, int64_t interval, unsigned repeat,
                         int64_t delay) {
  // Restarting a pending timer replaces it: it never adds a second one.
  if (Timer* old = find(target, key)) old->dead = true;
  // Negative times become 0. The 32-bit kRepeatForever is widened to the 64-bit maximum, the value
  // runTimers never counts down.
  auto* t = new Timer{target,
                      key,
                      std::move(fn),
                      std::max<int64_t>(interval, 0),
                      std::max<int64_t>(delay, 0),
                      repeat == Node::kRepeatForever ? std::numeric_limits<uint64_t>::max() : repeat};
  t->order = nextOrder_++;
  t->frame = currentFrame_;
  timers_.push_back(t);
}

void Scheduler::unschedule(Node* target, const std::string& key) {
  if (Timer* t = find(target, key)) t->dead = true;
  // runTimers walks its own list of raw Timer pointers, so freeing one during that step would
  // leave it dangling; the compact() at its end does the work instead.
  if (!inTimers_) compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const { return find(target, key) != nullptr; }

void Scheduler::unscheduleAll(Node* target) {
  for (Timer* t : timers_)
    if (t->target == target) t->dead = true;
  unscheduleUpdate(target);
  if (!inTimers_) compact();
}

void Scheduler::scheduleUpdate(Node* target) {
  if (hasUpdate(target)) return;
  updates_.push_back({target, false, currentFrame_});
}

void Scheduler::unscheduleUpdate(Node* target) {
  for (auto& u : updates_)
    if (u.target == target) u.dead = true;
  // Erasing during runUpdates would shift later entries under its index and skip one.
  if (!inUpdates_)
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const Update& u) { return u.dead; }),
                   updates_.end());
}

bool Scheduler::hasUpdate(const Node* target) const {
  return std::any_of(updates_.begin(), updates_.end(),
                     [target](const Update& u) { return !u.dead && u.target == target; });
}

void Scheduler::runUpdates(int64_t dt, uint64_t frame) {
  inUpdates_ = true;
  float seconds = static_cast<float>(dt) / 1e6f;
  // Index loop: updates may schedule new updates (they start next frame).
  for (std::size_t i = 0; i < updates_.size(); ++i) {
    if (updates_[i].dead) continue;
    if (updates_[i].frame >= frame) continue;
    Node* n = updates_[i].target;
    if (!n->isActive()) continue;
    // Keeps the node alive through its own update, which may drop the last other reference.
    RefPtr<Node> keep(n);
    n->update(seconds);
  }
  inUpdates_ = false;
  updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const Update& u) { return u.dead; }),
                 updates_.end());
}

void Scheduler::runTimers(int64_t dt, uint64_t frame) {
  inTimers_ = true;
  // Timers present at the start of the step, in scheduling order; ones added meanwhile wait.
  std::vector<Timer*> now;
  now.reserve(timers_.size());
  for (Timer* t : timers_)
    if (!t->dead && t->frame < frame) now.push_back(t);
  std::sort(now.begin(), now.end(), [](const Timer* a, const Timer* b) { return a->order < b->order; });
  for (Timer* t : now) {
    // An inactive node's timers gain no elapsed time, so they resume where they stopped.
    if (t->dead || !t->target->isActive()) continue;
    // Leftover time carries over: with interval 100000, no delay and a frame of 250000, a fresh
    // endless timer fires twice and keeps 50000 for the next frame.
    t->elapsed += dt;
    RefPtr<Node> keep(t->target);
    // Interval 0 repeating timers fire exactly once per frame; others once per whole interval.
    while (!t->dead) {
      // The first fire comes after the delay, or after one interval when there is none.
      int64_t due = t->fired ? t->interval : (t->delay > 0 ? t->delay : t->interval);
      if (t->fired && t->interval == 0) {
        if (t->elapsed <= 0) break;
        t->elapsed = 0;
      } else {
        if (t->elapsed < due) break;
        t->elapsed -= due;
      }
      // The first fire uses up no repeat: repeat 2 gives three fires, leaving remaining at 2, 1
      // and 0. At 0 the timer is dead before its last callback runs, so isScheduled is already
      // false there.
      if (!t->fired) t->fired = true;
      else if (t->remaining != std::numeric_limits<uint64_t>::max()) --t->remaining;
      bool last = t->remaining == 0;
      if (last) t->dead = true;
      Callback fn = t->fn;  // the callback may reschedule this very key
      // A first fire after a delay reports that delay; later fires of an every-frame timer report
      // the frame's dt.
      fn(static_cast<float>(due > 0 ? due : dt) / 1e6f);
      if (t->interval == 0 && t->fired) break;
    }
  }
  inTimers_ = false;
  compact();
}

void Scheduler::compact() {
  auto dead = [](Timer* t) {
    if (!t->dead) return false;
    delete t;
    return true;
  };
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), dead), timers_.end());
}

std::size_t Scheduler::timerCount() const {
  return static_cast<std::size_t>(std::count_if(timers_.begin(), timers_.end(), [](Timer* t) { return !t->dead; }));
}

void Scheduler::clear() {
  // Live and dead timers are both freed; the order counter and frame number carry on.
  for (Timer* t : timers_) delete t;
  timers_.clear();
  updates_.clear();
}

}  // namespace engine
