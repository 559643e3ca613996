// The truck wash from the shower to the award: the shower's thresholds, the dryer's three counts,
// the fountain's piling pulses, the shine's one burst, the exit and the taps that do nothing.
// Each test plays the wash with a finger up to its stage (WashFixture.h), then on from there.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "WashFixture.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Menu.h"
#include "engine/scene/LayerColor.h"
#include "jobs/fire_missions/Achiment_screen.h"
#include "jobs/fire_workshop/ph3_wash_view.h"
#include "toolkit/ParticleSetup.h"

using engine::Vec2;

namespace {

// ---- where the finger goes, in the layer's points ---------------------------------------------

// The shower's hit area (614 x 1300, 330 below the finger) from a finger at y 250 or more:
// right of x 253 (every cell but the ten at the left), right of x 73 (all but cell 64, the left-most),
// and only cell 64 (from beyond the stage's left edge).
constexpr Vec2 kRinseRight = {560, 500}, kRinseLeft = {380, 500}, kRinseCell64 = {-295, 700};
// From high above only the top row's cells 14, 62, 67 and 68 meet it: four a move.
constexpr Vec2 kRinseTop = {454, 1650};
constexpr Vec2 kRinsePlaces[] = {kRinseRight, kRinseLeft, kRinseTop, kRinseCell64};
// Every cell but cell 5 (424..484 across, 511..571 up): the left part, the right part, and from
// above the cells over it.
constexpr Vec2 kSpareCell5[] = {{110, 500}, {795, 500}, {454, 1560}};
constexpr float kShowerLowest = 250;

// The dryer's hit box (80 x 80) stands (118, 100) from the finger.
constexpr Vec2 kDryerReach = {118, 100};
// A box centred 20 below a drop meets it wherever its drip has taken it (20 down, any size).
constexpr Vec2 kUnderDrop = {0, -20};
// Only the wet film: the box over the truck's upper body, above every drop.
constexpr Vec2 kFilmOnly = {392, 650};
constexpr int kDropHits = 10;  // 255 to 5 in steps of 25

// A node's place in the layer's points.
Vec2 OnLayer(const engine::Node* layer, const engine::Node* node) {
  return layer->convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition()));
}

}  // namespace

class WashFinishTest : public WashTest {
 protected:
  void SetUp() override {
    WashTest::SetUp();
    engine::AudioPlayer::instance().resetForTesting();
    ASSERT_NE(openWash(), nullptr);
    // Where the drops hang before they drip (their drip takes them up to 20 lower and back).
    for (std::size_t k = 0; k < bodyDrop.size(); ++k) bodyDrop[k] = spots().bodyDrops[k].sprite->getPosition();
    for (std::size_t k = 0; k < lowDrop.size(); ++k) lowDrop[k] = spots().lowDrops[k].sprite->getPosition();
  }

  // A table's next case from a fresh scene.
  void Replay() {
    TearDown();
    SetUp();
  }

  Vec2 iconAt(const engine::Node* icon) const { return OnLayer(wash, icon); }
  int hits() const { return state().showerHits; }

  int praiseVoices() const {
    int n = 0;
    for (const char* v : {"AHA THAT'S MUCH BETTER .mp3", "amazing.mp3", "AWESOME WORK .mp3", "FANTASTIC JOB.mp3",
                          "GOOD JOB .mp3", "LOVELY .mp3", "PERFECT .mp3", "THAT'S NICE .mp3", "WELL DONE .mp3"})
      n += timesPlayed(v);
    return n;
  }

  // The wash up to the soap's end, as a child plays it (WashFixture.h's steps): the shutter, the
  // jet over the eight spots, the wheels, the dip and the wet bar over 71 cells.
  void PlayThroughSoap() {
    openShutter();
    finishPreWash();
    cleanWheels();
    dipSoap();
    LayerFinger f = finger();
    f.down(kWetBar);
    ASSERT_TRUE(soapCells(f, 71));
    f.up(kWetBar);
    ASSERT_EQ(state().stage, Stage::kShower);
  }

