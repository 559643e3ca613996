#pragma once
// Scene transitions. The incoming scene is entered when the transition starts and stays hidden
// until the swap step; the outgoing scene keeps running through the whole transition, hidden from
// the swap on; the end step exits and releases it and makes the incoming scene the running one.
// Input is switched off when a transition starts and on at its end step.
#include "engine/scene/Scene.h"

namespace engine {

class TransitionScene : public Scene {
 public:
  bool initWithDuration(float seconds, Scene* incoming);
  Scene* getInScene() const { return in_.get(); }
  Scene* getOutScene() const { return out_.get(); }
  float getDuration() const { return duration_; }

  // Entering: the transition enters, input goes off, the outgoing scene hears its exit starts,
  // the incoming scene enters (hidden).
  void onEnter() override;
  void onExit() override;
  void cleanup() override;
  std::string className() const override { return "TransitionScene"; }

  // The swap step: hide the outgoing scene, show the incoming one.
  void swapScenes();
  // The end step: hand over to the director.
  void finish();
  // Draw order: the scene drawn first is under the other.
  bool isInSceneOnTop() const { return inOnTop_; }
  void setInSceneOnTop(bool on) { inOnTop_ = on; }

  // The director binds the outgoing scene when it applies the transition.
  void bindOutScene(Scene* out) { out_.reset(out); }

  // For the renderer: counts the frames drawn of the transition (the count after this one).
  int noteFrameDrawn() { return ++framesDrawn_; }
  // Whether the incoming scene, hidden until the swap, was looked over for what it will draw.
  bool incomingPrepared() const { return incomingPrepared_; }
  void setIncomingPrepared() { incomingPrepared_ = true; }

 protected:
  RefPtr<Scene> in_;
  RefPtr<Scene> out_;
  float duration_ = 0;
  bool inOnTop_ = true;
  bool finished_ = false;

 private:
  friend class Director;
  bool finishedPending_ = false;  // the end step ran; the director hands over at its scene step
  int framesDrawn_ = 0;
  bool incomingPrepared_ = false;
};

// Fades to a colour over the first half, swaps, fades back over the second.
class TransitionFade : public TransitionScene {
 public:
  static TransitionFade* create(float seconds, Scene* incoming, const Color3B& color = Color3B::BLACK) {
    return createObject<TransitionFade>(seconds, incoming, color);
  }
  bool init(float seconds, Scene* incoming, const Color3B& color);
  void onEnter() override;
  std::string className() const override { return "TransitionFade"; }

 private:
  Color3B color_;
};

}  // namespace engine
