#pragma once
// Level 15's truck wash. The player taps the shutter switch, the bay opens and the fire truck
// drives in; a water jet washes eight dirt spots off its body; then a tool panel slides in and
// the tools are used one after another: the tyre cleaner on both wheels, the soap (dipped in
// its bucket, then rubbed over the truck), the shower, the underbody fountain, the dryer and the
// automatic shiner. A last tap on the switch sends the truck out, and the award screen and the
// settings panel's pulsing next item end the level.
//
// The hit areas are the nodes' bounding boxes in the layer's space, seen or not: a hidden icon
// still takes its tap, and the hidden "Phase1_mouth-Close.png" sprites, the shutter switch and
// the shower's iris are never seen at all. What a tap or a drag does depends only on `stage`,
// `jetState`, `toolHeld` and `soapWet`; the scene never locks its input.
//
// The steps up to the soap are in ph3_wash_view.cpp; the shower, fountain, dryer, shine and
// exit in ph3_wash_view_finish.cpp, on the hooks the touch handlers call by stage.
#include <array>
#include <cstdint>

#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "jobs/fire_missions/MissionEnd.h"
#include "jobs/fire_workshop/WorkshopTools.h"
#include "screens/PanelScene.h"
#include "state/Globals.h"
#include "toolkit/KeptInGlobal.h"

namespace engine {
class LayerColor;
}  // namespace engine

class ph3_wash_view : public PanelSceneOf<ph3_wash_view> {
 public:
  // The wash's steps, in the order they come (the numbers are the game's).
  enum class Stage : int {
    kPreWash = 0,  // also before the shutter is opened
    kTyreCleaner = 1,
    kSoap = 2,
    kShower = 3,
    kFountainReady = 4,
    kFountainRunning = 100,
    kDryer = 5,
    kShinerReady = 6,
    kShining = 500,
    kExitReady = 1000,  // waiting for the tap on the shutter switch
    kFinished = 5000000,
  };
  // jetState.
  static constexpr int kJetFree = 0, kJetHeld = 1, kJetGone = 10;
  // toolHeld.
  static constexpr int kNoTool = 0, kToolInHand = 1, kDipping = 50;

  static constexpr int kDirtSpots = 8;  // colour dirt, slots 1 to 8
  static constexpr int kWheels = 2;
  static constexpr int kSoapCells = 78;  // slots 1 to 78
  static constexpr int kBodyDrops = 15;
  static constexpr int kLowDrops = 20;
  static constexpr int kHintSlots = 10;  // ph3_hint, slots 1 to 9 filled

  ph3_wash_view();
  ~ph3_wash_view() override;

  bool init() override;
  std::string className() const override { return "ph3_wash_view"; }

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // ---- the scene's steps, as one-shots and call-backs ------------------------------------------
  void shower_come(float dt = 0);  // the truck has arrived: the jet comes down
  void panel_come_inside(float dt = 0);  // the tool panel slides in after the pre-wash
  // A tool made ready: its icon pulses and the hand points at it.
  void first_tool(float dt = 0);
  void second_tool(float dt = 0);
  void third_tool(float dt = 0);
  void fourth_tool(float dt = 0);
  void fifth_tool(float dt = 0);
  void sixth_tool(float dt = 0);
  void action_bucket_sopa(float dt = 0);  // the soap bar's dip is over: the bar is wet
  // Praise, dirt and rub-sound throttles (WorkshopTools).
  void correctAppreciationVocal(float dt = 0);
  void actionfinished(float dt = 0);
  void Particlestop(float dt = 0);
  void scrubber_sound(float dt = 0);
  void soap_sond(float dt = 0);
  // The fountain, the shine and the exit.
  void shower_sound_start(float dt = 0);
  void drop_animation_start(float dt = 0);
  void action_shiner(float dt = 0);
  void stop_shyner_sound(float dt = 0);
  void call_Achivement_Screen(float dt = 0);
  void Remove_Achivement_Screen(float dt = 0);
  void show_setting_panel(float dt = 0);

