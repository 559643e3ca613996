// Level 1, the bath, played through the harness with a finger: tools picked from the bar, dragged
// over the girl and let go. Points are worked out in the scene layer (squashed 0.8 about the
// window centre) and carried onto the window for the touches.
#include "jobs/nanny/BathView.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Journal.h"
#include "engine/scene/Director.h"
#include "helpers/GameFixture.h"
#include "screens/IntroductionScreen.h"
#include "screens/SettingPanel.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"

using engine::Vec2;

namespace {

// Far from the girl and every button: a move there touches nothing.
constexpr Vec2 kNowhere = {700, 800};

class BathViewTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    bath = open<BathView>(BathView::createScene());
    ASSERT_NE(bath, nullptr);
    findPictures();
    h().advance(2.1);  // input comes on 2 s after the scene starts (no transition brought it in)
  }

  // The scene's pictures by image name, found once it is built (the powder's bar item changes its
  // picture while it is used). Pictures of one image come in the order the scene added them.
  void findPictures() {
    for (int i = 1; i <= BathView::kBarTools; ++i) barItems[i] = sprite(getFormatedString("Bath_Panel_Item%d.png", i));
    for (int i = 1; i <= BathView::kBarTools + 1; ++i)
      heldTools[i] = sprite(getFormatedString("Bath_Use_Item%d.png", i));
    // The five powder zones, then the contact and spray areas drawn over everything.
    const std::vector<engine::Node*> areas = engine::testing::findAllImages("shower_view1_particle.png");
    ASSERT_EQ(areas.size(), 7u);
    for (int i = 1; i <= BathView::kPowderZones; ++i) powderZones[i] = areas[static_cast<std::size_t>(i - 1)];
    contactArea = areas[5];
    sprayArea = areas[6];
    nextPage = sprite("Bath_next.png");
    previousPage = sprite("Bath_pre.png");
    showerShadow = sprite("Bath_shower_shedow.png");
    background = sprite("BVbg.jpg");
    girl = childOfClass<engine::SkeletonNode>(bath);
    soapFoams = skeletonSprites("BathView_sop_bubbless.png");
    shampooFoams = skeletonSprites("BathView_Shampoo_Bubble.png");
    dropSprites = skeletonSprites("phase1_water_drop.png");
    ASSERT_EQ(soapFoams.size(), static_cast<std::size_t>(BathView::kSoapFoams));
    ASSERT_EQ(shampooFoams.size(), static_cast<std::size_t>(BathView::kShampooFoams));
    ASSERT_EQ(dropSprites.size(), static_cast<std::size_t>(BathView::kDrops));
  }
  static engine::Sprite* sprite(const std::string& image) {
    auto* found = dynamic_cast<engine::Sprite*>(engine::testing::findImage(image, false));
    EXPECT_NE(found, nullptr) << image;
    return found;
  }
  static std::vector<SkeletonSprite*> skeletonSprites(const std::string& image) {
    std::vector<SkeletonSprite*> sprites;
    for (engine::Node* node : engine::testing::findAllImages(image))
      if (auto* s = dynamic_cast<SkeletonSprite*>(node)) sprites.push_back(s);
    return sprites;
  }

  const BathView::State& state() const { return bath->state(); }
  Vec2 onScreen(Vec2 layerPoint) const { return bath->convertToWorldSpace(layerPoint); }
  // A foam's or drop's position carried from the girl's skeleton into the layer.
  static Vec2 pointOf(const engine::Node* sprite) {
    return sprite->getParent()->getNodeToParentTransform().apply(sprite->getPosition());
  }
  Vec2 screenPointOf(const engine::Node* sprite) const { return onScreen(pointOf(sprite)); }

  // Where the tool's contact area stands off the finger, in the layer.
  static Vec2 contactOffset(int tool) {
    switch (tool) {
      case BathView::kShampoo:
        return {-100, 100};
      case BathView::kPowder:
        return {-15, 120};
      case BathView::kSpray:
        return {-70, 200};
      case BathView::kShower:
        return {0, -250};
      default:
        return {0, 100};
    }
  }
  // Presses on the tool's bar item (or the shower head).
  void pick(int tool) {
    const engine::Node* button = tool == BathView::kShower ? heldTools[tool] : barItems[tool];
    h().touchDown(onScreen(button->getBoundingBox().center()));
    h().step();
  }
  // Moves the finger so that the held tool's contact area centres on `layerPoint`.
  void rubAt(int tool, Vec2 layerPoint) {
    h().touchMove(onScreen(layerPoint - contactOffset(tool)));
    h().step();
  }
  void moveFinger(Vec2 screen) {
    h().touchMove(screen);
    h().step();
  }
  void letGo() {
    h().touchUp(kNowhere);
    h().step();
    h().advance(0.4);  // the tool flies home and the tap lock ends
  }

  const std::vector<SkeletonSprite*>& soap() const { return soapFoams; }
  const std::vector<SkeletonSprite*>& shampoo() const { return shampooFoams; }
  const std::vector<SkeletonSprite*>& drops() const { return dropSprites; }
  static int shown(const std::vector<SkeletonSprite*>& sprites) {
    int n = 0;
    for (SkeletonSprite* s : sprites) n += s->isVisible() ? 1 : 0;
    return n;
  }
  // The first `count` shown, the rest hidden.
  static void show(const std::vector<SkeletonSprite*>& sprites, int count) {
    for (std::size_t k = 0; k < sprites.size(); ++k) sprites[k]->setVisible(static_cast<int>(k) < count);
  }
  // Drops shown and the towel made usable by a touch end, as the shower leaves them.
  void wetWithDrops(int count) {
    show(drops(), count);
    h().tap(kNowhere);
    h().advance(0.1);
  }
  void toSecondPage() {
    ASSERT_TRUE(h().tapImage("Bath_next.png"));
    h().advance(0.6);
  }
  void finishPowderAndSpray() {
    toSecondPage();
    pick(BathView::kPowder);
    for (int zone = 1; zone <= BathView::kPowderZones; ++zone)
      rubAt(BathView::kPowder, powderZones[zone]->getPosition());
    letGo();
    pick(BathView::kSpray);
    for (int zone = 1; zone <= 3; ++zone) rubAt(BathView::kSpray, powderZones[zone]->getPosition());
    letGo();
  }

  BathView* bath = nullptr;
  std::array<engine::Sprite*, BathView::kBarTools + 1> barItems{};  // 1 to 5
  std::array<engine::Sprite*, BathView::kBarTools + 2> heldTools{};  // 1 to 6
  std::array<engine::Node*, BathView::kPowderZones + 1> powderZones{};  // 1 to 5
  engine::Node* contactArea = nullptr;
  engine::Node* sprayArea = nullptr;
  engine::Sprite* nextPage = nullptr;
  engine::Sprite* previousPage = nullptr;
  engine::Sprite* showerShadow = nullptr;
  engine::Sprite* background = nullptr;
  engine::SkeletonNode* girl = nullptr;
  std::vector<SkeletonSprite*> soapFoams, shampooFoams, dropSprites;  // in the scene's order, 1 first
};

