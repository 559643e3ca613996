#pragma once
// Which application the program launches: the game, or the engine test scene.
#include <functional>

#include "engine/scene/Director.h"

namespace desktop {

// The game's application object, or the engine test scene's with `demo`.
engine::Application& startApplication(bool demo);
// How a play script's `level N` opens a level; empty with `demo` (the test scene has no levels).
std::function<bool(int)> levelOpener(bool demo);
// How many levels there are (numbered from 1); 0 with `demo`.
int levelCount(bool demo);

}  // namespace desktop
