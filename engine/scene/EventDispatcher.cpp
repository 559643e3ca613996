/*
 * Queues platform input and hands it to registered listeners once per frame. A touch began asks
 * the ordered listeners and records those that take the finger under its id; later moves and ends
 * go to that record instead of a new search. Keys and accelerometer readings keep no record and
 * ask the ordered listeners each time. Callbacks may remove listeners or change the touch table,
 * so the dispatch loops work on retained copies, check each listener again before calling it and
 * look the table up anew.
 */
#include "engine/scene/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/scene/Director.h"
#include "engine/scene/DrawOrder.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"

namespace engine {
namespace {

// During a transition the parent walk may end at the incoming or outgoing scene instead of the
// root, so both count as tops of the running tree.
bool inRunningTree(Node* n) {
  Scene* root = Director::instance().getRootScene();
  if (!root || !n->isRunning()) return false;
  Node* top = n;
  while (top->getParent()) top = top->getParent();
  if (top == root) return true;
  if (auto* t = dynamic_cast<TransitionScene*>(root)) return top == t->getInScene() || top == t->getOutScene();
  return false;
}

}  // namespace

EventDispatcher::~EventDispatcher() {
  removeAllEventListeners();
  reset();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* l, Node* node) {
  // A listener has one registration at a time: adding it again, even for another node, changes
  // nothing until it is removed.
  if (!l || !node || l->registered_) return;
  l->registered_ = true;
  l->node_ = node;
  l->order_ = nextOrder_++;
  listeners_.push_back(l);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* l, int priority) {
  if (!l || l->registered_) return;
  l->registered_ = true;
  // Removal leaves the old node in place, so it is cleared here: a non-null node is what marks a
  // scene-graph listener.
  l->node_ = nullptr;
  l->fixedPriority_ = priority;
  l->order_ = nextOrder_++;
  listeners_.push_back(l);
}

void EventDispatcher::removeEventListener(EventListener* l) {
  auto it = std::find(listeners_.begin(), listeners_.end(), l);
  if (it == listeners_.end()) return;
  RefPtr<EventListener> keep = std::move(*it);  // released last, once nothing refers to it
  listeners_.erase(it);
  // This also silences the listener in a dispatch already under way, whose copied list still holds
  // it: claimHolds reads the flag before each call.
  l->registered_ = false;
  for (auto& [id, active] : touches_) std::erase(active.claimers, keep);
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
  // Collected first, because each removal erases from the list being searched.
  std::vector<RefPtr<EventListener>> doomed;
  for (const auto& l : listeners_)
    if (l->node_ == node) doomed.push_back(l);
  for (const auto& l : doomed) removeEventListener(l.get());
}

void EventDispatcher::removeAllEventListeners() {
  while (!listeners_.empty()) removeEventListener(listeners_.back().get());
}

// The claims go without a cancel callback. The touch itself stays in the table for its other
// claimers.
void EventDispatcher::dropClaimsOf(Node* node) {
  for (auto& [id, active] : touches_)
    std::erase_if(active.claimers, [node](const RefPtr<EventListener>& l) { return l->node_ == node; });
}

// Listeners and both switches keep their state; the accelerometer stays silent until a new reading
// is set.
void EventDispatcher::reset() {
  touches_.clear();
  queue_.clear();
  haveAccel_ = false;
}

void EventDispatcher::queueTouchBegan(int id, Vec2 px) { queue_.push_back({Queued::Began, id, px}); }

void EventDispatcher::queueTouchMoved(int id, Vec2 px) {
  // At most one move per touch and frame: the latest position.
  for (auto it = queue_.rbegin(); it != queue_.rend(); ++it) {
    // Key events carry id 0 and would otherwise be taken for events of finger 0.
    if (it->id != id || it->kind == Queued::KeyDown || it->kind == Queued::KeyUp) continue;
    if (it->kind == Queued::Moved) {
      it->pixels = px;
      return;
    }
    // The finger's newest event is a began, end or cancel, and a move must not be merged across
    // it. With Moved, Ended queued, a further move is appended as a third event.
    break;
  }
  queue_.push_back({Queued::Moved, id, px});
}

void EventDispatcher::queueTouchEnded(int id, Vec2 px) { queue_.push_back({Queued::Ended, id, px}); }
void EventDispatcher::queueTouchCancelled(int id, Vec2 px) { queue_.push_back({Queued::Cancelled, id, px}); }
void EventDispatcher::queueKey(KeyCode key, bool pressed) {
  Queued q{pressed ? Queued::KeyDown : Queued::KeyUp, 0, Vec2(), key};
  queue_.push_back(q);
}

// Leaves the listener's own switch out, so that deliverToClaimers can still send a cancel to a
// claimer that was switched off.
bool EventDispatcher::claimHolds(EventListener* l) const {
  if (!l->registered_) return false;
  return !l->node_ || (l->node_->isActive() && inRunningTree(l->node_));
}

bool EventDispatcher::listenerLive(EventListener* l) const { return l->enabled_ && claimHolds(l); }

// Negative fixed priorities come first, then scene-graph listeners from front to back, then fixed
// priorities of 0 and above. Fixed priorities 5, -1, 0, -3 and one node listener give -3, -1,
// node, 0, 5. A listener whose node is not in the drawing order is left out.
std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Type type) const {
  auto matches = [type](EventListener* l) {
    // Both touch kinds share one order, so a swallowing TouchListener in front also hides the
    // touch from a TouchesListener behind it.
    if (type == EventListener::Type::Touch)
      return l->type() == EventListener::Type::Touch || l->type() == EventListener::Type::Touches;
    return l->type() == type;
  };
  std::vector<EventListener*> fixedLow, graph, fixedHigh;
  // Scene-graph listeners by node, the latest added first when a node has several.
  std::unordered_map<const Node*, std::vector<EventListener*>> byNode;
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
    EventListener* l = it->get();
    if (!matches(l)) continue;
    if (l->node_) byNode[l->node_].push_back(l);
  }
  for (const auto& l : listeners_)
    if (matches(l.get()) && !l->node_) (l->fixedPriority_ < 0 ? fixedLow : fixedHigh).push_back(l.get());
  if (!byNode.empty()) {
    // Front to back: walk the drawing order from the front.
    std::vector<Node*> order = nodesInDrawOrder(Director::instance().getRootScene());
    for (auto n = order.rbegin(); n != order.rend(); ++n)
      if (auto it = byNode.find(*n); it != byNode.end())
        graph.insert(graph.end(), it->second.begin(), it->second.end());
  }
  auto byPriority = [](EventListener* a, EventListener* b) {
    if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
    return a->order_ < b->order_;
  };
  std::stable_sort(fixedLow.begin(), fixedLow.end(), byPriority);
  std::stable_sort(fixedHigh.begin(), fixedHigh.end(), byPriority);
  std::vector<EventListener*> out = fixedLow;
  out.insert(out.end(), graph.begin(), graph.end());
  out.insert(out.end(), fixedHigh.begin(), fixedHigh.end());
  return out;
}

