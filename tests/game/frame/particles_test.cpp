// The completion-burst layer driven through the director: which effect and sound a request gives,
// where and when; that a request while one is pending replaces it; that a scene change cancels a
// pending burst; and how the sparkle sounds are drawn.
#include "toolkit/ParticleSetup.h"

#include <array>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Journal.h"
#include "engine/core/Random.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "toolkit/TransitionRoundFade.h"

using engine::Size;
using engine::Vec2;

namespace {

// Length of one harness step; bursts can fire only on these steps, so time checks allow one frame.
constexpr double kFrame = 1.0 / 60.0;
constexpr double kTimeEps = 1e-6;
// 1152 x 2048: screen factors 1.5 across and 2 up.
constexpr Size kWideFactors{1152, 2048};

// The order matters: the random-pick test indexes this array with the two low bits of the number
// drawn.
const std::array<std::string, 4> kSparkles = {"Sparkle 1.mp3", "Sparkle 2.mp3", "Sparkle 3.mp3", "Sparkle 4.mp3"};

engine::testing::HarnessOptions burstOptions(Size frame, bool withAssets, uint32_t seed) {
  engine::testing::HarnessOptions o;
  // With assets left out, the effect descriptions cannot be loaded, which keeps emitters from
  // drawing random numbers.
  if (withAssets) o.assetsDir = TEST_ASSETS_DIR;
  o.frameSize = frame;
  o.seed = seed;
  return o;
}

// A running scene whose layer holds a completion-burst layer.
class BurstScene {
 public:
  // Builds scene, layer and burst layer, then runs one frame so the scene is live before a test
  // starts. Only then is the journal cleared and t0 taken, so sounds and times count from the
  // test's own first request.
  explicit BurstScene(Size frame = {768, 1024}, bool withAssets = true, uint32_t seed = 1)
      : h(burstOptions(frame, withAssets, seed)) {
    scene = engine::Scene::create();
    auto* layer = engine::Layer::create();
    scene->addChild(layer);
    bursts = ParticleSetup::create();
    layer->addChild(bursts, 100);
    engine::Director::instance().runWithScene(scene);
    h.step();
    engine::Journal::clear();
    t0 = h.now();
  }
  // The body runs before the members are destroyed, so released nodes are freed while the harness
  // is still alive.
  ~BurstScene() { engine::AutoreleasePool::drain(); }

  // Steps whole frames until t seconds after t0, and does nothing if that time has passed. The
  // small slack stops a rounding error from adding a frame: at(1.0) from the start takes 60 steps,
  // not 61.
  void at(double t) {
    while (h.now() - t0 < t - 1e-7) h.step();
  }

  struct Played {
    std::string file;
    double t;  // since t0
  };
  std::vector<Played> played() const {
    std::vector<Played> out;
    // Keeps the play entries alone. The empty defaults let an entry without the field be read
    // without failing, and times are shifted to count from t0.
    for (const engine::JournalEntry& e : engine::Journal::entries())
      if (e.kind == "sound" && e.fields.value("op", "") == "play")
        out.push_back({e.fields.value("file", ""), e.t - t0});
    return out;
  }
  std::vector<engine::ParticleSystem*> systems() const {
    std::vector<engine::ParticleSystem*> out;
    // The cast keeps just the emitters, should the layer have children of other kinds.
    for (engine::Node* n : bursts->getChildren())
      if (auto* p = dynamic_cast<engine::ParticleSystem*>(n)) out.push_back(p);
    return out;
  }

