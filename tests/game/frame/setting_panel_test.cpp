// The in-level settings panel, played through the harness: a scene layer scaled 0.8 vertically
// (as most scenes are) holds the panel; the player taps its items and we look at what opens, when,
// and what the panel leaves behind. Scenes not built yet are stood in for by named test layers,
// registered under the class names the panel opens.
#include "screens/SettingPanel.h"

#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/Menu.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"
#include "engine/testing/Harness.h"
#include "helpers/GameFixture.h"
#include "screens/PanelOwner.h"
#include "state/Globals.h"
#include "toolkit/SceneLayer.h"

using namespace engine;
namespace et = engine::testing;

namespace {

constexpr float kY0 = 974.0f + 2.9f * 44.0f;  // the row of items with I5_Height 44: 1101.6
// Only the height is scaled, and it is scaled about y 512, so a point at y in the layer appears at
// 512 + 0.8 * (y - 512) on the window. Expected window positions below are worked out this way.
constexpr float kLayerScaleY = 0.8f;

// The scene layer that owns a panel and answers its calls, counting them.
class OwnerStandIn : public StandInLayer, public PanelOwner {
 public:
  // Hides the inherited create(), which makes a plain StandInLayer. play() relies on the
  // difference to run a scene that is no PanelOwner.
  static OwnerStandIn* create(const std::string& name) { return engine::createObject<OwnerStandIn>(name); }
  void Done_Action() override { ++doneActions; }
  void Check_LevelComplete() override { ++completionTests; }
  int doneActions = 0;
  int completionTests = 0;
};

constexpr const char* kStandIns[] = {
    "BathView",       "Dressup_View",        "FeedView_Selection", "SleepView",
    "Ph6_RockOnRoad", "Ph5_WoodOnRoad",      "ph8_truckView",      "ph9_buildingView",
    "ph3_wash_view",  "Ph10_TruckRepairing", "IntroductionScreen", "LevelScreen",
};

// Sets the flags that navigation is expected to clear. isviewcomplete[4] and ispaintviewopen are
// left out, because the tests that need them set them on their own.
void setNannyFlags() {
  IsPoemRead = IsBabySlept = IsTeethCleaned = IsFeedingComplete = true;
  IsJuiceDrunk = IsMealEaten = IsMilkDrunk = true;
  isviewcomplete[1] = isviewcomplete[2] = isviewcomplete[3] = 1;
}

// True while a single flag is left. EXPECT_FALSE on it therefore proves that all of them were
// cleared, while EXPECT_TRUE proves no more than that one survived.
bool anyNannyFlag() {
  return IsPoemRead || IsBabySlept || IsTeethCleaned || IsFeedingComplete || IsJuiceDrunk || IsMealEaten ||
         IsMilkDrunk || isviewcomplete[1] || isviewcomplete[2] || isviewcomplete[3];
}

class SettingPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameState();
    // kY0 is worked out for this height, so it has to be set before a panel is made, and after the
    // reset so that the reset cannot undo it.
    I5_Height = 44;
    StandInLayer::created().clear();
    for (const char* name : kStandIns) standInFor(name);
  }
  // The registered factories outlive the fixture. Left in place, they would answer for the real
  // scenes in whatever test runs next.
  void TearDown() override { clearRegisteredSceneFactories(); }

  // Runs a scene whose layer (of class `owner`, scaled 0.8 vertically, a PanelOwner unless
  // `panelOwner` is false) has set `Which_level` and added its panel at z 50.
  SettingPanel* play(int whichLevel, const std::string& owner = "CurrentScene", bool panelOwner = true) {
    // The name given here becomes the layer's class name, which runningLayerName() reports. It
    // does not choose the panel's items: a test has to pass the matching level as well, such as 5
    // with Design_Portrait.
    layer = panelOwner ? OwnerStandIn::create(owner) : StandInLayer::create(owner);
    layer->setScaleY(kLayerScaleY);
    // Comes before create(), because the panel has no parent at that point and cannot learn from
    // it which scene it belongs to.
    Which_level = whichLevel;
    SettingPanel* panel = SettingPanel::create();
    layer->addChild(panel, 50);
    scene = sceneWith(layer);
    Director::instance().runWithScene(scene);
    // One frame, so that the scene is running before the test looks at it or taps.
    h.step();
    return panel;
  }

  // An empty string means that no transition is under way, either because none began or because it
  // has finished.
  std::string transitionName() const {
    TransitionScene* t = Director::instance().getTransition();
    return t ? t->className() : "";
  }
  float transitionSeconds() const {
    TransitionScene* t = Director::instance().getTransition();
    return t ? t->getDuration() : 0;
  }

  et::Harness h{packOptions()};
  Scene* scene = nullptr;
  StandInLayer* layer = nullptr;
  // Null before play() and when play() was told to make a layer that is no PanelOwner, so tests of
  // that case must not go through it.
  OwnerStandIn* owner() const { return dynamic_cast<OwnerStandIn*>(layer); }
};

// ---- layout and creation ---------------------------------------------------------------------

