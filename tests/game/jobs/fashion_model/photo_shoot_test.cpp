// Level 26, the photo shoot, played with a finger: the five sets behind the background button
// (what each shows, the cheer of sets 2 and 5), the model's five poses under the one-second
// cooldown, where she stands on each set, the pose cycle and its voices, the press flashes and
// when they are heard, the panel's popup gate, and the capture into the photo popup.
#include "jobs/fashion_model/Phase11_PhotoShoot.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Journal.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/skeleton/SkeletonNode.h"
#include "game/jobs/fashion_model/FashionFixture.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

using engine::Vec2;
namespace fs = std::filesystem;

namespace {

constexpr const char* kCheer = "cheer.mp3";
constexpr const char* kFlash = "flash light.mp3";
// A bounce keeps the button busy for 0.7 s; the pose cooldown lasts 1.0 s.
constexpr double kAfterBounce = 0.75;
constexpr double kAfterCooldown = 1.05;

using Shoot = Phase11_PhotoShoot;

// Test cases call openShoot() first, since the helpers below read the scene through `shoot`, which
// is null until then.
class PhotoShootTest : public FashionTest {
 protected:
  Shoot* openShoot() {
    shoot = openScene<Shoot>();
    return shoot;
  }
  // A point on her legs, just above where she stands.
  Vec2 onModel() const { return shoot->ShownPose()->getPosition() + Vec2(0, 60); }
  void tapModel() { finger().tap(onModel()); }
  // The tap goes wherever the button stands at that moment, so a test may move the button first
  // and still use this helper.
  void tapBackgroundButton() { finger().tap(shoot->backgroundButton->getPosition()); }
  // Waiting out the bounce lets the next tap on the button count; without it, back-to-back calls
  // would lose every other set.
  void nextSet() {
    tapBackgroundButton();
    h().advance(kAfterBounce);
  }
  // The 1.05 s wait ends the cooldown, so consecutive calls move on one pose each.
  void nextPose() {
    tapModel();
    h().advance(kAfterCooldown);
  }
  // Asks only about the sound id the scene holds now. An older cheer left running under another id
  // would not show here, which is why cheersPlaying() counts by file name as well.
  bool cheering() const { return engine::AudioPlayer::instance().isEffectPlaying(shoot->cheerSoundId); }
  int cheersPlaying() const {
    int n = 0;
    // A negative stopTime marks an effect that has not been stopped.
    for (const auto& r : effectsOf(kCheer)) n += r.stopTime < 0 ? 1 : 0;
    return n;
  }
  static bool allShown(const std::vector<engine::Sprite*>& nodes, bool shown) {
    for (const engine::Sprite* node : nodes)
      if (node->isVisible() != shown) return false;
    // An empty list fails whichever state is expected, so a group that was not built cannot pass
    // as correctly hidden.
    return !nodes.empty();
  }
  // The sum of the pose cycle's animations on `pose`.
  static double cycleSeconds(engine::SkeletonNode* pose) {
    // Idle counts twice because it plays twice in one cycle.
    return GetAnimationDuration(pose, "Pose") + GetAnimationDuration(pose, "Idle_EB") +
           2 * GetAnimationDuration(pose, "Idle");
  }

