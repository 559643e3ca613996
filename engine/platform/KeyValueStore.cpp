#include "engine/platform/KeyValueStore.h"

#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

using nlohmann::json;
constexpr const char* kFileName = "store.json";
constexpr int kFormat = 1;

// File layout: {"format":1,"entries":[{"key":K,"type":"bool|int|float|string","value":V},...]}.
// A key or string value that is not UTF-8 is written as "keyHex"/"valueHex" (its bytes in hex);
// a float that is not finite as the string "nan", "inf" or "-inf".

std::string toHex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::optional<std::string> fromHex(const std::string& hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

void putText(json& entry, const std::string& name, const std::string& text) {
  if (isValidUtf8(text)) entry[name] = text;
  else entry[name + "Hex"] = toHex(text);
}

std::optional<std::string> getText(const json& entry, const std::string& name) {
  auto plain = entry.find(name);
  if (plain != entry.end()) return plain->is_string() ? std::optional(plain->get<std::string>()) : std::nullopt;
  auto hex = entry.find(name + "Hex");
  if (hex != entry.end() && hex->is_string()) return fromHex(hex->get<std::string>());
  return std::nullopt;
}

json floatToJson(float f) {
  if (std::isnan(f)) return "nan";
  if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
  return static_cast<double>(f);
}

std::optional<float> floatFromJson(const json& v) {
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    if (s == "nan") return NAN;
    if (s == "inf") return INFINITY;
    if (s == "-inf") return -INFINITY;
    return std::nullopt;
  }
  if (!v.is_number()) return std::nullopt;
  double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return std::nullopt;
  return static_cast<float>(d);
}

std::optional<int> intFromJson(const json& v) {
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(INT_MAX)) return std::nullopt;
    return static_cast<int>(u);
  }
  if (v.is_number_integer()) {
    auto i = v.get<int64_t>();
    if (i < INT_MIN || i > INT_MAX) return std::nullopt;
    return static_cast<int>(i);
  }
  return std::nullopt;
}

// Where the store at `path` is read from and saved to, or why it cannot be used at all.
struct StoreFile {
  std::string path;  // the store itself, or the regular file a symbolic link leads to
  std::string refusal;  // why nothing may be read or written there ("" when it is usable)
};

// Only a regular file (or none yet) is a store. A link to one stays a link: saves replace the
// file it leads to. A name that is anything else (a directory, a FIFO, a device, a link to one of
// those) is never read, written, renamed or removed: a save would put a plain file in its place.
StoreFile resolveStoreFile(const std::string& path) {
  namespace fs = std::filesystem;
  const FileKind kind = fileKindAt(path);
  if (kind == FileKind::None || kind == FileKind::Regular) return {path, {}};
  const std::string shown = toValidUtf8(path);
  if (kind != FileKind::Link) return {path, shown + " is " + describeFileKind(kind) + ", not a store file"};
  std::error_code ec;
  fs::path resolved = fs::canonical(path, ec);
  fs::path leadsTo = resolved;
  if (ec) {
    // A link to a name that does not exist yet: the first save makes the file there.
    fs::path link = fs::read_symlink(path, ec);
    if (ec) return {path, shown + " is a symbolic link that cannot be read (" + ec.message() + ")"};
    leadsTo = link.is_absolute() ? link : fs::path(path).parent_path() / link;
  }
  const FileKind leadsToKind = fileKindAt(leadsTo.string());
  if (leadsToKind == FileKind::Regular || (resolved.empty() && leadsToKind == FileKind::None))
    return {leadsTo.string(), {}};
  return {path, shown + " is a link to " + toValidUtf8(leadsTo.string()) + ", which is " +
                    describeFileKind(leadsToKind) + ", not a store file"};
}

// Where a file that cannot be read is kept before a save replaces it: beside it as NAME.bad
// (replacing the copy kept before), or, when that name holds something other than a regular
// file, under the first free NAME.bad.1 ... NAME.bad.99. "" when all of them are taken.
constexpr int kMaxAsideNumber = 99;
std::string asideName(const std::string& file) {
  const std::string bad = file + ".bad";
  const FileKind kind = fileKindAt(bad);
  if (kind == FileKind::None || kind == FileKind::Regular) return bad;
  for (int n = 1; n <= kMaxAsideNumber; ++n) {
    std::string numbered = bad + "." + std::to_string(n);
    if (fileKindAt(numbered) == FileKind::None) return numbered;
  }
  return {};
}

std::string asideTaken(const std::string& file) {
  const std::string shown = toValidUtf8(file);
  return shown + ".bad and " + shown + ".bad.1 to .bad." + std::to_string(kMaxAsideNumber) + " are all taken";
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return text;
}

void warnUnreadable(const std::string& path, const char* why) {
  logPrint(LogPriority::Warn, "store", "%s %s; starting from default values (the file is rewritten at the next flush)",
           toValidUtf8(path).c_str(), why);
}