TEST_F(SettingPanelTest, RowOfItemsSitsAtTheTopOfALayerScaledVertically) {
  SettingPanel* panel = play(6);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->menu->getPosition(), Vec2(0, -10));

  // The `shown` field stands for a scale other than zero: the hidden items exist in the menu with
  // their tags and positions, but are scaled to nothing.
  struct Expected {
    MenuItemImage* item;
    int tag;
    const char* image;
    Vec2 position;
    bool shown;
  };
  // The hidden music item and the visible previous item share the place at x 150, so giving the
  // music item a scale again would put one on top of the other.
  const Expected items[] = {
      {panel->shareItem, 8985, "SettingShare.png", {350, kY0}, false},
      {panel->vocalItem, 8986, "SettingVocalOn.png", {250, kY0}, false},
      {panel->musicItem, 8987, "SettingMusicOn.png", {150, kY0}, false},
      {panel->levelItem, 8988, "SettingLevel.png", {50, kY0}, true},
      {panel->previousItem, 8984, "SettingPrevious.png", {150, kY0}, true},
      {panel->nextItem, 8983, "SettingNext.png", {718, kY0}, true},
  };
  for (const Expected& e : items) {
    SCOPED_TRACE(e.image);
    ASSERT_NE(e.item, nullptr);
    EXPECT_EQ(e.item->getTag(), e.tag);
    EXPECT_EQ(e.item->getNormalImage(), e.image);
    EXPECT_EQ(e.item->getSelectedImage(), e.image);
    EXPECT_NEAR(e.item->getPositionX(), e.position.x, 1e-3);
    EXPECT_NEAR(e.item->getPositionY(), e.position.y, 1e-3);
    EXPECT_EQ(e.item->getScale() != 0, e.shown);
    EXPECT_EQ(panel->menu->getChildByTag(e.tag), e.item);
  }
  // Which_level 6 is neither the dress-up (1) nor the painting (5), so these two items are not
  // made at all, unlike the sound items, which are made and hidden. Code that uses them has to
  // allow for null.
  EXPECT_EQ(panel->doneItem, nullptr);
  EXPECT_EQ(panel->saveItem, nullptr);

  // Drawn at (50, 1091.6) in the layer, which the layer's 0.8 brings down about the window centre.
  Vec2 world = panel->levelItem->getParent()->convertToWorldSpace(panel->levelItem->getPosition());
  // The menu's own offset of -10 counts as well: 1101.6 - 10 = 1091.6 in the layer, and 512 + 0.8
  // * 579.6 = 975.68 on the window.
  EXPECT_NEAR(world.x, 50, 1e-3);
  EXPECT_NEAR(world.y, 512 + kLayerScaleY * (kY0 - 10 - 512), 1e-3);
  // Passing false makes findImage return hidden nodes too. With the default it finds just what is
  // shown, and the check of the sound items below would have no node to look at.
  for (const char* image : {"SettingLevel.png", "SettingPrevious.png", "SettingNext.png"})
    EXPECT_TRUE(et::isShown(et::findImage(image, false))) << image;
  for (const char* image : {"SettingShare.png", "SettingVocalOn.png", "SettingMusicOn.png"})
    EXPECT_FALSE(et::isShown(et::findImage(image, false))) << image;
}

TEST_F(SettingPanelTest, DoneAndSaveExistOnlyInTheDressUpAndThePainting) {
  SettingPanel* painting = play(5, "Design_Portrait");
  ASSERT_NE(painting->doneItem, nullptr);
  EXPECT_EQ(painting->doneItem->getTag(), 8990);
  EXPECT_EQ(painting->doneItem->getPosition(), Vec2(718, kY0 - 100));
  EXPECT_EQ(painting->doneItem->getScale(), 1.0f);
  EXPECT_TRUE(painting->doneItem->isEnabled());
  ASSERT_NE(painting->saveItem, nullptr);
  EXPECT_EQ(painting->saveItem->getTag(), 8991);
  EXPECT_EQ(painting->saveItem->getPosition(), Vec2(718, kY0 - 200));
  EXPECT_EQ(painting->saveItem->getScale(), 0.0f);

  // Here the item exists at scale 0 and waits for autoOpenSettingPanel(), whereas the painting's
  // can be used from the start.
  SettingPanel* dressUp = play(1, "Dressup_View");
  ASSERT_NE(dressUp->doneItem, nullptr);
  EXPECT_EQ(dressUp->doneItem->getScale(), 0.0f);
  // tapImage reports false when it finds no visible picture to tap, which is the proof that a
  // player cannot reach the item yet.
  EXPECT_FALSE(h.tapImage("SettingDone.png"));
}

TEST_F(SettingPanelTest, SoundSwitchesOffMuteThePlayerAndShowTheirOffPictures) {
  // Zero means off for both switches. They are set before play(), because the panel picks its
  // pictures and mutes the player from them.
  music = 0;
  effects = 0;
  SettingPanel* panel = play(6);
  EXPECT_EQ(AudioPlayer::instance().getBackgroundMusicVolume(), 0.0f);
  EXPECT_EQ(AudioPlayer::instance().getEffectsVolume(), 0.0f);
  EXPECT_EQ(panel->musicItem->getNormalImage(), "SettingMusicOff.png");
  EXPECT_EQ(panel->vocalItem->getNormalImage(), "SettingVocalOff.png");
}

TEST_F(SettingPanelTest, SoundSwitchesOnLeaveTheVolumesAlone) {
  // Values other than 0 and 1 are used so that a panel which set the volume to full when the
  // switch is on would be caught.
  AudioPlayer::instance().setBackgroundMusicVolume(0.5f);
  AudioPlayer::instance().setEffectsVolume(0.7f);
  play(6);
  EXPECT_EQ(AudioPlayer::instance().getBackgroundMusicVolume(), 0.5f);
  EXPECT_EQ(AudioPlayer::instance().getEffectsVolume(), 0.7f);
}

