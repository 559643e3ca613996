// The scene layer base every screen and job scene stands on: creation, the one-finger handlers
// and the point they keep, the back key's delayed switch, the one way to leave (and its single
// scene change), the scene-change call and the voice-over sequence.
#include "toolkit/SceneLayer.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "helpers/GameFixture.h"
#include "screens/SettingPanel.h"
#include "state/Globals.h"
#include "toolkit/SceneChange.h"
#include "toolkit/VoiceOver.h"

// Outside the unnamed namespace: the scene log names it "ProbeLayer".
// A job scene as small as it gets: input as every screen sets it up, a child with a grandchild,
// and counters of what reached it.
class ProbeLayer : public SceneLayerOf<ProbeLayer> {
 public:
  bool init() override {
    if (!SceneLayer::init()) return false;
    child = engine::Node::create();
    grandchild = engine::Node::create();
    child->addChild(grandchild);
    addChild(child);
    SetUpSceneInput(1.0f);
    SquashForTallPhone();
    return true;
  }
  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override {
    began.push_back(touchPoint());
    return SceneLayer::onTouchesBegan(touch, event);
  }
  void onTouchesMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) override { moved.push_back(touchPoint()); }
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override {
    ended.push_back(touchPoint());
    SceneLayer::onTouchesEnded(touch, event);
  }
  void onKeyReleased(engine::KeyCode key, engine::Event* /*event*/) override {
    if (key == engine::KeyCode::Back) ++backKeys;
  }
  void onAcceleration(engine::Acceleration* acc, engine::Event* /*event*/) override { tilts.push_back(acc->x); }
  using SceneLayer::ChangeSceneOnce;
  using SceneLayer::LeaveTo;
  using SceneLayer::ListenToTilt;
  using SceneLayer::ReportLevelScreen;
  using SceneLayer::StartLeaving;
  using SceneLayer::SwitchDeviceTilt;

  engine::Node* child = nullptr;
  engine::Node* grandchild = nullptr;
  std::vector<engine::Vec2> began, moved, ended;
  std::vector<double> tilts;
  int backKeys = 0;
};

namespace {

using engine::Vec2;

// Where the probe leads: counts the scenes made.
int g_nextScenesMade = 0;
engine::Scene* nextScene() {
  ++g_nextScenesMade;
  return sceneWith(StandInLayer::create("NextScene"));
}

class SceneLayerTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_nextScenesMade = 0;
    probe = open<ProbeLayer>(ProbeLayer::createScene());
    ASSERT_NE(probe, nullptr);
  }
  ProbeLayer* probe = nullptr;
};

TEST_F(SceneLayerTest, CreateSceneWrapsOneNewLayerOfTheClass) {
  engine::Scene* scene = engine::Director::instance().getRunningScene();
  ASSERT_EQ(scene->getChildrenCount(), 1u);
  EXPECT_EQ(scene->getChildren().front(), probe);
  EXPECT_EQ(h().runningLayerName(), "ProbeLayer");
  EXPECT_NE(ProbeLayer::create(), probe);
}

TEST_F(SceneLayerTest, TouchHandlersSeeTheLastPointInTheLayersSpace) {
  // The launch lays every device out as the tall phone: the layer is squashed about y = 512.
  EXPECT_FLOAT_EQ(probe->getScaleY(), 0.8f);
  h().touchDown({100, 112});
  h().step();
  h().touchMove({120, 912});
  h().step();
  h().touchUp({140, 512});
  h().step();
  ASSERT_EQ(probe->began.size(), 1u);
  EXPECT_NEAR(probe->began[0].x, 100, 1e-3);
  EXPECT_NEAR(probe->began[0].y, 12, 1e-3);
  ASSERT_EQ(probe->moved.size(), 1u);
  EXPECT_NEAR(probe->moved[0].y, 1012, 1e-3);
  EXPECT_NEAR(probe->touchPoint().x, 140, 1e-3);
  EXPECT_NEAR(probe->touchPoint().y, 512, 1e-3);
  EXPECT_TRUE(logged("ProbeLayer", "Vec2(POSX*140,POSY*512)"));
}

TEST_F(SceneLayerTest, TouchEnableAndDisableSwitchAllInputFromATimerToo) {
  probe->Touch_Disable();
  EXPECT_FALSE(inputOn());
  h().tap({100, 300});
  EXPECT_TRUE(probe->began.empty()) << "lost, not kept";
  probe->scheduleOnce(&ProbeLayer::Touch_Enable, 0.5f);
  h().advance(0.45);
  EXPECT_FALSE(inputOn());
  h().advance(0.1);
  EXPECT_TRUE(inputOn());
  h().tap({100, 300});
  EXPECT_EQ(probe->began.size(), 1u);
}

