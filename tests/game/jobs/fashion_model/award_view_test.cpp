// Level 27's award ceremony, watched through the harness: the timeline from the opening line to
// the home button's pulse (its length read from the skeletons), the interview's bubble, the idle
// animator kept away from the scripted steps, the press flashes, and touches that change nothing.
#include "jobs/fashion_model/Phase17_AwardView.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "game/jobs/fashion_model/FashionFixture.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

namespace {

using Scene = Phase17_AwardView;

// Holds the ceremony's clock for the tests below. Times are seconds since the scene was made, and
// the expected ones come from the lengths of the skeleton animations, so changed artwork moves the
// expectations with it. A test calls openAward first: homePulses, firstQuestionAt and pulseAt go
// through `scene` without checking it.
class AwardViewTest : public FashionTest {
 protected:
  Scene* openAward(uint32_t seed = 1) {
    // Seeded before the scene is made, so draws taken while it is being built are repeatable too.
    engine::seedRandom(seed);
    // open() also sets builtAt, the zero point for advanceTo and startsOf.
    scene = open<Scene>(Scene::createScene());
    return scene;
  }
  // Turns a time on the scene's clock into the distance from now, so time used up by taps or
  // single steps in between doesn't add up.
  void advanceTo(double seconds) { h().advance(builtAt + seconds - h().now()); }
  // The starts of `file` since the scene was made (seconds since then).
  std::vector<double> startsOf(const std::string& file) const {
    std::vector<double> at;
    for (const auto& r : effectsOf(file))
      if (r.startTime >= builtAt) at.push_back(r.startTime - builtAt);
    return at;
  }
  double firstStartOf(const std::string& file) const {
    const std::vector<double> at = startsOf(file);
    // -1 stands for "never started"; it can't be mistaken for a real start, as those are 0 or
    // later.
    return at.empty() ? -1 : at.front();
  }
  static std::string playing(const engine::SkeletonNode* figure) {
    // The scripted animations and the reactions are read from track 1. A missing figure or an
    // empty track gives an empty name, so a comparison fails instead of crashing.
    const engine::TrackEntry* entry = figure ? figure->getCurrent(1) : nullptr;
    return entry ? entry->getAnimationName() : std::string();
  }
  // Looks for the pulse by its tag, so another action running on the button doesn't count.
  bool homePulses() const { return scene->panel->homeButton->getActionByTag(kPulseActionTag) != nullptr; }

  // When the first question comes: 7.5 s + 3L + T + K + W + 0.5 s, from the skeletons.
  double firstQuestionAt() const {
    const float lip = GetAnimationDuration(scene->presenter, "Lipsing_Front");
    const float take = GetAnimationDuration(scene->sideModel, "Take_Award");
    const float kiss = GetAnimationDuration(scene->sideModel, "Kiss_Award");
    const float hold = GetAnimationDuration(scene->model, "Award_With_Idle");
    // With made-up lengths L = 2, T = 3, K = 1 and W = 2 this gives 7.5 + 6 + 3 + 1 + 2 + 0.5 = 20
    // s, and pulseAt would be 58 s.
    return 7.5 + 3 * lip + take + kiss + hold + 0.5;
  }
  // The interview lasts 38 s after it.
  double pulseAt() const { return firstQuestionAt() + 38; }

