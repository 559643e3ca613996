// The fashion-model panel, played through the harness on a host layer scaled 0.8 (as every
// fashion scene is) that only sets `WhichLevel`: where its buttons stand, where each leads and
// what it stops on the way, the level-done pulse, the level-complete popup and its share.
#include "jobs/fashion_model/SettingPanelNew.h"

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/LayerColor.h"
#include "engine/testing/Harness.h"
#include "game/jobs/fashion_model/FashionFixture.h"

using engine::Vec2;
namespace et = engine::testing;
namespace fs = std::filesystem;

namespace {

// The row lies above the 1024-high window: 964 + 132 = 1096. Its buttons come into view only
// because the host is shrunk to 0.8, so a host left at full size would push the whole row off the
// top.
constexpr float kRowY = 1024 - 60 + 3 * 44;  // 1096

class PanelTest : public FashionTest {
 protected:
  // Whatever is built, the panel leads to stand-ins, which count what was made.
  void SetUp() override {
    FashionTest::SetUp();
    for (const char* name : SettingPanelNew::SceneTargets()) standInFor(name);
  }
  // The host's own life, to see what the panel stops: a timer, an action, a voice.
  void giveTheHostALife() {
    // An interval of 0 fires the timer every frame, and the rotation repeats without end. Neither
    // finishes on its own, so when either has gone, the panel must have stopped it.
    host->schedule([this](float) { ++hostTicks; }, 0, "tick");
    host->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 90)));
    voice = engine::AudioPlayer::instance().playEffect("voice.mp3");
  }
  bool voicePlaying() const { return engine::AudioPlayer::instance().isEffectPlaying(voice); }
  // Whether the host still ticks: its timer fires over the next frames.
  bool hostStillTicks() {
    // The check itself moves the clock by three frames, about 0.05 s. Tests with timed
    // expectations must count that in: advancing 0.2 s after one call puts them at 0.25 s.
    const int before = hostTicks;
    h().step(3);
    return hostTicks > before;
  }
  // Gives 0 when no transition is running, so a duration check fails with a plain mismatch instead
  // of dereferencing null.
  float transitionSeconds() const { return transition() ? transition()->getDuration() : 0; }
  int scenesMade() const { return static_cast<int>(StandInLayer::created().size()); }

  int hostTicks = 0;
  unsigned voice = 0;
};

// ---- layout -------------------------------------------------------------------------------------

TEST_F(PanelTest, ButtonsAndPopupStandWhereTheirTablesSay) {
  SettingPanelNew* panel = hostPanel(4);
  EXPECT_EQ(h().screens(), std::vector<std::string>{"brevastol: SettingPanel"});

  struct Placed {
    const char* what;
    engine::Sprite* node;
    const char* image;
    Vec2 position;
    Vec2 scale;
    int z;
    bool visible;
  };
  // Positions are relative to each piece's own parent, so the popup pieces are placed within the
  // popup layer. Previous is the next picture mirrored by a scale of -1, at x = -60 + 215 = 155.
  // Done stands at 1670, far right of the 768-wide window, which is why the check of what is seen
  // on the top row leaves it out.
  const Placed pieces[] = {
      {"home", panel->homeButton, "SettingLevel.png", {60, kRowY}, {1, 1}, 0, true},
      {"next", panel->nextButton, "SettingNext.png", {708, kRowY}, {1, 1}, 0, true},
      {"previous", panel->previousButton, "SettingNext.png", {-60 + 2.5f * 86, kRowY}, {-1, 1}, 0, true},
      {"done", panel->doneButton, "SettingDone.png", {1670, kRowY}, {1, 1}, 0, true},
      {"hidden done", panel->GetHiddenDoneButton(), "SettingDone.png", {708, 1024 - 260 + 3 * 44}, {1, 1}, 0, false},
      {"popup backdrop", panel->GetPopupBackground(), "PopUp_Bg.png", {384, 600}, {1, 1}, 0, true},
      {"popup board", panel->GetPopupBoard(), "Level_Complete_Popup.png", {384, 512}, {1, 1}, 0, true},
      {"popup board top", panel->GetPopupBoardTop(), "Level_Complete_Popup2.png", {384, 512}, {1, 1}, 5, true},
      {"well done", panel->wellDoneSprite, "Level_Complete_Welldone.png", {378, 685}, {1, 1}, 0, true},
      {"popup home", panel->GetPopupHomeButton(), "SettingLevel.png", {545, 475}, {1, 1}, 10, true},
      {"popup replay", panel->GetPopupReplayButton(), "Setting_replay.png", {221, 475}, {1, 1}, 10, true},
      {"popup share", panel->GetPopupShareButton(), "SettingShare.png", {383, 475}, {1, 1}, 10, true},
  };
  for (const Placed& p : pieces) {
    SCOPED_TRACE(p.what);
    ASSERT_NE(p.node, nullptr);
    EXPECT_EQ(p.node->imageName(), p.image);
    EXPECT_EQ(p.node->getPosition(), p.position);
    EXPECT_EQ(p.node->getScaleX(), p.scale.x);
    EXPECT_EQ(p.node->getScaleY(), p.scale.y);
    EXPECT_EQ(p.node->getLocalZOrder(), p.z);
    EXPECT_EQ(p.node->isVisible(), p.visible);
  }
  EXPECT_EQ(panel->GetPopupBackground()->getOpacity(), 220);
  EXPECT_EQ(panel->homeButton->getParent(), panel);
  EXPECT_EQ(panel->wellDoneSprite->getParent(), panel->popupLayer);

  // The popup waits, shrunk to nothing, its particles stopped.
  EXPECT_EQ(panel->popupLayer->getParent(), panel);
  // The popup is hidden by its zero scale and not by the visible flag, so its pieces report
  // themselves visible all along. A z-order of 100 puts it over the HUD buttons, which stand at 0.
  EXPECT_EQ(panel->popupLayer->getLocalZOrder(), 100);
  EXPECT_EQ(panel->popupLayer->getScaleX(), 0.0f);
  EXPECT_EQ(panel->popupLayer->getScaleY(), 0.0f);
  EXPECT_FALSE(panel->isPopupOpen());
  ASSERT_NE(panel->GetPopupParticles(), nullptr);
  EXPECT_EQ(panel->GetPopupParticles()->getPosition(), Vec2(384, 512));
  EXPECT_EQ(panel->GetPopupParticles()->getLocalZOrder(), 50);
  EXPECT_FALSE(panel->GetPopupParticles()->isActive());

  // Home, previous and next are seen on the top row; none of their boxes meets another's.
  for (engine::Sprite* button : {panel->homeButton, panel->previousButton, panel->nextButton})
    EXPECT_TRUE(et::isShown(button)) << button->imageName();
  EXPECT_FALSE(panel->homeButton->getBoundingBox().intersectsRect(panel->previousButton->getBoundingBox()));
  EXPECT_FALSE(panel->previousButton->getBoundingBox().intersectsRect(panel->nextButton->getBoundingBox()));
}