  // Declared first, so it is built before the constructor body creates any node and is destroyed
  // after the other members.
  engine::testing::Harness h;
  engine::Scene* scene = nullptr;
  ParticleSetup* bursts = nullptr;
  double t0 = 0;
};

enum class Form { First, Second };

// Lets one test drive both request calls with the same arguments.
void request(ParticleSetup* bursts, Form form, bool phase, Vec2 position, float delay) {
  if (form == Form::First) bursts->ResetParticle(phase, position, delay);
  else bursts->ResetParticle1(phase, position, delay);
}

bool isSparkle(const std::string& file) {
  for (const std::string& s : kSparkles)
    if (s == file) return true;
  return false;
}

// ---- one burst ---------------------------------------------------------------------------------

struct BurstCase {
  const char* name;
  Form form;
  bool phase;
  // Kept apart from shownAt, because the first form does not show a phase burst at the point asked
  // for.
  Vec2 requested;
  float delay;
  const char* plist;
  Vec2 shownAt;
  int z;
  const char* sound;  // "" for one of the sparkles
};

class BurstTest : public ::testing::TestWithParam<BurstCase> {};

// Follows one request through its life: stored at once, silent until its delay, then one sound and
// one emitter, and nothing more afterwards.
TEST_P(BurstTest, FiresOnceAfterItsDelayWithItsEffectAndSound) {
  const BurstCase c = GetParam();
  BurstScene s(kWideFactors);
  request(s.bursts, c.form, c.phase, c.requested, c.delay);
  // Flag and position are stored with the request, before the burst fires. The position is the one
  // requested, even where the effect will appear elsewhere: {100, 100} is kept although the burst
  // shows at {576, 2048}.
  EXPECT_EQ(s.bursts->isPhaseComplete(), c.phase);
  EXPECT_EQ(s.bursts->getBurstPosition(), c.requested);
  if (c.delay > 0) {
    // Two frames early leaves room for rounding on either side. A zero delay has no time before it
    // to check, hence the condition.
    s.at(c.delay - 2 * kFrame);
    EXPECT_TRUE(s.played().empty());
    EXPECT_TRUE(s.systems().empty());
  }
  s.at(c.delay + kFrame);
  auto played = s.played();
  ASSERT_EQ(played.size(), 1u);
  // An empty expected name means that any of the four sparkles will do, since the random pick is
  // not fixed here.
  if (*c.sound) EXPECT_EQ(played[0].file, c.sound);
  else EXPECT_TRUE(isSparkle(played[0].file)) << played[0].file;
  // A zero delay fires in the next frame.
  EXPECT_GE(played[0].t, std::max<double>(c.delay, kFrame) - kTimeEps);
  EXPECT_LE(played[0].t, c.delay + kFrame + kTimeEps);
  // The size check above guarantees that a sound was played, so back() has a record to return.
  const engine::EffectRecord& effect = engine::AudioPlayer::instance().effectRecords().back();
  EXPECT_FALSE(effect.loop);
  EXPECT_EQ(effect.pitch, 1.0f);
  EXPECT_EQ(effect.pan, 0.0f);
  EXPECT_EQ(effect.gain, 1.0f);

  auto systems = s.systems();
  ASSERT_EQ(systems.size(), 1u);
  EXPECT_EQ(systems[0]->imageName(), c.plist);
  EXPECT_EQ(systems[0]->getPosition(), c.shownAt);
  EXPECT_EQ(systems[0]->getLocalZOrder(), c.z);
  // The emitter is stretched by the screen factors, across and up separately, so a single common
  // scale would fail one of these two checks.
  EXPECT_FLOAT_EQ(systems[0]->getScaleX(), 1.5f);
  EXPECT_FLOAT_EQ(systems[0]->getScaleY(), 2.0f);

  // One burst per request; the layer keeps the effect after it has died down.
  s.at(c.delay + 5);
  EXPECT_EQ(s.played().size(), 1u);
  EXPECT_EQ(s.systems().size(), 1u);
}

// The top centre for this frame is 1152 / 2 = 576 across and the full 2048 up. Phase bursts sit at
// z-order 9990, below tool bursts at 10000, in both forms.
INSTANTIATE_TEST_SUITE_P(ParticleSetup, BurstTest,
                         ::testing::Values(
                             // The first form puts a phase burst at the top centre, whatever was asked.
                             BurstCase{"PhaseAtTopCentre",
                                       Form::First,
                                       true,
                                       {100, 100},
                                       1.0f,
                                       "PhaseCompleteParticle.plist",
                                       {576, 2048},
                                       9990,
                                       "PhaseComplete.mp3"},
                             BurstCase{"ToolAtThePoint",
                                       Form::First,
                                       false,
                                       {100, 100},
                                       0.5f,
                                       "ToolCompleteParticle.plist",
                                       {100, 100},
                                       10000,
                                       "ToolComplete.mp3"},
                             BurstCase{"SecondFormPhaseAtThePointNextFrame",
                                       Form::Second,
                                       true,
                                       {300, 400},
                                       0,
                                       "PhaseCompleteParticle.plist",
                                       {300, 400},
                                       9990,
                                       "PhaseComplete.mp3"},
                             BurstCase{"SecondFormToolSparkles",
                                       Form::Second,
                                       false,
                                       {300, 400},
                                       0.5f,
                                       "ToolCompleteParticle.plist",
                                       {300, 400},
                                       10000,
                                       ""}),
                         [](const ::testing::TestParamInfo<BurstCase>& param_info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so the case names contain no spaces.
                           return std::string(param_info.param.name);
                         });

// ---- pending bursts ----------------------------------------------------------------------------

TEST(ParticleSetupTest, RequestWhilePendingReplacesTheBurst) {
  for (Form form : {Form::First, Form::Second}) {
    SCOPED_TRACE(form == Form::First ? "first form" : "second form");
    BurstScene s;
    // Due at 1.0. The second request, made at 0.2 with the same delay, is due at 1.2, so the check
    // at 1.15 falls after the first time and before the second.
    request(s.bursts, form, false, {10, 10}, 1);
    s.at(0.2);
    request(s.bursts, form, true, {20, 20}, 1);
    s.at(1.15);
    EXPECT_TRUE(s.played().empty()) << "the first request's time has passed without a burst";
    s.at(1.2 + kFrame);
    // Runs well past both times, so a late or second burst would be counted too.
    s.at(4);
    auto played = s.played();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].file, "PhaseComplete.mp3");
    EXPECT_NEAR(played[0].t, 1.2, kFrame + kTimeEps);
    auto systems = s.systems();
    ASSERT_EQ(systems.size(), 1u);
    EXPECT_EQ(systems[0]->imageName(), "PhaseCompleteParticle.plist");
    // The first form again ignores the requested point for a phase burst: for this 768 x 1024
    // frame the top centre is (384, 1024). The second form uses the replacing request's (20, 20),
    // not the earlier (10, 10).
    EXPECT_EQ(systems[0]->getPosition(), form == Form::First ? Vec2(384, 1024) : Vec2(20, 20));
  }
}

