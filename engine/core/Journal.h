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
  static const std::vector<JournalEntry>& entries();
  static void clear();
  // Called after every entry is recorded (the play-script runner streams --log from here).
  static void setListener(std::function<void(const JournalEntry&)> listener);
};

}  // namespace engine
