// The workshop's tool mechanics on a small bench scene: a tool that follows the finger over a
// few dirty spots, rubbing them as the workshop scenes do (a hit makes dirt fly and the tool's
// sound start, a spot that gets clean bursts and is praised).
#include "jobs/fire_workshop/WorkshopTools.h"

#include <array>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/testing/Harness.h"
#include "helpers/GameFixture.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SceneLayer.h"

// Outside the unnamed namespace: the scene log names it "ToolBench".
class ToolBench : public SceneLayerOf<ToolBench> {
 public:
  static constexpr engine::Size kSpotSize{40, 40};
  static constexpr engine::Size kToolSize{20, 20};
  static constexpr engine::Vec2 kDirtPoint{239, 367};
  static constexpr float kBusyTime = 3.0f, kThrottle = 1.4f, kRearm = 0.35f;
  static constexpr const char* kScrub = "scrubber.mp3";
  static constexpr std::array<const char*, 1> kOneVoice = {"GOOD JOB .mp3"};

  // What the next bench is built with.
  static inline std::vector<engine::Vec2> spotsAt;
  static inline RubRule rule{3, 3};
  static inline std::span<const char* const> voices = kOneVoice;

  ToolBench() : praise(this, voices, kBusyTime), dirt(this, kThrottle), scrub(this, kScrub, kRearm, "scrubber_sound") {}

  bool init() override {
    if (!SceneLayer::init()) return false;
    bursts = AddParticleLayer(100);
    for (engine::Vec2 at : spotsAt) {
      engine::Node* sprite = engine::Node::create();
      sprite->setContentSize(kSpotSize);
      sprite->setAnchorPoint({0.5f, 0.5f});
      sprite->setPosition(at);
      addChild(sprite, 10);
      spots.push_back({sprite});
    }
    tool = engine::Node::create();
    tool->setContentSize(kToolSize);
    tool->setAnchorPoint({0.5f, 0.5f});
    tool->setPosition(-1000, -1000);
    addChild(tool, 20);
    SetUpSceneInput(1.0f);
    return true;
  }
  std::string className() const override { return "ToolBench"; }

  bool onTouchesBegan(engine::Touch*, engine::Event*) override {
    tool->setPosition(touchPoint());
    scrub.Take();
    return true;
  }
  void onTouchesMoved(engine::Touch*, engine::Event*) override {
    tool->setPosition(touchPoint());
    hits.assign(spots.size(), RubHit::kNone);
    for (std::size_t i = 0; i < spots.size(); ++i) {
      hits[i] = spots[i].Rub(tool->getBoundingBox(), rule);
      if (hits[i] == RubHit::kNone) continue;
      dirt.Emit(kDirtPoint);
      scrub.OnHit();
      if (hits[i] == RubHit::kClean) {
        praise.correctAppreciationVocal();
        bursts->ResetParticle(false, spots[i].sprite->getPosition(), 0);
      }
    }
  }
  void onTouchesEnded(engine::Touch*, engine::Event*) override { scrub.Stop(); }

  std::vector<engine::ParticleSystem*> emitters() const {
    std::vector<engine::ParticleSystem*> out;
    for (engine::Node* child : getChildren())
      if (auto* p = dynamic_cast<engine::ParticleSystem*>(child)) out.push_back(p);
    return out;
  }

  Praise praise;
  DirtThrottle dirt;
  ToolSound scrub;
  std::vector<RubSpot> spots;
  std::vector<RubHit> hits;
  engine::Node* tool = nullptr;
  ParticleSetup* bursts = nullptr;
};

