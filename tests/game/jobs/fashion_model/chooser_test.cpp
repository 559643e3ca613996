// Levels 20 and 23, the breakfast and the packing, both built on the cycling chooser: played by
// tapping their buttons on the scene layer. Where the two behave alike the cases are one table;
// their locks, the plate, the twinkles and the voices are each scene's own.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/testing/Harness.h"
#include "game/jobs/fashion_model/FashionFixture.h"
#include "jobs/fashion_model/Phase2_BreakFast.h"
#include "jobs/fashion_model/Phase3.h"
#include "jobs/fashion_model/SettingPanelNew.h"

using engine::Vec2;

namespace {

// The praise tests add up plays over the whole list, so they pass whichever clip is picked. A
// praise clip left out of this list would go uncounted and look like a tap without praise.
constexpr const char* kBreakfastPraise[] = {
    "favourite.mp3", "delicious.mp3", "i love this one.mp3", "it looks delicious.mp3",
    "love it.mp3",   "tasty.mp3",     "yamee.mp3",           "Wow.mp3"};
constexpr const char* kPackingPraise[] = {"amazing.mp3",   "awesome.mp3", "welldone.mp3",  "febulous.mp3",
                                          "fantastic.mp3", "perfect.mp3", "GOOD JOB .mp3", "great.mp3"};
// Looked up as item - 1, so the order must follow the packing's items: item 4 is the cellphone
// clip at index 3.
constexpr const char* kItemVoices[] = {"Hmm! a dairy.mp3",
                                       "A Make up kit is must.mp3",
                                       "select a nice the mirror.mp3",
                                       "Don't forget the cellphone.mp3",
                                       "choose a beautiful cover.mp3",
                                       "Pick a nice key-chain.mp3"};

// Taking the array by reference lets the compiler deduce N, so lists of different lengths need no
// count passed along and a bare pointer is refused.
template <std::size_t N>
int timesPlayedOf(const char* const (&files)[N]) {
  int n = 0;
  for (const char* f : files) n += timesPlayed(f);
  return n;
}

// One of the two scenes, seen the same way.
struct ChooserScene {
  // Null when the scene failed to open; the tests assert on it before they touch the chooser or
  // call shown.
  FashionScene* layer = nullptr;
  // Points into the open scene, which owns the chooser, so it is of use only as long as that scene
  // lives.
  const CyclingChooser* chooser = nullptr;
  // The picture category c shows, or "" while it shows none.
  std::function<std::string(int)> shown;
  // Pictures per category; one tap beyond this number brings the first one back.
  int designs = 0;
  float spacing = 0;  // a wait between taps that no lock refuses
  const char* name = "";
};

// Public: the tables of cases below name its openers.
class ChooserTest : public FashionTest {
 public:
  // Opens the breakfast and wraps it for the shared cases. A scene that fails to open comes back
  // as a default ChooserScene, whose null layer the caller has to check.
  ChooserScene openBreakfast() {
    auto* s = open<Phase2_BreakFast>(Phase2_BreakFast::createScene());
    breakfast = s;
    if (!s) return {};
    // The values go in by position, in the field order of ChooserScene. A food counts as shown
    // only at full opacity, 255. The 0.45 s spacing outlasts the bounce, during which the same
    // button refuses a tap.
    return {s,
            &s->chooser(),
            [s](int c) { return s->food(c)->getOpacity() == 255 ? s->food(c)->imageName() : std::string(); },
            Phase2_BreakFast::kFoods,
            0.45f,
            "breakfast"};
  }
  ChooserScene openPacking() {
    auto* s = open<Phase3>(Phase3::createScene());
    packing = s;
    if (!s) return {};
    // The voice starts at 1.0 s and locks for 2.0 s, so input returns at 3.0 s; the extra 0.05 s
    // keeps the first tap clear of that edge.
    h().advance(3.05);  // past the start voice's lock
    // Here an item counts as shown by its visible flag, not by its opacity as in the breakfast.
    // The 0.35 s spacing is just longer than the 0.3 s lock after an accepted tap.
    return {s,
            &s->chooser(),
            [s](int i) { return s->item(i)->isVisible() ? s->item(i)->imageName() : std::string(); },
            Phase3::kDesigns,
            0.35f,
            "packing"};
  }
  // Taps at the button's current position and adds no wait of its own, so the lock tests can place
  // several taps inside one cooldown; the other tests go through choose.
  void tapButton(const ChooserScene& s, int c) { LayerFinger(h(), s.layer).tap(s.chooser->button(c)->getPosition()); }
  // Taps category c and waits long enough for the next tap to count.
  void choose(const ChooserScene& s, int c) {
    tapButton(s, c);
    h().advance(s.spacing);
  }
  int selectedButtons(const ChooserScene& s, const char* selectedPrefix) const {
    int n = 0;
    for (int c = 1; c <= s.chooser->size(); ++c)
      if (s.chooser->button(c)->imageName().rfind(selectedPrefix, 0) == 0) ++n;
    return n;
  }
  // A repeating action on the panel's next button is what the tests take as the sign that the
  // level is complete.
  bool nextPulses(const ChooserScene& s) const {
    return engine::testing::runsRepeatingAction(s.layer->panel->nextButton);
  }

