// Particle systems from small plist descriptions, stepped by the director's frame.
#include "engine/nodes/ParticleSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/Log.h"
#include "engine/graphics/Canvas.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "temp_dir.h"

using namespace engine;

namespace {

const std::string kParticles = std::string(TEST_FIXTURES_DIR) + "/particles";

engine::testing::HarnessOptions options(uint32_t seed) {
  engine::testing::HarnessOptions o;
  o.assetsDir = kParticles;
  o.seed = seed;
  return o;
}

// Counts matching lines, not matches: a line that mentions the text twice adds one.
int engineLogsMentioning(const std::string& text) {
  int n = 0;
  for (const auto& line : LogRecorder::lines())
    if (line.tag == "engine" && line.text.find(text) != std::string::npos) ++n;
  return n;
}

// The harness is a member, so it is up before the constructor body touches the director. The
// texture cache is emptied at both ends, so no test finds a picture that another one loaded.
class ParticleTest : public ::testing::Test {
 protected:
  explicit ParticleTest(uint32_t seed = 1) : harness(options(seed)) {
    TextureCache::instance().removeAllTextures();
    scene = Scene::create();
    Director::instance().runWithScene(scene);
    harness.step();
  }
  ~ParticleTest() override { TextureCache::instance().removeAllTextures(); }

  // Adds a system to the running scene.
  ParticleSystem* add(const std::string& file, Node* parent = nullptr) {
    ParticleSystem* p = ParticleSystem::create(file);
    // A refused description is handed back as null without being added, so callers assert on the
    // result before using it.
    if (p) (parent ? parent : scene)->addChild(p);
    return p;
  }

  engine::testing::Harness harness;
  Scene* scene = nullptr;
};

TEST_F(ParticleTest, DescriptionIsReadFromThePlist) {
  ParticleSystem* p = ParticleSystem::create("burst.plist");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->className(), "ParticleSystem");
  EXPECT_EQ(p->imageName(), "burst.plist");
  EXPECT_EQ(p->getTotalParticles(), 50);
  EXPECT_FLOAT_EQ(p->getDuration(), 1.0f);
  EXPECT_FLOAT_EQ(p->getLife(), 0.5f);
  // 50 particles / 0.5 s of life = 100 per second, the rate that just keeps the system full.
  EXPECT_FLOAT_EQ(p->getEmissionRate(), 100.0f);  // maxParticles / lifespan
  EXPECT_FLOAT_EQ(p->getAngle(), 90.0f);
  EXPECT_FLOAT_EQ(p->getSpeed(), 100.0f);
  EXPECT_EQ(p->getGravity(), Vec2(0, -100));
  EXPECT_EQ(p->getPosVar(), Vec2(10, 5));
  EXPECT_EQ(p->getPosition(), Vec2(160, 240));  // the source position places the emitter
  EXPECT_FLOAT_EQ(p->getStartSize(), 16.0f);
  EXPECT_FLOAT_EQ(p->getEndSize(), 4.0f);
  EXPECT_EQ(p->getStartColor(), (Color4F{1.0f, 0.8f, 0.2f, 1.0f}));
  EXPECT_EQ(p->getEndColor(), (Color4F{1.0f, 0.5f, 0.0f, 0.0f}));
  EXPECT_EQ(p->getBlendFunc(), (BlendFunc{BlendFunc::SRC_ALPHA, BlendFunc::ONE}));
  EXPECT_EQ(p->getEmitterMode(), ParticleSystem::EmitterMode::Gravity);
  EXPECT_EQ(p->getTextureFile(), "dot.png");
  ASSERT_NE(p->getTexture(), nullptr);  // found beside the description
  EXPECT_EQ(p->getTexture()->getPixelsWide(), 8);
  EXPECT_TRUE(p->isActive());
  EXPECT_EQ(p->getParticleCount(), 0);

  ParticleSystem* orbit = ParticleSystem::create("orbit.plist");
  ASSERT_NE(orbit, nullptr);
  EXPECT_EQ(orbit->getEmitterMode(), ParticleSystem::EmitterMode::Radius);
  EXPECT_FLOAT_EQ(orbit->getDuration(), ParticleSystem::kDurationInfinity);
}

