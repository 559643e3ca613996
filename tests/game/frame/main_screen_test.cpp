// The main menu driven through the harness: its entry timeline, the two sound toggles, Play and
// its hit square, the back key's Java call, the pose lock and the title's busy rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Journal.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "helpers/GameFixture.h"
#include "screens/MainScreen.h"
#include "state/Globals.h"
#include "toolkit/ParticleSetup.h"

namespace {

using engine::Vec2;
using engine::testing::Harness;
using engine::testing::HarnessOptions;

// Runs the main menu in a harness of its own. Each test may still change globals after SetUp() and
// before open(), which is how the entry tests choose a starting level or music state. Most tests
// then advance the clock to a known point of the entry timeline, tap, and read the result from the
// layer, the audio records or the recorded Java calls.
class MainScreenTest : public ::testing::Test {
 protected:
  // Runs after the members are constructed, so the harness already exists when the globals get
  // their starting values.
  void SetUp() override {
    resetGameState();
    setLaunchValues();
  }

  // The scene is stepped once before the layer is looked up. Tests use the stored pointer, which
  // keeps referring to this menu after Play has changed scenes.
  MainScreen* open() {
    engine::Director::instance().runWithScene(MainScreen::createScene());
    h.step();
    menu = layer();
    return menu;
  }
  // Gives null when there is no scene, when it has no children, or when its first child is not the
  // main menu.
  MainScreen* layer() const {
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<MainScreen*>(scene->getChildren().front());
  }
  // Taps a point given in the menu layer's own space.
  void tapLayer(Vec2 p) { h.tap(menu->convertToWorldSpace(p)); }
  // The leading colons are needed: inside the class this member hides the free function of the
  // same name, and the call would not compile without them.
  void tapNode(engine::Node* node) { ::tapNode(h, node); }
  // An empty track gives an empty string, so comparing with a pose name fails cleanly instead of
  // following a null pointer.
  std::string currentPose(int track) const {
    engine::TrackEntry* entry = menu->getCharacter()->getCurrent(track);
    return entry ? entry->getAnimationName() : "";
  }

  // Members are built in declaration order, so the harness exists before the audio player is first
  // asked for below.
  Harness h{packOptions()};
  MainScreen* menu = nullptr;
  engine::AudioPlayer& audio = engine::AudioPlayer::instance();
};

TEST_F(MainScreenTest, EnteringResetsTheLevelAndRunsTheTimeline) {
  // A value other than 0, so that the reset on entry can be seen.
  Introductionlevel = 7;
  double start = h.now();
  open();
  EXPECT_EQ(Introductionlevel, 0);
  EXPECT_EQ(h.screens(), std::vector<std::string>{"brevastol: MainScreen"});
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());

  // Past the music's start at 0.5 s but short of the Java call due at 1 s.
  h.advance(0.6);
  EXPECT_EQ(audio.currentMusic(), "MAIN SCREEN.mp3");
  EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.5f);
  EXPECT_TRUE(javaCalls("mainScreenTrue").empty());

  h.advance(0.5);
  // javaCalls() gives the time of each call, so its size is the count and an entry minus the start
  // is the delay.
  ASSERT_EQ(javaCalls("mainScreenTrue").size(), 1u);
  EXPECT_NEAR(javaCalls("mainScreenTrue")[0] - start, 1.0, 0.05);
  EXPECT_EQ(timesPlayed("Pellivar.mp3"), 0);

  // The title drops in over 0.5 s and speaks 0.3 s later.
  h.advance(0.8);
  EXPECT_EQ(menu->getTitle()->getPosition(), Vec2(227, 890));
  ASSERT_EQ(timesPlayed("Pellivar.mp3"), 1);
  // The drop starts at 1.0 s, so the voice is due at 1.0 + 0.5 + 0.3 = 1.8 s. The last effect
  // record is the newest one.
  EXPECT_NEAR(audio.effectRecords().back().startTime - start, 1.8, 0.05);
  EXPECT_EQ(audio.effectRecords().back().file, "Pellivar.mp3");
}

