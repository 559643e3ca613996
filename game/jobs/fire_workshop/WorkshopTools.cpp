/*
 * Wears down rub spots, pulses ready icons, and keeps praise, dirt and tool sounds from piling up
 * when requests come in quick succession. Praise, DirtThrottle and ToolSound share one pattern: a
 * flag is taken, a named one-shot step is scheduled on the scene, and requests that find the flag
 * taken are turned down. Those steps capture the object itself, so it must live until its step has
 * run or been unscheduled.
 */
#include "jobs/fire_workshop/WorkshopTools.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "toolkit/Helpers.h"

// ---- rub spots ----------------------------------------------------------------------------------

RubHit RubSpot::Rub(const engine::Rect& toolBox, const RubRule& rule) {
  if (!sprite) return RubHit::kNone;
  return Rub(toolBox, sprite->getBoundingBox(), rule);
}

// A counter smaller than the step takes no more hits, so it does not run below zero: with a step
// of 50, 255 falls to 205, 155, 105, 55 and 5, and stays there. This overload needs no sprite,
// only the box it is given.
RubHit RubSpot::Rub(const engine::Rect& toolBox, const engine::Rect& spotBox, const RubRule& rule) {
  if (counter < rule.step || !toolBox.intersectsRect(spotBox)) return RubHit::kNone;
  Set(counter - rule.step);
  return isClean(rule) ? RubHit::kClean : RubHit::kHit;
}

// Only the low byte reaches the sprite: a counter of 300 shows as opacity 44, while Rub goes on
// counting from 300.
void RubSpot::Set(std::int32_t value) {
  counter = value;
  if (sprite) sprite->setOpacity(static_cast<std::uint8_t>(static_cast<std::uint32_t>(counter) & 0xffu));
}

// An empty span counts as clean.
bool AllClean(std::span<const RubSpot> spots, const RubRule& rule) {
  return std::all_of(spots.begin(), spots.end(), [&rule](const RubSpot& spot) { return spot.isClean(rule); });
}

// ---- the ready pulse ----------------------------------------------------------------------------

void MakeToolReady(engine::Node* icon, const PulseShape& pulse, engine::Node* hand,
                   std::optional<engine::Vec2> handAt) {
  if (icon) icon->setOpacity(ToolOpacity::kReady);
  StartReadyPulse(icon, pulse);
  // Without handAt the hand appears wherever it already is; a given point is used as it stands,
  // with no screen scaling.
  if (hand) {
    if (handAt) hand->setPosition(*handAt);
    hand->setVisible(true);
  }
}

// One round lasts twice pulse.half, and the pulse runs until the icon's actions are stopped, as
// TakeTool does.
void StartReadyPulse(engine::Node* icon, const PulseShape& pulse) {
  if (!icon) return;
  icon->runAction(engine::RepeatForever::create(
      engine::Sequence::create(engine::ScaleTo::create(pulse.half, pulse.peak.x, pulse.peak.y),
                               engine::ScaleTo::create(pulse.half, pulse.rest.x, pulse.rest.y))));
}

void TakeTool(engine::Node* icon) {
  if (icon) icon->stopAllActions();
}

// ---- praise -------------------------------------------------------------------------------------

Praise::Praise(engine::Node* scene, std::span<const char* const> voices, float busyTime, const char* releaseStep)
    : scene_(scene), voices_(voices), busyTime_(busyTime), releaseStep_(releaseStep) {}

bool Praise::correctAppreciationVocal() {
  if (busy_) return false;
  busy_ = true;
  scene_->scheduleOnce([this](float) { actionfinished(); }, busyTime_, releaseStep_);
  auto& audio = engine::AudioPlayer::instance();
  audio.stopEffect(voiceId_);
  // Must come before the modulo, which would divide by zero. A praise without voices still counts
  // as given.
  if (voices_.empty()) return true;
  const char* voice = voices_[engine::random32() % voices_.size()];
  if (voice && *voice) voiceId_ = audio.playEffect(voice);
  return true;
}

// ---- dirt particles -----------------------------------------------------------------------------

DirtThrottle::DirtThrottle(engine::Node* scene, float interval, int z, const char* plist, const char* releaseStep)
    : scene_(scene), interval_(interval), z_(z), plist_(plist), releaseStep_(releaseStep) {}

engine::ParticleSystem* DirtThrottle::Emit(engine::Vec2 dirtPoint) { return Emit(dirtPoint, plist_, z_); }

engine::ParticleSystem* DirtThrottle::Emit(engine::Vec2 dirtPoint, const std::string& plist, int z) {
  if (busy_) return nullptr;
  // Set before the emitter is made, so a failed load also waits out the interval.
  busy_ = true;
  scene_->scheduleOnce([this](float) { Particlestop(); }, interval_, releaseStep_);
  engine::ParticleSystem* emitter = AddParticles(scene_, plist, ScreenPoint(dirtPoint), z);
  if (!emitter) return nullptr;
  emitter->setScale(ScreenFactorX(), ScreenFactorY());
  current_ = emitter;
  return emitter;
}

void DirtThrottle::StopCurrent() { StopParticles(current_); }

// ---- tool sounds --------------------------------------------------------------------------------

ToolSound::ToolSound(engine::Node* scene, const char* file, float rearmAfter, const char* rearmStep)
    : scene_(scene), file_(file), rearmAfter_(rearmAfter), rearmStep_(rearmStep) {}

// A hit before the rearm returns false and leaves the playing sound alone.
bool ToolSound::OnHit() {
  if (!ready_) return false;
  ready_ = false;
  soundId_ = engine::AudioPlayer::instance().playEffect(file_);
  scene_->scheduleOnce([this](float) { Rearm(); }, rearmAfter_, rearmStep_);
  return true;
}

void ToolSound::Stop() {
  engine::AudioPlayer::instance().stopEffect(soundId_);
  scene_->unschedule(rearmStep_);
}