TEST_F(ParticleTest, MissingOrForeignDescriptionGivesNullAndOneLogLine) {
  // The count for "dot.png" has to be taken before the orbit system below is made: its log line
  // names "missing_dot.png", which contains the same text and would be counted too.
  for (const char* file : {"no_such.plist", "not_particles.plist", "dot.png"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(ParticleSystem::create(file), nullptr);
    EXPECT_EQ(engineLogsMentioning(file), 1);
  }
  // A missing picture leaves a working emitter that draws nothing, reported once.
  ParticleSystem* orbit = add("orbit.plist");
  ASSERT_NE(orbit, nullptr);
  EXPECT_EQ(orbit->getTexture(), nullptr);
  // Particles must be alive before the draw, or the draw would never meet the case of a particle
  // without a texture.
  harness.advance(0.5);
  EXPECT_GT(orbit->getParticleCount(), 0);
  Canvas canvas(64, 64);
  orbit->draw(canvas, orbit->getNodeToWorldTransform(), 1.0f);
  EXPECT_EQ(engineLogsMentioning("missing_dot.png"), 1);
}

TEST_F(ParticleTest, EmitsAtItsRateUpToItsTotal) {
  ParticleSystem* p = add("fountain.plist");  // 20 per second, each living 1 s, at most 20
  ASSERT_NE(p, nullptr);
  struct Sample {
    double at;
    int low, high;
  };
  // At 20 per second, 0.25 s gives 5 particles and 0.5 s gives 10. The lower bound is one less
  // because a frame boundary may leave the last one unborn. From 1 s on, births balance deaths at
  // about the total of 20.
  const Sample samples[] = {{0.25, 4, 5}, {0.5, 9, 10}, {0.95, 18, 19}, {3.0, 19, 20}, {10.0, 19, 20}};
  double now = 0;
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.at);
    // Sample times count from the start, while advance takes a span: the steps are 0.25, 0.25,
    // 0.45, 2.05 and 7 s.
    harness.advance(s.at - now);
    now = s.at;
    EXPECT_GE(p->getParticleCount(), s.low);
    EXPECT_LE(p->getParticleCount(), s.high);
  }
  EXPECT_TRUE(p->isActive());

  // Nothing runs outside the running scene.
  p->retain();
  // The parent's reference goes away here. The retain above keeps the system alive so that its
  // count can still be read, and the release at the end balances it.
  p->removeFromParent();
  int count = p->getParticleCount();
  harness.advance(2.0);
  EXPECT_EQ(p->getParticleCount(), count);
  p->release();
}

TEST_F(ParticleTest, DurationEndsEmissionAndAutoRemoveTakesTheSystemAway) {
  ParticleSystem* kept = add("burst.plist");
  ParticleSystem* removed = add("burst.plist");
  ASSERT_TRUE(kept && removed);
  removed->setAutoRemoveOnFinish(true);
  harness.advance(0.9);
  EXPECT_TRUE(kept->isActive());
  EXPECT_GE(kept->getParticleCount(), 45);  // 100 per second, half a second each: full
  harness.advance(0.2);  // 1.1 s: the second of emission is over
  EXPECT_FALSE(kept->isActive());
  EXPECT_GT(kept->getParticleCount(), 0);  // the last ones live out their half second
  EXPECT_EQ(removed->getParent(), scene);
  // Now at 1.6 s: the last particles were born at about 1.0 s and lived until about 1.5 s, so both
  // systems have run empty.
  harness.advance(0.5);
  EXPECT_EQ(kept->getParticleCount(), 0);
  EXPECT_EQ(kept->getParent(), scene);
  // From here on the removed pointer may dangle, so the check goes through the scene's child count
  // instead.
  EXPECT_EQ(scene->getChildrenCount(), 1u);  // the auto-removing one is gone
  harness.step(3);
}