  // ---- each stage reached as a child reaches it -------------------------------------------------
  // The soap on, then the shower's icon pulsing.
  void PlayToShowerReady() {
    PlayThroughSoap();
    advanceTo(sinceBuilt() + 0.6);
  }
  void PlayToFountainReady() {
    PlayToShowerReady();
    TakeShower();
    RinseTo(3891);
    finger().up(kRinseCell64);
  }
  void PlayToDryer() {
    PlayToFountainReady();
    tap(iconAt(parts().fountainIcon));
    advanceTo(sinceBuilt() + 3.1);
  }
  void PlayToShinerReady() {
    PlayToDryer();
    TakeDryer();
    DryAt(kFilmOnly, 10);
    DryAllBodyDrops();
    DryAllLowDrops();
    finger().up(kFilmOnly);
    advanceTo(sinceBuilt() + 0.6);
  }
  void PlayToExitReady() {
    PlayToShinerReady();
    tap(iconAt(parts().shinerIcon));
    advanceTo(sinceBuilt() + 17.1);
  }

  // ---- the shower ---------------------------------------------------------------------------
  void TakeShower() { finger().down(iconAt(parts().showerIcon)); }
  // One move at `at`, a pixel up or down from the move before (a move to where the finger
  // already is is no move).
  void MoveNear(Vec2 at) {
    nudge_ = -nudge_;
    finger().move(at + Vec2(0, nudge_));
  }
  // The cells a move to `at` would rinse: those whose box meets the shower's hit area there and
  // whose counter is at least one step.
  int GainAt(Vec2 at) const {
    const engine::Sprite* box = parts().showerHitBox;
    const engine::Size size = box->getContentSize();
    const float w = size.width * box->getScaleX(), h = size.height * box->getScaleY();
    const engine::Rect area = {at.x - w / 2, at.y - 330 - h / 2, w, h};
    int gain = 0;
    for (int i = 1; i <= W::kSoapCells; ++i) {
      const RubSpot& cell = spots().soapCells[static_cast<std::size_t>(i)];
      gain += cell.counter >= 5 && area.intersectsRect(cell.sprite->getBoundingBox());
    }
    return gain;
  }
  // Rinses up to exactly `target` hits, each move at the first place whose rinse does not pass it.
  void RinseTo(int target) {
    while (hits() < target) {
      bool moved = false;
      for (Vec2 at : kRinsePlaces) {
        const Vec2 next = at + Vec2(0, -nudge_);
        const int gain = GainAt(next);
        if (gain == 0 || hits() + gain > target) continue;
        const int before = hits();
        MoveNear(at);
        ASSERT_EQ(hits(), before + gain) << "a move rinses every cell it meets, once";
        moved = true;
        break;
      }
      ASSERT_TRUE(moved) << "no move rinses few enough cells to stop at " << target << " from " << hits();
    }
  }

  // ---- the dryer ----------------------------------------------------------------------------
  void TakeDryer() { finger().down(iconAt(parts().dryerIcon)); }
  // The dryer's box centred at `centre`, `moves` times (a pixel to and fro).
  void DryAt(Vec2 centre, int moves) {
    for (int i = 0; i < moves; ++i) {
      nudge_ = -nudge_;
      finger().move(centre - kDryerReach + Vec2(nudge_, 0));
    }
  }
  void DryAllBodyDrops() {
    for (Vec2 drop : bodyDrop) DryAt(drop + kUnderDrop, kDropHits);
  }
  void DryAllLowDrops() {
    for (Vec2 drop : lowDrop) DryAt(drop + kUnderDrop, kDropHits);
  }

  std::array<Vec2, W::kBodyDrops> bodyDrop{};
  std::array<Vec2, W::kLowDrops> lowDrop{};

 private:
  float nudge_ = 1;
};

// ---- the shower ---------------------------------------------------------------------------------

struct ShowerCase {
  const char* name;
  std::function<void()> rinse;
  int hits;  // -1: not checked
  ph3_wash_view::Stage stage;
  std::uint8_t film;  // the wet film's opacity
};

