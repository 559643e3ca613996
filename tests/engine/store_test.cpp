/*
 * Exercises the key-value store through its public calls and then looks at what it left on disk,
 * in the log and in the journal. Values are set in memory, flush writes them to store.json in the
 * writable path, and reload drops the memory and reads the file again, which stands for a restart
 * of the program. The store, FileUtils, the log recorder and the journal are shared by the whole
 * process, so tests point the store at temporary directories and clear the log before counting
 * warnings. The later tests cover damaged files, links, odd file types and failing writes, where
 * earlier data must survive.
 */
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/testing/Harness.h"

#include "temp_dir.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <variant>

#include <gtest/gtest.h>

using engine::FileUtils;
using engine::KeyValueStore;
using engine_test::TempDir;

namespace {

// Reads raw bytes, so embedded NULs and line ends come back unchanged. A file that cannot be
// opened gives an empty string, not an error.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content. The temporary stream closes at the end of the statement, so the
// bytes are in the file before the next line runs.
void writeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Counts since the last LogRecorder::clear, so a test has to clear the log before the part it
// wants to measure.
size_t storeWarnings() {
  size_t n = 0;
  for (const auto& line : engine::LogRecorder::lines())
    if (line.tag == "store" && line.priority == engine::LogPriority::Warn) ++n;
  return n;
}

// Compares bytes because == takes -0.0 and 0.0 as equal and would hide a lost sign. NaN is the
// exception: two NaNs match whatever their bits.
bool sameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

// Gives each test an empty directory of its own and puts the previous writable path back
// afterwards, since the store outlives the tests.
class StoreTest : public ::testing::Test {
 protected:
  // The order matters: the path is switched first, then reload drops what an earlier test left in
  // memory, and the log is cleared last so that nothing logged by the reload is counted.
  void SetUp() override {
    savedWritable_ = FileUtils::instance().getWritablePath();
    ASSERT_TRUE(FileUtils::instance().setWritablePath(dir.path));
    store().reload();
    engine::Journal::clear();
    engine::LogRecorder::clear();
  }
  static KeyValueStore& store() { return KeyValueStore::instance(); }
  // Runs before the members are destroyed, so the path moves away from the temporary directory
  // while that still exists.
  void TearDown() override {
    if (!savedWritable_.empty()) FileUtils::instance().setWritablePath(savedWritable_);
  }
  std::string file() const { return dir / "store.json"; }
  TempDir dir;

