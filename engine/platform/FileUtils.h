#pragma once
// Where files are found and written: the search path for assets, the writable directory for
// saved state, and atomic writes so a crash mid-write never loses what was written before.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FileUtils {
 public:
  static FileUtils& instance();

  // Creates the directory when missing. The stored path always ends with '/'. On failure
  // (empty name, cannot create, cannot write into it) logs an error, keeps the previous path and
  // returns false.
  // Until set, the writable path is "" (nothing is saved).
  bool setWritablePath(const std::string& dir);
  const std::string& getWritablePath() const { return writablePath_; }

  // Each entry is stored with a trailing '/' (an empty entry means the current directory).
  void setSearchPaths(std::vector<std::string> paths);
  void addSearchPath(const std::string& dir);  // appended, unless already present
  const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

  // An absolute path is taken as it is if the file exists; a relative name is looked up through
  // the search paths in order, then relative to the current directory. "" when not found.
  std::string fullPathForFilename(const std::string& name) const;
  bool isFileExist(const std::string& name) const;

  // Read a whole file, resolving the name as fullPathForFilename does. nullopt when the file is
  // missing or unreadable.
  std::optional<std::string> readText(const std::string& path) const;
  std::optional<std::vector<uint8_t>> readBytes(const std::string& path) const;

  // Writes a temporary file in the same directory and renames it over `path`, so readers see
  // either the old or the new content. The path is taken as it is: only a regular file there is
  // replaced; anything else (a directory, a link, a FIFO, a device) is left alone and logged.
  // Returns false (leaving no temporary file and the old content untouched) when any step fails.
  bool writeFileAtomic(const std::string& path, std::string_view bytes) const;
  bool writeFileAtomic(const std::string& path, std::span<const uint8_t> bytes) const;

 private:
  FileUtils() = default;
  std::string writablePath_;
  std::vector<std::string> searchPaths_;
};

// Which file a path holds, as it is now: one written anew (a new inode, size or modification
// time) is another file. Whoever keeps what it read from a file compares the stamp taken before
// reading it with the file's stamp later.
struct FileStamp {
  bool known = false;  // false when there was no file to stamp
  uint64_t device = 0, inode = 0;
  int64_t size = 0, modified = 0;
  bool operator==(const FileStamp& o) const;  // false when either is not known
};
FileStamp fileStampOf(const std::string& path);

// What a name itself is (a link is not followed); None when there is nothing of that name.
enum class FileKind { None, Regular, Directory, Link, Fifo, Socket, Device };
FileKind fileKindAt(const std::string& path);
// "nothing", "a regular file", "a directory", "a symbolic link", "a FIFO", "a socket", "a device".
const char* describeFileKind(FileKind kind);

// Names and stored text are raw bytes; JSON (journal, logs, the store file) needs UTF-8.
bool isValidUtf8(std::string_view text);
// The text with every byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);
// Outside text as a message quotes it: whole up to `limit` bytes; longer, its start (cut between
// characters) then "... (N characters)".
std::string excerpt(std::string_view text, std::size_t limit = 200);

}  // namespace engine
