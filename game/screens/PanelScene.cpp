/*
 * Wraps the scene's own building: InitFrame keeps a copy of the frame line and makes its layers,
 * and FinishFrame later reads that copy for the squash and the input. InitFrame must therefore
 * come first.
 */
#include "screens/PanelScene.h"

#include "state/Globals.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"

bool PanelScene::InitFrame(const PanelFrame& frame) {
  if (!SceneLayer::init()) return false;
  frame_ = frame;
  if (frame_.screenView) ReportLevelScreen(frame_.screenView);
  // Skipped for a sub-view even if its line names a code, because FinishFrame and the panel's back
  // item still go by the hub's code.
  if (!frame_.subView && frame_.code != PanelCode::kNone) SetPanelCode(frame_.code);

  for (const OverlayLine& overlay : frame_.overlays) {
    switch (overlay.kind) {
      case Overlay::kPanel:
        // The panel reads `Which_level` (and a sub-view's `isSubView`) while it builds its items.
        panel_ = AddOverlay(frame_.subView ? SettingPanel::createForSubView() : SettingPanel::create(), overlay.z,
                            "the settings panel");
        break;
      case Overlay::kParticles:
        // The result is stored even when null, so the later layers keep their k.
        for (int k = 0; k < overlay.count; ++k) particles_.push_back(AddParticleLayer(overlay.z));
        break;
      case Overlay::kHints:
        for (int k = 0; k < overlay.count; ++k) hints_.push_back(AddHintLayer(overlay.z));
        break;
      case Overlay::kNone:
        break;
    }
  }
  return true;
}

void PanelScene::FinishFrame() {
  // Only the bedtime hub's children are exempt; a sub-view under the feeding hub's code is still
  // squashed if its line asks for it.
  const bool sharesHubSquash = frame_.subView && CurrentPanelCode() == PanelCode::kBedtimeHub;
  if (frame_.squash && !sharesHubSquash) SquashForTallPhone();
  if (frame_.inputOff == kInputOn) {
    SetUpSceneInput(frame_.keyBackDelay);
    return;
  }
  ListenToBackKey(frame_.keyBackDelay);
  ListenToTouches();
  // This return must precede Touch_Disable, or kInputAsItIs would switch input off.
  if (frame_.inputOff == kInputAsItIs) return;
  Touch_Disable();
  // An inputOff of 2 switches touches back on after two seconds; kInputOffUntilScene is -1, so no
  // timer starts.
  if (frame_.inputOff > 0) scheduleOnce(&PanelScene::Touch_Enable, frame_.inputOff);
}

engine::MenuItemImage* PanelScene::panelItem(int tag) const {
  if (!panel_) return nullptr;
  switch (tag) {
    case SettingPanel::kLevelTag:
      return panel_->levelItem;
    case SettingPanel::kPreviousTag:
      return panel_->previousItem;
    case SettingPanel::kNextTag:
      return panel_->nextItem;
    case SettingPanel::kDoneTag:
      return panel_->doneItem;
    default:
      return nullptr;
  }
}

void PanelScene::ShowPanel(bool shown) {
  if (panel_) panel_->setVisible(shown);
}
