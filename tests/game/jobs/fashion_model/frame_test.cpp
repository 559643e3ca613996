// The frame of the fashion-model scenes, played on a probe scene that takes each class's line of
// the frame table in turn: what a scene does first (its two analytics views, `WhichLevel`, its
// panel), the parked guide, the tall-phone squash, the delays of its entry voice and back key,
// how its input starts, the popup gate, and the one scene change a scene makes however its panel
// and its own steps ask.
#include "jobs/fashion_model/FashionScene.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/core/Clock.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/testing/Harness.h"
#include "game/jobs/fashion_model/FashionFixture.h"
#include "toolkit/Helpers.h"
#include "toolkit/SceneRegistry.h"

using engine::Vec2;
namespace et = engine::testing;

// A fashion scene as small as it gets, answering to the class name it is given.
class FrameProbe : public FashionScene {
 public:
  static constexpr GuideSentence kSentence = {"دعينا نوقظها ... انه يومها المميز", "arial", 32, {190, 170}, {300, 250}};

  static FrameProbe* create(const std::string& name) { return engine::createObject<FrameProbe>(name); }
  bool init(const std::string& name) {
    name_ = name;
    if (!InitFrame([this] {
          ++beforePanelCalls;
          panelBeforeIt = panel;
        }))
      return false;
    AddBackground("Splash.jpg");
    AddDimmer(220, 100);
    AddGuide(kSentence);
    FinishFrame();
    return true;
  }
  std::string className() const override { return name_; }
  void Start_Vocal(float /*dt*/) override { vocalAt.push_back(engine::gameTimeSeconds()); }
  bool onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) override {
    if (PopupGateClosed()) return false;
    ++touches;
    return true;
  }
  // The scene's own way on (the wake-up's cut-scene leading to the teeth).
  bool LeadOn() {
    return LeaveSceneTo([] { return createSceneNamed("P2_TeethBrush"); }, SceneFade::Fade, 1.0f);
  }

  int beforePanelCalls = 0;
  SettingPanelNew* panelBeforeIt = nullptr;
  std::vector<double> vocalAt;
  int touches = 0;

 private:
  std::string name_;
};

// Beside the type, where the test names look for it.
void PrintTo(const FashionSceneLine& line, std::ostream* os) { *os << line.scene; }

