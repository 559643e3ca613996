#pragma once
// The truck repair's bulb view: opened by a tap on the broken headlight once the air pump is
// fitted. Two wires spark, each in two halves: dragged from either end to the other, a wire is
// joined. Then the broken bulb is pulled out in five pulls (each a touch starting in the pull
// zone), the new bulb is dragged into the socket and fastened in three turns, and the switch
// lights it; the view closes at the end of that touch and the bonnet can be opened.
//
// The new bulb's opacity is the view's stage: 255 not yet in the socket, 254 in it, 253 fastened,
// 252 lit (until the touch ends), 251 closed. The headlight's glass is 255 before and 254 after
// the view opened.
#include <array>

#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "jobs/fire_workshop/RepairView.h"

class RepairBulbView : public RepairView {
 public:
  // wireDrag while the view drags: a wire's end 1 to 4, a pull, the new bulb, a turn.
  static constexpr int kGreenA = 1, kGreenB = 2, kYellowA = 3, kYellowB = 4;
  static constexpr int kPull = 10, kNewBulb = 20, kTurn = 30;
  static constexpr int kPulls = 5, kTurns = 3;

  explicit RepairBulbView(Ph10_TruckRepairing& scene);

  void Build() override;
  bool Began(engine::Vec2 touch) override;
  void MovedDrag(engine::Vec2 touch) override;
  void EndedDrag(engine::Vec2 touch) override;
  void EndedClose(engine::Vec2 touch) override;

  struct State {
    bool greenJoined = false;
    bool yellowJoined = false;
    int bulbPulls = 0;
    int bulbScrews = 0;
  };
  struct Parts {
    engine::Node* layer = nullptr;
    engine::Sprite* brokenBulb = nullptr;
    engine::Sprite* newBulb = nullptr;
    engine::Sprite* lightSwitch = nullptr;
    engine::Sprite* yellowWireFull = nullptr;
    engine::Sprite* greenWireFull = nullptr;
    engine::Sprite* yellowWireDown = nullptr;
    engine::Sprite* yellowWireUp = nullptr;
    engine::Sprite* greenWireDown = nullptr;
    engine::Sprite* greenWireUp = nullptr;
    std::array<engine::ParticleSystem*, 4> sparks{};  // green 1, 2; yellow 3, 4
    engine::ParticleSystem* greenTail = nullptr;  // also the x-ray view's green wire
    engine::ParticleSystem* yellowTail = nullptr;
  };
  const State& state() const { return state_; }
  const Parts& parts() const { return parts_; }
  // What the engine view reads: the new bulb (greyed as the engine view opens) and the green tail
  // (also its green x-ray wire's).
  engine::Sprite* newBulb() const { return parts_.newBulb; }
  engine::ParticleSystem* greenTail() const { return parts_.greenTail; }

 private:
  bool OpenView(engine::Vec2 touch);
  bool TakeWireEnd(engine::Vec2 touch);
  void LightOn();
  void JoinWire(engine::Vec2 touch);
  void Pull(engine::Vec2 touch);
  void PlaceBulb(engine::Vec2 touch);
  void Turn(engine::Vec2 touch);
  void PulseNewBulb();

  State state_;
  Parts parts_;
};
