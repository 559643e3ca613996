/*
 * Lays text out with Pango and paints it into a cairo image that is drawn like any picture.
 * Changes that can move glyphs go through relayout, which measures the text, sets the content size
 * and keeps the layout; changes of colour or effects only mark the image dirty. Drawing makes the
 * image again when it is dirty or the display scale has moved to another step. All labels share
 * one font map and its name caches; registering a font file replaces the map and raises a
 * generation number, by which a label knows that its kept layout is out of date.
 */
#include "engine/nodes/Label.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/graphics/Canvas.h"
#include "engine/graphics/PictureCache.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

// One Pango context for all labels. Hinting is off so that glyph advances scale linearly and
// the layout is the same whatever size the text is later drawn at.
struct Fonts {
  PangoFontMap* map = nullptr;
  PangoContext* context = nullptr;
  std::map<std::string, std::string> familyByName;  // asked name -> fontconfig family
  std::map<std::string, std::string> familyByFile;  // registered font file -> family
  std::set<std::string> reportedMissing;
  uint64_t generation = 0;  // counts the font maps made: a layout made with an older one is stale

  // Made on first use, so the first layout may itself raise `generation`.
  PangoContext* ctx() {
    if (!context) rebuild();
    return context;
  }
  // A new font map sees the fonts registered since the last one.
  void rebuild() {
    ++generation;
    if (context) g_object_unref(context);
    if (map) g_object_unref(map);
    map = pango_cairo_font_map_new();
    context = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    // Without this Pango would round glyph positions to whole units, and widths would no longer
    // scale evenly with the font size.
    pango_context_set_round_glyph_positions(context, FALSE);
    // Only a fallback: makeLayout turns automatic direction on, so the letters of the text decide
    // where they have a direction.
    pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
  }

  // The family fontconfig picks for a name; a name it lacks gets its closest substitute, always
  // the same one for the same installed fonts.
  std::string family(const std::string& name) {
    auto it = familyByName.find(name);
    if (it != familyByName.end()) return it->second;
    std::string result = name;
    FcConfig* config = FcConfigGetCurrent();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // Both substitutions must come before FcFontMatch, which expects a pattern already completed
    // by the configuration's rules and the defaults.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult res = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &res)) {
      FcChar8* fam = nullptr;
      // `fam` points into `match`, so it is copied before the match is destroyed. If nothing
      // matches, the asked name itself is returned and cached.
      if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
        result = reinterpret_cast<const char*>(fam);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    familyByName[name] = result;
    return result;
  }

  // Registers a font file with fontconfig; its family name, or "" when fontconfig refuses it.
  std::string registerFile(const std::string& path) {
    // Refusals are cached too, as "", so a file fontconfig would not take is not offered to it
    // again.
    auto it = familyByFile.find(path);
    if (it != familyByFile.end()) return it->second;
    std::string result;
    FcConfig* config = FcConfigGetCurrent();
    if (FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
      if (FcFontSet* set = FcConfigGetFonts(config, FcSetApplication)) {
        // Fontconfig does not return the family when it adds a file, so the application fonts are
        // searched for the entry with this very path. For a file with several faces the first one
        // listed gives the name.
        for (int i = 0; i < set->nfont && result.empty(); ++i) {
          FcChar8* file = nullptr;
          FcChar8* fam = nullptr;
          if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
              path == reinterpret_cast<const char*>(file) &&
              FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &fam) == FcResultMatch)
            result = reinterpret_cast<const char*>(fam);
        }
      }
      familyByName.clear();  // substitutes may change with the new font
      // Layouts made with the old map stay valid objects, but the raised generation makes their
      // labels build new ones when next rasterised.
      rebuild();
    }
    familyByFile[path] = result;
    return result;
  }

  void reportOnce(const std::string& what) {
    if (reportedMissing.insert(what).second) logPrint(LogPriority::Warn, "engine", "font not found: %s", what.c_str());
  }
};

