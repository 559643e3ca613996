#pragma once
// The popup that ends every restaurant level, opened by the HUD as its child.
#include "toolkit/SceneLayer.h"

class LevelCompleteFail : public SceneLayerOf<LevelCompleteFail> {
 public:
  bool init() override;
};
