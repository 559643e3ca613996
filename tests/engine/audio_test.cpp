/*
 * Drives the shared audio player against a fake output and checks it from several sides: the
 * records it keeps, the entries it writes to the journal and the calls that reach the output. The
 * fixture gives a test game time zero, three small files on a temporary search path and an empty
 * journal, log and call list. Tests set the game clock by hand before a call, so start and stop
 * times are exact numbers. Player, clock and search paths are shared by the whole process, so the
 * fixture puts them back afterwards.
 */
#include "engine/audio/Audio.h"
#include "engine/core/Clock.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

#include "temp_dir.h"

#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

using engine::AudioPlayer;
using engine_test::TempDir;

namespace {

// Remembers what reached the output, one line per call.
struct FakeBackend : engine::AudioBackend {
  // Not owned. The list belongs to the test, which reads it after the player has taken the backend
  // over by unique_ptr.
  std::vector<std::string>* calls;
  explicit FakeBackend(std::vector<std::string>* c) : calls(c) {}
  void playMusic(const std::string& path, bool loop) override {
    add("playMusic " + name(path) + (loop ? " loop" : ""));
  }
  void stopMusic() override { add("stopMusic"); }
  // to_string writes six decimals, so 0.5 is recorded as "0.500000" and the expected lines must be
  // spelled that way.
  void setMusicVolume(float v) override { add("musicVolume " + std::to_string(v)); }
  void playEffect(unsigned id, const std::string& path, bool loop, float gain) override {
    add("playEffect " + std::to_string(id) + " " + name(path) + (loop ? " loop" : "") + " gain " +
        std::to_string(gain));
  }
  void stopEffect(unsigned id) override { add("stopEffect " + std::to_string(id)); }
  void pauseEffects() override { add("pause"); }
  void resumeEffects() override { add("resume"); }
  void setEffectsVolume(float v) override { add("effectsVolume " + std::to_string(v)); }
  void add(std::string s) { calls->push_back(std::move(s)); }
  // Drops the directory, so that expected lines don't depend on where the temporary directory
  // lies.
  static std::string name(const std::string& path) { return std::filesystem::path(path).filename().string(); }
};

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSearch_ = engine::FileUtils::instance().getSearchPaths();
    engine::FileUtils::instance().setSearchPaths({dir.path});
    // The content is not real sound data. The files need only exist, so that the player finds them
    // and doesn't record them as missing.
    for (const char* f : {"beep.wav", "song.ogg", "other.ogg"}) std::ofstream(dir / f) << "sound";
    audio().setBackend(std::make_unique<FakeBackend>(&calls));
    audio().resetForTesting();
    engine::clock_detail::setGameTimeMicros(0);
    engine::Journal::clear();
    engine::LogRecorder::clear();
    // Comes last because attaching a backend sends it the current volumes, and those lines would
    // otherwise head the test's list.
    calls.clear();
  }
  void TearDown() override {
    // The fake goes before the reset, so nothing the reset does can still write to this fixture's
    // list.
    audio().setBackend(nullptr);
    audio().resetForTesting();
    engine::clock_detail::setGameTimeMicros(0);
    engine::FileUtils::instance().setSearchPaths(savedSearch_);
  }
  static AudioPlayer& audio() { return AudioPlayer::instance(); }
  // Sets an absolute game time rather than moving on from the present one.
  static void at(double seconds) { engine::clock_detail::setGameTimeMicros(engine::secondsToMicros(seconds)); }
  // Copies the fields of the entries of one kind, in the order they were written. The kind itself
  // is left out, so expected values don't repeat it.
  static std::vector<nlohmann::json> journal(const std::string& kind) {
    std::vector<nlohmann::json> out;
    for (const auto& e : engine::Journal::entries())
      if (e.kind == kind) out.push_back(e.fields);
    return out;
  }
  TempDir dir;
  std::vector<std::string> calls;

 private:
  std::vector<std::string> savedSearch_;
};

