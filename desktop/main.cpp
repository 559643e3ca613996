// careergame: the game in a window, or a play script run headless.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/Headless.h"
#include "desktop/Options.h"
#include "desktop/Window.h"
#include "engine/testing/PlayScript.h"

namespace {

int badUsage(const std::string& fault) {
  std::fprintf(stderr, "careergame: %s\nTry careergame --help\n", fault.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace desktop;
  Options options;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (std::string fault = parseOptions(args, options); !fault.empty()) return badUsage(fault);
  if (options.help) {
    std::fputs(usage().c_str(), stdout);
    return 0;
  }
  if (options.headless && options.play.empty()) return badUsage("--headless needs a script: --play FILE");
  if (!options.play.empty() && !options.headless) return badUsage("--play runs headless: add --headless");
  // A mistyped pack would otherwise show every picture missing and fail far from the cause.
  if (std::error_code ec; !options.assets.empty() && !std::filesystem::is_directory(options.assets, ec))
    return badUsage("--assets: no directory " + options.assets);

  if (options.headless) {
    std::error_code ec;
    std::ifstream in;
    if (!std::filesystem::is_directory(options.play, ec)) in.open(options.play, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    if (!in.is_open() || in.bad()) {
      std::fprintf(stderr, "careergame: cannot read the script %s\n", options.play.c_str());
      return 2;
    }
    engine::testing::PlayParseResult parsed = engine::testing::parsePlayScript(text.str());
    if (!parsed.ok()) {
      std::fprintf(stderr, "careergame: %s:%d: %s\n", options.play.c_str(), parsed.line, parsed.error.c_str());
      return 2;
    }
    if (std::string fault = applyDirective(parsed.script.directive, options); !fault.empty()) {
      std::fprintf(stderr, "careergame: %s:1: %s\n", options.play.c_str(), fault.c_str());
      return 2;
    }
    return runHeadless(options, parsed.script, options.play);
  }

  if (!displayAvailable()) {
    std::fprintf(stderr, "careergame: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset).\n%s",
                 howToRunWithoutDisplay().c_str());
    return 2;
  }
  return runWindow(options);
}
