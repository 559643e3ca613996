#pragma once
// The truck repair's inside-injury view: opened by the inside-injury tool dropped on the damaged
// body panel, it asks for three of its five metal parts (drawn at the scene's start, shown in the
// three slots of its hint panel); each requested part dragged into the hole shrinks away, any other
// goes back to its place. With the three in, the welding machine's torch dragged onto the hole
// closes it, and the view slides away and readies the brush.
#include <array>

#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "jobs/fire_workshop/RepairView.h"

class RepairInsideView : public RepairView {
 public:
  static constexpr int kParts = 5;
  static constexpr int kSlots = 3;
  static constexpr int kTorch = 50;  // pickedObject while the torch is in the hand
  static constexpr int kAllPlaced = 50;  // placedCount once the three parts are in

  explicit RepairInsideView(Ph10_TruckRepairing& scene);

  void Build() override;
  bool Began(engine::Vec2 touch) override;
  void MovedDrag(engine::Vec2 touch) override;
  void EndedObject(engine::Vec2 touch) override;

  // The tool dropped on the panel: the view slides down over the truck.
  void Open();
  // One metal part, drawn at random, hops (every 3 s until three are placed).
  void scalling_effect();
  // A kind of 1 to 4 not drawn before (1 once all four are drawn).
  int getRandom();
  // The next slot of the hint panel shows a newly drawn kind.
  void hintimg_disp();

  struct State {
    bool insideViewOpen = false;
    int placedCount = 0;
    std::array<int, kSlots> requestedKinds{};
    int slotCounter = 0;
    std::array<int, 4> pickList{};
    int pickCount = 0;
    int lastPick = 0;
    std::array<bool, kParts> placed{};  // a requested part in the hole takes no more touches
  };
  struct Parts {
    engine::Node* layer = nullptr;
    std::array<engine::Sprite*, kSlots> slots{};
    std::array<engine::Sprite*, kParts> metalParts{};  // metalPart1 to metalPart5
    std::array<engine::Sprite*, kParts> shadows{};
    engine::Sprite* weldingMachine = nullptr;
    engine::ProgressTimer* injuryBar = nullptr;
    engine::Sprite* welder = nullptr;
    engine::ParticleSystem* welderFire = nullptr;
  };
  const State& state() const { return state_; }
  const Parts& parts() const { return parts_; }

 private:
  bool isRequested(int kind) const;
  void DragPart(engine::Vec2 touch);
  void Weld(engine::Vec2 touch);
  void CheckAllPlaced();
  void PartBack(int kind);

  State state_;
  Parts parts_;
};
