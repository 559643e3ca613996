// Stepping and building a scene of 2,000 nodes, each running a repeating three-step sequence.
#include <benchmark/benchmark.h>

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

constexpr int kNodes = 2000;

Scene* buildScene() {
  auto* scene = Scene::create();
  auto* layer = Layer::create();
  scene->addChild(layer);
  for (int i = 0; i < kNodes; ++i) {
    auto* n = Node::create();
    n->setPosition(static_cast<float>(i % 768), static_cast<float>(i % 1024));
    // One pass lasts 0.5 + 0.3 + 0.2 = 1 s. The move is relative, so a node drifts 10 further
    // right with each pass, while the scale aims at a fixed 1.2 and so changes only in the first.
    n->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), ScaleTo::create(0.3f, 1.2f), DelayTime::create(0.2f))));
    layer->addChild(n);
  }
  return scene;
}

void BM_StepSceneOf2000ActingNodes(benchmark::State& state) {
  testing::Harness h;
  Director::instance().runWithScene(buildScene());
  // Stepped ahead of the loop, so that entering the scene and starting its 2,000 sequences stay
  // out of the timing.
  h.step(2);
  for (auto _ : state) Director::instance().mainLoop();
}
BENCHMARK(BM_StepSceneOf2000ActingNodes)->Unit(benchmark::kMillisecond);

void BM_BuildAndTearDownSceneOf2000Nodes(benchmark::State& state) {
  testing::Harness h;
  for (auto _ : state) {
    Director::instance().runWithScene(buildScene());
    Director::instance().mainLoop();  // enter and start the actions
    // Inside the timed loop, so the teardown is measured too and the next iteration builds on a
    // reset director.
    Director::instance().reset();
  }
}
BENCHMARK(BM_BuildAndTearDownSceneOf2000Nodes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