void EventDispatcher::dispatchQueued() {
  std::vector<Queued> queue;
  // Input queued by a callback lands in the emptied member queue and waits for the next dispatch,
  // so this loop's vector does not change under it.
  queue.swap(queue_);
  for (const Queued& q : queue) {
    if (q.kind == Queued::KeyDown || q.kind == Queued::KeyUp) dispatchKey(q);
    else dispatchTouch(q);
  }
  dispatchAccel();
}

void EventDispatcher::dispatchTouch(const Queued& q) {
  View* view = Director::instance().getView();
  // Without a view, pixels count as design units and only y is flipped: pixel y 100 becomes 1024 -
  // 100 = 924.
  Vec2 design = view ? view->windowToDesign(q.pixels) : Vec2(q.pixels.x, kStageSize.height - q.pixels.y);

  if (q.kind == Queued::Began) {
    // The finger is pressed again without its release having arrived (lost outside the window):
    // whoever tracks its earlier touch lets it go first.
    if (touches_.count(q.id)) deliverToClaimers(q.id, Queued::Cancelled);
    // A began that arrives while input is off makes no table entry, so the finger's later moves
    // and end are ignored too, even if input is on again by then.
    if (!enabled_) return;
    ActiveTouch& active = touches_[q.id];
    active.touch.id_ = q.id;
    active.touch.location_ = active.touch.previous_ = active.touch.start_ = design;
    active.touch.viewLocation_ = q.pixels;
    std::vector<RefPtr<EventListener>> order;
    for (EventListener* l : orderedListeners(EventListener::Type::Touch)) order.emplace_back(l);
    Event event;
    for (auto& lp : order) {
      EventListener* l = lp.get();
      if (!enabled_ || !listenerLive(l)) continue;
      // Looked up for each listener, because an earlier callback may have ended this touch, for
      // example through reset.
      auto it = touches_.find(q.id);
      if (it == touches_.end()) return;
      Touch* touch = &it->second.touch;
      event.target_ = l->node_;
      if (l->type() == EventListener::Type::Touches) {
        auto* tl = static_cast<TouchesListener*>(l);
        // Recorded before its callback and whatever that does, which is how this kind hears the
        // later moves and the end.
        it->second.claimers.emplace_back(l);
        if (tl->onTouchesBegan) tl->onTouchesBegan({touch}, &event);
      } else {
        auto* tl = static_cast<TouchListener*>(l);
        // Read before the callback, so a change made inside it counts from the next touch.
        bool swallow = tl->isSwallowTouches();
        bool claimed = tl->onTouchBegan ? tl->onTouchBegan(touch, &event) : false;
        if (claimed) {
          auto again = touches_.find(q.id);
          if (again == touches_.end()) return;
          again->second.claimers.emplace_back(l);
          if (swallow) break;
        }
      }
      if (event.stopped_) break;
    }
    return;
  }

  auto it = touches_.find(q.id);
  if (it == touches_.end()) return;
  Touch& touch = it->second.touch;
  if (q.kind == Queued::Moved && design == touch.location_) return;  // a finger held still sends nothing
  // The delta spans one processed event. An end at the place of the last move sets both positions
  // equal and so reports a delta of zero.
  touch.previous_ = touch.location_;
  touch.location_ = design;
  touch.viewLocation_ = q.pixels;
  deliverToClaimers(q.id, q.kind);
}