TEST_F(AudioTest, EffectsGetUniqueIdsAndRecords) {
  at(1.5);
  unsigned a = audio().playEffect("beep.wav");
  audio().setEffectsVolume(0.5f);
  at(2);
  // The arguments after the loop flag are pitch, pan and gain, as the checks on the second record
  // show.
  unsigned b = audio().playEffect("beep.wav", true, 1.2f, -0.5f, 0.7f);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);

  const auto& records = audio().effectRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].id, a);
  EXPECT_EQ(records[0].file, "beep.wav");
  EXPECT_DOUBLE_EQ(records[0].startTime, 1.5);
  // -1 means not stopped yet. Zero could not serve, being a real game time at which an effect may
  // stop.
  EXPECT_DOUBLE_EQ(records[0].stopTime, -1);
  EXPECT_FALSE(records[0].loop);
  EXPECT_FLOAT_EQ(records[0].volume, 1.0f);
  EXPECT_FALSE(records[0].missing);
  EXPECT_TRUE(records[1].loop);
  // A record keeps the effects volume in force at its start: this one has 0.5, while the first
  // still has 1.0 although the volume was lowered after it began.
  EXPECT_FLOAT_EQ(records[1].volume, 0.5f);
  EXPECT_FLOAT_EQ(records[1].pitch, 1.2f);
  EXPECT_FLOAT_EQ(records[1].pan, -0.5f);
  EXPECT_FLOAT_EQ(records[1].gain, 0.7f);
  EXPECT_TRUE(audio().isEffectPlaying(a));

  at(3);
  audio().stopEffect(a);
  EXPECT_FALSE(audio().isEffectPlaying(a));
  EXPECT_TRUE(audio().isEffectPlaying(b));
  EXPECT_DOUBLE_EQ(audio().effectRecords()[0].stopTime, 3);

  // The effects volume is heard with every effect: a muted voice line reads as muted.
  EXPECT_EQ(journal("sound"), (std::vector<nlohmann::json>{
                                  {{"op", "play"}, {"file", "beep.wav"}, {"id", a}, {"loop", false}, {"volume", 1.0}},
                                  {{"op", "volume"}, {"volume", 0.5}},
                                  {{"op", "play"}, {"file", "beep.wav"}, {"id", b}, {"loop", true}, {"volume", 0.5}},
                                  {{"op", "stop"}, {"file", "beep.wav"}, {"id", a}, {"loop", false}},
                              }));
  // Gain and effects volume reach the output separately: the second effect is sent with 0.7, not
  // with 0.7 * 0.5 = 0.35.
  EXPECT_EQ(calls, (std::vector<std::string>{"playEffect " + std::to_string(a) + " beep.wav gain 1.000000",
                                             "effectsVolume 0.500000",
                                             "playEffect " + std::to_string(b) + " beep.wav loop gain 0.700000",
                                             "stopEffect " + std::to_string(a)}));
  // The first id comes again after a reset, so runs are reproducible.
  audio().resetForTesting();
  EXPECT_EQ(audio().playEffect("beep.wav"), a);
}

TEST_F(AudioTest, StoppingZeroUnknownOrStoppedIdsDoesNothing) {
  unsigned id = audio().playEffect("beep.wav");
  audio().stopEffect(id);
  engine::Journal::clear();
  calls.clear();
  // Zero is no effect's id, id has been stopped already, and id + 100 was not handed out.
  for (unsigned bad : {0u, id, id + 100}) audio().stopEffect(bad);
  EXPECT_TRUE(engine::Journal::entries().empty());
  EXPECT_TRUE(calls.empty());
  // The real stop happened at game time 0, so 0 here is a stop time and not a sign of an effect
  // still going.
  EXPECT_DOUBLE_EQ(audio().effectRecords()[0].stopTime, 0);
}

TEST_F(AudioTest, StopAllPauseAndResume) {
  at(1);
  unsigned a = audio().playEffect("beep.wav", true);
  unsigned b = audio().playEffect("beep.wav");
  unsigned c = audio().playEffect("beep.wav");
  // Stopped at time 1, so that the later stop of everything has an ended effect to pass over.
  audio().stopEffect(c);
  audio().pauseAllEffects();
  // A paused effect counts as not playing, yet it is not stopped: resuming makes the same id play
  // again.
  EXPECT_FALSE(audio().isEffectPlaying(a));
  EXPECT_TRUE(audio().effectRecords()[0].paused);
  audio().resumeAllEffects();
  EXPECT_TRUE(audio().isEffectPlaying(a));
  EXPECT_TRUE(audio().isEffectPlaying(b));
  at(4);
  calls.clear();
  audio().stopAllEffects();
  for (unsigned id : {a, b}) EXPECT_FALSE(audio().isEffectPlaying(id));
  EXPECT_DOUBLE_EQ(audio().effectRecords()[0].stopTime, 4);
  EXPECT_DOUBLE_EQ(audio().effectRecords()[1].stopTime, 4);
  EXPECT_DOUBLE_EQ(audio().effectRecords()[2].stopTime, 1);  // stopped before: unchanged
  EXPECT_EQ(calls, (std::vector<std::string>{"stopEffect " + std::to_string(a), "stopEffect " + std::to_string(b)}));
  std::vector<std::string> ops;
  for (const auto& f : journal("sound")) ops.push_back(f["op"]);
  EXPECT_EQ(ops, (std::vector<std::string>{"play", "play", "play", "stop", "pause", "resume", "stopall"}));
  // One entry stands for the whole stop, however many effects it ended, so it carries an empty
  // file and id 0.
  EXPECT_EQ(journal("sound").back(), (nlohmann::json{{"op", "stopall"}, {"file", ""}, {"id", 0}, {"loop", false}}));
}