 private:
  // The path in force before the test. Empty means there was none to go back to, and TearDown then
  // leaves the path alone.
  std::string savedWritable_;
};

// Every type, with keys and values that are awkward for a text file.
TEST_F(StoreTest, EveryTypeRoundTripsThroughTheFile) {
  using Value = std::variant<bool, int, float, std::string>;
  // Strings with an embedded NUL need their length spelt out, 7 for the key and 9 for the value,
  // or they would end at the NUL.
  const std::pair<std::string, Value> cases[] = {
      {"soundOn", true},
      {"musicOn", false},
      {"level", 7},
      {"min", INT_MIN},
      {"max", INT_MAX},
      {"volume", 0.1f},
      {"negZero", -0.0f},
      {"big", FLT_MAX},
      {"tiny", FLT_TRUE_MIN},
      {"nan", NAN},
      {"inf", INFINITY},
      {"-inf", -INFINITY},
      {"name", std::string("Sara")},
      {"empty", std::string()},
      {"", std::string("empty key")},
      {"arabic \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", std::string("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7")},
      {std::string("nul\0key", 7), std::string("nul\0value", 9)},
      {"bytes\xFF\xFE", std::string("\xC0\x80\xFF not utf-8")},
      {"quote\"back\\slash\n", std::string("{\"format\":1,\"entries\":[]}")},
      {std::string(5000, 'k'), std::string(100000, 'v')},
  };
  // Each getter gets a default that differs from the stored value, for example !*b for a bool, so
  // a key that was lost or has changed type cannot pass by luck.
  auto check = [&](const char* when) {
    for (const auto& [key, value] : cases) {
      SCOPED_TRACE(std::string(when) + " key " + testing::PrintToString(key));
      if (auto* b = std::get_if<bool>(&value)) {
        EXPECT_EQ(store().getBool(key, !*b), *b);
      } else if (auto* i = std::get_if<int>(&value)) {
        EXPECT_EQ(store().getInt(key, 12345), *i);
      } else if (auto* f = std::get_if<float>(&value)) {
        EXPECT_TRUE(sameFloat(store().getFloat(key, 42.0f), *f));
      } else {
        EXPECT_EQ(store().getString(key, "default"), std::get<std::string>(value));
      }
    }
  };
  // The lambda renames key in its capture because a structured binding cannot be captured directly
  // before C++20.
  for (const auto& [key, value] : cases)
    std::visit(
        [&, &key = key](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // The type is fixed at compile time, so the setter called is the one for the stored
          // alternative, without a conversion between bool, int and float.
          if constexpr (std::is_same_v<T, bool>) store().setBool(key, v);
          else if constexpr (std::is_same_v<T, int>) store().setInt(key, v);
          else if constexpr (std::is_same_v<T, float>) store().setFloat(key, v);
          else store().setString(key, v);
        },
        value);
  // Checked before and after the trip through the file, which separates a fault in memory from one
  // in writing or parsing.
  check("in memory");
  ASSERT_TRUE(store().flush());
  store().reload();
  check("after reload");
  EXPECT_EQ(storeWarnings(), 0u);
}

TEST_F(StoreTest, AKeyOfAnotherTypeReadsAsTheDefault) {
  store().setInt("n", 3);
  store().setString("s", "3");
  store().setBool("b", true);
  store().setFloat("f", 3.0f);
  ASSERT_TRUE(store().flush());
  store().reload();
  // Nothing is converted between types, not even the string "3" to an int or an int to a float.
  EXPECT_EQ(store().getString("n", "d"), "d");
  EXPECT_FLOAT_EQ(store().getFloat("n", -1), -1);
  EXPECT_EQ(store().getInt("s", -1), -1);
  EXPECT_EQ(store().getInt("b", -1), -1);
  // The stored 3.0 is a whole number and could look like an int in the file. The type has to be
  // saved with it for this to give the default.
  EXPECT_EQ(store().getInt("f", -1), -1);
  EXPECT_FALSE(store().getBool("n", false));
  EXPECT_EQ(store().getInt("missing", 9), 9);
  // Setting a key again with another type replaces it.
  store().setString("n", "now text");
  EXPECT_EQ(store().getInt("n", -1), -1);
  EXPECT_EQ(store().getString("n"), "now text");
}

TEST_F(StoreTest, MissingFileReadsAsDefaultsWithOneWarning) {
  engine::LogRecorder::clear();
  store().reload();
  // Two reads follow the reload, yet one warning is expected: the file is looked for once, not at
  // each get.
  EXPECT_EQ(store().getInt("level", 5), 5);
  EXPECT_EQ(store().getBool("flag", true), true);
  // The name is appended without a separator, so the writable path is expected to end in one.
  EXPECT_EQ(store().filePath(), FileUtils::instance().getWritablePath() + "store.json");
  EXPECT_EQ(storeWarnings(), 1u);
  EXPECT_FALSE(std::filesystem::exists(file()));  // reading writes nothing
}

// A harness's own fresh directory has no store yet, as expected: nothing to warn about. A
// directory it is given is treated as the window treats its directory.
TEST(StoreInHarness, FreshHarnessDirectoryIsQuietAndAGivenOneWarns) {
  {
    // Lives in a block of its own so that it is gone before the second harness is built.
    engine::testing::Harness h;
    EXPECT_EQ(KeyValueStore::instance().getInt("level", 5), 5);
    EXPECT_EQ(storeWarnings(), 0u);
    // Pointed elsewhere afterwards, a missing store is worth a word again.
    TempDir other;
    ASSERT_TRUE(FileUtils::instance().setWritablePath(other.path));
    EXPECT_EQ(KeyValueStore::instance().getInt("level", 5), 5);
    EXPECT_EQ(storeWarnings(), 1u);
  }
  TempDir given;
  engine::testing::HarnessOptions o;
  o.writableDir = given.path;
  // The first block already caused a warning, yet 1 is expected below, not 2, so the log must not
  // carry over from one harness to the next.
  engine::testing::Harness h(o);
  EXPECT_EQ(KeyValueStore::instance().getInt("level", 5), 5);
  EXPECT_EQ(storeWarnings(), 1u);
}

TEST_F(StoreTest, UnreadableFileWarnsOnceAndIsRewrittenAtTheNextFlush) {
  // The format has to be the number 1 itself: "1", true and 1.5 are refused and not converted. The
  // garbage string is given its length, 10, because it contains a NUL.
  const std::string cases[] = {
      "",
      "  \n\t",
      "{not json",
      "[1,2,3]",
      "{\"format\":2,\"entries\":[]}",
      "{\"format\":1,\"entries\":{}}",
      std::string("\xFF\x00\x01garbage", 10),
      "{\"format\":1,\"entries\":[{\"key\":\"level\",\"type\":\"int\",\"value\":4}",  // cut short
      // A format that is not a number.
      "{\"format\":\"1\",\"entries\":[]}",
      "{\"format\":null,\"entries\":[]}",
      "{\"format\":[1],\"entries\":[]}",
      "{\"format\":{},\"entries\":[]}",
      "{\"format\":true,\"entries\":[]}",
      "{\"format\":1.5,\"entries\":[]}",
      "{\"entries\":[]}",
  };
  for (const auto& content : cases) {
    SCOPED_TRACE(testing::PrintToString(content));
    writeFile(file(), content);
    engine::LogRecorder::clear();
    store().reload();
    // The cut-short case holds level 4 in a complete entry, but the default 1 is expected: a file
    // that does not parse as a whole gives no values at all.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(store().getInt("level", 1), 1);
    EXPECT_FALSE(store().getBool("x", false));
    EXPECT_EQ(storeWarnings(), 1u);

    ASSERT_TRUE(store().flush());  // nothing set: the file is rewritten anyway
    store().reload();
    store().getInt("level", 1);
    // Still 1 after a second reload: had the flush left the bad file in place, reading it would
    // have added another warning.
    EXPECT_EQ(storeWarnings(), 1u);
    store().setInt("level", 2);
    ASSERT_TRUE(store().flush());
    store().reload();
    EXPECT_EQ(store().getInt("level", 1), 2);
    EXPECT_EQ(storeWarnings(), 1u);
  }
}

// Looks for a piece of text in the store's warnings, where storeWarnings gives just their number.
bool warned(const std::string& part) {
  for (const auto& line : engine::LogRecorder::lines())
    if (line.tag == "store" && line.priority == engine::LogPriority::Warn && line.text.find(part) != std::string::npos)
      return true;
  return false;
}

// What the rewrite would lose is kept beside the store, one copy, before the first save.
TEST_F(StoreTest, AFileThatCouldNotBeReadIsKeptBesideTheStoreAtTheFirstFlush) {
  const std::string cases[] = {
      "{not json",
      "{\"format\":2,\"entries\":[{\"key\":\"level\",\"type\":\"int\",\"value\":4}]}",  // a newer game's
      "{\"format\":\"1\",\"entries\":[]}",
      "{\"format\":1,\"entries\":[{\"key\":\"level\",\"type\":\"int\",\"value\":4}",  // cut short
      "{\"format\":1,\"entries\":[{\"key\":\"a\",\"type\":\"int\",\"value\":1},{\"key\":\"b\"}]}",  // one bad entry
      std::string("\xFF\x00\x01garbage", 10),
  };
  // The directory is shared by all the cases, so from the second one on this name is already taken
  // by the previous case's copy, which must be replaced.
  const std::string bad = file() + ".bad";
  for (const auto& content : cases) {
    SCOPED_TRACE(testing::PrintToString(content));
    writeFile(file(), content);
    engine::LogRecorder::clear();
    store().reload();
    // Only a read so far. The copy is made at the flush, but the warning naming its place is
    // already expected here.
    store().getInt("level");
    EXPECT_TRUE(warned(bad)) << "the warning says where the file will be kept";
    if (content.find("garbage") == std::string::npos) {
      EXPECT_EQ(readFile(file()), content) << "reading changes nothing";
    }
    store().setInt("level", 9);
    ASSERT_TRUE(store().flush());
    EXPECT_EQ(readFile(bad), content) << "kept as it was, replacing an earlier copy";
    store().reload();
    EXPECT_EQ(store().getInt("level"), 9);
    // The warning from the bad file is the one counted; reading the rewritten file adds none.
    EXPECT_EQ(storeWarnings(), 1u);
    // Only the first flush after reading it: later ones leave the copy alone.
    store().setInt("level", 10);
    ASSERT_TRUE(store().flush());
    EXPECT_EQ(readFile(bad), content);
    // The list must match exactly, so it also rules out leftover temporary files and numbered
    // copies.
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"store.json", "store.json.bad"}));
  }
}

