/*
 * Plays a celebration in two steps: a Reset call stores the kind and the place and arms a one-shot
 * timer, and the timer's routine picks the particles, the sound and the z-order from what is
 * stored when it fires. The two forms have a timer each but share the stored values, so with both
 * pending the later request decides what both of them play.
 */
#include "toolkit/ParticleSetup.h"

#include "engine/core/Random.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "toolkit/Helpers.h"

using namespace engine;

namespace {

constexpr const char* kPhaseParticle = "PhaseCompleteParticle.plist";
constexpr const char* kToolParticle = "ToolCompleteParticle.plist";
constexpr const char* kPhaseSound = "PhaseComplete.mp3";
constexpr const char* kToolSound = "ToolComplete.mp3";
// Picked by the random number's lowest two bits.
constexpr const char* kSparkleSounds[] = {"Sparkle 1.mp3", "Sparkle 2.mp3", "Sparkle 3.mp3", "Sparkle 4.mp3"};

}  // namespace

ParticleSetup* ParticleSetup::create() { return createObject<ParticleSetup>(); }

ParticleSetup::~ParticleSetup() = default;

void ParticleSetup::ResetParticle(bool phase, Vec2 position, float delay) {
  phaseComplete_ = phase;
  burstPosition_ = position;
  scheduleOnce(&ParticleSetup::PlayParticle, delay);
}

void ParticleSetup::ResetParticle1(bool phase, Vec2 position, float delay) {
  phaseComplete_ = phase;
  burstPosition_ = position;
  scheduleOnce(&ParticleSetup::PlayParticle1, delay);
}

void ParticleSetup::addBurst(const char* plist, Vec2 position, int z) {
  // A missing description is logged by the particle system; the celebration goes on without it.
  ParticleSystem* burst = ParticleSystem::create(plist);
  if (!burst) return;
  burst->setScaleX(ScreenFactorX());
  burst->setScaleY(ScreenFactorY());
  burst->setPosition(position);
  addChild(burst, z);
}

void ParticleSetup::PlayParticle(float) {
  if (phaseComplete_) {
    PlayEffect(kPhaseSound);
    const Size win = Director::instance().getWinSize();
    // The stored position is left out here: on a window 800 wide and 480 high the burst starts at
    // (400, 480), the middle of the top edge.
    addBurst(kPhaseParticle, Vec2(win.width / 2, win.height), kPhaseZOrder);
  } else {
    PlayEffect(kToolSound);
    addBurst(kToolParticle, burstPosition_, kToolZOrder);
  }
}

void ParticleSetup::PlayParticle1(float) {
  if (phaseComplete_) {
    PlayEffect(kPhaseSound);
    addBurst(kPhaseParticle, burstPosition_, kPhaseZOrder);
  } else {
    addBurst(kToolParticle, burstPosition_, kToolZOrder);
    // The mask leaves 0 to 3, exactly the indexes of the four names: a random 14 (binary 1110)
    // gives 2, which is "Sparkle 3.mp3".
    PlayEffect(kSparkleSounds[random32() & 3u]);
  }
}