TEST_F(WashFinishTest, TheShowerWetsTheFilmAtItsStepsAndEndsAbove3890Hits) {
  using S = ph3_wash_view::Stage;
  const ShowerCase cases[] = {
      {"249 hits", [this] { RinseTo(249); }, 249, S::kShower, 0},
      {"250 hits", [this] { RinseTo(250); }, 250, S::kShower, 50},
      {"3499 hits", [this] { RinseTo(3499); }, 3499, S::kShower, 200},
      {"3500 hits", [this] { RinseTo(3500); }, 3500, S::kShower, 255},
      {"3890 hits", [this] { RinseTo(3890); }, 3890, S::kShower, 255},
      {"3891 hits", [this] { RinseTo(3891); }, 3891, S::kFountainReady, 255},
      {"below y 250 nothing is rinsed",
       [this] {
         for (float x : {200.0f, 400.0f, 600.0f}) finger().move({x, kShowerLowest - 0.5f});
       },
       0, S::kShower, 0},
      {"every cell but cell 5",
       [this] {
         for (int i = 0; i < 51; ++i)
           for (Vec2 at : kSpareCell5)
             if (state().stage == S::kShower) MoveNear(at);
       },
       -1, S::kFountainReady, 255},
  };
  for (const ShowerCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != &cases[0]) Replay();
    PlayToShowerReady();
    TakeShower();
    c.rinse();
    if (c.hits >= 0) {
      EXPECT_EQ(hits(), c.hits);
    }
    EXPECT_EQ(state().stage, c.stage);
    EXPECT_EQ(spots().wet.sprite->getOpacity(), c.film);
    // The soap film over the truck is exactly as opaque as cell 5, whatever else was rinsed.
    EXPECT_EQ(parts().showerDirt->getOpacity(), spots().soapCells[5].counter & 0xff);
    const bool over = c.stage == S::kFountainReady;
    for (int i = 1; i <= W::kSoapCells && over; ++i)
      EXPECT_EQ(spots().soapCells[static_cast<std::size_t>(i)].sprite->getOpacity(), 0) << "cell " << i;
    for (const RubSpot& drop : spots().bodyDrops) {
      EXPECT_EQ(drop.sprite->getOpacity() == 255 && drop.sprite->getNumberOfRunningActions() > 0, over);
    }
    EXPECT_EQ(parts().showerIcon->getOpacity(), over ? ToolOpacity::kDone : ToolOpacity::kReady);
    EXPECT_EQ(state().toolHeld, over ? W::kNoTool : W::kToolInHand);
  }
}

TEST_F(WashFinishTest, BelowY250TheShowerFollowsOnlySideways) {
  PlayToShowerReady();
  TakeShower();
  finger().move({300, 400});
  const Vec2 box = parts().showerHitBox->getPosition();
  finger().move({500, 249});
  EXPECT_FLOAT_EQ(parts().showerHead->getPositionX(), 500);
  EXPECT_FLOAT_EQ(parts().showerHead->getPositionY(), 400 + 550);
  EXPECT_EQ(parts().showerHitBox->getPosition(), box);
  finger().up({500, 249});
  // Let go: the head back above the stage, hidden, and the icon pulsing again.
  EXPECT_FALSE(parts().showerHead->isVisible());
  EXPECT_EQ(parts().showerHead->getPosition(), Vec2(454, 1300));
  EXPECT_GT(parts().showerIcon->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(state().toolHeld, W::kNoTool);
}

// ---- the fountain -------------------------------------------------------------------------------

TEST_F(WashFinishTest, TheFountainIconGainsAPulseEveryHalfSecondUntilItsTapStopsThemAll) {
  PlayToFountainReady();
  const double over = sinceBuilt();
  advanceTo(over + 0.45);
  EXPECT_EQ(parts().fountainIcon->getNumberOfRunningActions(), 0u);
  advanceTo(over + 0.55);
  EXPECT_EQ(parts().fountainIcon->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(parts().fountainIcon->getOpacity(), ToolOpacity::kReady);
  EXPECT_TRUE(parts().toolHintHand->isVisible());
  advanceTo(over + 2.05);
  EXPECT_EQ(parts().fountainIcon->getNumberOfRunningActions(), 4u);

  const int taps = timesPlayed("Tap button.mp3");
  tap(iconAt(parts().fountainIcon));
  const double tapped = sinceBuilt();
  EXPECT_EQ(timesPlayed("Tap button.mp3"), taps + 1);
  EXPECT_EQ(state().stage, Stage::kFountainRunning);
  EXPECT_EQ(parts().fountainIcon->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(parts().fountainIcon->getOpacity(), ToolOpacity::kDone);
  EXPECT_FALSE(parts().toolHintHand->isVisible());
  advanceTo(tapped + 1.5);
  EXPECT_EQ(parts().fountainIcon->getNumberOfRunningActions(), 0u) << "the repeating call must be gone";
  // A second tap on it does nothing now.
  tap(iconAt(parts().fountainIcon));
  EXPECT_EQ(timesPlayed("Tap button.mp3"), taps + 1);
}

TEST_F(WashFinishTest, TheFountainRunsItsWaterThenTheLowDropsDripAndTheDryerCanBeTakenAtOnce) {
  PlayToFountainReady();
  advanceTo(sinceBuilt() + 1);
  const int showers = timesPlayed("Shower.mp3"), bursts = timesPlayed("ToolComplete.mp3");
  tap(iconAt(parts().fountainIcon));
  const double tapped = sinceBuilt();
  advanceTo(tapped + 0.65);
  EXPECT_EQ(timesPlayed("Shower.mp3"), showers);
  advanceTo(tapped + 0.75);
  ASSERT_EQ(timesPlayed("Shower.mp3"), showers + 1);
  EXPECT_FALSE(effectsOf("Shower.mp3").back().loop);
  EXPECT_EQ(parts().fountainAnim->getNumberOfRunningActions(), 1u);
  advanceTo(tapped + 2.95);
  EXPECT_EQ(state().stage, Stage::kFountainRunning);
  for (const RubSpot& drop : spots().lowDrops) EXPECT_EQ(drop.sprite->getNumberOfRunningActions(), 0u);
  advanceTo(tapped + 3.05);
  EXPECT_EQ(state().stage, Stage::kDryer);
  for (const RubSpot& drop : spots().lowDrops) EXPECT_EQ(drop.sprite->getNumberOfRunningActions(), 1u);
  EXPECT_FALSE(engine::AudioPlayer::instance().isEffectPlaying(state().showerSoundId));
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), bursts);
  advanceTo(tapped + 3.15);
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), bursts + 1);
  EXPECT_EQ(wash->particles()->getBurstPosition(), Vec2(583, 195));
  EXPECT_EQ(parts().fountainAnim->getNumberOfRunningActions(), 1u);
  // Before its icon pulses (at 4 s) the dryer is taken by its tap.
  TakeDryer();
  EXPECT_EQ(state().toolHeld, W::kToolInHand);
  EXPECT_TRUE(parts().dryerInUse->isVisible());
  EXPECT_TRUE(effectsOf("blower.mp3").back().loop);
  advanceTo(tapped + 3.65);
  EXPECT_EQ(parts().fountainAnim->getNumberOfRunningActions(), 0u) << "18 frames of 0.2 s, once";
}

