#pragma once
// The rate-us screen behind the job list's fifth tile: a message asking for a rating and a share,
// read aloud in four lines, a rate button that opens the store page and a level button back to
// the job list. The store remembers ("WriteReview") that the rate button was used.
#include <string>

#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "toolkit/SceneLayer.h"

class WriteReview : public SceneLayerOf<WriteReview> {
 public:
  bool init() override;

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;

  static constexpr const char* kReviewKey = "WriteReview";

  engine::Sprite* getRateButton() const { return rateButton_; }
  engine::Sprite* getLevelButton() const { return levelButton_; }
  engine::Sprite* getBackground() const { return background_; }
  engine::ParticleSystem* getGlitter() const { return glitter_; }
  engine::Label* getMessage() const { return message_; }

 private:
  void Rate();
  void BackToLevels();

  std::string messageText_;
  engine::Sprite* background_ = nullptr;
  engine::Label* message_ = nullptr;
  engine::Sprite* rateButton_ = nullptr;
  engine::Sprite* levelButton_ = nullptr;
  engine::ParticleSystem* glitter_ = nullptr;
};
