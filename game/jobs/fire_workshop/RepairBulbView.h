#pragma once
// The truck repair's bulb view: opened by a tap on the broken headlight once the air pump is
// fitted, its two wires are joined, the broken bulb pulled out, the new one put in and fastened,
// and the switch pressed.
#include "jobs/fire_workshop/RepairView.h"

namespace engine {
class ParticleSystem;
class Sprite;
}  // namespace engine

class RepairBulbView : public RepairView {
 public:
  using RepairView::RepairView;

  // What the engine view reads: the new bulb (greyed when the bonnet opens) and the green wire's
  // tail, which the x-ray panel's green wire uses too.
  engine::Sprite* newBulb() const { return newBulb_; }
  engine::ParticleSystem* greenTail() const { return greenTail_; }

 private:
  engine::Sprite* newBulb_ = nullptr;
  engine::ParticleSystem* greenTail_ = nullptr;
};
