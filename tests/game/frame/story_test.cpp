// The story dialogue driven through the harness: the voice timetable with its subtitles, pictures
// and talking animations, the idle callbacks between lines, the end on the job list, and the Skip
// and Home exits that cut the voice and cancel the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Journal.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "helpers/GameFixture.h"
#include "screens/StoryView.h"
#include "state/Globals.h"

namespace {

using engine::Vec2;
using engine::testing::Harness;
using engine::testing::HarnessOptions;

// Plays the story scene against a table of expected lines, each giving the time, the speaker and
// what should be seen and heard. open() runs the scene and notes the start time, until() moves the
// harness to a time counted from there, and the tests then look at the live view. What happened in
// between is read from the journal, whose times voices() and firstTime() also turn into seconds
// since the start. open() must come first, because the other helpers rely on the start time or the
// view it sets.
struct ExpectedLine {
  double start;
  bool girl;
  const char* picture;
  const char* animation;
  const char* voice;
  const char* subtitle;
};
// The speakers take turns, the grandfather first. The voice file is what identifies a line, as it
// occurs only once; an animation may serve two lines, as "That's interesting." does for the 30.6 s
// and 35.4 s ones.
const ExpectedLine kTimetable[] = {
    {1.0, false, "GarandpaaHint.png", "Good morning dear", "Good morning dear.mp3", "صباح الخير ياصغيرتي"},
    {3.5, true, "GirlHint.png", "Good morning Grandpa.", "Good morning Grandpa.mp3", "صباح الخير جدي"},
    {6.0, false, "GarandpaaHint.png", "How are your school days going on?", "How are your school days going on_.mp3",
     "كيف حال الدراسة صغيرتي"},
    {9.4, true, "GirlHint.png", "It's going good grandpa,",
     "It's going good grandpa, I finished all my projects and homework today.mp3",
     "انها جيدة جدا ، لقد انهيت جميع واجباتي المدرسية لليوم "},
    {16.8, false, "GarandpaaHint.png", "Okay, tell me", "Okay, tell me what you want to become when you grow up.mp3",
     "احسنتي صنعا .. والان اخبريني ماذا تريدين ان تصبحي عندما تكبرين؟"},
    {25.2, true, "GirlHint.png", "Well, I want to become a famous supermodel.",
     "Well, I want to become a famous supermodel.mp3", "امممممم .... لم افكر بهذا بعد، هل يمكنك مساعدتي؟"},
    {30.6, false, "GarandpaaHint.png", "That's interesting.", "That's interesting.mp3", "بالتأكيد ياصغيرتي"},
    {33.0, true, "GirlHint.png", "That's Pellivar.", "That's Pellivar.mp3", "شكرا لك جدي"},
    {35.4, false, "GarandpaaHint.png", "That's interesting.", "It takes lot of hard-work dear.mp3",
     "والان مارأيكي ان نلقي نظرة على بعض الاعمال التي يمكنكي القيام بها عندما تكبرين"},
    {44.8, true, "GirlHint.png", "I can do it grandpa.", "I can do it grandpa.mp3",
     "بالتأكيد ... انا متحمسة كثيرا للقيام بهذا"},
    {50.2, false, "GarandpaaHint.png", "You will surely dear.", "You will surely dear.mp3", "هيا نبدأ اذا"},
};
// One frame at 60 per second, the unit in which the tests state how late something may come.
constexpr double kFrame = 1.0 / 60;

// Keeps button clicks and other sounds out of the counts, so that the number of voices equals the
// number of lines played.
bool isVoice(const std::string& file) {
  for (const ExpectedLine& line : kTimetable)
    if (file == line.voice) return true;
  return false;
}

class StoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameState();
    setLaunchValues();
  }
  StoryView* open() {
    // Taken before the scene is built, so the table's times count from its creation.
    start = h.now();
    engine::Director::instance().runWithScene(StoryView::createScene());
    // Relies on the view being the scene's first child; anything else there gives null. The
    // pointer is good only while that scene lives, so tests that leave the story use the harness
    // and the director afterwards.
    story = dynamic_cast<StoryView*>(engine::Director::instance().getRunningScene()->getChildren().front());
    return story;
  }
  // Advances to `t` seconds after the story was built.
  void until(double t) { h.advance(start + t - h.now()); }
  // A node's position is in its parent's space, so this works for nodes placed directly in the
  // story view.
  void tapNode(engine::Node* node) { h.tap(story->convertToWorldSpace(node->getPosition())); }

  struct Voice {
    double t;
    std::string file;
    unsigned id;
  };
  // Collects the journal's sound entries for one operation, such as "play", in the order they were
  // recorded. Reading fields with a default keeps an entry that lacks one from throwing.
  std::vector<Voice> voices(const char* op) const {
    std::vector<Voice> out;
    for (const auto& e : engine::Journal::entries())
      if (e.kind == "sound" && e.fields.value("op", "") == op && isVoice(e.fields.value("file", "")))
        out.push_back({e.t - start, e.fields.value("file", ""), e.fields.value("id", 0u)});
    return out;
  }
  // Returns -1 when there is no such entry, which lets a test state that something has not
  // happened yet by expecting a negative time.
  double firstTime(const std::string& kind, const std::string& name) const {
    for (const auto& e : engine::Journal::entries())
      if (e.kind == kind && e.fields.value("name", "") == name) return e.t - start;
    return -1;
  }
  // Talking and idling share track 1, so the name found there tells which of the two a speaker is
  // doing. An empty track gives an empty string.
  std::string talking(engine::SkeletonNode* who) const {
    engine::TrackEntry* entry = who->getCurrent(1);
    return entry ? entry->getAnimationName() : "";
  }

  Harness h{packOptions()};
  StoryView* story = nullptr;
  double start = 0;
};

