/*
 * Builds a checked, shared SkeletonData from a json file and an atlas file. loadFiles answers from
 * a short list of recent results while both files' stamps still match; otherwise it reads both
 * texts and passes them to parse. There the atlas is read first, then the json, with a callback
 * watching nesting depth and repeated keys, and at last SkeletonLoader walks the tree. Names are
 * turned into indices on the way, so bones load before slots, slots before attachments, and
 * attachments before animations. Faults in the walk are thrown as LoadError and come back from
 * parse as null with a message.
 */
#include "engine/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "engine/platform/FileUtils.h"

namespace engine {

using Json = nlohmann::ordered_json;

namespace {

// Thrown by SkeletonLoader::fail and caught in parse, so a fault deep in the walk needs no error
// return on the way up.
struct LoadError {
  std::string message;
};

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  // For an empty file this sets the failbit of `out`, which is not tested, so the result is an
  // empty string and the parser reports the problem.
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

// These four build the key paths shown in messages, such as
// animations["walk"].bones["arm"].rotate[0]. The top level has an empty path, so its members
// appear without a leading dot.
std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }
std::string member(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }
std::string named(const std::string& path, const std::string& name) { return path + "[" + inQuotes(name) + "]"; }
std::string indexed(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

constexpr float kPi = 3.14159265358979323846f;

// The format nests a few levels (animations.NAME.bones.BONE.rotate[i] is the deepest); a file
// nested far deeper is not a skeleton, and each open level costs the checks below its path.
constexpr std::size_t kMaxDepth = 64;

// Thrown out of the parser's callback to stop the parse at once. It carries no position;
// whereTooDeep finds that by scanning the text again.
struct TooDeep {};

// "line L, column C" of the bracket that opens level kMaxDepth + 1, as the parser reached it.
std::string whereTooDeep(std::string_view json) {
  // Brackets inside strings must not count, so the scan follows quotes and backslashes: in "a\"["
  // the escaped quote does not end the string and the bracket is skipped. Columns count bytes,
  // starting at 1.
  std::size_t depth = 0, line = 1, column = 0;
  bool inString = false, escaped = false;
  for (char c : json) {
    ++column;
    if (c == '\n') {
      ++line;
      column = 0;
    } else if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With 64 levels open the next bracket makes 65 and ends the scan, leaving line and column
      // on it. This is the same bracket at which DuplicateKeys throws.
      if (++depth > kMaxDepth) break;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The json reader keeps only the last of two equal keys, which would silently drop an animation
// or an attachment; this watches the keys as they are read and notes the first repeat.
class DuplicateKeys {
 public:
  // Called by the json parser for each start, key, end and plain value. `levels_` mirrors the
  // containers open at that moment, innermost last. Returning true keeps the value in the tree.
  bool operator()(int, Json::parse_event_t event, Json& parsed) {
    using Event = Json::parse_event_t;
    switch (event) {
      case Event::object_start:
      case Event::array_start: {
        if (levels_.size() >= kMaxDepth) throw TooDeep{};
        Level level;
        level.object = event == Event::object_start;
        // The path must be taken before the push, while the parent is still on top: its current
        // key or index names the new level. The third element of "bones" gets "bones[2]".
        if (!levels_.empty()) level.path = childPath();
        levels_.push_back(std::move(level));
        break;
      }
      case Event::key: {
        Level& top = levels_.back();
        top.key = parsed.get<std::string>();
        // A failed insert means the key was already seen in this object. The parse goes on after a
        // repeat, so a syntax error further down is reported in its place.
        if (!top.keys.insert(top.key).second && error_.empty())
          error_ = (top.path.empty() ? "" : top.path + ": ") + "key " + inQuotes(top.key) + " appears twice";
        break;
      }
      case Event::object_end:
      case Event::array_end:
        // The finished container is itself an element of its parent, so the level is popped first
        // and next() then counts it there.
        levels_.pop_back();
        next();
        break;
      case Event::value:
        next();
        break;
    }
    return true;
  }
  const std::string& error() const { return error_; }

 private:
  struct Level {
    bool object = false;
    std::string path;
    // Position of the element being read; it moves on in arrays, while objects go by `key`.
    std::size_t index = 0;
    std::string key;
    std::unordered_set<std::string> keys;
  };
  std::string childPath() const {
    const Level& top = levels_.back();
    return top.object ? member(top.path, top.key) : indexed(top.path, top.index);
  }
  void next() {
    if (!levels_.empty() && !levels_.back().object) ++levels_.back().index;
  }
  std::vector<Level> levels_;
  std::string error_;
};

}  // namespace

// Walks the json tree, filling a SkeletonData; every fault names its key path.
class SkeletonLoader {
 public:
  // Fills `out` in place and keeps a reference to it, so `out` must outlive the loader. After a
  // failed load it is half filled, and parse throws it away.
  SkeletonLoader(const std::string& file, float scale, SkeletonData& out) : file_(file), scale_(scale), d_(out) {}

  // The sections are loaded in order of dependence, whatever their order in the file. Sections are
  // tested with contains first because the const operator[] of the json library must not be given
  // a missing key.
  void load(const Json& root) {
    if (!root.is_object()) fail("", "the top level must be an object");
    checkKeys(root, "", {"skeleton", "bones", "slots", "attachments", "animations"});
    if (root.contains("skeleton")) {
      const Json& sk = object(root["skeleton"], "skeleton");
      checkKeys(sk, "skeleton", {"width", "height"});
      d_.width_ = number(sk, "skeleton", "width", 0) * scale_;
      d_.height_ = number(sk, "skeleton", "height", 0) * scale_;
    }
    if (!root.contains("bones")) fail("bones", "missing (a skeleton needs at least one bone)");
    loadBones(root["bones"]);
    if (root.contains("slots")) loadSlots(root["slots"]);
    if (root.contains("attachments")) loadAttachments(root["attachments"]);
    // Runs even without an "attachments" section, so a slot that names an attachment is then
    // refused, not left unresolved.
    resolveSetupAttachments();
    if (root.contains("animations")) loadAnimations(root["animations"]);
  }

 private:
  // Being noreturn lets functions such as curve() end in a fail() without returning a value.
  [[noreturn]] void fail(const std::string& path, const std::string& what) const {
    throw LoadError{file_ + ": " + (path.empty() ? "" : path + ": ") + what};
  }

  // Returns its argument so that a check and a binding fit on one line; the reference points into
  // the json tree given to load().
  const Json& object(const Json& j, const std::string& path) const {
    if (!j.is_object()) fail(path, "must be an object");
    return j;
  }
  const Json& array(const Json& j, const std::string& path) const {
    if (!j.is_array()) fail(path, "must be an array");
    return j;
  }

  // Unknown keys are refused so that a misspelt key is not silently ignored.
  void checkKeys(const Json& obj, const std::string& path, std::initializer_list<const char*> allowed) const {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool known = false;
      for (const char* k : allowed) known = known || it.key() == k;
      if (!known) fail(member(path, it.key()), "unknown key");
    }
  }

  float number(const Json& obj, const std::string& path, const char* key, float fallback, bool required = false) const {
    if (!obj.contains(key)) {
      if (required) fail(member(path, key), "missing");
      return fallback;
    }
    const Json& v = obj[key];
    if (!v.is_number()) fail(member(path, key), "must be a number");
    // Finiteness is tested after narrowing to float: 1e39 is a valid double but beyond float's
    // range, so it is refused. An explicit null is not taken as missing; it fails as not a number.
    float f = static_cast<float>(v.get<double>());
    if (!std::isfinite(f)) fail(member(path, key), "must be a finite number");
    return f;
  }

  std::string text(const Json& obj, const std::string& path, const char* key, const std::string& fallback,
                   bool required = false) const {
    if (!obj.contains(key)) {
      if (required) fail(member(path, key), "missing");
      return fallback;
    }
    const Json& v = obj[key];
    if (!v.is_string()) fail(member(path, key), "must be a string");
    std::string s = v.get<std::string>();
    // An empty string is refused just for required texts. Callers that have already found an
    // optional key pass `required` to get this check.
    if (required && s.empty()) fail(member(path, key), "must not be empty");
    return s;
  }

  void loadBones(const Json& bones) {
    array(bones, "bones");
    if (bones.empty()) fail("bones", "a skeleton needs at least one bone");
    for (std::size_t i = 0; i < bones.size(); ++i) {
      std::string path = indexed("bones", i);
      const Json& b = object(bones[i], path);
      checkKeys(b, path, {"name", "parent", "x", "y", "rotation", "scaleX", "scaleY"});
      BoneData bone;
      bone.name = text(b, path, "name", "", true);
      if (d_.boneIndex_.count(bone.name)) fail(member(path, "name"), "bone " + inQuotes(bone.name) + " appears twice");
      if (b.contains("parent") && !b["parent"].is_null()) {
        std::string parent = text(b, path, "parent", "", true);
        // Looks among the bones loaded so far, so a parent's index is lower than its child's, and
        // a bone naming itself or a later bone is refused. That rules out cycles, and going
        // through the bones in order meets parents first.
        auto it = d_.boneIndex_.find(parent);
        if (it == d_.boneIndex_.end())
          fail(member(path, "parent"), "unknown bone " + inQuotes(parent) + " (a parent comes before its children)");
        bone.parent = it->second;
      }
      // The load scale applies to lengths, not to angles or scale factors: at load scale 0.5 an x
      // of 10 is stored as 5, while a rotation of 90 stays 90.
      bone.x = number(b, path, "x", 0) * scale_;
      bone.y = number(b, path, "y", 0) * scale_;
      bone.rotation = number(b, path, "rotation", 0);
      bone.scaleX = number(b, path, "scaleX", 1);
      bone.scaleY = number(b, path, "scaleY", 1);
      // The index is the size before the push, and the name is copied into the map before the move
      // takes it out of `bone`.
      d_.boneIndex_.emplace(bone.name, static_cast<int>(d_.bones_.size()));
      d_.bones_.push_back(std::move(bone));
    }
  }

  Color4F color(const std::string& hex, const std::string& path) const {
    auto digit = [&](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      fail(path, "must be 8 hex digits rrggbbaa, got " + inQuotes(hex));
    };
    // The length must be checked before the loop, which reads hex[0] to hex[7].
    if (hex.size() != 8) fail(path, "must be 8 hex digits rrggbbaa, got " + inQuotes(hex));
    float c[4];
    // Two digits make one channel from 0 to 1: "80" is 8 * 16 + 0 = 128, and 128 / 255 is about
    // 0.502.
    for (int i = 0; i < 4; ++i) c[i] = static_cast<float>(digit(hex[2 * i]) * 16 + digit(hex[2 * i + 1])) / 255.0f;
    return {c[0], c[1], c[2], c[3]};
  }

  void loadSlots(const Json& slots) {
    array(slots, "slots");
    for (std::size_t i = 0; i < slots.size(); ++i) {
      std::string path = indexed("slots", i);
      const Json& s = object(slots[i], path);
      checkKeys(s, path, {"name", "bone", "color", "attachment"});
      SlotData slot;
      slot.name = text(s, path, "name", "", true);
      if (d_.slotIndex_.count(slot.name)) fail(member(path, "name"), "slot " + inQuotes(slot.name) + " appears twice");
      std::string bone = text(s, path, "bone", "", true);
      slot.bone = d_.findBone(bone);
      if (slot.bone < 0) fail(member(path, "bone"), "unknown bone " + inQuotes(bone));
      slot.color = color(text(s, path, "color", "ffffffff"), member(path, "color"));
      // Attachments are not loaded yet, so just the name is noted. One entry is added per slot,
      // empty for none, which keeps this list in step with d_.slots_. Empty can mean none because
      // an empty name is refused.
      if (s.contains("attachment") && !s["attachment"].is_null())
        setupAttachment_.push_back(text(s, path, "attachment", "", true));
      else setupAttachment_.emplace_back();
      d_.slotIndex_.emplace(slot.name, static_cast<int>(d_.slots_.size()));
      d_.slots_.push_back(std::move(slot));
    }
  }

  void loadAttachments(const Json& all) {
    object(all, "attachments");
    for (auto it = all.begin(); it != all.end(); ++it) {
      std::string slotPath = named("attachments", it.key());
      int slotIndex = d_.findSlot(it.key());
      if (slotIndex < 0) fail(slotPath, "unknown slot " + inQuotes(it.key()));
      // The reference stays good through the loop because no slots are added here, only
      // attachments within them.
      SlotData& slot = d_.slots_[static_cast<std::size_t>(slotIndex)];
      const Json& list = object(it.value(), slotPath);
      for (auto a = list.begin(); a != list.end(); ++a) {
        std::string path = named(slotPath, a.key());
        const Json& j = object(a.value(), path);
        checkKeys(j, path, {"region", "x", "y", "rotation", "scaleX", "scaleY", "width", "height"});
        if (a.key().empty()) fail(path, "an attachment needs a name");
        if (slot.findAttachment(a.key()) >= 0) fail(path, "attachment appears twice");
        RegionAttachment att;
        att.name = a.key();
        std::string regionName = text(j, path, "region", att.name);
        const AtlasRegion* region = d_.atlas_.findRegion(regionName);
        if (!region) fail(member(path, "region"), "region " + inQuotes(regionName) + " is not in the atlas");
        // findRegion points into the atlas's region vector, so the distance from its start is the
        // region's index.
        att.region = static_cast<int>(region - d_.atlas_.getRegions().data());
        att.x = number(j, path, "x", 0) * scale_;
        att.y = number(j, path, "y", 0) * scale_;
        att.rotation = number(j, path, "rotation", 0);
        att.scaleX = number(j, path, "scaleX", 1);
        att.scaleY = number(j, path, "scaleY", 1);
        // The size defaults to the region's pixels and is scaled as well: a region 64 wide at load
        // scale 0.5 gives 32.
        att.width = number(j, path, "width", static_cast<float>(region->width)) * scale_;
        att.height = number(j, path, "height", static_cast<float>(region->height)) * scale_;
        if (att.width < 0 || att.height < 0) fail(path, "width and height must not be negative");
        float r = att.rotation * kPi / 180, cs = std::cos(r), sn = std::sin(r);
        // Scale first, then rotation, then the offset: the first pair is the scaled and turned x
        // axis, the second the y axis, the last the position. At 90 degrees and scale 1 the first
        // four are 0, 1, -1, 0, up to rounding.
        att.toBone = {cs * att.scaleX, sn * att.scaleX, -sn * att.scaleY, cs * att.scaleY, att.x, att.y};
        float hw = att.width / 2, hh = att.height / 2;
        // The rectangle is centred on the attachment's origin: 32 by 16 spans (-16, -8) to (16,
        // 8). The corners go round it in turn and are stored already moved into bone space.
        const Vec2 local[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        for (int k = 0; k < 4; ++k) att.corners[k] = att.toBone.apply(local[k]);
        slot.attachments.push_back(std::move(att));
      }
    }
  }

  void resolveSetupAttachments() {
    for (std::size_t i = 0; i < d_.slots_.size(); ++i) {
      // No setup attachment was named, so the slot keeps its default.
      if (setupAttachment_[i].empty()) continue;
      SlotData& slot = d_.slots_[i];
      slot.attachment = slot.findAttachment(setupAttachment_[i]);
      if (slot.attachment < 0)
        fail(member(indexed("slots", i), "attachment"),
             "slot " + inQuotes(slot.name) + " has no attachment " + inQuotes(setupAttachment_[i]));
    }
  }

  Curve curve(const Json& key, const std::string& path) const {
    std::string c = text(key, path, "curve", "linear");
    if (c == "linear") return Curve::Linear;
    if (c == "stepped") return Curve::Stepped;
    fail(member(path, "curve"), "must be \"linear\" or \"stepped\", got " + inQuotes(c));
  }

  // Key times start at 0 or later and never go back.
  float keyTime(const Json& key, const std::string& path, float previous) const {
    // Sampling finds keys by binary search, which needs sorted times. Equal times are allowed and
    // make a jump: with two keys at 0.5, values run towards the first before 0.5 and start from
    // the second at 0.5.
    float t = number(key, path, "time", 0, true);
    if (t < 0) fail(member(path, "time"), "must not be negative");
    if (t < previous) fail(member(path, "time"), "keys must be in time order");
    return t;
  }

  std::vector<BoneKey> boneKeys(const Json& list, const std::string& path, const char* kind) const {
    array(list, path);
    std::vector<BoneKey> keys;
    bool rotate = std::string_view(kind) == "rotate", translate = std::string_view(kind) == "translate";
    // A left-out x or y means no change: translate keys are added to the setup pose, so they
    // default to 0, and scale keys multiply it, so they default to 1. Translate keys are lengths
    // and take the load scale; {"x": 10} at 0.5 gives a = 5, b = 0.
    float fallback = translate ? 0.0f : 1.0f, factor = translate ? scale_ : 1.0f;
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::string keyPath = indexed(path, i);
      const Json& k = object(list[i], keyPath);
      BoneKey key;
      // The first key is compared with 0, so any time that is not negative can start a timeline.
      key.time = keyTime(k, keyPath, keys.empty() ? 0 : keys.back().time);
      if (rotate) {
        checkKeys(k, keyPath, {"time", "angle", "curve"});
        key.a = number(k, keyPath, "angle", 0);
      } else {
        checkKeys(k, keyPath, {"time", "x", "y", "curve"});
        key.a = number(k, keyPath, "x", fallback) * factor;
        key.b = number(k, keyPath, "y", fallback) * factor;
      }
      key.curve = curve(k, keyPath);
      keys.push_back(key);
    }
    return keys;
  }

  void loadAnimations(const Json& all) {
    object(all, "animations");
    for (auto it = all.begin(); it != all.end(); ++it) {
      std::string path = named("animations", it.key());
      const Json& j = object(it.value(), path);
      checkKeys(j, path, {"duration", "bones", "slots"});
      SkeletonAnimation anim;
      anim.name_ = it.key();
      if (anim.name_.empty()) fail(path, "an animation needs a name");
      // The length is stated in the file, not taken from the last key; zero is accepted.
      anim.duration_ = number(j, path, "duration", 0, true);
      if (anim.duration_ < 0) fail(member(path, "duration"), "must not be negative");
      if (j.contains("bones")) {
        std::string bonesPath = member(path, "bones");
        const Json& bones = object(j["bones"], bonesPath);
        for (auto b = bones.begin(); b != bones.end(); ++b) {
          std::string bonePath = named(bonesPath, b.key());
          BoneTimeline line;
          line.bone = d_.findBone(b.key());
          if (line.bone < 0) fail(bonePath, "unknown bone " + inQuotes(b.key()));
          const Json& tl = object(b.value(), bonePath);
          checkKeys(tl, bonePath, {"rotate", "translate", "scale"});
          if (tl.contains("rotate")) line.rotate = boneKeys(tl["rotate"], member(bonePath, "rotate"), "rotate");
          if (tl.contains("translate"))
            line.translate = boneKeys(tl["translate"], member(bonePath, "translate"), "translate");
          if (tl.contains("scale")) line.scale = boneKeys(tl["scale"], member(bonePath, "scale"), "scale");
          anim.bones_.push_back(std::move(line));
        }
      }
      if (j.contains("slots")) {
        std::string slotsPath = member(path, "slots");
        const Json& slots = object(j["slots"], slotsPath);
        for (auto s = slots.begin(); s != slots.end(); ++s) {
          std::string slotPath = named(slotsPath, s.key());
          SlotTimeline line;
          line.slot = d_.findSlot(s.key());
          if (line.slot < 0) fail(slotPath, "unknown slot " + inQuotes(s.key()));
          const Json& tl = object(s.value(), slotPath);
          // Tested before checkKeys, which would otherwise report a colour timeline as just an
          // unknown key.
          if (tl.contains("color"))
            fail(member(slotPath, "color"), "slot colours are not animated (the game sets them)");
          checkKeys(tl, slotPath, {"attachment"});
          if (tl.contains("attachment"))
            line.attachment = attachmentKeys(tl["attachment"], member(slotPath, "attachment"), line.slot);
          anim.slots_.push_back(std::move(line));
        }
      }
      // Names cannot collide here, since parse refuses repeated keys before the loader runs. As
      // with bones, the name is copied before the move.
      d_.animationIndex_.emplace(anim.name_, static_cast<int>(d_.animations_.size()));
      d_.animations_.push_back(std::move(anim));
    }
  }

  std::vector<AttachmentKey> attachmentKeys(const Json& list, const std::string& path, int slotIndex) const {
    array(list, path);
    const SlotData& slot = d_.slots_[static_cast<std::size_t>(slotIndex)];
    std::vector<AttachmentKey> keys;
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::string keyPath = indexed(path, i);
      const Json& k = object(list[i], keyPath);
      checkKeys(k, keyPath, {"time", "name"});
      AttachmentKey key;
      key.time = keyTime(k, keyPath, keys.empty() ? 0 : keys.back().time);
      // The key must be written out, even as null, so a forgotten name is not taken for clearing
      // the slot.
      if (!k.contains("name")) fail(member(keyPath, "name"), "missing (null clears the slot)");
      if (!k["name"].is_null()) {
        std::string name = text(k, keyPath, "name", "", true);
        // The stored index counts within this slot's own attachments, so it means nothing for
        // another slot.
        key.attachment = slot.findAttachment(name);
        if (key.attachment < 0)
          fail(member(keyPath, "name"), "slot " + inQuotes(slot.name) + " has no attachment " + inQuotes(name));
      }
      keys.push_back(key);
    }
    return keys;
  }

  std::string file_;
  float scale_;
  SkeletonData& d_;
  // Setup attachment names by slot index, held from loadSlots until resolveSetupAttachments can
  // look them up.
  std::vector<std::string> setupAttachment_;
};

// Linear search giving the index within this slot, or -1. The loader also uses it to detect a
// repeated name.
int SlotData::findAttachment(const std::string& attachmentName) const {
  for (std::size_t i = 0; i < attachments.size(); ++i)
    if (attachments[i].name == attachmentName) return static_cast<int>(i);
  return -1;
}

namespace {

// Skeletons read lately, shared by every node made from the same files at the same scale while
// the files are unchanged: a scene that builds the same figure again (or the next scene showing
// it too) does not read and check it again. The most recently used are kept, up to kKeptSkeletons.
// One thread: the one that builds scenes.
struct KeptSkeleton {
  // Both paths and the scale identify an entry; the stamps tell whether it is still current. Scale
  // is part of the identity because lengths are stored already multiplied by it.
  std::string jsonPath, atlasPath;
  float scale = 1;
  FileStamp json, atlas;
  std::shared_ptr<const SkeletonData> data;
};
constexpr std::size_t kKeptSkeletons = 32;

// The front is the most recently used entry; loadFiles keeps that order and drops from the back.
std::vector<KeptSkeleton>& keptSkeletons() {
  static std::vector<KeptSkeleton>* kept = new std::vector<KeptSkeleton>();  // skeletons may outlive statics
  return *kept;
}

}  // namespace

std::shared_ptr<const SkeletonData> SkeletonData::loadFiles(const std::string& jsonPath, const std::string& atlasPath,
                                                            float scale, std::string& error) {
  // Stamped before reading: a file changing while it is read is read again next time.
  const FileStamp jsonStamp = fileStampOf(jsonPath), atlasStamp = fileStampOf(atlasPath);
  std::vector<KeptSkeleton>& kept = keptSkeletons();
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (it->jsonPath != jsonPath || it->atlasPath != atlasPath || it->scale != scale) continue;
    if (!(it->json == jsonStamp) || !(it->atlas == atlasStamp)) {
      // The files changed, so the entry is dropped and read anew; nodes holding the old data keep
      // it alive through their shared pointers. The loop must stop because erase invalidates `it`,
      // and there is no second entry with the same paths and scale.
      kept.erase(it);
      break;
    }
    // Moves the hit to the front and shifts those before it back by one: A, B, C with a hit on C
    // becomes C, A, B.
    std::rotate(kept.begin(), it, it + 1);  // most recently used first
    return kept.front().data;
  }
  std::optional<std::string> json = readFile(jsonPath);
  if (!json) {
    error = jsonPath + ": cannot be read";
    return nullptr;
  }
  std::optional<std::string> atlas = readFile(atlasPath);
  if (!atlas) {
    error = atlasPath + ": cannot be read";
    return nullptr;
  }
  std::shared_ptr<const SkeletonData> data = parse(*json, jsonPath, *atlas, atlasPath, scale, error);
  // Failed loads are not kept, so the next call tries again. Without both stamps a later change
  // could not be noticed, so such a result is returned but not kept.
  if (data && jsonStamp.known && atlasStamp.known) {
    // Making room before the insert holds the list to 32; the last entry is the one unused for
    // longest.
    if (kept.size() >= kKeptSkeletons) kept.pop_back();
    kept.insert(kept.begin(), KeptSkeleton{jsonPath, atlasPath, scale, jsonStamp, atlasStamp, data});
  }
  return data;
}

