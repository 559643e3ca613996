#pragma once
// Level 16 when the draw is odd: the cat caught in the tree. A sad cat sits in the tree top; when
// the fireman has climbed the ladder a bowl with three fish slides in beside it, and the player
// feeds the fish to the cat one by one (a fish let go before the cat's mouth swims back to its
// place in the bowl). Then the player strokes the cat: it jumps into the fireman's arms and comes
// down the ladder with him, the child jumps for joy, and the award screen ends the mission with
// the panel's level item pulsing.
#include <array>
#include <cstdint>
#include <string>

#include "jobs/fire_missions/TreeRescueScene.h"

namespace engine {
class SkeletonNode;
class Sprite;
}  // namespace engine

class Ph12_Cat_Saving : public TreeRescueSceneOf<Ph12_Cat_Saving> {
 public:
  static constexpr int kFish = 3;
  static constexpr int kSways = 8;
  // rescueState from the raise on.
  static constexpr int kBowlComing = kRaised, kFeeding = 6, kCarrying = 7, kStroking = 8, kDescending = 9;

  Ph12_Cat_Saving() : TreeRescueSceneOf(kCatRescue) {}
  std::string className() const override { return "Ph12_Cat_Saving"; }

  // The cat's idle blink, polled every frame while it waits: queued once whenever its track is
  // empty. Its eating blink, queued once a fish.
  void cat_sad(float dt = 0);
  void cat_happy_animation(float dt = 0);
  void cat_eatting(float dt = 0);

  struct CatState {
    int pickedFish = 0;  // 1 to 3 while one is carried
    std::array<float, kSways> swayDegrees{};  // drawn once at build, 5 to 30
  };
  const CatState& catState() const { return cat_; }

  // A missing picture leaves an empty sprite in its place, a missing skeleton a null.
  struct CatParts {
    engine::SkeletonNode* cat = nullptr;
    engine::Sprite* treeTop = nullptr;
    std::array<engine::Sprite*, kSways> sways{};  // no picture: they draw nothing
    engine::Sprite* bowlBack = nullptr;
    std::array<engine::Sprite*, kFish> fish{};  // fish 1 to 3 at 0 to 2; eaten at horizontal scale 0
    engine::Sprite* bowlFront = nullptr;
    engine::Sprite* catZone = nullptr;  // never seen: the cat's mouth
  };
  const CatParts& catParts() const { return catParts_; }
  HintAnimation* strokeHint() const { return hints(1); }

 protected:
  void AddOwnNodes() override;
  void StepCallback() override;
  void OwnTouchBegan() override;
  void OwnTouchMoved() override;
  void OwnTouchEnded() override;

 private:
  void BringBowl();
  void AfterFish();
  void TakeFish(int n);
  void CarryFish();
  void EatFish();
  void PutFishBack();
  void PulseFish(int n, float delay);
  void BlinkAtBowl(float delay);
  void StrokeCat();
  void StopIdlePolls();

  engine::Sprite* Fish(int n) const { return catParts_.fish[static_cast<std::size_t>(n - 1)]; }

  CatState cat_;
  CatParts catParts_;
};