TEST_F(SceneLayerTest, ALevelScreenReportsItsViewAndHidesThePromotion) {
  probe->ReportLevelScreen("tundermoss : ProbeLayer");
  EXPECT_EQ(h().screens().back(), "tundermoss : ProbeLayer");
  EXPECT_EQ(javaCalls("mainScreenFalse").size(), 1u);
}

bool deviceTiltOn() { return engine::Director::instance().getEventDispatcher().isAccelerometerEnabled(); }

TEST_F(SceneLayerTest, ReadingsArriveOnlyWhileTheLayerHasTheDeviceTiltOn) {
  probe->ListenToTilt();
  h().tilt(-0.4, 0.1, 0);
  h().step(2);
  EXPECT_TRUE(probe->tilts.empty()) << "the device's accelerometer starts off";
  probe->SwitchDeviceTilt(true);
  h().step(2);
  EXPECT_EQ(probe->tilts, (std::vector<double>{-0.4, -0.4}));
  probe->SwitchDeviceTilt(false);
  h().step(2);
  EXPECT_EQ(probe->tilts.size(), 2u);
}

// However a layer leaves the running scene (replaced, removed as a child layer), it does not
// leave the device's accelerometer on behind it; one that never switched it on leaves it alone.
TEST_F(SceneLayerTest, LeavingWithTheTiltOnSwitchesItOff) {
  probe->SwitchDeviceTilt(true);
  ASSERT_TRUE(ReplaceScene(sceneWith(StandInLayer::create("NextScene"))));
  h().step();
  EXPECT_FALSE(deviceTiltOn());

  auto* hub = open<ProbeLayer>(ProbeLayer::createScene());
  auto* child = ProbeLayer::create();
  hub->addChild(child, 100);
  h().step();
  child->SwitchDeviceTilt(true);
  child->removeFromParent();
  EXPECT_FALSE(deviceTiltOn());

  hub->SwitchDeviceTilt(true);
  auto* other = ProbeLayer::create();
  hub->addChild(other);
  h().step();
  other->removeFromParent();
  EXPECT_TRUE(deviceTiltOn()) << "not this layer's to switch off";
}

// ---- input left off by a layer that leaves -----------------------------------------------------

// A child layer switches all input off and keeps the switch back on in an action of its own; it
// leaves the running scene before that comes, in each way a layer leaves. Input does not stay
// off behind it.
TEST_F(SceneLayerTest, ALayerLeavingWithItsInputLockPendingSwitchesInputOn) {
  struct Case {
    const char* name;
    // Locks input through `lock` (the child's switch-off, pending switch-on) and makes the child
    // leave within a second.
    std::function<void(ProbeLayer* hub, ProbeLayer* child, const std::function<void()>& lock)> leave;
  };
  const Case cases[] = {
      {"removed by its panel's back item, during the item's bounce",
       [this](ProbeLayer*, ProbeLayer* child, const std::function<void()>& lock) {
         Which_level = 3;  // the bedtime hub: the back item closes the child layer over it
         child->addChild(SettingPanel::createForSubView(), 50);
         h().step();
         ASSERT_TRUE(h().tapImage("SettingBack.png"));
         lock();
       }},
      {"removed at its own end",
       [](ProbeLayer*, ProbeLayer* child, const std::function<void()>& lock) {
         lock();
         child->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f),
                                                   engine::CallFunc::create([child] { child->removeFromParent(); })));
       }},
      {"its scene replaced at once",
       [](ProbeLayer*, ProbeLayer*, const std::function<void()>& lock) {
         lock();
         ASSERT_TRUE(ReplaceScene(sceneWith(StandInLayer::create("NextScene"))));
       }},
      {"its scene replaced through a fade",
       [](ProbeLayer*, ProbeLayer*, const std::function<void()>& lock) {
         lock();
         ASSERT_TRUE(ReplaceScene(sceneWith(StandInLayer::create("NextScene")), SceneFade::Fade, 0.5f));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* hub = open<ProbeLayer>(ProbeLayer::createScene());
    ASSERT_NE(hub, nullptr);
    engine::RefPtr<ProbeLayer> child(ProbeLayer::create());
    hub->addChild(child.get(), 100);
    h().step();
    ASSERT_TRUE(inputOn());
    c.leave(hub, child.get(), [&child] {
      child->Touch_Disable();
      child->runAction(engine::Sequence::create(engine::DelayTime::create(5.0f),
                                                engine::CallFunc::create([&child] { child->Touch_Enable(); })));
    });
    EXPECT_FALSE(inputOn());
    h().advance(1.0);
    EXPECT_FALSE(child->isRunning()) << "it has left";
    EXPECT_TRUE(inputOn());
  }
}

