/*
 * Keeps the fill colour, opacity and size in the layer's ordinary properties, and draw paints them
 * as one rectangle.
 */
#include "engine/scene/LayerColor.h"

#include "engine/graphics/Canvas.h"
#include "engine/scene/Director.h"

namespace engine {

bool LayerColor::init() { return init(Color4B(0, 0, 0, 0)); }

bool LayerColor::init(const Color4B& color) {
  // Read once, at creation: a later change of the window size does not resize the layer.
  Size win = Director::instance().getWinSize();
  return init(color, win.width, win.height);
}

bool LayerColor::init(const Color4B& color, float width, float height) {
  if (!Layer::init()) return false;
  setColor({color.r, color.g, color.b});
  setOpacity(color.a);
  setContentSize({width, height});
  return true;
}

void LayerColor::draw(Canvas& canvas, const AffineTransform& toWorld, float alpha) {
  const Color3B& c = getColor();
  Size s = getContentSize();
  // The colour is passed as opaque; transparency comes from alpha alone.
  canvas.fillRect(Rect(0, 0, s.width, s.height), toWorld, Color4B(c.r, c.g, c.b, 255), alpha);
}

}  // namespace engine