// Previous is null at level 1, so code that touches the button has to check for it first. Since
// previous and next share one picture, a single SettingNext.png among the drawn nodes proves that
// no stray mirrored copy was made.
TEST_F(PanelTest, TheFirstLevelHasNoPreviousButton) {
  SettingPanelNew* panel = hostPanel(1);
  EXPECT_EQ(panel->previousButton, nullptr);
  int nextPictures = 0;
  for (engine::Node* node : et::nodesInDrawOrder())
    if (node->imageName() == "SettingNext.png") ++nextPictures;
  EXPECT_EQ(nextPictures, 1);
  panel->hideUI();
  panel->showUI();  // nothing to hide or show in its place
  EXPECT_TRUE(panel->nextButton->isVisible());
}

// Invisible buttons must be dead as well as unseen, so the test taps the places where they stood
// and waits a full second for any delayed scene change. The hidden done button stays out of sight
// after both calls, because showUI does not reveal it.
TEST_F(PanelTest, HiddenButtonsTakeNoTapAndShowUIBringsThemBack) {
  SettingPanelNew* panel = hostPanel(4);
  panel->hideUI();
  for (engine::Sprite* button : {panel->homeButton, panel->doneButton, panel->nextButton, panel->previousButton})
    EXPECT_FALSE(button->isVisible());
  EXPECT_FALSE(panel->GetHiddenDoneButton()->isVisible());
  EXPECT_EQ(panel->popupLayer->getScaleX(), 0.0f);
  tapNode(h(), panel->nextButton);
  tapNode(h(), panel->homeButton);
  h().advance(1.0);
  EXPECT_EQ(h().runningScene(), hostScene);
  EXPECT_TRUE(h().soundsPlayed().empty());

  panel->showUI();
  EXPECT_FALSE(panel->GetHiddenDoneButton()->isVisible());
  tapNode(h(), panel->nextButton);
  h().advance(0.3);
  EXPECT_EQ(h().runningLayerName(), "IntroductionScreen");
}

TEST_F(PanelTest, TheBackKeyDoesNothingBeforeOrAfterItsListenerIsOn) {
  SettingPanelNew* panel = hostPanel(4);
  // The key listener starts disabled and is on by two seconds later. The key is pressed in both
  // states, so a handler that led somewhere would show up as a sound or a scene change.
  EXPECT_FALSE(panel->getKeyListener()->isEnabled());
  h().backKey();
  h().advance(2.0);
  EXPECT_TRUE(panel->getKeyListener()->isEnabled());
  h().backKey();
  h().advance(1.0);
  EXPECT_EQ(h().runningScene(), hostScene);
  EXPECT_TRUE(h().soundsPlayed().empty());
}

