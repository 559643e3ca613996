/*
 * Steps the running actions once a frame and lets their callbacks add or remove actions meanwhile.
 * An entry sits both in entries_, which sets the running order, and in byTarget_, which serves
 * lookups by node. Stopping only marks it dead; compact() later takes it out of both lists,
 * releases its action and node, and hands it to spare_ for addAction() to reuse. A depth_ above
 * zero holds compact() back while update() or a remove call is using entries.
 */
#include "engine/scene/ActionManager.h"

#include <algorithm>

namespace engine {

ActionManager::~ActionManager() {
  clear();
  for (Entry* e : spare_) delete e;
}

void ActionManager::addAction(Action* action, Node* target) {
  if (!action || !target) return;
  Entry* e;
  if (spare_.empty()) {
    e = new Entry{action, target, currentFrame_};
  } else {
    e = spare_.back();
    spare_.pop_back();
    *e = Entry{action, target, currentFrame_};
  }
  entries_.push_back(e);
  byTarget_[target].push_back(e);
  ++live_;
}

void ActionManager::kill(Entry* e) {
  if (e->dead) return;
  // Marked before stop() is called, so a stop() that leads back here for the same entry returns at
  // once and the action is stopped a single time.
  e->dead = true;
  --live_;
  ++dead_;
  // Stopped before its start: it never started, so it gets no stop either. Its stop may stop
  // others of its node or run new ones: it stays alive until the stop returns.
  if (!e->started) return;
  RefPtr<Action> keep = e->action;
  e->action->stop();
}

void ActionManager::removeAction(Action* action) {
  Nested nested(*this);
  for (Entry* e : entries_)
    if (e->action == action && !e->dead) {
      kill(e);
      // Leaving right after the kill matters: stop() may run a new action, and growing entries_
      // would invalidate this loop's iterators.
      break;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return;
  Nested nested(*this);  // stop() may start or stop others: no entry is recycled meanwhile
  // A copy, because a stop() that runs an action on the same node appends to the original list.
  std::vector<Entry*> mine = it->second;
  for (Entry* e : mine) kill(e);
}

void ActionManager::removeActionByTag(int tag, Node* target) { killTagged(tag, target, false); }

void ActionManager::removeAllActionsByTag(int tag, Node* target) { killTagged(tag, target, true); }

void ActionManager::killTagged(int tag, Node* target, bool all) {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return;
  Nested nested(*this);
  std::vector<Entry*> mine = it->second;
  for (Entry* e : mine) {
    if (e->dead || e->action->getTag() != tag) continue;
    kill(e);
    if (!all) return;
  }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return nullptr;
  for (Entry* e : it->second)
    if (!e->dead && e->action->getTag() == tag) return e->action.get();
  return nullptr;
}

std::size_t ActionManager::numberOfRunningActions(const Node* target) const {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return 0;
  return static_cast<std::size_t>(
      std::count_if(it->second.begin(), it->second.end(), [](const Entry* e) { return !e->dead; }));
}

std::vector<Action*> ActionManager::actionsOf(const Node* target) const {
  std::vector<Action*> out;
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return out;
  for (Entry* e : it->second)
    if (!e->dead) out.push_back(e->action.get());
  return out;
}

ActionManager::Nested::~Nested() {
  if (--manager.depth_ == 0) manager.compact();
}

void ActionManager::update(int64_t dt, uint64_t frame) {
  ++depth_;
  // Index loop over the entries present at the start; actions run meanwhile wait a frame.
  std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry* e = entries_[i];
    // An action run in frame 5 carries frame 5, so it is skipped there and starts in frame 6.
    if (e->dead || e->frame >= frame) continue;
    Node* target = e->target.get();
    // An inactive node's action stays in the list without being stepped, and goes on from the same
    // point once the node is active again.
    if (!target->isActive()) continue;
    Action* action = e->action.get();
    RefPtr<Action> keepAction(action);
    RefPtr<Node> keepTarget(target);
    if (!e->started) {
      e->started = true;
      action->start(target);
      if (e->dead) continue;
    }
    action->step(dt);
    if (!e->dead && action->isDone()) {
      e->dead = true;
      --live_;
      ++dead_;
      action->stop();
    }
  }
  --depth_;
  compact(true);
}

void ActionManager::compact(bool force) {
  if (depth_ > 0 || dead_ == 0) return;
  // With 30 entries, 14 dead ones wait and 15 trigger a pass; 64 dead ones do so however long the
  // list is.
  if (!force && dead_ < 64 && dead_ * 2 < entries_.size()) return;
  std::vector<Entry*> drop;
  std::vector<Entry*> keep;
  keep.reserve(entries_.size() - dead_);
  for (Entry* e : entries_) (e->dead ? drop : keep).push_back(e);
  entries_.swap(keep);
  for (Entry* e : drop) {
    auto it = byTarget_.find(e->target.get());
    if (it != byTarget_.end()) {
      auto& v = it->second;
      v.erase(std::remove(v.begin(), v.end(), e), v.end());
      if (v.empty()) byTarget_.erase(it);
    }
  }
  dead_ = 0;
  // Releasing may destroy nodes whose destructors come back here: the lists are consistent now.
  ++depth_;
  for (Entry* e : drop) {
    e->action.reset();
    e->target.reset();
    // Offered for reuse only after both references are gone, so a destructor that adds an action
    // cannot be given an entry still being emptied.
    spare_.push_back(e);
  }
  --depth_;
}

void ActionManager::clear() {
  std::vector<Entry*> all = entries_;
  for (Entry* e : all) kill(e);
  int saved = depth_;
  depth_ = 0;
  compact(true);
  depth_ = saved;
}

}  // namespace engine
