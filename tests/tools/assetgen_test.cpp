// The asset pack generator: image lists, drawing, and the incremental pack build.
#include "AssetPack.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// Checks the asset generator from list text to finished pack, working on real files in throwaway
// folders. List tests parse text held in memory and compare specs and error messages; drawing
// tests render one parsed line to a file and load it back to sample its pixels. Pack tests lay out
// a small source tree, build it and look at both the report and the output folder, often changing
// the sources and building again. The folder helper gives a test its own directory and deletes it
// at the end, so no output of one test reaches another.
struct TempDir {
  fs::path path;
  // The process id keeps parallel test processes apart and the counter keeps folders within one
  // process apart, as in assetgen_test_4711_0 and assetgen_test_4711_1.
  TempDir() {
    static std::atomic<int> counter{0};
    path =
        fs::temp_directory_path() / ("assetgen_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // A killed earlier run with the same process id may have left files here, and a pack test
    // would take them for outputs.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    // The error_code form does not throw on a file system error; an exception leaving a destructor
    // would end the whole test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Makes the parent folders and replaces an existing file. The stream is a temporary, so the file
// is closed, and its text written out, before the next statement runs.
void writeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, without a failure of its own.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The list is called "list.tsv" here, the name that then shows up in error messages and in
// ImageSpec::file. Errors are added to the caller's vector.
std::vector<ImageSpec> parse(const std::string& text, std::vector<std::string>& errors) {
  std::istringstream in(text);
  return parseImageList(in, "list.tsv", errors);
}

// A decoded image, converted to RGBA bytes for sampling.
struct Picture {
  // Owns the converted surface and stays null when the file cannot be loaded. width(), height()
  // and at() read through it without a check, so they need a picture that loaded.
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface{nullptr, SDL_FreeSurface};
  explicit Picture(const fs::path& p) {
    SDL_Surface* loaded = IMG_Load(p.c_str());
    if (!loaded) return;
    // RGBA32 names the byte order in memory, not in a machine word, so at() finds red, green, blue
    // and alpha in that order on any processor. The loaded surface is a separate object and is
    // freed on its own.
    surface.reset(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(loaded);
  }
  int width() const { return surface->w; }
  int height() const { return surface->h; }
  Rgba at(int x, int y) const {
    // Rows are pitch bytes apart, which can be more than 4 * width because of padding. The point
    // must lie inside the picture; nothing checks it.
    const auto* p = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + 4 * x;
    return {p[0], p[1], p[2], p[3]};
  }
};

// The tolerance applies to each channel by itself, and 0 asks for the exact colour. `where` tells
// failures apart when one test samples several points.
void expectNear(Rgba actual, Rgba expected, int tolerance, const std::string& where) {
  EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
  EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
  EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
  EXPECT_NEAR(actual.a, expected.a, tolerance) << where;
}

// For lines that must parse: exactly one spec and no error. It uses EXPECT because ASSERT can only
// stand in a function returning void, and so falls back to an empty spec when nothing was parsed.
ImageSpec specOf(const std::string& line) {
  std::vector<std::string> errors;
  std::vector<ImageSpec> specs = parse(line, errors);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
  EXPECT_EQ(specs.size(), 1u);
  return specs.empty() ? ImageSpec{} : specs.front();
}

// ---- lists ----------------------------------------------------------------

struct GoodLine {
  const char* line;
  const char* name;
  int width, height;
  Shape shape;
  // True only when the line itself has a # colour; a shape's default colour or one derived from
  // the name leaves it false.
  bool colourGiven;
  Rgba colour;  // checked when given or for the shapes' defaults
  const char* note;
};

class GoodLines : public ::testing::TestWithParam<GoodLine> {};

TEST_P(GoodLines, Parse) {
  const GoodLine& c = GetParam();
  const ImageSpec img = specOf(c.line);
  EXPECT_EQ(img.name, c.name);
  EXPECT_EQ(img.width, c.width);
  EXPECT_EQ(img.height, c.height);
  EXPECT_EQ(img.shape, c.shape);
  EXPECT_EQ(img.colourGiven, c.colourGiven);
  EXPECT_EQ(img.note, c.note);
  // A card without a colour gets one from its name, so the table leaves {} for it and the expected
  // value is computed: ui/buttons/Play.png is compared with colourForName. The other shapes have
  // fixed defaults, such as white for star.png.
  if (c.colourGiven || c.shape != Shape::Card) EXPECT_EQ(img.colour, c.colour);
  else EXPECT_EQ(img.colour, colourForName(c.name));
}

// The cases mark the edges of the format. Six hex digits mean alpha 255, while #F3C7A0d0 carries
// alpha 0xd0. A shape word counts only as the first word after the colour, so "polka dot" remains
// a card, and the word stays part of the note. Blanks around a number, an empty last field and a
// trailing carriage return are accepted, and 8192 is the largest size.
INSTANTIATE_TEST_SUITE_P(
    ImageList, GoodLines,
    ::testing::Values(
        GoodLine{"Splash.jpg\t768\t1024\t#6fb7e8 splash picture",
                 "Splash.jpg",
                 768,
                 1024,
                 Shape::Card,
                 true,
                 {0x6f, 0xb7, 0xe8, 255},
                 "splash picture"},
        GoodLine{"Common Hand.png\t110\t130\t#F3C7A0d0",
                 "Common Hand.png",
                 110,
                 130,
                 Shape::Card,
                 true,
                 {0xf3, 0xc7, 0xa0, 0xd0},
                 ""},
        GoodLine{"ui/buttons/Play.png\t200\t80", "ui/buttons/Play.png", 200, 80, Shape::Card, false, {}, ""},
        GoodLine{"a.png\t10\t20\tjust a note", "a.png", 10, 20, Shape::Card, false, {}, "just a note"},
        GoodLine{"b.png\t 5 \t7\t", "b.png", 5, 7, Shape::Card, false, {}, ""},
        GoodLine{"c.png\t1\t1\r", "c.png", 1, 1, Shape::Card, false, {}, ""},
        GoodLine{"Wide.JPEG\t8192\t1", "Wide.JPEG", 8192, 1, Shape::Card, false, {}, ""},
        GoodLine{"polka.png\t10\t10\tpolka dot", "polka.png", 10, 10, Shape::Card, false, {}, "polka dot"},
        GoodLine{"RoundFadeIris.png\t768\t1024\tiris",
                 "RoundFadeIris.png",
                 768,
                 1024,
                 Shape::Iris,
                 false,
                 {0, 0, 0, 255},
                 "iris"},
        GoodLine{"star.png\t32\t32\tdot", "star.png", 32, 32, Shape::Dot, false, {255, 255, 255, 255}, "dot"},
        GoodLine{"Rack.png\t120\t240\t#8a5a3a border of the rack",
                 "Rack.png",
                 120,
                 240,
                 Shape::Border,
                 true,
                 {0x8a, 0x5a, 0x3a, 255},
                 "border of the rack"},
        GoodLine{"Hit area.png\t160\t260\tclear blocker",
                 "Hit area.png",
                 160,
                 260,
                 Shape::Clear,
                 false,
                 {0, 0, 0, 0},
                 "clear blocker"},
        GoodLine{"gold.png\t32\t32\t#ffcc00 dot sparkle",
                 "gold.png",
                 32,
                 32,
                 Shape::Dot,
                 true,
                 {0xff, 0xcc, 0x00, 255},
                 "dot sparkle"}));

TEST(ImageList, SkipsCommentsAndBlankLinesAndCountsLines) {
  std::vector<std::string> errors;
  const auto specs =
      parse("# name\twidth\theight\tcolour\n\n   \n  # indented comment\nA.png\t1\t2\r\n\nB.png\t3\t4\n", errors);
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(specs.size(), 2u);
  EXPECT_EQ(specs[0].line, 5);
  EXPECT_EQ(specs[1].line, 7);
  EXPECT_EQ(specs[1].file, "list.tsv");
}

struct BadLine {
  const char* line;
  // A part of the expected message, enough to show that the right rule refused the line.
  const char* says;
};

class BadLines : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadLines, ReportFileAndLineAndKeepTheRest) {
  std::vector<std::string> errors;
  const auto specs = parse(std::string("# images\n\nok.png\t4\t4\n") + GetParam().line + "\nlast.png\t4\t4\n", errors);
  ASSERT_EQ(errors.size(), 1u) << GetParam().line;
  // rfind with start position 0 can match only at the very beginning, so this is a "starts with"
  // test.
  EXPECT_EQ(errors[0].rfind("list.tsv:4: ", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find(GetParam().says), std::string::npos) << errors[0];
  ASSERT_EQ(specs.size(), 2u);
  EXPECT_EQ(specs[1].name, "last.png");
}

// Several cases sit just past a limit: widths 0 and 8193 around the range 1 to 8192, and a window
// at x 5 with width 6, which ends at 11 in a picture 10 wide. JPEG has no alpha channel, so the
// see-through shapes and a colour with alpha 0x80 are refused for .jpg.
INSTANTIATE_TEST_SUITE_P(
    ImageList, BadLines,
    ::testing::Values(
        BadLine{"a.png 10 10", "spaces do not separate fields"}, BadLine{"a.png\t10", "separated by tabs"},
        BadLine{"a.png\t10\t10\t#ffffff\textra", "too many fields"},
        BadLine{"a.gif\t10\t10", "must end in .png, .jpg or .jpeg"},
        BadLine{"noext\t10\t10", "must end in .png, .jpg or .jpeg"}, BadLine{"\t10\t10", "empty image name"},
        BadLine{" a.png\t10\t10", "spaces at its start or end"}, BadLine{"/abs.png\t10\t10", "relative"},
        BadLine{"../up.png\t10\t10", "'..'"}, BadLine{"a//b.png\t10\t10", "empty"},
        BadLine{"dir\\b.png\t10\t10", "separate folders with '/'"}, BadLine{".hidden.png\t10\t10", "hidden"},
        BadLine{"a.png\t0\t10", "width \"0\""}, BadLine{"a.png\t8193\t10", "width \"8193\""},
        BadLine{"a.png\t-5\t10", "width \"-5\""}, BadLine{"a.png\t\t10", "width \"\""},
        BadLine{"a.png\t10\t1.5", "height \"1.5\""}, BadLine{"a.png\t10\t10px", "height \"10px\""},
        BadLine{"a.png\t10\t10\t#12345", "colour \"#12345\""},
        BadLine{"a.png\t10\t10\t#gg0000 red", "colour \"#gg0000\""}, BadLine{"a.jpg\t10\t10\tiris", "needs a .png"},
        BadLine{"a.jpg\t10\t10\tdot", "needs a .png"}, BadLine{"a.jpg\t10\t10\tborder", "needs a .png"},
        BadLine{"a.jpg\t10\t10\tclear", "needs a .png"}, BadLine{"a.jpg\t10\t10\twindow 1 1 2 2", "needs a .png"},
        BadLine{"a.png\t10\t10\twindow 1 2 3", "needs X Y W H"},
        BadLine{"a.png\t10\t10\t#ffffff window", "needs X Y W H"},
        BadLine{"a.png\t10\t10\twindow 5 5 6 2", "inside the picture"},
        BadLine{"a.png\t10\t10\twindow 1 1 0 2", "needs X Y W H"},
        BadLine{"a.png\t10\t10\twindow -1 1 2 2 screen", "needs X Y W H"},
        BadLine{"a.jpg\t10\t10\t#ff000080", "partly transparent"}));

TEST(ImageList, NameListedTwiceNamesBothPlaces) {
  TempDir dir;
  writeFile(dir.path / "a.tsv", "# first\nx.png\t1\t1\nShared.png\t2\t2\n");
  writeFile(dir.path / "b.tsv", "y.png\t1\t1\nShared.png\t3\t3\ny.png\t4\t4\n");
  std::vector<std::string> errors;
  const auto specs = readImageLists({dir.path / "a.tsv", dir.path / "b.tsv"}, errors);
  // Two errors for two kinds of repeat: Shared.png across the lists and y.png within one list.
  // Both messages give the place of the repeat first and the place of the first listing last.
  ASSERT_EQ(errors.size(), 2u);
  const std::string a = (dir.path / "a.tsv").string(), b = (dir.path / "b.tsv").string();
  EXPECT_EQ(errors[0], b + ":2: image \"Shared.png\" is already listed at " + a + ":3");
  EXPECT_EQ(errors[1], b + ":3: image \"y.png\" is already listed at " + b + ":1");
  ASSERT_EQ(specs.size(), 3u);
  EXPECT_EQ(specs[1].width, 2);  // the first one stays
}

TEST(ImageList, UnreadableListIsAnError) {
  std::vector<std::string> errors;
  readImageLists({"/nonexistent/list.tsv"}, errors);
  ASSERT_EQ(errors.size(), 1u);
  // No line number here, as the file was never opened; the message starts with the bare path.
  EXPECT_EQ(errors[0], "/nonexistent/list.tsv: cannot read");
}

TEST(ImageList, DerivedColourIsStableLightAndVaried) {
  // The second name is put together at run time, so equal colours show that the characters decide
  // and not where the string is stored.
  EXPECT_EQ(colourForName("Splash.jpg"), colourForName(std::string("Splash") + ".jpg"));
  // Pinned so that a pack looks the same on every machine and after every change of the tool.
  EXPECT_EQ(colourForName("Common_Indication_Hand.png"), (Rgba{0xbd, 0xa2, 0xdd, 255}));
  std::set<std::uint32_t> distinct;
  for (int i = 0; i < 300; ++i) {
    const Rgba c = colourForName("Image_" + std::to_string(i) + ".png");
    const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    EXPECT_EQ(c.a, 255);
    EXPECT_GE(lo, 100) << i;  // light enough for dark text
    EXPECT_GE(hi - lo, 40) << i;  // never grey
    // Packs the three channels into one number, red highest, so that the set counts different
    // colours; alpha is the same throughout.
    distinct.insert(c.r << 16 | c.g << 8 | c.b);
  }
  // Up to 49 repeats among the 300 names are tolerated, since names can share a colour by chance.
  EXPECT_GT(distinct.size(), 250u);
}

// ---- drawing --------------------------------------------------------------

struct RenderCase {
  const char* line;
};

class RenderSizes : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderSizes, FileHasTheListedPixelSize) {
  TempDir dir;
  const ImageSpec img = specOf(GetParam().line);
  std::string error;
  // The test makes no subfolders, so for deep/sub/Frame.png the renderer has to create them
  // itself.
  ASSERT_TRUE(renderImage(img, dir.path / img.name, error)) << error;
  // No partial file may remain beside the finished picture, where it could be taken for an asset.
  EXPECT_FALSE(fs::exists(dir.path / (img.name + ".part")));
  Picture pic(dir.path / img.name);
  ASSERT_TRUE(pic.surface) << IMG_GetError();
  EXPECT_EQ(pic.width(), img.width);
  EXPECT_EQ(pic.height(), img.height);
}

// The sizes include pictures too small for their own decoration, from a single pixel to a 300 by 3
// strip and a 3 by 3 border whose band, a twelfth of the side, would be a quarter of a pixel. They
// must still come out at the listed size.
INSTANTIATE_TEST_SUITE_P(Render, RenderSizes,
                         ::testing::Values(RenderCase{"one.png\t1\t1"}, RenderCase{"five.png\t5\t5"},
                                           RenderCase{"eleven.png\t11\t11"}, RenderCase{"strip.png\t300\t3"},
                                           RenderCase{"Hint Hand.png\t110\t130\t#f3c7a0d0"},
                                           RenderCase{"deep/sub/Frame.png\t64\t48"},
                                           RenderCase{"Splash.jpg\t768\t1024\t#6fb7e8"}, RenderCase{"tiny.jpeg\t3\t2"},
                                           RenderCase{"iris.png\t40\t30\tiris"}, RenderCase{"dot.png\t7\t9\tdot"},
                                           RenderCase{"border.png\t3\t3\tborder"},
                                           RenderCase{"clear.png\t4\t6\tclear"}));

TEST(Render, PngCardKeepsColourAlphaAndRoundedCorners) {
  TempDir dir;
  const ImageSpec img = specOf("Card.png\t120\t60\t#ff000080");
  std::string error;
  ASSERT_TRUE(renderImage(img, dir.path / img.name, error)) << error;
  Picture pic(dir.path / img.name);
  ASSERT_TRUE(pic.surface);
  // 0x80 is 128, and red stays 255 beside it: the file stores plain colour, not colour multiplied
  // by alpha, which would give a red near 128.
  expectNear(pic.at(5, 30), {255, 0, 0, 128}, 2, "inside the card");
  EXPECT_EQ(pic.at(0, 0).a, 0) << "a rounded corner is transparent";
  // The middle of the top edge lies on the border and far from the rounded corners.
  const Rgba edge = pic.at(60, 0);
  EXPECT_LT(edge.r, 200) << "the border is darker than the fill";
}

TEST(Render, ClearPictureIsTransparentEverywhere) {
  TempDir dir;
  const ImageSpec img = specOf("Blocker.png\t40\t50\tclear");
  std::string error;
  ASSERT_TRUE(renderImage(img, dir.path / img.name, error)) << error;
  Picture pic(dir.path / img.name);
  ASSERT_TRUE(pic.surface);
  // Looks at each pixel, since a stray border or a few letters would be missed by samples; ASSERT
  // stops at the first hit instead of reporting up to 2000.
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) ASSERT_EQ(pic.at(x, y).a, 0) << x << ", " << y << ": no card, no name";
}

TEST(Render, JpegCardIsOpaqueInItsColour) {
  TempDir dir;
  const ImageSpec img = specOf("Splash.jpg\t768\t1024\t#336699");
  std::string error;
  ASSERT_TRUE(renderImage(img, dir.path / img.name, error)) << error;
  Picture pic(dir.path / img.name);
  ASSERT_TRUE(pic.surface);
  // JPEG is lossy, so the tolerance is wider than for the PNG card.
  expectNear(pic.at(20, 20), {0x33, 0x66, 0x99, 255}, 6, "fill");
  const Rgba fill = pic.at(20, 20), border = pic.at(384, 0);
  EXPECT_EQ(border.a, 255);
  // The fill sums to 51 + 102 + 153 = 306, so the border has to stay below about 246.
  EXPECT_LT(border.r + border.g + border.b, fill.r + fill.g + fill.b - 60) << "the border is darker";
}

TEST(Render, NameIsWrittenOnLargeCardsOnly) {
  TempDir dir;
  // Counts the pixels that are not plain white. On a white card these can only come from the
  // border or the name, and the border is left out by the loops.
  auto countOff = [&](const std::string& line) {
    const ImageSpec img = specOf(line);
    std::string error;
    EXPECT_TRUE(renderImage(img, dir.path / img.name, error)) << error;
    Picture pic(dir.path / img.name);
    int off = 0;
    // Three pixels are skipped on all sides to keep the border out of the count.
    for (int y = 3; y < img.height - 3; ++y)
      for (int x = 3; x < img.width - 3; ++x)
        if (pic.at(x, y) != Rgba{255, 255, 255, 255}) ++off;
    return off;
  };
  EXPECT_GT(countOff("A long file name to wrap.png\t300\t100\t#ffffff"), 100);
  // The inner area is 18 by 10 pixels here, and some writing is still expected; the 10 by 10 card
  // below leaves 4 by 4 and must stay blank.
  EXPECT_GT(countOff("Small.png\t24\t16\t#ffffff"), 0);
  EXPECT_EQ(countOff("Dot.png\t10\t10\t#ffffff"), 0);
}

TEST(Render, IrisHidesThePictureButOpensFullyAtSeventeenTimes) {
  TempDir dir;
  const ImageSpec img = specOf("RoundFadeIris.png\t768\t1024\tiris");
  std::string error;
  ASSERT_TRUE(renderImage(img, dir.path / img.name, error)) << error;
  Picture pic(dir.path / img.name);
  ASSERT_TRUE(pic.surface);
  // At 17 times its size the hole must reach the window's corners, 640 units from the centre,
  // also in a layer squashed to 0.8 vertically: the corner (384, 512) is then as far as a point
  // hypot(384, 512 / 0.8) = 746 units away on a round hole.
  const int needed = static_cast<int>(std::ceil(std::hypot(384.0, 512.0 / 0.8) / 17.0));
  EXPECT_EQ(pic.at(384, 512).a, 0);
  // needed is 746.4 / 17 = 43.9, rounded up to 44. The points tested lie 43 pixels from the
  // centre, to the right and towards the top, and must be fully clear.
  EXPECT_EQ(pic.at(384 + needed - 1, 512).a, 0);
  EXPECT_EQ(pic.at(384, 512 - needed + 1).a, 0);
  // Still small at its own size: the scenes swap behind it.
  expectNear(pic.at(384 + 2 * needed, 512), {0, 0, 0, 255}, 0, "outside the hole");
  // The sample above is 88 pixels out, twice the needed radius, and already solid black; the
  // corners must be too, or the old scene would show through while the iris is at its own size.
  expectNear(pic.at(0, 0), {0, 0, 0, 255}, 0, "corner");
  expectNear(pic.at(767, 1023), {0, 0, 0, 255}, 0, "corner");
}

TEST(Render, BorderIsABandAroundATransparentMiddle) {
  TempDir dir;
  const ImageSpec img = specOf("Stand.png\t120\t240\t#8a5a3a border");
  std::string error;
  ASSERT_TRUE(renderImage(img, dir.path / img.name, error)) << error;
  Picture pic(dir.path / img.name);
  ASSERT_TRUE(pic.surface);
  // The band is a twelfth of the shorter side: 10 of 120.
  expectNear(pic.at(0, 0), {0x8a, 0x5a, 0x3a, 255}, 0, "corner");
  // Column 9 is the last of the band and column 10, checked below, the first clear one, so a band
  // one pixel too wide or too narrow fails. The bottom band covers rows 230 to 239.
  expectNear(pic.at(9, 120), {0x8a, 0x5a, 0x3a, 255}, 0, "left side");
  expectNear(pic.at(60, 235), {0x8a, 0x5a, 0x3a, 255}, 0, "bottom side");
  EXPECT_EQ(pic.at(10, 120).a, 0) << "just inside the band";
  EXPECT_EQ(pic.at(60, 120).a, 0) << "the middle";
}

TEST(ImageList, WindowKeepsItsRectangle) {
  // The hole starts at x 0: touching the picture's edge is allowed, crossing it is not.
  const ImageSpec img = specOf("Laptop.png\t300\t220\t#405060 window 0 40 180 110 laptop, its screen clear");
  EXPECT_EQ(img.shape, Shape::Window);
  EXPECT_EQ(img.hole, (Hole{0, 40, 180, 110}));
  // The note keeps the shape word and its four numbers; only the colour is taken off the front.
  EXPECT_EQ(img.note, "window 0 40 180 110 laptop, its screen clear");
  EXPECT_NE(renderKey(img), renderKey(specOf("Laptop.png\t300\t220\t#405060 window 0 41 180 110")))
      << "moving the hole draws the picture again";
}

TEST(Render, WindowIsACardWithAClearRectangle) {
  TempDir dir;
  const ImageSpec img = specOf("Laptop.png\t300\t220\t#405060 window 60 40 180 110");
  std::string error;
  ASSERT_TRUE(renderImage(img, dir.path / img.name, error)) << error;
  Picture pic(dir.path / img.name);
  ASSERT_TRUE(pic.surface);
  // The window covers x 60 to 239 and y 40 to 149. These are its first and last corner pixels and
  // its middle; the next loop takes the pixels just outside each side, so a shift by one shows.
  for (auto [x, y] : {std::pair{60, 40}, std::pair{239, 149}, std::pair{150, 95}})
    EXPECT_EQ(pic.at(x, y).a, 0) << x << "," << y << " lies in the window";
  for (auto [x, y] :
       {std::pair{59, 95}, std::pair{240, 95}, std::pair{150, 39}, std::pair{150, 150}, std::pair{20, 200}})
    EXPECT_GT(pic.at(x, y).a, 200) << x << "," << y << " lies on the card";
}

TEST(Render, DotIsSoftWhiteOnTransparent) {
  TempDir dir;
  const ImageSpec img = specOf("particle_star.png\t32\t32\tdot");
  std::string error;
  ASSERT_TRUE(renderImage(img, dir.path / img.name, error)) << error;
  Picture pic(dir.path / img.name);
  ASSERT_TRUE(pic.surface);
  // mid is ten pixels above the centre, inside the dot but on its fading part: its alpha must lie
  // strictly between 0 and the centre's.
  const Rgba centre = pic.at(16, 16), mid = pic.at(16, 6);
  EXPECT_GT(centre.a, 230);
  EXPECT_GE(std::min({centre.r, centre.g, centre.b}), 250);
  EXPECT_GT(mid.a, 0);
  EXPECT_LT(mid.a, centre.a);
  EXPECT_EQ(pic.at(0, 0).a, 0);
  EXPECT_EQ(pic.at(31, 31).a, 0);
}

// ---- the pack -------------------------------------------------------------

class Pack : public ::testing::Test {
 protected:
  // Stays the first member: members are initialised in the order they are declared, and the three
  // paths below are built from dir.path.
  TempDir dir;
  fs::path source = dir.path / "assets";
  // Nothing creates this folder in SetUp, so tests of failed builds can take its absence as proof
  // that nothing was written.
  fs::path out = dir.path / "build" / "assets";
  fs::path font = dir.path / "fonts" / "Free.ttf";

  void SetUp() override {
    writeFile(source / "images" / "a.tsv", "# toolkit\nHand.png\t20\t30\t#ff000080\nui/Button.png\t40\t20\n");
    writeFile(source / "images" / "b.tsv", "Splash.jpg\t16\t24\n");
    writeFile(source / "images" / "README", "not a list\n");
    writeFile(source / "skeletons" / "Hand.json", "{}");
    writeFile(source / "skeletons" / "sub" / "Hand.atlas", "atlas");
    writeFile(source / "skeletons" / ".gitkeep", "");
    writeFile(source / "particles" / "Burst.plist", "<plist/>");
    writeFile(source / "misc" / "MultiLanguage.plist", "<plist><dict/></plist>");
    // Plain text is enough, as the font file is copied byte for byte.
    writeFile(font, "font bytes");
  }

  // The first font candidate does not exist, so a successful build also shows that the next one is
  // tried. The last value is the number of jobs.
  PackReport build() { return buildPack({source, out, {dir.path / "missing.ttf", font}, 3}); }

  // Puts every output far in the past, so that a rewrite shows in its time.
  void ageOutputs() {
    // Requires a finished build, as the iterator throws when the folder is missing.
    for (const auto& e : fs::recursive_directory_iterator(out))
      if (e.is_regular_file()) fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(24));
  }
  bool rewritten(const std::string& name) {
    // One hour lies far from both the 24 hours of an aged file and the few moments of a fresh one,
    // so coarse file times cannot confuse the two.
    return fs::last_write_time(out / name) > fs::file_time_type::clock::now() - std::chrono::hours(1);
  }
};

TEST_F(Pack, FirstBuildDrawsCopiesFlatAndMakesTheFont) {
  const PackReport r = build();
  ASSERT_TRUE(r.errors.empty()) << r.errors.front();
  EXPECT_EQ(r.rendered, 3);
  // Two skeleton files, the particle file, the one from misc and the font make five.
  EXPECT_EQ(r.copied, 5);
  for (const char* name : {"Hand.png", "ui/Button.png", "Splash.jpg"}) EXPECT_TRUE(Picture(out / name).surface) << name;
  EXPECT_EQ(readText(out / "Hand.json"), "{}");
  // The top folder, skeletons, is dropped but folders below it are kept, so sub/ is still there.
  EXPECT_EQ(readText(out / "sub" / "Hand.atlas"), "atlas");
  EXPECT_EQ(readText(out / "Burst.plist"), "<plist/>");
  EXPECT_EQ(readText(out / "MultiLanguage.plist"), "<plist><dict/></plist>");
  // The output has this fixed name whatever the chosen font file is called.
  EXPECT_EQ(readText(out / "arial.ttf"), "font bytes");
  EXPECT_FALSE(fs::exists(out / ".gitkeep"));
  EXPECT_FALSE(fs::exists(out / "README"));
  EXPECT_FALSE(fs::exists(out / "skeletons"));
}

TEST_F(Pack, RebuildTouchesOnlyWhatChanged) {
  ASSERT_TRUE(build().errors.empty());
  // Without this, files from the first build would be too young to tell from rewritten ones.
  ageOutputs();

  PackReport r = build();
  ASSERT_TRUE(r.errors.empty());
  EXPECT_EQ(r.rendered, 0);
  EXPECT_EQ(r.unchanged, 3);
  EXPECT_EQ(r.copied, 0);
  for (const char* name : {"Hand.png", "ui/Button.png", "Splash.jpg", "Hand.json", "arial.ttf"})
    EXPECT_FALSE(rewritten(name)) << name;

  // A changed colour redraws that image alone; a changed copy is copied again.
  writeFile(source / "images" / "a.tsv", "# toolkit\nHand.png\t20\t30\t#00ff0080\nui/Button.png\t40\t20\n");
  writeFile(source / "skeletons" / "Hand.json", "{\"bones\":[]}");
  r = build();
  ASSERT_TRUE(r.errors.empty());
  EXPECT_EQ(r.rendered, 1);
  EXPECT_EQ(r.unchanged, 2);
  // Hand.json alone; the other copies and the font are left as they are.
  EXPECT_EQ(r.copied, 1);
  EXPECT_TRUE(rewritten("Hand.png"));
  EXPECT_FALSE(rewritten("ui/Button.png"));
  EXPECT_EQ(readText(out / "Hand.json"), "{\"bones\":[]}");
  // Green at alpha 0x80 in the file itself shows that the picture was really redrawn and not
  // merely counted.
  expectNear(Picture(out / "Hand.png").at(4, 15), {0, 255, 0, 128}, 2, "redrawn");

  // A missing output is drawn again even though its line did not change.
  fs::remove(out / "Splash.jpg");
  r = build();
  EXPECT_EQ(r.rendered, 1);
  EXPECT_TRUE(fs::exists(out / "Splash.jpg"));
}

TEST_F(Pack, OutputsNoLongerAskedForAreRemoved) {
  ASSERT_TRUE(build().errors.empty());
  // A file the generator has no record of making; the clean-up must leave it alone.
  writeFile(out / "mine.txt", "not made by the generator");
  writeFile(source / "images" / "a.tsv", "Hand.png\t20\t30\t#ff000080\n");
  fs::remove_all(source / "skeletons" / "sub");
  const PackReport r = build();
  ASSERT_TRUE(r.errors.empty());
  // The two are ui/Button.png and sub/Hand.atlas. Their emptied folders go as well but are not
  // counted.
  EXPECT_EQ(r.removed, 2);
  EXPECT_FALSE(fs::exists(out / "ui"));
  EXPECT_FALSE(fs::exists(out / "sub"));
  EXPECT_TRUE(fs::exists(out / "Hand.png"));
  EXPECT_TRUE(fs::exists(out / "mine.txt"));
}

TEST_F(Pack, MalformedLineWritesNothing) {
  writeFile(source / "images" / "b.tsv", "Splash.jpg\t16\t24\nBroken.png\t16\n");
  const PackReport r = build();
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].rfind((source / "images" / "b.tsv").string() + ":2: ", 0), 0u) << r.errors[0];
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(Pack, ClashingNamesAreErrors) {
  // The two longer names are there to show that names are compared whole: Hand.json.png does not
  // clash with Hand.json, so the count stays at two errors.
  writeFile(source / "images" / "b.tsv", "Splash.jpg\t16\t24\nBurst.plist.png\t4\t4\nHand.json.png\t4\t4\n");
  // Both source folders are copied flat, so this file and the one in skeletons would land on the
  // same output path.
  writeFile(source / "particles" / "Hand.json", "{}");
  // A copied file and a drawn image want the same path here; the message points at the image's
  // line in its list.
  writeFile(source / "misc" / "Hand.png", "png");
  const PackReport r = build();
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_NE(r.errors[0].find("\"Hand.json\" is already copied from"), std::string::npos) << r.errors[0];
  EXPECT_EQ(r.errors[1].rfind((source / "images" / "a.tsv").string() + ":2: image \"Hand.png\" would overwrite", 0), 0u)
      << r.errors[1];
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(Pack, NoFontIsAnError) {
  // The only candidate is missing, and although the images and copies are in order, the output
  // folder is not even created.
  const PackReport r = buildPack({source, out, {dir.path / "missing.ttf"}, 1});
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("no font to make arial.ttf from"), std::string::npos);
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace

// Text is drawn on several threads at once: the game's own lists must still give the same files
// every time, or shots taken from two builds of one commit would differ (some small cards with
// long names came out different from run to run).
TEST_F(Pack, SeveralJobsDrawTheGamesPicturesTheSameEveryTime) {
  const fs::path games = CAREER_ASSETS_DIR;
  // ASSERT works in this lambda because it returns nothing; a failure leaves the lambda, not the
  // test.
  auto drawInto = [&](const fs::path& where) {
    const PackReport r = buildPack({games, where, {font}, 8});
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    // Guards against an empty or wrong assets folder, with which the comparison would pass without
    // having compared much.
    ASSERT_GT(r.rendered, 100);
  };
  drawInto(dir.path / "first");
  // A second folder and not a rebuild of the first: there the pictures would count as unchanged
  // and not be drawn again.
  drawInto(dir.path / "again");
  int compared = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir.path / "first")) {
    if (!e.is_regular_file()) continue;
    const fs::path name = fs::relative(e.path(), dir.path / "first");
    // Compares whole files, so a single differing byte counts. An output missing from the second
    // folder reads as empty and differs from any file with content.
    EXPECT_EQ(readText(e.path()), readText(dir.path / "again" / name)) << name << " differs";
    ++compared;
  }
  EXPECT_GT(compared, 100);
}
