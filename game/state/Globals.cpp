#include "state/Globals.h"

#include <nlohmann/json.hpp>

#include "engine/core/Globals.h"
#include "engine/platform/FileUtils.h"
#include "state/BridgeGlobals.h"

#define CAREER_DEFINE_GLOBAL(type, name, value) type name = value;
CAREER_GAME_GLOBALS(CAREER_DEFINE_GLOBAL)
CAREER_BRIDGE_GLOBALS(CAREER_DEFINE_GLOBAL)

void ResetGameGlobals() {
#define CAREER_RESET_GLOBAL(type, name, value) name = value;
  CAREER_GAME_GLOBALS(CAREER_RESET_GLOBAL)
  CAREER_BRIDGE_GLOBALS(CAREER_RESET_GLOBAL)
#undef CAREER_RESET_GLOBAL
}

namespace {

// How dumps and `expect global` print a global.
template <class T>
nlohmann::json toDump(const T& value) {
  return nlohmann::json(value);
}
// A layer a scene keeps in a global: whether one is set.
template <class T>
nlohmann::json toDump(T* layer) {
  return layer != nullptr;
}
// A table of such layers: which are set.
template <class T, std::size_t N>
nlohmann::json toDump(const std::array<T*, N>& layers) {
  nlohmann::json out = nlohmann::json::array();
  for (T* layer : layers) out.push_back(layer != nullptr);
  return out;
}
nlohmann::json toDump(const engine::Size& size) { return nlohmann::json::array({size.width, size.height}); }
// Texts from the Java side may hold anything: the dump stays valid UTF-8.
nlohmann::json toDump(const std::vector<std::string>& texts) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& s : texts) out.push_back(engine::toValidUtf8(s));
  return out;
}

// Dumps and `expect global` read the globals by name.
const bool kRegistered = [] {
#define CAREER_REGISTER_GLOBAL(type, name, value) engine::registerGlobal(#name, [] { return toDump(name); });
  CAREER_GAME_GLOBALS(CAREER_REGISTER_GLOBAL)
  CAREER_BRIDGE_GLOBALS(CAREER_REGISTER_GLOBAL)
#undef CAREER_REGISTER_GLOBAL
  return true;
}();

}  // namespace