// ---- the counts that finish a tool ---------------------------------------------------------------

struct Threshold {
  BathView::Tool tool;
  int shown;  // foam bubbles (soap, shampoo) or drops (towel) showing before the move
  bool done;
};
void PrintTo(const Threshold& t, std::ostream* os) { *os << "tool " << t.tool << " with " << t.shown << " shown"; }

class BathThresholdTest : public BathViewTest, public ::testing::WithParamInterface<Threshold> {};

TEST_P(BathThresholdTest, OneMoreMoveFinishesTheToolExactlyAtItsCount) {
  const Threshold t = GetParam();
  std::vector<SkeletonSprite*> sprites = t.tool == BathView::kSoap      ? soap()
                                         : t.tool == BathView::kShampoo ? shampoo()
                                                                        : drops();
  if (t.tool == BathView::kTowel) wetWithDrops(t.shown);
  show(sprites, t.shown);
  pick(t.tool);
  ASSERT_EQ(state().currentTool, t.tool);
  moveFinger(kNowhere);  // a move over nothing: only the count decides

  EXPECT_EQ(state().done[t.tool], t.done);
  if (t.done) {
    // Finished: she is all foam, or all dry, and the tool is on its way home.
    EXPECT_EQ(shown(sprites), t.tool == BathView::kTowel ? 0 : static_cast<int>(sprites.size()));
    EXPECT_EQ(state().currentTool, BathView::kNoTool);
    EXPECT_TRUE(state().tapLock);
    h().advance(0.2);
    EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);
  } else {
    EXPECT_EQ(shown(sprites), t.shown);
    EXPECT_EQ(state().currentTool, t.tool);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, BathThresholdTest,
                         ::testing::Values(Threshold{BathView::kSoap, 36, false}, Threshold{BathView::kSoap, 37, true},
                                           Threshold{BathView::kShampoo, 23, false},
                                           Threshold{BathView::kShampoo, 24, true},
                                           Threshold{BathView::kTowel, 6, false},  // 49 hidden
                                           Threshold{BathView::kTowel, 5, true}));  // 50 hidden

