#include "engine/scene/Transition.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"

namespace engine {

bool TransitionScene::initWithDuration(float seconds, Scene* incoming) {
  if (!incoming || !Scene::init()) return false;
  duration_ = seconds;
  in_.reset(incoming);
  // The director binds the outgoing scene when it applies the transition; until then the
  // running scene stands in for it.
  bindOutScene(Director::instance().getRootScene());
  return true;
}

void TransitionScene::onEnter() {
  Scene::onEnter();
  Director::instance().getEventDispatcher().setEnabled(false);
  if (out_) out_->onExitTransitionDidStart();
  in_->setVisible(false);
  in_->onEnter();
}

void TransitionScene::swapScenes() {
  if (out_) out_->setVisible(false);
  in_->setVisible(true);
}

void TransitionScene::finish() {
  if (finished_) return;
  finished_ = true;
  in_->setVisible(true);
  Director::instance().finishTransition(this);
}

void TransitionScene::onExit() { Scene::onExit(); }

void TransitionScene::cleanup() { Scene::cleanup(); }

bool TransitionFade::init(float seconds, Scene* incoming, const Color3B& color) {
  color_ = color;
  return initWithDuration(seconds, incoming);
}

void TransitionFade::onEnter() {
  TransitionScene::onEnter();
  // A full-window colour layer above both scenes: opaque at the swap.
  auto* veil = LayerColor::create(Color4B(color_, 0));
  addChild(veil, 2);
  float half = duration_ / 2;
  veil->runAction(Sequence::create(FadeIn::create(half), CallFunc::create([this] { swapScenes(); }),
                                   FadeOut::create(half), CallFunc::create([this] { finish(); })));
}

}  // namespace engine
