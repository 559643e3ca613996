// The dress-up, played through the harness as a child plays it: categories opened and closed by
// their items, thumbnails tapped, pages turned by the lit arrows, the girl tapped, done tapped on
// the settings panel. We look at the girl's slots, the shared globals, the sounds and the panels.
#include "jobs/nanny/Dressup_View.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/nodes/Menu.h"
#include "engine/testing/Harness.h"
#include "helpers/GameFixture.h"
#include "screens/SettingPanel.h"
#include "state/Globals.h"

namespace {

using Category = Dressup_View::Category;

constexpr double kTapsFrom = 3.1;  // the entry lock ends at 3 s
constexpr double kAfterCategoryPage = 0.8;
constexpr double kAfterItemPage = 1.1;
constexpr double kAfterOpen = 1.6;
constexpr double kAfterChoice = 0.6;
constexpr double kAfterClose = 0.4;

constexpr const char* kPraise[] = {
    "amazing.mp3",    "awesome.mp3",  "cool.mp3",         "fantastic.mp3",    "good choice.mp3",
    "gorgeous.mp3",   "great.mp3",    "lovely.mp3",       "mind blowing.mp3", "nice choice.mp3",
    "super cool.mp3", "teriffic.mp3", "very stylish.mp3", "very unique.mp3",
};
constexpr const char* kReactionVoices[] = {"Baby_Wear_Cloth.mp3", "Baby_Smile.mp3", "Baby_Happy.mp3",
                                           "Baby_Wear_Shoes.mp3"};

int* const kWorn[] = {&Selected_Top,   &Selected_Bottom, &Selected_Cap, &Selected_Shock,
                      &Selected_Shoes, &Selected_Glass,  &Selected_Toy};

class DressupTest : public GameTest {
 protected:
  Dressup_View* openDressup() {
    view = open<Dressup_View>(Dressup_View::createScene());
    return view;
  }
  // A fresh visit, played up to the end of the entry lock.
  void start() {
    ASSERT_NE(openDressup(), nullptr);
    h().advance(kTapsFrom);
  }

  void tap(engine::Node* node, double thenWait) {
    ASSERT_NE(node, nullptr);
    tapNode(h(), node);
    h().advance(thenWait);
  }

  // Opens a category by its item, turning the category page first when it is on the other one.
  void openCategory(int k) {
    int page = k >= Category::kGoggles ? 2 : 1;
    if (view->getCategoryPage() != page)
      tap(page == 2 ? view->getCategoryDown() : view->getCategoryUp(), kAfterCategoryPage);
    tap(view->getCategoryItem(k), kAfterOpen);
  }
  void closePanel() { tap(view->getCloseItem(), kAfterClose); }

  // Taps thumbnail n of the open category, turning its item page first when needed.
  void choose(int k, int n) {
    int page = n > (k <= Category::kTrousers ? 4 : 5) ? 2 : 1;
    if (view->getItemPage() != page) tap(page == 2 ? view->getItemDown() : view->getItemUp(), kAfterItemPage);
    tap(view->getThumbnail(k, n), kAfterChoice);
  }
  // Opens the category, chooses item n and closes the panel.
  void wear(int k, int n) {
    openCategory(k);
    choose(k, n);
    closePanel();
  }

  float alpha(const std::string& slot) const {
    engine::SkeletonSlot* s = view->getGirl()->findSlot(slot);
    return s ? s->getAlpha() : -1;
  }
  static int timesPlayedAny(std::initializer_list<const char*> files) {
    int n = 0;
    for (const char* f : files) n += timesPlayed(f);
    return n;
  }
  static int praiseCount() {
    int n = 0;
    for (const char* f : kPraise) n += timesPlayed(f);
    return n;
  }
  static int reactionCount() {
    int n = 0;
    for (const char* f : kReactionVoices) n += timesPlayed(f);
    return n;
  }
  bool wobbles(int k, int n) const { return engine::testing::runsRepeatingAction(view->getThumbnail(k, n)); }

