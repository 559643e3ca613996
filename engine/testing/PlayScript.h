#pragma once
// Play scripts: a player's session written down as lines of text, run frame by frame through the
// harness. The desktop program runs them headless; tests run them through the same runner.
//
//   #! --demo                    (first line only) options the program applies for this script
//   seed N                       random seed; before every other command
//   level N                      open a level's introduction (through the level opener)
//   wait S                       advance S seconds, frame by frame
//   tap X Y | tap @IMAGE         press, one frame, release, one frame
//   drag A B S                   press at A, one move per frame for S seconds, release at B
//   down A | move A | up A       one touch phase, then one frame
//   key back                     back key pressed and released, then one frame
//   tilt X Y Z                   the accelerometer reading from now on
//   shot FILE.png                what the screen shows now
//   dump FILE.json               scene graph and shared globals
//   expect screen "NAME"         analytics view reported since the previous expect screen
//   expect sound "FILE"          sound or music started since the previous expect sound
//   expect scene "CLASS"         the running scene's layer is a CLASS, entered since the previous
//                                expect scene
//   expect node @IMAGE [at X Y] visible|hidden|busy|pulsing|still
//                                the front-most node showing IMAGE (whose box holds X Y)
//   expect global NAME VALUE     VALUE as the dump prints it (JSON)
//   expect input on|off          the engine's input dispatch (the one switch over all of it)
//
// Points are design units, origin bottom-left. `#` outside quotes starts a comment. Quoted
// strings are JSON strings (spaces, escapes and any UTF-8 text); @"IMAGE" quotes an image name.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Types.h"

namespace engine::testing {

class Harness;

// A point of a touch command: "X Y", or the centre of the shown part of a node with an image.
struct PlayTarget {
  std::string image;  // non-empty for @IMAGE
  Vec2 point;
};

struct PlayCommand {
  enum class Kind {
    Level,
    Wait,
    Tap,
    Drag,
    Slide,
    Down,
    Move,
    Up,
    KeyBack,
    Tilt,
    Shot,
    Dump,
    ExpectScreen,
    ExpectSound,
    ExpectScene,
    ExpectNode,
    ExpectGlobal,
    ExpectInput,
  };
  enum class NodeState { Visible, Hidden, Busy, Pulsing, Still };

  Kind kind = Kind::Wait;
  int line = 0;
  std::string source;  // the command as written, without its comment
  double number = 0;  // level (-1: beyond an int), seconds
  PlayTarget a, b;  // touch points
  double x = 0, y = 0, z = 0;  // tilt
  std::string text;  // file, screen, sound, scene, image or global name; a level as written
  NodeState state = NodeState::Visible;
  std::optional<Vec2> at;  // expect node ... at X Y
  nlohmann::json value;  // expect global
  bool on = false;  // expect input
};

struct PlayScript {
  std::vector<PlayCommand> commands;
  std::optional<uint32_t> seed;
  std::vector<std::string> directive;  // words of a first-line "#!" comment
};

struct PlayParseResult {
  bool ok() const { return error.empty(); }
  PlayScript script;
  int line = 0;  // of the error
  std::string error;  // "" when the script is well formed
};

PlayParseResult parsePlayScript(std::string_view text);

struct PlayResult {
  // Stopped: the harness was stopped (Harness::stop) while the script ran.
  enum class Status { Passed, Failed, BadScript, Stopped };
  Status status = Status::Passed;
  int line = 0;  // the failing line (0: not tied to a line)
  std::string message;  // what was expected and what was seen, or why the run was stopped
  // 0 passed, 1 an expect or a command failed, 2 the script is malformed or the run was stopped.
  int exitCode() const;
  // "NAME:LINE: message" (NAME may be empty).
  std::string describe(const std::string& scriptName = {}) const;
};

class PlayScriptRunner {
 public:
  // Listens to the journal from now on for what its expects look for.
  explicit PlayScriptRunner(Harness& harness);
  ~PlayScriptRunner();
  PlayScriptRunner(const PlayScriptRunner&) = delete;
  PlayScriptRunner& operator=(const PlayScriptRunner&) = delete;

  // How `level N` opens a level (the game sets it); without one `level` fails with "no game".
  // With `levelCount`, a level outside 1 to levelCount fails with "no level N (levels are 1 to
  // levelCount)" before the opener is asked; a number beyond an int always fails so.
  void setLevelOpener(std::function<bool(int)> opener, int levelCount = 0) {
    levelOpener_ = std::move(opener);
    levelCount_ = levelCount;
  }
  // Called once the script's seed is in place, before the first command (the program launches
  // the application here, so the seed also governs the launch).
  void setLauncher(std::function<void()> launcher) { launcher_ = std::move(launcher); }

  // Runs the commands in order and stops at the first that fails, or once the harness is stopped
  // (at the end of the command it was stopped in, with that line). What `expect screen`,
  // `expect sound` and `expect scene` have seen since their previous use carries over from one
  // run to the next.
  PlayResult run(const PlayScript& script);
  // Parses, then runs; a malformed script is BadScript with the line of the fault.
  PlayResult runText(std::string_view text);

 private:
  PlayResult execute(const PlayCommand& c);
  bool resolve(const PlayTarget& target, Vec2& point, std::string& failure) const;

  Harness& harness_;
  std::function<bool(int)> levelOpener_;
  int levelCount_ = 0;  // 0: the opener decides
  std::function<void()> launcher_;
  // The names one kind of expect looks for, noted as the journal records them since the previous
  // expect of that kind: each name once, in the order first seen, and the latest. Only this is
  // kept, so a long run does not grow with what it records.
  struct Seen {
    std::vector<std::string> names;
    std::string latest;
    void note(const std::string& name);
    bool contains(const std::string& name) const;
  };
  Seen screens_, sounds_, scenes_;
  int listener_ = 0;
};

}  // namespace engine::testing
