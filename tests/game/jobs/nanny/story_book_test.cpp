// The story book, played the way a child plays it: opened from the bedtime hub's book icon, the
// closed book tapped open, its halves tapped to turn the pages, left by its panel's back item.
#include "jobs/nanny/BookStoryView.h"

#include <gtest/gtest.h>

#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "helpers/GameFixture.h"
#include "jobs/nanny/SleepView.h"
#include "screens/SettingPanel.h"

using engine::Vec2;

namespace {

constexpr Vec2 kBookIcon = {620, 220};
constexpr Vec2 kClosedBook = {384, 220};
constexpr Vec2 kRightHalf = {500, 300};
constexpr Vec2 kLeftHalf = {260, 300};
constexpr double kTurn = 6 * 0.08 + 0.5;  // the frames and their tail
constexpr const char* kRhymes[] = {"baba black sheep NEW EDIT.mp3", "Little TeaPot.mp3", "Jack And Jill.mp3"};

class BookStoryViewTest : public GameTest {
 protected:
  BookStoryView* openBookLayer() {
    hub = open<SleepView>(SleepView::createScene());
    LayerFinger(h(), hub).tap(kBookIcon);
    h().advance(0.25);
    book = childOfClass<BookStoryView>(hub);
    return book;
  }
  LayerFinger finger() { return {h(), book}; }
  // The closed book tapped open, the open book shown.
  void openTheBook() {
    finger().tap(kClosedBook);
    ASSERT_EQ(book->page(), 1);
    h().advance(0.3);
  }
  // Turned on to `page`, each turn left to end.
  void toPage(int page) {
    openTheBook();
    while (book->page() < page) {
      finger().tap(kRightHalf);
      h().advance(kTurn + 0.05);
    }
  }