// ---- rubbing ---------------------------------------------------------------------------------------

TEST_F(BathViewTest, SoapShowsOneBubbleAMoveWhereItRubsAndHidesTheDrops) {
  show(drops(), 10);
  pick(BathView::kSoap);
  EXPECT_EQ(shown(drops()), 0);
  SkeletonSprite* target = soap()[30 - 1];
  const Vec2 at = pointOf(target);
  for (int move = 1; move <= 3; ++move) {
    rubAt(BathView::kSoap, at + Vec2(static_cast<float>(move % 2), 0));  // a finger never rests exactly still
    EXPECT_EQ(shown(soap()), move);
  }
  // Every bubble it showed lies under the soap's contact area.
  for (SkeletonSprite* s : soap()) {
    if (s->isVisible()) {
      EXPECT_TRUE(contactArea->getBoundingBox().containsPoint(pointOf(s)));
    }
  }
  EXPECT_EQ(timesPlayed("soap rub.mp3"), 1);  // its latch holds for 1.3 s
  EXPECT_EQ(timesPlayed("apply the soap.mp3"), 1);
  EXPECT_EQ(timesPlayed("Girl_Apply_Soap.mp3"), 1);
  EXPECT_FALSE(bath->panel()->isVisible());

  letGo();
  EXPECT_TRUE(bath->panel()->isVisible());
  EXPECT_TRUE(barItems[BathView::kSoap]->isVisible());
  EXPECT_EQ(state().currentTool, BathView::kNoTool);
  EXPECT_GE(effectsOf("Girl_Apply_Soap.mp3").back().stopTime, 0);
}

TEST_F(BathViewTest, ShowerWashesTheFoamOffLeavesDropsAndFinishesWithoutADoneFlag) {
  show(soap(), 40);
  show(shampoo(), 25);
  pick(BathView::kShower);
  EXPECT_EQ(state().currentTool, BathView::kShower);
  EXPECT_EQ(timesPlayed("shower time.mp3"), 1);
  EXPECT_FALSE(showerShadow->isVisible());
  // Sweep the spray over the girl in rows.
  for (float y = 360; y <= 780 && state().currentTool == BathView::kShower; y += 30)
    for (float x = 230; x <= 530 && state().currentTool == BathView::kShower; x += 30) rubAt(BathView::kShower, {x, y});
  ASSERT_EQ(state().currentTool, BathView::kNoTool) << "the shower never finished";
  EXPECT_EQ(shown(soap()), 0);
  EXPECT_EQ(shown(shampoo()), 0);
  EXPECT_GE(shown(drops()), BathView::kDrops - 10);
  h().advance(0.2);
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);
  for (BathView::Tool tool : {BathView::kSoap, BathView::kShampoo, BathView::kTowel}) EXPECT_FALSE(state().done[tool]);
  h().advance(0.2);
  EXPECT_EQ(heldTools[BathView::kShower]->getPosition(), Vec2(380, 1140));
  EXPECT_TRUE(showerShadow->isVisible());
}

