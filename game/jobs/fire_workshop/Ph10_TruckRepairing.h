#pragma once
// Level 15's truck repair. A fire truck seen from the side and a bar of five tools: the towel rubs
// three oil spots off, the inside-injury tool opens a view where the hole in the body is filled and
// welded, the brush rubs three dirt spots off, the scratch remover two scratches, and the air pump
// is fitted on the flat tyre and pumped in three strokes. Then the broken headlight opens the bulb
// view and the bonnet the engine view; when the engine is done the award screen comes and goes and
// the panel's next item pulses.
//
// The scene is one stage that its views share. It builds the outside view and owns what every
// view uses (the panel, the bursts, the twenty ring hints, the hands, the iris, the dim overlay,
// the praise and the tool sounds, the play state); each view over the truck is a class of its own
// (RepairView.h) that builds its nodes in the scene's init and answers the touch phases the scene
// hands on in a fixed order. The hit areas are bounding boxes in their parent's space, hidden nodes
// included; sprites' opacities double as state and are compared exactly.
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "jobs/fire_missions/MissionEnd.h"
#include "jobs/fire_workshop/WorkshopTools.h"
#include "screens/PanelScene.h"
#include "toolkit/KeptInGlobal.h"

class RepairView;
class RepairInsideView;
class RepairBulbView;
class RepairEngineView;

// The rub and scan sounds of the scene: each plays at most once until towelsndstop re-arms them all.
enum class RepairSound { kTowel, kBrush, kScratch, kEngineTowel, kEngineBrush, kScanner1, kScanner2, kCount };

class Ph10_TruckRepairing : public PanelSceneOf<Ph10_TruckRepairing> {
 public:
  static constexpr int kHintSlots = 20;

  // pickedTool: the tool in the hand. 1 to 5 are the outside bar's; the engine view's are 6 to 15.
  enum Tool : int { kNoTool = 0, kTowel = 1, kInsideTool = 2, kBrush = 3, kScratchTool = 4, kPump = 5 };

  Ph10_TruckRepairing();
  ~Ph10_TruckRepairing() override;

  bool init() override;
  std::string className() const override { return "Ph10_TruckRepairing"; }

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // ---- the scene's steps, as the views and the timers call them ------------------------------
  // The praise, at most one every 2 s; actionfinished ends the busy time.
  void correctAppreciationVocal(float dt = 0);
  void actionfinished(float dt = 0);
  // Every tool sound may start again, and the welding sound stops.
  void towelsndstop(float dt = 0);
  // The dirt particles may fly again.
  void Particlestop(float dt = 0);
  // The layer's own touch switch on (the scene's listener never depends on it).
  void start_touch(float dt = 0);
  // The metal parts of the inside-injury view hop, every 3 s until three are placed.
  void scalling_effect(float dt = 0);
  // The finale, and the end-of-mission protocol it schedules.
  void levelcmpt(float dt = 0);
  void call_Achivement_Screen(float dt = 0);
  void Remove_Achivement_Screen(float dt = 0);
  void show_setting_panel(float dt = 0);
  void show_setting_panel1(float dt = 0);

  // ---- what the views share --------------------------------------------------------------------
  // The pointing hands, each running its motion from the start and shown when its step comes.
  struct Hands {
    engine::Sprite* tool = nullptr;  // moved from icon to icon of the bar
    engine::Sprite* pump = nullptr;
    engine::Sprite* bulbWire = nullptr;
    engine::Sprite* xrayWire = nullptr;
    engine::Sprite* pull = nullptr;
    engine::Sprite* screw = nullptr;
    engine::Sprite* cap = nullptr;
    engine::Sprite* weld = nullptr;
    engine::Sprite* bulb = nullptr;
  };
  // The stage's nodes: the scene-wide ones and the outside view.
  struct Parts {
    engine::Sprite* iris = nullptr;  // open at scale 17, closed over the stage at 1
    engine::Sprite* dimOverlay = nullptr;  // behind an open view
    Hands hands;
    engine::Sprite* background = nullptr;
    engine::Sprite* frame = nullptr;
    engine::Node* toolBarLayer = nullptr;
    engine::Sprite* towelIcon = nullptr;
    engine::Sprite* towelIconDirt = nullptr;
    engine::Sprite* insideToolIcon = nullptr;
    engine::Sprite* brushIcon = nullptr;
    engine::Sprite* scratchToolIcon = nullptr;
    engine::Sprite* pumpIcon = nullptr;
    engine::Node* truckLayer = nullptr;
    engine::Sprite* truck = nullptr;
    engine::Sprite* tyre = nullptr;
    std::array<engine::Sprite*, 3> oilSpots{};  // the third lies on the first
    std::array<engine::Sprite*, 3> brushDirt{};
    engine::Sprite* bonnetTarget = nullptr;  // behind the background: the bonnet's tap area
    std::array<engine::Sprite*, 2> scratches{};
    engine::Sprite* brokenGlass = nullptr;  // the headlight's tap area
    engine::Sprite* insideInjury = nullptr;
    engine::Sprite* heldTowel = nullptr;
    engine::Sprite* heldTowelDirt = nullptr;
    engine::Sprite* heldInsideTool = nullptr;
    engine::Sprite* heldBrush = nullptr;
    engine::Sprite* heldScratchTool = nullptr;
    engine::Node* pumpLayer = nullptr;
    engine::Sprite* pump = nullptr;
    engine::Sprite* pumpHandle = nullptr;
    engine::Sprite* pumpSpring = nullptr;
    engine::ParticleSystem* truckSmoke = nullptr;
  };
  // The play state. The views keep theirs in their own classes; what crosses views lives here.
  struct State {
    int pickedTool = kNoTool;
    int pickedObject = 0;  // the inside-injury view's drag: a part's kind, 50 the torch
    int wireDrag = 0;  // the bulb view's drags 1 to 30, the x-ray wires' 10000 to 10005
    bool bonnetReady = false;  // the headlight works: the bonnet opens the engine view
    // The rub spots in their test order, each counter its sprite's opacity (255 at the start).
    std::array<RubSpot, 3> towelLevel{};
    std::array<RubSpot, 3> brushLevel{};
    std::array<RubSpot, 2> scratchLevel{};
    int towelHits = 0;
    int pumpHandleHeld = 0;
    int pumpArmed = 0;
    int pumpStrokes = 0;
    std::array<bool, static_cast<std::size_t>(RepairSound::kCount)> soundBusy{};
    std::array<unsigned, static_cast<std::size_t>(RepairSound::kCount)> soundId{};
    unsigned weldSoundId = 0;
  };