  Phase2_BreakFast* breakfast = nullptr;
  // Set by the opener and null before it. The shared tests compare it with s.layer to tell the
  // scenes apart: while only the breakfast has been opened it is null and cannot equal the
  // asserted layer.
  Phase3* packing = nullptr;
};

using Opener = ChooserScene (ChooserTest::*)();
// Called as (this->*opener)(), so each scene opens in the fixture of the running test. An opener
// added here goes through every test that loops over this table.
constexpr Opener kOpeners[] = {&ChooserTest::openBreakfast, &ChooserTest::openPacking};

// foodImage(2, 3) gives "P2_Button2_Food3.png".
std::string foodImage(int c, int d) { return "P2_Button" + std::to_string(c) + "_Food" + std::to_string(d) + ".png"; }
// designImage(2, 3) gives "phase3_Object2_3.png"; the tap test compares this name with what the
// scene really shows.
std::string designImage(int i, int d) { return "phase3_Object" + std::to_string(i) + "_" + std::to_string(d) + ".png"; }

// ---- what both do alike --------------------------------------------------------------------------

TEST_F(ChooserTest, EachTapShowsTheNextDesignAndTheLastComesRoundToTheFirst) {
  for (Opener opener : kOpeners) {
    const ChooserScene s = (this->*opener)();
    ASSERT_NE(s.layer, nullptr);
    SCOPED_TRACE(s.name);
    const int c = 2;
    // Nothing is shown before the first tap, so the first tap must bring design 1 and not design
    // 2.
    EXPECT_EQ(s.shown(c), "");
    // Runs one tap past the last design to see the wrap. With 4 designs, taps 1 to 4 would expect
    // designs 1 to 4 and tap 5 design 1 again.
    for (int tap = 1; tap <= s.designs + 1; ++tap) {
      choose(s, c);
      const int design = tap <= s.designs ? tap : 1;
      EXPECT_EQ(s.chooser->design(c), design);
      EXPECT_EQ(s.shown(c), packing == s.layer ? designImage(c, design) : foodImage(c, design)) << "tap " << tap;
    }
  }
}

// Completion depends on how many different categories were chosen, not on the number of taps or
// their order. In {2, 2, 3, 3, 1} four taps cover only two categories, and the fifth completes the
// breakfast.
TEST_F(ChooserTest, OnlyTheLastDistinctCategoryCompletesAndOnlyOnce) {
  struct Case {
    Opener opener;
    std::vector<int> taps;  // the level is done at the last one, not before
  };
  const Case cases[] = {
      {&ChooserTest::openBreakfast, {1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3}},
      {&ChooserTest::openBreakfast, {3, 2, 1}},
      {&ChooserTest::openBreakfast, {2, 2, 3, 3, 1}},
      {&ChooserTest::openPacking, {4, 4, 4, 4, 4, 4, 4, 1, 2, 3, 5, 6}},
      {&ChooserTest::openPacking, {6, 5, 4, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    const ChooserScene s = (this->*c.opener)();
    ASSERT_NE(s.layer, nullptr);
    SCOPED_TRACE(s.name + std::string(" ") + std::to_string(c.taps.front()) + "...");
    // Earlier cases in this test have already played the burst, so each case measures the change
    // from this count.
    const int bursts = timesPlayed("PhaseComplete.mp3");
    for (std::size_t t = 0; t + 1 < c.taps.size(); ++t) choose(s, c.taps[t]);
    // Waits a little longer than the 1.1 s allowed after the final tap, so a burst set off too
    // early would have been heard by now.
    h().advance(1.2);
    EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), bursts);
    EXPECT_FALSE(nextPulses(s));

    // tapButton instead of choose, so that the 1.1 s below runs from the tap itself with no
    // spacing added.
    tapButton(s, c.taps.back());
    h().advance(1.1);
    EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), bursts + 1);
    EXPECT_TRUE(nextPulses(s));
    // Chooses every category once more after the end; neither a second burst nor a second pulse
    // may follow.
    for (int again = 1; again <= s.chooser->size(); ++again) choose(s, again);
    h().advance(1.2);
    EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), bursts + 1) << "the level ends once";
    // Exactly one action: a pulse started again on top of the first would make it two.
    EXPECT_EQ(s.layer->panel->nextButton->getNumberOfRunningActions(), 1u);
  }
}