TEST_F(BathViewTest, ShowerHeadNeverGoesBelowItsLowestPoint) {
  pick(BathView::kShower);
  for (float y : {900.0f, 300.0f, 100.0f, 0.0f}) {
    SCOPED_TRACE(y);
    moveFinger({380, y});
    const float fingerInLayer = bath->convertToNodeSpace({380, y}).y;
    EXPECT_NEAR(heldTools[BathView::kShower]->getPositionY(), std::max(fingerInLayer + 150, 377.6f), 1e-3);
    // The spray still follows the finger all the way down.
    EXPECT_NEAR(sprayArea->getPositionY(), fingerInLayer - 250, 1e-3);
  }
}

// ---- the towel ---------------------------------------------------------------------------------------

TEST_F(BathViewTest, TowelIsGreyedUntilATouchEndFindsADropAndAgainAfterThePreviousPage) {
  EXPECT_EQ(barItems[BathView::kTowel]->getOpacity(), 150);
  pick(BathView::kTowel);
  EXPECT_EQ(state().currentTool, BathView::kNoTool);  // greyed: not picked
  letGo();

  // The shower shows drops, but the towel wakes up only when the finger lifts.
  pick(BathView::kShower);
  rubAt(BathView::kShower, pointOf(drops()[1 - 1]));
  ASSERT_GT(shown(drops()), 0);
  EXPECT_EQ(barItems[BathView::kTowel]->getOpacity(), 150);
  letGo();
  EXPECT_EQ(barItems[BathView::kTowel]->getOpacity(), 255);

  toSecondPage();
  EXPECT_EQ(shown(drops()), 0);
  ASSERT_TRUE(h().tapImage("Bath_pre.png"));
  EXPECT_EQ(barItems[BathView::kTowel]->getOpacity(), 150);
  h().advance(0.6);
  pick(BathView::kTowel);
  EXPECT_EQ(state().currentTool, BathView::kNoTool);
}

TEST_F(BathViewTest, TowelWipesOneDropAMoveAndIdlesTheGirlOnItsFirstMove) {
  wetWithDrops(55);
  pick(BathView::kTowel);
  EXPECT_EQ(timesPlayed("Girl_Apply_Soap.mp3"), 1);  // she reacts at pick-up, as to every tool
  EXPECT_EQ(girl->getCurrent(1)->getAnimationName(), "Aply_Soap");
  rubAt(BathView::kTowel, pointOf(drops()[7 - 1]));
  EXPECT_EQ(shown(drops()), 54);
  EXPECT_EQ(girl->getCurrent(1)->getAnimationName(), "Idle_EB");
  EXPECT_GE(effectsOf("Girl_Apply_Soap.mp3").back().stopTime, 0);
  EXPECT_EQ(timesPlayed("Towel RUB.mp3"), 1);
}

// ---- pages ---------------------------------------------------------------------------------------------

TEST_F(BathViewTest, PagingHidesEveryBubbleAndDropButKeepsWhatIsDone) {
  show(soap(), 37);
  pick(BathView::kSoap);
  moveFinger(kNowhere);
  ASSERT_TRUE(state().done[BathView::kSoap]);
  letGo();
  show(shampoo(), 12);
  show(drops(), 30);

  toSecondPage();
  EXPECT_EQ(shown(soap()) + shown(shampoo()) + shown(drops()), 0);
  EXPECT_FALSE(heldTools[BathView::kShower]->isVisible());
  EXPECT_TRUE(state().done[BathView::kSoap]);
  EXPECT_EQ(nextPage->getOpacity(), 150);
  EXPECT_EQ(previousPage->getOpacity(), 255);
  EXPECT_NEAR(barItems[BathView::kPowder]->getPositionX(), 280, 1e-3);

  ASSERT_TRUE(h().tapImage("Bath_pre.png"));
  h().advance(0.6);
  EXPECT_TRUE(heldTools[BathView::kShower]->isVisible());
  EXPECT_NEAR(barItems[BathView::kSoap]->getPositionX(), 155, 1e-3);
  // The unfinished shampoo starts again from no foam.
  pick(BathView::kShampoo);
  moveFinger(kNowhere);
  EXPECT_EQ(shown(shampoo()), 0);
  EXPECT_FALSE(state().done[BathView::kShampoo]);
}

