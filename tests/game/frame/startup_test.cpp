// Start-up: the launch steps on fresh and used stores, the trips to the background and back, the
// splash and the application owner.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "app/AppEntry.h"
#include "app/GameApplication.h"
#include "engine/audio/Audio.h"
#include "engine/core/Globals.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "helpers/GameFixture.h"
#include "state/BridgeGlobals.h"
#include "state/Globals.h"

namespace {

using engine::KeyValueStore;
using engine::testing::Harness;
using engine::testing::HarnessOptions;

// Launches the real application object inside a harness and checks what the launch leaves in the
// store, the globals, the director and the journal. The store, the director and the globals are
// shared by the whole process, so SetUp() resets the game state before each test. A test that
// needs an earlier run's data builds the harness first, then fills the store, and only then calls
// launch(). The harness is a local of the test body, so it is destroyed before the application
// held by the fixture.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override { resetGameState(); }
  KeyValueStore& store() { return KeyValueStore::instance(); }
  GameApplication app;
};

TEST_F(StartupTest, FirstLaunchOnAnEmptyStore) {
  Harness h(packOptions());
  // Each of the seven values differs from the one expected after the launch, so the check below
  // passes only if the launch sets them all.
  engine::Director::instance().setGLContextAttrs({5, 6, 5, 0, 16, 0, 4});
  h.launch(app);

  const auto& gl = engine::Director::instance().getGLContextAttrs();
  EXPECT_EQ((std::array{gl.red, gl.green, gl.blue, gl.alpha, gl.depth, gl.stencil, gl.multisamplingCount}),
            (std::array{8, 8, 8, 8, 24, 8, 0}));

  // Everything written is flushed: read it back from the file.
  store().reload();
  // The defaults given to these reads differ from the expected values, so a key that was never
  // written fails the check.
  EXPECT_EQ(store().getInt(template_keys::kCounter, -1), 1000);
  EXPECT_EQ(store().getInt(template_keys::kIndex, -1), 1);
  EXPECT_FALSE(store().getBool(template_keys::kFirstRun, true));
  // Here the default equals the expected value on purpose. A pass over an empty name would have
  // stored false under the bare prefix, while an untouched key gives back true.
  EXPECT_TRUE(store().getBool(template_keys::kFlagPrefix, true)) << "no template pass on the first launch";
  EXPECT_EQ(store().getFloat("AdScaleRatio", -1), 1.0f);
  EXPECT_EQ(store().getFloat("Scale_Ratio", -1), 1.0f);
  EXPECT_FALSE(store().getBool("Ad_Gravity_Bottom", true));

  EXPECT_EQ(LanguageID, 13);
  EXPECT_TRUE(isIphone5);
  EXPECT_FALSE(isIphone6);
  EXPECT_FALSE(isIphone);
  EXPECT_EQ(I5_Height, 44);
  EXPECT_EQ(I5_Width, 44);
  EXPECT_FLOAT_EQ(BtnScaleY, 0.8f);

  auto& director = engine::Director::instance();
  EXPECT_FALSE(director.isDisplayStats());
  EXPECT_DOUBLE_EQ(director.getAnimationInterval(), 1.0 / 60);
  ASSERT_NE(director.getView(), nullptr);
  EXPECT_EQ(director.getView()->getDesignResolutionSize(), engine::Size(768, 1024));
  EXPECT_EQ(director.getView()->getResolutionPolicy(), engine::ResolutionPolicy::ExactFit);
  EXPECT_EQ(h.runningLayerName(), "SplashScreen");

  // The tracker id went to the analytics helper, which is not there without a JVM.
  auto java = h.journalNames("java", "method");
  EXPECT_EQ(java, std::vector<std::string>{"setTrackerWithTrackingId"});
  EXPECT_TRUE(logged("GoogleAnalyticsJni", "Failed to find static method of setTrackerWithTrackingId"));
}

TEST_F(StartupTest, LaunchCreatesAViewWhenThePlatformHasNone) {
  HarnessOptions o = packOptions();
  // The harness now supplies no view, so the one found after the launch must come from the launch
  // itself.
  o.createView = false;
  Harness h(o);
  h.launch(app);
  ASSERT_NE(engine::Director::instance().getView(), nullptr);
  EXPECT_EQ(GlobalSizeX, 768);
  EXPECT_EQ(GlobalSizeY, 1024);
  EXPECT_EQ(h.runningLayerName(), "SplashScreen");
}

