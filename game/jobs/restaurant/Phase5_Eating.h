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
  engine::Sprite* tableBurger() const { return tableBurger_; }
  // The burger popup: ingredient i (1 to 6), the recipe (ingredient numbers), the slices.
  engine::Sprite* ingredient(int i) const { return ingredients_[i - 1]; }
  int recipeIngredient(int k) const { return order_[k] + 1; }
  engine::Sprite* recipePicture(int k) const { return recipePictures_[k]; }
  engine::Sprite* bunBottom() const { return bunBottom_; }
  engine::Sprite* burgerCloseButton() const { return burgerClose_; }
  engine::Sprite* heldSlice() const { return heldSlice_; }
  engine::Sprite* placedSlice(int n) const { return placedSlices_[n]; }
  int placedCount() const { return placedCount_; }
  int heldIngredient() const { return heldIngredient_; }
  bool isBurgerOpen() const { return burgerOpen_; }
  // The rocket popup: piece i (0 to 4), its part on the robot, its home and row slot.
  engine::Sprite* robot() const { return robot_; }
  engine::Sprite* robotPiece(int i) const { return pieces_[i]; }
  engine::Sprite* robotPart(int i) const { return parts_[i]; }
  engine::Vec2 pieceHome(int i) const { return homes_[i]; }
  engine::Vec2 rowSlot(int i) const;
  engine::Sprite* rocketCloseButton() const { return rocketClose_; }
  engine::Sprite* flame() const { return flame_; }
  int heldPiece() const { return heldPiece_; }
  int piecesPlaced() const { return piecesPlaced_; }
  bool isRocketOpen() const { return rocketOpen_; }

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
  ToolState& tool(int t) { return tools_[t - 1]; }
  // Scale times the screen factor.
  static void ScaleOnScreen(engine::Node* node, float scale);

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
  // The burger popup.
  engine::Sprite* burgerClose_ = nullptr;
  std::array<engine::Sprite*, kIngredients> ingredients_ = {};
  std::array<int, kIngredients> order_ = {};  // a shuffle of 0 to 5; its first three are the recipe
  std::array<engine::Sprite*, kRecipeSize> recipePictures_ = {};
  engine::Sprite* shadow_ = nullptr;
  engine::Sprite* bunBottom_ = nullptr;
  engine::Sprite* bunTop_ = nullptr;
  // The slice in the finger and those on the bun are held by pointer (their tags are only the
  // count's), so a slice of one kind is never taken for the other.
  engine::Sprite* heldSlice_ = nullptr;
  std::array<engine::Sprite*, kRecipeSize> placedSlices_ = {};
  int sliceTag_ = 0;
  int heldIngredient_ = 0;
  int placedCount_ = 0;
  bool burgerOpen_ = false;

  // The rocket popup (its layer's opacity is the first-opening latch).
  engine::Sprite* rocketPanel_ = nullptr;
  engine::Sprite* rocketClose_ = nullptr;
  engine::Sprite* robot_ = nullptr;
  std::array<engine::Sprite*, kRobotPieces> parts_ = {};
  engine::Sprite* flame_ = nullptr;
  std::array<engine::Sprite*, kRobotPieces> pieces_ = {};
  std::array<engine::Vec2, kRobotPieces> homes_ = {};
  int heldPiece_ = 0;
  int piecesPlaced_ = 0;
  bool rocketOpen_ = false;
};
