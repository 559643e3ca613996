// The restaurant frame and its progress HUD, driven on the restaurant test scene: the frame's
// init per level, the countdown in game time and its stars, fill mode, the first result winning,
// and the three buttons with their guards.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "RestaurantTestScene.h"
#include "engine/actions/Actions.h"
#include "engine/core/Journal.h"
#include "engine/platform/KeyValueStore.h"
#include "jobs/restaurant/LevelCompleteFail.h"
#include "screens/LevelRoutes.h"
#include "state/Globals.h"
#include "toolkit/ParticleSetup.h"

namespace {

constexpr const char* kWindowClose = "pop up Window close.mp3";

int resultPopups(const HUDProgressLayer* hud) {
  int n = 0;
  for (const engine::Node* child : hud->getChildren())
    if (dynamic_cast<const LevelCompleteFail*>(child)) ++n;
  return n;
}

// ---- the frame ------------------------------------------------------------------------------------

class RestaurantFrameTest : public RestaurantTest {};

TEST_F(RestaurantFrameTest, InitAnnouncesTheLevelAndLaysTheFrameOutAsTheLevelNeeds) {
  struct Case {
    int level, waitressview, phase, particleZ;
    float layerScaleY, backgroundScaleY, hudY;
    bool reportsScreen;
  };
  const Case cases[] = {
      {6, 1, 1, 102, 0.85f, 1.23f, -20, true}, {7, 2, 2, 100, 0.8f, 1.26f, 0, false},
      {8, 3, 8, 100, 0.8f, 1.26f, 0, false},   {9, 4, 5, 101, 0.8f, 1.26f, 0, false},
      {10, 5, 3, 100, 0.8f, 1.26f, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    engine::Journal::clear();
    engine::Director::instance().getEventDispatcher().setEnabled(false);
    ASSERT_NE(openLevel(c.level), nullptr);
    EXPECT_EQ(waitressview, c.waitressview);
    EXPECT_EQ(WhichPhase, c.phase);
    ASSERT_NE(scene->particles(), nullptr);
    EXPECT_EQ(scene->particles()->getParent(), scene);
    EXPECT_EQ(scene->particles()->getLocalZOrder(), c.particleZ);
    EXPECT_EQ(hud->getParent(), scene);
    EXPECT_EQ(hud->getLocalZOrder(), 100);
    EXPECT_FLOAT_EQ(scene->getScaleY(), c.layerScaleY);
    EXPECT_FLOAT_EQ(scene->background->getScaleY(), c.backgroundScaleY);
    EXPECT_FLOAT_EQ(hud->getPositionY(), c.hudY);
    EXPECT_EQ(h().screens().size(), c.reportsScreen ? 1u : 0u);
    if (c.reportsScreen) {
      EXPECT_EQ(h().screens().front(), "Pobbleweir : Phase1_GetReady");
    }
    EXPECT_EQ(scene->toolEntries, 1);
    EXPECT_TRUE(inputOn());
    EXPECT_FALSE(scene->getKeyListener()->isEnabled());
    h().advance(1.05);
    EXPECT_TRUE(scene->getKeyListener()->isEnabled());
    EXPECT_EQ(scene->levelInfo()->level, c.level);
  }
}

TEST_F(RestaurantFrameTest, ALevelOutsideTheRestaurantMakesNoScene) {
  for (int level : {0, 5, 11}) {
    RestaurantTestScene::nextLevel() = level;
    EXPECT_EQ(RestaurantTestScene::createScene(), nullptr) << level;
  }
}

TEST_F(RestaurantFrameTest, TheBarLiesClearOfTheButtonsAndTheFirstAndLastLevelsLackOne) {
  for (int level = 6; level <= 10; ++level) {
    SCOPED_TRACE(level);
    ASSERT_NE(openLevel(level), nullptr);
    const engine::Rect bar = hud->GetBarBack()->getBoundingBox();
    EXPECT_GT(bar.size.width, 0);
    EXPECT_FALSE(bar.intersectsRect(hud->GetPreviousButton()->getBoundingBox()));
    EXPECT_FALSE(bar.intersectsRect(hud->GetNextButton()->getBoundingBox()));
    EXPECT_FALSE(bar.intersectsRect(hud->GetLevelButton()->getBoundingBox()));
    EXPECT_EQ(hud->GetPreviousButton()->isVisible(), level != 6);
    EXPECT_EQ(hud->GetNextButton()->isVisible(), level != 10);
    EXPECT_TRUE(hud->GetLevelButton()->isVisible());
    // Hidden together while a tool is held, and back as they were: the missing one stays away.
    hud->ShowButtons(false);
    for (const engine::Sprite* button : {hud->GetLevelButton(), hud->GetNextButton(), hud->GetPreviousButton()})
      EXPECT_FALSE(button->isVisible());
    hud->ShowButtons(true);
    EXPECT_EQ(hud->GetPreviousButton()->isVisible(), level != 6);
    EXPECT_EQ(hud->GetNextButton()->isVisible(), level != 10);
    EXPECT_TRUE(hud->GetLevelButton()->isVisible());
  }
}

// ---- the countdown --------------------------------------------------------------------------------

class HudCountdownTest : public RestaurantTest {
 protected:
  void TearDown() override {
    engine::Director::instance().setAnimationInterval(1.0 / 60);
    RestaurantTest::TearDown();
  }
};

TEST_F(HudCountdownTest, StarsStepDownAndTheLevelFailsAtTheTicksOfItsRate) {
  struct Case {
    int level;
    int toTwo, toOne, failure;  // the tick of each step
    double frameSeconds;
  };
  const Case cases[] = {
      {6, 850, 1675, 2400, 1.0 / 60},
      {7, 425, 838, 1200, 1.0 / 60},
      {9, 680, 1340, 1920, 1.0 / 60},
      {7, 425, 838, 1200, 1.0 / 23},  // the same ticks at another frame rate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " at " << 1 / c.frameSeconds << " fps");
    engine::Director::instance().setAnimationInterval(c.frameSeconds);
    engine::AudioPlayer::instance().resetForTesting();
    ASSERT_NE(openLevel(c.level), nullptr);
    ASSERT_EQ(hud->GetStars(), 3);
    int toTwo = -1, toOne = -1, failure = -1, closesAtTwo = -1;
    double failedAt = 0;
    while (!hud->hasResult() && harness->now() - builtAt < 300) {
      const int before = hud->GetStars();
      h().step();
      if (before == 3 && hud->GetStars() == 2) {
        toTwo = ticksSinceBuilt();
        closesAtTwo = timesPlayed(kWindowClose);
      }
      if (before == 2 && hud->GetStars() == 1) {
        toOne = ticksSinceBuilt();
        EXPECT_EQ(timesPlayed(kWindowClose), 1) << "the step to 1 star is silent";
      }
      if (hud->hasResult()) {
        failure = ticksSinceBuilt();
        failedAt = harness->now();
      }
    }
    EXPECT_NEAR(toTwo, c.toTwo, 1);
    EXPECT_NEAR(toOne, c.toOne, 1);
    EXPECT_NEAR(failure, c.failure, 1);
    EXPECT_EQ(closesAtTwo, 1);
    EXPECT_EQ(timesPlayed(kWindowClose), 1);
    EXPECT_EQ(hud->GetStars(), 0);
    EXPECT_FALSE(isLevlCompleted);
    EXPECT_EQ(resultPopups(hud), 1);
    EXPECT_FALSE(hud->GetLevelButton()->isVisible());
    const float barAtFailure = hud->GetProgress();
    EXPECT_LE(barAtFailure, HUDProgressLayer::kFailAt);
    h().advance(1.0);
    EXPECT_EQ(hud->GetProgress(), barAtFailure) << "no tick after the failure";
    EXPECT_FALSE(hud->isScheduled(&HUDProgressLayer::DecreasePer));
    EXPECT_GT(failedAt, 0);
  }
}

TEST_F(HudCountdownTest, ABarKnockedDownBetweenTicksTakesTheStarsDownAtTheNextTick) {
  struct Case {
    float from, to;
    int starsAfter;
    int closeSounds;
  };
  const Case cases[] = {
      {67, 63, 2, 1},  // past 66 %
      {67, 30, 1, 1},  // past both thresholds at once: not left at 3
      {50, 20, 1, 0},  // 2 -> 1 is silent
      {67, 4, 0, 0},  // a jump to the failure line fails at the next tick, not before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    engine::AudioPlayer::instance().resetForTesting();
    ASSERT_NE(openLevel(7), nullptr);
    hud->GetBar()->setPercentage(c.from);
    h().advance(0.1);  // one tick: the counter catches up with the bar
    const int before = hud->GetStars();
    const int closesBefore = timesPlayed(kWindowClose);
    hud->ProgressDecrease(c.from - c.to);
    EXPECT_EQ(hud->GetStars(), before) << "nothing happens before the tick";
    h().advance(0.1);
    EXPECT_EQ(hud->GetStars(), c.starsAfter);
    EXPECT_EQ(timesPlayed(kWindowClose) - closesBefore, c.closeSounds);
    EXPECT_EQ(hud->hasResult(), c.starsAfter == 0);
  }
}

TEST_F(HudCountdownTest, FillLevelsStartEmptyWithNoStarsAndNoTimer) {
  for (int level : {8, 10}) {
    SCOPED_TRACE(level);
    ASSERT_NE(openLevel(level), nullptr);
    EXPECT_EQ(hud->GetProgress(), 0);
    EXPECT_EQ(hud->GetStars(), 0);
    EXPECT_EQ(hud->GetDrainRate(), 0);
    hud->StartProgress();  // even if asked: the bar does not move by itself
    h().advance(2.0);
    EXPECT_EQ(hud->GetProgress(), 0);
    EXPECT_EQ(hud->GetStars(), 0);
    hud->ProgressIncrease(2.77f);
    hud->ProgressIncrease(2.77f);
    EXPECT_FLOAT_EQ(hud->GetProgress(), 5.54f);
    hud->ProgressIncrease(200);
    EXPECT_EQ(hud->GetProgress(), 100) << "the bar clamps";
    hud->ProgressDecrease(300);
    EXPECT_EQ(hud->GetProgress(), 0);
    EXPECT_FALSE(hud->hasResult());
  }
}

// ---- the result -----------------------------------------------------------------------------------

class HudResultTest : public RestaurantTest {};

TEST_F(HudResultTest, TheFirstResultWinsAndLaterCallsOpenNothing) {
  struct Case {
    bool failFirst;
    bool expectCompleted;
  };
  for (const Case c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.failFirst ? "failed, then completed" : "completed, then failed");
    ASSERT_NE(openLevel(9), nullptr);
    NoOfStar = 7;
    if (c.failFirst) {
      hud->LevelFailed();
      hud->Levelcompleted();
    } else {
      hud->Levelcompleted();
      hud->LevelFailed();
    }
    h().advance(0.5);
    EXPECT_EQ(resultPopups(hud), 1);
    ASSERT_NE(hud->GetResultPopup(), nullptr);
    EXPECT_EQ(hud->GetResultPopup()->getLocalZOrder(), HUDProgressLayer::kResultZ);
    EXPECT_EQ(isLevlCompleted, c.expectCompleted);
    EXPECT_EQ(NoOfStar, c.expectCompleted ? 3 : 7) << "a failure leaves the count as it was";
    EXPECT_EQ(scene->popupA->getLocalZOrder(),
              c.expectCompleted ? RestaurantTestScene::kPopupZ : RestaurantScene::kBeneathResultZ);
    EXPECT_EQ(scene->popupB->getLocalZOrder(), scene->popupA->getLocalZOrder());
    EXPECT_FALSE(hud->GetLevelButton()->isVisible());
    EXPECT_FALSE(hud->isScheduled(&HUDProgressLayer::DecreasePer));
  }
}

// The last task done, the scene asks for Levelcompleted 1.5 s later (as level 6 does). A scene
// that has told the HUD its tasks are done cannot fail any more: the countdown stops where it is,
// the stars with it, and the success keeps them. Without that word the HUD cannot know: the
// countdown runs on, and fails the level when it gets there first.
TEST_F(HudResultTest, TasksDoneStopTheCountdownSoTheCompletionDelayCannotFail) {
  struct Case {
    const char* what;
    float bar;  // when the last task is done
    bool toldDone;
    bool completed;
    int stars;  // the count at the end
  };
  const Case cases[] = {
      {"done 1 s before the failure", 4.4f, true, true, 1},
      {"done just above two stars", 66.1f, true, true, 3},
      {"the HUD not told, fails first", 4.1f, false, false, 0},
      {"the HUD not told, steps down first", 66.1f, false, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::KeyValueStore::instance().setInt("Level_Star_0", 0);
    ASSERT_NE(openLevel(6), nullptr);
    hud->GetBar()->setPercentage(c.bar);
    hud->SetStars(c.bar > 66 ? 3 : 1);
    if (c.toldDone) hud->TasksDone();
    EXPECT_EQ(hud->areTasksDone(), c.toldDone);
    hud->scheduleOnce(&HUDProgressLayer::Levelcompleted, 1.5f);
    h().advance(2.0);
    EXPECT_EQ(resultPopups(hud), 1);
    EXPECT_EQ(isLevlCompleted, c.completed);
    EXPECT_EQ(hud->GetStars(), c.stars);
    if (c.toldDone) {
      EXPECT_EQ(hud->GetProgress(), c.bar) << "no tick after the tasks are done";
    }
    if (c.completed) {
      EXPECT_EQ(NoOfStar, c.stars);
    }
    h().advance(4.0);  // the popup stores the best stars as it opens
    EXPECT_EQ(engine::KeyValueStore::instance().getInt("Level_Star_0", -1), c.completed ? c.stars : 0);
    hud->LevelFailed();
    EXPECT_EQ(resultPopups(hud), 1);
  }
}

// Once the result is decided (the tasks done, the level completed or failed) the scene claims no
// new touch: a tap meant for it while the result popup grows starts nothing under the popup. A
// touch it already holds still ends for it, and the HUD's buttons and the popup's stay live.
TEST_F(HudResultTest, OnceTheResultIsDecidedTheSceneClaimsNoNewTouch) {
  struct Case {
    const char* how;
    std::function<void(HUDProgressLayer*)> decide;
    bool popup;
  };
  const Case cases[] = {
      {"tasks done", [](HUDProgressLayer* h) { h->TasksDone(); }, false},
      {"completed", [](HUDProgressLayer* h) { h->Levelcompleted(); }, true},
      {"failed", [](HUDProgressLayer* h) { h->LevelFailed(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_NE(openLevel(7), nullptr);
    h().advance(0.1);
    h().tap({600, 400});
    ASSERT_EQ(scene->touchesBegan, 1);
    h().touchDown({600, 400});
    h().step();
    c.decide(hud);
    EXPECT_TRUE(scene->isRefusingTouches());
    h().touchUp({620, 400});
    h().step();
    EXPECT_EQ(scene->touchesEnded, 2) << "the touch held ends for it";
    h().tap({600, 400});  // while the popup grows from the middle of the stage
    h().tap({60, 300});
    EXPECT_EQ(scene->touchesBegan, 2);
    EXPECT_EQ(hud->GetResultPopup() != nullptr, c.popup);
    if (c.popup) {
      h().advance(0.6);
      ASSERT_TRUE(h().tapImage("Setting_replay.png"));
    } else {
      tapNode(h(), hud->GetNextButton());
    }
    h().advance(2.0);  // the popup's squash, and the round fade
    EXPECT_EQ(h().runningLayerName(), "IntroductionScreen") << "its ways out still lead out";
  }
}

// ---- the buttons ----------------------------------------------------------------------------------

class HudButtonsTest : public RestaurantTest {};

enum class Button { Level, Next, Previous };

TEST_F(HudButtonsTest, EachButtonLeavesForItsSceneOrDoesNothingAtAll) {
  struct Case {
    const char* name;
    int level;
    Button button;
    bool popupOpen;
    bool previousBuilt;  // the previous level's scene is part of the build
    int introductionLevel;  // after the tap; 0: left as it was
    const char* scene;  // the scene entered; null: nothing at all happens
    const char* transition;
  };
  const Case cases[] = {
      {"Previous hidden on level 6", 6, Button::Previous, false, true, 0, nullptr, nullptr},
      {"Next hidden on level 10", 10, Button::Next, false, true, 0, nullptr, nullptr},
      {"Previous from 7", 7, Button::Previous, false, true, 6, "Phase1_GetReady", "TransitionRoundFade"},
      {"Previous from 10", 10, Button::Previous, false, true, 9, "Phase5_Eating", "TransitionRoundFade"},
      {"Previous to a scene not built", 9, Button::Previous, false, false, 0, nullptr, nullptr},
      {"Next from 6", 6, Button::Next, false, true, 7, "IntroductionScreen", "TransitionRoundFade"},
      {"Next from 9", 9, Button::Next, false, true, 10, "IntroductionScreen", "TransitionRoundFade"},
      {"Level from 8", 8, Button::Level, false, true, 0, "LevelScreen", "TransitionFade"},
      {"Next while a popup is open", 7, Button::Next, true, true, 0, nullptr, nullptr},
      {"Level while a popup is open", 7, Button::Level, true, true, 0, nullptr, nullptr},
      {"Previous while a popup is open", 7, Button::Previous, true, true, 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetGameState();
    setLaunchValues();
    standInForUnbuiltScenes();
    // A build without the previous level's scene: neither the scene nor a stand-in for it.
    std::optional<SceneTableScope> withoutPrevious;
    if (!c.previousBuilt) {
      clearRegisteredSceneFactories();
      const std::string_view previous = findLevelRoute(c.level - 1)->scene;
      SceneList table;
      for (const SceneEntry& entry : InstalledSceneTable())
        if (entry.name != previous) table.push_back(entry);
      withoutPrevious.emplace(std::move(table));
    }
    engine::AudioPlayer::instance().resetForTesting();
    engine::Journal::clear();
    ASSERT_NE(openLevel(c.level), nullptr);
    Introductionlevel = c.level;
    popupopen = c.popupOpen;
    engine::Sprite* button = c.button == Button::Level  ? hud->GetLevelButton()
                             : c.button == Button::Next ? hud->GetNextButton()
                                                        : hud->GetPreviousButton();
    tapNode(h(), button);
    if (!c.scene) {
      EXPECT_EQ(timesPlayed("other button.mp3"), 0);
      EXPECT_EQ(button->getNumberOfRunningActions(), 0u);
      EXPECT_TRUE(inputOn());
      EXPECT_EQ(scene->touchesBegan, 1) << "the HUD swallows no touch";
      h().advance(1.0);
      EXPECT_EQ(h().runningLayerName(), "RestaurantTestScene");
      EXPECT_EQ(transitionName(), "");
      EXPECT_EQ(Introductionlevel, c.level);
      EXPECT_FALSE(scene->isLeaving());
      continue;
    }
    EXPECT_EQ(timesPlayed("other button.mp3"), 1);
    EXPECT_GT(button->getNumberOfRunningActions(), 0u) << "the button pulses";
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(Introductionlevel, c.introductionLevel ? c.introductionLevel : c.level);
    if (c.button == Button::Level) {
      EXPECT_EQ(transitionName(), "") << "the level selection comes after a 0.3 s delay";
      h().advance(0.3);
    }
    EXPECT_EQ(transitionName(), c.transition);
    EXPECT_GT(runUntilLeft("RestaurantTestScene", 2.0), 0);
    h().advance(1.0);  // the transition ends
    EXPECT_EQ(h().runningLayerName(), c.scene);
    const std::vector<std::string> entered = scenesEntered();
    EXPECT_EQ(std::count(entered.begin(), entered.end(), std::string(c.scene)), 1);
  }
}

TEST_F(HudButtonsTest, TheLevelButtonActsOnlyAtFullOpacityAndOnlyOnce) {
  ASSERT_NE(openLevel(7), nullptr);
  hud->GetLevelButton()->setOpacity(254);
  tapNode(h(), hud->GetLevelButton());
  h().advance(0.5);
  EXPECT_EQ(timesPlayed("other button.mp3"), 0);
  EXPECT_EQ(h().runningLayerName(), "RestaurantTestScene");

  // Faded back in, as a scene does when its popup closes: live again at the end of the fade.
  hud->GetLevelButton()->runAction(engine::FadeIn::create(0.5f));
  h().advance(0.45);
  tapNode(h(), hud->GetLevelButton());
  EXPECT_EQ(timesPlayed("other button.mp3"), 0) << "not before the fade has ended";
  h().advance(0.1);
  tapNode(h(), hud->GetLevelButton());
  tapNode(h(), hud->GetNextButton());  // the level is being left: nothing else starts
  EXPECT_EQ(timesPlayed("other button.mp3"), 1);
  h().advance(0.5);
  EXPECT_EQ(h().runningLayerName(), "LevelScreen");
  const std::vector<std::string> entered = scenesEntered();
  EXPECT_EQ(std::count(entered.begin(), entered.end(), std::string("LevelScreen")), 1);
  EXPECT_EQ(std::count(entered.begin(), entered.end(), std::string("IntroductionScreen")), 0);
}

TEST_F(HudButtonsTest, TheHudsPartOfTheScreenIsTheBarAndTheButtonsShown) {
  struct Case {
    const char* name;
    int level;
    std::function<engine::Vec2(HUDProgressLayer*)> point;  // in the HUD's space
    bool onHud;
  };
  auto centreOf = [](engine::Sprite* (HUDProgressLayer::*get)() const) {
    return [get](HUDProgressLayer* h) { return (h->*get)()->getPosition(); };
  };
  auto barEnd = [](HUDProgressLayer* h) {
    return engine::Vec2(h->GetBarBack()->getBoundingBox().getMaxX() - 2, h->GetBarBack()->getPositionY());
  };
  const Case cases[] = {
      {"the bar", 7, [](HUDProgressLayer* h) { return h->GetBarBack()->getPosition(); }, true},
      {"the bar's right end", 7, barEnd, true},
      {"Level", 7, centreOf(&HUDProgressLayer::GetLevelButton), true},
      {"Next", 7, centreOf(&HUDProgressLayer::GetNextButton), true},
      {"Previous", 7, centreOf(&HUDProgressLayer::GetPreviousButton), true},
      {"Previous, hidden on level 6", 6, centreOf(&HUDProgressLayer::GetPreviousButton), false},
      {"Next, hidden on level 10", 10, centreOf(&HUDProgressLayer::GetNextButton), false},
      {"below the bar", 7, [](HUDProgressLayer* h) { return h->GetBarBack()->getPosition() - engine::Vec2(0, 60); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(openLevel(c.level), nullptr);
    EXPECT_EQ(hud->IsOnHud(hud->convertToWorldSpace(c.point(hud))), c.onHud);
  }
  // A button that is not live is still the HUD's.
  hud->GetLevelButton()->setOpacity(254);
  EXPECT_TRUE(hud->IsOnHud(hud->convertToWorldSpace(hud->GetLevelButton()->getPosition())));
}

TEST_F(HudButtonsTest, LeavingStopsTheCountdownSoNoResultOpensDuringTheFade) {
  ASSERT_NE(openLevel(7), nullptr);
  hud->GetBar()->setPercentage(4.05f);  // the next tick would fail the level
  tapNode(h(), hud->GetNextButton());
  h().advance(0.2);
  EXPECT_FALSE(hud->hasResult());
  EXPECT_FALSE(hud->isScheduled(&HUDProgressLayer::DecreasePer));
}

}  // namespace
