#pragma once
// A fresh directory per test, removed with everything in it afterwards.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace engine_test {

struct TempDir {
  std::string path;  // no trailing '/'
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "engine-test-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data())) path = buf.data();
    EXPECT_FALSE(path.empty()) << "mkdtemp failed";
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  // Names of the entries in the directory, sorted.
  std::vector<std::string> list() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A directory that exists but takes no new files: `name` in `dir`, made read-only; for a user
// whom file modes do not stop (root), /sys, where no one can create files.
inline std::string unwritableDir(const TempDir& dir, const std::string& name = "read-only") {
  std::string path = dir / name;
  std::filesystem::create_directories(path);
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  std::string probe = path + "/probe-XXXXXX";
  int fd = ::mkstemp(probe.data());
  if (fd < 0) return path;
  ::close(fd);
  ::unlink(probe.c_str());
  return "/sys";
}

}  // namespace engine_test
