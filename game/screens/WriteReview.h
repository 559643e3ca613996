#pragma once
// The rate-us screen behind the job list's fifth tile: a message asking for a rating and a share,
// read aloud in four lines, a rate button that opens the store page and a level button back to
// the job list. The store remembers ("WriteReview") that the rate button was used.
#include <string>

#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"

class WriteReview : public engine::Layer {
 public:
  static engine::Scene* createScene();
  static WriteReview* create() { return engine::createObject<WriteReview>(); }
  bool init() override;

  using engine::Layer::onTouchesBegan;
  using engine::Layer::onTouchesEnded;
  using engine::Layer::onTouchesMoved;
  virtual bool onTouchesBegan(engine::Touch* touch, engine::Event* event);
  virtual void onTouchesMoved(engine::Touch* touch, engine::Event* event);
  virtual void onTouchesEnded(engine::Touch* touch, engine::Event* event);
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;
  void EnabledKeyBack(float dt);

  static constexpr const char* kReviewKey = "WriteReview";

  engine::Sprite* getRateButton() const { return rateButton_; }
  engine::Sprite* getLevelButton() const { return levelButton_; }
  engine::Sprite* getBackground() const { return background_; }
  engine::ParticleSystem* getGlitter() const { return glitter_; }
  engine::Label* getMessage() const { return message_; }
  engine::KeyListener* getKeyListener() const { return keyListener_; }

 private:
  void Rate();
  void BackToLevels();

  std::string messageText_;
  engine::Sprite* background_ = nullptr;
  engine::Label* message_ = nullptr;
  engine::Sprite* rateButton_ = nullptr;
  engine::Sprite* levelButton_ = nullptr;
  engine::ParticleSystem* glitter_ = nullptr;
  engine::Vec2 touchPoint_;
  engine::KeyListener* keyListener_ = nullptr;
  engine::TouchListener* touchListener_ = nullptr;
};