  Scene* scene = nullptr;
};

TEST_F(AwardViewTest, TheCeremonyEndsWithTheHomePulseAndTheBurstWithoutATouch) {
  ASSERT_NE(openAward(), nullptr);
  ASSERT_NE(scene->presenter, nullptr);
  ASSERT_NE(scene->model, nullptr);
  ASSERT_NE(scene->sideModel, nullptr);
  EXPECT_GT(GetAnimationDuration(scene->presenter, "Lipsing_Front"), 0) << "the skeletons carry the timeline";
  // Next is parked far outside the screen, which leaves home as the way on from here.
  EXPECT_EQ(scene->panel->nextButton->getPosition(), engine::Vec2(100000, 100000));

  // Checked 0.05 s either side of the expected moment, so both an early and a late pulse fail.
  advanceTo(pulseAt() - 0.05);
  EXPECT_FALSE(homePulses());
  EXPECT_TRUE(scene->bubble->isVisible()) << "the third answer is still on";
  advanceTo(pulseAt() + 0.05);
  EXPECT_TRUE(homePulses());
  EXPECT_FALSE(scene->bubble->isVisible());
  EXPECT_EQ(scene->questionCount, 3);
  EXPECT_EQ(timesPlayed("PhaseComplete.mp3"), 0);
  advanceTo(pulseAt() + 0.6);
  ASSERT_EQ(startsOf("PhaseComplete.mp3").size(), 1u);
  EXPECT_NEAR(firstStartOf("PhaseComplete.mp3"), pulseAt() + 0.5, 0.05);
  // The pulse is the scene's own on home: to 1.1 and back.
  advanceTo(pulseAt() + 0.55);
  EXPECT_NEAR(scene->panel->homeButton->getScaleX(), 1.1f, 0.02f);

  // Nothing starts the end again; the stage goes on.
  advanceTo(pulseAt() + 30);
  // Half a minute later each sound still has a single start, so neither the ending nor the
  // interview has looped.
  EXPECT_EQ(startsOf("PhaseComplete.mp3").size(), 1u);
  EXPECT_EQ(startsOf("q 1.mp3").size(), 1u);
  EXPECT_EQ(h().runningLayerName(), "Phase17_AwardView");
}

TEST_F(AwardViewTest, TheVoicesComeInTheirOrderAndAtTheirTimes) {
  ASSERT_NE(openAward(), nullptr);
  const double q = firstQuestionAt();
  struct Voice {
    const char* file;
    double at;
  };
  const Voice voices[] = {
      {"i was waiting for this day since long, and finally it has came.mp3", 1.0},
      {"Ladies and gentlemen hold your breathe .mp3", 7.5},
      {"q 1.mp3", q},
      {"A 1.mp3", q + 3.5},
      {"q 2.mp3", q + 12},
      {"A 2.mp3", q + 15.5},
      {"q 3.mp3", q + 24},
      {"A 3.mp3", q + 28.5},
  };
  // Runs the whole ceremony first and checks afterwards: the records keep their start times, and a
  // count of one then also rules out a repeat later on.
  advanceTo(pulseAt() + 1);
  for (const Voice& voice : voices) {
    SCOPED_TRACE(voice.file);
    ASSERT_EQ(startsOf(voice.file).size(), 1u);
    EXPECT_NEAR(firstStartOf(voice.file), voice.at, 0.05);
  }
  const std::vector<engine::EffectRecord> cheers = effectsOf("cheer.mp3");
  ASSERT_EQ(cheers.size(), 1u);
  // The cheer is one looping effect, hence a single record that is still playing after the pulse.
  EXPECT_TRUE(cheers[0].loop);
  EXPECT_NEAR(cheers[0].startTime - builtAt, 1.0, 0.05);
  EXPECT_TRUE(engine::AudioPlayer::instance().isEffectPlaying(cheers[0].id)) << "the crowd cheers on";
}

TEST_F(AwardViewTest, EachStepOfTheInterviewShowsItsTextAtItsSizeAndPlace) {
  ASSERT_NE(openAward(), nullptr);
  ASSERT_NE(scene->bubbleText, nullptr);
  EXPECT_FALSE(scene->bubble->isVisible());
  const double q = firstQuestionAt();
  struct Step {
    double at;  // since the first question
    // Refers to the scene's own table, so the text is compared with its source, while sizes,
    // places and times are spelled out here.
    const Scene::InterviewStep& line;
    float fontSize;
    float bubbleY;
  };
  const Step steps[] = {
      {0, Scene::kQuestions[0], 25, 383},  {3.5, Scene::kAnswers[0], 30, 683},  {12, Scene::kQuestions[1], 30, 383},
      {15.5, Scene::kAnswers[1], 22, 683}, {24, Scene::kQuestions[2], 22, 383}, {28.5, Scene::kAnswers[2], 25, 683},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line.voice);
    // 0.1 s after the step is due, so the frame that shows the text has passed.
    advanceTo(q + step.at + 0.1);
    EXPECT_TRUE(scene->bubble->isVisible());
    EXPECT_EQ(scene->bubbleText->getString(), step.line.text);
    EXPECT_EQ(scene->bubbleText->getSystemFontSize(), step.fontSize);
    EXPECT_EQ(scene->bubble->getPosition(), engine::Vec2(-30, step.bubbleY));
    // The bubble hangs on the model, so its position is in her space: y 383 for the questions and
    // 683 for the answers.
    EXPECT_EQ(scene->bubble->getParent(), scene->model);
  }
  EXPECT_EQ(scene->model->getPosition(), engine::Vec2(500, -150)) << "she stands where the interview is held";
}

