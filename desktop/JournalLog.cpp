#include "desktop/JournalLog.h"

#include "engine/core/Journal.h"

namespace desktop {

namespace {
// Time and kind first, as people read the log; then the fields.
std::string line(const engine::JournalEntry& e) {
  using nlohmann::json;
  auto dump = [](const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); };
  std::string out = "{\"t\":" + dump(e.t) + ",\"kind\":" + dump(e.kind);
  for (auto it = e.fields.begin(); it != e.fields.end(); ++it)
    if (it.key() != "t" && it.key() != "kind") out += "," + dump(it.key()) + ":" + dump(it.value());
  return out + "}";
}
}  // namespace

bool JournalLog::open(const std::string& path) {
  out_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!out_) return false;
  engine::Journal::setListener([this](const engine::JournalEntry& e) { out_ << line(e) << '\n'; });
  return true;
}

void JournalLog::close() {
  if (!out_.is_open()) return;
  engine::Journal::setListener(nullptr);
  out_.flush();
  out_.close();
}

}  // namespace desktop
