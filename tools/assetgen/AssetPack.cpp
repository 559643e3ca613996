/*
 * Builds an asset folder from a source tree: it draws the images named in tab-separated lists,
 * copies the other source files byte for byte, and removes what an earlier run made but the source
 * no longer asks for. buildPack drives it: readImageLists turns list lines into ImageSpecs,
 * renderKey is hashed and compared with the manifest of the last run, and renderImage draws what
 * changed on several threads. All input is checked first, and one error there stops the run before
 * the output folder is touched. Later failures are collected while the rest goes on, and the
 * manifest is written last. The drawing threads share only a lock around text, a one-time library
 * start and the job counter in buildPack.
 */
#include "AssetPack.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <istream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

// Fontconfig keeps a little of its configuration unreachable after loading it, once per process;
// that is not ours to free, and a sanitizer build would otherwise fail its own asset step.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// The leak sanitizer finds both functions by their plain C names, so they need C linkage and must
// stay outside the namespace. This one keeps it from printing the list of suppressions it used.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace assetgen {

namespace {

// Bump when drawing changes, so that every image is drawn again.
constexpr int kRenderVersion = 3;

// The round-fade transition shows the iris at up to this many times its size; the hole must
// then open over the whole picture, also where a scene shows the iris in its layer squashed to
// 0.8 vertically on the tall phone (the hole is then an ellipse).
constexpr double kIrisLargestScale = 17.0;
constexpr double kTallPhoneSquash = 0.8;

// A fixed set of characters, so that parsing does not change with the process's locale as
// std::isspace could.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Text made only of spaces gives an empty string: the first loop moves b up to e, and the second
// then has nothing left to take.
std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && isSpace(s[b])) ++b;
  while (e > b && isSpace(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// Keeps empty parts, which callers rely on: "a//b" split at '/' gives "a", "" and "b", and an
// empty string gives one empty part. The result therefore has at least one element.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t pos = s.find(sep, start);
    if (pos == std::string::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, pos - start));
    start = pos + 1;
  }
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The extension in lower case with its dot, or empty. A dot before the last slash belongs to a
// folder, so "v1.2/readme" has no extension, while "ui/Card.PNG" gives ".png".
std::string extensionOf(std::string_view name) {
  size_t slash = name.rfind('/');
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return lower(name.substr(dot));
}

