/*
 * Finds, reads and writes files for the engine, and holds helpers for UTF-8 text and file
 * identity. Reads go through fullPathForFilename, which tries the search paths in order, while
 * writeFileAtomic takes its path as given. Directories are stored with a trailing slash, so names
 * can be appended directly. The file kind and text helpers serve the write path, which refuses
 * special files and logs their names in a printable, shortened form.
 */
#include "engine/platform/FileUtils.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {
namespace fs = std::filesystem;

namespace {

// An empty name stays empty; adding a slash would turn the current directory into the root.
std::string withTrailingSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

bool isRegularFile(const std::string& path) {
  // The error code overload does not throw, so a path that cannot be examined simply counts as no
  // regular file.
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

template <class Container>
std::optional<Container> readWhole(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Container out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return out;
}

// One write call may take only part of the data: if 4 of 10 bytes go through, the pointer moves on
// by 4 and the loop tries the other 6. A call interrupted by a signal is repeated.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FileUtils& FileUtils::instance() {
  static FileUtils utils;
  return utils;
}

bool FileUtils::setWritablePath(const std::string& dir) {
  if (dir.empty()) {
    logPrint(LogPriority::Error, "engine", "writable path: empty directory name, keeping \"%s\"",
             writablePath_.c_str());
    return false;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  // This check decides, not the result of create_directories, so a directory that was already
  // there is accepted and a plain file of that name is not.
  if (!fs::is_directory(dir, ec)) {
    logPrint(LogPriority::Error, "engine", "writable path: cannot create directory \"%s\", keeping \"%s\"", dir.c_str(),
             writablePath_.c_str());
    return false;
  }
  // A directory that exists but takes no files (read-only) would fail every save later.
  std::string probe = withTrailingSlash(dir) + ".writable-XXXXXX";
  // mkstemp writes the chosen name over the X's in place, so probe then names the real file to
  // unlink.
  int fd = ::mkstemp(probe.data());
  if (fd < 0) {
    logPrint(LogPriority::Error, "engine", "writable path: cannot write into \"%s\" (%s), keeping \"%s\"", dir.c_str(),
             std::strerror(errno), writablePath_.c_str());
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  // Assigned only after every check has passed, so a failed call leaves the earlier path in use.
  writablePath_ = withTrailingSlash(dir);
  return true;
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
  searchPaths_.clear();
  // Going through addSearchPath adds the slashes and drops duplicates, keeping the first of each.
  for (auto& p : paths) addSearchPath(p);
}

void FileUtils::addSearchPath(const std::string& dir) {
  // The slash is added before comparing, so "res" and "res/" are one entry.
  std::string entry = withTrailingSlash(dir);
  for (const auto& existing : searchPaths_)
    if (existing == entry) return;
  searchPaths_.push_back(std::move(entry));
}

// Returns the first match, so earlier search paths win. A relative name is tried against the
// working directory last, and an absolute one skips the search. Empty means not found.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (name.empty()) return {};
  if (name.front() == '/') return isRegularFile(name) ? name : std::string();
  for (const auto& dir : searchPaths_) {
    std::string candidate = dir + name;
    if (isRegularFile(candidate)) return candidate;
  }
  return isRegularFile(name) ? name : std::string();
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

std::optional<std::string> FileUtils::readText(const std::string& path) const {
  // A name that is not found becomes an empty path, which readWhole turns into nullopt; an empty
  // file gives an empty string instead.
  return readWhole<std::string>(fullPathForFilename(path));
}

std::optional<std::vector<uint8_t>> FileUtils::readBytes(const std::string& path) const {
  return readWhole<std::vector<uint8_t>>(fullPathForFilename(path));
}

bool FileUtils::writeFileAtomic(const std::string& path, std::span<const uint8_t> bytes) const {
  return writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool FileUtils::writeFileAtomic(const std::string& path, std::string_view bytes) const {
  if (path.empty() || path.back() == '/') return false;
  // A rename would put a plain file in place of whatever is there, a device or a link included.
  if (FileKind kind = fileKindAt(path); kind != FileKind::None && kind != FileKind::Regular) {
    logPrint(LogPriority::Error, "engine", "%s is %s, not a regular file; it is not replaced",
             excerpt(toValidUtf8(path)).c_str(), describeFileKind(kind));
    return false;
  }
  fs::path target(path);
  fs::path dir = target.parent_path();
  // The temporary file sits beside the target because rename cannot cross file systems:
  // "save/a.txt" is first written as "save/.a.txt.tmp." plus six random characters.
  std::string pattern =
      (dir.empty() ? std::string() : dir.string() + "/") + "." + target.filename().string() + ".tmp.XXXXXX";
  std::vector<char> tempName(pattern.begin(), pattern.end());
  tempName.push_back('\0');
  int fd = ::mkstemp(tempName.data());
  if (fd < 0) return false;
  // mkstemp creates the file for its owner only, hence the fchmod. The data is synced before the
  // rename, so that after a crash the final name does not point to half-written contents.
  bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  // close stands first so that it runs even when an earlier step failed.
  ok = (::close(fd) == 0) && ok;
  // The rename swaps the file in one step: a reader sees the old contents or the new, not a
  // mixture.
  if (ok) ok = ::rename(tempName.data(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tempName.data());
    return false;
  }
  // Make the rename itself durable.
  int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  // Failure here does not change the result, as the new file is already in place.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

namespace {
// Length of the well-formed UTF-8 sequence starting at text[i], or 0 if there is none.
size_t utf8SequenceLength(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t len;
  // Range allowed for the second byte; some lead bytes narrow it below. E0 80 80 fails because 80
  // is under A0.
  unsigned char lo = 0x80, hi = 0xBF;
  // C0 and C1 are left out because they could only start overlong forms.
  if (c >= 0xC2 && c <= 0xDF) len = 2;
  else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;  // no overlong forms
    else if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    else if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // Must come before the later bytes are read, as a sequence cut off by the end of the text would
  // be read past it.
  if (i + len > text.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (size_t k = 2; k < len; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return len;
}
}  // namespace

bool isValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    size_t n = utf8SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string toValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t n = utf8SequenceLength(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Skips a single byte, so each stray byte gets its own U+FFFD: a text ending in E2 82 gains
      // two.
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

FileStamp fileStampOf(const std::string& path) {
  FileStamp stamp;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return stamp;
  stamp.known = true;
  stamp.device = static_cast<uint64_t>(st.st_dev);
  stamp.inode = static_cast<uint64_t>(st.st_ino);
  stamp.size = static_cast<int64_t>(st.st_size);
  // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2000000005.
  stamp.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

bool FileStamp::operator==(const FileStamp& o) const {
  // Two unknown stamps are not equal, so a file that could not be examined does not pass as
  // unchanged.
  return known && o.known && device == o.device && inode == o.inode && size == o.size && modified == o.modified;
}

FileKind fileKindAt(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a link is reported as itself. Any failure, not just a missing
  // file, gives None.
  if (::lstat(path.c_str(), &st) != 0) return FileKind::None;
  if (S_ISREG(st.st_mode)) return FileKind::Regular;
  if (S_ISDIR(st.st_mode)) return FileKind::Directory;
  if (S_ISLNK(st.st_mode)) return FileKind::Link;
  if (S_ISFIFO(st.st_mode)) return FileKind::Fifo;
  if (S_ISSOCK(st.st_mode)) return FileKind::Socket;
  return FileKind::Device;
}

const char* describeFileKind(FileKind kind) {
  switch (kind) {
    case FileKind::None:
      return "nothing";
    case FileKind::Regular:
      return "a regular file";
    case FileKind::Directory:
      return "a directory";
    case FileKind::Link:
      return "a symbolic link";
    case FileKind::Fifo:
      return "a FIFO";
    case FileKind::Socket:
      return "a socket";
    case FileKind::Device:
      return "a device";
  }
  // Reached only by a value outside the enum.
  return "a device";
}

std::string excerpt(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  auto continuation = [&](std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
  // Steps back to the start of a character so that none is split: the bytes 61 C3 A9 with limit 2
  // are cut to 1, giving "a... (2 characters)".
  std::size_t cut = limit;
  while (cut > 0 && continuation(cut)) --cut;
  // Counts characters of the whole text, not of the part kept, by skipping continuation bytes.
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!continuation(i)) ++characters;
  return std::string(text.substr(0, cut)) + "... (" + std::to_string(characters) + " characters)";
}

}  // namespace engine
