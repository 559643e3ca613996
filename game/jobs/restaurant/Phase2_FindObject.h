#pragma once
// Level 7, finding objects: a room of 25 object pictures, eight of them shown as thumbnails on
// the panel at the bottom. The player taps those eight in the room before the HUD's countdown
// runs out; each find fades the object away, ticks its thumbnail and counts up the counter. Taps
// on anything else in the room cost bar time. The hint button points at one object still to be
// found and works again only 5.5 s later. The eighth find bursts, and the result popup opens
// 2.0 s after it.
#include <array>

#include "jobs/restaurant/HUDProgressLayer.h"
#include "jobs/restaurant/RestaurantScene.h"

namespace engine {
class ProgressTimer;
class Sprite;
}  // namespace engine

class Phase2_FindObject : public RestaurantSceneOf<Phase2_FindObject> {
 public:
  static constexpr int kObjects = 25;
  static constexpr int kTargets = 8;

  bool init() override;
  std::string className() const override { return "Phase2_FindObject"; }

  // The countdown starts; input off for 2.0 s (the fade that brings the scene in ends sooner and
  // switches it on then).
  void ToolEntry() override;
  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;

  // Points at one target not found yet (not the one it pointed at last, while two or more are
  // left) and runs the button's cooldown.
  void ShowHint();
  // The voice is free again.
  void setSound(float dt = 0);
  // The level is done: the HUD's result popup, with the stars the countdown left.
  void ViewComplete(float dt = 0);

  // Object n (1 to 25), thumbnail and tick i (0 to 7, in the thumbnails' fixed order).
  engine::Sprite* GetObject(int n) const { return (n >= 1 && n <= kObjects) ? objects_[n - 1] : nullptr; }
  engine::Sprite* GetThumbnail(int i) const { return (i >= 0 && i < kTargets) ? thumbnails_[i] : nullptr; }
  engine::Sprite* GetTick(int i) const { return (i >= 0 && i < kTargets) ? ticks_[i] : nullptr; }
  engine::Sprite* GetPanel() const { return panel_; }
  engine::Sprite* GetHintButton() const { return hintButton_; }
  engine::ProgressTimer* GetHintOverlay() const { return hintOverlay_; }
  engine::Sprite* GetCounter() const { return counter_; }
  int GetFound() const { return found_; }
  // The slot (0 to 7) thumbnail i stands on.
  int GetSlotOf(int i) const { return (i >= 0 && i < kTargets) ? slots_[i] : -1; }

 private:
  void CreateScenery();
  void CreateObjects();
  void CreatePanel();
  void CreateHintAndCounter();
  // Object 1 to 15 the touch finds (a target not found yet), or 0.
  int FindTargetAt(engine::Vec2 point) const;
  void FoundObject(int n);
  void WrongTap();
  // Marks the voice busy for 1.5 s and plays `file`; false (nothing played) while it is busy.
  bool SayIfFree(const char* file);

  engine::Sprite* background_ = nullptr;
  std::array<engine::Sprite*, kObjects> objects_{};
  engine::Sprite* panel_ = nullptr;
  std::array<engine::Sprite*, kTargets> thumbnails_{};
  std::array<engine::Sprite*, kTargets> ticks_{};
  engine::Sprite* hintButton_ = nullptr;
  engine::ProgressTimer* hintOverlay_ = nullptr;
  engine::Sprite* counter_ = nullptr;

  std::array<int, kTargets> slots_{};
  int found_ = 0;
  int lastHinted_ = 0;  // the object the hint pointed at last; 0 = none
  bool voiceBusy_ = false;
};
