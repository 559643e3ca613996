// Level 25's six repair mini-games, played with a finger inside their popups: the microphone's
// faders, the bulb, the chair's tools, the clapper's screws, the chip pieces and the wires; what
// each takes, what it refuses, what a drop short does, the hint, the finish, and a popup closed
// and opened again starting afresh.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/testing/Harness.h"
#include "game/jobs/fashion_model/RepairFixture.h"

using engine::Vec2;

namespace {

constexpr const char* kToolComplete = "ToolComplete.mp3";
constexpr const char* kTap = "other button.mp3";
// Opacities that tell a piece's state: 255 can be taken, 250 is finished, 150 waits for its turn.
// A repaired item in the scene also goes to 150.
constexpr std::uint8_t kLive = 255, kDone = 250, kWaiting = 150;

// Common ground of the six games. Each test starts with the repair scene open and no item chosen;
// the fixtures below open their own item and collect its sprites.
class RepairGamesTest : public RepairTest {
 protected:
  void SetUp() override {
    RepairTest::SetUp();
    // Seeded before the scene opens, so whatever it draws at random is the same in each run.
    engine::seedRandom(1);
    openRepair();
    ASSERT_NE(repair, nullptr);
  }

  // Every sprite now showing `image`, in the order they were made.
  static std::vector<engine::Sprite*> all(const std::string& image) {
    // Searches by the picture shown now. A piece that has changed its picture is no longer found,
    // so the fixtures collect their pointers right after opening and keep them.
    std::vector<engine::Sprite*> sprites;
    for (engine::Node* node : engine::testing::findAllImages(image))
      if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) sprites.push_back(sprite);
    return sprites;
  }
  static engine::Sprite* one(const std::string& image) {
    const auto sprites = all(image);
    // This failure does not stop the test and the result may be null, so the fixtures assert on
    // the pointers they collect.
    EXPECT_EQ(sprites.size(), 1u) << image;
    return sprites.empty() ? nullptr : sprites.front();
  }
  static std::string image(const engine::Sprite* sprite) { return sprite->imageName(); }

  // A drag on the layer: down, a move half-way, a move to `to`; `release` lifts it there.
  void drag(Vec2 from, Vec2 to, bool release = true) {
    // The half-way move is a touch event of its own, so a dragged piece may already meet something
    // there. Tests that must jump over a target call finger() directly instead.
    finger().down(from);
    finger().move((from + to) * 0.5f);
    finger().move(to);
    if (release) finger().up(to);
  }
  Vec2 hand() const { return repair->hintHand->getPosition(); }
  // The hand's box centre: a piece carried `above` the finger lands on it from here.
  Vec2 ontoHand(float above) const { return repair->hintHand->getBoundingBox().center() - Vec2(0, above); }

  void closePopup() {
    finger().tap(repair->closeButton->getPosition());
    // The popup is gone only after the next frame.
    h().step();
    // A failed ASSERT in a helper leaves the helper only; the calling test goes on.
    ASSERT_FALSE(repair->isPopupOpen());
  }
  // The popup closed by the mini-game's own end, half a second after its last step.
  void expectFinished(int item) {
    // Call this straight after the last step, without advancing the clock: the first two checks
    // need the popup still open and the input switched off.
    EXPECT_FALSE(touchListenerOn()) << "input waits for the popup to close";
    EXPECT_TRUE(repair->isPopupOpen());
    // Just past the half second after which the popup closes itself.
    h().advance(0.55);
    EXPECT_FALSE(repair->isPopupOpen());
    // `this->` is needed because the parameter hides the fixture's method of the same name.
    EXPECT_EQ(this->item(item)->getOpacity(), kWaiting) << "repaired";
    EXPECT_TRUE(touchListenerOn());
  }
};

// ---- the microphone: five faders -----------------------------------------------------------

class MicrophoneTest : public RepairGamesTest {
 protected:
  void SetUp() override {
    RepairGamesTest::SetUp();
    openItem(0);
    // Both lists are in the order of creation, so the same index gives a knob and its lamp.
    knobs = all("Phase16_popUp1_move.png");
    lamps = all("Phase16_popUp1_off.png");
    ASSERT_EQ(knobs.size(), 5u);
    ASSERT_EQ(lamps.size(), 5u);
  }
  // Knobs 0 to 3 slide up; knob 4 lies on its side and slides right.
  Vec2 pushedTo(int k, float far) const {
    const Vec2 p = knobs[k]->getPosition();
    // Only the coordinate along the fader's track changes; the other keeps the knob's own value.
    return k == 4 ? Vec2(far, p.y) : Vec2(p.x, far);
  }
  // Aims past the place where the lamp stops the knob: 660 against a final height of 616, and 250
  // against 228 for the one on its side.
  void finish(int k) { drag(knobs[k]->getPosition(), pushedTo(k, k == 4 ? 250 : 660)); }
  // The game keeps its count of finished knobs in the tag of knob 0, whichever knobs they are.
  int finished() const { return knobs[0]->getTag(); }

  std::vector<engine::Sprite*> knobs, lamps;
};

TEST_F(MicrophoneTest, EachFaderPushedToItsLampLightsItAndStaysFinished) {
  const struct {
    int knob;
    Vec2 done;
  } cases[] = {{0, {132, 616}}, {1, {227, 616}}, {2, {561, 616}}, {3, {656, 616}}, {4, {228, 351}}};
  int count = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.knob);
    const int sounds = timesPlayed("fader up.mp3");
    finish(c.knob);
    ++count;
    // The knob rests at its finished place although the finger went further.
    EXPECT_EQ(knobs[c.knob]->getPosition(), c.done);
    EXPECT_EQ(knobs[c.knob]->getOpacity(), kDone);
    EXPECT_EQ(image(lamps[c.knob]), "Phase16_popUp1_on.png");
    // The count grows by one for each knob.
    EXPECT_EQ(finished(), count);
    EXPECT_EQ(timesPlayed("fader up.mp3"), sounds + 1);
    EXPECT_FALSE(repair->isDragging);
  }
  // The fifth lamp ends the repair without any further touch.
  expectFinished(0);
}

