#pragma once
// Level 16 with the kite caught in the tree (the street, the ladder, the walk and the climb are the
// tree rescue's). At the top of the ladder the player takes the scissors and cuts the four branches
// that hold the kite, one each time the scissors are taken; the kite falls to the street while the
// child jumps for joy and the fireman climbs down and walks back. The player hands the kite to the
// child, and the award screen ends the level with the panel's level item pulsing.
#include <array>
#include <string>

#include "jobs/fire_missions/TreeRescueScene.h"

namespace engine {
class SkeletonNode;
class Sprite;
}  // namespace engine

class HintAnimation;

class Ph12_Kite_Saving : public TreeRescueSceneOf<Ph12_Kite_Saving> {
 public:
  static constexpr int kBranches = 4;
  // rescueState from the top of the ladder on.
  static constexpr int kScissorsHeld = 6, kBranchCut = 16, kKiteFalls = 7, kKiteDown = 8, kKiteCarried = 9,
                       kKiteHandedOver = 10;

  Ph12_Kite_Saving() : TreeRescueSceneOf(kKiteRescue) {}
  std::string className() const override { return "Ph12_Kite_Saving"; }

  // Branch i (1 to 4) is entry i - 1. A missing picture leaves an empty sprite in its place.
  struct KiteParts {
    engine::Sprite* kite = nullptr;
    engine::Sprite* kiteShadow = nullptr;
    std::array<engine::Sprite*, kBranches> branches{};  // uncut at opacity 255, cut once faded to 0
    std::array<std::array<engine::Sprite*, 2>, kBranches> branchParts{};
    engine::Sprite* scissors = nullptr;  // waiting to be taken, in worldLayer
    engine::Sprite* scissorsInUse = nullptr;  // in the finger, in the scene layer
    engine::SkeletonNode* firemanFront = nullptr;
    std::array<HintAnimation*, kBranches> branchHints{};
  };
  const KiteParts& kiteParts() const { return kite_; }

 protected:
  void AddOwnOverlays() override;
  void AddOwnNodes() override;
  void AddOwnFireman() override;
  void LadderRaised() override;
  void StepCallback() override;
  void AfterTouchOnOff() override;
  void OwnTouchBegan() override;
  void OwnTouchMoved() override;
  void OwnTouchEnded() override;

 private:
  void ShowScissors();
  void ShowScissorsWorking();
  void TakeScissors();
  void MoveScissors();
  void CutBranch(int i);
  void PutScissorsBack();
  void DropTheKite();
  void KiteReady();
  void PulseKite();
  void TakeKite();
  void CarryKite();
  void HandOverKite();
  void KiteBackInStreet();
  bool Uncut(int i) const;

  KiteParts kite_;
};
