#pragma once
// The frame's scene change: an iris closes over the outgoing scene, the scenes swap while the
// window is covered, and the iris opens over the incoming scene. The iris image is shown centred,
// shrinking from 17 times its size to its own size over the first half and growing back over the
// second. Input is off from its entering until its end, as for every transition.
#include <string>

#include "engine/core/Types.h"
#include "engine/scene/Transition.h"

class TransitionRoundFade : public engine::TransitionScene {
 public:
  // Null (and a logged error) when there is no incoming scene.
  static TransitionRoundFade* create(float duration, engine::Scene* scene);
  // The colour is kept, never drawn: both forms look the same.
  static TransitionRoundFade* create(float duration, engine::Scene* scene, const engine::Color3B& colour);

  bool initWithDuration(float duration, engine::Scene* scene, const engine::Color3B& colour);
  bool initWithDuration(float duration, engine::Scene* scene);

  void onEnter() override;
  void onExit() override;
  ~TransitionRoundFade() override;
  std::string className() const override { return "TransitionRoundFade"; }

  const engine::Color4B& getColour() const { return colour_; }

  static constexpr const char* kIrisImage = "RoundFadeIris.png";
  static constexpr int kIrisTag = 0x1215;
  static constexpr float kIrisLargestScale = 17;

 private:
  engine::Color4B colour_{0, 0, 0, 0};
};