TEST_F(ChooserTest, OneButtonShowsItsSelectedPictureAndTheChosenKeepTheirMark) {
  struct Case {
    Opener opener;
    const char* selectedPrefix;
    std::vector<int> taps;
  };
  const Case cases[] = {{&ChooserTest::openBreakfast, "P2_ButtonOn", {2, 1, 2, 3, 3}},
                        {&ChooserTest::openPacking, "phase3_panelObject", {5, 2, 5, 6}}};
  for (const Case& c : cases) {
    const ChooserScene s = (this->*c.opener)();
    ASSERT_NE(s.layer, nullptr);
    SCOPED_TRACE(s.name);
    // One slot more than there are categories, because they count from 1 and index this directly;
    // slot 0 stays unused.
    std::vector<bool> tapped(static_cast<std::size_t>(s.chooser->size() + 1), false);
    for (int cat : c.taps) {
      choose(s, cat);
      tapped[static_cast<std::size_t>(cat)] = true;
      for (int b = 1; b <= s.chooser->size(); ++b) {
        const std::string image = s.chooser->button(b)->imageName();
        // The scenes mark the selected button differently: the packing by the "_2.png" ending of
        // its picture, the breakfast by the "P2_ButtonOn" start.
        const bool selected = packing == s.layer ? image.ends_with("_2.png") : image.rfind("P2_ButtonOn", 0) == 0;
        EXPECT_EQ(selected, b == cat) << "after " << cat << ", button " << b << ": " << image;
        // Opacity 250 is the lasting mark of a chosen category, apart from the selected picture.
        // After taps 2 and 1, button 2 has its plain picture back but stays at 250, while button 3
        // is still 255.
        EXPECT_EQ(s.chooser->button(b)->getOpacity(), tapped[static_cast<std::size_t>(b)] ? 250 : 255);
      }
    }
  }
}

TEST_F(ChooserTest, TheCompletionPulseIsTheScenesOwn) {
  for (Opener opener : kOpeners) {
    const ChooserScene s = (this->*opener)();
    ASSERT_NE(s.layer, nullptr);
    SCOPED_TRACE(s.name);
    for (int c = 1; c <= s.chooser->size(); ++c) choose(s, c);
    engine::Sprite* next = s.layer->panel->nextButton;
    // Both start at the resting scale, so a button that never moves leaves lowest at 1 and fails
    // the check for 0.8.
    float lowest = 1, highest = 1;
    for (int i = 0; i < 120; ++i) {
      // Goes frame by frame to catch the extremes; one long advance would show only the scale at
      // its end.
      h().step();
      lowest = std::min(lowest, next->getScale());
      highest = std::max(highest, next->getScale());
    }
    // The tolerance allows for no frame landing exactly on the lowest point.
    EXPECT_NEAR(lowest, 0.8f, 0.01f) << "down to 0.8 and back, not the panel's swell to 1.1";
    EXPECT_FLOAT_EQ(highest, 1.0f);
  }
}

// ---- the breakfast's own -------------------------------------------------------------------------

