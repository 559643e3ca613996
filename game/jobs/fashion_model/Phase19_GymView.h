#pragma once
// Level 19, the gym. The girl exercises on the treadmill or on the bike, turn about from one visit
// to the next (`Character_Direction`). Two buttons lie at the bottom corners and only the bright
// one (opacity 255) takes a press, so the player taps left and right in turn. Every valid tap
// counts a step, shows the count above the girl, plays an exercise move and fills the bar by
// 0.4 %. A 60 s clock starts 9.5 s after the scene opens. The full bar (the 249th valid tap) wins
// at once; when the clock runs out more than 129 valid taps win and fewer lose: the panel's popup
// opens with its try-again caption. The round is decided once: from the first win or the time-out
// on no tap counts and the win step runs at most once.
#include <string>

#include "jobs/fashion_model/FashionScene.h"

namespace engine {
class ParticleSystem;
class ProgressTimer;
class SkeletonNode;
class Sprite;
}  // namespace engine
class HintAnimation;
class ParticleSetup;

class Phase19_GymView : public FashionSceneOf<Phase19_GymView> {
 public:
  // `Character_Direction`'s machines.
  static constexpr int kTreadmill = 1;
  static constexpr int kBike = 2;
  // More valid taps than this at the time-out still win.
  static constexpr int kTapsToPass = 129;
  // Seconds on the clock.
  static constexpr float kClockSeconds = 60;

  bool init() override;
  std::string className() const override { return "Phase19_GymView"; }

  // Plays nothing here: the opening voice comes at once.
  void Start_Vocal(float dt) override;
  // Every 0.2 s until a loss: an idle move while the girl runs no action.
  void char_Random_Anim(float dt);
  // 5.5 s after creation: the scene's own touch listener on.
  void EnableTouch(float dt);
  // 9.5 s after creation: the instruction voice, the hand hint and the clock.
  void ViewStart(float dt);
  // Every second until a loss: the nag after 20 seconds without a touch.
  void idleVocal(float dt);
  // A valid tap: the step counted.
  void TapAction();

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // The play state. Tests read it here and find the pictures through the harness by image name.
  struct State {
    int machine = kTreadmill;
    int tapCount = 0;  // valid taps so far
    int idleCounter = 0;  // seconds counted by idleVocal since the last accepted touch
    bool dropsBusy = false;
    bool cheerBusy = false;
    bool decided = false;  // won or timed out: no tap counts any more
  };
  const State& state() const { return state_; }

 protected:
  // Leaving through next or previous lets the scene's actions run on through the fade: the clock
  // stops there, so no time-out opens a popup under the next scene.
  void StopAtSceneChange() override;

 private:
  void BuildScene();
  void BuildResultLayer();
  // A live button pressed: it is spent and the other one live.
  void Press(engine::Sprite* pressed, engine::Sprite* other);
  // The exercise move queued; returns where the count shows.
  engine::Vec2 PlayExerciseMove();
  void ShowCount(engine::Vec2 at);
  void Cheer();
  void WinByBar();
  void TimeOut();
  void WinStep();
  void Lose();
  // The girl's move stopped, one idle move and the looping idle after it.
  void SettleGirl();
  float barPercent() const;

  ParticleSetup* particles_ = nullptr;  // the win burst (z 1000, before the panel)
  ParticleSetup* spareParticles_ = nullptr;  // never used
  HintAnimation* hints_ = nullptr;  // its running actions mark an exercise move playing
  engine::Sprite* leftButton_ = nullptr;
  engine::Sprite* rightButton_ = nullptr;
  engine::Sprite* hand_ = nullptr;
  engine::ParticleSystem* drops_ = nullptr;
  engine::ParticleSystem* blueDrops_ = nullptr;
  engine::SkeletonNode* girl_ = nullptr;  // null when its skeleton is missing
  engine::ProgressTimer* clock_ = nullptr;
  engine::ProgressTimer* bar_ = nullptr;
  engine::Layer* resultLayer_ = nullptr;
  State state_;
};
