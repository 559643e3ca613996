/*
 * Writes journal entries to a file as they arrive, from a listener that lives between open and
 * close. Each entry becomes one JSON line, written and flushed at once. The first failure is kept
 * as text, which stops further writing and makes close return false.
 */
#include "desktop/JournalLog.h"

#include <cerrno>
#include <cstring>

#include "engine/core/Journal.h"

namespace desktop {

namespace {
// Time and kind first, as people read the log; then the fields.
std::string line(const engine::JournalEntry& e) {
  using nlohmann::json;
  // Bytes that are not valid UTF-8 are replaced, since the default handler would throw.
  auto dump = [](const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); };
  std::string out = "{\"t\":" + dump(e.t) + ",\"kind\":" + dump(e.kind);
  // A field named t or kind is skipped, so no key appears twice.
  for (auto it = e.fields.begin(); it != e.fields.end(); ++it)
    if (it.key() != "t" && it.key() != "kind") out += "," + dump(it.key()) + ":" + dump(it.value());
  return out + "}\n";
}
}  // namespace

bool JournalLog::open(const std::string& path, std::function<void(const std::string& why)> onFailure) {
  close();
  failure_.clear();
  errno = 0;
  out_ = std::fopen(path.c_str(), "wb");
  if (!out_) {
    fail();
    return false;
  }
  // Set only after the file has opened: a failed open is told by the return value alone.
  onFailure_ = std::move(onFailure);
  listener_ = engine::Journal::addListener([this](const engine::JournalEntry& e) { write(line(e)); });
  return true;
}

void JournalLog::write(const std::string& text) {
  if (!failure_.empty()) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() || std::fflush(out_) != 0) fail();
}

void JournalLog::fail() {
  // The first reason stays; later failures neither replace it nor call back again.
  if (!failure_.empty()) return;
  failure_ = errno ? std::strerror(errno) : "write error";
  if (onFailure_) onFailure_(failure_);
}

bool JournalLog::close() {
  if (!out_) return failure_.empty();
  engine::Journal::removeListener(listener_);
  listener_ = 0;
  onFailure_ = nullptr;  // whoever it would tell has finished
  errno = 0;
  if (std::fflush(out_) != 0) fail();
  if (std::fclose(out_) != 0) fail();
  out_ = nullptr;
  return failure_.empty();
}

}  // namespace desktop
