#pragma once
// How a fire mission or workshop scene ends: three one-shot steps of the scene, each one line.
//
//   class Ph6_RockOnRoad : ... {
//     MissionEnd missionEnd_;
//   };
//   void Ph6_RockOnRoad::call_Achivement_Screen(float) { missionEnd_.Call(this, panel_, {10000000}); }
//   void Ph6_RockOnRoad::Remove_Achivement_Screen(float) { missionEnd_.Remove(); }
//   void Ph6_RockOnRoad::show_setting_panel(float) { MissionEnd::ShowPanel(panel_, panel_->nextItem); }
//
// The award screen is made by Call and stays a child of the scene until the scene is replaced:
// Remove only parks its two layers off screen (a sparkle still pending then plays off screen).
#include <optional>

namespace engine {
class Node;
}  // namespace engine

class Achiment_screen;
class SettingPanel;

// Where a scene puts its award screen: {10000000}, {0, 1.3f}, {10000000, 1, 1920}.
struct AwardPlacement {
  constexpr AwardPlacement(int zOrder = 0, float stretchX = 1, std::optional<float> atX = std::nullopt)
      : z(zOrder), scaleX(stretchX), x(atX) {}
  int z;  // the screen's z-order in the scene layer
  float scaleX;  // several scenes stretch it to 1.3 across
  std::optional<float> x;  // a scene whose stage has scrolled puts it where the stage shows
};

class MissionEnd {
 public:
  // Hides `panelToHide` (null: a scene that keeps its panel, or has none), makes the award screen,
  // places it and adds it to `scene`. The screen is kept for Remove; null when it cannot be made.
  Achiment_screen* Call(engine::Node* scene, SettingPanel* panelToHide, const AwardPlacement& placement = {});
  // Parks the kept screen's popup and board off screen, out of sight and out of reach of touches.
  void Remove();
  // Shows the panel again and pulses `item` (one of its items, or null for none) for good: to
  // 1.1 over 0.5 s and back to 1.0 over 0.5 s, until the player leaves through the panel.
  static void ShowPanel(SettingPanel* panel, engine::Node* item = nullptr);

  Achiment_screen* screen() const { return screen_; }

  // Where a parked node waits.
  static constexpr float kParkedAt = 100000;

 private:
  // A child of the scene, which keeps it alive as long as this helper (a member of the scene).
  Achiment_screen* screen_ = nullptr;
};
