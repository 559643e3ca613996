// Level 21, the swimming-pool shoot, played with a finger: its frame (the panel's view first, the
// input left as it was), the opening voice and the silent entry sound, the model's two poses under
// the one-second cooldown with the camera strip following, the pose cycle, the water's ripple,
// the press flashes and when they are heard, the panel's gate, and the capture.
#include "jobs/fashion_model/Swimming_PhotoShoot.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Journal.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/SkeletonNode.h"
#include "game/jobs/fashion_model/FashionFixture.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

using engine::Vec2;
namespace fs = std::filesystem;

namespace {

constexpr const char* kFlash = "flash light.mp3";
// Sounds are compared by their whole file name, so the odd spacing round the comma has to stay.
constexpr const char* kOpeningVoice = "Oh there are so many photographers here ,We need to give some amazing poses.mp3";
constexpr double kAfterCooldown = 1.05;

using Pool = Swimming_PhotoShoot;

class SwimmingShootTest : public FashionTest {
 protected:
  // The other helpers read through pool, so a test has to call this before using them.
  Pool* openPool() {
    pool = openScene<Pool>();
    return pool;
  }
  // The index is the pose number itself, not a position counted from zero: 2 and 3 are the poses
  // that take turns, 1 is the one that stays hidden.
  engine::SkeletonNode* pose(int n) const { return pool->poseSkeletons[static_cast<std::size_t>(n)]; }
  // A point on her legs, just above where she stands.
  Vec2 onModel() const { return pool->ShownPose()->getPosition() + Vec2(0, 60); }
  void tapModel() { finger().tap(onModel()); }
  std::string currentAnimation(int n) const {
    // A pose that has not started has no entry on the track, so the pointer is checked before the
    // name is read.
    const auto* entry = pose(n)->getCurrent(kPoseTrack);
    return entry ? entry->getAnimationName() : std::string();
  }

