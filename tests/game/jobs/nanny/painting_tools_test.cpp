// The painting's pen popup, played through the harness: what each tab and swatch sets, the size
// slider, the rainbow ramp, the menus' lock after a choice, the title, and what the pens leave on
// the canvases.
#include "jobs/nanny/Design_Portrait.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/nodes/Label.h"
#include "game/jobs/nanny/PaintingFixture.h"
#include "state/Globals.h"

using engine::Color3B;
using engine::Vec2;
using Pen = Design_Portrait::Pen;
using namespace painting_test;

namespace {

constexpr Color3B kWhite{255, 255, 255};

// Colours read back from premultiplied pixels may be one or two off.
testing::AssertionResult near(engine::Color4B seen, Color3B expected) {
  auto off = [](int a, int b) { return a > b ? a - b : b - a; };
  if (off(seen.r, expected.r) <= 2 && off(seen.g, expected.g) <= 2 && off(seen.b, expected.b) <= 2)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << int(seen.r) << ", " << int(seen.g) << ", " << int(seen.b)
                                     << ") instead of (" << int(expected.r) << ", " << int(expected.g) << ", "
                                     << int(expected.b) << ")";
}

class PaintingToolsTest : public PaintingTest {
 protected:
  void openPenPopup() {
    tapNode(h(), painting->getPenButton());
    h().advance(0.6);  // past the opening move
  }
  void tapTab(Pen pen) { tapNode(h(), painting->getTab(pen)); }
  void tapSwatch(Pen pen, int colour) { tapNode(h(), painting->getSwatch(pen, colour)); }
  // A pen and colour chosen as a child does, and the popup gone and its menus free again.
  void choose(Pen pen, int colour) {
    openPenPopup();
    tapTab(pen);
    tapSwatch(pen, colour);
    h().advance(1.6);
  }
  // The thumb held and moved to x along its bar.
  void slideTo(float x) {
    engine::Sprite* thumb = painting->getSliderThumb();
    const Vec2 at = painting->getPaintView()->convertToWorldSpace(thumb->getPosition());
    touchPath({at, {x, at.y}});
  }
};

// ---- tabs and swatches ----------------------------------------------------------------------

struct ChoiceCase {
  Pen pen;
  int colour;
  Color3B brush, highlighter;
  const char* brushImage;
  bool icon, tip, twoColour, rainbow;  // the pen button's faces shown
  Color3B face;  // the pencil's tip, the highlighter's or chalk's icon, the two-colour pen's core
  Color3B band;  // the two-colour pen's outer band
};

TEST_F(PaintingToolsTest, EachTabAndSwatchSetsTheTemplatesThePenAndThePenButton) {
  const ChoiceCase cases[] = {
      {Pen::Pencil, 1, kWhite, kWhite, "DVPbrush.png", true, true, false, false, kWhite, {}},
      {Pen::Pencil, 17, {0, 0, 0}, kWhite, "DVPbrush.png", true, true, false, false, {0, 0, 0}, {}},
      {Pen::Highlighter, 9, kWhite, {255, 0, 0}, "DVPbrush.png", true, false, false, false, {255, 0, 0}, {}},
      {Pen::Highlighter, 20, kWhite, {255, 84, 0}, "DVPbrush.png", true, false, false, false, {255, 84, 0}, {}},
      {Pen::Chalk, 17, {0, 0, 0}, kWhite, "DVPbchalkBrush.png", true, false, false, false, {0, 0, 0}, {}},
      {Pen::Chalk, 9, {255, 0, 0}, kWhite, "DVPbchalkBrush.png", true, false, false, false, {255, 0, 0}, {}},
      {Pen::TwoColour, 1, kWhite, {0, 0, 0}, "DVPbrush.png", false, false, true, false, kWhite, {0, 0, 0}},
      {Pen::TwoColour,
       9,
       {255, 0, 0},
       {245, 190, 0},
       "DVPbrush.png",
       false,
       false,
       true,
       false,
       {255, 0, 0},
       {245, 190, 0}},
      {Pen::TwoColour, 17, {0, 0, 0}, kWhite, "DVPbrush.png", false, false, true, false, {0, 0, 0}, kWhite},
      {Pen::TwoColour,
       20,
       {255, 84, 0},
       {44, 0, 250},
       "DVPbrush.png",
       false,
       false,
       true,
       false,
       {255, 84, 0},
       {44, 0, 250}},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "tab " << static_cast<int>(c.pen) + 101 << ", colour " << c.colour);
    openPainting();
    choose(c.pen, c.colour);
    EXPECT_EQ(painting->getPen(), c.pen);
    EXPECT_EQ(painting->getColourIndex(), c.colour);
    EXPECT_FALSE(painting->isStampMode());
    EXPECT_FALSE(ispaintviewopen);
    EXPECT_FALSE(painting->getPaintView()->isVisible());
    EXPECT_EQ(painting->getBrushTemplate()->getColor(), c.brush);
    EXPECT_EQ(painting->getBrushPreview()->getColor(), c.brush);
    EXPECT_EQ(painting->getBrushTemplate()->imageName(), c.brushImage);
    EXPECT_EQ(painting->getHighlighterTemplate()->getColor(), c.highlighter);
    EXPECT_EQ(painting->getPenIcon()->isVisible(), c.icon);
    EXPECT_EQ(painting->getPenTip()->isVisible(), c.tip);
    EXPECT_EQ(painting->getTwoColourCore()->isVisible(), c.twoColour);
    EXPECT_EQ(painting->getTwoColourBand()->isVisible(), c.twoColour);
    EXPECT_EQ(painting->getTwoColourOutline()->isVisible(), c.twoColour);
    EXPECT_EQ(painting->getRainbowIcon()->isVisible(), c.rainbow);
    switch (c.pen) {
      case Pen::Pencil:
        EXPECT_EQ(painting->getPenTip()->getColor(), c.face);
        EXPECT_EQ(painting->getPenIcon()->getColor(), (Color3B{250, 225, 190}));
        break;
      case Pen::Highlighter:
      case Pen::Chalk:
        EXPECT_EQ(painting->getPenIcon()->getColor(), c.face);
        break;
      case Pen::TwoColour:
        EXPECT_EQ(painting->getTwoColourCore()->getColor(), c.face);
        EXPECT_EQ(painting->getTwoColourBand()->getColor(), c.band);
        break;
      case Pen::Rainbow:
        break;
    }
    // The chosen colour pulses in every grid.
    for (Pen grid : {Pen::Pencil, Pen::Highlighter, Pen::Chalk, Pen::TwoColour})
      EXPECT_EQ(painting->getSwatch(grid, c.colour)->getNumberOfRunningActions(), 1u);
  }
  // The pencil, highlighter and chalk swatches are tinted in palette A; the two-colour pen's
  // show their own picture.
  for (Pen grid : {Pen::Pencil, Pen::Highlighter, Pen::Chalk})
    EXPECT_EQ(painting->getSwatch(grid, 13)->getColor(), (Color3B{172, 15, 15}));
  EXPECT_EQ(painting->getSwatch(Pen::TwoColour, 13)->getColor(), kWhite);
  EXPECT_EQ(painting->getSwatch(Pen::TwoColour, 13)->imageName(), "DVP2color13.png");
}

