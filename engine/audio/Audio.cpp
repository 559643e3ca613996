/*
 * Keeps the book on music and effects: each request becomes a record stamped with game time, then
 * goes to the backend if one is attached, then to the journal. The records are the player's own
 * state, so queries work without a backend. A stopTime below 0 means still playing, and
 * effectIndex_ leads from an id to its place in effects_. Volumes are held here too and handed to
 * a backend when it is attached.
 */
#include "engine/audio/Audio.h"

#include "engine/core/Clock.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Volumes are 0..1; a value that is not a number leaves the volume as it was.
bool clampVolume(float requested, float& volume, const char* what) {
  // This has to come before std::clamp, which hands NaN straight back because both of its
  // comparisons are false.
  if (std::isnan(requested)) {
    logPrint(LogPriority::Warn, "audio", "%s volume: not a number, keeping %g", what, static_cast<double>(volume));
    return false;
  }
  volume = std::clamp(requested, 0.0f, 1.0f);
  return true;
}
}  // namespace

AudioPlayer& AudioPlayer::instance() {
  static AudioPlayer player;
  return player;
}

// Returns an empty path for a missing file, which callers store as missing. Only the warning is
// limited to once per name; the lookup is repeated on every call.
std::string AudioPlayer::resolve(const std::string& file) {
  std::string path = FileUtils::instance().fullPathForFilename(file);
  if (path.empty() && reportedMissing_.insert(file).second) {
    if (file.empty()) logPrint(LogPriority::Warn, "audio", "sound with an empty file name: silent");
    else logPrint(LogPriority::Warn, "audio", "sound file not found: %s (silent)", toValidUtf8(file).c_str());
  }
  return path;
}

void AudioPlayer::recordSound(const char* op, const std::string& file, unsigned id, bool loop) {
  // File names can hold arbitrary bytes, and nlohmann::json by default throws when it dumps a
  // string that is not UTF-8, hence the conversion.
  Journal::record("sound", {{"op", op}, {"file", toValidUtf8(file)}, {"id", id}, {"loop", loop}});
}

// An effect is heard at the effects volume in force when it starts.
void AudioPlayer::recordEffectPlay(const std::string& file, unsigned id, bool loop) {
  Journal::record("sound", {{"op", "play"},
                            {"file", toValidUtf8(file)},
                            {"id", id},
                            {"loop", loop},
                            {"volume", journalFloat(effectsVolume_)}});
}

// Reads the current name and volume from the members, so callers must update those first and clear
// them only afterwards.
void AudioPlayer::recordMusic(const char* op) {
  Journal::record("music", {{"op", op}, {"file", toValidUtf8(currentMusic_)}, {"volume", journalFloat(musicVolume_)}});
}

// Only the last record can still be open, because playBackgroundMusic calls this before it adds
// another.
void AudioPlayer::endMusic() {
  if (musicPlaying_ && !music_.empty() && music_.back().stopTime < 0) music_.back().stopTime = gameTimeSeconds();
  musicPlaying_ = false;
}

void AudioPlayer::playBackgroundMusic(const std::string& file, bool loop) {
  endMusic();
  std::string path = resolve(file);
  music_.push_back({file, gameTimeSeconds(), -1, loop, musicVolume_, path.empty()});
  currentMusic_ = file;
  // Set for a missing file as well: the request counts as playing although nothing is heard.
  musicPlaying_ = true;
  if (backend_) {
    if (path.empty()) backend_->stopMusic();  // the new request replaces what played, silently
    else backend_->playMusic(path, loop);
  }
  recordMusic("play");
}

void AudioPlayer::stopBackgroundMusic() {
  endMusic();
  if (backend_) backend_->stopMusic();
  recordMusic("stop");
  // Cleared after recordMusic, so that the "stop" entry still names the music that ended.
  currentMusic_.clear();
}

void AudioPlayer::setBackgroundMusicVolume(float volume) {
  if (!clampVolume(volume, musicVolume_, "music")) return;
  if (backend_) backend_->setMusicVolume(musicVolume_);
  recordMusic("volume");
}

