#include "toolkit/TransitionRoundFade.h"

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

// Above both scenes.
constexpr int kIrisZOrder = 2;

TransitionRoundFade* makeRoundFade(float duration, Scene* scene, const Color3B& colour) {
  if (!scene) {
    logPrint(LogPriority::Error, "TransitionRoundFade", "no incoming scene: the scene stays as it is");
    return nullptr;
  }
  return createObjectWith<TransitionRoundFade>(
      [&](TransitionRoundFade* t) { return t->initWithDuration(duration, scene, colour); });
}

}  // namespace

TransitionRoundFade* TransitionRoundFade::create(float duration, Scene* scene) {
  return makeRoundFade(duration, scene, Color3B::BLACK);
}

TransitionRoundFade* TransitionRoundFade::create(float duration, Scene* scene, const Color3B& colour) {
  return makeRoundFade(duration, scene, colour);
}

bool TransitionRoundFade::initWithDuration(float duration, Scene* scene, const Color3B& colour) {
  // The base keeps the incoming scene; the director binds the outgoing one when it applies us.
  if (!TransitionScene::initWithDuration(duration, scene)) return false;
  colour_ = Color4B(colour, 0);
  return true;
}

bool TransitionRoundFade::initWithDuration(float duration, Scene* scene) {
  return initWithDuration(duration, scene, Color3B::BLACK);
}

TransitionRoundFade::~TransitionRoundFade() = default;

void TransitionRoundFade::onEnter() {
  TransitionScene::onEnter();
  const Size win = Director::instance().getWinSize();
  // Without its image the iris is an empty sprite: the timing, the swap and the end stay.
  Sprite* iris = Sprite::create(kIrisImage);
  if (!iris) iris = Sprite::create();
  iris->setPosition(win.width / 2, win.height / 2);
  iris->setScale(kIrisLargestScale);
  in_->setVisible(false);
  addChild(iris, kIrisZOrder, kIrisTag);
  const float half = duration_ / 2;
  iris->runAction(Sequence::create(ScaleTo::create(half, 1), CallFunc::create([this] { swapScenes(); }),
                                   ScaleTo::create(half, kIrisLargestScale), CallFunc::create([this] { finish(); })));
}

void TransitionRoundFade::onExit() {
  TransitionScene::onExit();
  // Its actions have ended; the iris goes with the transition.
  removeChildByTag(kIrisTag, false);
}