TEST_F(AwardViewTest, TheHandOverShowsTheSideModelThenTheFrontModelWithTheAward) {
  ASSERT_NE(openAward(), nullptr);
  const float lip = GetAnimationDuration(scene->presenter, "Lipsing_Front");
  const double giveAt = 7.5 + 3 * lip;
  // The side model takes and then kisses the award, so the hand-over ends after both animations,
  // however long the presenter's Give_Award runs.
  const double endAt = giveAt + GetAnimationDuration(scene->sideModel, "Take_Award") +
                       GetAnimationDuration(scene->sideModel, "Kiss_Award");
  advanceTo(giveAt - 0.05);
  EXPECT_TRUE(scene->model->isVisible());
  EXPECT_FALSE(scene->sideModel->isVisible());
  EXPECT_EQ(playing(scene->presenter), "Lipsing_Front");
  advanceTo(giveAt + 0.05);
  EXPECT_FALSE(scene->model->isVisible());
  EXPECT_TRUE(scene->sideModel->isVisible());
  EXPECT_EQ(playing(scene->presenter), "Give_Award");
  EXPECT_EQ(playing(scene->sideModel), "Take_Award");
  // The negative x scale is what mirrors her.
  EXPECT_EQ(scene->sideModel->getScaleX(), -1.075f) << "seen from the side, mirrored";
  EXPECT_FALSE(scene->awarded);
  EXPECT_EQ(scene->cameraSprite->imageName(), "Phs17_Camera.png");

  advanceTo(endAt + 0.05);
  EXPECT_TRUE(scene->model->isVisible());
  EXPECT_FALSE(scene->sideModel->isVisible());
  EXPECT_EQ(playing(scene->model), "Award_With_Idle");
  // The flag and the camera's picture change only when the front model is back, not when the award
  // is taken.
  EXPECT_TRUE(scene->awarded);
  EXPECT_EQ(scene->cameraSprite->imageName(), "Phs17_Camera2.png");
}

// Frame by frame: the presenter gets no reaction while his lip-syncs and the hand-over run, the
// model none while she answers; between the answers she reacts from her award set.
TEST_F(AwardViewTest, TheAnimatorKeepsAwayFromTheScriptedSteps) {
  ASSERT_NE(openAward(), nullptr);
  // Holds the reactions from before and after the award, so that one from the wrong set is
  // collected below and fails there.
  const std::set<std::string> reactions = {
      "Happy", "Laugh", "Left", "Random_1", "Right", "Award_With_Left", "Award_With_Right", "Award_With_Laugh"};
  const float lip = GetAnimationDuration(scene->presenter, "Lipsing_Front");
  const double giveAt = 7.5 + 3 * lip;
  // Measured by the presenter's own animation, because this bound is for what he plays and not for
  // the side model.
  const double handedAt = giveAt + GetAnimationDuration(scene->presenter, "Give_Award");
  const double q = firstQuestionAt();
  // Each answer runs until the next question, 8.5 s for the first two; the third lasts 9.5 s, up
  // to the pulse.
  const double answers[3][2] = {{q + 3.5, q + 12}, {q + 15.5, q + 24}, {q + 28.5, q + 38}};

  advanceTo(7.5 + 0.02);
  std::set<std::string> modelBetweenAnswers;
  while (h().now() - builtAt < q + 38) {
    h().step();
    const double t = h().now() - builtAt;
    const std::string presenterPlays = playing(scene->presenter);
    // The 0.02 s margins here and below skip the frames around a change, as a frame need not fall
    // exactly on it.
    if (t < giveAt - 0.02) {
      EXPECT_EQ(presenterPlays, "Lipsing_Front") << "at " << t;
    } else if (t > giveAt + 0.02 && t < handedAt - 0.02) {
      EXPECT_EQ(presenterPlays, "Give_Award") << "at " << t;
    }
    const std::string modelPlays = playing(scene->model);
    bool answering = false;
    for (const auto& a : answers) answering = answering || (t > a[0] + 0.02 && t < a[1] - 0.02);
    if (answering) {
      EXPECT_EQ(modelPlays, "Award_With_Lipsing") << "at " << t;
    } else if (t > q && reactions.count(modelPlays)) {
      modelBetweenAnswers.insert(modelPlays);
    }
  }
  // Without this the loop below would pass on an empty set.
  EXPECT_FALSE(modelBetweenAnswers.empty()) << "she reacts during the questions";
  // rfind from position 0 is a prefix test: "Award_With_Left" gives 0, plain "Left" gives npos.
  for (const std::string& name : modelBetweenAnswers) EXPECT_EQ(name.rfind("Award_With_", 0), 0u) << name;
}

TEST_F(AwardViewTest, TheReactionTables) {
  struct Case {
    std::uint32_t draw;
    const char* presenter;
    const char* before;
    const char* after;
  };
  // The presenter goes by the lowest bit and the model by the lowest two. 0xFFFFFFF5 ends in
  // binary 01 and so matches the row for 1; taken as a signed number it would be -11, whose
  // remainder by 4 is -3. After the award, draws 1 and 2 share one reaction.
  const Case cases[] = {
      {0, "Laugh", "Left", "Award_With_Left"},
      {1, "Happy", "Random_1", "Award_With_Right"},
      {2, "Laugh", "Right", "Award_With_Right"},
      {3, "Happy", "Laugh", "Award_With_Laugh"},
      {0xFFFFFFF5u, "Happy", "Random_1", "Award_With_Right"},  // only the lowest bits count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draw);
    EXPECT_STREQ(Scene::PresenterReaction(c.draw), c.presenter);
    EXPECT_STREQ(Scene::ModelReaction(c.draw, false), c.before);
    EXPECT_STREQ(Scene::ModelReaction(c.draw, true), c.after);
  }
}