// For a file that holds something this version cannot read: a newer game's store, or one a
// crash or a disk fault damaged. The rewrite would lose it, so it is kept aside.
std::string keptAsideNote(const std::string& file) {
  const std::string aside = asideName(file);
  if (aside.empty()) return "it cannot be kept aside (" + asideTaken(file) + "), so it is not replaced";
  return "the next flush keeps the file as " + toValidUtf8(aside) + " and writes a new one";
}

void warnKeptAside(const std::string& path, const std::string& file, const char* why) {
  logPrint(LogPriority::Warn, "store", "%s %s; starting from default values (%s)", toValidUtf8(path).c_str(), why,
           keptAsideNote(file).c_str());
}

// A save writes a temporary file beside the store and renames it over the store; a program
// killed in between leaves the temporary file behind. Nothing else writes files of that name.
void removeStaleTemporaryFiles(const std::string& target) {
  namespace fs = std::filesystem;
  const fs::path file(target);
  const std::string prefix = "." + file.filename().string() + ".tmp.";
  std::error_code ec;
  fs::directory_iterator it(file.parent_path().empty() ? fs::path(".") : file.parent_path(), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code removeError;
    if (name.rfind(prefix, 0) != 0 || it->symlink_status(removeError).type() != fs::file_type::regular) continue;
    if (fs::remove(it->path(), removeError))
      logPrint(LogPriority::Info, "store", "removed %s, left by a save that did not finish",
               toValidUtf8(it->path().string()).c_str());
  }
}

}  // namespace

KeyValueStore& KeyValueStore::instance() {
  static KeyValueStore store;
  return store;
}

std::string KeyValueStore::filePath() const {
  const std::string& dir = FileUtils::instance().getWritablePath();
  return dir.empty() ? std::string() : dir + kFileName;
}

void KeyValueStore::ensureLoaded() {
  const std::string& dir = FileUtils::instance().getWritablePath();
  if (loaded_ && dir == loadedDir_) return;
  if (loaded_ && unsaved_ && !loadedDir_.empty()) {
    // Unflushed values belong to the directory they were set in; keep them there if it still exists.
    std::error_code ec;
    if (std::filesystem::is_directory(loadedDir_, ec)) writeTo(loadedDir_ + kFileName);
  }
  load();
}

void KeyValueStore::load() {
  values_.clear();
  unsaved_ = false;
  keepAside_ = false;
  refusal_.clear();
  loaded_ = true;
  loadedDir_ = FileUtils::instance().getWritablePath();
  std::string path = filePath();
  if (path.empty()) return;
  const StoreFile store = resolveStoreFile(path);
  if (!store.refusal.empty()) {
    refusal_ = store.refusal;
    logPrint(LogPriority::Warn, "store", "%s; starting from default values, and nothing is saved there",
             excerpt(refusal_, 1000).c_str());
    return;
  }
  removeStaleTemporaryFiles(store.path);

  if (fileKindAt(store.path) == FileKind::None) {
    if (loadedDir_ != freshDir_) warnUnreadable(path, "does not exist yet");
    return;
  }
  auto text = readFile(store.path);
  if (!text) {
    keepAside_ = true;
    warnKeptAside(path, store.path, "cannot be read");
    return;
  }
  if (text->find_first_not_of(" \t\r\n") == std::string::npos) {
    warnUnreadable(path, "is empty");
    return;
  }
  json doc = json::parse(*text, nullptr, /*allow_exceptions=*/false);
  const bool isStore = doc.is_object() && doc.contains("format") && doc["format"].is_number() &&
                       doc["format"] == kFormat && doc.contains("entries") && doc["entries"].is_array();
  if (!isStore) {
    keepAside_ = true;
    warnKeptAside(path, store.path, "is corrupt (not a store file)");
    return;
  }

  size_t skipped = 0;
  for (const auto& entry : doc["entries"]) {
    std::optional<std::string> key;
    std::optional<Value> value;
    if (entry.is_object() && entry.contains("type") && entry["type"].is_string()) key = getText(entry, "key");
    if (key && entry.contains("value") != entry.contains("valueHex")) {
      const std::string& type = entry["type"].get_ref<const std::string&>();
      const json& v = entry.contains("value") ? entry["value"] : json();
      if (type == "bool" && v.is_boolean()) value = v.get<bool>();
      else if (type == "int") {
        if (auto i = intFromJson(v)) value = *i;
      } else if (type == "float") {
        if (auto f = floatFromJson(v)) value = *f;
      } else if (type == "string") {
        if (auto s = getText(entry, "value")) value = std::move(*s);
      }
    }
    if (key && value) values_[*key] = std::move(*value);
    else ++skipped;
  }
  if (skipped > 0) {
    keepAside_ = true;
    logPrint(LogPriority::Warn, "store", "%s is partly corrupt: %zu unreadable entries skipped, the rest kept (%s)",
             toValidUtf8(path).c_str(), skipped, keptAsideNote(store.path).c_str());
  }
}

