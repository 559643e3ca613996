// The level result popup on the restaurant test scene: the best stars it keeps, its timeline, its
// two layouts, its caption, its three ways out and the touches it keeps from the level under it.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RestaurantTestScene.h"
#include "engine/nodes/Label.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/testing/Harness.h"
#include "jobs/restaurant/LevelCompleteFail.h"
#include "state/Globals.h"

namespace {

// Timing tolerances below are given in frames: 1.5 of them is 0.025 s.
constexpr double kFrame = 1.0 / 60;

// A missing file gives a marker text instead of an empty string, so two snapshots of an absent
// file compare equal, while one that appears in between shows as a change. Binary mode keeps the
// bytes as they are.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<no file>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a level straight to its result and measures times from that moment. finish() opens the
// level anew on each call, so one test can loop over several cases.
class ResultPopupTest : public RestaurantTest {
 protected:
  // The level ends now, with `stars` on success; returns the popup.
  LevelCompleteFail* finish(int level, bool success, int stars) {
    // Null means the level did not open, so callers assert on the result before they use the
    // popup.
    if (!openLevel(level)) return nullptr;
    // The stars go in before the level ends, because the ending call opens the popup and the popup
    // is fetched right after it.
    hud->SetStars(stars);
    if (success) hud->Levelcompleted();
    else hud->LevelFailed();
    // No frame is stepped between the ending and this reading, so time zero is the instant the
    // popup opened.
    openedAt = harness->now();
    return hud->GetResultPopup();
  }
  // Start times of an effect, relative to the popup's opening.
  std::vector<double> startsOf(const std::string& file) const {
    // Only meaningful after finish(): until then openedAt is 0 and the times are not relative to
    // any popup.
    std::vector<double> at;
    for (const auto& r : effectsOf(file)) at.push_back(r.startTime - openedAt);
    return at;
  }
  double openedAt = 0;
};

// ---- the best stars ---------------------------------------------------------------------------------

struct StoreCase {
  const char* name;
  const char* storedBefore;  // null: absent; "x": a text; else a number
  int stars;
  bool success;
  // Compared after a reload. It is not looked at when nothing was stored before and nothing is
  // written, as in the last case, where there is no value to read.
  int storedAfter;
  // Whether the text of the store's file must differ once the popup has opened.
  bool written;
};

class ResultPopupStoreTest : public ResultPopupTest, public testing::WithParamInterface<StoreCase> {};

// Compares the file's text from before the level is opened with its text a second after it ended,
// then reloads the store, so the check is on what would survive a restart and not on values still
// in memory.
TEST_P(ResultPopupStoreTest, KeepsTheBestCountOfACompletedLevel) {
  const StoreCase& c = GetParam();
  auto& store = engine::KeyValueStore::instance();
  const std::string key = "Level_Star_1";  // level 7
  if (c.storedBefore) {
    if (std::string(c.storedBefore) == "x") store.setString(key, "x");
    else store.setInt(key, std::stoi(c.storedBefore));
    // The starting value must be in the file before the first snapshot. Otherwise its later
    // arrival would look like a write made by the popup.
    ASSERT_TRUE(store.flush());
  }
  const std::string before = fileText(store.filePath());
  ASSERT_NE(finish(7, c.success, c.stars), nullptr);
  if (!c.success) NoOfStar = c.stars;  // a failure never reads it, whatever it holds
  h().advance(1.0);
  const std::string after = fileText(store.filePath());
  if (c.written) {
    EXPECT_NE(after, before);
    store.reload();  // what the file holds
    // The default of -1 tells an absent key apart from a stored 0.
    EXPECT_EQ(store.getInt(key, -1), c.storedAfter);
  } else {
    EXPECT_EQ(after, before) << "nothing written";
    store.reload();
    if (c.storedBefore) {
      EXPECT_EQ(store.getInt(key, -1), c.storedAfter);
    }
  }
}

// The popup writes when the earned count beats the stored one. With 2 stored, 1 star leaves the
// file alone and 3 stars replace it. Content that is no possible count is taken as 0: a stored 7
// would beat 2 if compared as it stands, yet 2 replaces it.
INSTANTIATE_TEST_SUITE_P(Cases, ResultPopupStoreTest,
                         testing::Values(StoreCase{"first_two_stars", nullptr, 2, true, 2, true},
                                         StoreCase{"lower_keeps_best", "2", 1, true, 2, false},
                                         StoreCase{"higher_replaces", "2", 3, true, 3, true},
                                         StoreCase{"failure_never_writes", "2", 3, false, 2, false},
                                         StoreCase{"text_reads_zero", "x", 1, true, 1, true},
                                         StoreCase{"impossible_count_reads_zero", "7", 2, true, 2, true},
                                         StoreCase{"no_star_success_stores_nothing", nullptr, 0, true, 0, false}),
                         [](const testing::TestParamInfo<StoreCase>& param) { return std::string(param.param.name); });

// The number in the key does not follow the level number, so the pairs are spelled out.
TEST_F(ResultPopupTest, EachLevelKeepsItsStarsUnderItsOwnKey) {
  struct Case {
    int level;
    const char* key;
  };
  const Case cases[] = {
      {6, "Level_Star_0"}, {7, "Level_Star_1"}, {8, "Level_Star_7"}, {9, "Level_Star_4"}, {10, "Level_Star_2"}};
  auto& store = engine::KeyValueStore::instance();
  int stars = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Gives 1, 2, 3, 1, 2 over the five levels. Neighbouring levels differ, so a count that lands
    // under the neighbour's key is noticed.
    stars = stars % 3 + 1;
    ASSERT_NE(finish(c.level, true, stars), nullptr);
    // No time passes between the ending and this reload, so the count must already be in the file
    // when the popup opens.
    store.reload();
    EXPECT_EQ(store.getInt(c.key, -1), stars);
  }
  std::vector<std::string> stars_keys;
  for (const std::string& key : store.keys())
    if (key.rfind("Level_Star_", 0) == 0) stars_keys.push_back(key);
  // Exactly five keys: a sixth would mean that some level also wrote elsewhere. This relies on the
  // store holding no star keys when the test starts.
  EXPECT_EQ(stars_keys.size(), 5u);
}