TEST_F(StoryTest, EnteringSwitchesMusicAndHidesThePopup) {
  // Other music at half volume is started first, so that both the change of track and the
  // untouched volume can be seen.
  engine::AudioPlayer::instance().playBackgroundMusic("MAIN SCREEN.mp3", true);
  engine::AudioPlayer::instance().setBackgroundMusicVolume(0.5f);
  open();
  EXPECT_EQ(h.screens(), std::vector<std::string>{"Pellivar : StoryView"});
  auto java = h.journalNames("java", "method");
  EXPECT_EQ(std::count(java.begin(), java.end(), "mainScreenFalse"), 1);
  EXPECT_EQ(std::count(java.begin(), java.end(), "mainScreenTrue"), 0);
  EXPECT_EQ(engine::AudioPlayer::instance().currentMusic(), "LEVEL SCREEN .mp3");
  EXPECT_FLOAT_EQ(engine::AudioPlayer::instance().getBackgroundMusicVolume(), 0.5f) << "volume unchanged";
  // The first line starts only at 1.0 s, yet the grandfather's picture is already up, with no
  // subtitle beside it.
  EXPECT_EQ(story->getSpeakerPicture()->imageName(), "GarandpaaHint.png");
  EXPECT_EQ(story->getSubtitleLabel()->getString(), "");
  EXPECT_EQ(talking(story->getGirl()), "Idle");
  EXPECT_EQ(talking(story->getGrandfather()), "Idle");
}

TEST_F(StoryTest, PlaysElevenLinesOnTheTimetableAndOpensTheJobListAtItsEnd) {
  open();
  for (const ExpectedLine& line : kTimetable) {
    SCOPED_TRACE(line.voice);
    // Three frames after the line's start its picture, subtitle and animation must all be in
    // place, while the line itself is still running.
    until(line.start + 3 * kFrame);
    engine::SkeletonNode* speaker = line.girl ? story->getGirl() : story->getGrandfather();
    EXPECT_EQ(talking(speaker), line.animation);
    EXPECT_EQ(story->getSpeakerPicture()->imageName(), line.picture);
    EXPECT_EQ(story->getSubtitleLabel()->getString(), line.subtitle);
    EXPECT_EQ(story->getSubtitleLabel()->getDimensions(), engine::Size(600, 300));
    EXPECT_EQ(story->getSubtitleLabel()->getAnchorPoint(), Vec2(0.5f, 1.0f));
  }
  auto played = voices("play");
  // Fatal on a mismatch, because the loop below uses the same index for both lists.
  ASSERT_EQ(played.size(), std::size(kTimetable));
  for (size_t i = 0; i < played.size(); ++i) {
    EXPECT_EQ(played[i].file, kTimetable[i].voice);
    // The 2.5 frames allowed come to about 0.04 s, far less than the gap between two lines.
    EXPECT_NEAR(played[i].t, kTimetable[i].start, 2.5 * kFrame) << played[i].file;
  }

  until(52.5);
  EXPECT_EQ(h.runningLayerName(), "StoryView");
  EXPECT_LT(firstTime("screen", "Zantherly : LevelScreen"), 0);
  until(54.0);
  // The job list reports its screen as the fade begins, but the scene entry is expected only when
  // the fade is over, one second later.
  EXPECT_NEAR(firstTime("screen", "Zantherly : LevelScreen"), 52.6, 2 * kFrame) << "the fade begins as line 11 ends";
  EXPECT_NEAR(firstTime("scene", "LevelScreen"), 53.6, 3 * kFrame) << "through a round-fade of 1.0 s";
  EXPECT_EQ(h.runningLayerName(), "LevelScreen");
  EXPECT_EQ(Introductionlevel, 0);
}

