#pragma once
// Level 9, serving the customer. A boy sits at a restaurant table; five tools slide in on a panel
// at the left: the burger (its recipe popup), a glass of juice dragged to his mouth, a towel rubbed
// over three dirt spots on his face and body, a towel rubbed over three spots on the table, and
// the robot toy (its assembly popup). The tools go in any order; a finished tool gets a tick and
// cannot be picked again. When all five are done a phase burst plays and 1.5 s later the HUD
// opens the result popup. The HUD drains meanwhile: the level fails after about 192 s.
#include <array>

#include "engine/nodes/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/restaurant/RestaurantScene.h"

class Phase5_Eating : public RestaurantSceneOf<Phase5_Eating> {
 public:
  // The tools, in panel order (1 to 5).
  enum Tool { kBurger = 1, kGlass = 2, kBodyTowel = 3, kTableTowel = 4, kRobot = 5 };
  static constexpr int kTools = 5;
  static constexpr int kSpots = 3;  // dirt spots of each towel
  static constexpr int kArrows = 5;
  // The current step: nothing in hand, the burger popup open (or the burger being eaten), the
  // glass or a towel in hand (their tool numbers), the rocket popup open, the finished burger
  // waiting on the plate.
  enum Step { kNoTool = 0, kBurgerStep = 1, kRocketStep = 5, kBurgerOnPlate = 11 };

  bool init() override;
  std::string className() const override { return "Phase5_Eating"; }

  void CreateTool();
  void CreateBurgerLayer();
  void CreatPalneLayer();
  void ToolEntry() override;
  // Finishes the tool of the current step.
  void ToolCompleted(float dt = 0);
  void Leveldone(float dt = 0);

  // The boy: a random idle every 6 to 8 s, the held-tool pose, back to idle.
  void IdelAnimation(float dt = 0);
  void setBeganAnim();
  void setToIdelAnimation(float dt = 0);
  // The look flag while a tool is held (the eyes do not follow the finger).
  void Eye_Rotation_Began();
  void Eye_Rotation_Move(float dt = 0);
  void Eye_Rotation_End();

  void ShowHint();
  void HideHint();
  // Lets the rubbing sound start again.
  void setSound(float dt = 0);
  void Tap_Sound();

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  engine::Layer* GetRocketLayer() const { return rocketLayer_; }
  engine::Layer* GetBurgerLayer() const { return burgerLayer_; }
  // The level failed: both popups beneath the result popup.
  void LowerPopupLayers() override;

  // ---- what the tests look at ------------------------------------------------------------
  int step() const { return step_; }
  engine::Sprite* icon(int tool) const { return tools_[tool - 1].icon; }
  engine::Sprite* dragObject(int tool) const { return tools_[tool - 1].dragObject; }
  engine::Sprite* tick(int tool) const { return tools_[tool - 1].tick; }
  bool isDone(int tool) const { return tools_[tool - 1].done; }
  bool isSpotCleaned(int tool, int spot) const { return tools_[tool - 1].cleaned[spot]; }
  // The dirt sprite of a towel's spot (face markers 0 and 1 and the body dirt; the table dirt).
  engine::Sprite* dirt(int tool, int spot) const;
  engine::Sprite* arrow(int k) const { return arrows_[k]; }
  engine::SkeletonNode* boy() const { return boy_; }
  bool isLooking() const { return looking_; }

 private:
  struct ToolState {
    engine::Sprite* icon = nullptr;
    engine::Sprite* dragObject = nullptr;
    engine::Sprite* tick = nullptr;
    bool done = false;
    bool voicePlayed = false;
    std::array<bool, kSpots> cleaned = {};
  };

  void CreateScenery();
  void CreateHintArrows();
  void PickTool();
  void MoveGlass();
  void RubSpots(int tool);
  void CleanSpot(int tool, int spot);
  void ReleaseTool();
  // The finger object flies back to its icon and hides; the icon shows again.
  void BackToPanel(int tool);
  void ScheduleIdle();
  // The burger and rocket popups' parts of the three touch handlers.
  void BurgerTouchBegan();
  void RocketTouchBegan();
  bool PopupTouchMoved();
  void PopupTouchEnded();
  void TableBurgerTouchBegan();
  // The current voice: the one before is stopped.
  void PlayVoice(const char* file);
  void StopVoice();
  ToolState& tool(int t) { return tools_[t - 1]; }

  engine::Sprite* background_ = nullptr;
  engine::SkeletonNode* boy_ = nullptr;
  std::array<engine::Sprite*, 2> faceMarkers_ = {};
  engine::Sprite* bodyDirt_ = nullptr;
  std::array<engine::Sprite*, kSpots> tableDirt_ = {};
  engine::Sprite* tableBurger_ = nullptr;
  std::array<ToolState, kTools> tools_;
  std::array<engine::Sprite*, kArrows> arrows_ = {};
  engine::Layer* burgerLayer_ = nullptr;
  engine::Layer* rocketLayer_ = nullptr;

  int step_ = kNoTool;
  int bodyCount_ = 0;
  int tableCount_ = 0;
  unsigned currentVoice_ = 0;
  bool rubLatch_ = false;
  unsigned rubSound_ = 0;
  bool looking_ = false;
  // The burger popup's slice tag counter (the popups come with their own members).
  int sliceTag_ = 0;
  bool burgerOpen_ = false;
  bool rocketOpen_ = false;
};