TEST_F(MicrophoneTest, AKnobStopsAtItsRestHasNoLimitTheOtherWayAndStaysWhereItIsLetGo) {
  const struct {
    int knob;
    float past;  // beyond its rest (down, or left for knob 4)
    Vec2 stopped;
    float halfway;
    float beyondLamp;  // reached in one move, over the lamp without touching it
  } cases[] = {{0, 300, {132, 481}, 560, 900}, {4, 40, {122, 351}, 180, 700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.knob);
    // Pulled the wrong way, knob 0 follows the finger no lower than 481 and knob 4 no further left
    // than 122.
    drag(knobs[c.knob]->getPosition(), pushedTo(c.knob, c.past));
    EXPECT_EQ(knobs[c.knob]->getPosition(), c.stopped);
    drag(knobs[c.knob]->getPosition(), pushedTo(c.knob, c.halfway));
    EXPECT_EQ(knobs[c.knob]->getPosition(), pushedTo(c.knob, c.halfway)) << "let go half-way, it stays";
    EXPECT_EQ(knobs[c.knob]->getOpacity(), kLive);
    // Not drag(): its half-way point, height 730 for knob 0 going from 560 to 900, could meet the
    // lamp. One single move carries the knob across.
    finger().down(knobs[c.knob]->getPosition());
    finger().move(pushedTo(c.knob, c.beyondLamp));
    EXPECT_EQ(knobs[c.knob]->getPosition(), pushedTo(c.knob, c.beyondLamp)) << "no upper limit";
    finger().up(pushedTo(c.knob, c.beyondLamp));
    EXPECT_EQ(knobs[c.knob]->getOpacity(), kLive) << "it jumped past its lamp without touching it";
  }
  // None of these moves lit a lamp, so none was counted.
  EXPECT_EQ(finished(), 0);
}

TEST_F(MicrophoneTest, AFinishedKnobCannotBeTakenAgain) {
  finish(2);
  // Taking a knob plays the tap sound, so an unchanged count means that the knob was not even
  // picked up.
  const int taps = timesPlayed(kTap);
  drag(knobs[2]->getPosition(), {561, 500});
  EXPECT_EQ(knobs[2]->getPosition(), Vec2(561, 616));
  EXPECT_EQ(timesPlayed(kTap), taps);
  EXPECT_EQ(finished(), 1);
}

TEST_F(MicrophoneTest, TheHintPointsAtTheKnobOfTheFinishedCountEvenWhenThatOneIsDone) {
  EXPECT_EQ(hand(), Vec2(137, 467));
  const struct {
    int knob;
    Vec2 hint;
  } steps[] = {{1, {230, 470}}, {0, {566, 468}}, {4, {664, 469}}, {3, {117, 346}}};
  // The hint is chosen by the count, not by which knobs are left. Finishing knob 1 makes the count
  // 1, so the hand points at knob 1 itself; after knob 0 the count is 2 and it points at knob 2.
  for (const auto& s : steps) {
    finish(s.knob);
    EXPECT_EQ(hand(), s.hint) << "after knob " << s.knob;
  }
  EXPECT_EQ(knobs[1]->getOpacity(), kDone) << "the first hint after it points at knob 1, finished";
  // With all five done there is no knob left to point at, and no new hint moves the hand.
  finish(2);
  EXPECT_EQ(hand(), Repair::kParking) << "five: the hand stays where taking the knob put it";
}

TEST_F(MicrophoneTest, TakingAKnobParksTheHandAndSilencesWhatPlays) {
  // Held without release, and short of the lamp, so the knob is still being dragged when the hand
  // is checked.
  drag(knobs[0]->getPosition(), {132, 520}, false);
  EXPECT_EQ(hand(), Repair::kParking);
  EXPECT_TRUE(repair->isDragging);
  finger().up({132, 520});
  EXPECT_FALSE(repair->isDragging);
}

// ---- the bulb ------------------------------------------------------------------------------

class BulbTest : public RepairGamesTest {
 protected:
  void SetUp() override {
    RepairGamesTest::SetUp();
    openItem(1);
    base = one("Phase16_popUp2_backpart.png");
    first = one("Phase16_popUp2_Glass_1.png");
    second = one("Phase16_popUp2_Glass_2.png");
    ASSERT_TRUE(base && first && second);
  }
  // The step is kept in the tag of the first glass: 0 first glass, 1 second glass, 2 the tap, 3
  // done.
  int step() const { return first->getTag(); }
  void firstOnBase() { drag(first->getPosition(), base->getPosition()); }
  void secondOnFirst() { drag(second->getPosition(), first->getPosition()); }

  engine::Sprite *base = nullptr, *first = nullptr, *second = nullptr;
};

