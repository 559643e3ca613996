#pragma once
// Level 6, getting ready: the waitress stands on the carpet of her room and the player gets her
// ready for work with the five tools of the panel on the left: the comb (three hair stages), the
// toothbrush (a close-up of her mouth), the towel (four dirt spots), the glass (the first tap
// opens the juicer that makes the juice, then the glass goes to her mouth) and the dress. Each
// finished tool sparkles and gets a tick; when all five are done a phase burst plays and the HUD
// declares the level completed 1.5 s later.
//
// `selectedTool` drives the scene: 0 no tool, 1 to 5 the tool in the finger, 100 busy (a close-up
// is open or she is drinking). Opacity is the latch: an icon at 255 can be picked, 254 is done.
// Progress (the comb's strokes, the spots' wear, the close-ups' steps) outlives a tool let go or
// a close-up closed.
#include <array>
#include <span>
#include <string>

#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/restaurant/RestaurantScene.h"
#include "toolkit/SkeletonSprite.h"

class Phase1_GetReady : public RestaurantSceneOf<Phase1_GetReady> {
 public:
  enum Tool { kNoTool = 0, kComb = 1, kToothbrush = 2, kTowel = 3, kGlass = 4, kDress = 5, kBusy = 100 };
  static constexpr int kTools = 5;
  static constexpr int kSpots = 4;
  static constexpr int kHintArrows = 5;
  static constexpr int kCombStages = 3;

  bool init() override;
  std::string className() const override { return "Phase1_GetReady"; }

  // Building, in init's order.
  void CreateTool();
  void createMouth();
  void CreateFruit();
  // Slides the panel in, starts the girl's idle moves and the HUD's countdown.
  void ToolEntry() override;

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // The hint arrows of the tool in the finger (those whose target is not done yet) / all hidden.
  void ShowHint();
  void HideHint();
  // One random idle move of the girl (a repeating timer); nothing while a close-up is open.
  void IdelAnimation(float dt = 0);
  // The common end of the comb, the toothbrush and the towel (`selectedTool` is the tool).
  void ToolCompleted();
  // The end of the drink, 2.0 s after the glass reached her mouth.
  void CompleteDrink(float dt = 0);
  // The end of the dress, once it has jumped onto her.
  void setDress();
  // The level's completion test: all five tools done starts the phase burst and, 1.5 s later,
  // the HUD's Levelcompleted.
  void CompleteChecker(float dt = 0);
  // Cuts the running comb or rub sound.
  void setSound(float dt = 0);
  void Tap_Sound();

  // The juicer's timed steps, in the order they come: the milk poured, the switch armed, the
  // glass armed after the blend, the glass filled, the cone armed, the straw armed, and the last
  // one: the close-up shuts, the panel glass is full and can be picked.
  void milkPour(float dt = 0);
  void setshadow(float dt = 0);
  void setGalss(float dt = 0);
  void GlassFill(float dt = 0);
  void juiceFillComplete(float dt = 0);
  void setStraw(float dt = 0);
  void FruitPopupComplete(float dt = 0);

  // The close-up layers (the HUD lowers them beneath the failed popup).
  engine::Layer* GetFruitPopup() const { return fruitPopup; }
  engine::Layer* GetMouthPopup() const { return mouthPopup; }
  void LowerPopupLayers() override;