// Only a layer whose switch-off is still the last word switches input on as it leaves.
TEST_F(SceneLayerTest, ALayerWhoseLockWasOverriddenLeavesTheSwitchAsItIs) {
  struct Case {
    const char* name;
    std::function<void(ProbeLayer* hub)> after;  // what the hub does after the child's switch-off
    bool on;  // input once the child has gone
  };
  const Case cases[] = {
      {"the hub switched it off too", [](ProbeLayer* hub) { hub->Touch_Disable(); }, false},
      {"the hub switched it on and off again",
       [](ProbeLayer* hub) {
         hub->Touch_Enable();
         hub->Touch_Disable();
       },
       false},
      {"the hub switched it on", [](ProbeLayer* hub) { hub->Touch_Enable(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    probe->Touch_Enable();
    auto* child = ProbeLayer::create();
    probe->addChild(child, 100);
    h().step();
    child->Touch_Disable();
    c.after(probe);
    child->removeFromParent();
    EXPECT_EQ(inputOn(), c.on);
  }
  // A layer that never switched input off leaves it off too.
  auto* bystander = ProbeLayer::create();
  probe->addChild(bystander);
  h().step();
  probe->Touch_Disable();
  bystander->removeFromParent();
  EXPECT_FALSE(inputOn());
}

TEST_F(SceneLayerTest, TheBackKeyIsHeardOnlyAfterTheScenesDelay) {
  EXPECT_FALSE(probe->getKeyListener()->isEnabled());
  h().advance(0.9);
  h().backKey();
  EXPECT_EQ(probe->backKeys, 0);
  h().advance(0.2);
  EXPECT_TRUE(probe->getKeyListener()->isEnabled());
  h().backKey();
  EXPECT_EQ(probe->backKeys, 1);
}

TEST_F(SceneLayerTest, LeavingSilencesAndStopsTheLayerAndEverythingUnderIt) {
  int layerTicks = 0, childTicks = 0;
  probe->schedule([&](float) { ++layerTicks; }, 0, "tick");
  probe->child->schedule([&](float) { ++childTicks; }, 0, "tick");
  bool keyBackLater = false;
  probe->scheduleOnce([&](float) { keyBackLater = true; }, 0.5f, "later");
  for (engine::Node* n : {static_cast<engine::Node*>(probe), probe->child, probe->grandchild})
    n->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 90)));
  probe->grandchild->runAction(VoiceOver().say("Voice_1.mp3", 5).action());
  unsigned effect = engine::AudioPlayer::instance().playEffect("tap.mp3");
  h().step(2);
  ASSERT_EQ(effectsOf("Voice_1.mp3").size(), 1u);

  EXPECT_TRUE(probe->StartLeaving());
  EXPECT_TRUE(probe->isLeaving());
  EXPECT_FALSE(probe->getTouchListener()->isEnabled());
  EXPECT_FALSE(probe->getKeyListener()->isEnabled());
  EXPECT_FALSE(engine::AudioPlayer::instance().isEffectPlaying(effect));
  EXPECT_GE(effectsOf("Voice_1.mp3")[0].stopTime, 0) << "the voice line is cut";
  for (engine::Node* n : {static_cast<engine::Node*>(probe), probe->child, probe->grandchild})
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

  const int layerAt = layerTicks, childAt = childTicks;
  h().advance(1.5);
  EXPECT_EQ(layerTicks, layerAt) << "the layer's timers are cancelled";
  EXPECT_FALSE(keyBackLater);
  EXPECT_FALSE(probe->getKeyListener()->isEnabled()) << "its back-key one-shot too";
  EXPECT_GT(childTicks, childAt) << "a child's own timers (a pending burst) go on";
  h().tap({384, 512});
  h().backKey();
  EXPECT_TRUE(probe->began.empty());
  EXPECT_EQ(probe->backKeys, 0);
  EXPECT_FALSE(probe->StartLeaving()) << "once";
}