TEST_F(BulbTest, ThePiecesGoTogetherInOrderAndATapSwitchesTheBulbOn) {
  EXPECT_EQ(hand(), Vec2(272, 644));
  firstOnBase();
  // The glass snaps to its fixed place, which is not the base position the finger aimed at.
  EXPECT_EQ(first->getPosition(), Vec2(400, 519));
  EXPECT_EQ(step(), 1);
  EXPECT_EQ(hand(), Vec2(604, 485));
  EXPECT_EQ(timesPlayed("common put.mp3"), 1);
  secondOnFirst();
  // The first sprite takes the picture of the joined bulb, and the second is parked off the scene
  // until the light needs it.
  EXPECT_EQ(image(first), "Phase16_popUp2_FullBulb.png");
  EXPECT_EQ(second->getPosition(), Repair::kParking);
  EXPECT_EQ(step(), 2);
  EXPECT_EQ(hand(), Vec2(415, 530));
  EXPECT_EQ(timesPlayed("Bulb Glass Joint.mp3"), 1);
  finger().tap(first->getPosition());
  // The parked second sprite comes back as the light, placed over the bulb.
  EXPECT_EQ(image(second), "Phase16_popUp2_light.png");
  EXPECT_EQ(second->getPosition(), Vec2(437, 524));
  EXPECT_EQ(step(), 3);
  EXPECT_EQ(timesPlayed("bulb on.mp3"), 1);
  // One for each of the three steps, the tap included.
  EXPECT_EQ(timesPlayed(kToolComplete), 3);
  expectFinished(1);
}

TEST_F(BulbTest, OnlyThePieceOfTheStepReacts) {
  // Step 0: the second glass, and a tap on the first, do nothing.
  drag(second->getPosition(), first->getPosition());
  // Back at, or still at, its starting place: the second glass cannot be used before the first is
  // on the base.
  EXPECT_EQ(second->getPosition(), Vec2(591, 464));
  finger().tap(first->getPosition());
  EXPECT_EQ(step(), 0);
  // Step 1: the first glass (on the base) neither moves nor switches on.
  firstOnBase();
  drag(first->getPosition(), {300, 300});
  EXPECT_EQ(first->getPosition(), Vec2(400, 519));
  EXPECT_EQ(step(), 1);
  // Step 2: nothing can be dragged any more (there is no piece for it): the press on the bulb
  // switches it on and the bulb stays.
  secondOnFirst();
  finger().down(first->getPosition());
  EXPECT_FALSE(repair->isDragging);
  // The press alone moves the step from 2 to 3, before the finger is lifted.
  EXPECT_EQ(step(), 3);
  finger().move({300, 300});
  finger().up({300, 300});
  EXPECT_EQ(first->getPosition(), Vec2(400, 519));
}

TEST_F(BulbTest, AGlassLetGoShortSlidesBackWithoutAHint) {
  // Lets go well away from the base, so the glass has nothing to join.
  drag(first->getPosition(), {600, 800});
  EXPECT_EQ(hand(), Repair::kParking);
  h().advance(0.45);
  EXPECT_EQ(first->getPosition(), Vec2(290, 638));
  // In the chair, clapper and chip games the hint is back about 0.55 s after a drop. By 0.95 s it
  // would have appeared here too.
  h().advance(0.5);
  EXPECT_EQ(hand(), Repair::kParking) << "no new hint";
  // The failed try leaves the step at 0 and the glass can be taken again.
  firstOnBase();
  EXPECT_EQ(step(), 1);
}

// ---- the chair ------------------------------------------------------------------------------

class ChairTest : public RepairGamesTest {
 protected:
  // A held tool hangs 70 above the finger, so the finger must stay that far below the target.
  static constexpr float kAbove = 70;
  static constexpr const char* kTrays[] = {"Phase16_popUp3_panelImg_1.png", "Phase16_popUp3_panelImg_2.png",
                                           "Phase16_popUp3_panelImg_3.png", "Phase16_popUp3_panelImg_4.png"};
  void SetUp() override {
    RepairGamesTest::SetUp();
    openItem(2);
    bracket = one("Phase16_popUp3_chairhand_brack.png");
    // The tray's sprite carries the step in its tag, from 0 for the saw up to 4 when the hammer
    // has been used.
    tray = one("Phase16_popUp3_panel.png");
    // The order matters: the index of a tool is also the step at which it can be taken.
    for (const char* t : kTrays) tools.push_back(one(t));
    ASSERT_TRUE(bracket && tray && tools.size() == 4u);
  }
  int step() const { return tray->getTag(); }
  // The finger that brings tool t (carried 70 above it) onto the middle of `target`.
  static Vec2 onto(const engine::Node* target) { return target->getBoundingBox().center() - Vec2(0, kAbove); }
  // Includes the wait for the sawing. Until that ends the step stays at 0 and the next tool cannot
  // be taken.
  void saw() {
    drag(tools[0]->getPosition(), onto(bracket));
    h().advance(2.05);
  }
  // The bracket is hidden after the sawing, but its box still marks where the hand rest belongs.
  void handRest() { drag(tools[1]->getPosition(), onto(bracket)); }
  // The nail has no sprite as its target, so the finger follows the hand, which marks the place
  // once the nail is held.
  void nail() {
    finger().down(tools[2]->getPosition());
    finger().move(ontoHand(kAbove));
    finger().up(ontoHand(kAbove));
  }
  // The hammer is aimed at the nail itself, so nail() must come before it.
  void hammer() { drag(tools[3]->getPosition(), onto(tools[2])); }

  engine::Sprite *bracket = nullptr, *tray = nullptr;
  std::vector<engine::Sprite*> tools;
};

