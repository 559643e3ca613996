/*
 * Drives the game frame by frame and owns the root scene, the view and the services that act on
 * them. mainLoop() moves the game clock, dispatches queued events, then runs actions, animations,
 * updates and timers; after that it changes scene, drains the autorelease pool and renders. Scene
 * changes asked for during a frame are therefore only noted, and applyPendingScene() carries them
 * out once those steps have returned. View converts between window pixels, with y down, and design
 * points, with y up.
 */
#include "engine/scene/Director.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Transition.h"

namespace engine {

// ---- View ------------------------------------------------------------------------------------

void View::setFrameSize(float width, float height) { frame_ = {width, height}; }

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  design_ = {width, height};
  policy_ = policy;
  hasDesign_ = true;
}

// With a 200 x 100 frame and a 100 x 50 design, pixel (50, 20) becomes (25, 40), and
// designToWindow() takes it back. A frame side of zero uses a scale of 1 instead of dividing by
// it.
Vec2 View::windowToDesign(Vec2 px) const {
  Size d = hasDesign_ ? design_ : frame_;
  float sx = frame_.width > 0 ? d.width / frame_.width : 1;
  float sy = frame_.height > 0 ? d.height / frame_.height : 1;
  return {px.x * sx, d.height - px.y * sy};
}

Vec2 View::designToWindow(Vec2 p) const {
  Size d = hasDesign_ ? design_ : frame_;
  float sx = d.width > 0 ? frame_.width / d.width : 1;
  float sy = d.height > 0 ? frame_.height / d.height : 1;
  return {p.x * sx, (d.height - p.y) * sy};
}

// ---- Director --------------------------------------------------------------------------------

