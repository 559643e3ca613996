#pragma once
// Which application the program launches: the game, or the engine test scene.
#include <functional>

#include "engine/scene/Director.h"

namespace desktop {

// True when the program was built with the game's start-up.
bool hasGame();
// The game's application object, or the engine test scene's when `demo` or without the game.
engine::Application& startApplication(bool demo);
// How a play script's `level N` opens a level; empty without the game (or with `demo`).
std::function<bool(int)> levelOpener(bool demo);

}  // namespace desktop
