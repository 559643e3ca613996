// The round-fade transition run by the director between two scenes: the iris's scale over time,
// which scene shows when, what the screen looks like, input off until the end, and what is
// released afterwards.
#include "toolkit/TransitionRoundFade.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/graphics/Canvas.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Capture.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "helpers/GameFixture.h"

using engine::Color4B;
using engine::Director;
using engine::RefPtr;
using engine::Scene;
using engine::Vec2;

namespace {

// Frames of 10 ms, so that the halves of both durations end on a frame.
constexpr double kFrame = 0.01;
constexpr float kScaleEps = 1e-3f;
const Color4B kRed(200, 0, 0, 255);
const Color4B kGreen(0, 200, 0, 255);
const Color4B kBlack(0, 0, 0, 255);

// A full-window layer of one colour that counts the touches it gets.
class ColourLayer : public engine::LayerColor {
 public:
  static ColourLayer* create(const Color4B& colour) { return engine::createObject<ColourLayer>(colour); }
  bool init(const Color4B& colour) {
    if (!LayerColor::init(colour)) return false;
    setTouchEnabled(true);
    setTouchMode(TouchMode::OneByOne);
    return true;
  }
  bool onTouchBegan(engine::Touch*, engine::Event*) override {
    ++touches;
    return true;
  }
  int touches = 0;
};

Scene* colourScene(const Color4B& colour, ColourLayer** layer) {
  Scene* scene = Scene::create();
  *layer = ColourLayer::create(colour);
  scene->addChild(*layer);
  return scene;
}

// A red scene running, a green one ready to come in.
class RoundFadeScenes {
 public:
  explicit RoundFadeScenes(bool runOld = true) : h(packOptions()) {
    Director::instance().setAnimationInterval(kFrame);
    if (runOld) {
      oldScene = colourScene(kRed, &oldLayer);
      Director::instance().runWithScene(oldScene.get());
      h.step();
    }
    newScene = colourScene(kGreen, &newLayer);
  }
  ~RoundFadeScenes() { engine::AutoreleasePool::drain(); }

  // Times count from the frame in which the director entered the transition.
  void start(TransitionRoundFade* fade) {
    transition = fade;
    Director::instance().replaceScene(fade);
    h.step();
    t0 = h.now();
  }
  void at(double t) {
    while (h.now() - t0 < t - 1e-7) h.step();
  }
  engine::Node* iris() const { return transition->getChildByTag(TransitionRoundFade::kIrisTag); }
  static Color4B screenAt(int x, int y) { return engine::renderScreen()->pixel(x, y); }

