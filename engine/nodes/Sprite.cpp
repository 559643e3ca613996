/*
 * Shows a rectangle of a texture, scaled to the node's content size and tinted by its colour. The
 * factories and init overloads all end in initWithTexture with a rectangle, except for the empty
 * sprite, which keeps no texture and draws nothing. Later changes go through setTextureRect
 * whenever the size must follow the picture, so rectangle and content size change together there.
 * The flip actions at the end only switch flags that draw passes on to the canvas.
 */
#include "engine/nodes/Sprite.h"

#include "engine/actions/Actions.h"

namespace engine {

namespace {

Rect fullRect(const Texture* t) { return {0, 0, float(t->getPixelsWide()), float(t->getPixelsHigh())}; }

}  // namespace

Sprite* Sprite::create() { return createObject<Sprite>(); }
Sprite* Sprite::create(const std::string& file) {
  return createObjectWith<Sprite>([&](Sprite* s) { return s->initWithFile(file); });
}
Sprite* Sprite::create(const std::string& file, const Rect& rect) {
  return createObjectWith<Sprite>([&](Sprite* s) { return s->initWithFile(file, rect); });
}
Sprite* Sprite::createWithTexture(Texture* texture) {
  return createObjectWith<Sprite>([&](Sprite* s) { return s->initWithTexture(texture); });
}
Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
  return createObjectWith<Sprite>([&](Sprite* s) { return s->initWithTexture(texture, rect); });
}

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

bool Sprite::init() { return Node::init(); }

bool Sprite::initWithFile(const std::string& file) {
  Texture* t = TextureCache::instance().addImage(file);
  if (!t) return false;
  // Set before initWithTexture, which fills in the texture's own name only when this is still
  // empty.
  imageName_ = file;
  return initWithTexture(t, fullRect(t));
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
  Texture* t = TextureCache::instance().addImage(file);
  if (!t) return false;
  imageName_ = file;
  return initWithTexture(t, rect);
}

bool Sprite::initWithTexture(Texture* texture) { return texture && initWithTexture(texture, fullRect(texture)); }

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) {
  if (!texture || !Node::init()) return false;
  texture_ = texture;
  if (imageName_.empty()) imageName_ = texture->getName();
  setTextureRect(rect);
  return true;
}

void Sprite::setTexture(const std::string& file) {
  if (Texture* t = TextureCache::instance().addImage(file)) showImage(t, file);
}

void Sprite::setTexture(Texture* texture) {
  // Worked out before texture_ is replaced, since afterwards the sprite would no longer look
  // empty. A rectangle set in advance also counts as not empty and is kept.
  const bool empty = !texture_ && !rect_.hasArea();
  texture_ = texture;
  imageName_ = texture ? texture->getName() : std::string();
  blend_ = BlendFunc::NORMAL;
  if (empty && texture) setTextureRect(fullRect(texture));
}

void Sprite::showImage(Texture* texture, const std::string& name) {
  texture_ = texture;
  imageName_ = name;
  blend_ = BlendFunc::NORMAL;
  // A null texture leaves an empty rectangle, so the content size drops to zero as well.
  setTextureRect(texture ? fullRect(texture) : Rect());
}

void Sprite::setTextureRect(const Rect& rect) {
  rect_ = rect;
  setContentSize(rect.size);
}

void Sprite::draw(Canvas& canvas, const AffineTransform& toWorld, float alpha) {
  if (!texture_) return;
  const Size& size = getContentSize();
  // The destination is the content box, so a content size that differs from the rectangle
  // stretches the picture.
  canvas.drawTexture(*texture_, rect_, toWorld, Rect(0, 0, size.width, size.height), alpha, getColor(), blend_, flipX_,
                     flipY_);
}

// Flip actions live here because they only mean something to sprites.
void FlipX::update(float) {
  // The cast gives null for a null target as well as for a node of another type, and then nothing
  // happens.
  if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setFlippedX(flip_);
}

void FlipY::update(float) {
  if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setFlippedY(flip_);
}

}  // namespace engine