Fonts& fonts() {
  static Fonts* f = new Fonts();  // lives to the end: labels may be released during exit
  return *f;
}

bool endsWithFontExtension(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  // Taken as unsigned char because tolower is undefined for negative values, which bytes of UTF-8
  // names can be where char is signed.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == "ttf" || ext == "otf" || ext == "ttc";
}

// "fonts/calibrib.ttf" gives "calibrib". A name whose only dot comes first, such as ".ttf", is
// kept whole rather than becoming empty.
std::string baseNameWithoutExtension(const std::string& file) {
  auto slash = file.find_last_of('/');
  std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  auto dot = base.rfind('.');
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

PangoAlignment toPango(TextHAlignment a) {
  switch (a) {
    case TextHAlignment::Center:
      return PANGO_ALIGN_CENTER;
    case TextHAlignment::Right:
      return PANGO_ALIGN_RIGHT;
    default:
      return PANGO_ALIGN_LEFT;
  }
}

void setSource(cairo_t* cr, const Color4B& c) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

// Tolerance, in layout units, for rounding when text is fitted: in a box 100 wide, a line of
// 100.005 fits and one of 100.02 makes the font shrink.
constexpr float kFitSlack = 0.01f;

}  // namespace

// Sets the fields directly instead of through the setters, so that the text is laid out once, at
// the end. A name with a font file's extension is treated as a file even when it was asked for as
// a system font.
bool Label::init(const std::string& text, const std::string& font, float fontSize, const Size& dimensions,
                 TextHAlignment hAlign, TextVAlignment vAlign, bool fontIsFile) {
  text_ = text;
  fontSize_ = renderedSize_ = fontSize > 0 ? fontSize : 1;
  dimensions_ = dimensions;
  hAlign_ = hAlign;
  vAlign_ = vAlign;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  if (fontIsFile || endsWithFontExtension(font)) {
    fontName_ = font;
    std::string path = FileUtils::instance().fullPathForFilename(font);
    std::string fam = path.empty() ? std::string() : fonts().registerFile(path);
    // Reached both when the file is not found and when no family could be had from it. The base
    // name then goes through the ordinary matching, so the label still gets a family.
    if (fam.empty()) {
      fonts().reportOnce(font);
      family_ = fonts().family(baseNameWithoutExtension(font));
    } else {
      family_ = fam;
    }
  } else {
    fontName_ = font;
    family_ = fonts().family(font);
  }
  relayout();
  return true;
}

Label::~Label() {
  if (layout_) g_object_unref(layout_);
  if (raster_) cairo_surface_destroy(raster_);
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  relayout();
}

void Label::setTextColor(const Color4B& color) {
  if (color == textColor_) return;
  textColor_ = color;
  // Colour does not move glyphs, so the layout and content size stay and only the image is painted
  // again.
  rasterDirty_ = true;
}

void Label::setSystemFontSize(float size) {
  // Corrected before the comparison, so that asking for 0 when the size is already 1 changes
  // nothing.
  if (size <= 0) size = 1;
  if (size == fontSize_) return;
  fontSize_ = size;
  relayout();
}

void Label::setSystemFontName(const std::string& name) {
  if (name == fontName_) return;
  fontName_ = name;
  family_ = fonts().family(name);
  relayout();
}

void Label::enableOutline(const Color4B& color, int size) {
  outlineColor_ = color;
  // The outline does not count in the content size; rasterise widens the image to make room for
  // it.
  outline_ = std::max(0, size);
  rasterDirty_ = true;
}

void Label::enableShadow(const Color4B& color, const Size& offset, int /*blur*/) {
  shadow_ = true;
  shadowColor_ = color;
  shadowOffset_ = offset;
  rasterDirty_ = true;
}

void Label::disableEffects() {
  outline_ = 0;
  shadow_ = false;
  rasterDirty_ = true;
}