  Dressup_View* view = nullptr;
};

// ---- choosing, re-choosing the worn item, choosing another --------------------------------------

struct ClothingCase {
  Category category;
  const char* family;
  int first;  // on page 1
  int other;  // on page 2
  const char* sparkle;
  const char* defaultGarment;  // back when the worn item comes off; null: none
};
constexpr ClothingCase kClothing[] = {
    {Category::kTops, "TShirt", 2, 6, "Sparkle 1.mp3", "TShirt/DF"},
    {Category::kTrousers, "Pent", 1, 7, "Sparkle 2.mp3", "Pent/DF"},
    {Category::kCaps, "Cap", 3, 10, "Sparkle 2.mp3", nullptr},
    {Category::kSocks, "Socks", 5, 6, "Sparkle 3.mp3", nullptr},
    {Category::kShoes, "Shoes", 4, 8, "Sparkle 4.mp3", nullptr},
    {Category::kGoggles, "Googles", 1, 9, "Sparkle 1.mp3", nullptr},
};

TEST_F(DressupTest, ChoosingReChoosingAndChoosingAnotherInEveryClothingCategory) {
  for (const ClothingCase& c : kClothing) {
    SCOPED_TRACE(c.family);
    ResetGameGlobals();
    start();
    auto slot = [&](int n) { return std::string(c.family) + "/" + std::to_string(n); };
    int& worn = *kWorn[c.category - 1];

    openCategory(c.category);
    ASSERT_TRUE(view->isCategoryOpen());
    int sparkles = timesPlayed(c.sparkle);
    choose(c.category, c.first);
    EXPECT_EQ(worn, c.first);
    EXPECT_EQ(alpha(slot(c.first)), 1.0f);
    if (c.defaultGarment) {
      EXPECT_EQ(alpha(c.defaultGarment), 0.0f);
    }
    EXPECT_EQ(timesPlayed(c.sparkle), sparkles + 1);
    EXPECT_TRUE(wobbles(c.category, c.first));
    EXPECT_TRUE(view->isChosen(c.category));

    // Another item, on the second page: the first comes off, only the new one wobbles.
    choose(c.category, c.other);
    EXPECT_EQ(worn, c.other);
    EXPECT_EQ(alpha(slot(c.first)), 0.0f);
    EXPECT_EQ(alpha(slot(c.other)), 1.0f);
    EXPECT_FALSE(wobbles(c.category, c.first));
    EXPECT_EQ(view->getThumbnail(c.category, c.first)->getRotation(), 0.0f);
    EXPECT_TRUE(wobbles(c.category, c.other));

    // The worn item again: taken off; the default garment comes back only for tops and trousers.
    choose(c.category, c.other);
    EXPECT_EQ(worn, 0);
    EXPECT_FALSE(wobbles(c.category, c.other));
    for (engine::SkeletonSlot* s : view->getGirl()->getSlots()) {
      if (s->getName().find(c.family) == std::string::npos) continue;
      SCOPED_TRACE(s->getName());
      bool isDefault = c.defaultGarment && s->getName() == c.defaultGarment;
      EXPECT_EQ(s->getAlpha(), isDefault ? 1.0f : 0.0f);
    }
    EXPECT_TRUE(view->isChosen(c.category));  // the mark stays
  }
}

TEST_F(DressupTest, ToyInHandFollowsTheToyChosenAndGoesWhenItIsTappedAgain) {
  start();
  openCategory(Category::kToys);
  choose(Category::kToys, 4);
  EXPECT_EQ(Selected_Toy, 4);
  EXPECT_TRUE(view->getToyInHand()->isVisible());
  EXPECT_EQ(view->getToyInHand()->imageName(), "dressupThumbToy4.png");
  EXPECT_EQ(timesPlayed("Sparkle 1.mp3"), 1);
  EXPECT_EQ(reactionCount(), 0);  // no reaction and no praise for toys
  h().advance(0.5);
  EXPECT_EQ(praiseCount(), 0);

  choose(Category::kToys, 9);
  EXPECT_EQ(view->getToyInHand()->imageName(), "dressupThumbToy9.png");
  EXPECT_FALSE(wobbles(Category::kToys, 4));
  choose(Category::kToys, 9);
  EXPECT_EQ(Selected_Toy, 0);
  EXPECT_FALSE(view->getToyInHand()->isVisible());
  EXPECT_TRUE(view->isChosen(Category::kToys));
}

// ---- completion -------------------------------------------------------------------------------

struct OrderCase {
  const char* name;
  std::vector<int> order;
};

TEST_F(DressupTest, EveryCategoryChosenCompletesOnceWhateverComesLast) {
  const OrderCase kOrders[] = {
      {"toy last", {1, 2, 3, 4, 5, 6, 7}},
      {"goggles last", {7, 1, 2, 3, 4, 5, 6}},
  };
  for (const OrderCase& o : kOrders) {
    SCOPED_TRACE(o.name);
    ResetGameGlobals();
    start();
    SettingPanel* panel = view->panel();
    ASSERT_NE(panel->doneItem, nullptr);
    int bursts = timesPlayed("PhaseComplete.mp3");
    for (std::size_t i = 0; i < o.order.size(); ++i) {
      EXPECT_FALSE(panel->doneItem->isEnabled());
      EXPECT_EQ(view->getBackground()->getOpacity(), Dressup_View::kLevelOpen);
      openCategory(o.order[i]);
      choose(o.order[i], 2);
      if (i + 1 < o.order.size()) closePanel();
    }
    // Completed by the last choice itself.
    EXPECT_EQ(view->getBackground()->getOpacity(), Dressup_View::kLevelDone);
    EXPECT_TRUE(panel->doneItem->isEnabled());
    h().advance(1.0);
    EXPECT_TRUE(engine::testing::runsRepeatingAction(panel->doneItem));
    EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), bursts + 1);

