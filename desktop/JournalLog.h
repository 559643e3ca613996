#pragma once
// --log: every journal entry as one JSON object per line, from the start of the run to its end.
#include <fstream>
#include <string>

namespace desktop {

class JournalLog {
 public:
  JournalLog() = default;
  ~JournalLog() { close(); }
  JournalLog(const JournalLog&) = delete;
  JournalLog& operator=(const JournalLog&) = delete;

  // Truncates the file and starts listening to the journal; false when the file cannot be written.
  bool open(const std::string& path);
  // Stops listening and flushes.
  void close();

 private:
  std::ofstream out_;
};

}  // namespace desktop
