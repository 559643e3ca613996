#pragma once
// --log: every journal entry as one JSON object per line, from the start of the run to its end.
// Each entry reaches the file as it is recorded, so one who follows the file sees it within the
// frame that made it, and a crash loses nothing logged before it.
#include <cstdio>
#include <functional>
#include <string>

namespace desktop {

class JournalLog {
 public:
  JournalLog() = default;
  ~JournalLog() { close(); }
  JournalLog(const JournalLog&) = delete;
  JournalLog& operator=(const JournalLog&) = delete;

  // Truncates the file and starts listening to the journal; false (failure() says why) when
  // the file cannot be opened for writing. `onFailure` is called once, at the first entry that
  // cannot be written (a full disk, a file-size limit): the run has no complete log from then on.
  bool open(const std::string& path, std::function<void(const std::string& why)> onFailure = {});
  // Stops listening and writes out what is buffered. False when any part of the log could not
  // be written (a full disk, a device that takes nothing): the run has no complete log.
  bool close();
  // Why the log could not be written ("" while it could).
  const std::string& failure() const { return failure_; }

 private:
  void write(const std::string& line);
  void fail();

  std::FILE* out_ = nullptr;
  std::function<void(const std::string&)> onFailure_;
  int listener_ = 0;  // the journal listener while open
  std::string failure_;
};

}  // namespace desktop
