#pragma once
// The milk bottle: two scoops of powder into the bottle, water from a jug poured by tilting the
// device, a tap to shake it. In level 3 it is a scene of its own (createScene), opened by the
// feeding hub, and it goes back to a new hub with the bottle marked prepared. In level 4 the
// bedtime hub adds it as a child layer (create, then addChild at z 100); when the bottle is done
// it calls milk_ready() on that hub and removes itself. `Which_level` tells the two apart: 2 in
// level 3, 3 in level 4.
#include "screens/PanelScene.h"

namespace engine {
class Sprite;
class ProgressTimer;
struct Acceleration;
}  // namespace engine

// What the milk bottle asks of the hub it was added to as a child layer (the bedtime hub).
class MilkViewHost {
 public:
  virtual ~MilkViewHost() = default;
  // The bottle is ready; called just before the child layer removes itself.
  virtual void milk_ready() = 0;
};

class MilkView : public PanelSceneOf<MilkView> {
 public:
  // The steps of the bottle, in order.
  enum Stage { kFirstScoop = 0, kSecondScoop = 1, kWater = 2, kShakeAwaited = 3, kShaking = 4 };
  // Where the scoop is: at rest empty; dragged empty (or full after a release away from the
  // bottle); dragged full; pouring or done.
  enum ScoopState { kScoopAtRest = 0, kScoopDragged = 1, kScoopFull = 2, kScoopPoured = 3 };

  bool init() override;
  std::string className() const override { return "MilkView"; }

  void Create_PlayArea();
  void Start_Vocal();
  void Reset_Value();
  void JugAnimation();
  void Endvocal(float dt);
  void Remove_FromParent(float dt);

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;
  void onAcceleration(engine::Acceleration* acc, engine::Event* event) override;

  int stage() const { return stage_; }
  int scoopState() const { return scoopState_; }
  engine::Sprite* jug() const { return jug_; }

 private:
  void FillScoop();
  void PourScoop();
  void PourWater(float x);
  void ShakeBottle();

  engine::Sprite* bottleBack_ = nullptr;
  engine::Sprite* bottleFront_ = nullptr;
  engine::Sprite* bottleRing_ = nullptr;
  engine::Sprite* bottleOverlay_ = nullptr;
  engine::Sprite* bottleTop_ = nullptr;
  engine::Sprite* milk_ = nullptr;
  engine::ProgressTimer* waterLevel_ = nullptr;
  engine::Sprite* powderInBottle_ = nullptr;
  engine::Sprite* powderBox_ = nullptr;
  engine::Sprite* scoop_ = nullptr;
  engine::Sprite* powderInScoop_ = nullptr;
  engine::Sprite* boxHitArea_ = nullptr;
  engine::Sprite* jug_ = nullptr;
  engine::Sprite* waterStream_ = nullptr;
  engine::Sprite* shakeArrows_[4] = {};
  engine::Sprite* tiltArrow_ = nullptr;

  int stage_ = kFirstScoop;
  int scoopState_ = kScoopAtRest;
  float tiltX_ = 0;
  float tiltY_ = 0;
};
