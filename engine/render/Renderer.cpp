#include "engine/render/Renderer.h"

#include <algorithm>
#include <vector>

#include "engine/graphics/PictureCache.h"
#include "engine/scene/Transition.h"

namespace engine {

namespace {

struct DrawItem {
  Node* node;
  AffineTransform toWorld;
  float alpha;
};

class Collector {
 public:
  explicit Collector(std::vector<DrawItem>& items) : items_(items) {}

  // `inherited` is the alpha the parent passes on (1 unless it cascades); `shown`: the node is
  // taken as visible (a scene looked over before it is shown).
  void visit(Node* node, const AffineTransform& parentToWorld, float inherited, bool shown = false) {
    if (!shown && !node->isVisible()) return;
    const AffineTransform toWorld = parentToWorld * node->getNodeToParentTransform();
    const float alpha = node->getOpacity() / 255.0f * inherited;
    if (node->getGlobalZOrder() != 0) hasGlobalZ_ = true;
    const float passOn = node->isCascadeOpacityEnabled() ? alpha : 1.0f;

    const auto& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) visit(children[i], toWorld, passOn);
    items_.push_back({node, toWorld, alpha});
    // A transition's scenes are not its children; they sit between its back and front children.
    if (auto* transition = dynamic_cast<TransitionScene*>(node)) {
      Scene* first = transition->getOutScene();
      Scene* second = transition->getInScene();
      if (!transition->isInSceneOnTop()) std::swap(first, second);
      if (first) visit(first, toWorld, passOn);
      if (second && second != first) visit(second, toWorld, passOn);
    }
    for (; i < children.size(); ++i) visit(children[i], toWorld, passOn);
  }

  bool hasGlobalZ() const { return hasGlobalZ_; }

 private:
  std::vector<DrawItem>& items_;
  bool hasGlobalZ_ = false;
};

void drawTree(Node* node, Canvas& canvas, const AffineTransform& parentToWorld, bool shown = false) {
  if (!node) return;
  // Reused between frames so a steady scene allocates nothing.
  static thread_local std::vector<DrawItem> items;
  items.clear();
  Collector collector(items);
  collector.visit(node, parentToWorld, 1.0f, shown);
  if (collector.hasGlobalZ()) {
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& x, const DrawItem& y) {
      return x.node->getGlobalZOrder() < y.node->getGlobalZOrder();
    });
  }
  // Drawing may visit into a render texture, which reuses the list: draw from a copy then.
  std::vector<DrawItem> list;
  list.swap(items);
  for (const DrawItem& item : list) {
    if (item.alpha > 0.0f) item.node->draw(canvas, item.toWorld, item.alpha);
  }
  list.clear();
  if (items.capacity() < list.capacity()) items.swap(list);
}

// A transition's incoming scene stays hidden until its swap: in the frame after the one that
// began the transition (that one built the scene), it is looked over once as it will be drawn, so
// the copies its first frames draw are made ahead meanwhile.
void prepareIncoming(TransitionScene& transition, Canvas& canvas) {
  Scene* incoming = transition.getInScene();
  const int frame = transition.noteFrameDrawn();
  if (!incoming || incoming->isVisible() || transition.incomingPrepared() || frame < 2 ||
      !PictureCache::instance().makingAhead())
    return;
  transition.setIncomingPrepared();
  canvas.setPreparing(true);
  drawTree(incoming, canvas, AffineTransform::identity(), true);
  canvas.setPreparing(false);
}

}  // namespace

void renderScene(Node* root, Canvas& canvas) {
  PictureCache::instance().beginFrame();
  if (auto* transition = dynamic_cast<TransitionScene*>(root)) prepareIncoming(*transition, canvas);
  drawTree(root, canvas, AffineTransform::identity());
}

void renderNode(Node* node, Canvas& canvas, const AffineTransform& parentToWorld) {
  drawTree(node, canvas, parentToWorld);
}

}  // namespace engine
