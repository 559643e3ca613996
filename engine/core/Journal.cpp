/*
 * Stamps each event with game time, stores it if entries are kept, and hands it to the listeners
 * in the order they were added. All of this lives in one shared state built on first use.
 */
#include "engine/core/Journal.h"

#include <charconv>
#include <cmath>

#include "engine/core/Clock.h"

namespace engine {
namespace {
struct JournalState {
  std::vector<JournalEntry> entries;
  bool keep = true;
  std::vector<std::pair<int, Journal::Listener>> listeners;
  int nextHandle = 1;
};
JournalState& state() {
  static JournalState s;
  return s;
}
}  // namespace

double journalFloat(float f) {
  if (!std::isfinite(f)) return static_cast<double>(f);
  char buf[32];
  // to_chars writes the shortest text that reads back as the same float; parsing that text as a
  // double gives the tidy value.
  auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
  double d = static_cast<double>(f);
  std::from_chars(buf, end, d);
  return d;
}

nlohmann::json JournalEntry::toJson() const {
  nlohmann::json j = nlohmann::json::object();
  j["t"] = t;
  j["kind"] = kind;
  // Copied last, so a field named "t" or "kind" would replace the entry's own.
  for (auto it = fields.begin(); it != fields.end(); ++it) j[it.key()] = it.value();
  return j;
}

void Journal::record(const std::string& kind, nlohmann::json fields) {
  auto& s = state();
  if (!fields.is_object()) fields = nlohmann::json::object();
  JournalEntry entry{gameTimeSeconds(), kind, std::move(fields)};
  if (s.keep) s.entries.push_back(entry);
  if (s.listeners.empty()) return;
  // A listener may add or remove listeners, or record in turn: the list is walked from a copy.
  auto listeners = s.listeners;
  // Because of the copy, a listener removed during this walk still gets the current entry.
  for (const auto& [handle, listener] : listeners) listener(entry);
}

const std::vector<JournalEntry>& Journal::entries() { return state().entries; }
void Journal::clear() { state().entries.clear(); }

void Journal::setKeepingEntries(bool keep) {
  state().keep = keep;
  if (!keep) {
    std::vector<JournalEntry> none;
    // Swapping with an empty vector releases the memory, which clear() would keep as capacity.
    state().entries.swap(none);
  }
}

int Journal::addListener(Listener listener) {
  auto& s = state();
  s.listeners.emplace_back(s.nextHandle, std::move(listener));
  return s.nextHandle++;
}

void Journal::removeListener(int handle) {
  std::erase_if(state().listeners, [handle](const auto& l) { return l.first == handle; });
}

}  // namespace engine