TEST_F(StoreTest, NothingIsKeptAsideForAMissingOrEmptyFileOrAGoodOne) {
  // nullopt stands for no file at all. Empty and blank files hold no data that a rewrite could
  // lose, so they get no copy either.
  const std::optional<std::string> cases[] = {std::nullopt, "", " \n", "{\"format\":1,\"entries\":[]}"};
  for (const auto& content : cases) {
    SCOPED_TRACE(testing::PrintToString(content));
    // Clears what the previous case saved, or the nullopt case could depend on its place in the
    // list. Removing a file that is not there is no error.
    std::filesystem::remove(file());
    if (content) writeFile(file(), *content);
    store().reload();
    store().setInt("level", 3);
    ASSERT_TRUE(store().flush());
    EXPECT_EQ(dir.list(), std::vector<std::string>{"store.json"});
  }
}

// When store.json.bad is taken by something that is no earlier copy (a directory, a FIFO, a
// link), the file goes under the first free store.json.bad.N, so the game saves again; what
// stands at the other names is left as it was. With every name taken, nothing is overwritten.
TEST_F(StoreTest, AStoreThatCannotBeKeptAsBadGoesUnderTheNextFreeName) {
  TempDir elsewhere;
  // Target of the link case. Its content is checked at the end, because writing through the link
  // would change this file and not the link.
  writeFile(elsewhere / "other.json", "theirs");
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> take;  // what stands beside the store before the save
    const char* keptAs;  // "" = it cannot be kept: nothing is written
  };
  // The directories at store.json.bad have a folder inside, so a plain remove cannot clear them
  // out of the way.
  const Case cases[] = {
      {"a directory", [](const TempDir& d) { std::filesystem::create_directories(d / "store.json.bad/full"); },
       "store.json.bad.1"},
      {"a directory and an earlier numbered copy",
       [](const TempDir& d) {
         std::filesystem::create_directories(d / "store.json.bad/full");
         writeFile(d / "store.json.bad.1", "earlier");
       },
       "store.json.bad.2"},
      {"a FIFO", [](const TempDir& d) { ASSERT_EQ(::mkfifo((d / "store.json.bad").c_str(), 0644), 0); },
       "store.json.bad.1"},
      {"a link to a file elsewhere",
       [&](const TempDir& d) { std::filesystem::create_symlink(elsewhere / "other.json", d / "store.json.bad"); },
       "store.json.bad.1"},
      {"every name",
       [](const TempDir& d) {
         std::filesystem::create_directories(d / "store.json.bad/full");
         // Takes the numbers 1 to 99, which with store.json.bad itself uses up the names the store
         // tries.
         for (int n = 1; n <= 99; ++n) std::filesystem::create_directories(d / ("store.json.bad." + std::to_string(n)));
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so the names taken in one do not affect the next.
    TempDir home;
    c.take(home);
    writeFile(home / "store.json", "{not json");
    const std::vector<std::string> before = home.list();
    ASSERT_TRUE(FileUtils::instance().setWritablePath(home.path));
    // Cleared after the path change and before the first access, since the getInt below is what
    // makes the store read the new directory and warn.
    engine::LogRecorder::clear();
    store().getInt("level");
    store().setInt("level", 3);
    if (*c.keptAs == '\0') {
      EXPECT_TRUE(warned("cannot be kept aside"));
      EXPECT_FALSE(store().flush());
      // With no name left for the copy, refusing the save is what keeps the unreadable original
      // from being lost.
      EXPECT_EQ(readFile(home / "store.json"), "{not json");
      EXPECT_EQ(home.list(), before);
      EXPECT_EQ(store().getInt("level"), 3) << "still in memory";
      continue;
    }
    EXPECT_TRUE(warned(home / c.keptAs)) << "the warning says where the file will be kept";
    ASSERT_TRUE(store().flush());
    EXPECT_EQ(readFile(home / c.keptAs), "{not json");
    EXPECT_NE(readFile(home / "store.json").find("\"level\""), std::string::npos);
    // The expected listing is the old one plus the copy, sorted to match the order of list().
    // store.json was already there, so any other change to the names fails the comparison.
    std::vector<std::string> after = before;
    after.push_back(c.keptAs);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(home.list(), after);
    store().reload();
    EXPECT_EQ(store().getInt("level"), 3);
  }
  EXPECT_EQ(readFile(elsewhere / "other.json"), "theirs");
  // The last home directory was removed at the end of the loop, so the path goes back to one that
  // still exists.
  ASSERT_TRUE(FileUtils::instance().setWritablePath(dir.path));
}

TEST_F(StoreTest, TemporaryFilesOfAnUnfinishedSaveAreRemovedWhenTheStoreIsRead) {
  store().setInt("level", 4);
  ASSERT_TRUE(store().flush());
  writeFile(dir / ".store.json.tmp.Ab12Cd", "{\"format\":1,");  // killed during a save
  writeFile(dir / ".store.json.tmp.000000", "");
  // Differs from the store's temporary names in the base name, and the next file lacks the leading
  // dot and the ending. Neither may be caught by the cleanup.
  writeFile(dir / ".other.json.tmp.Ab12Cd", "not ours");
  writeFile(dir / "store.json.tmp", "not ours either");
  store().reload();
  EXPECT_EQ(store().getInt("level"), 4);
  EXPECT_EQ(dir.list(), (std::vector<std::string>{".other.json.tmp.Ab12Cd", "store.json", "store.json.tmp"}));
}

TEST_F(StoreTest, AStoreThatIsALinkStaysOne) {
  TempDir elsewhere;
  // First the text put into the link, then the full path it leads to. They differ for the relative
  // link, which is resolved from the directory that holds it.
  const std::pair<std::string, std::string> links[] = {
      {elsewhere / "saved.json", elsewhere / "saved.json"},  // absolute
      {"kept/saved.json", dir / "kept/saved.json"},  // relative to the link's directory
  };
  std::filesystem::create_directories(dir / "kept");
  for (const auto& [link, target] : links) {
    SCOPED_TRACE(link);
    // Removes the link itself, not the file it points to.
    std::filesystem::remove(file());
    std::filesystem::create_symlink(link, file());
    store().reload();  // the file it names does not exist yet
    store().setInt("level", 5);
    ASSERT_TRUE(store().flush());
    // Saved twice because the cases differ: the first flush creates the target through a link that
    // leads nowhere yet, the second replaces an existing file. Either could turn the link into a
    // plain file.
    store().setInt("level", 6);
    ASSERT_TRUE(store().flush());
    EXPECT_TRUE(std::filesystem::is_symlink(file()));
    EXPECT_NE(readFile(target).find("\"level\""), std::string::npos);
    store().reload();
    EXPECT_EQ(store().getInt("level"), 6);

    // Damages the target. The flush that follows has nothing new to save, but it still has to keep
    // the copy and rewrite the file.
    writeFile(target, "{broken");
    store().reload();
    ASSERT_TRUE(store().flush());
    EXPECT_TRUE(std::filesystem::is_symlink(file()));
    EXPECT_EQ(readFile(target + ".bad"), "{broken") << "kept beside the file it points to";
  }
}

// A store name that leads to something other than a regular file (as root, a link to /dev/null
// replaced the machine's /dev/null with a plain file) is refused with one warning: the game runs
// on defaults, and nothing is written, renamed or removed through it, now or on a later save.
TEST_F(StoreTest, ANameThatIsNoRegularFileIsRefusedAndNothingIsWrittenThroughIt) {
  TempDir elsewhere;
  ASSERT_EQ(::mkfifo((elsewhere / "fifo").c_str(), 0644), 0);
  std::filesystem::create_directories(elsewhere / "folder");
  std::filesystem::create_symlink(elsewhere / "fifo", elsewhere / "to-fifo");
  // Its target does not exist. A store that links straight to a missing file is accepted in the
  // test above; here it is reached through a second link, which is refused.
  std::filesystem::create_symlink(elsewhere / "gone", elsewhere / "dangling");
  // Named like a temporary file for a store called "fifo". Cleanup that followed the link to the
  // FIFO would delete it.
  writeFile(elsewhere / ".fifo.tmp.Ab12Cd", "not the store's to remove");
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;  // makes the store's name
    // Text the warning must contain. It names what the link leads to, or the store's own name when
    // that is no link.
    const char* says;
  };
  const Case cases[] = {
      {"a link to a FIFO", [&](const std::string& f) { std::filesystem::create_symlink(elsewhere / "fifo", f); },
       "which is a FIFO"},
      {"a link to a directory", [&](const std::string& f) { std::filesystem::create_symlink(elsewhere / "folder", f); },
       "which is a directory"},
      {"a link to a link to a FIFO",
       [&](const std::string& f) { std::filesystem::create_symlink(elsewhere / "to-fifo", f); }, "which is a FIFO"},
      {"a link to a dangling link",
       [&](const std::string& f) { std::filesystem::create_symlink(elsewhere / "dangling", f); },
       "which is a symbolic link"},
      {"a link to itself", [&](const std::string& f) { std::filesystem::create_symlink("store.json", f); },
       "which is a symbolic link"},
      {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, "store.json is a FIFO"},
      {"a directory", [](const std::string& f) { std::filesystem::create_directories(f + "/inside"); },
       "store.json is a directory"},
  };
  const std::vector<std::string> elsewhereBefore = elsewhere.list();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all because the directory case leaves a folder with content. It deletes a link
    // without following it, so the things in elsewhere survive.
    std::filesystem::remove_all(file());
    c.make(file());
    const std::vector<std::string> before = dir.list();
    engine::LogRecorder::clear();
    store().reload();
    EXPECT_EQ(store().getInt("level", 5), 5);
    store().setInt("level", 6);
    EXPECT_FALSE(store().flush());
    // A second save is refused like the first, and the count of warnings below shows that it adds
    // no new one.
    EXPECT_FALSE(store().flush());
    EXPECT_EQ(store().getInt("level"), 6) << "the run goes on with what it set";
    TempDir other;  // leaving the directory saves nothing there either
    ASSERT_TRUE(FileUtils::instance().setWritablePath(other.path));
    // Makes the store read the empty directory, which causes the second of the two warnings
    // expected below.
    store().getInt("level");
    ASSERT_TRUE(FileUtils::instance().setWritablePath(dir.path));
    EXPECT_EQ(storeWarnings(), 2u) << "one for the refused store, one for the empty directory visited";
    EXPECT_TRUE(warned(c.says));
    EXPECT_TRUE(warned(dir / "store.json"));
    for (const auto& line : engine::LogRecorder::lines())
      EXPECT_NE(line.priority, engine::LogPriority::Error) << line.text;
    EXPECT_EQ(dir.list(), before);
    EXPECT_EQ(elsewhere.list(), elsewhereBefore);
  }
  // The kind is taken from the name itself without following links, so to-fifo is a Link although
  // a FIFO is behind it. The first check also shows that the FIFO was not replaced by a plain
  // file.
  EXPECT_EQ(engine::fileKindAt(elsewhere / "fifo"), engine::FileKind::Fifo);
  EXPECT_EQ(engine::fileKindAt(elsewhere / "to-fifo"), engine::FileKind::Link);
}

