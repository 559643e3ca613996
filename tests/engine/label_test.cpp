// Labels: layout without drawing (content size, wrapping, shrinking, direction, font choice),
// and what a drawn label puts on the canvas.
#include "engine/nodes/Label.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/graphics/Canvas.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/testing/Harness.h"
#include "temp_dir.h"

using namespace engine;

namespace {

// The message of the rate-us screen: long Arabic text with line breaks.
const char* const kArabic = "مرحبا بكم أصدقاءنا الأعزاء \n إذا احببتم هذه اللعبة";
const char* const kLong = "the quick brown fox jumps over the lazy dog and keeps on running far away";

int engineLogsMentioning(const std::string& text) {
  int n = 0;
  for (const auto& line : LogRecorder::lines())
    if (line.tag == "engine" && line.text.find(text) != std::string::npos) ++n;
  return n;
}

class LabelTest : public ::testing::Test {
 protected:
  engine::testing::Harness harness;
};

TEST_F(LabelTest, ContentSizeIsKnownWithoutDrawingAndGrowsWithTheText) {
  Label* one = Label::createWithSystemFont("A", "Arial", 30);
  Label* three = Label::createWithSystemFont("AAA", "Arial", 30);
  Label* big = Label::createWithSystemFont("AAA", "Arial", 60);
  ASSERT_TRUE(one && three && big);
  EXPECT_GT(one->getContentSize().width, 0);
  EXPECT_GT(one->getContentSize().height, 20);
  EXPECT_GT(three->getContentSize().width, 2.5f * one->getContentSize().width);
  EXPECT_FLOAT_EQ(three->getContentSize().height, one->getContentSize().height);
  EXPECT_GT(big->getContentSize().height, 1.8f * three->getContentSize().height);
  EXPECT_EQ(one->getAnchorPoint(), Vec2(0.5f, 0.5f));

  // Changing the text re-lays it out at once.
  Size before = one->getContentSize();
  one->setString("AAA");
  EXPECT_EQ(one->getString(), "AAA");
  EXPECT_EQ(one->getContentSize(), three->getContentSize());
  one->setString("");
  EXPECT_EQ(one->getContentSize().width, 0);
  EXPECT_NE(one->getContentSize(), before);
}

TEST_F(LabelTest, TextWrapsInsideTheBoxWidth) {
  Label* free = Label::createWithSystemFont(kLong, "Arial", 30);
  Label* boxed = Label::createWithSystemFont(kLong, "Arial", 30, Size(200, 0), TextHAlignment::Center);
  ASSERT_TRUE(free && boxed);
  EXPECT_EQ(free->getStringNumLines(), 1);
  EXPECT_GT(free->getContentSize().width, 200);
  EXPECT_GE(boxed->getStringNumLines(), 4);
  EXPECT_FLOAT_EQ(boxed->getContentSize().width, 200);
  // Height follows the lines when the box gives none.
  EXPECT_GT(boxed->getContentSize().height, 3.5f * free->getContentSize().height);

  // A box with a height keeps its size whatever the text.
  boxed->setDimensions(200, 100);
  EXPECT_EQ(boxed->getContentSize(), Size(200, 100));
  boxed->setOverflow(Label::Overflow::ResizeHeight);
  EXPECT_FLOAT_EQ(boxed->getContentSize().width, 200);
  EXPECT_GT(boxed->getContentSize().height, 100);
}

TEST_F(LabelTest, ShrinkReducesTheFontUntilTheTextFits) {
  struct Case {
    const char* text;
    Size box;
    bool shrinks;
  };
  const Case cases[] = {
      {"Highlighter", Size(150, 40), true},  // one word wider than the box
      {"Pencil", Size(150, 60), false},  // fits as it is
      {kLong, Size(300, 80), true},  // too many lines
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Label* l = Label::createWithSystemFont(c.text, "Arial", 40);
    ASSERT_NE(l, nullptr);
    l->setDimensions(c.box.width, c.box.height);
    l->setOverflow(Label::Overflow::Shrink);
    EXPECT_EQ(l->getContentSize(), c.box);
    EXPECT_EQ(l->getSystemFontSize(), 40);
    if (!c.shrinks) {
      EXPECT_EQ(l->getRenderedFontSize(), 40);
      continue;
    }
    EXPECT_LT(l->getRenderedFontSize(), 40);
    EXPECT_GE(l->getRenderedFontSize(), 1);
    // The shrunk text fits the box: the same text at that size, laid out freely, is no larger.
    Label* probe = Label::createWithSystemFont(c.text, "Arial", l->getRenderedFontSize(), Size(c.box.width, 0));
    EXPECT_LE(probe->getContentSize().height, c.box.height + 0.01f);
    // One point larger would not have fitted.
    Label* larger = Label::createWithSystemFont(c.text, "Arial", l->getRenderedFontSize() + 1, Size(c.box.width, 0));
    Label* largerFree = Label::createWithSystemFont(c.text, "Arial", l->getRenderedFontSize() + 1);
    EXPECT_TRUE(larger->getContentSize().height > c.box.height || largerFree->getContentSize().width > c.box.width);
  }
}

TEST_F(LabelTest, ArabicRunsRightToLeftAndLatinLeftToRight) {
  Label* arabic = Label::createWithSystemFont(kArabic, "Arial Rounded MT Bold", 46, Size(700, 550),
                                              TextHAlignment::Center, TextVAlignment::Center);
  Label* latin = Label::createWithSystemFont("Level Completed", "Arial", 35);
  ASSERT_TRUE(arabic && latin);
  EXPECT_TRUE(arabic->isRightToLeft());
  EXPECT_FALSE(latin->isRightToLeft());
  EXPECT_EQ(arabic->getStringNumLines(), 2);
  EXPECT_EQ(arabic->getContentSize(), Size(700, 550));
}

TEST_F(LabelTest, FontNamesResolveToTheSameInstalledFontEveryTime) {
  // Names no installed font carries fall back to one substitute, the same for all of them.
  Label* a = Label::createWithSystemFont("Hello", "No Such Font One", 30);
  Label* b = Label::createWithSystemFont("Hello", "No Such Font Two", 30);
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(a->getFontFamily().empty());
  EXPECT_EQ(a->getFontFamily(), b->getFontFamily());
  EXPECT_EQ(a->getContentSize(), b->getContentSize());
  // The names the game uses resolve, and resolve alike on every call.
  for (const char* name : {"Arial", "Arial Rounded MT Bold", "calibrib"}) {
    SCOPED_TRACE(name);
    Label* first = Label::createWithSystemFont("Hello", name, 30);
    Label* second = Label::createWithSystemFont("Hello", name, 30);
    EXPECT_FALSE(first->getFontFamily().empty());
    EXPECT_EQ(first->getFontFamily(), second->getFontFamily());
    EXPECT_EQ(first->getContentSize(), second->getContentSize());
  }
}

TEST_F(LabelTest, MissingTrueTypeFileFallsBackToTheSystemFontOfItsName) {
  Label* l = Label::createWithTTF("Hello", "fonts/no_such_font.ttf", 30);
  ASSERT_NE(l, nullptr);
  EXPECT_GT(l->getContentSize().width, 0);
  EXPECT_EQ(l->getFontFamily(), Label::createWithSystemFont("x", "no_such_font", 30)->getFontFamily());
  Label::createWithTTF("Again", "fonts/no_such_font.ttf", 30);
  EXPECT_EQ(engineLogsMentioning("no_such_font.ttf"), 1);
}

TEST_F(LabelTest, TrueTypeFileIsRegisteredAndUsedByItsFamily) {
  // Any installed font file, copied under a name fontconfig does not know.
  FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Serif"));
  FcConfigSubstitute(nullptr, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, want, &result);
  ASSERT_NE(match, nullptr);
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  ASSERT_EQ(FcPatternGetString(match, FC_FILE, 0, &file), FcResultMatch);
  ASSERT_EQ(FcPatternGetString(match, FC_FAMILY, 0, &family), FcResultMatch);
  std::string fontFamily = reinterpret_cast<const char*>(family);
  engine_test::TempDir dir;
  std::filesystem::copy_file(reinterpret_cast<const char*>(file), dir / "gamefont.ttf");
  FcPatternDestroy(match);
  FcPatternDestroy(want);
  FileUtils::instance().addSearchPath(dir.path);

  Label* l = Label::createWithTTF("Hello", "gamefont.ttf", 30);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->getFontFamily(), fontFamily);
  EXPECT_EQ(l->getSystemFontName(), "gamefont.ttf");
  EXPECT_GT(l->getContentSize().width, 0);
  // The same file again: already registered, the same family.
  EXPECT_EQ(Label::createWithTTF("Hi", "gamefont.ttf", 20)->getFontFamily(), fontFamily);
  EXPECT_EQ(engineLogsMentioning("gamefont"), 0);
}

