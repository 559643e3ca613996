/*
 * Checks how files are found, read and replaced, and how text is shortened and repaired for
 * messages. The FilesTest cases share one FileUtils instance, so the fixture saves its paths,
 * empties the search list, and puts the paths back afterwards, while the files themselves live in
 * a temporary directory. Where a refusal must be explained, the log recorder is cleared just
 * before the call, so that the single line found belongs to it. The excerpt and UTF-8 tests are
 * plain tables and touch no files.
 */
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

#include "temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

using engine::FileUtils;
using engine_test::TempDir;

namespace {

// Sets up files through the standard library rather than FileUtils, so a test doesn't depend on
// the code it checks. Parent directories are made as needed, and binary mode keeps the bytes as
// given.
void writeFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSearch_ = files().getSearchPaths();
    savedWritable_ = files().getWritablePath();
    // With no search paths left over, a name can resolve only through what the test itself adds,
    // or the current directory.
    files().setSearchPaths({});
  }
  void TearDown() override {
    files().setSearchPaths(savedSearch_);
    // An empty saved path means there was none to restore, and setWritablePath refuses an empty
    // string anyway.
    if (!savedWritable_.empty()) files().setWritablePath(savedWritable_);
  }
  static FileUtils& files() { return FileUtils::instance(); }
  TempDir dir;

 private:
  std::vector<std::string> savedSearch_;
  std::string savedWritable_;
};

TEST_F(FilesTest, WritablePathIsCreatedAndEndsWithSlash) {
  // One path lacks the final slash and one has it: the slash must be added to the first and not
  // doubled on the second. Both need several missing levels created.
  for (std::string suffix : {"a/b/c", "d/e/"}) {
    std::string target = dir / suffix;
    ASSERT_TRUE(files().setWritablePath(target));
    EXPECT_TRUE(std::filesystem::is_directory(target));
    const std::string& stored = files().getWritablePath();
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.back(), '/');
    EXPECT_NE(stored.substr(stored.size() - 2), "//");
  }
}

TEST_F(FilesTest, BadWritablePathKeepsThePreviousOne) {
  ASSERT_TRUE(files().setWritablePath(dir.path));
  // Taken as a copy, so the comparison after the refused calls is against the old value.
  std::string before = files().getWritablePath();
  writeFile(dir / "plain", "x");
  EXPECT_FALSE(files().setWritablePath(""));
  EXPECT_FALSE(files().setWritablePath(dir / "plain/sub"));  // under a regular file
  // One that exists but takes no files: every save would fail later.
  const std::string readOnly = engine_test::unwritableDir(dir);
  // Drops whatever the two refusals above logged; the count of one below is for the read-only
  // directory alone.
  engine::LogRecorder::clear();
  EXPECT_FALSE(files().setWritablePath(readOnly));
  ASSERT_EQ(engine::LogRecorder::lines().size(), 1u);
  EXPECT_NE(engine::LogRecorder::lines()[0].text.find("cannot write into \"" + readOnly + "\""), std::string::npos)
      << engine::LogRecorder::lines()[0].text;
  EXPECT_EQ(files().getWritablePath(), before);
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"plain", "read-only"})) << "the probe leaves nothing";
  // An accepted path must leave no trace of the probe either, so the listing is compared again.
  ASSERT_TRUE(files().setWritablePath(dir.path));
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"plain", "read-only"}));
}