struct SoundSwitchCase {
  // The value of the global music flag before the menu opens: 1 for on, 0 for off.
  int musicAtEntry;
  const char* picture;
  float volume;
};

class MainScreenMusicAtEntry : public MainScreenTest, public ::testing::WithParamInterface<SoundSwitchCase> {};

TEST_P(MainScreenMusicAtEntry, ShowsTheSwitchAndStartsTheMusicAtItsVolume) {
  // Must be set before open(), because the picture is already expected to match once the menu has
  // appeared.
  music = GetParam().musicAtEntry;
  open();
  EXPECT_EQ(menu->getMusicButton()->imageName(), GetParam().picture);
  h.advance(0.6);
  // With the switch off the track is still started, only at volume 0, so turning it on later needs
  // just a volume change.
  EXPECT_EQ(audio.currentMusic(), "MAIN SCREEN.mp3");
  EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), GetParam().volume);
}

INSTANTIATE_TEST_SUITE_P(Music, MainScreenMusicAtEntry,
                         ::testing::Values(SoundSwitchCase{1, "SettingMusicOn.png", 0.5f},
                                           SoundSwitchCase{0, "SettingMusicOff.png", 0.0f}));

// Both toggles: the picture, the volume and the global flip; a second tap during the 0.2 s
// bounce is ignored, one after it flips back.
struct ToggleCase {
  const char* name;
  // Pointers to members let one test body drive both buttons: this getter picks the sprite, and
  // the one below picks the volume to read.
  engine::Sprite* (MainScreen::*button)() const;
  // Address of the global that the button flips. The test expects it to be on before the first
  // tap.
  int* flag;
  const char* offPicture;
  const char* onPicture;
  float (engine::AudioPlayer::*volume)() const;
  float onVolume;
};

class MainScreenToggle : public MainScreenTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(MainScreenToggle, FlipsOnceWhileBouncingAndBackAfterwards) {
  const ToggleCase& c = GetParam();
  open();
  h.advance(1.0);
  // The parentheses around the member access are required, since a call binds tighter than the
  // pointer-to-member operator.
  engine::Sprite* button = (menu->*c.button)();
  // A baseline, so that only the sound of the tap that follows is counted.
  int taps = timesPlayed("other button.mp3");

  tapNode(button);
  EXPECT_EQ(*c.flag, 0);
  EXPECT_EQ(button->imageName(), c.offPicture);
  EXPECT_FLOAT_EQ((audio.*c.volume)(), 0.0f);
  // The busy tag marks the bounce. While it is set further taps are ignored, and the tag must be
  // back at 1 before the button answers again.
  EXPECT_EQ(button->getTag(), MainScreen::kBusyTag);
  EXPECT_EQ(timesPlayed("other button.mp3"), taps + 1);

  h.advance(0.1);
  tapNode(button);
  EXPECT_EQ(*c.flag, 0) << "a tap during the bounce must be ignored";
  EXPECT_EQ(button->imageName(), c.offPicture);

  // With the 0.1 s above this makes 0.3 s since the first tap, past the 0.2 s bounce.
  h.advance(0.2);
  EXPECT_EQ(button->getTag(), 1);
  tapNode(button);
  EXPECT_EQ(*c.flag, 1);
  EXPECT_EQ(button->imageName(), c.onPicture);
  EXPECT_FLOAT_EQ((audio.*c.volume)(), c.onVolume);
}

// The last argument names each case Music or Vocal instead of by index; such names must be unique.
// Full volume differs between the two, 0.5 for music and 1.0 for effects.
INSTANTIATE_TEST_SUITE_P(
    Toggles, MainScreenToggle,
    ::testing::Values(ToggleCase{"Music", &MainScreen::getMusicButton, &music, "SettingMusicOff.png",
                                 "SettingMusicOn.png", &engine::AudioPlayer::getBackgroundMusicVolume, 0.5f},
                      ToggleCase{"Vocal", &MainScreen::getVocalButton, &effects, "SettingVocalOff.png",
                                 "SettingVocalOn.png", &engine::AudioPlayer::getEffectsVolume, 1.0f}),
    [](const ::testing::TestParamInfo<ToggleCase>& param_info) { return std::string(param_info.param.name); });

