// Level 24's close-ups, opened by tapping the room's objects: when each sounds, tells the player
// it is the wrong object and closes; the laptop's window (a capture of the stage whose clear
// screen shows the picture sliding under it), the clock's ripples, the tea's and the gift's
// particles, and the purse, which waits for its diary.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/graphics/Canvas.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/testing/Harness.h"
#include "game/jobs/fashion_model/FashionFixture.h"
#include "jobs/fashion_model/Phase12_FindDairy.h"
#include "jobs/fashion_model/SettingPanelNew.h"

namespace {

using Scene = Phase12_FindDairy;

// Opens the room once for each test and gives times in seconds since the scene was built, so taps,
// openings and sound starts can be compared directly.
class DiaryCloseUpTest : public FashionTest {
 protected:
  void SetUp() override {
    FashionTest::SetUp();
    // Seeded before the scene is made, so that random choices during its building are repeatable
    // too.
    engine::seedRandom(1);
    scene = open<Scene>(Scene::createScene());
    ASSERT_NE(scene, nullptr);
    h().advance(2);
  }
  double now() const { return harness->now() - builtAt; }
  // Start times of one file from the given moment on. The 1e-6 keeps a sound that starts exactly
  // at that moment from being lost to rounding.
  std::vector<double> startsOf(const std::string& file, double since) const {
    std::vector<double> at;
    for (const auto& r : effectsOf(file))
      if (r.startTime - builtAt >= since - 1e-6) at.push_back(r.startTime - builtAt);
    return at;
  }
  // Gathers whichever of the three voices was played, so the tests do not depend on the choice,
  // and sorts them because they were collected file by file.
  std::vector<double> wrongVoicesSince(double since) const {
    std::vector<double> at;
    for (const char* voice : {"not that one.mp3", "that's wrong.mp3", "incorrect.mp3"})
      for (double t : startsOf(voice, since)) at.push_back(t);
    std::sort(at.begin(), at.end());
    return at;
  }
  // The layer's scale serves as the open flag: a closed close-up is scaled down to 0.
  bool closeUpOpen() const { return scene->closeUpLayer->getScaleX() >= 1; }
  // Taps object k and runs until its close-up opens; returns the time it opened.
  double openCloseUp(int k) {
    // The tap only starts the object's bounce, so the loop steps until the layer opens. The limit
    // of 1000 s keeps a close-up that never opens from hanging the test.
    LayerFinger(h(), scene).tap(scene->roomObject(k)->getPosition());
    while (!closeUpOpen() && now() < 1000) h().step();
    return now();
  }
  // Runs until the open close-up has closed and input is back.
  void waitUntilClosed() {
    while ((closeUpOpen() || !inputOn()) && now() < 1000) h().step();
  }
  // Turns a time since the scene was built into a duration: at now() = 2, advanceTo(5) runs 3 s.
  void advanceTo(double t) { h().advance(builtAt + t - h().now()); }

