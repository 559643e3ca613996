#pragma once
// Runs every action, in the order the actions were started (frame step 2).
//
// runAction counts the action as running at once; its start and first step happen in the next
// frame's action step. The manager retains the action and its target while it runs.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Action;
class Node;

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
  std::size_t size() const;
  void clear();
  ~ActionManager();

 private:
  struct Entry {
    Action* action;  // retained
    Node* target;    // retained
    bool started = false;
    bool dead = false;
    uint64_t frame = 0;  // the frame it was run in: it starts in a later one
  };
  void kill(Entry& e);
  void compact();
  std::vector<Entry> entries_;
  int depth_ = 0;
  uint64_t currentFrame_ = 0;
};

}  // namespace engine