void Label::setDimensions(float width, float height) {
  // A negative side becomes 0, which leaves that side to follow the text.
  Size d(std::max(0.0f, width), std::max(0.0f, height));
  if (d == dimensions_) return;
  dimensions_ = d;
  relayout();
}

void Label::setAlignment(TextHAlignment hAlign) { setAlignment(hAlign, vAlign_); }

void Label::setAlignment(TextHAlignment hAlign, TextVAlignment vAlign) {
  if (hAlign == hAlign_ && vAlign == vAlign_) return;
  hAlign_ = hAlign;
  vAlign_ = vAlign;
  relayout();
}

void Label::setOverflow(Overflow overflow) {
  if (overflow == overflow_) return;
  overflow_ = overflow;
  relayout();
}

// Builds a new layout from the current text, family and alignment; the caller owns it and must
// unref it. The size is a parameter because relayout tries several while shrinking.
PangoLayout* Label::makeLayout(float size, float wrapWidth) const {
  PangoLayout* layout = pango_layout_new(fonts().ctx());
  pango_layout_set_text(layout, text_.c_str(), static_cast<int>(text_.size()));
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, family_.c_str());
  // An absolute size is not converted from points by the font map's resolution, so a size of 12
  // means 12 layout units.
  pango_font_description_set_absolute_size(desc, static_cast<double>(size) * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_auto_dir(layout, TRUE);
  pango_layout_set_alignment(layout, toPango(hAlign_));
  // With no width set, Pango breaks lines only at the text's own line breaks.
  if (wrapWidth > 0) {
    pango_layout_set_width(layout, static_cast<int>(std::lround(wrapWidth * PANGO_SCALE)));
    // Shrinking keeps words whole (a word too wide makes the font smaller instead).
    pango_layout_set_wrap(layout, overflow_ == Overflow::Shrink ? PANGO_WRAP_WORD : PANGO_WRAP_WORD_CHAR);
  }
  return layout;
}

// Lays the text out afresh, shrinking the font if asked, then derives the line count, the
// direction, the content size and the layout's place in the box. Every setter that affects these
// must end here, because the content size can be read before anything is drawn.
void Label::relayout() {
  rasterDirty_ = true;
  const float wrap = dimensions_.width;
  const bool fitting = overflow_ == Overflow::Shrink && (dimensions_.width > 0 || dimensions_.height > 0);

  float size = fontSize_;
  PangoLayout* layout = nullptr;
  PangoRectangle logical{};
  // Each pass that does not fit frees its layout and tries one unit smaller, down to 1: 2.5 goes
  // to 1.5, then 1. At 1 the layout is taken whether it fits or not. Leaving by break keeps
  // `layout` alive for use below.
  for (;;) {
    layout = makeLayout(size, wrap);
    pango_layout_get_extents(layout, nullptr, &logical);
    if (!fitting || size <= 1) break;
    // Width: the widest line (a word wider than the box overflows it with word wrapping).
    float widest = 0;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
      PangoRectangle lr{};
      pango_layout_line_get_extents(static_cast<PangoLayoutLine*>(l->data), nullptr, &lr);
      widest = std::max(widest, static_cast<float>(lr.width) / PANGO_SCALE);
    }
    float h = static_cast<float>(logical.height) / PANGO_SCALE;
    bool fits = (dimensions_.width <= 0 || widest <= dimensions_.width + kFitSlack) &&
                (dimensions_.height <= 0 || h <= dimensions_.height + kFitSlack);
    if (fits) break;
    g_object_unref(layout);
    size = std::max(1.0f, size - 1.0f);
  }
  renderedSize_ = size;

  const float textW = static_cast<float>(logical.width) / PANGO_SCALE;
  const float textH = static_cast<float>(logical.height) / PANGO_SCALE;
  // Pango gives an empty text one line, so that case is counted as 0 here.
  lines_ = text_.empty() ? 0 : pango_layout_get_line_count(layout);
  rtl_ = false;
  if (PangoLayoutLine* first = pango_layout_get_line_readonly(layout, 0))
    rtl_ = first->resolved_dir == PANGO_DIRECTION_RTL;
  if (layout_) g_object_unref(layout_);
  layout_ = layout;  // made with renderedSize_ and the wrap width: the rasterising's own
  // Read after makeLayout, since the first layout of all creates the font map and raises the
  // generation.
  layoutFonts_ = fonts().generation;

  // A side left at 0 takes the text's own measure, and ResizeHeight does so for the height even
  // when one was given.
  const float boxW = dimensions_.width > 0 ? dimensions_.width : textW;
  const float boxH = dimensions_.height > 0 && overflow_ != Overflow::ResizeHeight ? dimensions_.height : textH;
  float top = 0;  // distance of the text's top below the box's top
  // In a box 100 high, text 40 high has its top 30 below the box's top when centred and 60 when at
  // the bottom. Text taller than the box gives a negative value, so centred text sticks out
  // equally above and below.
  if (vAlign_ == TextVAlignment::Center) top = (boxH - textH) / 2;
  else if (vAlign_ == TextVAlignment::Bottom) top = boxH - textH;
  // With a wrap width Pango places lines inside [0, width]; without, from logical.x on.
  const float layoutLeft = wrap > 0 ? 0.0f : -static_cast<float>(logical.x) / PANGO_SCALE;
  // Node space runs upwards, so the distance is taken from the box's height: for the centred text
  // above, 100 - 30 puts the layout's top at y = 70.
  layoutOrigin_ = Vec2(layoutLeft, boxH - top + static_cast<float>(logical.y) / PANGO_SCALE);
  Node::setContentSize(Size(boxW, boxH));
}