TEST_F(PaintingToolsTest, ATabKeepsTheColourAndTheRainbowTabShowsItsPen) {
  openPainting();
  choose(Pen::Pencil, 9);
  openPenPopup();
  tapTab(Pen::Pencil);  // the tab's own shade of the pencil, (250, 225, 190) after a choice
  EXPECT_EQ(painting->getPenIcon()->getColor(), (Color3B{255, 225, 190}));
  EXPECT_EQ(painting->getPenTip()->getColor(), (Color3B{255, 0, 0}));
  tapTab(Pen::Highlighter);
  EXPECT_EQ(painting->getColourIndex(), 9);
  EXPECT_EQ(painting->getHighlighterTemplate()->getColor(), (Color3B{255, 0, 0}));
  EXPECT_EQ(painting->getPenIcon()->imageName(), "DVPmainBtnHighlighter.png");
  EXPECT_TRUE(painting->getHighlighterPreview()->isVisible());
  EXPECT_TRUE(painting->getGrid(Pen::Highlighter)->isVisible());
  EXPECT_FALSE(painting->getGrid(Pen::Pencil)->isVisible());

  // Closed without a colour: the highlighter paints in colour 9.
  tapNode(h(), painting->getPaintCloseButton());
  h().advance(1.1);
  stroke({200, 600}, {400, 600});
  const engine::Color4B under = pixelAt(painting, 1, Design_Portrait::canvasPoint({300, 600}));
  EXPECT_TRUE(near(under, {255, 0, 0}));
  EXPECT_GE(under.a, kOpaque);

  openPenPopup();
  tapTab(Pen::Rainbow);
  EXPECT_EQ(painting->getPen(), Pen::Rainbow);
  EXPECT_TRUE(painting->getRainbowIcon()->isVisible());
  EXPECT_FALSE(painting->getPenIcon()->isVisible());
  EXPECT_EQ(painting->getPaintTitle()->getString(), "Multi Color");
}

