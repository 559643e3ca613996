#pragma once
// The grandfather and his granddaughter talk about what she wants to become: eleven voice lines
// on a fixed timetable, each with its speaker's talking animation, picture and Arabic subtitle.
// It ends on the job list, by Skip or by itself; Home goes back to the main menu.
#include <string>

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "toolkit/SceneLayer.h"

class StoryView : public SceneLayerOf<StoryView> {
 public:
  bool init() override;

  // Plays the current voice `delay` seconds from now; shows the current subtitle at once.
  void StartStory(float delay);
  void IdleAnimation(float dt);
  void IdleAnimation2(float dt);

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;

  // When the job list opens by itself, counted from the story's creation.
  static constexpr float kStoryEndSeconds = 52.6f;
  static constexpr int kLineCount = 11;

  engine::SkeletonNode* getGirl() const { return girl_; }
  engine::SkeletonNode* getGrandfather() const { return grandfather_; }
  engine::Sprite* getSpeakerPicture() const { return speaker_; }
  engine::Label* getSubtitleLabel() const { return subtitle_; }
  engine::Sprite* getSkipButton() const { return skip_; }
  engine::Sprite* getHomeButton() const { return home_; }
  unsigned getVoiceId() const { return voiceId_; }

 private:
  // Line `index` of the timetable (0 to 10).
  void startLine(int index);
  // Skip and Home: nothing more plays, input off until the next screen.
  bool leaveStory();
  // Queues one idle pair (or a single one) on track 1, then "Idle" looping.
  void queueIdle(engine::SkeletonNode* who, const char* first, const char* second);

  engine::Sprite* background_ = nullptr;
  engine::Sprite* panel_ = nullptr;
  engine::Sprite* speaker_ = nullptr;
  engine::SkeletonNode* girl_ = nullptr;
  engine::SkeletonNode* grandfather_ = nullptr;
  engine::Label* subtitle_ = nullptr;
  engine::Sprite* skip_ = nullptr;
  engine::Sprite* home_ = nullptr;
  std::string subtitleText_;
  std::string voiceFile_;
  unsigned voiceId_ = 0;
};
