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

  // The play state, as the steps keep it.
  struct State {
    int tyreState = 0;  // 0 pump at rest, 1 carried, 2..4 strokes pending; 10..14 the second tyre; 15 done
    int pickedPipe = 0;  // the pipe carried, 0..4; kNoPipe (20) for none
    int placedPipes = 0;  // pipes on the truck, 0..5; -1 once tied
    engine::Vec2 pipeHome;  // where the carried pipe was picked up
    int craneStage = 0;  // 0 before the tie, 1 and 2 its two taps open, 3 the hook hangs
    int hookState = 0;  // 0 hanging, 1 dragged, 2 clamped, 3 released
    unsigned clapSoundId = 0;  // the looping clap sound, 0 for none
  };
  const State& state() const { return state_; }
  const Praise& praise() const { return praise_; }
  Achiment_screen* awardScreen() const { return missionEnd_.screen(); }

  // The nodes the steps move, as the scene's members.
  struct Parts {
    std::array<engine::Sprite*, kTiles> bgTiles{};
    engine::Sprite* garage = nullptr;
    engine::Sprite* craneTruck = nullptr;
    std::array<engine::Sprite*, kCraneTyres> craneTyres{};
    std::array<engine::Sprite*, 3> craneParts{};  // cranePart2, cranePart3, cranePart4
    engine::Sprite* craneHook = nullptr;
    engine::Sprite* fireTruck = nullptr;
    std::array<engine::Sprite*, 2> farTyres{};
    engine::Sprite* tyreLeft = nullptr;
    engine::Sprite* tyreRight = nullptr;
    std::array<engine::Sprite*, kPipes> pipeSlots{};
    engine::Sprite* tieRope = nullptr;
    engine::Sprite* pump = nullptr;
    engine::Sprite* pumpHandle = nullptr;
    std::array<engine::Sprite*, kPipes> loosePipes{};
    engine::Sprite* targetRing = nullptr;
    engine::Sprite* hintHand = nullptr;
    engine::Sprite* dragRope = nullptr;
    engine::Sprite* dragHook = nullptr;
    engine::SkeletonNode* firemanSide = nullptr;
    engine::SkeletonNode* firemanFront = nullptr;
    engine::SkeletonNode* firemanBack = nullptr;
    std::array<engine::Menu*, 2> parkedMenus{};
  };
  const Parts& parts() const { return parts_; }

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
  bool PumpCarried() const;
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
  bool pumpInPlay() const { return parts_.pump->getScale() > 0; }

  Praise praise_;
  MissionEnd missionEnd_;

  State state_;
  Parts parts_;
};
