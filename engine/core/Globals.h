#pragma once
// A registry of the program's shared globals by name, so that dumps and play-script checks can
// read them without knowing the game.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// Registers a reader for a named global (a later registration of the name replaces it).
void registerGlobal(const std::string& name, std::function<nlohmann::json()> reader);
// The current value, or nothing for an unknown name.
std::optional<nlohmann::json> readGlobal(const std::string& name);
// All globals, by name.
nlohmann::json globalsSnapshot();

}  // namespace engine