// ---- timeline and layouts -----------------------------------------------------------------------

TEST_F(ResultPopupTest, StarsPopInOneAfterAnotherWithTheirSoundsAndTheLaughOverlapsThem) {
  struct Case {
    int stars;
    // The first entry is the popup's own opening. Star i follows at 2.0 + 0.5 * i seconds, so
    // three stars end at 3.0 and no star leaves just the 0.
    std::vector<double> openSounds;
  };
  const Case cases[] = {{3, {0, 2.0, 2.5, 3.0}}, {2, {0, 2.0, 2.5}}, {0, {0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stars);
    // Sounds recorded in the previous case would otherwise be counted in this one.
    engine::AudioPlayer::instance().resetForTesting();
    LevelCompleteFail* popup = finish(9, true, c.stars);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getScale(), 0) << "it grows from nothing";
    h().advance(0.6);
    EXPECT_FLOAT_EQ(popup->getScale(), 1);
    // This is 0.1 s before the first star is due, so all three must still be at scale 0.
    h().advance(1.3);  // 1.9 s
    for (int i = 0; i < 3; ++i) EXPECT_EQ(popup->GetStar(i)->getScale(), 0) << i;
    // Now 4.9 s in, well after the last star's start at 3.0, so the earned stars have reached full
    // size and the others must have stayed at 0.
    h().advance(3.0);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(popup->GetStar(i)->getScale(), i < c.stars ? 1.0f : 0.0f) << i;
    const std::vector<double> opens = startsOf("pop up Window open.mp3");
    ASSERT_EQ(opens.size(), c.openSounds.size());
    for (std::size_t i = 0; i < opens.size(); ++i) EXPECT_NEAR(opens[i], c.openSounds[i], 1.5 * kFrame) << i;
    const std::vector<double> laughs = startsOf("girl_popup_level_laugh.mp3");
    ASSERT_EQ(laughs.size(), 1u);
    // The laugh belongs to success and not to the stars: it is expected at 1.7 s even in the case
    // with none.
    EXPECT_NEAR(laughs[0], 1.7, 1.5 * kFrame);
    EXPECT_EQ(timesPlayed("Ohhhh No.mp3"), 0);
  }
}

