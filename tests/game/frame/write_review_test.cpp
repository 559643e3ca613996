// The rate-us screen: its voice lines, the rising rate button and its glitter, the store page
// opened at most once per 2 s, the stored flag, and the level button back to the job list.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/KeyValueStore.h"
#include "helpers/GameFixture.h"
#include "screens/LevelScreen.h"
#include "screens/WriteReview.h"

namespace {

using engine::Vec2;
using engine::testing::shownCentre;

constexpr double kFrame = 1.0 / 60;
// Three frames, 0.05 s: the tolerance for moments that can only be observed at frame steps.
constexpr double kSlack = 3 * kFrame;

class WriteReviewTest : public GameTest {
 protected:
  // Has to run before tapRate() or any use of review, which is null until then. The tests assert
  // on the result so that a failed open ends them before the pointer is used.
  WriteReview* openReview() {
    review = open<WriteReview>(WriteReview::createScene());
    return review;
  }
  std::vector<std::string> urls() { return h().journalNames("url", "url"); }
  // The centre is looked up anew at each tap, so the tap also hits the button while it is moving.
  void tapRate() { h().tap(shownCentre(review->getRateButton())); }

  WriteReview* review = nullptr;
};

TEST_F(WriteReviewTest, ReadsItsFourLinesAloudOnTheirTimetable) {
  ASSERT_NE(openReview(), nullptr);
  // The last line ends at 16.542 + 9.378 = 25.92 s, so after 27 s all four have a stop time to
  // measure.
  h().advance(27);
  struct Line {
    const char* file;
    double start, seconds;
  };
  // Each start is the previous start plus its length: 3.1869 + 8.0 = 11.1869, then + 5.3551 =
  // 16.542. A changed length therefore moves every later start.
  const Line lines[] = {{"Review_Que_1.mp3", 0, 3.1869},
                        {"Review_Que_2.mp3", 3.1869, 8.0},
                        {"Review_Que_3.mp3", 11.1869, 5.3551},
                        {"Review_Que_4.mp3", 16.542, 9.378}};
  for (const Line& line : lines) {
    auto played = effectsOf(line.file);
    ASSERT_EQ(played.size(), 1u) << line.file;
    EXPECT_NEAR(played[0].startTime - builtAt, line.start, kSlack) << line.file;
    EXPECT_NEAR(played[0].stopTime - played[0].startTime, line.seconds, kFrame) << line.file;
  }
  EXPECT_TRUE(h().screens().empty()) << "this screen reports no analytics view";
  EXPECT_EQ(h().runningLayerName(), "WriteReview") << "it is left only through the level button";
}

TEST_F(WriteReviewTest, ShowsTheMessageAndRaisesTheRateButtonUnderAGlitter) {
  ASSERT_NE(openReview(), nullptr);
  ASSERT_NE(review->getMessage(), nullptr);
  const std::string& text = review->getMessage()->getString();
  // Searching backwards from position 0 can only match at the very beginning, so this is a prefix
  // check.
  EXPECT_EQ(text.rfind(" مرحبا بكم أصدقاءنا الأعزاء \n إذا احببتم", 0), 0u);
  EXPECT_NE(text.find("في أسرع وقت ممكن."), std::string::npos);
  EXPECT_EQ(review->getMessage()->getSystemFontSize(), 46);
  EXPECT_FLOAT_EQ(review->getScaleY(), 0.8f);
  // 0.8 x 1.25 = 1: the two vertical scales cancel out for a background inside the layer.
  EXPECT_FLOAT_EQ(review->getBackground()->getScaleY(), 1.25f);
  EXPECT_EQ(review->getLevelButton()->getPosition(), Vec2(60, 1008));
  // Read before any time passes: the button waits as far below y = 0 as it will end above it, -276
  // against 276.
  EXPECT_EQ(review->getRateButton()->getPosition(), Vec2(385, -276));

  ASSERT_NE(review->getGlitter(), nullptr);
  // 0.9 s and then 1.1 s bracket the burst, so a glitter that starts too early fails as well as
  // one that starts too late.
  h().advance(0.9);
  EXPECT_FALSE(review->getGlitter()->isActive());
  h().advance(0.2);
  EXPECT_TRUE(review->getGlitter()->isActive()) << "the glitter bursts 1.0 s after the screen opens";
  EXPECT_EQ(review->getGlitter()->getPosition(), Vec2(385, 276));
  EXPECT_EQ(review->getRateButton()->getPosition(), Vec2(385, 276));
  h().advance(0.2);
  EXPECT_TRUE(engine::testing::runsRepeatingAction(review->getRateButton())) << "it pulses once it is up";
}

TEST_F(WriteReviewTest, TheStorePageOpensAtMostOncePerTwoSeconds) {
  ASSERT_NE(openReview(), nullptr);
  h().advance(1.5);
  tapRate();
  EXPECT_EQ(urls(), std::vector<std::string>{CAREER_STORE_URL});
  EXPECT_EQ(effectsOf("other button.mp3").size(), 1u);
  h().advance(1.0);
  tapRate();
  EXPECT_EQ(urls().size(), 1u) << "a second tap within 2 s opens nothing";
  // This tap comes 1.0 + 1.1 = 2.1 s after the first but only 1.1 s after the ignored one, so it
  // shows that an ignored tap does not restart the wait. The clock is then at about 3.6 s, past
  // the second line's start at 3.1869.
  h().advance(1.1);
  tapRate();
  EXPECT_EQ(urls().size(), 2u);
  // The voice goes on, and the screen stays.
  EXPECT_EQ(effectsOf("Review_Que_2.mp3").size(), 1u);
  EXPECT_EQ(h().runningLayerName(), "WriteReview");
}

TEST_F(WriteReviewTest, TheRateButtonCanBeTappedWhileItRises) {
  ASSERT_NE(openReview(), nullptr);
  // Half of the 1.0 s after which the button is checked at its final place.
  h().advance(0.5);
  tapRate();
  EXPECT_EQ(urls().size(), 1u);
}

TEST_F(WriteReviewTest, TheLevelButtonCutsTheVoiceAndReturnsToTheJobList) {
  // Any nonzero value will do; it makes the reset to 0 checked below visible.
  Introductionlevel = 17;
  ASSERT_NE(openReview(), nullptr);
  h().advance(5);
  // A negative stop time marks a clip that has not ended. At 5 s the second line is within its
  // span of 3.1869 to 11.1869.
  ASSERT_LT(effectsOf("Review_Que_2.mp3")[0].stopTime, 0) << "the second line should be playing";
  double tappedAt = h().now() + kFrame;
  h().tap(shownCentre(review->getLevelButton()));
  EXPECT_NEAR(effectsOf("Review_Que_2.mp3")[0].stopTime, tappedAt, kSlack);
  EXPECT_FALSE(inputOn());
  EXPECT_TRUE(effectsOf("other button.mp3").size() == 1u);

  double fadeAt = -1;
  // Stepping single frames catches the first one with a transition. The 1 s limit ends the loop if
  // none comes, and fadeAt, still -1, then fails the assertion.
  while (h().now() < tappedAt + 1 && fadeAt < 0) {
    h().step();
    if (transition()) fadeAt = h().now();
  }
  ASSERT_GT(fadeAt, 0);
  EXPECT_NEAR(fadeAt - tappedAt, 0.1, kSlack);
  EXPECT_EQ(Introductionlevel, 0);
  EXPECT_EQ(transitionName(), "TransitionFade");
  EXPECT_FLOAT_EQ(transition()->getDuration(), 0.1f);
  EXPECT_EQ(h().runningLayerName(), "LevelScreen");
  // Longer than the 0.1 s fade, so the scene examined next is the new one.
  h().advance(0.2);
  auto* list = dynamic_cast<LevelScreen*>(h().runningScene()->getChildren().front());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getPageContainer()->getPosition(), Vec2(0, 0));
  // Runs well past 11.1869 s, when the third line would have begun had the timetable gone on.
  h().advance(25);
  EXPECT_TRUE(effectsOf("Review_Que_3.mp3").empty());
}