namespace {

using engine::Rect;
using engine::Vec2;

constexpr Vec2 kSpot{400, 400};
constexpr double kFrame = 1.0 / 60;

class ToolMechanicsTest : public GameTest {
 protected:
  bool launchesGame() override { return false; }
  void SetUp() override {
    GameTest::SetUp();
    setLaunchValues();
    ToolBench::spotsAt = {kSpot};
    ToolBench::rule = {3, 3};
    ToolBench::voices = ToolBench::kOneVoice;
  }
  ToolBench* build() {
    bench = open<ToolBench>(ToolBench::createScene());
    finger = std::make_unique<LayerFinger>(h(), bench);
    return bench;
  }
  // The finger down at `at`; rub() then moves it a pixel to and fro about there, so that every
  // frame delivers a move.
  void press(Vec2 at) {
    finger->down(at);
    aside_ = true;
  }
  void moveOver(Vec2 at) {
    finger->move(at + Vec2(aside_ ? 1.0f : 0.0f, 0));
    aside_ = !aside_;
  }
  void rub(Vec2 at, int moves) {
    for (int i = 0; i < moves; ++i) moveOver(at);
  }
  // Rubs for `seconds`, returning the times at which `count()` grew.
  template <class Count>
  std::vector<double> rubFor(Vec2 at, double seconds, Count count) {
    std::vector<double> grew;
    std::size_t seen = count();
    const double end = h().now() + seconds;
    while (h().now() < end - 1e-9) {
      moveOver(at);
      if (count() > seen) grew.push_back(h().now());
      seen = count();
    }
    return grew;
  }

  ToolBench* bench = nullptr;
  std::unique_ptr<LayerFinger> finger;

