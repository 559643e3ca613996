#pragma once
// The frame every restaurant level (6 to 10) is built in. A level's scene derives from
// RestaurantSceneOf<Class>; its init is
//
//   bool Phase2_FindObject::init() {
//     if (!InitFrame(7)) return false;   // the level's globals, the particle layer, the HUD
//     ...                                // the scene's own nodes
//     FinishFrame({background});         // tall-phone layout, back key, touches, input on
//     ToolEntry();                       // play starts
//     return true;
//   }
//
// The HUD (hud()) runs the bar, the stars and the three buttons and ends the level with its
// result popup; the scene calls hud()->StartProgress() (countdown levels) and, the moment its
// tasks are all done, hud()->TasksDone() (the level can no longer fail), then, after its
// completion delay, hud()->Levelcompleted(). Once the result is decided the scene claims no new
// touch. The HUD and the result popup are the only ways out of a restaurant level: they leave
// through StartLeavingLevel / LeaveLevelTo below.
#include <functional>
#include <initializer_list>

#include "toolkit/SceneLayer.h"

class HUDProgressLayer;
class ParticleSetup;

// One restaurant level: how its scene announces itself and how its frame is laid out.
struct RestaurantLevel {
  int level;  // 6 to 10
  int waitressview;  // 1 to 5: the scene index the HUD and the result popup read
  int phase;  // `WhichPhase`: the HUD's mode and drain rate, the best-stars key, the popup's layout
  int particleZ;  // z-order of the completion-particle layer
  int hudZ;  // z-order of the HUD
  const char* screenView;  // the analytics view init reports, or null
  // On the tall phone (every device after the launch): the layer's vertical scale, the stretch
  // of the backgrounds given to FinishFrame, and how far the HUD moves down.
  float layerScaleY;
  float backgroundScaleY;
  float hudDropY;
};

// The level's line of the table; null outside 6 to 10.
const RestaurantLevel* FindRestaurantLevel(int level);
// The level whose scene index is `view` (`waitressview` 1 to 5: levels 6 to 10); 0 outside. The
// HUD and the result popup find the levels beside the running one through it.
int RestaurantLevelOfView(int view);

// Seconds until a level's next random idle: 6 to 8, one draw of the game's random source each
// time it is (re)scheduled.
float RestaurantIdleInterval();

class RestaurantScene : public SceneLayer {
 public:
  // The local z-order the scene's own popup layers drop to when the level fails, beneath the
  // result popup (the HUD's child).
  static constexpr int kBeneathResultZ = 99;
  static constexpr float kKeyBackDelay = 1.0f;

  // Starts play. Called at the end of init, or by a phase start popup the scene carries (such a
  // scene then leaves it out of its init).
  virtual void ToolEntry() = 0;
  // Puts the scene's own popup layers beneath the result popup: the HUD calls it when the level
  // fails. A scene with popup layers overrides it (setLocalZOrder(kBeneathResultZ) on each).
  virtual void LowerPopupLayers() {}

  // Touch_Enable / Touch_Disable (the scene layer's) switch the engine's whole input dispatch, the
  // HUD's listeners too; they can be scheduled: scheduleOnce(&RestaurantScene::Touch_Enable, 2.0f).
  // Input off now and on again `seconds` from now. One switch-on is pending at a time: a later
  // call restarts it with its own delay.
  void DisableTouchFor(float seconds);

  // A popup of the scene's own (a close-up, the recipe, the rocket; toolkit/Popup.h moves it)
  // opens over the level: `popupopen` set, so the HUD's buttons do nothing, and the HUD's Level
  // button latched at 254 (it acts only at 255) until FadeLevelButtonIn brings it back over 0.5 s
  // as the popup closes.
  void MarkPopupOpen();
  void FadeLevelButtonIn();

  HUDProgressLayer* hud() const { return hud_; }
  ParticleSetup* particles() const { return particles_; }
  // The level's line of the table (null before InitFrame has succeeded).
  const RestaurantLevel* levelInfo() const { return level_; }

  // The way out of a restaurant level, taken by the HUD's buttons and the result popup: the
  // scene layer's StartLeaving (listeners off, effects and voice lines stopped, the scene's
  // timers and every action under it cancelled), and the HUD stops too (its countdown, its
  // timers, its listeners). False when the level is already being left.
  bool StartLeavingLevel();
  // Leaves (if not yet) and changes to the scene `next` makes, once (SceneLayer::LeaveTo).
  bool LeaveLevelTo(const std::function<engine::Scene*()>& next, SceneFade fade, float seconds);

 protected:
  // The frame's first steps of every restaurant init, in order: the base layer; `waitressview`;
  // the level's analytics view (level 6 only); the home-screen popup and the more-games button
  // hidden; `WhichPhase`; the particle layer and the HUD (which switches input on) at the level's
  // z-orders. False (logged) for a level outside 6 to 10 or when a layer cannot be made.
  bool InitFrame(int level);
  // The frame's last steps, after the scene's nodes: on the tall phone the layer is squashed and
  // `backgrounds` stretched as the level's line says, and the HUD moved down; the back key
  // after 1.0 s, the one-finger touch listener, input switched on.
  void FinishFrame(std::initializer_list<engine::Node*> backgrounds = {});

 private:
  const RestaurantLevel* level_ = nullptr;
  HUDProgressLayer* hud_ = nullptr;
  ParticleSetup* particles_ = nullptr;
};

// createScene() and create() for a restaurant scene class L (class L : public RestaurantSceneOf<L>).
template <class L>
class RestaurantSceneOf : public RestaurantScene {
 public:
  static engine::Scene* createScene() { return engine::Scene::createWithLayer<L>(); }
  static L* create() { return engine::createObject<L>(); }
};

// The restaurant scene `node` belongs to: the node itself or its nearest such ancestor; null
// when there is none.
RestaurantScene* FindRestaurantScene(engine::Node* node);
