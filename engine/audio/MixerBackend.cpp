/*
 * Plays music and effects through SDL_mixer. The first playMusic, playEffect or ready call opens
 * the device through ensureOpen; until then, volume changes are only stored. Decoded effects stay
 * cached by path until the destructor. Each effect takes one mixer channel, and channelOwner ties
 * that channel to the effect's id so that later stops and volume changes can find it.
 */
#include "engine/audio/MixerBackend.h"

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace engine {
namespace {
// Sets both the number of mixer channels and the size of channelOwner, which is indexed by channel
// number, so the two must agree.
constexpr int kChannels = 32;

// Maps 0..1 to SDL_mixer's 0..128, so 0.5 becomes 64. The clamp matters for effects, where a gain
// above 1 can push the product past 1.
int mixerVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

struct MixerBackend::Impl {
  // Set before the attempt, so a failed open is neither retried nor logged again.
  bool tried = false;
  bool open = false;
  // True only if the audio subsystem was started here; one that was already running is left
  // running.
  bool initedSdlAudio = false;
  Mix_Music* music = nullptr;
  std::map<std::string, Mix_Chunk*> chunks;
  std::set<std::string> unreadable;  // files that failed to decode, logged once
  // Which effect each channel plays; a channel is reused once its sound ends.
  std::vector<unsigned> channelOwner = std::vector<unsigned>(kChannels, 0);
  std::map<unsigned, float> gains;  // per playing effect
  float musicVolume = 1, effectsVolume = 1;

  bool ensureOpen() {
    if (tried) return open;
    tried = true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logPrint(LogPriority::Warn, "audio", "no audio device (%s); sound is off", SDL_GetError());
        return false;
      }
      initedSdlAudio = true;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      logPrint(LogPriority::Warn, "audio", "cannot open the audio device (%s); sound is off", Mix_GetError());
      Mix_Quit();
      if (initedSdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
      initedSdlAudio = false;
      return false;
    }
    Mix_AllocateChannels(kChannels);
    // Applies a music volume that was set before the device opened. Effects get theirs channel by
    // channel in playEffect.
    Mix_VolumeMusic(mixerVolume(musicVolume));
    open = true;
    return true;
  }

  void reportUnreadable(const std::string& path) {
    if (unreadable.insert(path).second)
      logPrint(LogPriority::Warn, "audio", "cannot decode %s (%s)", toValidUtf8(path).c_str(), Mix_GetError());
  }

  // The id must not be 0, which marks a channel without an owner. A channel keeps its id after its
  // sound ends, until it is reused or stopEffect clears it.
  int channelOf(unsigned id) const {
    for (int c = 0; c < kChannels; ++c)
      if (channelOwner[static_cast<size_t>(c)] == id) return c;
    return -1;
  }

  // Gain and effects volume multiply: 0.5 and 0.5 give 0.25, which is mixer volume 32.
  void applyVolume(int channel) {
    auto it = gains.find(channelOwner[static_cast<size_t>(channel)]);
    float gain = it == gains.end() ? 1.0f : it->second;
    Mix_Volume(channel, mixerVolume(gain * effectsVolume));
  }
};

MixerBackend::MixerBackend() : impl_(std::make_unique<Impl>()) {}

MixerBackend::~MixerBackend() {
  // Music and chunks are loaded only after a successful open, so without one there is nothing to
  // free.
  if (!impl_->open) return;
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  if (impl_->music) Mix_FreeMusic(impl_->music);
  for (auto& [path, chunk] : impl_->chunks) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  Mix_Quit();
  if (impl_->initedSdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerBackend::ready() { return impl_->ensureOpen(); }

void MixerBackend::playMusic(const std::string& path, bool loop) {
  if (!impl_->ensureOpen()) return;
  // The old music ends before the new file is loaded, so a file that cannot be decoded leaves
  // silence.
  stopMusic();
  impl_->music = Mix_LoadMUS(path.c_str());
  if (!impl_->music) {
    impl_->reportUnreadable(path);
    return;
  }
  // For music, 1 means play once; Mix_PlayChannel counts extra repeats instead, so there 0 means
  // once.
  Mix_PlayMusic(impl_->music, loop ? -1 : 1);
}

void MixerBackend::stopMusic() {
  if (!impl_->open) return;
  Mix_HaltMusic();
  if (impl_->music) Mix_FreeMusic(impl_->music);
  // Keeps a second stop, or the destructor, from freeing the same music twice.
  impl_->music = nullptr;
}

void MixerBackend::setMusicVolume(float volume) {
  impl_->musicVolume = volume;
  if (impl_->open) Mix_VolumeMusic(mixerVolume(volume));
}

void MixerBackend::playEffect(unsigned id, const std::string& path, bool loop, float gain) {
  if (!impl_->ensureOpen()) return;
  // A reference into the map: a new path starts as null, and loading below fills the cache entry
  // directly.
  Mix_Chunk*& chunk = impl_->chunks[path];
  if (!chunk) {
    // Closing the file ourselves: the mixer leaks it when decoding fails.
    if (SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb")) {
      chunk = Mix_LoadWAV_RW(file, 0);
      SDL_RWclose(file);
    }
  }
  if (!chunk) {
    // Drops the null entry, so the next request tries the file again. The chunk reference is dead
    // from here on.
    impl_->chunks.erase(path);
    impl_->reportUnreadable(path);
    return;
  }
  int channel = Mix_GroupAvailable(-1);
  if (channel < 0 || channel >= kChannels) return;  // every channel busy: this one is not heard
  // Whatever finished on this channel before no longer owns it.
  impl_->gains.erase(impl_->channelOwner[static_cast<size_t>(channel)]);
  impl_->channelOwner[static_cast<size_t>(channel)] = id;
  impl_->gains[id] = gain;
  impl_->applyVolume(channel);  // before it starts, so it is never heard at another volume
  Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
}

void MixerBackend::stopEffect(unsigned id) {
  impl_->gains.erase(id);
  int channel = impl_->channelOf(id);
  // No channel owns the id if the effect found no free one or its channel has since been reused.
  if (channel < 0) return;
  impl_->channelOwner[static_cast<size_t>(channel)] = 0;
  if (impl_->open) Mix_HaltChannel(channel);
}

void MixerBackend::pauseEffects() {
  // Channel -1 means all effect channels; music is not affected.
  if (impl_->open) Mix_Pause(-1);
}

void MixerBackend::resumeEffects() {
  if (impl_->open) Mix_Resume(-1);
}

void MixerBackend::setEffectsVolume(float volume) {
  impl_->effectsVolume = volume;
  if (!impl_->open) return;
  for (int c = 0; c < kChannels; ++c)
    if (impl_->channelOwner[static_cast<size_t>(c)] != 0) impl_->applyVolume(c);
}

}  // namespace engine