 private:
  bool aside_ = true;
};

// ---- the spots' arithmetic ----------------------------------------------------------------------

struct SpotCase {
  const char* tool;
  RubRule rule;
  int landing;  // hits that land before the counter is below the step
  int firstClean;  // the hit that first reports clean (0: none)
  int endsAt;  // the counter after the last hit that lands
};
void PrintTo(const SpotCase& c, std::ostream* os) { *os << c.tool; }

class RubSpotTest : public ToolMechanicsTest, public ::testing::WithParamInterface<SpotCase> {};

// Every hit takes one step and shows the counter as the opacity; a spot clean at "at most 3"
// takes one more hit to 0 and reports clean again; a counter below the step takes no hit.
TEST_P(RubSpotTest, HitsUntilCleanThenTheNextHit) {
  const SpotCase& c = GetParam();
  ToolBench::rule = c.rule;
  build();
  RubSpot& spot = bench->spots[0];
  press(kSpot);
  for (int hit = 1; hit <= c.landing + 1; ++hit) {
    moveOver(kSpot);
    const RubHit expected = hit > c.landing                         ? RubHit::kNone
                            : (c.firstClean && hit >= c.firstClean) ? RubHit::kClean
                                                                    : RubHit::kHit;
    ASSERT_EQ(bench->hits[0], expected) << "hit " << hit;
    ASSERT_EQ(spot.sprite->getOpacity(), spot.counter) << "hit " << hit;
  }
  EXPECT_EQ(spot.counter, c.endsAt);
}

INSTANTIATE_TEST_SUITE_P(WorkshopTools, RubSpotTest,
                         ::testing::Values(SpotCase{"wash jet", {3, 3}, 85, 84, 0},
                                           SpotCase{"tyre cleaner", {1, 0}, 255, 255, 0},
                                           SpotCase{"shower cell", {5, RubRule::kNoCleanTest}, 51, 0, 0},
                                           SpotCase{"dryer drop", {25, RubRule::kNoCleanTest}, 10, 0, 5}));

struct BoxCase {
  const char* what;
  Rect tool;
  bool hits;
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.what; }

class RubBoxTest : public ::testing::TestWithParam<BoxCase> {};

// The spot is (380, 380, 40, 40): a tool box that only shares an edge or a corner with it hits.
TEST_P(RubBoxTest, BoxesThatShareAnEdgeMeet) {
  const BoxCase& c = GetParam();
  RubSpot spot;
  const RubHit hit = spot.Rub(c.tool, Rect(380, 380, 40, 40), {3, 3});
  EXPECT_EQ(hit != RubHit::kNone, c.hits);
  EXPECT_EQ(spot.counter, c.hits ? 252 : 255);
}

INSTANTIATE_TEST_SUITE_P(WorkshopTools, RubBoxTest,
                         ::testing::Values(BoxCase{"over it", Rect(390, 390, 20, 20), true},
                                           BoxCase{"its right edge", Rect(420, 390, 20, 20), true},
                                           BoxCase{"its bottom edge", Rect(390, 360, 20, 20), true},
                                           BoxCase{"its top right corner", Rect(420, 420, 20, 20), true},
                                           BoxCase{"just right of it", Rect(420.5f, 390, 20, 20), false},
                                           BoxCase{"just below it", Rect(390, 359.5f, 20, 20), false}));

TEST_F(ToolMechanicsTest, AToolBoxBesideTheSpotRubsNothing) {
  build();
  press(kSpot + Vec2(31, 0));
  rub(kSpot + Vec2(31, 0), 10);  // the tool's box starts one pixel right of the spot's
  EXPECT_EQ(bench->spots[0].counter, RubSpot::kDirty);
  EXPECT_TRUE(bench->emitters().empty());
  EXPECT_EQ(timesPlayed(ToolBench::kScrub), 0);
}

// ---- the praise ---------------------------------------------------------------------------------

TEST_F(ToolMechanicsTest, PraiseWithinItsBusyTimeIsDroppedAndAfterItStopsTheLastVoice) {
  build();
  const char* voice = ToolBench::kOneVoice[0];
  EXPECT_TRUE(bench->praise.correctAppreciationVocal());
  h().advance(ToolBench::kBusyTime - 0.1);
  EXPECT_FALSE(bench->praise.correctAppreciationVocal());
  EXPECT_EQ(timesPlayed(voice), 1);

  h().advance(0.2);
  EXPECT_FALSE(bench->praise.isBusy());
  EXPECT_TRUE(bench->praise.correctAppreciationVocal());
  const auto played = effectsOf(voice);
  ASSERT_EQ(played.size(), 2u);
  EXPECT_GE(played[0].stopTime, 0) << "the second voice stops the first by its id";
  EXPECT_EQ(played[1].id, bench->praise.voiceId());
  EXPECT_LT(played[1].stopTime, 0);
}

TEST_F(ToolMechanicsTest, ASilentPraiseStillSetsTheGuard) {
  static constexpr std::array<const char*, 2> kSilent = {nullptr, ""};
  ToolBench::voices = kSilent;
  build();
  const std::size_t before = engine::AudioPlayer::instance().effectRecords().size();
  EXPECT_TRUE(bench->praise.correctAppreciationVocal());
  EXPECT_TRUE(bench->praise.isBusy());
  EXPECT_FALSE(bench->praise.correctAppreciationVocal());
  EXPECT_EQ(engine::AudioPlayer::instance().effectRecords().size(), before);
}

TEST_F(ToolMechanicsTest, ThePraiseIsDrawnFromTheScenesListByTheRandomSource) {
  static constexpr std::array<const char*, 9> kWash = {"AHA THAT'S MUCH BETTER .mp3",
                                                       "amazing.mp3",
                                                       "AWESOME WORK .mp3",
                                                       "FANTASTIC JOB.mp3",
                                                       "GOOD JOB .mp3",
                                                       "LOVELY .mp3",
                                                       "PERFECT .mp3",
                                                       "THAT'S NICE .mp3",
                                                       "WELL DONE .mp3"};
  ToolBench::voices = kWash;
  build();
  for (std::uint32_t seed : {3u, 4u, 5u}) {
    engine::seedRandom(seed);
    const char* expected = kWash[engine::random32() % kWash.size()];
    engine::seedRandom(seed);
    bench->praise.actionfinished();
    const int before = timesPlayed(expected);
    bench->praise.correctAppreciationVocal();
    EXPECT_EQ(timesPlayed(expected), before + 1) << "seed " << seed;
  }
}

// Two spots that get clean in one move praise once and burst once, at the spot tested last.
TEST_F(ToolMechanicsTest, TwoSpotsCleanInOneMoveGiveOneBurstAtTheLast) {
  ToolBench::spotsAt = {{390, 400}, {410, 400}};
  build();
  for (RubSpot& spot : bench->spots) spot.Set(5);
  press({400, 400});
  rub({400, 400}, 1);
  ASSERT_EQ(bench->hits, (std::vector<RubHit>{RubHit::kClean, RubHit::kClean}));
  h().step(2);

  EXPECT_EQ(timesPlayed("ToolComplete.mp3"), 1);
  EXPECT_EQ(timesPlayed(ToolBench::kOneVoice[0]), 1);
  int bursts = 0;
  for (engine::Node* child : bench->bursts->getChildren())
    if (child->imageName() == "ToolCompleteParticle.plist") {
      ++bursts;
      EXPECT_EQ(child->getPosition(), Vec2(410, 400));
    }
  EXPECT_EQ(bursts, 1);
}

// ---- the dirt throttle and the tool's sound -----------------------------------------------------

TEST_F(ToolMechanicsTest, RubbingWithoutPauseMakesOneDirtEmitterPerInterval) {
  ToolBench::rule = {1, 0};
  build();
  press(kSpot);
  const double start = h().now() + kFrame;
  const auto made = rubFor(kSpot, 3.0, [this] { return bench->emitters().size(); });

  ASSERT_EQ(made.size(), 3u);
  // Each one a frame after the interval ran out: the move of that frame came before the timer.
  for (std::size_t i = 0; i < made.size(); ++i)
    EXPECT_NEAR(made[i] - start, 1.4 * static_cast<double>(i), 2.5 * kFrame * static_cast<double>(i) + 1e-6) << i;
  for (engine::ParticleSystem* emitter : bench->emitters()) {
    EXPECT_EQ(emitter->imageName(), DirtThrottle::kDirtParticle);
    EXPECT_EQ(emitter->getPosition(), ToolBench::kDirtPoint);
    EXPECT_EQ(emitter->getLocalZOrder(), DirtThrottle::kDirtZOrder);
  }
  EXPECT_EQ(bench->dirt.current(), bench->emitters().back());
}

// A tool whose dirt looks different (the repair's engine brush) shares the scene's one throttle.
TEST_F(ToolMechanicsTest, DirtOfAnotherLookWaitsForTheSameInterval) {
  build();
  ASSERT_NE(bench->dirt.Emit(ToolBench::kDirtPoint), nullptr);
  EXPECT_EQ(bench->dirt.Emit(ToolBench::kDirtPoint, "Z_hornDirtCleaning.plist", 1000), nullptr);
  h().advance(ToolBench::kThrottle + kFrame);
  engine::ParticleSystem* other = bench->dirt.Emit(Vec2(381, 381), "Z_hornDirtCleaning.plist", 1000);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->imageName(), "Z_hornDirtCleaning.plist");
  EXPECT_EQ(other->getLocalZOrder(), 1000);
  EXPECT_EQ(other->getPosition(), Vec2(381, 381));
  EXPECT_EQ(bench->dirt.current(), other);
  EXPECT_EQ(bench->emitters().size(), 2u);
}