TEST_F(StoreTest, BadEntriesAreSkippedWithOneWarningAndTheRestKept) {
  // Four of these entries are bad: a number above INT_MAX (2147483647), a string where a bool
  // belongs, a missing key and a value that is not hex. They share one warning, and the entries
  // around them still load.
  writeFile(file(), R"({"format":1,"entries":[
    {"key":"good","type":"int","value":3},
    {"key":"tooBig","type":"int","value":99999999999},
    {"key":"wrongType","type":"bool","value":"yes"},
    {"type":"int","value":1},
    {"key":"hexBad","type":"string","valueHex":"zz"},
    {"key":"name","type":"string","value":"Sara"}]})");
  store().reload();
  EXPECT_EQ(store().getInt("good"), 3);
  EXPECT_EQ(store().getString("name"), "Sara");
  EXPECT_EQ(store().getInt("tooBig", -1), -1);
  EXPECT_EQ(storeWarnings(), 1u);
}

TEST_F(StoreTest, UnflushedChangesAreLostOnRestartFlushedOnesKept) {
  store().setInt("level", 3);
  ASSERT_TRUE(store().flush());
  store().setInt("level", 4);
  store().setBool("other", true);
  store().reload();  // the program died before flushing
  EXPECT_EQ(store().getInt("level"), 3);
  // This key was set after the flush and was never in the file, so the default is read.
  EXPECT_FALSE(store().getBool("other"));
  EXPECT_EQ(dir.list(), std::vector<std::string>{"store.json"});
}

