/*
 * Turns the command line into Options and supplies the text and default directories that go with
 * it. Parsing goes word by word: flags are set on the spot, while options with a value pass
 * through a duplicate check and then a conversion. Faults come back as a message, with an empty
 * string for success. Options are filled as the words are read, so after a fault those before it
 * are already set.
 */
#include "desktop/Options.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <set>

#include "engine/platform/FileUtils.h"

namespace desktop {
namespace fs = std::filesystem;

namespace {

// Must name the same options as setValue: one missing here is refused as unknown, one missing
// there is accepted and ignored.
bool takesValue(const std::string& name) {
  return name == "--assets" || name == "--writable" || name == "--seed" || name == "--log" || name == "--play" ||
         name == "--renderer";
}

std::string setValue(const std::string& name, const std::string& value, Options& out) {
  // Catches both "--log=" and an empty separate word. An empty string in Options means not given,
  // so it would otherwise silently select the default.
  if (value.empty()) return name + " needs a value";
  if (name == "--assets") out.assets = value;
  else if (name == "--writable") out.writable = value;
  else if (name == "--log") out.log = value;
  else if (name == "--play") out.play = value;
  else if (name == "--renderer") {
    if (value == "auto") out.renderer = PresentPath::Auto;
    else if (value == "surface") out.renderer = PresentPath::Surface;
    else if (value == "accelerated") out.renderer = PresentPath::Accelerated;
    else return "--renderer takes auto, surface or accelerated, not \"" + engine::excerpt(value) + "\"";
  } else if (name == "--seed") {
    // Wider than the seed, so that 4294967296 is read in full and refused by the range check
    // instead of wrapping to 0.
    unsigned long long v = 0;
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // The whole text must be digits: "12x" stops before its end, and "-1" or a leading space does
    // not parse at all.
    if (ec != std::errc() || p != value.data() + value.size() || v > std::numeric_limits<uint32_t>::max())
      return "--seed takes a whole number from 0 to 4294967295, not \"" + engine::excerpt(value) + "\"";
    out.seed = static_cast<uint32_t>(v);
  }
  return {};
}

}  // namespace

std::string parseOptions(const std::vector<std::string>& args, Options& out) {
  std::set<std::string> given;  // options that take a value: each at most once
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool inlineValue = false;
    // Splits at the first '=' only, so "--log=a=b" gives the name "--log" and the value "a=b".
    // Words without the leading "--" stay whole.
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    if (arg == "--help" || arg == "-h") out.help = true;
    else if (arg == "--headless") out.headless = true;
    else if (arg == "--demo") out.demo = true;
    else if (takesValue(arg)) {
      // Flags do not come here, so repeating --demo is harmless.
      if (!given.insert(arg).second) return arg + " is given twice";
      if (!inlineValue) {
        if (i + 1 >= args.size()) return arg + " needs a value";
        // Takes the next word as it stands, even one starting with "--", and moves past it so that
        // the loop does not read it as an option.
        value = args[++i];
      }
      if (auto fault = setValue(arg, value, out); !fault.empty()) return fault;
      continue;
    } else {
      // Quotes the original word, including any "=value" already cut from arg.
      return "unknown option \"" + engine::excerpt(args[i]) + "\"";
    }
    // Only flags get this far, so "--demo=1" is a fault.
    if (inlineValue) return arg + " takes no value";
  }
  return {};
}

// Can only switch the demo on: an empty list leaves a --demo from the command line as it was.
std::string applyDirective(const std::vector<std::string>& words, Options& out) {
  for (const std::string& w : words) {
    if (w == "--demo") out.demo = true;
    else return "the #! line of a script may only hold --demo, not \"" + engine::excerpt(w) + "\"";
  }
  return {};
}

std::string usage() {
  return R"(Usage:
  careergame [--demo] [--assets DIR] [--writable DIR] [--seed N] [--log FILE] [--renderer HOW]
      Opens the game in a window: the mouse is the finger, Esc or Backspace the back key,
      the arrow keys tilt the device, F12 saves a screenshot into the writable directory.
  careergame --headless [--demo] [--assets DIR] [--writable DIR] [--seed N] [--log FILE] --play FILE
      Plays a script without a window. Exit status: 0 it ran to the end and every expect held,
      1 a command or an expect failed (the message names the line), 2 a bad option or script.

Options:
  --headless      no window; needs --play
  --play FILE     the play script to run (format: README.md, "Play scripts")
  --assets DIR    the asset pack (default: build/assets if it exists here, else ../assets
                  next to the program)
  --writable DIR  where the game saves (default: ~/.local/share/careergame/ in the window,
                  a fresh temporary directory, removed at the end, headless)
  --seed N        the random seed (default: from the clock; a script's seed line wins)
  --log FILE      writes everything the program did (scenes, screens, sounds, music, store,
                  URLs, Java calls, log lines) as one JSON object per line
  --renderer HOW  how the window shows frames: auto (default: the cheaper of the two, timed
                  at start and after a resize), surface (the window's pixels, scaled in
                  software) or accelerated (the graphics renderer)
  --demo          shows the engine test scene instead of the game
  --help          this text
)";
}

std::string howToRunWithoutDisplay() {
  return "Without a display, run a play script headless:\n"
         "  careergame --headless --play FILE [--assets DIR] [--writable DIR] [--seed N] [--log FILE]\n"
         "See careergame --help for everything.\n";
}

std::string defaultAssetsDir() {
  // With an error code these calls report failure instead of throwing; a missing directory simply
  // counts as no.
  std::error_code ec;
  if (fs::is_directory("build/assets", ec)) return fs::absolute("build/assets", ec).string();
  // The link to the running program, so the result does not depend on the current directory:
  // /x/build/careergame gives /x/assets.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "build/assets";
  return (exe.parent_path().parent_path() / "assets").string();
}

std::string defaultWritableDir() {
  // A variable that is set but empty counts as unset. All three results end in a slash.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/careergame/";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/careergame/";
  // The user id keeps users who share the temporary directory apart: id 1000 gives
  // careergame-1000/ in it.
  return (fs::temp_directory_path() / ("careergame-" + std::to_string(getuid()))).string() + "/";
}

}  // namespace desktop
