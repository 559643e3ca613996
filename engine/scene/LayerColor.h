#pragma once
// A layer filled with a colour, of the size it was created with (by default the window's).
#include "engine/scene/Scene.h"

namespace engine {

class LayerColor : public Layer {
 public:
  static LayerColor* create() { return createObject<LayerColor>(); }
  static LayerColor* create(const Color4B& color) { return createObject<LayerColor>(color); }
  static LayerColor* create(const Color4B& color, float width, float height) {
    return createObject<LayerColor>(color, width, height);
  }
  bool init() override;
  bool init(const Color4B& color);
  bool init(const Color4B& color, float width, float height);
  void draw(Canvas& canvas, const AffineTransform& toWorld, float alpha) override;
};

}  // namespace engine