// A flush that fails part-way (here: the file size limit is hit while writing) keeps the
// previously flushed file intact and leaves no temporary file behind.
TEST_F(StoreTest, FailedFlushKeepsEarlierData) {
  store().setString("name", "Sara");
  ASSERT_TRUE(store().flush());
  std::string flushed = readFile(file());

  // 64 KiB is far above the limit of 1024 bytes set below, so the write has to fail after it has
  // begun.
  store().setString("name", std::string(64 * 1024, 'x'));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that flush can
  // report, so this has to come before the limit is lowered.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Just the soft limit is lowered. The hard one stays, which allows the process to raise the soft
  // limit again.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked after limit and handler are back, so a failed check cannot
  // leave them changed for later tests.
  bool ok = store().flush();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(ok);
  EXPECT_EQ(readFile(file()), flushed);
  EXPECT_EQ(dir.list(), std::vector<std::string>{"store.json"});
  EXPECT_EQ(store().getString("name").size(), 64u * 1024);  // still in memory
  // Nothing was set in between: after a failed flush the values still count as unsaved, and the
  // next flush writes them.
  ASSERT_TRUE(store().flush());
  store().reload();
  EXPECT_EQ(store().getString("name").size(), 64u * 1024);
}

TEST_F(StoreTest, ChangingTheWritablePathReadsTheOtherStore) {
  store().setInt("level", 1);
  ASSERT_TRUE(store().flush());
  store().setInt("unflushed", 5);

  TempDir other;
  ASSERT_TRUE(FileUtils::instance().setWritablePath(other.path));
  // The level of 1 belongs to the first directory and must not show through in the new one.
  EXPECT_EQ(store().getInt("level", -1), -1);
  store().setInt("level", 2);
  ASSERT_TRUE(store().flush());

  ASSERT_TRUE(FileUtils::instance().setWritablePath(dir.path));
  // Still 1, although 2 was saved in the meantime: each directory has its own values.
  EXPECT_EQ(store().getInt("level"), 1);
  EXPECT_EQ(store().getInt("unflushed"), 5);  // kept in the directory it was set in
}

