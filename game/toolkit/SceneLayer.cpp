/*
 * Carries a screen from its entry to its replacement: entering asks for pictures ahead, the
 * listeners pass touches and the back key to virtual handlers, and leaving shuts this down before
 * the scene changes. Two flags that are not reset here guard the way out: leaving_ lets the
 * shutdown run once, changedScene_ lets one replacement through. The shutdown walks the node tree,
 * and a nested layer on this base closes itself and what lies under it.
 */
#include "toolkit/SceneLayer.h"

#include <vector>

#include "bridge/GoogleAnalytics.h"
#include "bridge/demoClass.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/Menu.h"
#include "engine/scene/Director.h"
#include "state/Globals.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/ScenePreload.h"

// A stopped action may change the tree (its stop may remove a node): walk a copy. A layer on this
// base under the leaving one (a HUD, a popup, a close-up) leaves with it, so none of its own
// timers starts anything under the scene change; plain nodes keep theirs (a pending burst).
void SceneLayer::stopActionsOfTree(engine::Node* node) {
  node->stopAllActions();
  std::vector<engine::RefPtr<engine::Node>> children(node->getChildren().begin(), node->getChildren().end());
  for (auto& child : children) {
    auto* layer = dynamic_cast<SceneLayer*>(child.get());
    // A nested layer that starts leaving here walks its own subtree. One that was leaving already
    // returns false and is walked from here, so actions started since then (a bounce, a burst) are
    // stopped as well.
    if (!layer || !layer->StartLeaving()) stopActionsOfTree(child.get());
  }
}

bool SceneLayer::init() { return Layer::init(); }

void SceneLayer::onEnter() {
  Layer::onEnter();
  // A scene on the base and not one shown inside another (a HUD, a popup) starts a round.
  if (FindScenePictures(className())) {
    engine::TextureCache::instance().startPreloadRound();
    PreloadSceneAndNext(className());
  }
}

bool SceneLayer::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) { return true; }

void SceneLayer::onTouchesMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) {}

void SceneLayer::onTouchesEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) { LogTouchPoint(); }

void SceneLayer::onKeyReleased(engine::KeyCode /*key*/, engine::Event* /*event*/) {}

void SceneLayer::EnabledKeyBack(float /*dt*/) {
  // The one-shot can fire after StopTakingInput, which leaves the timers running; without the
  // second test it would switch the back key on again.
  if (keyListener_ && !inputStopped_) keyListener_->setEnabled(true);
}

void SceneLayer::Touch_Enable(float /*dt*/) { engine::Director::instance().getEventDispatcher().setEnabled(true); }

void SceneLayer::Touch_Disable(float /*dt*/) {
  auto& events = engine::Director::instance().getEventDispatcher();
  events.setEnabled(false);
  // Read after the switch-off so that the count includes it; onExit recognises this layer's own
  // switch by it.
  inputOffAt_ = events.switchCount();
}

void SceneLayer::ListenToTilt() { setAccelerometerEnabled(true); }

void SceneLayer::SwitchDeviceTilt(bool on) {
  // Keeps this layer's latest request, so onExit switches the device off only where this layer
  // left it on.
  deviceTiltOn_ = on;
  engine::Director::instance().getEventDispatcher().setAccelerometerEnabled(on);
}

void SceneLayer::onExit() {
  if (deviceTiltOn_) SwitchDeviceTilt(false);
  auto& events = engine::Director::instance().getEventDispatcher();
  // A count that has moved on means the input was switched again since, and that later switch
  // stands: with 7 kept and 8 now nothing happens, with 7 still there the input comes back on.
  // Zero means this layer never switched it off.
  if (inputOffAt_ != 0 && inputOffAt_ == events.switchCount()) events.setEnabled(true);
  Layer::onExit();
}

void SceneLayer::AddOverlayNode(engine::Node* layer, int z, const char* what) {
  if (!layer) {
    engine::logPrint(engine::LogPriority::Error, className().c_str(),
                     "%s could not be made: the scene plays without it", what);
    return;
  }
  addChild(layer, z);
}

ParticleSetup* SceneLayer::AddParticleLayer(int z) {
  return AddOverlay(ParticleSetup::create(), z, "the particle layer");
}

HintAnimation* SceneLayer::AddHintLayer(int z) { return AddOverlay(HintAnimation::create(), z, "the hint layer"); }

