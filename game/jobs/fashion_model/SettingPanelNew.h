#pragma once
// The panel of every fashion-model scene (levels 17 to 27): home, previous and next along the top
// of the stage, and a level-complete popup with home, replay and share. The scene sets
// `WhichLevel` (through its frame line, FashionScene.h) before it creates the panel and adds it
// to its layer; the panel knows its level from that global alone.
//
//   panel->levelScaleInOut();          // the level is done: next pulses for good
//   panel->preloadNextTarget();        // no such signal: next's scene decoded ahead at once
//   panel->hideUI(); ... panel->showUI();   // around a drag or an overlay of the scene
//   panel->MarkTryAgain("Phase19_tryagain_Text.png");  // a lost round: the try-again popup
//   panel->call_WellDone_Popup();      // opens the popup (it is never closed)
//   if (panel->isPopupOpen()) return false;   // the scene's touch gate
//
// Scenes may move homeButton, nextButton, previousButton and doneButton (a tap is tested where
// the button stands) and change wellDoneSprite; the other members are the panel's own.
//
// Every way out goes through the scene it sits in (FashionScene), so one scene change happens
// per scene: home and the popup's home and replay stop the scene, then leave; next and previous
// stop its timers (its actions run on through the round-fade) and restart the level music. On a
// plain layer (tests) the panel keeps that rule itself.
#include <functional>
#include <string>
#include <vector>

#include "toolkit/SceneLayer.h"

namespace engine {
class ParticleSystem;
class Sprite;
}  // namespace engine

class SettingPanelNew : public SceneLayerOf<SettingPanelNew> {
 public:
  // A button carrying this tag is busy and ignores taps; wellDoneSprite carrying it makes the
  // popup a try-again popup.
  static constexpr int kBusyTag = 10;
  // The popup's z-order in the panel.
  static constexpr int kPopupZ = 100;
  // What share writes into the writable directory.
  static constexpr const char* kShareFile = "Image_Save.png";

  bool init() override;
  std::string className() const override { return "SettingPanelNew"; }

  // ---- what the scenes call ----
  // The level-done signal: next pulses for good (to 1.1 and back, 0.2 s each way). A second call
  // adds a second pulse.
  void levelScaleInOut();
  // For a scene that never gives that signal (next may be tapped at any moment): the pictures of
  // the scene next leads to are decoded ahead now, as the signal would have them.
  void preloadNextTarget();
  // Home, done, next and previous (when there is one) hidden or shown; hidden ones take no tap.
  void hideUI();
  void showUI();
  // Opens the level-complete popup: the scene's timers and sounds stop, the HUD hides, the
  // particles restart and the popup grows in 0.3 s, then says "welldone.mp3" (or "try again.mp3"
  // when wellDoneSprite carries kBusyTag). From then on only its buttons answer.
  void call_WellDone_Popup();
  // Makes the popup a try-again popup: the caption shows `caption` and carries kBusyTag.
  void MarkTryAgain(const std::string& caption);
  // The popup has grown to full size: the scenes' touch gate.
  bool isPopupOpen() const;

  // ---- the panel's own steps (its taps call them) ----
  void navigateToLevel();  // the level selection
  void replayClicked();  // the current level's first scene again
  void replase_View();  // the next level's introduction
  void replase_View_prev();  // the previous level's first scene
  // The share button: captures the scene without the panel into kShareFile and opens the share
  // sheet when the picture was written. Input is off for 2.2 s.
  void ShareClicked();

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;

  // Every class name the panel may open, for the scene-table check.
  static std::vector<const char*> SceneTargets();

  engine::Sprite* homeButton = nullptr;
  engine::Sprite* doneButton = nullptr;  // parked off stage
  engine::Sprite* nextButton = nullptr;
  engine::Sprite* previousButton = nullptr;  // null at `WhichLevel` 1
  engine::Layer* popupLayer = nullptr;  // x scale 0 while closed, 1 when open
  engine::Sprite* wellDoneSprite = nullptr;

  engine::Sprite* GetHiddenDoneButton() const { return hiddenDoneButton_; }
  engine::Sprite* GetPopupHomeButton() const { return popupHomeButton_; }
  engine::Sprite* GetPopupReplayButton() const { return popupReplayButton_; }
  engine::Sprite* GetPopupShareButton() const { return popupShareButton_; }
  engine::Sprite* GetPopupBackground() const { return popupBackground_; }
  engine::Sprite* GetPopupBoard() const { return popupBoard_; }
  engine::Sprite* GetPopupBoardTop() const { return popupBoardTop_; }
  // Null when its description is missing.
  engine::ParticleSystem* GetPopupParticles() const { return popupParticles_; }

 private:
  void BuildHud();
  void BuildPopup();
  // The HUD button the point hits, first in the order home, done, hidden done, previous, next.
  engine::Sprite* HudButtonAt(engine::Vec2 point) const;
  engine::Sprite* PopupButtonAt(engine::Vec2 point) const;
  void HudTapped(engine::Sprite* button);
  void PopupTapped(engine::Sprite* button);
  // The 0.2 s bounce of a tap, then `then` (if any).
  void Bounce(engine::Sprite* button, const std::function<void()>& then = {});
  void SwitchListenersOff();
  // Stopping the scene: its timers, its actions and the sounds. For leaving (home, replay), or
  // only while the share captures it.
  void StopSceneForLeaving();
  void StopSceneInPlace();
  // What next and previous do before they open a level: the sounds and the scene's timers stop
  // (the panel's own too for next), the level music starts again, the texture cache is emptied.
  void ResetForNavigation(bool stopOwnTimers);
  // The one scene change, through the scene the panel sits in: `stopping` the scene (home,
  // replay) or leaving it running (next, previous).
  bool Leave(const std::function<engine::Scene*()>& next, SceneFade fade, float seconds, bool stopping);
  bool SaveSceneCapture();

  engine::Sprite* hiddenDoneButton_ = nullptr;
  engine::ParticleSystem* popupParticles_ = nullptr;
  engine::Sprite* popupBackground_ = nullptr;
  engine::Sprite* popupBoard_ = nullptr;
  engine::Sprite* popupBoardTop_ = nullptr;
  engine::Sprite* popupHomeButton_ = nullptr;
  engine::Sprite* popupShareButton_ = nullptr;
  engine::Sprite* popupReplayButton_ = nullptr;
};