TEST_F(ChairTest, TheFourToolsInTurnRepairTheChair) {
  EXPECT_EQ(hand(), Vec2(111, 262));
  drag(tools[0]->getPosition(), onto(bracket));
  EXPECT_EQ(step(), 0) << "the saw's step counts only after its sawing";
  // The sawing lasts about 2 s and its sound is played twice: once by 1.0 s and again by 1.9 s.
  // The step follows at 2.05 s.
  h().advance(1.0);
  EXPECT_EQ(timesPlayed("Hand Saw.mp3"), 1);
  h().advance(0.9);
  EXPECT_EQ(timesPlayed("Hand Saw.mp3"), 2) << "its second part";
  EXPECT_EQ(step(), 0);
  EXPECT_TRUE(bracket->isVisible());
  h().advance(0.15);
  EXPECT_EQ(step(), 1);
  EXPECT_FALSE(bracket->isVisible());
  EXPECT_EQ(tools[0]->getPosition(), Repair::kParking);
  EXPECT_EQ(tools[1]->getOpacity(), kLive);
  EXPECT_EQ(hand(), Vec2(340, 232));

  handRest();
  EXPECT_EQ(step(), 2);
  EXPECT_TRUE(bracket->isVisible());
  // The sprite hidden by the saw is used again, now with the picture of the new hand rest.
  EXPECT_EQ(image(bracket), "Phase16_popUp3_UseImg_2.png");
  EXPECT_EQ(tools[1]->getPosition(), Repair::kParking);
  EXPECT_EQ(tools[2]->getOpacity(), kLive);
  EXPECT_EQ(hand(), Vec2(483, 243));

  nail();
  EXPECT_EQ(step(), 3);
  // The nail snaps into place and stays there as the hammer's target.
  EXPECT_EQ(tools[2]->getPosition(), Vec2(569, 663));
  EXPECT_EQ(tools[3]->getOpacity(), kLive);
  EXPECT_EQ(hand(), Vec2(637, 250));
  EXPECT_EQ(timesPlayed("Screw Put.mp3"), 1);

  hammer();
  // Unlike the saw, the hammer moves the step on before its animation has run.
  EXPECT_EQ(step(), 4) << "the hammer counts at once";
  EXPECT_EQ(hand(), Repair::kParking);
  h().advance(1.05);
  EXPECT_EQ(image(tools[2]), "Phase16_popUp3_UseImg_31.png");
  EXPECT_EQ(timesPlayed("Hammer.mp3"), 1);
  // Touches during the blows (step 4: no tool) change nothing.
  drag({645, 262}, {569, 593});
  drag({300, 300}, {500, 500});
  // The first of the two drags went where a tool held 70 above the finger would reach the nail at
  // (569, 663). It has no effect because step 4 has no tool.
  EXPECT_EQ(step(), 4);
  // Input is still on during the blows, so it is the step and not the listener that refuses the
  // touches.
  EXPECT_TRUE(touchListenerOn());
  // Brings the blows to 2.05 s. Only now does the input go off and the half second before closing
  // begin.
  h().advance(1.0);
  EXPECT_EQ(timesPlayed("Hammer.mp3"), 2);
  EXPECT_FALSE(touchListenerOn()) << "the blows are over";
  expectFinished(2);
}

TEST_F(ChairTest, OnlyTheToolOfTheStepCanBeTaken) {
  // At step 0 only the saw is live, so the loop tries the other three.
  for (int t = 1; t < 4; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(tools[t]->getOpacity(), kWaiting);
    const Vec2 rest = tools[t]->getPosition();
    drag(rest, onto(bracket));
    EXPECT_EQ(tools[t]->getPosition(), rest);
    EXPECT_FALSE(repair->isDragging);
  }
  EXPECT_EQ(step(), 0);
  EXPECT_EQ(timesPlayed(kTap), 1) << "only the pick-up of the item itself";
}

TEST_F(ChairTest, TheSawStillSawingCannotBeTaken) {
  drag(tools[0]->getPosition(), onto(bracket));
  h().advance(0.2);
  // Counted after the saw was taken, so only a second pick-up could raise it.
  const int taps = timesPlayed(kTap);
  finger().down(tools[0]->getPosition());
  EXPECT_FALSE(repair->isDragging);
  finger().up(tools[0]->getPosition());
  EXPECT_EQ(timesPlayed(kTap), taps);
}

