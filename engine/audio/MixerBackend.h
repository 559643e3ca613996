#pragma once
// Sound through the system mixer, for the desktop program. The device opens at the first sound;
// if it cannot, that is logged once and everything stays silent.
#include "engine/audio/Audio.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class MixerBackend : public AudioBackend {
 public:
  MixerBackend();
  ~MixerBackend() override;
  MixerBackend(const MixerBackend&) = delete;
  MixerBackend& operator=(const MixerBackend&) = delete;

  void playMusic(const std::string& path, bool loop) override;
  void stopMusic() override;
  void setMusicVolume(float volume) override;
  void playEffect(unsigned id, const std::string& path, bool loop, float gain) override;
  void stopEffect(unsigned id) override;
  void pauseEffects() override;
  void resumeEffects() override;
  void setEffectsVolume(float volume) override;

  // Opens the device if not yet tried; false when there is none.
  bool ready();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
