// Level 25's studio shoot, played with a finger: the backdrop button through the six backdrops
// (busy while it bounces), the model through her five still poses under the one-second cooldown,
// a tap on both at once, the frame (the panel drawn over the stage, next moved aside), the
// lights' beams, the press flashes and the silence where the scene has no line.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "game/jobs/fashion_model/FashionFixture.h"
#include "jobs/fashion_model/Phase16_ShootingView.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

using Studio = Phase16_ShootingView;
// Just past the one-second cooldown; the 0.05 s margin keeps the next tap from landing on the
// boundary.
constexpr double kAfterCooldown = 1.05;
// Long enough for the button's bounce to end, after which it takes taps again.
constexpr double kAfterBounce = 0.45;

class StudioShootTest : public FashionTest {
 protected:
  // Call this first in each test: the helpers below read through studio, which is null until the
  // scene is open.
  Studio* openStudio() {
    studio = openScene<Studio>();
    return studio;
  }
  // A point on her legs, just above where she stands.
  Vec2 onModel() const { return studio->ShownPose()->getPosition() + Vec2(0, 60); }
  // The position is read at each tap, so the finger finds the button wherever it stands.
  void tapButton() { finger().tap(studio->backgroundButton->getPosition()); }

  Studio* studio = nullptr;
};

TEST_F(StudioShootTest, SixBackdropTapsBringBackdropOneBackEachWithTheButtonSound) {
  openStudio();
  ASSERT_NE(studio, nullptr);
  EXPECT_EQ(studio->backdrop->imageName(), "Phase16_Camera_FrameBG_1.png");
  EXPECT_FLOAT_EQ(studio->backdrop->getScale(), 2);
  const Vec2 modelAt = studio->ShownPose()->getPosition();
  for (int tap = 1; tap <= Studio::kBackdrops; ++tap) {
    tapButton();
    // The number wraps after the last backdrop: with six of them, tap 1 gives 1 % 6 + 1 = 2, tap 5
    // gives 6 and tap 6 gives 6 % 6 + 1 = 1.
    const int shown = tap % Studio::kBackdrops + 1;
    EXPECT_EQ(studio->currentBackground, shown);
    EXPECT_EQ(studio->backdrop->imageName(), "Phase16_Camera_FrameBG_" + std::to_string(shown) + ".png");
    EXPECT_EQ(timesPlayed(kOtherButtonSound), tap);
    // Without this wait the next tap would fall in the bounce and be ignored, and both the
    // backdrop and the sound count would lag behind tap.
    h().advance(kAfterBounce);
  }
  EXPECT_EQ(studio->currentPose, 1) << "the backdrop does not change the model";
  EXPECT_EQ(studio->ShownPose()->getPosition(), modelAt);
}

TEST_F(StudioShootTest, ATapWhileTheButtonBouncesIsIgnored) {
  openStudio();
  tapButton();
  h().advance(0.2);
  // A scale near 0.9 shows that the bounce is still running, so the tap that follows is refused
  // for that reason and not for missing the button.
  EXPECT_NEAR(studio->backgroundButton->getScale(), 0.9f, 0.01);
  tapButton();
  EXPECT_EQ(studio->currentBackground, 2);
  EXPECT_EQ(timesPlayed(kOtherButtonSound), 1);
  // 0.2 + 0.25 = 0.45 s after the first tap. The ignored tap must not have restarted the wait, or
  // this one would be refused too.
  h().advance(0.25);
  tapButton();
  EXPECT_EQ(studio->currentBackground, 3);
}

// The pose after each accepted tap and where she stands.
struct PoseCase {
  int pose;
  Vec2 place;
};
// She starts in pose 1, so the first tap leads to 2. Poses 3 and 4 are left out because their
// skeletons are not built, and the fifth tap closes the cycle at 1.
constexpr PoseCase kPoseCycle[] = {{2, {330, 210}}, {5, {365, 199}}, {6, {371, 207}}, {7, {363, 181}}, {1, {339, 183}}};