// Counts canvas pixels whose alpha passes a threshold inside a pixel rectangle.
int inkPixels(const Canvas& c, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (c.pixel(x, y).a > 128) ++n;
  return n;
}

TEST_F(LabelTest, DrawsItsTextInItsColourWithItsOutline) {
  Label* l = Label::createWithSystemFont("HH", "Arial", 40);
  ASSERT_NE(l, nullptr);
  l->setTextColor(Color4B(255, 0, 0, 255));
  l->setPosition(Vec2(50, 50));
  Canvas canvas(100, 100);
  l->draw(canvas, l->getNodeToWorldTransform(), 1.0f);
  int plain = inkPixels(canvas, 0, 0, 100, 100);
  EXPECT_GT(plain, 100);
  // The ink is red, and sits around the label's position.
  bool sawRed = false;
  for (int y = 0; y < 100 && !sawRed; ++y)
    for (int x = 0; x < 100 && !sawRed; ++x) {
      Color4B p = canvas.pixel(x, y);
      sawRed = p.a == 255 && p.r == 255 && p.g == 0 && p.b == 0;
    }
  EXPECT_TRUE(sawRed);
  EXPECT_EQ(inkPixels(canvas, 0, 0, 100, 20), 0);

  l->enableOutline(Color4B(0, 0, 0, 255), 3);
  Canvas outlined(100, 100);
  l->draw(outlined, l->getNodeToWorldTransform(), 1.0f);
  EXPECT_GT(inkPixels(outlined, 0, 0, 100, 100), plain * 3 / 2);
}

}  // namespace