TEST_F(AudioTest, VolumesAreClampedAndPersist) {
  struct Case {
    float asked, expected;
  } cases[] = {{0.25f, 0.25f}, {-1, 0}, {2, 1}, {NAN, 0.5f /* unchanged */}, {0, 0}, {1, 1}};
  for (const auto& c : cases) {
    // Both volumes start from 0.5 in each round, so a NAN that is ignored shows as 0.5 and no case
    // leans on the one before.
    audio().setEffectsVolume(0.5f);
    audio().setBackgroundMusicVolume(0.5f);
    audio().setEffectsVolume(c.asked);
    audio().setBackgroundMusicVolume(c.asked);
    EXPECT_FLOAT_EQ(audio().getEffectsVolume(), c.expected) << c.asked;
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), c.expected) << c.asked;
  }
  audio().setEffectsVolume(0.3f);
  audio().setBackgroundMusicVolume(0.6f);
  audio().playEffect("beep.wav");
  audio().playBackgroundMusic("song.ogg");
  audio().stopBackgroundMusic();
  audio().playEffect("beep.wav");
  EXPECT_FLOAT_EQ(audio().getEffectsVolume(), 0.3f);
  EXPECT_FLOAT_EQ(audio().effectRecords().back().volume, 0.3f);
  // An exact comparison with the double 0.3. The float 0.3f merely widened would be about
  // 0.30000001 and fail, so the journal must hold the tidied number.
  EXPECT_EQ(journal("sound").back()["volume"], 0.3);
  EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 0.6f);
  EXPECT_EQ(journal("music").back(), (nlohmann::json{{"op", "stop"}, {"file", "song.ogg"}, {"volume", 0.6}}));

  // A backend attached later gets the volumes in force.
  std::vector<std::string> later;
  audio().setBackend(std::make_unique<FakeBackend>(&later));
  EXPECT_EQ(later, (std::vector<std::string>{"musicVolume 0.600000", "effectsVolume 0.300000"}));
}

TEST_F(AudioTest, MusicRestartsFromTheBeginningAndIsRecorded) {
  at(1);
  audio().playBackgroundMusic("song.ogg");
  at(2);
  audio().playBackgroundMusic("song.ogg", false);  // the same file again: restarted
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());
  EXPECT_EQ(audio().currentMusic(), "song.ogg");
  at(3);
  audio().setBackgroundMusicVolume(0.8f);
  audio().stopBackgroundMusic();
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
  EXPECT_EQ(audio().currentMusic(), "");

  // A restart sends no stopMusic in between: the second playMusic replaces the first. The first
  // record still gets its stop time, 2, the moment the second starts.
  EXPECT_EQ(calls, (std::vector<std::string>{"playMusic song.ogg loop", "playMusic song.ogg", "musicVolume 0.800000",
                                             "stopMusic"}));
  const auto& records = audio().musicRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_DOUBLE_EQ(records[0].startTime, 1);
  EXPECT_DOUBLE_EQ(records[0].stopTime, 2);
  EXPECT_DOUBLE_EQ(records[1].startTime, 2);
  EXPECT_DOUBLE_EQ(records[1].stopTime, 3);
  EXPECT_FALSE(records[1].loop);
  EXPECT_EQ(journal("music"), (std::vector<nlohmann::json>{
                                  {{"op", "play"}, {"file", "song.ogg"}, {"volume", 1.0}},
                                  {{"op", "play"}, {"file", "song.ogg"}, {"volume", 1.0}},
                                  {{"op", "volume"}, {"file", "song.ogg"}, {"volume", 0.8}},
                                  {{"op", "stop"}, {"file", "song.ogg"}, {"volume", 0.8}},
                              }));
}

TEST_F(AudioTest, MissingSoundsAreRecordedSilentAndLoggedOnce) {
  // An empty name is handled like a file that can't be found.
  for (std::string name : {"nothere.wav", ""}) {
    SCOPED_TRACE(name);
    // Cleared for each name, so the count below covers two plays of one name, which must give a
    // single warning.
    engine::LogRecorder::clear();
    calls.clear();
    unsigned a = audio().playEffect(name);
    unsigned b = audio().playEffect(name, true);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(audio().effectRecords().back().missing);
    EXPECT_EQ(audio().effectRecords().back().file, name);
    EXPECT_TRUE(audio().isEffectPlaying(b));  // silent for as long as it is asked to play
    audio().stopEffect(b);
    EXPECT_FALSE(audio().isEffectPlaying(b));
    EXPECT_TRUE(calls.empty());
    size_t warnings = 0;
    // The comparison adds 1 for a line with the audio tag and 0 for others.
    for (const auto& line : engine::LogRecorder::lines()) warnings += line.tag == "audio";
    EXPECT_EQ(warnings, 1u);
  }
  EXPECT_EQ(journal("sound").size(), 6u);  // play, play, stop for each name

  audio().playBackgroundMusic("other.ogg");
  calls.clear();
  audio().playBackgroundMusic("nothere.ogg");  // replaces the music that played, silently
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());
  EXPECT_EQ(audio().currentMusic(), "nothere.ogg");
  EXPECT_TRUE(audio().musicRecords().back().missing);
  // With no playMusic to replace the old music at the output, it has to be stopped explicitly.
  EXPECT_EQ(calls, std::vector<std::string>{"stopMusic"});
}

}  // namespace
