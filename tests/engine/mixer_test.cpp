/*
 * Plays files through the engine's mixer backend, by default on SDL's dummy audio driver, and asks
 * SDL_mixer itself how many channels are playing or paused. The test writes its own inputs into a
 * temporary directory: a silent WAV and a file that is no sound. Effects are checked first, then
 * music, then how both refuse the broken file, and the recorded log is read last.
 */
#include "engine/audio/MixerBackend.h"
#include "engine/core/Log.h"

#include "temp_dir.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <fstream>

#include <gtest/gtest.h>

using engine_test::TempDir;

namespace {

// A short mono 16-bit WAV of silence.
void writeWav(const std::string& path, uint32_t samples) {
  auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  std::ofstream o(path, std::ios::binary);
  uint32_t bytes = samples * 2;
  o << "RIFF";
  // The RIFF size counts what follows it: 36 more header bytes plus the samples, so 10 samples
  // give 56.
  u32(o, 36 + bytes);
  o << "WAVEfmt ";
  u32(o, 16);
  u16(o, 1);  // PCM
  u16(o, 1);
  u32(o, 22050);
  u32(o, 22050 * 2);
  u16(o, 2);
  u16(o, 16);
  o << "data";
  u32(o, bytes);
  std::string zeros(bytes, '\0');
  o.write(zeros.data(), zeros.size());
}

// The real mixer on the dummy device: each effect id owns its channel.
TEST(MixerBackendTest, EffectsPlayStopAndPauseOnTheirOwnChannels) {
  // The 0 keeps a driver already chosen in the environment. This must run before the mixer opens
  // the device.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  TempDir dir;
  writeWav(dir / "tone.wav", 22050 * 5);
  std::ofstream(dir / "broken.wav") << "not a sound";
  engine::LogRecorder::clear();
  {
    engine::MixerBackend mixer;
    if (!mixer.ready()) GTEST_SKIP() << "no audio device, not even the dummy one";
    mixer.setEffectsVolume(0.5f);
    mixer.playEffect(1, dir / "tone.wav", true, 1);
    mixer.playEffect(2, dir / "tone.wav", true, 0.5f);
    EXPECT_EQ(Mix_Playing(-1), 2);
    mixer.stopEffect(1);
    mixer.stopEffect(1);  // twice: nothing more
    mixer.stopEffect(99);
    EXPECT_EQ(Mix_Playing(-1), 1);
    mixer.pauseEffects();
    // Effect 1 has been stopped, so one channel is left to pause.
    EXPECT_EQ(Mix_Paused(-1), 1);
    mixer.resumeEffects();
    EXPECT_EQ(Mix_Paused(-1), 0);
    mixer.stopEffect(2);
    EXPECT_EQ(Mix_Playing(-1), 0);

    mixer.playMusic(dir / "tone.wav", true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    mixer.playMusic(dir / "tone.wav", false);  // restart
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    mixer.stopMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    mixer.playMusic(dir / "broken.wav", true);
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    mixer.playEffect(3, dir / "broken.wav", false, 1);
    mixer.playEffect(4, dir / "broken.wav", false, 1);
    EXPECT_EQ(Mix_Playing(-1), 0);
  }
  size_t decodeWarnings = 0;
  for (const auto& line : engine::LogRecorder::lines())
    decodeWarnings += line.tag == "audio" && line.text.find("broken.wav") != std::string::npos;
  EXPECT_EQ(decodeWarnings, 1u);  // once, for music and effects together
}

}  // namespace