    // Everything taken off again, then put on again: still done, no second burst or pulse.
    closePanel();
    for (int k = 1; k <= Dressup_View::kCategoryCount; ++k) {
      openCategory(k);
      choose(k, 2);
      EXPECT_EQ(*kWorn[k - 1], 0);
      choose(k, 3);
      closePanel();
    }
    h().advance(1.5);
    EXPECT_EQ(view->getBackground()->getOpacity(), Dressup_View::kLevelDone);
    EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), bursts + 1);
    EXPECT_EQ(panel->doneItem->getNumberOfRunningActions(), 1u);
  }
}

TEST_F(DressupTest, DoneTappedTwiceFinishesOnceAndClearsThePanelsAway) {
  start();
  for (int k = 1; k <= Dressup_View::kCategoryCount; ++k) wear(k, 1);
  h().advance(1.5);
  SettingPanel* panel = view->panel();
  int bursts = timesPlayed("PhaseComplete.mp3");
  ASSERT_EQ(bursts, 1);

  tapNode(h(), panel->doneItem);
  tapNode(h(), panel->doneItem);  // still in place: it leaves only after its bounce
  h().advance(1.2);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), bursts + 1);
  EXPECT_TRUE(engine::testing::runsRepeatingAction(panel->nextItem));
  EXPECT_EQ(panel->nextItem->getNumberOfRunningActions(), 1u);
  EXPECT_FALSE(h().tapImage("dressupPanel.png"));
  EXPECT_FALSE(h().tapImage("dressupPanelItem1.png"));
  EXPECT_FALSE(h().tapImage("dressupPanelDown.png"));
  // The girl and what she wears stay.
  EXPECT_EQ(alpha("TShirt/1"), 1.0f);
  EXPECT_TRUE(view->getToyInHand()->isVisible());

  // Next goes on to level 3's introduction.
  standInFor("IntroductionScreen");
  tapNode(h(), panel->nextItem);
  EXPECT_GT(runUntilLeft("Dressup_View", 2.0), 0);
  EXPECT_EQ(Introductionlevel, 3);
}

// ---- the panels -------------------------------------------------------------------------------

TEST_F(DressupTest, CategoryTapRightAfterCloseLeavesTheItemPanelReachable) {
  start();
  openCategory(Category::kTops);
  tapNode(h(), view->getCloseItem());
  h().step(2);  // inside the close's 0.1 s slide
  tapNode(h(), view->getCategoryItem(Category::kCaps));
  h().advance(kAfterClose);
  EXPECT_FALSE(view->isCategoryOpen());
  EXPECT_NEAR(view->getItemPanel()->getPositionX(), -215, 0.5);

  openCategory(Category::kCaps);
  EXPECT_NEAR(view->getItemPanel()->getPositionX(), 85, 0.5);
  EXPECT_NEAR(view->getCloseItem()->getPositionX(), 170, 0.5);
  EXPECT_NEAR(view->getThumbnail(Category::kCaps, 1)->getPositionX(), 85, 0.5);
  choose(Category::kCaps, 1);
  EXPECT_EQ(Selected_Cap, 1);
  closePanel();
  EXPECT_FALSE(view->isCategoryOpen());
  EXPECT_NEAR(view->getThumbnail(Category::kCaps, 1)->getPositionX(), -215, 0.5);
}