  Scene* scene = nullptr;
};

TEST_F(DiaryCloseUpTest, EachCloseUpSoundsTellsItIsWrongAndClosesAtItsTime) {
  for (int k = 1; k <= Scene::objectCount; ++k) {
    // The purse has no closing time of its own to check; it stays open until its diary is tapped.
    if (k == Scene::kPurse) continue;
    SCOPED_TRACE(k);
    const double tapped = now();
    const double opened = openCloseUp(k);
    EXPECT_NEAR(opened - tapped, 0.4, 0.05) << "at the end of the object's bounce";
    // Objects count from 1 and the table from 0.
    const Scene::CloseUp& c = Scene::kCloseUps[k - 1];
    // Checked 0.05 s before and after closesAfter, which pins the closing to a tenth of a second.
    advanceTo(opened + c.closesAfter - 0.05);
    EXPECT_TRUE(closeUpOpen());
    EXPECT_FALSE(scene->panel->homeButton->isVisible());
    // Counting from the opening leaves out plays of the same file by earlier objects in this loop.
    const std::vector<double> sounds = startsOf(c.sound, opened);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_NEAR(sounds[0], opened + c.soundDelay, 0.05);
    const std::vector<double> wrong = wrongVoicesSince(opened);
    ASSERT_EQ(wrong.size(), 1u);
    EXPECT_NEAR(wrong[0], opened + 1.0, 0.05);
    advanceTo(opened + c.closesAfter + 0.05);
    EXPECT_FALSE(closeUpOpen());
    EXPECT_TRUE(scene->panel->homeButton->isVisible());
    // The next object's tap counts only once input is back, so the loop must not go on at the
    // moment of closing.
    waitUntilClosed();
  }
}

TEST_F(DiaryCloseUpTest, ThePurseLiftsTheDiaryAndWaitsForItWithoutAWrongVoice) {
  const double opened = openCloseUp(Scene::kPurse);
  engine::Sprite* diary = scene->closeUpPart(3);
  EXPECT_EQ(diary->imageName(), "Phs12_Object2_Animation_Part3.png");
  EXPECT_EQ(diary->getPosition(), engine::Vec2(384, 412));
  advanceTo(opened + 2.9);
  EXPECT_FALSE(inputOn()) << "until the diary has risen";
  // Risen by 80 from its starting height of 412, with x unchanged.
  EXPECT_EQ(diary->getPosition(), engine::Vec2(384, 492));
  EXPECT_TRUE(scene->closeUpPart(5)->isVisible()) << "the purse is open";
  EXPECT_FALSE(scene->closeUpPart(4)->isVisible());
  advanceTo(opened + 3.05);
  EXPECT_TRUE(inputOn());

  // A touch outside the diary does nothing.
  LayerFinger finger(h(), scene);
  // Two points away from the diary and one on room object 7 beneath the close-up; the missing
  // Clock.mp3 below shows that the object did not react.
  for (engine::Vec2 p : {engine::Vec2(100, 100), engine::Vec2(384, 700), scene->roomObject(7)->getPosition()})
    finger.tap(p);
  advanceTo(opened + 30);
  EXPECT_TRUE(closeUpOpen());
  // Still 255: an accepted diary tap would have lowered it to 250.
  EXPECT_EQ(diary->getOpacity(), 255);
  EXPECT_EQ(timesPlayed("diary.mp3"), 0);
  EXPECT_TRUE(wrongVoicesSince(opened).empty());
  EXPECT_EQ(startsOf("Clock.mp3", opened).size(), 0u);
}

// The laptop's window: alpha 0 where its screen is, the laptop itself opaque around it.
TEST_F(DiaryCloseUpTest, TheLaptopsCaptureIsAWindowOntoTheSlidingPicture) {
  auto expectWindow = [&](const char* when) {
    SCOPED_TRACE(when);
    engine::RenderTexture* capture = scene->captureTexture;
    // An ASSERT inside the lambda leaves only the lambda, so the test itself goes on after a
    // failure here.
    ASSERT_NE(capture, nullptr);
    ASSERT_EQ(capture->getParent(), scene->closeUpLayer);
    engine::Canvas& canvas = capture->canvas();
    auto alphaAt = [&](engine::Vec2 layerPoint) {
      // The canvas counts rows down from the top while the layer counts up from the bottom, hence
      // the flip: layer y 610 is row 414 of 1024.
      return canvas.pixel(static_cast<int>(layerPoint.x), 1024 - static_cast<int>(layerPoint.y)).a;
    };
    EXPECT_EQ(alphaAt({385, 610}), 0) << "the middle of the screen";
    EXPECT_EQ(alphaAt({250, 540}), 0) << "near the screen's lower left";
    EXPECT_EQ(alphaAt({385, 400}), 255) << "the laptop's body";
    EXPECT_EQ(alphaAt({385, 695}), 255) << "the laptop's top edge";
    EXPECT_GT(alphaAt({60, 60}), 0) << "the dimmed room";
    // Drawn above every part but the logo, the picture under it showing through the window.
    const auto& children = scene->closeUpLayer->getChildren();
    // A child's place in the list stands for its drawing order, a later one being drawn over an
    // earlier one.
    const auto at = [&](const engine::Node* n) { return std::find(children.begin(), children.end(), n); };
    for (int k : {2, 3, 4, 5, 6, 7, 8}) EXPECT_LT(at(scene->closeUpPart(k)), at(capture)) << "part " << k;
    EXPECT_GT(at(scene->closeUpPart(1)), at(capture));
    // ONE and ZERO write the source over what was there, alpha included. That lets clear pixels of
    // part 2 leave alpha 0 in the capture, where normal blending would keep the background.
    EXPECT_EQ(scene->closeUpPart(2)->getBlendFunc(),
              (engine::BlendFunc{engine::BlendFunc::ONE, engine::BlendFunc::ZERO}));
  };

  const double opened = openCloseUp(1);
  expectWindow("first opening");
  engine::Sprite* picture = scene->closeUpPart(3);
  advanceTo(opened + 1.35);
  EXPECT_EQ(picture->getPosition(), engine::Vec2(385, 608)) << "slid up into the window";
  advanceTo(opened + 3.75);
  EXPECT_NE(scene->captureTexture, nullptr);
  advanceTo(opened + 3.85);
  EXPECT_EQ(scene->captureTexture, nullptr);
  // The null pointer alone would not prove removal, so the children are searched for a render
  // texture left behind.
  for (engine::Node* child : scene->closeUpLayer->getChildren())
    EXPECT_EQ(dynamic_cast<engine::RenderTexture*>(child), nullptr) << "removed at its end";
  waitUntilClosed();

  // After another close-up (which gives part 2 a picture of its own and its normal blending),
  // the laptop makes its window anew.
  openCloseUp(4);
  EXPECT_EQ(scene->closeUpPart(2)->getBlendFunc(), engine::BlendFunc::NORMAL);
  waitUntilClosed();
  openCloseUp(1);
  expectWindow("after the shelf book");
}

TEST_F(DiaryCloseUpTest, ALaterCloseUpStopsTheClocksRipples) {
  openCloseUp(7);
  waitUntilClosed();
  // A second after the close-up has gone the ripples still run: closing does not stop them, the
  // next opening does.
  h().advance(1);
  for (int k = 5; k <= 8; ++k)
    EXPECT_TRUE(engine::testing::runsRepeatingAction(scene->closeUpPart(k))) << "ripple " << k << " spreads on";
  openCloseUp(9);
  for (int k = 5; k <= 8; ++k) EXPECT_EQ(scene->closeUpPart(k)->getNumberOfRunningActions(), 0u) << k;
}

TEST_F(DiaryCloseUpTest, ReopeningTheTeaOrTheGiftAddsASystemAndRunsOnlyTheNewest) {
  struct Case {
    int object;
    double running;  // when the newest system emits, after the opening
    // Functions instead of stored pointers, because the newest system changes with each opening
    // and must be read when it is asked for.
    std::function<engine::Node*()> holder;
    std::function<engine::ParticleSystem*()> newest;
  };
  const Case cases[] = {
      {8, 1.5, [this] { return static_cast<engine::Node*>(scene->closeUpPart(2)); },
       [this] { return scene->teaParticles; }},
      {9, 1.5, [this] { return static_cast<engine::Node*>(scene->closeUpLayer); },
       [this] { return scene->heartParticles; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    // Looks only at the holder's direct children. The tea's systems hang from part 2 and the
    // gift's from the layer, so the tea case, run first, does not add to the gift's count.
    auto systems = [&] {
      std::vector<engine::ParticleSystem*> found;
      for (engine::Node* child : c.holder()->getChildren())
        if (auto* system = dynamic_cast<engine::ParticleSystem*>(child)) found.push_back(system);
      return found;
    };
    const double first = openCloseUp(c.object);
    ASSERT_EQ(systems().size(), 1u);
    engine::ParticleSystem* older = c.newest();
    advanceTo(first + c.running);
    EXPECT_TRUE(older->isActive());
    waitUntilClosed();
    EXPECT_FALSE(older->isActive()) << "stopped at its end";

    const double second = openCloseUp(c.object);
    // The first system is stopped but stays a child, so the second opening makes two.
    ASSERT_EQ(systems().size(), 2u);
    EXPECT_NE(c.newest(), older);
    advanceTo(second + c.running);
    EXPECT_TRUE(c.newest()->isActive());
    EXPECT_FALSE(older->isActive()) << "the earlier one stays stopped";
    waitUntilClosed();
  }
}

}  // namespace