// ---- next, previous and replay, row by row ------------------------------------------------------

struct RouteCase {
  int whichLevel;
  const char* next;  // null: next only resets
  int nextLevel;  // `Introductionlevel` afterwards (it starts at 99)
  const char* previous;  // null: previous only resets
  int previousLevel;
  const char* replay;  // null: replay does nothing
};
void PrintTo(const RouteCase& c, std::ostream* os) { *os << "WhichLevel " << c.whichLevel; }

// Next usually sets the level to 17 plus the row's number and previous to 15 plus it, but 21 never
// occurs: next from 4 gives 22, and previous from 6 gives 20. Previous normally opens what the row
// before replays, yet from 6 it opens Phase2_BreakFast, the replay of 4, and so skips
// Swimming_PhotoShoot. These exceptions have to be kept when the table is changed.
constexpr RouteCase kRouteCases[] = {
    {1, "IntroductionScreen", 18, nullptr, 99, "Wakeup"},
    {2, "IntroductionScreen", 19, "Wakeup", 17, "Phase13_bedroomCleaning"},
    {3, "IntroductionScreen", 20, "Phase13_bedroomCleaning", 18, "Phase19_GymView"},
    {4, "IntroductionScreen", 22, "Phase19_GymView", 19, "Phase2_BreakFast"},
    {5, "IntroductionScreen", 22, "Phase2_BreakFast", 20, "Swimming_PhotoShoot"},
    {6, "IntroductionScreen", 23, "Phase2_BreakFast", 20, "Phase20_JushView"},
    {7, "IntroductionScreen", 24, "Phase20_JushView", 22, "Phase3"},
    {8, "IntroductionScreen", 25, "Phase3", 23, "Phase12_FindDairy"},
    {9, "IntroductionScreen", 26, "Phase12_FindDairy", 24, "Phase16_ShootingItems"},
    {10, "IntroductionScreen", 27, "Phase16_ShootingItems", 25, "Phase11_PhotoShoot"},
    {11, nullptr, 99, "Phase11_PhotoShoot", 26, "Phase17_AwardView"},
    // No fashion scene leaves these: 0 opens the first level's scene directly, 12 nothing.
    {0, "Wakeup", 99, nullptr, 99, nullptr},
    {12, nullptr, 99, nullptr, 99, nullptr},
};

class PanelRouteTest : public PanelTest, public ::testing::WithParamInterface<RouteCase> {
 protected:
  // Taps next or previous and checks the reset when the 0.2 s bounce ends, then the 0.5 s
  // round-fade to `opens` (or no change at all).
  void leaveBy(bool next) {
    // The level is set to 99 before the panel is built, so any other value found later was written
    // by the tap.
    const RouteCase& c = GetParam();
    const char* opens = next ? c.next : c.previous;
    const int level = next ? c.nextLevel : c.previousLevel;
    Introductionlevel = 99;
    SettingPanelNew* panel = hostPanel(c.whichLevel);
    engine::Sprite* button = next ? panel->nextButton : panel->previousButton;
    // Rows 0 and 12 do have a previous button, though it only resets. Level 1 alone takes this
    // early return, and any other row with a null button fails here.
    if (!button) {
      EXPECT_EQ(c.whichLevel, 1) << "only the first level has no previous button";
      return;
    }
    giveTheHostALife();
    // The picture must be in the texture cache beforehand; otherwise its absence after the tap
    // would say nothing about the cache being purged.
    ASSERT_NE(engine::TextureCache::instance().getTextureForKey("SettingNext.png"), nullptr);

    tapNode(h(), button);
    EXPECT_FALSE(panel->getTouchListener()->isEnabled());
    EXPECT_FALSE(panel->getKeyListener()->isEnabled());
    EXPECT_EQ(timesPlayed("other button.mp3"), 1);
    // The samples lie on either side of the 0.2 s bounce. The first comes at 0.1 s, the tick check
    // adds about 0.05 s, and the next advance reaches about 0.25 s, when the reset must have
    // happened.
    h().advance(0.1);
    EXPECT_TRUE(voicePlaying()) << "nothing stops before the bounce ends";
    EXPECT_TRUE(hostStillTicks());
    h().advance(0.1);

    EXPECT_FALSE(voicePlaying());
    EXPECT_FALSE(hostStillTicks()) << "the host's callbacks are gone";
    // Next and previous remove the host's timers and sounds but not its actions. Home and replay
    // stop the actions too, and their tests expect a count of 0 at this point.
    EXPECT_EQ(host->getNumberOfRunningActions(), 1u) << "its actions run on";
    EXPECT_EQ(engine::AudioPlayer::instance().currentMusic(), "level music.mp3");
    EXPECT_EQ(engine::AudioPlayer::instance().getBackgroundMusicVolume(), 0.5f);
    EXPECT_EQ(engine::TextureCache::instance().getTextureForKey("SettingNext.png"), nullptr);
    EXPECT_EQ(Introductionlevel, level);
    // A row without a target still goes through the whole reset checked above: silence, fresh
    // level music and an emptied texture cache. Only the scene change is left out.
    if (!opens) {
      EXPECT_EQ(transitionName(), "");
      h().advance(1.0);
      EXPECT_EQ(h().runningScene(), hostScene);
      EXPECT_EQ(scenesMade(), 1);  // the host only
      return;
    }
    EXPECT_EQ(h().runningLayerName(), opens);
    EXPECT_EQ(transitionName(), "TransitionRoundFade");
    EXPECT_FLOAT_EQ(transitionSeconds(), 0.5f);
    ASSERT_EQ(scenesMade(), 2);
    EXPECT_EQ(StandInLayer::created().back().second, level) << "the next scene is built after the level is set";
    // The fade starts at about 0.2 s and lasts 0.5 s. Some 0.3 s have passed here, so the first
    // advance lands inside the fade and the second, at about 0.9 s, after its end.
    h().advance(0.3);
    EXPECT_EQ(host->getNumberOfRunningActions(), 1u) << "through the round-fade";
    h().advance(0.3);
    EXPECT_EQ(transitionName(), "");
    EXPECT_EQ(h().runningLayerName(), opens);
  }
};