TEST_F(FilesTest, SearchPathRules) {
  writeFile(dir / "first/both.png", "1");
  writeFile(dir / "second/both.png", "2");
  writeFile(dir / "second/only2.png", "2");
  writeFile(dir / "second/sub/deep.png", "3");
  writeFile(dir / "cwd/here.png", "4");
  std::filesystem::create_directories(dir / "first/adir");
  files().setSearchPaths({dir / "first", dir / "second/"});
  EXPECT_EQ(files().getSearchPaths(), (std::vector<std::string>{dir / "first/", dir / "second/"}));
  // Given without the slash, while the stored entry has one, so duplicates must be recognised
  // after the slash is added.
  files().addSearchPath(dir / "first");  // already there
  EXPECT_EQ(files().getSearchPaths().size(), 2u);

  // The current directory belongs to the whole process and is put back at the end. The checks in
  // between are EXPECTs, which carry on after a failure; an ASSERT there could return before the
  // restore.
  std::string oldCwd = std::filesystem::current_path();
  ASSERT_EQ(::chdir((dir / "cwd").c_str()), 0);
  // An empty expected path means not found, and isFileExist must then say false for the same name.
  struct Case {
    std::string name, expected;
  } cases[] = {
      {"both.png", dir / "first/both.png"},  // earlier search path wins
      {"only2.png", dir / "second/only2.png"},
      {"sub/deep.png", dir / "second/sub/deep.png"},
      {"here.png", "here.png"},  // then the current directory
      {dir / "second/both.png", dir / "second/both.png"},  // absolute: as it is
      {dir / "second/nothing.png", ""},
      {"nothing.png", ""},
      {"adir", ""},  // a directory is not a file
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(files().fullPathForFilename(c.name), c.expected) << c.name;
    EXPECT_EQ(files().isFileExist(c.name), !c.expected.empty()) << c.name;
  }
  // Must run before the directory is changed back, since this name resolves only through the
  // current directory.
  EXPECT_EQ(files().readText("here.png"), "4");
  ASSERT_EQ(::chdir(oldCwd.c_str()), 0);
}

TEST_F(FilesTest, AtomicWriteReplacesContentAndLeavesNoTemporaryFile) {
  std::string path = dir / "data.bin";
  // The length, 3 + 1 + 3 = 7, is passed because the constructor would otherwise stop at the NUL
  // and keep only "one".
  std::string first("one\0two", 7);
  ASSERT_TRUE(files().writeFileAtomic(path, first));
  EXPECT_EQ(files().readText(path), first);
  // Four bytes replace seven, so a write that merely overwrote the start would leave three old
  // bytes behind.
  std::vector<uint8_t> second{0, 255, 1, 254};
  ASSERT_TRUE(files().writeFileAtomic(path, std::span<const uint8_t>(second)));
  EXPECT_EQ(files().readBytes(path), second);
  EXPECT_EQ(dir.list(), std::vector<std::string>{"data.bin"});

  // A missing parent directory is not created here, unlike for the writable path, and a path
  // ending in a slash names no file.
  EXPECT_FALSE(files().writeFileAtomic(dir / "missing-dir/x.bin", std::string_view("x")));
  EXPECT_FALSE(files().writeFileAtomic(dir.path + "/", std::string_view("x")));
  EXPECT_EQ(dir.list(), std::vector<std::string>{"data.bin"});
  // A missing file gives an empty optional, which a caller can tell from a file with no content.
  EXPECT_FALSE(files().readText(dir / "missing.txt").has_value());
  EXPECT_FALSE(files().readBytes(dir / "missing.txt").has_value());
}