TEST_F(DressupTest, CategoryTapsWhileAnItemPanelIsOpenDoNothing) {
  start();
  openCategory(Category::kTops);
  // Category 3's item shows between two thumbnails of the open panel.
  tap(view->getCategoryItem(Category::kCaps), kAfterOpen);
  EXPECT_EQ(view->getCurrentCategory(), Category::kTops);
  EXPECT_NEAR(view->getThumbnail(Category::kTops, 1)->getPositionX(), 85, 0.5);
  EXPECT_NEAR(view->getThumbnail(Category::kCaps, 1)->getPositionX(), -215, 0.5);
}

TEST_F(DressupTest, OnlyTheLitArrowOfEachPairTurnsThePage) {
  start();
  tap(view->getCategoryUp(), kAfterCategoryPage);  // dim on page 1
  EXPECT_EQ(view->getCategoryPage(), 1);
  tap(view->getCategoryDown(), kAfterCategoryPage);
  EXPECT_EQ(view->getCategoryPage(), 2);
  EXPECT_EQ(view->getCategoryItem(6)->getScale(), 1.0f);
  EXPECT_EQ(view->getCategoryItem(1)->getScale(), 0.0f);
  tap(view->getCategoryDown(), kAfterCategoryPage);  // dim on page 2
  EXPECT_EQ(view->getCategoryPage(), 2);

  tap(view->getCategoryItem(Category::kToys), kAfterOpen);
  tap(view->getItemUp(), kAfterItemPage);
  EXPECT_EQ(view->getItemPage(), 1);
  tap(view->getItemDown(), kAfterItemPage);
  EXPECT_EQ(view->getItemPage(), 2);
  EXPECT_NEAR(view->getThumbnail(Category::kToys, 6)->getPositionX(), 85, 0.5);
  EXPECT_NEAR(view->getThumbnail(Category::kToys, 1)->getPositionX(), -215, 0.5);
  tap(view->getItemDown(), kAfterItemPage);
  EXPECT_EQ(view->getItemPage(), 2);
}

// Taps inside a tap lock are dropped, not kept for later.
struct LockCase {
  const char* name;
  bool fromEntry;  // the lock of the scene's start: no set-up, timed from the scene's start
  std::function<void()> setUp;  // the tap that sets the lock
  std::function<engine::Node*(Dressup_View*)> target;
  double inside, after;  // when the target is tapped, from the end of the set-up
  std::function<bool(Dressup_View*)> acted;
};

TEST_F(DressupTest, TapsInsideTheTapLockAreIgnoredNotQueued) {
  const LockCase kLocks[] = {
      {"the first 3 s", true, [] {}, [](Dressup_View* v) { return v->getCategoryItem(1); }, 2.0, 3.1,
       [](Dressup_View* v) { return v->isCategoryOpen(); }},
      {"0.5 s after a choice", false,
       [this] {
         openCategory(Category::kTops);
         tapNode(h(), view->getThumbnail(Category::kTops, 1));
       },
       [](Dressup_View* v) { return v->getThumbnail(Category::kTops, 2); }, 0.3, 0.6,
       [](Dressup_View*) { return Selected_Top == 2; }},
      {"0.7 s after a category page", false, [this] { tapNode(h(), view->getCategoryDown()); },
       [](Dressup_View* v) { return v->getCategoryItem(Category::kGoggles); }, 0.55, 0.8,
       [](Dressup_View* v) { return v->isCategoryOpen(); }},
      {"1.05 s after an item page", false,
       [this] {
         openCategory(Category::kToys);
         tapNode(h(), view->getItemDown());
       },
       [](Dressup_View* v) { return v->getThumbnail(Category::kToys, 6); }, 0.8, 1.1,
       [](Dressup_View*) { return Selected_Toy == 6; }},
      {"1.5 s after opening a category", false, [this] { tapNode(h(), view->getCategoryItem(Category::kSocks)); },
       [](Dressup_View* v) { return v->getThumbnail(Category::kSocks, 1); }, 1.0, 1.6,
       [](Dressup_View*) { return Selected_Shock == 1; }},
      {"0.3 s after closing", false,
       [this] {
         openCategory(Category::kTops);
         tapNode(h(), view->getCloseItem());
       },
       [](Dressup_View* v) { return v->getCategoryItem(Category::kCaps); }, 0.05, 0.4,
       [](Dressup_View* v) { return v->isCategoryOpen(); }},
  };
  for (const LockCase& c : kLocks) {
    SCOPED_TRACE(c.name);
    ResetGameGlobals();
    ASSERT_NE(openDressup(), nullptr);
    if (!c.fromEntry) h().advance(kTapsFrom);
    c.setUp();
    const double from = h().now();
    h().advance(c.inside);
    tapNode(h(), c.target(view));
    h().step(2);
    EXPECT_FALSE(c.acted(view)) << "inside the lock";
    h().advance(from + c.after - h().now());
    EXPECT_FALSE(c.acted(view)) << "kept for later";
    tapNode(h(), c.target(view));
    h().step(2);
    EXPECT_TRUE(c.acted(view)) << "after the lock";
  }
}

