/*
 * Flattens a node tree into a back-to-front list: a recursive walk records each node with its
 * global z, then a stable sort by that z keeps the walk order among equals.
 */
#include "engine/scene/DrawOrder.h"

#include <algorithm>
#include <utility>

#include "engine/scene/Node.h"
#include "engine/scene/Transition.h"

namespace engine {
namespace {
void collect(Node* n, std::vector<std::pair<float, Node*>>& out) {
  const auto& kids = n->getChildren();
  std::size_t i = 0;
  // getChildren returns the children sorted by local z, so the negative ones form a prefix and one
  // index serves both loops.
  for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collect(kids[i], out);
  out.emplace_back(n->getGlobalZOrder(), n);
  for (; i < kids.size(); ++i) collect(kids[i], out);
}
}  // namespace

std::vector<Node*> nodesInDrawOrder(Node* root) {
  if (!root) return {};
  std::vector<std::pair<float, Node*>> items;
  if (auto* t = dynamic_cast<TransitionScene*>(root)) {
    Scene* first = t->isInSceneOnTop() ? t->getOutScene() : t->getInScene();
    Scene* second = t->isInSceneOnTop() ? t->getInScene() : t->getOutScene();
    if (first) collect(first, items);
    if (second) collect(second, items);
  }
  collect(root, items);
  std::stable_sort(items.begin(), items.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<Node*> out;
  out.reserve(items.size());
  for (auto& it : items) out.push_back(it.second);
  return out;
}

}  // namespace engine