// The tap at window y 300 becomes 512 + (300 - 512) / 0.8 = 247 in the panel's space, while x
// stays 400 because the layer is not scaled sideways.
TEST_F(SettingPanelTest, KeepsTheTouchInItsOwnSpaceAndLetsTheSceneHearItToo) {
  int sceneTouches = 0;
  SettingPanel* panel = play(6);
  auto* listener = TouchListener::create();
  // The count goes up before it is compared, so this returns true and claims the touch. The panel
  // has still recorded its point, so neither listener keeps the touch from the other.
  listener->onTouchBegan = [&](Touch*, Event*) { return ++sceneTouches > 0; };
  Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, layer);
  h.tap({400, 300});
  EXPECT_NEAR(panel->touchPoint().x, 400, 1e-3);
  EXPECT_NEAR(panel->touchPoint().y, 512 + (300 - 512) / kLayerScaleY, 1e-3);
  EXPECT_EQ(sceneTouches, 1);
}

// ---- previous and next: the tables, row by row --------------------------------------------------

struct Route {
  int whichLevel;
  const char* opens;  // null: the item does nothing after its clean-up
  int introductionLevel;  // what `Introductionlevel` holds afterwards (it starts at 99)
};

// GoogleTest finds this by argument lookup and uses it to name the failing row. Without it a
// failure would show the bytes of the struct.
void PrintTo(const Route& r, std::ostream* os) { *os << "Which_level " << r.whichLevel; }

class PanelRouteTest : public SettingPanelTest, public ::testing::WithParamInterface<Route> {
 protected:
  // Taps the item, then checks the clean-up 0.3 s later and the round fade of 1 s that follows.
  void leaveBy(const char* image) {
    const Route& r = GetParam();
    // 99 is a value that no route writes, so a route that leaves Introductionlevel alone can be
    // told from one that sets it.
    Introductionlevel = 99;
    SettingPanel* panel = play(r.whichLevel);
    setNannyFlags();
    isviewcomplete[4] = 1;
    // The picture has to be in the cache now, or its absence after the clean-up would prove
    // nothing.
    ASSERT_NE(TextureCache::instance().getTextureForKey(image), nullptr);
    layer->schedule([this](float) { ++sceneTicks; }, 0, "tick");

    ASSERT_TRUE(h.tapImage(image));
    // Disabled at the tap, not after the bounce, so a second tap cannot start another navigation.
    EXPECT_FALSE(panel->menu->isEnabled());
    // The bounce takes 0.3 s. This stops at 0.25 s, just before its end, and the advance of 0.1
    // below stops at 0.35 s, just after it.
    h.advance(0.25);
    EXPECT_EQ(sceneTicks > 0, true);
    EXPECT_TRUE(anyNannyFlag()) << "nothing is cleared before the bounce ends";
    EXPECT_EQ(h.runningScene(), scene);
    h.advance(0.1);

    // Taken right after the clean-up and compared again once the fade is over, so a timer of the
    // old scene that ran on during the fade would show.
    const int ticksAfterCleanUp = sceneTicks;
    EXPECT_FALSE(anyNannyFlag());
    EXPECT_EQ(isviewcomplete[4], 1) << "only entries 1 to 3 belong to the feeding";
    EXPECT_EQ(TextureCache::instance().getTextureForKey(image), nullptr);
    if (!r.opens) {
      // A level without a route still gets the whole clean-up checked above; only the change of
      // scene is missing.
      EXPECT_EQ(h.runningScene(), scene);
      EXPECT_EQ(transitionName(), "");
      EXPECT_EQ(Introductionlevel, 99);
      EXPECT_TRUE(StandInLayer::created().size() == 1);  // the current scene only
      // Longer than the bounce and a 1 s fade together, so a change of scene that merely came late
      // would be seen.
      h.advance(1.5);
      EXPECT_EQ(h.runningScene(), scene);
      return;
    }
    EXPECT_EQ(h.runningLayerName(), r.opens);
    EXPECT_EQ(transitionName(), "TransitionRoundFade");
    EXPECT_FLOAT_EQ(transitionSeconds(), 1.0f);
    EXPECT_EQ(Introductionlevel, r.introductionLevel);
    // The first entry is the layer made by play() and the second is the destination. A third would
    // mean that the scene was opened twice.
    ASSERT_EQ(StandInLayer::created().size(), 2u);
    EXPECT_EQ(StandInLayer::created().back().second, r.introductionLevel) << "the new scene is built after the change";
    h.advance(1.05);
    EXPECT_EQ(transitionName(), "");
    EXPECT_EQ(h.runningLayerName(), r.opens);
    EXPECT_EQ(sceneTicks, ticksAfterCleanUp) << "the old scene's timers stopped with the clean-up";
  }
  int sceneTicks = 0;
};

class PreviousRouteTest : public PanelRouteTest {};
TEST_P(PreviousRouteTest, OpensThePreviousLevelsSceneDirectly) { leaveBy("SettingPrevious.png"); }
// Levels 4 and 5 both go back to SleepView. Levels 6 and 11 have nothing before them, and 0 and 8
// stand for values that have no row. No way back touches Introductionlevel, hence 99 throughout.
INSTANTIATE_TEST_SUITE_P(Table, PreviousRouteTest,
                         ::testing::Values(Route{1, "BathView", 99}, Route{2, "Dressup_View", 99},
                                           Route{3, "FeedView_Selection", 99}, Route{4, "SleepView", 99},
                                           Route{5, "SleepView", 99}, Route{6, nullptr, 99}, Route{11, nullptr, 99},
                                           Route{12, "Ph6_RockOnRoad", 99}, Route{13, "Ph5_WoodOnRoad", 99},
                                           Route{14, "ph8_truckView", 99}, Route{15, "ph9_buildingView", 99},
                                           Route{16, "ph3_wash_view", 99}, Route{17, "Ph10_TruckRepairing", 99},
                                           Route{0, nullptr, 99}, Route{8, nullptr, 99}));