// What a write may replace: a regular file, or a name that is free. Anything else standing there
// (made by the test in its own directory) is left as it was, and no temporary file stays behind.
TEST_F(FilesTest, AtomicWriteReplacesOnlyARegularFile) {
  writeFile(dir / "kept.txt", "kept");
  // Opening a FIFO for writing normally waits for a reader, so a write that opened its target
  // would hang here instead of failing.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  std::filesystem::create_directories(dir / "folder");
  // Relative link targets resolve from the directory holding the link, not from the current
  // directory.
  std::filesystem::create_symlink("kept.txt", dir / "to-file");
  std::filesystem::create_symlink("fifo", dir / "to-fifo");
  std::filesystem::create_symlink("nowhere", dir / "dangling");
  using engine::FileKind;
  struct Case {
    std::string name;
    FileKind kind;
    const char* said;
  };
  // Links are reported as links whatever they point to: "to-fifo" is not a FIFO, and "dangling" is
  // not None.
  const Case cases[] = {
      {"folder", FileKind::Directory, "a directory"},  {"fifo", FileKind::Fifo, "a FIFO"},
      {"to-file", FileKind::Link, "a symbolic link"},  {"to-fifo", FileKind::Link, "a symbolic link"},
      {"dangling", FileKind::Link, "a symbolic link"},
  };
  const std::vector<std::string> before = dir.list();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogRecorder::clear();
    EXPECT_EQ(engine::fileKindAt(dir / c.name), c.kind);
    EXPECT_FALSE(files().writeFileAtomic(dir / c.name, std::string_view("new")));
    EXPECT_EQ(engine::fileKindAt(dir / c.name), c.kind);
    EXPECT_EQ(dir.list(), before);
    // The clear comes before fileKindAt too, so looking up the kind must log nothing; the one line
    // is the refused write's.
    ASSERT_EQ(engine::LogRecorder::lines().size(), 1u);
    EXPECT_NE(engine::LogRecorder::lines()[0].text.find(c.name + " is " + c.said), std::string::npos)
        << engine::LogRecorder::lines()[0].text;
  }
  // Neither link was followed: the file behind "to-file" keeps its text, and the missing target of
  // "dangling" was not created.
  EXPECT_EQ(files().readText(dir / "kept.txt"), "kept");
  EXPECT_EQ(engine::fileKindAt(dir / "nowhere"), FileKind::None);
  EXPECT_EQ(engine::fileKindAt(dir / "kept.txt"), FileKind::Regular);
}

// Messages quote outside text; a line may be megabytes long.
TEST(ExcerptTest, LongTextIsCutBetweenCharactersWithItsLength) {
  const std::string arabic = "\xD9\x85";  // two bytes, one character
  // The limit counts bytes, but the reported length counts characters. "ab" plus two Arabic
  // letters is 6 bytes and 4 characters: a limit of 3 falls inside the first letter and backs up
  // to "ab", while 4 keeps that letter whole.
  struct Case {
    std::string text;
    std::size_t limit;
    std::string expected;
  } cases[] = {
      {"", 200, ""},
      {std::string(200, 'x'), 200, std::string(200, 'x')},
      {std::string(201, 'x'), 200, std::string(200, 'x') + "... (201 characters)"},
      {std::string(15 << 20, '1'), 10, "1111111111... (15728640 characters)"},
      {"ab" + arabic + arabic, 3, "ab... (4 characters)"},  // never half a character
      {"ab" + arabic + arabic, 4, "ab" + arabic + "... (4 characters)"},
  };
  for (const auto& c : cases) {
    // Shortened because one text is 15 MB and would flood a failure message.
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(engine::excerpt(c.text, c.limit), c.expected);
  }
}

TEST(Utf8Test, ValidationAndRepair) {
  // The UTF-8 bytes of U+FFFD, the replacement character.
  const std::string bad = "\xEF\xBF\xBD";
  // Valid text comes back unchanged, embedded NUL included. In bad text each rejected byte gets
  // its own replacement, so a three-byte surrogate becomes three. The literal after \xFF is split
  // because "b" is a hex digit and would join the escape.
  struct Case {
    std::string text;
    bool valid;
    std::string repaired;
  } cases[] = {
      {"", true, ""},
      {std::string("a\0b", 3), true, std::string("a\0b", 3)},
      {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", true, "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},  // Arabic
      {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},  // outside the BMP
      {"a\xFF"
       "b",
       false, "a" + bad + "b"},
      {"\x80", false, bad},  // lone continuation byte
      {"\xC0\x80", false, bad + bad},  // overlong NUL
      {"\xED\xA0\x80", false, bad + bad + bad},  // surrogate
      {"\xF4\x90\x80\x80", false, bad + bad + bad + bad},  // above U+10FFFF
      {"x\xE2\x82", false, "x" + bad + bad},  // truncated at the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::isValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
    EXPECT_EQ(engine::toValidUtf8(c.text), c.repaired) << testing::PrintToString(c.text);
  }
}

}  // namespace