// ---- the dryer ----------------------------------------------------------------------------------

struct DryerCase {
  const char* name;
  std::function<void()> toShort;  // leaves one count one hit short
  std::function<void()> lastHit;
  int ph3_wash_view::State::*count;
  int shortOf;
};

TEST_F(WashFinishTest, TheDryerEndsOnlyWhenTheFilmAndBothDropGroupsHaveTheirHits) {
  // The film's row: the film taken out of the dryer's way after 9 hits (on the truck every drop
  // lies on it), so the drops can be dried without it.
  const Vec2 filmHome = spots().wet.sprite->getPosition();
  const DryerCase cases[] = {
      {"film 9 of 10",
       [&, this] {
         DryAt(kFilmOnly, 9);
         spots().wet.sprite->setPosition(100000, 100000);
         DryAllLowDrops();
         DryAllBodyDrops();
       },
       [&, this] {
         spots().wet.sprite->setPosition(filmHome);
         DryAt(kFilmOnly, 1);
       },
       &ph3_wash_view::State::dryerCountA, 10},
      {"body drops 119 of 120",
       [this] {
         DryAllLowDrops();  // the film dried on the way
         for (int k = 4; k < W::kBodyDrops; ++k) DryAt(bodyDrop[static_cast<std::size_t>(k)] + kUnderDrop, kDropHits);
         DryAt(bodyDrop[0] + Vec2(0, -10), 9);  // drops 1 to 3 left wet
       },
       [this] { DryAt(bodyDrop[0] + Vec2(0, -10), 1); }, &ph3_wash_view::State::dryerCountB, 120},
      {"low drops 179 of 180",
       [this] {
         DryAllBodyDrops();
         for (int k = 0; k < W::kLowDrops; ++k)
           if (k < 12 || k > 14)
             DryAt(lowDrop[static_cast<std::size_t>(k)] + (k == 1 ? Vec2(0, -30) : kUnderDrop), kDropHits);
         DryAt(lowDrop[12] + Vec2(0, -10), 9);  // drops 13 and 14 left wet
       },
       [this] { DryAt(lowDrop[12] + Vec2(0, -10), 1); }, &ph3_wash_view::State::dryerCountC, 180},
  };
  for (const DryerCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != &cases[0]) Replay();
    PlayToDryer();
    TakeDryer();
    c.toShort();
    EXPECT_EQ(state().*c.count, c.shortOf - 1);
    EXPECT_GE(state().dryerCountA, c.count == &ph3_wash_view::State::dryerCountA ? 9 : 10);
    EXPECT_EQ(state().stage, Stage::kDryer);
    EXPECT_EQ(state().toolHeld, W::kToolInHand);
    const int praises = praiseVoices();
    c.lastHit();
    EXPECT_EQ(state().*c.count, c.shortOf);
    EXPECT_EQ(state().stage, Stage::kShinerReady);
    EXPECT_EQ(state().toolHeld, W::kNoTool);
    EXPECT_EQ(praiseVoices(), praises + 1);
    EXPECT_EQ(spots().wet.sprite->getOpacity(), 0);
    for (const RubSpot& drop : spots().bodyDrops) EXPECT_EQ(drop.sprite->getOpacity(), 0);
    for (const RubSpot& drop : spots().lowDrops) {
      EXPECT_EQ(drop.sprite->getOpacity(), 0);
      EXPECT_EQ(drop.sprite->getNumberOfRunningActions(), 1u) << "the low drops drip on, unseen";
    }
    EXPECT_FALSE(parts().dryerInUse->isVisible());
    EXPECT_EQ(parts().dryerIcon->getOpacity(), ToolOpacity::kDone);
    EXPECT_FALSE(engine::AudioPlayer::instance().isEffectPlaying(state().blowerSoundId));
    advanceTo(sinceBuilt() + 0.55);
    EXPECT_EQ(parts().shinerIcon->getOpacity(), ToolOpacity::kReady);
  }
}