// One state of the store before a launch and the flags that launch should clear. A name is stored
// under a number written as text, and its flag under the prefix followed by the name.
struct TemplateCase {
  const char* what;
  int storedCounter;  // 0: nothing stored
  std::vector<std::string> names;  // stored under "1000", "1001", ...
  // Stored as true before the launch and expected false after it. An empty entry means the bare
  // prefix as the key.
  std::vector<std::string> clearedFlags;
  // Also stored as true, but must still be true after the launch because the pass does not reach
  // these names.
  std::vector<std::string> keptFlags;
};

class TemplatePassTest : public StartupTest, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(TemplatePassTest, ClearsTheFlagsTheStoredNamesPointAt) {
  const TemplateCase& c = GetParam();
  Harness h(packOptions());
  // Zero leaves the key out altogether, which is how a store looks before its first launch.
  if (c.storedCounter) store().setInt(template_keys::kCounter, c.storedCounter);
  for (size_t i = 0; i < c.names.size(); ++i) store().setString(std::to_string(1000 + i), c.names[i]);
  for (const auto& f : c.clearedFlags) store().setBool(template_keys::kFlagPrefix + f, true);
  for (const auto& f : c.keptFlags) store().setBool(template_keys::kFlagPrefix + f, true);
  // The index 7 and the first-run value true are both unlike what the launch should leave, 1 and
  // false, so finding those proves that the launch wrote them.
  store().setInt(template_keys::kIndex, 7);
  store().setBool(template_keys::kFirstRun, true);
  store().flush();

  h.launch(app);
  store().reload();
  // Each default is the opposite of the expected value: a cleared flag must really be stored as
  // false, and a kept flag must still be there as true.
  for (const auto& f : c.clearedFlags) EXPECT_FALSE(store().getBool(template_keys::kFlagPrefix + f, true)) << f;
  for (const auto& f : c.keptFlags) EXPECT_TRUE(store().getBool(template_keys::kFlagPrefix + f, false)) << f;
  EXPECT_EQ(store().getInt(template_keys::kCounter, -1), 1000);
  EXPECT_EQ(store().getInt(template_keys::kIndex, -1), 1);
  EXPECT_FALSE(store().getBool(template_keys::kFirstRun, true));
}

// The range runs from 1000 up to and including the stored counter. With 1001 the pass reads "1000"
// (Ocean) and "1001" (Forest) and leaves "1002" (Desert) alone. With 1000 and no name stored, the
// name read is empty, so the flag cleared is the one under the bare prefix. Tests are named by
// index because the descriptions contain spaces and punctuation, which gtest does not accept in
// names.
INSTANTIATE_TEST_SUITE_P(
    Stores, TemplatePassTest,
    ::testing::Values(TemplateCase{"fresh counter: no pass", 0, {"Ocean"}, {}, {"Ocean"}},
                      // Every launch after the first: one pass, for "1000".
                      TemplateCase{"used store", 1000, {"Ocean", "Forest"}, {"Ocean"}, {"Forest"}},
                      TemplateCase{"used store, nothing under 1000: the empty name", 1000, {}, {""}, {"Ocean"}},
                      TemplateCase{"larger counter: a pass per key up to it",
                                   1001,
                                   {"Ocean", "Forest", "Desert"},
                                   {"Ocean", "Forest"},
                                   {"Desert"}}),
    [](const auto& param_info) { return "case" + std::to_string(param_info.index); });

