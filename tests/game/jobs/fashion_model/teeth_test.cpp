// Level 17's hair and teeth, played with a finger on the scene layer: the straightener's hit box
// and the four strands, the tools that wait their turn, the brushing counted inside the mouth
// only, the end of the level, and the input the round-fade from the wake-up hands over.
#include "jobs/fashion_model/P2_TeethBrush.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/testing/Harness.h"
#include "game/jobs/fashion_model/FashionFixture.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "jobs/fashion_model/Wakeup.h"

using engine::Vec2;

namespace {

// Each strand: its target on the layer and the hair slot that fades when it is done.
struct StrandCase {
  Vec2 target;
  const char* slot;
};
constexpr StrandCase kStrands[] = {
    {{172, 573}, "Hair_3"}, {{185, 753}, "Hair_1"}, {{565, 667}, "Hair_2"}, {{588, 464}, "Hair_4"}};
// The straightener's hit box sits 180 left of the finger and 55 above it; half its 90 x 10 box
// and half the 20 x 20 target make the reach.
constexpr Vec2 kHitBoxFromFinger = {-180, 55};
constexpr float kReachX = 45 + 10, kReachY = 5 + 10;
// A finger that holds the brush inside her mouth, and one beside it.
constexpr Vec2 kInMouth = {475, 454}, kBesideMouth = {475, 300};

class TeethTest : public FashionTest {
 protected:
  P2_TeethBrush* openTeeth() {
    scene = open<P2_TeethBrush>(P2_TeethBrush::createScene());
    if (scene) h().advance(3.05);  // the scene's own lock when nothing brings it in
    return scene;
  }
  LayerFinger finger() { return LayerFinger(h(), scene); }
  static Vec2 fingerFor(Vec2 hitBox) { return hitBox - kHitBoxFromFinger; }

  // Strokes the straightener onto strand `i` (0 to 3) and waits out the lock.
  void straighten(int i) {
    LayerFinger f = finger();
    f.down(scene->straightenerTool->getPosition());
    f.move(fingerFor(kStrands[i].target));
    h().advance(1.05);
    f.up(fingerFor(kStrands[i].target));
  }
  void straightenAll() {
    for (int i = 0; i < 4; ++i) straighten(i);
  }
  // The toothpaste tapped and its animation over: the brush waits at its rest point. First the
  // voice that asks for the brushing, 4.5 s after the fourth strand, unless `early`.
  void squeezePaste(bool early = false) {
    if (!early) h().advance(4.6);
    finger().tap(scene->pasteTool->getPosition());
    h().advance(2.4);
  }
  // Picks the brush and makes `inside` moves in her mouth (and, first, `outside` beside it).
  void brush(int inside, int outside = 0) {
    finger().down(scene->brushInHand->getPosition());
    for (int i = 0; i < outside; ++i) moveTo(kBesideMouth);
    for (int i = 0; i < inside; ++i) moveTo(kInMouth);
  }
  // A move near `p`: never twice onto one point, which would be no move at all.
  void moveTo(Vec2 p) {
    wiggle_ = !wiggle_;
    finger().move(p + Vec2(wiggle_ ? 1.0f : 0.0f, 0));
  }
  bool playing(const std::string& file) const {
    for (const auto& r : effectsOf(file))
      if (engine::AudioPlayer::instance().isEffectPlaying(r.id)) return true;
    return false;
  }
  float slotAlpha(const char* slot) const {
    engine::SkeletonSlot* s = scene->girl ? scene->girl->findSlot(slot) : nullptr;
    return s ? s->getAlpha() : -1;
  }

  P2_TeethBrush* scene = nullptr;

