#pragma once
// The refuelling scene: the fire truck drives up to a fuel pump; the player taps the fuel door
// open, taps the tank cap off (it falls to the ground) and taps the pump; for 8 s fuel pours while
// the hose moves, the pump's two readouts count and a gauge fills; then the player picks the cap
// up and drags it back onto the tank, taps the door shut, and the truck drives off. The award
// screen comes and goes and the scene's own next button pulses.
//
// No level starts it (it writes no `Which_level`); it is listed in the workshop's scene table so
// it can be made by name. It is laid out on a landscape stage (x up to 1056) and squeezed to 0.8
// across the portrait one; it carries its own previous and next buttons, and the settings panel
// flattened to no height. Neither button changes the scene.
#include <array>
#include <cstdint>

#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "jobs/fire_missions/MissionEnd.h"
#include "screens/PanelScene.h"
#include "state/Globals.h"
#include "toolkit/KeptInGlobal.h"

namespace engine {
class LayerColor;
class ParticleSystem;
}  // namespace engine

class Ph3_PetrolFilling : public PanelSceneOf<Ph3_PetrolFilling> {
 public:
  // fillStep, in the order the refuelling goes through them.
  static constexpr int kDoorShut = 0;
  static constexpr int kDoorOpen = 1;
  static constexpr int kCapOff = 2;
  static constexpr int kPouring = 5000;
  static constexpr int kTankFull = 3;
  static constexpr int kCapBackOn = 4;
  static constexpr int kFinished = 100;

  bool init() override;
  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // The layer's own touch handling (which the scene's handlers do not go through) back on.
  void Set_Touch(float dt = 0);
  void tool_done_1(float dt = 0);
  void Set_Tool_Done(float dt = 0);

  // The pouring.
  void Start_Pouring();
  void Pump_Animation();
  void Start_Fill_Animation(float dt = 0);
  void Start_Stop_Partical(float dt = 0);
  void Stop_Partical(float dt = 0);
  void Update_Leter_Meter(float dt = 0);
  void Check_Petroll_Filled(float dt = 0);

  // One of two praise voices, or silence; it stops the one before and never waits for it.
  void correctAppreciationVocal();
  void Move_Truck(float dt = 0);
  void call_Achivement_Screen(float dt = 0);
  void Remove_Achivement_Screen(float dt = 0);
  void show_setting_panel(float dt = 0);
  void hide_button();
  void show_button();
  void Mth_next(engine::Ref* sender);
  void Mth_previous(engine::Ref* sender);

  // The play state.
  struct State {
    int fillStep = kDoorShut;
    bool capHeld = false;  // the fallen cap picked up and not yet put back or let go
    int unitCount = 0, tenCount = 0, hundredCount = 0;  // the readouts' digits
    unsigned praiseId = 0, fuelSoundId = 0, idleSoundId = 0;  // the effects stopped later
  };
  const State& state() const { return state_; }

  struct Parts {
    engine::Sprite* settingsIcon = nullptr;
    engine::Sprite* background = nullptr;
    engine::LayerColor* truckGroup = nullptr;
    engine::Sprite* tankCap = nullptr;
    engine::Sprite* fuelDoor = nullptr;
    std::array<engine::Sprite*, 3> wheels{};
    engine::Sprite* doorTarget = nullptr;
    engine::Sprite* pipeOnPump = nullptr;
    engine::Sprite* pipeUsed = nullptr;
    std::array<engine::Sprite*, 4> hands{};  // the door, the pump, the door again, the fallen cap
    engine::Sprite* capPickUp = nullptr;
    engine::Sprite* fingerMarker = nullptr;
    engine::Sprite* spareMarker = nullptr;
    engine::Sprite* pumpTarget = nullptr;
    engine::Sprite* looseCap = nullptr;
    engine::Sprite* gaugePlate = nullptr;
    engine::ParticleSystem* pour = nullptr;
    engine::Sprite* gauge = nullptr;
    engine::MenuItemImage* nextItem = nullptr;
    engine::MenuItemImage* previousItem = nullptr;
    // The readouts: row 0 or 1, digit 0 hundreds, 1 tens, 2 units.
    std::array<std::array<engine::Label*, 3>, 2> readouts{};
  };
  const Parts& parts() const { return parts_; }
  Achiment_screen* awardScreen() const { return missionEnd_.screen(); }

 private:
  void BuildStage();
  void BuildTruck();
  void BuildPump();
  void BuildButtons();
  void StartOpening();

  // The steps of a touch's start, each in its own fillStep.
  void OpenDoor();
  void CloseDoor();
  void TakeCapOff();
  void StartPump();
  void PickCapUp();
  void PutCapBack();
  void PulseLooseCap();
  // The touch point with the tall phone's shift of the moved and ended handlers.
  engine::Vec2 ShiftedTouchPoint() const;

  State state_;
  Parts parts_;
  MissionEnd missionEnd_;
  KeptInGlobal<SettingPanel> settingObj_{Ph3_SettingObj};
  KeptInGlobal<ParticleSetup> particleObj_{Ph3_Partical_Obj};
};
