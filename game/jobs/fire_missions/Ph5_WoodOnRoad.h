#pragma once
// Level 12, the log on the road. Seen from the side, the fire truck drives up to a fallen log and
// the fireman stamps at it. A tap on the log closes an iris onto the front view, where a big
// chainsaw slides in: a downward drag over its starter cord (first its start box, then, in a
// later move, its end box) starts it, and a small running saw takes its place. The player
// carries the small saw to the start of one of the two dotted guides and draws the cut along it
// through three checkpoints; a piece drops off and a praise line plays. After both cuts the saw
// leaves and the player drags the three pieces to their places at the roadside; the iris opens on
// the side view again, the fireman claps and walks back, the truck drives off, and the award
// screen ends the mission with the panel's next item pulsing.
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

class Ph5_WoodOnRoad : public PanelSceneOf<Ph5_WoodOnRoad> {
 public:
  static constexpr int kPieces = 3;
  // The two cuts, by side.
  enum Cut { kLeft = 0, kRight = 1 };
  static constexpr int kCuts = 2;
  // pullStage once the drag has reached the cord's start box, and after the pull; a cut's step
  // once it is done; lastCut after the left and the right cut.
  static constexpr int kPullStarted = 1, kPulled = 100, kCutDone = 100;
  static constexpr int kLastCutLeft = 2, kLastCutRight = 0;

  bool init() override;
  ~Ph5_WoodOnRoad() override;
  std::string className() const override { return "Ph5_WoodOnRoad"; }

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // The opening.
  void Set_Touch(float dt = 0);
  void Truck_Breathing(float dt = 0);
  void Stop_Breathing(float dt = 0);
  void Char_Walk_Step(float dt = 0);
  void Char_Engry(float dt = 0);
  void charangrycontinue();
  void stopcontinueangry();
  // The switch to the front view, 0.5 s after the tap on the log.
  void In_Tool(float dt = 0);
  // The saw may be carried.
  void Set_Move_Machine_Touch(float dt = 0);
  // After a cut.
  void Drop_Wood(float dt = 0);
  void Stop_Wood_Partical(float dt = 0);
  void Set_Zorder(float dt = 0);
  void Check_Wood_Cut(float dt = 0);
  // The pieces.
  void Show_Hand_Indication(float dt = 0);
  void Rand_ScalInOut_Effect(float dt = 0);
  void correctAppreciationVocal();
  void Check_Front_View_Complete(float dt = 0);
  // The finale.
  void Char_Front_Clapping(float dt = 0);
  void Char_Front_Idel(float dt = 0);
  void Char_Go_Back(float dt = 0);
  void Move_Truck(float dt = 0);
  void call_Achivement_Screen(float dt = 0);
  void Remove_Achivement_Screen(float dt = 0);
  void show_setting_panel(float dt = 0);

  struct State {
    bool pullArmed = false;  // the front view waits for the cord pull
    int pullStage = 0;  // 0, kPullStarted, kPulled
    bool sawMovable = false;
    int sawHeld = 0;  // 1 while the small saw follows the finger
    std::array<bool, kCuts> guideUsed{};  // by Cut
    std::array<int, kCuts> cutActive{};  // 1 while that cut is drawn
    std::array<int, kCuts> cutStep{};  // checkpoints passed (0 to 2), kCutDone
    int lastCut = 0;  // kLastCutLeft or kLastCutRight
    int cutCount = 0;
    bool piecesPhase = false;  // from the end of the second cut until the last piece is placed
    int pickedPiece = 0;  // 0, or the piece (1 to 3) last picked
    std::uint32_t sawIdleSoundId = 0;
    std::uint32_t praiseSoundId = 0;
  };
  const State& state() const { return state_; }

  // Piece k's nodes are entry k (1 to 3); entry 0 is empty. A missing picture leaves an empty
  // sprite in its place, a missing skeleton or particle file a null.
  struct Parts {
    engine::Sprite* sideBackground = nullptr;
    engine::Sprite* frontBackground = nullptr;
    std::array<engine::Sprite*, 2> sidePieces{};  // pieces 1 and 2 beside the road, for the finale
    engine::Sprite* log = nullptr;
    engine::Sprite* logShadow = nullptr;
    engine::SkeletonNode* sideFireman = nullptr;
    engine::SkeletonNode* frontFireman = nullptr;
    std::array<engine::ParticleSystem*, kCuts> sawdust{};  // by Cut
    engine::Sprite* probe = nullptr;  // the finger's box during the pull
    engine::Layer* frontView = nullptr;
    engine::SkeletonNode* sun = nullptr;
    std::array<engine::Sprite*, kPieces + 1> pieces{};
    std::array<engine::Sprite*, kPieces + 1> grabZones{};
    std::array<engine::Sprite*, kPieces + 1> logShadows{};
    std::array<engine::Sprite*, kPieces + 1> targets{};
    std::array<engine::Sprite*, kPieces + 1> pieceHands{};
    std::array<engine::Sprite*, kCuts> guides{};  // by Cut
    std::array<engine::Sprite*, kCuts> cutHands{};  // by Cut
    engine::Sprite* bigSaw = nullptr;
    engine::Sprite* bigSawHandle = nullptr;
    engine::Sprite* pullHand = nullptr;
    engine::Sprite* smallSaw = nullptr;
    engine::Sprite* smallBlade = nullptr;
    engine::Sprite* sawHand = nullptr;
  };
  const Parts& parts() const { return parts_; }
  const RoadTruck& truck() const { return truck_; }
  const MissionEnd& missionEnd() const { return missionEnd_; }

 private:
  void BuildSideView();
  void BuildFrontView();
  void BuildSaws();
  void BuildCutNodes();
  void StartOpening();

  void TapLog();
  void PullCord();
  void CordPulled();
  void TakeSaw();
  void CarrySaw();
  void BeginCut(Cut cut);
  void DrawCut(Cut cut);
  void FinishCut(Cut cut);
  void ReleaseSaw();
  void PickPiece();
  void DragPiece();
  void PlacePiece(int piece);
  void ReturnPiece();
  void StartFinale();

  State state_;
  Parts parts_;
  RoadTruck truck_;
  MissionEnd missionEnd_;
};
