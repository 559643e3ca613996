#pragma once
// Level 27, the award ceremony: a cut-scene the player only watches. On a stage with swinging
// spotlight rays and press flashes, a presenter announces the model, hands her the award and
// interviews her with three questions; each question and answer shows in her speech bubble and is
// spoken. After the third answer the panel's home button pulses and a phase burst plays; the scene
// then runs on until the player leaves through the panel (next is parked out of reach).
#include <cstdint>

#include "jobs/fashion_model/FashionScene.h"

namespace engine {
class Label;
class SkeletonNode;
class Sprite;
}  // namespace engine

class ParticleSetup;

class Phase17_AwardView : public FashionSceneOf<Phase17_AwardView> {
 public:
  // One step of the interview: the bubble's text, its voice, the label's font size (0: left as
  // the previous step set it) and how long the step lasts.
  struct InterviewStep {
    const char* text;
    const char* voice;
    float fontSize;
    float seconds;
  };
  static const InterviewStep kQuestions[3];
  static const InterviewStep kAnswers[3];

  // The animator's reactions: the presenter's by the lowest bit of a random number, the model's
  // by its two lowest bits (from the award set once she holds the award).
  static const char* PresenterReaction(std::uint32_t draw);
  static const char* ModelReaction(std::uint32_t draw, bool awarded);

  bool init() override;
  std::string className() const override { return "Phase17_AwardView"; }

  // 1.0 s: the cheer loop and the opening line; Entry_Sound 6.5 s later.
  void Start_Vocal(float dt) override;
  // The presenter's announcement; giveAwardAnim after his three lip-syncs.
  void Entry_Sound();
  // The hand-over: the side model takes the award and kisses it; then the front model holds it.
  void giveAwardAnim();
  // The next question, or the end after the third answer.
  void askQustion();
  // The answer to the current question.
  void giveAnswer();
  // Every 0.1 s: a reaction for a figure that runs no action.
  void char_Random_Anim(float dt);
  // Every 0.1 s: both full-screen flashes hidden.
  void flashEffect(float dt);

  ParticleSetup* particles = nullptr;  // null when it could not be made
  engine::Sprite* flashSprite1 = nullptr;
  engine::Sprite* flashSprite2 = nullptr;
  engine::Sprite* tableSprite = nullptr;
  engine::Sprite* rays[3] = {};
  engine::Sprite* cameraSprite = nullptr;
  engine::Sprite* flashGlows[5] = {};
  unsigned cheerSoundId = 0;
  bool awarded = false;
  engine::Sprite* modelShadow = nullptr;
  engine::Sprite* sideModelShadow = nullptr;
  // Null when a skeleton is missing: its timed steps then run on the scene itself.
  engine::SkeletonNode* presenter = nullptr;
  engine::SkeletonNode* model = nullptr;
  engine::SkeletonNode* sideModel = nullptr;
  engine::Sprite* bubble = nullptr;
  engine::Label* bubbleText = nullptr;  // null when the label cannot be made
  int questionCount = 0;

 protected:
  // Leaving through previous lets the scene's actions run on through the round-fade: the
  // interview's voices and the press flashes stop with the change.
  void StopAtSceneChange() override;

 private:
  void BuildStage();
  void HandOverEnds();
  // Where a figure's timed steps run: the figure, or the scene when its skeleton is missing.
  engine::Node* Carrier(engine::Node* figure) { return figure ? figure : this; }
  // A scripted step takes the figure over: its actions stopped, its tracks cleared.
  static void TakeOver(engine::SkeletonNode* figure);
};
