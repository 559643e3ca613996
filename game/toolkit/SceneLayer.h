#pragma once
// The base of every screen and scene layer, and of the frame's widgets:
//  - createScene / create (SceneLayerOf<L>): a new scene holding a new L, two-phase created;
//  - one-finger touch handlers that see the touch after the base has kept its point in the
//    layer's own space (touchPoint()), the touch end logged under the class name by default;
//  - the back-key listener, created switched off and switched on by the one-shot EnabledKeyBack
//    (EnableKeyBack is the same step) the scene's delay after it starts;
//  - the one way to leave: StartLeaving closes the layer's input (StopTakingInput: its listeners
//    off, every menu under it disabled), stops the sound effects (voice lines included) and
//    cancels the layer's timers and the actions of the layer and of everything under it; the
//    layers on this base under it (a HUD, a popup, a close-up) leave with it; LeaveTo then changes
//    the scene exactly once, however many taps or timers ask for it in the meantime.
//
//   class StoryView : public SceneLayerOf<StoryView> {
//    public:
//     bool init() override;  // SceneLayer::init(), the nodes, SetUpSceneInput(1.0f)
//     bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
//   };
//
// A level scene stands on its job's base instead (game/jobs/README.md).
//   ...
//   if (!StartLeaving()) return;  // a way out: what the exit itself shows comes after this
//   LeaveTo(&LevelScreen::createScene, SceneFade::RoundFade, 1.0f);
#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "toolkit/SceneChange.h"

class HintAnimation;
class ParticleSetup;

class SceneLayer : public engine::Layer {
 public:
  bool init() override;
  // Asks for the pictures of this scene, and of the scenes it opens, to be decoded ahead.
  void onEnter() override;

  // Touches of one finger (the base's listener claims every touch it is asked about when
  // onTouchesBegan returns true). touchPoint() already holds the touch in this layer's space.
  using engine::Layer::onTouchesBegan;
  using engine::Layer::onTouchesEnded;
  using engine::Layer::onTouchesMoved;
  virtual bool onTouchesBegan(engine::Touch* touch, engine::Event* event);
  virtual void onTouchesMoved(engine::Touch* touch, engine::Event* event);
  // Writes the touch point to the debug log ("Vec2(POSX*%.0f,POSY*%.0f)", tagged with the class).
  virtual void onTouchesEnded(engine::Touch* touch, engine::Event* event);
  // The back key, on release; nothing unless the screen says so.
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;

  // The one-shot that switches the back key on.
  void EnabledKeyBack(float dt);
  void EnableKeyBack(float dt) { EnabledKeyBack(dt); }

  // The engine's whole input dispatch (every listener of the running scene, its panel's
  // included), switched off while a scene plays something out and on again after it, often
  // from a one-shot timer.
  void Touch_Enable(float dt = 0);
  void Touch_Disable(float dt = 0);

  // Leaving the running scene (replaced, or removed as a child layer) switches the device's
  // accelerometer off if this layer left it on, and the engine's input on if the last word on it
  // was this layer's Touch_Disable: the switch back on that it kept in a timer or an action of
  // its own goes with it.
  void onExit() override;

  engine::Vec2 touchPoint() const { return touchPoint_; }
  engine::TouchListener* getTouchListener() const { return touchListener_; }
  engine::KeyListener* getKeyListener() const { return keyListener_; }
  bool isLeaving() const { return leaving_; }
  bool hasChangedScene() const { return changedScene_; }
  bool isTakingInput() const { return !inputStopped_; }

  // The layer claims no new touch and hears no more moves, for good; the end of a touch it holds
  // still reaches it, so what the finger carries is let go as ever. Its other input, the layers
  // under it and its timers go on (the restaurant's scene once its level's result is decided).
  void RefuseTouches() { refusingTouches_ = true; }
  bool isRefusingTouches() const { return refusingTouches_; }

  // The layer takes no more input, for good: its touch and back-key listeners go off, every menu
  // under it is disabled and the layers on this base under it stop taking input too. Its timers
  // and actions go on. StartLeaving begins with it; a way out that lets the scene play on a moment
  // before it goes (the settings panel's 0.3 s bounce) calls it at the tap, so that nothing under
  // the leaving scene starts or opens meanwhile.
  void StopTakingInput();