  // ---- what the steps keep ---------------------------------------------------------------------
  struct State {
    Stage stage = Stage::kPreWash;
    int jetState = kJetFree;
    int toolHeld = kNoTool;
    bool soapWet = false;  // the soap bar has been dipped; never cleared
    int soapedCells = 0;
    int showerHits = 0;
    int dryerCountA = 0, dryerCountB = 0, dryerCountC = 0;  // film, body drops, low drops
    engine::Vec2 jetTouchPoint;  // the touch in the jet's own space, at each touch's start
    // The running effects, kept to be stopped: the jet's, shower's or fountain's "Shower.mp3",
    // the blower, the shining brush.
    unsigned showerSoundId = 0, blowerSoundId = 0, shinerSoundId = 0;
  };
  const State& state() const { return state_; }

  // The rubbed things: each counter is its sprite's opacity after every change (the soap cells,
  // the drops and the wet film start at counter 255 but unseen, at opacity 0).
  struct Spots {
    std::array<RubSpot, kDirtSpots + 1> colorDirt{};  // slot 0 unused
    std::array<RubSpot, kWheels> wheelDirt{};
    std::array<RubSpot, kSoapCells + 1> soapCells{};  // slot 0 unused
    std::array<RubSpot, kBodyDrops> bodyDrops{};
    std::array<RubSpot, kLowDrops> lowDrops{};
    RubSpot wet;  // the wet film: wetLayer and wetLevel
  };
  const Spots& spots() const { return spots_; }

  // The nodes, under the game's names (the panel is panel(), the rubbed sprites are in spots()).
  struct Parts {
    engine::Sprite* bgBack = nullptr;
    engine::Sprite* shutter = nullptr;
    engine::Sprite* bgFront = nullptr;
    engine::Sprite* shutterButton = nullptr;  // the switch's hit area, hidden
    engine::Sprite* bayLight = nullptr;
    engine::Sprite* shinerBrush1 = nullptr;
    engine::Sprite* bayFloor = nullptr;
    engine::Sprite* fountainAnim = nullptr;
    engine::LayerColor* toolPanelLayer = nullptr;
    engine::Sprite* panelBackground = nullptr;
    engine::Sprite* toolPanel = nullptr;
    engine::Sprite* tyreCleanerIcon = nullptr;
    engine::Sprite* soapIcon = nullptr;
    engine::Sprite* showerIcon = nullptr;
    engine::Sprite* fountainIcon = nullptr;
    engine::Sprite* dryerIcon = nullptr;
    engine::Sprite* shinerIcon = nullptr;
    engine::LayerColor* truckLayer = nullptr;  // moves the whole truck
    engine::LayerColor* truckBodyLayer = nullptr;
    engine::Sprite* truckShadow = nullptr;
    engine::Sprite* alarmLight = nullptr;
    engine::Sprite* truck = nullptr;
    engine::Sprite* horn = nullptr;
    engine::Sprite* bell2 = nullptr;
    engine::Sprite* bell1 = nullptr;
    engine::LayerColor* wheelLayer = nullptr;  // drawn over the body
    engine::Sprite* tyreLeft = nullptr;
    engine::Sprite* tyreRight = nullptr;
    engine::Sprite* tyreMiddle = nullptr;
    engine::Sprite* showerDirt = nullptr;
    engine::Sprite* jet = nullptr;
    engine::ParticleSystem* jetSpray = nullptr;
    engine::Sprite* jetNozzle = nullptr;  // a child of the jet
    engine::Sprite* jetHitBox = nullptr;
    engine::Sprite* jetHintHand = nullptr;
    engine::Sprite* heldTyreCleaner = nullptr;
    engine::Sprite* tyreCleanerHitBox = nullptr;
    engine::Sprite* toolHintHand = nullptr;
    engine::Sprite* bucketHintHand = nullptr;
    engine::Sprite* rubHintHand = nullptr;
    engine::Sprite* bucketFront = nullptr;
    engine::Sprite* heldSoap = nullptr;
    engine::Sprite* bucketHitBox = nullptr;
    engine::Sprite* bucketBack = nullptr;
    engine::Sprite* bucketShadow = nullptr;
    engine::Sprite* showerHead = nullptr;
    engine::Sprite* showerPart2 = nullptr;  // children of the shower head
    engine::Sprite* showerPart1 = nullptr;
    engine::ParticleSystem* showerSpray = nullptr;
    engine::Sprite* showerInner = nullptr;
    engine::Sprite* showerHitBox = nullptr;  // the iris picture, hidden
    engine::Sprite* dryerInUse = nullptr;
    engine::ParticleSystem* dryerParticle = nullptr;  // a child of the dryer
    engine::Sprite* dryerHitBox = nullptr;
    engine::Sprite* cleanLayer = nullptr;
    engine::Sprite* shinerBrush2 = nullptr;
    engine::ParticleSystem* shineParticles = nullptr;
  };
  const Parts& parts() const { return parts_; }

