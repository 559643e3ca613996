#pragma once
// The first scene: the splash picture for one second, then the main menu. No touch or back key.
#include "engine/nodes/Sprite.h"
#include "engine/scene/Scene.h"

class SplashScreen : public engine::Layer {
 public:
  static engine::Scene* createScene();
  static SplashScreen* create() { return engine::createObject<SplashScreen>(); }
  bool init() override;
  void RunMyScene(float dt);

 private:
  engine::Sprite* splash_ = nullptr;
};