  // The layer's vertical scale on the tall phone (every device after the launch).
  static constexpr float kTallPhoneScaleY = 0.8f;

 protected:
  // The one-finger listener, switched on.
  void ListenToTouches();
  // The back-key listener, switched off; EnabledKeyBack switches it on `delay` seconds from now.
  void ListenToBackKey(float delay);
  // A screen's input: the touches, the back key after `keyBackDelay`, and the engine's input
  // switched on (the screen that led here may have left it off).
  void SetUpSceneInput(float keyBackDelay);
  // On the tall phone the layer is squashed to 0.8 vertically and its background stretched to
  // `backgroundScaleY` to fill the screen again (no background: the layer only).
  void SquashForTallPhone(engine::Node* background = nullptr, float backgroundScaleY = 1);
  // Writes touchPoint() to the debug log, as a touch end does.
  void LogTouchPoint() const;
  // What a level scene (and the story, the introduction and the level selection) does as it
  // comes in: reports its analytics view and hides the promotions (HidePromotions).
  void ReportLevelScreen(const std::string& analyticsView) const;
  // Tells the Java side to hide the home-screen promotion popup and the more-games button.
  static void HidePromotions();

  // A layer the scene carries over its own nodes (its panel, its bursts, its hints), added at
  // z-order `z` and returned as it is. One that could not be made (null) is logged under the
  // scene's class, once, as `what`; the scene plays on without it, as it does without a missing
  // picture, so whoever keeps the pointer checks it before use.
  template <class L>
  L* AddOverlay(L* layer, int z, const char* what) {
    AddOverlayNode(layer, z, what);
    return layer;
  }
  // The completion-particle layer and the hint layer, made and added that way.
  ParticleSetup* AddParticleLayer(int z);
  HintAnimation* AddHintLayer(int z);

  // Tilting: readings reach onAcceleration through the layer's own accelerometer listener
  // (ListenToTilt), and only while the device's accelerometer is on (SwitchDeviceTilt). A layer
  // that leaves with it on switches it off (onExit), however it leaves.
  void ListenToTilt();
  void SwitchDeviceTilt(bool on);

  // The start of every way out; see above. False when the layer is already leaving: the caller
  // then does nothing more. What the exit shows (a tap sound, a bounce, a burst) comes after it.
  bool StartLeaving();
  // Leaves (StartLeaving, if not yet) and replaces the running scene with the scene `next` makes,
  // through `fade` for `seconds`. Only the first change happens: later calls make no scene and
  // return false. A `next` that makes no scene (not built) changes nothing, and a later call
  // may still change.
  bool LeaveTo(const std::function<engine::Scene*()>& next, SceneFade fade = SceneFade::Cut, float seconds = 0);
  // The scene change of LeaveTo, under the same once-only rule, without StartLeaving: the layer
  // keeps running (its actions go on through the transition; its timers, listeners and sounds are
  // the caller's to stop) until the scene is replaced. A later LeaveTo changes nothing.
  bool ChangeSceneOnce(const std::function<engine::Scene*()>& next, SceneFade fade = SceneFade::Cut, float seconds = 0);

 private:
  static void stopActionsOfTree(engine::Node* node);
  static void stopInputOfTree(engine::Node* node);
  void AddOverlayNode(engine::Node* layer, int z, const char* what);

  engine::TouchListener* touchListener_ = nullptr;
  engine::KeyListener* keyListener_ = nullptr;
  engine::Vec2 touchPoint_;
  bool leaving_ = false;
  bool inputStopped_ = false;
  bool refusingTouches_ = false;
  bool changedScene_ = false;
  bool deviceTiltOn_ = false;
  // The engine's switch count just after this layer's latest Touch_Disable (0: none).
  std::uint64_t inputOffAt_ = 0;
};

// createScene() and create() for a scene layer class L (class L : public SceneLayerOf<L>).
template <class L>
class SceneLayerOf : public SceneLayer {
 public:
  static engine::Scene* createScene() { return engine::Scene::createWithLayer<L>(); }
  static L* create() { return engine::createObject<L>(); }
};
