/*
 * Sets up window-sized scenes and layers and connects a layer's virtual input hooks to the
 * director's event dispatcher. Each input switch creates or drops a listener whose lambdas forward
 * to the hooks of the same name, and the layer keeps a reference so that it can deregister the
 * listener later. Touch mode and swallowing are stored even while touch is off and apply when the
 * listener is next built.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"

namespace engine {

// The window size is read once, here. In a 960 by 640 window the centred anchor puts the pivot at
// (480, 320).
bool Scene::init() {
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  setContentSize(Director::instance().getWinSize());
  return true;
}

bool Layer::init() {
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  setContentSize(Director::instance().getWinSize());
  return true;
}

Layer::Layer() = default;

// The listeners' lambdas capture a raw `this`, so they must leave the dispatcher before the layer
// is gone.
Layer::~Layer() {
  dropListener(touchListener_);
  dropListener(keyListener_);
  dropListener(accelListener_);
}

void Layer::dropListener(RefPtr<EventListener>& listener) {
  if (!listener) return;
  // Deregister while the reference is still held, so that the pointer passed is alive.
  Director::instance().getEventDispatcher().removeEventListener(listener.get());
  listener.reset();
}

void Layer::rebuildTouchListener() {
  dropListener(touchListener_);
  if (!touchEnabled_) return;
  if (touchMode_ == TouchMode::OneByOne) {
    auto* l = TouchListener::create();
    l->setSwallowTouches(swallow_);
    l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    touchListener_.reset(l);
  } else {
    auto* l = TouchesListener::create();
    l->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
    l->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
    l->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
    l->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
    touchListener_.reset(l);
  }
  Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
}

void Layer::setTouchEnabled(bool on) {
  if (on == touchEnabled_) return;
  touchEnabled_ = on;
  rebuildTouchListener();
}

void Layer::setTouchMode(TouchMode mode) {
  if (mode == touchMode_) return;
  touchMode_ = mode;
  if (touchEnabled_) rebuildTouchListener();
}

void Layer::setSwallowsTouches(bool swallow) {
  swallow_ = swallow;
  // The cast relies on touchMode_ matching the listener's type, which holds because setTouchMode
  // rebuilds the listener while touch is on.
  if (touchListener_ && touchMode_ == TouchMode::OneByOne)
    static_cast<TouchListener*>(touchListener_.get())->setSwallowTouches(swallow);
}

void Layer::setKeypadEnabled(bool on) {
  // Without this check a repeated enable would overwrite keyListener_ and lose the pointer needed
  // to deregister the earlier listener.
  if (on == keypadEnabled_) return;
  keypadEnabled_ = on;
  if (!on) {
    dropListener(keyListener_);
    return;
  }
  auto* l = KeyListener::create();
  l->onKeyPressed = [this](KeyCode k, Event* e) { onKeyPressed(k, e); };
  l->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
  keyListener_.reset(l);
  Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(l, this);
}

void Layer::setAccelerometerEnabled(bool on) {
  if (on == accelEnabled_) return;
  accelEnabled_ = on;
  if (!on) {
    dropListener(accelListener_);
    return;
  }
  auto* l = AccelListener::create([this](Acceleration* a, Event* e) { onAcceleration(a, e); });
  accelListener_.reset(l);
  Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(l, this);
}

}  // namespace engine