TEST_F(ResultPopupTest, WithoutANextLevelOrOnFailureNextIsGoneAndTheOtherTwoMoveIn) {
  struct Case {
    int level;
    bool success;
    bool next;
    const char* pulsing;  // the image of the item that pulses, or null
  };
  // Level 10 is the last one, so even a success has no Next there and the pulse passes to the
  // level button. After a failure nothing pulses.
  const Case cases[] = {
      {7, true, true, "SettingNext.png"},
      {10, true, false, "SettingLevel.png"},
      {7, false, false, nullptr},
      {10, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << (c.success ? " completed" : " failed"));
    LevelCompleteFail* popup = finish(c.level, c.success, 2);
    ASSERT_NE(popup, nullptr);
    h().advance(4.5);
    EXPECT_EQ(popup->GetNextMenu()->isVisible(), c.next);
    // Without Next the remaining two shift right by 65 and 66 to close the gap.
    EXPECT_FLOAT_EQ(popup->GetReplayMenu()->getPositionX(), c.next ? 235 : 300);
    EXPECT_FLOAT_EQ(popup->GetLevelMenu()->getPositionX(), c.next ? 379 : 445);
    if (!c.next) {
      EXPECT_FALSE(engine::testing::isShown(popup->GetNextItem()));
    }
    for (engine::MenuItemImage* item : {popup->GetReplayItem(), popup->GetLevelItem(), popup->GetNextItem()}) {
      // A null image means no item may pulse; testing it first also keeps the comparison away from
      // a null pointer.
      const bool pulses = c.pulsing && item->getNormalImage() == c.pulsing;
      EXPECT_EQ(engine::testing::runsRepeatingAction(item), pulses) << item->getNormalImage();
    }
    if (!c.success) {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(popup->GetStar(i)->getScale(), 0);
      // At least one and not exactly one, because this loop does not clear the sound records and
      // the second failure may see the first one's sound as well.
      EXPECT_GE(timesPlayed("Ohhhh No.mp3"), 1);
    }
  }
}

TEST_F(ResultPopupTest, TheCaptionIsAPictureInLanguage13AndEnglishTextOtherwise) {
  struct Case {
    int language;
    bool success;
    const char* image;
    const char* text;
  };
  const Case cases[] = {
      {13, true, "LevelCompFail_Level-Complete-copy.png", nullptr},
      {13, false, "LevelCompFail_Level-Failed.png", nullptr},
      {1, true, nullptr, "Level Completed"},
      {1, false, nullptr, "Level Failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.language << (c.success ? " completed" : " failed"));
    // Set before the level ends, since the caption is chosen when the popup is built.
    LanguageID = c.language;
    LevelCompleteFail* popup = finish(8, c.success, 1);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->GetCaption(), nullptr);
    EXPECT_EQ(popup->GetCaption()->getPosition(), engine::Vec2(377, 608));
    if (c.image) {
      EXPECT_EQ(popup->GetCaption()->imageName(), c.image);
    } else {
      // The caption getter serves both forms, so the cast proves that this one is a text label and
      // not a picture.
      auto* label = dynamic_cast<engine::Label*>(popup->GetCaption());
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->getString(), c.text);
      EXPECT_EQ(label->getSystemFontName(), "Arial");
      EXPECT_EQ(label->getSystemFontSize(), 35);
    }
  }
}

// ---- ways out -----------------------------------------------------------------------------------