TEST_P(PanelRouteTest, NextOpensTheNextLevelsIntroduction) { leaveBy(true); }
TEST_P(PanelRouteTest, PreviousOpensThePreviousLevelsSceneDirectly) { leaveBy(false); }

TEST_P(PanelRouteTest, ReplayOpensTheLevelsSceneAgainAndResetsNothing) {
  const RouteCase& c = GetParam();
  Introductionlevel = 99;
  SettingPanelNew* panel = hostPanel(c.whichLevel);
  // The popup has to open before the host is given its timer and voice, because opening it stops
  // both. In the other order the checks after the tap would pass even if replay stopped nothing.
  openPopup(h(), panel);
  giveTheHostALife();

  tapNode(h(), panel->GetPopupReplayButton());
  EXPECT_FALSE(voicePlaying()) << "the scene stops at the tap";
  EXPECT_EQ(host->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(hostStillTicks());
  EXPECT_EQ(timesPlayed("other button.mp3"), 1);
  EXPECT_EQ(panel->GetPopupReplayButton()->getTag(), SettingPanelNew::kBusyTag);
  h().advance(0.2);
  // Replay differs from next and previous in what it leaves alone: the level number, the music and
  // the texture cache all stay as they were.
  EXPECT_EQ(Introductionlevel, 99);
  EXPECT_TRUE(musicPlayed().empty());
  EXPECT_NE(engine::TextureCache::instance().getTextureForKey("SettingNext.png"), nullptr);
  // Rows 0 and 12 have nothing to replay. The tap still halts the host's timer, actions and voice,
  // but the same scene stays on screen.
  if (!c.replay) {
    h().advance(1.0);
    EXPECT_EQ(h().runningScene(), hostScene);
    return;
  }
  EXPECT_EQ(h().runningLayerName(), c.replay);
  EXPECT_EQ(transitionName(), "TransitionRoundFade");
  EXPECT_FLOAT_EQ(transitionSeconds(), 0.5f);
  h().advance(0.6);
  EXPECT_EQ(h().runningLayerName(), c.replay);
  EXPECT_EQ(scenesMade(), 2);
}

// Each of the 13 rows runs through the next, previous and replay tests, so a new row adds three
// tests at once.
INSTANTIATE_TEST_SUITE_P(Table, PanelRouteTest, ::testing::ValuesIn(kRouteCases));

TEST_F(PanelTest, WithTheMusicSwitchedOffTheLevelMusicRestartsSilent) {
  music = 0;
  for (bool next : {true, false}) {
    SettingPanelNew* panel = hostPanel(5);
    // The volume is raised to 1 first, so the 0 read afterwards must come from the panel's own
    // handling of the switch and not from an earlier setting.
    engine::AudioPlayer::instance().setBackgroundMusicVolume(1);
    tapNode(h(), next ? panel->nextButton : panel->previousButton);
    h().advance(0.25);
    EXPECT_EQ(engine::AudioPlayer::instance().currentMusic(), "level music.mp3");
    EXPECT_EQ(engine::AudioPlayer::instance().getBackgroundMusicVolume(), 0.0f) << (next ? "next" : "previous");
    // Lets the 0.5 s round-fade finish before the loop builds its second host.
    h().advance(0.6);
  }
}

TEST_F(PanelTest, ATargetNotBuiltChangesNoSceneAndLeavesTheLevelAlone) {
  registerSceneFactory("Phase19_GymView", nullptr);
  SceneTableScope withoutTheGym({});
  Introductionlevel = 20;
  SettingPanelNew* panel = hostPanel(4);
  tapNode(h(), panel->previousButton);
  h().advance(1.0);
  EXPECT_EQ(h().runningScene(), hostScene);
  EXPECT_EQ(Introductionlevel, 20);
  EXPECT_EQ(engine::AudioPlayer::instance().currentMusic(), "level music.mp3");
  // The HUD still leads out.
  EXPECT_TRUE(panel->getTouchListener()->isEnabled());
  tapNode(h(), panel->homeButton);
  h().advance(0.35);
  EXPECT_EQ(h().runningLayerName(), "LevelScreen");
}

// ---- home ---------------------------------------------------------------------------------------

TEST_F(PanelTest, HomeStopsTheSceneAtTheTapAndFadesToTheLevelSelection) {
  Introductionlevel = 19;
  SettingPanelNew* panel = hostPanel(3);
  giveTheHostALife();
  tapNode(h(), panel->homeButton);
  EXPECT_FALSE(voicePlaying());
  EXPECT_EQ(host->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(hostStillTicks());
  EXPECT_FALSE(panel->getTouchListener()->isEnabled());
  EXPECT_FALSE(panel->getKeyListener()->isEnabled());
  ASSERT_EQ(timesPlayed("other button.mp3"), 1);
  // A negative stopTime means the effect has not been stopped. Playing the tap sound before
  // silencing the scene would cut it off along with the voice.
  EXPECT_LT(effectsOf("other button.mp3").front().stopTime, 0) << "the tap is heard after the scene's sounds stop";
  EXPECT_EQ(panel->homeButton->getTag(), SettingPanelNew::kBusyTag);
  // With the 0.05 s spent in the tick check, this is about 0.25 s after the tap and the host is
  // still running. The next advance reaches about 0.35 s, by which time the fade must have begun.
  h().advance(0.2);
  EXPECT_EQ(h().runningScene(), hostScene);
  h().advance(0.1);
  EXPECT_EQ(h().runningLayerName(), "LevelScreen");
  EXPECT_EQ(transitionName(), "TransitionFade");
  EXPECT_FLOAT_EQ(transitionSeconds(), 0.1f);
  EXPECT_EQ(StandInLayer::created().back().second, 19) << "opens on the page of the current level";
  EXPECT_TRUE(musicPlayed().empty());
}

// Where a scene has moved one button onto another, one tap acts once: the first in the order
// home, done, hidden done, previous, next.
struct OverlapCase {
  const char* what;
  Vec2 previousAt;
  Vec2 tapAt;
  const char* opens;
};
void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.what; }

class PanelOverlapTest : public PanelTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(PanelOverlapTest, OneTapActsOnOneButton) {
  const OverlapCase& c = GetParam();
  SettingPanelNew* panel = hostPanel(4);
  panel->previousButton->setPosition(c.previousAt);
  LayerFinger(h(), panel).tap(c.tapAt);
  h().advance(1.0);
  EXPECT_EQ(timesPlayed("other button.mp3"), 1);
  EXPECT_EQ(h().runningLayerName(), c.opens);
  EXPECT_EQ(scenesMade(), 2) << "one scene change";
}
// In the second case previous stands at 660 and next at 708. The tap at 690 is 30 from previous
// and only 18 from next, yet previous wins, so the fixed order decides and not the distance.
INSTANTIATE_TEST_SUITE_P(
    Buttons, PanelOverlapTest,
    ::testing::Values(OverlapCase{"previous half under home", {60, kRowY - 43}, {60, kRowY - 20}, "LevelScreen"},
                      OverlapCase{"previous half over next", {660, kRowY}, {690, kRowY}, "Phase19_GymView"}));

// ---- the level-done pulse -----------------------------------------------------------------------

TEST_F(PanelTest, LevelDonePulsesNextForGoodAndASecondCallAddsASecondPulse) {
  SettingPanelNew* panel = hostPanel(4);
  panel->levelScaleInOut();
  h().advance(0.2);
  EXPECT_NEAR(panel->nextButton->getScaleX(), 1.1f, 0.02f);
  h().advance(0.2);
  EXPECT_NEAR(panel->nextButton->getScaleX(), 1.0f, 0.02f);
  h().advance(10);
  EXPECT_TRUE(et::runsRepeatingAction(panel->nextButton));
  EXPECT_EQ(panel->nextButton->getNumberOfRunningActions(), 1u);
  panel->levelScaleInOut();
  h().step();
  EXPECT_EQ(panel->nextButton->getNumberOfRunningActions(), 2u);
}

// ---- the level-complete popup -------------------------------------------------------------------

struct VoiceCase {
  bool tryAgain;
  const char* caption;
  const char* voice;
  const char* notVoice;
};
void PrintTo(const VoiceCase& c, std::ostream* os) { *os << c.voice; }

class PopupVoiceTest : public PanelTest, public ::testing::WithParamInterface<VoiceCase> {};

TEST_P(PopupVoiceTest, OpensOverTheStoppedSceneAndSpeaksByTheCaptionsTag) {
  const VoiceCase& c = GetParam();
  SettingPanelNew* panel = hostPanel(3);
  giveTheHostALife();
  // The try-again caption is put in place before the popup opens. The voice follows from it only
  // when the popup has finished growing, between 0.25 s and 0.35 s after the call.
  if (c.tryAgain) panel->MarkTryAgain("Phase19_tryagain_Text.png");
  EXPECT_EQ(panel->wellDoneSprite->imageName(), c.caption);

  panel->call_WellDone_Popup();
  EXPECT_FALSE(voicePlaying());
  EXPECT_FALSE(hostStillTicks());
  EXPECT_EQ(host->getNumberOfRunningActions(), 1u) << "the scene's actions are its own to stop";
  for (engine::Sprite* button : {panel->homeButton, panel->doneButton, panel->nextButton, panel->previousButton})
    EXPECT_FALSE(button->isVisible());
  // Particles and touch swallowing both start at the call itself, not when the popup is fully
  // grown, so the scene is shielded during the growth as well.
  EXPECT_TRUE(panel->GetPopupParticles()->isActive());
  EXPECT_TRUE(panel->getTouchListener()->isSwallowTouches());
  h().advance(0.2);  // 0.25 s in all
  EXPECT_FALSE(panel->isPopupOpen());
  EXPECT_EQ(timesPlayed(c.voice), 0);
  h().advance(0.1);
  EXPECT_TRUE(panel->isPopupOpen());
  EXPECT_EQ(panel->popupLayer->getScaleY(), 1.0f);
  EXPECT_EQ(timesPlayed(c.voice), 1);
  EXPECT_EQ(timesPlayed(c.notVoice), 0);
  h().advance(5);
  EXPECT_TRUE(panel->isPopupOpen()) << "nothing closes it";
}
INSTANTIATE_TEST_SUITE_P(
    Captions, PopupVoiceTest,
    ::testing::Values(VoiceCase{false, "Level_Complete_Welldone.png", "welldone.mp3", "try again.mp3"},
                      VoiceCase{true, "Phase19_tryagain_Text.png", "try again.mp3", "welldone.mp3"}));

TEST_F(PanelTest, TheGrowingPopupSwallowsTouchesAndTheOpenOneClaimsNone) {
  SettingPanelNew* panel = hostPanel(3);
  int sceneTouches = 0;
  auto* listener = engine::TouchListener::create();
  // This listener stands for a scene's own touch handling. It claims every touch it hears, and its
  // counter shows exactly which taps the panel let through.
  listener->onTouchBegan = [&](engine::Touch*, engine::Event*) { return ++sceneTouches > 0; };
  engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, host);
  h().tap({400, 300});
  EXPECT_EQ(sceneTouches, 1) << "the HUD lets the scene hear every touch";

  panel->call_WellDone_Popup();
  h().advance(0.05);
  h().tap({400, 300});
  tapNode(h(), panel->GetPopupReplayButton());
  EXPECT_EQ(sceneTouches, 1) << "kept from the scene while the popup grows";
  h().advance(0.3);
  ASSERT_TRUE(panel->isPopupOpen());
  // Had the replay tap during the growth counted, its scene would be running by now, since replay
  // leads away within about a quarter of a second.
  EXPECT_EQ(h().runningScene(), hostScene) << "its buttons take no tap while it grows";
  h().tap({400, 300});
  tapNode(h(), panel->homeButton);  // hidden under the popup
  EXPECT_EQ(sceneTouches, 3) << "the open popup claims no touch; the scenes gate it themselves";
  h().advance(1.0);
  EXPECT_EQ(h().runningScene(), hostScene);
  EXPECT_EQ(timesPlayed("other button.mp3"), 0);
}