TEST_F(ChooserTest, BreakfastTakesATapOnAnotherButtonWhileOneStillBounces) {
  const ChooserScene s = openBreakfast();
  ASSERT_NE(s.layer, nullptr);
  tapButton(s, 1);
  h().advance(0.2);
  tapButton(s, 1);  // still bouncing: ignored
  tapButton(s, 2);
  EXPECT_EQ(s.chooser->design(1), 1);
  EXPECT_EQ(s.chooser->design(2), 1);
  // Three taps but two sounds: the tap refused during the bounce is silent as well as without
  // effect.
  EXPECT_EQ(timesPlayed("other button.mp3"), 2);
  // With the 0.2 s before, this makes 0.45 s since the first tap on button 1, the spacing used for
  // the breakfast.
  h().advance(0.25);
  tapButton(s, 1);
  EXPECT_EQ(s.chooser->design(1), 2) << "the bounce is over";
  LayerFinger(h(), s.layer).tap({384, 600});
  // The third sound belongs to the accepted tap on button 1 just before, so the tap at (384, 600)
  // added none.
  EXPECT_EQ(timesPlayed("other button.mp3"), 3) << "a tap beside the buttons does nothing";
}

TEST_F(ChooserTest, BreakfastShowsThePlateWithCategoryOnesFirstChoiceOnly) {
  const ChooserScene s = openBreakfast();
  ASSERT_NE(s.layer, nullptr);
  // Categories 2 and 3 come first to show that the plate waits for category 1 and not simply for
  // the first food.
  choose(s, 2);
  choose(s, 3);
  EXPECT_EQ(breakfast->plate()->getOpacity(), 0);
  choose(s, 1);
  EXPECT_EQ(breakfast->plate()->getOpacity(), 255);
  EXPECT_EQ(breakfast->food(1)->getPosition(), Vec2(387, 471));
}

TEST_F(ChooserTest, BreakfastPraisesOnTheFirstAndEveryFourthTap) {
  const ChooserScene s = openBreakfast();
  ASSERT_NE(s.layer, nullptr);
  int before = 0;
  for (int tap = 1; tap <= 13; ++tap) {
    // Goes through categories 2, 3, 1 and round again, so all three are chosen by tap 3 and the
    // praise count is also followed after the level is complete.
    choose(s, 1 + tap % 3);
    const int now = timesPlayedOf(kBreakfastPraise);
    // Praise falls on taps 1, 4, 8 and 12 of the 13. Comparing with the count after the previous
    // tap also catches a second clip on the same tap.
    EXPECT_EQ(now - before, (tap == 1 || tap % 4 == 0) ? 1 : 0) << "tap " << tap;
    before = now;
  }
  EXPECT_EQ(timesPlayedStartingWith("tap sparkle "), 13);
}

// ---- the packing's own ---------------------------------------------------------------------------

TEST_F(ChooserTest, PackingTakesNoTapDuringItsLocks) {
  // The start voice at 1.0 s locks touches for 2.0 s; an accepted tap locks them for 0.3 s.
  struct Case {
    double at;  // since the scene was made
    bool taken;
  };
  // The lock runs from 1.0 s to 3.0 s: 0.5 lies before it, 2.0 and 2.95 inside it, 3.05 just after
  // it.
  for (const Case& c : {Case{0.5, true}, Case{2.0, false}, Case{2.95, false}, Case{3.05, true}}) {
    SCOPED_TRACE(c.at);
    // A new scene for each time, opened directly because openPacking would already wait out the
    // lock under test.
    Phase3* scene = open<Phase3>(Phase3::createScene());
    ASSERT_NE(scene, nullptr);
    // advance takes a duration, so the wanted moment is turned into the time still left until it.
    h().advance(builtAt + c.at - h().now());
    LayerFinger(h(), scene).tap(scene->chooser().button(3)->getPosition());
    EXPECT_EQ(scene->chooser().design(3), c.taken ? 1 : 0);
  }

  const ChooserScene s = openPacking();
  ASSERT_NE(s.layer, nullptr);
  tapButton(s, 1);
  h().advance(0.2);
  tapButton(s, 1);
  tapButton(s, 2);  // whichever button: still cooling down
  EXPECT_EQ(s.chooser->design(1), 1);
  EXPECT_EQ(s.chooser->design(2), 0);
  // Now 0.3 s after the accepted tap. That button 2 is taken shows that the two refused taps at
  // 0.2 s did not restart the lock.
  h().advance(0.1);
  tapButton(s, 2);
  EXPECT_EQ(s.chooser->design(2), 1);
}

