// careergame: the game in a window, or a play script run headless.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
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

// A script is a page or two of text; anything far larger is not one (and /dev/zero never ends).
constexpr std::size_t kMaxScriptBytes = 16 << 20;

// The script's text, or the reason it cannot be used.
std::optional<std::string> readScript(const std::string& path, std::string& fault) {
  std::error_code ec;
  std::ifstream in;
  if (!std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    fault = "cannot read the script " + path;
    return std::nullopt;
  }
  std::string text;
  char chunk[1 << 16];
  while (in) {
    in.read(chunk, sizeof chunk);
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxScriptBytes) {
      fault = "the script " + path + " is larger than 16 MB; a play script is a short text";
      return std::nullopt;
    }
  }
  if (in.bad()) {
    fault = "cannot read the script " + path;
    return std::nullopt;
  }
  return text;
}

// Whether two names reach one file (through links too); false when either does not exist.
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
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
    // Opening the log truncates it: it must not be the script.
    if (!options.log.empty() && sameFile(options.log, options.play))
      return badUsage("--log and --play name the same file " + options.play + "; the log would overwrite the script");
    std::string unreadable;
    std::optional<std::string> text = readScript(options.play, unreadable);
    if (!text) {
      std::fprintf(stderr, "careergame: %s\n", unreadable.c_str());
      return 2;
    }
    engine::testing::PlayParseResult parsed = engine::testing::parsePlayScript(*text);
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
