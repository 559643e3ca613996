// The more-games button: waiting for the Java side's pictures, the picture cycle, the links,
// the wobble, and lists that change under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bridge/AndroidJNI.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "helpers/GameFixture.h"
#include "screens/MoreAppBTNCommon.h"
#include "state/BridgeGlobals.h"
#include "state/Globals.h"

namespace {

using engine::testing::Harness;
using engine::testing::HarnessOptions;

const std::string kPicture1 = std::string(TEST_ASSETS_DIR) + "/MoreGames_1.png";  // as Java hands it: absolute
const std::string kPicture2 = "MoreGames_2.png";
const std::string kPicture3 = "MoreGames_3.png";
// The place open() puts the button and where the taps aim. The button is centred on it, so a tap
// offset can be compared directly with half the picture's size.
const engine::Vec2 kPlace{500, 600};

// The tests feed lists in through the AndroidJNI calls and read the outcome from the button and
// from the journal of opened links. picture() and shown() go through `button`, which is null until
// open() has run, so a test must call open() before either of them.
class MoreAppTest : public ::testing::Test {
 protected:
  // Lists may be delivered before a button exists, so they are kept outside it and would otherwise
  // carry over into the next test.
  void SetUp() override { resetGameState(); }
  // A running scene with the button layer placed as the main menu places it.
  MoreAppBTNCommon* open() {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::Layer::create());
    engine::Director::instance().runWithScene(scene);
    button = MoreAppBTNCommon::createWithScene({0, 0});
    button->setPosition(kPlace);
    scene->addChild(button, 100);
    return button;
  }
  // Wraps plain strings into the texts the bridge call takes. A null entry cannot be expressed
  // here, so the test with a null link calls the bridge directly.
  void deliver(std::vector<std::string> paths, std::vector<std::string> links) {
    AndroidJNI::getMoreAppBtnImgPath(AndroidJNI::JavaTexts(paths.begin(), paths.end()),
                                     AndroidJNI::JavaTexts(links.begin(), links.end()));
  }
  std::string picture() const { return button->getButton()->imageName(); }
  bool shown() const { return button->getButton()->isVisible(); }
  // Links opened so far in this test, oldest first; the list grows and is not cleared between
  // taps.
  std::vector<std::string> urls() const { return h.journalNames("url", "url"); }

  Harness h{packOptions()};
  MoreAppBTNCommon* button = nullptr;
};

TEST_F(MoreAppTest, StaysHiddenWithoutPictures) {
  open();
  // Five seconds covers both the first frame and a full 3-second refresh, so neither may show a
  // button that has no pictures.
  h.advance(5);
  EXPECT_FALSE(shown());
  EXPECT_EQ(button->getButton()->getContentSize(), engine::Size(0, 0));
  h.tap(kPlace);
  EXPECT_TRUE(urls().empty());
}

TEST_F(MoreAppTest, StaysHiddenWhileTheFirstPictureFileIsMissing) {
  // The second picture is a name the cycle test can show, so the bad first entry alone keeps the
  // button hidden, even after a refresh is due.
  deliver({"/no/such/MoreGames.png", kPicture2}, {"link0", "link1"});
  open();
  h.advance(5);
  EXPECT_FALSE(shown());
  h.tap(kPlace);
  EXPECT_TRUE(urls().empty());
}

TEST_F(MoreAppTest, CyclesThroughThePicturesAtTheRefreshRate) {
  // Three pictures but two links: the lists need not have equal length, and the cycle follows the
  // pictures.
  deliver({kPicture1, kPicture2, kPicture3}, {"link0", "link1"});
  open();
  h.step();  // the first frame shows picture 0
  ASSERT_TRUE(shown());
  EXPECT_EQ(picture(), kPicture1);
  EXPECT_EQ(button->getButton()->getContentSize(), engine::Size(120, 120));
  // One step more than the list is long, so the index runs 1, 2, 0, 1 and the wrap back to the
  // first picture is covered, as well as the step after it.
  const std::vector<std::string> expected{kPicture2, kPicture3, kPicture1, kPicture2};
  for (const auto& next : expected) {
    std::string before = picture();
    // 2.9 and 0.1 seconds bracket the change: the old picture must last until just before 3
    // seconds and be gone at 3. No extras were sent, so this is the rate in force after the reset.
    h.advance(2.9);
    EXPECT_EQ(picture(), before);
    h.advance(0.1);
    EXPECT_EQ(picture(), next);
  }
}

