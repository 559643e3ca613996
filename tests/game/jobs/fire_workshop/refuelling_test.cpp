// The refuelling scene, made by its class name (no level opens it): played with a finger on its
// layer as a child would, from the truck's arrival to the pulsing next button, then the cases that
// guard each step. The layer is squeezed to 0.8 across, so the finger works in its own space.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/scene/LayerColor.h"
#include "engine/testing/Harness.h"
#include "helpers/GameFixture.h"
#include "jobs/fire_missions/Achiment_screen.h"
#include "jobs/fire_workshop/Ph3_PetrolFilling.h"
#include "toolkit/HintAnimation.h"

using engine::Vec2;
using P = Ph3_PetrolFilling;

namespace {

// The targets, in the layer's space.
constexpr Vec2 kDoor{719, 415};
constexpr Vec2 kCap{720, 413};
constexpr Vec2 kPump{413, 291};
constexpr Vec2 kPickUp{722, 60};
constexpr Vec2 kDoorToShut{794, 415};
// A finger point that carries the cap onto the tank (the cap rides at (-60, +100) from the point
// shifted 40 to the right).
constexpr Vec2 kOverTheTank{742, 320};
constexpr Vec2 kShortOfTheTank{600, 200};
// The sounds of the taps that act.
constexpr std::array kStepSounds = {"lid open big.mp3", "lid open.mp3", "Tap button.mp3", "lid close.mp3",
                                    "lid close big.mp3"};

class RefuellingTest : public GameTest {
 protected:
  bool launchesGame() override { return false; }
  void SetUp() override {
    GameTest::SetUp();
    setLaunchValues();
  }

  P* openScene() {
    scene = open<P>(createSceneNamed("Ph3_PetrolFilling"));
    return scene;
  }
  LayerFinger finger() { return LayerFinger(h(), scene); }
  void tap(Vec2 p) { finger().tap(p); }
  // Seconds since the scene was built.
  double sinceBuilt() const { return harness->now() - builtAt; }
  void advanceTo(double sceneSeconds) { h().advance(sceneSeconds - sinceBuilt()); }
  static int stepSoundsPlayed() {
    int n = 0;
    for (const char* s : kStepSounds) n += timesPlayed(s);
    return n;
  }

  // Plays on to the start of `step`, as a child would; the time of the door's closing tap for
  // kFinished.
  void playTo(int step) {
    advanceTo(22.05);
    if (step == P::kDoorShut) return;
    tap(kDoor);
    h().advance(1.55);
    if (step == P::kDoorOpen) return;
    tap(kCap);
    h().advance(0.6);
    if (step == P::kCapOff) return;
    tap(kPump);
    h().advance(0.1);
    if (step == P::kPouring) return;
    h().advance(8.0);
    if (step == P::kTankFull) return;
    carryCapTo(kOverTheTank);
    h().advance(0.3);
    if (step == P::kCapBackOn) return;
    tap(kDoorToShut);
  }
  void carryCapTo(Vec2 p) {
    LayerFinger f = finger();
    f.down(kPickUp);
    f.move((kPickUp + p) * 0.5f);
    f.move(p);
    f.up(p);
  }
  std::vector<std::string> readouts(int row) const {
    std::vector<std::string> digits;
    for (int d = 0; d < 3; ++d)
      digits.push_back(
          scene->parts().readouts[static_cast<std::size_t>(row)][static_cast<std::size_t>(d)]->getString());
    return digits;
  }

