/*
 * Formats log lines and sends each one through logWrite to up to four places: the kept lines,
 * stderr, the journal and one listener. logPrint and log only format their arguments and choose
 * priority and tag.
 */
#include "engine/core/Log.h"

#include "engine/core/Journal.h"

#include <cstdio>

namespace engine {
namespace {
struct LogState {
  std::vector<LogLine> lines;
  bool keep = true;
  LogPriority stderrPriority = LogPriority::Info;
  std::function<void(const LogLine&)> listener;
};
LogState& state() {
  static LogState s;
  return s;
}
const char* priorityLetter(LogPriority p) {
  switch (p) {
    case LogPriority::Verbose:
      return "V";
    case LogPriority::Debug:
      return "D";
    case LogPriority::Info:
      return "I";
    case LogPriority::Warn:
      return "W";
    case LogPriority::Error:
      return "E";
  }
  return "?";
}
std::string vformat(const char* format, va_list args) {
  va_list copy;
  // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
  // real pass.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // Covers a formatting error (negative) as well as empty output.
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  // The extra one is for the terminating zero, which lands on the string's own terminator.
  std::vsnprintf(out.data(), out.size() + 1, format, args);
  return out;
}
}  // namespace

void logWrite(LogPriority priority, const std::string& tag, const std::string& text) {
  auto& s = state();
  LogLine line{priority, tag, text};
  if (s.keep) s.lines.push_back(line);
  // The threshold limits stderr only; the journal and the listener get lines of every priority.
  if (priority >= s.stderrPriority)
    std::fprintf(stderr, "%s/%s: %s\n", priorityLetter(priority), tag.c_str(), text.c_str());
  Journal::record("log", {{"tag", tag}, {"text", text}});
  if (s.listener) s.listener(line);
}

void logPrint(LogPriority priority, const char* tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  // A null tag becomes empty text, as a std::string must not be built from a null pointer.
  logWrite(priority, tag ? tag : "", text);
}

void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  logWrite(LogPriority::Debug, "engine", text);
}

const std::vector<LogLine>& LogRecorder::lines() { return state().lines; }
void LogRecorder::clear() { state().lines.clear(); }
void LogRecorder::setKeepingLines(bool keep) {
  state().keep = keep;
  if (!keep) std::vector<LogLine>().swap(state().lines);
}
void LogRecorder::setStderrPriority(LogPriority p) { state().stderrPriority = p; }
void LogRecorder::setListener(std::function<void(const LogLine&)> l) { state().listener = std::move(l); }

}  // namespace engine