TEST_F(ChairTest, AToolDroppedShortReturnsWithItsTrayPictureAndTheHintComesBack) {
  // Leads to step 2, where the nail is the tool to take.
  saw();
  handRest();
  const struct {
    int tool;
    Vec2 heldHand;  // where the hand marks the target while it is held
    Vec2 hint;
  } cases[] = {{2, {552, 683}, {483, 243}}, {3, Repair::kParking, {637, 250}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    const Vec2 rest = tools[c.tool]->getPosition();
    // (300, 450) is off both targets. The tool is held there first, so its picture and the hand
    // can be checked before the drop.
    drag(rest, {300, 450}, false);
    EXPECT_NE(image(tools[c.tool]), kTrays[c.tool]) << "held, it shows its picture in hand";
    EXPECT_EQ(hand(), c.heldHand);
    finger().up({300, 450});
    // The tool is back at 0.45 s, but the hint is not due until about 0.5 s, so the hand must not
    // have moved yet.
    h().advance(0.45);
    EXPECT_EQ(tools[c.tool]->getPosition(), rest);
    EXPECT_EQ(image(tools[c.tool]), kTrays[c.tool]);
    EXPECT_EQ(hand(), c.heldHand);
    h().advance(0.1);
    EXPECT_EQ(hand(), c.hint);
    // Fitting the nail moves the step on to 3, which frees the hammer for the second case.
    if (c.tool == 2) nail();
  }
}

// ---- the clapper ----------------------------------------------------------------------------

class ClapperTest : public RepairGamesTest {
 protected:
  static constexpr float kAbove = 50;
  void SetUp() override {
    RepairGamesTest::SetUp();
    openItem(3);
    screws = all("Phase16_popUp4_PanelScrew.png");
    screwdriver = one("Phase16_popUp4_Panelscrowdriver.png");
    ASSERT_TRUE(screws.size() == 3u && screwdriver);
  }
  // Kept in the tag of screw 0. The values 0 to 2 name the screw to fit; 3 means that the
  // screwdriver's turn has come, and it also stays after the last screw.
  int step() const { return screws[0]->getTag(); }
  // The hand moves to the screw's hole only once the screw is held, so the press must come before
  // ontoHand() is read.
  void fit(int s) {
    finger().down(screws[s]->getPosition());
    finger().move(ontoHand(kAbove));
    finger().up(ontoHand(kAbove));
  }
  // The screwdriver dragged onto screw s; `release` lifts the finger.
  void screwdriverOnto(int s, bool release = true) {
    // The screwdriver is carried 50 above the finger, so the finger stops that far below the
    // screw.
    drag(screwdriver->getPosition(), screws[s]->getPosition() - Vec2(0, kAbove), release);
  }

  std::vector<engine::Sprite*> screws;
  engine::Sprite* screwdriver = nullptr;
};

TEST_F(ClapperTest, EachScrewIsFittedThenTurnedInAndTheThirdEndsTheRepair) {
  const struct {
    Vec2 hole, mark, hint, screwdriverBeside;
  } screwsInTurn[] = {{{271, 616}, {266, 631}, {217, 254}, {237, 528}},
                      {{167, 616}, {170, 632}, {294, 268}, {132, 528}},
                      {{167, 686}, {168, 702}, {375, 262}, {134, 598}}};
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    const auto& c = screwsInTurn[s];
    EXPECT_EQ(hand(), c.hint);
    EXPECT_EQ(screws[s]->getOpacity(), kLive);
    finger().down(screws[s]->getPosition());
    EXPECT_EQ(hand(), c.mark) << "the hand marks its hole";
    finger().move(ontoHand(kAbove));
    finger().up(ontoHand(kAbove));
    EXPECT_EQ(screws[s]->getPosition(), c.hole);
    EXPECT_EQ(step(), 3);
    // The screwdriver's tag holds the index of the screw it may turn, and -1 when there is none.
    EXPECT_EQ(screwdriver->getTag(), s);
    EXPECT_EQ(screwdriver->getOpacity(), kLive);
    EXPECT_EQ(hand(), Vec2(563, 256)) << "then at the screwdriver";
    screwdriverOnto(s);
    EXPECT_EQ(screwdriver->getPosition(), c.screwdriverBeside);
    EXPECT_EQ(timesPlayed("screw driver.mp3"), s + 1);
    // The turning takes under a second: at 0.55 s the screw has already risen by 10, and by 0.95 s
    // it shows its last picture and the screwdriver waits again.
    h().advance(0.55);
    EXPECT_EQ(screws[s]->getPosition(), c.hole + Vec2(0, 10)) << "it rose as it turned";
    h().advance(0.4);
    EXPECT_EQ(image(screws[s]), "Phase16_popUp4_UseScrew_9.png");
    EXPECT_EQ(screwdriver->getOpacity(), kWaiting);
    EXPECT_EQ(screwdriver->getTag(), -1);
    // After the third screw there is no next one to free, and the repair ends instead.
    if (s < 2) {
      EXPECT_EQ(step(), s + 1);
      EXPECT_EQ(screws[s + 1]->getOpacity(), kLive);
      // The screwdriver needs this time to travel back to the tray and take its tray picture
      // again.
      h().advance(0.45);
      EXPECT_EQ(screwdriver->getPosition(), Vec2(551, 253));
      EXPECT_EQ(image(screwdriver), "Phase16_popUp4_Panelscrowdriver.png");
    }
  }
  EXPECT_EQ(step(), 3);
  expectFinished(3);
  EXPECT_NE(repair->screwAnimation, nullptr) << "kept by the scene after its popup is gone";
}

TEST_F(ClapperTest, TheScrewdriverWorksOnlyOnTheScrewFittedLast) {
  fit(0);
  screwdriverOnto(0);
  // Covers the turning, about 0.95 s, and the way back to the tray, about 0.45 s, so the
  // screwdriver can be taken for the second screw.
  h().advance(1.5);
  fit(1);
  // Onto the first screw only (the screwdriver is wide: its left end stops short of screw 1).
  drag(screwdriver->getPosition(), screws[0]->getPosition() + Vec2(40, -kAbove), false);
  // Proves that the two really overlap; otherwise the missing reaction would say nothing.
  EXPECT_TRUE(RepairGame::Meet(screwdriver, screws[0]));
  EXPECT_TRUE(repair->isDragging) << "the first screw does nothing";
  EXPECT_EQ(timesPlayed("screw driver.mp3"), 1);
  // The screwing starts on the move itself, while the finger is still down, and it ends the drag.
  finger().move(screws[1]->getPosition() - Vec2(0, kAbove));
  EXPECT_FALSE(repair->isDragging);
  EXPECT_EQ(timesPlayed("screw driver.mp3"), 2);
  finger().up(screws[1]->getPosition() - Vec2(0, kAbove));
}

TEST_F(ClapperTest, ATouchDuringTheScrewingIsNotTakenAndLeavesTheIdleCounterStopped) {
  fit(0);
  screwdriverOnto(0);
  h().advance(0.3);
  const int taps = timesPlayed(kTap);
  // Screw 1 is not yet live and the screwing is still running, so the touch has nothing to take.
  finger().tap(screws[1]->getPosition());
  // Read after the tap, so that a restart caused by the tap's end would show as a change over the
  // next 2 s.
  const int idle = repair->idleCounter;
  h().advance(2.0);
  EXPECT_EQ(repair->idleCounter, idle) << "not claimed: its end restarted nothing";
  EXPECT_EQ(timesPlayed(kTap), taps);
  EXPECT_EQ(step(), 1) << "the screwing went on to its end";
}