TEST_F(MainScreenTest, PlayCutsTheVoicesBurstsAndOpensTheStory) {
  open();
  h.advance(2.0);  // the spoken title is playing
  ASSERT_EQ(timesPlayed("Pellivar.mp3"), 1);
  engine::Sprite* play = menu->getPlayButton();
  tapNode(play);
  EXPECT_EQ(play->getTag(), MainScreen::kBusyTag);
  EXPECT_FALSE(engine::testing::runsRepeatingAction(play)) << "its pulse stops";
  // The voice is the oldest effect record and therefore at the front, even after the tap has added
  // its own sounds.
  EXPECT_EQ(audio.effectRecords().front().file, "Pellivar.mp3");
  // A stop time of 0 or more shows that the effect was cut off.
  EXPECT_GE(audio.effectRecords().front().stopTime, 0) << "effects are stopped";
  EXPECT_FALSE(menu->getParticles()->isPhaseComplete());
  EXPECT_EQ(menu->getParticles()->getBurstPosition(), play->getPosition());

  h.advance(0.6);  // the round-fade of 0.5 s
  EXPECT_EQ(h.runningLayerName(), "StoryView");
}

// Play within the menu's first second: its music (due at 0.5 s) and its promotion call (due at
// 1 s) would land during the round-fade, over the story's music and after the story hid the
// popup. Leaving cancels them.
class MainScreenEarlyPlay : public MainScreenTest, public ::testing::WithParamInterface<double> {};

TEST_P(MainScreenEarlyPlay, LeavesNoneOfTheMenusPendingStepsBehind) {
  open();
  h.advance(GetParam());
  // Separates what the menu did before the tap from what happens afterwards; an entry at exactly
  // this time counts as after.
  const double tappedAt = h.now();
  tapNode(menu->getPlayButton());
  h.advance(1.5);  // the round-fade of 0.5 s, and past the menu's 1 s
  EXPECT_EQ(h.runningLayerName(), "StoryView");

  EXPECT_EQ(audio.currentMusic(), "LEVEL SCREEN .mp3");
  std::vector<std::string> afterTap;
  // value() returns the given default when a field is absent, so entries without an operation are
  // skipped. The exact comparison below then allows one music start after the tap, the story's,
  // and no other.
  for (const auto& e : engine::Journal::entries())
    if (e.t >= tappedAt && e.kind == "music" && e.fields.value("op", "") == "play")
      afterTap.push_back(e.fields.value("file", ""));
  EXPECT_EQ(afterTap, std::vector<std::string>{"LEVEL SCREEN .mp3"});

  const std::vector<double> shown = javaCalls("mainScreenTrue"), hidden = javaCalls("mainScreenFalse");
  ASSERT_FALSE(hidden.empty());
  // An empty list is accepted first, because a cancelled call was never made; this also keeps
  // back() from being used on an empty list.
  EXPECT_TRUE(shown.empty() || shown.back() < hidden.back()) << "the last promotion call hides the popup";
}
// At 0.3 s both the music and the promotion call are still pending. At 0.8 s the music has started
// and only the call remains.
INSTANTIATE_TEST_SUITE_P(Times, MainScreenEarlyPlay, ::testing::Values(0.3, 0.8));