TEST_F(StudioShootTest, FiveModelTapsASecondApartGoThroughTheStillPosesBackToPoseOneSilently) {
  openStudio();
  EXPECT_TRUE(studio->ShownPose()->isVisible());
  EXPECT_EQ(studio->ShownPose()->getPosition(), Vec2(339, 183));
  EXPECT_EQ(studio->poseSkeletons[3], nullptr);
  EXPECT_EQ(studio->poseSkeletons[4], nullptr);
  // Sounds recorded up to here are left out of the silence check at the end.
  const std::size_t heard = engine::AudioPlayer::instance().effectRecords().size();
  for (const PoseCase& c : kPoseCycle) {
    // onModel() follows the pose now shown, so each tap finds her although she stands somewhere
    // else after each change.
    finger().tap(onModel());
    SCOPED_TRACE("pose " + std::to_string(c.pose));
    EXPECT_EQ(studio->currentPose, c.pose);
    // Exactly one built pose may be visible. 3 and 4 are not in the list, since their entries are
    // null and would be dereferenced.
    for (int n : {1, 2, 5, 6, 7})
      EXPECT_EQ(studio->poseSkeletons[static_cast<std::size_t>(n)]->isVisible(), n == c.pose) << "pose " << n;
    EXPECT_EQ(studio->ShownPose()->getPosition(), c.place);
    EXPECT_EQ(studio->ShownPose()->getCurrent(0), nullptr) << "no animation is ever set";
    EXPECT_EQ(studio->backdrop->imageName(), "Phase16_Camera_FrameBG_1.png");
    h().advance(kAfterCooldown);
  }
  // The press flashes sound on their own schedule while the taps go on, so theirs is the one file
  // allowed here.
  for (std::size_t i = heard; i < engine::AudioPlayer::instance().effectRecords().size(); ++i)
    EXPECT_EQ(engine::AudioPlayer::instance().effectRecords()[i].file, "flash light.mp3") << "pose changes are silent";
}

TEST_F(StudioShootTest, AModelTapWithinTheCooldownIsIgnored) {
  openStudio();
  finger().tap(onModel());
  h().advance(0.9);
  finger().tap(onModel());
  EXPECT_EQ(studio->currentPose, 2);
  // 0.9 + 0.15 = 1.05 s after the accepted tap but only 0.15 s after the refused one, so this also
  // proves that a refused tap does not restart the cooldown.
  h().advance(0.15);
  finger().tap(onModel());
  EXPECT_EQ(studio->currentPose, 5);
}

TEST_F(StudioShootTest, ATapOnBothTheButtonAndTheModelChangesOnlyTheBackdrop) {
  openStudio();
  // Her box under the button.
  studio->ShownPose()->setPosition(studio->backgroundButton->getPosition() - Vec2(0, 60));
  // With her moved 60 below the button, the point onModel() would give is the button's own
  // position, so this one tap hits both.
  tapButton();
  EXPECT_EQ(studio->currentBackground, 2);
  EXPECT_EQ(studio->currentPose, 1);
}

// ---- the frame ----------------------------------------------------------------------------------

TEST_F(StudioShootTest, ThePanelIsDrawnOverTheStageWithNextMovedAsideAndNothingIsSaid) {
  openStudio();
  EXPECT_EQ(studio->panel->getLocalZOrder(), 0);
  const auto& children = studio->getChildren();
  // Gives a node's place in the child list, which settles the drawing order between siblings of
  // equal z.
  const auto at = [&](const engine::Node* n) {
    return std::find(children.begin(), children.end(), n) - children.begin();
  };
  EXPECT_GT(at(studio->panel), at(studio->equipmentLayer)) << "added after the stage, at the same z";
  EXPECT_FLOAT_EQ(studio->panel->nextButton->getPositionX(), 708 - 130);
  EXPECT_EQ(studio->cameraButton->getPosition(), Vec2(70500, 82944));
  EXPECT_EQ(studio->table->getPosition(), Vec2(28, 84));
  EXPECT_EQ(studio->cameras[0]->imageName(), "Phase16_Camera_camera_31.png");
  EXPECT_EQ(studio->cameras[0]->getPosition(), Vec2(695, -46));
  h().advance(2.0);
  for (const auto& r : engine::AudioPlayer::instance().effectRecords())
    EXPECT_EQ(r.file, "flash light.mp3") << "no opening line";
  EXPECT_TRUE(studio->photo.IsShut());
}

TEST_F(StudioShootTest, TheBeamsPulseAndEveryFlashIsHeard) {
  openStudio();
  for (engine::Sprite* beam : studio->lightBeams) EXPECT_TRUE(engine::testing::runsRepeatingAction(beam));
  h().advance(1.0);
  EXPECT_NEAR(studio->lightBeams[0]->getOpacity(), 200, 2);
  h().advance(1.5);
  EXPECT_NEAR(studio->lightBeams[0]->getOpacity(), 100, 2);
  // 1.0 + 1.5 + 4.2 = 6.7 s in all, just over the 6.6 s within which each glow has popped once.
  h().advance(4.2);
  EXPECT_GE(timesPlayed("flash light.mp3"), Studio::kFlashGlows) << "each glow pops within 6.6 s";
}

TEST_F(StudioShootTest, TheLevelCompletePopupGatesEveryTap) {
  openStudio();
  openPopup(h(), studio->panel);
  // The direct call checks the handler's answer, which a finger tap cannot show; the tap after it
  // checks that the backdrop stays as it was.
  EXPECT_FALSE(studio->onTouchesBegan(nullptr, nullptr));
  tapButton();
  EXPECT_EQ(studio->currentBackground, 1);
}

}  // namespace