TEST_F(ClapperTest, APartDroppedShortReturnsWithItsTrayPictureAndTheScrewdriverIsTakenOnItsWayBack) {
  drag(screws[0]->getPosition(), {450, 400});
  // Right after the drop the hand is still on the hole; the hint at the tray returns about half a
  // second later.
  EXPECT_EQ(hand(), Vec2(266, 631));
  h().advance(0.45);
  EXPECT_EQ(screws[0]->getPosition(), Vec2(208, 261));
  EXPECT_EQ(image(screws[0]), "Phase16_popUp4_PanelScrew.png");
  h().advance(0.1);
  EXPECT_EQ(hand(), Vec2(217, 254));

  fit(0);
  // Leaves the screwdriver on its way home; 0.2 s later the test catches it half-way.
  drag(screwdriver->getPosition(), {600, 600});
  h().advance(0.2);
  finger().down(screwdriver->getPosition());
  finger().move({600, 700});
  EXPECT_EQ(image(screwdriver), "Phase16_popUp4_Usescrowdriver.png");
  // Long enough for the rest of the way back, the swap to the tray picture and the hint to have
  // happened, had taking the screwdriver not cancelled or blocked them.
  h().advance(0.5);
  // The finger is at height 700 and the screwdriver 50 above it.
  EXPECT_EQ(screwdriver->getPosition(), Vec2(600, 750)) << "nothing pulls it back to the tray";
  EXPECT_EQ(image(screwdriver), "Phase16_popUp4_Usescrowdriver.png");
  EXPECT_EQ(hand(), Repair::kParking) << "a hint due meanwhile leaves the hand parked";
  // Taken on the way, it still works on the screw that was fitted last.
  finger().move(screws[0]->getPosition() - Vec2(0, kAbove));
  EXPECT_EQ(timesPlayed("screw driver.mp3"), 1);
  finger().up(screws[0]->getPosition() - Vec2(0, kAbove));
}

// ---- the chip -------------------------------------------------------------------------------

constexpr const char* kWrongVoices[] = {"incorrect.mp3", "no.mp3",         "not that one.mp3", "not there.mp3",
                                        "ops.mp3",       "play again.mp3", "that's wrong.mp3"};

// Adds up all the wrong-answer voices, so a test can ask that exactly one was heard without caring
// which.
int wrongVoices() {
  int n = 0;
  for (const char* voice : kWrongVoices) n += timesPlayed(voice);
  return n;
}

class ChipTest : public RepairGamesTest {
 protected:
  static constexpr float kAbove = 30;
  void SetUp() override {
    RepairGamesTest::SetUp();
    openItem(4);
    // The file numbers start at 1 and the indexes at 0: piece 0 shows PanelItems_1.
    for (int i = 1; i <= 5; ++i) pieces.push_back(one("Phase16_popUp5_PanelItems_" + std::to_string(i) + ".png"));
    ASSERT_EQ(pieces.size(), 5u);
  }
  // The number of placed pieces is kept in the tag of piece 0, even when another piece was placed
  // first.
  int count() const { return pieces[0]->getTag(); }
  // Presses first, because the hand marks the shadow of whichever piece is held.
  void place(int i) {
    finger().down(pieces[i]->getPosition());
    finger().move(ontoHand(kAbove));
    finger().up(ontoHand(kAbove));
  }

  std::vector<engine::Sprite*> pieces;
};

TEST_F(ChipTest, ThePiecesInTrayOrderGoToTheirShadowsAndTheFifthEndsTheRepair) {
  // `shadow` is where the hand points while the piece is held; `placed` is where the piece itself
  // comes to rest, a few units away.
  const struct {
    Vec2 hint, shadow, placed;
  } cases[] = {{{142, 252}, {253, 718}, {256, 717}},
               {{250, 262}, {372, 572}, {369, 562}},
               {{371, 251}, {420, 435}, {419, 428}},
               {{511, 260}, {569, 397}, {567, 388}},
               {{644, 256}, {548, 738}, {557, 726}}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(hand(), cases[i].hint);
    finger().down(pieces[i]->getPosition());
    EXPECT_EQ(hand(), cases[i].shadow);
    EXPECT_EQ(image(pieces[i]), "Phase16_popUp5_UseItems_" + std::to_string(i + 1) + ".png");
    finger().move(ontoHand(kAbove));
    finger().up(ontoHand(kAbove));
    EXPECT_EQ(pieces[i]->getPosition(), cases[i].placed);
    EXPECT_EQ(count(), i + 1);
  }
  EXPECT_EQ(timesPlayed("common put.mp3"), 5);
  // Once for the whole game, not once for each piece.
  EXPECT_EQ(timesPlayed("Put it on its shadow.mp3"), 1);
  expectFinished(4);
}

TEST_F(ChipTest, APlacedPieceCannotBeTakenAgainAndCountsOnce) {
  place(0);
  const Vec2 placed = pieces[0]->getPosition();
  // Tries three times, since a wrongly counted touch would show in the count below.
  for (int again = 0; again < 3; ++again) {
    finger().down(placed);
    EXPECT_FALSE(repair->isDragging);
    finger().move(placed + Vec2(5, 5));
    finger().up(placed + Vec2(5, 5));
  }
  EXPECT_EQ(pieces[0]->getPosition(), placed);
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(timesPlayed("Put it on its shadow.mp3"), 1);
}

TEST_F(ChipTest, APieceTakenOutOfOrderAndDroppedShortReturnsItself) {
  // Piece 3 is taken while the count is 0, so here the piece held and the piece of the count
  // differ.
  drag(pieces[3]->getPosition(), {400, 500});
  h().advance(0.45);
  EXPECT_EQ(pieces[3]->getPosition(), Vec2(513, 246));
  EXPECT_EQ(image(pieces[3]), "Phase16_popUp5_PanelItems_4.png");
  EXPECT_EQ(pieces[0]->getPosition(), Vec2(145, 246)) << "the piece of the count stays where it is";
  h().advance(0.1);  // its tray picture's swap is over: it runs no action any more
  // Placed out of order, it still locks, and the count goes on from it.
  place(3);
  place(0);
  // Pieces 3 and 0 make two: the count says how many are placed, not which.
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(pieces[3]->getOpacity(), kDone);
  // This brings the count to 3, the index of the piece that was locked early.
  place(1);
  place(2);
  EXPECT_EQ(pieces[3]->getOpacity(), kDone) << "reaching its index does not free it";
  place(4);
  expectFinished(4);
}

