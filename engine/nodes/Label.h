#pragma once
// A text node laid out and drawn with Pango over cairo.
//
// System fonts are named as the game names them ("Arial", "calibrib", ...) and resolved through
// fontconfig, which substitutes a close free font for a name it lacks; the resolved family is
// cached per name so every label asking for a name gets the same font. TrueType files are
// registered with fontconfig and used by their family name. Paragraph direction follows the text
// (Arabic runs right to left and is shaped by Pango).
//
// The content size is known without drawing: the layout is redone whenever the text or a layout
// setting changes; the picture is rasterised only when the label is drawn.
#include <cairo.h>

#include <string>

#include "engine/scene/Node.h"

typedef struct _PangoLayout PangoLayout;

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
 public:
  // What happens to text that does not fit the dimensions.
  enum class Overflow {
    None,  // drawn beyond the box
    Clamp,  // clipped to the box
    Shrink,  // the font size goes down until the text fits
    ResizeHeight,  // the box height follows the wrapped text
  };

  static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                     const Size& dimensions = {0, 0}, TextHAlignment hAlign = TextHAlignment::Left,
                                     TextVAlignment vAlign = TextVAlignment::Top) {
    return createObject<Label>(text, fontName, fontSize, dimensions, hAlign, vAlign, false);
  }
  // `fontFile` is looked up through the search path; a missing file falls back to the system
  // font of the file's base name (logged once).
  static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                              const Size& dimensions = {0, 0}, TextHAlignment hAlign = TextHAlignment::Left,
                              TextVAlignment vAlign = TextVAlignment::Top) {
    return createObject<Label>(text, fontFile, fontSize, dimensions, hAlign, vAlign, true);
  }
  bool init(const std::string& text, const std::string& font, float fontSize, const Size& dimensions,
            TextHAlignment hAlign, TextVAlignment vAlign, bool fontIsFile);

  std::string className() const override { return "Label"; }

  void setString(const std::string& text);
  const std::string& getString() const { return text_; }

  // The text colour (white unless set); the node colour tints it further.
  void setTextColor(const Color4B& color);
  const Color4B& getTextColor() const { return textColor_; }

  void setSystemFontSize(float size);
  float getSystemFontSize() const { return fontSize_; }
  void setSystemFontName(const std::string& name);
  const std::string& getSystemFontName() const { return fontName_; }
  // The fontconfig family actually used.
  const std::string& getFontFamily() const { return family_; }
  // The size the text is laid out with: the font size, or less after shrinking to fit.
  float getRenderedFontSize() const { return renderedSize_; }

  void enableOutline(const Color4B& color, int size = 1);
  // The offset is in design units, y up. Blur is accepted but drawn as a hard shadow.
  void enableShadow(const Color4B& color = Color4B(0, 0, 0, 128), const Size& offset = Size(2, -2), int blur = 0);
  void disableEffects();

  // The text box; 0 for a side means "as wide / as tall as the text". Text wraps inside the width.
  void setDimensions(float width, float height);
  const Size& getDimensions() const { return dimensions_; }
  void setAlignment(TextHAlignment hAlign);
  void setAlignment(TextHAlignment hAlign, TextVAlignment vAlign);
  void setHorizontalAlignment(TextHAlignment hAlign) { setAlignment(hAlign, vAlign_); }
  void setVerticalAlignment(TextVAlignment vAlign) { setAlignment(hAlign_, vAlign); }
  TextHAlignment getHorizontalAlignment() const { return hAlign_; }
  TextVAlignment getVerticalAlignment() const { return vAlign_; }
  void setOverflow(Overflow overflow);
  Overflow getOverflow() const { return overflow_; }

  // Lines of the laid-out text, and whether its first paragraph runs right to left.
  int getStringNumLines() const { return lines_; }
  bool isRightToLeft() const { return rtl_; }

  void draw(Canvas& canvas, const AffineTransform& toWorld, float alpha) override;

  ~Label() override;

 private:
  void relayout();
  PangoLayout* makeLayout(float size, float wrapWidth) const;
  void rasterise(float scale);

  std::string text_;
  std::string fontName_;  // as asked (a family name, or the file for TrueType fonts)
  std::string family_;  // resolved
  float fontSize_ = 12;
  float renderedSize_ = 12;
  Size dimensions_;
  TextHAlignment hAlign_ = TextHAlignment::Left;
  TextVAlignment vAlign_ = TextVAlignment::Top;
  Overflow overflow_ = Overflow::None;
  Color4B textColor_ = Color4B(255, 255, 255, 255);
  int outline_ = 0;
  Color4B outlineColor_;
  bool shadow_ = false;
  Color4B shadowColor_;
  Size shadowOffset_;

  // Layout results, in node space (y up).
  Vec2 layoutOrigin_;  // the layout's (0, 0) in node space: its left edge and top
  int lines_ = 0;
  bool rtl_ = false;

  // The layout of the last relayout, kept for the rasterising while the fonts are the same (it
  // would be made again the same way), and the fonts' generation it was made with.
  PangoLayout* layout_ = nullptr;
  uint64_t layoutFonts_ = 0;

  // The rasterised picture and the node-space rectangle it covers.
  cairo_surface_t* raster_ = nullptr;
  Rect rasterRect_;
  float rasterScale_ = 0;
  bool rasterDirty_ = true;
};

}  // namespace engine