TEST_F(PaintingToolsTest, ClosingWithoutAChoiceKeepsThePenInUseAfterTheEraser) {
  openPainting();
  choose(Pen::Chalk, 5);
  tapNode(h(), painting->getEraserButton());
  ASSERT_TRUE(painting->isEraserMode());
  openPenPopup();
  EXPECT_FALSE(painting->isEraserMode());
  tapNode(h(), painting->getPaintCloseButton());
  h().advance(1.1);
  EXPECT_EQ(painting->getPen(), Pen::Chalk);
  EXPECT_EQ(painting->getColourIndex(), 5);
  EXPECT_EQ(painting->getBrushTemplate()->getColor(), (Color3B{117, 117, 117}));
  EXPECT_EQ(painting->getBrushTemplate()->imageName(), "DVPbchalkBrush.png");
}

// ---- the menus' lock --------------------------------------------------------------------------

TEST_F(PaintingToolsTest, AChoiceLocksTabsAndSwatchesForOneAndAHalfSeconds) {
  openPainting();
  openPenPopup();
  tapTab(Pen::Rainbow);
  tapNode(h(), painting->getPaintCloseButton());
  h().advance(1.6);

  // The rainbow pen taken while the popup still moves in: it locks the menus but leaves the
  // popup open, and `ispaintviewopen` with it.
  tapNode(h(), painting->getPenButton());
  tapSwatch(Pen::Rainbow, 0);
  EXPECT_EQ(painting->getPen(), Pen::Rainbow);
  EXPECT_TRUE(ispaintviewopen);
  EXPECT_FALSE(painting->getTabMenu()->isEnabled());

  h().advance(0.6);  // the popup stands still now, the menus are still locked
  ASSERT_TRUE(painting->getPaintView()->isVisible());
  tapTab(Pen::Pencil);
  EXPECT_EQ(painting->getPaintTitle()->getString(), "Multi Color");
  EXPECT_EQ(painting->getPen(), Pen::Rainbow);

  h().advance(1.0);  // 1.5 s after the choice
  tapTab(Pen::Pencil);
  EXPECT_EQ(painting->getPaintTitle()->getString(), "Pencil");
  tapSwatch(Pen::Pencil, 12);
  EXPECT_EQ(painting->getColourIndex(), 12);
  EXPECT_FALSE(ispaintviewopen);
}

// ---- the size slider ----------------------------------------------------------------------------