TEST(ParticleSetupTest, TheTwoFormsPendAsTwoBurstsThatReadTheLatestRequest) {
  BurstScene s;
  s.bursts->ResetParticle(false, {10, 10}, 0.5f);
  // Made before the first burst fires at 0.5. It leaves that burst's timer alone but overwrites
  // the shared position, so both effects appear at (50, 60) and none at (10, 10). The two sounds
  // still differ, since each form picks its own.
  s.bursts->ResetParticle1(false, {50, 60}, 1.0f);
  s.at(2);
  auto played = s.played();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].file, "ToolComplete.mp3");
  EXPECT_TRUE(isSparkle(played[1].file));
  auto systems = s.systems();
  ASSERT_EQ(systems.size(), 2u);
  // The flag and the position are the layer's, shared by both forms.
  EXPECT_EQ(systems[0]->getPosition(), Vec2(50, 60));
  EXPECT_EQ(systems[1]->getPosition(), Vec2(50, 60));
}

TEST(ParticleSetupTest, BurstPendingWhenTheSceneIsReplacedNeverFires) {
  struct Change {
    const char* name;
    bool roundFade;
  };
  for (const Change& change : {Change{"plain replacement", false}, Change{"round fade", true}}) {
    SCOPED_TRACE(change.name);
    BurstScene s;
    // A scene may keep its layer in a global; the layer outliving its scene changes nothing.
    engine::RefPtr<ParticleSetup> kept(s.bursts);
    // One request of each form, because they pend separately and both must be cancelled. They are
    // due at 2, long after the scene is replaced at 0.5.
    s.bursts->ResetParticle(true, {10, 10}, 2);
    s.bursts->ResetParticle1(false, {10, 10}, 2);
    s.at(0.5);
    engine::Scene* next = engine::Scene::create();
    // The fade starts at 0.5 and lasts 1 second, so it is over by 1.5 and the old scene is gone
    // before the bursts would be due.
    if (change.roundFade) engine::Director::instance().replaceScene(TransitionRoundFade::create(1.0f, next));
    else engine::Director::instance().replaceScene(next);
    s.at(5);
    EXPECT_EQ(engine::Director::instance().getRunningScene(), next);
    EXPECT_TRUE(s.played().empty());
    // Reading the layer's children after its scene has been replaced is possible because `kept`
    // still holds a reference to the layer.
    EXPECT_TRUE(s.systems().empty());
  }
}

