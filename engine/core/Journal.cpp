#include "engine/core/Journal.h"

#include "engine/core/Clock.h"

namespace engine {
namespace {
struct JournalState {
  std::vector<JournalEntry> entries;
  std::function<void(const JournalEntry&)> listener;
};
JournalState& state() {
  static JournalState s;
  return s;
}
}  // namespace

nlohmann::json JournalEntry::toJson() const {
  nlohmann::json j = nlohmann::json::object();
  j["t"] = t;
  j["kind"] = kind;
  for (auto it = fields.begin(); it != fields.end(); ++it) j[it.key()] = it.value();
  return j;
}

void Journal::record(const std::string& kind, nlohmann::json fields) {
  auto& s = state();
  if (!fields.is_object()) fields = nlohmann::json::object();
  s.entries.push_back({gameTimeSeconds(), kind, std::move(fields)});
  if (s.listener) s.listener(s.entries.back());
}

const std::vector<JournalEntry>& Journal::entries() { return state().entries; }
void Journal::clear() { state().entries.clear(); }
void Journal::setListener(std::function<void(const JournalEntry&)> l) { state().listener = std::move(l); }

}  // namespace engine
