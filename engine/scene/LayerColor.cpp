#include "engine/graphics/Canvas.h"
#include "engine/scene/Scene.h"

namespace engine {

void LayerColor::draw(Canvas& canvas, const AffineTransform& toWorld, float alpha) {
  const Color3B& c = getColor();
  Size s = getContentSize();
  canvas.fillRect(Rect(0, 0, s.width, s.height), toWorld, Color4B(c.r, c.g, c.b, 255), alpha);
}

}  // namespace engine