// A counter as large as an int holds: the same flags as a pass per number would clear, without
// one (a pass per number took minutes and a save each).
TEST_F(StartupTest, AHugeStoredCounterClearsTheFlagsOfEveryStoredNameInRange) {
  Harness h(packOptions());
  // This is the largest 32-bit int, so a loop counting an int up to and including it could never
  // step past its end.
  store().setInt(template_keys::kCounter, 2147483647);
  // "01000" and "+1001" would fall in the range if they were parsed as numbers, but the pass goes
  // by the plain decimal text, such as "1000". Their flags must therefore survive, as must the one
  // for "999", which lies just below the range.
  const std::pair<const char*, const char*> names[] = {
      {"1000", "Ocean"}, {"2000000000", "Forest"}, {"2147483647", "Desert"},  // in range
      {"999", "Below"},  {"01000", "Padded"},      {"+1001", "Signed"},  // not keys the pass reads
  };
  for (const auto& [key, name] : names) store().setString(key, name);
  store().setInt("1500", 3);  // not a string: the empty name
  for (const char* f : {"Ocean", "Forest", "Desert", "Below", "Padded", "Signed", ""})
    store().setBool(template_keys::kFlagPrefix + std::string(f), true);
  store().flush();

  h.launch(app);
  store().reload();
  for (const char* f : {"Ocean", "Forest", "Desert", ""})
    EXPECT_FALSE(store().getBool(template_keys::kFlagPrefix + std::string(f), true)) << f;
  for (const char* f : {"Below", "Padded", "Signed"})
    EXPECT_TRUE(store().getBool(template_keys::kFlagPrefix + std::string(f), false)) << f;
  // Writing the counter back to 1000 leaves the next launch with a single key to read.
  EXPECT_EQ(store().getInt(template_keys::kCounter, -1), 1000);
}

TEST_F(StartupTest, SecondLaunchRunsExactlyOnePass) {
  Harness h(packOptions());
  h.launch(app);
  // The first launch has left the counter at 1000, so a name stored under that key is the one the
  // next launch reads.
  store().setString("1000", "Ocean");
  store().setBool(std::string(template_keys::kFlagPrefix) + "Ocean", true);
  store().flush();
  // Puts the globals back to their values at load, as a new process would find them.
  ResetGameGlobals();
  {
    GameApplication again;
    // Uses the first harness's writable directory, so the second launch finds the store the first
    // one left. The inner block ends this harness and its application before the store is read
    // back.
    Harness h2(HarnessOptions{TEST_ASSETS_DIR, h.writableDir()});
    h2.launch(again);
  }
  store().reload();
  EXPECT_FALSE(store().getBool(std::string(template_keys::kFlagPrefix) + "Ocean", true));
  EXPECT_EQ(store().getInt(template_keys::kCounter, -1), 1000);
}

// An empty optional means the key is not written at all, which is a different case from a stored
// false.
struct LanguageCase {
  std::optional<bool> localFlag;
  std::optional<int> storedId;
  int expected;
};

class LanguageTest : public StartupTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageTest, UsesTheStoredIdOnlyWhenTheLocalFlagIsSet) {
  const LanguageCase& c = GetParam();
  Harness h(packOptions());
  if (c.localFlag) store().setBool("IsLocalAppLanguage", *c.localFlag);
  if (c.storedId) store().setInt("MyMultiLanguageID", *c.storedId);
  h.launch(app);
  EXPECT_EQ(LanguageID, c.expected);
}

// A stored id of 5 is ignored while the flag is missing or false, and the language stays 13. Once
// the flag is true the stored id counts, so 7 gives 7, and a missing id gives 0 and not 13.
INSTANTIATE_TEST_SUITE_P(Stores, LanguageTest,
                         ::testing::Values(LanguageCase{std::nullopt, std::nullopt, 13},
                                           LanguageCase{std::nullopt, 5, 13}, LanguageCase{false, 5, 13},
                                           LanguageCase{true, 7, 7}, LanguageCase{true, std::nullopt, 0}));

struct FrameCase {
  float width, height;
  bool iphone6;
};

class PhoneFrameTest : public StartupTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(PhoneFrameTest, OnlyTheFourLargePhoneFramesSetIphone6) {
  const FrameCase& c = GetParam();
  Harness h(packOptions({c.width, c.height}));
  h.launch(app);
  // Of the phone values checked here only this one depends on the frame; isIphone5 and the two I5
  // sizes are the same for all the frames listed.
  EXPECT_EQ(isIphone6, c.iphone6);
  EXPECT_TRUE(isIphone5);
  EXPECT_EQ(I5_Height, 44);
  EXPECT_EQ(I5_Width, 44);
  EXPECT_EQ(GlobalSizeX, c.width);
  EXPECT_EQ(GlobalSizeY, c.height);
  EXPECT_EQ(My_ScreenSize, engine::Size(c.width, c.height));
  // The stage is the fixed portrait one whatever the frame.
  EXPECT_EQ(engine::Director::instance().getWinSize(), engine::Size(768, 1024));
}