TEST_F(WashFinishTest, ADryDropTakesNoMoreHitsAndLettingGoOfTheDryerPutsItBack) {
  PlayToDryer();
  TakeDryer();
  DryAt(lowDrop[13] + Vec2(0, -10), 12);
  EXPECT_EQ(spots().lowDrops[13].counter, 5);
  EXPECT_EQ(spots().lowDrops[13].sprite->getOpacity(), 5);
  EXPECT_EQ(state().dryerCountC, kDropHits);
  EXPECT_FALSE(parts().rubHintHand->isVisible());
  finger().up(lowDrop[13]);
  EXPECT_FALSE(parts().dryerInUse->isVisible());
  // Back at its place, shaking there.
  EXPECT_NEAR(parts().dryerInUse->getPositionX(), 654, 0.01);
  EXPECT_NEAR(parts().dryerInUse->getPositionY(), 719, 6.01);
  EXPECT_EQ(parts().rubHintHand->getPosition(), Vec2(192, 532));
  EXPECT_TRUE(parts().dryerIcon->isVisible());
  EXPECT_GT(parts().dryerIcon->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(engine::AudioPlayer::instance().isEffectPlaying(state().blowerSoundId));
  // Taken again, the counts go on from where they were.
  TakeDryer();
  DryAt(lowDrop[13] + Vec2(0, -10), 2);
  EXPECT_EQ(state().dryerCountC, kDropHits);
}

// ---- the shine and the exit ---------------------------------------------------------------------

TEST_F(WashFinishTest, TheShineEndsWithOnePhaseBurstAndNoToolBurst) {
  PlayToShinerReady();
  const int tools = timesPlayed("ToolComplete.mp3"), phases = timesPlayed("PhaseComplete.mp3");
  tap(iconAt(parts().shinerIcon));
  const double tapped = sinceBuilt();
  EXPECT_EQ(state().stage, Stage::kShining);
  EXPECT_TRUE(effectsOf("shining brush.mp3").back().loop);
  advanceTo(tapped + 16.95);
  EXPECT_EQ(state().stage, Stage::kShining);
  advanceTo(tapped + 17.05);
  EXPECT_EQ(state().stage, Stage::kExitReady);
  EXPECT_EQ(timesPlayed("dress up sparkle.mp3"), 1);
  EXPECT_FALSE(engine::AudioPlayer::instance().isEffectPlaying(state().shinerSoundId));
  EXPECT_EQ(parts().shutterButton->getPosition(), Vec2(715, 733));
  advanceTo(tapped + 19.15);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), phases);
  EXPECT_EQ(timesPlayed("VERY WELL DONE .mp3"), 1);
  advanceTo(tapped + 19.3);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), phases + 1);
  advanceTo(tapped + 21);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), phases + 1);
  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), tools) << "the pending tool burst was replaced";
  EXPECT_GE(parts().toolPanelLayer->getPositionY(), 100000) << "the tool panel away";
}

