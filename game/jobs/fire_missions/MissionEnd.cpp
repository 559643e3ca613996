/*
 * Puts the award screen over a scene, later moves its two layers out of sight, and brings the
 * settings panel back. Call must come before Remove, which works on the screen kept in screen_ and
 * does nothing without one.
 */
#include "jobs/fire_missions/MissionEnd.h"

#include "jobs/fire_missions/Achiment_screen.h"
#include "screens/PanelScene.h"

namespace {

constexpr float kPulsePeak = 1.1f, kPulseHalf = 0.5f;

}  // namespace

Achiment_screen* MissionEnd::Call(PanelScene& scene, const AwardPlacement& placement, PanelDuringAward panel) {
  // Done before the screen is made, so the panel is hidden even when Add returns null.
  if (panel == PanelDuringAward::kHidden) scene.ShowPanel(false);
  return Add(scene, placement);
}

Achiment_screen* MissionEnd::CallWithoutPanel(engine::Node& scene, const AwardPlacement& placement) {
  return Add(scene, placement);
}

Achiment_screen* MissionEnd::Add(engine::Node& scene, const AwardPlacement& placement) {
  Achiment_screen* screen = Achiment_screen::create();
  if (!screen) return nullptr;
  if (placement.scaleX != 1) screen->setScaleX(placement.scaleX);
  if (placement.x) screen->setPositionX(*placement.x);
  scene.addChild(screen, placement.z);
  // A later Call replaces this pointer, and Remove then parks the newer screen only.
  screen_ = screen;
  return screen;
}

void MissionEnd::Remove() {
  if (!screen_) return;
  screen_->popupLayer->setPosition(kParkedAt, kParkedAt);
  screen_->boardLayer->setPosition(kParkedAt, kParkedAt);
}

void MissionEnd::ShowPanel(PanelScene& scene, int pulsingTag) {
  scene.ShowPanel(true);
  if (pulsingTag) SettingPanel::PulseItem(scene.panelItem(pulsingTag), 0, kPulseHalf, kPulseHalf, kPulsePeak);
}