TEST_F(ChipTest, AMissAroundTheShadowsSaysOneWrongVoiceAndTheHintComesBack) {
  // The first two drops are close enough to the shadows to count as a wrong answer. The last two
  // are too far off, so the piece goes back without a voice.
  const struct {
    Vec2 letGo;
    int voices;
  } cases[] = {{{250, 420}, 1}, {{180, 790}, 1}, {{100, 500}, 0}, {{400, 320}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.letGo.x << "," << c.letGo.y);
    const int before = wrongVoices();
    drag(pieces[1]->getPosition(), c.letGo);
    EXPECT_EQ(wrongVoices(), before + c.voices);
    // Piece 1 was held, so the hand is on its shadow. The count is still 0, which is why the hint
    // below points at piece 0.
    EXPECT_EQ(hand(), Vec2(372, 572)) << "the hand stays on the shadow";
    h().advance(0.55);
    EXPECT_EQ(hand(), Vec2(142, 252)) << "then the hint of the count";
  }
  EXPECT_EQ(count(), 0);
}

TEST_F(ChipTest, AHintDueWhileAnotherPieceIsHeldKeepsTheHandOnItsShadow) {
  drag(pieces[0]->getPosition(), {700, 500});
  // Takes piece 2 shortly before the hint for the dropped piece is due, at about 0.5 s.
  h().advance(0.45);
  finger().down(pieces[2]->getPosition());
  finger().move(pieces[2]->getPosition() + Vec2(0, 20));
  h().advance(0.1);
  EXPECT_EQ(hand(), Vec2(420, 435));
  // A held piece is placed where the hand is. Had the late hint sent the hand to the tray, this
  // small move beside the tray would have met it there.
  finger().move(pieces[2]->getPosition() + Vec2(0, 20));
  EXPECT_TRUE(repair->isDragging) << "not placed on the tray";
  finger().move(ontoHand(kAbove));
  finger().up(ontoHand(kAbove));
  EXPECT_EQ(pieces[2]->getPosition(), Vec2(419, 428));
}

// ---- the wires ------------------------------------------------------------------------------

class WiresTest : public RepairGamesTest {
 protected:
  void SetUp() override {
    RepairGamesTest::SetUp();
    openItem(5);
    // All six ends share one picture and are created wire by wire, left before right: wire 1 has
    // the entries 2 and 3.
    const auto ends = all("Phase16_DummyImg.png");
    ASSERT_EQ(ends.size(), 6u);
    for (int w = 0; w < 3; ++w) {
      left.push_back(ends[static_cast<std::size_t>(2 * w)]);
      right.push_back(ends[static_cast<std::size_t>(2 * w + 1)]);
      cuts.push_back(one("Phase16_popUp6_CutImg_" + std::to_string(w + 1) + ".png"));
    }
    // The trail has no image to search for, so it is picked out of the popup's children by its
    // type.
    for (engine::Node* child : repair->popupLayer()->getChildren())
      if (auto* particles = dynamic_cast<engine::ParticleSystem*>(child)) trail = particles;
    ASSERT_NE(trail, nullptr);
  }
  // A joined wire is known by its picture: the cut one is replaced by the finished one of the same
  // number.
  bool joined(int w) const { return image(cuts[w]) == "Phase16_popUp6_DoneImg_" + std::to_string(w + 1) + ".png"; }

  std::vector<engine::Sprite*> left, right, cuts;
  engine::ParticleSystem* trail = nullptr;
};

TEST_F(WiresTest, AWireJoinsOnlyFromOneOfItsEndsToItsOtherEnd) {
  EXPECT_EQ(repair->closeButton->getPosition(), Vec2(719, 759));
  EXPECT_EQ(repair->closeButton->getLocalZOrder(), 10);
  EXPECT_EQ(hand(), Repair::kParking) << "no hint here";
  const struct {
    const char* what;
    // Functions rather than points, so each position is read when its case runs and not when the
    // table is built.
    std::function<Vec2()> from, to;
    int joins;  // the wire joined, or -1
  } cases[] = {
      {"left 0 to right 1", [&] { return left[0]->getPosition(); }, [&] { return right[1]->getPosition(); }, -1},
      {"left 0 to left 1", [&] { return left[0]->getPosition(); }, [&] { return left[1]->getPosition(); }, -1},
      {"right 2 to left 1", [&] { return right[2]->getPosition(); }, [&] { return left[1]->getPosition(); }, -1},
      {"right 1 to left 1", [&] { return right[1]->getPosition(); }, [&] { return left[1]->getPosition(); }, 1},
      {"left 0 to right 0", [&] { return left[0]->getPosition(); }, [&] { return right[0]->getPosition(); }, 0},
      {"left 2 to right 2", [&] { return left[2]->getPosition(); }, [&] { return right[2]->getPosition(); }, 2},
  };
  // The first three cases pair ends of different wires and must change nothing. The other three
  // join one wire each, the first of them starting from the right end.
  int joints = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    drag(c.from(), c.to());
    if (c.joins >= 0) {
      ++joints;
      EXPECT_TRUE(joined(c.joins));
      // Both ends leave the scene, so a joined wire cannot be taken again.
      EXPECT_EQ(left[c.joins]->getPosition(), Repair::kParking);
      EXPECT_EQ(right[c.joins]->getPosition(), Repair::kParking);
    }
    EXPECT_EQ(timesPlayed("common wire joint.mp3"), joints);
    EXPECT_FALSE(trail->isActive());
    // The tags of left 0 and right 0 hold the wire being drawn from their side; -1 means none.
    EXPECT_EQ(left[0]->getTag(), -1);
    EXPECT_EQ(right[0]->getTag(), -1);
  }
  // The last case joined the third wire, which ends the repair.
  expectFinished(5);
}

