#pragma once
// What the program did, in order, with its game time: scenes entered, analytics views, sounds,
// music, store writes, URLs, Java calls and log lines. Tests and the play-script log read it.
//
// Kinds and their fields (all entries also carry "t", game time in seconds):
//   "scene" name | "screen" name | "sound" op file id loop (+ volume on "play") | "sound" op "volume" volume
//   "music" op file volume
//   "store" key value | "url" url | "java" class method found | "log" tag text
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// A float as the journal writes it: its shortest decimal form as a double, so 0.8f reads 0.8
// rather than 0.800000011920929. Not-finite values stay as they are.
double journalFloat(float f);

struct JournalEntry {
  double t = 0;
  std::string kind;
  nlohmann::json fields;  // an object; never holds "t" or "kind"
  // The entry as one JSON object: {"t":..,"kind":..,...fields}.
  nlohmann::json toJson() const;
};

class Journal {
 public:
  static void record(const std::string& kind, nlohmann::json fields);
  // What was recorded since the last clear, while entries are kept.
  static const std::vector<JournalEntry>& entries();
  static void clear();
  // Whether entries are kept for entries() (the default, for tests). The program keeps none: its
  // readers listen instead, so hours of play do not grow its memory.
  static void setKeepingEntries(bool keep);
  // Called with every entry as it is recorded (--log streams from here, the play-script runner
  // notes what its expects look for). Returns a handle for removeListener.
  using Listener = std::function<void(const JournalEntry&)>;
  static int addListener(Listener listener);
  static void removeListener(int handle);
};

}  // namespace engine
