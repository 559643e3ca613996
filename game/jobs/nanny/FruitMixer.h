#pragma once
// The first half of level 3's juice: a strawberry cut with four knife swipes along blinking guide
// lines (one to the right across the first guide, then three down), a knife showing each swipe.
// Then the blender (JuiceMaker) fades in.
#include "screens/PanelScene.h"

namespace engine {
class Sprite;
}  // namespace engine

class FruitMixer : public PanelSceneOf<FruitMixer> {
 public:
  bool init() override;
  std::string className() const override { return "FruitMixer"; }

  // The fade to the blender.
  void ReplaceScene(float dt = 0);

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // 0 whole; 1 cut across; 2 cut down once, both guides showing; 3 the left piece cut (guide B
  // waits); 4 the right piece cut (guide A waits); 5 and 6 cut through.
  int cutState() const { return cutState_; }
  engine::Sprite* strawberry() const { return strawberry_; }
  engine::Sprite* knife() const { return knife_; }

  // A line of the cut table (in the .cpp).
  struct Cut;

 private:
  void MakeCut(const Cut& cut);

  engine::Sprite* knife_ = nullptr;
  engine::Sprite* strawberry_ = nullptr;
  engine::Sprite* guideA_ = nullptr;
  engine::Sprite* guideAHitArea_ = nullptr;
  engine::Sprite* guideB_ = nullptr;
  engine::Sprite* guideBHitArea_ = nullptr;
  int cutState_ = 0;
  engine::Vec2 swipeStart_;
};
