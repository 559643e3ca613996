#pragma once
// The game's own actions, to sit inside sequences with the engine's: a voice line, a picture
// swap, a re-tagging, a change of drawing order, a skeleton animation change and a slot fade.
//
// Their own clone() / reverse() (where they have one) are separate from the engine's copy and
// reverse: through an engine::Action pointer (copying a sequence that holds them, say) those
// still yield no action.
#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Action.h"

namespace engine {
class SkeletonNode;
}  // namespace engine

// Plays a sound effect while it runs and cuts it when it ends or is stopped, so a voice-over is a
// sequence of these with call-backs between them and stopping the node's actions silences it.
class SoundAction : public engine::ActionInterval {
 public:
  // loop != 0 loops the clip for the whole duration.
  static SoundAction* create(const std::string& file, float duration, int loop);

  virtual const std::string& getFileName() const { return fileName_; }
  // The id the audio player returned when the clip started (0 before).
  virtual uint32_t getID() const { return effectId_; }
  // The loop flag.
  virtual int getIDD() const { return loop_; }
  virtual bool init(const std::string& file, float duration, int loop);
  // A new SoundAction with the same file, duration and loop flag.
  virtual SoundAction* clone();
  virtual SoundAction* reverse();
  using engine::ActionInterval::clone;
  using engine::ActionInterval::reverse;

  void start(engine::Node* target) override;
  void stop() override;
  ~SoundAction() override;

 private:
  std::string fileName_;
  uint32_t effectId_ = 0;
  int loop_ = 0;
};

// Swaps the target sprite's picture `delay` seconds after its start and keeps it. The swap runs
// as a separate sequence on the target: stopping this action alone does not cancel it, stopping
// all of the target's actions does. With delay 0 the sequence goes on at once and the picture
// shows from the next frame.
class ImageChange : public engine::ActionInterval {
 public:
  static ImageChange* create(const std::string& file, float delay);

  virtual const std::string& getFileName() const { return fileName_; }
  virtual bool init(const std::string& file, float delay);
  virtual bool init(const std::string& file) { return init(file, 0); }
  // A new ImageChange with the same file and delay.
  virtual ImageChange* clone();
  using engine::ActionInterval::clone;

  void start(engine::Node* target) override;
  ~ImageChange() override;

 private:
  std::string fileName_;
};

// Zero-duration setters: the value is applied when the action starts, so inside a sequence they
// take no time. `getFileName` returns the value.
class TagChange : public engine::ActionInterval {
 public:
  static TagChange* create(uint32_t value);
  virtual uint32_t getFileName() const { return value_; }
  virtual bool init(uint32_t value);
  void start(engine::Node* target) override;
  ~TagChange() override;

 private:
  uint32_t value_ = 0;
};

class ZorderLocal : public engine::ActionInterval {
 public:
  static ZorderLocal* create(uint32_t value);
  virtual uint32_t getFileName() const { return value_; }
  virtual bool init(uint32_t value);
  void start(engine::Node* target) override;
  ~ZorderLocal() override;

 private:
  uint32_t value_ = 0;
};

class ZorderGlobal : public engine::ActionInterval {
 public:
  static ZorderGlobal* create(uint32_t value);
  virtual uint32_t getFileName() const { return value_; }
  virtual bool init(uint32_t value);
  void start(engine::Node* target) override;
  ~ZorderGlobal() override;

 private:
  uint32_t value_ = 0;
};

// Zero-duration skeleton changes, acting at their single step. The skeleton need not be the
// action's target. It is retained and the name copied, so the action stays safe however long it
// waits in a sequence.
//
// SetAnimation: setup pose, then the animation on track 0 (replacing what it plays).
class SetAnimation : public engine::ActionInterval {
 public:
  static SetAnimation* create(engine::SkeletonNode* skeleton, const std::string& name, bool loop);
  bool init(engine::SkeletonNode* skeleton, const std::string& name, bool loop);
  void update(float t) override;
  ~SetAnimation() override;

 private:
  engine::RefPtr<engine::SkeletonNode> skeleton_;
  std::string name_;
  bool loop_ = false;
};

// AddAnimation: queues the animation on track 0 behind what plays (at once on an empty track).
class AddAnimation : public engine::ActionInterval {
 public:
  static AddAnimation* create(engine::SkeletonNode* skeleton, const std::string& name, bool loop);
  bool init(engine::SkeletonNode* skeleton, const std::string& name, bool loop);
  void update(float t) override;
  ~AddAnimation() override;

 private:
  engine::RefPtr<engine::SkeletonNode> skeleton_;
  std::string name_;
  bool loop_ = false;
};

// Fades one slot of the target skeleton from opaque to transparent over the duration (alpha
// 1 - t). A target that is not a skeleton, or lacks the slot, is left alone.
class FadeOutSlot : public engine::ActionInterval {
 public:
  static FadeOutSlot* create(float duration, const std::string& slot);
  bool init(float duration, const std::string& slot);
  void update(float t) override;
  // The engine's plain fade-out of the target's opacity over the same duration.
  virtual engine::ActionInterval* reverse();
  using engine::ActionInterval::reverse;
  ~FadeOutSlot() override;

 private:
  std::string slotName_;
};
