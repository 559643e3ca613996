#pragma once
// The nodes of the drawn tree in drawing order, back to front: negative-z children before their
// parent, the others after; a global z-order other than 0 overrides the tree order. While a
// transition runs, its outgoing and incoming scenes come first (the one on top last).
#include <vector>

namespace engine {

class Node;

std::vector<Node*> nodesInDrawOrder(Node* root);

}  // namespace engine