TEST_F(AwardViewTest, TouchesOnlyLogTheirPoint) {
  ASSERT_NE(openAward(), nullptr);
  LayerFinger finger(h(), scene);
  const engine::Vec2 points[] = {{384, 512}, {194, 400}, {520, 500}, {708, 1096}, {10, 10}};
  // All five rounds come before the pulse, which is due at 7.5 + 0.5 + 38 = 46 s at the earliest,
  // plus the animations.
  for (double at : {0.5, 5.0, 9.0, 20.0, 40.0}) {
    advanceTo(at);
    for (engine::Vec2 p : points) finger.tap(p);
  }
  EXPECT_TRUE(logged("Phase17_AwardView", "Vec2(POSX*384,POSY*512)"));
  EXPECT_EQ(h().runningLayerName(), "Phase17_AwardView") << "the parked next cannot be reached";
  advanceTo(pulseAt() - 0.05);
  EXPECT_FALSE(homePulses());
  advanceTo(pulseAt() + 0.05);
  EXPECT_TRUE(homePulses()) << "the timeline kept its time";
  EXPECT_EQ(timesPlayed("Tap button.mp3") + timesPlayed("other button.mp3"), 0);
}

TEST_F(AwardViewTest, TheStageFlashesAndIsSilentWhileThePopupIsOpen) {
  ASSERT_NE(openAward(), nullptr);
  EXPECT_TRUE(scene->flashSprite1->isVisible());
  EXPECT_FALSE(scene->flashSprite2->isVisible());
  advanceTo(0.15);
  EXPECT_FALSE(scene->flashSprite1->isVisible()) << "gone at the first tick";
  for (engine::Sprite* ray : scene->rays) EXPECT_EQ(ray->getAnchorPoint(), engine::Vec2(0.5f, 1));

  advanceTo(7.0);
  // Proves that flashes are heard without the popup, so the silence checked below means something.
  const size_t heard = startsOf("flash light.mp3").size();
  EXPECT_GE(heard, 5u) << "every glow pops within its first 6.6 s";
  openPopup(h(), scene->panel);
  // Taken after openPopup has let the popup grow for 0.35 s, so a flash during that growth is
  // still allowed.
  const double openedAt = h().now() - builtAt;
  advanceTo(openedAt + 10);
  for (double at : startsOf("flash light.mp3")) EXPECT_LT(at, openedAt) << "a flash heard over the popup";
  // Only the sound stops under the popup; the glows' actions keep running.
  EXPECT_GT(scene->flashGlows[0]->getNumberOfRunningActions(), 0u) << "the glows still pop";
}

TEST_F(AwardViewTest, TheMusicFollowsTheSwitch) {
  for (int on : {1, 0}) {
    SCOPED_TRACE(on);
    // Set before the scene is made, so that it is built under this setting.
    music = on;
    ASSERT_NE(openAward(), nullptr);
    EXPECT_EQ(musicPlayed().back(), "award view music.mp3");
    // Off shows as volume 0, on as half volume.
    EXPECT_EQ(engine::AudioPlayer::instance().getBackgroundMusicVolume(), on ? 0.5f : 0.0f);
  }
}

// Previous leads to level 26 through a round-fade, which the scene plays on under: the step due
// in that half second (the first question) and the press flashes must not sound over the level it
// leads to.
TEST_F(AwardViewTest, LeavingThroughPreviousSilencesTheInterviewAndTheFlashes) {
  ASSERT_NE(openAward(), nullptr);
  ASSERT_NE(scene->panel->previousButton, nullptr);
  // Leaves 0.3 s to the first question, so it falls due while the fade is still running.
  advanceTo(firstQuestionAt() - 0.3);
  tapNode(h(), scene->panel->previousButton);
  const double tappedAt = h().now() - builtAt;
  // The photo shoot's own flashes pop from 3.2 s after it is made, as the fade begins.
  advanceTo(tappedAt + 3.0);
  EXPECT_EQ(h().runningLayerName(), "Phase11_PhotoShoot");
  EXPECT_TRUE(startsOf("q 1.mp3").empty());
  // startsOf still counts from the award scene, because the panel and not open() made the next
  // one; flashes of either scene would show up here. The 0.25 s allows for those before the fade
  // takes hold.
  for (double at : startsOf("flash light.mp3")) EXPECT_LT(at, tappedAt + 0.25);
  // A looping effect doesn't end by itself, so leaving has to stop it.
  for (const auto& r : effectsOf("cheer.mp3")) EXPECT_FALSE(engine::AudioPlayer::instance().isEffectPlaying(r.id));
}

}  // namespace
