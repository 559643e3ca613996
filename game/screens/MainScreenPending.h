#pragma once
// Stands in for the main menu until it is part of the build: says so on screen and in the log.
#include "engine/Scene.h"

class MainScreenPending : public engine::Layer {
 public:
  static engine::Scene* createScene();
  static MainScreenPending* create() { return engine::createObject<MainScreenPending>(); }
  bool init() override;
};