  Shoot* shoot = nullptr;
};

// ---- the sets -----------------------------------------------------------------------------------

// What set n shows, as the set table has it.
struct SetCase {
  int set;
  unsigned pieces;  // bits of Shoot::SetPiece
  // One group per set: the test expects the glows of the other groups to be hidden.
  Shoot::GlowGroup glows;
  bool twinkles;
  bool cheer;
};
// Turns the enum's index into a mask: a piece numbered 2 gives 1 << 2 = 4.
constexpr unsigned bit(Shoot::SetPiece piece) { return 1u << piece; }
// Rows must stay in set order from 1 to 5, because the test finds its row by tap % 5. The pieces
// not named in a row are expected to be hidden.
constexpr SetCase kSetCases[] = {
    {1, bit(Shoot::Bg1Props), Shoot::GlowsOfSets134, true, false},
    {2, bit(Shoot::Bg2Lights), Shoot::GlowsOfSet2, false, true},
    {3, bit(Shoot::Bg3Lights) | bit(Shoot::CameraProps), Shoot::GlowsOfSets134, true, false},
    {4, bit(Shoot::Bg4Lights) | bit(Shoot::CameraProps), Shoot::GlowsOfSets134, false, false},
    {5, bit(Shoot::Bg5Lights), Shoot::GlowsOfSet5, false, true},
};

TEST_F(PhotoShootTest, TenBackgroundTapsStepThroughTheSetsTwiceCheeringOnTwoAndFive) {
  openShoot();
  ASSERT_NE(shoot, nullptr);
  EXPECT_EQ(shoot->backgroundSprite->imageName(), "Phs11_Bg1.jpg");
  for (int tap = 1; tap <= 10; ++tap) {
    nextSet();
    // The scene opens on set 1, row 0, so tap 1 gives row 1 (set 2), tap 4 gives row 4 (set 5) and
    // tap 5 wraps to row 0 (set 1).
    const SetCase& c = kSetCases[tap % 5];
    SCOPED_TRACE("tap " + std::to_string(tap) + ", set " + std::to_string(c.set));
    EXPECT_EQ(shoot->currentBackground, c.set);
    EXPECT_EQ(shoot->backgroundSprite->imageName(), "Phs11_Bg" + std::to_string(c.set) + ".jpg");
    // Checks the hidden pieces too: shifting the mask right by `piece` leaves that piece's bit
    // lowest, 1 for shown and 0 for hidden.
    for (int piece = 0; piece < Shoot::kSetPieces; ++piece)
      EXPECT_TRUE(allShown(shoot->setPieces[static_cast<std::size_t>(piece)], (c.pieces >> piece) & 1u))
          << "set piece " << piece;
    for (int group = 0; group < Shoot::kGlowGroups; ++group)
      EXPECT_TRUE(allShown(shoot->glows[static_cast<std::size_t>(group)], group == c.glows)) << "glows " << group;
    // The twinkles are copied into a temporary vector, the type allShown() takes.
    EXPECT_TRUE(allShown({shoot->twinkles.begin(), shoot->twinkles.end()}, c.twinkles));
    // Together these say that a cheer stops when its set is left and that a cheering set has
    // exactly one running.
    EXPECT_EQ(cheering(), c.cheer);
    EXPECT_EQ(cheersPlaying(), c.cheer ? 1 : 0);
  }
  // Sets 2 and 5 come up at taps 1, 4, 6 and 9.
  EXPECT_EQ(timesPlayed(kCheer), 4);
  EXPECT_EQ(timesPlayed("other button.mp3"), 10);
}

TEST_F(PhotoShootTest, ATapDuringTheBounceIsIgnored) {
  openShoot();
  tapBackgroundButton();
  h().advance(0.5);
  tapBackgroundButton();
  EXPECT_EQ(shoot->currentBackground, 2);
  // Now 0.8 s after the first tap but only 0.3 s after the ignored one, so this also shows that an
  // ignored tap does not start the 0.7 s again.
  h().advance(0.3);
  tapBackgroundButton();
  EXPECT_EQ(shoot->currentBackground, 3);
}

// ---- the poses ----------------------------------------------------------------------------------

TEST_F(PhotoShootTest, ModelTapsASecondApartGoThroughTheFivePosesAndTapsInTheCooldownDoNothing) {
  openShoot();
  EXPECT_EQ(shoot->currentPose, 1);
  // Five accepted taps from pose 1, the last wrapping from 5 back to 1.
  for (int expected : {2, 3, 4, 5, 1}) {
    tapModel();
    EXPECT_EQ(shoot->currentPose, expected);
    h().advance(0.5);
    tapModel();
    EXPECT_EQ(shoot->currentPose, expected) << "within the cooldown";
    // 0.5 + 0.55 = 1.05 s since the accepted tap. The refused tap in between must not restart the
    // cooldown, or the next round's tap would be lost.
    h().advance(0.55);
    // poseSkeletons is indexed by pose number, so the loop runs from 1 to kPoses and not from 0.
    for (int pose = 1; pose <= Shoot::kPoses; ++pose)
      EXPECT_EQ(shoot->poseSkeletons[static_cast<std::size_t>(pose)]->isVisible(), pose == expected);
  }
  // The cooldown is already over here, so it is the place of the tap that makes it fail.
  finger().tap({600, 500});
  EXPECT_EQ(shoot->currentPose, 1) << "beside her";
}

TEST_F(PhotoShootTest, TheModelStandsAtHerPoseAndSetPlace) {
  openShoot();
  for (int i = 0; i < 3; ++i) nextSet();
  ASSERT_EQ(shoot->currentBackground, 4);
  for (int pose : {2, 3, 4, 5, 1}) {
    nextPose();
    ASSERT_EQ(shoot->currentPose, pose);
    // The table is indexed by pose, then by set, both with their numbers from 1. This proves only
    // that the table is applied; the literal places below pin down two of its values.
    EXPECT_EQ(shoot->ShownPose()->getPosition(), shoot->posePlacement[static_cast<std::size_t>(pose)][4]);
  }
  nextPose();
  nextPose();
  nextPose();
  nextPose();
  ASSERT_EQ(shoot->currentPose, 5);
  // Pose 5 on set 4; the same pose on set 5 follows after the next set change.
  EXPECT_EQ(shoot->ShownPose()->getPosition(), Vec2(360, 67));
  nextSet();
  EXPECT_EQ(shoot->currentPose, 5) << "a new set keeps the pose";
  EXPECT_EQ(shoot->ShownPose()->getPosition(), Vec2(398, 27));
}

TEST_F(PhotoShootTest, ThePosePropsShowTheCurrentPoseAlsoWhileHidden) {
  openShoot();
  // Two steps from pose 1 lead to pose 3, the last digit of both image names below.
  nextPose();
  nextPose();
  engine::Sprite* flowers = shoot->setPieces[Shoot::Bg1Props].front();
  engine::Sprite* cameraMan = shoot->setPieces[Shoot::CameraProps].back();
  EXPECT_EQ(flowers->imageName(), "Phs11_Bg1_Item1_3.png");
  EXPECT_EQ(cameraMan->imageName(), "Phs11_Bg3_Camera1_3.png");
  // Set 1 does not show the camera props, yet the picture has already followed the pose. Two set
  // changes later, on set 3, it appears with the right pose at once.
  EXPECT_FALSE(cameraMan->isVisible());
  nextSet();
  nextSet();
  EXPECT_TRUE(cameraMan->isVisible());
  EXPECT_EQ(cameraMan->imageName(), "Phs11_Bg3_Camera1_3.png");
}

TEST_F(PhotoShootTest, ATapOnBothTheButtonAndTheModelChangesTheSetAndThePose) {
  openShoot();
  // With the button lying on her legs, one tap hits both. Neither handler may keep the touch from
  // the other.
  shoot->backgroundButton->setPosition(onModel());
  tapBackgroundButton();
  EXPECT_EQ(shoot->currentBackground, 2);
  EXPECT_EQ(shoot->currentPose, 2);
  // Pose 2 on set 2: the place must come from both new values, whichever of the two changes was
  // handled first.
  EXPECT_EQ(shoot->ShownPose()->getPosition(), shoot->posePlacement[2][2]);
}

// ---- the pose cycle -----------------------------------------------------------------------------

TEST_F(PhotoShootTest, ThePoseVoiceStartsAtTheFirstTickAndTheEntryVoiceOverIt) {
  openShoot();
  // Just past the first tick, which comes 0.1 s after the scene is built.
  h().advance(0.15);
  engine::SkeletonNode* model = shoot->ShownPose();
  ASSERT_NE(model->getCurrent(kPoseTrack), nullptr);
  EXPECT_EQ(model->getCurrent(kPoseTrack)->getAnimationName(), "Pose");
  // The rest of the cycle is queued behind "Pose" on the same track.
  EXPECT_TRUE(model->hasQueued(kPoseTrack));
  // Brings the clock to about 1.1 s, past the entry voice due at 1.0 s.
  h().advance(0.95);
  const auto pose = effectsOf("Pose_1_pose.mp3");
  const auto entry = effectsOf("It's time for the photo-shoot let me give some amazing poses.mp3");
  ASSERT_EQ(pose.size(), 1u);
  ASSERT_EQ(entry.size(), 1u);
  EXPECT_NEAR(pose[0].startTime - builtAt, 0.1, 0.02);
  EXPECT_NEAR(entry[0].startTime - builtAt, 1.0, 0.02);
  EXPECT_LT(pose[0].stopTime, 0) << "the entry voice does not cut the pose voice";
}

TEST_F(PhotoShootTest, FromPoseThreeToFourTheVoiceStopsAndNoneFollows) {
  openShoot();
  h().advance(0.2);
  nextPose();
  nextPose();
  ASSERT_EQ(shoot->currentPose, 3);
  // The number in a voice's file name is not the pose number: pose 3 speaks with Pose_5.
  const auto voiced = effectsOf("Pose_5_pose.mp3");
  ASSERT_EQ(voiced.size(), 1u);
  // The voice must still be running before the tap, or the stop checked below would prove nothing.
  ASSERT_LT(voiced[0].stopTime, 0);
  // Marks where the list of effects ends now, so that the loop below looks only at sounds begun
  // after the tap.
  const std::size_t heardBefore = engine::AudioPlayer::instance().effectRecords().size();
  const double tappedAt = h().now();
  tapModel();
  h().advance(0.15);
  const auto stopped = effectsOf("Pose_5_pose.mp3");
  EXPECT_GT(stopped[0].stopTime, tappedAt) << "at the next tick";
  // One tick of 0.1 s plus a small margin for the frame.
  EXPECT_LE(stopped[0].stopTime - tappedAt, 0.12);
  for (std::size_t i = heardBefore; i < engine::AudioPlayer::instance().effectRecords().size(); ++i)
    EXPECT_EQ(engine::AudioPlayer::instance().effectRecords()[i].file.find("_pose.mp3"), std::string::npos);
  // A pose without a voice still starts its animation cycle.
  EXPECT_EQ(shoot->ShownPose()->getCurrent(kPoseTrack)->getAnimationName(), "Pose");
}

TEST_F(PhotoShootTest, APoseShownAgainWaitsForTheCycleItLeftBeforeStartingOver) {
  openShoot();
  const double cycle = cycleSeconds(shoot->poseSkeletons[1]);
  // Pose 1 is shown again after about 0.2 + 4 * 1.05 = 4.4 s and checked at 4.6 s. A cycle longer
  // than 5.25 s is sure to be running still.
  ASSERT_GT(cycle, 5 * kAfterCooldown) << "the skeleton's cycle is long enough to come back inside it";
  h().advance(0.2);
  for (int i = 0; i < 4; ++i) nextPose();
  tapModel();
  ASSERT_EQ(shoot->currentPose, 1);
  h().advance(0.2);
  EXPECT_EQ(timesPlayed("Pose_1_pose.mp3"), 1) << "the first cycle is still running";
  // Advances to a moment counted from the scene's start, just late enough for the tick that
  // follows the end of the first cycle.
  h().advance(builtAt + cycle + 0.15 - h().now());
  const auto voices = effectsOf("Pose_1_pose.mp3");
  ASSERT_EQ(voices.size(), 2u);
  // The restart waits for a tick, so it may come up to 0.1 s late; the tolerance allows for that.
  EXPECT_NEAR(voices[1].startTime - voices[0].startTime, cycle, 0.11);
}

// ---- the flashes --------------------------------------------------------------------------------

TEST_F(PhotoShootTest, HiddenGlowsKeepPoppingSilently) {
  openShoot();
  // Hides every group, including the one set 1 shows, so that no glow has a reason to be heard.
  for (auto& group : shoot->glows)
    for (engine::Sprite* glow : group) glow->setVisible(false);
  float largest = 0;
  // Steps frame by frame, because the scale rises only for a moment and a single long advance
  // could miss its peak.
  for (int frame = 0; frame < 8 * 60; ++frame) {
    h().step();
    largest = std::max(largest, shoot->glows[Shoot::GlowsOfSets134].front()->getScaleX());
  }
  EXPECT_EQ(timesPlayed(kFlash), 0);
  EXPECT_GT(largest, 1.0f) << "it still pops";
}

TEST_F(PhotoShootTest, TheShownSetsGlowsAreHeard) {
  openShoot();
  h().advance(7);
  EXPECT_GE(timesPlayed(kFlash), 2) << "each of set 1's two glows pops within 6.6 s";
}

struct PopupCase {
  const char* name;
  bool panelPopup;  // the panel's level-complete popup, or the photo popup
};
// Runs the same check once for each popup that has to silence the flashes.
class FlashGateTest : public PhotoShootTest, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(FlashGateTest, NoFlashIsHeardWhileAPopupIsOpen) {
  openShoot();
  // The panel's popup is opened with the fixture's helper; the photo popup is opened by its scale
  // alone, without taking a picture.
  if (GetParam().panelPopup) openPopup(h(), shoot->panel);
  else shoot->photo.photoPopup->setScale(1);
  // Counted after the popup is open, so a flash heard earlier does not matter.
  const int before = timesPlayed(kFlash);
  // Longer than the 6.6 s in which each glow of the set pops, so the silence cannot come from a
  // lack of pops.
  h().advance(8);
  EXPECT_EQ(timesPlayed(kFlash), before);
}
// The lambda names the test runs after the case, so a failure tells which popup was open.
INSTANTIATE_TEST_SUITE_P(Popups, FlashGateTest,
                         ::testing::Values(PopupCase{"PanelPopup", true}, PopupCase{"PhotoPopup", false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(PhotoShootTest, WithThePanelsPopupOpenTapsAreNotTaken) {
  openShoot();
  openPopup(h(), shoot->panel);
  tapBackgroundButton();
  tapModel();
  EXPECT_EQ(shoot->currentBackground, 1);
  EXPECT_EQ(shoot->currentPose, 1);
  // Called directly to check the return value: the touch must be refused, not merely taken without
  // effect.
  EXPECT_FALSE(shoot->onTouchesBegan(nullptr, nullptr));
}

TEST_F(PhotoShootTest, TheFullScreenFlashesShowOnlyUntilTheFirstTick) {
  openShoot();
  EXPECT_TRUE(shoot->flashSprite1->isVisible());
  EXPECT_FALSE(shoot->flashSprite2->isVisible());
  h().advance(0.12);
  EXPECT_FALSE(shoot->flashSprite1->isVisible());
  EXPECT_FALSE(shoot->flashSprite2->isVisible());
}

// ---- the frame: music, panel ----------------------------------------------------------------------

class MusicTest : public PhotoShootTest, public ::testing::WithParamInterface<int> {};

TEST_P(MusicTest, TheShootPlaysItsOwnMusicBeforeThePanelComes) {
  // Must be set before the scene opens, since opening it starts the music.
  music = GetParam();
  openShoot();
  const auto& records = engine::AudioPlayer::instance().musicRecords();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().file, "camera view music.mp3");
  EXPECT_TRUE(records.back().loop);
  // With the switch at 0 the track is still recorded as playing, only at volume 0.
  EXPECT_FLOAT_EQ(engine::AudioPlayer::instance().getBackgroundMusicVolume(), music == 0 ? 0.0f : 0.5f);
  // The music's journal line comes before the panel's view.
  std::vector<std::string> order;
  // Keeps the opened screens by name and the started tracks by file, in journal order, and drops
  // all other entries.
  for (const auto& e : engine::Journal::entries())
    if (e.kind == "screen" || (e.kind == "music" && e.fields.value("op", "") == "play"))
      order.push_back(e.fields.value(e.kind == "screen" ? "name" : "file", ""));
  EXPECT_EQ(order, (std::vector<std::string>{"brevastol: Phase11_PhotoShoot", "camera view music.mp3",
                                             "brevastol: SettingPanel"}));
}
INSTANTIATE_TEST_SUITE_P(MusicSwitch, MusicTest, ::testing::Values(0, 1));

TEST_F(PhotoShootTest, ThePanelCarriesItsTagAndNextMakesRoomForTheButton) {
  openShoot();
  EXPECT_EQ(shoot->getChildByTag(1212), shoot->panel);
  EXPECT_FLOAT_EQ(shoot->panel->nextButton->getPositionX(), 578);
  EXPECT_EQ(WhichLevel, 10);
}

// ---- the capture --------------------------------------------------------------------------------

class CaptureTest : public PhotoShootTest {
 protected:
  // Where the picture goes on disk; the texture cache uses the same path as its key.
  std::string savedPath() const { return engine::RenderTexture::savePath(kGalleryFile); }
  // The camera button brought on stage, where a finger can reach it.
  void tapCameraButton() {
    // Moved to a fixed point first, so the tap does not depend on where the scene has put the
    // button.
    shoot->cameraButton->setPosition({100, 950});
    finger().tap({100, 950});
  }
};

TEST_F(CaptureTest, TheCameraSavesTheSetAndShowsItInThePhotoPopup) {
  openShoot();
  tapCameraButton();
  EXPECT_EQ(timesPlayed(kCameraClickSound), 1);
  ASSERT_TRUE(fs::exists(savedPath()));
  // The popup must show the texture loaded from the saved file, which the cache holds under that
  // file's path.
  EXPECT_EQ(shoot->photo.photoSprite->getTexture(), engine::TextureCache::instance().getTextureForKey(savedPath()));
  EXPECT_FLOAT_EQ(shoot->photo.photoSprite->getScaleX(), 0.88f);
  EXPECT_FLOAT_EQ(shoot->photo.photoSprite->getScaleY(), 0.85f);
  EXPECT_TRUE(shoot->backgroundButton->isVisible()) << "hidden only while drawn";
  EXPECT_TRUE(shoot->panel->isVisible());
  EXPECT_FALSE(shoot->panel->homeButton->isVisible()) << "the HUD waits for the popup's close";
  // The popup takes time to open: it does not count as open right after the tap, but does 0.75 s
  // later.
  EXPECT_FALSE(shoot->photo.IsOpen());
  h().advance(0.75);
  EXPECT_TRUE(shoot->photo.IsOpen());

  // Open, only its buttons answer: the gallery keeps it open, close brings the HUD back.
  tapModel();
  // No pose tap came before this one, so only the open popup can have refused it.
  EXPECT_EQ(shoot->currentPose, 1);
  finger().tap(shoot->photo.galleryButton->getPosition());
  // One in all: the camera button has its own click and does not use this sound.
  EXPECT_EQ(timesPlayed("other button.mp3"), 1);
  EXPECT_GT(shoot->photo.galleryButton->getNumberOfRunningActions(), 0u);
  h().advance(0.75);
  EXPECT_TRUE(shoot->photo.IsOpen());
  finger().tap(shoot->photo.photoCloseButton->getPosition());
  // The HUD is back as soon as close is tapped, before the popup has finished shrinking to scale
  // 0.
  EXPECT_TRUE(shoot->panel->homeButton->isVisible());
  h().advance(0.25);
  EXPECT_FLOAT_EQ(shoot->photo.photoPopup->getScaleX(), 0);
  tapModel();
  EXPECT_EQ(shoot->currentPose, 2) << "the stage answers again";
}

TEST_F(CaptureTest, APictureThatCannotBeWrittenOpensNothingAndBringsTheHudBack) {
  openShoot();
  // A directory under the picture's own name makes the write fail.
  fs::create_directories(savedPath());  // the name is taken
  tapCameraButton();
  EXPECT_TRUE(fs::is_directory(savedPath()));
  // The photo sprite keeps its frame picture, as no photo was loaded.
  EXPECT_EQ(shoot->photo.photoSprite->imageName(), PhotoPopup::kFrameImage);
  EXPECT_TRUE(shoot->panel->homeButton->isVisible());
  // Longer than a successful capture needs to open the popup, so a scale of 0 shows that the
  // opening was not merely late.
  h().advance(1);
  EXPECT_FLOAT_EQ(shoot->photo.photoPopup->getScaleX(), 0);
}

}  // namespace
