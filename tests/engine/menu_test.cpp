// Menus driven through the real input path: touches queued on the dispatcher, delivered by the
// director's frame, hit-tested against the items' boxes.
#include "engine/nodes/Menu.h"

#include <functional>

#include <gtest/gtest.h>

#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "media_fixture.h"

using namespace engine;

namespace {

// The menu stands at the window centre (384, 512); its 48 x 32 item at the menu's origin
// covers (360..408, 496..528).
const Vec2 kOnItem(384, 512);
const Vec2 kOffItem(384, 600);

class MenuTest : public engine_test::MediaTest {
 public:
  MenuTest() {
    scene = Scene::create();
    // A layer behind the menu that hears every touch that is not swallowed before it.
    behind = Layer::create();
    scene->addChild(behind, -1);
    behindListener = TouchListener::create();
    behindListener->onTouchBegan = [this](Touch*, Event*) {
      ++behindTouches;
      return true;
    };
    behindListener->onTouchEnded = [this](Touch*, Event*) { ++behindEnds; };
    behindListener->onTouchCancelled = [this](Touch*, Event*) { ++behindCancels; };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(behindListener, behind);

    item = MenuItemImage::create("quadrants_48x32.png", "frame_0.png", [this](Ref* sender) {
      ++fired;
      lastSender = sender;
    });
    menu = Menu::create(item, nullptr);
    holder = Node::create();
    holder->addChild(menu);
    scene->addChild(holder);
    Director::instance().runWithScene(scene);
    harness.step();
  }