// ---- visits -----------------------------------------------------------------------------------

TEST_F(DressupTest, ASecondVisitStartsWithNothingWornAndKeepsTheChoices) {
  start();
  wear(Category::kTops, 2);
  wear(Category::kCaps, 3);
  ASSERT_EQ(Selected_Top, 2);

  start();  // the level again, in the same process
  EXPECT_EQ(Selected_Top, 2);
  EXPECT_EQ(Selected_Cap, 3);
  EXPECT_EQ(alpha("TShirt/2"), 0.0f);
  EXPECT_EQ(alpha("Cap/3"), 0.0f);
  EXPECT_EQ(alpha("TShirt/DF"), 1.0f);
  EXPECT_EQ(alpha("Pent/DF"), 1.0f);
  for (int k = 1; k <= Dressup_View::kCategoryCount; ++k) EXPECT_FALSE(view->isChosen(k));

  // The kept top: the first tap takes it off, with nothing to see; the second puts it on.
  openCategory(Category::kTops);
  choose(Category::kTops, 2);
  EXPECT_EQ(Selected_Top, 0);
  EXPECT_EQ(alpha("TShirt/2"), 0.0f);
  EXPECT_EQ(alpha("TShirt/DF"), 1.0f);
  EXPECT_FALSE(view->isChosen(Category::kTops));
  choose(Category::kTops, 2);
  EXPECT_EQ(Selected_Top, 2);
  EXPECT_EQ(alpha("TShirt/2"), 1.0f);
  EXPECT_TRUE(view->isChosen(Category::kTops));
}

// ---- the girl ---------------------------------------------------------------------------------

TEST_F(DressupTest, ReactionsAndPraiseComeAtMostOncePerFourSeconds) {
  start();
  openCategory(Category::kTops);
  double first = h().now();
  for (int n = 1; n <= 4; ++n) choose(Category::kTops, n);  // a choice every 0.6 s
  EXPECT_EQ(reactionCount(), 1);
  EXPECT_EQ(praiseCount(), 1);
  h().advance(first + 4.1 - h().now());
  choose(Category::kTops, 1);
  h().advance(0.4);
  EXPECT_EQ(reactionCount(), 2);
  EXPECT_EQ(praiseCount(), 2);
}

TEST_F(DressupTest, GirlTapReactsOnceAndNotAgainDuringItsCoolDown) {
  start();
  const engine::Vec2 girl = view->convertToWorldSpace(view->getGirlHitArea()->getPosition());
  h().tap(girl);
  EXPECT_EQ(timesPlayed("Baby_Happy.mp3"), 1);
  h().advance(1.0);
  h().tap(girl);
  EXPECT_EQ(timesPlayed("Baby_Happy.mp3"), 1);
  h().advance(2.1);
  h().tap(girl);
  EXPECT_EQ(timesPlayed("Baby_Happy.mp3"), 2);
  // Outside her hit area: nothing.
  h().advance(3.1);
  h().tap(view->convertToWorldSpace(engine::Vec2(620, 900)));
  EXPECT_EQ(timesPlayed("Baby_Happy.mp3"), 2);
}

}  // namespace