// Popup home waits for less time than the HUD's home: the host still runs 0.15 s after the tap,
// and the fade has begun by 0.2 s. The level number stays at 19.
TEST_F(PanelTest, PopupHomeStopsTheSceneAndLeadsToTheLevelSelection) {
  Introductionlevel = 19;
  SettingPanelNew* panel = hostPanel(3);
  openPopup(h(), panel);
  giveTheHostALife();
  tapNode(h(), panel->GetPopupHomeButton());
  EXPECT_FALSE(voicePlaying());
  EXPECT_EQ(host->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(timesPlayed("other button.mp3"), 1);
  h().advance(0.15);
  EXPECT_EQ(h().runningScene(), hostScene);
  h().advance(0.05);
  EXPECT_EQ(h().runningLayerName(), "LevelScreen");
  EXPECT_EQ(transitionName(), "TransitionFade");
  EXPECT_EQ(Introductionlevel, 19);
}

// Two popup buttons tapped within the fraction of a second before either leads away: the first
// wins, and only one scene is made.
struct FirstWinsCase {
  bool homeFirst;
  const char* opens;
};
void PrintTo(const FirstWinsCase& c, std::ostream* os) { *os << (c.homeFirst ? "home first" : "replay first"); }

class PopupFirstWinsTest : public PanelTest, public ::testing::WithParamInterface<FirstWinsCase> {};

// Both taps come before any scene change. The losing button must stay silent too, so a single tap
// sound is expected along with a single new scene. From level 3, replay leads to Phase19_GymView,
// as in the route table.
TEST_P(PopupFirstWinsTest, TheFirstTappedButtonLeads) {
  SettingPanelNew* panel = hostPanel(3);
  openPopup(h(), panel);
  engine::Sprite* home = panel->GetPopupHomeButton();
  engine::Sprite* replay = panel->GetPopupReplayButton();
  tapNode(h(), GetParam().homeFirst ? home : replay);
  tapNode(h(), GetParam().homeFirst ? replay : home);
  h().advance(1.0);
  EXPECT_EQ(h().runningLayerName(), GetParam().opens);
  EXPECT_EQ(scenesMade(), 2);
  EXPECT_EQ(timesPlayed("other button.mp3"), 1);
}
INSTANTIATE_TEST_SUITE_P(Order, PopupFirstWinsTest,
                         ::testing::Values(FirstWinsCase{true, "LevelScreen"},
                                           FirstWinsCase{false, "Phase19_GymView"}));

// ---- share --------------------------------------------------------------------------------------

// The capture read back: its size, whether it carries alpha, and its pixels (origin top-left).
struct SavedPicture {
  explicit SavedPicture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A PNG opens with an 8-byte signature, then 8 bytes of chunk length and type, then width and
    // height of 4 bytes each. Bit depth is byte 24 and colour type byte 25, so 26 bytes are
    // enough.
    unsigned char header[26] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return;
    colourType = header[25];  // of the IHDR chunk: 2 RGB, 6 RGBA
    texture = engine::Texture::createWithFile(path);
  }
  bool ok() const { return texture != nullptr; }
  int width() const { return cairo_image_surface_get_width(texture->surface()); }
  int height() const { return cairo_image_surface_get_height(texture->surface()); }
  // The colour at (x, y) from the top-left, as 0xRRGGBB.
  unsigned rgb(int x, int y) const {
    cairo_surface_t* s = texture->surface();
    // Cairo wants a flush before its pixels are read directly. The stride is in bytes and may
    // exceed four times the width, so the row is found in bytes first and only then indexed as
    // 32-bit pixels. The coordinates are not checked against the picture's size.
    cairo_surface_flush(s);
    const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xffffffu;
  }
  int colourType = -1;
  engine::TexturePtr texture;
};

