#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"

namespace engine {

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

Layer::~Layer() {
  auto& events = Director::instance().getEventDispatcher();
  for (Ref** l : {&touchListener_, &keyListener_, &accelListener_}) {
    if (*l) {
      events.removeEventListener(static_cast<EventListener*>(*l));
      (*l)->release();
      *l = nullptr;
    }
  }
}

void Layer::rebuildTouchListener() {
  auto& events = Director::instance().getEventDispatcher();
  if (touchListener_) {
    events.removeEventListener(static_cast<EventListener*>(touchListener_));
    touchListener_->release();
    touchListener_ = nullptr;
  }
  if (!touchEnabled_) return;
  if (touchMode_ == TouchMode::OneByOne) {
    auto* l = TouchListener::create();
    l->setSwallowTouches(swallow_);
    l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    touchListener_ = l;
  } else {
    auto* l = TouchesListener::create();
    l->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
    l->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
    l->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
    l->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
    touchListener_ = l;
  }
  touchListener_->retain();
  events.addEventListenerWithSceneGraphPriority(static_cast<EventListener*>(touchListener_), this);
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
  if (touchListener_ && touchMode_ == TouchMode::OneByOne)
    static_cast<TouchListener*>(touchListener_)->setSwallowTouches(swallow);
}

void Layer::setKeypadEnabled(bool on) {
  if (on == keypadEnabled_) return;
  keypadEnabled_ = on;
  auto& events = Director::instance().getEventDispatcher();
  if (on) {
    auto* l = KeyListener::create();
    l->onKeyPressed = [this](KeyCode k, Event* e) { onKeyPressed(k, e); };
    l->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
    l->retain();
    keyListener_ = l;
    events.addEventListenerWithSceneGraphPriority(l, this);
  } else if (keyListener_) {
    events.removeEventListener(static_cast<EventListener*>(keyListener_));
    keyListener_->release();
    keyListener_ = nullptr;
  }
}

void Layer::setAccelerometerEnabled(bool on) {
  if (on == accelEnabled_) return;
  accelEnabled_ = on;
  auto& events = Director::instance().getEventDispatcher();
  if (on) {
    auto* l = AccelListener::create([this](Acceleration* a, Event* e) { onAcceleration(a, e); });
    l->retain();
    accelListener_ = l;
    events.addEventListenerWithSceneGraphPriority(l, this);
  } else if (accelListener_) {
    events.removeEventListener(static_cast<EventListener*>(accelListener_));
    accelListener_->release();
    accelListener_ = nullptr;
  }
}

}  // namespace engine