class NextRouteTest : public PanelRouteTest {};
TEST_P(NextRouteTest, OpensTheNextLevelsIntroduction) { leaveBy("SettingNext.png"); }
// The introduction's number does not follow from Which_level by one rule: 6 gives 2, 1 to 3 give
// the level plus 2, 11 to 14 give the level plus 1, and 16 gives 16. Level 15 skips the
// introduction and opens its scene directly, leaving 99.
INSTANTIATE_TEST_SUITE_P(Table, NextRouteTest,
                         ::testing::Values(Route{6, "IntroductionScreen", 2}, Route{1, "IntroductionScreen", 3},
                                           Route{2, "IntroductionScreen", 4}, Route{3, "IntroductionScreen", 5},
                                           Route{4, nullptr, 99}, Route{5, nullptr, 99},
                                           Route{11, "IntroductionScreen", 12}, Route{12, "IntroductionScreen", 13},
                                           Route{13, "IntroductionScreen", 14}, Route{14, "IntroductionScreen", 15},
                                           Route{15, "Ph10_TruckRepairing", 99}, Route{16, "IntroductionScreen", 16},
                                           Route{17, nullptr, 99}, Route{0, nullptr, 99}));

TEST_F(SettingPanelTest, NextBouncesTheItemBeforeTheIntroductionFadesIn) {
  SettingPanel* panel = play(6);
  ASSERT_TRUE(h.tapImage("SettingNext.png"));
  EXPECT_EQ(timesPlayed("other button.mp3"), 1);
  // At 0.2 s the item is near its smallest size and Introductionlevel still holds its reset value
  // 0. Another 0.15 s passes the end of the bounce at 0.3 s.
  h.advance(0.2);
  EXPECT_NEAR(panel->nextItem->getScale(), 0.8f, 0.05f);
  EXPECT_EQ(Introductionlevel, 0);
  h.advance(0.15);
  EXPECT_EQ(Introductionlevel, 2);
  EXPECT_EQ(h.runningLayerName(), "IntroductionScreen");
}

TEST_F(SettingPanelTest, TargetNotBuiltChangesNoSceneAfterTheCleanUp) {
  // A build without the rock scene, whatever this build has.
  registerSceneFactory("Ph6_RockOnRoad", nullptr);
  SceneTableScope withoutTheRock({});
  SettingPanel* panel = play(12);
  setNannyFlags();
  ASSERT_TRUE(h.tapImage("SettingPrevious.png"));
  h.advance(1.5);
  EXPECT_EQ(h.runningScene(), scene);
  EXPECT_FALSE(anyNannyFlag());
  EXPECT_FALSE(panel->menu->isEnabled());
}

// ---- the level item ---------------------------------------------------------------------------

