/*
 * Reads atlas text into an image path and a list of named pixel rectangles. The first non-blank
 * line is the image name; later non-blank lines are regions, whose four numbers are split off from
 * the right so that what remains is the name. Regions keep file order, and a map from name to list
 * position serves findRegion. The first fault ends the parse with its line number in the message.
 */
#include "engine/skeleton/SkeletonAtlas.h"

#include <charconv>

namespace engine {
namespace {

// Carriage returns go too, so text with Windows line ends reads the same.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits off the last whitespace-separated word of `s`.
std::string_view popLastWord(std::string_view& s) {
  // Trimming first keeps trailing blanks from yielding an empty word: "left arm 0 8 32 16" gives
  // "16" and leaves "left arm 0 8 32". Once `s` is used up the word is empty, which parseInt
  // refuses.
  s = trim(s);
  std::size_t cut = s.find_last_of(" \t");
  std::string_view word = cut == std::string_view::npos ? s : s.substr(cut + 1);
  s = cut == std::string_view::npos ? std::string_view{} : s.substr(0, cut);
  return word;
}

bool parseInt(std::string_view word, int& out) {
  if (word.empty()) return false;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  // The whole word must be consumed, so "12px" and "1.5" fail; a number too big for int fails
  // through `ec`.
  return ec == std::errc() && end == word.data() + word.size();
}

std::string directoryOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::optional<SkeletonAtlas> SkeletonAtlas::parse(std::string_view text, const std::string& fileName,
                                                  std::string& error) {
  SkeletonAtlas atlas;
  int lineNumber = 0;
  auto fail = [&](const std::string& what) {
    error = fileName + ": line " + std::to_string(lineNumber) + ": " + what;
    return std::nullopt;
  };
  while (!text.empty()) {
    std::size_t eol = text.find('\n');
    std::string_view line = trim(text.substr(0, eol));
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    ++lineNumber;
    if (line.empty()) continue;
    if (atlas.imageName_.empty()) {
      atlas.imageName_ = std::string(line);
      continue;
    }
    // Numbers are taken from the end, so region names may hold spaces.
    const std::string_view whole = line;
    int values[4];
    for (int i = 3; i >= 0; --i) {
      std::string_view word = popLastWord(line);
      if (!parseInt(word, values[i]))
        return fail("expected \"name x y width height\" with whole numbers, got \"" + std::string(whole) + "\"");
    }
    std::string name(trim(line));
    if (name.empty()) return fail("region without a name");
    if (values[0] < 0 || values[1] < 0 || values[2] <= 0 || values[3] <= 0)
      return fail("region \"" + name + "\" needs x, y >= 0 and width, height > 0");
    if (atlas.byName_.count(name)) return fail("region \"" + name + "\" appears twice");
    // The size before the push is the index the new region gets.
    atlas.byName_.emplace(name, atlas.regions_.size());
    atlas.regions_.push_back({name, values[0], values[1], values[2], values[3]});
  }
  if (atlas.imageName_.empty()) {
    error = fileName + ": no image file name on the first line";
    return std::nullopt;
  }
  atlas.imagePath_ = atlas.imageName_.front() == '/' ? atlas.imageName_ : directoryOf(fileName) + atlas.imageName_;
  return atlas;
}

const AtlasRegion* SkeletonAtlas::findRegion(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &regions_[it->second];
}

}  // namespace engine
