#pragma once
// The layer that celebrates: a tool burst (tool particles and sound at a spot) when a tool has
// done its job, a phase burst (phase particles and sound) when a phase or level is done. Each
// request arms a one-shot timer; a request while one of the same form is pending re-arms it, so
// one burst fires, `delay` after the latest request, with the latest flag and position. The
// timers die with the scene, so a burst pending when the scene is replaced never fires.
#include "engine/core/Types.h"
#include "engine/scene/Scene.h"

class ParticleSetup : public engine::Layer {
 public:
  static ParticleSetup* create();
  ~ParticleSetup() override;
  std::string className() const override { return "ParticleSetup"; }

  // Phase bursts start at the top centre of the screen, whatever position is given; tool bursts
  // at the position, with "ToolComplete.mp3".
  void ResetParticle(bool phase, engine::Vec2 position, float delay);
  // Phase bursts at the position too; tool bursts play one of the four sparkle sounds.
  void ResetParticle1(bool phase, engine::Vec2 position, float delay);

  bool isPhaseComplete() const { return phaseComplete_; }
  engine::Vec2 getBurstPosition() const { return burstPosition_; }

  static constexpr int kPhaseZOrder = 9990;
  static constexpr int kToolZOrder = 10000;

 private:
  // The timers' routines: they read the stored flag and position when they fire.
  void PlayParticle(float dt);
  void PlayParticle1(float dt);
  void addBurst(const char* plist, engine::Vec2 position, int z);

  // Shared by both forms: the kind and the place of the next burst.
  bool phaseComplete_ = false;
  engine::Vec2 burstPosition_;
};
