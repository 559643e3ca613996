/*
 * Tests play scripts at three levels: parsing text into commands, running them in this process
 * against a Harness, and starting the built desktop program as a child. The parsing tests look at
 * the returned result alone. The running tests share a fixture whose scene records touches, and
 * one runner per test carries its "since the previous expect" marks from script to script. The
 * program tests write scripts and stores into a temporary directory, start the executable there
 * and judge it by exit status, captured output and the files it leaves.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Globals.h"
#include "engine/core/Journal.h"
#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/testing/PlayScript.h"
#include "temp_dir.h"

using namespace engine;
using namespace engine::testing;
using namespace std::string_literals;

// POSIX leaves it to the program to declare this; posix_spawn below needs it to hand the child the
// environment of this process.
extern char** environ;

namespace {

const std::string kImages = std::string(TEST_FIXTURES_DIR) + "/images";
constexpr const char* kWide = "quadrants_48x32.png";  // 48 x 32

// ---- parsing ---------------------------------------------------------------------------------

struct BadScript {
  const char* text;
  int line;
  const char* says;  // part of the message
};

TEST(PlayScriptParse, RejectsMalformedLinesNamingTheLine) {
  // Several cases sit just past a limit: 4294967296 is one more than the largest seed, 3600.5 half
  // a second over the longest drag. 1e39 is a finite double but lies beyond the largest float
  // (about 3.4e38), so it is refused as too large and not as a malformed number.
  const BadScript cases[] = {
      {"wait", 1, "too few arguments"},
      {"wait 1 2", 1, "too many arguments"},
      {"wait soon", 1, "seconds must be a number"},
      {"wait -1", 1, "seconds must be a number"},
      {"wait nan", 1, "seconds must be a number"},
      {"wait 1e9", 1, "at most 3600"},
      {"drag 1 2 3 4 3600.5", 1, "at most 3600"},
      {"tap 10", 1, "a point is"},
      {"tap ten 20", 1, "a point is"},
      {"tap @", 1, "@ needs an image name"},
      {"tap 1 2 3", 1, "too many arguments"},
      {"tap 1e39 10", 1, "too large"},
      {"drag 10 10 10 -1e300 0.5", 1, "too large"},
      {"drag 1 2 3 4", 1, "too few arguments"},
      {"drag 1 2 @b.png", 1, "too few arguments"},
      {"drag @a.png @b.png", 1, "too few arguments"},
      {"drag @a.png 1 2 soon", 1, "seconds must be a number"},
      {"slide 1 2 3 4", 1, "too few arguments"},
      {"down", 1, "missing point"},
      {"key home", 1, "the only key is back"},
      {"tilt 1 2", 1, "too few arguments"},
      {"tilt 1 2 x", 1, "three numbers"},
      {"shot screen.jpg", 1, "ends in .png"},
      {"dump scene.png", 1, "ends in .json"},
      {"expect", 1, "expect what"},
      {"expect colour red", 1, "expect screen, sound, scene, node, global or input"},
      {"expect input", 1, "too few arguments"},
      {"expect input maybe", 1, "input is on or off, not \"maybe\""},
      {"expect input \"on\"", 1, "input is on or off"},
      {"expect input on off", 1, "too many arguments"},
      {"expect screen", 1, "too few arguments"},
      {"expect scene", 1, "too few arguments"},
      {"expect scene Main Menu", 1, "too many arguments"},
      {"expect node Foo.png visible", 1, "named by its image"},
      {"expect node @Foo.png shiny", 1, "visible, hidden, busy, pulsing or still"},
      {"expect node @Foo.png at 1 visible", 1, "too few arguments"},
      {"expect node @Foo.png at 1 two visible", 1, "a point is \"X Y\""},
      {"expect node @Foo.png at @Bar.png 1 visible", 1, "the place is \"X Y\""},
      {"expect node @Foo.png near 1 2 visible", 1, "too many arguments"},
      {"expect node @Foo.png at 1 2 shiny", 1, "visible, hidden, busy, pulsing or still, not \"shiny\""},
      {"expect global Level", 1, "too few arguments"},
      {"expect global Level three", 1, "as the dump prints it"},
      {"expect global Level [1, 2", 1, "as the dump prints it"},
      {"jump 3", 1, "unknown command \"jump\""},
      {"\"wait\" 1", 1, "starts with a command"},
      {"level one", 1, "whole number"},
      {"level -2", 1, "whole number"},
      {"seed -1", 1, "from 0 to 4294967295"},
      {"seed 4294967296", 1, "from 0 to 4294967295"},
      {"wait 1\nseed 3", 2, "before every other command"},
      {"seed 1\nseed 2", 2, "given twice"},
      {"expect screen \"Main", 1, "not closed"},
      {"expect screen \"Main\"x", 1, "right after a quoted string"},
      {"expect screen \"bad \\q escape\"", 1, "bad quoted string"},
      {"# intro\n\n   \nwait 1\r\nwait x\r\n", 5, "seconds must be a number"},
      {"wait 1\n#! --demo\nwait", 3, "too few arguments"},
      {"wait 1\n\xff\xfe", 2, "not valid UTF-8"},
  };
  for (const BadScript& c : cases) {
    SCOPED_TRACE(c.text);
    PlayParseResult r = parsePlayScript(c.text);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.line, c.line);
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    // One bad line voids the whole script. Even where good lines come first, as in "wait 1\nseed
    // 3", no command is handed back, so half a script can't be run by mistake.
    EXPECT_TRUE(r.script.commands.empty());
  }
}

// Lines no text editor writes: a value nested without end, a NUL byte.
TEST(PlayScriptParse, RefusesDeepValuesAndNulBytesSayingWhatIsWrong) {
  // nested(2) is "[[]]": as many closing brackets as opening ones, so the value is valid JSON and
  // can be refused for its depth alone.
  auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  struct Case {
    std::string text;
    // 0 when the text is well formed, since no line is at fault; otherwise counted from 1.
    int line;
    std::string error;  // "" = well formed
  };
  // 64 and 65 levels pin the limit from both sides. The run of 50000 unclosed brackets is broken
  // in two ways, and the depth is what gets reported. The s suffix is needed on the NUL cases: a
  // plain literal turned into a std::string would end at its first NUL. Columns count from 1, so
  // the NUL after the six characters of "wait 1" is at column 7.
  const Case cases[] = {
      {"wait 1\nexpect global Marks " + nested(64), 0, ""},
      {"wait 1\nexpect global Marks " + nested(65), 2,
       "expect global Marks ...: the value is nested deeper than 64 levels"},
      {"expect global Marks " + nested(50000) + " # deep", 1,
       "expect global Marks ...: the value is nested deeper than 64 levels"},
      {"expect global Marks [{\"a\": " + nested(70) + "}]", 1,
       "expect global Marks ...: the value is nested deeper than 64 levels"},
      {"expect global Marks " + std::string(50000, '['), 1,
       "expect global Marks ...: the value is nested deeper than 64 levels"},
      {"wait 1\nwait 1\0 2\n"s, 2, "wait 1\\0 2: a NUL byte (shown as \\0) at column 7; a script is text"},
      {"\0"s, 1, "\\0: a NUL byte (shown as \\0) at column 1; a script is text"},
      {"tap @\"a\0b.png\"  "s, 1, "tap @\"a\\0b.png\": a NUL byte (shown as \\0) at column 8; a script is text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    PlayParseResult r = parsePlayScript(c.text);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.line, c.line);
  }
}

// A script may hold a line of megabytes (up to the 16 MB a script may have): its message quotes
// the start of the line and of the value, with their lengths, never the whole of either.
TEST(PlayScriptParse, MessagesQuoteOnlyTheStartOfAHugeLine) {
  const std::string digits(200000, '1');
  struct Case {
    std::string text;
    const char* says;
  };
  // 15 << 20 is 15 MB, under the 16 MB a script may have, so the line reaches the parser and is
  // refused for what it says, not for its size. The other cases put the long part in a number, a
  // quoted string, a JSON value, a line with a NUL and a command name, as each has a message of
  // its own.
  const Case cases[] = {
      {"tap " + std::string(15 << 20, 'x'), "a point is"},
      {"wait " + digits, "seconds must be a number of at least 0, not \"1111"},
      {"tap 1 " + digits + "e400", "a point is"},
      {"expect screen \"bad \\q" + digits + "\"", "bad quoted string"},
      {"expect global Marks [" + std::string(1 << 20, '1'), "as the dump prints it"},
      {"wait " + digits + "\0"s, "a NUL byte"},
      {"unknown" + digits, "unknown command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    PlayParseResult r = parsePlayScript(c.text);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error.substr(0, 1000);
    // The length note shows that the quote was cut. The bound on the next line then covers the
    // whole message, which would pass 200000 characters if the long part were quoted in full just
    // once.
    EXPECT_NE(r.error.find(" characters)"), std::string::npos) << r.error.substr(0, 1000);
    EXPECT_LT(r.error.size(), 700u) << r.error.substr(0, 1000);
  }
}

TEST(PlayScriptParse, ReadsCommentsQuotesDirectiveAndValues) {
  // The text mixes what the parser has to see through: a UTF-8 byte order mark ahead of the
  // directive, CRLF line ends, a # inside quotes that is no comment, Arabic text, and a later #!
  // line that is read as an ordinary comment.
  const char* text =
      "\xEF\xBB\xBF#! --demo  --other\r\n"
      "seed 42   # fixed\n"
      "\n"
      "tap 12.5 -3\n"
      "tap @\"A picture #2.png\"\n"
      "drag @Hand.png 700 80 0.25 # across\n"
      "expect screen \"مرحبا # بكم\"\n"
      "expect node @Hand.png pulsing\n"
      "expect global Marks [1, \"a #b\", true]   # list\n"
      "expect global Name \"نص\"\n"
      "#! not a directive here\n"
      "tilt -0.5 0 +1\n";
  PlayParseResult r = parsePlayScript(text);
  ASSERT_TRUE(r.ok()) << r.line << ": " << r.error;
  const PlayScript& s = r.script;
  EXPECT_EQ(s.directive, (std::vector<std::string>{"--demo", "--other"}));
  ASSERT_TRUE(s.seed.has_value());
  EXPECT_EQ(*s.seed, 42u);
  ASSERT_EQ(s.commands.size(), 8u);
  using K = PlayCommand::Kind;
  EXPECT_EQ(s.commands[0].kind, K::Tap);
  EXPECT_EQ(s.commands[0].line, 4);
  EXPECT_FLOAT_EQ(s.commands[0].a.point.x, 12.5f);
  EXPECT_FLOAT_EQ(s.commands[0].a.point.y, -3.0f);
  EXPECT_EQ(s.commands[1].a.image, "A picture #2.png");
  EXPECT_EQ(s.commands[2].kind, K::Drag);
  EXPECT_EQ(s.commands[2].a.image, "Hand.png");
  EXPECT_FLOAT_EQ(s.commands[2].b.point.x, 700);
  EXPECT_DOUBLE_EQ(s.commands[2].number, 0.25);
  // The source drops the trailing comment and the blanks before it. Messages of a failed run show
  // a command in the same form.
  EXPECT_EQ(s.commands[2].source, "drag @Hand.png 700 80 0.25");
  EXPECT_EQ(s.commands[3].text, "مرحبا # بكم");
  EXPECT_EQ(s.commands[4].state, PlayCommand::NodeState::Pulsing);
  EXPECT_EQ(s.commands[5].value, nlohmann::json::parse(R"([1, "a #b", true])"));
  EXPECT_EQ(s.commands[6].value, nlohmann::json("نص"));
  EXPECT_EQ(s.commands[7].kind, K::Tilt);
  EXPECT_EQ(s.commands[7].line, 12);
  // A leading plus sign is accepted in a script's number, though JSON has no such form.
  EXPECT_DOUBLE_EQ(s.commands[7].z, 1.0);
}

// ---- running ---------------------------------------------------------------------------------

class PlayScriptRun : public ::testing::Test {
 protected:
  // Sets up a running scene with one layer that records touches. The step at the end plays a frame
  // before the test body starts, so the frame count isn't zero by then and tests compare it with a
  // value taken beforehand.
  PlayScriptRun() : harness(options()), runner(harness) {
    scene = Scene::create();
    layer = Layer::create();
    scene->addChild(layer);
    auto* touches = TouchListener::create();
    touches->onTouchBegan = [this](Touch* t, Event*) {
      began.push_back(t->getLocation());
      return true;
    };
    touches->onTouchMoved = [this](Touch* t, Event*) { moved.push_back(t->getLocation()); };
    touches->onTouchEnded = [this](Touch* t, Event*) { ended.push_back(t->getLocation()); };
    events().addEventListenerWithSceneGraphPriority(touches, layer);
    Director::instance().runWithScene(scene);
    harness.step();
  }

  // Static, because it is called while the members are still being constructed. With the test
  // images as the assets directory, sprites and scripts can name an image by its bare file name.
  static HarnessOptions options() {
    HarnessOptions o;
    o.assetsDir = kImages;
    return o;
  }
  static EventDispatcher& events() { return Director::instance().getEventDispatcher(); }

  // Adds the sprite as the layer's newest child, so at equal z it is drawn over the ones added
  // earlier. Tests rely on that order to say which node is in front.
  Sprite* sprite(const std::string& file, Vec2 at) {
    Sprite* s = Sprite::create(file);
    EXPECT_NE(s, nullptr) << file;
    s->setPosition(at);
    layer->addChild(s);
    return s;
  }
  // The same runner serves each call in a test. Marks such as where the last expect screen stopped
  // looking therefore carry over from one script to the next.
  PlayResult run(const std::string& text) { return runner.runText(text); }
  static bool says(const PlayResult& r, const std::string& part) { return r.message.find(part) != std::string::npos; }

  // Must stay above `runner`, which is built from it: members are constructed in the order of
  // declaration and destroyed in reverse, so the runner never outlives its harness.
  Harness harness;
  PlayScriptRunner runner;
  Scene* scene = nullptr;
  // The layer that tests hang sprites and timed actions on. It isn't updated when the running
  // scene is replaced; a test that goes on after such a change has to point it at a layer of the
  // new scene.
  Layer* layer = nullptr;
  // Touch positions in order of arrival. They pile up over all the scripts of one test, which is
  // why checks after a second tap look at back().
  std::vector<Vec2> began, moved, ended;
};

TEST_F(PlayScriptRun, TapOnAnImageHitsTheCentreOfTheFrontMostShownNode) {
  Sprite* back = sprite(kWide, {200, 200});
  Sprite* front = sprite(kWide, {400, 400});  // added later: drawn over `back`
  ASSERT_EQ(run("tap @quadrants_48x32.png").exitCode(), 0);
  ASSERT_EQ(began.size(), 1u);
  EXPECT_FLOAT_EQ(began[0].x, 400);
  EXPECT_FLOAT_EQ(began[0].y, 400);

  front->setVisible(false);  // not shown: the one behind it is hit
  ASSERT_EQ(run("tap @quadrants_48x32.png").exitCode(), 0);
  EXPECT_FLOAT_EQ(began.back().x, 200);

  front->setVisible(true);
  front->setPosition(-10, 300);  // box x -34..14: only 0..14 is on screen
  ASSERT_EQ(run("tap @quadrants_48x32.png").exitCode(), 0);
  // The tap goes to the middle of the visible part, (0 + 14) / 2 = 7, and not to the sprite's own
  // centre at x = -10, where a touch would be off screen.
  EXPECT_FLOAT_EQ(began.back().x, 7);
  EXPECT_FLOAT_EQ(began.back().y, 300);

  back->setGlobalZOrder(1);  // global z wins over tree order
  ASSERT_EQ(run("tap @quadrants_48x32.png").exitCode(), 0);
  EXPECT_FLOAT_EQ(began.back().x, 200);
  // Four taps were run, and each of them lifted its finger again.
  EXPECT_EQ(ended.size(), 4u);
}

TEST_F(PlayScriptRun, AllNodesOfAnImageComeBackToFrontShownOrNot) {
  Sprite* second = sprite(kWide, {200, 200});
  Sprite* third = sprite(kWide, {300, 300});
  third->setVisible(false);
  Sprite* first = sprite(kWide, {100, 100});
  first->setLocalZOrder(-1);  // drawn before the layer's other children
  Sprite* inside = Sprite::create(kWide);
  second->addChild(inside);  // drawn right after its parent
  sprite("frame_0.png", {50, 50});
  // Draw order decides: `first` was added later but has local z -1, `inside` follows its parent
  // `second`, and `third` comes last although it is hidden. The frame_0 sprite shows another image
  // and is left out.
  const std::vector<Node*> expected = {first, second, inside, third};
  EXPECT_EQ(findAllImages(kWide), expected);
  EXPECT_TRUE(findAllImages("no_such_image.png").empty());
}

TEST_F(PlayScriptRun, TapOnAnImageNobodyShowsFailsNamingItTheLineAndWhy) {
  Sprite* s = sprite(kWide, {100, 100});
  s->setVisible(false);
  // The tap that fails is the second of three commands, and the result names its line. `began`
  // stays empty, so the failure isn't turned into a touch at some fallback point.
  PlayResult r = run("wait 0.1\ntap @quadrants_48x32.png\nwait 1");
  EXPECT_EQ(r.exitCode(), 1);
  EXPECT_EQ(r.line, 2);
  EXPECT_TRUE(says(r, "\"quadrants_48x32.png\"")) << r.message;
  EXPECT_TRUE(says(r, "it is invisible")) << r.message;
  EXPECT_TRUE(began.empty());

  // Here the start is a plain point and only the end can't be found. Both ends have to be resolved
  // before the finger goes down, or a press would be left behind with no drag to finish it.
  r = run("drag 10 10 @frame_9.png 0.5");
  EXPECT_EQ(r.exitCode(), 1);
  EXPECT_TRUE(says(r, "no shown node shows \"frame_9.png\"")) << r.message;
  EXPECT_TRUE(began.empty()) << "a failed drag must not press";
}

TEST_F(PlayScriptRun, ExpectNodeStates) {
  Sprite* pulsing = sprite(kWide, {100, 100});
  // One cycle takes 0.4 s and repeats without end, so this sprite is busy and pulsing however many
  // cases have run before.
  pulsing->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.2f, 1))));
  // All the cases play on in one scene, and each costs 0.1 s. This 5 s move serves the fifth to
  // seventh case, reached after 0.5 to 0.7 s, so it is still under way when they look at it.
  sprite("half_white_16x16.png", {200, 200})->runAction(MoveBy::create(5, Vec2(10, 0)));
  sprite("frame_0.png", {300, 300})->setVisible(false);
  sprite("frame_1.png", {400, 400});
  sprite("frame_2.png", {2000, 400});  // off screen
  // Two nodes with one image: the shown one counts, though the other is in front.
  Sprite* twinBack = sprite("frame_2.png", {500, 500});
  twinBack->runAction(RepeatForever::create(RotateBy::create(1, 90)));
  Sprite* twinFront = sprite("frame_2.png", {500, 500});
  twinFront->setVisible(false);
  // Two shown nodes with one image in two places: the place tells them apart.
  sprite("photo_64x40.jpg", {600, 100})->runAction(RepeatForever::create(RotateBy::create(1, 90)));
  sprite("photo_64x40.jpg", {600, 700});

  struct Case {
    const char* line;
    bool holds;
    const char* says;
  };
  // A running action makes a node busy, and only a repeating one makes it pulsing; still means no
  // repeating action, so a node on a single move is both busy and still. Hidden also holds for an
  // image that no node has. With no place given, the photo added later, which doesn't turn, is the
  // one judged; with a place, each photo is judged by itself.
  const Case cases[] = {
      {"@quadrants_48x32.png visible", true, ""},
      {"@quadrants_48x32.png hidden", false, "is shown: Sprite at (100, 100)"},
      {"@quadrants_48x32.png busy", true, ""},
      {"@quadrants_48x32.png pulsing", true, ""},
      {"@half_white_16x16.png busy", true, ""},
      {"@half_white_16x16.png pulsing", false, "runs no repeating action (1 running)"},
      {"@half_white_16x16.png still", true, ""},
      {"@quadrants_48x32.png still", false, "runs a repeating action (Sprite at (100, 100)"},
      {"@frame_1.png still", true, ""},
      {"@frame_0.png visible", false, "not shown: it is invisible"},
      {"@frame_0.png hidden", true, ""},
      {"@frame_1.png busy", false, "runs no action"},
      {"@frame_1.png pulsing", false, "runs no repeating action"},
      {"@frame_2.png visible", true, ""},
      {"@frame_2.png pulsing", true, ""},
      {"@nothing.png hidden", true, ""},
      {"@nothing.png visible", false, "no node shows \"nothing.png\""},
      {"@nothing.png busy", false, "no node shows"},
      {"@photo_64x40.jpg pulsing", false, "runs no repeating action"},
      {"@photo_64x40.jpg at 600 100 pulsing", true, ""},
      {"@photo_64x40.jpg at 600 700 still", true, ""},
      {"@photo_64x40.jpg at 600 700 pulsing", false,
       "showing \"photo_64x40.jpg\" at (600, 700) runs no repeating action"},
      {"@photo_64x40.jpg at 100 900 visible", false, "no node shows \"photo_64x40.jpg\" at (100, 900)"},
      {"@photo_64x40.jpg at 100 900 hidden", true, ""},
      {"@photo_64x40.jpg at 600 100 hidden", false, "\"photo_64x40.jpg\" at (600, 100) is shown"},
      {"@frame_2.png at 500 500 visible", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PlayResult r = run(std::string("wait 0.1\nexpect node ") + c.line);
    EXPECT_EQ(r.exitCode(), c.holds ? 0 : 1) << r.message;
    if (!c.holds) {
      EXPECT_EQ(r.line, 2);
      EXPECT_TRUE(says(r, c.says)) << r.message;
    }
  }
  twinFront->removeFromParent();
  twinBack->setPosition(2000, 0);  // now no frame_2 node is shown
  // Both frame_2 sprites that are left lie outside the screen without being invisible, so the
  // reason given has to change from invisible to off screen.
  PlayResult r = run("expect node @frame_2.png visible");
  EXPECT_TRUE(says(r, "off screen")) << r.message;
}

// A pulse that starts after a delay, or sits inside a spawn or an easing, is a repeat running now.
TEST_F(PlayScriptRun, PulsingIsARepeatRunningNowAtAnyDepth) {
  Sprite* s = sprite(kWide, {100, 100});
  auto pulse = [] { return Sequence::create(ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.2f, 1)); };
  // The largest 32-bit unsigned count. A Repeat with this count won't end within the test, yet it
  // is a counted Repeat and not a RepeatForever, so the check can't rest on the endless kind
  // alone.
  constexpr unsigned kForever = 4294967295u;
  struct Case {
    const char* name;
    // A factory and not a finished action, so each case builds its action fresh at the moment it
    // is run.
    std::function<Action*()> make;
    bool pulsing;  // after 0.1 s
  };
  // The wait of 0.1 s is chosen against these times. A delay of 0.05 or 0.01 s is over by then and
  // its repeat is running, while a delay of 5 s is not. In the last case two scalings of 0.01 s
  // are done, and the 5 s delay keeps the sequence running with no repeat active.
  const Case cases[] = {
      {"delay, then repeat",
       [&] { return Sequence::create(DelayTime::create(0.05f), Repeat::create(pulse(), kForever)); }, true},
      {"still in the delay", [&] { return Sequence::create(DelayTime::create(5), Repeat::create(pulse(), kForever)); },
       false},
      {"repeat in a spawn", [&] { return Spawn::create(MoveBy::create(5, Vec2(1, 0)), Repeat::create(pulse(), 3)); },
       true},
      {"eased sequence",
       [&] { return EaseSineOut::create(Sequence::create(DelayTime::create(0.01f), Repeat::create(pulse(), 9))); },
       true},
      {"repeat forever at the top", [&] { return RepeatForever::create(pulse()); }, true},
      {"repeat already over",
       [&] { return Sequence::create(Repeat::create(ScaleTo::create(0.01f, 2), 2), DelayTime::create(5)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the actions of earlier cases would run on beside the new one, and both the
    // pulsing answer and the "(1 running)" count would be wrong.
    s->stopAllActions();
    s->runAction(c.make());
    PlayResult r = run("wait 0.1\nexpect node @quadrants_48x32.png busy\nexpect node @quadrants_48x32.png pulsing");
    EXPECT_EQ(r.exitCode(), c.pulsing ? 0 : 1) << r.message;
    // Each case leaves some action running, so the busy line holds even here and the failure comes
    // from the pulsing line after it.
    if (!c.pulsing) {
      EXPECT_TRUE(says(r, "runs no repeating action (1 running)")) << r.message;
    }
  }
}

TEST_F(PlayScriptRun, ExpectScreenLooksOnlySinceThePreviousExpectScreen) {
  // Records a screen entry `at` seconds of play from now, so that it falls inside a wait of the
  // script run next. The name is captured as a bare pointer; the callers pass literals, which
  // outlive the action.
  auto report = [this](float at, const char* name) {
    layer->runAction(Sequence::create(DelayTime::create(at), CallFunc::create([name] {
                                        Journal::record("screen", {{"name", name}});
                                      })));
  };
  report(0.1f, "Splash");
  report(0.5f, "MainScreen");
  // Splash at 0.1 s lies before the first expect at 0.2 s. MainScreen at 0.5 s falls in the second
  // wait, which ends at 0.7 s, so each expect finds the one entry made since the last.
  EXPECT_EQ(run("wait 0.2\nexpect screen \"Splash\"\nwait 0.5\nexpect screen \"MainScreen\"").exitCode(), 0);

  report(0.1f, "Splash");
  report(0.2f, "MainScreen");
  PlayResult r = run("wait 0.5\nexpect screen \"MainScreen\"\nexpect screen Splash");
  EXPECT_EQ(r.exitCode(), 1);
  EXPECT_EQ(r.line, 3);
  EXPECT_TRUE(says(r, "no screen \"Splash\" was reported since the previous expect screen; reported: none"))
      << r.message;

  report(0.1f, "Story");
  r = run("wait 0.2\nexpect screen \"Menu\"");
  EXPECT_TRUE(says(r, "reported: \"Story\"")) << r.message;
}

// A layer that answers to a given class name, as the scene log names it.
class NamedLayer : public Layer {
 public:
  // The name is stored before Layer::init() runs, so className() already answers with it should it
  // be asked for during the set-up.
  bool init(std::string name) {
    name_ = std::move(name);
    return Layer::init();
  }
  std::string className() const override { return name_; }

 private:
  std::string name_;
};

TEST_F(PlayScriptRun, ExpectSceneIsTheRunningSceneEnteredSinceThePreviousOne) {
  // Replaces the running scene `at` seconds from now with one that holds a single NamedLayer.
  // expect scene compares against the class name of that layer, so `name` is what the script has
  // to give. The action runs on `layer`, which must belong to the running scene for its delay to
  // pass.
  auto change = [this](float at, const char* name) {
    layer->runAction(Sequence::create(DelayTime::create(at), CallFunc::create([name] {
                                        Scene* next = Scene::create();
                                        next->addChild(createObject<NamedLayer>(std::string(name)));
                                        Director::instance().replaceScene(next);
                                      })));
  };
  change(0.1f, "Story");
  EXPECT_EQ(run("wait 0.2\nexpect scene \"Story\"").exitCode(), 0);

  // Still running, but not entered again since the previous expect scene.
  PlayResult r = run("expect scene \"Story\"");
  EXPECT_EQ(r.exitCode(), 1);
  EXPECT_TRUE(says(r, "the running scene is not \"Story\"; entered since the previous expect scene: none"))
      << r.message;

  // Two changes in a row: only the one running now counts.
  layer = dynamic_cast<Layer*>(Director::instance().getRunningScene()->getChildren().front());
  change(0.1f, "Levels");
  r = run("wait 0.2\nexpect scene \"Story\"");
  EXPECT_EQ(r.exitCode(), 1);
  EXPECT_TRUE(says(r, "entered since the previous expect scene: \"Levels\"")) << r.message;
}

TEST_F(PlayScriptRun, ExpectSoundSeesEffectsAndMusicStartedSinceThePreviousOne) {
  // The effect starts at 0.1 s, before the first expect at 0.2 s; the music starts at 0.1 + 0.2 =
  // 0.3 s, before the second at 0.4 s. Stopping the effects right after the music starts must not
  // disturb what was noted as started.
  layer->runAction(Sequence::create(
      DelayTime::create(0.1f), CallFunc::create([] { AudioPlayer::instance().playEffect("tap.wav"); }),
      DelayTime::create(0.2f), CallFunc::create([] { AudioPlayer::instance().playBackgroundMusic("theme.mp3"); }),
      CallFunc::create([] { AudioPlayer::instance().stopAllEffects(); })));
  EXPECT_EQ(run("wait 0.2\nexpect sound \"tap.wav\"\nwait 0.2\nexpect sound \"theme.mp3\"").exitCode(), 0);
  // The marks hold across scripts: both sounds lie before the last expect of the previous run, so
  // the effect that passed there is no longer found.
  PlayResult r = run("expect sound \"tap.wav\"");
  EXPECT_EQ(r.exitCode(), 1);
  EXPECT_TRUE(says(r, "no sound \"tap.wav\" was started since the previous expect sound; started: none")) << r.message;
}

TEST_F(PlayScriptRun, ExpectGlobalComparesValuesAsTheDumpPrintsThem) {
  // Static, so that the lambdas can read these without capturing them and the values stay alive
  // for as long as the getters are registered.
  static int level = 3;
  static float scale = 0.9f;
  static bool done = true;
  static std::string word = "نص";
  registerGlobal("TestLevel", [] { return nlohmann::json(level); });
  registerGlobal("TestScale", [] { return nlohmann::json(scale); });
  registerGlobal("TestDone", [] { return nlohmann::json(done); });
  registerGlobal("TestWord", [] { return nlohmann::json(word); });
  registerGlobal("TestMarks", [] { return nlohmann::json::array({1, 0, 1}); });
  struct Case {
    const char* line;
    bool holds;
  };
  // 0.9f is about 0.89999998 and not equal to the double 0.9, so this case holds only if the float
  // is compared as it is printed. A whole number equals the same value written as 3.0, but types
  // still count: true is not 1, and 3 is not "3". Arrays must match in length too.
  const Case cases[] = {
      {"TestLevel 3", true},        {"TestLevel 3.0", true},       {"TestLevel 4", false},
      {"TestScale 0.9", true},      {"TestScale 0.91", false},     {"TestDone true", true},
      {"TestDone 1", false},        {"TestDone false", false},     {"TestWord \"نص\"", true},
      {"TestWord \"نصوص\"", false}, {"TestMarks [1, 0, 1]", true}, {"TestMarks [1, 0]", false},
      {"TestLevel \"3\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run(std::string("expect global ") + c.line).exitCode(), c.holds ? 0 : 1);
  }
  PlayResult r = run("expect global TestLevel 4");
  EXPECT_TRUE(says(r, "TestLevel is 3, expected 4")) << r.message;
  r = run("expect global NoSuchThing 1");
  EXPECT_TRUE(says(r, "no shared global \"NoSuchThing\"")) << r.message;
}

TEST_F(PlayScriptRun, CommandsTakeTheFramesTheyAreDefinedBy) {
  struct Case {
    const char* line;
    uint64_t frames;
  };
  // A second is 60 frames, so 0.5 s is 30, and 0.009 s, or 0.54 of a frame, becomes 1. A drag adds
  // a press and a lift frame to its moves and makes at least one move: 1 + 30 + 1 = 32, or 1 + 1 +
  // 1 = 3 for 0 s. A slide has the moves alone. A tilt and an expect play no frame.
  const Case cases[] = {
      {"wait 0.5", 30},
      {"wait 0", 0},
      {"wait 0.009", 1},
      {"tap 10 10", 2},
      {"drag 10 10 20 20 0.5", 32},
      {"drag 10 10 20 20 0", 3},
      {"slide 10 10 20 20 0.5", 30},
      {"slide 10 10 20 20 0", 1},
      {"down 5 5", 1},
      {"move 6 6", 1},
      {"up 6 6", 1},
      {"key back", 1},
      {"tilt 0 0 -1", 0},
      {"expect node @x.png hidden", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    uint64_t before = Director::instance().getFrameCount();
    EXPECT_EQ(run(c.line).exitCode(), 0);
    EXPECT_EQ(Director::instance().getFrameCount() - before, c.frames);
  }
}

TEST_F(PlayScriptRun, DragMovesInAStraightLineOncePerFrame) {
  ASSERT_EQ(run("drag 100 100 400 700 0.5").exitCode(), 0);
  ASSERT_EQ(began.size(), 1u);
  EXPECT_FLOAT_EQ(began[0].x, 100);
  ASSERT_EQ(moved.size(), 30u);
  for (std::size_t i = 0; i < moved.size(); ++i) {
    // The first move is already one step along, at (110, 120), and the thirtieth is the end point
    // itself. With `i` in place of `i + 1` the first move would repeat the press.
    float k = float(i + 1) / 30;
    EXPECT_NEAR(moved[i].x, 100 + 300 * k, 1e-3);
    EXPECT_NEAR(moved[i].y, 100 + 600 * k, 1e-3);
  }
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_FLOAT_EQ(ended[0].x, 400);
  EXPECT_FLOAT_EQ(ended[0].y, 700);
}

TEST_F(PlayScriptRun, SlideMovesTheFingerThatIsDownWithoutPressingOrLifting) {
  ASSERT_EQ(run("down 100 100\nslide 100 100 400 700 0.5\nslide 400 700 400 100 0.25\nup 400 100").exitCode(), 0);
  ASSERT_EQ(began.size(), 1u);
  // 0.5 s gives 30 moves and 0.25 s gives 15. The down and the up add none, so index 44 is the
  // last move of the second slide, back at y = 100.
  ASSERT_EQ(moved.size(), 45u);
  for (std::size_t i = 0; i < 30; ++i) {
    float k = float(i + 1) / 30;
    EXPECT_NEAR(moved[i].x, 100 + 300 * k, 1e-3);
    EXPECT_NEAR(moved[i].y, 100 + 600 * k, 1e-3);
  }
  EXPECT_NEAR(moved[44].y, 100, 1e-3);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_FLOAT_EQ(ended[0].y, 100);
}

TEST_F(PlayScriptRun, TiltIsTheReadingEveryFrameButDoesNotSwitchTheAccelerometerOn) {
  std::vector<double> xs;
  events().addEventListenerWithSceneGraphPriority(
      AccelListener::create([&](Acceleration* a, Event*) { xs.push_back(a->x); }), layer);
  ASSERT_EQ(run("tilt -0.5 0 0\nwait 0.1").exitCode(), 0);
  // The reading was set but nobody was told of it, as the accelerometer is off at first. The value
  // is kept all the same: the next script starts without a tilt and its first readings are this
  // -0.5.
  EXPECT_TRUE(xs.empty());
  events().setAccelerometerEnabled(true);
  ASSERT_EQ(run("wait 0.05\ntilt 0.25 0 0\nwait 0.05").exitCode(), 0);
  // Each wait of 0.05 s is 3 frames with one reading per frame, and the tilt between them takes no
  // frame, so the new value starts exactly at the fourth.
  EXPECT_EQ(xs, (std::vector<double>{-0.5, -0.5, -0.5, 0.25, 0.25, 0.25}));
}

TEST_F(PlayScriptRun, ExpectInputReadsTheEngineWideSwitch) {
  PlayResult r = run("expect input on");
  EXPECT_EQ(r.exitCode(), 0) << r.message;
  r = run("expect input off");
  EXPECT_TRUE(says(r, "expect input off: input is on")) << r.message;
  events().setEnabled(false);
  r = run("expect input off");
  EXPECT_EQ(r.exitCode(), 0) << r.message;
  r = run("expect input on");
  EXPECT_TRUE(says(r, "expect input on: input is off")) << r.message;
  // The dispatcher is reached through the Director singleton, so the switch is put back here and
  // not left off for whoever uses it next.
  events().setEnabled(true);
}

TEST_F(PlayScriptRun, KeyBackIsPressedAndReleased) {
  std::vector<std::pair<KeyCode, bool>> keys;
  auto* kl = KeyListener::create();
  kl->onKeyPressed = [&](KeyCode k, Event*) { keys.emplace_back(k, true); };
  kl->onKeyReleased = [&](KeyCode k, Event*) { keys.emplace_back(k, false); };
  events().addEventListenerWithSceneGraphPriority(kl, layer);
  ASSERT_EQ(run("key back").exitCode(), 0);
  // One command yields both events, the press first, and both have arrived by the time the run
  // returns.
  EXPECT_EQ(keys, (std::vector<std::pair<KeyCode, bool>>{{KeyCode::Back, true}, {KeyCode::Back, false}}));
}

TEST_F(PlayScriptRun, LevelGoesThroughTheOpener) {
  PlayResult r = run("wait 0.1\nlevel 3");
  EXPECT_EQ(r.exitCode(), 1);
  EXPECT_EQ(r.line, 2);
  EXPECT_TRUE(says(r, "no game")) << r.message;

  std::vector<int> opened;
  runner.setLevelOpener([&](int n) {
    opened.push_back(n);
    // The opener's answer decides the command: false, given here for 9 alone, turns it into a
    // failed run.
    return n != 9;
  });
  // No number of levels was given to the runner, so it can't judge the range, and even level 0 is
  // passed on to the opener.
  EXPECT_EQ(run("level 3\nlevel 0").exitCode(), 0);
  EXPECT_EQ(opened, (std::vector<int>{3, 0}));
  r = run("level 9");
  EXPECT_EQ(r.exitCode(), 1);
  EXPECT_TRUE(says(r, "could not be opened")) << r.message;
}

// With the number of levels known, a level outside them is refused in the words the game uses,
// however large the number; the opener is asked only for levels that exist.
TEST_F(PlayScriptRun, ALevelOutsideTheGamesIsNoLevelHoweverLarge) {
  std::vector<int> opened;
  auto opener = [&](int n) {
    opened.push_back(n);
    return true;
  };
  const std::string digits(200000, '9');
  struct Case {
    std::string level;
    int count;  // the levels the opener was given with (0: none)
    std::string says;
  };
  // 2147483648 is one more than the largest 32-bit int, and the opener takes an int. It must be
  // refused even when the count is 0 and the range unknown, because narrowing it would ask for
  // some other level. The 200000 digits are refused in the same words, with the number cut short
  // in the message.
  const Case cases[] = {
      {"28", 27, "level 28: no level 28 (levels are 1 to 27)"},
      {"0", 27, "level 0: no level 0 (levels are 1 to 27)"},
      {"2147483648", 27, "level 2147483648: no level 2147483648 (levels are 1 to 27)"},
      {"99999999999", 27, "level 99999999999: no level 99999999999 (levels are 1 to 27)"},
      {digits, 27, "(200000 characters) (levels are 1 to 27)"},
      {"2147483648", 0, "level 2147483648: no level 2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level.substr(0, 20) + " of " + std::to_string(c.count));
    runner.setLevelOpener(opener, c.count);
    PlayResult r = run("wait 0.1\nlevel " + c.level);
    EXPECT_EQ(r.exitCode(), 1);
    EXPECT_EQ(r.line, 2);
    EXPECT_TRUE(says(r, c.says)) << r.message.substr(0, 1000);
    EXPECT_LT(r.message.size(), 700u);
  }
  // One opener serves all the cases, so this shows that none of the refused levels ever reached
  // it.
  EXPECT_TRUE(opened.empty());
  runner.setLevelOpener(opener, 27);
  // Both ends of the range are valid levels: 1 and 27 are opened, while 0 and 28 were refused
  // above.
  EXPECT_EQ(run("level 1\nlevel 27").exitCode(), 0);
  EXPECT_EQ(opened, (std::vector<int>{1, 27}));
}

// Stopped from inside a frame (the program's log could not be written), the run ends with the
// command under way: no other frame runs and no later command.
TEST_F(PlayScriptRun, AStoppedHarnessEndsTheRunWithTheCommandUnderWay) {
  layer->runAction(
      Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { harness.stop("the log is full"); })));
  const uint64_t before = Director::instance().getFrameCount();
  PlayResult r = run("wait 0.2\nwait 1\ntap 10 10\nwait 1");
  EXPECT_EQ(r.status, PlayResult::Status::Stopped);
  EXPECT_EQ(r.exitCode(), 2);
  EXPECT_EQ(r.line, 2);
  EXPECT_EQ(r.describe("x.play"), "x.play:2: the log is full");
  const uint64_t frames = Director::instance().getFrameCount() - before;
  // 0.5 s is 30 frames; the range leaves room for the frame in which the delay is found to be
  // over.
  EXPECT_GE(frames, 29u);
  EXPECT_LE(frames, 32u) << "about half a second of frames, not 2.2 s";
  EXPECT_TRUE(began.empty()) << "the tap after it never ran";
  // A stopped harness ignores further steps, so the frame count stays where the stop left it.
  harness.step(10);
  EXPECT_EQ(Director::instance().getFrameCount() - before, frames);
  // The first reason is kept. A later stop must not hide what really ended the run.
  harness.stop("another reason");
  EXPECT_EQ(harness.stopReason(), "the log is full");
}

TEST_F(PlayScriptRun, TheSeedIsInPlaceBeforeTheLauncherRuns) {
  seedRandom(7);
  const uint32_t first = random32();
  uint32_t seen = 0;
  int launches = 0;
  runner.setLauncher([&] {
    seen = random32();
    ++launches;
  });
  // Moves the generator away from seed 7. If the launcher still draws the same first number as
  // above, it can only be because the script's seed line was applied before the launch.
  seedRandom(99);
  ASSERT_EQ(run("seed 7\nwait 0.1").exitCode(), 0);
  EXPECT_EQ(seen, first);
  EXPECT_EQ(launches, 1);
}

TEST_F(PlayScriptRun, ALaunchThatThrowsFailsTheRunBeforeTheFirstCommand) {
  runner.setLauncher([] { throw std::runtime_error("no pack"); });
  uint64_t before = Director::instance().getFrameCount();
  PlayResult r = run("wait 0.5");
  EXPECT_EQ(r.exitCode(), 1);
  // No command was under way, so the message has the script's name but no line number. The
  // exception itself doesn't escape: its text becomes the reason of a failed result.
  EXPECT_EQ(r.describe("x.play"), "x.play: the launch failed: no pack");
  EXPECT_EQ(Director::instance().getFrameCount(), before);
}

TEST_F(PlayScriptRun, ShotAndDumpWriteTheirFilesCreatingDirectories) {
  sprite(kWide, {100, 100})->setTag(5);
  static int answer = 42;
  registerGlobal("TestAnswer", [] { return nlohmann::json(answer); });
  engine_test::TempDir dir;
  std::string shot = dir / "shots/a.png", dump = dir / "dumps/deep/b.json";
  // Neither directory exists yet, and the dump needs two levels of them. One path is given bare
  // and the other in quotes, as both forms are allowed for a file.
  ASSERT_EQ(run("wait 0.1\nshot " + shot + "\ndump \"" + dump + "\"").exitCode(), 0);

  std::ifstream png(shot, std::ios::binary);
  char magic[8] = {};
  png.read(magic, 8);
  // A PNG file opens with an eight-byte signature whose second to fourth bytes are the letters
  // PNG.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");

  std::ifstream in(dump);
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json j = nlohmann::json::parse(text.str());
  EXPECT_EQ(j["globals"]["TestAnswer"], 42);
  // The scene's first child is the fixture's layer, and its children are the sprites, here the
  // single one made above.
  const auto& sprites = j["scene"]["children"][0]["children"];
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0]["image"], kWide);
  EXPECT_EQ(sprites[0]["tag"], 5);

  // Nothing can be created under /proc, not even by root, so this write fails whoever runs the
  // tests.
  PlayResult r = run("shot /proc/no/such/place.png");
  EXPECT_EQ(r.exitCode(), 1);
}

TEST_F(PlayScriptRun, ExitCodesAndMessages) {
  PlayResult passed = run("# nothing but a wait\nwait 0.1\n");
  EXPECT_EQ(passed.exitCode(), 0);

  PlayResult failed = run("wait 0.1\n\nexpect node @frame_1.png visible  # the hand\n");
  EXPECT_EQ(failed.exitCode(), 1);
  EXPECT_EQ(failed.describe("demo.play"),
            "demo.play:3: expect node @frame_1.png visible: no node shows \"frame_1.png\"");

  // The script is parsed to its end before anything runs: its first line is a good wait, yet no
  // frame is played. The status tells the two kinds of failure apart, 1 for an expectation that
  // didn't hold and 2 for a script that can't be read.
  uint64_t before = Director::instance().getFrameCount();
  PlayResult bad = run("wait 0.1\nwait x\n");
  EXPECT_EQ(bad.exitCode(), 2);
  EXPECT_EQ(bad.line, 2);
  EXPECT_EQ(Director::instance().getFrameCount(), before) << "a malformed script runs nothing";
  EXPECT_EQ(bad.describe(), "line 2: wait x: seconds must be a number of at least 0, not \"x\"");
}

// ---- the program ---------------------------------------------------------------------------

// The program this build made; its command line and exit status as a user meets them.
class PlayProgram : public ::testing::Test {
 protected:
  // A fatal failure in here keeps the test body from running, so a missing program is reported
  // once and not as a row of odd exit codes. The #! line gives a script the program's options;
  // level.play has none, so it runs against the game with its 27 levels and not against the demo.
  void SetUp() override {
    program = CAREERGAME_PROGRAM;
    ASSERT_TRUE(std::filesystem::exists(program)) << "the desktop program is missing: " << program;
    write("ok.play", "#! --demo\nwait 0.1\nexpect screen \"EngineDemo\"\n");
    write("fails.play", "#! --demo\nwait 0.1\nexpect node @Nothing.png visible\n");
    write("bad.play", "#! --demo\nwait 0.1\nwait x\n");
    write("level.play", "wait 0.1\nlevel 2147483648\n");
  }
  // The stream is a temporary, flushed and closed at the end of the statement, so a program
  // started next finds the whole file.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  // A file that can't be opened gives an empty string, not an error.
  std::string read(const std::string& name) {
    std::ifstream in(dir / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Runs the program with `args` (words, already shell-safe) in the temporary directory, after
  // the shell commands `before` (limits for it).
  int run(const std::string& args, const std::string& before = "") {
    // The quotes keep paths with spaces whole. `before` ends up between the cd and the program in
    // one shell, so limits and traps set there apply to the program. Each run overwrites out.txt,
    // so `output` holds the text of the latest run only.
    std::string cmd = "cd '" + dir.path + "' && " + before + "'" + program + "' " + args + " >out.txt 2>&1";
    int status = std::system(cmd.c_str());
    output = read("out.txt");
    // -1 means there was no normal exit; no test expects it, so a crash can't pass for a status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  engine_test::TempDir dir;
  std::string program, output;
};

TEST_F(PlayProgram, ExitStatusAndMessages) {
  const std::string assets = std::string("--assets '") + TEST_ASSETS_DIR + "' --seed 1 ";
  struct Case {
    std::string args;
    int status;
    const char* says;
  };
  // `assets` already brings --seed 1, so a further --seed=1 gives the option twice; both spellings
  // count as the same one. A repeated --log is refused even though --help follows it. Status 1 is
  // kept for scripts that ran and failed, and wrong options, unreadable scripts and unusable paths
  // give 2.
  const Case cases[] = {
      {"--help", 0, "--headless"},
      {"--headless " + assets + "--play ok.play", 0, "ok.play: passed"},
      {"--headless " + assets + "--play fails.play", 1, "fails.play:3: expect node @Nothing.png visible"},
      {"--headless " + assets + "--play bad.play", 2, "bad.play:3: wait x"},
      {"--bogus", 2, "unknown option \"--bogus\""},
      {"--headless", 2, "--play FILE"},
      {"--play ok.play", 2, "add --headless"},
      {"--headless --seed x --play ok.play", 2, "--seed takes a whole number"},
      {"--renderer fast", 2, "--renderer takes auto, surface or accelerated, not \"fast\""},
      {"--headless " + assets + "--play missing.play", 2, "cannot read the script missing.play"},
      {"--headless " + assets + "--play .", 2, "cannot read the script"},
      {"--headless " + assets + "--log no/such/dir/log.txt --play ok.play", 2, "cannot write the log file"},
      {"--headless --assets no-such-pack --play ok.play", 2, "no-such-pack"},
      {"--headless " + assets + "--writable /proc/no-such-place --play ok.play", 2, "writable directory"},
      {"--headless " + assets + "--play ok.play --play fails.play", 2, "--play is given twice"},
      {"--headless --seed=1 " + assets + "--play ok.play", 2, "--seed is given twice"},
      {"--log a.log --log=b.log --help", 2, "--log is given twice"},
      {"--headless " + assets + "--play level.play", 1,
       "level.play:2: level 2147483648: no level 2147483648 (levels are 1 to 27)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(run(c.args), c.status) << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
  }
}

// The game's launch reads and saves the store: a file it cannot read is warned about and kept.
TEST_F(PlayProgram, AStoreFileItCannotReadIsWarnedAboutAndKeptAside) {
  // This is well-formed JSON, so it is refused for what it holds and not for its syntax. It
  // differs from what the game itself writes, which lets the test tell the kept copy from a new
  // store.
  const std::string stored = "{\"format\":\"1\",\"entries\":[{\"key\":\"level\",\"type\":\"int\",\"value\":4}]}";
  std::filesystem::create_directories(dir / "home");
  write("home/store.json", stored);
  write("game.play", "wait 0.1\n");
  const std::string args =
      std::string("--headless --assets '") + TEST_ASSETS_DIR + "' --seed 1 --writable home --play game.play";
  ASSERT_EQ(run(args), 0) << output;
  EXPECT_NE(output.find("store.json is corrupt"), std::string::npos) << output;
  EXPECT_NE(output.find("home/store.json.bad"), std::string::npos) << output;
  // The old file is kept unchanged, character for character, under the new name.
  EXPECT_EQ(read("home/store.json.bad"), stored);
  // The first run left a store of its own making behind, so the second has nothing to warn about.
  EXPECT_EQ(run(args), 0) << output;
  EXPECT_EQ(output.find("corrupt"), std::string::npos) << "the store written at the first run reads: " << output;
}

// The game saves at its launch. A store that is a link to something other than a file (here a
// FIFO the test made; as root, a link to /dev/null once replaced the machine's /dev/null) is left
// as it is; a link to a file is saved through; a store.json.bad that is a directory is no dead end.
TEST_F(PlayProgram, TheStoreIsSavedOnlyIntoRegularFiles) {
  const std::string corrupt = "{\"format\":\"1\",\"entries\":[]}";
  write("game.play", "wait 0.1\n");
  auto args = [](const std::string& home) {
    return std::string("--headless --assets '") + TEST_ASSETS_DIR + "' --seed 1 --writable " + home +
           " --play game.play";
  };
  // Counts the occurrences in the output of the last run. A plain find would also be content with
  // a warning printed twice, once for reading and once for saving.
  auto count = [&](const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = output.find(part); at != std::string::npos; at = output.find(part, at + 1)) ++n;
    return n;
  };
  namespace fs = std::filesystem;
  fs::create_directories(dir / "fifo-home");
  fs::create_directories(dir / "link-home");
  // Takes the name the bad store would normally be moved to. The directory inside it shows
  // afterwards that it wasn't emptied or replaced.
  fs::create_directories(dir / "bad-home/store.json.bad/inside");
  fs::create_directories(dir / "elsewhere");
  // Opening a FIFO for reading waits until someone opens the other end. A program that opened the
  // store without looking at its kind first would hang here instead of finishing.
  ASSERT_EQ(::mkfifo((dir / "elsewhere/fifo").c_str(), 0644), 0);
  fs::create_symlink(dir / "elsewhere/fifo", dir / "fifo-home/store.json");
  write("elsewhere/saved.json", corrupt);
  // A relative link target is resolved from the directory that holds the link, hence the ".." to
  // get out of link-home.
  fs::create_symlink("../elsewhere/saved.json", dir / "link-home/store.json");
  write("bad-home/store.json", corrupt);

  ASSERT_EQ(run(args("fifo-home")), 0) << output;
  EXPECT_EQ(count("store.json is a link to"), 1u) << output;
  EXPECT_NE(output.find("which is a FIFO"), std::string::npos) << output;
  EXPECT_EQ(engine::fileKindAt(dir / "elsewhere/fifo"), engine::FileKind::Fifo);
  EXPECT_TRUE(fs::is_symlink(dir / "fifo-home/store.json"));
  // The link is the only entry left: no set-aside copy and no temporary file was put next to it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "fifo-home"), fs::directory_iterator()), 1)
      << "nothing written beside the link";

  ASSERT_EQ(run(args("link-home")), 0) << output;
  EXPECT_TRUE(fs::is_symlink(dir / "link-home/store.json"));
  EXPECT_EQ(read("elsewhere/saved.json.bad"), corrupt) << "kept beside the file the link leads to";
  // rfind with position 0 asks whether the text starts with this. The file now holds a newly
  // written store while the link to it is still a link, so the save went through the link and
  // didn't replace it.
  EXPECT_EQ(read("elsewhere/saved.json").rfind("{\n \"entries\"", 0), 0u) << read("elsewhere/saved.json");

  ASSERT_EQ(run(args("bad-home")), 0) << output;
  // The usual name is taken by the directory, so a number is added to it, and the message has to
  // give the name really used.
  EXPECT_NE(output.find("bad-home/store.json.bad.1"), std::string::npos) << "says where it went: " << output;
  EXPECT_EQ(read("bad-home/store.json.bad.1"), corrupt);
  EXPECT_TRUE(fs::is_directory(dir / "bad-home/store.json.bad/inside"));
  ASSERT_EQ(run(args("bad-home")), 0) << output;
  // A second run that doesn't mention the store at all shows that the first one managed to write a
  // good file despite the blocked name.
  EXPECT_EQ(output.find("store"), std::string::npos) << "the store saved at the first run reads: " << output;
}

// The log is written entry by entry: the first that cannot be written (here the file-size limit
// is reached) ends the run at once, with the reason, and it never reports a pass.
TEST_F(PlayProgram, ALogThatCannotBeWrittenEndsTheRunAtOnce) {
  std::string script = "#! --demo\nwait 0.1\n";
  for (int i = 0; i < 40; ++i) script += "tap @Common_Indication_Round.png\n";  // a sound each, a log line each
  write("taps.play", script + "expect node @Nothing.png visible\n");
  const std::string args =
      std::string("--headless --assets '") + TEST_ASSETS_DIR + "' --seed 1 --log run.log --play taps.play";
  // The run without a limit comes first: it ends with 1 because of the last line, which shows that
  // the script does get that far when the log can be written.
  ASSERT_EQ(run(args), 1) << output;
  // Shells differ in the unit of ulimit -f, 512 or 1024 bytes, so a limit of 2 is 1 or 2 KB.
  // Anything above 2048 bytes is sure to hit it.
  ASSERT_GT(read("run.log").size(), 2048u) << "the log of the whole run is larger than the limit below";
  // Going over the limit raises SIGXFSZ, which would kill the program. An ignored signal stays
  // ignored across exec, so with the trap the write fails with an error instead and the program
  // can report it.
  EXPECT_EQ(run(args, "trap '' XFSZ; ulimit -f 2; "), 2) << output;  // 1 KB
  EXPECT_NE(output.find(": cannot write the log file run.log: File too large"), std::string::npos) << output;
  EXPECT_EQ(output.find("Nothing.png"), std::string::npos) << "the script's last line never ran: " << output;
  // Without the failing last line the script would pass if it ran to the end. The status must
  // still be 2 and no pass may be printed.
  write("taps.play", script);
  EXPECT_EQ(run(args, "trap '' XFSZ; ulimit -f 2; "), 2) << output;
  EXPECT_EQ(output.find("passed"), std::string::npos) << output;
}

// One who follows the log while the game plays sees each entry as it is made: the first line
// arrives while the program is still running (it is stopped once the line is read).
TEST_F(PlayProgram, EachLogEntryReachesTheFileWhileTheProgramRuns) {
  std::string script = "#! --demo\n";
  for (int i = 0; i < 1000; ++i) script += "wait 3600\n";  // a minute or more headless
  write("long.play", script);
  const std::string fifo = dir / "log.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // The reading end is opened first, and O_NONBLOCK lets that succeed with no writer there yet.
  // The program can then open the FIFO for writing without having to wait for a reader.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Named strings, because argv below keeps pointers into them; temporaries would be gone before
  // the spawn.
  const std::string assets = TEST_ASSETS_DIR, out = dir / "out.txt", play = dir / "long.play";
  const char* argv[] = {program.c_str(), "--headless", "--assets", assets.c_str(), "--seed", "1",
                        "--log",         fifo.c_str(), "--play",   play.c_str(),   nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output goes to out.txt first, and standard error is then made a copy of it. The other
  // way round, errors would go to the test's own output.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  // Started directly and not through the shell of run(), so the test can go on while it plays and
  // `pid` is the program itself, which can be killed. The cast is needed because the parameter
  // type lacks const.
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  std::string received;
  pollfd readable{reader, POLLIN, 0};
  // Reads until a whole line is there. A chunk may hold only part of one, so the pieces are
  // collected. A silence of 60 s ends the loop too, and the test then fails instead of hanging.
  while (received.find('\n') == std::string::npos && ::poll(&readable, 1, 60000) > 0) {
    char chunk[256];
    ssize_t n = ::read(reader, chunk, sizeof chunk);
    if (n <= 0) break;  // the program closed the log: it has ended
    received.append(chunk, static_cast<std::size_t>(n));
  }
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child is still running. If it has ended, this call
  // has already collected it, so the kill and the second wait must be left out: the pid may belong
  // to another process by then.
  const bool running = ::waitpid(pid, &status, WNOHANG) == 0;
  if (running) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ::close(reader);
  EXPECT_TRUE(running) << "the first entry came only at the end: " << read("out.txt");
  ASSERT_NE(received.find('\n'), std::string::npos) << received;
  // Only the part before the first newline is parsed, as what follows may be an entry cut off in
  // the middle.
  EXPECT_EQ(nlohmann::json::parse(received.substr(0, received.find('\n')))["kind"], "screen");
}

// Input no one means: scripts that are not scripts, a log that would overwrite the script or
// goes nowhere, a directory the game cannot save into.
TEST_F(PlayProgram, BadInputIsABadScriptOrABadOption) {
  const std::string assets = std::string("--assets '") + TEST_ASSETS_DIR + "' --seed 1 ";
  // The game's globals: the failure message would show the whole value.
  write("deep.play",
        "wait 0.1\nexpect global Introductionlevel " + std::string(50000, '[') + std::string(50000, ']') + "\n");
  write("nul.play", "#! --demo\nwait 0.1\nwait\0 1\n"s);
  {
    std::ofstream big(dir / "big.play");
    // 2 + 1021 + 1 = 1024 bytes a line. The loop runs 16 * 1024 + 1 times because of the <=, so
    // the file is 16 MB and 1 KB, just over the limit, and its content is nothing but valid
    // comments. The block closes the stream before the program reads the file.
    const std::string comment = "# " + std::string(1021, '-') + "\n";  // 1 KB
    for (int i = 0; i <= 16 * 1024; ++i) big << comment;
  }
  // Another name for the same file: comparing the two paths as text would let the log overwrite
  // the script.
  std::filesystem::create_symlink("ok.play", dir / "link.play");
  // 15 MB stays below the size limit, so this one has to be refused by the parser, which quotes
  // just the start of the number.
  write("long.play", "#! --demo\nwait 0.1\nwait " + std::string(15 << 20, '1') + "\n");
  const std::string okScript = read("ok.play");
  const std::string readOnly = engine_test::unwritableDir(dir);
  struct Case {
    std::string args;
    std::string says;
  };
  // /dev/zero never ends, so reading has to stop at the limit and can't wait for the end of the
  // file. /dev/full opens like any file, but each write to it fails for lack of space, so the
  // fault shows only once the log is written to.
  const Case cases[] = {
      {"--play deep.play", "deep.play:2: expect global Introductionlevel ...: the value is nested deeper than 64"},
      {"--play nul.play", "nul.play:3: wait\\0 1: a NUL byte (shown as \\0) at column 5"},
      {"--play /dev/zero", "the script /dev/zero is larger than 16 MB"},
      {"--play big.play", "the script big.play is larger than 16 MB"},
      {"--play long.play", "long.play:3: wait 1111"},
      {"--log ok.play --play ok.play", "--log and --play name the same file ok.play"},
      {"--log link.play --play ok.play", "--log and --play name the same file ok.play"},
      {"--log /dev/full --play ok.play", "cannot write the log file /dev/full: No space left on device"},
      {"--writable '" + readOnly + "' --play ok.play", "cannot use " + readOnly + " as the writable directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(run("--headless " + assets + c.args), 2) << output.substr(0, 2000);
    EXPECT_NE(output.find(c.says), std::string::npos) << output.substr(0, 2000);
    // A NUL from the script must appear as the two characters \0 and never as the raw byte.
    EXPECT_EQ(output.find('\0'), std::string::npos);
    EXPECT_LT(output.size(), 1000u) << "a message quotes at most the start of a line: " << output.substr(0, 2000);
  }
  EXPECT_EQ(read("ok.play"), okScript) << "the script is never overwritten";
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.play"));
}

// Hours of play must not grow the program: what it records is streamed to --log, not kept. Peak
// memory after 2,100 scene changes stays within a little of that after 100. Kept entries grew it by
// about 10 MB here; the allocator alone moves the peak by up to a megabyte on a loaded machine.
TEST_F(PlayProgram, MemoryStaysFlatAcrossSceneChanges) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer keeps freed memory aside: peak memory says nothing here";
#endif
  // Both scripts have as many lines, so only the scene changes differ (the parsed script is kept).
  auto script = [&](const std::string& name, int changes) {
    std::string text = "seed 1\nwait 1.5\n";
    // Each turn adds two lines in either branch. The levels go round from 1 to 27: i = 26 gives 27
    // and i = 27 gives 1 again. The wait 0 lines of the filler play no frame, so they add to the
    // script and to nothing else.
    for (int i = 0; i < 2100; ++i)
      text += i < changes ? "level " + std::to_string(i % 27 + 1) + "\nwait 1\n" : "wait 0\nwait 0\n";
    write(name, text);
  };
  script("few.play", 100);
  script("many.play", 2100);
  const std::string args = std::string("--headless --assets '") + TEST_ASSETS_DIR + "' --log run.log --play ";
  auto peakKilobytes = [] {
    rusage usage{};
    // Gives the largest peak among the children waited for so far, in kilobytes on Linux. It can
    // never go down, so the short script has to run first; the second reading then rises only if
    // the long one needed more.
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
  };
  ASSERT_EQ(run(args + "few.play"), 0) << output;
  const long few = peakKilobytes();
  ASSERT_EQ(run(args + "many.play"), 0) << output;
  const long many = peakKilobytes();
  // 4096 KB lies well above the megabyte the allocator may add and well below the 10 MB that kept
  // entries would cost.
  EXPECT_LT(many - few, 4096) << "peak " << few << " KB after 100 changes, " << many << " KB after 2,100";
  EXPECT_NE(read("run.log").find("\"kind\":\"scene\""), std::string::npos) << "the log still has everything";
}

TEST_F(PlayProgram, LogLinesStartWithTimeAndKind) {
  ASSERT_EQ(run(std::string("--headless --assets '") + TEST_ASSETS_DIR + "' --seed 1 --log run.log --play ok.play"), 0)
      << output;
  std::istringstream log(read("run.log"));
  std::string line;
  std::vector<std::string> kinds;
  while (std::getline(log, line)) {
    SCOPED_TRACE(line);
    // Looked up in the raw line, since parsing into a JSON object loses the order of the keys.
    // Time and kind have to come first so that the lines can be read and searched as plain text.
    EXPECT_EQ(line.rfind("{\"t\":", 0), 0u);
    EXPECT_NE(line.find(",\"kind\":"), std::string::npos);
    nlohmann::json j = nlohmann::json::parse(line);
    EXPECT_TRUE(j["t"].is_number());
    kinds.push_back(j["kind"]);
    // A scene is logged under the class name of its layer, and ok.play starts the demo.
    if (j["kind"] == "scene") {
      EXPECT_EQ(j["name"], "DemoLayer");
    }
  }
  // An empty or missing log would pass the loop above without one check, so these two searches
  // also make sure that there were entries to look at.
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), "scene"), kinds.end());
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), "screen"), kinds.end());
}

}  // namespace
