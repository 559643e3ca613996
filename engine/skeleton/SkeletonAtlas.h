#pragma once
// The atlas of a skeleton: one image and the named rectangles (regions) cut from it.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// A rectangle of the atlas image in pixels, measured from the image's top-left corner.
struct AtlasRegion {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
};

class SkeletonAtlas {
 public:
  // Parses the text of an atlas file (see FORMAT.md). `fileName` names the file in messages and
  // gives the directory the image name is relative to. On failure returns nullopt and sets
  // `error` to "file: line N: what is wrong".
  static std::optional<SkeletonAtlas> parse(std::string_view text, const std::string& fileName, std::string& error);

  // The image file as written in the atlas, and resolved against the atlas file's directory.
  const std::string& getImageName() const { return imageName_; }
  const std::string& getImagePath() const { return imagePath_; }
  const std::vector<AtlasRegion>& getRegions() const { return regions_; }
  const AtlasRegion* findRegion(const std::string& name) const;

 private:
  std::string imageName_, imagePath_;
  std::vector<AtlasRegion> regions_;
  std::unordered_map<std::string, std::size_t> byName_;
};

}  // namespace engine