void EventDispatcher::deliverToClaimers(int id, Queued::Kind kind) {
  auto it = touches_.find(id);
  if (it == touches_.end()) return;
  const bool ending = kind == Queued::Ended || kind == Queued::Cancelled;
  // Claimers and touch are copied because an ending touch leaves the table before the callbacks
  // run. The Touch pointer they get is to this local copy, valid only during the call and
  // different from the one given at began: tell touches apart by id.
  std::vector<RefPtr<EventListener>> claimers = it->second.claimers;
  Touch copy = it->second.touch;
  if (ending) touches_.erase(it);
  Event event;
  for (auto& lp : claimers) {
    EventListener* l = lp.get();
    Queued::Kind heard = kind;
    if (!enabled_ || !listenerLive(l)) {
      // A move is dropped and the claim kept; an end that would be dropped would leave the
      // claimer holding a touch that never ends, so it hears the touch cancelled.
      if (!ending || !claimHolds(l)) continue;
      heard = Queued::Cancelled;
    }
    // A claim dropped meanwhile (listener removed, node left the scene) ends delivery.
    if (!ending) {
      // Checked for moves only: an ending touch has already left the table, so this lookup would
      // drop its delivery.
      auto again = touches_.find(id);
      if (again == touches_.end()) return;
      auto& cl = again->second.claimers;
      if (std::find(cl.begin(), cl.end(), l) == cl.end()) continue;
    }
    event.target_ = l->node_;
    Touch* t = &copy;
    if (l->type() == EventListener::Type::Touches) {
      auto* tl = static_cast<TouchesListener*>(l);
      auto& fn = heard == Queued::Moved   ? tl->onTouchesMoved
                 : heard == Queued::Ended ? tl->onTouchesEnded
                                          : tl->onTouchesCancelled;
      if (fn) fn({t}, &event);
    } else {
      auto* tl = static_cast<TouchListener*>(l);
      auto& fn = heard == Queued::Moved   ? tl->onTouchMoved
                 : heard == Queued::Ended ? tl->onTouchEnded
                                          : tl->onTouchCancelled;
      if (fn) fn(t, &event);
    }
    if (event.stopped_) break;
  }
}

// No claim links a press to its release: a release goes to whichever listeners are live then,
// including ones that did not hear the press.
void EventDispatcher::dispatchKey(const Queued& q) {
  if (!enabled_) return;
  std::vector<RefPtr<EventListener>> order;
  for (EventListener* l : orderedListeners(EventListener::Type::Key)) order.emplace_back(l);
  Event event;
  for (auto& lp : order) {
    EventListener* l = lp.get();
    if (!enabled_ || !listenerLive(l)) continue;
    auto* kl = static_cast<KeyListener*>(l);
    event.target_ = l->node_;
    auto& fn = q.kind == Queued::KeyDown ? kl->onKeyPressed : kl->onKeyReleased;
    if (fn) fn(q.key, &event);
    if (event.stopped_) break;
  }
}

void EventDispatcher::dispatchAccel() {
  if (!enabled_ || !accelOn_ || !haveAccel_) return;
  std::vector<RefPtr<EventListener>> order;
  for (EventListener* l : orderedListeners(EventListener::Type::Accel)) order.emplace_back(l);
  Event event;
  for (auto& lp : order) {
    EventListener* l = lp.get();
    if (!enabled_ || !listenerLive(l)) continue;
    auto* al = static_cast<AccelListener*>(l);
    // Each listener gets its own copy, so one that alters the reading does not affect the next.
    // The stored reading stays and is sent again next frame if no new one arrives.
    Acceleration a = accel_;
    event.target_ = l->node_;
    if (al->onAcceleration) al->onAcceleration(&a, &event);
  }
}

}  // namespace engine
