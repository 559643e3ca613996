// Level 6's close-ups, played as a child plays them: the toothbrush carried to her mouth opens the
// mouth close-up, where its own brush takes three bits off her teeth; the glass slot opens the
// juicer, which makes the juice for the glass. Then the whole level to its result.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "GetReadyFixture.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "jobs/restaurant/HUDProgressLayer.h"
#include "jobs/restaurant/LevelCompleteFail.h"
#include "state/Globals.h"
#include "toolkit/ParticleSetup.h"

using engine::Vec2;

namespace {

using Tool = Phase1_GetReady::Tool;

// The carried toothbrush hangs left of the finger: here its box holds the mouth point (490, 779).
constexpr Vec2 kBrushAtMouth = {560, 779};
// The close-up's brush head sits 180 right of and 10 below the finger.
Vec2 fingerForBit(Vec2 bit) { return bit - Vec2(180, -10); }

class GetReadyMouthTest : public GetReadyTest {
 protected:
  // The toothbrush picked and carried to her mouth: the close-up opens and (by default) has grown.
  void openMouth(double settle = 0.6) {
    pick(Tool::kToothbrush);
    finger().move({300, 700});
    finger().move(kBrushAtMouth);
    ASSERT_TRUE(scene->isMouthPopupOpen());
    finger().up(kBrushAtMouth);
    h().advance(settle);
  }
  // The close-up's brush picked up.
  void holdBrush() {
    finger().down(centreOf(scene->popupBrush()));
    ASSERT_TRUE(scene->isPopupBrushHeld());
  }
  void brushBit(int i) { finger().move(fingerForBit(scene->bit(i)->getPosition())); }
  void closeMouth() {
    tapOn(scene->mouthCloseButton());
    h().advance(0.6);
  }
};

// ---- the mouth ----------------------------------------------------------------------------------

TEST_F(GetReadyMouthTest, TheToothbrushAtHerMouthOpensTheCloseUpAndItsVoiceComesOnce) {
  ASSERT_NE(openScene(), nullptr);
  pick(Tool::kToothbrush);
  finger().move({560, 820});  // above her mouth: nothing
  EXPECT_FALSE(scene->isMouthPopupOpen());
  const double before = h().now();
  finger().move(kBrushAtMouth);
  EXPECT_TRUE(scene->isMouthPopupOpen());
  EXPECT_TRUE(popupopen);
  EXPECT_EQ(scene->getSelectedTool(), Tool::kBusy);
  EXPECT_EQ(scene->hud()->GetLevelButton()->getOpacity(), 254);
  EXPECT_FALSE(scene->hintArrow(0)->isVisible());
  EXPECT_EQ(timesPlayed("pop up Window open.mp3"), 1);
  EXPECT_EQ(scene->popupBrush()->getPosition(), Vec2(282, 332));
  EXPECT_FALSE(scene->brow(0)->isFlippedY());
  EXPECT_GT(scene->brow(0)->getNumberOfRunningActions(), 0u);
  finger().up(kBrushAtMouth);
  h().advance(0.6);
  EXPECT_FLOAT_EQ(scene->GetMouthPopup()->getScale(), 1);
  // The carried toothbrush is home, its icon back and still to be done.
  EXPECT_FALSE(scene->toolSprite(Tool::kToothbrush)->isVisible());
  EXPECT_TRUE(scene->toolIcon(Tool::kToothbrush)->isVisible());
  EXPECT_EQ(scene->toolIcon(Tool::kToothbrush)->getOpacity(), 255);
  // The HUD ignores its buttons while it is open.
  tapNode(h(), scene->hud()->GetNextButton());
  EXPECT_EQ(h().runningLayerName(), "Phase1_GetReady");
  h().advance(0.5);
  ASSERT_EQ(effectsOf("Clean the teeth.mp3").size(), 1u);
  EXPECT_NEAR(effectsOf("Clean the teeth.mp3")[0].startTime - before, 1.0, 0.05);
}

TEST_F(GetReadyMouthTest, ABitBrushedOffStaysOffAcrossACloseAndTheVoiceDoesNotComeAgain) {
  ASSERT_NE(openScene(), nullptr);
  openMouth();
  holdBrush();
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 2);  // the toothbrush, then the close-up's brush
  brushBit(0);
  EXPECT_EQ(scene->getBitsRemoved(), 1);
  EXPECT_EQ(scene->bit(0)->getOpacity(), 254);
  EXPECT_EQ(timesPlayed("weeds remove tool.mp3"), 1);
  EXPECT_FALSE(scene->hud()->GetLevelButton()->isVisible());
  // Let go at once: the face goes still, the bit still flies off and is gone.
  finger().up(fingerForBit(scene->bit(0)->getPosition()));
  EXPECT_FALSE(scene->isPopupBrushHeld());
  EXPECT_TRUE(scene->brow(0)->isFlippedY());
  h().advance(0.6);
  EXPECT_FALSE(scene->bit(0)->isVisible());
  EXPECT_EQ(scene->popupBrush()->getPosition(), Vec2(282, 332));