  // ---- what the tests look at ------------------------------------------------------------
  int getSelectedTool() const { return selectedTool; }
  int getCombMoves() const { return combMoves; }
  int getCombStage() const { return combStage; }
  int getSpotsCleaned() const { return spotsCleaned; }
  bool isSpotDone(int k) const { return spotDone[k] != 0; }
  bool isToolDone(int tool) const { return tool >= kComb && tool <= kDress && toolDone[tool] != 0; }
  bool isJuiceReady() const { return juiceReady != 0; }
  bool isIdleRunning() const;
  engine::SkeletonNode* girl() const { return girl_; }
  engine::Sprite* background() const { return background_; }
  engine::Sprite* toolIcon(int tool) const { return icons_[tool]; }  // 1 to 5
  engine::Sprite* toolSprite(int tool) const { return toolSprites_[tool]; }  // 1 to 5
  engine::Sprite* tick(int tool) const { return ticks_[tool]; }  // 1 to 5
  engine::Sprite* panelGlass() const { return panelGlass_; }
  engine::Sprite* panelGlassJuiceTop() const { return glassJuiceTop_; }
  engine::Sprite* panelGlassJuiceBottom() const { return glassJuiceBottom_; }
  engine::Sprite* panelGlassCream() const { return glassCream_; }
  SkeletonSprite* spot(int k) const { return spots_[k]; }  // 0 to 3
  engine::Sprite* faceDirt() const { return faceDirt_; }
  engine::Sprite* hintArrow(int i) const { return arrows_[i]; }  // 0 to 4
  engine::Sprite* brushHead() const { return brushHead_; }
  // A dirt spot's point in this layer's space, where the towel is tested.
  engine::Vec2 spotPoint(int k) const;
  // The mouth close-up.
  bool isMouthPopupOpen() const { return mouthPopupOpen != 0; }
  bool isPopupBrushHeld() const { return popupBrushHeld != 0; }
  int getBitsRemoved() const { return bitsRemoved; }
  engine::Sprite* bit(int i) const { return bits_[i]; }  // 0 to 2
  engine::Sprite* popupBrush() const { return popupBrush_; }
  engine::Sprite* mouthCloseButton() const { return mouthClose_; }
  engine::Sprite* brow(int i) const { return brows_[i]; }  // 0, 1
  // The juicer.
  bool isFruitPopupOpen() const { return fruitPopupOpen != 0; }
  int getFruitsAdded() const { return fruitsAdded; }
  int getJuiceColour() const { return juiceColour; }
  // Fruit k stands on slot fruitSlot(k); recipe card j shows fruit recipeFruit(j) (j 0 to 2).
  int fruitSlot(int k) const { return fruitSlotOrder[k]; }
  int recipeFruit(int j) const { return recipeOrder[j]; }
  engine::Sprite* fruit(int k) const { return fruits_[k]; }  // 0 to 5
  engine::Sprite* recipeCard(int j) const { return recipeCards_[j]; }
  engine::Sprite* piece(int j) const { return pieces_[j]; }
  engine::Sprite* fruitCloseButton() const { return fruitClose_; }
  engine::Sprite* juicer() const { return juicer_; }
  engine::Sprite* juicerCap() const { return cap_; }
  engine::Sprite* juicerSwitch() const { return switch_; }
  engine::Sprite* bowlJuice() const { return bowlJuice_; }
  engine::Sprite* milk() const { return milk_; }
  engine::Sprite* popupGlass() const { return glass_; }
  engine::Sprite* popupGlassJuiceTop() const { return glassJuiceTopInPopup_; }
  engine::Sprite* popupGlassJuiceBottom() const { return glassJuiceBottomInPopup_; }
  engine::Sprite* popupGlassCream() const { return glassCreamInPopup_; }
  engine::Sprite* cone() const { return cone_; }
  engine::Sprite* straw() const { return straw_; }

 private:
  void BuildRoom();
  void BuildGirl();
  void PickTool(int tool);
  void PickGlass();
  // A tool let go before its work was done goes back to the panel.
  void ReturnTool(int tool);
  void ReturnGlass();
  // The girl's answer to a tool let go or drunk from: a tap, her idle restarted, input paused.
  void ReactToRelease();
  // The carried tool flies back onto its icon and hides, the icon shows again; the panel glass
  // flies back into its slot.
  void SendToolHome(int tool);
  void SendGlassHome();
  void MoveComb(engine::Vec2 t);
  void MoveToothbrush(engine::Vec2 t);
  void MoveTowel(engine::Vec2 t);
  void MoveGlass(engine::Vec2 t);
  void MoveDress(engine::Vec2 t);
  void RubSpot(int k);
  // Marks a tool done; the fifth tells the HUD that the level's tasks are done.
  void ToolDone(int tool);
  bool AllToolsDone() const;

  // The mouth close-up: opened by the carried toothbrush at her mouth, its taps (the close button,
  // the close-up's brush), the brushing and the brush let go; the two faces it shows.
  void OpenMouthPopup();
  void MouthPopupTapped(engine::Vec2 p);
  void BrushTeeth(engine::Vec2 t);
  void RemoveBit(engine::Sprite* bit);
  void LetGoPopupBrush();
  void LivelyFace();
  void StillFace();
  // The juicer: opened from the glass slot, its taps (four tests of their own, then the chain of
  // the switch, the glass, the cone and the straw), the recipe.
  void OpenFruitPopup();
  // It shrinks away (by its close button or once the juice is made), the scene free again.
  void CloseFruitPopup();
  void FruitPopupTapped(engine::Vec2 p);
  void TapCap(engine::Vec2 p);
  void TapFruit(int k);
  void TapMilk();
  void TapSwitch();
  void TapGlass();
  void TapCone();
  void TapStraw();
  // The recipe slot (0 to 2) of fruit k, or -1.
  int RecipeSlotOf(int k) const;
  void ChooseJuiceColour();

