#pragma once
// Level 14, the burning building. The street with the burning house is shown whole; the fire truck
// drives in, the view zooms in on the house and the truck's ladder rises to a bucket at the bottom
// of the screen. The player drags the street about until a person waiting at a window lies over
// the bucket: the person jumps onto the ladder and is carried down; four are saved one by one.
// The view then zooms out, a hose shows at the bottom of the screen, and the player drags it so
// that its aim covers one of the eight fires; each second of aiming shrinks that fire by a third
// until it goes out. With all eight out the truck drives off and the award screen ends the
// mission with the panel's next item pulsing.
#include <array>
#include <cstdint>

#include "jobs/fire_missions/MissionEnd.h"
#include "screens/PanelScene.h"

namespace engine {
class Layer;
class ParticleSystem;
class SkeletonNode;
class Sprite;
}  // namespace engine

class HintAnimation;

class ph9_buildingView : public PanelSceneOf<ph9_buildingView> {
 public:
  static constexpr int kPeople = 4;
  static constexpr int kFires = 8;
  static constexpr int kFogs = 12;
  // personState.
  static constexpr int kWaiting = 0, kCaught = 1, kRescued = -1;

  bool init() override;
  ~ph9_buildingView() override;
  std::string className() const override { return "ph9_buildingView"; }

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // The rescue.
  void Zoom_view_starting();
  void zoomIn();
  void setTouchOn(float dt = 0);
  void charOnLdr(float dt = 0);
  void char_anim(float dt = 0);
  void characterdown(float dt = 0);
  void hpyWalkAnim(float dt = 0);
  // The fires.
  void zoomOut(float dt = 0);
  void wtrIntrsect(float dt = 0);
  void correctAppreciationVocal(float dt = 0);
  // The end.
  void call_Achivement_Screen(float dt = 0);
  void Remove_Achivement_Screen(float dt = 0);
  void show_setting_panel(float dt = 0);

  struct State {
    std::array<int, kPeople> personState{};  // kWaiting, kCaught, kRescued
    int currentPerson = -1;  // the person caught last
    bool stepAside = true;  // the ladder fireman steps aside at the next catch
    std::array<int, kFires> fireOut{};  // 1 once it is going out
    int currentFire = -1;  // the fire aimed at last; -1 after a release
    int hoseHeld = -1;  // 1 while held, 0 after a release
    int waterSoundState = -1;  // 1 (or -1): the next hose move starts the water sound; 0 while it plays
    std::uint32_t ambienceId = 0;
    std::uint32_t waterId = 0;
    std::uint32_t praiseId = 0;
    bool finaleStarted = false;
  };
  const State& state() const { return state_; }

  // A missing picture leaves an empty sprite in its place, a missing skeleton or particle file a
  // null.
  struct Parts {
    engine::Layer* world = nullptr;
    engine::Sprite* hose = nullptr;
    engine::ParticleSystem* water = nullptr;
    engine::Sprite* aimArea = nullptr;
    engine::Sprite* catchZone = nullptr;
    engine::Sprite* bucket = nullptr;
    engine::Sprite* ladder = nullptr;
    engine::SkeletonNode* ladderFireman = nullptr;
    engine::Sprite* rescueBar = nullptr;
    std::array<engine::Sprite*, kPeople> rescueIcons{};
    std::array<engine::Sprite*, kPeople> clouds{};
    // The people waiting at the windows; a caught person's skeleton is replaced on the ladder by
    // `rescued` (the entry goes null).
    std::array<engine::SkeletonNode*, kPeople> people{};
    engine::SkeletonNode* rescued = nullptr;
    std::array<engine::ParticleSystem*, kFires> fires{};
    std::array<engine::ParticleSystem*, kFires> smokes{};
    std::array<HintAnimation*, kFires> fireHints{};
    std::array<engine::Sprite*, kFogs> fogs{};
    engine::Sprite* truck = nullptr;
    engine::SkeletonNode* truckFireman = nullptr;
    std::array<engine::Sprite*, 2> truckTyres{};
  };
  const Parts& parts() const { return parts_; }
  const MissionEnd& missionEnd() const { return missionEnd_; }
  HintAnimation* panHint() const { return hints(0); }
  HintAnimation* hoseHint() const { return hints(1); }

  // Where a person or a fire is on the screen now (carried through the world and the scene layer).
  engine::Vec2 ScreenPositionOfPerson(int k) const;
  engine::Vec2 ScreenPositionOfFire(int k) const;

 private:
  void BuildWorld();
  void BuildStreet();
  void BuildPeopleAndFires();
  void BuildTruck();
  void BuildSceneNodes();
  void StartOpening();

  void Pan(engine::Vec2 by);
  void Catch(int k);
  void TakeHose();
  void AimHose(engine::Vec2 by);
  void FindAimedFire();
  void ReleaseHose();
  void PulseHose();
  void BlinkHoseHint(float delay);
  void StartFinale();

  State state_;
  Parts parts_;
  MissionEnd missionEnd_;
};