// The large frames count in both orientations. 1334 by 1334 uses a side that occurs in one of them
// but is not a pair from the list, so width and height have to be matched together.
INSTANTIATE_TEST_SUITE_P(Frames, PhoneFrameTest,
                         ::testing::Values(FrameCase{750, 1334, true}, FrameCase{1242, 2208, true},
                                           FrameCase{1334, 750, true}, FrameCase{2208, 1242, true},
                                           FrameCase{640, 1136, false}, FrameCase{1080, 1920, false},
                                           FrameCase{768, 1024, false}, FrameCase{1334, 1334, false}));

// 1 is on and 0 is off, in the form the globals music and effects take.
struct SwitchCase {
  int music, effects;
};

class BackgroundTest : public StartupTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(BackgroundTest, SilentInTheBackgroundAndOnlySwitchedOnChannelsComeBack) {
  const SwitchCase& c = GetParam();
  music = c.music;
  effects = c.effects;
  Harness h(packOptions());
  h.launch(app);
  auto& audio = engine::AudioPlayer::instance();
  // Half volume tells a restored level from one simply turned up to full. A channel that is
  // switched off starts at 0 and must still be at 0 after the return.
  audio.setBackgroundMusicVolume(c.music ? 0.5f : 0.0f);
  audio.setEffectsVolume(c.effects ? 1.0f : 0.0f);
  audio.playBackgroundMusic("MAIN SCREEN.mp3");
  unsigned voice = audio.playEffect("voice.mp3");
  h.step();

  app.applicationDidEnterBackground();
  EXPECT_TRUE(engine::Director::instance().isPaused());
  EXPECT_EQ(audio.getBackgroundMusicVolume(), 0.0f);
  EXPECT_EQ(audio.getEffectsVolume(), 0.0f);
  // The effect must be paused and not stopped: the same id has to be playing again after the
  // return to the foreground.
  EXPECT_FALSE(audio.isEffectPlaying(voice));
  EXPECT_TRUE(audio.isBackgroundMusicPlaying()) << "the music plays on, silent";

