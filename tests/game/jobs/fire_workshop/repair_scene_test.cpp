// Level 15's truck repair, the scene and its outside tools, played with a finger: the build, the
// rub tools over their spots, a released tool, the praise's guard, the pump, the icons that take
// no tap, and the finale's times.
#include <ostream>
#include <string>
#include <vector>

#include "TruckRepairFixture.h"
#include "engine/core/Random.h"
#include "engine/nodes/Menu.h"
#include "jobs/fire_missions/Achiment_screen.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SceneRegistry.h"

namespace {

using engine::Vec2;

// The names are compared whole, so the space before the dot is part of each. A fifth draw result
// plays nothing, which is why four names cover the praise.
constexpr const char* kPraiseVoices[] = {"BRAVO .mp3", "GOOD JOB .mp3", "GREAT WORK .mp3", "LOVELY .mp3"};
// The count is a running total for the test, so a caller that may have heard praise already takes
// the difference from an earlier reading.
int praisesPlayed() {
  int n = 0;
  for (const char* voice : kPraiseVoices) n += timesPlayed(voice);
  return n;
}
// A seed after which the next `draws` draws of the random source are all (or none, `silent`
// false) the praise's silent entry.
unsigned SeedWhosePraise(bool silent, int draws) {
  // Searches upwards from 1 with no limit, so keep the demand modest: 40 voiced draws in a row
  // have a chance of about 0.8^40, or one seed in 7500. The search itself uses up draws, so the
  // caller must seed again with the result.
  for (unsigned seed = 1;; ++seed) {
    engine::seedRandom(seed);
    bool fits = true;
    // A remainder of 2 is the silent entry. With `silent` false, draws leaving 0, 4 and 2 fail at
    // the third, and the next seed is tried.
    for (int i = 0; i < draws && fits; ++i) fits = (engine::random32() % 5 == 2) == silent;
    if (fits) return seed;
  }
}
// A ring placed at `at` (it fades in a frame or two later).
bool ringShownAt(HintAnimation* hint, Vec2 at) { return hint && hint->getRing()->getPosition() == at; }
// A missing ring counts as not hidden, so a null hint fails the test instead of passing unnoticed.
bool ringHidden(HintAnimation* hint) { return hint && hint->getRing()->getOpacity() == 0; }

class TruckRepairSceneTest : public TruckRepairTest {};

TEST_F(TruckRepairSceneTest, BuildsTheStageItsGlobalsAndTheOpening) {
  EXPECT_EQ(Which_level, 16);
  EXPECT_EQ(h().screens().back(), "Wyndalore : kalvorin_Ph10_TruckRepairing");
  EXPECT_EQ(timesPlayed("THE VAN NEEDS TO BE CLEANED AND REPAIRED.mp3"), 1);
  ASSERT_NE(particle_ph10, nullptr);
  EXPECT_EQ(particle_ph10->getParent(), scene);
  EXPECT_EQ(particle_ph10->getLocalZOrder(), 10000000);
  // The assertion stops the test at a null slot, before the next line reads through it.
  for (int k = 0; k < Ph10_TruckRepairing::kHintSlots; ++k) {
    ASSERT_NE(ph10_hint[static_cast<std::size_t>(k)], nullptr) << k;
    EXPECT_EQ(ph10_hint[static_cast<std::size_t>(k)]->getLocalZOrder(), 10000000);
  }
  EXPECT_EQ(scene->panel()->getLocalZOrder(), 100);
  EXPECT_FLOAT_EQ(parts().iris->getScale(), 17);
  EXPECT_FLOAT_EQ(scene->getScaleY(), 0.8f);
  EXPECT_FLOAT_EQ(parts().background->getScaleY(), 1.26f);
  // A spot starts at 255, which is both its full opacity and 51 hits of 5 each.
  for (const auto* spots : {&state().towelLevel})
    for (const RubSpot& spot : *spots) EXPECT_EQ(spot.counter, 255);
  for (const RubSpot& spot : state().brushLevel) EXPECT_EQ(spot.counter, 255);
  for (const RubSpot& spot : state().scratchLevel) EXPECT_EQ(spot.counter, 255);
  EXPECT_EQ(parts().towelIcon->getOpacity(), 255);
  // At the start 150 marks an icon that is greyed and not yet usable; the towel alone begins at
  // 255.
  for (engine::Sprite* icon : {parts().insideToolIcon, parts().brushIcon, parts().scratchToolIcon, parts().pumpIcon})
    EXPECT_EQ(icon->getOpacity(), 150);
  EXPECT_FALSE(popupopen);

  // The bar slides in over 2.5 s; the hand shows the towel at 2.7 s; the towel can be taken at once.
  EXPECT_GT(parts().toolBarLayer->getPositionY(), 0);
  EXPECT_FALSE(parts().hands.tool->isVisible());
  // The two waits fall either side of the hand's 2.7 s: at 2.6 s the bar has settled but no hand
  // shows, at 2.8 s it does.
  wait(2.6);
  EXPECT_FLOAT_EQ(parts().toolBarLayer->getPositionY(), 0);
  EXPECT_FALSE(parts().hands.tool->isVisible());
  wait(0.2);
  EXPECT_TRUE(parts().hands.tool->isVisible());
  h().backKey();
  EXPECT_EQ(h().runningLayerName(), "Ph10_TruckRepairing") << "the back key does nothing";
}

TEST_F(TruckRepairSceneTest, TheGlobalsAreClearedWhenTheSceneGoes) {
  engine::Director::instance().replaceScene(engine::Scene::create());
  // Frames must run for the replacement to take effect and the old scene to be destroyed; after
  // that, nothing here may read `scene` or its parts.
  h().step();
  h().step();
  EXPECT_EQ(particle_ph10, nullptr);
  for (HintAnimation* hint : ph10_hint) EXPECT_EQ(hint, nullptr);
}

// The rub tools over their spots, in the order a child plays them: each row takes the tool from
// its icon and rubs one spot; the hits it takes and what the other spots kept show that a move
// rubs one spot only.
TEST_F(TruckRepairSceneTest, EachRubToolCleansItsSpotsFiftyOneHitsEachOneSpotAMove) {
  // Just one of `three` and `two` is set, because the tools have spot arrays of different sizes;
  // `spot` indexes whichever is set. The pointers refer to the live state, so reading a row again
  // shows the hits made since.
  struct Row {
    const char* what;
    Vec2 icon;
    Vec2 at;
    const std::array<RubSpot, 3>* three;
    const std::array<RubSpot, 2>* two;
    std::size_t spot;
  };
  // The order matters for the stacked spots: the same finger position rubs spot 0 until it is
  // clean, and only then spot 2.
  const Row rows[] = {
      {"towel, right spot", kTowelIcon, kTowelRight, &state().towelLevel, nullptr, 1},
      {"towel, first stacked", kTowelIcon, kTowelStacked, &state().towelLevel, nullptr, 0},
      {"towel, second stacked", kTowelIcon, kTowelStacked, &state().towelLevel, nullptr, 2},
      {"brush, first", kBrushIcon, kBrushSpot[0], &state().brushLevel, nullptr, 0},
      {"brush, second", kBrushIcon, kBrushSpot[1], &state().brushLevel, nullptr, 1},
      {"brush, third", kBrushIcon, kBrushSpot[2], &state().brushLevel, nullptr, 2},
      {"scratch remover, first", kScratchIcon, kScratchSpot[0], nullptr, &state().scratchLevel, 0},
      {"scratch remover, second", kScratchIcon, kScratchSpot[1], nullptr, &state().scratchLevel, 1},
  };
  // Copies the values out, so a result stays a snapshot while the rubbing goes on.
  auto counters = [](const Row& row) {
    std::vector<int> c;
    if (row.three)
      for (const RubSpot& s : *row.three) c.push_back(s.counter);
    if (row.two)
      for (const RubSpot& s : *row.two) c.push_back(s.counter);
    return c;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Only the first brush row finds the icon still grey. The scratch remover gets no such help,
    // so its rows also depend on the finished brush having readied its icon.
    if (row.icon == kBrushIcon && state().pickedTool == 0 && parts().brushIcon->getOpacity() == 150)
      readyIcon(parts().brushIcon);  // the weld readies it
    std::vector<int> before = counters(row);
    const int bursts = timesPlayed("ToolComplete.mp3");
    down(row.icon);
    // Fifty hits take 250 off 255 and leave 5, one hit short of clean. Setting only this entry in
    // the snapshot makes the comparison cover the untouched spots too.
    rubAt(row.at, 50);
    std::vector<int> after = counters(row);
    before[row.spot] = 5;
    EXPECT_EQ(after, before) << "fifty hits on this spot, none elsewhere";
    // The sprite fades with its counter, so the dirt's opacity equals what is left to rub.
    EXPECT_EQ(row.three ? (*row.three)[row.spot].sprite->getOpacity() : (*row.two)[row.spot].sprite->getOpacity(), 5);
    rubAt(row.at, 1);
    before[row.spot] = 0;
    EXPECT_EQ(counters(row), before);
    // The completion sound is checked one frame after the last hit.
    h().step();
    EXPECT_EQ(timesPlayed("ToolComplete.mp3"), bursts + 1);
    up(row.at);
    wait(2.1);  // the praise's busy time
  }
  // Each towel hit adds one, whichever spot it lands on: 3 spots of 51 hits make 153, and both
  // dirt sprites use that total as their opacity.
  EXPECT_EQ(state().towelHits, 153);
  EXPECT_EQ(parts().towelIconDirt->getOpacity(), 153);
  EXPECT_EQ(parts().heldTowelDirt->getOpacity(), 153);
  EXPECT_EQ(parts().towelIcon->getOpacity(), 150) << "greyed and dirty";
  EXPECT_EQ(parts().pumpIcon->getOpacity(), 255) << "the scratch remover's step readies the pump";
  EXPECT_EQ(state().pickedTool, 0);
}

TEST_F(TruckRepairSceneTest, ThePanelHidesWhileATowelIsRubbedAndComesBackAtItsRelease) {
  down(kTowelIcon);
  rubAt(kTowelRight, 3);
  EXPECT_FALSE(scene->panel()->isVisible());
  up(kTowelRight);
  EXPECT_TRUE(scene->panel()->isVisible());
}

TEST_F(TruckRepairSceneTest, AReleasedToolKeepsItsCountersAndShowsAllItsRingsAgain) {
  rub(kTowelIcon, kTowelRight, 51);  // the right spot clean: its ring goes behind the scene
  down(kTowelIcon);
  // Ten hits bring the first stacked spot from 255 to 205; the one beneath it is not reached.
  rubAt(kTowelStacked, 10);
  up(kTowelStacked);
  EXPECT_EQ(state().pickedTool, 0);
  EXPECT_EQ(state().towelLevel[0].counter, 205);
  EXPECT_EQ(state().towelLevel[1].counter, 0);
  // Held tools are parked at this far-off position instead of being removed.
  EXPECT_EQ(parts().heldTowel->getPosition(), Vec2(100000, 100000));
  EXPECT_TRUE(parts().towelIcon->isVisible());
  EXPECT_EQ(parts().towelIcon->getNumberOfRunningActions(), 1u) << "pulsing again";
  EXPECT_TRUE(parts().hands.tool->isVisible());
  for (int slot = 1; slot <= 3; ++slot) EXPECT_TRUE(ringHidden(scene->ring(slot))) << slot;

  down(kTowelIcon);
  // Rings 1 and 3 share a position because their spots are stacked. Ring 2 returns as well, but
  // its negative order keeps it out of sight.
  EXPECT_TRUE(ringShownAt(scene->ring(1), {79, 235}));
  EXPECT_TRUE(ringShownAt(scene->ring(2), {673, 288})) << "the clean spot's ring too";
  EXPECT_EQ(scene->ring(2)->getLocalZOrder(), -1100) << "behind the scene";
  EXPECT_TRUE(ringShownAt(scene->ring(3), {79, 235}));
  // 205 needs just 41 more hits of 5, so a counter reset by the release would fail here.
  rubAt(kTowelStacked, 41);
  EXPECT_EQ(state().towelLevel[0].counter, 0) << "the count went on where it stopped";
}

TEST_F(TruckRepairSceneTest, TwoSpotsCleanWithinTwoSecondsGiveOnePraise) {
  readyIcon(parts().scratchToolIcon);
  down(kScratchIcon);
  // Both spots are brought to 5 first, so that one hit each finishes them well inside the praise's
  // busy time.
  rubAt(kScratchSpot[0], 50);
  rubAt(kScratchSpot[1], 50);
  // Forty voiced draws leave room for other users of the random source before the praise draws; a
  // silent result would make the count below meaningless.
  engine::seedRandom(SeedWhosePraise(false, 40));
  const int before = praisesPlayed();
  rubAt(kScratchSpot[0], 1);
  rubAt(kScratchSpot[1], 1);
  EXPECT_EQ(state().scratchLevel[1].counter, 0);
  EXPECT_EQ(praisesPlayed(), before + 1);
  EXPECT_TRUE(scene->praise().isBusy());
}

TEST_F(TruckRepairSceneTest, TheSilentPraiseStillBlocksForTwoSeconds) {
  engine::seedRandom(SeedWhosePraise(true, 1));
  scene->correctAppreciationVocal();
  EXPECT_TRUE(scene->praise().isBusy());
  EXPECT_EQ(praisesPlayed(), 0);
  wait(1.9);
  // With a voiced draw next, a count of zero can only mean that the call was dropped, not that it
  // drew the silent entry.
  engine::seedRandom(SeedWhosePraise(false, 1));
  scene->correctAppreciationVocal();
  EXPECT_EQ(praisesPlayed(), 0) << "dropped while busy";
  wait(0.2);
  EXPECT_FALSE(scene->praise().isBusy());
  engine::seedRandom(SeedWhosePraise(false, 1));
  scene->correctAppreciationVocal();
  EXPECT_EQ(praisesPlayed(), 1);
}

TEST_F(TruckRepairSceneTest, ThePumpIsFittedThenThreeMovesOnItsHandleFillTheTyre) {
  wait(2.5);  // the bar has slid in
  readyIcon(parts().pumpIcon);
  down(kPumpIcon);
  EXPECT_EQ(state().pickedTool, Ph10_TruckRepairing::kPump);
  EXPECT_TRUE(ringShownAt(scene->ring(6), {339, 291}));
  move({400, 500});
  EXPECT_EQ(parts().pumpIcon->getOpacity(), 255) << "not there yet";
  move(kPumpFit);
  // A fitted pump's icon is at 149, one below the 150 of a greyed icon, so the two states can be
  // told apart.
  EXPECT_EQ(parts().pumpIcon->getOpacity(), 149);
  EXPECT_FALSE(parts().pumpIcon->isVisible());
  EXPECT_EQ(parts().pumpLayer->getPosition(), Vec2(0, 0));
  // Fitting lets go of the tool while the finger is still down; the release that follows has
  // nothing to drop.
  EXPECT_EQ(state().pickedTool, 0);
  EXPECT_EQ(timesPlayed("objects put.mp3"), 1);
  up(kPumpFit);
  EXPECT_TRUE(parts().hands.pump->isVisible());

  // Two strokes, the finger lifted; a touch elsewhere moving over the head pumps nothing.
  down(kPumpHandle);
  EXPECT_EQ(state().pumpHandleHeld, 1);
  // While the handle is held, each move over the head is one stroke, even when the finger shifts
  // by a single unit.
  move(kStrokeAt);
  move({kStrokeAt.x + 1, kStrokeAt.y});
  EXPECT_EQ(state().pumpStrokes, 2);
  EXPECT_EQ(timesPlayed("air fill in tyre.mp3"), 2);
  EXPECT_EQ(timesPlayed("KEEP IT UP .mp3"), 1);
  EXPECT_EQ(parts().tyre->imageName(), "ph10_Engineview_truck_Tyre-Animation_2.png");
  up(kStrokeAt);
  EXPECT_EQ(state().pumpHandleHeld, 0);
  // This touch begins away from the handle, so `pumpHandleHeld` stays 0 and the same move counts
  // for nothing.
  down({600, 600});
  move(kStrokeAt);
  up(kStrokeAt);
  EXPECT_EQ(state().pumpStrokes, 2) << "a new touch on the handle is needed";

  // The third stroke fills the tyre; the handle takes no touch after it.
  down(kPumpHandle);
  move(kStrokeAt);
  EXPECT_EQ(state().pumpStrokes, 3);
  EXPECT_EQ(parts().tyre->imageName(), "ph10_Engineview_truck_Tyre-Animation_3.png");
  EXPECT_EQ(parts().hands.pump->getOpacity(), 0);
  EXPECT_FLOAT_EQ(parts().truckLayer->getRotation(), 0.4f);
  up(kStrokeAt);
  wait(1.2);
  EXPECT_EQ(parts().pumpLayer->getPosition(), Vec2(100000, 100000));
  EXPECT_TRUE(parts().pumpIcon->isVisible());
  EXPECT_EQ(parts().pumpIcon->getOpacity(), 149);
  // Ring 6, which marked where the pump fits, is used again for the next job.
  EXPECT_TRUE(ringShownAt(scene->ring(6), {109, 451})) << "on the broken headlight";
  EXPECT_FLOAT_EQ(parts().toolBarLayer->getPositionY(), 200) << "the bar slid out of view";
  down(kPumpHandle);
  EXPECT_EQ(state().pumpHandleHeld, 0);
  move(kStrokeAt);
  up(kStrokeAt);
  EXPECT_EQ(state().pumpStrokes, 3);
  EXPECT_EQ(timesPlayed("air fill in tyre.mp3"), 3);
}

TEST_F(TruckRepairSceneTest, GreyedAndFittedIconsTakeNoTap) {
  struct Case {
    const char* what;
    Vec2 icon;
  };
  const Case notYet[] = {{"inside-injury tool", kInsideToolIcon},
                         {"brush", kBrushIcon},
                         {"scratch remover", kScratchIcon},
                         {"pump", kPumpIcon}};
  for (const Case& c : notYet) {
    SCOPED_TRACE(c.what);
    // These taps come before any tool has been readied, so each icon is still at its starting
    // grey.
    tap(c.icon);
    EXPECT_EQ(state().pickedTool, 0);
  }
  CleanWithTowel();
  tap(kTowelIcon);
  EXPECT_EQ(state().pickedTool, 0) << "the done towel";
  EXPECT_TRUE(parts().towelIcon->isVisible());

  readyIcon(parts().pumpIcon);
  down(kPumpIcon);
  move(kPumpFit);
  up(kPumpFit);
  // The hidden icon's place must not pick the pump up again, and the fitted layer must stay where
  // it is.
  tap(kPumpIcon);
  EXPECT_EQ(state().pickedTool, 0) << "the fitted pump";
  EXPECT_EQ(parts().pumpLayer->getPosition(), Vec2(0, 0));
}

TEST_F(TruckRepairSceneTest, TheFinaleShowsTheAwardAtTwoParksItAtSevenAndThePanelAtTen) {
  const double t0 = sceneTime();
  scene->levelcmpt();
  EXPECT_EQ(timesPlayed("VERY WELL DONE .mp3"), 1);
  engine::MenuItemImage* next = scene->panelItem(SettingPanel::kNextTag);
  ASSERT_NE(next, nullptr);
  EXPECT_GT(next->getNumberOfRunningActions(), 0u) << "next pulses at once";
  h().step();
  EXPECT_TRUE(particle_ph10->isPhaseComplete());

  wait(1.9);
  EXPECT_EQ(scene->awardScreen(), nullptr);
  wait(0.2);
  ASSERT_NE(scene->awardScreen(), nullptr);
  EXPECT_EQ(scene->awardScreen()->getLocalZOrder(), 1215752192);
  EXPECT_TRUE(scene->panel()->isVisible()) << "the panel stays usable around the award";
  // Each wait is worked out from the time already spent, so frame rounding does not add up: about
  // 2.1 s have gone, leaving 4.8 s to reach 6.9, and the next 0.2 s crosses 7.
  wait(7 - (sceneTime() - t0) - 0.1);
  EXPECT_NE(scene->awardScreen()->popupLayer->getPositionX(), 100000);
  wait(0.2);
  EXPECT_EQ(scene->awardScreen()->popupLayer->getPositionX(), 100000);

  // The panel was visible all along, so it is hidden here to make its return at ten seconds
  // something that can be seen.
  scene->ShowPanel(false);
  wait(10 - (sceneTime() - t0) - 0.1);
  EXPECT_FALSE(scene->panel()->isVisible());
  wait(0.2);
  EXPECT_TRUE(scene->panel()->isVisible());
  EXPECT_EQ(h().runningLayerName(), "Ph10_TruckRepairing") << "the scene stays until the panel leads out";
}

}  // namespace

namespace {

// The panel leaves the scene before it opens its target, so previous is offered only with the
// truck wash there to open.
TEST_F(TruckRepairSceneTest, ThePreviousItemLeadsToTheWashOrIsNotOffered) {
  engine::MenuItemImage* previous = scene->panelItem(SettingPanel::kPreviousTag);
  ASSERT_NE(previous, nullptr);
  EXPECT_GT(previous->getScale(), 0) << "the wash (or its stand-in) is there";

  if (!isSceneBuilt("ph3_wash_view")) {
    // With a null factory the wash counts as having nothing to open. The scene is then opened
    // afresh, and its new panel has the item shrunk to nothing and disabled.
    registerSceneFactory("ph3_wash_view", nullptr);
    auto* again = open<Ph10_TruckRepairing>(Ph10_TruckRepairing::createScene());
    ASSERT_NE(again, nullptr);
    previous = again->panelItem(SettingPanel::kPreviousTag);
    EXPECT_EQ(previous->getScale(), 0);
    EXPECT_FALSE(previous->isEnabled());
  }
}

}  // namespace
