#pragma once
// The listeners every scene layer sets up the same way.
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"

// One finger: began, moved and ended go to the layer's onTouchesBegan, onTouchesMoved and
// onTouchesEnded. Registered with the layer's scene-graph priority; the layer keeps the pointer.
template <class L>
engine::TouchListener* AddTouchListener(L* layer) {
  auto* listener = engine::TouchListener::create();
  listener->onTouchBegan = [layer](engine::Touch* t, engine::Event* e) { return layer->onTouchesBegan(t, e); };
  listener->onTouchMoved = [layer](engine::Touch* t, engine::Event* e) { layer->onTouchesMoved(t, e); };
  listener->onTouchEnded = [layer](engine::Touch* t, engine::Event* e) { layer->onTouchesEnded(t, e); };
  engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, layer);
  return listener;
}

// The back key, heard on release by the layer's onKeyReleased. Created switched off: the
// layer's one-shot EnabledKeyBack switches it on a moment after the screen starts.
template <class L>
engine::KeyListener* AddBackKeyListener(L* layer) {
  auto* listener = engine::KeyListener::create();
  listener->onKeyReleased = [layer](engine::KeyCode key, engine::Event* e) { layer->onKeyReleased(key, e); };
  engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, layer);
  listener->setEnabled(false);
  return listener;
}
