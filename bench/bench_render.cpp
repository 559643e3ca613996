// Software drawing, picture decoding and headless stepping.
//
// A typical frame: a full-window 768x1024 background and 40 translucent sprites, a few of them
// rotated or scaled. The drawings made anew every frame: a burst of particles, the round fade's
// iris. Decoding: 200 PNG files loaded through the cache from a cold start.
// Headless: a frame of logic with the same scene and no renderer, which must cost no drawing.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/graphics/Canvas.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

cairo_surface_t* paintedSurface(int w, int h, bool opaque, double hue) {
  cairo_surface_t* s = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, h);
  cairo_pattern_add_color_stop_rgb(g, 0, hue, 0.3, 1 - hue);
  cairo_pattern_add_color_stop_rgb(g, 1, 1 - hue, 0.8, hue);
  cairo_set_source(cr, g);
  if (opaque) {
    cairo_paint(cr);
  } else {
    cairo_arc(cr, w / 2.0, h / 2.0, std::min(w, h) / 2.0, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  cairo_pattern_destroy(g);
  cairo_destroy(cr);
  return s;
}

Texture* makeTexture(int w, int h, bool opaque, double hue) {
  cairo_surface_t* s = paintedSurface(w, h, opaque, hue);
  Texture* t = Texture::createWithSurface(s);
  cairo_surface_destroy(s);
  return t;
}

// The scene of a typical screen: background plus `sprites` pictures of 64..160 pixels,
// every eighth rotated and every eighth scaled.
Scene* typicalScene(int sprites) {
  Scene* scene = Scene::create();
  Sprite* background = Sprite::createWithTexture(makeTexture(768, 1024, true, 0.2));
  background->setPosition(384, 512);
  scene->addChild(background, -1);
  for (int i = 0; i < sprites; ++i) {
    int size = 64 + (i * 37) % 97;
    Sprite* s = Sprite::createWithTexture(makeTexture(size, size, false, (i % 10) / 10.0));
    s->setPosition(float(60 + (i * 131) % 650), float(80 + (i * 211) % 860));
    if (i % 8 == 3) s->setRotation(float(15 + i * 7));
    if (i % 8 == 5) s->setScale(1.5f);
    scene->addChild(s, i % 3);
  }
  return scene;
}

void BM_TypicalFrame(benchmark::State& state) {
  engine::testing::Harness harness;
  Scene* scene = typicalScene(int(state.range(0)));
  scene->retain();
  Canvas canvas(768, 1024);
  for (auto _ : state) {
    canvas.clear(Color4B(0, 0, 0, 255));
    renderScene(scene, canvas);
    benchmark::DoNotOptimize(canvas.data());
  }
  scene->release();
}
BENCHMARK(BM_TypicalFrame)->Arg(0)->Arg(40)->Unit(benchmark::kMillisecond);

// The same frame with every sprite turned (the slow, resampling path).
void BM_AllRotatedFrame(benchmark::State& state) {
  engine::testing::Harness harness;
  Scene* scene = typicalScene(40);
  scene->retain();
  for (Node* n : scene->getChildren())
    if (n->getLocalZOrder() >= 0) n->setRotation(33);
  Canvas canvas(768, 1024);
  for (auto _ : state) {
    renderScene(scene, canvas);
    benchmark::DoNotOptimize(canvas.data());
  }
  scene->release();
}
BENCHMARK(BM_AllRotatedFrame)->Unit(benchmark::kMillisecond);

// A burst of 150 small glowing particles (a 32 x 32 star, 14 to 30 pixels across) whose turn,
// colour and opacity change every frame, over a squashed scene layer: "over" (/0) or added (/1).
// Each is drawn anew every frame, tinted as it samples.
void BM_ParticleBurstFrame(benchmark::State& state) {
  engine::testing::Harness harness;
  Scene* scene = Scene::create();
  scene->retain();
  Node* layer = Node::create();
  layer->setScaleY(0.8f);
  scene->addChild(layer);
  Texture* star = makeTexture(32, 32, false, 0.9);
  std::vector<Sprite*> particles;
  for (int i = 0; i < 150; ++i) {
    Sprite* p = Sprite::createWithTexture(star);
    p->setPosition(float(60 + (i * 131) % 650), float(80 + (i * 211) % 860));
    p->setScale(0.45f + float(i % 11) * 0.05f);
    if (state.range(0) == 1) p->setBlendFunc(BlendFunc::ADDITIVE);
    layer->addChild(p);
    particles.push_back(p);
  }
  Canvas canvas(768, 1024);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (std::size_t i = 0; i < particles.size(); ++i) {
      const int k = frame + int(i) * 7;
      particles[i]->setRotation(float(k * 3 % 360) + 0.5f);
      particles[i]->setColor(Color3B(uint8_t(200 + k % 55), uint8_t(120 + k % 100), uint8_t(k * 3 % 256)));
      particles[i]->setOpacity(uint8_t(90 + k % 160));
    }
    canvas.clear(Color4B(30, 60, 90, 255));
    renderScene(scene, canvas);
    benchmark::DoNotOptimize(canvas.data());
  }
  scene->release();
}
BENCHMARK(BM_ParticleBurstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The round fade's iris: a 768 x 1024 picture, opaque black but for a transparent hole, grown from
// 17 times its size to its own and back over 30 frames, drawn anew every frame over the scenes.
void BM_RoundFadeIrisFrame(benchmark::State& state) {
  engine::testing::Harness harness;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 768, 1024);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_arc(cr, 384, 512, 48, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_destroy(cr);
  Texture* picture = Texture::createWithSurface(s);
  cairo_surface_destroy(s);
  Scene* scene = typicalScene(0);
  scene->retain();
  Sprite* iris = Sprite::createWithTexture(picture);
  iris->setPosition(384, 512);
  scene->addChild(iris, 2);
  Canvas canvas(768, 1024);
  int frame = 0;
  for (auto _ : state) {
    const int k = frame++ % 30;
    iris->setScale(1.0f + 16.0f * std::fabs(float(k - 15)) / 15.0f);
    renderScene(scene, canvas);
    benchmark::DoNotOptimize(canvas.data());
  }
  scene->release();
}
BENCHMARK(BM_RoundFadeIrisFrame)->Unit(benchmark::kMillisecond);

// 200 files from a cold cache: read, decode, premultiply, store.
void BM_DecodeAndCache200Png(benchmark::State& state) {
  engine::testing::Harness harness;
  namespace fs = std::filesystem;
  fs::path dir = fs::path(harness.writableDir()) / "pngs";
  fs::create_directories(dir);
  std::vector<std::string> files;
  for (int i = 0; i < 200; ++i) {
    int size = 96 + (i * 53) % 160;
    cairo_surface_t* s = paintedSurface(size, size, i % 4 == 0, (i % 10) / 10.0);
    files.push_back((dir / ("picture_" + std::to_string(i) + ".png")).string());
    cairo_surface_write_to_png(s, files.back().c_str());
    cairo_surface_destroy(s);
  }
  auto& cache = TextureCache::instance();
  for (auto _ : state) {
    cache.removeAllTextures();
    cache.cancelPreloads();  // the pixels a purge keeps for a later load: every picture is decoded
    AutoreleasePool::drain();
    for (const auto& f : files) benchmark::DoNotOptimize(cache.addImage(f));
  }
  cache.removeAllTextures();
  AutoreleasePool::drain();
}
BENCHMARK(BM_DecodeAndCache200Png)->Unit(benchmark::kMillisecond);

// One frame of logic with no renderer attached: actions on every sprite, nothing drawn.
void BM_HeadlessStep(benchmark::State& state) {
  engine::testing::Harness harness;
  Scene* scene = typicalScene(40);
  for (Node* n : scene->getChildren()) n->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
  Director::instance().runWithScene(scene);
  harness.step();
  Node* first = scene->getChildren().front();
  float before = first->getRotation();
  for (auto _ : state) harness.step();
  // Degrees turned per frame: shows the actions really ran (1.5 at 60 frames a second).
  state.counters["turn_per_frame"] = (first->getRotation() - before) / float(state.iterations());
}
BENCHMARK(BM_HeadlessStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
