/*
 * Builds lists of picture frames from file names and plays them on a sprite. A pattern is first
 * expanded into names, and each name becomes a frame holding its texture from the shared cache.
 * Playback turns the action's progress, 0 to 1, into a frame index and touches the sprite only
 * when that index changes. Starting finds the sprite and remembers its picture, which stopping may
 * put back.
 */
#include "engine/nodes/Animation.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/nodes/Sprite.h"

namespace engine {

namespace {

// Expands the one integer field of `format` ("%d", "%3d", "%03d"; "%%" is a percent sign).
// Returns false when the pattern has no such field or a field of another kind.
bool expandPattern(const std::string& format, int value, std::string* out) {
  out->clear();
  bool used = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      *out += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      *out += '%';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool zero = j < format.size() && format[j] == '0';
    if (zero) ++j;
    int width = 0;
    // The bound keeps a long run of digits from overflowing: "%100d" is read whole (1, 10, 100),
    // but "%640d" stops at 64 and its leftover 0 is refused below.
    while (j < format.size() && format[j] >= '0' && format[j] <= '9' && width < 64)
      width = width * 10 + (format[j++] - '0');
    if (used || j >= format.size() || (format[j] != 'd' && format[j] != 'i')) return false;
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    std::string sign = value < 0 ? "-" : "";
    std::size_t len = sign.size() + digits.size();
    // Zeros go after the sign, spaces before it: -5 gives "-05" for "%03d" and " -5" for "%3d".
    std::string pad = len < std::size_t(width) ? std::string(std::size_t(width) - len, zero ? '0' : ' ') : "";
    *out += zero ? sign + pad + digits : pad + sign + digits;
    used = true;
    i = j;
  }
  return used;
}

}  // namespace

Animation* Animation::createWithFormat(const std::string& format, int first, int last, float delayPerUnit) {
  std::vector<std::string> files;
  std::string name;
  // The wide counter lets the loop end when `last` is the largest int. With last < first there are
  // no frames and the pattern is not checked.
  for (long long k = first; k <= last; ++k) {
    if (!expandPattern(format, int(k), &name)) {
      logPrint(LogPriority::Error, "engine", "animation: bad file pattern \"%s\"", format.c_str());
      return nullptr;
    }
    files.push_back(name);
  }
  return create(files, delayPerUnit);
}

bool Animation::init(const std::vector<std::string>& files, float delayPerUnit) {
  setDelayPerUnit(delayPerUnit);
  for (const auto& f : files) addFrameWithFile(f);
  return true;
}

void Animation::addFrameWithFile(const std::string& file) {
  frames_.push_back({file, TexturePtr(TextureCache::instance().addImage(file))});
}

// ---- Animate ---------------------------------------------------------------------------------

bool Animate::init(Animation* animation) {
  if (!animation) return false;
  animation_ = animation;
  setDuration(animation->getDuration());
  return true;
}

void Animate::start(Node* target) {
  ActionInterval::start(target);
  sprite_ = dynamic_cast<Sprite*>(target);
  // -1 matches no frame, so the first update shows one, and stop restores nothing if no update
  // came.
  shown_ = -1;
  if (sprite_) {
    originalTexture_ = sprite_->getTexture();
    originalRect_ = sprite_->getTextureRect();
    originalName_ = sprite_->imageName();
  }
}

void Animate::stop() {
  if (sprite_ && animation_->getRestoreOriginalFrame() && shown_ >= 0) {
    sprite_->showImage(originalTexture_.get(), originalName_);
    sprite_->setTextureRect(originalRect_);
  }
  sprite_ = nullptr;
  originalTexture_.reset();
  ActionInterval::stop();
}

void Animate::update(float t) { updateTo(t); }

void Animate::updateTo(double t) {
  const std::size_t n = animation_->frameCount();
  if (!sprite_ || n == 0) return;
  // Frame k from k x delay: the small slack absorbs the rounding of times to microseconds.
  double k = std::floor(t * double(n) + 1e-4);
  // With 4 frames, t = 0.5 gives frame 2, and t = 1 gives 4, held to the last frame, 3.
  std::size_t index = k <= 0 ? 0 : k >= double(n) ? n - 1 : std::size_t(k);
  if (long(index) != shown_) show(index);
}

void Animate::show(std::size_t index) {
  // Recorded even when the texture is null, so a missing frame is passed over once, not tried at
  // each update.
  shown_ = long(index);
  const Animation::Frame& frame = animation_->getFrames()[index];
  if (frame.texture) sprite_->showImage(frame.texture.get(), frame.name);
}

}  // namespace engine