  Pool* pool = nullptr;
};

// ---- the frame ----------------------------------------------------------------------------------

TEST_F(SwimmingShootTest, ThePanelsViewComesBeforeTheScenesAndTheInputIsLeftAsItWas) {
  // Input has to be off before the scene is built; otherwise the last check could not tell a scene
  // that leaves input alone from one that switches it on.
  engine::Director::instance().getEventDispatcher().setEnabled(false);
  openPool();
  ASSERT_NE(pool, nullptr);
  // Keeps the names of the screen entries in journal order. The comparison is with the whole list,
  // so an extra view or a swapped order fails.
  std::vector<std::string> views;
  for (const auto& e : engine::Journal::entries())
    if (e.kind == "screen") views.push_back(e.fields.value("name", ""));
  EXPECT_EQ(views, (std::vector<std::string>{"brevastol: SettingPanel", "brevastol: Swimming_PhotoShoot"}));
  EXPECT_EQ(WhichLevel, 5);
  h().advance(3);
  EXPECT_FALSE(inputOn()) << "the scene does not switch input on";
}

TEST_F(SwimmingShootTest, TheOpeningVoiceAtOneSecondAndTheSilentEntrySoundTwoSecondsLater) {
  openPool();
  // The voice comes at 1.0 s and the entry sound 2.0 s after it, so 3.1 s covers both with a
  // little to spare.
  h().advance(3.1);
  const auto voice = effectsOf(kOpeningVoice);
  const auto entry = effectsOf("");
  ASSERT_EQ(voice.size(), 1u);
  ASSERT_EQ(entry.size(), 1u);
  EXPECT_NEAR(voice[0].startTime - builtAt, 1.0, 0.02);
  EXPECT_NEAR(entry[0].startTime - voice[0].startTime, 2.0, 0.02);
  EXPECT_TRUE(entry[0].missing) << "nothing to hear";
}

// ---- the poses ----------------------------------------------------------------------------------

// What shows after each accepted tap: the pose, where she stands, the strip's picture.
struct PoseCase {
  int pose;
  Vec2 place;
  const char* strip;
};
// Kept apart from the table of taps because the strip begins on picture 1, while a return to pose
// 2 by tapping shows picture 2.
constexpr PoseCase kStart = {2, {414, 282}, "Swimming_Bottom_Camera1.png"};
constexpr PoseCase kAfterTaps[] = {
    {3, {371, 202}, "Swimming_Bottom_Camera3.png"},
    {2, {414, 282}, "Swimming_Bottom_Camera2.png"},
    {3, {371, 202}, "Swimming_Bottom_Camera3.png"},
    {2, {414, 282}, "Swimming_Bottom_Camera2.png"},
};

// Checks pose number, visibility, place and strip together, so a switch that updates only some of
// them fails. Of the three skeletons only the current one may be visible.
void ExpectShowing(const Pool& pool, const PoseCase& c) {
  EXPECT_EQ(pool.currentPose, c.pose);
  EXPECT_EQ(pool.poseSkeletons[2]->isVisible(), c.pose == 2);
  EXPECT_EQ(pool.poseSkeletons[3]->isVisible(), c.pose == 3);
  EXPECT_FALSE(pool.poseSkeletons[1]->isVisible()) << "Pose_8 never shows";
  EXPECT_EQ(pool.ShownPose()->getPosition(), c.place);
  EXPECT_EQ(pool.cameraStrip->imageName(), c.strip);
}

TEST_F(SwimmingShootTest, EachAcceptedTapSwitchesBetweenTheTwoPosesWithTheStripFollowing) {
  openPool();
  {
    // The braces end this trace before the taps begin, so later failures do not carry its label.
    SCOPED_TRACE("at the start");
    ExpectShowing(*pool, kStart);
  }
  EXPECT_FLOAT_EQ(pose(1)->findSlot("Water")->getAlpha(), 1) << "the water round Pose_8 is shown";
  for (std::size_t i = 0; i < std::size(kAfterTaps); ++i) {
    tapModel();
    SCOPED_TRACE("tap " + std::to_string(i + 1));
    ExpectShowing(*pool, kAfterTaps[i]);
    // Lets the cooldown run out; otherwise the next tap would change nothing and the table would
    // be one row ahead of the scene.
    h().advance(kAfterCooldown);
  }
}

TEST_F(SwimmingShootTest, ATapInTheCooldownOrBesideHerIsTakenAndChangesNothing) {
  openPool();
  tapModel();
  ASSERT_EQ(pool->currentPose, 3);
  h().advance(0.9);
  tapModel();
  EXPECT_EQ(pool->currentPose, 3) << "within the cooldown";
  // 0.9 + 0.2 = 1.1 s after the accepted tap, so the cooldown is over and the next tap can fail
  // only because of where it lands.
  h().advance(0.2);
  finger().tap({80, 600});
  EXPECT_EQ(pool->currentPose, 3) << "beside her";
  EXPECT_TRUE(pool->onTouchesBegan(nullptr, nullptr)) << "taken all the same";
  // No time passes after the tap beside her, so this one is accepted only if a miss does not start
  // a cooldown.
  tapModel();
  EXPECT_EQ(pool->currentPose, 2);
}

// The cycle of the shown pose, by the time since its turn began.
struct CycleCase {
  double at;
  const char* animation;
};
// Each time falls inside one step of the cycle. The last, 5.45 s, is 0.05 s after the 5.4 s cycle
// ends, so it must show the first animation again.
constexpr CycleCase kCycle[] = {{0.05, "Pose"}, {1.1, "Idle"}, {2.7, "Idle_EB"}, {3.9, "Idle"}, {5.45, "Pose"}};

TEST_F(SwimmingShootTest, TheShownPosePlaysPoseIdleBlinkIdleAndStartsOverWithoutAVoice) {
  openPool();
  // Idle is counted twice because it plays both before and after the blink.
  const double cycle = GetAnimationDuration(pose(2), "Pose") + GetAnimationDuration(pose(2), "Idle_EB") +
                       2 * GetAnimationDuration(pose(2), "Idle");
  ASSERT_NEAR(cycle, 5.4, 0.01) << "the table below follows the skeleton's lengths";
  h().advance(0.1);
  // Taken as the start of the turn, once the short wait has let the first animation begin.
  const double turnAt = h().now();
  const std::size_t heardBefore = engine::AudioPlayer::instance().effectRecords().size();
  for (const CycleCase& c : kCycle) {
    // Advances to an absolute time, not by a fixed step, so rounding to whole frames does not add
    // up from row to row.
    h().advance(turnAt + c.at - h().now());
    EXPECT_EQ(currentAnimation(2), c.animation) << "at " << c.at << " s";
  }
  for (std::size_t i = heardBefore; i < engine::AudioPlayer::instance().effectRecords().size(); ++i) {
    const std::string& file = engine::AudioPlayer::instance().effectRecords()[i].file;
    // The opening voice is allowed because it comes one second after the scene is built, while the
    // cycle is being watched.
    EXPECT_TRUE(file == kFlash || file == kOpeningVoice || file.empty()) << file;
  }
  EXPECT_EQ(currentAnimation(3), "") << "the hidden pose has not started";
  tapModel();
  h().advance(0.15);
  EXPECT_EQ(currentAnimation(3), "Pose") << "the pose shown starts its turn at the next tick";
}

// ---- the pool and its flashes -------------------------------------------------------------------

TEST_F(SwimmingShootTest, TheWaterComesBackToItsFirstPictureEveryTwoAndAHalfSecondsAndItsParticlesNeverShow) {
  openPool();
  ASSERT_NE(pool->waterParticles, nullptr);
  std::vector<std::string> seen;
  const double start = h().now();
  for (int frame = 0; frame <= 5; ++frame) {
    // Samples the middle of each half-second picture: 0.25 s for the first, 2.25 s for the fifth,
    // then 2.75 s, which is 0.25 s into the second round and shows picture 1 again.
    h().advance(start + 0.25 + 0.5 * frame - h().now());
    seen.push_back(pool->water->imageName());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Swimming_Water_Effect1.png", "Swimming_Water_Effect2.png",
                                            "Swimming_Water_Effect3.png", "Swimming_Water_Effect4.png",
                                            "Swimming_Water_Effect5.png", "Swimming_Water_Effect1.png"}));
  EXPECT_FALSE(pool->waterParticles->isActive());
  EXPECT_EQ(pool->waterParticles->getParticleCount(), 0);
}

