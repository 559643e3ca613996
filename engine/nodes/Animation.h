#pragma once
// Frame animation: a list of pictures shown one after another on a sprite.
//
// The frames' textures are loaded when the animation is made and held by it, so a cache purge
// never changes what it shows. A missing frame file is logged once and leaves the sprite's
// picture as it was for that frame's time.
#include <string>
#include <vector>

#include "engine/graphics/Texture.h"
#include "engine/scene/Action.h"

namespace engine {

class Sprite;

class Animation : public Ref {
 public:
  struct Frame {
    std::string name;
    TexturePtr texture;  // null when the file is missing
  };

  static Animation* create(const std::vector<std::string>& files, float delayPerUnit) {
    return createObject<Animation>(files, delayPerUnit);
  }
  // Files named by a pattern with one integer field ("%d", "%02d", ...) for first..last.
  static Animation* createWithFormat(const std::string& format, int first, int last, float delayPerUnit);
  bool init(const std::vector<std::string>& files, float delayPerUnit);

  void addFrameWithFile(const std::string& file);
  const std::vector<Frame>& getFrames() const { return frames_; }
  std::size_t frameCount() const { return frames_.size(); }
  void setDelayPerUnit(float seconds) { delay_ = seconds < 0 ? 0 : seconds; }
  float getDelayPerUnit() const { return delay_; }
  float getDuration() const { return delay_ * float(frames_.size()); }
  // At the end (or when stopped): go back to the picture shown before, or keep the last frame.
  void setRestoreOriginalFrame(bool on) { restore_ = on; }
  bool getRestoreOriginalFrame() const { return restore_; }

 private:
  std::vector<Frame> frames_;
  float delay_ = 0;
  bool restore_ = false;
};

using AnimationPtr = RefPtr<Animation>;

// Shows frame k from k x delay after its start, for frames x delay in all. Only sprites animate.
class Animate : public ActionInterval {
 public:
  static Animate* create(Animation* animation) { return createObject<Animate>(animation); }
  bool init(Animation* animation);
  void start(Node* target) override;
  void stop() override;
  void update(float t) override;
  void updateTo(double t) override;
  Animate* clone() const override { return create(animation_.get()); }
  Animation* getAnimation() const { return animation_.get(); }

 private:
  void show(std::size_t index);

  AnimationPtr animation_;
  Sprite* sprite_ = nullptr;  // the target, when it is a sprite
  long shown_ = -1;
  TexturePtr originalTexture_;
  Rect originalRect_;
  std::string originalName_;
};

}  // namespace engine