  closeMouth();
  EXPECT_EQ(timesPlayed("pop up Window close.mp3"), 1);
  EXPECT_FALSE(scene->isMouthPopupOpen());
  EXPECT_FALSE(popupopen);
  EXPECT_EQ(scene->getSelectedTool(), Tool::kNoTool);
  EXPECT_FLOAT_EQ(scene->GetMouthPopup()->getScale(), 0);
  EXPECT_FALSE(scene->isToolDone(Tool::kToothbrush));
  EXPECT_EQ(scene->hud()->GetLevelButton()->getOpacity(), 255);

  openMouth();
  EXPECT_EQ(scene->getBitsRemoved(), 1);
  EXPECT_FALSE(scene->bit(0)->isVisible());
  h().advance(1.5);
  EXPECT_EQ(timesPlayed("Clean the teeth.mp3"), 1);
}

TEST_F(GetReadyMouthTest, TheBrushTakesEachBitWhereItIsDrawnOnceAndTheThirdClosesTheCloseUp) {
  ASSERT_NE(openScene(), nullptr);
  openMouth();
  holdBrush();
  // A little beside a bit is not on it.
  finger().move(fingerForBit(scene->bit(0)->getPosition()) + Vec2(0, 40));
  EXPECT_EQ(scene->getBitsRemoved(), 0);
  brushBit(0);
  brushBit(0);
  EXPECT_EQ(scene->getBitsRemoved(), 1);
  brushBit(1);
  EXPECT_EQ(scene->getBitsRemoved(), 2);
  brushBit(2);
  // The finger is still down: the close-up closes by itself and the toothbrush is done.
  EXPECT_EQ(scene->getBitsRemoved(), 3);
  EXPECT_EQ(timesPlayed("Looking Clean.mp3"), 1);
  EXPECT_FALSE(scene->isMouthPopupOpen());
  EXPECT_FALSE(popupopen);
  EXPECT_TRUE(scene->isToolDone(Tool::kToothbrush));
  EXPECT_EQ(scene->getSelectedTool(), Tool::kNoTool);
  EXPECT_FALSE(inputOn());
  h().advance(0.55);
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(scene->toolIcon(Tool::kToothbrush)->getOpacity(), 254);
  EXPECT_TRUE(scene->tick(Tool::kToothbrush)->isVisible());
  h().advance(1.0);
  EXPECT_FLOAT_EQ(scene->GetMouthPopup()->getScale(), 0);
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);
  EXPECT_EQ(scene->particles()->getBurstPosition(), Vec2(482, 802));
  pick(Tool::kToothbrush);
  EXPECT_EQ(scene->getSelectedTool(), Tool::kNoTool);
}

// The carried toothbrush is still flying home (until 0.8 s after the opening) when a quick child
// has closed the close-up and picks it up again: it stays in the finger, seen.
TEST_F(GetReadyMouthTest, TheToothbrushPickedAgainAtOnceStaysInTheFinger) {
  ASSERT_NE(openScene(), nullptr);
  openMouth(0.12);
  tapOn(scene->mouthCloseButton());
  h().advance(0.52);
  pick(Tool::kToothbrush);
  ASSERT_EQ(scene->getSelectedTool(), Tool::kToothbrush);
  h().advance(0.3);
  engine::Sprite* carried = scene->toolSprite(Tool::kToothbrush);
  EXPECT_TRUE(carried->isVisible());
  finger().move({300, 700});
  EXPECT_NEAR(carried->getPositionX(), 300, 1e-3);
  EXPECT_NEAR(carried->getPositionY(), 700, 1e-3);
  EXPECT_TRUE(carried->isVisible());
}

