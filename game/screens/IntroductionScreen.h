#pragma once
// The screen every level is entered through: the level's description in Arabic and its voice
// lines, then the level's scene. The level is `Introductionlevel`, set by the caller before it
// creates this screen; a skip button cuts the voice lines short.
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "toolkit/SceneLayer.h"

class IntroductionScreen : public SceneLayerOf<IntroductionScreen> {
 public:
  bool init() override;

  // Opens the scene of `Introductionlevel` (see LevelRoutes); any other value, or a scene that is
  // not built, changes no scene.
  void LevelNavigate(float dt = 0);

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;

  engine::Sprite* getSkipButton() const { return skip_; }
  engine::Label* getDescription() const { return description_; }

 private:
  engine::Sprite* addPicture(const char* file, float x, float y);
  void StartIntroduction();

  engine::Sprite* background_ = nullptr;
  engine::Sprite* skip_ = nullptr;
  engine::Label* title_ = nullptr;
  engine::Label* description_ = nullptr;
};