  // Stops the idle timer / schedules it again with a fresh 6 to 8 s interval.
  void StopIdle();
  void RestartIdle();
  // The girl's tracks cleared, then `once` on track 1 and `loop` looping behind it.
  void GirlPlays(std::span<const char* const> once, const char* loop);
  void GirlLoops(const char* loop) { GirlPlays({}, loop); }
  // The one-shot voices: a tool's first use, the juicer's first opening. FirstTime is true (and
  // marks it) the first time only.
  enum FirstVoice { kTowelVoice = 0, kToothbrushVoice = 1, kGlassVoice = 2, kJuicerVoice = 3 };
  bool FirstTime(int voice);
  void StartRubSound(const char* file, float seconds);
  void ToolBurst(engine::Vec2 at, float delay = 0);

  engine::Sprite* background_ = nullptr;
  engine::SkeletonNode* girl_ = nullptr;
  SkeletonSprite* faceFollower_ = nullptr;
  engine::Sprite* faceDirt_ = nullptr;
  std::array<SkeletonSprite*, kSpots> spots_{};
  std::array<engine::Sprite*, kTools + 1> icons_{};
  std::array<engine::Sprite*, kTools + 1> toolSprites_{};
  std::array<engine::Sprite*, kTools + 1> ticks_{};
  engine::ParticleSystem* combSparkle_ = nullptr;
  engine::Sprite* panelGlass_ = nullptr;
  engine::Sprite* glassJuiceBottom_ = nullptr;
  engine::Sprite* glassJuiceTop_ = nullptr;
  engine::Sprite* glassCream_ = nullptr;
  engine::Sprite* brushHead_ = nullptr;
  std::array<engine::Sprite*, kHintArrows> arrows_{};
  engine::Layer* mouthPopup = nullptr;
  engine::Layer* fruitPopup = nullptr;

  // The mouth close-up's sprites.
  engine::Sprite* mouthClose_ = nullptr;
  std::array<engine::Sprite*, 2> brows_{};
  engine::Sprite* tongue_ = nullptr;
  engine::Sprite* lowerBraces_ = nullptr;
  engine::Sprite* upperBraces_ = nullptr;
  std::array<engine::Sprite*, 3> bits_{};
  engine::Sprite* popupBrush_ = nullptr;

  // The juicer's sprites and particles.
  engine::Sprite* fruitClose_ = nullptr;
  std::array<engine::Sprite*, 6> fruits_{};
  engine::Sprite* milk_ = nullptr;
  engine::Sprite* juicer_ = nullptr;
  engine::Sprite* cap_ = nullptr;
  engine::Sprite* switch_ = nullptr;
  std::array<engine::Sprite*, 3> recipeCards_{};
  std::array<engine::Sprite*, 3> pieces_{};
  engine::Sprite* glass_ = nullptr;
  engine::Sprite* glassShadow_ = nullptr;
  engine::Sprite* glassJuiceBottomInPopup_ = nullptr;
  engine::Sprite* glassJuiceTopInPopup_ = nullptr;
  engine::Sprite* glassStrawInPopup_ = nullptr;
  engine::Sprite* glassCreamInPopup_ = nullptr;
  engine::Sprite* cone_ = nullptr;
  engine::Sprite* milkFill_ = nullptr;
  engine::Sprite* bowlJuice_ = nullptr;
  engine::Sprite* straw_ = nullptr;
  // The pours: the milk's (0) and the juice's by colour (1 green, 2 blue, 3 pink, 4 orange).
  std::array<engine::ParticleSystem*, 5> pours_{};

  int selectedTool = kNoTool;
  int combMoves = 0;
  int combStage = 0;
  std::array<int, kSpots> spotDone{};
  int spotsCleaned = 0;
  std::array<int, kTools + 1> toolDone{};
  // Per tool, per hint target: done, so ShowHint no longer points at it.
  std::array<std::array<int, kSpots>, kTools + 1> hintDone{};
  std::array<int, 4> firstVoiceDone{};
  unsigned rubSoundId = 0;
  int rubSoundPlaying = 0;
  int juiceReady = 0;
  int mouthPopupOpen = 0;
  int popupBrushHeld = 0;
  int bitsRemoved = 0;
  // Fruit k stands on slot fruitSlotOrder[k]; the first three of recipeOrder are the recipe.
  std::array<int, 6> fruitSlotOrder{};
  std::array<int, 6> recipeOrder{};
  int fruitsAdded = 0;
  int juiceColour = 0;
  int fruitPopupOpen = 0;
};