 private:
  bool wiggle_ = false;
};

// ---- the straightener ---------------------------------------------------------------------------

TEST_F(TeethTest, EachStrandCountsAtTheFirstTouchOfItsTarget) {
  ASSERT_NE(openTeeth(), nullptr);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(kStrands[i].slot);
    const Vec2 target = kStrands[i].target;
    LayerFinger f = finger();
    f.down(scene->straightenerTool->getPosition());
    EXPECT_EQ(scene->straightenerTool->getTag(), P2_TeethBrush::kHeld);
    EXPECT_FALSE(scene->straightenerTool->isVisible());

    // Just out of reach above, then to the left: nothing yet.
    f.move(fingerFor(target + Vec2(0, kReachY + 2)));
    f.move(fingerFor(target - Vec2(kReachX + 2, 0)));
    EXPECT_EQ(scene->strandIndex, i + 1);
    EXPECT_EQ(slotAlpha(kStrands[i].slot), 1.0f);
    EXPECT_TRUE(inputOn());

    // The first touch of the target is enough.
    f.move(fingerFor(target - Vec2(kReachX - 2, 0)));
    EXPECT_EQ(scene->strandIndex, i + 2);
    EXPECT_FALSE(inputOn()) << "input off while the straightener slides down the strand";
    h().advance(1.05);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(slotAlpha(kStrands[i].slot), 0.0f);
    EXPECT_TRUE(scene->straightenerTool->isVisible());
    EXPECT_EQ(scene->straightenerTool->getTag(), 0);
    f.up(fingerFor(target));
  }
  // Nothing is left to straighten: the hint and the target are off the stage.
  for (engine::Sprite* parked : {scene->strandTarget, scene->strandHint}) {
    EXPECT_GT(parked->getPositionX(), 10000);
    EXPECT_FALSE(engine::testing::isShown(parked));
  }
  EXPECT_EQ(scene->straightenerTool->getOpacity(), P2_TeethBrush::kUsedUp);
  EXPECT_EQ(timesPlayed("Well done you did a great job.mp3"), 1);
}

TEST_F(TeethTest, ThePasteWaitsForTheFourthStrandAndTheBrushIconIsNeverTaken) {
  ASSERT_NE(openTeeth(), nullptr);
  // The brush icon's top edge lies clear of the toothpaste under it.
  const Vec2 brushIcon = scene->brushTool->getPosition() + Vec2(30, 40);
  ASSERT_FALSE(scene->pasteTool->getBoundingBox().containsPoint(brushIcon));
  auto tapTools = [&] {
    finger().tap(scene->pasteTool->getPosition());
    finger().tap(brushIcon);
  };

  for (int i = 0; i < 4; ++i) {
    tapTools();
    EXPECT_EQ(scene->pasteTool->getOpacity(), P2_TeethBrush::kNotYet) << "before strand " << i + 1;
    EXPECT_TRUE(scene->pasteTool->isVisible());
    EXPECT_FALSE(scene->brushWithPaste->isVisible());
    straighten(i);
  }
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 4) << "only the four picks of the straightener";
  EXPECT_EQ(scene->pasteTool->getOpacity(), P2_TeethBrush::kFree);
  EXPECT_TRUE(engine::testing::runsRepeatingAction(scene->pasteTool));
  finger().tap(brushIcon);
  finger().tap(scene->straightenerTool->getPosition());
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 4) << "the brush icon and the used straightener take no tap";
  EXPECT_EQ(scene->straightenerTool->getTag(), 0);

  squeezePaste();
  EXPECT_FALSE(scene->brushTool->isVisible());
  EXPECT_TRUE(scene->brushInHand->isVisible());
  EXPECT_EQ(scene->brushInHand->getPosition(), Vec2(525, 320));
  EXPECT_EQ(scene->brushTool->getOpacity(), P2_TeethBrush::kNotYet);
  EXPECT_EQ(timesPlayed("tooth paste apply.mp3"), 1);
}

// ---- brushing -----------------------------------------------------------------------------------

TEST_F(TeethTest, OnlyMovesInsideTheMouthCount) {
  ASSERT_NE(openTeeth(), nullptr);
  straightenAll();
  squeezePaste();

  brush(0, 20);
  EXPECT_EQ(scene->brushMoves, 0);
  EXPECT_EQ(scene->mouthZone->getOpacity(), 0);
  EXPECT_FALSE(playing("tooth brush.mp3"));

  moveTo(kInMouth);
  moveTo(kInMouth);
  EXPECT_EQ(scene->brushMoves, 2);
  EXPECT_EQ(scene->mouthZone->getOpacity(), 2);
  EXPECT_FLOAT_EQ(slotAlpha("bubble"), 0.02f);
  EXPECT_TRUE(playing("tooth brush.mp3"));
  EXPECT_EQ(scene->girl->getOpacity(), 252);

  // Out of her mouth the sound stops and nothing counts; back in, it starts again.
  moveTo(kBesideMouth);
  moveTo(kBesideMouth);
  EXPECT_EQ(scene->brushMoves, 2);
  EXPECT_FALSE(playing("tooth brush.mp3"));
  moveTo(kInMouth);
  EXPECT_EQ(scene->brushMoves, 3);
  EXPECT_TRUE(playing("tooth brush.mp3"));
  EXPECT_EQ(timesPlayed("tooth brush.mp3"), 2);

  // Held inside, the sound starts again every 5.25 s.
  h().advance(5.3);
  moveTo(kInMouth);
  EXPECT_EQ(timesPlayed("tooth brush.mp3"), 3);
  finger().up(kInMouth);
  EXPECT_FALSE(playing("tooth brush.mp3")) << "lifting the finger stops it";
  EXPECT_EQ(scene->brushInHand->getPosition(), Vec2(525, 320));
}

