#pragma once
// Level 17, second scene: the hair and the teeth. The wake-up leads here by itself. The girl sits
// behind a tray of three tools: the player drags the straightener over four messy strands of her
// hair, one after the other, then taps the toothpaste, which squeezes paste onto the brush, then
// brushes her teeth until the foam is full. The panel's next button then pulses.
//
// The scene's state is in its nodes, as the game keeps it: a tray tool is picked only at opacity
// 255 (155 not yet, 150 used up); tag 1 on the straightener or on the brush in hand means it is
// held; the background at 253 means the brushing sound was started and may not start again yet;
// the girl at 252 means she plays the brushing animation; the mouth zone's opacity counts the
// brushing moves.
#include "jobs/fashion_model/FashionScene.h"

namespace engine {
class SkeletonNode;
class Sprite;
}  // namespace engine
class ParticleSetup;

class P2_TeethBrush : public FashionSceneOf<P2_TeethBrush> {
 public:
  static constexpr int kStrands = 4;
  // The mouth zone's opacity at which the teeth are clean (one step a brushing move).
  static constexpr int kCleanAt = 250;
  // The opacity and tag marks of the tools.
  static constexpr int kFree = 255, kNotYet = 155, kUsedUp = 150;
  static constexpr int kHeld = 1;

  bool init() override;
  std::string className() const override { return "P2_TeethBrush"; }

  // "Time to start my special day", then the messy hair line 3.0 s later.
  void Start_Vocal(float dt) override;
  // Every 0.1 s: when the girl is free, one of her three idle pairs.
  void IdleAnimation(float dt);
  // strandTarget to the target of strandIndex (off the stage once the four are done).
  void Indication_Position();
  void Tap_Sound();

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // ---- the scene's nodes and counters (the tests read them) ----
  ParticleSetup* particles = nullptr;
  engine::SkeletonNode* girl = nullptr;  // null when her skeleton is missing
  engine::Sprite* mouthZone = nullptr;
  engine::Sprite* tray = nullptr;
  engine::Sprite* brushStands[2] = {};
  engine::Sprite* straightenerTool = nullptr;
  engine::Sprite* pasteTool = nullptr;
  engine::Sprite* brushTool = nullptr;
  engine::Sprite* straightenerInHand = nullptr;
  engine::Sprite* brushInHand = nullptr;
  engine::Sprite* openTube = nullptr;
  engine::Sprite* brushWithPaste = nullptr;
  engine::Sprite* pasteStripe = nullptr;
  engine::Sprite* strandHint = nullptr;
  engine::Sprite* toolHitBox = nullptr;
  engine::Sprite* strandTarget = nullptr;

  unsigned soundId = 0;  // the last sound the scene may stop again
  float foamAlpha = 0;
  int strandIndex = 1;  // 1 to 4; 5 once the four are done
  int brushMoves = 0;
  bool brushKeptMoving = false;

 private:
  void BuildTray();
  void BuildToolsInHand();
  void TakeToothpaste();
  void MoveStraightener(engine::Vec2 finger);
  void StrandDone();
  void StraightenerBack();
  void MoveBrush(engine::Vec2 finger);
  void BrushInMouth();
  void BrushOutsideMouth();
  void TeethClean();
  // The girl's animation that keeps her busy (an action of its length on her, for good or once).
  void KeepGirlBusy(const char* animation, bool forever);
  void SetFoam(float alpha);
  void PlayKept(const char* file, bool loop);
  void StopKept();

  bool soundLoops_ = false;  // soundId is a loop
};
