/*
 * Collects delays, sounds and callbacks in call order, then chains them into one sequence. A null
 * file adds no step, so whatever follows moves up without a gap.
 */
#include "toolkit/VoiceOver.h"

#include "engine/actions/Actions.h"
#include "toolkit/CustomActions.h"

SoundAction* SayLine(const VoiceLine& line) {
  return line.file ? SoundAction::create(line.file, line.seconds, 0) : nullptr;
}

VoiceOver& VoiceOver::wait(float seconds) {
  steps_.push_back(engine::DelayTime::create(seconds));
  return *this;
}

VoiceOver& VoiceOver::say(const char* file, float seconds) {
  if (file) steps_.push_back(SoundAction::create(file, seconds, 0));
  return *this;
}

VoiceOver& VoiceOver::say(std::span<const VoiceLine> lines) {
  for (const VoiceLine& line : lines) say(line);
  return *this;
}

VoiceOver& VoiceOver::then(std::function<void()> callback) {
  steps_.push_back(engine::CallFunc::create(std::move(callback)));
  return *this;
}

engine::FiniteTimeAction* VoiceOver::action() const {
  if (steps_.empty()) return nullptr;
  std::vector<engine::FiniteTimeAction*> steps;
  // These are raw pointers to the steps that steps_ keeps alive; a second call would put the same
  // action objects into another sequence.
  for (const auto& step : steps_) steps.push_back(step.get());
  return engine::Sequence::createWithVector(steps);
}