namespace {

class FrameTest : public FashionTest {
 protected:
  FrameProbe* openProbe(const std::string& name) {
    FrameProbe* made = FrameProbe::create(name);
    if (!made) return nullptr;
    openedAt = h().now();
    engine::Director::instance().replaceScene(sceneWith(made));
    h().step();
    return made;
  }
  double openedAt = 0;
};

// ---- every line of the table --------------------------------------------------------------------

class FrameLineTest : public FrameTest, public ::testing::WithParamInterface<FashionSceneLine> {};

TEST_P(FrameLineTest, BuildsTheFrameItsLineSays) {
  const FashionSceneLine& line = GetParam();
  engine::Director::instance().getEventDispatcher().setEnabled(false);  // as a scene before may leave it
  FrameProbe* probe = openProbe(line.scene);
  ASSERT_NE(probe, nullptr);
  ASSERT_NE(probe->frameLine(), nullptr);
  EXPECT_STREQ(probe->frameLine()->scene, line.scene);

  // Two views: its own, then the panel's (the swimming-pool shoot the other way round).
  const std::vector<std::string> views = line.panelFirst
                                             ? std::vector<std::string>{"brevastol: SettingPanel", line.analyticsTitle}
                                             : std::vector<std::string>{line.analyticsTitle, "brevastol: SettingPanel"};
  EXPECT_EQ(h().screens(), views);
  EXPECT_EQ(javaCalls("mainScreenFalse").size(), 1u) << "the promotion popup hidden";

  // `WhichLevel` is set before the panel is built, after what comes before the panel.
  EXPECT_EQ(WhichLevel, line.whichLevel);
  ASSERT_NE(probe->panel, nullptr);
  EXPECT_EQ(probe->panel->previousButton == nullptr, line.whichLevel == 1);
  EXPECT_EQ(probe->beforePanelCalls, 1);
  EXPECT_EQ(probe->panelBeforeIt, nullptr);
  EXPECT_EQ(probe->panel->getParent(), probe);
  EXPECT_EQ(probe->panel->getLocalZOrder(), line.panelZ);
  EXPECT_EQ(probe->panel->getTag(), line.panelTag);

  // The tall phone: the layer squashed, the background stretched back over the window.
  EXPECT_EQ(probe->getScaleY(), 0.8f);
  ASSERT_NE(probe->backgroundSprite, nullptr);
  EXPECT_EQ(probe->backgroundSprite->getPosition(), Vec2(384, 512));
  EXPECT_EQ(probe->backgroundSprite->getScaleX(), 1.0f);
  EXPECT_EQ(probe->backgroundSprite->getScaleY(), line.backgroundStretchY);

  // The guide, parked off the stage with its bubble and sentence unseen.
  if (line.guide == GuidePlace::None) {
    EXPECT_EQ(probe->guide, nullptr);
    EXPECT_EQ(probe->guideBubble, nullptr);
  } else {
    ASSERT_NE(probe->guide, nullptr);
    const float lower = line.guide == GuidePlace::ParkedLower ? 44 : 0;
    EXPECT_EQ(probe->guide->getPosition(), Vec2(1700, -640 - lower));
    EXPECT_EQ(probe->guide->getScale(), 0.8f);
    EXPECT_EQ(probe->guide->getLocalZOrder(), 100);
    EXPECT_FALSE(et::isShown(probe->guide));
    ASSERT_NE(probe->guideBubble, nullptr);
    EXPECT_EQ(probe->guideBubble->getParent(), probe->guide);
    EXPECT_EQ(probe->guideBubble->imageName(), "P2_popup.png");
    EXPECT_EQ(probe->guideBubble->getPosition(), Vec2(-200, 1400));
    EXPECT_EQ(probe->guideBubble->getScale(), 1.1f);
    EXPECT_EQ(probe->guideBubble->getOpacity(), 0);
    ASSERT_NE(probe->guideText, nullptr);
    EXPECT_EQ(probe->guideText->getParent(), probe->guideBubble);
    EXPECT_EQ(probe->guideText->getLocalZOrder(), 5);
    EXPECT_EQ(probe->guideText->getString(), FrameProbe::kSentence.text);
    EXPECT_EQ(probe->guideText->getPosition(), Vec2(190, 170));
    EXPECT_EQ(probe->guideText->getOpacity(), 0);
    EXPECT_EQ(probe->guideText->getTextColor().r, 0);
  }

  // Touches in the layer's space, not swallowed; the back key, the entry voice and (as the line
  // says) the engine's input come on after their delays.
  ASSERT_NE(probe->getTouchListener(), nullptr);
  EXPECT_FALSE(probe->getTouchListener()->isSwallowTouches());
  double keyOnAt = -1, inputOnAt = inputOn() ? 0 : -1;
  while (h().now() < openedAt + 3.2) {
    h().step();
    if (keyOnAt < 0 && probe->getKeyListener()->isEnabled()) keyOnAt = h().now() - openedAt;
    if (inputOnAt < 0 && inputOn()) inputOnAt = h().now() - openedAt;
  }
  EXPECT_NEAR(keyOnAt, line.keyBackDelay, 0.02);
  ASSERT_EQ(probe->vocalAt.size(), 1u);
  EXPECT_NEAR(probe->vocalAt.front() - openedAt, line.startVocalDelay, 0.02);
  switch (line.input) {
    case FrameInput::On:
      EXPECT_EQ(inputOnAt, 0);
      break;
    case FrameInput::Unchanged:
      EXPECT_EQ(inputOnAt, -1);
      break;
    case FrameInput::Locked:
      EXPECT_NEAR(inputOnAt, line.inputLockSeconds, 0.02);
      break;
  }
  engine::Director::instance().getEventDispatcher().setEnabled(true);
  h().backKey();
  h().step();
  EXPECT_EQ(h().runningLayerName(), line.scene) << "the back key does nothing";

  // The gate: with the panel's popup open the scene takes no touch, if its line says so.
  h().tap({400, 300});
  EXPECT_EQ(probe->touches, 1);
  EXPECT_FALSE(probe->PopupGateClosed());
  openPopup(h(), probe->panel);
  EXPECT_EQ(probe->PopupGateClosed(), line.popupGate);
  h().tap({400, 300});
  EXPECT_EQ(probe->touches, line.popupGate ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Table, FrameLineTest,
                         ::testing::ValuesIn(FashionSceneLines().begin(), FashionSceneLines().end()),
                         [](const auto& param_info) { return std::string(param_info.param.scene); });

TEST_F(FrameTest, TheTableHasOneLineForEachSceneOfItsLevel) {
  // Levels 17 and 25 have two scenes; each level's first scene is the router's.
  std::vector<std::string> names;
  for (const FashionSceneLine& line : FashionSceneLines()) {
    names.push_back(line.scene);
    EXPECT_EQ(line.whichLevel, line.level - 16) << line.scene;
    EXPECT_EQ(FindFashionSceneLine(line.scene), &line);
  }
  EXPECT_EQ(names.size(), 13u);
  EXPECT_EQ(FindFashionSceneLine("BathView"), nullptr);
}

TEST_F(FrameTest, AClassWithoutALineIsNotMade) {
  EXPECT_EQ(FrameProbe::create("NotAFashionScene"), nullptr);
  EXPECT_TRUE(logged("FashionScene", "no frame line for the scene NotAFashionScene"));
}

TEST_F(FrameTest, GatesFollowTheGuideAndTheDimmer) {
  FrameProbe* probe = openProbe("Phase13_bedroomCleaning");
  ASSERT_NE(probe, nullptr);
  EXPECT_FALSE(probe->GuideIsBusy());
  EXPECT_FALSE(probe->DimmerIsShown());
  EXPECT_EQ(probe->dimmer->imageName(), "PopUp_Bg.png");
  EXPECT_EQ(probe->dimmer->getScale(), 1.5f);
  EXPECT_EQ(probe->dimmer->getOpacity(), 220);
  probe->guide->runAction(engine::MoveTo::create(0.5f, Vec2(550, -584)));
  EXPECT_TRUE(probe->GuideIsBusy());
  probe->dimmer->setVisible(true);
  EXPECT_TRUE(probe->DimmerIsShown());
  h().advance(0.6);
  EXPECT_FALSE(probe->GuideIsBusy());
}

TEST_F(FrameTest, TheGuideStandsOnHerFeetAndWalkedInShowsHerUpperBodyAndBubble) {
  FrameProbe* probe = openProbe("Phase13_bedroomCleaning");
  engine::SkeletonNode* guide = probe->guide;
  ASSERT_NE(guide, nullptr);
  for (const char* animation : {"Idle", "Idle_EB", "Lipsing"}) {
    EXPECT_GE(GetAnimationDuration(guide, animation), 1.0f) << animation;
    EXPECT_LE(GetAnimationDuration(guide, animation), 2.0f) << animation;
  }
  const engine::Rect screen(0, 0, 768, 1024);
  EXPECT_NEAR(guide->getBoundingBox().getMinY(), guide->getPositionY(), 1.0f) << "her feet on her origin";
  EXPECT_FALSE(et::worldBoundingBox(guide).intersectsRect(screen)) << "parked out of sight";

  // Where the bedroom walks her in, as far as the layer's squash lets her be seen.
  guide->setPosition(550, -584);
  guide->setAnimation(1, "Lipsing", true);
  h().advance(0.5);
  const engine::Rect seen = et::worldBoundingBox(guide);
  EXPECT_TRUE(seen.intersectsRect(screen));
  EXPECT_GT(seen.getMaxY(), 512) << "her head in the upper half";
  EXPECT_LT(seen.getMinY(), 0) << "her legs below the stage";
  EXPECT_TRUE(screen.containsPoint(probe->guide->convertToWorldSpace(probe->guideBubble->getPosition())));
}

// ---- one scene change ---------------------------------------------------------------------------

TEST_F(FrameTest, TheScenesOwnLeadOnDuringNextsBounceIsTheOneChange) {
  standInFor("P2_TeethBrush");
  Introductionlevel = 17;
  FrameProbe* probe = openProbe("Wakeup");
  tapNode(h(), probe->panel->nextButton);
  h().advance(0.1);
  EXPECT_TRUE(probe->LeadOn());
  h().advance(1.5);
  EXPECT_EQ(h().runningLayerName(), "P2_TeethBrush");
  EXPECT_EQ(Introductionlevel, 17) << "next never went on";
  EXPECT_TRUE(musicPlayed().empty());
  EXPECT_EQ(StandInLayer::created().size(), 1u);
}

TEST_F(FrameTest, NextLeavesTheScenesActionsRunningButTheyChangeNoSceneAgain) {
  standInFor("P2_TeethBrush");
  FrameProbe* probe = openProbe("Wakeup");
  bool ledOn = true;
  probe->runAction(engine::Sequence::create(engine::DelayTime::create(0.35f),
                                            engine::CallFunc::create([&] { ledOn = probe->LeadOn(); })));
  tapNode(h(), probe->panel->nextButton);
  h().advance(0.25);
  EXPECT_EQ(h().runningLayerName(), "IntroductionScreen");
  h().advance(1.0);
  EXPECT_FALSE(ledOn) << "the scene's own step ran through the round-fade and found the scene changed";
  EXPECT_EQ(h().runningLayerName(), "IntroductionScreen");
  EXPECT_EQ(StandInLayer::created().size(), 1u);
  EXPECT_EQ(Introductionlevel, 18);
}

TEST_F(FrameTest, HomeStopsTheWholeSceneForLeaving) {
  FrameProbe* probe = openProbe("Phase13_bedroomCleaning");
  auto* piece = createSprite(probe, "Splash.jpg", Vec2(100, 100));
  piece->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 90)));
  tapNode(h(), probe->panel->homeButton);
  EXPECT_TRUE(probe->isLeaving());
  EXPECT_FALSE(probe->getTouchListener()->isEnabled());
  EXPECT_EQ(piece->getNumberOfRunningActions(), 0u);
  h().advance(0.35);
  EXPECT_EQ(h().runningLayerName(), "LevelScreen");
}

}  // namespace