TEST_F(ChooserTest, PackingPraisesOnTheFirstAndEveryFourthTapAndNamesTheItemOnTheOtherEvenOnes) {
  const ChooserScene s = openPacking();
  ASSERT_NE(s.layer, nullptr);
  auto& audio = engine::AudioPlayer::instance();
  // The start voice is still sounding here, which lets tap 1 prove that praise cuts off the voice
  // before it.
  const unsigned startVoice = packing->currentVoice();
  ASSERT_NE(startVoice, 0u);
  ASSERT_TRUE(audio.isEffectPlaying(startVoice));
  const int items[] = {3, 1, 6, 2, 4, 3, 1, 2, 6, 4};  // never item 5: no end, no end's lock
  int praised = 0, named = 0;
  for (int tap = 1; tap <= 10; ++tap) {
    const int item = items[tap - 1];
    const unsigned voiceBefore = packing->currentVoice();
    // Counted for this item alone, as items repeat in the list and each must be named by its own
    // clip.
    const int namedBefore = timesPlayed(kItemVoices[item - 1]);
    choose(s, item);
    const bool praise = tap == 1 || tap % 4 == 0;
    // Praise wins on multiples of 4, so taps 1, 4 and 8 praise, 2, 6 and 10 name items 1, 3 and 4,
    // and the remaining odd taps are silent.
    const bool name = !praise && tap % 2 == 0;
    EXPECT_EQ(timesPlayedOf(kPackingPraise) - praised, praise ? 1 : 0) << "tap " << tap;
    EXPECT_EQ(timesPlayed(kItemVoices[item - 1]) - namedBefore, name ? 1 : 0) << "tap " << tap;
    if (praise || name) {
      EXPECT_FALSE(audio.isEffectPlaying(voiceBefore)) << "the voice before it stops, tap " << tap;
      EXPECT_TRUE(audio.isEffectPlaying(packing->currentVoice()));
    } else {
      // An unchanged voice id shows that a silent tap started nothing in place of the current
      // voice.
      EXPECT_EQ(packing->currentVoice(), voiceBefore) << "silent tap " << tap;
    }
    praised = timesPlayedOf(kPackingPraise);
    named += name ? 1 : 0;
  }
  EXPECT_EQ(named, 3);  // taps 2, 6, 10
  EXPECT_EQ(timesPlayed("other button.mp3"), 0) << "the packing's taps make no tap sound";
}

TEST_F(ChooserTest, PackingTwinklesFollowTheirItemsDesign) {
  const ChooserScene s = openPacking();
  ASSERT_NE(s.layer, nullptr);
  struct Row {
    int item;
    int twinkles;
  };
  for (const Row& row : {Row{1, 0}, Row{2, 5}, Row{3, 4}, Row{4, 0}, Row{5, 4}, Row{6, 3}}) {
    // Twinkles count from 0, so asking for the index equal to their number must give null: item 6
    // has 0 to 2, and 3 finds none.
    EXPECT_EQ(packing->twinkle(row.item, row.twinkles), nullptr) << "item " << row.item;
    for (int t = 0; t < row.twinkles; ++t) EXPECT_FALSE(packing->twinkle(row.item, t)->isVisible());
  }
  choose(s, 6);  // design 1
  EXPECT_EQ(packing->twinkle(6, 2)->getPosition(), Vec2(253, 319));
  EXPECT_TRUE(packing->twinkle(6, 2)->isVisible());
  choose(s, 6);  // design 2: its third twinkle leaves the screen
  EXPECT_EQ(packing->twinkle(6, 2)->getPosition(), Vec2(81, 205000));
  choose(s, 1);
  EXPECT_TRUE(packing->twinkle(6, 0)->isVisible()) << "they stay once their item was chosen";
  EXPECT_TRUE(engine::testing::runsRepeatingAction(packing->twinkle(6, 0)));
  // Item 5 was never chosen, so its twinkles stay hidden while those of item 6 run.
  EXPECT_FALSE(packing->twinkle(5, 0)->isVisible());
}

}  // namespace
