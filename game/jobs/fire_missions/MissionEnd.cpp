#include "jobs/fire_missions/MissionEnd.h"

#include "jobs/fire_missions/Achiment_screen.h"
#include "screens/SettingPanel.h"

namespace {

constexpr float kPulsePeak = 1.1f, kPulseHalf = 0.5f;

}  // namespace

Achiment_screen* MissionEnd::Call(engine::Node* scene, SettingPanel* panelToHide, const AwardPlacement& placement) {
  if (panelToHide) panelToHide->setVisible(false);
  Achiment_screen* screen = scene ? Achiment_screen::create() : nullptr;
  if (!screen) return nullptr;
  if (placement.scaleX != 1) screen->setScaleX(placement.scaleX);
  if (placement.x) screen->setPositionX(*placement.x);
  scene->addChild(screen, placement.z);
  screen_ = screen;
  return screen;
}

void MissionEnd::Remove() {
  if (!screen_) return;
  screen_->popupLayer->setPosition(kParkedAt, kParkedAt);
  screen_->boardLayer->setPosition(kParkedAt, kParkedAt);
}

void MissionEnd::ShowPanel(SettingPanel* panel, engine::Node* item) {
  if (!panel) return;
  panel->setVisible(true);
  if (item) SettingPanel::PulseItem(item, 0, kPulseHalf, kPulseHalf, kPulsePeak);
}