TEST_F(BathViewTest, TouchesBegunInTheTapLockAreIgnored) {
  struct Lock {
    const char* what;
    double seconds;  // how long the lock holds
  };
  for (Lock lock : {Lock{"paging", 0.5}, Lock{"a tool's return", 0.35}}) {
    SCOPED_TRACE(lock.what);
    if (std::string(lock.what) == "paging") {
      toSecondPage();
      ASSERT_TRUE(h().tapImage("Bath_pre.png"));
    } else {
      pick(BathView::kSoap);
      h().touchUp(kNowhere);
      h().step();
    }
    const double lockedAt = h().now();
    // Two frames before the lock ends the soap is back in the bar, ready to be picked.
    h().advance(lock.seconds - 2.0 / 60);
    ASSERT_TRUE(state().tapLock);
    ASSERT_TRUE(barItems[BathView::kSoap]->isVisible());
    ASSERT_NEAR(barItems[BathView::kSoap]->getPositionX(), 155, 1e-3);
    pick(BathView::kSoap);
    EXPECT_EQ(state().currentTool, BathView::kNoTool);
    moveFinger(bath->convertToWorldSpace(pointOf(soap()[1 - 1])));
    EXPECT_EQ(shown(soap()), 0);
    h().touchUp(kNowhere);
    h().step();
    h().advance(lock.seconds - (h().now() - lockedAt) + 0.05);
    EXPECT_FALSE(state().tapLock);
    pick(BathView::kSoap);
    EXPECT_EQ(state().currentTool, BathView::kSoap);
    letGo();
  }
}

TEST_F(BathViewTest, ATouchOnNothingPicksNothingAndItsMovesChangeNothing) {
  h().touchDown(onScreen({384, 600}));  // on the girl, not on a tool
  h().step();
  EXPECT_EQ(state().currentTool, BathView::kNoTool);
  for (SkeletonSprite* s : soap()) moveFinger(screenPointOf(s));
  EXPECT_EQ(shown(soap()) + shown(shampoo()) + shown(drops()), 0);
  EXPECT_EQ(contactArea->getPosition(), Vec2(100000, 100000));
  h().touchUp(kNowhere);
  h().step();
}

// ---- powder and spray ------------------------------------------------------------------------------------

TEST_F(BathViewTest, PowderCountsEachZoneOncePerPickAndNeedsAllFive) {
  toSecondPage();
  pick(BathView::kPowder);
  h().step(2);  // the picture swap runs as an action of its own
  EXPECT_EQ(barItems[BathView::kPowder]->imageName(), "Bath_Panel_Item41.png");
  for (int rub = 0; rub < 4; ++rub) rubAt(BathView::kPowder, powderZones[2]->getPosition());
  EXPECT_EQ(state().spotCount, 1);
  for (int zone : {1, 3, 4}) rubAt(BathView::kPowder, powderZones[zone]->getPosition());
  EXPECT_EQ(state().spotCount, 4);
  letGo();
  EXPECT_EQ(barItems[BathView::kPowder]->imageName(), "Bath_Panel_Item4.png");

  // A new pick counts afresh: all five are needed again.
  pick(BathView::kPowder);
  EXPECT_EQ(state().spotCount, 0);
  for (int zone = 1; zone <= 4; ++zone) rubAt(BathView::kPowder, powderZones[zone]->getPosition());
  EXPECT_FALSE(state().done[BathView::kPowder]);
  rubAt(BathView::kPowder, powderZones[5]->getPosition());
  EXPECT_TRUE(state().done[BathView::kPowder]);
  EXPECT_EQ(state().currentTool, BathView::kNoTool);
  letGo();
}