  engine::testing::Harness h;
  RefPtr<Scene> oldScene, newScene;
  ColourLayer* oldLayer = nullptr;
  ColourLayer* newLayer = nullptr;
  RefPtr<TransitionRoundFade> transition;
  double t0 = 0;
};

bool inputOn() { return Director::instance().getEventDispatcher().isEnabled(); }

// ---- timing ------------------------------------------------------------------------------------

class RoundFadeTimingTest : public ::testing::TestWithParam<float> {};

TEST_P(RoundFadeTimingTest, IrisClosesOverTheOldSceneAndOpensOverTheNewOne) {
  const float d = GetParam();
  RoundFadeScenes s;
  s.start(TransitionRoundFade::create(d, s.newScene.get()));
  Scene* oldScene = s.oldScene.get();
  Scene* newScene = s.newScene.get();
  ASSERT_EQ(Director::instance().getRootScene(), s.transition.get());
  engine::Node* iris = s.iris();
  ASSERT_NE(iris, nullptr);
  EXPECT_EQ(iris->imageName(), "RoundFadeIris.png");
  EXPECT_EQ(iris->getPosition(), Vec2(384, 512));
  EXPECT_EQ(iris->getLocalZOrder(), 2);

  // Scale 17 -> 1 over the first half, 1 -> 17 over the second.
  auto irisScale = [d](double t) { return t < d / 2 ? 17 - 32 * t / d : 1 + 32 * (t - d / 2) / d; };
  struct Row {
    double t;
    bool newShown;
  };
  for (const Row& r : {Row{0, false}, Row{d / 4, false}, Row{d / 2 - kFrame, false}, Row{d / 2, true},
                       Row{3 * d / 4, true}, Row{d - kFrame, true}}) {
    s.at(r.t);
    const double t = s.h.now() - s.t0;
    SCOPED_TRACE("at " + std::to_string(t) + " s");
    EXPECT_NEAR(iris->getScaleX(), irisScale(t), kScaleEps);
    EXPECT_NEAR(iris->getScaleY(), irisScale(t), kScaleEps);
    EXPECT_EQ(newScene->isVisible(), r.newShown);
    EXPECT_EQ(oldScene->isVisible(), !r.newShown);
    EXPECT_TRUE(newScene->isRunning());
    EXPECT_TRUE(oldScene->isRunning()) << "the old scene runs until the end";
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(Director::instance().getRootScene(), s.transition.get());
    // What the game sees as running is the incoming scene from the start.
    EXPECT_EQ(Director::instance().getRunningScene(), newScene);
  }

  s.at(d);
  EXPECT_EQ(Director::instance().getRootScene(), newScene);
  EXPECT_TRUE(newScene->isVisible());
  EXPECT_TRUE(inputOn());
  EXPECT_FALSE(oldScene->isRunning());
  // Released: only the test holds the old scene and the transition now; the iris is gone.
  EXPECT_EQ(oldScene->referenceCount(), 1u);
  EXPECT_EQ(s.transition->referenceCount(), 1u);
  EXPECT_EQ(s.transition->getOutScene(), nullptr);
  EXPECT_EQ(s.iris(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(RoundFade, RoundFadeTimingTest, ::testing::Values(1.0f, 0.5f));

// ---- what the screen shows ---------------------------------------------------------------------

TEST(RoundFadeTest, ScreenShowsTheOldSceneThroughTheHoleThenTheNewOne) {
  RoundFadeScenes s;
  s.start(TransitionRoundFade::create(1.0f, s.newScene.get()));
  // Pixels: the centre, a corner, and a point 100 pixels beside the centre.
  struct Row {
    double t;
    Color4B centre, corner, beside;
  };
  for (const Row& r : {Row{0.25, kRed, kBlack, kRed}, Row{0.5, kBlack, kBlack, kBlack},
                       Row{0.75, kGreen, kBlack, kGreen}, Row{1.1, kGreen, kGreen, kGreen}}) {
    s.at(r.t);
    SCOPED_TRACE("at " + std::to_string(r.t) + " s");
    // At its own size the hole is a dot at the centre; the centre pixel is the one below it.
    if (r.t != 0.5) {
      EXPECT_EQ(RoundFadeScenes::screenAt(384, 512), r.centre);
    }
    EXPECT_EQ(RoundFadeScenes::screenAt(5, 5), r.corner);
    EXPECT_EQ(RoundFadeScenes::screenAt(484, 512), r.beside);
  }
}

TEST(RoundFadeTest, AColourChangesNothingOnScreen) {
  Color4B plain[3], coloured[3];
  for (bool withColour : {false, true}) {
    RoundFadeScenes s;
    TransitionRoundFade* fade = withColour
                                    ? TransitionRoundFade::create(1.0f, s.newScene.get(), engine::Color3B{10, 200, 30})
                                    : TransitionRoundFade::create(1.0f, s.newScene.get());
    EXPECT_EQ(fade->getColour(), withColour ? Color4B(10, 200, 30, 0) : Color4B(0, 0, 0, 0));
    s.start(fade);
    Color4B* out = withColour ? coloured : plain;
    for (int i = 0; i < 3; ++i) {
      s.at(0.2 + 0.3 * i);
      out[i] = RoundFadeScenes::screenAt(5 + 150 * i, 5 + 200 * i);
    }
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(plain[i], coloured[i]) << "sample " << i;
}

// ---- input -------------------------------------------------------------------------------------

TEST(RoundFadeTest, TouchesAreIgnoredUntilTheEnd) {
  RoundFadeScenes s;
  s.start(TransitionRoundFade::create(1.0f, s.newScene.get()));
  for (double t : {0.1, 0.45, 0.55, 0.9}) {
    s.at(t);
    s.h.tap({384, 512});
  }
  s.at(1.0);
  EXPECT_EQ(s.oldLayer->touches, 0);
  EXPECT_EQ(s.newLayer->touches, 0);
  s.h.tap({384, 512});
  EXPECT_EQ(s.newLayer->touches, 1);
  EXPECT_EQ(s.oldLayer->touches, 0);
}

// ---- set-up cases ------------------------------------------------------------------------------

TEST(RoundFadeTest, WithoutARunningSceneTheNewSceneStillComesIn) {
  RoundFadeScenes s(/*runOld=*/false);
  auto* fade = TransitionRoundFade::create(0.5f, s.newScene.get());
  ASSERT_NE(fade, nullptr);
  s.transition = fade;
  Director::instance().runWithScene(fade);
  s.h.step();
  EXPECT_FALSE(inputOn());
  EXPECT_FALSE(s.newScene->isVisible());
  s.h.advance(0.6);
  EXPECT_EQ(Director::instance().getRootScene(), s.newScene.get());
  EXPECT_TRUE(s.newScene->isVisible());
  EXPECT_TRUE(inputOn());
}

TEST(RoundFadeTest, NoIncomingSceneGivesNoTransitionAndAnError) {
  RoundFadeScenes s;
  EXPECT_EQ(TransitionRoundFade::create(1.0f, nullptr), nullptr);
  EXPECT_EQ(TransitionRoundFade::create(1.0f, nullptr, engine::Color3B{1, 2, 3}), nullptr);
  bool logged = false;
  for (const engine::LogLine& l : engine::LogRecorder::lines())
    logged |= l.priority == engine::LogPriority::Error && l.tag == "TransitionRoundFade";
  EXPECT_TRUE(logged);
  // The running scene stays.
  Director::instance().replaceScene(TransitionRoundFade::create(1.0f, nullptr));
  s.h.step(5);
  EXPECT_EQ(Director::instance().getRootScene(), s.oldScene.get());
  EXPECT_TRUE(inputOn());
}

}  // namespace
