#pragma once
// The screen every level is entered through: the level's description in Arabic and its voice
// lines, then the level's scene. The level is `Introductionlevel`, set by the caller before it
// creates this screen; a skip button cuts the voice lines short.
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"

class IntroductionScreen : public engine::Layer {
 public:
  static engine::Scene* createScene();
  static IntroductionScreen* create() { return engine::createObject<IntroductionScreen>(); }
  bool init() override;

  // Opens the scene of `Introductionlevel` (see LevelRoutes); any other value changes no scene.
  void LevelNavigate(float dt = 0);
  void EnabledKeyBack(float dt);

  using engine::Layer::onTouchesBegan;
  using engine::Layer::onTouchesEnded;
  using engine::Layer::onTouchesMoved;
  virtual bool onTouchesBegan(engine::Touch* touch, engine::Event* event);
  virtual void onTouchesMoved(engine::Touch* touch, engine::Event* event);
  virtual void onTouchesEnded(engine::Touch* touch, engine::Event* event);
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;

  engine::Sprite* getSkipButton() const { return skip_; }
  engine::Label* getDescription() const { return description_; }
  engine::KeyListener* getKeyListener() const { return keyListener_; }

 private:
  engine::Sprite* addPicture(const char* file, float x, float y);
  void StartIntroduction();

  engine::Sprite* background_ = nullptr;
  engine::Sprite* skip_ = nullptr;
  engine::Label* title_ = nullptr;
  engine::Label* description_ = nullptr;
  engine::Vec2 touchPoint_;
  engine::KeyListener* keyListener_ = nullptr;
  engine::TouchListener* touchListener_ = nullptr;
};