TEST_F(MoreAppTest, UsesTheRefreshRateTheJavaSideSent) {
  // Of the three values, the 5 is the one this test depends on: the picture holds at 4.9 seconds
  // and changes at 5, where the 3-second rate would have changed it already.
  AndroidJNI::getMoreAppExtras({2, 60, 5});
  deliver({kPicture1, kPicture2}, {});
  open();
  h.step();
  h.advance(4.9);
  EXPECT_EQ(picture(), kPicture1);
  h.advance(0.1);
  EXPECT_EQ(picture(), kPicture2);
}

TEST_F(MoreAppTest, ShowsOnTheFirstFrameAfterPicturesArrive) {
  open();
  // After 5 seconds the next 3-second refresh would be a second away. The single step below can
  // pass only if a button without pictures looks for them each frame.
  h.advance(5);
  EXPECT_FALSE(shown());
  deliver({kPicture1, kPicture2}, {"link0", "link1"});
  h.step();
  EXPECT_TRUE(shown());
  EXPECT_EQ(picture(), kPicture1);
}

TEST_F(MoreAppTest, TouchOpensTheLinkOfThePictureShown) {
  // The second link holds '?', '=' and '&', so any escaping or cutting on the way out would show
  // up in the comparison.
  deliver({kPicture1, kPicture2, kPicture3}, {"https://example.org/zero", "market://details?id=one&x=y"});
  open();
  h.step();
  h.tap(kPlace);
  EXPECT_EQ(urls(), std::vector<std::string>{"https://example.org/zero"});

  h.advance(3);  // picture 1
  // The picture reaches 60 units from its centre each way, so an offset of 55 is still inside,
  // while the 80 used further down is outside.
  h.tap(kPlace + engine::Vec2(55, -55));  // near a corner of the 120 x 120 picture
  EXPECT_EQ(urls().back(), "market://details?id=one&x=y") << "opened as given";

  h.tap(kPlace + engine::Vec2(80, 0));  // beside it
  EXPECT_EQ(urls().size(), 2u);

  // The picture index is now 2 but the links end at index 1. A tap there must be ignored, neither
  // reading past the list nor reusing the previous link, so the count stays 2.
  h.advance(3);  // picture 2 has no link
  h.tap(kPlace);
  EXPECT_EQ(urls().size(), 2u);
}

TEST_F(MoreAppTest, APictureWhoseLinkWasNullOpensNothing) {
  // The null link must keep its slot. If it were dropped, "link1" would slide to index 0 and open
  // with the first picture.
  AndroidJNI::getMoreAppBtnImgPath({kPicture1, kPicture2}, {std::nullopt, "link1"});
  open();
  h.step();
  h.tap(kPlace);
  EXPECT_TRUE(urls().empty());
  h.advance(3);
  h.tap(kPlace);
  EXPECT_EQ(urls(), std::vector<std::string>{"link1"});
}

TEST_F(MoreAppTest, CreatingTheButtonSwitchesInputBackOn) {
  // Input stays off until the button is created; nothing else in this test turns it on again.
  engine::Director::instance().getEventDispatcher().setEnabled(false);
  open();
  EXPECT_TRUE(engine::Director::instance().getEventDispatcher().isEnabled());
}