TEST_F(StoreTest, EverySetIsJournaled) {
  store().setBool("b", true);
  store().setInt("i", -3);
  store().setFloat("f", 0.8f);
  store().setString("s", "text");
  store().setString("odd\xFF", "\xFE");
  store().setInt("i", -3);  // the same value again still counts
  // One entry for each of the six sets, in the order they were made.
  const auto& entries = engine::Journal::entries();
  ASSERT_EQ(entries.size(), 6u);
  for (const auto& e : entries) EXPECT_EQ(e.kind, "store");
  EXPECT_EQ(entries[0].fields, (nlohmann::json{{"key", "b"}, {"value", true}}));
  EXPECT_EQ(entries[1].fields, (nlohmann::json{{"key", "i"}, {"value", -3}}));
  // 0.8f widened to double would be about 0.80000001, so an exact 0.8 means the journal stores the
  // short decimal form of the float.
  EXPECT_EQ(entries[2].fields["value"].get<double>(), 0.8);
  EXPECT_EQ(entries[3].fields, (nlohmann::json{{"key", "s"}, {"value", "text"}}));
  // By default dump throws on strings that are not valid UTF-8, and here both the key and the
  // value hold such bytes.
  EXPECT_NO_THROW((void)entries[4].toJson().dump());  // non-UTF-8 bytes are made printable
  EXPECT_EQ(entries[5].fields, entries[1].fields);
}

}  // namespace