TEST_F(ResultPopupTest, EachButtonOpensItsScreenOnceAtTheEndOfItsSquash) {
  enum class Button { Replay, Level, Next };
  struct Case {
    int level;
    Button button;
    // What Introductionlevel must hold on the way out: Next raises it by one, 6 to 7, while Replay
    // and Level leave it alone.
    int introductionLevel;
    const char* scene;
    const char* transition;
    double transitionSeconds;
  };
  const Case cases[] = {
      {8, Button::Replay, 8, "IntroductionScreen", "TransitionRoundFade", 1.0},
      {10, Button::Replay, 10, "IntroductionScreen", "TransitionRoundFade", 1.0},
      {6, Button::Next, 7, "IntroductionScreen", "TransitionRoundFade", 0.5},
      {9, Button::Next, 10, "IntroductionScreen", "TransitionRoundFade", 0.5},
      {7, Button::Level, 7, "LevelScreen", "TransitionFade", 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " button " << static_cast<int>(c.button));
    engine::AudioPlayer::instance().resetForTesting();
    engine::Journal::clear();
    popupopen = true;  // a scene popup was open: the navigation clears it
    LevelCompleteFail* popup = finish(c.level, true, 2);
    ASSERT_NE(popup, nullptr);
    // Next counts on from this global, so it has to name the level being played before the tap.
    Introductionlevel = c.level;
    // The popup has finished growing by now, so the button is at its final size and place for the
    // tap.
    h().advance(0.6);
    engine::MenuItemImage* item = c.button == Button::Replay  ? popup->GetReplayItem()
                                  : c.button == Button::Level ? popup->GetLevelItem()
                                                              : popup->GetNextItem();
    tapNode(h(), item);
    EXPECT_FALSE(inputOn());
    // Calling the handler directly goes past the disabled input, so this checks that the handler
    // itself drops a second press, on another button as well as on the same one.
    popup->Button_TouchMethod(popup->GetReplayItem());  // a second tap is dropped
    popup->Button_TouchMethod(item);
    EXPECT_EQ(timesPlayed("other button.mp3"), 1);
    h().advance(0.5);
    EXPECT_EQ(transitionName(), "") << "not before the squash has ended";
    h().advance(0.1 + kFrame);
    EXPECT_EQ(transitionName(), c.transition);
    ASSERT_NE(transition(), nullptr);
    EXPECT_NEAR(transition()->getDuration(), c.transitionSeconds, 1e-6);
    EXPECT_EQ(Introductionlevel, c.introductionLevel);
    EXPECT_FALSE(popupopen);
    // Lets the transition run out, after which the new screen is the running one.
    h().advance(c.transitionSeconds + 0.1);
    EXPECT_EQ(h().runningLayerName(), c.scene);
    const std::vector<std::string> entered = scenesEntered();
    // Entered once: a repeated press that got through would show here as a second entry.
    EXPECT_EQ(std::count(entered.begin(), entered.end(), std::string(c.scene)), 1);
  }
}

TEST_F(ResultPopupTest, WhileItIsOpenNothingUnderItCanBeReached) {
  for (bool success : {true, false}) {
    SCOPED_TRACE(success);
    engine::AudioPlayer::instance().resetForTesting();
    ASSERT_NE(finish(7, success, 2), nullptr);
    Introductionlevel = 7;
    h().advance(0.6);
    const int touchesBefore = scene->touchesBegan;
    // The button under the popup must be visible, or a tap without effect would prove nothing.
    ASSERT_TRUE(hud->GetNextButton()->isVisible());
    tapNode(h(), hud->GetNextButton());
    tapNode(h(), hud->GetPreviousButton());
    h().tap({384, 40});
    h().tap({20, 1000});
    h().advance(1.0);
    EXPECT_EQ(timesPlayed("other button.mp3"), 0);
    EXPECT_EQ(h().runningLayerName(), "RestaurantTestScene");
    EXPECT_EQ(transitionName(), "");
    EXPECT_EQ(Introductionlevel, 7);
    EXPECT_EQ(scene->touchesBegan, touchesBefore);
    // Input is still on, so it was the popup that held the taps back and not a global switch.
    EXPECT_TRUE(inputOn());
  }
}

TEST_F(ResultPopupTest, LevelSixsLowerHudStillLeavesTheWholeScreenCovered) {
  // Level 6 squashes its layer to 0.85 and moves the HUD (and so the popup) 20 lower.
  for (int level : {6, 7}) {
    SCOPED_TRACE(level);
    LevelCompleteFail* popup = finish(level, false, 0);
    ASSERT_NE(popup, nullptr);
    h().advance(0.6);
    // Measured in world coordinates, so that the scale and offset of the parents count. The box
    // has to contain the whole 768 by 1024 screen.
    const engine::Rect cover = engine::testing::worldBoundingBox(popup->GetBackgroundItem());
    EXPECT_LE(cover.getMinY(), 0);
    EXPECT_GE(cover.getMaxY(), 1024);
    EXPECT_LE(cover.getMinX(), 0);
    EXPECT_GE(cover.getMaxX(), 768);
  }
}

}  // namespace