  Scene* scene = nullptr;
  Layer* behind = nullptr;
  TouchListener* behindListener = nullptr;
  Node* holder = nullptr;
  Menu* menu = nullptr;
  MenuItemImage* item = nullptr;
  int fired = 0;
  int behindTouches = 0;
  int behindEnds = 0;
  int behindCancels = 0;
  Ref* lastSender = nullptr;
};

TEST_F(MenuTest, ItemHasItsPictureSizeAndTheMenuStandsAtTheWindowCentre) {
  EXPECT_EQ(item->getContentSize(), Size(48, 32));
  EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(item->imageName(), "quadrants_48x32.png");
  EXPECT_EQ(menu->getPosition(), Vec2(384, 512));
  EXPECT_EQ(menu->getChildrenCount(), 1u);

  // A new normal picture resizes the item; one taken from a sprite too.
  item->setNormalImage("half_white_16x16.png");
  EXPECT_EQ(item->getContentSize(), Size(16, 16));
  EXPECT_EQ(item->imageName(), "half_white_16x16.png");
  item->setNormalImage(Sprite::create("frame_2.png"));
  EXPECT_EQ(item->getContentSize(), Size(14, 14));
  EXPECT_EQ(item->imageName(), "frame_2.png");
}

TEST_F(MenuTest, TapOnAnItemFiresItAndSwallowsTheTouch) {
  harness.tap(kOnItem);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(lastSender, item);
  EXPECT_EQ(behindTouches, 0);

  harness.tap(kOffItem);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(behindTouches, 1);

  // The edge of the box belongs to it.
  harness.tap(Vec2(408, 528));
  EXPECT_EQ(fired, 2);
}

TEST_F(MenuTest, ItemIsShownSelectedWhileTheFingerIsOnIt) {
  Texture* normal = item->shownTexture();
  harness.touchDown(kOnItem);
  harness.step();
  EXPECT_TRUE(item->isSelected());
  EXPECT_NE(item->shownTexture(), normal);
  EXPECT_EQ(item->shownTexture()->getName(), "frame_0.png");
  harness.touchMove(kOffItem);
  harness.step();
  EXPECT_FALSE(item->isSelected());
  harness.touchMove(kOnItem + Vec2(5, 5));
  harness.step();
  EXPECT_TRUE(item->isSelected());
  harness.touchUp(kOnItem + Vec2(5, 5));
  harness.step();
  EXPECT_FALSE(item->isSelected());
  EXPECT_EQ(item->shownTexture(), normal);
  EXPECT_EQ(fired, 1);
}

TEST_F(MenuTest, FiresOnlyWhenTheTouchEndsOnTheItem) {
  struct Case {
    const char* name;
    Vec2 down, via, up;
    int fires;
  };
  const Case cases[] = {
      {"down and up on the item", kOnItem, kOnItem + Vec2(10, 0), kOnItem + Vec2(10, 0), 1},
      {"slides off and ends off", kOnItem, kOffItem, kOffItem, 0},
      {"slides off and comes back", kOnItem, kOffItem, kOnItem, 1},
      {"begins off and slides on", kOffItem, kOnItem, kOnItem, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fired = 0;
    harness.touchDown(c.down);
    harness.step();
    harness.touchMove(c.via);
    harness.step();
    harness.touchUp(c.up);
    harness.step();
    EXPECT_EQ(fired, c.fires);
  }
}

// A touch whose end would never reach its claimer (input off when the finger lifts, or the same
// finger pressed again with its release lost) is cancelled for it: the menu lets its item go and
// takes the next tap, a layer's listener hears the cancel instead of holding the touch for good.
TEST_F(MenuTest, ATouchWhoseEndIsLostIsCancelledForWhoeverClaimedIt) {
  EventDispatcher& events = Director::instance().getEventDispatcher();
  auto liftWhile = [this](const std::function<void(bool)>& off) {
    return [this, off](Vec2 at) {
      off(true);
      harness.touchUp(at);
      harness.step();
      off(false);
    };
  };
  auto liftWithInputOff = liftWhile([&events](bool off) { events.setEnabled(!off); });
  auto liftWithListenerOff = liftWhile([this](bool off) { behindListener->setEnabled(!off); });
  auto pressAgainElsewhere = [this](Vec2) {
    harness.touchDown(kOffItem + Vec2(20, 0));
    harness.step();
    harness.touchUp(kOffItem + Vec2(20, 0));
    harness.step();
  };
  struct Case {
    const char* name;
    Vec2 at;  // where the lost touch begins: the menu or the layer behind claims it
    std::function<void(Vec2)> lose;
    int behindEnds, behindCancels;  // what the layer heard of both touches
  };
  const Case cases[] = {
      {"menu, lifted while input is off", kOnItem, liftWithInputOff, 0, 0},
      {"menu, pressed again elsewhere", kOnItem, pressAgainElsewhere, 1, 0},
      {"layer, lifted while input is off", kOffItem, liftWithInputOff, 0, 1},
      {"layer, lifted while its listener is off", kOffItem, liftWithListenerOff, 0, 1},
      {"layer, pressed again elsewhere", kOffItem, pressAgainElsewhere, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fired = behindEnds = behindCancels = 0;
    harness.touchDown(c.at);
    harness.step();
    c.lose(c.at);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    EXPECT_EQ(behindEnds, c.behindEnds);
    EXPECT_EQ(behindCancels, c.behindCancels);
    harness.tap(kOnItem);
    EXPECT_EQ(fired, 1) << "the menu takes the next tap";
  }
}

TEST_F(MenuTest, NothingThatCannotBeSeenOrUsedIsHit) {
  struct Case {
    const char* name;
    std::function<void(MenuTest&)> set, undo;
  };
  const Case cases[] = {
      {"item disabled", [](MenuTest& t) { t.item->setEnabled(false); }, [](MenuTest& t) { t.item->setEnabled(true); }},
      {"menu disabled", [](MenuTest& t) { t.menu->setEnabled(false); }, [](MenuTest& t) { t.menu->setEnabled(true); }},
      {"item hidden", [](MenuTest& t) { t.item->setVisible(false); }, [](MenuTest& t) { t.item->setVisible(true); }},
      {"menu hidden", [](MenuTest& t) { t.menu->setVisible(false); }, [](MenuTest& t) { t.menu->setVisible(true); }},
      {"ancestor hidden", [](MenuTest& t) { t.holder->setVisible(false); },
       [](MenuTest& t) { t.holder->setVisible(true); }},
      {"item at scale 0", [](MenuTest& t) { t.item->setScale(0); }, [](MenuTest& t) { t.item->setScale(1); }},
      {"menu at scale 0", [](MenuTest& t) { t.menu->setScale(0); }, [](MenuTest& t) { t.menu->setScale(1); }},
      {"ancestor at scale 0", [](MenuTest& t) { t.holder->setScale(0); }, [](MenuTest& t) { t.holder->setScale(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fired = behindTouches = 0;
    c.set(*this);
    harness.tap(kOnItem);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(behindTouches, 1);  // not swallowed: the touch goes on to what lies behind
    c.undo(*this);
    harness.tap(kOnItem);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(behindTouches, 1);
  }
}

TEST_F(MenuTest, ItemDisabledWhileHeldDoesNotFire) {
  harness.touchDown(kOnItem);
  harness.step();
  item->setEnabled(false);
  harness.touchUp(kOnItem);
  harness.step();
  EXPECT_EQ(fired, 0);
}

TEST_F(MenuTest, FrontItemWinsWhereItemsOverlap) {
  int backFired = 0, frontFired = 0;
  auto* back = MenuItemImage::create("quadrants_48x32.png", "", [&](Ref*) { ++backFired; });
  auto* front = MenuItemImage::create("half_white_16x16.png", "", [&](Ref*) { ++frontFired; });
  Menu* m = Menu::create(back, front);
  m->setPosition(Vec2(100, 100));
  scene->addChild(m);
  harness.tap(Vec2(100, 100));
  EXPECT_EQ(frontFired, 1);
  EXPECT_EQ(backFired, 0);
  harness.tap(Vec2(120, 100));  // outside the small front item, inside the back one
  EXPECT_EQ(backFired, 1);
}

TEST_F(MenuTest, CallbackMayRemoveTheMenuAndItsItem) {
  bool stillThere = true;
  item->setCallback([&](Ref* sender) {
    ++fired;
    menu->removeFromParent();
    // The item is still alive for the rest of its callback.
    stillThere = static_cast<MenuItem*>(sender)->getContentSize() == Size(48, 32);
  });
  harness.tap(kOnItem);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(stillThere);
  EXPECT_EQ(holder->getChildrenCount(), 0u);
  harness.step(3);
  harness.tap(kOnItem);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(behindTouches, 1);
}

TEST_F(MenuTest, CreationSkipsNullItemsAndAlignsItems) {
  auto* a = MenuItemImage::create("quadrants_48x32.png", "");
  auto* b = MenuItemImage::create("half_white_16x16.png", "");
  Menu* m = Menu::create(a, nullptr, b);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->getChildrenCount(), 2u);
  EXPECT_EQ(Menu::createWithArray({nullptr})->getChildrenCount(), 0u);

  m->alignItemsHorizontallyWithPadding(10);  // 48 + 10 + 16 = 74 wide, centred on the origin
  EXPECT_EQ(a->getPosition(), Vec2(-37 + 24, 0));
  EXPECT_EQ(b->getPosition(), Vec2(-37 + 58 + 8, 0));
  m->alignItemsVerticallyWithPadding(10);  // 32 + 10 + 16 = 58 tall, first on top
  EXPECT_EQ(a->getPosition(), Vec2(0, 29 - 16));
  EXPECT_EQ(b->getPosition(), Vec2(0, 29 - 42 - 8));
}

TEST_F(MenuTest, MissingPictureGivesAnEmptyItemThatIsNeverHit) {
  auto* missing = MenuItemImage::create("no_such_button.png", "no_such_button.png", [this](Ref*) { ++fired; });
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->getContentSize(), Size(0, 0));
  EXPECT_EQ(missing->imageName(), "no_such_button.png");
  EXPECT_EQ(engineLogsMentioning("no_such_button.png"), 1);
  Menu* m = Menu::create(missing);
  m->setPosition(Vec2(100, 100));
  scene->addChild(m);
  harness.tap(Vec2(100, 100));
  EXPECT_EQ(fired, 0);
}

}  // namespace
