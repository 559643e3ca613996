#pragma once
// The placeholder asset pack: images drawn from lists, the other asset folders copied flat, a font.
//
// Image lists (assets/images/*.tsv), one image per line:
//   name <TAB> width <TAB> height [<TAB> colour-or-note]
// '#' at the start of a line makes it a comment; blank lines are ignored. The name is the file's
// path under the pack's root ("a/b.png" allowed, spaces allowed) and its extension (.png, .jpg,
// .jpeg) picks the format. Width and height are whole numbers from 1 to 8192. The last column is
// an optional colour "#rrggbb" or "#rrggbbaa" followed by free text; without a colour one is
// derived from the name. The first word of the free text may be a shape keyword:
//   iris  a frame in the colour (black by default) with a transparent round hole in the middle
//   dot   a soft round dot in the colour (white by default) on a transparent background
//   border  a band in the colour, a twelfth of the shorter side wide, around a transparent middle
//           (a rack, a stand, a window frame: what other pictures show through)
//   clear a fully transparent picture, without its name: a hit area no one should see
//   window X Y W H  a card with a transparent rectangle cut out of it, W x H pixels with its
//           top-left corner X, Y pixels from the picture's (a laptop's screen that a picture
//           behind it shows through); the rectangle lies inside the picture
// Anything else draws a card: a rounded rectangle in the colour with its file name on it.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

enum class Shape { Card, Iris, Dot, Border, Clear, Window };

// The rectangle a window card leaves transparent, in pixels from the top-left corner.
struct Hole {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Hole&) const = default;
};

struct ImageSpec {
  std::string name;  // path under the pack's root
  int width = 0;
  int height = 0;
  Rgba colour;
  bool colourGiven = false;
  Shape shape = Shape::Card;
  Hole hole;  // Shape::Window only
  std::string note;  // free text after the colour, keyword included
  std::string file;  // list it came from and its line, for messages
  int line = 0;
};

constexpr int kMaxImageSide = 8192;

// Parses one list. Each malformed line adds "FILE:LINE: what is wrong" to errors and is skipped.
std::vector<ImageSpec> parseImageList(std::istream& in, const std::string& file, std::vector<std::string>& errors);

// Reads the lists in the order given; a name listed twice is an error naming both places.
std::vector<ImageSpec> readImageLists(const std::vector<std::filesystem::path>& files,
                                      std::vector<std::string>& errors);

// A stable, light colour for a name: the same on every machine and every run.
Rgba colourForName(std::string_view name);

// What the manifest remembers of an image: changes exactly when the drawn file would.
std::string renderKey(const ImageSpec& img);

bool isJpeg(std::string_view name);

// Draws the image and writes it to path (atomically). False with a message on failure.
bool renderImage(const ImageSpec& img, const std::filesystem::path& path, std::string& error);

struct PackOptions {
  std::filesystem::path source;  // the assets folder
  std::filesystem::path out;  // the pack's root
  std::vector<std::filesystem::path> fonts;  // candidates for "arial.ttf", first existing wins
  unsigned jobs = 0;  // 0: one per hardware thread
};

struct PackReport {
  int rendered = 0;
  int unchanged = 0;
  int copied = 0;
  int removed = 0;
  std::vector<std::string> errors;
};

// Name of the manifest kept in the pack's root.
inline constexpr const char* kManifestName = ".manifest";

// Builds or refreshes the pack: draws only images whose line changed or whose file is missing,
// copies the contents of every folder of source but images/ into the root, writes "arial.ttf",
// and deletes files an earlier run made that are no longer asked for. On a list error nothing
// is written.
PackReport buildPack(const PackOptions& options);

}  // namespace assetgen