void SceneLayer::ListenToTouches() {
  if (touchListener_) return;
  touchListener_ = engine::TouchListener::create();
  touchListener_->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
    // Refused before the point is stored, so touchPoint() still belongs to the touch the layer may
    // be holding.
    if (refusingTouches_) return false;
    touchPoint_ = convertToNodeSpace(t->getLocation());
    return onTouchesBegan(t, e);
  };
  touchListener_->onTouchMoved = [this](engine::Touch* t, engine::Event* e) {
    if (refusingTouches_) return;
    touchPoint_ = convertToNodeSpace(t->getLocation());
    onTouchesMoved(t, e);
  };
  touchListener_->onTouchEnded = [this](engine::Touch* t, engine::Event* e) {
    touchPoint_ = convertToNodeSpace(t->getLocation());
    onTouchesEnded(t, e);
  };
  engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener_, this);
}

void SceneLayer::ListenToBackKey(float delay) {
  if (!keyListener_) {
    keyListener_ = engine::KeyListener::create();
    keyListener_->onKeyReleased = [this](engine::KeyCode key, engine::Event* e) { onKeyReleased(key, e); };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keyListener_, this);
  }
  // Reached on a repeated call too: the existing listener goes off again and the wait starts anew.
  keyListener_->setEnabled(false);
  scheduleOnce(&SceneLayer::EnabledKeyBack, delay);
}

void SceneLayer::SetUpSceneInput(float keyBackDelay) {
  ListenToBackKey(keyBackDelay);
  ListenToTouches();
  engine::Director::instance().getEventDispatcher().setEnabled(true);
}

void SceneLayer::SquashForTallPhone(engine::Node* background, float backgroundScaleY) {
  if (!isIphone5) return;
  setScaleY(kTallPhoneScaleY);
  // A background that is a child of the layer gets both factors: with 1.25 it ends at 0.8 * 1.25 =
  // 1, its full height.
  if (background) background->setScaleY(backgroundScaleY);
}

void SceneLayer::LogTouchPoint() const {
  engine::logPrint(engine::LogPriority::Debug, className().c_str(), "Vec2(POSX*%.0f,POSY*%.0f)", touchPoint_.x,
                   touchPoint_.y);
}

void SceneLayer::ReportLevelScreen(const std::string& analyticsView) const {
  GoogleAnalytics::sendScreen(analyticsView);
  HidePromotions();
}

void SceneLayer::HidePromotions() {
  demoClass::YubPromotion_ShowHomeScreenPopup(false);
  demoClass::YubPromotion_HideMoreButton();
}

void SceneLayer::StopTakingInput() {
  inputStopped_ = true;
  if (touchListener_) touchListener_->setEnabled(false);
  if (keyListener_) keyListener_->setEnabled(false);
  for (engine::Node* child : getChildren()) stopInputOfTree(child);
}

// A menu held under the finger fires nothing once disabled: its release is refused too.
void SceneLayer::stopInputOfTree(engine::Node* node) {
  if (auto* layer = dynamic_cast<SceneLayer*>(node)) {
    // The nested layer sets its own inputStopped_, which also holds back its pending back-key
    // timer, and covers its own children, so this walk ends here.
    layer->StopTakingInput();
    return;
  }
  if (auto* menu = dynamic_cast<engine::Menu*>(node)) menu->setEnabled(false);
  for (engine::Node* child : node->getChildren()) stopInputOfTree(child);
}

bool SceneLayer::StartLeaving() {
  if (leaving_) return false;
  // Set before anything is stopped: a call that comes back in during the shutdown gets false and
  // does not start it over.
  leaving_ = true;
  StopTakingInput();
  engine::AudioPlayer::instance().stopAllEffects();
  unscheduleAllCallbacks();
  stopActionsOfTree(this);
  return true;
}

bool SceneLayer::LeaveTo(const std::function<engine::Scene*()>& next, SceneFade fade, float seconds) {
  // Tested before StartLeaving: after ChangeSceneOnce the layer runs on through the transition,
  // and a late call must not stop its actions and sounds.
  if (changedScene_) return false;
  // The result is ignored on purpose: a screen that called StartLeaving earlier, to show something
  // on its way out, still gets its scene change.
  StartLeaving();
  return ChangeSceneOnce(next, fade, seconds);
}

bool SceneLayer::ChangeSceneOnce(const std::function<engine::Scene*()>& next, SceneFade fade, float seconds) {
  if (changedScene_) return false;
  // An empty function counts as a null scene, since calling it would throw.
  if (!ReplaceScene(next ? next() : nullptr, fade, seconds)) return false;
  changedScene_ = true;
  return true;
}
