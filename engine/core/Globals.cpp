/*
 * Maps names to reader functions and calls them at each query, so no value is stored here.
 */
#include "engine/core/Globals.h"

#include <map>

namespace engine {
namespace {
// Built on first use, so a static initializer in another source file can register before this
// one's statics are set up.
std::map<std::string, std::function<nlohmann::json()>>& registry() {
  static std::map<std::string, std::function<nlohmann::json()>> r;
  return r;
}
}  // namespace

void registerGlobal(const std::string& name, std::function<nlohmann::json()> reader) {
  registry()[name] = std::move(reader);
}

std::optional<nlohmann::json> readGlobal(const std::string& name) {
  auto it = registry().find(name);
  if (it == registry().end()) return std::nullopt;
  return it->second();
}

nlohmann::json globalsSnapshot() {
  nlohmann::json out = nlohmann::json::object();
  for (auto& [name, reader] : registry()) out[name] = reader();
  return out;
}

}  // namespace engine
