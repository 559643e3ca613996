#pragma once
// Level 11, the rock on the road. Seen from the side, the fire truck drives up to a rock and the
// fireman stamps at it. A tap on the rock closes an iris onto the front view, where a jackhammer
// slides in: the player drags it onto the rock and keeps at it, and the rock breaks into four
// pieces at the 5th, 10th and 15th tick (a tick falls 0.1 s after the last move that found the
// drill's working point over the rock). The player drags each piece to its own place at the
// roadside; the iris opens on the side view again, the fireman claps and walks back, the truck
// drives off, and the award screen ends the mission with the panel's next item pulsing.
#include <array>
#include <cstdint>

#include "jobs/fire_missions/MissionEnd.h"
#include "jobs/fire_missions/RoadTruck.h"
#include "screens/PanelScene.h"

namespace engine {
class Layer;
class ParticleSystem;
class SkeletonNode;
class Sprite;
}  // namespace engine

class Ph6_RockOnRoad : public PanelSceneOf<Ph6_RockOnRoad> {
 public:
  static constexpr int kPieces = 4;
  // drillDragState while the drill is dragged.
  static constexpr int kDragging = 5;

  bool init() override;
  ~Ph6_RockOnRoad() override;
  std::string className() const override { return "Ph6_RockOnRoad"; }

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // The opening.
  void Set_Touch(float dt = 0);
  void Char_Walk_Step(float dt = 0);
  void Char_Engry(float dt = 0);
  void charangrycontinue();
  void stopcontinueangry();
  // The switch to the front view, 0.5 s after the tap on the rock.
  void In_Tool(float dt = 0);
  // Drilling: the body shakes from the grab; a tick on the rock; the dust of a break.
  void Start_Drill();
  void Check_Drop_Rock(float dt = 0);
  void Rock_Partical(float dt = 0);
  void Check_Driller_Tool_Done();
  void Stop_Drill_Effect(float dt = 0);
  // The pieces.
  void Show_Hand_Indication(float dt = 0);
  void Rand_ScalInOut_Effect(float dt = 0);
  void correctAppreciationVocal();
  void Check_Rock_FrontView_Done(float dt = 0);
  // The finale.
  void Char_Front_Clapping(float dt = 0);
  void Char_Front_Idel(float dt = 0);
  void Char_Go_Back(float dt = 0);
  void Move_Truck(float dt = 0);
  void call_Achivement_Screen(float dt = 0);
  void Remove_Achivement_Screen(float dt = 0);
  void show_setting_panel(float dt = 0);

  struct State {
    int drillCount = 0;  // ticks counted so far
    int drillDragState = 0;  // kDragging while the drill is dragged
    bool drillGrabbed = false;  // from the first grab to the end of the scene
    bool piecesPhase = false;  // from the end of the drilling until the last piece is placed
    int pickedPiece = 0;  // 0, or the piece (1 to 4) in the finger
    std::uint32_t jackhammerId = 0;
    std::uint32_t praiseId = 0;
  };
  const State& state() const { return state_; }

  // Piece k's nodes are entry k (1 to 4); entry 0 is empty. A missing picture leaves an empty
  // sprite in its place, a missing skeleton or particle file a null.
  struct Parts {
    engine::Sprite* background = nullptr;
    engine::Sprite* rock = nullptr;
    engine::Sprite* rockShadow = nullptr;
    std::array<engine::Sprite*, 2> roadsidePieces{};  // A and B, in the side view for the finale
    engine::SkeletonNode* sideFireman = nullptr;
    engine::SkeletonNode* frontFireman = nullptr;
    engine::ParticleSystem* dust = nullptr;
    engine::Sprite* touchMarker = nullptr;
    engine::Layer* frontView = nullptr;
    std::array<engine::Sprite*, kPieces + 1> rockParts{};
    std::array<engine::Sprite*, kPieces + 1> targets{};
    std::array<engine::Sprite*, kPieces + 1> grabBoxes{};
    std::array<engine::Sprite*, kPieces + 1> pieceHands{};
    engine::Sprite* drillBody = nullptr;
    engine::Sprite* drillBit = nullptr;
    engine::Sprite* drillHandle = nullptr;
    engine::Sprite* switchOff = nullptr;
    engine::Sprite* switchOn = nullptr;
    engine::Sprite* tipLatch = nullptr;
    engine::Sprite* pointBox = nullptr;
    engine::Sprite* drillHand = nullptr;
  };
  const Parts& parts() const { return parts_; }
  const RoadTruck& truck() const { return truck_; }
  const MissionEnd& missionEnd() const { return missionEnd_; }

 private:
  void BuildSideView();
  void BuildFrontView();
  void BuildDrill();
  void StartOpening();

  void TapRock();
  bool TouchesDrill() const;
  void GrabDrill();
  void FollowWithDrill();
  void BreakOff(int piece);
  void PickPiece();
  void DragPiece();
  void PlacePiece(int piece);
  void ReleaseDrill();
  void ReturnPiece();
  void StartFinale();

  State state_;
  Parts parts_;
  RoadTruck truck_;
  MissionEnd missionEnd_;
};
