// The painting of level 5, played through the harness the way a child paints: strokes read back
// from the canvases' pixels, the popups' timing against the settings panel, and the end.
#include "jobs/nanny/Design_Portrait.h"

#include <vector>

#include <gtest/gtest.h>

#include "game/jobs/nanny/PaintingFixture.h"
#include "state/Globals.h"

using engine::Vec2;
using namespace painting_test;

namespace {

TEST_F(PaintingTest, StartsWithThePencilTheChosenPictureAndNoNextItem) {
  openPainting(3);
  EXPECT_EQ(Which_level, 5);
  EXPECT_FALSE(ispaintcomplete);
  EXPECT_EQ(painting->getPicture()->imageName(), "DVPbg3.jpg");
  EXPECT_EQ(painting->getPen(), Design_Portrait::Pen::Pencil);
  EXPECT_EQ(painting->getColourIndex(), 1);
  EXPECT_FLOAT_EQ(painting->getBrushSize(), 0.36f);
  EXPECT_FLOAT_EQ(painting->getHighlighterTemplate()->getScaleX(), 0.76f);
  EXPECT_EQ(panel()->nextItem->getScaleX(), 0);
  EXPECT_FALSE(panel()->nextItem->isEnabled());
  EXPECT_FLOAT_EQ(panel()->doneItem->getPositionY(), 1101.6f);
  EXPECT_TRUE(h().screens().empty());
  h().advance(1.1);
  EXPECT_EQ(h().soundsPlayed().size(), 1u);  // one of the four start voices
}

// ---- strokes on the pixels, with a brush of 3 x 3 pixels ----------------------------------------
// Each dab paints the one pixel it sits on, so a stroke along a pixel column shows every dab.

class PaintingStrokeTest : public PaintingTest {
 protected:
  void SetUp() override {
    PaintingTest::SetUp();
    useFixtureBrushes({"DVPbrush.png"});
    openPainting();
  }
};

struct StrokeCase {
  const char* what;
  std::vector<float> moves;  // the finger's y after each move (it starts at y 300.5)
  int paintedUpTo;  // rows 300 .. this - 1 painted (one dab each), this row and the next not
};

TEST_F(PaintingStrokeTest, DabsOneUnitApartFromThePreviousPointUpToTheCurrent) {
  // x 100.625 is canvas x 80.5, the centre of pixel column 80; y .5 the centre of a row.
  constexpr float kX = 100.625f, kStartY = 300.5f;
  const StrokeCase cases[] = {
      {"a tap", {}, 301},
      {"ten units: ten dabs, none at the current point", {310.5f}, 310},
      {"10.4 units: floor(d) dabs", {310.9f}, 310},
      {"the next move goes on from the current point", {310.5f, 313.5f}, 313},
      // 0.6 a move: a dab at the previous point each time the finger is 1.2 units from it (at
      // 300.5 and 301.7), each painting the row it sits in; 302.9 is where the next would be.
      {"short moves add up until beyond one unit", {301.1f, 301.7f, 302.3f, 302.9f}, 302},
  };
  for (const StrokeCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (int which : {1, 2}) painting->getCanvas(which)->clear(0, 0, 0, 0);
    std::vector<Vec2> path = {{kX, kStartY}};
    for (float y : c.moves) path.push_back({kX, y});
    touchPath(path);

    for (int row = 298; row < c.paintedUpTo + 2; ++row) {
      const float y = static_cast<float>(row) + 0.5f;
      const bool painted = row >= 300 && row < c.paintedUpTo;
      EXPECT_EQ(alphaAt(painting, 2, {80.5f, y}) >= kOpaque, painted) << "row " << row;
      EXPECT_LT(alphaAt(painting, 2, {79.5f, y}), kOpaque) << "row " << row;
      EXPECT_LT(alphaAt(painting, 2, {81.5f, y}), kOpaque) << "row " << row;
    }
    // The pencil leaves nothing on the canvas under.
    EXPECT_EQ(alphaAt(painting, 1, {80.5f, kStartY}), 0);
  }
}

TEST_F(PaintingStrokeTest, ATouchIsDrawnAtFourFifthsOfItsXSoItShowsUnderTheFinger) {
  // 100 units across are 100 dabs 0.8 canvas pixels apart: columns 80 to 159 without a gap.
  stroke({100.625f, 400.5f}, {200.625f, 400.5f});
  for (int column = 78; column < 162; ++column) {
    const bool painted = column >= 80 && column < 160;
    EXPECT_EQ(alphaAt(painting, 2, {static_cast<float>(column) + 0.5f, 400.5f}) >= kOpaque, painted)
        << "column " << column;
  }
}

// ---- the eraser ---------------------------------------------------------------------------------

TEST_F(PaintingTest, TheEraserClearsBothCanvasesAlongItsStroke) {
  openPainting();
  h().advance(1.1);
  painting->getCanvas(1)->clear(1, 0, 0, 1);  // paint under, as a highlighter leaves it
  stroke({200, 600}, {500, 600});  // a pencil stroke
  ASSERT_GE(alphaAt(painting, 2, Design_Portrait::canvasPoint({350, 600})), kOpaque);

  ASSERT_TRUE(h().tapImage("DVPeraser.png"));
  EXPECT_TRUE(painting->isEraserMode());
  stroke({350, 700}, {350, 500});  // across the pencil stroke
  for (int which : {1, 2}) {
    SCOPED_TRACE(which);
    for (float y : {520.0f, 600.0f, 690.0f})
      EXPECT_EQ(alphaAt(painting, which, Design_Portrait::canvasPoint({350, y})), 0) << "y " << y;
  }
  // Beside the eraser's path the paint stays.
  EXPECT_GE(alphaAt(painting, 2, Design_Portrait::canvasPoint({250, 600})), kOpaque);
  EXPECT_EQ(alphaAt(painting, 1, Design_Portrait::canvasPoint({250, 600})), 255);
  EXPECT_GE(timesPlayed("eraser.mp3"), 1);
}

// ---- stamps -------------------------------------------------------------------------------------

TEST_F(PaintingTest, AStampTapLeavesOneStampAndComplimentsWaitThreeSeconds) {
  openPainting();
  h().advance(1.1);
  tapNode(h(), painting->getStampButton());
  ASSERT_TRUE(painting->getStickerView()->isVisible());
  h().advance(0.6);
  tapNode(h(), painting->getStamp(7));
  EXPECT_EQ(painting->getStampIndex(), 7);
  EXPECT_EQ(painting->getStampIcon()->imageName(), "DVPstickers7.png");
  h().advance(0.6);
  ASSERT_FALSE(painting->getStickerView()->isVisible());
  EXPECT_TRUE(painting->isStampMode());

  int compliments = 0;
  auto countCompliments = [&] {
    compliments = 0;
    for (const char* f : {"amazing.mp3", "awesome.mp3", "cool.mp3", "fantastic.mp3", "great.mp3", "lovely.mp3",
                          "mind blowing.mp3", "teriffic.mp3"})
      compliments += timesPlayed(f);
  };
  h().tap({300, 400});
  EXPECT_GE(alphaAt(painting, 2, Design_Portrait::canvasPoint({300, 400})), kOpaque);
  EXPECT_EQ(alphaAt(painting, 2, Design_Portrait::canvasPoint({300, 470})), 0);  // one stamp, 90 high
  h().tap({500, 400});
  h().tap({500, 600});
  countCompliments();
  EXPECT_EQ(timesPlayed("Stamp put Tap.mp3"), 3);
  EXPECT_EQ(compliments, 1);
  h().advance(3.0);
  h().tap({600, 600});
  countCompliments();
  EXPECT_EQ(compliments, 2);
}

// ---- popups against the settings panel ----------------------------------------------------------

struct PopupCase {
  const char* what;
  bool penPopup;
  int stampToTap;  // 0: the popup's close button
};

TEST_F(PaintingTest, ATapWhileAPopupMovesInLeavesItOpenAndThePanelDeaf) {
  const PopupCase cases[] = {
      {"a stamp", false, 5},
      {"the stamp popup's close button", false, 0},
      {"the pen popup's close button", true, 0},
  };
  for (const PopupCase& c : cases) {
    SCOPED_TRACE(c.what);
    openPainting();
    h().advance(1.1);
    engine::Layer* popup = c.penPopup ? painting->getPaintView() : painting->getStickerView();
    engine::Node* handler = c.stampToTap ? static_cast<engine::Node*>(painting->getStamp(c.stampToTap))
                            : c.penPopup ? painting->getPaintCloseButton()
                                         : painting->getStickerCloseButton();
    tapNode(h(), c.penPopup ? painting->getPenButton() : painting->getStampButton());
    ASSERT_TRUE(ispaintviewopen);
    tapNode(h(), handler);  // during the 0.5 s opening move
    EXPECT_TRUE(ispaintviewopen);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(painting->getStampIndex(), 1);

    // The panel's items are ignored meanwhile.
    tapNode(h(), panel()->levelItem);
    tapNode(h(), panel()->doneItem);
    EXPECT_FALSE(ispaintcomplete);
    EXPECT_EQ(panel()->levelItem->getNumberOfRunningActions(), 0u);

    h().advance(0.5);
    tapNode(h(), handler);  // now it closes
    EXPECT_FALSE(ispaintviewopen);
    h().advance(1.1);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(painting->getStampIndex(), c.stampToTap ? c.stampToTap : 1);
    EXPECT_EQ(h().runningLayerName(), "Design_Portrait");
  }
}

TEST_F(PaintingTest, ToolButtonsDoNothingWhileAPopupIsShown) {
  openPainting();
  h().advance(1.1);
  tapNode(h(), painting->getStampButton());
  h().advance(0.6);
  tapNode(h(), painting->getEraserButton());
  tapNode(h(), painting->getPenButton());
  EXPECT_FALSE(painting->isEraserMode());
  EXPECT_FALSE(painting->getPaintView()->isVisible());
  EXPECT_TRUE(painting->isStampMode());
}

// ---- the end ------------------------------------------------------------------------------------

TEST_F(PaintingTest, DoneLocksPaintingMovesTheToolsOffAndPulsesTheLevelItemOnce) {
  openPainting();
  h().advance(1.1);
  tapNode(h(), panel()->doneItem);
  EXPECT_TRUE(ispaintcomplete);
  tapNode(h(), panel()->doneItem);  // a second tap while it flies off

  // While the tools move off they take no tap.
  tapNode(h(), painting->getStampButton());
  EXPECT_FALSE(painting->getStickerView()->isVisible());
  EXPECT_FALSE(ispaintviewopen);

  h().advance(1.2);
  EXPECT_LT(painting->getToolMenu()->getPositionY(), -4000);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 1);
  EXPECT_EQ(panel()->levelItem->getNumberOfRunningActions(), 1u);

  // No touch paints any more.
  stroke({200, 600}, {500, 600});
  h().tap({300, 300});
  for (int which : {1, 2})
    for (float x : {200.0f, 350.0f, 499.0f})
      EXPECT_EQ(alphaAt(painting, which, Design_Portrait::canvasPoint({x, 600})), 0);

  // The level item opens the level selection.
  tapNode(h(), panel()->levelItem);
  ASSERT_GT(runUntilLeft("Design_Portrait", 1), 0);
  EXPECT_EQ(h().runningLayerName(), "LevelScreen");
}

TEST_F(PaintingTest, ThePanelHidesWhileAFingerPaints) {
  openPainting();
  h().advance(1.1);
  h().touchDown({300, 500});
  h().step();
  EXPECT_FALSE(panel()->isVisible());
  h().touchMove({340, 500});
  h().step();
  EXPECT_EQ(timesPlayed("Draw 2.mp3"), 1);
  h().touchUp({340, 500});
  h().step();
  EXPECT_TRUE(panel()->isVisible());
  ASSERT_EQ(effectsOf("Draw 2.mp3").size(), 1u);
  EXPECT_GE(effectsOf("Draw 2.mp3")[0].stopTime, 0);
}

}  // namespace
