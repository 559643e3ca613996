#pragma once
// Background music and sound effects. Every call is recorded (what was asked, when, at which
// volume) so tests and the play-script log can read what was heard; actual output goes through
// an attachable backend (the desktop program attaches a mixer; headless there is none).
//
// Files are resolved through the search path. A missing file or an empty name is recorded with
// missing = true, logged once, and stays silent for as long as it is asked to play. Without a
// way to know a sound's length, an effect counts as playing until it is stopped.
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void playMusic(const std::string& path, bool loop) = 0;
  virtual void stopMusic() = 0;
  virtual void setMusicVolume(float volume) = 0;
  virtual void playEffect(unsigned id, const std::string& path, bool loop, float gain) = 0;
  virtual void stopEffect(unsigned id) = 0;
  virtual void pauseEffects() = 0;
  virtual void resumeEffects() = 0;
  virtual void setEffectsVolume(float volume) = 0;
};

struct EffectRecord {
  unsigned id = 0;
  std::string file;  // the name as asked
  double startTime = 0;  // game seconds
  double stopTime = -1;  // -1 while playing
  bool loop = false;
  float volume = 1;  // effects volume when it started
  float pitch = 1, pan = 0, gain = 1;
  bool missing = false;
  bool paused = false;
};

struct MusicRecord {
  std::string file;
  double startTime = 0;
  double stopTime = -1;  // -1 while playing
  bool loop = true;
  float volume = 1;  // music volume when it started
  bool missing = false;
};

class AudioPlayer {
 public:
  static AudioPlayer& instance();

  // Always starts from the beginning, also when the same file is already playing.
  void playBackgroundMusic(const std::string& file, bool loop = true);
  void stopBackgroundMusic();
  bool isBackgroundMusicPlaying() const { return musicPlaying_; }
  const std::string& currentMusic() const { return currentMusic_; }  // "" when none
  void setBackgroundMusicVolume(float volume);  // clamped to 0..1
  float getBackgroundMusicVolume() const { return musicVolume_; }

  // Returns a unique id, never 0.
  unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1, float pan = 0, float gain = 1);
  void stopEffect(unsigned id);  // 0, unknown or already stopped: nothing
  void stopAllEffects();
  void pauseAllEffects();
  void resumeAllEffects();
  void setEffectsVolume(float volume);  // clamped to 0..1
  float getEffectsVolume() const { return effectsVolume_; }

  // Started and neither stopped nor paused.
  bool isEffectPlaying(unsigned id) const;
  const std::vector<EffectRecord>& effectRecords() const { return effects_; }
  const std::vector<MusicRecord>& musicRecords() const { return music_; }

  // Null for recording only. The new backend gets the current volumes.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend* backend() const { return backend_.get(); }

  // Stops everything and forgets all records, volumes (back to 1) and ids; keeps the backend.
  void resetForTesting();

 private:
  AudioPlayer() = default;
  std::string resolve(const std::string& file);
  EffectRecord* findEffect(unsigned id);
  void endMusic();
  void recordSound(const char* op, const std::string& file, unsigned id, bool loop);
  void recordEffectPlay(const std::string& file, unsigned id, bool loop);
  void recordMusic(const char* op);

  std::unique_ptr<AudioBackend> backend_;
  std::vector<EffectRecord> effects_;
  std::unordered_map<unsigned, size_t> effectIndex_;
  std::vector<MusicRecord> music_;
  std::set<std::string> reportedMissing_;
  std::string currentMusic_;
  bool musicPlaying_ = false;
  float musicVolume_ = 1;
  float effectsVolume_ = 1;
  unsigned nextId_ = 1;
};

}  // namespace engine