TEST_F(PaintingToolsTest, TheSliderSetsTheSizeBetweenItsEnds) {
  struct SliderCase {
    float x;
    float thumbX;
    float size;
  };
  const SliderCase cases[] = {
      {100, 232, 0.3596f}, {232, 232, 0.3596f}, {380.5f, 380.5f, 0.9596f}, {529, 529, 1.5596f}, {600, 529, 1.5596f},
  };
  openPainting();
  openPenPopup();
  for (const SliderCase& c : cases) {
    SCOPED_TRACE(c.x);
    slideTo(c.x);
    EXPECT_FLOAT_EQ(painting->getSliderThumb()->getPositionX(), c.thumbX);
    EXPECT_NEAR(painting->getBrushSize(), c.size, 1e-4);
    EXPECT_NEAR(painting->getBrushTemplate()->getScaleX(), c.size, 1e-4);
    EXPECT_NEAR(painting->getEraserTemplate()->getScaleX(), c.size, 1e-4);
    EXPECT_NEAR(painting->getHighlighterTemplate()->getScaleX(), c.size + 0.4f, 1e-4);
    EXPECT_NEAR(painting->getBrushPreview()->getScaleX(), c.size / 0.8f, 1e-4);
    EXPECT_NEAR(painting->getHighlighterPreview()->getScaleX(), (c.size + 0.4f) / 0.8f, 1e-4);
  }
  // The slider paints nothing under the popup.
  for (int which : {1, 2}) EXPECT_EQ(alphaAt(painting, which, Design_Portrait::canvasPoint({400, 340.8f})), 0);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 5);
}

// ---- the rainbow ramp ---------------------------------------------------------------------------

TEST_F(PaintingToolsTest, TheRainbowRampGoesRoundInFifteenHundredAndThirtySteps) {
  openPainting();
  EXPECT_EQ(painting->getRainbowColour(), (Color3B{255, 0, 0}));
  for (int i = 0; i < 255; ++i) painting->Change_Color_Scheduler(0);
  EXPECT_EQ(painting->getRainbowColour(), (Color3B{255, 0, 255}));
  EXPECT_EQ(painting->getRainbowPhase(), 2);
  EXPECT_EQ(painting->getBrushTemplate()->getColor(), (Color3B{255, 0, 255}));
  for (int i = 255; i < 765; ++i) painting->Change_Color_Scheduler(0);
  EXPECT_EQ(painting->getRainbowColour(), (Color3B{0, 255, 255}));
  EXPECT_EQ(painting->getRainbowPhase(), 4);
  for (int i = 765; i < 1530; ++i) painting->Change_Color_Scheduler(0);
  EXPECT_EQ(painting->getRainbowColour(), (Color3B{255, 0, 0}));
  EXPECT_EQ(painting->getRainbowPhase(), 1);
}

TEST_F(PaintingToolsTest, TheRainbowTabRunsTheRampAndEachRainbowDabStepsIt) {
  openPainting();
  openPenPopup();
  tapTab(Pen::Rainbow);
  h().advance(1.0);  // about 200 steps: 3 or 4 a frame
  EXPECT_NEAR(painting->getRainbowColour().b, 200, 2);

  // The close button stops it.
  tapNode(h(), painting->getPaintCloseButton());
  const Color3B stopped = painting->getRainbowColour();
  h().advance(1.1);
  EXPECT_EQ(painting->getRainbowColour(), stopped);
  EXPECT_EQ(painting->getPen(), Pen::Rainbow);

  // One step before every rainbow dab: ten units, ten dabs.
  touchPath({{300, 500}, {300, 510}});
  EXPECT_EQ(painting->getRainbowColour().b, stopped.b + 10);
  EXPECT_EQ(painting->getBrushTemplate()->getColor(), painting->getRainbowColour());

  // The rainbow item leaves the ramp running while the popup closes, and after.
  openPenPopup();
  tapTab(Pen::Rainbow);
  tapSwatch(Pen::Rainbow, 0);
  const Color3B chosen = painting->getRainbowColour();
  h().advance(1.5);
  EXPECT_FALSE(painting->getPaintView()->isVisible());
  EXPECT_NE(painting->getRainbowColour(), chosen);
}

