/*
 * Turns a line-based text script into commands and plays them against a Harness, reporting the
 * first one that does not pass. parsePlayScript cuts the text into lines, lex makes tokens of a
 * line, and LineParser checks them and fills a PlayCommand; runText parses the whole script before
 * anything is launched. The runner then seeds, launches and executes the commands in order.
 * Meanwhile its journal listener gathers the screens, sounds and scenes that come in, and the
 * expect commands for these take and empty those lists, so each looks only at what is new since
 * the last one of its kind.
 */
#include "engine/testing/PlayScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <utility>

#include "engine/core/Clock.h"
#include "engine/core/Globals.h"
#include "engine/core/Journal.h"
#include "engine/core/Random.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Capture.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/testing/Harness.h"

namespace engine::testing {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// ---- lexing ----------------------------------------------------------------------------------

struct Token {
  // Without the leading @, and with JSON escapes decoded when the whole token was one string. A
  // mixed token keeps its quotes and escapes exactly as written.
  std::string text;
  // False for @"NAME", so quoted and image are never both set. Keywords test it to tell the word
  // on from the string "on".
  bool quoted = false;  // written as "..."
  bool image = false;  // written as @NAME or @"NAME"
  bool mixed = false;  // bare, holding a quoted part (["a b",1])
  // Byte offset in the line, at the @ if there is one. The value of expect global is cut from the
  // raw line here.
  std::size_t start = 0;
};

// When error is set, tokens holds just those read before the bad one and end is still the line
// length, so callers look at error first.
struct Lexed {
  std::vector<Token> tokens;
  std::size_t end = 0;  // where the comment starts (or the line length)
  std::string error;
};

// A message quotes at most the start of a line or a value (a script line may be megabytes long).
std::string clip(std::string_view text) { return excerpt(text); }

// Compares plain characters, so no byte of a multi-byte UTF-8 character counts as a space.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Index of the quote closing the string that opens at `open`, or npos.
std::size_t closingQuote(std::string_view s, std::size_t open) {
  // A backslash skips the character after it, so an escaped quote does not close the string: in
  // "a\"b" the quote at index 3 is passed over and 5 is returned. A backslash at the very end
  // steps past the line and gives npos.
  for (std::size_t j = open + 1; j < s.size(); ++j) {
    if (s[j] == '\\') ++j;
    else if (s[j] == '"') return j;
  }
  return std::string_view::npos;
}

// Splits one line into tokens up to a # that stands outside quotes. A token that starts with a
// quote is first tried as a complete string; if more text follows the closing quote, it is read
// again from its start as a bare token.
Lexed lex(std::string_view line) {
  Lexed out;
  out.end = line.size();
  std::size_t i = 0;
  while (i < line.size()) {
    if (isSpace(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '#') {
      out.end = i;
      break;
    }
    Token t;
    t.start = i;
    if (line[i] == '@') {
      t.image = true;
      ++i;
    }
    bool bare = true;
    if (i < line.size() && line[i] == '"') {
      bare = false;
      std::size_t close = closingQuote(line, i);
      if (close == std::string_view::npos) {
        out.error = "a quoted string is not closed";
        return out;
      }
      try {
        // The slice includes both quotes, so the JSON parser decodes the escapes. It also applies
        // JSON's own rules: a raw tab between the quotes is an error and has to be written \t.
        t.text = json::parse(line.substr(i, close - i + 1)).get<std::string>();
      } catch (const std::exception&) {
        out.error = "bad quoted string " + clip(line.substr(i, close - i + 1));
        return out;
      }
      t.quoted = !t.image;
      i = close + 1;
      // A # directly after the closing quote ends the token too and starts the comment.
      if (i < line.size() && !isSpace(line[i]) && line[i] != '#') {
        // Part of a larger value (["a",1]): read as one bare token; only a value may be that.
        if (t.image) {
          out.error = "text right after a quoted string";
          return out;
        }
        t.quoted = false;
        i = t.start;
        bare = true;
      }
    }
    if (bare) {
      std::size_t from = i;
      while (i < line.size() && !isSpace(line[i]) && line[i] != '#') {
        // Jumping to the closing quote keeps spaces and # inside the string within the token: ["a
        // #b",1] is one token, while [1, 2] becomes two, "[1," and "2]".
        if (line[i] == '"') {  // a string inside a value, e.g. ["a b",1]
          t.mixed = true;
          std::size_t close = closingQuote(line, i);
          if (close == std::string_view::npos) {
            out.error = "a quoted string is not closed";
            return out;
          }
          i = close;
        }
        ++i;
      }
      t.text = std::string(line.substr(from, i - from));
    }
    // Refuses a lone @ and @"". An empty image name must not get through, because resolve() takes
    // an empty image to mean that the target is a point.
    if (t.image && t.text.empty()) {
      out.error = "@ needs an image name";
      return out;
    }
    out.tokens.push_back(std::move(t));
  }
  return out;
}

// The whole token must be a number: "12px" fails because parsing stops before the end. from_chars
// takes no leading plus, so it is skipped first, and it does accept inf and nan, which the
// isfinite test turns away.
bool parseNumber(const Token& t, double& out) {
  if (t.quoted || t.image || t.text.empty()) return false;
  const char* first = t.text.data();
  const char* last = first + t.text.size();
  if (*first == '+') ++first;
  auto [p, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && p == last && std::isfinite(out);
}

// False for a fraction, for trailing text, for a number too big for long long and for one outside
// lo to hi. In that last case out has already been written, so use it only when the result is
// true.
bool parseInteger(const Token& t, long long lo, long long hi, long long& out) {
  if (t.quoted || t.image || t.text.empty()) return false;
  const char* first = t.text.data();
  const char* last = first + t.text.size();
  auto [p, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && p == last && out >= lo && out <= hi;
}

// Lets the level command tell a number that is merely too large from text that is no number.
bool allDigits(const Token& t) {
  return !t.quoted && !t.image && !t.text.empty() &&
         std::all_of(t.text.begin(), t.text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Writes a token back much as the script had it, for messages: an image regains its @ and a string
// its quotes and escapes.
std::string shown(const Token& t) { return clip(t.image ? "@" + t.text : t.quoted ? json(t.text).dump() : t.text); }

// Six significant digits without trailing zeros: 708.0 gives "708" and 0.5 gives "0.5".
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// ---- parsing ---------------------------------------------------------------------------------

struct LineParser {
  // A reference, so the tokens must outlive the parser; in parsePlayScript both live for one pass
  // of the loop.
  const std::vector<Token>& t;
  std::string error;

  // Returns false so that a check can record its message and leave in one statement.
  bool fail(std::string message) {
    error = std::move(message);
    return false;
  }

  // The command word is counted too: "wait S" is 2. The methods below index t directly, so most
  // commands call this before they read an argument.
  bool count(std::size_t n, const char* usage) {
    if (t.size() == n) return true;
    return fail(std::string(t.size() < n ? "too few arguments" : "too many arguments") + "; usage: " + usage);
  }

  // "X Y" or "@IMAGE" at tokens[i]; sets how many tokens it took.
  bool target(std::size_t i, PlayTarget& out, std::size_t& used, const char* usage) {
    // The length of a target is known only after reading it, so callers add used to find the next
    // argument and to check the total count afterwards.
    if (i >= t.size()) return fail(std::string("missing point; usage: ") + usage);
    if (t[i].image) {
      out.image = t[i].text;
      used = 1;
      return true;
    }
    double x = 0, y = 0;
    if (i + 1 >= t.size() || !parseNumber(t[i], x) || !parseNumber(t[i + 1], y))
      return fail("a point is \"X Y\" (two numbers) or \"@IMAGE\", not \"" + shown(t[i]) +
                  (i + 1 < t.size() ? " " + shown(t[i + 1]) : std::string()) + "\"");
    // Points are floats: a number beyond their range has no point to touch.
    constexpr double kMax = std::numeric_limits<float>::max();
    // Tested on the doubles, before the cast: converting a double beyond the float range is
    // undefined behaviour.
    if (std::fabs(x) > kMax || std::fabs(y) > kMax)
      return fail("a point's coordinates are too large: \"" + shown(t[i]) + " " + shown(t[i + 1]) + "\"");
    out.point = Vec2(static_cast<float>(x), static_cast<float>(y));
    used = 2;
    return true;
  }

  // Capped so the frame count stays a sane int and a typo cannot run for days.
  static constexpr double kMaxSeconds = 3600;

  // Reads t[i] without a bounds check; the caller has to check the token count first.
  bool seconds(std::size_t i, double& out) {
    if (!parseNumber(t[i], out) || out < 0)
      return fail("seconds must be a number of at least 0, not \"" + shown(t[i]) + "\"");
    if (out > kMaxSeconds) return fail("seconds must be at most 3600 (an hour), not \"" + shown(t[i]) + "\"");
    return true;
  }

  // A bare word is accepted as well as a quoted one. Refused are an @ name, an empty string and a
  // token such as "Menu"x, whose text would still contain its quotes. The caller makes sure that
  // t[i] exists.
  bool name(std::size_t i, std::string& out, const char* what) {
    if (t[i].mixed) return fail("text right after a quoted string");
    if (t[i].image || t[i].text.empty()) return fail(std::string(what) + " must be a name in quotes");
    out = t[i].text;
    return true;
  }

  // Checks one line and fills c, or returns false with the reason in error. A seed goes into
  // script instead, and the value of expect global is left to the caller. Since all shapes and
  // ranges are checked here, execute() can use the fields without checking them again.
  bool parse(PlayCommand& c, PlayScript& script, bool firstCommand) {
    const std::string& cmd = t[0].text;
    if (t[0].quoted || t[0].image) return fail("a line starts with a command, not " + shown(t[0]));
    using K = PlayCommand::Kind;
    if (cmd == "seed") {
      if (!count(2, "seed N")) return false;
      long long v = 0;
      if (!parseInteger(t[1], 0, std::numeric_limits<uint32_t>::max(), v))
        return fail("the seed is a whole number from 0 to 4294967295, not \"" + shown(t[1]) + "\"");
      // Comes before the position test so that a second seed is reported as a repeat even when
      // other commands stand between the two.
      if (script.seed) return fail("the seed is given twice");
      if (!firstCommand) return fail("seed must come before every other command");
      script.seed = static_cast<uint32_t>(v);
      return true;
    }
    if (cmd == "level") {
      if (!count(2, "level N")) return false;
      long long v = 0;
      // With level 99999999999 the number does not fit an int, but it is all digits, so -1 is
      // stored. The script still parses, and execute() then fails that command with "no level",
      // quoting the digits kept in text.
      if (parseInteger(t[1], 0, std::numeric_limits<int>::max(), v)) c.number = static_cast<double>(v);
      else if (allDigits(t[1])) c.number = -1;  // a whole number no level has
      else return fail("the level is a whole number of at least 0, not \"" + shown(t[1]) + "\"");
      c.kind = K::Level;
      c.text = t[1].text;
      return true;
    }
    if (cmd == "wait") {
      if (!count(2, "wait S")) return false;
      c.kind = K::Wait;
      return seconds(1, c.number);
    }
    if (cmd == "tap" || cmd == "down" || cmd == "move" || cmd == "up") {
      const std::string usage = cmd + " X Y | " + cmd + " @IMAGE";
      c.kind = cmd == "tap" ? K::Tap : cmd == "down" ? K::Down : cmd == "move" ? K::Move : K::Up;
      std::size_t used = 0;
      if (!target(1, c.a, used, usage.c_str())) return false;
      // The right count depends on the form used: "tap 10 20" has 3 tokens and "tap @a.png" has 2.
      return count(1 + used, usage.c_str());
    }
    if (cmd == "drag" || cmd == "slide") {
      const char* usage =
          cmd == "drag" ? "drag A B S (A and B: X Y or @IMAGE)" : "slide A B S (A and B: X Y or @IMAGE)";
      c.kind = cmd == "drag" ? K::Drag : K::Slide;
      std::size_t usedA = 0, usedB = 0;
      // For "drag @a.png 10 20 0.5" usedA is 1 and usedB is 2, so the line must have 5 tokens and
      // the seconds are at index 4.
      if (!target(1, c.a, usedA, usage) || !target(1 + usedA, c.b, usedB, usage)) return false;
      if (!count(2 + usedA + usedB, usage)) return false;
      return seconds(1 + usedA + usedB, c.number);
    }
    if (cmd == "key") {
      if (!count(2, "key back")) return false;
      if (t[1].text != "back" || t[1].quoted) return fail("the only key is back, not \"" + shown(t[1]) + "\"");
      c.kind = K::KeyBack;
      return true;
    }
    if (cmd == "tilt") {
      if (!count(4, "tilt X Y Z")) return false;
      c.kind = K::Tilt;
      if (!parseNumber(t[1], c.x) || !parseNumber(t[2], c.y) || !parseNumber(t[3], c.z))
        return fail("tilt takes three numbers (g)");
      return true;
    }
    if (cmd == "shot" || cmd == "dump") {
      const bool shot = cmd == "shot";
      if (!count(2, shot ? "shot FILE.png" : "dump FILE.json")) return false;
      const std::string ext = shot ? ".png" : ".json";
      const std::string& f = t[1].text;
      // The name must be longer than the extension, so ".png" alone is refused. Letter case
      // counts.
      if (t[1].image || f.size() <= ext.size() || f.compare(f.size() - ext.size(), ext.size(), ext) != 0)
        return fail(cmd + " writes a file whose name ends in " + ext + ", not \"" + shown(t[1]) + "\"");
      c.kind = shot ? K::Shot : K::Dump;
      c.text = f;
      return true;
    }
    if (cmd == "expect") {
      if (t.size() < 2) return fail("expect what? screen, sound, scene, node, global or input");
      const std::string& what = t[1].text;
      if (what == "screen" || what == "sound") {
        if (!count(3, what == "screen" ? "expect screen \"NAME\"" : "expect sound \"FILE\"")) return false;
        c.kind = what == "screen" ? K::ExpectScreen : K::ExpectSound;
        return name(2, c.text, what == "screen" ? "the screen" : "the sound");
      }
      if (what == "scene") {
        if (!count(3, "expect scene \"CLASS\"")) return false;
        c.kind = K::ExpectScene;
        return name(2, c.text, "the scene");
      }
      if (what == "node") {
        const char* usage = "expect node @IMAGE [at X Y] visible|hidden|busy|pulsing|still";
        // The optional "at X Y" adds three tokens, which moves the state word from index 3 to
        // index 6 and the total from 4 to 7.
        const bool placed = t.size() > 3 && !t[3].quoted && t[3].text == "at";
        if (!count(placed ? 7 : 4, usage)) return false;
        if (!t[2].image) return fail(std::string("the node is named by its image: ") + usage);
        c.kind = K::ExpectNode;
        c.text = t[2].text;
        if (placed) {
          PlayTarget point;
          std::size_t used = 0;
          if (!target(4, point, used, usage)) return false;
          // target() also takes an @IMAGE, which is no place here, so that form is turned away
          // afterwards.
          if (!point.image.empty()) return fail(std::string("the place is \"X Y\", two numbers: ") + usage);
          c.at = point.point;
        }
        const Token& state = t[placed ? 6 : 3];
        const std::string& s = state.text;
        using S = PlayCommand::NodeState;
        if (s == "visible") c.state = S::Visible;
        else if (s == "hidden") c.state = S::Hidden;
        else if (s == "busy") c.state = S::Busy;
        else if (s == "pulsing") c.state = S::Pulsing;
        else if (s == "still") c.state = S::Still;
        else return fail("a node is visible, hidden, busy, pulsing or still, not \"" + shown(state) + "\"");
        return true;
      }
      if (what == "global") {
        // Only a minimum, because a value with spaces spans several tokens: [1, 2] makes two of
        // them.
        if (t.size() < 4) return fail("too few arguments; usage: expect global NAME VALUE");
        c.kind = K::ExpectGlobal;
        if (!name(2, c.text, "the global")) return false;
        return true;  // the value is read from the raw line by the caller
      }
      if (what == "input") {
        if (!count(3, "expect input on|off")) return false;
        c.kind = K::ExpectInput;
        if (t[2].quoted || (t[2].text != "on" && t[2].text != "off"))
          return fail("input is on or off, not \"" + shown(t[2]) + "\"");
        c.on = t[2].text == "on";
        return true;
      }
      return fail("expect screen, sound, scene, node, global or input, not \"" + shown(t[1]) + "\"");
    }
    return fail("unknown command \"" + shown(t[0]) + "\"");
  }
};

// A global holds at most a list of lists; a value nested far deeper is a broken script, and
// comparing or printing it would recurse once per level.
constexpr std::size_t kMaxValueDepth = 64;
// Thrown from the parser callback to abandon json::parse at once. It does not derive from
// std::exception, so it gets its own message instead of the one for malformed values.
struct TooDeep {};

// The text with every NUL byte written as \0, so that a message shows all of it.
std::string withNulsShown(std::string_view s) {
  std::string out;
  for (char ch : s) {
    if (ch == '\0') out += "\\0";
    else out += ch;
  }
  return out;
}

std::string trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && isSpace(s[a])) ++a;
  while (b > a && isSpace(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

// ---- running ---------------------------------------------------------------------------------

std::string boxText(const Rect& r) {
  return "(" + num(r.origin.x) + ", " + num(r.origin.y) + ", " + num(r.size.width) + " x " + num(r.size.height) + ")";
}

std::string describeNode(const Node* n) {
  return n->className() + " at (" + num(n->getPositionX()) + ", " + num(n->getPositionY()) + ") box " +
         boxText(worldBoundingBox(n));
}

// Tests in the same order as isShown: visibility up the tree, then the box, then the screen. "Off
// screen" is what remains after the others, so call this only for a node that is not shown.
std::string whyNotShown(const Node* node) {
  for (const Node* n = node; n; n = n->getParent())
    if (!n->isVisible()) return n == node ? "it is invisible" : "its ancestor " + n->className() + " is invisible";
  Rect box = worldBoundingBox(node);
  if (!box.hasArea() || !std::isfinite(box.origin.x) || !std::isfinite(box.origin.y))
    return "its box is empty " + boxText(box);
  return "it is off screen, box " + boxText(box);
}

// dump() throws on invalid UTF-8 by default, and names that come from the running program may hold
// any bytes, so they are repaired first.
std::string quoted(const std::string& s) { return clip(json(toValidUtf8(s)).dump()); }

// Compares numbers with a tolerance relative to the wanted one, but at least 1e-4: a wanted 1000
// accepts a difference of 0.1, a wanted 0.5 only 0.0001. So 3 equals 3.0. Lists and objects are
// compared item by item, which keeps the tolerance at every level; other kinds must be equal, and
// true never equals 1.
bool sameValue(const json& want, const json& got) {
  if (want.is_number() && got.is_number()) {
    double a = want.get<double>(), b = got.get<double>();
    return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(a));
  }
  if (want.is_array() && got.is_array()) {
    if (want.size() != got.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i)
      if (!sameValue(want[i], got[i])) return false;
    return true;
  }
  if (want.is_object() && got.is_object()) {
    // Equal sizes, together with every wanted key being present, mean that the two objects have
    // the same keys.
    if (want.size() != got.size()) return false;
    for (auto it = want.begin(); it != want.end(); ++it)
      if (!got.contains(it.key()) || !sameValue(it.value(), got[it.key()])) return false;
    return true;
  }
  return want == got;
}

std::string listOf(const std::vector<std::string>& names) {
  if (names.empty()) return "none";
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + quoted(n);
  return out;
}

bool ensureParentDir(const std::string& path, std::string& failure) {
  fs::path parent = fs::path(path).parent_path();
  // A bare file name has no parent and goes into the current directory; create_directories would
  // report an error for an empty path.
  if (parent.empty()) return true;
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) failure = "cannot create the directory " + clip(parent.string()) + ": " + ec.message();
  return !ec;
}

}  // namespace

// ---- public ----------------------------------------------------------------------------------

PlayParseResult parsePlayScript(std::string_view text) {
  // Stops at the first bad line. Blank lines and comments produce no command but still count, so
  // line numbers match the text.
  PlayParseResult result;
  // Drops a UTF-8 byte order mark, which would otherwise stick to the first word and hide a "#!"
  // line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int lineNo = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;
    // Takes off the carriage return of a Windows line ending, which isSpace does not treat as a
    // space.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Clears the script, so a failed parse hands back none of the commands already read.
    auto fail = [&](std::string message) {
      result.line = lineNo;
      result.error = std::move(message);
      result.script = {};
      return result;
    };
    // Comes before lexing because messages print tokens through json dump(), which throws on
    // invalid UTF-8.
    if (!isValidUtf8(line)) return fail("the line is not valid UTF-8");
    if (std::size_t nul = line.find('\0'); nul != std::string_view::npos)
      return fail(clip(withNulsShown(trim(line))) + ": a NUL byte (shown as \\0) at column " + std::to_string(nul + 1) +
                  "; a script is text");
    if (lineNo == 1 && line.substr(0, 2) == "#!") {
      std::string_view rest = line.substr(2);
      std::size_t i = 0;
      while (i < rest.size()) {
        while (i < rest.size() && isSpace(rest[i])) ++i;
        std::size_t from = i;
        while (i < rest.size() && !isSpace(rest[i])) ++i;
        if (i > from) result.script.directive.emplace_back(rest.substr(from, i - from));
      }
      continue;
    }
    Lexed lexed = lex(line);
    if (!lexed.error.empty()) return fail(lexed.error);
    if (lexed.tokens.empty()) continue;
    PlayCommand c;
    c.line = lineNo;
    c.source = trim(line.substr(0, lexed.end));
    LineParser p{lexed.tokens, {}};
    // A seed is not added to commands, so this stays true after a seed line, and a second one is
    // caught by the "given twice" test.
    const bool first = result.script.commands.empty();
    if (!p.parse(c, result.script, first)) return fail(clip(c.source) + ": " + p.error);
    // parse() has already stored the seed in the script, and there is nothing to execute.
    if (lexed.tokens[0].text == "seed") continue;
    if (c.kind == PlayCommand::Kind::ExpectGlobal) {
      // Takes the raw text up to the comment, because tokens lose the spaces between them and the
      // quotes of a string: for scores [1, 2] # note, raw is "[1, 2]".
      std::string raw = trim(line.substr(lexed.tokens[3].start, lexed.end - lexed.tokens[3].start));
      try {
        // The outermost list or object has depth 0, so 64 nested levels pass and the 65th throws
        // before the parser goes any deeper.
        c.value = json::parse(raw, [](int depth, json::parse_event_t event, json&) {
          if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
              depth >= static_cast<int>(kMaxValueDepth))
            throw TooDeep{};
          return true;
        });
      } catch (const TooDeep&) {
        return fail(clip(c.source.substr(0, c.source.find(raw))) + "...: the value is nested deeper than " +
                    std::to_string(kMaxValueDepth) + " levels");
      } catch (const std::exception&) {
        return fail(clip(c.source) +
                    ": the value is written as the dump prints it (a number, true, false, "
                    "\"text\" in quotes, [list]), not " +
                    clip(raw));
      }
    }
    result.script.commands.push_back(std::move(c));
  }
  return result;
}

int PlayResult::exitCode() const {
  // 1 means that the launch or a command failed; 2 means that the script could not be read or the
  // harness was stopped before the end.
  switch (status) {
    case Status::Passed:
      return 0;
    case Status::Failed:
      return 1;
    case Status::BadScript:
    case Status::Stopped:
      return 2;
  }
  return 2;
}

std::string PlayResult::describe(const std::string& scriptName) const {
  std::string where = scriptName;
  if (line > 0) where += (where.empty() ? "line " : ":") + std::to_string(line);
  return where.empty() ? message : where + ": " + message;
}

PlayScriptRunner::PlayScriptRunner(Harness& harness) : harness_(harness) {
  // Listening starts at construction, before run() launches, so screens, sounds and scenes
  // reported during the launch count for the first expect. Music started with "play" is noted as a
  // sound. The lambda holds this, so the runner must stay at its address until the destructor
  // removes the listener.
  listener_ = Journal::addListener([this](const JournalEntry& e) {
    if (e.kind == "screen") screens_.note(e.fields.value("name", ""));
    else if ((e.kind == "sound" || e.kind == "music") && e.fields.value("op", "") == "play")
      sounds_.note(e.fields.value("file", ""));
    else if (e.kind == "scene") scenes_.note(e.fields.value("name", ""));
  });
}

PlayScriptRunner::~PlayScriptRunner() { Journal::removeListener(listener_); }

void PlayScriptRunner::Seen::note(const std::string& name) {
  // Updated on repeats too, while names keeps one entry per name in order of first appearance: A,
  // B, A leaves names as A, B and latest as A.
  latest = name;
  if (!contains(name)) names.push_back(name);
}

bool PlayScriptRunner::Seen::contains(const std::string& name) const {
  return std::find(names.begin(), names.end(), name) != names.end();
}

PlayResult PlayScriptRunner::runText(std::string_view text) {
  PlayParseResult parsed = parsePlayScript(text);
  if (!parsed.ok()) return {PlayResult::Status::BadScript, parsed.line, parsed.error};
  return run(parsed.script);
}

PlayResult PlayScriptRunner::run(const PlayScript& script) {
  // Seeds before the launch, so that random draws made while launching follow the script's seed as
  // well.
  if (script.seed) seedRandom(*script.seed);
  try {
    if (launcher_) launcher_();
  } catch (const std::exception& e) {
    return {PlayResult::Status::Failed, 0, std::string("the launch failed: ") + e.what()};
  }
  if (harness_.stopped()) return {PlayResult::Status::Stopped, 0, harness_.stopReason()};
  for (const PlayCommand& c : script.commands) {
    PlayResult r;
    try {
      r = execute(c);
    } catch (const std::exception& e) {
      r = {PlayResult::Status::Failed, c.line, clip(c.source) + ": " + e.what()};
    }
    // Tested before the command's own result, so a failure in a command during which the run was
    // stopped is reported as Stopped, with the stop reason.
    if (harness_.stopped()) return {PlayResult::Status::Stopped, c.line, harness_.stopReason()};
    if (r.status != PlayResult::Status::Passed) return r;
  }
  return {};
}

// Looks an image up when the command runs, so the point is where the node is at that moment. When
// no shown node has the image, a second search that includes hidden ones explains why.
bool PlayScriptRunner::resolve(const PlayTarget& target, Vec2& point, std::string& failure) const {
  if (target.image.empty()) {
    point = target.point;
    return true;
  }
  if (Node* n = findImage(target.image, true)) {
    point = shownCentre(n);
    return true;
  }
  failure = "no shown node shows " + quoted(target.image);
  if (Node* n = findImage(target.image, false)) failure += "; the front-most one is not shown: " + whyNotShown(n);
  return false;
}

PlayResult PlayScriptRunner::execute(const PlayCommand& c) {
  using K = PlayCommand::Kind;
  auto failed = [&](const std::string& message) {
    return PlayResult{PlayResult::Status::Failed, c.line, clip(c.source) + ": " + message};
  };
  std::string failure;
  Vec2 a, b;
  switch (c.kind) {
    case K::Level: {
      if (!levelOpener_) return failed("no game");
      // A levelCount_ of 0 sets no upper limit, and any number from 0 up goes to the opener. With
      // a count of 12, both 0 and 13 are refused. The -1 of an oversized number is refused either
      // way.
      const bool exists = c.number >= 0 && (levelCount_ == 0 || (c.number >= 1 && c.number <= levelCount_));
      if (!exists)
        return failed("no level " + clip(c.text) +
                      (levelCount_ > 0 ? " (levels are 1 to " + std::to_string(levelCount_) + ")" : ""));
      if (!levelOpener_(static_cast<int>(c.number))) return failed("the level could not be opened");
      break;
    }
    case K::Wait:
      harness_.advance(c.number);
      break;
    case K::Tap:
      if (!resolve(c.a, a, failure)) return failed(failure);
      harness_.tap(a);
      break;
    case K::Drag:
      // Both ends are fixed before the press, so a target that moves during the drag is not
      // followed. The same holds for slide.
      if (!resolve(c.a, a, failure) || !resolve(c.b, b, failure)) return failed(failure);
      harness_.drag(a, b, c.number);
      break;
    case K::Slide:
      if (!resolve(c.a, a, failure) || !resolve(c.b, b, failure)) return failed(failure);
      harness_.slide(a, b, c.number);
      break;
    case K::Down:
    case K::Move:
    case K::Up:
      if (!resolve(c.a, a, failure)) return failed(failure);
      if (c.kind == K::Down) harness_.touchDown(a);
      else if (c.kind == K::Move) harness_.touchMove(a);
      else harness_.touchUp(a);
      // Runs one frame after each event, so a down and the up on the next script line fall in
      // different frames.
      harness_.step();
      break;
    case K::KeyBack:
      harness_.backKey();
      break;
    case K::Tilt:
      harness_.tilt(c.x, c.y, c.z);
      break;
    case K::Shot: {
      if (!ensureParentDir(c.text, failure)) return failed(failure);
      // A test artefact, not an asset: compressed fast.
      if (!renderScreen()->writePng(c.text, true, Canvas::PngCompression::Fast))
        return failed("cannot write " + clip(c.text));
      break;
    }
    case K::Dump: {
      if (!ensureParentDir(c.text, failure)) return failed(failure);
      json j;
      j["t"] = gameTimeSeconds();
      Scene* root = Director::instance().getRootScene();
      j["scene"] = root ? dumpNode(root) : json();
      j["globals"] = globalsSnapshot();
      // Invalid UTF-8 in a node or global is written as a replacement character; the default
      // handling would throw and lose the dump.
      std::string text = j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
      if (!FileUtils::instance().writeFileAtomic(c.text, std::string_view(text)))
        return failed("cannot write " + clip(c.text));
      break;
    }
    case K::ExpectScreen:
    case K::ExpectSound: {
      const bool screen = c.kind == K::ExpectScreen;
      // Takes the list and leaves an empty one, so one report cannot satisfy two expects. Only the
      // list asked for is emptied: expect screen leaves the sounds alone.
      Seen seen = std::exchange(screen ? screens_ : sounds_, {});
      if (!seen.contains(c.text))
        return failed(std::string(screen ? "no screen " : "no sound ") + quoted(c.text) +
                      (screen ? " was reported" : " was started") + " since the previous expect " +
                      (screen ? "screen" : "sound") + "; " + (screen ? "reported: " : "started: ") +
                      listOf(seen.names));
      break;
    }
    case K::ExpectScene: {
      // The scene log names a scene once it is the running one, so the latest entry is the scene
      // running now; it must have come in since the previous expect scene.
      Seen seen = std::exchange(scenes_, {});
      if (seen.names.empty() || seen.latest != c.text)
        return failed("the running scene is not " + quoted(c.text) +
                      "; entered since the previous expect scene: " + listOf(seen.names));
      break;
    }
    case K::ExpectNode: {
      Node* shownNode = findImage(c.text, true, c.at);
      // Falls back to a node that is not shown, which serves the messages and also lets busy,
      // pulsing and still be tested on a hidden node.
      Node* n = shownNode ? shownNode : findImage(c.text, false, c.at);
      // The image, and the place when one is given: "\"next.png\" at (708, 979)".
      const std::string what =
          quoted(c.text) + (c.at ? " at (" + num(c.at->x) + ", " + num(c.at->y) + ")" : std::string());
      const std::string frontMost = "the front-most node showing " + what;
      using S = PlayCommand::NodeState;
      // Also passes when no node has the image at all, which is why this comes before the
      // missing-node test.
      if (c.state == S::Hidden) {
        if (shownNode) return failed(what + " is shown: " + describeNode(shownNode));
        break;
      }
      if (!n) return failed("no node shows " + what);
      if (c.state == S::Visible && !shownNode) return failed(frontMost + " is not shown: " + whyNotShown(n));
      // Any running action makes a node busy, while pulsing and still look only for a repeating
      // one. A node in the middle of a single move is therefore both busy and still.
      if (c.state == S::Busy && n->getNumberOfRunningActions() == 0)
        return failed(frontMost + " runs no action (" + describeNode(n) + ")");
      if (c.state == S::Pulsing && !runsRepeatingAction(n))
        return failed(frontMost + " runs no repeating action (" + std::to_string(n->getNumberOfRunningActions()) +
                      " running)");
      if (c.state == S::Still && runsRepeatingAction(n))
        return failed(frontMost + " runs a repeating action (" + describeNode(n) + ")");
      break;
    }
    case K::ExpectInput: {
      const bool on = Director::instance().getEventDispatcher().isEnabled();
      if (on != c.on) return failed(std::string("input is ") + (on ? "on" : "off"));
      break;
    }
    case K::ExpectGlobal: {
      std::optional<json> got = readGlobal(c.text);
      if (!got) return failed("no shared global " + quoted(c.text));
      // The script's value goes first because the tolerance scales with it.
      if (!sameValue(c.value, *got))
        return failed(clip(c.text) + " is " + clip(got->dump(-1, ' ', false, json::error_handler_t::replace)) +
                      ", expected " + clip(c.value.dump(-1, ' ', false, json::error_handler_t::replace)));
      break;
    }
  }
  return {};
}

}  // namespace engine::testing