class ShareTest : public PanelTest {
 protected:
  // A host whose whole window is one colour under the panel, its popup open.
  SettingPanelNew* openOverColour() {
    SettingPanelNew* panel = hostPanel(3);
    // The layer is 1400 high because the host shrinks it: 1400 × 0.8 = 1120 still covers the
    // 1024-high window, while a layer of 1024 would come down to about 819 and leave gaps. The
    // colour 20, 160, 90 is the 0x14a05a that the pixel checks look for.
    auto* colour = engine::LayerColor::create(engine::Color4B(20, 160, 90, 255), 768, 1400);
    colour->setPosition(0, -200);
    host->addChild(colour, -1);
    openPopup(h(), panel);
    return panel;
  }
  static std::string savedPath() {
    return engine::FileUtils::instance().getWritablePath() + SettingPanelNew::kShareFile;
  }
  // With the error code passed in, a directory that cannot be opened gives an empty list instead
  // of an exception. The entries come in no particular order, so only lists of at most one name
  // can be compared directly.
  static std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    return names;
  }
  bool shareFailureLogged() const {
    for (const auto& line : engine::LogRecorder::lines())
      if (line.text.find(SettingPanelNew::kShareFile) != std::string::npos) return true;
    return false;
  }
};

TEST_F(ShareTest, WritesTheSceneWithoutThePanelAsAnUprightRgbPicture) {
  SettingPanelNew* panel = openOverColour();
  panel->showUI();  // even with the HUD shown at the moment of the tap
  tapNode(h(), panel->GetPopupShareButton());
  EXPECT_EQ(timesPlayed("other button.mp3"), 1);
  // No frame is stepped between the tap and this read, so the picture has to be written completely
  // while the tap is being handled.
  SavedPicture picture(savedPath());
  ASSERT_TRUE(picture.ok());
  EXPECT_EQ(picture.width(), 768);
  EXPECT_EQ(picture.height(), 1024);
  EXPECT_EQ(picture.colourType, 2) << "RGB, no alpha";
  // The popup's board, its buttons and the HUD's home are nowhere in it: only the scene's colour.
  for (Vec2 at : {Vec2(384, 512), Vec2(221, 549), Vec2(60, 45), Vec2(708, 45), Vec2(5, 1019)})
    EXPECT_EQ(picture.rgb(static_cast<int>(at.x), static_cast<int>(at.y)), 0x14a05au) << at.x << "," << at.y;
  EXPECT_TRUE(et::isShown(panel->GetPopupShareButton())) << "the panel is back on screen";
  EXPECT_FALSE(panel->homeButton->isVisible()) << "and its HUD hidden";
  EXPECT_EQ(hostScene->getScaleY(), 1.0f);
  EXPECT_FALSE(shareFailureLogged());
  EXPECT_EQ(filesIn(engine::FileUtils::instance().getWritablePath()), std::vector<std::string>{"Image_Save.png"})
      << "no temporary left";
}

