#pragma once
// Level 13, readying the fire truck. A crane truck drives up and the fireman walks over; then the
// player pumps air into the two flat tyres (the pump carried to each valve, three strokes of its
// handle), loads five pipes onto the truck, ties them, lowers the crane in two taps and drags its
// hook onto the truck's lock. The crane truck tows the fire truck to the garage while the stage
// scrolls; a tap on the hook frees it, and the award screen and the settings panel follow.
//
// The hit areas are the nodes' bounding boxes in the layer's space, seen or not: the ring serves
// each step in turn (valve, handle, the pipes' drop zone, the crane's targets, the lock), and a
// node at scale 0 holds no point. The sprites' opacities and the pump's scale double as state.
#include <array>

#include "engine/nodes/Menu.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/fire_missions/MissionEnd.h"
#include "jobs/fire_workshop/WorkshopTools.h"
#include "screens/PanelScene.h"

class ph8_truckView : public PanelSceneOf<ph8_truckView> {
 public:
  static constexpr int kTiles = 4;
  static constexpr int kPipes = 5;
  static constexpr int kCraneTyres = 3;
  static constexpr int kNoPipe = 20;  // pickedPipe while no pipe is carried

  ph8_truckView();

  bool init() override;
  std::string className() const override { return "ph8_truckView"; }

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // The fireman in front: idle with a happy move 2 s into each idle phase; clapping for 2 s.
  void jsonIdelAnim(float dt = 0);
  void jsonHpyAnim(float dt = 0);
  void jsonSedAnim(float dt = 0);  // never started; only cancelled
  void jsonClapping(float dt = 0);
  // The praise voice, at most one every 3 s; voiceCut ends the busy time.
  void correctAppreciationVocal(float dt = 0);
  void voiceCut(float dt = 0);
  // All input of the engine (the panel's too), off and on.
  void TouchDisable(float dt = 0) { Touch_Disable(dt); }
  void TouchEnable(float dt = 0) { Touch_Enable(dt); }

  // The end of the level: the award screen at 3.5 s, parked at 8.5 s, when the panel comes back.
  void call_Achivement_Screen(float dt = 0);
  void Remove_Achivement_Screen(float dt = 0);
  void show_setting_panel(float dt = 0);

  // ---- state, as the steps keep it ---------------------------------------------------------
  // tyreState: 0 pump at rest, 1 carried, 2..4 strokes pending, then 10..14 for the second tyre,
  // 15 done. placedPipes 0..5, -1 once tied. craneStage 0..3. hookState 0 hanging, 1 dragged,
  // 2 clamped, 3 released.
  int tyreState() const { return tyreState_; }
  int pickedPipe() const { return pickedPipe_; }
  int placedPipes() const { return placedPipes_; }
  engine::Vec2 pipeHome() const { return pipeHome_; }
  int craneStage() const { return craneStage_; }
  int hookState() const { return hookState_; }
  unsigned clapSoundId() const { return clapSoundId_; }
  const Praise& praise() const { return praise_; }
  Achiment_screen* awardScreen() const { return missionEnd_.screen(); }

  // ---- the nodes the steps use -------------------------------------------------------------
  engine::Sprite* bgTile(int i) const { return bgTiles_[static_cast<std::size_t>(i)]; }
  engine::Sprite* craneTruck() const { return craneTruck_; }
  engine::Sprite* fireTruck() const { return fireTruck_; }
  engine::Sprite* pump() const { return pump_; }
  engine::Sprite* pumpHandle() const { return pumpHandle_; }
  engine::Sprite* loosePipe(int i) const { return loosePipes_[static_cast<std::size_t>(i)]; }
  engine::Sprite* pipeSlot(int i) const { return pipeSlots_[static_cast<std::size_t>(i)]; }
  engine::Sprite* tieRope() const { return tieRope_; }
  engine::Sprite* targetRing() const { return targetRing_; }
  engine::Sprite* hintHand() const { return hintHand_; }
  engine::Sprite* dragRope() const { return dragRope_; }
  engine::Sprite* dragHook() const { return dragHook_; }
  engine::Sprite* craneHook() const { return craneHook_; }
  engine::Sprite* cranePart(int i) const { return craneParts_[static_cast<std::size_t>(i - 2)]; }  // 2..4
  engine::Sprite* tyreLeft() const { return tyreLeft_; }
  engine::Sprite* tyreRight() const { return tyreRight_; }
  engine::SkeletonNode* firemanSide() const { return firemanSide_; }
  engine::SkeletonNode* firemanFront() const { return firemanFront_; }
  engine::SkeletonNode* firemanBack() const { return firemanBack_; }

 private:
  void BuildStage();
  void BuildCraneTruck();
  void BuildFireTruck();
  void BuildPumpAndPipes();
  void BuildFiremen();
  void BuildParkedButtons();
  void StartOpening();

  // ---- the steps (touch began, moved, ended) -----------------------------------------------
  void PumpTap();
  void HandleStroke();
  void PipePick();
  bool TieTap();
  void CraneTap();
  void HookPick();
  void FinalTap();
  void PumpCarry();
  void PipeCarry();
  void HookDrag();
  void PumpRelease();
  void PipeRelease();
  void HookRelease();
  void TyresDone();
  void Clamp();
  void StartRide();

  // The ring's pulse (0.5 m to 0.6 m, 0.1 s each way), from its scale of now.
  void PulseRing();
  void StepBurst(engine::Vec2 at);
  void PraiseAfter(float delay);
  bool inside(const engine::Node* node) const;
  bool pumpInPlay() const { return pump_->getScale() > 0; }

  Praise praise_;
  MissionEnd missionEnd_;

  std::array<engine::Sprite*, kTiles> bgTiles_{};
  engine::Sprite* garage_ = nullptr;
  engine::Sprite* craneTruck_ = nullptr;
  std::array<engine::Sprite*, kCraneTyres> craneTyres_{};
  std::array<engine::Sprite*, 3> craneParts_{};  // cranePart2, cranePart3, cranePart4
  engine::Sprite* craneHook_ = nullptr;
  engine::Sprite* fireTruck_ = nullptr;
  std::array<engine::Sprite*, 2> farTyres_{};
  engine::Sprite* tyreLeft_ = nullptr;
  engine::Sprite* tyreRight_ = nullptr;
  std::array<engine::Sprite*, kPipes> pipeSlots_{};
  engine::Sprite* tieRope_ = nullptr;
  engine::Sprite* pump_ = nullptr;
  engine::Sprite* pumpHandle_ = nullptr;
  std::array<engine::Sprite*, kPipes> loosePipes_{};
  engine::Sprite* targetRing_ = nullptr;
  engine::Sprite* hintHand_ = nullptr;
  engine::Sprite* dragRope_ = nullptr;
  engine::Sprite* dragHook_ = nullptr;
  engine::SkeletonNode* firemanSide_ = nullptr;
  engine::SkeletonNode* firemanFront_ = nullptr;
  engine::SkeletonNode* firemanBack_ = nullptr;
  std::array<engine::Menu*, 2> parkedMenus_{};

  int tyreState_ = 0;
  int pickedPipe_ = 0;
  int placedPipes_ = 0;
  engine::Vec2 pipeHome_;
  int craneStage_ = 0;
  int hookState_ = 0;
  unsigned clapSoundId_ = 0;
};
