#pragma once
// Android-style logging: a priority and a tag per line, written to stderr and kept by a recorder
// that tests and the play-script log read.
#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

struct LogLine {
  LogPriority priority;
  std::string tag;
  std::string text;
};

void logWrite(LogPriority priority, const std::string& tag, const std::string& text);
void logPrint(LogPriority priority, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The engine's own debug line (tag "engine").
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

class LogRecorder {
 public:
  // The lines since the last clear, while lines are kept.
  static const std::vector<LogLine>& lines();
  static void clear();
  // Whether lines are kept for lines() (the default, for tests); the program keeps none (they
  // reach its --log through the journal).
  static void setKeepingLines(bool keep);
  // Lines below this priority are recorded but not written to stderr (default: Info).
  static void setStderrPriority(LogPriority p);
  // Called for every line after it is recorded (the play-script log listens here).
  static void setListener(std::function<void(const LogLine&)> listener);
};

}  // namespace engine