TEST_F(SettingPanelTest, LevelItemStopsTheSceneAfterTheBounceAndFadesToTheLevelSelection) {
  Introductionlevel = 13;
  SettingPanel* panel = play(13);
  setNannyFlags();
  int ticks = 0;
  layer->schedule([&](float) { ++ticks; }, 0, "tick");
  // An action that does not end by itself. Its count going from 1 to 0 can therefore only come
  // from the panel stopping the layer.
  layer->runAction(RepeatForever::create(RotateBy::create(1, 90)));
  unsigned voice = AudioPlayer::instance().playEffect("voice.mp3");

  ASSERT_TRUE(h.tapImage("SettingLevel.png"));
  EXPECT_FALSE(AudioPlayer::instance().isEffectPlaying(voice)) << "sound effects stop at the tap";
  EXPECT_EQ(timesPlayed("other button.mp3"), 1);
  EXPECT_FALSE(panel->menu->isEnabled());
  EXPECT_EQ(panel->navigationMode, SettingPanel::kToLevelSelection);
  // Counted from the tap rather than from zero, because the timer may have run before it.
  const int ticksAtTap = ticks;
  h.advance(0.25);
  EXPECT_GT(ticks, ticksAtTap) << "the scene goes on during the bounce";
  EXPECT_EQ(layer->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(h.runningScene(), scene);
  h.advance(0.1);

  EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
  const int ticksAfter = ticks;
  EXPECT_EQ(h.runningLayerName(), "LevelScreen");
  EXPECT_EQ(transitionName(), "TransitionFade");
  // A plain fade of 0.1 s, unlike the 1 s round fade of previous and next, which is why advancing
  // 0.15 s is enough to see it finished.
  EXPECT_FLOAT_EQ(transitionSeconds(), 0.1f);
  EXPECT_EQ(StandInLayer::created().back().second, 13) << "opens on the page of the current job";
  EXPECT_EQ(Introductionlevel, 13);
  EXPECT_FALSE(anyNannyFlag());
  h.advance(0.15);
  EXPECT_EQ(transitionName(), "");
  EXPECT_EQ(h.runningLayerName(), "LevelScreen");
  EXPECT_EQ(ticks, ticksAfter);
}

// ---- the scene on its way out -----------------------------------------------------------------

// A nanny scene on the scene layer base: a tool button in a menu of its own (as the painting's pen
// button is) and its own touches, each counted.
class ToolScene : public SceneLayerOf<ToolScene>, public PanelOwner {
 public:
  static constexpr Vec2 kToolAt{384, 512};  // at the layer's squash centre: the same on the window
  bool init() override {
    if (!SceneLayer::init()) return false;
    auto* tool = MenuItemImage::create("DVPblankBtn.png", "DVPblankBtn.png", [this](Ref*) { ++toolTaps; });
    Menu* tools = Menu::create(tool);
    // The menu is moved and the item is left at the menu's origin, so the button's centre lies
    // exactly on kToolAt.
    tools->setPosition(kToolAt);
    addChild(tools);
    ListenToTouches();
    return true;
  }
  // Claims the touch. Touches that hit the tool button do not get here, because the menu takes
  // them first.
  bool onTouchesBegan(Touch* /*touch*/, Event* /*event*/) override {
    ++touches;
    return true;
  }
  int toolTaps = 0;
  int touches = 0;
};

struct WayOut {
  const char* item;
  int whichLevel;
  bool subView;  // the back item of a feeding sub-scene, which leaves at once
};
void PrintTo(const WayOut& w, std::ostream* os) { *os << w.item << " at Which_level " << w.whichLevel; }

class SceneOnItsWayOutTest : public SettingPanelTest, public ::testing::WithParamInterface<WayOut> {};

// From the tap on a way out until the scene is replaced, the scene takes no more taps (a painting
// popup opened now would leave `ispaintviewopen` set, and every panel after it deaf), though its
// timers run on through the bounce. Navigation clears `ispaintviewopen` with the nanny's flags.
TEST_P(SceneOnItsWayOutTest, TakesNoMoreTapsAndLeavesNoPaintingPopupOpen) {
  const WayOut w = GetParam();
  isSubView = w.subView;
  Which_level = w.whichLevel;
  auto* tools = ToolScene::create();
  ASSERT_NE(tools, nullptr);
  tools->setScaleY(kLayerScaleY);
  tools->addChild(w.subView ? SettingPanel::createForSubView() : SettingPanel::create(), 50);
  Director::instance().runWithScene(sceneWith(tools));
  h.step();
  int ticks = 0;
  tools->schedule([&ticks](float) { ++ticks; }, 0, "tick");
  // Shows that both taps land before the scene is left. The first hits the button and the second
  // the bare layer, so each counter reads 1; without this, counters that stay at 1 later could
  // just mean that the taps missed.
  h.tap(ToolScene::kToolAt);
  h.tap({100, 200});
  ASSERT_EQ(tools->toolTaps, 1);
  ASSERT_EQ(tools->touches, 1);

  ASSERT_TRUE(h.tapImage(w.item));
  h.tap(ToolScene::kToolAt);  // inside the bounce
  h.tap({100, 200});
  EXPECT_EQ(tools->toolTaps, 1);
  EXPECT_EQ(tools->touches, 1);
  EXPECT_FALSE(tools->isTakingInput());
  // The back item has no bounce to wait for, so the rest of the test, which looks inside the
  // bounce, does not apply. 1.2 s covers the 1 s fade.
  if (w.subView) {
    h.advance(1.2);
    EXPECT_EQ(h.runningLayerName(), "FeedView_Selection");
    return;
  }
  const int ticksInBounce = ticks;
  // Set after the tap on purpose: with the flag already set, the panel would ignore the item and
  // nothing would be left to test.
  ispaintviewopen = true;  // as a popup of the scene would have it
  h.advance(0.1);
  EXPECT_GT(ticks, ticksInBounce) << "the scene plays on through the bounce";
  EXPECT_EQ(h.runningScene()->getChildren().front(), tools);
  // Passes the 0.3 s at which the clean-up runs and clears the flag.
  h.advance(0.2);
  EXPECT_FALSE(ispaintviewopen);
  h.advance(1.2);
  EXPECT_NE(h.runningLayerName(), "ToolScene");
}

// Next is tried at level 6 because level 5 has no route for it, and the test ends by expecting
// another scene.
INSTANTIATE_TEST_SUITE_P(Items, SceneOnItsWayOutTest,
                         ::testing::Values(WayOut{"SettingLevel.png", 5, false},
                                           WayOut{"SettingPrevious.png", 5, false}, WayOut{"SettingNext.png", 6, false},
                                           WayOut{"SettingBack.png", 2, true}));

// The frame's own screens, as built (no stand-ins): the level selection and the introduction.
struct FrameScreenCase {
  const char* image;
  int whichLevel;
  const char* opens;
  int introductionLevel;
};
void PrintTo(const FrameScreenCase& c, std::ostream* os) { *os << c.image; }

class FrameScreenTest : public SettingPanelTest, public ::testing::WithParamInterface<FrameScreenCase> {};

TEST_P(FrameScreenTest, OpensTheBuiltScreen) {
  // The real scenes, which write their own `Which_level` as they are made.
  for (const char* name : {"LevelScreen", "IntroductionScreen", "ph3_wash_view", "Ph10_TruckRepairing"})
    registerSceneFactory(name, nullptr);
  // Differs from the 2 that the introduction row expects, so only the row whose item sets the
  // number sees it change.
  Introductionlevel = 13;
  play(GetParam().whichLevel);
  ASSERT_TRUE(h.tapImage(GetParam().image));
  h.advance(0.35);
  EXPECT_EQ(h.runningLayerName(), GetParam().opens);
  EXPECT_EQ(Introductionlevel, GetParam().introductionLevel);
  // The same screen has to be there after the fade. A second navigation started by the first would
  // have replaced it by now.
  h.advance(1.1);
  EXPECT_EQ(h.runningLayerName(), GetParam().opens);
}
INSTANTIATE_TEST_SUITE_P(Screens, FrameScreenTest,
                         ::testing::Values(FrameScreenCase{"SettingLevel.png", 13, "LevelScreen", 13},
                                           FrameScreenCase{"SettingNext.png", 6, "IntroductionScreen", 2},
                                           // The wash's next opens the repair alone, not also the
                                           // repair's own next (its introduction of level 16).
                                           FrameScreenCase{"SettingNext.png", 15, "Ph10_TruckRepairing", 13},
                                           FrameScreenCase{"SettingPrevious.png", 16, "ph3_wash_view", 13}));

// ---- sub-views --------------------------------------------------------------------------------

TEST_F(SettingPanelTest, BackItemOfAFeedingSubSceneFadesToTheHubAtOnceKeepingItsProgress) {
  // Has to come before play(): the panel chooses between the level and the back picture while it
  // is made.
  isSubView = true;
  SettingPanel* panel = play(2, "MilkView");
  EXPECT_EQ(panel->levelItem->getNormalImage(), "SettingBack.png");
  layer->runAction(RepeatForever::create(RotateBy::create(1, 90)));
  isviewcomplete[2] = 1;
  IsMilkDrunk = true;
  unsigned voice = AudioPlayer::instance().playEffect("voice.mp3");

  ASSERT_TRUE(h.tapImage("SettingBack.png"));
  EXPECT_FALSE(isSubView);
  EXPECT_FALSE(AudioPlayer::instance().isEffectPlaying(voice));
  EXPECT_FALSE(panel->menu->isEnabled());
  // Checked without advancing time, since the back item of a feeding sub-scene stops the layer in
  // the tap itself instead of after a bounce.
  EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
  h.step();
  EXPECT_EQ(h.runningLayerName(), "FeedView_Selection");
  EXPECT_EQ(transitionName(), "TransitionRoundFade");
  EXPECT_FLOAT_EQ(transitionSeconds(), 1.0f);
  h.advance(1.1);
  EXPECT_EQ(transitionName(), "");
  EXPECT_EQ(h.runningLayerName(), "FeedView_Selection");
  EXPECT_FALSE(isSubView);
  // Going back to the hub is no level change: what was prepared waits there to be fed.
  EXPECT_EQ(isviewcomplete[2], 1);
  EXPECT_TRUE(IsMilkDrunk);
}

class BedtimeHubTest : public SettingPanelTest {
 protected:
  // The hub with its panel, and a child layer at z 100 with its own panel (previous and next
  // hidden, as every sub-view does).
  void openChildLayer() {
    // The order decides what the two panels are. The hub's is made while isSubView is false and
    // gets the level item; the child's is made after it is set and gets the back item.
    hubPanel = play(3, "SleepView");
    isSubView = true;
    // A panel owner too: the completion test is the hub's, never the child's.
    child = OwnerStandIn::create("BrushCleaning");
    childPanel = SettingPanel::create();
    childPanel->previousItem->setScale(0);
    childPanel->previousItem->setEnabled(false);
    childPanel->nextItem->setScale(0);
    childPanel->nextItem->setEnabled(false);
    child->addChild(childPanel, 50);
    layer->addChild(child, 100);
    // Both panels have items at the same places. With the hub's menu off, a tap can reach the
    // child's panel alone.
    hubPanel->menu->setEnabled(false);
    h.step();
  }
  SettingPanel* hubPanel = nullptr;
  SettingPanel* childPanel = nullptr;
  OwnerStandIn* child = nullptr;
};

TEST_F(BedtimeHubTest, BackItemClosesTheChildLayerAfterTheBounceAndRunsTheHubsTest) {
  openChildLayer();
  EXPECT_EQ(hubPanel->levelItem->getNormalImage(), "SettingLevel.png");
  EXPECT_EQ(childPanel->levelItem->getNormalImage(), "SettingBack.png");
  // Closing the child takes it off the hub, which would otherwise drop the last reference. This
  // one keeps it alive for the checks after that.
  engine::RefPtr<OwnerStandIn> keepChild(child);

  ASSERT_TRUE(h.tapImage("SettingBack.png"));
  EXPECT_FALSE(isSubView);
  EXPECT_FALSE(childPanel->menu->isEnabled());
  h.advance(0.25);
  EXPECT_EQ(child->getParent(), layer);
  EXPECT_EQ(owner()->completionTests, 0);
  h.advance(0.1);
  EXPECT_EQ(owner()->completionTests, 1);
  EXPECT_EQ(child->completionTests, 0);
  // The child leaves its parent with no change of scene, unlike the feeding sub-scene's back item,
  // which fades to another one.
  EXPECT_EQ(child->getParent(), nullptr);
  EXPECT_EQ(h.runningScene(), scene);
  EXPECT_EQ(transitionName(), "");
  h.advance(1.5);
  EXPECT_EQ(h.runningScene(), scene);
  EXPECT_EQ(owner()->completionTests, 1);
}

// The hub's icon has set `isSubView` and bounces before its child layer opens; the hub's panel
// is still enabled meanwhile. Its items must neither close the hub as if it were the child nor
// leave for another scene with `isSubView` still set.
class HubPanelDuringSubViewOpeningTest : public SettingPanelTest, public ::testing::WithParamInterface<const char*> {};

// The panel was made with isSubView false and the flag is true at the tap. That mismatch marks the
// moment in which the items must do nothing.
TEST_P(HubPanelDuringSubViewOpeningTest, IgnoresEveryItem) {
  SettingPanel* panel = play(3, "SleepView");
  isSubView = true;
  setNannyFlags();

  ASSERT_TRUE(h.tapImage(GetParam()));
  EXPECT_TRUE(panel->menu->isEnabled());
  EXPECT_TRUE(h.soundsPlayed().empty());
  h.advance(1.5);
  EXPECT_EQ(h.runningScene(), scene);
  EXPECT_EQ(layer->getParent(), scene);
  EXPECT_EQ(owner()->completionTests, 0);
  EXPECT_TRUE(isSubView);
  EXPECT_TRUE(anyNannyFlag());
}
INSTANTIATE_TEST_SUITE_P(Items, HubPanelDuringSubViewOpeningTest,
                         ::testing::Values("SettingLevel.png", "SettingPrevious.png", "SettingNext.png"));

// The opposite mismatch: the panel was made for a sub-view and the global was cleared since. The
// tap still counts and goes back to the hub.
TEST_F(SettingPanelTest, BackItemFollowsTheStateThePanelWasMadeIn) {
  isSubView = true;
  play(2, "FruitMixer");
  isSubView = false;
  ASSERT_TRUE(h.tapImage("SettingBack.png"));
  h.step();
  EXPECT_EQ(h.runningLayerName(), "FeedView_Selection");
}

// ---- done -------------------------------------------------------------------------------------

TEST_F(SettingPanelTest, DoneInThePaintingFinishesAtTheTapThenFliesUpAndRunsOnce) {
  SettingPanel* panel = play(5, "Design_Portrait");
  // A reference, so the checks below read the live count and not the value it had here.
  const int& finished = owner()->doneActions;
  ASSERT_TRUE(h.tapImage("SettingDone.png"));
  EXPECT_EQ(finished, 1) << "at the tap, not after the bounce";
  // The menu stays enabled, so it cannot be what stops the second tap. That tap is delivered and
  // must have no effect of its own.
  EXPECT_TRUE(panel->menu->isEnabled());
  h.advance(0.1);
  EXPECT_NEAR(panel->doneItem->getScale(), 0.8f, 0.05f);
  // A second tap while it bounces.
  ASSERT_TRUE(h.tapImage("SettingDone.png"));
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(timesPlayed("other button.mp3"), 1);
  h.advance(0.3);
  // From 1001.6 the item rises to 1501.6. With the menu's offset and the scaling that is 512 + 0.8
  // * 979.6 = 1295.68 on the window, above its top edge, so the item is out of view although its
  // scale is back to 1.
  EXPECT_NEAR(panel->doneItem->getPositionY(), kY0 - 100 + 500, 1e-3);
  EXPECT_EQ(panel->doneItem->getScale(), 1.0f);
  EXPECT_FALSE(et::isShown(panel->doneItem));
  EXPECT_EQ(h.runningScene(), scene);
  EXPECT_EQ(finished, 1);
}

TEST_F(SettingPanelTest, DressUpDoneWakesUpPulsingAndFinishesTheDressUp) {
  SettingPanel* panel = play(1, "Dressup_View");
  // Enables the item at once but lets it appear later: nothing at 0.45 s, 0.95 at 0.8 s and full
  // size at 1.0 s.
  panel->autoOpenSettingPanel();
  EXPECT_TRUE(panel->doneItem->isEnabled());
  h.advance(0.45);
  EXPECT_EQ(panel->doneItem->getScale(), 0.0f);
  h.advance(0.35);
  EXPECT_NEAR(panel->doneItem->getScale(), 0.95f, 1e-3);
  h.advance(0.2);
  EXPECT_NEAR(panel->doneItem->getScale(), 1.0f, 1e-3);
  // The time is now 10.3 s, which is 9.5 s or 19 whole beats after the 0.95 seen at 0.8 s, so the
  // same scale must come round again.
  h.advance(9.3);  // still pulsing, 0.5 s a beat
  EXPECT_NEAR(panel->doneItem->getScale(), 0.95f, 1e-3);
  ASSERT_TRUE(h.tapImage("SettingDone.png"));
  EXPECT_EQ(owner()->doneActions, 1);
}

// The pulse a finished scene puts on its next or level item: each scene gives its own beat.
TEST_F(SettingPanelTest, PulseItemWaitsThenBeatsForGood) {
  struct Beat {
    float delay, up, down;
  };
  // The two rows differ in all three times, and the second has no delay, so a beat fixed inside
  // PulseItem would fail one of them.
  for (Beat b : {Beat{0.5f, 0.3f, 0.2f}, Beat{0.0f, 0.5f, 0.5f}}) {
    SCOPED_TRACE(b.delay);
    SettingPanel* panel = play(6);
    SettingPanel::PulseItem(panel->nextItem, b.delay, b.up, b.down);
    h.advance(b.delay);
    EXPECT_NEAR(panel->nextItem->getScale(), 1.0f, 1e-3);
    h.advance(b.up);
    EXPECT_NEAR(panel->nextItem->getScale(), 1.1f, 1e-3);
    h.advance(b.down);
    EXPECT_NEAR(panel->nextItem->getScale(), 1.0f, 1e-3);
    // A hundred whole beats end at scale 1.0 and one more rise leads to 1.1. For the first row
    // that is 100 * 0.5 + 0.3 = 50.3 s.
    h.advance(100 * (b.up + b.down) + b.up);  // a hundred beats on, still beating
    EXPECT_NEAR(panel->nextItem->getScale(), 1.1f, 1e-3);
    EXPECT_TRUE(et::runsRepeatingAction(panel->nextItem));
  }
}

// A sub-view's panel: the back item to the hub, previous and next neither seen nor tapped.
TEST_F(SettingPanelTest, ASubViewPanelHasOnlyTheBackItem) {
  Which_level = 2;
  // isSubView is not set beforehand here: createForSubView() sets it itself, as the next checks
  // show.
  SettingPanel* panel = SettingPanel::createForSubView();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(isSubView);
  EXPECT_TRUE(panel->isSubViewPanel());
  EXPECT_EQ(panel->levelItem->imageName(), "SettingBack.png");
  // Hidden and disabled both. These are checked before the panel has a parent, so they must not
  // depend on the scene it is added to.
  for (MenuItemImage* item : {panel->previousItem, panel->nextItem}) {
    EXPECT_EQ(item->getScale(), 0);
    EXPECT_FALSE(item->isEnabled());
  }
  layer = StandInLayer::create("MilkView");
  layer->setScaleY(kLayerScaleY);
  layer->addChild(panel, 50);
  scene = sceneWith(layer);
  Director::instance().runWithScene(scene);
  h.step();
  EXPECT_NE(et::findImage("SettingBack.png"), nullptr);
  EXPECT_EQ(et::findImage("SettingNext.png"), nullptr) << "not shown";
  // Aims at the place of the hidden next item by position, since tapImage would find no visible
  // picture there.
  h.tap(layer->convertToWorldSpace({718, kY0 - 10}));
  h.advance(1.5);
  EXPECT_EQ(h.runningScene(), scene) << "the hidden next item is not hit";
}

TEST_F(SettingPanelTest, DoneInASceneThatIsNoPanelOwnerOnlyDoesItsOwnPart) {
  // The layer cannot take Done_Action(), so the panel has to finish its own bounce and flight
  // without calling it.
  SettingPanel* panel = play(5, "Design_Portrait", false);
  ASSERT_TRUE(h.tapImage("SettingDone.png"));
  EXPECT_EQ(timesPlayed("other button.mp3"), 1);
  h.advance(0.4);
  EXPECT_NEAR(panel->doneItem->getPositionY(), kY0 - 100 + 500, 1e-3);
  EXPECT_EQ(h.runningScene(), scene);
}

// ---- taps that are ignored --------------------------------------------------------------------

struct IgnoredTap {
  const char* image;
  bool subView;  // a sub-view's panel (its level item is the back item)
  int whichLevel;
};
void PrintTo(const IgnoredTap& t, std::ostream* os) { *os << t.image << " at Which_level " << t.whichLevel; }

class IgnoredTapTest : public SettingPanelTest, public ::testing::WithParamInterface<IgnoredTap> {
 protected:
  // Sets the state the panel is made in, taps the item and checks that no trace is left: no sound,
  // no action, no change of scene or of the globals. The popup flags are set by the calling test
  // beforehand.
  void tapAndExpectNothing() {
    const IgnoredTap& t = GetParam();
    isSubView = t.subView;
    SettingPanel* panel = play(t.whichLevel, "Design_Portrait");
    setNannyFlags();
    Introductionlevel = 5;
    Node* item = et::findImage(t.image);
    ASSERT_NE(item, nullptr);
    // The tap does reach the item, so the silence that follows is the panel's choice and not a
    // miss.
    ASSERT_TRUE(h.tapImage(t.image));
    EXPECT_TRUE(h.soundsPlayed().empty());
    EXPECT_EQ(item->getNumberOfRunningActions(), 0u) << "no bounce";
    EXPECT_TRUE(panel->menu->isEnabled());
    h.advance(1.5);
    EXPECT_EQ(h.runningScene(), scene);
    EXPECT_EQ(transitionName(), "");
    EXPECT_EQ(owner()->doneActions, 0);
    EXPECT_EQ(isSubView, t.subView);
    EXPECT_EQ(Introductionlevel, 5);
    EXPECT_TRUE(anyNannyFlag());
    // Zero means that no way out was chosen. A tap that is taken leaves a value such as
    // kToLevelSelection here.
    EXPECT_EQ(panel->navigationMode, 0);
  }
};

class PopupOpenTest : public IgnoredTapTest {};
TEST_P(PopupOpenTest, NothingHappensAtAll) {
  popupopen = true;
  tapAndExpectNothing();
}
// Level 16 has both a previous and a next scene, so a tap that got through would really leave.
// Done exists at level 5 of these. The back item is tried at 2, where it changes the scene, and at
// 3, where it closes a child layer.
INSTANTIATE_TEST_SUITE_P(
    Items, PopupOpenTest,
    ::testing::Values(IgnoredTap{"SettingLevel.png", false, 16}, IgnoredTap{"SettingPrevious.png", false, 16},
                      IgnoredTap{"SettingNext.png", false, 16}, IgnoredTap{"SettingDone.png", false, 5},
                      IgnoredTap{"SettingBack.png", true, 2}, IgnoredTap{"SettingBack.png", true, 3}));

class PaintPopupOpenTest : public IgnoredTapTest {};
TEST_P(PaintPopupOpenTest, IgnoresTheItem) {
  ispaintviewopen = true;
  tapAndExpectNothing();
}
// All at level 5, the painting, where this popup belongs. Next has no route there, but a tap that
// got through would still play its sound, disable the menu and clear the flags, so the row can
// fail.
INSTANTIATE_TEST_SUITE_P(Items, PaintPopupOpenTest,
                         ::testing::Values(IgnoredTap{"SettingLevel.png", false, 5},
                                           IgnoredTap{"SettingPrevious.png", false, 5},
                                           IgnoredTap{"SettingNext.png", false, 5},
                                           IgnoredTap{"SettingDone.png", false, 5}));

}  // namespace
