#pragma once
// The title screen: the spoken title, a posing girl, twinkles, Play (to the story) and the music
// and voice toggles. Entering it sends the level selection back to the job list.
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "toolkit/SceneLayer.h"

class MoreAppBTNCommon;
class ParticleSetup;

class MainScreen : public SceneLayerOf<MainScreen> {
 public:
  bool init() override;

  void Entry_Sound(float dt);
  void Start_Vocal(float dt);
  void title_Entry_Effect(float dt);
  void title_Idle_Effect(float dt);
  void char_Random_Anim(float dt);

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;

  // A button carrying this tag is busy (bouncing, or Play on its way out).
  static constexpr int kBusyTag = 10;

  engine::Sprite* getBackground() const { return background_; }
  engine::Sprite* getTitle() const { return title_; }
  engine::SkeletonNode* getCharacter() const { return character_; }
  engine::Sprite* getPlayButton() const { return play_; }
  engine::Sprite* getMusicButton() const { return musicButton_; }
  engine::Sprite* getVocalButton() const { return vocalButton_; }
  ParticleSetup* getParticles() const { return particles_; }
  MoreAppBTNCommon* getMoreButton() const { return moreButton_; }

 private:
  void addNodes();
  void addSparkles();
  // Endless: a wait of 2 to 3 s, then a 0.2 s swell and back.
  void pulse(engine::Node* button);
  // The toggles' bounce: 1.1 x and back in 0.1 s each, then free again.
  void bounce(engine::Node* button);
  bool touchPlay(engine::Vec2 point);
  void toggleMusic();
  void toggleVocal();
  void touchTitle();

  ParticleSetup* particles_ = nullptr;
  engine::Sprite* background_ = nullptr;
  engine::Sprite* title_ = nullptr;
  engine::SkeletonNode* character_ = nullptr;
  engine::Sprite* play_ = nullptr;
  engine::Sprite* musicButton_ = nullptr;
  engine::Sprite* vocalButton_ = nullptr;
  engine::Sprite* shareButton_ = nullptr;
  engine::Sprite* spareMusic_ = nullptr;
  MoreAppBTNCommon* moreButton_ = nullptr;
};
