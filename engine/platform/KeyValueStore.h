#pragma once
// Saved settings and progress: typed values by key, kept in one JSON file ("store.json") in the
// writable directory. Values live in memory; flush() writes them atomically.
//
// The file is read lazily, at the first access after start-up or after the writable path changed.
// A missing file reads as defaults; an empty or corrupt one too, with one warning, and is
// rewritten at the next flush. A file that held something unreadable (corrupt, cut short, from a
// newer version, entries skipped) is first kept beside the store as "store.json.bad" (one copy,
// the latest), or under the first free "store.json.bad.N" when that name is not a regular file.
// A store that is a symbolic link stays one: saves replace the file it points to. A name that is
// no regular file (a directory, a FIFO, a link to a device) is refused with one warning: the game
// runs on defaults and nothing is read, written, renamed or removed there.
// Temporary files of a save that never finished are removed when the file is read.
// Keys and strings are byte strings (not necessarily UTF-8) and are kept exactly.
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class KeyValueStore {
 public:
  static KeyValueStore& instance();

  // A key holding a value of another type reads as the default.
  bool getBool(const std::string& key, bool defaultValue = false);
  int getInt(const std::string& key, int defaultValue = 0);
  float getFloat(const std::string& key, float defaultValue = 0.0f);
  std::string getString(const std::string& key, const std::string& defaultValue = "");

  void setBool(const std::string& key, bool value);
  void setInt(const std::string& key, int value);
  void setFloat(const std::string& key, float value);
  void setString(const std::string& key, const std::string& value);

  // Every key held, in byte order.
  std::vector<std::string> keys();

  // Writes every value to the file. False (with an error in the log) when it cannot be written;
  // the values stay in memory and the file keeps what it held.
  bool flush();
  // Forgets what is in memory (unflushed changes included) and reads the file again. A directory
  // made fresh for this run (`freshDirectory`) has no store yet as the expected case: its missing
  // file gives no warning. Any other directory the writable path names later warns as usual.
  void reload(bool freshDirectory = false);
  // The store file in the current writable directory ("" while no writable path is set).
  std::string filePath() const;

 private:
  using Value = std::variant<bool, int, float, std::string>;
  KeyValueStore() = default;
  void ensureLoaded();
  void load();
  const Value* find(const std::string& key);
  void set(const std::string& key, Value value);
  bool writeTo(const std::string& path);

  std::map<std::string, Value> values_;
  bool loaded_ = false;
  bool unsaved_ = false;  // set since the last load or flush
  std::string freshDir_;  // a directory whose missing store is expected
  bool keepAside_ = false;  // the file held what could not be read: keep it before the first save
  std::string refusal_;  // why the store's name is no store file (a directory, a link to a device)
  std::string loadedDir_;
};

}  // namespace engine