  SleepView* hub = nullptr;
  BookStoryView* book = nullptr;
};

TEST_F(BookStoryViewTest, TheBookIconOpensTheLayerAndTheBookOpensOnPageOne) {
  ASSERT_NE(openBookLayer(), nullptr);
  EXPECT_TRUE(isSubView);
  EXPECT_EQ(book->getLocalZOrder(), 100);
  EXPECT_EQ(timesPlayed("ITS STORY TIME.mp3"), 1);
  EXPECT_FALSE(hub->panel()->menu->isEnabled());
  EXPECT_EQ(book->panel()->levelItem->getNormalImage(), "SettingBack.png");
  EXPECT_EQ(book->closedBook()->getOpacity(), BookStoryView::kClosed);
  EXPECT_FALSE(book->openBook()->isVisible());

  finger().tap(kClosedBook);
  EXPECT_EQ(book->page(), 1);
  EXPECT_EQ(book->closedBook()->getOpacity(), BookStoryView::kOpened);
  EXPECT_EQ(timesPlayed("Book Open.mp3"), 1);
  EXPECT_TRUE(book->isHappyLocked());
  h().advance(0.25);
  EXPECT_FALSE(book->closedBook()->isVisible());
  EXPECT_TRUE(book->openBook()->isVisible());
  EXPECT_EQ(book->openBook()->imageName(), "BV_Book_Animation1.png");
  // Its place is now the open book's right half: a tap there turns the page, never opens again.
  finger().tap(kClosedBook);
  EXPECT_EQ(book->page(), 2);
  EXPECT_EQ(book->closedBook()->getOpacity(), BookStoryView::kOpened);
}

// From each page, which half turns it and to where.
struct TurnCase {
  int page;
  bool right;
  int newPage;  // the same page: nothing happens
  const char* restingFrame;
};
class BookTurnTest : public BookStoryViewTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(BookTurnTest, TurnsOnlyWhereThePageAllows) {
  const TurnCase c = GetParam();
  ASSERT_NE(openBookLayer(), nullptr);
  toPage(c.page);
  ASSERT_EQ(book->page(), c.page);
  const int opens = timesPlayed("Book Open.mp3");
  finger().tap(c.right ? kRightHalf : kLeftHalf);
  EXPECT_EQ(book->page(), c.newPage);
  EXPECT_EQ(timesPlayed("Book Open.mp3"), opens + (c.newPage != c.page ? 1 : 0));
  h().advance(kTurn + 0.05);
  EXPECT_EQ(book->openBook()->imageName(), c.restingFrame);
}

INSTANTIATE_TEST_SUITE_P(Pages, BookTurnTest,
                         ::testing::Values(TurnCase{1, true, 2, "BV_Book_Animation6.png"},
                                           TurnCase{1, false, 1, "BV_Book_Animation1.png"},
                                           TurnCase{2, true, 3, "BV_Book_Animation11.png"},
                                           TurnCase{2, false, 1, "BV_Book_Animation1.png"},
                                           TurnCase{3, true, 3, "BV_Book_Animation11.png"},
                                           TurnCase{3, false, 2, "BV_Book_Animation6.png"}));

TEST_F(BookStoryViewTest, TapsDuringATurnAreIgnored) {
  ASSERT_NE(openBookLayer(), nullptr);
  // Right after the tap that opens it the book is still on its way in.
  finger().tap(kClosedBook);
  finger().tap(kRightHalf);
  EXPECT_EQ(book->page(), 1);
  h().advance(0.3);

  finger().tap(kRightHalf);
  ASSERT_EQ(book->page(), 2);
  h().advance(0.2);
  finger().tap(kRightHalf);
  finger().tap(kLeftHalf);
  h().advance(kTurn - 0.3);  // its tail still runs
  finger().tap(kRightHalf);
  EXPECT_EQ(book->page(), 2);
  h().advance(0.1);
  finger().tap(kRightHalf);
  EXPECT_EQ(book->page(), 3);
}

TEST_F(BookStoryViewTest, ATurnCutsTheRhymeAndTheNewOneComesHalfASecondLater) {
  ASSERT_NE(openBookLayer(), nullptr);
  finger().tap(kClosedBook);
  EXPECT_FALSE(IsPoemRead);
  h().advance(0.45);
  EXPECT_EQ(timesPlayed(kRhymes[0]), 0);
  h().advance(0.1);
  ASSERT_EQ(timesPlayed(kRhymes[0]), 1);
  EXPECT_TRUE(IsPoemRead) << "as the rhyme starts";

  h().advance(1.0);
  finger().tap(kRightHalf);
  EXPECT_GE(effectsOf(kRhymes[0])[0].stopTime, 0) << "the turn stops the rhyme";
  h().advance(0.45);
  EXPECT_EQ(timesPlayed(kRhymes[1]), 0);
  h().advance(0.1);
  EXPECT_EQ(timesPlayed(kRhymes[1]), 1);

  // Back to page 1: its rhyme again.
  h().advance(kTurn);
  finger().tap(kLeftHalf);
  h().advance(0.55);
  EXPECT_EQ(timesPlayed(kRhymes[0]), 2);
}

// A turn inside the half second after the opening cancels the rhyme that was coming.
TEST_F(BookStoryViewTest, ATurnBeforeTheFirstRhymeCancelsIt) {
  ASSERT_NE(openBookLayer(), nullptr);
  finger().tap(kClosedBook);
  h().advance(0.3);
  finger().tap(kRightHalf);
  ASSERT_EQ(book->page(), 2);
  h().advance(0.45);
  EXPECT_EQ(timesPlayed(kRhymes[0]), 0);
  EXPECT_FALSE(IsPoemRead);
  h().advance(0.1);
  EXPECT_EQ(timesPlayed(kRhymes[1]), 1);
  EXPECT_EQ(timesPlayed(kRhymes[0]), 0);
  EXPECT_TRUE(IsPoemRead);
}

// The back item closes the layer through the hub's test; within 0.5 s of the opening no rhyme
// has started, so none counts as read.
TEST_F(BookStoryViewTest, LeavingBeforeTheFirstRhymeLeavesItUnread) {
  IsMilkDrunk = IsTeethCleaned = true;
  ASSERT_NE(openBookLayer(), nullptr);
  engine::RefPtr<BookStoryView> keep(book);
  finger().tap(kClosedBook);
  ASSERT_TRUE(h().tapImage("SettingBack.png"));
  EXPECT_FALSE(isSubView);
  h().advance(0.4);
  EXPECT_EQ(book->getParent(), nullptr);
  EXPECT_FALSE(IsPoemRead);
  EXPECT_EQ(timesPlayed(kRhymes[0]), 0);
  EXPECT_FALSE(IsBabySlept);
  EXPECT_TRUE(hub->panel()->menu->isEnabled());
}

TEST_F(BookStoryViewTest, TheBackItemAfterARhymeLetsTheHubPutHerToSleep) {
  IsMilkDrunk = IsTeethCleaned = true;
  ASSERT_NE(openBookLayer(), nullptr);
  engine::RefPtr<BookStoryView> keep(book);
  openTheBook();
  h().advance(0.3);
  ASSERT_TRUE(IsPoemRead);
  ASSERT_TRUE(h().tapImage("SettingBack.png"));
  h().advance(0.4);
  EXPECT_EQ(book->getParent(), nullptr);
  EXPECT_TRUE(IsBabySlept);
  EXPECT_EQ(h().runningLayerName(), "SleepView");
  h().advance(0.6);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 1);
}

TEST_F(BookStoryViewTest, TheBabysReactionWaitsForItsLock) {
  ASSERT_NE(openBookLayer(), nullptr);
  finger().tap(kClosedBook);
  ASSERT_TRUE(book->isHappyLocked());
  const int reactions = timesPlayed("Baby_Smile.mp3") + timesPlayed("Baby_Happy.mp3");
  EXPECT_EQ(reactions, 1);
  h().advance(0.3);
  finger().tap(kRightHalf);  // a turn within the lock: no second reaction
  EXPECT_EQ(timesPlayed("Baby_Smile.mp3") + timesPlayed("Baby_Happy.mp3"), 1);
  h().advance(2.0);
  EXPECT_FALSE(book->isHappyLocked());
}

}  // namespace