TEST_F(ToolMechanicsTest, TheRubSoundStartsAtMostOncePerInterval) {
  ToolBench::rule = {1, 0};
  build();
  press(kSpot);
  const auto started = rubFor(kSpot, 1.0, [] { return static_cast<std::size_t>(timesPlayed(ToolBench::kScrub)); });

  ASSERT_EQ(started.size(), 3u);
  for (std::size_t i = 1; i < started.size(); ++i) {
    EXPECT_GE(started[i] - started[i - 1], ToolBench::kRearm - 1e-6);
    EXPECT_LE(started[i] - started[i - 1], ToolBench::kRearm + 2.5 * kFrame);
  }
}

TEST_F(ToolMechanicsTest, ReleasingTheToolStopsItsSoundAndTheReArmUntilItIsTakenAgain) {
  ToolBench::rule = {1, 0};
  build();
  press(kSpot);
  rub(kSpot, 6);  // the sound started at the first move, 0.1 s ago
  finger->up(kSpot);
  auto played = effectsOf(ToolBench::kScrub);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_GE(played[0].stopTime, 0);
  EXPECT_FALSE(bench->isScheduled("scrubber_sound"));

  h().advance(1.0);
  EXPECT_FALSE(bench->scrub.isReady()) << "the cancelled re-arm never ran";
  press(kSpot);
  rub(kSpot, 1);
  played = effectsOf(ToolBench::kScrub);
  ASSERT_EQ(played.size(), 2u) << "the first hit after taking the tool again starts it";
  EXPECT_EQ(played[1].id, bench->scrub.soundId());
}