TEST_F(StoryTest, IdleCallbacksPauseWhileTheirSpeakerTalks) {
  open();
  struct Check {
    double t;
    bool girlIdles;
    bool grandfatherIdles;
  };
  // Line 1 pauses the grandfather until 3.2 s; line 2 leaves the girl's callback running; line 3
  // pauses him until 9.4 s; line 4 pauses her until 16.8 s, when line 5 pauses him.
  const Check checks[] = {{0.5, true, true},  {2.0, true, false},  {4.0, true, true},  {7.0, true, false},
                          {9.6, false, true}, {16.0, false, true}, {17.0, true, false}};
  for (const Check& c : checks) {
    until(c.t);
    EXPECT_EQ(story->isScheduled(&StoryView::IdleAnimation), c.girlIdles) << "at " << c.t;
    EXPECT_EQ(story->isScheduled(&StoryView::IdleAnimation2), c.grandfatherIdles) << "at " << c.t;
  }
}

TEST_F(StoryTest, AfterItsLineTheSpeakerIdlesAgain) {
  open();
  until(3.3);  // line 1 ended at 3.2 s: the grandfather's callback now runs every frame
  engine::SkeletonNode* grandfather = story->getGrandfather();
  EXPECT_EQ(talking(grandfather), "Good morning dear");
  // The idle animation is queued behind the talking one and does not cut it off, so both facts
  // hold at once just after the line has ended.
  EXPECT_TRUE(grandfather->hasQueued(1));
  until(5.9);
  EXPECT_NE(talking(grandfather), "Good morning dear");
}

TEST_F(StoryTest, SkipDuringLineFiveCutsItAndOpensTheJobList) {
  open();
  until(18.0);
  auto& events = engine::Director::instance().getEventDispatcher();
  tapNode(story->getSkipButton());
  // Read after the tap, which itself takes harness time; the two frames allowed below cover the
  // difference.
  double skippedAt = h.now() - start;
  EXPECT_FALSE(events.isEnabled()) << "input stays off through the fade";

  ASSERT_EQ(voices("play").size(), 5u);
  bool found = false;
  for (const auto& e : engine::AudioPlayer::instance().effectRecords()) {
    if (e.file != kTimetable[4].voice) continue;
    found = true;
    EXPECT_GE(e.stopTime, 0) << "line 5 is cut";
    // Stop times are on the harness clock, so the start is taken off before comparing.
    EXPECT_NEAR(e.stopTime - start, skippedAt, 2 * kFrame);
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(h.soundsPlayed().back(), "other button.mp3");

  // Just longer than the 1.0 s fade, so the job list is fully in and input is back on.
  h.advance(1.1);
  EXPECT_EQ(h.runningLayerName(), "LevelScreen");
  EXPECT_TRUE(events.isEnabled());
  h.advance(40);
  EXPECT_EQ(voices("play").size(), 5u) << "lines 6 to 11 never play";
}

TEST_F(StoryTest, HomeReturnsToTheMainMenuAtOnceAndNothingMorePlays) {
  open();
  until(10.0);
  tapNode(story->getHomeButton());
  // A single step is enough because this exit has no fade, unlike Skip.
  h.step();
  EXPECT_EQ(h.runningLayerName(), "MainScreen");
  EXPECT_TRUE(engine::Director::instance().getEventDispatcher().isEnabled()) << "the menu switches input on";
  // Goes on to 60 s, beyond the end of the whole timetable, where any line still scheduled would
  // have shown up.
  h.advance(50);
  EXPECT_EQ(voices("play").size(), 4u);
  EXPECT_EQ(h.runningLayerName(), "MainScreen");
}

TEST_F(StoryTest, TheBackKeyDoesNothing) {
  open();
  until(2.0);
  h.backKey();
  h.step();
  EXPECT_EQ(h.runningLayerName(), "StoryView");
  for (const std::string& method : h.journalNames("java", "method")) EXPECT_NE(method, "getInstance");
  until(4.0);
  EXPECT_EQ(voices("play").size(), 2u);
}

}  // namespace