// The two ways a layer stops taking input: StartLeaving (it goes now) and StopTakingInput (it
// plays on a moment before it goes, as a scene under the settings panel's bounce does). Either
// way no menu under it fires, wherever the menu hangs and even when it is held under the finger,
// and its listeners and those of the layers on the base under it are off; only leaving stops
// its timers and actions.
TEST_F(SceneLayerTest, NoMenuUnderALayerThatStopsTakingInputFires) {
  struct Case {
    const char* how;
    bool leaves;
  };
  for (const Case c : {Case{"StartLeaving", true}, Case{"StopTakingInput", false}}) {
    SCOPED_TRACE(c.how);
    probe = open<ProbeLayer>(ProbeLayer::createScene());
    ASSERT_NE(probe, nullptr);
    ProbeLayer* popup = ProbeLayer::create();
    ASSERT_NE(popup, nullptr);
    probe->addChild(popup);
    std::vector<int> fired;
    // A menu item centred on `at` (the window's point), in a menu of its own under `parent`.
    auto addItem = [&](engine::Node* parent, int id, Vec2 at) {
      auto* item = engine::MenuItemImage::create("SettingLevel.png", "SettingLevel.png",
                                                 [&fired, id](engine::Ref*) { fired.push_back(id); });
      engine::Menu* menu = engine::Menu::create(item);
      parent->addChild(menu);
      menu->setPosition(parent->convertToNodeSpace(at));
      item->setPosition(0, 0);
    };
    addItem(probe, 1, {100, 300});  // on the layer
    addItem(probe->grandchild, 2, {300, 300});  // under plain nodes
    addItem(popup, 3, {500, 300});  // in a layer on the base under it
    addItem(probe, 4, {700, 300});  // held under the finger as the layer stops
    h().step();
    h().tap({100, 300});
    ASSERT_EQ(fired, std::vector<int>{1}) << "the menus take taps before";
    fired.clear();
    int ticks = 0;
    probe->schedule([&ticks](float) { ++ticks; }, 0, "tick");
    probe->child->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 90)));
    h().touchDown({700, 300});
    h().step();

    if (c.leaves) {
      ASSERT_TRUE(probe->StartLeaving());
    } else {
      probe->StopTakingInput();
      EXPECT_FALSE(probe->isLeaving());
    }
    EXPECT_FALSE(probe->isTakingInput());
    EXPECT_FALSE(popup->isTakingInput());
    const int ticksAtStop = ticks;
    h().touchUp({700, 300});
    h().step();
    for (Vec2 at : {Vec2(100, 300), Vec2(300, 300), Vec2(500, 300), Vec2(384, 700)}) h().tap(at);
    h().advance(1.5);  // past the back key's one-shot
    h().backKey();
    EXPECT_TRUE(fired.empty());
    for (ProbeLayer* layer : {probe, popup}) {
      EXPECT_FALSE(layer->getTouchListener()->isEnabled());
      EXPECT_FALSE(layer->getKeyListener()->isEnabled()) << "its back-key one-shot does not switch it on";
      EXPECT_EQ(layer->backKeys, 0);
    }
    EXPECT_TRUE(probe->began.empty());
    EXPECT_EQ(ticks > ticksAtStop, !c.leaves) << "a layer that plays on keeps its timers";
    EXPECT_EQ(probe->child->getNumberOfRunningActions() > 0, !c.leaves);
  }
}

// A layer that refuses touches (a restaurant level once its result is decided) claims no new one
// and hears no moves, but the touch it holds still ends for it: what the finger carries is let go.
TEST_F(SceneLayerTest, ARefusingLayerClaimsNoNewTouchButHearsTheEndOfTheOneItHolds) {
  h().touchDown({100, 300});
  h().step();
  ASSERT_EQ(probe->began.size(), 1u);
  probe->RefuseTouches();
  h().touchMove({200, 300});
  h().step();
  h().touchUp({300, 300});
  h().step();
  EXPECT_TRUE(probe->moved.empty());
  ASSERT_EQ(probe->ended.size(), 1u);
  EXPECT_NEAR(probe->ended[0].x, 300, 1e-3);
  h().tap({100, 300});
  h().drag({100, 300}, {400, 300}, 0.2);
  EXPECT_EQ(probe->began.size(), 1u);
  EXPECT_EQ(probe->ended.size(), 1u);
  EXPECT_TRUE(probe->isTakingInput()) << "its other input is its own";
  h().advance(1.0);
  h().backKey();
  EXPECT_EQ(probe->backKeys, 1);
}

