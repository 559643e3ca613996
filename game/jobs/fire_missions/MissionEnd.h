#pragma once
// How a fire mission or workshop scene ends: three one-shot steps of the scene, one line each,
// with the scene's own z-order, stretch or place and the item that pulses at the end.
//
//   class Ph6_RockOnRoad : public PanelSceneOf<Ph6_RockOnRoad> {
//     MissionEnd missionEnd_;
//   };
//   void Ph6_RockOnRoad::call_Achivement_Screen(float) { missionEnd_.Call(*this, {10000000}); }
//   void Ph6_RockOnRoad::Remove_Achivement_Screen(float) { missionEnd_.Remove(); }
//   void Ph6_RockOnRoad::show_setting_panel(float) { MissionEnd::ShowPanel(*this, SettingPanel::kNextTag); }
//
// The award screen is made by Call and stays a child of the scene until the scene is replaced:
// Remove only parks its two layers off screen (a sparkle still pending then plays off screen).
#include <optional>

namespace engine {
class Node;
}  // namespace engine

class Achiment_screen;
class PanelScene;
class SettingPanel;

// Where a scene puts its award screen: {10000000}, {0, 1.3f}, {10000000, 1, 1920}.
struct AwardPlacement {
  constexpr AwardPlacement(int zOrder = 0, float stretchX = 1, std::optional<float> atX = std::nullopt)
      : z(zOrder), scaleX(stretchX), x(atX) {}
  int z;  // the screen's z-order in the scene layer
  float scaleX;  // several scenes stretch it to 1.3 across
  std::optional<float> x;  // a scene whose stage has scrolled puts it where the stage shows
};

// Most scenes hide their panel while the award is up; the truck repair keeps it (its items
// beside the popup stay usable).
enum class PanelDuringAward { kHidden, kKept };

class MissionEnd {
 public:
  // call_Achivement_Screen: the scene's panel hidden (or kept), the award screen made, placed and
  // added to the scene, and kept for Remove. Null (nothing added) when the screen cannot be made.
  Achiment_screen* Call(PanelScene& scene, const AwardPlacement& placement = {},
                        PanelDuringAward panel = PanelDuringAward::kHidden);
  // The same for a scene without the settings panel (the refuelling scene hides its own buttons).
  Achiment_screen* CallWithoutPanel(engine::Node& scene, const AwardPlacement& placement = {});
  // Remove_Achivement_Screen: the kept screen's popup and board parked off screen, out of sight
  // and out of reach of touches.
  void Remove();
  // show_setting_panel: the scene's panel shown again and its item of `pulsingTag`
  // (SettingPanel::kNextTag, kLevelTag; 0 for none) pulsing for good: to 1.1 over 0.5 s and back
  // to 1.0 over 0.5 s, until the player leaves through the panel.
  static void ShowPanel(PanelScene& scene, int pulsingTag = 0);

  Achiment_screen* screen() const { return screen_; }

  // Where a parked node waits.
  static constexpr float kParkedAt = 100000;

 private:
  Achiment_screen* Add(engine::Node& scene, const AwardPlacement& placement);

  // A child of the scene, which keeps it alive as long as this helper (a member of the scene).
  Achiment_screen* screen_ = nullptr;
};