TEST_F(ShareTest, ASecondTapWithinTheBusyTimeWritesNothingALaterOneOverwrites) {
  SettingPanelNew* panel = openOverColour();
  engine::Sprite* share = panel->GetPopupShareButton();
  tapNode(h(), share);
  ASSERT_TRUE(fs::exists(savedPath()));
  EXPECT_FALSE(inputOn());
  EXPECT_EQ(share->getTag(), SettingPanelNew::kBusyTag);
  // With the first picture deleted, a file found later can only come from a later tap.
  fs::remove(savedPath());

  // Input is still off 1.5 s after the share and back on by 2.2 s. Both taps made in between are
  // lost without a sound, so the two taps that worked account for the count of two at the end.
  h().advance(1.5);
  tapNode(h(), share);
  tapNode(h(), panel->GetPopupHomeButton());
  EXPECT_FALSE(fs::exists(savedPath())) << "input is off for the busy time";
  h().advance(0.7);
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(share->getTag(), 1);

  tapNode(h(), share);
  EXPECT_TRUE(fs::exists(savedPath()));
  EXPECT_EQ(timesPlayed("other button.mp3"), 2);
  EXPECT_EQ(h().runningScene(), hostScene);
}

// What makes the write fail: the writable directory is gone, or the name is taken by a directory.
class ShareFailureTest : public ShareTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ShareFailureTest, APictureThatCannotBeWrittenIsLoggedAndLeavesNothing) {
  const bool directoryGone = GetParam();
  SettingPanelNew* panel = openOverColour();
  const std::string dir = engine::FileUtils::instance().getWritablePath();
  // Removing the directory leaves no place for any file, and the panel must not create it again. A
  // directory under the picture's own name lets other files be written beside it, so that case
  // also shows whether a half-finished one is left behind.
  if (directoryGone) fs::remove_all(dir);
  else fs::create_directory(savedPath());

  tapNode(h(), panel->GetPopupShareButton());
  EXPECT_TRUE(shareFailureLogged());
  if (directoryGone) {
    EXPECT_FALSE(fs::exists(dir));
  } else {
    EXPECT_TRUE(fs::is_directory(savedPath())) << "what was there stays";
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"Image_Save.png"}) << "no temporary left";
  }
  // The failed share keeps the same busy time as a successful one, which is over by 2.2 s. An
  // early exit that skipped turning input back on would leave the player locked in the popup.
  h().advance(2.3);
  EXPECT_TRUE(inputOn()) << "input comes back as after a share that worked";
  EXPECT_EQ(h().runningScene(), hostScene);
  fs::create_directories(dir);  // for the harness to clean up
}
// The suffixes replace the default numbering, so a failing run names its cause. GoogleTest
// requires them to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Causes, ShareFailureTest, ::testing::Values(true, false), [](const auto& param_info) {
  return param_info.param ? "DirectoryGone" : "NameTakenByADirectory";
});

}  // namespace
