/*
 * Wraps the next scene in the transition asked for, if any, and hands the result to the director,
 * once both null checks have passed.
 */
#include "toolkit/SceneChange.h"

#include "engine/scene/Director.h"
#include "engine/scene/Transition.h"
#include "toolkit/TransitionRoundFade.h"

bool ReplaceScene(engine::Scene* next, SceneFade fade, float seconds) {
  if (!next) return false;
  engine::Scene* shown = next;
  if (fade == SceneFade::Fade) shown = engine::TransitionFade::create(seconds, next, engine::Color3B::BLACK);
  else if (fade == SceneFade::RoundFade) shown = TransitionRoundFade::create(seconds, next);
  if (!shown) return false;
  engine::Director::instance().replaceScene(shown);
  return true;
}