  const State& state() const { return state_; }
  State& play() { return state_; }
  const Parts& parts() const { return parts_; }
  Parts& stage() { return parts_; }
  const Praise& praise() const { return praise_; }
  Achiment_screen* awardScreen() const { return missionEnd_.screen(); }

  RepairInsideView& insideView() const { return *insideView_; }
  RepairBulbView& bulbView() const { return *bulbView_; }
  RepairEngineView& engineView() const { return *engineView_; }

  // Ring hint `slot` (0 to 19) pulsing at the stage point from `delay` on, or out of view; the
  // hint layer of a slot, null when it could not be made.
  HintAnimation* ring(int slot) const { return hints(slot); }
  void Ring(int slot, engine::Vec2 at, float delay = 0);
  void HideRing(int slot);
  // The tool burst (its sound and stars) at the stage point, after `delay`.
  void ToolBurst(engine::Vec2 at, float delay = 0);
  // The praise now, or `delay` seconds from now.
  void PraiseAfter(float delay);
  // A rub or scan sound on a hit: played once unless it is already playing; the re-arm after
  // `rearm` seconds. True when it started.
  bool SoundOnHit(RepairSound sound, const char* file, float rearm);
  void StopSound(RepairSound sound);
  // A tool icon ready again: opacity 255 and the repair's dip pulse.
  static void ReadyIcon(engine::Node* icon);
  // A point of the bar (its design point plus `insets` times I5_Height).
  static engine::Vec2 BarPoint(engine::Vec2 at, float insets);

  // A rub tool (the outside towel, brush and scratch remover; the engine view's towel and brush):
  // where its held sprite follows the finger, its sound and re-arm, its dirt, and what a clean
  // spot does with its ring and the sounds. Its spots are lines of the 5 x 5 box's corner and the
  // spot's ring slot, in test order.
  enum class CleanRing { kBehind, kScaledAway };
  struct RubSpotLine {
    engine::Vec2 box;
    int ring;
  };
  struct RubLine {
    engine::Vec2 offset;
    const char* sound;
    RepairSound soundKey;
    float rearm;
    const char* dirt;
    int dirtZ;
    CleanRing cleanRing;
    int cleanZ;  // kBehind: the ring's hint layer's z-order
    bool stopsAllEffects;  // a clean spot also stops every effect
    bool praiseLater;  // the praise from a timer, after 0 s
  };
  // One move of a rub tool: the held sprite to the finger plus its offset, and the first spot its
  // box meets with a counter over 4 takes one hit of 5 (the sound, the dirt, the ring hidden; once
  // clean the sound stopped and every tool sound re-armed, the ring away, the burst, the praise).
  // True when a spot took a hit.
  bool RubMove(const RubLine& tool, std::span<const RubSpotLine> lines, std::span<RubSpot> spots, engine::Sprite* held,
               DirtThrottle& dirt);

 private:
  void BuildHands();
  void BuildToolBar();
  void BuildTruck();
  void BuildHeldTools();
  void BuildPump();
  void StartOpening();

  // ---- the outside tools -----------------------------------------------------------------------
  void TakeTool(int tool);
  bool TakePumpHandle();
  void RubStep(int tool);
  void EndRubStep(int tool);
  void InsideToolStep();
  void PumpFitStep();
  void Pumping();
  void PumpStroke(int before);
  void ReleaseTool();
  void ReleasePumpHandle();

  Praise praise_;
  DirtThrottle dirt_;
  MissionEnd missionEnd_;
  KeptInGlobal<ParticleSetup> particleGlobal_;
  std::unique_ptr<RepairInsideView> insideView_;
  std::unique_ptr<RepairBulbView> bulbView_;
  std::unique_ptr<RepairEngineView> engineView_;

  State state_;
  Parts parts_;
};
