/*
 * Runs actions against their target nodes, frame by frame, and holds a reference on both for as
 * long as an entry exists. Stopping only marks an entry dead; compact() later erases the dead
 * entries and drops their references, and it waits while update() is running, so actions may add
 * or remove others from inside their own callbacks without shifting the indices. The frame stamp
 * set on adding keeps a new action from starting before a later frame.
 */
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

ActionManager::~ActionManager() { clear(); }

// The two references taken here are dropped in compact(). An action added in frame 7 is passed
// over by update(dt, 7) and starts in frame 8. Nothing looks for duplicates: adding an action
// twice makes two entries.
void ActionManager::addAction(Action* action, Node* target) {
  if (!action || !target) return;
  action->retain();
  target->retain();
  Entry e{action, target};
  e.frame = currentFrame_;
  entries_.push_back(e);
}

// The dead flag is set before stop(), so a removal made from inside stop() finds the entry already
// dead and cannot stop it twice. The entry is not touched after stop(), which may grow the vector
// and move it.
void ActionManager::kill(Entry& e) {
  if (e.dead) return;
  e.dead = true;
  // Stopped before its start: it never started, so it gets no stop either.
  if (e.started) e.action->stop();
}

void ActionManager::removeAction(Action* action) {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].action == action && !entries_[i].dead) {
      kill(entries_[i]);
      break;
    }
  compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  // Indexed, with the size read again on each pass, because stop() may add entries and reallocate
  // the vector.
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].target == target) kill(entries_[i]);
  compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.dead && e.target == target && e.action->getTag() == tag) {
      kill(e);
      break;
    }
  }
  compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.dead && e.target == target && e.action->getTag() == tag) kill(e);
  }
  compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  for (const Entry& e : entries_)
    if (!e.dead && e.target == target && e.action->getTag() == tag) return e.action;
  return nullptr;
}

std::size_t ActionManager::numberOfRunningActions(const Node* target) const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [target](const Entry& e) {
    return !e.dead && e.target == target;
  }));
}

std::vector<Action*> ActionManager::actionsOf(const Node* target) const {
  std::vector<Action*> out;
  for (const Entry& e : entries_)
    if (!e.dead && e.target == target) out.push_back(e.action);
  return out;
}

void ActionManager::update(int64_t dt, uint64_t frame) {
  ++depth_;
  std::size_t count = entries_.size();
  // Index loop over the entries present at the start; actions started meanwhile wait a frame.
  for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
    if (entries_[i].dead || entries_[i].frame >= frame) continue;
    Node* target = entries_[i].target;
    if (!target->isActive()) continue;
    Action* action = entries_[i].action;
    // Held until the end of this pass, since the callbacks below may lead to the manager's own
    // references being dropped.
    RefPtr<Action> keepAction(action);
    RefPtr<Node> keepTarget(target);
    if (!entries_[i].started) {
      entries_[i].started = true;
      action->start(target);
      // start() may have removed its own action; it then gets no step.
      if (entries_[i].dead) continue;
    }
    action->step(dt);
    // The entry may have moved (vector growth) or been stopped by the step itself.
    Entry& e = entries_[i];
    if (!e.dead && action->isDone()) {
      e.dead = true;
      action->stop();
    }
  }
  --depth_;
  compact();
}

void ActionManager::compact() {
  if (depth_ > 0) return;
  std::vector<Entry> keep;
  std::vector<Entry> drop;
  for (auto& e : entries_) (e.dead ? drop : keep).push_back(e);
  // The list is put in order before the releases, because a release can run a destructor that
  // calls back into the manager.
  entries_.swap(keep);
  for (auto& e : drop) {
    e.action->release();
    e.target->release();
  }
}

std::size_t ActionManager::size() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

void ActionManager::clear() {
  for (auto& e : entries_) kill(e);
  // Depth is zeroed for the moment so that compact() drops the references even when called during
  // update().
  int saved = depth_;
  depth_ = 0;
  compact();
  depth_ = saved;
}

}  // namespace engine