Director& Director::instance() {
  // Never destroyed: nodes released during static destruction still reach it.
  static Director* director = new Director();
  return *director;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      events_(std::make_unique<EventDispatcher>()) {}

Director::~Director() = default;

void Director::setView(View* view) { view_.reset(view); }

Size Director::getWinSize() const {
  if (!view_) return kStageSize;
  return view_->hasDesignResolution() ? view_->getDesignResolutionSize() : view_->getFrameSize();
}

TransitionScene* Director::getTransition() const { return dynamic_cast<TransitionScene*>(root_.get()); }

Scene* Director::getRunningScene() const {
  if (TransitionScene* t = getTransition()) return t->getInScene();
  return root_.get();
}

void Director::runWithScene(Scene* scene) {
  if (!scene) return;
  if (root_) {
    replaceScene(scene);
    return;
  }
  setRoot(scene);
}

void Director::replaceScene(Scene* scene) {
  // The last request before the change wins. Null is ignored, so it cannot cancel a scene already
  // waiting.
  if (scene) pending_.reset(scene);
}

void Director::setRoot(Scene* scene) {
  // Keeps the outgoing scene alive after root_ lets go of it, since its exit and cleanup calls are
  // still to come.
  RefPtr<Scene> old = root_;
  root_.reset(scene);
  if (TransitionScene* t = getTransition()) {
    // The outgoing scene keeps running under the transition until its end step.
    t->bindOutScene(old.get());
    t->onEnter();
    // The incoming scene's onEnterTransitionDidFinish() and its journal record wait until
    // applyPendingScene() ends the transition.
    return;
  }
  if (old) {
    old->onExitTransitionDidStart();
    old->onExit();
    old->cleanup();
  }
  scene->onEnter();
  scene->onEnterTransitionDidFinish();
  logRunningScene();
}

void Director::logRunningScene() {
  Scene* s = getRunningScene();
  if (!s) return;
  // The scene's own layer names it (scenes are wrappers around one layer).
  std::string name = s->className();
  for (Node* c : s->getChildren())
    if (c->isLayer()) {
      name = c->className();
      break;
    }
  Journal::record("scene", {{"name", name}});
}

void Director::applyPendingScene() {
  if (TransitionScene* t = getTransition(); t && t->finishedPending_) {
    t->finishedPending_ = false;
    // Replacing root_ below drops the director's reference to the transition, so it and the
    // incoming scene are held until the hand-over is complete.
    RefPtr<TransitionScene> keep(t);
    RefPtr<Scene> in(t->getInScene());
    if (Scene* out = t->getOutScene()) {
      out->onExit();
      out->cleanup();
    }
    t->bindOutScene(nullptr);
    t->onExit();
    t->cleanup();
    root_ = in;
    in->setVisible(true);
    events_->setEnabled(true);
    in->onEnterTransitionDidFinish();
    logRunningScene();
  }
  // A scene requested during a transition waits for its end. The root is looked up again because
  // the block above may just have replaced it, in which case the waiting scene follows in this
  // same call.
  if (!pending_ || getTransition()) return;
  RefPtr<Scene> next = pending_;
  pending_.reset();
  setRoot(next.get());
}

void Director::finishTransition(TransitionScene* t) {
  // A transition that is no longer the root is ignored; for the current one the flag defers the
  // swap, so it is not torn down inside its own call.
  if (t == getTransition()) t->finishedPending_ = true;
}

void Director::pause() { paused_ = true; }
void Director::resume() { paused_ = false; }

void Director::setAnimationInterval(double seconds) {
  if (seconds > 0) interval_ = seconds;
}

void Director::addAnimatedNode(Node* node) {
  if (std::find(animated_.begin(), animated_.end(), node) == animated_.end()) animated_.push_back(node);
}

void Director::removeAnimatedNode(Node* node) {
  animated_.erase(std::remove(animated_.begin(), animated_.end(), node), animated_.end());
}

void Director::mainLoop() {
  // Numbered before any callback runs, so an action run from an event handler belongs to this
  // frame and first steps in the next. Paused frames count too.
  ++frames_;
  scheduler_->setCurrentFrame(frames_);
  actions_->setCurrentFrame(frames_);
  int64_t dt = 0;
  if (!paused_) {
    // Whole microseconds, with the fraction carried so frames never drift.
    frameCarry_ += interval_ * 1e6;
    // At 1/60 s the frames last 16666, 16667 and 16667 microseconds, 50000 in all. The small
    // addition keeps a sum that rounding left just under a whole number from losing a microsecond.
    dt = static_cast<int64_t>(std::floor(frameCarry_ + 1e-6));
    frameCarry_ -= static_cast<double>(dt);
    clock_detail::setGameTimeMicros(gameTimeMicros() + dt);
  }
  // Events are dispatched while paused too, so a handler can call resume(); the steps below then
  // run in that frame with dt 0.
  events_->dispatchQueued();
  if (!paused_) {
    actions_->update(dt, frames_);
    // Held for the loop: an advance may remove or release others. A node removed meanwhile has
    // left the scene (or switched animation off) and is skipped.
    std::vector<RefPtr<Node>> animated(animated_.begin(), animated_.end());
    for (auto& n : animated)
      if (n->isActive() && n->isAnimated()) n->advanceAnimation(dt);
    scheduler_->runUpdates(dt, frames_);
    scheduler_->runTimers(dt, frames_);
  }
  applyPendingScene();
  AutoreleasePool::drain();
  if (render_ && root_) render_(root_.get());
}

void Director::reset() {
  if (TransitionScene* t = getTransition()) {
    RefPtr<TransitionScene> keep(t);
    for (Scene* s : {t->getOutScene(), t->getInScene()})
      if (s && s->isRunning()) {
        s->onExit();
        s->cleanup();
      }
    t->bindOutScene(nullptr);
  }
  if (root_) {
    if (root_->isRunning()) root_->onExit();
    root_->cleanup();
  }
  root_.reset();
  pending_.reset();
  actions_->clear();
  scheduler_->clear();
  events_->removeAllEventListeners();
  events_->reset();
  events_->setEnabled(true);
  events_->setAccelerometerEnabled(false);
  animated_.clear();
  AutoreleasePool::drain();
  // Cleared a second time because draining the pool can run destructors, and stop() calls in the
  // first pass may have run new actions.
  actions_->clear();
  scheduler_->clear();
  view_.reset();
  render_ = nullptr;
  interval_ = 1.0 / 60.0;
  frameCarry_ = 0;
  frames_ = 0;
  scheduler_->setCurrentFrame(0);
  actions_->setCurrentFrame(0);
  paused_ = false;
  stats_ = false;
  glAttrs_ = {};
  clock_detail::setGameTimeMicros(0);
}

// ---- Application -----------------------------------------------------------------------------

namespace {
Application* g_app = nullptr;
}

Application::Application() { g_app = this; }
Application::~Application() {
  // If a newer Application has taken the pointer over, destroying the older one leaves it in
  // place.
  if (g_app == this) g_app = nullptr;
}
Application* Application::getInstance() { return g_app; }

}  // namespace engine
