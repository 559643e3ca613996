#pragma once
// Level 17, first scene: the wake-up, a cut-scene the player only watches. The girl sleeps, an
// alarm clock slides in and rings, she wakes up and says one of three lines; after a phase burst
// the scene goes on by itself to the hair and teeth scene (P2_TeethBrush). The panel's buttons
// work throughout: leaving through them stops the alarm and the rest of the timeline.
#include "jobs/fashion_model/FashionScene.h"

namespace engine {
class SkeletonNode;
}  // namespace engine

class Wakeup : public FashionSceneOf<Wakeup> {
 public:
  // The lines she says on waking and how long after each the scene goes on.
  struct Line {
    const char* voice;
    float sceneChangeDelay;
  };
  static constexpr Line kLines[3] = {{"wakeup 1.mp3", 4.53f}, {"wakeup 2.mp3", 4.58f}, {"wakeup 3.mp3", 4.08f}};

  bool init() override;
  std::string className() const override { return "Wakeup"; }

  // 0.5 s: "It's time to wake her up for a special day", Entry_Sound 2.0 s later.
  void Start_Vocal(float dt) override;
  // The rest of the timeline: the alarm, the waking, her line.
  void Entry_Sound();
  // The phase burst, then the round-fade into the teeth scene.
  void ReplaceScene();

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;

  engine::SkeletonNode* girl = nullptr;  // null when a skeleton is missing
  engine::SkeletonNode* alarmClock = nullptr;
  engine::SkeletonNode* curtains = nullptr;
  unsigned alarmSoundId = 0;

 protected:
  void StopAtSceneChange() override;

 private:
  void AlarmRings();
  void WakesUp();
  void SaysHerLine();
  void StopAlarm();
};