unsigned AudioPlayer::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
  unsigned id = nextId_++;
  // The unsigned counter wraps to 0 after its largest value, and 0 is never given out as an id.
  if (nextId_ == 0) nextId_ = 1;
  std::string path = resolve(file);
  EffectRecord record;
  record.id = id;
  record.file = file;
  record.startTime = gameTimeSeconds();
  record.loop = loop;
  record.volume = effectsVolume_;
  record.pitch = pitch;
  record.pan = pan;
  record.gain = gain;
  record.missing = path.empty();
  // The size before push_back is the index the new record is about to get. Indexes stay valid when
  // the vector grows, which pointers would not.
  effectIndex_[id] = effects_.size();
  effects_.push_back(std::move(record));
  if (backend_ && !path.empty()) backend_->playEffect(id, path, loop, gain);
  recordEffectPlay(file, id, loop);
  return id;
}

// The pointer holds only until the next playEffect, whose push_back may move the records.
EffectRecord* AudioPlayer::findEffect(unsigned id) {
  auto it = effectIndex_.find(id);
  return it == effectIndex_.end() ? nullptr : &effects_[it->second];
}

bool AudioPlayer::isEffectPlaying(unsigned id) const {
  auto it = effectIndex_.find(id);
  if (it == effectIndex_.end()) return false;
  const EffectRecord& r = effects_[it->second];
  return r.stopTime < 0 && !r.paused;
}

void AudioPlayer::stopEffect(unsigned id) {
  EffectRecord* r = findEffect(id);
  // A second stop keeps the first stop time and adds no journal entry.
  if (!r || r->stopTime >= 0) return;
  r->stopTime = gameTimeSeconds();
  r->paused = false;
  // A missing file was never passed to the backend, so there is nothing to stop there.
  if (backend_ && !r->missing) backend_->stopEffect(id);
  recordSound("stop", r->file, id, r->loop);
}

void AudioPlayer::stopAllEffects() {
  double now = gameTimeSeconds();
  for (auto& r : effects_) {
    if (r.stopTime >= 0) continue;
    r.stopTime = now;
    r.paused = false;
    if (backend_ && !r.missing) backend_->stopEffect(r.id);
  }
  // One entry stands for the whole call, with id 0, even when nothing was playing.
  recordSound("stopall", "", 0, false);
}

void AudioPlayer::pauseAllEffects() {
  // Stopped records are left alone. An effect started after this call begins unpaused.
  for (auto& r : effects_)
    if (r.stopTime < 0) r.paused = true;
  if (backend_) backend_->pauseEffects();
  recordSound("pause", "", 0, false);
}

void AudioPlayer::resumeAllEffects() {
  for (auto& r : effects_) r.paused = false;
  if (backend_) backend_->resumeEffects();
  recordSound("resume", "", 0, false);
}

void AudioPlayer::setEffectsVolume(float volume) {
  if (!clampVolume(volume, effectsVolume_, "effects")) return;
  if (backend_) backend_->setEffectsVolume(effectsVolume_);
  Journal::record("sound", {{"op", "volume"}, {"volume", journalFloat(effectsVolume_)}});
}

// The new backend receives the volumes only; music and effects already under way are not started
// on it.
void AudioPlayer::setBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = std::move(backend);
  if (!backend_) return;
  backend_->setMusicVolume(musicVolume_);
  backend_->setEffectsVolume(effectsVolume_);
}

void AudioPlayer::resetForTesting() {
  // The backend is silenced first, since the ids to stop come from the records cleared below.
  if (backend_) {
    backend_->stopMusic();
    for (const auto& r : effects_)
      if (r.stopTime < 0 && !r.missing) backend_->stopEffect(r.id);
  }
  effects_.clear();
  effectIndex_.clear();
  music_.clear();
  reportedMissing_.clear();
  currentMusic_.clear();
  musicPlaying_ = false;
  musicVolume_ = 1;
  effectsVolume_ = 1;
  // Ids start over, so an id kept from before the reset may come to name a new effect.
  nextId_ = 1;
  if (backend_) {
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
  }
}

}  // namespace engine