TEST_F(ParticleTest, StopLetsParticlesDieAndResetStartsAgain) {
  ParticleSystem* p = add("fountain.plist");
  ASSERT_NE(p, nullptr);
  harness.advance(0.5);
  int before = p->getParticleCount();
  ASSERT_GT(before, 0);
  p->stopSystem();
  EXPECT_FALSE(p->isActive());
  // Now at 1.2 s. Births ran from 0 to 0.5 s and each particle lives 1 s, so those born before 0.2
  // s are dead and the later ones remain.
  harness.advance(0.7);
  EXPECT_LT(p->getParticleCount(), before);  // the oldest died, none was added
  EXPECT_GT(p->getParticleCount(), 0);
  // Now at 1.6 s, past 1.5 s, when the last particle born before the stop dies.
  harness.advance(0.4);
  EXPECT_EQ(p->getParticleCount(), 0);

  p->resetSystem();
  EXPECT_TRUE(p->isActive());
  harness.advance(0.5);
  EXPECT_GE(p->getParticleCount(), 9);
  p->resetSystem();  // drops what is alive
  EXPECT_EQ(p->getParticleCount(), 0);

  // A system added stopped stays empty until reset.
  ParticleSystem* q = add("fountain.plist");
  // Stopped before its first frame, so it has had no chance to emit.
  q->stopSystem();
  harness.advance(1.0);
  EXPECT_EQ(q->getParticleCount(), 0);
}

// The x of the first drawn column of a single particle on a 100 x 100 canvas, or -1.
int particleColumn(ParticleSystem* p) {
  Canvas canvas(100, 100);
  p->draw(canvas, p->getNodeToWorldTransform(), 1.0f);
  // Columns run in the outer loop, so the first hit is the particle's left edge whatever its
  // height on the canvas. The alpha threshold passes over faint edge pixels.
  for (int x = 0; x < 100; ++x)
    for (int y = 0; y < 100; ++y)
      if (canvas.pixel(x, y).a > 128) return x;
  return -1;
}

