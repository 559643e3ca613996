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
  static constexpr int kIngredients = 6;
  static constexpr int kRecipeSize = 3;
  static constexpr int kRobotPieces = 5;
  // The current step: nothing in hand, the burger popup open (or the burger being eaten), the
  // glass or a towel in hand (their tool numbers), the rocket popup open, the finished burger
  // waiting on the plate.
  enum Step { kNoTool = 0, kBurgerStep = 1, kRocketStep = 5, kBurgerOnPlate = 11 };
  // Where drinks and food go and where their bursts play.
  static constexpr engine::Vec2 kMouthPoint = {523, 531};
  // z-orders in the layer: the hint arrows, the two popups.
  static constexpr int kArrowZ = 1;
  static constexpr int kPopupZ = 100;
  // The boy's animations play on this track.
  static constexpr int kBoyTrack = 1;

  bool init() override;
  std::string className() const override { return "Phase5_Eating"; }

  void CreateTool();
  void CreateBurgerLayer();
  void CreatPalneLayer();
  void ToolEntry() override;
  // The burger: the recipe's three on the bun, the popup closes, the burger waits on the plate.
  void BurgerComplete(float dt = 0);
  void EatAnim(float dt = 0);
  // The robot: its parts fall into the row (first opening only); the flight once it is whole.
  void OpenRocket(float dt = 0);
  void FlyRocket(float dt = 0);
  // Finishes the tool of the current step.
  void ToolCompleted(float dt = 0);
  void Leveldone(float dt = 0);

  // The boy: a random idle every 6 to 8 s, the held-tool pose, back to idle.
  void IdelAnimation(float dt = 0);
  void setBeganAnim();
  void setToIdelAnimation(float dt = 0);
  // The look flag while a tool is held (the eyes do not follow the finger).
  void Eye_Rotation_Began();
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

  // The play state. Tests read it here and find the pictures through the harness by image name.
  struct State {
    struct ToolProgress {
      bool done = false;  // finished: its tick shows and it cannot be picked again
      bool voicePlayed = false;  // its first pick's voice has played
      std::array<bool, kSpots> cleaned = {};  // the towels' spots (the glass: drunk, at 0)
    };
    int step = kNoTool;  // a Step, or the tool in the finger (kGlass, kBodyTowel, kTableTowel)
    std::array<ToolProgress, kTools> tools = {};  // tool t at t - 1
    int bodyCount = 0;  // spots cleaned by each towel
    int tableCount = 0;
    bool rubLatch = false;  // a rubbing sound is playing: no other
    bool looking = false;  // a tool is held
    // The burger popup: a shuffle of the ingredients' indexes 0 to 5, whose first three are the
    // recipe (ingredient order[k] + 1); the ingredient in the finger (0: none) and how many are on
    // the bun.
    std::array<int, kIngredients> order = {};
    int heldIngredient = 0;
    int placedCount = 0;
    bool burgerOpen = false;
    // The rocket popup: the piece in the finger (1 to 5, 0: none) and how many are on the robot.
    int heldPiece = 0;
    int piecesPlaced = 0;
    bool rocketOpen = false;
  };
  const State& state() const { return state_; }

 private:
  // A tool's pictures: its icon on the panel (with its tick) and what the finger carries.
  struct ToolNodes {
    engine::Sprite* icon = nullptr;
    engine::Sprite* dragObject = nullptr;
    engine::Sprite* tick = nullptr;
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
  void OpenBurger();
  void BurgerTouchBegan(const engine::Touch* touch);
  void DropIngredient();
  void OpenRocketPopup();
  void RocketTouchBegan(const engine::Touch* touch);
  void DropPiece();
  void PopupTouchMoved();
  void PopupTouchEnded();
  void TableBurgerTouchBegan();
  void FeedBurger();
  // A popup's close: its close button pulses (one pulse, however often it is closed), the layer
  // shrinks away with its sound, the Level button fades back in; input off for 0.5 s.
  void ClosePopup(engine::Layer* popup, engine::Sprite* closeButton);
  // The current voice: the one before is stopped.
  void PlayVoice(const char* file);
  void StopVoice();
  ToolNodes& nodes(int t) { return toolNodes_[t - 1]; }
  State::ToolProgress& progress(int t) { return state_.tools[t - 1]; }
  // The dirt sprite of a towel's spot (face markers 0 and 1 and the body dirt; the table dirt).
  engine::Sprite* dirt(int tool, int spot) const;
  // An ingredient of the recipe, 1 to 6 (k 0 to 2).
  int recipeIngredient(int k) const { return state_.order[k] + 1; }
  // Scale times the screen factor.
  static void ScaleOnScreen(engine::Node* node, float scale);

  State state_;
  engine::Sprite* background_ = nullptr;
  engine::SkeletonNode* boy_ = nullptr;
  std::array<engine::Sprite*, 2> faceMarkers_ = {};
  engine::Sprite* bodyDirt_ = nullptr;
  std::array<engine::Sprite*, kSpots> tableDirt_ = {};
  engine::Sprite* tableBurger_ = nullptr;
  std::array<ToolNodes, kTools> toolNodes_;
  std::array<engine::Sprite*, kArrows> arrows_ = {};
  engine::Layer* burgerLayer_ = nullptr;
  engine::Layer* rocketLayer_ = nullptr;

  unsigned currentVoice_ = 0;
  unsigned rubSound_ = 0;
  // The burger popup.
  engine::Sprite* burgerClose_ = nullptr;
  std::array<engine::Sprite*, kIngredients> ingredients_ = {};
  std::array<engine::Sprite*, kRecipeSize> recipePictures_ = {};
  engine::Sprite* shadow_ = nullptr;
  engine::Sprite* bunBottom_ = nullptr;
  engine::Sprite* bunTop_ = nullptr;
  // The slice in the finger and those on the bun are held by pointer (their tags are only the
  // count's), so a slice of one kind is never taken for the other.
  engine::Sprite* heldSlice_ = nullptr;
  std::array<engine::Sprite*, kRecipeSize> placedSlices_ = {};
  int sliceTag_ = 0;

  // The rocket popup (its layer's opacity is the first-opening latch).
  engine::Sprite* rocketPanel_ = nullptr;
  engine::Sprite* rocketClose_ = nullptr;
  engine::Sprite* robot_ = nullptr;
  std::array<engine::Sprite*, kRobotPieces> parts_ = {};
  engine::Sprite* flame_ = nullptr;
  std::array<engine::Sprite*, kRobotPieces> pieces_ = {};
  std::array<engine::Vec2, kRobotPieces> homes_ = {};
};