TEST_F(GetReadyMouthTest, HerIdleWaitsForTheNextReleaseAfterTheCloseUp) {
  ASSERT_NE(openScene(), nullptr);
  openMouth();
  // The toothbrush picked stopped her idle; the close-up and its close leave it stopped.
  EXPECT_FALSE(scene->isIdleRunning());
  holdBrush();
  finger().up(centreOf(scene->popupBrush()));
  closeMouth();
  EXPECT_FALSE(scene->isIdleRunning());
  pick(Tool::kComb);
  letGo(kAwayFromHer);
  EXPECT_TRUE(scene->isIdleRunning());
}

// ---- the juicer ---------------------------------------------------------------------------------

class GetReadyJuicerTest : public GetReadyTest {
 protected:
  void openJuicer(double settle = 4.1) {
    finger().tap(kGlassSlot);
    ASSERT_TRUE(scene->isFruitPopupOpen());
    h().advance(settle);
  }
  void closeJuicer() {
    tapOn(scene->fruitCloseButton());
    h().advance(0.6);
  }
  void tapCap() {
    tapOn(scene->juicerCap());
    h().advance(1.1);
  }
  // The fruit of recipe card j, or one that is on no card (j = -1).
  engine::Sprite* recipeFruit(int j) const {
    if (j >= 0) return scene->fruit(scene->recipeFruit(j));
    for (int k = 0; k < 6; ++k)
      if (k != scene->recipeFruit(0) && k != scene->recipeFruit(1) && k != scene->recipeFruit(2))
        return scene->fruit(k);
    return nullptr;
  }
  void addRecipe() {
    for (int j = 0; j < 3; ++j) tapOn(recipeFruit(j));
    h().advance(1.0);
  }
  // The milk poured: the switch is armed.
  void pourMilk() {
    tapOn(scene->milk());
    h().advance(4.1);
  }
  // The switch pressed: the glass is armed after the blend and its first pulse.
  void blend() {
    tapOn(scene->juicer());
    h().advance(6.1);
  }
  void fillGlass() {
    tapOn(scene->popupGlass());
    h().advance(4.6);
  }
  void addCream() {
    tapOn(scene->cone());
    h().advance(3.1);
  }
  void addStraw() {
    tapOn(scene->straw());
    h().advance(1.6);
  }
  void makeJuice() {
    openJuicer();
    tapCap();
    addRecipe();
    pourMilk();
    blend();
    fillGlass();
    addCream();
    addStraw();
  }
};

TEST_F(GetReadyJuicerTest, TheGlassSlotOpensTheJuicerWithItsVoicesAndAFourSecondPause) {
  ASSERT_NE(openScene(), nullptr);
  finger().tap(kGlassSlot);
  EXPECT_TRUE(scene->isFruitPopupOpen());
  EXPECT_TRUE(popupopen);
  EXPECT_EQ(scene->getSelectedTool(), Tool::kBusy);
  EXPECT_EQ(scene->hud()->GetLevelButton()->getOpacity(), 254);
  EXPECT_EQ(timesPlayed("pop up Window open.mp3"), 1);
  EXPECT_FALSE(inputOn());
  h().advance(3.9);
  EXPECT_FALSE(inputOn());
  EXPECT_EQ(timesPlayed("It's time to prepare the Juice.mp3"), 1);
  EXPECT_EQ(timesPlayed("Open the Lead.mp3"), 1);
  h().advance(0.2);
  EXPECT_TRUE(inputOn());
  EXPECT_FLOAT_EQ(scene->GetFruitPopup()->getScale(), 1);
  // The recipe cards show the recipe's pieces.
  for (int j = 0; j < 3; ++j) {
    const std::string fruit = scene->fruit(scene->recipeFruit(j))->imageName();
    const std::string card = scene->recipeCard(j)->imageName();
    EXPECT_EQ(card.substr(0, fruit.size() - 4), fruit.substr(0, fruit.size() - 4)) << j;
  }
}