TEST_F(MainScreenTest, PlayAnswersOnlyInsideItsSquare) {
  open();
  h.advance(1.0);
  Vec2 at = menu->getPlayButton()->getPosition();
  // Inside the picture, outside the square: beyond 70 units right of and above its position.
  for (Vec2 p : {Vec2(at.x + 100, at.y), Vec2(at.x, at.y + 80)}) {
    // Proves that the point is on the picture, so a missing reaction can only come from the
    // smaller square.
    ASSERT_TRUE(menu->getPlayButton()->getBoundingBox().containsPoint(p));
    tapLayer(p);
  }
  // Twice the 0.5 s fade, so a wrongly started change of screen would have finished by now.
  h.advance(1.0);
  EXPECT_EQ(h.runningLayerName(), "MainScreen");
  EXPECT_NE(menu->getPlayButton()->getTag(), MainScreen::kBusyTag);
}

TEST_F(MainScreenTest, ATapOnBothTheGirlAndPlayPosesAndStartsTheStory) {
  open();
  h.advance(1.0);
  // This point lies in both bounding boxes, as the next two checks confirm. Neither target may
  // swallow the tap from the other.
  Vec2 p(290, 420);
  ASSERT_TRUE(menu->getCharacter()->getBoundingBox().containsPoint(p));
  ASSERT_TRUE(menu->getPlayButton()->getBoundingBox().containsPoint(p));
  tapLayer(p);
  EXPECT_EQ(currentPose(0), "Pose");
  h.advance(0.6);
  EXPECT_EQ(h.runningLayerName(), "StoryView");
}

TEST_F(MainScreenTest, APoseLocksFurtherPosesForOneAndAHalfSeconds) {
  open();
  h.advance(1.0);
  Vec2 p(560, 300);  // the girl's body, clear of every button
  tapLayer(p);
  ASSERT_EQ(currentPose(0), "Pose");
  // The action on the background runs as long as the lock: one is present right after the pose and
  // none 1.6 s later.
  EXPECT_EQ(menu->getBackground()->getNumberOfRunningActions(), 1u);

  h.advance(1.0);
  // Read before the second tap. A restarted pose would fall back towards 0, while an undisturbed
  // one keeps growing past this value.
  float played = menu->getCharacter()->getCurrent(0)->getTrackTime();
  tapLayer(p);
  EXPECT_GT(menu->getCharacter()->getCurrent(0)->getTrackTime(), played) << "a pose within 1.5 s restarted";

  // 1.0 + 0.6 = 1.6 s since the pose, just past the 1.5 s lock, so the next tap must start a fresh
  // pose with a track time near 0.
  h.advance(0.6);
  EXPECT_EQ(menu->getBackground()->getNumberOfRunningActions(), 0u);
  tapLayer(p);
  ASSERT_EQ(currentPose(0), "Pose");
  EXPECT_LT(menu->getCharacter()->getCurrent(0)->getTrackTime(), 0.1f);
}

TEST_F(MainScreenTest, TheIdleGirlWaitsForPoseAndTwoBlinksBetweenIdles) {
  open();
  h.advance(0.15);
  engine::SkeletonNode* girl = menu->getCharacter();
  ASSERT_NE(girl->getCurrent(1), nullptr);
  EXPECT_EQ(girl->getCurrent(1)->getAnimationName(), "Idle");
  EXPECT_TRUE(girl->hasQueued(1));
  EXPECT_EQ(girl->getCurrent(0), nullptr) << "the idle clears every track";
  // Pose 2.0 s + 2 x Idle_EB 0.8 s: busy until then, the next idle right after.
  h.advance(3.5);
  EXPECT_EQ(girl->getNumberOfRunningActions(), 1u);
  h.advance(0.2);
  EXPECT_EQ(girl->getCurrent(1)->getAnimationName(), "Idle");
  EXPECT_LT(girl->getCurrent(1)->getTrackTime(), 0.2f);
}

