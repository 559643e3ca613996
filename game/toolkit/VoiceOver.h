#pragma once
// A voice-over: voice lines played one after another, each a SoundAction that lasts its line, with
// waits and call-backs between them, run as one sequence. Stopping the node's actions cuts the
// line that plays and cancels everything after it.
//
//   constexpr VoiceLine kEntryVoices[] = {{"Bath_1.mp3", 3.2f}, {"Bath_2.mp3", 2.0f}};
//   runAction(VoiceOver().wait(0.5f).say(kEntryVoices).then([this] { ShowSoapHint(); }).action());
#include <functional>
#include <span>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Action.h"

// One line of a scene's voice table: the file and how long it plays.
struct VoiceLine {
  const char* file;  // null: no line (the rest of a fixed-size table)
  float seconds;
};

class SoundAction;

// One line as a single SoundAction, for a line that plays together with other actions (in a
// spawn); null for a null file.
SoundAction* SayLine(const VoiceLine& line);

// Builds the sequence step by step (it holds its steps until it goes).
class VoiceOver {
 public:
  VoiceOver& wait(float seconds);
  VoiceOver& say(const char* file, float seconds);
  VoiceOver& say(const VoiceLine& line) { return say(line.file, line.seconds); }
  // Every line of the table in order; null files are skipped.
  VoiceOver& say(std::span<const VoiceLine> lines);
  VoiceOver& then(std::function<void()> callback);

  // The whole voice-over as one sequence; null when nothing was added.
  engine::FiniteTimeAction* action() const;

 private:
  std::vector<engine::RefPtr<engine::FiniteTimeAction>> steps_;
};
