#pragma once
// The program's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

// How the window shows each frame: `Auto` times both ways on the machine at hand and keeps the
// cheaper; the others force one (the window surface, or SDL's default renderer).
enum class PresentPath { Auto, Surface, Accelerated };

struct Options {
  bool help = false;
  bool headless = false;
  bool demo = false;  // the engine test scene instead of the game
  std::string assets;  // "" = the default pack
  std::string writable;  // "" = the mode's default
  std::string log;  // journal as JSON lines, "" = none
  std::string play;  // play script
  std::optional<uint32_t> seed;
  PresentPath renderer = PresentPath::Auto;  // the window only
};

// Reads the arguments (without the program name) into `out`; returns the fault, "" when fine.
std::string parseOptions(const std::vector<std::string>& args, Options& out);
// Applies the words of a script's "#!" line; only options that change what is played are allowed.
std::string applyDirective(const std::vector<std::string>& words, Options& out);
std::string usage();
// What to say when no window can be opened.
std::string howToRunWithoutDisplay();

// build/assets under the current directory if it exists, else ../assets next to the program.
std::string defaultAssetsDir();
// The per-user data directory of the window mode.
std::string defaultWritableDir();

}  // namespace desktop