TEST_F(SceneLayerTest, ALayerOnTheBaseUnderTheLeavingOneLeavesWithIt) {
  // A popup inside a HUD inside the scene: each with a timer that would start play later.
  ProbeLayer* hud = ProbeLayer::create();
  ProbeLayer* popup = ProbeLayer::create();
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(popup, nullptr);
  probe->child->addChild(hud);
  hud->addChild(popup);
  int hudTicks = 0, popupTicks = 0, plainTicks = 0;
  hud->schedule([&](float) { ++hudTicks; }, 0, "tick");
  popup->scheduleOnce([&](float) { ++popupTicks; }, 0.5f, "start");
  popup->child->schedule([&](float) { ++plainTicks; }, 0, "burst");
  popup->grandchild->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 90)));
  h().step(2);

  ASSERT_TRUE(probe->StartLeaving());
  for (ProbeLayer* layer : {hud, popup}) {
    EXPECT_TRUE(layer->isLeaving());
    EXPECT_FALSE(layer->getTouchListener()->isEnabled());
    EXPECT_FALSE(layer->getKeyListener()->isEnabled());
  }
  EXPECT_EQ(popup->grandchild->getNumberOfRunningActions(), 0u);
  const int hudAt = hudTicks, plainAt = plainTicks;
  h().advance(1.0);
  EXPECT_EQ(hudTicks, hudAt) << "the HUD's timers are cancelled";
  EXPECT_EQ(popupTicks, 0) << "the popup's pending start never comes";
  EXPECT_GT(plainTicks, plainAt) << "a plain node's own timer goes on, as under the scene";
  EXPECT_FALSE(popup->StartLeaving()) << "already on its way out";
}

TEST_F(SceneLayerTest, ExactlyOneSceneChangeHoweverManyAskForIt) {
  ASSERT_TRUE(probe->StartLeaving());
  // A bounce's end, a timer of a child and a second call in the same frame all ask.
  probe->grandchild->runAction(engine::Sequence::create(
      engine::DelayTime::create(0.2f),
      engine::CallFunc::create([this] { probe->LeaveTo(&nextScene, SceneFade::RoundFade, 1.0f); })));
  probe->child->scheduleOnce([this](float) { probe->LeaveTo(&nextScene, SceneFade::Fade, 0.5f); }, 0.2f, "also");
  h().advance(0.3);
  EXPECT_EQ(g_nextScenesMade, 1) << "the next scene is made once";
  EXPECT_TRUE(probe->hasChangedScene());
  EXPECT_EQ(transitionName(), "TransitionRoundFade");
  EXPECT_FALSE(probe->LeaveTo(&nextScene));
  h().advance(1.5);
  EXPECT_EQ(g_nextScenesMade, 1);
  const std::vector<std::string> entered = scenesEntered();
  EXPECT_EQ(entered.back(), "NextScene");
  EXPECT_EQ(std::count(entered.begin(), entered.end(), "NextScene"), 1);
}

TEST_F(SceneLayerTest, LeavingFromTheLayersOwnSequenceStopsItSafely) {
  probe->runAction(engine::Sequence::create(
      engine::DelayTime::create(0.1f), engine::CallFunc::create([this] { probe->LeaveTo(&nextScene); }),
      engine::CallFunc::create([] { ADD_FAILURE() << "the sequence goes on after leaving"; })));
  h().advance(0.3);
  EXPECT_EQ(g_nextScenesMade, 1);
  EXPECT_EQ(h().runningLayerName(), "NextScene");
}

TEST_F(SceneLayerTest, ASceneThatIsNotMadeChangesNothingAndALaterOneStillCan) {
  EXPECT_FALSE(probe->LeaveTo([] { return static_cast<engine::Scene*>(nullptr); }));
  EXPECT_TRUE(probe->isLeaving());
  EXPECT_FALSE(probe->hasChangedScene());
  h().step();
  EXPECT_EQ(h().runningLayerName(), "ProbeLayer");
  EXPECT_TRUE(probe->LeaveTo(&nextScene));
  h().step();
  EXPECT_EQ(h().runningLayerName(), "NextScene");
}