// Paints the text into a new image with `scale` pixels to a unit, and records the node-space
// rectangle the image covers. The old image goes first, so an empty text leaves none.
void Label::rasterise(float scale) {
  if (raster_) {
    cairo_surface_destroy(raster_);
    raster_ = nullptr;
  }
  rasterScale_ = scale;
  rasterDirty_ = false;
  if (text_.empty()) return;

  const Size box = getContentSize();
  // Only the layout is made again, at the size relayout settled on; the box and the origin stay as
  // they were measured.
  if (!layout_ || layoutFonts_ != fonts().generation) {
    if (layout_) g_object_unref(layout_);
    layout_ = makeLayout(renderedSize_, dimensions_.width);
    layoutFonts_ = fonts().generation;
  }
  PangoLayout* layout = layout_;
  PangoRectangle ink{};
  pango_layout_get_extents(layout, &ink, nullptr);

  const float originX = layoutOrigin_.x;
  const float originTop = layoutOrigin_.y;

  // Cover the box, the ink and the effects.
  Rect inkRect(originX + static_cast<float>(ink.x) / PANGO_SCALE,
               originTop - static_cast<float>(ink.y + ink.height) / PANGO_SCALE,
               static_cast<float>(ink.width) / PANGO_SCALE, static_cast<float>(ink.height) / PANGO_SCALE);
  // Clamped text cannot show outside its box, so the box alone is enough and no margin is added.
  // Otherwise the ink is included, as glyphs may reach beyond their logical extents.
  Rect area = overflow_ == Overflow::Clamp ? Rect(0, 0, box.width, box.height)
                                           : Rect(0, 0, box.width, box.height).unionWith(inkRect);
  float margin = static_cast<float>(outline_) + 2.0f;
  // The larger shadow offset is added on all sides, whichever way the shadow falls. An outline of
  // 1 with a shadow at (2, -2) gives 1 + 2 + 2 = 5, so an area of 100 x 20 becomes 110 x 30.
  if (shadow_) margin += std::max(std::fabs(shadowOffset_.width), std::fabs(shadowOffset_.height));
  if (overflow_ != Overflow::Clamp) {
    area.origin.x -= margin;
    area.origin.y -= margin;
    area.size.width += 2 * margin;
    area.size.height += 2 * margin;
  }
  const int pw = std::max(1, static_cast<int>(std::ceil(area.size.width * scale)));
  const int ph = std::max(1, static_cast<int>(std::ceil(area.size.height * scale)));
  raster_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  // Taken back from the whole pixels, so that one pixel covers exactly 1 / scale units: 10.3 units
  // at scale 1.25 need 12.875 pixels, rounded up to 13, which cover 10.4 units. Using the area's
  // own size would squeeze the picture slightly when drawn.
  rasterRect_ = Rect(area.origin, Size(static_cast<float>(pw) / scale, static_cast<float>(ph) / scale));

  cairo_t* cr = cairo_create(raster_);
  cairo_scale(cr, scale, scale);
  // Node space (y up) to the surface (y down), origin at the area's top-left corner.
  const double x0 = originX - rasterRect_.getMinX();
  // Measured from the rounded rectangle's top, because the units gained by rounding up lie at the
  // top and right.
  const double y0 = rasterRect_.getMaxY() - originTop;
  if (overflow_ == Overflow::Clamp) {
    cairo_rectangle(cr, 0 - rasterRect_.getMinX(), rasterRect_.getMaxY() - box.height, box.width, box.height);
    cairo_clip(cr);
  }
  // The outline is a stroke twice its width under the fill, so `outline_` shows outside.
  auto paintText = [&](double dx, double dy, const Color4B& stroke, const Color4B& fill) {
    if (outline_ > 0) {
      cairo_move_to(cr, x0 + dx, y0 + dy);
      pango_cairo_layout_path(cr, layout);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      // In user units, which cairo_scale has scaled, so the outline keeps its proportion to the
      // text at each raster scale.
      cairo_set_line_width(cr, 2.0 * outline_);
      setSource(cr, stroke);
      cairo_stroke(cr);
    }
    // The stroke has used up the path and its current point, so the position is set again before
    // the fill.
    cairo_move_to(cr, x0 + dx, y0 + dy);
    setSource(cr, fill);
    pango_cairo_show_layout(cr, layout);
  };
  // Painted first to lie under the text, with one colour for stroke and fill so that it has the
  // outlined shape. The vertical offset changes sign because the surface's y runs down.
  if (shadow_) paintText(shadowOffset_.width, -shadowOffset_.height, shadowColor_, shadowColor_);
  paintText(0, 0, outlineColor_, textColor_);
  cairo_destroy(cr);
  cairo_surface_flush(raster_);
  markPixelsFixed(raster_);  // rasterised anew, never drawn into again
}

