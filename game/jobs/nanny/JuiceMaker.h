#pragma once
// The second half of level 3's juice: one tap on the blender's switch blends the cut strawberry
// and fills a cup to 55 %; then the juice is marked prepared and a new feeding hub opens.
#include "screens/PanelScene.h"

namespace engine {
class ProgressTimer;
class Sprite;
}  // namespace engine

class JuiceMaker : public PanelSceneOf<JuiceMaker> {
 public:
  bool init() override;
  std::string className() const override { return "JuiceMaker"; }

  void Start_Vocal(float dt);
  void Remove_FromParent(float dt);

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;

  bool isBlending() const { return blending_; }
  engine::ProgressTimer* juiceLevel() const { return juiceLevel_; }

 private:
  void Blend();

  engine::Sprite* switch_ = nullptr;
  engine::Sprite* juiceStream_ = nullptr;
  engine::Sprite* fruit_ = nullptr;
  engine::ProgressTimer* juiceLevel_ = nullptr;
  // The switch blends once; from its tap on, input stays off until the hub.
  bool blending_ = false;
};