TEST_F(ParticleTest, PositionTypeDecidesWhetherParticlesFollowTheEmitter) {
  struct Case {
    const char* name;
    ParticleSystem::PositionType type;
    bool moveParent;
    int column;  // where the particle shows after the move (emitted with its left edge at 47)
  };
  // A 6-pixel particle centred on x = 50 starts at 47, and a move of 30 that it follows brings it
  // to 77. Free particles keep their place in the world, relative ones follow the parent but not
  // the emitter, and grouped ones follow both.
  const Case cases[] = {
      {"free, emitter moved", ParticleSystem::PositionType::Free, false, 47},
      {"free, parent moved", ParticleSystem::PositionType::Free, true, 47},
      {"relative, emitter moved", ParticleSystem::PositionType::Relative, false, 47},
      {"relative, parent moved", ParticleSystem::PositionType::Relative, true, 77},
      {"grouped, emitter moved", ParticleSystem::PositionType::Grouped, false, 77},
      {"grouped, parent moved", ParticleSystem::PositionType::Grouped, true, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* parent = Node::create();
    scene->addChild(parent);
    ParticleSystem* p = add("still.plist", parent);  // one 6 x 6 particle at the emitter
    ASSERT_NE(p, nullptr);
    p->setPositionType(c.type);
    // At 60 per second one particle falls due every 1/60 s, so the two steps below are enough for
    // it to appear.
    p->setEmissionRate(60);
    // The emitter must be in place before the first step, because the particle is born where the
    // emitter stands.
    p->setPosition(Vec2(50, 50));
    harness.step(2);
    ASSERT_EQ(p->getParticleCount(), 1);
    EXPECT_EQ(particleColumn(p), 47);
    // Both branches shift the emitter by the same 30 pixels in the world; what differs is which
    // node carries the move.
    if (c.moveParent) parent->setPosition(Vec2(30, 0));
    else p->setPosition(Vec2(80, 50));
    harness.step();
    EXPECT_EQ(particleColumn(p), c.column);
    parent->removeFromParent();
  }
}

// What a fountain looks like after 0.75 s under a seed.
std::vector<uint8_t> fountainPicture(uint32_t seed) {
  // Each picture gets a harness of its own, so the random sequence starts from the seed and owes
  // nothing to an earlier run.
  engine::testing::Harness h(options(seed));
  Scene* scene = Scene::create();
  Director::instance().runWithScene(scene);
  ParticleSystem* p = ParticleSystem::create("fountain.plist");
  p->setPosition(Vec2(50, 10));
  scene->addChild(p);
  h.advance(0.75);
  Canvas canvas(100, 100);
  p->draw(canvas, p->getNodeToWorldTransform(), 1.0f);
  // Emptied so that the next picture starts from the same cold cache as this one.
  TextureCache::instance().removeAllTextures();
  return canvas.encodePng();
}

// ---- a description from anywhere ---------------------------------------------------------

// The fixture pack copied with one description changed: `key`'s value becomes `value`.
class ChangedPack : public ::testing::Test {
 protected:
  // Starts from the untouched fixture each time, so changes do not add up: a second call drops
  // those of the first. A key that is not found ends this helper before the file is written, but
  // does not by itself end the calling test.
  void change(const std::vector<std::pair<std::string, std::string>>& values) {
    std::ifstream in(kParticles + "/burst.plist");
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const auto& [key, value] : values) {
      const std::string tag = "<key>" + key + "</key>";
      std::size_t at = text.find(tag);
      ASSERT_NE(at, std::string::npos) << key;
      // Skips to the end of the value's opening tag and replaces the text up to the next tag. In
      // <integer>50</integer> only the 50 goes, so the type tag stays even when the new value is
      // 1e30.
      std::size_t open = text.find('>', at + tag.size()) + 1, close = text.find('<', open);
      text.replace(open, close - open, value);
    }
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // system is created from it.
    std::ofstream(pack / "burst.plist", std::ios::trunc) << text;
  }
  // Declared before the harness and therefore destroyed after it: the files outlast the engine
  // that reads them.
  engine_test::TempDir pack;
  void SetUp() override {
    std::filesystem::copy(kParticles, pack.path, std::filesystem::copy_options::recursive);
    harness = std::make_unique<engine::testing::Harness>(options(1));
    // The harness was started on the original fixtures; replacing its search paths makes
    // "burst.plist" resolve to the changed copy.
    FileUtils::instance().setSearchPaths({pack.path});
    TextureCache::instance().removeAllTextures();
    scene = Scene::create();
    Director::instance().runWithScene(scene);
    harness->step();
  }
  void TearDown() override { TextureCache::instance().removeAllTextures(); }
  std::unique_ptr<engine::testing::Harness> harness;
  Scene* scene = nullptr;
};

TEST_F(ChangedPack, AHugeParticleCountIsCappedWithAWarningNamingTheFile) {
  // One count far above the cap, one too large for an int, and one just a single particle over.
  for (const char* count : {"1000000000", "1e30", "10001"}) {
    SCOPED_TRACE(count);
    // The fixture emits for one second only, which would leave the system almost empty at the 2 s
    // check, so the duration is changed to keep it emitting.
    change({{"maxParticles", count}, {"particleLifespan", "1"}, {"duration", "-1"}});
    LogRecorder::clear();
    ParticleSystem* p = ParticleSystem::create("burst.plist");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->getTotalParticles(), 10000);
    EXPECT_EQ(engineLogsMentioning("burst.plist: maxParticles"), 1);
    scene->addChild(p);
    harness->advance(2);  // 10,000 a second, each living a second
    EXPECT_LE(p->getParticleCount(), 10000);
    EXPECT_GT(p->getParticleCount(), 9000);
    // Taken out so that its thousands of particles are not stepped along with the next round's.
    p->removeFromParent();
  }
  change({{"maxParticles", "10000"}});
  LogRecorder::clear();
  ParticleSystem* p = ParticleSystem::create("burst.plist");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getTotalParticles(), 10000);
  EXPECT_EQ(engineLogsMentioning("maxParticles"), 0) << "the cap itself is fine";
}

