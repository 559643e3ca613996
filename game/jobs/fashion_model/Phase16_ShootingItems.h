#pragma once
// Level 25, before the studio shoot: the girl checks the studio equipment. Seven pieces of
// equipment fill the studio; a narrow panel at the left edge holds six broken items on two pages
// (four and two, switched by the live arrow). The player drags an item onto the equipment the
// pointing hand marks: the item snaps back to the panel and its repair popup opens with the item's
// mini-game (RepairGame.h). A finished mini-game closes the popup, greys the item out and, for
// three items, shows the equipment repaired; the sixth repair fades on to the studio shoot
// (Phase16_ShootingView). Left alone for 50 seconds, the scene says its opening line again and the
// hand points at an item still to repair on the shown page.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/nodes/Animation.h"
#include "jobs/fashion_model/FashionScene.h"
#include "jobs/fashion_model/RepairGame.h"

namespace engine {
class ParticleSystem;
class Sprite;
}  // namespace engine

class Phase16_ShootingItems : public FashionSceneOf<Phase16_ShootingItems> {
 public:
  using SpriteMember = engine::Sprite* Phase16_ShootingItems::*;
  static constexpr int kItems = 6;
  // The items of page 1; the others are on page 2.
  static constexpr int kFirstPageItems = 4;
  // The tag of the open repair popup (a popup is open exactly when the layer has such a child).
  static constexpr int kPopupTag = 12016;
  static constexpr int kPopupZ = 999;
  // Seconds without a touch before the idle hint.
  static constexpr int kIdleSeconds = 50;
  // An item's state is its opacity; so is an arrow's (the live one).
  static constexpr std::uint8_t kAvailable = 255;
  static constexpr std::uint8_t kRepaired = 150;
  // itemPanel's tag while no item is held.
  static constexpr int kNoItem = -1;
  // Where parked sprites wait (the hand between two hints).
  static constexpr engine::Vec2 kParking = {100000, 100000};

  bool init() override;
  std::string className() const override { return "Phase16_ShootingItems"; }

  // ---- steps, as the game names them ----
  // The background, the equipment, the item panel, the items, the particles, the hand, the panel.
  void createPlayArea();
  // The opening line; 2.0 s later Entry_Sound.
  void Start_Vocal(float dt) override;
  // The hand shows and pulses (each call adds one more endless pulse).
  void Entry_Sound();
  // The hand to its next target: the open mini-game's step, or the held item's equipment.
  void IndicationPosition();
  // The repair popup of currentItem: backdrop, picture, close button, the mini-game's pieces.
  void openPopUp();
  // A finished repair: the popup closed, the item greyed out, the repair counted; the sixth
  // fades on to the studio shoot.
  void DoneToolPopUp();
  // "other button.mp3" once.
  void Tap_Sound();
  // Every second while nobody touches.
  void CounterSecond(float dt);
  // Every frame: the idle hint at kIdleSeconds.
  void update(float dt) override;

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // ---- what the mini-games use (RepairGame.h) ----
  // The open popup's layer; null when none is open.
  engine::Layer* popupLayer() const;
  bool isPopupOpen() const { return popupLayer() != nullptr; }
  // A finished step: toolParticles moved to touchPoint() and restarted, "ToolComplete.mp3".
  void StepEffects();
  // The last step: the touch listener off, DoneToolPopUp once 0.5 s later.
  void FinishRepair();
  // The hand to kParking.
  void ParkHand();
  // `then` once after `seconds`, on the popup layer: it ends with the popup.
  void AfterInPopup(float seconds, std::function<void()> then);
  // The open mini-game (null when none is open or the item has none).
  RepairGame* miniGame() const { return miniGame_.get(); }

  // ---- members ----
  engine::Sprite* blackLightSprite = nullptr;
  engine::Sprite* cameraSprite = nullptr;
  engine::Sprite* orangeLightSprite = nullptr;
  engine::Sprite* chairEquipment = nullptr;
  engine::Sprite* musicSystemSprite = nullptr;
  engine::Sprite* boardSprite = nullptr;
  engine::Sprite* tvSprite = nullptr;
  // The strip behind the items; its tag is the held item (kNoItem for none).
  engine::Sprite* itemPanel = nullptr;
  engine::Sprite* upArrow = nullptr;
  engine::Sprite* downArrow = nullptr;
  std::array<engine::Sprite*, kItems> panelItems{};
  std::array<engine::Vec2, kItems> itemHomes{};
  // Anchored at its top-left corner, which sits on the hint point.
  engine::Sprite* hintHand = nullptr;
  // The open popup's close button (null while none is open).
  engine::Sprite* closeButton = nullptr;
  // Null when their descriptions are missing.
  engine::ParticleSystem* toolParticles = nullptr;
  engine::ParticleSystem* phaseParticles = nullptr;
  engine::Sprite* popupBackdrop = nullptr;
  int currentItem = 0;
  bool isDragging = false;
  // 0 to 6; 7 once the scene moves on.
  int repairCount = 0;
  int selectedPart = 0;
  int idleCounter = 0;
  // The clapper's turning screw, made by each clapper popup and kept while the scene lives.
  engine::AnimationPtr screwAnimation;

 private:
  void BuildEquipment();
  void BuildItemPanel();
  void ScheduleCounter();
  // A tap on the live arrow: its page shown.
  bool TapArrow(engine::Sprite* arrow, engine::Sprite* other, bool firstPage);
  void ShowPage(bool firstPage);
  void PickUp(int item);
  void CloseTapped();
  // The popup removed with its mini-game, nothing held, the hand parked.
  void RemovePopup();
  void MoveHeldItem(engine::Vec2 point);
  void ItemArrived(int item);
  void LetGoOfItem();
  int HeldItem() const;

  std::unique_ptr<RepairGame> miniGame_;
};