// Where a child may tap while the shine runs and after the exit tap: the switch, the truck, the
// floor and the six icons' places in the tool panel.
constexpr Vec2 kIdleTaps[] = {{715, 733}, {400, 500}, {200, 300}, {650, 700}, {124, 990},
                              {226, 992}, {329, 999}, {430, 996}, {536, 989}, {633, 993}};

TEST_F(WashFinishTest, TapsDuringTheShineAndAfterTheExitDoNothing) {
  PlayToShinerReady();
  tap(iconAt(parts().shinerIcon));
  const double tapped = sinceBuilt();
  for (double at : {0.5, 8.0, 16.5}) {
    advanceTo(tapped + at);
    const int taps = timesPlayed("Tap button.mp3");
    for (Vec2 p : kIdleTaps) tap(p);
    EXPECT_EQ(state().stage, Stage::kShining) << "at " << at;
    EXPECT_EQ(timesPlayed("Tap button.mp3"), taps) << "at " << at;
  }
  advanceTo(tapped + 17.1);
  tap({715, 733});
  const double exited = sinceBuilt();
  EXPECT_EQ(state().stage, Stage::kFinished);
  for (double at : {0.5, 6.5, 14.0}) {
    advanceTo(exited + at);
    const int taps = timesPlayed("Tap button.mp3"), shutters = timesPlayed("Shutter open close.mp3");
    for (Vec2 p : kIdleTaps) tap(p);
    EXPECT_EQ(state().stage, Stage::kFinished) << "at " << at;
    EXPECT_EQ(timesPlayed("Tap button.mp3"), taps) << "at " << at;
    EXPECT_EQ(timesPlayed("Shutter open close.mp3"), shutters) << "at " << at;
  }
}

TEST_F(WashFinishTest, TheExitSendsTheTruckOutThenTheAwardComesIsParkedAndNextPulses) {
  PlayToExitReady();
  const int shutters = timesPlayed("Shutter open close.mp3");
  tap({715, 733});
  const double exited = sinceBuilt();
  EXPECT_EQ(state().stage, Stage::kFinished);
  EXPECT_EQ(timesPlayed("Shutter open close.mp3"), shutters + 1);
  EXPECT_GE(parts().shutterButton->getPositionX(), 100000) << "parked again";
  advanceTo(exited + 1.05);
  EXPECT_EQ(timesPlayed("fire truck go.mp3"), 1);
  advanceTo(exited + 5.95);
  EXPECT_EQ(wash->awardScreen(), nullptr);
  EXPECT_TRUE(wash->panel()->isVisible());
  advanceTo(exited + 6.05);
  ASSERT_NE(wash->awardScreen(), nullptr);
  EXPECT_FLOAT_EQ(wash->awardScreen()->getScaleX(), 1.3f);
  EXPECT_EQ(wash->awardScreen()->getLocalZOrder(), 10000);
  EXPECT_FALSE(wash->panel()->isVisible());
  EXPECT_EQ(timesPlayed("Shutter open close.mp3"), shutters + 2);
  advanceTo(exited + 8.1);
  EXPECT_EQ(parts().truckLayer->getPosition(), Vec2(1500, 0));
  EXPECT_EQ(parts().shutter->getPosition(), Vec2(919, 197));
  advanceTo(exited + 12.45);
  EXPECT_LT(wash->awardScreen()->popupLayer->getPositionX(), 100000);
  advanceTo(exited + 12.55);
  EXPECT_EQ(wash->awardScreen()->popupLayer->getPosition(), Vec2(100000, 100000));
  EXPECT_EQ(wash->awardScreen()->boardLayer->getPosition(), Vec2(100000, 100000));
  engine::Node* next = wash->panelItem(SettingPanel::kNextTag);
  ASSERT_NE(next, nullptr);
  advanceTo(exited + 13.45);
  EXPECT_FALSE(wash->panel()->isVisible());
  EXPECT_EQ(next->getNumberOfRunningActions(), 0u);
  advanceTo(exited + 13.55);
  EXPECT_TRUE(wash->panel()->isVisible());
  EXPECT_EQ(next->getNumberOfRunningActions(), 1u);
  advanceTo(exited + 15.1);
  EXPECT_GT(next->getScale(), 1.0f) << "pulsing for good";
  EXPECT_EQ(h().runningLayerName(), "ph3_wash_view");
}
