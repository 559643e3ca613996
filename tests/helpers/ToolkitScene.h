#pragma once
// A running scene with one layer, for the toolkit tests: the engine's harness with the small
// fixture images and skeletons of tests/fixtures on the search path (GameFixture.h has the
// journal and effect queries).
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Ref.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "helpers/GameFixture.h"

inline engine::testing::HarnessOptions toolkitOptions(engine::Size frame = {768, 1024}) {
  engine::testing::HarnessOptions o;
  o.assetsDir = TEST_FIXTURES_DIR "/images";
  o.frameSize = frame;
  return o;
}

class ToolkitScene {
 public:
  explicit ToolkitScene(engine::Size frame = {768, 1024}, bool designResolution = false)
      : harness(toolkitOptions(frame)) {
    engine::FileUtils::instance().addSearchPath(TEST_FIXTURES_DIR "/skeletons");
    engine::TextureCache::instance().removeAllTextures();
    if (designResolution)
      engine::Director::instance().getView()->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::ExactFit);
    scene = engine::Scene::create();
    layer = engine::Layer::create();
    scene->addChild(layer);
    engine::Director::instance().runWithScene(scene);
    harness.step();
  }
  ~ToolkitScene() {
    engine::TextureCache::instance().removeAllTextures();
    engine::AutoreleasePool::drain();
  }

  engine::testing::Harness harness;
  engine::Scene* scene = nullptr;
  engine::Layer* layer = nullptr;
};