  P* scene = nullptr;
};

TEST_F(RefuellingTest, APlayerFillsTheTankFromTheTrucksArrivalToThePulsingNextButton) {
  ASSERT_NE(openScene(), nullptr);
  EXPECT_EQ(h().screens(), std::vector<std::string>{"Wyndalore : kalvorin_Ph3_PetrolFilling"});
  EXPECT_EQ(Which_level, 0) << "no level";
  EXPECT_EQ(Ph3_SettingObj, scene->panel());
  EXPECT_EQ(Ph3_Partical_Obj, scene->particles());
  ASSERT_NE(scene->panel(), nullptr);
  EXPECT_FLOAT_EQ(scene->panel()->getScaleY(), 0.0f);
  EXPECT_FLOAT_EQ(scene->getScaleX(), 0.8f);

  // The truck stops at x 700 by 21 s; the door opens from 22 s.
  advanceTo(21.1);
  EXPECT_FLOAT_EQ(scene->parts().truckGroup->getPosition().x, 700);
  EXPECT_TRUE(scene->parts().hands[0]->isVisible());
  EXPECT_EQ(timesPlayed("OPEN THE FUEL TANK LID .mp3"), 1);
  advanceTo(22.05);
  tap(kDoor);
  EXPECT_EQ(timesPlayed("lid open big.mp3"), 1);
  h().advance(1.55);
  EXPECT_EQ(scene->state().fillStep, P::kDoorOpen);

  // The cap falls to the ground; the pump pours for 8 s.
  tap(kCap);
  EXPECT_EQ(scene->state().fillStep, P::kCapOff);
  h().advance(0.6);
  EXPECT_FLOAT_EQ(scene->parts().looseCap->getPosition().y, 110);
  tap(kPump);
  const double pumpAt = h().now();
  EXPECT_EQ(scene->state().fillStep, P::kPouring);
  h().advance(0.25);
  const unsigned fuel = scene->state().fuelSoundId;
  ASSERT_NE(fuel, 0u);
  EXPECT_TRUE(engine::AudioPlayer::instance().isEffectPlaying(fuel));
  h().advance(pumpAt + 7.95 - h().now());
  EXPECT_TRUE(engine::AudioPlayer::instance().isEffectPlaying(fuel));
  EXPECT_EQ(scene->state().fillStep, P::kPouring);
  h().advance(0.1);
  EXPECT_FALSE(engine::AudioPlayer::instance().isEffectPlaying(fuel)) << "stopped at 8 s";
  EXPECT_EQ(scene->state().fillStep, P::kTankFull);
  const std::vector<std::string> end = readouts(0);
  EXPECT_TRUE(end == (std::vector<std::string>{"0", "3", "9"}) || end == (std::vector<std::string>{"0", "4", "0"}))
      << end[0] << end[1] << end[2];
  EXPECT_EQ(readouts(1), end);

  // The cap dragged back onto the tank, the door shut: the truck leaves.
  h().advance(0.3);
  carryCapTo(kOverTheTank);
  EXPECT_TRUE(scene->parts().tankCap->isVisible());
  EXPECT_FALSE(scene->parts().looseCap->isVisible());
  EXPECT_EQ(timesPlayed("lid close.mp3"), 1);
  h().advance(0.3);
  EXPECT_EQ(scene->state().fillStep, P::kCapBackOn);
  tap(kDoorToShut);
  const double shutAt = h().now();
  EXPECT_EQ(scene->state().fillStep, P::kFinished);
  EXPECT_EQ(timesPlayed("lid close big.mp3"), 1);

  h().advance(shutAt + 1.05 - h().now());
  EXPECT_EQ(timesPlayed("fire truck go.mp3"), 1);
  h().advance(shutAt + 8.95 - h().now());
  EXPECT_EQ(scene->awardScreen(), nullptr);
  h().advance(0.1);
  ASSERT_NE(scene->awardScreen(), nullptr) << "the award at 9 s";
  EXPECT_EQ(scene->awardScreen()->getLocalZOrder(), 1000000);
  EXPECT_FLOAT_EQ(scene->awardScreen()->getScaleX(), 1.3f);
  EXPECT_FALSE(scene->parts().nextItem->isVisible());
  h().advance(shutAt + 16.45 - h().now());
  EXPECT_LT(scene->awardScreen()->popupLayer->getPosition().x, 1000);
  h().advance(0.1);
  EXPECT_FLOAT_EQ(scene->awardScreen()->popupLayer->getPosition().x, 100000) << "parked at 16.5 s";
  EXPECT_FALSE(engine::testing::runsRepeatingAction(scene->parts().nextItem));
  h().advance(0.5);
  EXPECT_TRUE(scene->parts().nextItem->isVisible());
  EXPECT_TRUE(engine::testing::runsRepeatingAction(scene->parts().nextItem)) << "pulsing from 17 s";
  EXPECT_EQ(h().runningLayerName(), "Ph3_PetrolFilling") << "nothing in the scene ends it";
  EXPECT_TRUE(inputOn());
}

// Each step takes its own target only; every other target, and every target while pouring and
// after the end, does nothing.
struct StepCase {
  int step;
  std::vector<Vec2> idle;  // targets that do nothing in the step
  bool acts;  // whether the step has a target of its own
  Vec2 own;
  int next;  // the step 2 s after a tap on it (a cap picked up and let go stays in its step)
  const char* name;
};
class StepTargetsTest : public RefuellingTest, public testing::WithParamInterface<StepCase> {};

TEST_P(StepTargetsTest, OnlyTheStepsOwnTargetActs) {
  const StepCase& c = GetParam();
  ASSERT_NE(openScene(), nullptr);
  playTo(c.step);
  h().advance(0.5);
  const int step = scene->state().fillStep;
  const int sounds = stepSoundsPlayed();
  for (Vec2 p : c.idle) {
    tap(p);
    EXPECT_EQ(scene->state().fillStep, step) << p.x << ", " << p.y;
    EXPECT_FALSE(scene->state().capHeld) << p.x << ", " << p.y;
  }
  EXPECT_EQ(stepSoundsPlayed(), sounds);
  if (!c.acts) return;
  tap(c.own);
  h().advance(0.05);
  EXPECT_EQ(stepSoundsPlayed(), sounds + 1);
  h().advance(2.0);
  EXPECT_EQ(scene->state().fillStep, c.next);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepTargetsTest,
    testing::Values(StepCase{P::kDoorShut, {kPump, kPickUp, kDoorToShut}, true, kDoor, P::kDoorOpen, "door_shut"},
                    StepCase{P::kDoorOpen, {kPump, kPickUp, kDoorToShut}, true, kCap, P::kCapOff, "door_open"},
                    StepCase{P::kCapOff, {kDoor, kCap, kPickUp, kDoorToShut}, true, kPump, P::kPouring, "cap_off"},
                    StepCase{P::kPouring, {kDoor, kCap, kPump, kPickUp, kDoorToShut}, false, {}, 0, "pouring"},
                    StepCase{P::kTankFull, {kDoor, kCap, kPump, kDoorToShut}, true, kPickUp, P::kTankFull, "tank_full"},
                    StepCase{
                        P::kCapBackOn, {kDoor, kCap, kPump, kPickUp}, true, kDoorToShut, P::kFinished, "cap_back_on"},
                    StepCase{P::kFinished, {kDoor, kCap, kPump, kPickUp, kDoorToShut}, false, {}, 0, "finished"}),
    [](const testing::TestParamInfo<StepCase>& param) { return std::string(param.param.name); });

TEST_F(RefuellingTest, TheDoorOpensFromTwentyTwoSecondsAndOnceOnly) {
  ASSERT_NE(openScene(), nullptr);
  advanceTo(21.9);
  tap(kDoor);
  EXPECT_EQ(timesPlayed("lid open big.mp3"), 0) << "the truck is still coming";
  advanceTo(22.05);
  tap(kDoor);
  EXPECT_EQ(timesPlayed("lid open big.mp3"), 1);
  h().advance(1.0);
  tap(kDoor);  // the target is at scale 0 until the cap can come off
  EXPECT_EQ(timesPlayed("lid open big.mp3"), 1);
  EXPECT_EQ(scene->state().fillStep, P::kDoorShut);
  h().advance(0.6);
  EXPECT_EQ(scene->state().fillStep, P::kDoorOpen);
}

// The touch's 20 x 20 box against the cap's at (720, 413): x from 700 to 740 and y from 393 to
// 433, edges included.
struct CapTouch {
  Vec2 point;
  bool takesCap;
};
class CapBoxTest : public RefuellingTest, public testing::WithParamInterface<CapTouch> {};

TEST_P(CapBoxTest, TheCapComesOffForATouchBoxMeetingItsBox) {
  ASSERT_NE(openScene(), nullptr);
  playTo(P::kDoorOpen);
  tap(GetParam().point);
  EXPECT_EQ(scene->state().fillStep == P::kCapOff, GetParam().takesCap);
  EXPECT_EQ(timesPlayed("lid open.mp3"), GetParam().takesCap ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Edges, CapBoxTest,
                         testing::Values(CapTouch{{700, 413}, true}, CapTouch{{740, 413}, true},
                                         CapTouch{{720, 393}, true}, CapTouch{{720, 433}, true},
                                         CapTouch{{700, 393}, true}, CapTouch{{740, 433}, true},
                                         CapTouch{{698, 413}, false}, CapTouch{{742, 413}, false},
                                         CapTouch{{720, 392}, false}, CapTouch{{720, 434}, false}));

TEST_F(RefuellingTest, ACapTakenOffIsTakenOffOnce) {
  ASSERT_NE(openScene(), nullptr);
  playTo(P::kDoorOpen);
  tap(kCap);
  tap(kCap);
  EXPECT_EQ(timesPlayed("lid open.mp3"), 1);
  EXPECT_EQ(scene->parts().tankCap->getOpacity(), 254);
}

// The readouts count in tens: after n ticks both rows read n.
struct ReadoutCase {
  int ticks;
  std::vector<std::string> digits;
};
class ReadoutTest : public RefuellingTest, public testing::WithParamInterface<ReadoutCase> {};

TEST_P(ReadoutTest, BothRowsReadTheTicksSoFar) {
  ASSERT_NE(openScene(), nullptr);
  for (int i = 0; i < GetParam().ticks; ++i) scene->Update_Leter_Meter();
  EXPECT_EQ(readouts(0), GetParam().digits);
  EXPECT_EQ(readouts(1), GetParam().digits);
}

INSTANTIATE_TEST_SUITE_P(Ticks, ReadoutTest,
                         testing::Values(ReadoutCase{8, {"0", "0", "8"}}, ReadoutCase{9, {"0", "0", "9"}},
                                         ReadoutCase{10, {"0", "1", "0"}}, ReadoutCase{39, {"0", "3", "9"}},
                                         ReadoutCase{40, {"0", "4", "0"}}, ReadoutCase{100, {"1", "0", "0"}}));

TEST_F(RefuellingTest, TheCapFollowsOnlyAFingerThatPickedItUpAndGoesBackWhenLetGoShort) {
  ASSERT_NE(openScene(), nullptr);
  playTo(P::kTankFull);
  h().advance(0.5);
  engine::Sprite* cap = scene->parts().looseCap;
  const Vec2 lying = cap->getPosition();

  LayerFinger f = finger();
  f.down({300, 300});
  f.move(kOverTheTank);
  f.up(kOverTheTank);
  EXPECT_EQ(cap->getPosition(), lying) << "no pick-up tap: nothing moves";
  EXPECT_TRUE(cap->isVisible());

  f.down(kPickUp);
  EXPECT_TRUE(scene->state().capHeld);
  EXPECT_FALSE(scene->parts().hands[3]->isVisible());
  f.move(kShortOfTheTank);
  EXPECT_FALSE(scene->parts().nextItem->isVisible()) << "the buttons hide while the cap is carried";
  EXPECT_FALSE(engine::testing::runsRepeatingAction(cap));
  f.up(kShortOfTheTank);
  EXPECT_FALSE(scene->state().capHeld);
  EXPECT_EQ(cap->getPosition(), Vec2(718, 108));
  EXPECT_TRUE(engine::testing::runsRepeatingAction(cap)) << "pulsing again";
  EXPECT_TRUE(scene->parts().hands[3]->isVisible());
  EXPECT_TRUE(scene->parts().nextItem->isVisible());
  EXPECT_EQ(scene->hints(2)->getRing()->getOpacity(), 0) << "ring 2 hidden";
  EXPECT_EQ(scene->state().fillStep, P::kTankFull);

  carryCapTo(kOverTheTank);  // a new pick-up: this time it reaches the tank
  h().advance(0.3);
  EXPECT_EQ(scene->state().fillStep, P::kCapBackOn);
}

TEST_F(RefuellingTest, TheButtonsFlipWithoutLeavingOrSwitchingInputOff) {
  ASSERT_NE(openScene(), nullptr);
  h().advance(1.5);
  scene->Mth_next(nullptr);
  EXPECT_EQ(timesPlayed("other button.mp3"), 1);
  EXPECT_EQ(scene->getNumberOfRunningActions(), 0u) << "the voice lines cut";
  h().advance(1.0);
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(h().runningLayerName(), "Ph3_PetrolFilling");
  EXPECT_EQ(transition(), nullptr);

  scene->Mth_previous(nullptr);
  h().advance(0.2);
  scene->Mth_previous(nullptr);  // still flipping
  EXPECT_EQ(timesPlayed("other button.mp3"), 2);
  h().advance(0.5);
  scene->Mth_previous(nullptr);
  EXPECT_EQ(timesPlayed("other button.mp3"), 3);
  h().advance(1.0);
  EXPECT_FLOAT_EQ(scene->parts().previousItem->getRotation(), 0);
  EXPECT_TRUE(inputOn());

  h().backKey();
  h().advance(0.5);
  EXPECT_EQ(h().runningLayerName(), "Ph3_PetrolFilling") << "the back key does nothing";
  EXPECT_EQ(transition(), nullptr);
}

TEST_F(RefuellingTest, ItsPanelAndBurstsAreForgottenWhenTheSceneGoes) {
  ASSERT_NE(openScene(), nullptr);
  ASSERT_NE(Ph3_SettingObj, nullptr);
  engine::Director::instance().replaceScene(engine::Scene::create());
  h().advance(0.5);
  EXPECT_EQ(Ph3_SettingObj, nullptr);
  EXPECT_EQ(Ph3_Partical_Obj, nullptr);
}

}  // namespace