TEST_F(BathViewTest, AFinishedPowderOrSprayCountsNothing) {
  finishPowderAndSpray();
  ASSERT_TRUE(state().done[BathView::kPowder]);
  ASSERT_TRUE(state().done[BathView::kSpray]);
  h().advance(0.5);
  const int bursts = timesPlayed("ToolComplete.mp3");
  for (BathView::Tool tool : {BathView::kPowder, BathView::kSpray}) {
    SCOPED_TRACE(tool);
    pick(tool);
    EXPECT_EQ(state().currentTool, tool);  // a finished tool can still be used
    const int count = state().spotCount;
    for (int zone = 1; zone <= BathView::kPowderZones; ++zone) {
      rubAt(tool, powderZones[zone]->getPosition());
      EXPECT_EQ(powderZones[zone]->getOpacity(), 254);
    }
    EXPECT_EQ(state().spotCount, count);
    letGo();
  }
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), bursts);
}

// ---- the end ---------------------------------------------------------------------------------------------

TEST_F(BathViewTest, TheLevelEndsOnceOnTheFiveBarToolsAlone) {
  show(soap(), 37);
  pick(BathView::kSoap);
  moveFinger(kNowhere);
  letGo();
  show(shampoo(), 24);
  pick(BathView::kShampoo);
  moveFinger(kNowhere);
  letGo();
  wetWithDrops(5);
  pick(BathView::kTowel);
  moveFinger(kNowhere);
  letGo();
  for (BathView::Tool tool : {BathView::kSoap, BathView::kShampoo, BathView::kTowel}) ASSERT_TRUE(state().done[tool]);
  EXPECT_EQ(background->getOpacity(), 255);  // the shower was never finished; it is not needed

  finishPowderAndSpray();
  EXPECT_EQ(background->getOpacity(), 254);
  const int thanks = timesPlayed("thank you so much.mp3") + timesPlayed("thank you for help.mp3");
  EXPECT_EQ(thanks, 1);
  h().advance(1.1);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 1);
  EXPECT_TRUE(engine::testing::runsRepeatingAction(bath->panel()->nextItem));

  // Every tool can still be used afterwards; the end is not repeated.
  pick(BathView::kSpray);
  rubAt(BathView::kSpray, powderZones[1]->getPosition());
  letGo();
  ASSERT_TRUE(h().tapImage("Bath_pre.png"));
  h().advance(0.6);
  show(soap(), 40);
  pick(BathView::kShower);
  for (float y = 360; y <= 780 && state().currentTool == BathView::kShower; y += 30)
    for (float x = 230; x <= 530 && state().currentTool == BathView::kShower; x += 30) rubAt(BathView::kShower, {x, y});
  letGo();
  h().advance(1.5);
  EXPECT_EQ(timesPlayed("thank you so much.mp3") + timesPlayed("thank you for help.mp3"), 1);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 1);
  EXPECT_EQ(bath->panel()->nextItem->getNumberOfRunningActions(), 1u);
}

TEST_F(BathViewTest, NextAfterTheEndOpensLevelTwosIntroduction) {
  EXPECT_EQ(Which_level, 6);
  EXPECT_EQ(bath->panel()->previousItem->getScale(), 0.0f);
  ASSERT_TRUE(h().tapImage("SettingNext.png"));
  h().advance(1.5);
  EXPECT_EQ(Introductionlevel, 2);
  EXPECT_EQ(h().runningLayerName(), "IntroductionScreen");
}

// From the level's introduction the router's 1 s fade brings the bath in, and its end switches
// input on: the bath's own 2 s lock ends with it.
TEST_F(BathViewTest, InputComesOnWhenTheFadeFromTheIntroductionEnds) {
  Introductionlevel = 1;
  open<IntroductionScreen>(IntroductionScreen::createScene())->LevelNavigate();
  h().step();
  const double fadeStart = h().now();
  ASSERT_EQ(h().runningLayerName(), "BathView");
  while (transition() && h().now() < fadeStart + 2) {
    EXPECT_FALSE(inputOn());
    h().step();
  }
  EXPECT_NEAR(h().now() - fadeStart, 1.0, 3.0 / 60);
  EXPECT_TRUE(inputOn());
  bath = runningLayer<BathView>();
  findPictures();
  pick(BathView::kSoap);
  EXPECT_EQ(state().currentTool, BathView::kSoap);
}

}  // namespace
