#pragma once
// Runs every action, in the order the actions were started (frame step 2).
//
// runAction counts the action as running at once; its start and first step happen in the next
// frame's action step. The manager retains the action and its target while it runs.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

namespace engine {

class ActionManager {
 public:
  void addAction(Action* action, Node* target);
  void removeAction(Action* action);
  void removeAllActionsFromTarget(Node* target);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsByTag(int tag, Node* target);
  Action* getActionByTag(int tag, const Node* target) const;
  std::size_t numberOfRunningActions(const Node* target) const;
  // The actions running on a node, oldest first (dumps read them).
  std::vector<Action*> actionsOf(const Node* target) const;

  // Frame step 2 of frame number `frame`.
  void update(int64_t dtMicros, uint64_t frame);
  // The frame number that runAction calls made now belong to.
  void setCurrentFrame(uint64_t frame) { currentFrame_ = frame; }
  std::size_t size() const { return live_; }
  void clear();
  ~ActionManager();

 private:
  struct Entry {
    RefPtr<Action> action;
    RefPtr<Node> target;  // kept alive while its action runs
    uint64_t frame = 0;  // the frame it was run in: it starts in a later one
    bool started = false;
    bool dead = false;
  };
  void kill(Entry* e);
  // Kills the target's first live action of the tag, or every one with `all`.
  void killTagged(int tag, Node* target, bool all);
  // Held by the remove calls: entries are compacted (and recycled) only once the outermost one
  // returns, so a stop() that removes or runs actions never sees its own entry reused.
  struct Nested {
    explicit Nested(ActionManager& m) : manager(m) { ++manager.depth_; }
    ~Nested();
    ActionManager& manager;
  };
  // Drops dead entries; cheap enough to run whenever the dead outnumber the living.
  void compact(bool force = false);
  std::vector<Entry*> entries_;  // in start order
  std::unordered_map<const Node*, std::vector<Entry*>> byTarget_;  // same entries, per node
  std::vector<Entry*> spare_;  // finished entries kept for reuse
  std::size_t live_ = 0;
  std::size_t dead_ = 0;
  int depth_ = 0;
  uint64_t currentFrame_ = 0;
};

}  // namespace engine
