#pragma once
// A node that shows a picture: a rectangle of a texture, tinted by the node's colour.
//
// Two ways to change the picture. Setting an image (by file name, or a frame of a frame
// animation) shows the whole new image: rectangle and content size follow it. Setting a texture
// object keeps the rectangle and size, except on a sprite that has no picture yet, which takes the
// texture's full size. Both reset the blend function to normal and keep everything else.
#include <string>

#include "engine/graphics/Canvas.h"
#include "engine/graphics/Texture.h"
#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite : public Node {
 public:
  // An empty sprite: no picture, size zero.
  static Sprite* create();
  // Null when the file is missing or unreadable.
  static Sprite* create(const std::string& file);
  static Sprite* create(const std::string& file, const Rect& rect);
  static Sprite* createWithTexture(Texture* texture);
  static Sprite* createWithTexture(Texture* texture, const Rect& rect);

  Sprite();
  bool init() override;
  bool initWithFile(const std::string& file);
  bool initWithFile(const std::string& file, const Rect& rect);
  bool initWithTexture(Texture* texture);
  bool initWithTexture(Texture* texture, const Rect& rect);

  std::string className() const override { return "Sprite"; }
  std::string imageName() const override { return imageName_; }

  // Shows the whole image of `file`; a missing file changes nothing.
  void setTexture(const std::string& file);
  // Keeps the rectangle and size (see above).
  void setTexture(Texture* texture);
  Texture* getTexture() const { return texture_.get(); }
  // Shows the whole of `texture` under the image name `name` (what a frame animation does).
  void showImage(Texture* texture, const std::string& name);

  // Texture pixels (origin top-left); the content size follows.
  void setTextureRect(const Rect& rect);
  const Rect& getTextureRect() const { return rect_; }

  // Mirror the picture inside its rectangle; the box, anchor and children stay.
  void setFlippedX(bool on) { flipX_ = on; }
  void setFlippedY(bool on) { flipY_ = on; }
  bool isFlippedX() const { return flipX_; }
  bool isFlippedY() const { return flipY_; }

  void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  void draw(Canvas& canvas, const AffineTransform& toWorld, float alpha) override;

 private:
  TexturePtr texture_;
  Rect rect_;
  std::string imageName_;
  BlendFunc blend_ = BlendFunc::NORMAL;
  bool flipX_ = false, flipY_ = false;
};

using SpritePtr = RefPtr<Sprite>;

// ---- actions on a sprite's picture --------------------------------------------------------------
// Flips a sprite's picture (no effect on other nodes).
class FlipX : public ActionInstant {
 public:
  static FlipX* create(bool flip) { return createObject<FlipX>(flip); }
  bool init(bool flip) {
    flip_ = flip;
    return true;
  }
  void update(float t) override;
  FlipX* clone() const override { return create(flip_); }

 private:
  bool flip_ = false;
};
class FlipY : public ActionInstant {
 public:
  static FlipY* create(bool flip) { return createObject<FlipY>(flip); }
  bool init(bool flip) {
    flip_ = flip;
    return true;
  }
  void update(float t) override;
  FlipY* clone() const override { return create(flip_); }

 private:
  bool flip_ = false;
};

}  // namespace engine
