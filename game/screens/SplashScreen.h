#pragma once
// The first scene: the splash picture for one second, then the main menu. No touch or back key.
#include "engine/nodes/Sprite.h"
#include "toolkit/SceneLayer.h"

class SplashScreen : public SceneLayerOf<SplashScreen> {
 public:
  bool init() override;
  void RunMyScene(float dt);

 private:
  engine::Sprite* splash_ = nullptr;
};
