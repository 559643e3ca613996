#pragma once
// The tooth brushing, a child layer of the bedtime hub: a close-up of the baby's mouth grows in,
// the player drags the toothbrush over her teeth and every stroke that reaches a clean spot
// covers it with foam and fills the bar. At 18 of the 19 spots her teeth are clean: the foam
// fades, bursts play, and the layer marks the teeth done and goes back to the hub by itself.
#include "screens/PanelScene.h"

namespace engine {
class ProgressTimer;
class SkeletonNode;
class Sprite;
}  // namespace engine

class BrushCleaning : public PanelSceneOf<BrushCleaning> {
 public:
  static constexpr int kFoamSpots = 19;
  static constexpr int kCleanAt = 18;  // spots brushed for the end

  bool init() override;
  std::string className() const override { return "BrushCleaning"; }

  void Phase_complete(float dt = 0);
  // Marks the teeth done, tells the hub and leaves it.
  void Remove_FromParent(float dt = 0);
  void reset_sfx(float dt = 0);
  void Tap_Sound();
  void Hide_Slots();

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // ---- what the tests look at ------------------------------------------------------------
  engine::Sprite* foamSpot(int i) const { return foam_[i]; }  // i 0 to 18
  engine::Sprite* toothbrush() const { return toothbrush_; }
  engine::Sprite* probe() const { return probe_; }
  engine::ProgressTimer* progressBar() const { return progressBar_; }
  engine::Node* closeUp() const { return closeUp_; }
  int foamCount() const { return foamCount_; }
  bool isDragging() const { return dragging_; }

 private:
  void BuildCloseUp();
  void BrushSpot(int i);
  void TeethClean();
  void StartBrushHint(float delay);

  engine::SkeletonNode* baby_ = nullptr;
  engine::Node* closeUp_ = nullptr;
  engine::Sprite* dirt_[2] = {};
  engine::Sprite* foam_[kFoamSpots] = {};
  engine::Sprite* toothbrush_ = nullptr;
  engine::Sprite* probe_ = nullptr;
  engine::ProgressTimer* progressBar_ = nullptr;

  bool dragging_ = false;
  bool brushingSoundGuard_ = false;
  unsigned brushingSound_ = 0;
  int foamCount_ = 0;
};