  // ph3_hint slot i (1 to 9): the ring hints; null if that layer could not be made.
  HintAnimation* hint(int slot) const;
  const Praise& praise() const { return praise_; }
  Achiment_screen* awardScreen() const { return missionEnd_.screen(); }

  // Where the pointing hand stands for tools 2 to 6 (before the tall phone's insets).
  static constexpr std::array<float, 7> kToolHandX = {0, 0, 160, 254, 364, 466, 575};

 private:
  // ---- building (ph3_wash_view.cpp) ------------------------------------------------------------
  void BuildBay();
  void BuildToolPanel();
  void BuildTruck();
  void BuildTools();
  void BuildCellsAndDrops();
  void BuildShowerToShine();

  // ---- the steps up to the soap (ph3_wash_view.cpp) --------------------------------------------
  void OpenShutter();
  void TakeJet();
  void JetDrag();
  void PreWashDone();
  void ReleaseJet();
  void TakeTyreCleaner();
  void TyreCleanerDrag();
  void TyreCleanerDone();
  void ReleaseTyreCleaner();
  void PutTyreCleanerBack();  // hidden at its rest, its icon shown in the panel, the panel back
  void TakeSoapOut();
  void TakeWetSoap();
  void SoapDrag();
  void DipSoap();
  void SoapCells();
  void SoapDone();
  void ReleaseSoap();

  // ---- the stages after the soap (ph3_wash_view_finish.cpp) ------------------------------------
  // Called by the handlers only in their stage: the taps when the icon's (or the switch's) box
  // holds the touch, the drags and releases while a tool is in the hand.
  void ShowerTap();
  void FountainTap();
  void DryerTap();
  void ShinerTap();
  void ExitTap();
  void ShowerDrag();
  void DryerDrag();
  void ShowerRelease();
  void DryerRelease();
  // Inside the shower's and the dryer's drags.
  void RinseCells();
  void WetBodyDrops();
  void ShowerDone();
  void DryerDone();

  // ---- shared by the steps ----------------------------------------------------------------------
  // Tool n's hand at (kToolHandX[n], 772 + 3 x I5_Height) and its icon made ready.
  void MakeReady(engine::Node* icon, int tool);
  // The rub hand's endless circuit over the truck (the wet soap, the dryer).
  void StartRubCircuit();
  // The rub hand hidden and stopped; put back at its start when `home`.
  void StopRubHand(bool home);
  // A ring of slot i at a point, after 0.2 s; hidden.
  void Ring(int slot, engine::Vec2 at);
  void HideRing(int slot);
  void Burst(engine::Vec2 at);
  // The node's bounding box in the layer's space (a tool icon's is in its panel's), and whether
  // it holds the touch.
  engine::Rect BoxInLayer(const engine::Node* node) const;
  bool Holds(const engine::Node* node) const;
  bool InStage(Stage stage) const { return state_.stage == stage; }
  float Inset(float times) const;

  State state_;
  Spots spots_;
  Parts parts_;
  Praise praise_;
  DirtThrottle dirt_;
  ToolSound scrub_;
  ToolSound soap_;
  MissionEnd missionEnd_;
  KeptInGlobal<ParticleSetup> particleObj_{ph3_partical};
};