std::shared_ptr<const SkeletonData> SkeletonData::parse(std::string_view json, const std::string& jsonName,
                                                        std::string_view atlasText, const std::string& atlasName,
                                                        float scale, std::string& error) {
  // Written as !(scale > 0) so that NaN is refused too; scale <= 0 would be false for it. Infinity
  // is caught by the second test.
  if (!(scale > 0) || !std::isfinite(scale)) {
    error = jsonName + ": load scale must be a positive number, got " + std::to_string(scale);
    return nullptr;
  }
  std::optional<SkeletonAtlas> atlas = SkeletonAtlas::parse(atlasText, atlasName, error);
  if (!atlas) return nullptr;
  Json root;
  // The parser may copy its callback, so the state sits behind a shared pointer: all copies write
  // to one object, which is read after the parse.
  auto duplicates = std::make_shared<DuplicateKeys>();
  try {
    root = Json::parse(json, [duplicates](int depth, Json::parse_event_t event, Json& parsed) {
      return (*duplicates)(depth, event, parsed);
    });
  } catch (const Json::parse_error& e) {
    // The library's message already says "parse error at line L, column C: ..."; drop its id.
    std::string what = e.what();
    std::size_t cut = what.find("] ");
    error = jsonName + ": " + (cut == std::string::npos ? what : what.substr(cut + 2));
    return nullptr;
  } catch (const TooDeep&) {
    error = jsonName + ": " + whereTooDeep(json) + ": nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return nullptr;
  }
  // Must come before the loader, because the tree no longer shows that a key was repeated.
  if (!duplicates->error().empty()) {
    error = jsonName + ": " + duplicates->error();
    return nullptr;
  }
  auto data = std::make_shared<SkeletonData>();
  // The atlas has to be in place before the load, since loadAttachments looks regions up in it.
  data->atlas_ = std::move(*atlas);
  try {
    SkeletonLoader(jsonName, scale, *data).load(root);
  } catch (const LoadError& e) {
    error = e.message;
    return nullptr;
  }
  return data;
}

// Gives -1 for an unknown name, which the loader turns into a message with the key path.
int SkeletonData::findBone(const std::string& name) const {
  auto it = boneIndex_.find(name);
  return it == boneIndex_.end() ? -1 : it->second;
}

int SkeletonData::findSlot(const std::string& name) const {
  auto it = slotIndex_.find(name);
  return it == slotIndex_.end() ? -1 : it->second;
}

// The pointer leads into this object's own list, so it is good only while the SkeletonData lives.
// AnimationState stores such pointers in its track entries and holds the data by shared pointer
// for that reason.
const SkeletonAnimation* SkeletonData::findAnimation(const std::string& name) const {
  auto it = animationIndex_.find(name);
  return it == animationIndex_.end() ? nullptr : &animations_[static_cast<std::size_t>(it->second)];
}

}  // namespace engine
