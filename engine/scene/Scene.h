#pragma once
// Scenes and layers: window-sized nodes placed by their lower-left corner.
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class Event;
class EventListener;
class Touch;
struct Acceleration;
enum class KeyCode : int;

class Scene : public Node {
 public:
  static Scene* create() { return createObject<Scene>(); }
  // A new scene holding a new layer of type L, built by L::create(); null when either fails.
  template <class L>
  static Scene* createWithLayer() {
    Scene* scene = create();
    L* layer = L::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
  }
  bool init() override;
  bool isScene() const override { return true; }
};

// A layer with built-in input hooks. Its switches affect only its own built-in listeners.
class Layer : public Node {
 public:
  static Layer* create() { return createObject<Layer>(); }
  bool init() override;
  bool isLayer() const override { return true; }

  enum class TouchMode { AllAtOnce, OneByOne };
  // Built-in touch: one-by-one calls onTouchBegan/Moved/Ended; all-at-once calls onTouches*.
  void setTouchEnabled(bool on);
  bool isTouchEnabled() const { return touchEnabled_; }
  void setTouchMode(TouchMode mode);
  void setSwallowsTouches(bool swallow);
  virtual bool onTouchBegan(Touch* touch, Event* event) { return false; }
  virtual void onTouchMoved(Touch* touch, Event* event) {}
  virtual void onTouchEnded(Touch* touch, Event* event) {}
  virtual void onTouchCancelled(Touch* touch, Event* event) {}
  virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event) {}
  virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event) {}
  virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event) {}
  virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {}

  // Built-in key pad (the back key arrives as KeyCode::Back).
  void setKeypadEnabled(bool on);
  bool isKeypadEnabled() const { return keypadEnabled_; }
  virtual void onKeyPressed(KeyCode key, Event* event) {}
  virtual void onKeyReleased(KeyCode key, Event* event) {}

  // Built-in accelerometer listener.
  void setAccelerometerEnabled(bool on);
  virtual void onAcceleration(Acceleration* acc, Event* event) {}

  Layer();  // out of line, where the listener type is complete
  ~Layer() override;

 private:
  void rebuildTouchListener();
  // Takes `listener` out of the dispatcher and drops it.
  static void dropListener(RefPtr<EventListener>& listener);
  bool touchEnabled_ = false;
  bool keypadEnabled_ = false;
  bool accelEnabled_ = false;
  bool swallow_ = false;
  TouchMode touchMode_ = TouchMode::AllAtOnce;
  RefPtr<EventListener> touchListener_;
  RefPtr<EventListener> keyListener_;
  RefPtr<EventListener> accelListener_;
};

}  // namespace engine
