#pragma once
// What the benches of whole scenes share: the harness on the generated asset pack, a scene class
// started on it and its layer found, and the measured loop of whole frames.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/graphics/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"

namespace bench {

// The harness's options: the generated asset pack on the search path.
inline engine::testing::HarnessOptions packOptions(bool keepRecords = true) {
  engine::testing::HarnessOptions options;
  options.assetsDir = TEST_ASSETS_DIR;
  options.keepRecords = keepRecords;
  return options;
}

// The first child of `scene` that is an L, or null.
template <class L>
L* layerOf(engine::Scene* scene) {
  for (engine::Node* child : scene->getChildren())
    if (auto* layer = dynamic_cast<L*>(child)) return layer;
  return nullptr;
}

// L's scene built, run and stepped one frame: its layer, or null with the benchmark skipped
// (`what` names the scene in the reason).
template <class L>
L* startScene(benchmark::State& state, engine::testing::Harness& harness, const std::string& what) {
  engine::Scene* scene = L::createScene();
  if (!scene) {
    state.SkipWithError((what + " could not be built (is the asset pack generated?)").c_str());
    return nullptr;
  }
  engine::Director::instance().runWithScene(scene);
  harness.step();
  L* layer = layerOf<L>(scene);
  if (!layer) state.SkipWithError((what + " has no layer of its class").c_str());
  return layer;
}

// The measured loop: an iteration is a whole frame, the logic stepped and the running scene drawn
// in software on the phone's 768 x 1024 canvas.
inline void drawFrames(benchmark::State& state, engine::testing::Harness& harness) {
  engine::Scene* scene = engine::Director::instance().getRunningScene();
  engine::Canvas canvas(768, 1024);
  for (auto _ : state) {
    harness.step();
    engine::renderScene(scene, canvas);
    benchmark::DoNotOptimize(canvas.data());
  }
}

}  // namespace bench