// FNV-1a, written out because its result must be the same on each platform and in each run, which
// std::hash does not promise. The unsigned multiplication is meant to wrap. Changing it would
// recolour the images that take their colour from their name.
std::uint32_t fnv1a32(std::string_view s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// The 64-bit form of the same hash, used for the manifest. A change here makes the stored hashes
// differ, so the images are all drawn again on the next run.
std::uint64_t fnv1a64(std::string_view s) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Sixteen digits with leading zeros, plus the terminator, fill the 17 bytes exactly. The fixed
// width keeps equal hashes equal as text.
std::string hex64(std::uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Empty when the name can be written under the pack's root.
std::string nameProblem(const std::string& name) {
  // Tested first, because front() below needs at least one character.
  if (name.empty()) return "empty image name";
  if (trim(name) != name) return "image name \"" + name + "\" has spaces at its start or end";
  if (name.front() == '/') return "image name \"" + name + "\" must be relative to the pack's root";
  if (name.find('\\') != std::string::npos) return "image name \"" + name + "\" uses '\\'; separate folders with '/'";
  for (const std::string& part : split(name, '/')) {
    // The empty test must come before part.front() on the next check. It also refuses "a//b" and a
    // name ending in '/', and ".." is refused so that a joined path cannot climb out of the pack's
    // root.
    if (part.empty() || part == "." || part == "..")
      return "image name \"" + name + "\" has an empty, '.' or '..' folder";
    if (part.front() == '.') return "image name \"" + name + "\" has a hidden (dot) part";
  }
  const std::string ext = extensionOf(name);
  if (ext != ".png" && ext != ".jpg" && ext != ".jpeg")
    return "image name \"" + name + "\" must end in .png, .jpg or .jpeg";
  return {};
}

// A whole number from `least` to kMaxImageSide.
bool parseWhole(const std::string& field, int least, int& value) {
  const std::string t = trim(field);
  // At most five digits, so v stays at or below 99999 and the sum cannot overflow an int before
  // the range check. Signs and decimal points fail the digit test. On failure value keeps what it
  // held.
  if (t.empty() || t.size() > 5) return false;
  int v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < least || v > kMaxImageSide) return false;
  value = v;
  return true;
}

bool parseSide(const std::string& field, int& value) { return parseWhole(field, 1, value); }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads #rrggbb or #rrggbbaa, with alpha 255 when it is left out. Both lengths are odd, so token[i
// + 1] stays in range. The first character is not looked at here: parseImageList has already found
// the '#'. On failure out is left alone.
bool parseColour(const std::string& token, Rgba& out) {
  if (token.size() != 7 && token.size() != 9) return false;
  std::uint8_t bytes[4] = {0, 0, 0, 255};
  for (size_t i = 1, k = 0; i < token.size(); i += 2, ++k) {
    const int hi = hexDigit(token[i]), lo = hexDigit(token[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[k] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  out = {bytes[0], bytes[1], bytes[2], bytes[3]};
  return true;
}

// Hue is in degrees from 0 up to 360, the other two from 0 to 1. c is the spread between the
// strongest and weakest channel, x the middle one, and m lifts all three to the wanted lightness.
// Hue 120, saturation 0.5, lightness 0.7: c is 0.3, x is 0 and m is 0.55, so green is 0.85 and the
// others 0.55, giving the bytes 140, 217, 140.
Rgba fromHsl(double hue, double sat, double light) {
  const double c = (1.0 - std::fabs(2.0 * light - 1.0)) * sat;
  const double hp = hue / 60.0;
  const double x = c * (1.0 - std::fabs(std::fmod(hp, 2.0) - 1.0));
  double r = 0, g = 0, b = 0;
  if (hp < 1) {
    r = c;
    g = x;
  } else if (hp < 2) {
    r = x;
    g = c;
  } else if (hp < 3) {
    g = c;
    b = x;
  } else if (hp < 4) {
    g = x;
    b = c;
  } else if (hp < 5) {
    r = x;
    b = c;
  } else {
    r = c;
    b = x;
  }
  const double m = light - c / 2.0;
  auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  return {byte(r + m), byte(g + m), byte(b + m), 255};
}

// ---- drawing --------------------------------------------------------------

template <typename T, void (*Free)(T*)>
struct Deleter {
  // The free function is a template argument, so the deleter holds no state and the smart pointers
  // can be made from the raw pointer alone.
  void operator()(T* p) const {
    if (p) Free(p);
  }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, cairo_surface_destroy>>;
using CairoPtr = std::unique_ptr<cairo_t, Deleter<cairo_t, cairo_destroy>>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, Deleter<cairo_pattern_t, cairo_pattern_destroy>>;
using FontDescPtr = std::unique_ptr<PangoFontDescription, Deleter<PangoFontDescription, pango_font_description_free>>;

// Each drawing thread keeps its own font map: pango's objects are not shared across threads.
struct ThreadFontMap {
  PangoFontMap* map = pango_cairo_font_map_new();
  // Runs when the owning thread ends, so a map lives as long as the drawing thread that first
  // asked for it.
  ~ThreadFontMap() {
    if (map) g_object_unref(map);
  }
};

PangoFontMap* threadFontMap() {
  thread_local ThreadFontMap holder;
  return holder.map;
}

// Scale darkens the colour channels and leaves alpha as it is, which is how drawCard gets a darker
// edge from the card's own colour.
void setSource(cairo_t* cr, Rgba c, double scale = 1.0) {
  cairo_set_source_rgba(cr, c.r * scale / 255.0, c.g * scale / 255.0, c.b * scale / 255.0, c.a / 255.0);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  if (r <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  // Starts afresh so that no line is drawn from an earlier current point to the first arc. Cairo
  // joins the end of each arc to the start of the next, which makes the straight sides.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The file name, centred, wrapped and as large as fits inside the box.
void drawName(cairo_t* cr, const ImageSpec& img, double pad) {
  const double availW = img.width - 2 * pad;
  const double availH = img.height - 2 * pad;
  // Too little room for legible text: the picture is left without a name.
  if (availW < 4 || availH < 4) return;

  // The font maps are per thread, but the font caches under them are not: names drawn at once on
  // several threads came out different from run to run. One name at a time; the cards still are
  // drawn and written in parallel.
  static std::mutex textLock;
  // Held until the function returns, so it covers measuring, drawing and the release of the
  // layout.
  std::lock_guard<std::mutex> hold(textLock);
  PangoContext* context = pango_font_map_create_context(threadFontMap());
  pango_cairo_update_context(cr, context);
  PangoLayout* layout = pango_layout_new(context);
  g_object_unref(context);  // the layout keeps it

  pango_layout_set_text(layout, img.name.c_str(), -1);
  // Pango measures in its own units, PANGO_SCALE to a pixel. The width is needed for wrapping and
  // also for centring, which is done within it.
  pango_layout_set_width(layout, static_cast<int>(availW * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  // The card shows the exact file name: no hyphens where a long word wraps.
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  FontDescPtr desc(pango_font_description_from_string("Sans Bold"));

  PangoRectangle logical{};
  // Sets the layout to this pixel size, measures it into logical and tells whether it fits. The
  // size and the measurement stay behind after the call, and the drawing below uses both.
  auto fits = [&](int px) {
    pango_font_description_set_absolute_size(desc.get(), px * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc.get());
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    return logical.width <= availW && logical.height <= availH;
  };
  const int smallest = 3;
  // Searches for the largest size that fits, from 3 pixels up to half the box's height but no more
  // than 36. In the loop hi is known not to fit and lo is the best so far. With a box 40 high and
  // 11 the largest that fits: 20 fails, 11 fits, then 15, 13 and 12 fail, and lo ends at 11.
  int lo = smallest, hi = std::max(smallest, static_cast<int>(std::min(36.0, availH * 0.5)));
  if (fits(hi)) {
    lo = hi;
  } else {
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      (fits(mid) ? lo : hi) = mid;
    }
  }
  // The last size tried may be one that failed, as 12 in that example, so the chosen size is set
  // and measured again. A name too long even for the smallest size is still drawn, and the clip
  // below cuts it off.
  fits(lo);

  const Rgba c = img.colour;
  // Weighted brightness from 0 to 255: light cards get dark text and dark cards get white.
  const double luminance = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
  // Half strength: the game's own texts drawn over a card stay readable.
  if (luminance > 140) cairo_set_source_rgba(cr, 0.1, 0.1, 0.12, 0.55);
  else cairo_set_source_rgba(cr, 1, 1, 1, 0.55);

  cairo_save(cr);
  cairo_rectangle(cr, pad, pad, availW, availH);
  cairo_clip(cr);
  // Comes after the clip, since cairo_clip clears the path and with it the current point.
  // Subtracting logical.y makes up for a text box that does not begin at the layout's origin.
  cairo_move_to(cr, pad, (img.height - logical.height) / 2.0 - logical.y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
}

// Needs a new, transparent surface for rounded corners. The outline lies 1 pixel inside the edge
// and is stroked 2 wide, so the band covers exactly the outer 2 pixels. A 100 by 100 PNG card gets
// a radius of 12 and a text margin of 6 + 2 = 8, which leaves the name a box of 84 by 84.
void drawCard(cairo_t* cr, const ImageSpec& img, bool jpeg) {
  const double w = img.width, h = img.height, m = std::min(w, h);
  const bool border = m >= 6;
  const double inset = border ? 1.0 : 0.0;
  // A JPEG has no transparent corners to round.
  const double radius = jpeg ? 0.0 : std::min(12.0, m * 0.12);
  if (jpeg) {
    setSource(cr, img.colour);
    cairo_paint(cr);
  }
  roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, radius);
  setSource(cr, img.colour);
  cairo_fill_preserve(cr);
  if (border) {
    setSource(cr, img.colour, 0.55);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
  } else {
    // The fill kept the outline as the current path. Were it left there, the hole that drawWindow
    // adds next would be filled together with it, and the whole card would be cleared.
    cairo_new_path(cr);
  }
  if (m >= 12) drawName(cr, img, std::max(2.0, m * 0.06) + (border ? 2.0 : 0.0));
}

// For 1280 by 720 the diagonal is about 1468.6, and divided by 17 * 0.8 and rounded up it gives
// 108, so the hole is 110 across. Enlarged 17 times and squashed it is 1496 high, still more than
// the diagonal. In tiny pictures the hole is capped at the shorter side.
void drawIris(cairo_t* cr, const ImageSpec& img) {
  const double w = img.width, h = img.height;
  setSource(cr, img.colour);
  cairo_paint(cr);
  // The smallest hole that, at the largest scale, uncovers the whole picture: at its own size
  // the iris then hides nearly everything, which is when the scenes swap.
  const double diameter =
      std::min(std::ceil(std::hypot(w, h) / (kIrisLargestScale * kTallPhoneSquash)) + 2.0, std::min(w, h));
  // CLEAR makes the covered pixels transparent whatever the source colour. The operator stays on
  // the context, so it is set back afterwards.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_arc(cr, w / 2, h / 2, diameter / 2, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// A soft round spot: the colour stays the same at each stop and only alpha falls, to 85% at about
// a third of the radius and to nothing at the edge. Past the radius the gradient goes on with its
// last stop, so the corners stay transparent.
void drawDot(cairo_t* cr, const ImageSpec& img) {
  const double w = img.width, h = img.height, r = std::min(w, h) / 2;
  PatternPtr gradient(cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, r));
  const Rgba c = img.colour;
  const double a = c.a / 255.0;
  cairo_pattern_add_color_stop_rgba(gradient.get(), 0.0, c.r / 255.0, c.g / 255.0, c.b / 255.0, a);
  cairo_pattern_add_color_stop_rgba(gradient.get(), 0.35, c.r / 255.0, c.g / 255.0, c.b / 255.0, a * 0.85);
  cairo_pattern_add_color_stop_rgba(gradient.get(), 1.0, c.r / 255.0, c.g / 255.0, c.b / 255.0, 0.0);
  cairo_set_source(cr, gradient.get());
  cairo_paint(cr);
}

void drawBorder(cairo_t* cr, const ImageSpec& img) {
  const double w = img.width, h = img.height;
  // A twelfth of the shorter side, at least 1 pixel: 120 gives 10, and 5 rounds to 0 and is raised
  // to 1.
  const double border = std::max(1.0, std::round(std::min(w, h) / 12.0));  // the band's width
  setSource(cr, img.colour);
  cairo_paint(cr);
  // With no room left inside the band, as in a 2 by 2 picture, the whole picture stays filled.
  if (w > 2 * border && h > 2 * border) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, border, border, w - 2 * border, h - 2 * border);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
}

void drawWindow(cairo_t* cr, const ImageSpec& img) {
  // The card goes first, so that the hole also cuts through its edge and its name.
  drawCard(cr, img, false);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(cr, img.hole.x, img.hole.y, img.hole.width, img.hole.height);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// The four whole numbers after the "window" keyword: the hole, which must lie inside the picture.
bool parseHole(const std::string& rest, const ImageSpec& img, Hole& hole) {
  std::istringstream words(rest);
  std::string keyword;
  words >> keyword;
  int values[4];
  for (int i = 0; i < 4; ++i) {
    std::string word;
    // X and Y may be 0, but width and height must be at least 1.
    if (!(words >> word) || !parseWhole(word, i < 2 ? 0 : 1, values[i])) return false;
  }
  hole = {values[0], values[1], values[2], values[3]};
  // A hole may touch the far edges: in a 100 by 80 picture, 60 20 40 60 ends at exactly 100 and 80
  // and is accepted. The sums cannot overflow, as each number has at most five digits. Words after
  // the fourth number are not read and may serve as a note.
  return hole.x + hole.width <= img.width && hole.y + hole.height <= img.height;
}

// The surface must be a flushed ARGB32 picture, as renderImage passes it. Safe for several threads
// at once on different surfaces, since only the library start is shared and call_once makes the
// others wait for it.
bool saveJpeg(cairo_surface_t* surface, const fs::path& path, std::string& error) {
  static std::once_flag once;
  std::call_once(once, [] { IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG); });

  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::unique_ptr<SDL_Surface, Deleter<SDL_Surface, SDL_FreeSurface>> rgb(
      SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24));
  if (!rgb) {
    error = std::string("cannot make a picture: ") + SDL_GetError();
    return false;
  }
  // Cards for JPEG are drawn opaque, so the premultiplied channels are the colour itself.
  for (int y = 0; y < h; ++y) {
    // Rows are reached through stride and pitch because either picture may pad its rows. A cairo
    // pixel is one 32-bit number in the machine's own byte order with alpha on top, so shifting
    // works on any machine: 0xFF336699 gives the bytes 33, 66, 99.
    const auto* src = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    auto* dst = static_cast<unsigned char*>(rgb->pixels) + y * rgb->pitch;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = src[x];
      dst[3 * x + 0] = static_cast<unsigned char>(p >> 16);
      dst[3 * x + 1] = static_cast<unsigned char>(p >> 8);
      dst[3 * x + 2] = static_cast<unsigned char>(p);
    }
  }
  if (IMG_SaveJPG(rgb.get(), path.c_str(), 90) != 0) {
    error = std::string("cannot write JPEG: ") + IMG_GetError();
    return false;
  }
  return true;
}

// ---- files ----------------------------------------------------------------

bool readFile(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  // An empty file counts as read and gives an empty string: only a real read error on the input
  // matters here.
  return !in.bad();
}

// Writes dst only when its bytes differ from src's; true when it wrote.
bool copyIfDifferent(const fs::path& src, const fs::path& dst, std::string& error) {
  std::string wanted, present;
  if (!readFile(src, wanted)) {
    error = src.string() + ": cannot read";
    return false;
  }
  // False here means that nothing had to be done, and false elsewhere in this function means
  // failure. Callers tell the two apart by whether error was filled.
  if (readFile(dst, present) && present == wanted) return false;
  std::error_code ec;
  fs::create_directories(dst.parent_path(), ec);
  fs::path part = dst;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << wanted;
    if (!out.flush()) {
      error = part.string() + ": cannot write";
      return false;
    }
  }
  // The stream was closed at the end of the block above, so the finished file replaces the old one
  // in a single step.
  fs::rename(part, dst, ec);
  if (ec) {
    error = dst.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// Expects a path relative to the folder being copied, so that a dot folder somewhere above the
// source does not hide everything in it.
bool hiddenPart(const fs::path& rel) {
  for (const fs::path& part : rel) {
    const std::string s = part.string();
    if (!s.empty() && s.front() == '.') return true;
  }
  return false;
}

// A missing manifest gives an empty map, which makes the run treat each image as new. The last tab
// divides a line, because a hash holds no tab while a file name might.
std::map<std::string, std::string> loadManifest(const fs::path& path) {
  std::map<std::string, std::string> entries;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.front() == '#') continue;
    const size_t tab = line.rfind('\t');
    if (tab == std::string::npos || tab == 0) continue;
    entries[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return entries;
}

// The map is sorted by name, so the same outputs give the same manifest text.
bool saveManifest(const fs::path& path, const std::map<std::string, std::string>& entries, std::string& error) {
  fs::path part = path;
  part += ".part";
  {
    std::ofstream out(part, std::ios::trunc);
    out << "# outputs of the asset pack generator: name<TAB>hash of what made it\n";
    for (const auto& [name, hash] : entries) out << name << '\t' << hash << '\n';
    if (!out.flush()) {
      error = part.string() + ": cannot write";
      return false;
    }
  }
  std::error_code ec;
  fs::rename(part, path, ec);
  if (ec) {
    error = path.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// Removes a file the pack no longer has, and the folders it leaves empty.
bool removeStale(const fs::path& root, const std::string& name) {
  std::error_code ec;
  fs::path p = root / name;
  if (!fs::remove(p, ec)) return false;
  // Climbs from the file's folder towards root: after "ui/icons/a.png" it tries ui/icons and then
  // ui, and stops at the first that still holds something. The length test ends the climb should
  // the parent paths not compare equal to root.
  for (p = p.parent_path(); p != root && p.string().size() > root.string().size(); p = p.parent_path())
    if (!fs::remove(p, ec)) break;  // not empty
  return true;
}

}  // namespace

// ---- lists ----------------------------------------------------------------

std::vector<ImageSpec> parseImageList(std::istream& in, const std::string& file, std::vector<std::string>& errors) {
  // A bad line adds one error and is skipped while reading goes on, so a single run reports the
  // bad lines together. The lines that passed are returned even when there were errors.
  std::vector<ImageSpec> specs;
  std::string text;
  int lineNo = 0;
  while (std::getline(in, text)) {
    ++lineNo;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string trimmed = trim(text);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    auto fail = [&](const std::string& what) { errors.push_back(file + ":" + std::to_string(lineNo) + ": " + what); };

    // Splits the untrimmed line, so that spaces around a name reach nameProblem and are reported
    // instead of quietly dropped.
    const std::vector<std::string> fields = split(text, '\t');
    if (fields.size() < 3) {
      fail(std::string("expected name, width and height separated by tabs") +
           (text.find(' ') != std::string::npos ? " (spaces do not separate fields)" : ""));
      continue;
    }
    if (fields.size() > 4) {
      fail("too many fields: expected name, width, height and one colour or note");
      continue;
    }

    ImageSpec img;
    img.name = fields[0];
    img.file = file;
    img.line = lineNo;
    if (const std::string problem = nameProblem(img.name); !problem.empty()) {
      fail(problem);
      continue;
    }
    if (!parseSide(fields[1], img.width)) {
      fail("width \"" + trim(fields[1]) + "\" is not a whole number from 1 to " + std::to_string(kMaxImageSide));
      continue;
    }
    if (!parseSide(fields[2], img.height)) {
      fail("height \"" + trim(fields[2]) + "\" is not a whole number from 1 to " + std::to_string(kMaxImageSide));
      continue;
    }

    // The fourth field is an optional colour, then an optional keyword, then free text. "#ff0000
    // dot lamp" gives the token "#ff0000", the note "dot lamp" and the keyword "dot".
    std::string rest = fields.size() == 4 ? trim(fields[3]) : std::string();
    std::string token;
    if (!rest.empty() && rest.front() == '#') {
      size_t end = 0;
      while (end < rest.size() && !isSpace(rest[end])) ++end;
      token = rest.substr(0, end);
      if (!parseColour(token, img.colour)) {
        fail("colour \"" + token + "\" is not #rrggbb or #rrggbbaa");
        continue;
      }
      img.colourGiven = true;
      rest = trim(std::string_view(rest).substr(end));
    }
    img.note = rest;
    // With no space in the text, find_first_of returns its largest value and min takes the whole
    // length. Keywords must match exactly, case included; any other first word is just part of a
    // note.
    const std::string keyword = rest.substr(0, std::min(rest.size(), rest.find_first_of(" \t")));
    if (keyword == "iris") img.shape = Shape::Iris;
    else if (keyword == "dot") img.shape = Shape::Dot;
    else if (keyword == "border") img.shape = Shape::Border;
    else if (keyword == "clear") img.shape = Shape::Clear;
    else if (keyword == "window") img.shape = Shape::Window;
    if (img.shape == Shape::Window && !parseHole(rest, img, img.hole)) {
      fail("\"window\" needs X Y W H after it: a rectangle of whole numbers inside the picture");
      continue;
    }

    if (isJpeg(img.name)) {
      if (img.shape != Shape::Card) {
        fail("\"" + keyword + "\" needs a .png: a JPEG has no transparency");
        continue;
      }
      if (img.colour.a != 255) {
        fail("colour \"" + token + "\" is partly transparent but a JPEG has no transparency");
        continue;
      }
    }
    // Comes after the keyword, since the fallback colour depends on the shape. A clear picture
    // draws nothing, yet its colour still goes into the render key.
    if (!img.colourGiven) {
      switch (img.shape) {
        case Shape::Iris:
          img.colour = {0, 0, 0, 255};
          break;
        case Shape::Dot:
          img.colour = {255, 255, 255, 255};
          break;
        case Shape::Card:
        case Shape::Border:
        case Shape::Window:
          img.colour = colourForName(img.name);
          break;
        case Shape::Clear:
          img.colour = {0, 0, 0, 0};
          break;
      }
    }
    specs.push_back(std::move(img));
  }
  return specs;
}

std::vector<ImageSpec> readImageLists(const std::vector<fs::path>& files, std::vector<std::string>& errors) {
  std::vector<ImageSpec> all;
  // Maps a name to its index in all, not to a pointer, because the vector moves its elements as it
  // grows.
  std::map<std::string, size_t> seen;
  for (const fs::path& path : files) {
    std::ifstream in(path);
    if (!in) {
      errors.push_back(path.string() + ": cannot read");
      continue;
    }
    for (ImageSpec& img : parseImageList(in, path.string(), errors)) {
      // On a duplicate the first entry stays and only the message is added, so "first" depends on
      // the order of the files. buildPack sorts them to keep it stable.
      auto [it, fresh] = seen.emplace(img.name, all.size());
      if (!fresh) {
        const ImageSpec& first = all[it->second];
        errors.push_back(img.file + ":" + std::to_string(img.line) + ": image \"" + img.name +
                         "\" is already listed at " + first.file + ":" + std::to_string(first.line));
        continue;
      }
      all.push_back(std::move(img));
    }
  }
  return all;
}

// Takes hue, saturation and lightness from different bits of one hash, within 0.45 to 0.64 and
// 0.68 to 0.77 for the last two. A hash of 1000 gives hue 280, saturation 0.46 and lightness 0.68.
// The narrow ranges keep the colours light and soft while the hue tells names apart.
Rgba colourForName(std::string_view name) {
  const std::uint32_t h = fnv1a32(name);
  const double hue = h % 360;
  const double sat = 0.45 + ((h >> 9) % 20) / 100.0;
  const double light = 0.68 + ((h >> 17) % 10) / 100.0;
  return fromHsl(hue, sat, light);
}

// Must hold everything from the spec that shapes the picture, or a change to it would leave the
// old file in place. A 64 by 32 image starts "v3|ui/a.png|64x32|ff8800ff|", followed by the
// shape's number. The note and the list position are left out, so editing them draws nothing
// again. Reordering the Shape values changes these keys.
std::string renderKey(const ImageSpec& img) {
  char colour[10];
  std::snprintf(colour, sizeof colour, "%02x%02x%02x%02x", img.colour.r, img.colour.g, img.colour.b, img.colour.a);
  return "v" + std::to_string(kRenderVersion) + "|" + img.name + "|" + std::to_string(img.width) + "x" +
         std::to_string(img.height) + "|" + colour + "|" + std::to_string(static_cast<int>(img.shape)) +
         (img.shape == Shape::Window ? "|" + std::to_string(img.hole.x) + "," + std::to_string(img.hole.y) + "," +
                                           std::to_string(img.hole.width) + "," + std::to_string(img.hole.height)
                                     : std::string());
}

bool isJpeg(std::string_view name) {
  const std::string ext = extensionOf(name);
  return ext == ".jpg" || ext == ".jpeg";
}

// Called from several threads at once, each with its own image and path. On failure it fills error
// and returns false, and the real file name is not touched.
bool renderImage(const ImageSpec& img, const fs::path& path, std::string& error) {
  const bool jpeg = isJpeg(img.name);
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    error = std::string("cannot make a picture: ") + cairo_status_to_string(cairo_surface_status(surface.get()));
    return false;
  }
  {
    CairoPtr cr(cairo_create(surface.get()));
    switch (img.shape) {
      case Shape::Card:
        drawCard(cr.get(), img, jpeg);
        break;
      case Shape::Iris:
        drawIris(cr.get(), img);
        break;
      case Shape::Dot:
        drawDot(cr.get(), img);
        break;
      case Shape::Border:
        drawBorder(cr.get(), img);
        break;
      case Shape::Clear:
        break;  // a new picture is transparent
      case Shape::Window:
        drawWindow(cr.get(), img);
        break;
    }
    // Cairo remembers the first error on a context and ignores later drawing, so one check after
    // all the steps is enough.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
      error = std::string("cannot draw: ") + cairo_status_to_string(cairo_status(cr.get()));
      return false;
    }
  }
  // saveJpeg reads the pixels directly, so pending drawing has to reach them first.
  cairo_surface_flush(surface.get());

  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  // Written aside and renamed, so an interrupted run never leaves half a file under the real name.
  fs::path part = path;
  // Gives "a.png.part" in the same folder, which keeps the rename within one file system.
  part += ".part";
  if (jpeg) {
    if (!saveJpeg(surface.get(), part, error)) return false;
  } else if (const cairo_status_t st = cairo_surface_write_to_png(surface.get(), part.c_str());
             st != CAIRO_STATUS_SUCCESS) {
    error = std::string("cannot write PNG: ") + cairo_status_to_string(st);
    return false;
  }
  fs::rename(part, path, ec);
  if (ec) {
    error = "cannot write: " + ec.message();
    return false;
  }
  return true;
}

// ---- the pack -------------------------------------------------------------

PackReport buildPack(const PackOptions& options) {
  PackReport report;
  std::error_code ec;
  if (!fs::is_directory(options.source, ec)) {
    report.errors.push_back(options.source.string() + ": no such assets folder");
    return report;
  }

  // Every folder of the source but images/ is copied flat into the root.
  std::vector<fs::path> lists;
  std::vector<fs::path> folders;
  for (const fs::directory_entry& e : fs::directory_iterator(options.source)) {
    const std::string dir = e.path().filename().string();
    // Loose files directly in the source and folders starting with a dot are passed over.
    if (!e.is_directory() || dir.front() == '.') continue;
    if (dir == "images") {
      for (const fs::directory_entry& f : fs::directory_iterator(e.path()))
        if (f.is_regular_file() && lower(f.path().extension().string()) == ".tsv") lists.push_back(f.path());
    } else {
      folders.push_back(e.path());
    }
  }
  // Directory order is unspecified. Sorting makes the duplicate messages and the drawing order the
  // same from run to run.
  std::sort(lists.begin(), lists.end());
  std::sort(folders.begin(), folders.end());

  std::vector<ImageSpec> specs = readImageLists(lists, report.errors);

  std::map<std::string, fs::path> copies;  // name in the pack -> source file
  for (const fs::path& folder : folders) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& f : fs::recursive_directory_iterator(folder))
      if (f.is_regular_file() && !hiddenPart(fs::relative(f.path(), folder))) files.push_back(f.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      const std::string name = fs::relative(f, folder).generic_string();
      auto [it, fresh] = copies.emplace(name, f);
      if (!fresh)
        report.errors.push_back(f.string() + ": \"" + name + "\" is already copied from " + it->second.string());
    }
  }

  fs::path font;
  // The first candidate that exists wins, so the order of options.fonts is an order of preference.
  for (const fs::path& candidate : options.fonts)
    if (fs::is_regular_file(candidate, ec)) {
      font = candidate;
      break;
    }
  if (font.empty()) {
    std::string tried;
    for (const fs::path& c : options.fonts) tried += " " + c.string();
    report.errors.push_back("no font to make arial.ttf from (tried:" + (tried.empty() ? std::string(" none") : tried) +
                            ")");
  } else if (auto it = copies.find("arial.ttf"); it != copies.end()) {
    report.errors.push_back(it->second.string() + ": \"arial.ttf\" is made from a system font; remove this copy");
  } else {
    // From here on the font is treated like any other copied file.
    copies.emplace("arial.ttf", font);
  }

  for (const ImageSpec& img : specs)
    if (auto it = copies.find(img.name); it != copies.end())
      report.errors.push_back(img.file + ":" + std::to_string(img.line) + ": image \"" + img.name +
                              "\" would overwrite the copy of " + it->second.string());
  // The last point at which nothing has been written. Everything above only reads.
  if (!report.errors.empty()) return report;

  fs::create_directories(options.out, ec);
  if (ec) {
    report.errors.push_back(options.out.string() + ": " + ec.message());
    return report;
  }
  const fs::path manifestPath = options.out / kManifestName;
  const std::map<std::string, std::string> previous = loadManifest(manifestPath);
  // next holds what succeeded and becomes the new manifest, while wanted holds each name the pack
  // should have, failures included. Keeping them apart means that a failed image is tried again
  // next time but its older file is not removed as stale.
  std::map<std::string, std::string> next;
  std::set<std::string> wanted;

  std::vector<const ImageSpec*> todo;
  std::vector<std::string> hashes;
  for (const ImageSpec& img : specs) {
    wanted.insert(img.name);
    const std::string hash = hex64(fnv1a64(renderKey(img)));
    auto it = previous.find(img.name);
    // The file only has to exist: its contents are not compared, so deleting an image is enough to
    // have it drawn again.
    if (it != previous.end() && it->second == hash && fs::is_regular_file(options.out / img.name, ec)) {
      next[img.name] = hash;
      ++report.unchanged;
    } else {
      todo.push_back(&img);
      hashes.push_back(hash);
      fs::create_directories((options.out / img.name).parent_path(), ec);
    }
  }

  // One slot for each job, sized before the threads start, so they write to separate elements and
  // need no lock.
  std::vector<std::string> failures(todo.size());
  std::atomic<size_t> cursor{0};
  auto worker = [&] {
    // The atomic increment hands each index to exactly one worker, and a worker stops once its
    // index is past the end.
    for (size_t i = cursor++; i < todo.size(); i = cursor++) {
      std::string error;
      if (!renderImage(*todo[i], options.out / todo[i]->name, error))
        failures[i] = todo[i]->file + ":" + std::to_string(todo[i]->line) + ": " + todo[i]->name + ": " + error;
    }
  };
  // hardware_concurrency may return 0 when it cannot tell, hence the floor of 1. There are no more
  // threads than images: 8 jobs for 3 images start 3 threads. With nothing to draw jobs becomes 0,
  // and the direct call returns at once.
  unsigned jobs = options.jobs ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  jobs = static_cast<unsigned>(std::min<size_t>(jobs, todo.size()));
  if (jobs <= 1) {
    worker();
  } else {
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < jobs; ++t) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();
  }
  // Gathered after the join and in list order, so the report does not depend on which thread
  // finished first.
  for (size_t i = 0; i < todo.size(); ++i) {
    if (failures[i].empty()) {
      next[todo[i]->name] = hashes[i];
      ++report.rendered;
    } else {
      report.errors.push_back(failures[i]);
    }
  }

  for (const auto& [name, src] : copies) {
    wanted.insert(name);
    std::string error;
    // False covers both an identical file and a failure, so error decides whether the name goes
    // into the manifest. The word "copy" is never equal to a 16-digit hash, so a name that later
    // becomes an image is drawn anew.
    if (copyIfDifferent(src, options.out / name, error)) ++report.copied;
    if (!error.empty()) report.errors.push_back(error);
    else next[name] = "copy";
  }

  // Only names from the last manifest can be removed, so other files placed in the output folder
  // are left alone.
  for (const auto& [name, hash] : previous)
    if (!wanted.count(name) && removeStale(options.out, name)) ++report.removed;

  // Saved last: if the run is cut short before this, the old manifest stays, its hashes do not
  // match the changed images, and they are drawn again.
  std::string error;
  if (!saveManifest(manifestPath, next, error)) report.errors.push_back(error);
  return report;
}

}  // namespace assetgen