// Values beyond any sane range are limited as they are read, and the system still runs and draws.
TEST_F(ChangedPack, ValuesOutOfEveryRangeAreLimitedAsTheyAreRead) {
  // A negative count is limited to zero and still gives a system, unlike a file that is no
  // description, which gives null.
  change({{"maxParticles", "-1e30"}});
  ParticleSystem* none = ParticleSystem::create("burst.plist");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->getTotalParticles(), 0);

  // An unknown emitter type ends up as gravity, and the blend factors are held to 0 and 0xFFFF.
  // The speed of 3e38 is just below the largest float, so it is read as a finite number but can
  // overflow in later arithmetic.
  change({{"emitterType", "1e30"},
          {"blendFuncSource", "-1e30"},
          {"blendFuncDestination", "1e30"},
          {"startParticleSize", "1e30"},
          {"finishParticleSize", "-1e30"},
          {"speed", "3e38"},
          {"rotationEnd", "1e30"}});
  ParticleSystem* p = ParticleSystem::create("burst.plist");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getEmitterMode(), ParticleSystem::EmitterMode::Gravity);
  EXPECT_EQ(p->getBlendFunc().src, 0u);
  EXPECT_EQ(p->getBlendFunc().dst, 0xFFFFu);
  scene->addChild(p);
  harness->advance(0.1);
  EXPECT_GT(p->getParticleCount(), 0);
  Canvas canvas(100, 100);
  // The pixels are not examined; the point is that drawing with such sizes and positions returns
  // at all.
  p->draw(canvas, p->getNodeToWorldTransform(), 1.0f);
}

TEST(ParticleRuns, SameSeedSameParticles) {
  std::vector<uint8_t> first = fountainPicture(7);
  EXPECT_EQ(fountainPicture(7), first);
  // Without this, code that ignored the seed altogether would pass the check above.
  EXPECT_NE(fountainPicture(8), first);
}

}  // namespace

namespace engine {
namespace {

// A description read once serves every system made from its file while the file is unchanged; a
// file written anew is read again, and one that is no description any more is refused again.
TEST(ParticleFiles, AreReadOnceWhileUnchanged) {
  engine::testing::Harness h(options(1));
  engine_test::TempDir dir;
  const std::string file = dir / "burst.plist";
  std::filesystem::copy_file(kParticles + "/burst.plist", file);
  std::ifstream in(kParticles + "/burst.plist", std::ios::binary);
  // The extra parentheses around the first iterator keep this line from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  struct Step {
    const char* what;
    const char* from;  // the file written anew with the text changed from "50" to this, or null
    int total;  // -1: refused
  };
  // The order matters, since each step works on the file the one before left behind. "70" is as
  // long as "50", so the file keeps its size and a changed size cannot be what gives the rewrite
  // away.
  const Step steps[] = {
      {"first read", nullptr, 50},
      {"read again, unchanged", nullptr, 50},
      {"written anew", "70", 70},
      {"written anew, no description", "", -1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.from) {
      std::string changed = text;
      const std::string was = "<integer>50</integer>";
      // Each rewrite starts from the original text, so the 50 is there to be found in both. The
      // fixture must spell it exactly this way, or replace throws on the failed search.
      changed.replace(changed.find(was), was.size(),
                      *step.from ? "<integer>" + std::string(step.from) + "</integer>" : "");
      // With the value gone the key goes too, leaving a well-formed plist that merely lacks the
      // count; 23 is the length of the key with its tags.
      if (!*step.from) changed.replace(changed.find("<key>maxParticles</key>"), 23, "");
      ASSERT_TRUE(FileUtils::instance().writeFileAtomic(file, std::string_view(changed)));
    }
    // Drops the lines of earlier steps, so the single refusal counted below belongs to this one.
    LogRecorder::clear();
    RefPtr<ParticleSystem> p(ParticleSystem::create(file));
    if (step.total < 0) {
      EXPECT_FALSE(p);
      EXPECT_EQ(engineLogsMentioning("not a particle description"), 1);
    } else {
      ASSERT_TRUE(p);
      EXPECT_EQ(p->getTotalParticles(), step.total);
    }
  }
}

}  // namespace
}  // namespace engine