// The settings panel's navigation cancels the scene's timers, the mechanics' one-shots with them.
TEST_F(ToolMechanicsTest, TheOneShotsAreTheScenesTimers) {
  ToolBench::rule = {1, 0};
  build();
  press(kSpot);
  rub(kSpot, 1);
  bench->praise.correctAppreciationVocal();
  for (const char* step : {"actionfinished", "Particlestop", "scrubber_sound"})
    EXPECT_TRUE(bench->isScheduled(step)) << step;
  bench->unscheduleAllCallbacks();
  h().advance(ToolBench::kBusyTime + 0.1);
  EXPECT_TRUE(bench->praise.isBusy());
  EXPECT_TRUE(bench->dirt.isBusy());
  EXPECT_FALSE(bench->scrub.isReady());
}

// ---- ready icons --------------------------------------------------------------------------------

TEST_F(ToolMechanicsTest, AReadyIconPulsesUntilTakenAndEachCallAddsAPulse) {
  build();
  engine::Node* icon = engine::Node::create();
  engine::Node* hand = engine::Node::create();
  icon->setOpacity(ToolOpacity::kNotYet);
  hand->setVisible(false);
  bench->addChild(icon);
  bench->addChild(hand);

  MakeToolReady(icon, kStretchPulse, hand, Vec2(160, 904));
  EXPECT_EQ(icon->getOpacity(), ToolOpacity::kReady);
  EXPECT_TRUE(hand->isVisible());
  EXPECT_EQ(hand->getPosition(), Vec2(160, 904));
  h().advance(0.2 + kFrame / 2);
  EXPECT_NEAR(icon->getScaleY(), 1.15f, 0.02f);
  EXPECT_NEAR(icon->getScaleX(), 1.0f, 1e-6f);

  MakeToolReady(icon, kStretchPulse);
  EXPECT_EQ(icon->getNumberOfRunningActions(), 2u);
  TakeTool(icon);
  EXPECT_EQ(icon->getNumberOfRunningActions(), 0u);
}

// An icon may pulse before its tool can be taken (the repair's x-ray icon): the pulse alone.
TEST_F(ToolMechanicsTest, APulseAloneLeavesTheIconGreyed) {
  build();
  engine::Node* icon = engine::Node::create();
  icon->setOpacity(ToolOpacity::kNotYet);
  bench->addChild(icon);
  StartReadyPulse(icon, kDipPulse);
  h().advance(0.5 + kFrame / 2);
  EXPECT_NEAR(icon->getScaleX(), 0.9f, 0.02f);
  EXPECT_EQ(icon->getOpacity(), ToolOpacity::kNotYet);
  StartReadyPulse(nullptr, kDipPulse);  // a missing icon: nothing
}

}  // namespace
