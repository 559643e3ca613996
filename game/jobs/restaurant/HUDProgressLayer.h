#pragma once
// The progress HUD at the top of every restaurant level: the Level, Next and Previous buttons and
// a bar, with a star counter behind it that it does not draw. It ends the level: Levelcompleted
// or LevelFailed opens the result popup as its child.
//
// Two modes, chosen by `WhichPhase` when it is built:
//  - countdown (levels 6, 7, 9): the bar starts full and, from StartProgress on, drains every
//    0.1 s of game time; the stars step down from 3 as it passes 66 % and 33 %, and the level
//    fails when it reaches 4 %;
//  - fill (levels 8, 10): the bar starts empty, the HUD keeps no timer; the scene fills the bar
//    (ProgressIncrease), sets the stars (SetStars) and ends the level itself.
//
// The scene reads and changes the buttons through the accessors (they are never null). The
// opacity latch: the Level button acts only at exactly 255, so a scene that opens a popup of its
// own sets `popupopen`, lowers the button to 254 and fades it back in when the popup closes.
// While `popupopen` is set no button acts at all.
#include <vector>

#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "toolkit/SceneLayer.h"

class LevelCompleteFail;

class HUDProgressLayer : public SceneLayerOf<HUDProgressLayer> {
 public:
  // The result popup's z-order in the HUD.
  static constexpr int kResultZ = 100;
  static constexpr float kTickSeconds = 0.1f;
  // Bar percentages: above kThreeStarsAbove 3 stars, above kTwoStarsAbove 2, above kFailAt 1;
  // at kFailAt or below the countdown fails the level.
  static constexpr float kThreeStarsAbove = 66;
  static constexpr float kTwoStarsAbove = 33;
  static constexpr float kFailAt = 4;

  bool init() override;

  engine::Sprite* GetLevelButton() const { return levelButton_; }
  engine::Sprite* GetNextButton() const { return nextButton_; }
  engine::Sprite* GetPreviousButton() const { return previousButton_; }
  // Shows or hides the three buttons together, while a tool is in the finger; Next and Previous
  // show only where there is a level to go to.
  void ShowButtons(bool shown);
  engine::Sprite* GetBarBack() const { return barBack_; }
  engine::ProgressTimer* GetBar() const { return bar_; }
  // The bar's percentage, 0 to 100.
  float GetProgress() const;
  int GetStars() const { return stars_; }
  void SetStars(int stars) { stars_ = stars; }
  // Percentage points the countdown takes off per tick (0 in fill mode).
  float GetDrainRate() const { return drainRate_; }

  // Starts the countdown: DecreasePer every 0.1 s of game time (countdown mode only).
  void StartProgress();
  // One countdown tick.
  void DecreasePer(float dt = 0);
  // The bar minus / plus `points`, clamped to 0..100.
  void ProgressDecrease(float points);
  void ProgressIncrease(float points);

  // The scene's tasks are all done; it asks for Levelcompleted after its completion delay. From
  // now on the level cannot fail: the countdown stops where it is (the bar and the star counter
  // keep their values, and Levelcompleted reports them) and LevelFailed does nothing.
  void TasksDone();
  bool areTasksDone() const { return tasksDone_; }

  // Ends the level with the result popup: success (`NoOfStar` = the star counter) or failure
  // (the scene's popup layers lowered beneath it). The first of the two wins: once the popup is
  // open, later calls of either do nothing. Both stop the countdown and hide the Level button.
  // They take the timer's argument so that a scene can schedule them on the HUD:
  // hud()->scheduleOnce(&HUDProgressLayer::Levelcompleted, 1.5f).
  // Once the result is decided (TasksDone, or either of these) the scene refuses new touches
  // (SceneLayer::RefuseTouches): nothing starts under the result popup while it grows. The HUD
  // and the popup take theirs as before.
  void Levelcompleted(float dt = 0);
  void LevelFailed(float dt = 0);
  bool hasResult() const { return resultShown_; }
  // The result popup, once open (null before).
  LevelCompleteFail* GetResultPopup() const { return result_; }

  // "other button.mp3".
  void Tap_Sound();

  // Whether a touch at `location` (the window's coordinates) begins on the bar or on a button
  // that is shown, live or not: the HUD's part of the screen, which a scene that punishes taps
  // on nothing leaves alone (the HUD swallows no touch).
  bool IsOnHud(engine::Vec2 location) const;

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;

  // Its scene is being left: the countdown and every timer of the HUD stop, its listeners go
  // off, and no result opens any more (RestaurantScene::StartLeavingLevel calls it).
  void StopForLeaving();

  // Every class name the HUD may open (the level selection, the introduction, the previous
  // levels' scenes).
  static std::vector<const char*> SceneTargets();

 private:
  bool LevelButtonHit();
  bool NextButtonHit();
  bool PreviousButtonHit();
  void OpenResult();
  // The level's result is decided: no countdown, no touches of the scene.
  void ResultDecided();
  // Leaving through the scene the HUD sits in (its own way out when it sits in none).
  bool BeginLeaving();
  bool Leave(const std::function<engine::Scene*()>& next, SceneFade fade, float seconds);

  engine::Sprite* levelButton_ = nullptr;
  engine::Sprite* nextButton_ = nullptr;
  engine::Sprite* previousButton_ = nullptr;
  engine::Sprite* barBack_ = nullptr;
  engine::ProgressTimer* bar_ = nullptr;
  float drainRate_ = 0;
  int stars_ = 0;
  bool resultShown_ = false;
  bool tasksDone_ = false;
  LevelCompleteFail* result_ = nullptr;
};