TEST_F(GetReadyJuicerTest, TheCapComesOffOnlyAboveTheJuicersMiddleAndTheFruitsWaitForIt) {
  ASSERT_NE(openScene(), nullptr);
  openJuicer();
  // Fruits do nothing while the cap is on.
  tapOn(recipeFruit(0));
  EXPECT_EQ(scene->getFruitsAdded(), 0);
  // The juicer at y + 50 or lower keeps its cap.
  const Vec2 j = scene->juicer()->getPosition();
  finger().tap({j.x, j.y + 50});
  finger().tap({j.x, j.y - 100});
  EXPECT_EQ(scene->juicer()->getOpacity(), 255);
  EXPECT_EQ(timesPlayed("Mix the Ingridiants.mp3"), 0);
  finger().tap({j.x, j.y + 52});
  EXPECT_EQ(scene->juicer()->getOpacity(), 254);
  EXPECT_EQ(timesPlayed("Mix the Ingridiants.mp3"), 1);
  EXPECT_FALSE(scene->juicer()->getNumberOfRunningActions() > 0);
  EXPECT_FLOAT_EQ(scene->juicer()->getScale(), 1);
  EXPECT_EQ(scene->juicerCap()->getLocalZOrder(), 2);
}

TEST_F(GetReadyJuicerTest, OnlyTheRecipeFruitsGoInAndOnlyThreeOfThem) {
  ASSERT_NE(openScene(), nullptr);
  openJuicer();
  tapCap();
  const int taps = timesPlayed("Tap button.mp3");
  engine::Sprite* wrong = recipeFruit(-1);
  tapOn(wrong);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), taps + 1);
  EXPECT_EQ(scene->getFruitsAdded(), 0);
  EXPECT_EQ(wrong->getOpacity(), 255);
  EXPECT_EQ(timesPlayed("fruit tap.mp3"), 0);

  // In any order; "welldone.mp3" for the first card's fruit only.
  tapOn(recipeFruit(2));
  EXPECT_EQ(timesPlayed("welldone.mp3"), 0);
  tapOn(recipeFruit(0));
  EXPECT_EQ(timesPlayed("welldone.mp3"), 1);
  EXPECT_EQ(scene->getFruitsAdded(), 2);
  EXPECT_EQ(timesPlayed("fruit tap.mp3"), 2);
  h().advance(0.3);
  EXPECT_TRUE(scene->piece(2)->isVisible());
  EXPECT_FALSE(scene->piece(1)->isVisible());
  h().advance(0.2);
  EXPECT_FALSE(recipeFruit(2)->isVisible());
  tapOn(recipeFruit(1));
  EXPECT_EQ(scene->getFruitsAdded(), 3);
  EXPECT_EQ(timesPlayed("Add some Milk.mp3"), 1);
  EXPECT_GT(scene->milk()->getNumberOfRunningActions(), 0u);
  // Three in: no fruit reacts any more, not even with a click.
  const int clicks = timesPlayed("Tap button.mp3");
  tapOn(wrong);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), clicks);
  EXPECT_EQ(scene->getFruitsAdded(), 3);
  h().advance(0.8);
  // The pieces have fallen into the bowl.
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(scene->piece(j)->getPositionY(), 405 - 220, 0.5) << j;
}

