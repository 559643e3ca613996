/*
 * Turns a butterfly's table of legs into one endless sequence of waits, turns and moves on its
 * skeleton. Turns and moves go to absolute values, so repeats do not drift.
 */
#include "jobs/fire_missions/Butterflies.h"

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/skeleton/SkeletonNode.h"

engine::SkeletonNode* AddButterfly(engine::Node* parent, const Butterfly& butterfly) {
  engine::SkeletonNode* node = AddSkeleton(parent, butterfly.skeleton);
  if (!node) return nullptr;
  std::vector<engine::FiniteTimeAction*> loop;
  if (butterfly.startWait > 0) loop.push_back(engine::DelayTime::create(butterfly.startWait));
  for (const FlightLeg& leg : butterfly.legs) {
    if (leg.wait > 0) loop.push_back(engine::DelayTime::create(leg.wait));
    if (leg.turns) loop.push_back(engine::RotateTo::create(leg.turnSeconds, leg.rotation));
    if (!leg.moves) continue;
    engine::FiniteTimeAction* move = engine::MoveTo::create(leg.moveSeconds, leg.to);
    // The hops have no travel of their own and last exactly as long as the move they accompany.
    if (leg.hops > 0)
      move = engine::Spawn::create(move, engine::JumpBy::create(leg.moveSeconds, {0, 0}, kFlightHopHeight, leg.hops));
    loop.push_back(move);
  }
  // A butterfly without waits or legs just stays in place.
  if (!loop.empty()) node->runAction(engine::RepeatForever::create(engine::Sequence::createWithVector(loop)));
  return node;
}