TEST_F(WriteReviewTest, TheBackKeyDoesNothing) {
  ASSERT_NE(openReview(), nullptr);
  h().advance(1.5);
  // Shows that the listener is on, so the missing reaction below is not due to a disabled one.
  EXPECT_TRUE(review->getKeyListener()->isEnabled());
  h().backKey();
  h().step(3);
  EXPECT_EQ(transition(), nullptr);
  EXPECT_EQ(h().runningLayerName(), "WriteReview");
}

// The flag is in the store file, so it outlives the program.
class WriteReviewRestartTest : public WriteReviewTest {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("careergame-review-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           std::to_string(reinterpret_cast<uintptr_t>(this)));
    // The directory exists before the base setup runs, ready for options() to hand to the harness.
    std::filesystem::create_directories(dir);
    WriteReviewTest::SetUp();
  }
  void TearDown() override {
    WriteReviewTest::TearDown();
    std::error_code ec;
    // The error_code overload does not throw, so a failed cleanup does not fail the test.
    std::filesystem::remove_all(dir, ec);
  }
  engine::testing::HarnessOptions options() override {
    auto o = packOptions();
    o.writableDir = dir.string();
    return o;
  }
  std::filesystem::path dir;
};

TEST_F(WriteReviewRestartTest, TheRateFlagSurvivesARestart) {
  // The flag must start out false, or the later checks would prove nothing about the tap.
  EXPECT_FALSE(engine::KeyValueStore::instance().getBool(WriteReview::kReviewKey));
  ASSERT_NE(openReview(), nullptr);
  h().advance(1.5);
  tapRate();
  engine::KeyValueStore::instance().reload();  // what is in the file, not what is in memory
  EXPECT_TRUE(engine::KeyValueStore::instance().getBool(WriteReview::kReviewKey));

  // A new run of the program over the same writable directory.
  harness.reset();
  // Globals belong to the process and would otherwise carry their values into the simulated new
  // run.
  ResetGameGlobals();
  // make_unique builds the new harness before the assignment would free an old one; the reset
  // above keeps the two from existing at once.
  harness = std::make_unique<engine::testing::Harness>(options());
  harness->launch(app);
  EXPECT_TRUE(engine::KeyValueStore::instance().getBool(WriteReview::kReviewKey));
}

}  // namespace