TEST_F(WiresTest, TheTrailTakesTheWiresColourFollowsTheFingerAndStopsWhenLetGoElsewhere) {
  const engine::Color4F colours[] = {{0, 0, 1, 1}, {1, 0.5f, 0, 1}, {1, 0, 0, 1}};
  for (int w = 0; w < 3; ++w) {
    SCOPED_TRACE(w);
    // Each wire is drawn from its right end, so the wire's number is expected in the tag of right
    // 0.
    const Vec2 end = right[w]->getPosition();
    const int taps = timesPlayed("common wire tap.mp3");
    finger().down(end);
    EXPECT_EQ(timesPlayed("common wire tap.mp3"), taps) << "a right end starts no tap sound";
    finger().move({400, 700});
    EXPECT_TRUE(trail->isActive());
    EXPECT_EQ(trail->getStartColor(), colours[w]);
    EXPECT_EQ(trail->getEndColor(), colours[w]);
    EXPECT_EQ(trail->getPosition(), Vec2(400, 700));
    EXPECT_EQ(right[0]->getTag(), w);
    // Lifted away from the other end: the trail stops, the held wire is forgotten and the wire
    // stays cut.
    finger().up({400, 700});
    EXPECT_FALSE(trail->isActive());
    EXPECT_EQ(right[0]->getTag(), -1);
    EXPECT_EQ(right[w]->getPosition(), end) << "the ends never move";
    EXPECT_FALSE(joined(w));
  }
}

TEST_F(WiresTest, TheTapSoundNeverComesFasterThanEvery185Seconds) {
  const Vec2 start = left[1]->getPosition();
  finger().down(start);
  // Each move lets time pass, which is what ends the loop. The finger keeps moving for 4 s,
  // sliding right by 50 a second.
  const double began = h().now();
  while (h().now() - began < 4.0) finger().move(start + Vec2(50 * static_cast<float>(h().now() - began), 100));
  const auto taps = effectsOf("common wire tap.mp3");
  // The fourth would be due at 5.55 s, after the loop has ended.
  ASSERT_EQ(taps.size(), 3u) << "at 0, 1.85 and 3.7 s";
  // Slightly under 1.85 to allow for rounding of the times.
  for (std::size_t i = 1; i < taps.size(); ++i) EXPECT_GE(taps[i].startTime - taps[i - 1].startTime, 1.84);
  finger().up(start + Vec2(200, 100));
}

// ---- every popup starts afresh ----------------------------------------------------------------

TEST_F(RepairGamesTest, APopupClosedAndOpenedAgainStartsFromItsFirstStep) {
  const struct {
    int item;
    const char* piece;  // the image of the piece the first step moves
    // Makes the first step of the game, with the piece found by its image passed in.
    std::function<void(engine::Sprite*)> firstStep;
  } cases[] = {
      {0, "Phase16_popUp1_move.png",
       [&](engine::Sprite* knob) {
         drag(knob->getPosition(), {132, 660});
       }},
      {1, "Phase16_popUp2_Glass_1.png",
       [&](engine::Sprite* glass) {
         drag(glass->getPosition(), {311, 424});
       }},
      {2, "Phase16_popUp3_panelImg_1.png",
       [&](engine::Sprite* saw) {
         drag(saw->getPosition(), Vec2(501, 663) - Vec2(0, 70));
         // The saw's step counts only after the sawing, so the popup must not be closed before
         // that.
         h().advance(2.1);
       }},
      {3, "Phase16_popUp4_PanelScrew.png",
       [&](engine::Sprite* screw) {
         finger().down(screw->getPosition());
         finger().move(ontoHand(50));
         finger().up(ontoHand(50));
       }},
      {4, "Phase16_popUp5_PanelItems_1.png",
       [&](engine::Sprite* piece) {
         finger().down(piece->getPosition());
         finger().move(ontoHand(30));
         finger().up(ontoHand(30));
       }},
      {5, "Phase16_popUp6_CutImg_1.png", [&](engine::Sprite*) { drag(Vec2(182, 604), Vec2(618, 475)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // Opening the item builds its game; the piece is looked up only after that.
    openItem(c.item);
    engine::Sprite* piece = all(c.piece).front();
    const Vec2 rest = piece->getPosition();
    c.firstStep(piece);
    // One sign of progress is enough, as the games show it differently: a joined wire loses its
    // cut picture, a fitted screw moves while two others keep the picture, and a glass raises the
    // tag.
    EXPECT_TRUE(all(c.piece).empty() || piece->getPosition() != rest || piece->getTag() != 0)
        << "the first step was made";
    closePopup();
    openItem(c.item);
    ASSERT_FALSE(all(c.piece).empty());
    // Looked up again, because the earlier pointer belongs to the popup that was closed.
    engine::Sprite* again = all(c.piece).front();
    EXPECT_EQ(again->getPosition(), rest);
    EXPECT_EQ(again->getOpacity(), kLive);
    if (c.item == 5) {
      // The wire's ends are parked when it joins, so after reopening they must all be back on the
      // scene.
      for (engine::Sprite* end : all("Phase16_DummyImg.png")) EXPECT_NE(end->getPosition(), Repair::kParking);
    }
    // Leaves no popup open, so the next case can tap its item in the scene.
    closePopup();
  }
}

}  // namespace