// Each step tapped before it is armed does nothing; the step before it arms it.
TEST_F(GetReadyJuicerTest, NoStepActsBeforeItsTime) {
  ASSERT_NE(openScene(), nullptr);
  openJuicer();
  tapCap();
  // The milk before the third fruit.
  tapOn(recipeFruit(0));
  tapOn(recipeFruit(1));
  tapOn(scene->milk());
  EXPECT_EQ(scene->milk()->getOpacity(), 255);
  tapOn(recipeFruit(2));
  h().advance(1.0);
  tapOn(scene->milk());
  EXPECT_EQ(scene->milk()->getOpacity(), 254);
  // Input is off until the switch is armed.
  EXPECT_FALSE(inputOn());
  h().advance(3.95);
  EXPECT_FALSE(inputOn());
  EXPECT_EQ(scene->juicerSwitch()->getOpacity(), 255);
  h().advance(0.1);
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(scene->juicerSwitch()->getOpacity(), 254);
  EXPECT_EQ(timesPlayed("Switch it on.mp3"), 1);
  // The glass before the switch, the cone, the straw: nothing.
  for (engine::Sprite* early : {scene->popupGlass(), scene->cone(), scene->straw()}) tapOn(early);
  EXPECT_EQ(timesPlayed("mixer on button.mp3"), 0);
  EXPECT_EQ(scene->popupGlass()->getOpacity(), 255);

  blend();
  EXPECT_EQ(timesPlayed("mixer on button.mp3"), 1);
  EXPECT_EQ(scene->juicerSwitch()->getOpacity(), 253);
  EXPECT_EQ(scene->popupGlass()->getOpacity(), 254);
  // (the glass's first pulse after the blend is over: its arming is seen in its own test)
  tapOn(scene->cone());
  tapOn(scene->straw());
  EXPECT_EQ(scene->cone()->getOpacity(), 255);
  EXPECT_EQ(scene->straw()->getOpacity(), 255);
  tapOn(scene->popupGlass());
  EXPECT_EQ(scene->popupGlass()->getOpacity(), 253);
  h().advance(3.05);
  // The cone before juiceFillComplete (3.5 s after the glass fills, 4.5 s after the tap).
  tapOn(scene->cone());
  EXPECT_EQ(scene->cone()->getOpacity(), 255);
  h().advance(1.5);
  EXPECT_EQ(timesPlayed("Awww Juice is Ready.mp3"), 1);
  // The glass stays used, however long its pulse had run.
  tapOn(scene->popupGlass());
  EXPECT_EQ(scene->popupGlass()->getOpacity(), 253);
  EXPECT_EQ(timesPlayed("juice pour in glass.mp3"), 1);
  tapOn(scene->straw());
  EXPECT_EQ(scene->straw()->getOpacity(), 255);
  tapOn(scene->cone());
  EXPECT_EQ(scene->cone()->getOpacity(), 253);
  h().advance(2.9);
  // The straw before setStraw (3.0 s after the cream).
  tapOn(scene->straw());
  EXPECT_EQ(scene->straw()->getOpacity(), 255);
  h().advance(0.2);
  tapOn(scene->straw());
  EXPECT_EQ(scene->straw()->getOpacity(), 253);
}

TEST_F(GetReadyJuicerTest, TheGlassIsArmedOnlyAfterItsFirstPulse) {
  ASSERT_NE(openScene(), nullptr);
  openJuicer();
  tapCap();
  addRecipe();
  pourMilk();
  tapOn(scene->juicer());
  h().advance(5.05);  // setGalss has run; its first pulse lasts 1.0 s
  EXPECT_EQ(scene->popupGlass()->getOpacity(), 255);
  EXPECT_EQ(scene->bowlJuice()->imageName(),
            "Phase1_Fruit_pop_Color" + std::to_string(scene->getJuiceColour()) + ".png");
  tapOn(scene->popupGlass());
  EXPECT_EQ(timesPlayed("juice pour in glass.mp3"), 0);
  h().advance(1.0);
  EXPECT_EQ(scene->popupGlass()->getOpacity(), 254);
  tapOn(scene->popupGlass());
  EXPECT_EQ(scene->popupGlass()->getOpacity(), 253);
  h().advance(1.3);
  EXPECT_EQ(timesPlayed("juice pour in glass.mp3"), 1);
}

TEST_F(GetReadyJuicerTest, ClosedAfterTwoFruitsAndOpenedAgainItKeepsItsStepsAndSaysNothing) {
  ASSERT_NE(openScene(), nullptr);
  openJuicer();
  tapCap();
  tapOn(recipeFruit(0));
  tapOn(recipeFruit(1));
  h().advance(0.5);
  closeJuicer();
  EXPECT_FALSE(scene->isFruitPopupOpen());
  EXPECT_FALSE(popupopen);
  EXPECT_EQ(scene->getSelectedTool(), Tool::kNoTool);
  EXPECT_EQ(scene->hud()->GetLevelButton()->getOpacity(), 255);
  EXPECT_FALSE(scene->isJuiceReady());

  finger().tap(kGlassSlot);
  EXPECT_TRUE(scene->isFruitPopupOpen());
  EXPECT_TRUE(inputOn());  // no pause the second time
  h().advance(4.0);
  EXPECT_EQ(timesPlayed("It's time to prepare the Juice.mp3"), 1);
  EXPECT_EQ(scene->juicer()->getOpacity(), 254);
  EXPECT_EQ(scene->getFruitsAdded(), 2);
  EXPECT_FALSE(recipeFruit(0)->isVisible());
  EXPECT_FALSE(recipeFruit(1)->isVisible());
  tapOn(recipeFruit(2));
  EXPECT_EQ(scene->getFruitsAdded(), 3);
}