// ---- sparkle sounds ----------------------------------------------------------------------------

// Tool bursts of the second form, one per frame; the sparkle files in order.
std::vector<std::string> sparkleRun(bool withAssets, uint32_t seed, int bursts) {
  BurstScene s({768, 1024}, withAssets, seed);
  // A zero delay fires in the next frame, so the step after each request gives one burst per pass.
  // Without it each request would replace the one before, and a single burst would be left.
  for (int i = 0; i < bursts; ++i) {
    s.bursts->ResetParticle1(false, {100, 100}, 0);
    s.h.step();
  }
  std::vector<std::string> out;
  for (const auto& p : s.played()) out.push_back(p.file);
  return out;
}

TEST(ParticleSetupTest, SparkleIsPickedByTheLowestTwoBitsOfTheRandomNumber) {
  // Without the particle description no emitter draws numbers, so each burst draws exactly one.
  constexpr uint32_t kSeed = 42;
  constexpr int kBursts = 64;
  std::vector<std::string> expected;
  engine::seedRandom(kSeed);
  // Repeats the pick by hand with one draw per burst. A drawn 6 is 110 in binary; its two low bits
  // give 2, which is "Sparkle 3.mp3".
  for (int i = 0; i < kBursts; ++i) expected.push_back(kSparkles[engine::random32() & 3u]);
  // The run gets the same seed through its harness, so its draws start from the same point as
  // those above. The expected list is complete by then and is not disturbed.
  EXPECT_EQ(sparkleRun(/*withAssets=*/false, kSeed, kBursts), expected);
}

TEST(ParticleSetupTest, SparklesComeEachAboutAQuarterOfTheTimeAndRepeatWithTheSeed) {
  constexpr int kBursts = 400;
  // With the assets loaded the emitters can draw from the same numbers, so the exact order is not
  // predicted here, only the shares.
  const std::vector<std::string> run = sparkleRun(true, 7, kBursts);
  // One sound for each request; a dropped or doubled one would make the counts below meaningless.
  ASSERT_EQ(run.size(), static_cast<size_t>(kBursts));
  std::map<std::string, int> counts;
  for (const std::string& f : run) ++counts[f];
  for (const std::string& sparkle : kSparkles) {
    // 100 expected, spread about 8.7: outside 70..130 is a fault, not chance.
    EXPECT_GE(counts[sparkle], 70) << sparkle;
    EXPECT_LE(counts[sparkle], 130) << sparkle;
  }
  // Looking up the four names above has already added any that were missing, so a size of 4 shows
  // that no other file was played. The lower bound of 70 is what proves that each sparkle occurs.
  EXPECT_EQ(counts.size(), 4u);
  // A fresh scene with the same seed must give the same 400 files in the same order, emitter draws
  // included.
  EXPECT_EQ(sparkleRun(true, 7, kBursts), run);
}

}  // namespace
