#pragma once
// The director: one running scene, the virtual clock and the frame loop.
//
// A frame: (1) queued input is dispatched; (2) running actions step in start order, then animated
// nodes (skeletons, particles) advance; (3) per-frame updates run in scheduling order; (4) due
// timers fire in scheduling order; (5) a pending scene change is applied; (6) the autorelease pool
// drains; (7) a frame is drawn if a renderer is attached.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/scene/EventDispatcher.h"

namespace engine {

class ActionManager;
class Node;
class Scene;
class Scheduler;
class TransitionScene;

// The stage the game is laid out on, in design units (a portrait phone screen): the window's size
// until a view says otherwise, and the frame size a platform gives its view.
inline constexpr Size kStageSize{768, 1024};

enum class ResolutionPolicy { ExactFit, NoBorder, ShowAll, FixedHeight, FixedWidth };

// The window the game draws into: its frame size in pixels and the design resolution.
class View : public Ref {
 public:
  static View* create(const std::string& name) { return createObject<View>(name); }
  bool init(const std::string& name) {
    name_ = name;
    return true;
  }
  const std::string& getName() const { return name_; }
  void setFrameSize(float width, float height);
  Size getFrameSize() const { return frame_; }
  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  Size getDesignResolutionSize() const { return design_; }
  bool hasDesignResolution() const { return hasDesign_; }
  ResolutionPolicy getResolutionPolicy() const { return policy_; }
  // Window pixels (origin top-left) to design units (origin bottom-left), and back.
  Vec2 windowToDesign(Vec2 pixels) const;
  Vec2 designToWindow(Vec2 design) const;

 private:
  std::string name_;
  Size frame_ = kStageSize;
  Size design_ = kStageSize;
  bool hasDesign_ = false;
  ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
};

struct GLContextAttrs {
  int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8, multisamplingCount = 0;
};

class Director {
 public:
  static Director& instance();

  View* getView() const { return view_.get(); }
  void setView(View* view);
  // The design size once set, else the frame size.
  Size getWinSize() const;
  Size getVisibleSize() const { return getWinSize(); }
  Vec2 getVisibleOrigin() const { return {0, 0}; }

  void runWithScene(Scene* scene);
  // At once, or through a transition; a request made while a transition runs waits for its end.
  void replaceScene(Scene* scene);
  // During a transition: the transition's incoming scene.
  Scene* getRunningScene() const;
  // The node actually drawn and searched for listeners (the transition while one runs).
  Scene* getRootScene() const { return root_.get(); }
  TransitionScene* getTransition() const;

  void pause();
  void resume();
  bool isPaused() const { return paused_; }
  void setAnimationInterval(double seconds);
  double getAnimationInterval() const { return interval_; }
  void setDisplayStats(bool on) { stats_ = on; }
  bool isDisplayStats() const { return stats_; }
  void setGLContextAttrs(const GLContextAttrs& a) { glAttrs_ = a; }
  const GLContextAttrs& getGLContextAttrs() const { return glAttrs_; }

  // One frame of the loop (see the order above). Frame length: the animation interval.
  void mainLoop();
  uint64_t getFrameCount() const { return frames_; }
  // Drawing: called at step 7 with the root scene when set.
  void setRenderHook(std::function<void(Scene*)> hook) { render_ = std::move(hook); }

  Scheduler& getScheduler() { return *scheduler_; }
  ActionManager& getActionManager() { return *actions_; }
  EventDispatcher& getEventDispatcher() { return *events_; }

  // Nodes advanced after the actions of each frame (skeletons, particle systems).
  void addAnimatedNode(Node* node);
  void removeAnimatedNode(Node* node);

  // Ends the running scene and drops all engine state: scenes, timers, actions, listeners, the
  // pool, the clock. Used between tests and at exit.
  void reset();

  // Called by a transition at its end step.
  void finishTransition(TransitionScene* transition);

 private:
  Director();
  ~Director();
  void applyPendingScene();
  void setRoot(Scene* scene);
  void logRunningScene();

  RefPtr<View> view_;
  RefPtr<Scene> root_;
  RefPtr<Scene> pending_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<ActionManager> actions_;
  std::unique_ptr<EventDispatcher> events_;
  std::vector<Node*> animated_;
  std::function<void(Scene*)> render_;
  GLContextAttrs glAttrs_;
  double interval_ = 1.0 / 60.0;
  uint64_t frames_ = 0;
  double frameCarry_ = 0;  // microseconds of frame time not yet handed out
  bool paused_ = false;
  bool stats_ = false;
};

// The application object the platform consults: context attributes before the surface, launch
// when the engine is ready, background and foreground trips.
class Application {
 public:
  Application();
  virtual ~Application();
  static Application* getInstance();
  virtual void initGLContextAttrs() {}
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}
};

}  // namespace engine
