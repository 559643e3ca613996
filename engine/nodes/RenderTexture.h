#pragma once
// A node holding its own transparent canvas that other nodes are drawn into, in software,
// whether or not a renderer is attached. One canvas pixel is one unit of the node's space.
//
//   auto* rt = RenderTexture::create(300, 200);
//   rt->begin();            // does not clear (only clear() does)
//   rt->visit(picture);     // drawn with its own transform only, as if it had no parent
//   rt->stamp(brush);       // the same, turned to one of a few angles, on a whole pixel
//   rt->end();              // the drawing is done when end returns
//   rt->saveToFile("drawing.png", false);
//
// The node shows its canvas through a sprite child of the same size, centred on its anchor.
#include <memory>
#include <string>

#include "engine/graphics/Canvas.h"
#include "engine/graphics/Texture.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;

class RenderTexture : public Node {
 public:
  static RenderTexture* create(int width, int height) { return createObject<RenderTexture>(width, height); }
  bool init(int width, int height);
  std::string className() const override { return "RenderTexture"; }

  void begin();
  void beginWithClear(float r, float g, float b, float a);
  void end();
  // Colour components 0..1.
  void clear(float r, float g, float b, float a);
  // Draws `node` and its subtree into the canvas.
  void visit(Node* node);
  // Draws `node` as visit() does, with its rotation rounded to the nearest of kStampTurns
  // angles and its position to half a canvas pixel: a brush stamped many times over then draws
  // from the few copies the picture cache keeps of it, not from a resample each time.
  void stamp(Node* node);
  static constexpr int kStampTurns = 32;

  // Writes the canvas upright as PNG into the writable directory (an absolute name is taken as
  // it is), RGB without alpha when `rgbOnly`; atomically. False on failure.
  bool saveToFile(const std::string& fileName, bool rgbOnly = false);
  // The full path saveToFile writes for `fileName`, "" when there is nowhere to write.
  static std::string savePath(const std::string& fileName);

  Sprite* getSprite() const { return sprite_; }
  Texture* getTexture() const { return texture_.get(); }
  Canvas& canvas() { return *canvas_; }

  ~RenderTexture() override;

 private:
  std::unique_ptr<Canvas> canvas_;
  TexturePtr texture_;
  Sprite* sprite_ = nullptr;  // a child
};

}  // namespace engine