TEST_F(SwimmingShootTest, TheGlowsAreHeardWhateverTheirOwnVisibility) {
  openPool();
  // Hidden glows must still be heard, so the sound may not depend on the sprite's visible flag.
  for (engine::Sprite* glow : pool->glows) glow->setVisible(false);
  h().advance(6.7);
  EXPECT_GE(timesPlayed(kFlash), static_cast<int>(Pool::kGlows)) << "each glow pops within 6.6 s";
}

struct PopupCase {
  const char* name;
  bool panelPopup;  // the panel's level-complete popup, or the photo popup
};
// Joins the pool helpers to a parameter, so the same test runs once for each popup.
class PoolFlashGateTest : public SwimmingShootTest, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(PoolFlashGateTest, NoFlashIsHeardWhileAPopupIsOpenThoughTheGlowsKeepPopping) {
  openPool();
  // The photo popup is put at full size directly, which spares this case a capture.
  if (GetParam().panelPopup) openPopup(h(), pool->panel);
  else pool->photo.photoPopup->setScale(1);
  // Counted after the popup is open, since flashes heard before that are allowed.
  const int before = timesPlayed(kFlash);
  float largest = 0;
  // 420 steps, seven seconds at 60 a second, are longer than the 6.6 s in which each glow pops.
  // Stepping singly catches the peak of a pop, which one look at the end could miss.
  for (int frame = 0; frame < 7 * 60; ++frame) {
    h().step();
    for (engine::Sprite* glow : pool->glows) largest = std::max(largest, glow->getScaleX());
  }
  EXPECT_EQ(timesPlayed(kFlash), before);
  // Shows that the glows did grow past their normal size, so the silence comes from the popup and
  // not from glows that stood still.
  EXPECT_GT(largest, 1.0f);
}
// The case's name becomes part of the test's name, so it may hold only letters, digits and
// underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(Popups, PoolFlashGateTest,
                         ::testing::Values(PopupCase{"PanelPopup", true}, PopupCase{"PhotoPopup", false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(SwimmingShootTest, WithThePanelsPopupOpenTapsAreNotTaken) {
  openPool();
  openPopup(h(), pool->panel);
  tapModel();
  EXPECT_EQ(pool->currentPose, 2);
  EXPECT_FALSE(pool->onTouchesBegan(nullptr, nullptr));
}

// ---- the capture --------------------------------------------------------------------------------

TEST_F(SwimmingShootTest, TheCameraButtonSavesThePoolAndOpensThePhotoPopupWithTheHudHidden) {
  openPool();
  EXPECT_GT(pool->cameraButton->getPositionY(), 90000) << "out of reach in play";
  // Brings the button onto the stage, since no finger could reach it at its own place.
  pool->cameraButton->setPosition({100, 950});
  finger().tap({100, 950});
  EXPECT_EQ(timesPlayed(kCameraClickSound), 1);
  EXPECT_TRUE(fs::exists(engine::RenderTexture::savePath(kGalleryFile)));
  EXPECT_TRUE(pool->cameraButton->isVisible()) << "hidden only while drawn";
  EXPECT_FALSE(pool->panel->homeButton->isVisible());
  // Gives the photo popup time to open before it is checked.
  h().advance(0.75);
  EXPECT_TRUE(pool->photo.IsOpen());
  tapModel();
  // This is the first tap on her in the test, so no cooldown can be what holds the pose.
  EXPECT_EQ(pool->currentPose, 2) << "only the popup's buttons answer";
  finger().tap(pool->photo.photoCloseButton->getPosition());
  // Closing the popup must bring back the HUD that the capture hid.
  EXPECT_TRUE(pool->panel->homeButton->isVisible());
}

}  // namespace