TEST_F(MainScreenTest, TheTitleSpeaksAgainOnlyWhenIdle) {
  open();
  h.advance(1.5);  // dropping in: busy
  tapNode(menu->getTitle());
  h.advance(0.5);
  // The single play is the entry's own voice at 1.8 s; the tap at 1.5 s added none.
  EXPECT_EQ(timesPlayed("Pellivar.mp3"), 1);

  h.advance(3.8);  // the entry ends at 5.3 s; the first idle squash was skipped at 5.0 s
  ASSERT_EQ(menu->getTitle()->getNumberOfRunningActions(), 0u);
  tapNode(menu->getTitle());
  h.step();
  EXPECT_EQ(timesPlayed("Pellivar.mp3"), 2);
  h.advance(0.5);
  EXPECT_NEAR(menu->getTitle()->getScaleY(), 1.1f, 0.02f);
  tapNode(menu->getTitle());
  // About 3 s after the accepted tap, the scale is already back at 1.0 but the title is still
  // busy, so the tap in between must not have spoken.
  h.advance(2.5);
  EXPECT_EQ(timesPlayed("Pellivar.mp3"), 2) << "busy for 3.5 s";
  EXPECT_FLOAT_EQ(menu->getTitle()->getScaleY(), 1.0f);

  // About 4 s after the accepted tap, past the 3.5 s. The idle check at 9 s fell inside the busy
  // time, which ran from about 5.8 s to 9.3 s, so no squash is in the way.
  h.advance(1.0);
  ASSERT_EQ(menu->getTitle()->getNumberOfRunningActions(), 0u);
  tapNode(menu->getTitle());
  h.step();
  EXPECT_EQ(timesPlayed("Pellivar.mp3"), 3);
}

TEST_F(MainScreenTest, TheIdleTitleSquashesBackToItsFlatScale) {
  open();
  h.advance(9.05);  // idle checks at 5 s (still busy) and 9 s
  EXPECT_EQ(menu->getTitle()->getNumberOfRunningActions(), 1u);
  // The squash starts at 9 s and takes 0.2 + 2 x 0.4 = 1.0 s, so it is over at 10.05 s. It ends at
  // a height of 0.8, not at the 1.0 left by a tap.
  h.advance(1.0);  // 0.2 s wait and two 0.4 s squashes
  EXPECT_EQ(menu->getTitle()->getNumberOfRunningActions(), 0u);
  EXPECT_FLOAT_EQ(menu->getTitle()->getScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(menu->getTitle()->getScaleY(), 0.8f);
}

TEST_F(MainScreenTest, TheBackKeyCallsTheActivityAfterTwoSeconds) {
  open();
  h.advance(1.5);
  h.backKey();
  EXPECT_TRUE(javaCalls("getInstance").empty());
  // The second press comes at about 2.1 s. Exactly one call in total shows that the early press
  // was dropped and not held back for later.
  h.advance(0.6);
  h.backKey();
  ASSERT_EQ(javaCalls("getInstance").size(), 1u);
  EXPECT_EQ(h.runningLayerName(), "MainScreen");
  for (const auto& e : engine::Journal::entries()) {
    if (e.kind == "java" && e.fields.value("method", "") == "getInstance") {
      // A substring search, so the package in front of the class name does not matter.
      EXPECT_NE(e.fields.value("class", "").find("CareerActivity"), std::string::npos);
    }
  }
}

TEST_F(MainScreenTest, OffScreenButtonsAreNeverShown) {
  open();
  h.advance(3.0);
  // Passing false lets the search return a node that is not visible, which is needed to show that
  // the button exists and yet stays off screen.
  engine::Node* share = engine::testing::findImage("SettingShare.png", false);
  ASSERT_NE(share, nullptr);
  EXPECT_FALSE(engine::testing::isShown(share));
  // Counts visible sprites with either music picture. Each check adds 0 or 1, so a second, hidden
  // sprite is allowed but a second visible one fails.
  int shownMusicSprites = 0;
  for (engine::Node* node : engine::testing::nodesInDrawOrder())
    if (node->imageName() == "SettingMusicOn.png" || node->imageName() == "SettingMusicOff.png")
      shownMusicSprites += engine::testing::isShown(node);
  EXPECT_EQ(shownMusicSprites, 1);
}

}  // namespace