TEST_F(MoreAppTest, WobblesForever) {
  // No pictures are delivered, so the wobble has to run on the hidden button too.
  open();
  h.step();
  EXPECT_TRUE(engine::testing::runsRepeatingAction(button->getButton()));
  float lowest = 0, highest = 0;
  // Four seconds at 60 frames each, sampled every frame to catch both extremes of the swing.
  for (int i = 0; i < 4 * 60; ++i) {
    h.step();
    lowest = std::min(lowest, button->getButton()->getRotation());
    highest = std::max(highest, button->getButton()->getRotation());
  }
  // The swing is uneven, from -3 to 6 degrees. The half-degree margin allows for a peak that falls
  // between two sampled frames.
  EXPECT_NEAR(lowest, -3, 0.5);
  EXPECT_NEAR(highest, 6, 0.5);
}

struct ShrinkCase {
  const char* what;
  int refreshesBefore;  // pictures shown before the new list: index = refreshesBefore % 3
  std::vector<std::string> newList;
  std::string expectedNext;  // "" = hidden
};

// MoreAppTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ShrinkingListTest : public MoreAppTest, public ::testing::WithParamInterface<ShrinkCase> {};

TEST_P(ShrinkingListTest, TheCycleStaysInsideTheCurrentList) {
  const ShrinkCase& c = GetParam();
  deliver({kPicture1, kPicture2, kPicture3}, {"link0", "link1", "link2"});
  open();
  h.step();
  h.advance(3.0 * c.refreshesBefore);
  // The new list arrives just after a refresh, so the old picture stays up until the next one 3
  // seconds later. Its one link is sent even with the empty list, which makes the tap below prove
  // that a hidden button opens nothing.
  deliver(c.newList, {"only"});
  h.advance(3);
  if (c.expectedNext.empty()) {
    EXPECT_FALSE(shown());
    h.tap(kPlace);
    EXPECT_TRUE(urls().empty());
  } else {
    EXPECT_TRUE(shown());
    EXPECT_EQ(picture(), c.expectedNext);
  }
  // Three more refreshes, enough to wrap a list of two. The shown image must still be the one at
  // the button's own index in the new list.
  h.advance(9);  // keeps cycling inside the list
  if (!c.expectedNext.empty()) {
    EXPECT_EQ(picture(), c.newList[button->getPictureIndex()]);
  }
}

// From index 2 the next would be 3, past both shorter lists, so the cycle restarts at 0: with
// {kPicture3, kPicture1} that gives kPicture3, whereas 3 % 2 = 1 would give kPicture1. From index
// 0 the next is 1, still inside, which gives kPicture1.
INSTANTIATE_TEST_SUITE_P(
    Lists, ShrinkingListTest,
    ::testing::Values(ShrinkCase{"at the last picture, one left", 2, {kPicture2}, kPicture2},
                      ShrinkCase{"past the end of a shorter list", 2, {kPicture3, kPicture1}, kPicture3},
                      ShrinkCase{"at the first picture, two left", 0, {kPicture3, kPicture1}, kPicture1},
                      ShrinkCase{"empty list hides the button", 1, {}, ""}),
    [](const auto& param_info) { return "case" + std::to_string(param_info.index); });

TEST_F(MoreAppTest, AfterAnEmptyListNewPicturesShowAgain) {
  deliver({kPicture1, kPicture2}, {"link0", "link1"});
  open();
  h.step();
  deliver({}, {});
  // The empty list takes effect at the refresh, so a full interval has to pass before the button
  // can be expected to hide.
  h.advance(3);
  ASSERT_FALSE(shown());
  deliver({kPicture3}, {"link3"});
  // One frame is enough: once hidden, the button is back to looking for pictures each frame, and
  // starts again at index 0 with that index's link.
  h.step();
  EXPECT_TRUE(shown());
  EXPECT_EQ(picture(), kPicture3);
  h.tap(kPlace);
  EXPECT_EQ(urls(), std::vector<std::string>{"link3"});
}

}  // namespace