TEST_F(SceneLayerTest, AChangeThatKeepsTheLayerRunningCountsAsItsOneChange) {
  probe->child->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 90)));
  ASSERT_TRUE(probe->ChangeSceneOnce(&nextScene, SceneFade::RoundFade, 0.5f));
  EXPECT_FALSE(probe->isLeaving());
  EXPECT_TRUE(probe->getTouchListener()->isEnabled()) << "the caller switches off what it wants off";
  h().advance(0.2);
  EXPECT_EQ(probe->child->getNumberOfRunningActions(), 1u) << "its actions go on through the transition";
  EXPECT_FALSE(probe->ChangeSceneOnce(&nextScene));
  EXPECT_FALSE(probe->LeaveTo(&nextScene, SceneFade::Fade, 0.1f));
  h().advance(0.5);
  EXPECT_EQ(g_nextScenesMade, 1);
  EXPECT_EQ(h().runningLayerName(), "NextScene");
  EXPECT_EQ(transitionName(), "");
}

// ---- the scene change -------------------------------------------------------------------------

struct ChangeCase {
  SceneFade fade;
  float seconds;
  const char* transition;  // "" for a cut
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << (c.transition[0] ? c.transition : "cut"); }

class ReplaceSceneTest : public GameTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ReplaceSceneTest, GoesThroughTheAskedTransitionForTheAskedTime) {
  h().advance(1.5);  // the splash has gone to the main menu
  ASSERT_TRUE(ReplaceScene(sceneWith(StandInLayer::create("NextScene")), GetParam().fade, GetParam().seconds));
  h().step();
  EXPECT_EQ(transitionName(), GetParam().transition);
  if (transition()) {
    EXPECT_FLOAT_EQ(transition()->getDuration(), GetParam().seconds);
  }
  h().advance(GetParam().seconds + 0.1);
  EXPECT_EQ(h().runningLayerName(), "NextScene");
  EXPECT_EQ(transitionName(), "");
}
INSTANTIATE_TEST_SUITE_P(Fades, ReplaceSceneTest,
                         ::testing::Values(ChangeCase{SceneFade::Cut, 0, ""},
                                           ChangeCase{SceneFade::Fade, 0.1f, "TransitionFade"},
                                           ChangeCase{SceneFade::RoundFade, 1.0f, "TransitionRoundFade"}));

class ReplaceNothingTest : public GameTest {};

TEST_F(ReplaceNothingTest, ChangesNothing) {
  EXPECT_FALSE(ReplaceScene(nullptr, SceneFade::RoundFade, 1.0f));
  h().step();
  EXPECT_EQ(transition(), nullptr);
  EXPECT_EQ(h().runningLayerName(), "SplashScreen");
}

// ---- the voice-over ---------------------------------------------------------------------------

TEST_F(SceneLayerTest, VoiceOverPlaysItsLinesInTurnWithTheCallBacksBetween) {
  constexpr VoiceLine kLines[] = {{"Line_1.mp3", 1.0f}, {"Line_2.mp3", 2.0f}, {nullptr, 0}};
  std::vector<double> calls;
  const double start = h().now();
  probe->runAction(VoiceOver()
                       .wait(0.5f)
                       .say(kLines)
                       .then([&] { calls.push_back(h().now() - start); })
                       .say("Line_3.mp3", 1.0f)
                       .then([&] { calls.push_back(h().now() - start); })
                       .action());
  h().advance(5);
  struct Heard {
    const char* file;
    double from, to;
  };
  for (Heard e : {Heard{"Line_1.mp3", 0.5, 1.5}, Heard{"Line_2.mp3", 1.5, 3.5}, Heard{"Line_3.mp3", 3.5, 4.5}}) {
    SCOPED_TRACE(e.file);
    ASSERT_EQ(effectsOf(e.file).size(), 1u);
    EXPECT_NEAR(effectsOf(e.file)[0].startTime - start, e.from, 0.05);
    EXPECT_NEAR(effectsOf(e.file)[0].stopTime - start, e.to, 0.05);
  }
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NEAR(calls[0], 3.5, 0.05);
  EXPECT_NEAR(calls[1], 4.5, 0.05);
  EXPECT_EQ(VoiceOver().action(), nullptr);
}

TEST_F(SceneLayerTest, StoppingTheNodesActionsCutsTheVoiceOver) {
  bool called = false;
  probe->runAction(VoiceOver().say("Line_1.mp3", 1.0f).then([&] { called = true; }).say("Line_2.mp3", 1.0f).action());
  h().advance(0.5);
  probe->stopAllActions();
  h().advance(2);
  ASSERT_EQ(effectsOf("Line_1.mp3").size(), 1u);
  EXPECT_GE(effectsOf("Line_1.mp3")[0].stopTime, 0);
  EXPECT_TRUE(effectsOf("Line_2.mp3").empty());
  EXPECT_FALSE(called);
}

}  // namespace