TEST_F(TeethTest, TheTwoHundredFiftiethMoveCleansTheTeethAndNextPulsesOnce) {
  ASSERT_NE(openTeeth(), nullptr);
  straightenAll();
  squeezePaste();

  brush(49);
  EXPECT_EQ(timesPlayed("Brush it properly.mp3"), 0);
  moveTo(kInMouth);
  EXPECT_EQ(timesPlayed("Brush it properly.mp3"), 1) << "on the 50th move";
  finger().up(kInMouth);

  brush(199);
  EXPECT_EQ(scene->brushMoves, 249);
  EXPECT_EQ(scene->brushInHand->getTag(), P2_TeethBrush::kHeld);
  moveTo(kInMouth);
  const double cleanAt = h().now();
  EXPECT_EQ(scene->brushMoves, 250);
  EXPECT_EQ(scene->mouthZone->getOpacity(), 0);
  EXPECT_EQ(slotAlpha("bubble"), 0.0f);
  EXPECT_EQ(scene->brushInHand->getTag(), 0);
  EXPECT_FALSE(engine::testing::isShown(scene->brushInHand));
  EXPECT_FALSE(playing("tooth brush.mp3"));
  for (int i = 0; i < 30; ++i) moveTo(kInMouth);
  finger().up(kInMouth);
  EXPECT_EQ(scene->brushMoves, 250) << "the brush is put away";
  EXPECT_EQ(timesPlayed("Brush it properly.mp3"), 1);

  engine::Sprite* next = scene->panel->nextButton;
  double pulseAt = -1;
  while (h().now() < cleanAt + 4 && pulseAt < 0) {
    h().step();
    if (engine::testing::runsRepeatingAction(next)) pulseAt = h().now();
  }
  EXPECT_NEAR(pulseAt - cleanAt, 2.5, 0.02);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 1);
  h().advance(3);
  EXPECT_EQ(next->getNumberOfRunningActions(), 1u) << "one pulse";
}

TEST_F(TeethTest, TheBrushingSoundStopsWhenAVoiceLineTakesItsPlace) {
  // Brushing before "It's time to brush the teeth" comes, 4.5 s after the fourth strand: the
  // line takes the brushing sound's place as the sound a lifted finger stops.
  ASSERT_NE(openTeeth(), nullptr);
  straightenAll();
  squeezePaste(true);
  brush(3);
  EXPECT_TRUE(playing("tooth brush.mp3"));
  h().advance(2.0);
  ASSERT_EQ(timesPlayed("It's time to brush the teeth.mp3"), 1);
  EXPECT_FALSE(playing("tooth brush.mp3")) << "nothing would stop its loop any more";
  finger().up(kInMouth);
  EXPECT_FALSE(playing("It's time to brush the teeth.mp3"));
  brush(2, 1);  // by way of her cheek, where the brushing sound may start again
  EXPECT_TRUE(playing("tooth brush.mp3"));
  finger().up(kInMouth);
  EXPECT_FALSE(playing("tooth brush.mp3"));
}

// ---- coming in from the wake-up -----------------------------------------------------------------

TEST_F(TeethTest, NoTapReachesTheSceneBeforeTheFadeThatBringsItInHasEnded) {
  open<Wakeup>(Wakeup::createScene());
  while (!transition() && h().now() < builtAt + 20) h().step();
  ASSERT_NE(transition(), nullptr);
  const double fadeAt = h().now();
  const Vec2 straightener = {598, 185};  // on the teeth scene's layer, squashed as every scene is
  auto onScreen = [](Vec2 p) { return Vec2(p.x, 0.8f * p.y + 0.2f * 512); };

  h().advance(0.7);  // the teeth scene shows under the growing iris
  h().tap(onScreen(straightener));
  h().advance(fadeAt + 1.05 - h().now());
  scene = runningLayer<P2_TeethBrush>();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(timesPlayed("Tap button.mp3"), 0);
  EXPECT_TRUE(inputOn()) << "the fade's end switched input on, before the scene's own 3.0 s";

  LayerFinger f = finger();
  f.down(straightener);
  EXPECT_EQ(scene->straightenerTool->getTag(), P2_TeethBrush::kHeld);
  f.up(straightener);
}

}  // namespace