void Label::draw(Canvas& canvas, const AffineTransform& toWorld, float alpha) {
  if (text_.empty() || alpha <= 0) return;
  // Rasterise at about the resolution the label is shown at, in quarter steps.
  AffineTransform m = canvas.baseTransform() * toWorld;
  // The determinant is the factor by which areas grow, so its root is the average scale, whatever
  // the rotation. A flattened or non-finite transform shows nothing and is left out here.
  float det = std::fabs(m.a * m.d - m.b * m.c);
  if (!std::isfinite(det) || det <= 0) return;
  // A scale of 1.3 becomes 5.2 quarters, rounded to 5, so 1.25; small zooms within a step reuse
  // the image. The lower limit also keeps the scale from rounding to 0, by which rasterise would
  // divide.
  float scale = std::clamp(std::round(std::sqrt(det) * 4.0f) / 4.0f, 0.25f, 4.0f);
  // Comparing floats exactly works here because quarter steps have exact binary values.
  if (rasterDirty_ || scale != rasterScale_) rasterise(scale);
  if (!raster_) return;
  Rect src(0, 0, static_cast<float>(cairo_image_surface_get_width(raster_)),
           static_cast<float>(cairo_image_surface_get_height(raster_)));
  // The node colour is applied at this point and not painted into the image, so a change of tint
  // needs no new rasterising.
  canvas.drawSurface(raster_, src, toWorld, rasterRect_, alpha, getColor());
}

}  // namespace engine
