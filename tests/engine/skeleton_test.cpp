// Skeleton runtime: loading and refusing files, posing, and the track rules the scenes rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/graphics/Canvas.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/skeleton/SkeletonPose.h"
#include "engine/testing/Harness.h"
#include "temp_dir.h"

namespace engine {
namespace {

// Ends with a slash because file names are appended to it directly. The node tests hand the same
// directory to the harness as its assets directory, which is why they can ask for a bare
// "arm.json".
const std::string kDir = std::string(TEST_FIXTURES_DIR) + "/skeletons/";
// Nominal frame length in seconds. ArmRig::run uses it just to turn seconds into a frame count;
// the time it hands out comes from frameStart in whole microseconds.
constexpr float kFrame = 1.0f / 60;

// Binary mode keeps the bytes as they are on disk, so offsets and line counts taken from the text
// match what the parser sees. The stream is not checked: a fixture that cannot be opened comes
// back as an empty string.
std::string readFixture(const std::string& name) {
  std::ifstream in(kDir + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A failed load is recorded with the loader's own message and null is returned, so the tests that
// call this directly assert on the pointer before they read through it.
std::shared_ptr<const SkeletonData> loadArm(float scale = 1) {
  std::string error;
  auto data = SkeletonData::loadFiles(kDir + "arm.json", kDir + "arm.atlas", scale, error);
  EXPECT_TRUE(data) << error;
  return data;
}

// The arm fixture posed and animated, advanced in whole frames as the director does.
class ArmRig : public ::testing::Test {
 protected:
  // Has to stay the first of these members: they are initialised in declaration order, and both
  // the pose and the state are built from it.
  std::shared_ptr<const SkeletonData> data = loadArm();
  SkeletonPose pose{data};
  AnimationState state{data};  // advanced in microseconds

  // Whole frames of whole microseconds (16666 or 16667), as the director hands them out.
  void run(float seconds) {
    // Rounded, not cut: a float quotient that lands just under a whole number would otherwise lose
    // a frame. 0.5 s gives 30 frames.
    int frames = static_cast<int>(std::lround(seconds / kFrame));
    // Each step is the difference of two frame starts, so rounding does not pile up: the first
    // three steps are 16666, 16667 and 16667, and 60 of them make exactly 1000000. The counter
    // carries on between calls, which keeps the pattern unbroken when a test runs in several
    // pieces.
    for (int i = 0; i < frames; ++i, ++frame) state.advance(frameStart(frame + 1) - frameStart(frame), pose);
  }
  // Multiplies before the integer division, so what is lost stays under a microsecond: frame 1
  // starts at 16666, frame 3 at 50000.
  static int64_t frameStart(int64_t n) { return n * 1000000 / 60; }
  int64_t frame = 0;
  // Dereferences the result unchecked, so the name must be a bone of the fixture: "root", "upper"
  // or "lower".
  SkeletonBone& bone(const char* name) { return *pose.findBone(name); }
};

TEST(SkeletonLoad, ReadsBonesSlotsAttachmentsAndAnimationsInFileOrder) {
  auto data = loadArm();
  ASSERT_TRUE(data);
  ASSERT_EQ(data->getBones().size(), 3u);
  // A parent is an index into the same list: bone 2, "lower", hangs from bone 1, "upper".
  EXPECT_EQ(data->getBones()[2].parent, 1);
  ASSERT_EQ(data->getSlots().size(), 6u);
  // The file writes this colour as ff000080. The last pair is alpha, hex 80 = 128, and it is
  // stored as a fraction of 255.
  EXPECT_EQ(data->getSlots()[1].color, (Color4F{1, 0, 0, 128 / 255.0f}));
  std::vector<std::string> names;
  for (const auto& a : data->getAnimations()) names.push_back(a.getName());
  EXPECT_EQ(names, (std::vector<std::string>{"wave", "walk", "grab", "lift", "still"}));
  EXPECT_FLOAT_EQ(data->findAnimation("grab")->getDuration(), 0.5f);
  EXPECT_EQ(data->findAnimation("Grab"), nullptr);  // names are exact
  // Attachment size from the atlas region unless the file gives one.
  const SlotData& hand = data->getSlots()[2];
  // The entry for "hand" is an empty object in the json, so its width of 8 can have come from
  // nowhere but the atlas region.
  EXPECT_EQ(hand.attachments[0].width, 8);
  EXPECT_EQ(hand.attachments[1].width, 4);
  EXPECT_EQ(data->getAtlas().getImagePath(), kDir + "arm.png");
  // Region names may hold spaces. An atlas line is a name followed by four numbers, and the whole
  // name is what the lookup takes.
  EXPECT_EQ(data->getAtlas().findRegion("cloth purple")->x, 16);
}

TEST(SkeletonLoad, ScaleMultipliesPositionsSizesAndTranslationsNotDurations) {
  auto data = loadArm(0.5f);
  ASSERT_TRUE(data);
  SkeletonPose pose(data);
  AnimationState state(data);
  // At scale 1 the lower bone stands at x 30 and the body is 30 high, so both halve to 15, while
  // walk keeps its 2 seconds.
  EXPECT_FLOAT_EQ(pose.findBone("lower")->getWorldX(), 15);
  EXPECT_FLOAT_EQ(data->getSlots()[0].attachments[0].height, 15);
  EXPECT_FLOAT_EQ(data->findAnimation("walk")->getDuration(), 2);
  state.setAnimation(0, "walk", false);
  // The state takes microseconds: this is one second, the middle of walk.
  state.advance(1000000, pose);
  EXPECT_FLOAT_EQ(pose.findBone("root")->getWorldX(), 25);  // half of 50
}

TEST_F(ArmRig, ChildBoneWorldPositionFollowsAnimatedParent) {
  EXPECT_FLOAT_EQ(bone("lower").getWorldX(), 30);
  // wave turns the upper bone linearly through 90 degrees in one second, so half a second gives
  // 45.
  EXPECT_FLOAT_EQ(bone("lower").getWorldY(), 0);
  state.setAnimation(0, "wave", false);
  run(0.5f);
  // upper turned 45 degrees counter-clockwise about (10, 0); lower sits 20 along it.
  EXPECT_NEAR(bone("upper").getRotation(), 45, 1e-3);
  EXPECT_NEAR(bone("lower").getWorldX(), 10 + 20 * std::cos(M_PI / 4), 1e-3);
  EXPECT_NEAR(bone("lower").getWorldY(), 20 * std::sin(M_PI / 4), 1e-3);
  // Local values are not accumulated over the parents.
  EXPECT_FLOAT_EQ(bone("lower").getRotation(), 0);
  // Put on track 1 so that wave goes on undisturbed on track 0. Over the next second wave passes
  // its end and walk reaches its middle, so both bear on the lower bone: x = 50 + 10 + 0 and y =
  // 25 + 20.
  state.setAnimation(1, "walk", false);
  run(1);
  // wave has ended holding 90 degrees; walk has moved the root to (50, 25).
  EXPECT_NEAR(bone("lower").getWorldX(), 60, 1e-3);
  EXPECT_NEAR(bone("lower").getWorldY(), 45, 1e-3);
}

TEST_F(ArmRig, SteppedAndLinearKeysAndAttachmentTimeline) {
  // grab lasts 0.5 s and loops. Its scaleX grows linearly from 1 by 2 a second (1.2 at 0.1 s, 1.6
  // at 0.3 s), while its rotation is stepped and jumps from 0 to 30 at 0.25 s. The two kinds of
  // key are thus told apart at the same moments.
  state.setAnimation(0, "grab", true);
  struct Case {
    float at;  // seconds since the start
    float rotation, scaleX;
    const char* attachment;
  };
  // Times must rise, since the loop can only run forward. 0.6 and 0.8 fall 0.1 and 0.3 into the
  // second cycle: bone values repeat those of the first, but at 0.6 the slot is still empty from
  // the null key, because nothing has keyed it yet in this cycle.
  const Case cases[] = {
      {0.1f, 0, 1.2f, "hand"},  // stepped key holds 0; before the first attachment key
      {0.3f, 30, 1.6f, "fist"},  // past the last rotate key: held
      {0.45f, 30, 1.9f, ""},  // null key clears the slot
      {0.6f, 0, 1.2f, ""},  // second cycle, before the first key: left alone
      {0.8f, 30, 1.6f, "fist"},
  };
  float now = 0;
  for (const Case& c : cases) {
    // Runs just the gap since the last case: 0.1 to 0.3 is 12 frames.
    run(c.at - now);
    now = c.at;
    EXPECT_NEAR(bone("lower").getRotation(), c.rotation, 1e-3) << "at " << c.at;
    EXPECT_NEAR(bone("lower").getScaleX(), c.scaleX, 1e-3) << "at " << c.at;
    EXPECT_EQ(pose.findSlot("hand")->getAttachmentName(), c.attachment) << "at " << c.at;
  }
}

TEST_F(ArmRig, AddAfterNonLoopingStartsWhenItEndsCarryingLeftover) {
  state.setAnimation(0, "wave", false);
  TrackEntry* next = state.addAnimation(0, "lift", false);
  ASSERT_TRUE(next);
  EXPECT_TRUE(state.hasQueued(0));
  EXPECT_EQ(state.getCurrent(0)->getAnimationName(), "wave");
  // 0.9 s is short of wave's one second, so the queued entry must still be waiting. The next step
  // reaches 1.15 s and crosses the end.
  state.advance(900000, pose);
  EXPECT_EQ(state.getCurrent(0)->getAnimationName(), "wave");
  state.advance(250000, pose);
  ASSERT_EQ(state.getCurrent(0), next);
  EXPECT_FALSE(state.hasQueued(0));
  // The step overshot wave's end by 0.15 s and that remainder goes to the new entry; started from
  // zero it would lag behind the time handed out.
  EXPECT_NEAR(next->getTrackTime(), 0.15f, 1e-5);
  EXPECT_NEAR(bone("upper").getRotation(), -30, 1e-4);
}

TEST_F(ArmRig, AddBehindLoopingStartsAtEndOfCurrentCycle) {
  state.setAnimation(0, "wave", true);
  state.advance(2400000, pose);  // in the third cycle
  // Queued at 2.4 s, so the cycle it waits for is the third, which ends at 3.0, and not the first
  // or the second.
  TrackEntry* next = state.addAnimation(0, "lift", false);
  state.advance(500000, pose);  // 2.9: still looping
  EXPECT_EQ(state.getCurrent(0)->getAnimationName(), "wave");
  // 2.9 s is 0.9 into the third cycle, and 0.9 of 90 degrees is 81.
  EXPECT_NEAR(bone("upper").getRotation(), 81, 1e-3);
  state.advance(200000, pose);  // 3.1: the cycle ended at 3.0
  ASSERT_EQ(state.getCurrent(0), next);
  EXPECT_NEAR(next->getTrackTime(), 0.1f, 1e-5);
}

TEST_F(ArmRig, ChainOfQueuedEntriesCarriesTimeThroughSeveralInOneStep) {
  // still has a duration of 0, so it is over as soon as it starts. grab then runs from 0 to 0.5,
  // and with the delay wave is due at 1.0.
  state.setAnimation(0, "still", false);
  state.addAnimation(0, "grab", false);
  state.addAnimation(0, "wave", false, 0.5f);  // waits half a second after grab ends
  // One step passes through still and beyond grab's end at 0.5. A finished entry with another
  // queued behind it stays current until that one is due.
  state.advance(750000, pose);
  EXPECT_EQ(state.getCurrent(0)->getAnimationName(), "grab");  // grab held through the delay
  state.advance(500000, pose);  // 1.25: wave began at 1.0
  ASSERT_EQ(state.getCurrent(0)->getAnimationName(), "wave");
  EXPECT_NEAR(state.getCurrent(0)->getTrackTime(), 0.25f, 1e-5);
}

TEST_F(ArmRig, AddOnEmptyTrackStartsAtOnce) {
  TrackEntry* e = state.addAnimation(2, "wave", false);
  // With nothing to wait for, the entry becomes current inside the call itself, before time has
  // moved, and is not counted as queued.
  EXPECT_EQ(state.getCurrent(2), e);
  EXPECT_FALSE(state.hasQueued(2));
  run(0.5f);
  EXPECT_NEAR(bone("upper").getRotation(), 45, 1e-3);
  // With a delay it holds the track and waits before posing.
  state.clearTracks();
  // The pose still holds 45 degrees from the wave that was cleared. That makes it visible below
  // that a waiting entry does not pose: the angle stays at 45 until the delay is over and then
  // goes to -30.
  TrackEntry* late = state.addAnimation(0, "lift", false, 0.5f);
  EXPECT_EQ(state.getCurrent(0), late);
  run(0.25f);
  // The delay shows as negative track time: it starts at -0.5 and is at -0.25 after a quarter of a
  // second.
  EXPECT_NEAR(late->getTrackTime(), -0.25f, 1e-5);
  EXPECT_NEAR(bone("upper").getRotation(), 45, 1e-3);
  run(0.5f);
  EXPECT_NEAR(bone("upper").getRotation(), -30, 1e-3);
}

TEST_F(ArmRig, FinishedNonLoopingEntryEmptiesTrackAndKeepsPose) {
  state.setAnimation(0, "wave", false);
  run(1.5f);
  // A non-looping entry with nothing queued leaves its track when it ends, so callers can take a
  // null current entry as "finished". The bones keep the last values it gave them.
  EXPECT_EQ(state.getCurrent(0), nullptr);
  EXPECT_FALSE(state.hasQueued(0));
  EXPECT_NEAR(bone("upper").getRotation(), 90, 1e-4);
  run(1);
  EXPECT_NEAR(bone("upper").getRotation(), 90, 1e-4);
  // A looping one keeps the track occupied.
  state.setAnimation(0, "wave", true);
  run(5);
  EXPECT_NE(state.getCurrent(0), nullptr);
}

TEST_F(ArmRig, ClearTracksKeepsPoseAndTrackCount) {
  EXPECT_EQ(state.getTrackCount(), 0);
  state.setAnimation(3, "wave", true);
  state.addAnimation(1, "walk", false);
  // The count is the highest track used plus one: track 3 makes it 4, though tracks 0 and 2 hold
  // nothing. Clearing does not lower it.
  EXPECT_EQ(state.getTrackCount(), 4);
  run(0.5f);
  state.clearTrack(3);
  EXPECT_EQ(state.getCurrent(3), nullptr);
  EXPECT_NE(state.getCurrent(1), nullptr);
  state.clearTracks();
  EXPECT_EQ(state.getCurrent(1), nullptr);
  EXPECT_EQ(state.getTrackCount(), 4);
  run(0.5f);
  // The bones stay where the half second left them: 45 degrees from wave, and 25 along x from
  // walk, which covers 50 in a second.
  EXPECT_NEAR(bone("upper").getRotation(), 45, 1e-3);
  EXPECT_NEAR(bone("root").getX(), 25, 1e-3);
}

TEST_F(ArmRig, SetupPoseResetsBonesAndAttachmentsNotColours) {
  // Set before the animation starts, so the check at the end shows that neither grab nor the reset
  // to the setup pose brings the alpha back.
  pose.findSlot("arm")->setAlpha(0);
  state.setAnimation(0, "grab", false);
  run(0.3f);
  ASSERT_EQ(pose.findSlot("hand")->getAttachmentName(), "fist");
  pose.setToSetupPose();
  EXPECT_EQ(pose.findSlot("hand")->getAttachmentName(), "hand");
  EXPECT_FLOAT_EQ(bone("lower").getScaleX(), 1);
  EXPECT_FLOAT_EQ(bone("lower").getWorldX(), 30);
  EXPECT_EQ(pose.findSlot("arm")->getAlpha(), 0);
}

TEST_F(ArmRig, TimeScaleZeroFreezesAndScalesTime) {
  state.setAnimation(0, "wave", false);
  run(0.25f);
  // The first quarter second gave 22.5 degrees. At scale 0 two more seconds add nothing, and at
  // scale 2 the last quarter counts as a half, making 0.75 s and 67.5 degrees.
  state.setTimeScale(0);
  run(2);
  EXPECT_NEAR(bone("upper").getRotation(), 22.5, 1e-3);
  EXPECT_NEAR(state.getCurrent(0)->getTrackTime(), 0.25f, 1e-5);
  EXPECT_FLOAT_EQ(state.getCurrent(0)->getDuration(), 1);  // durations are unscaled
  state.setTimeScale(2);
  run(0.25f);
  EXPECT_NEAR(bone("upper").getRotation(), 67.5, 1e-3);
}

TEST_F(ArmRig, UnknownAnimationChangesNothing) {
  TrackEntry* wave = state.setAnimation(0, "wave", false);
  EXPECT_EQ(state.setAnimation(0, "nope", true), nullptr);
  EXPECT_EQ(state.addAnimation(0, "nope", true), nullptr);
  // A refused request must not create its track either: had track 5 been made here, the count
  // checked below would be 6 and not 1.
  EXPECT_EQ(state.setAnimation(5, "", true), nullptr);
  EXPECT_EQ(state.setAnimation(-1, "wave", true), nullptr);
  // The entry that was playing is compared by pointer, so a restart of the same animation would be
  // noticed as well.
  EXPECT_EQ(state.getCurrent(0), wave);
  EXPECT_FALSE(state.hasQueued(0));
  EXPECT_EQ(state.getTrackCount(), 1);
  EXPECT_EQ(data->findAnimation("nope"), nullptr);
}

TEST_F(ArmRig, HigherTrackOverridesWhatItKeys) {
  // The tracks are filled in the order 1, 0, 2 on purpose: track 1 wins over track 0 although
  // track 0 was set later, so it is the number that decides and not the order of the calls.
  state.setAnimation(1, "lift", true);
  state.setAnimation(0, "wave", true);
  state.setAnimation(2, "walk", true);
  run(0.5f);
  EXPECT_NEAR(bone("upper").getRotation(), -30, 1e-4);  // track 1 beats track 0
  EXPECT_NEAR(bone("root").getX(), 25, 1e-3);  // track 2 keys only the root
}

TEST_F(ArmRig, SlotColourAndSubstringHidingSurviveAnimation) {
  for (SkeletonSlot* s : pose.getSlots())
    if (s->getName().find("TShirt") != std::string::npos) s->setAlpha(0);
  // Shown again after the loop has hidden each slot with "TShirt" in its name. The checks below
  // expect grab to leave both choices alone, as it animates the hand slot's attachment and no
  // slot's colour.
  pose.findSlot("TShirt/DF")->setAlpha(1);
  state.setAnimation(0, "grab", true);
  run(1);
  EXPECT_EQ(pose.findSlot("TShirt/1")->getAlpha(), 0);
  EXPECT_EQ(pose.findSlot("TShirt/DF")->getAlpha(), 1);
  EXPECT_EQ(pose.findSlot("body")->getAlpha(), 1);
  EXPECT_FLOAT_EQ(pose.findSlot("arm")->getColor().r, 1);
  EXPECT_NEAR(pose.findSlot("arm")->getAlpha(), 128 / 255.0f, 1e-6);
  std::vector<std::string> order;
  for (SkeletonSlot* s : pose.getSlots()) order.push_back(s->getName());
  // The slots keep the order of the file, whatever was hidden or animated.
  EXPECT_EQ(order, (std::vector<std::string>{"body", "arm", "hand", "TShirt/1", "TShirt/DF", "Pent/1"}));
  EXPECT_EQ(pose.findSlot("TShirt/2"), nullptr);
}

TEST_F(ArmRig, SetAttachmentByName) {
  SkeletonSlot& hand = *pose.findSlot("hand");
  // A name the slot does not have is refused with false and the current attachment stays. The
  // empty name is accepted and clears the slot.
  EXPECT_FALSE(hand.setAttachment("body"));  // belongs to another slot
  EXPECT_EQ(hand.getAttachmentName(), "hand");
  EXPECT_TRUE(hand.setAttachment("fist"));
  EXPECT_EQ(hand.getAttachment()->width, 4);
  EXPECT_TRUE(hand.setAttachment(""));
  EXPECT_EQ(hand.getAttachment(), nullptr);
}

TEST_F(ArmRig, BoundsHullOfShownAttachmentsWhateverAlpha) {
  // body 20x30 centred on (0, 15); arm 20x8 centred 10 along upper (at x 20); hand 8x8 at (30, 0);
  // the purple cloth 16x16 turned 45 degrees at (0, 20) reaches 8 * sqrt 2 out.
  float reach = 8 * std::sqrt(2.0f);
  Rect b = pose.getBounds();
  EXPECT_NEAR(b.getMinX(), -reach, 1e-3);
  EXPECT_NEAR(b.getMaxX(), 34, 1e-3);
  EXPECT_NEAR(b.getMinY(), -4, 1e-3);
  EXPECT_NEAR(b.getMaxY(), 20 + reach, 1e-3);
  for (SkeletonSlot* s : pose.getSlots()) s->setAlpha(0);
  // Alpha plays no part in the bounds, so fading a slot out leaves the box as it was. The bones
  // have not moved, hence the exact comparison.
  EXPECT_EQ(pose.getBounds(), b);
  state.setAnimation(0, "wave", false);
  run(1);  // the arm points straight up from (10, 0): arm and hand are 8 wide about x = 10
  EXPECT_NEAR(pose.getBounds().getMaxX(), 14, 1e-3);
  // The turned arm no longer reaches below the origin (it went to -4 before), and the body, 30
  // high about y 15, has its foot at 0.
  EXPECT_NEAR(pose.getBounds().getMinY(), 0, 1e-3);
  // With no attachment left there is nothing to enclose, and the bounds are the empty rectangle.
  for (SkeletonSlot* s : pose.getSlots()) s->setAttachment("");
  EXPECT_EQ(pose.getBounds(), Rect());
}

// ---- refusing malformed files ------------------------------------------------------------

struct BadFile {
  // Goes into the generated test name. It may repeat, as "order" does, because the index is put in
  // front of it.
  const char* what;
  const char* from;  // replaced by `to` in the fixture json; null: `to` is the whole file
  const char* to;
  const char* message;  // expected in the error
};

// Carries no state, just the parameter. The cases are instantiated under the prefix Cases, so they
// are listed as Cases/SkeletonRefuses and stay apart from the plain tests that use the same suite
// name further down.
class SkeletonRefuses : public ::testing::TestWithParam<BadFile> {};

TEST_P(SkeletonRefuses, MalformedJsonWithClearMessage) {
  const BadFile& c = GetParam();
  std::string json = readFixture("arm.json");
  if (c.from) {
    std::size_t at = json.find(c.from);
    // If the fixture no longer holds the text, the case stops here instead of parsing an unchanged
    // file. Just the first occurrence is replaced, so `from` has to be long enough to hit the
    // intended place first.
    ASSERT_NE(at, std::string::npos) << c.from;
    json.replace(at, std::string(c.from).size(), c.to);
  } else {
    json = c.to;
  }
  std::string error;
  // Parses from memory. "girl.json" is no file of the fixtures but the name to use in messages, so
  // finding it in the error shows that the message takes the name it was given.
  auto data = SkeletonData::parse(json, "girl.json", readFixture("arm.atlas"), kDir + "arm.atlas", 1, error);
  EXPECT_EQ(data, nullptr);
  EXPECT_NE(error.find("girl.json: "), std::string::npos) << error;
  EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

// The `from` texts must match the fixture byte for byte, spaces included. Expected messages carry
// the path to the fault with indices from zero, so bones[2] is the third bone. Repeated keys
// inside an object are reported with a dotted path (animations.grab.bones), the other faults with
// quoted names in brackets (animations["grab"]). In the second "order" case the null key moves
// from 0.4 to 0.1, before the key ahead of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkeletonRefuses,
    ::testing::Values(
        BadFile{"syntax", "\"bones\": [", "\"bones\": [,", "line 3, column"},
        BadFile{"top", nullptr, "[1, 2]", "top level must be an object"},
        BadFile{"no bones", nullptr, "{}", "bones: missing"},
        BadFile{"parent", "\"parent\": \"upper\"", "\"parent\": \"elbow\"", "bones[2].parent: unknown bone \"elbow\""},
        BadFile{"number", "\"x\": 20", "\"x\": \"20\"", "bones[2].x: must be a number"},
        BadFile{"typo", "\"scaleY\": 1", "\"scaley\": 1", "bones[2].scaley: unknown key"},
        BadFile{"dup bone", "{\"name\": \"upper\"", "{\"name\": \"root\"", "bone \"root\" appears twice"},
        BadFile{"slot bone", "\"bone\": \"lower\"", "\"bone\": \"wrist\"", "slots[2].bone: unknown bone"},
        BadFile{"colour", "ff000080", "red", "slots[1].color: must be 8 hex digits"},
        BadFile{"setup att", "\"attachment\": \"hand\"", "\"attachment\": \"glove\"",
                "slots[2].attachment: slot \"hand\" has no attachment \"glove\""},
        BadFile{"region", "\"region\": \"cloth green\", \"y\": 20", "\"region\": \"cloth red\"",
                "attachments[\"TShirt/1\"][\"green\"].region: region \"cloth red\" is not in the atlas"},
        BadFile{"att slot", "\"Pent/1\": {\"legs\"", "\"Pent/2\": {\"legs\"", "attachments[\"Pent/2\"]: unknown slot"},
        BadFile{"duration", "\"duration\": 0.5,", "", "animations[\"grab\"].duration: missing"},
        BadFile{"order", "{\"time\": 0.25, \"angle\": 30}", "{\"time\": -1, \"angle\": 30}",
                "rotate[1].time: must not be negative"},
        BadFile{"order", "{\"time\": 0.4, \"name\": null}", "{\"time\": 0.1, \"name\": null}",
                "attachment[1].time: keys must be in time order"},
        BadFile{"curve", "\"curve\": \"stepped\"", "\"curve\": \"bezier\"",
                "rotate[0].curve: must be \"linear\" or \"stepped\""},
        BadFile{"anim bone", "\"bones\": {\"root\"", "\"bones\": {\"hip\"",
                "animations[\"walk\"].bones[\"hip\"]: unknown bone"},
        BadFile{"colour key", "\"slots\": {\"hand\": {", "\"slots\": {\"hand\": {\"color\": [], ",
                "slots[\"hand\"].color: slot colours are not animated"},
        BadFile{"att key", "\"name\": \"fist\"", "\"name\": \"glove\"",
                "attachment[0].name: slot \"hand\" has no attachment \"glove\""},
        // The json reader would keep only the last of two equal keys and lose the first.
        BadFile{"dup anim", "\"still\": {\"duration\": 0}", "\"still\": {\"duration\": 0}, \"wave\": {\"duration\": 2}",
                "animations: key \"wave\" appears twice"},
        BadFile{"dup att", "\"hand\": {\"hand\": {},", "\"hand\": {\"hand\": {}, \"hand\": {\"x\": 3},",
                "attachments.hand: key \"hand\" appears twice"},
        BadFile{"dup key", "{\"time\": 0.25, \"angle\": 30}", "{\"time\": 0.25, \"angle\": 30, \"angle\": 40}",
                "animations.grab.bones.lower.rotate[1]: key \"angle\" appears twice"}),
    [](const auto& param_info) {
      // The sixth case after the first, "dup bone", becomes "6_dup_bone": the index keeps names
      // unique, and googletest accepts letters, digits and underscores in them. The cast in the
      // loop below is needed because isalnum is undefined for negative char values.
      std::string n = std::to_string(param_info.index) + "_" + param_info.param.what;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// A pack from anywhere: the fixture pack copied, its skeleton json nested far deeper than the
// format goes (thousands of levels once cost memory growing with the square of the depth).
TEST(SkeletonRefuses, NestingDeeperThanTheFormatUsesNamingTheLine) {
  // Works on a copy because the skeleton json is overwritten on each round of the loop.
  engine_test::TempDir pack;
  std::filesystem::copy(kDir, pack.path, std::filesystem::copy_options::recursive);
  std::string json = readFixture("arm.json");
  // The first match is grab's duration, which lies three objects deep: the top level, the
  // animations and grab itself.
  const std::string key = "\"duration\": 0.5,";
  std::size_t at = json.find(key);
  ASSERT_NE(at, std::string::npos);
  const std::size_t line =
      1 + static_cast<std::size_t>(std::count(json.begin(), json.begin() + static_cast<long>(at), '\n'));
  // If the key stood on the first line, rfind would return npos and adding 1 would wrap it to 0,
  // which is the right start for that line too.
  const std::size_t lineStart = json.rfind('\n', at) + 1;
  const std::string opening = " \"deep\": ";
  // Columns count from 1. With three levels already open, the 62nd bracket opens level 65, the
  // first one too many.
  const std::size_t column = at + key.size() - lineStart + opening.size() + 62;  // level 65: three are open there
  // 65 and 3000 brackets must give the same error at the same column: reading stops at the first
  // level over the limit, however much follows.
  for (std::size_t depth : {std::size_t(65), std::size_t(3000)}) {
    SCOPED_TRACE(depth);
    std::string deep = json;
    // The brackets are balanced and a comma follows them, so the json stays well formed and its
    // depth is what gets refused.
    deep.insert(at + key.size(), opening + std::string(depth, '[') + std::string(depth, ']') + ",");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is loaded.
    std::ofstream(pack / "arm.json", std::ios::binary | std::ios::trunc) << deep;
    std::string error;
    EXPECT_EQ(SkeletonData::loadFiles(pack / "arm.json", pack / "arm.atlas", 1, error), nullptr);
    EXPECT_EQ(error, pack / "arm.json: line " + std::to_string(line) + ", column " + std::to_string(column) +
                         ": nested deeper than 64 levels");
  }
  // As deep as allowed: read, and refused only for the key the format does not know.
  std::string error;
  std::string deep = json;
  // 60 brackets within the three open levels reach 63, inside the limit of 64, so the text is read
  // to its end and the check for unknown keys gives the answer.
  deep.insert(at + key.size(), opening + std::string(60, '[') + std::string(60, ']') + ",");
  EXPECT_EQ(SkeletonData::parse(deep, "arm.json", readFixture("arm.atlas"), kDir + "arm.atlas", 1, error), nullptr);
  EXPECT_NE(error.find("deep: unknown key"), std::string::npos) << error;
}

TEST(SkeletonRefuses, MalformedAtlasMissingFilesAndBadScale) {
  struct Case {
    std::string atlas;
    const char* message;
  };
  const Case cases[] = {
      {"", "girl.atlas: no image file name"},
      {"a.png\nbody 0 0 20\n", "girl.atlas: line 2: expected \"name x y width height\""},
      {"a.png\n\nbody 0 0 20 x\n", "girl.atlas: line 3: expected"},
      {"a.png\n0 0 20 30\n", "girl.atlas: line 2: region without a name"},
      {"a.png\nbody 0 0 0 30\n", "line 2: region \"body\" needs"},
      {"a.png\nbody 0 0 2 3\nbody 0 0 2 3\n", "line 3: region \"body\" appears twice"},
      {"a.png\nbody 0 0 2 3\n", "region \"arm\" is not in the atlas"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(SkeletonData::parse(readFixture("arm.json"), "arm.json", c.atlas, "girl.atlas", 1, error), nullptr);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::string error;
  EXPECT_EQ(SkeletonData::loadFiles(kDir + "missing.json", kDir + "arm.atlas", 1, error), nullptr);
  EXPECT_EQ(error, kDir + "missing.json: cannot be read");
  EXPECT_EQ(SkeletonData::loadFiles(kDir + "arm.json", kDir + "arm.json", 1, error), nullptr);
  EXPECT_NE(error.find("arm.json: line 2: expected"), std::string::npos) << error;
  // Zero is refused as well as the negative scale tried through the node below; the message asks
  // for a positive number.
  EXPECT_EQ(SkeletonData::loadFiles(kDir + "arm.json", kDir + "arm.atlas", 0, error), nullptr);
  EXPECT_NE(error.find("load scale must be a positive number"), std::string::npos) << error;
}

// ---- the node in a running scene ----------------------------------------------------------

testing::HarnessOptions skeletonAssets() {
  testing::HarnessOptions o;
  o.assetsDir = kDir;
  return o;
}

class SkeletonNodeTest : public ::testing::Test {
 protected:
  // Built before SetUp runs and destroyed after TearDown, so the director and the caches are used
  // while it exists.
  testing::Harness harness{skeletonAssets()};
  Scene* scene = nullptr;
  Layer* layer = nullptr;

  void SetUp() override {
    // Starts from an empty cache, so no test finds a picture that an earlier one had loaded.
    TextureCache::instance().removeAllTextures();
    scene = Scene::create();
    layer = Layer::create();
    scene->addChild(layer);
    Director::instance().runWithScene(scene);
    // Spends one frame before the test body, so the frames counted in the tests start after the
    // scene was handed to the director.
    harness.step();
  }
  void TearDown() override {
    TextureCache::instance().removeAllTextures();
    // Drained here because TearDown runs before the fixture's members are destroyed: what still
    // waits in the pool goes while the harness is alive.
    AutoreleasePool::drain();
  }
  SkeletonNode* addArm(Vec2 at = {}) {
    SkeletonNode* node = SkeletonNode::createWithFile("arm.json", "arm.atlas");
    EXPECT_NE(node, nullptr);
    node->setPosition(at);
    layer->addChild(node);
    return node;
  }
  // Adds up the recorded lines that are errors and contain the text. The record keeps growing, so
  // a test that expects an exact number clears it first.
  static int errorsMentioning(const std::string& text) {
    int n = 0;
    for (const LogLine& line : LogRecorder::lines())
      n += line.priority == LogPriority::Error && line.text.find(text) != std::string::npos;
    return n;
  }
};

TEST_F(SkeletonNodeTest, AnimatesInTheFrameAfterActionsAndBeforeTimers) {
  SkeletonNode* arm = addArm();
  EXPECT_EQ(arm->className(), "SkeletonNode");
  // Set by an action, it has already moved by one frame when that frame ends.
  arm->runAction(CallFunc::create([arm] { arm->setAnimation(0, "wave", false); }));
  harness.step();
  ASSERT_NE(arm->getCurrent(), nullptr);
  // Had the skeleton been advanced before the actions, the entry would still stand at 0 here.
  EXPECT_NEAR(arm->getCurrent()->getTrackTime(), kFrame, 1e-6);
  // Timers of the frame see the pose of the frame.
  int checked = 0;
  // Interval 0 calls it in each frame. wave turns 90 degrees a second, so the bone's angle must be
  // 90 times the track time; a timer run before the pose was applied would see the angle of the
  // frame before.
  layer->schedule(
      [&](float) {
        if (TrackEntry* e = arm->getCurrent()) {
          EXPECT_NEAR(arm->findBone("upper")->getRotation(), 90 * e->getTrackTime(), 1e-3);
          ++checked;
        }
      },
      0, "probe");
  // Together with the step above these make 30 frames, half of wave. The 31 after them take it to
  // 61, one past its end.
  harness.step(29);
  EXPECT_EQ(checked, 29);
  EXPECT_NEAR(arm->findBone("upper")->getRotation(), 45, 1e-3);
  harness.step(31);
  EXPECT_EQ(arm->getCurrent(), nullptr);
  layer->unschedule("probe");
  // Out of the running scene it stands still.
  arm->setAnimation(0, "wave", true);
  // Removing the node drops its parent's hold on it, so this reference keeps it alive for the
  // checks. The release at the end balances it.
  arm->retain();
  arm->removeFromParentAndCleanup(false);
  harness.step(10);
  // The track was set while the node still stood in the scene, and ten frames outside it have
  // added no time.
  EXPECT_EQ(arm->getCurrent()->getTrackTime(), 0);
  arm->release();
}

// Skeletons run on the same whole-microsecond clock as actions: a 1 s track and a 1 s action
// started together end in the same frame, at 30 and at 60 frames a second alike.
TEST_F(SkeletonNodeTest, TrackAndActionOfOneLengthEndInTheSameFrame) {
  for (double interval : {1.0 / 60, 1.0 / 30, 1.0 / 24}) {
    SCOPED_TRACE(interval);
    Director::instance().setAnimationInterval(interval);
    SkeletonNode* arm = addArm();
    arm->setAnimation(0, "wave", false);
    arm->runAction(DelayTime::create(1));
    // Frames are numbered from 1, so 0 can mean "not ended yet".
    int actionEnded = 0, trackEnded = 0;
    // One second is 60, 30 or 24 frames here, so 120 leaves ample room and still ends the loop if
    // one of the two never finishes.
    for (int frame = 1; frame <= 120 && !(actionEnded && trackEnded); ++frame) {
      harness.step();
      if (!actionEnded && arm->getNumberOfRunningActions() == 0) actionEnded = frame;
      if (!trackEnded && !arm->getCurrent()) trackEnded = frame;
    }
    EXPECT_GT(actionEnded, 0);
    EXPECT_EQ(trackEnded, actionEnded);
    // Taken out so that the next interval starts with a new skeleton alone.
    arm->removeFromParent();
  }
}

// A child that follows a bone from its per-frame update, as pictures carried on bones do.
class BoneFollower : public Node {
 public:
  // Fails for a bone the skeleton does not have, because update reads through the pointer without
  // checking it.
  bool init(SkeletonNode* skeleton, const std::string& bone) {
    if (!Node::init()) return false;
    bone_ = skeleton->findBone(bone);
    scheduleUpdate();
    return bone_ != nullptr;
  }
  // Bone world positions are in the skeleton's own space, which is the parent space of its
  // children, so they serve as a child's position unconverted.
  void update(float) override { setPosition(bone_->getWorldX(), bone_->getWorldY()); }

 private:
  // Borrowed from the skeleton, which must outlive this node. In the test the node is a child of
  // that same skeleton.
  SkeletonBone* bone_ = nullptr;
};

TEST_F(SkeletonNodeTest, ChildFollowingABoneSeesThePoseOfTheSameFrame) {
  SkeletonNode* arm = addArm();
  auto* pin = createObject<BoneFollower>(arm, std::string("lower"));
  ASSERT_NE(pin, nullptr);
  arm->addChild(pin);
  arm->setAnimation(0, "wave", true);
  for (int frame = 0; frame < 40; ++frame) {
    harness.step();
    SkeletonBone* lower = arm->findBone("lower");
    // The tolerance leaves no room for a pose one frame old: wave turns 1.5 degrees a frame, which
    // moves a point 20 units out by about half a unit.
    ASSERT_NEAR(pin->getPosition().x, lower->getWorldX(), 1e-4) << "frame " << frame;
    ASSERT_NEAR(pin->getPosition().y, lower->getWorldY(), 1e-4) << "frame " << frame;
  }
}

TEST_F(SkeletonNodeTest, NodeApiFollowsTheTrackRules) {
  SkeletonNode* arm = addArm();
  // Half a second of frames is one second for the tracks: grab takes the first half of it, and
  // wave, queued behind it, is then half way through.
  arm->setTimeScale(2);
  arm->setAnimation(1, "grab", false);
  arm->addAnimation(1, "wave", true);
  EXPECT_TRUE(arm->hasQueued(1));
  EXPECT_EQ(arm->getCurrent(0), nullptr);
  harness.advance(0.5);  // one second of skeleton time: grab ended at 0.25
  ASSERT_NE(arm->getCurrent(1), nullptr);
  EXPECT_EQ(arm->getCurrent(1)->getAnimationName(), "wave");
  EXPECT_TRUE(arm->getCurrent(1)->getLoop());
  EXPECT_FLOAT_EQ(arm->getCurrent(1)->getDuration(), 1);
  EXPECT_EQ(arm->getTrackCount(), 2);
  EXPECT_EQ(arm->setAnimation(0, "Wave", false), nullptr);
  // Track 1 alone made the count 2, and the refused name (names are case-sensitive) adds nothing
  // to it.
  EXPECT_EQ(arm->getTrackCount(), 2);
  arm->clearTracks();
  EXPECT_EQ(arm->getCurrent(1), nullptr);
  EXPECT_EQ(arm->getTrackCount(), 2);
  std::vector<std::pair<std::string, float>> anims;
  for (const SkeletonAnimation* a : arm->getAnimations()) anims.emplace_back(a->getName(), a->getDuration());
  EXPECT_EQ(anims.front(), (std::pair<std::string, float>("wave", 1)));
  EXPECT_EQ(anims.size(), 5u);
  EXPECT_EQ(arm->findAnimation("nope"), nullptr);
  EXPECT_TRUE(arm->setAttachment("hand", "fist"));
  // False covers both ways to miss: an attachment the slot lacks, and on the next line a slot the
  // skeleton lacks.
  EXPECT_FALSE(arm->setAttachment("hand", "glove"));
  EXPECT_FALSE(arm->setAttachment("foot", "fist"));
  EXPECT_EQ(arm->findSlot("hand")->getAttachmentName(), "fist");
  arm->findSlot("hand")->setAlpha(0.25f);
  arm->setToSetupPose();
  EXPECT_EQ(arm->findSlot("hand")->getAttachmentName(), "hand");
  EXPECT_EQ(arm->findSlot("hand")->getAlpha(), 0.25f);
}

TEST_F(SkeletonNodeTest, BoundingBoxInParentSpaceAndChildrenInSkeletonSpace) {
  SkeletonNode* arm = addArm({100, 200});
  arm->setScale(2);
  float reach = 8 * std::sqrt(2.0f);
  // The skeleton's own bounds, doubled and moved by (100, 200): the right edge at 34 comes to 168
  // and the bottom at -4 to 192.
  Rect box = arm->getBoundingBox();
  EXPECT_NEAR(box.getMinX(), 100 - 2 * reach, 1e-3);
  EXPECT_NEAR(box.getMaxX(), 100 + 2 * 34, 1e-3);
  EXPECT_NEAR(box.getMinY(), 200 - 2 * 4, 1e-3);
  EXPECT_NEAR(box.getMaxY(), 200 + 2 * (20 + reach), 1e-3);
  // A child placed at a bone's world position shows on the bone.
  Node* pin = Node::create();
  arm->addChild(pin);
  arm->setAnimation(0, "wave", false);
  // Past wave's one second, so the arm is held straight up and the lower bone stands at (10, 20).
  // Doubled and moved, that is (120, 240).
  harness.advance(1.2);
  SkeletonBone* lower = arm->findBone("lower");
  pin->setPosition(lower->getWorldX(), lower->getWorldY());
  Vec2 world = pin->convertToWorldSpace({0, 0});
  EXPECT_NEAR(world.x, 100 + 2 * 10, 1e-3);
  EXPECT_NEAR(world.y, 200 + 2 * 20, 1e-3);
}

TEST_F(SkeletonNodeTest, RefusedFilesGiveNoNodeAndOneClearError) {
  LogRecorder::clear();
  EXPECT_EQ(SkeletonNode::createWithFile("nobody.json", "arm.atlas"), nullptr);
  // Exactly one: the failure is logged, and not once more by each layer it passes through.
  EXPECT_EQ(errorsMentioning("nobody.json: file not found"), 1);
  EXPECT_EQ(SkeletonNode::createWithFile("arm.json", "nobody.atlas"), nullptr);
  EXPECT_EQ(errorsMentioning("nobody.atlas: file not found"), 1);
  // The atlas given as the skeleton file: it exists, so what fails is the json parser, on its
  // first line.
  EXPECT_EQ(SkeletonNode::createWithFile("arm.atlas", "arm.atlas"), nullptr);
  EXPECT_EQ(errorsMentioning("arm.atlas: parse error at line 1"), 1);
  EXPECT_EQ(SkeletonNode::createWithFile("arm.json", "arm.atlas", -1), nullptr);
  EXPECT_EQ(errorsMentioning("load scale"), 1);
}

TEST_F(SkeletonNodeTest, DrawsRegionsTintedAndFadedBySlotColour) {
  SkeletonNode* arm = addArm({50, 20});
  Canvas canvas(100, 100);
  // Canvas rows count downwards from 0, hence the extra 1: design y 23.5 is row 100 - 1 - 23 = 76.
  auto pixelAt = [&](float x, float y) {  // design point, y up
    return canvas.pixel(static_cast<int>(x), 100 - 1 - static_cast<int>(y));
  };
  renderScene(scene, canvas);
  // (-8, 3) of the skeleton lies on the body only; (40, 0) on nothing.
  EXPECT_EQ(pixelAt(42.5f, 23.5f), (Color4B{200, 120, 80, 255}));
  EXPECT_EQ(pixelAt(90.5f, 20.5f).a, 0);
  // The hand (8 x 8 about (30, 0)) is yellow.
  EXPECT_EQ(pixelAt(80.5f, 20.5f), (Color4B{240, 220, 60, 255}));
  // The slot colour multiplies the picture channel by channel: (200, 120, 80) times (1, 0.5, 0)
  // gives (200, 60, 0).
  arm->findSlot("body")->setColor({1, 0.5f, 0, 1});
  arm->findSlot("hand")->setAlpha(0);
  // Wiped so that the clear pixel expected at the hand tells of the second draw and not of the
  // yellow left by the first.
  canvas.clear({0, 0, 0, 0});
  renderScene(scene, canvas);
  Color4B tinted = pixelAt(42.5f, 23.5f);
  EXPECT_NEAR(tinted.r, 200, 1);
  EXPECT_NEAR(tinted.g, 60, 1);
  EXPECT_EQ(tinted.b, 0);
  EXPECT_EQ(pixelAt(80.5f, 20.5f).a, 0);
  EXPECT_EQ(arm->getBoundingBox().getMaxX(), 50 + 34);  // hidden slots still count
}

// The atlas picture is asked for ahead as the node is made, so its first draw decodes nothing.
TEST_F(SkeletonNodeTest, TheAtlasPictureIsDecodedAheadOfTheFirstDraw) {
  TextureCache& textures = TextureCache::instance();
  // Drops requests left from before, so the pending count below speaks for this skeleton's
  // picture.
  textures.cancelPreloads();
  addArm({50, 20});
  // Waits in steps of a millisecond, at most 2000 of them. If the preload never finishes, the
  // assertion below fails instead of the test hanging.
  for (int k = 0; k < 2000 && textures.preloadsPending() > 0; ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(textures.preloadsPending(), 0u);
  // Compared as a difference across the draw, so the check does not depend on what was decoded
  // before it.
  const uint64_t before = textures.decodedOnRequest();
  Canvas canvas(100, 100);
  renderScene(scene, canvas);
  EXPECT_EQ(textures.decodedOnRequest(), before);
  EXPECT_EQ(canvas.pixel(80, 100 - 1 - 20).a, 255);  // drawn: the hand
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A skeleton read once is shared by every load of the same files at the same scale while they are
// unchanged; a file written anew (the same bytes or not) is read and checked again.
TEST(SkeletonFiles, AreReadOnceWhileUnchanged) {
  // A private copy, since the json is rewritten twice below and the fixture must stay as it is.
  engine_test::TempDir pack;
  for (const char* file : {"arm.json", "arm.atlas", "arm.png"})
    if (std::filesystem::exists(kDir + file)) std::filesystem::copy_file(kDir + file, pack / file);
  std::string error;
  auto load = [&](float scale) { return SkeletonData::loadFiles(pack / "arm.json", pack / "arm.atlas", scale, error); };
  const auto first = load(1);
  ASSERT_TRUE(first) << error;
  // Compares pointers: the second load hands back the very same object, not an equal one.
  EXPECT_EQ(load(1), first);
  const auto doubled = load(2);
  ASSERT_TRUE(doubled);
  EXPECT_NE(doubled, first);
  // The scale is part of what identifies a loaded skeleton, and loading at 2 has not pushed out
  // the one at 1.
  EXPECT_EQ(load(1), first);

  const std::string json = readFixture("arm.json");
  ASSERT_TRUE(FileUtils::instance().writeFileAtomic(pack / "arm.json", std::string_view(json)));
  const auto again = load(1);
  ASSERT_TRUE(again) << error;
  // The bytes are the same, yet rewriting the file is enough to have it read again. `first` is
  // still held, so its address cannot have been reused and the comparison is sound.
  EXPECT_NE(again, first);
  EXPECT_EQ(again->getBones().size(), first->getBones().size());

  ASSERT_TRUE(FileUtils::instance().writeFileAtomic(pack / "arm.json", std::string_view("{")));
  // A load that succeeded earlier must not hide a file that has since gone bad, even though its
  // data is still held here.
  EXPECT_EQ(load(1), nullptr);
  EXPECT_NE(error.find("arm.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