// ---- the title ------------------------------------------------------------------------------------

TEST_F(PaintingToolsTest, EveryTitleShrinksIntoItsBox) {
  openPainting();
  openPenPopup();
  const engine::Label* title = painting->getPaintTitle();
  const engine::Size box = title->getDimensions();
  EXPECT_EQ(box.width, 150);
  EXPECT_EQ(box.height, 50);
  for (Pen pen : {Pen::Pencil, Pen::Highlighter, Pen::Chalk, Pen::TwoColour, Pen::Rainbow}) {
    tapTab(pen);
    SCOPED_TRACE(title->getString());
    EXPECT_LE(title->getRenderedFontSize(), 40);
    // The text at the size it is drawn, without a box, fits the box.
    engine::Label* free =
        engine::Label::createWithSystemFont(title->getString(), "Arial", title->getRenderedFontSize());
    EXPECT_LE(free->getContentSize().width, box.width + 0.5f);
    EXPECT_LE(free->getContentSize().height, box.height + 0.5f);
  }
  tapTab(Pen::Highlighter);
  EXPECT_LT(title->getRenderedFontSize(), 40);
}

// ---- what the pens leave on the canvases -------------------------------------------------------

struct InkCase {
  Pen pen;
  int colour;
  bool under;  // canvas 1 painted
  Color3B underColour, overColour;
};

TEST_F(PaintingToolsTest, EachPenLeavesItsColoursOnTheTwoCanvases) {
  const InkCase cases[] = {
      {Pen::Pencil, 6, false, {}, {0, 174, 255}},
      {Pen::Highlighter, 6, true, {0, 174, 255}, kWhite},
      {Pen::Chalk, 6, false, {}, {0, 174, 255}},
      {Pen::TwoColour, 6, true, {236, 54, 16}, {0, 174, 255}},
  };
  for (const InkCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.pen));
    openPainting();
    choose(c.pen, c.colour);
    stroke({200, 600}, {400, 600});
    const Vec2 middle = Design_Portrait::canvasPoint({300, 600});
    const engine::Color4B under = pixelAt(painting, 1, middle), over = pixelAt(painting, 2, middle);
    EXPECT_EQ(under.a >= kOpaque, c.under);
    if (c.under) {
      EXPECT_TRUE(near(under, c.underColour));
    }
    EXPECT_GE(over.a, kOpaque);
    EXPECT_TRUE(near(over, c.overColour));
  }
}

TEST_F(PaintingToolsTest, AHighlighterStrokeStartsWithAFaintDab) {
  openPainting();
  choose(Pen::Highlighter, 9);
  h().tap({300, 600});  // the first dab alone
  EXPECT_NEAR(alphaAt(painting, 1, Design_Portrait::canvasPoint({300, 600})), 50, 3);
  stroke({300, 400}, {400, 400});  // then the stroke's own dabs, at full opacity
  EXPECT_GE(alphaAt(painting, 1, Design_Portrait::canvasPoint({350, 400})), 250);
}

TEST_F(PaintingToolsTest, ChalkDrawsAboutHalfItsDabs) {
  useFixtureBrushes({"DVPbchalkBrush.png"});
  openPainting();
  choose(Pen::Chalk, 1);
  // 200 units up a pixel column in one move: 200 dabs, one pixel each.
  touchPath({{100.625f, 300.5f}, {100.625f, 500.5f}});
  int painted = 0;
  for (int row = 301; row < 500; ++row)
    painted += alphaAt(painting, 2, {80.5f, static_cast<float>(row) + 0.5f}) >= kOpaque ? 1 : 0;
  EXPECT_GT(painted, 70);
  EXPECT_LT(painted, 130);
}

}  // namespace