  app.applicationWillEnterForeground();
  EXPECT_FALSE(engine::Director::instance().isPaused());
  EXPECT_TRUE(audio.isEffectPlaying(voice));
  EXPECT_EQ(audio.getBackgroundMusicVolume(), c.music ? 0.5f : 0.0f);
  EXPECT_EQ(audio.getEffectsVolume(), c.effects ? 1.0f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Switches, BackgroundTest,
                         ::testing::Values(SwitchCase{1, 1}, SwitchCase{0, 1}, SwitchCase{1, 0}, SwitchCase{0, 0}));

TEST_F(StartupTest, BackgroundStopsSceneTime) {
  Harness h(packOptions());
  h.launch(app);
  app.applicationDidEnterBackground();
  // Three seconds is well past the one second the splash stays, so it would be gone by now if
  // scene time ran on in the background.
  h.advance(3.0);
  EXPECT_EQ(h.runningLayerName(), "SplashScreen") << "the splash waits while the app is away";
  app.applicationWillEnterForeground();
  // The splash's second is counted only from the time the app is back; the extra 0.1 s leaves room
  // for the scene change.
  h.advance(1.1);
  EXPECT_NE(h.runningLayerName(), "SplashScreen");
}

TEST_F(StartupTest, SplashFillsTheWindowAndLeavesAfterOneSecondWithoutAnAnalyticsView) {
  Harness h(packOptions());
  h.launch(app);
  h.step();
  engine::Node* splash = engine::testing::findImage("Splash.jpg");
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(engine::testing::worldBoundingBox(splash), engine::Rect(0, 0, 768, 1024));

  // Touches and the back key change nothing.
  h.tap({384, 512});
  h.backKey();
  // The step above, the tap and the back key have together used 4 frames, so 55 more stop at frame
  // 59, the last one that still shows the splash.
  h.step(59 - 4);
  EXPECT_EQ(h.runningLayerName(), "SplashScreen");
  EXPECT_TRUE(h.screens().empty());
  EXPECT_TRUE(h.journalNames("url", "url").empty());

  h.step();  // the 60th frame: one second
  EXPECT_EQ(h.runningLayerName(), "MainScreen");
  EXPECT_EQ(engine::testing::findImage("Splash.jpg"), nullptr);
  double left = -1;
  // Scene entries at time 0 belong to the launch, so the first later one marks the moment the
  // splash was left. The test on left keeps that first entry when more follow.
  for (const auto& e : engine::Journal::entries())
    if (e.kind == "scene" && left < 0 && e.t > 0) left = e.t;
  EXPECT_NEAR(left, 1.0, 1e-6);
  for (const auto& e : engine::Journal::entries())
    if (e.kind == "screen") {
      EXPECT_GE(e.t, 1.0) << "the splash reports no view";
    }
}

TEST_F(StartupTest, TheHookKeepsExactlyOneApplication) {
  careerNativeInit(nullptr);
  GameApplication* first = gameApplication();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(engine::Application::getInstance(), first);
  EXPECT_TRUE(logged("main", "native init: creating the application"));
  EXPECT_EQ(engine::readGlobal("MoreBTNRefreshRate"), nlohmann::json(3)) << "the bridge's globals join the dumps";
  // careerApplication() has to return the object already held instead of making another.
  EXPECT_EQ(&careerApplication(), first) << "no second one while one is held";

  careerNativeInit(nullptr);
  // From here the checks ask gameApplication() again and no longer use first. What matters after a
  // second init is that the hook and the engine hold the same object.
  EXPECT_NE(gameApplication(), nullptr);
  EXPECT_EQ(engine::Application::getInstance(), gameApplication());
}

TEST_F(StartupTest, OpeningALevelGoesThroughItsIntroduction) {
  Harness h(packOptions());
  h.launch(app);
  // Levels 0 and 28 are refused, and a refusal must leave no trace: the level global stays 0 and
  // the splash is still running after a step.
  EXPECT_FALSE(careerOpenLevel(0));
  EXPECT_FALSE(careerOpenLevel(28));
  EXPECT_EQ(Introductionlevel, 0);
  h.step();
  EXPECT_EQ(h.runningLayerName(), "SplashScreen");

  EXPECT_TRUE(careerOpenLevel(7));
  // The global changes within the call, while the new scene is checked only after a step.
  EXPECT_EQ(Introductionlevel, 7);
  h.step();
  EXPECT_EQ(h.runningLayerName(), "IntroductionScreen");
}

// A level opened from inside another starts as a level tile starts it: what the scene it cuts
// short left open (a popup, a sub-view, the painting's popup) would leave the new level's panel
// deaf, and nanny progress would carry into a fresh hub.
TEST_F(StartupTest, ALevelOpenedFromInsideAnotherForgetsWhatThatOneLeftOpen) {
  Harness h(packOptions());
  h.launch(app);
  // Set by hand to what a scene cut short could leave behind, so no other level has to be played
  // first.
  popupopen = isSubView = ispaintviewopen = true;
  IsMilkDrunk = IsTeethCleaned = true;
  isviewcomplete[2] = 1;
  Selected_Top = 3;
  // No frame is stepped between this call and the checks, so the clearing must happen inside the
  // call, before the new scene can run. If the level were refused the checks would mean nothing,
  // hence the fatal form.
  ASSERT_TRUE(careerOpenLevel(2));
  EXPECT_FALSE(popupopen);
  EXPECT_FALSE(isSubView);
  EXPECT_FALSE(ispaintviewopen);
  EXPECT_FALSE(IsMilkDrunk);
  EXPECT_FALSE(IsTeethCleaned);
  EXPECT_EQ(isviewcomplete[2], 0);
  EXPECT_EQ(Selected_Top, 3) << "the dress-up keeps what she wears between visits";
}

}  // namespace