// Over many seeds: the blue juice never comes, and the bowl, the glass, its cream and the panel
// glass all take the one colour; the recipe is a real shuffle.
TEST_F(GetReadyJuicerTest, TheJuiceIsNeverBlueAndEverythingTakesItsColour) {
  std::set<int> colours;
  std::set<std::string> recipes;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    engine::seedRandom(seed);
    ASSERT_NE(openScene(), nullptr);
    makeJuice();
    const int c = scene->getJuiceColour();
    ASSERT_TRUE(c == 1 || c == 3 || c == 4) << c;
    colours.insert(c);
    const std::string n = std::to_string(c);
    EXPECT_EQ(scene->bowlJuice()->imageName(), "Phase1_Fruit_pop_Color" + n + ".png");
    EXPECT_EQ(scene->popupGlassJuiceTop()->imageName(), "Phase1_GlassJuiceTop" + n + ".png");
    EXPECT_EQ(scene->popupGlassJuiceBottom()->imageName(), "Phase1_GlassJuicebc" + n + ".png");
    EXPECT_EQ(scene->popupGlassCream()->imageName(), "Phase1_Cream" + n + ".png");
    EXPECT_EQ(scene->panelGlassJuiceTop()->imageName(), "Phase1_GlassJuiceTop" + n + ".png");
    EXPECT_EQ(scene->panelGlassJuiceBottom()->imageName(), "Phase1_GlassJuicebc" + n + ".png");
    EXPECT_EQ(scene->panelGlassCream()->imageName(), "Phase1_Cream" + n + ".png");
    EXPECT_TRUE(scene->isJuiceReady());
    EXPECT_FALSE(scene->isFruitPopupOpen());
    recipes.insert(std::to_string(scene->recipeFruit(0)) + std::to_string(scene->recipeFruit(1)) +
                   std::to_string(scene->recipeFruit(2)));
  }
  EXPECT_GE(colours.size(), 2u);
  EXPECT_GE(recipes.size(), 6u);
}

TEST_F(GetReadyJuicerTest, TheGirlKeepsStillWhileTheJuicerIsOpen) {
  ASSERT_NE(openScene(), nullptr);
  // The slot tapped does not stop her idle timer, but while the juicer is open it does nothing.
  openJuicer(0);
  ASSERT_TRUE(scene->isIdleRunning());
  h().advance(9);
  EXPECT_FALSE(scene->girl()->hasQueued(1));
  closeJuicer();
  h().advance(8.1);
  EXPECT_TRUE(scene->girl()->hasQueued(1));
}

TEST_F(GetReadyJuicerTest, TheJuiceMadeTheGlassGoesToHerAndTheFivesToolsEndTheLevel) {
  ASSERT_NE(openScene(), nullptr);
  makeJuice();
  EXPECT_EQ(timesPlayed("Wow.mp3"), 1);
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);  // the straw's
  EXPECT_FALSE(popupopen);
  EXPECT_EQ(scene->getSelectedTool(), Tool::kNoTool);
  EXPECT_TRUE(scene->panelGlassCream()->isVisible());
  EXPECT_TRUE(scene->panelGlassJuiceTop()->isVisible());
  EXPECT_FLOAT_EQ(scene->GetFruitPopup()->getScale(), 0);
  // The slot now picks the glass.
  finger().down(kGlassSlot);
  EXPECT_EQ(scene->getSelectedTool(), Tool::kGlass);
  finger().move({476, 697});
  finger().up({476, 697});
  h().advance(2.1);
  ASSERT_TRUE(scene->isToolDone(Tool::kGlass));
  EXPECT_FALSE(scene->isFruitPopupOpen());
}

// ---- the whole level ----------------------------------------------------------------------------

