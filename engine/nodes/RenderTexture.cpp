/*
 * Renders other nodes into a canvas of its own and shows that canvas through a child sprite. init
 * builds the chain in a fixed order, canvas, then texture, then sprite, because each is made from
 * the one before. visit and stamp draw immediately from an identity transform, so drawings pile up
 * until clear is called, and saveToFile writes the pixels the canvas holds at that moment.
 */
#include "engine/nodes/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Clamping comes before the cast, so 1.2 becomes 255 instead of wrapping; the added 0.5 rounds to
// nearest, so 0.5 gives 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

bool RenderTexture::init(int width, int height) {
  if (width <= 0 || height <= 0 || !Node::init()) return false;
  canvas_ = std::make_unique<Canvas>(width, height);
  texture_ = Texture::createWithSurface(canvas_->surface());
  if (!texture_) return false;
  sprite_ = Sprite::createWithTexture(texture_.get());
  if (!sprite_) return false;
  setContentSize(Size(float(width), float(height)));
  setAnchorPoint({0.5f, 0.5f});
  // A sprite is anchored at its middle, so half the size makes it cover the content box exactly:
  // 300 x 200 puts it at (150, 100).
  sprite_->setPosition(float(width) / 2, float(height) / 2);
  addChild(sprite_);
  return true;
}

RenderTexture::~RenderTexture() = default;

// Drawing happens at once in visit(), so begin and end only bracket it.
void RenderTexture::begin() {}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
  begin();
  clear(r, g, b, a);
}

void RenderTexture::end() {}

void RenderTexture::clear(float r, float g, float b, float a) {
  canvas_->clear(Color4B(toByte(r), toByte(g), toByte(b), toByte(a)));
}

void RenderTexture::visit(Node* node) {
  // Drawing the canvas into itself has no meaning.
  if (!node || node == this || node == sprite_) return;
  renderNode(node, *canvas_, AffineTransform::identity());
}

void RenderTexture::stamp(Node* node) {
  if (!node || node == this || node == sprite_) return;
  const float rotation = node->getRotation();
  const Vec2 at = node->getPosition();
  constexpr float kStep = 360.0f / kStampTurns;
  // With 32 turns a step is 11.25 degrees, so a rotation of 50 is 4.44 steps and is drawn at 45.
  node->setRotation(std::round(rotation / kStep) * kStep);
  node->setPosition(std::round(at.x * 2) / 2, std::round(at.y * 2) / 2);
  renderNode(node, *canvas_, AffineTransform::identity());
  // Putting the exact values back keeps rounding from building up over repeated stamps.
  node->setRotation(rotation);
  node->setPosition(at);
}

std::string RenderTexture::savePath(const std::string& fileName) {
  if (fileName.empty()) return {};
  if (fileName.front() == '/') return fileName;
  // The writable path is stored with a trailing slash, so the name is simply appended.
  const std::string& dir = FileUtils::instance().getWritablePath();
  return dir.empty() ? std::string() : dir + fileName;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool rgbOnly) {
  std::string path = savePath(fileName);
  if (path.empty() || !canvas_->writePng(path, !rgbOnly)) {
    logPrint(LogPriority::Error, "engine", "render texture: cannot save \"%s\"", fileName.c_str());
    return false;
  }
  return true;
}

}  // namespace engine
