#pragma once
// Draws a scene graph into a canvas, in software.
//
// Order: children by local z, then arrival; those with negative z before their parent, the rest
// after it. A node's global z-order (0 = tree order) overrides that: the drawing list is sorted
// stably by it. Invisible nodes hide their whole subtree. Opacity belongs to each node; a
// parent's passes on only when the parent cascades it. While a transition runs, its outgoing and
// incoming scenes are drawn between its own negative-z children and the others.
#include "engine/graphics/Canvas.h"
#include "engine/scene/Node.h"

namespace engine {

// Draws `root` (and everything under it) as the screen shows it.
void renderScene(Node* root, Canvas& canvas);
// Draws `node` and its subtree through `parentToWorld`, as if that were its parent's transform
// (render textures pass the identity: the node's own transform only).
void renderNode(Node* node, Canvas& canvas, const AffineTransform& parentToWorld);

}  // namespace engine