// The fifth tool wins the level the moment it is done: with the bar nearly out, the countdown
// would run out inside the completion delay (2.0 s, then 1.5 s); it stops instead, with its star.
TEST_F(GetReadyJuicerTest, TheLastToolBurstsThePhaseAndTheResultComesOneAndAHalfSecondsLater) {
  struct Case {
    const char* when;
    float barAtTheDrink;  // 0: as the play left it
    int stars;
  };
  for (const Case c : {Case{"in good time", 0, 3}, Case{"with 1.3 s of countdown left after it", 4.9f, 1}}) {
    SCOPED_TRACE(c.when);
    engine::AudioPlayer::instance().resetForTesting();
    ASSERT_NE(openScene(), nullptr);
    HUDProgressLayer* hud = scene->hud();
    // The comb, the towel, the dress, the teeth, then the drink last.
    pick(Tool::kComb);
    rubAt({550, 870}, 150);
    h().advance(0.6);
    letGo({550, 870});
    pick(Tool::kTowel);
    for (int k = 0; k < Phase1_GetReady::kSpots; ++k) rubAt(towelUnder(scene->spotPoint(k)), 53);
    ASSERT_TRUE(scene->isToolDone(Tool::kTowel));
    h().advance(0.6);
    letGo({550, 870});
    pick(Tool::kDress);
    finger().move({500, 570});
    finger().up({500, 570});
    h().advance(0.6);
    pick(Tool::kToothbrush);
    finger().move({560, 779});
    finger().up({560, 779});
    h().advance(0.6);
    finger().down(centreOf(scene->popupBrush()));
    for (int i = 0; i < 3; ++i) finger().move(scene->bit(i)->getPosition() - Vec2(180, -10));
    finger().up({300, 300});
    h().advance(1.1);
    for (int tool : {Tool::kComb, Tool::kToothbrush, Tool::kTowel, Tool::kDress})
      ASSERT_TRUE(scene->isToolDone(tool)) << tool;
    EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 0);
    EXPECT_FALSE(hud->areTasksDone());

    makeJuice();
    if (c.barAtTheDrink > 0) {
      hud->GetBar()->setPercentage(c.barAtTheDrink);
      hud->SetStars(1);
    }
    finger().down(kGlassSlot);
    finger().move({476, 697});
    finger().up({476, 697});
    // The completion test 2.0 s after the drink: the phase burst, then the result 1.5 s later.
    double resultAt = -1;
    float barAtTasty = -1;
    for (int frame = 0; frame < 6 * 60 && resultAt < 0; ++frame) {
      h().step();
      if (barAtTasty < 0 && timesPlayed("Hmmm it was Tasty.mp3") == 1) {
        barAtTasty = hud->GetProgress();
        EXPECT_TRUE(hud->areTasksDone());
      }
      if (hud->hasResult()) resultAt = h().now();
    }
    ASSERT_GT(resultAt, 0);
    ASSERT_EQ(effectsOf("Hmmm it was Tasty.mp3").size(), 1u);
    ASSERT_EQ(effectsOf("PhaseComplete.mp3").size(), 1u);
    const double drank = effectsOf("Hmmm it was Tasty.mp3")[0].startTime;
    const double burst = effectsOf("PhaseComplete.mp3")[0].startTime;
    EXPECT_NEAR(burst - drank, 2.0, 0.05);
    EXPECT_NEAR(resultAt - burst, 1.5, 0.05);
    EXPECT_EQ(hud->GetProgress(), barAtTasty) << "the countdown stopped at the drink";
    EXPECT_TRUE(isLevlCompleted);
    EXPECT_EQ(NoOfStar, c.stars);
  }
}

TEST_F(GetReadyJuicerTest, ACountdownRunningOutWhileTheJuicerIsOpenShowsTheResultAboveIt) {
  ASSERT_NE(openScene(), nullptr);
  openJuicer();
  scene->hud()->ProgressDecrease(96);
  h().advance(0.2);
  ASSERT_TRUE(scene->hud()->hasResult());
  EXPECT_EQ(scene->GetFruitPopup()->getLocalZOrder(), 99);
  EXPECT_LT(scene->GetFruitPopup()->getLocalZOrder(), scene->hud()->getLocalZOrder());
}

}  // namespace