void KeyValueStore::reload(bool freshDirectory) {
  if (freshDirectory) freshDir_ = FileUtils::instance().getWritablePath();
  load();
}

const KeyValueStore::Value* KeyValueStore::find(const std::string& key) {
  ensureLoaded();
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

std::vector<std::string> KeyValueStore::keys() {
  ensureLoaded();
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& entry : values_) out.push_back(entry.first);
  return out;
}

bool KeyValueStore::getBool(const std::string& key, bool defaultValue) {
  const Value* v = find(key);
  return v && std::holds_alternative<bool>(*v) ? std::get<bool>(*v) : defaultValue;
}

int KeyValueStore::getInt(const std::string& key, int defaultValue) {
  const Value* v = find(key);
  return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : defaultValue;
}

float KeyValueStore::getFloat(const std::string& key, float defaultValue) {
  const Value* v = find(key);
  return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : defaultValue;
}

std::string KeyValueStore::getString(const std::string& key, const std::string& defaultValue) {
  const Value* v = find(key);
  return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : defaultValue;
}

void KeyValueStore::set(const std::string& key, Value value) {
  ensureLoaded();
  json logged = std::visit(
      [](const auto& v) -> json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) return toValidUtf8(v);
        else if constexpr (std::is_same_v<T, float>) return journalFloat(v);
        else return v;
      },
      value);
  values_[key] = std::move(value);
  unsaved_ = true;
  Journal::record("store", {{"key", toValidUtf8(key)}, {"value", std::move(logged)}});
}

void KeyValueStore::setBool(const std::string& key, bool value) { set(key, value); }
void KeyValueStore::setInt(const std::string& key, int value) { set(key, value); }
void KeyValueStore::setFloat(const std::string& key, float value) { set(key, value); }
void KeyValueStore::setString(const std::string& key, const std::string& value) { set(key, value); }

bool KeyValueStore::flush() {
  ensureLoaded();
  std::string path = filePath();
  if (path.empty()) {
    static bool warned = false;
    if (!warned) logPrint(LogPriority::Error, "store", "no writable directory set; values are kept in memory only");
    warned = true;
    return false;
  }
  if (!writeTo(path)) return false;
  unsaved_ = false;
  return true;
}

bool KeyValueStore::writeTo(const std::string& path) {
  // A store refused when it was read stays untouched for as long as it is the one loaded.
  if (!refusal_.empty()) return false;
  const StoreFile store = resolveStoreFile(path);
  if (!store.refusal.empty()) {
    logPrint(LogPriority::Error, "store", "%s; values are kept in memory", excerpt(store.refusal, 1000).c_str());
    return false;
  }
  const std::string& target = store.path;
  if (keepAside_) {
    const std::string aside = asideName(target);
    if (aside.empty()) {
      logPrint(LogPriority::Error, "store", "cannot keep %s aside (%s); values are kept in memory",
               toValidUtf8(target).c_str(), asideTaken(target).c_str());
      return false;
    }
    if (fileKindAt(target) == FileKind::Regular) {  // still there to keep
      std::error_code ec;
      std::filesystem::rename(target, aside, ec);
      if (ec) {
        logPrint(LogPriority::Error, "store", "cannot keep %s as %s (%s); values are kept in memory",
                 toValidUtf8(target).c_str(), toValidUtf8(aside).c_str(), ec.message().c_str());
        return false;
      }
      logPrint(LogPriority::Info, "store", "kept %s as %s", toValidUtf8(target).c_str(), toValidUtf8(aside).c_str());
    }
    keepAside_ = false;
  }
  json entries = json::array();
  for (const auto& [key, value] : values_) {
    json entry = json::object();
    putText(entry, "key", key);
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, bool>) {
            entry["type"] = "bool";
            entry["value"] = v;
          } else if constexpr (std::is_same_v<T, int>) {
            entry["type"] = "int";
            entry["value"] = v;
          } else if constexpr (std::is_same_v<T, float>) {
            entry["type"] = "float";
            entry["value"] = floatToJson(v);
          } else {
            entry["type"] = "string";
            putText(entry, "value", v);
          }
        },
        value);
    entries.push_back(std::move(entry));
  }
  json doc = {{"format", kFormat}, {"entries", std::move(entries)}};
  if (!FileUtils::instance().writeFileAtomic(target, doc.dump(1) + "\n")) {
    logPrint(LogPriority::Error, "store", "cannot write %s; values are kept in memory", toValidUtf8(target).c_str());
    return false;
  }
  return true;
}

}  // namespace engine
