// The picture choice of level 5, played through the harness: which tap is taken, what it
// stores, where it leads and when.
#include "jobs/nanny/Paintselection.h"

#include <gtest/gtest.h>

#include "engine/nodes/Sprite.h"
#include "helpers/GameFixture.h"
#include "state/Globals.h"

using engine::Vec2;

namespace {

constexpr double kSlidIn = 1.6;  // 0.5 s wait and the 1 s slide

class PictureChoiceTest : public GameTest {
 protected:
  Paintselection* openChoice() { return choice = open<Paintselection>(Paintselection::createScene()); }

  // Taps a layer point of the choice.
  void tapAt(Vec2 layerPoint) { h().tap(choice->convertToWorldSpace(layerPoint)); }

  Paintselection* choice = nullptr;
};

TEST_F(PictureChoiceTest, OnlyTheFirstAcceptedTapCounts) {
  openChoice();
  EXPECT_EQ(Which_level, 4);
  h().advance(kSlidIn);
  const double tapped = h().now();
  tapNode(h(), choice->getPicture(2));
  EXPECT_EQ(Selected_Image, 2);
  EXPECT_EQ(choice->getBackground()->getOpacity(), 254);

  // Another picture and the back button afterwards do nothing.
  tapNode(h(), choice->getPicture(1));
  tapNode(h(), choice->getPicture(3));
  tapNode(h(), choice->getBackButton());
  EXPECT_EQ(Selected_Image, 2);
  EXPECT_EQ(timesPlayed("other button.mp3"), 1);
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);

  // The bounce and the pause (0.7 s from the tap), then the 1 s round fade to the painting.
  while (transitionName().empty() && h().now() < tapped + 2) h().step();
  EXPECT_NEAR(h().now() - tapped, 0.7, 0.05);
  EXPECT_EQ(transitionName(), "TransitionRoundFade");
  ASSERT_GT(runUntilLeft("Paintselection", 2), 0);
  EXPECT_EQ(h().runningLayerName(), "Design_Portrait");
  EXPECT_TRUE(logged("Paintselection", "Replace_View called"));
}

TEST_F(PictureChoiceTest, BackButtonLeadsToTheLevelSelectionAndLocksThePictures) {
  Selected_Image = 3;
  openChoice();
  h().advance(kSlidIn);
  tapNode(h(), choice->getBackButton());
  tapNode(h(), choice->getPicture(1));
  EXPECT_EQ(Selected_Image, 3);
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 0);
  ASSERT_GT(runUntilLeft("Paintselection", 1), 0);
  EXPECT_EQ(h().runningLayerName(), "LevelScreen");
}

TEST_F(PictureChoiceTest, TapsWhileSlidingMeetThePicturesWhereTheyAre) {
  openChoice();
  h().advance(0.6);  // 0.1 s into the slide: picture 1 is still far left of its place
  engine::Sprite* first = choice->getPicture(1);
  ASSERT_LT(first->getPositionX(), 0);
  tapAt({184, 662});  // where it will rest
  EXPECT_EQ(choice->getBackground()->getOpacity(), 255);
  EXPECT_EQ(Selected_Image, 1);

  Selected_Image = 3;
  const engine::Rect box = first->getBoundingBox();
  tapAt({box.getMaxX() - 10, box.getMidY()});  // its edge already on the screen
  EXPECT_EQ(Selected_Image, 1);
  EXPECT_EQ(choice->getBackground()->getOpacity(), 254);
}

}  // namespace
