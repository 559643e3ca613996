/*
 * Plays the ceremony as a chain of delayed callbacks in which each step starts the next:
 * Start_Vocal, Entry_Sound, giveAwardAnim, HandOverEnds, then askQustion and giveAnswer in turn
 * until the questions run out. Beside that chain a 0.1 s animator fills the gaps with random
 * reactions of the presenter and the front model. The two share the figures by one rule: a figure
 * with a running action is busy. A scripted step therefore gives the figure it wants to hold an
 * action as long as its clips, even a bare delay. The flag awarded picks the front model's clip
 * set, and questionCount carries the interview's place from step to step.
 */
#include "jobs/fashion_model/Phase17_AwardView.h"

#include <array>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/fashion_model/PhotoShoot.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"

using engine::Vec2;

namespace {

constexpr int kParticlesZ = 100;
// The panel's next button is parked out of reach: the ceremony is the job's last level.
constexpr Vec2 kParkedNext = {100000, 100000};
constexpr const char* kMusic = "award view music.mp3";

// The stage, in the order it is built.
constexpr const char* kBackground = "Phs17_Bg.jpg";
constexpr Vec2 kStageCentre = {384, 512};
constexpr const char* kFlash1Image = "Phs17_Flash1.png";
constexpr const char* kFlash2Image = "Phs17_Flash2.png";
// The particle layer, these flashes and the dimmer share z 100, so the order in which they are
// added decides which covers which; init adds the dimmer after the stage.
constexpr int kFlashZ = 100;
constexpr const char* kCameraImage = "Phs17_Camera.png";
constexpr const char* kCameraAfterImage = "Phs17_Camera2.png";
constexpr float kCameraX = 384, kCameraInsets = -3;  // y in `I5_Height`s
constexpr int kCameraZ = 10;
constexpr const char* kRayImage = "Phs17_Rays.png";
constexpr float kRayX[3] = {150, 400, 650};
constexpr float kRayY = 1100;  // + `I5_Width`
constexpr const char* kTableImage = "Phs17_Table.png";
constexpr Vec2 kTableAt = {183, 484};
constexpr float kTableScaleX = 1.2f;
constexpr int kTableZ = 5;
// The press flashes (y - `I5_Width`), each popping every 3.6 + 3u s.
constexpr Vec2 kGlowAt[5] = {{118, 211}, {387, 165}, {637, 204}, {246, 108}, {557, 76}};
constexpr int kGlowZ = 5;
constexpr FlashWait kGlowWait = {3, 3};

constexpr const char* kPresenterJson = "Award_Boy.json";
constexpr const char* kPresenterAtlas = "Award_Boy.atlas";
constexpr Vec2 kPresenterAt = {194, 303};
constexpr const char* kModelJson = "Award_View.json";
constexpr const char* kModelAtlas = "Award_View.atlas";
constexpr Vec2 kModelAt = {520, 190};
// The table, the press flashes and this model share z 5. She is added last and so stands in front
// of them, while the camera at z 10 stands in front of her.
constexpr int kModelZ = 5;
constexpr const char* kSideJson = "Award_Side_Girl.json";
constexpr const char* kSideAtlas = "Award_Side_Girl.atlas";
constexpr Vec2 kSideAt = {539, 213};
constexpr float kSideScale = 1.075f;  // mirrored horizontally
constexpr const char* kShadowImage = "Phs11_Bg5_Char_Shadow.png";
constexpr Vec2 kModelShadowAt = {20, 80}, kSideShadowAt = {20, 60};
constexpr float kShadowScale = 0.6f;
// Negative, so that a shadow is drawn behind the figure it is a child of.
constexpr int kShadowZ = -1;

// The speech bubble on the front model: above her for the answers, lower for the questions.
constexpr const char* kBubbleImage = "Phs17_Talking_Popup.png";
constexpr Vec2 kAnswerBubbleAt = {-30, 683};
// Both bubble places are in the front model's own coordinates, so the bubble follows her to the
// interview place. At a screen factor of 1 she stands there at {500, -150}, which puts the
// bubble's corner at {470, 233} for a question and {470, 533} for an answer.
constexpr Vec2 kQuestionBubbleAt = {-30, 383};
constexpr const char* kBubbleFont = "arial";
constexpr float kBubbleFontSize = 25;
constexpr Vec2 kBubbleTextAt = {160, 75};
constexpr engine::Size kBubbleTextBox = {260, 190};
constexpr int kBubbleTextZ = 5;
// Never seen: the bubble is hidden while it holds this text, and askQustion replaces it in the
// same call that first shows the bubble.
constexpr const char* kBubbleFirstText = "It feels great! I have just arrived, i have to do a lot!";

constexpr std::uint8_t kDimmerOpacity = 230;
constexpr int kDimmerZ = 100;
constexpr GuideSentence kSentence = {
    "انني انتظر هذا اليوم منذ زمن طويل .. وقد جاء اخيرا", "arial", 33, {190, 170}, {300, 250}};

// The rays swing to -10 degrees in 2 + u1 s and back to 5 in 2.5 + u2 s, forever.
constexpr float kRaySwingLeft = -10, kRaySwingRight = 5;
constexpr float kRayLeftSeconds = 2, kRayRightSeconds = 2.5f;

constexpr float kAnimatorTick = 0.1f;
constexpr int kTrack = 1;

// The timeline.
constexpr const char* kCheerSound = "cheer.mp3";
constexpr const char* kOpeningVoice = "i was waiting for this day since long, and finally it has came.mp3";
// Counted from Start_Vocal, not from creation: it leaves the opening line time to be spoken before
// the announcement.
constexpr float kUntilEntry = 6.5f;
constexpr const char* kAnnouncement = "Ladies and gentlemen hold your breathe .mp3";
constexpr int kLipSyncs = 3;
constexpr float kModelGreetingRest = 1.0f;  // after her "Idle" and "Hii"
constexpr Vec2 kInterviewAt = {500, -150};
constexpr float kUntilFirstQuestion = 0.5f;

// The end: home pulses and the phase burst follows.
constexpr float kBurstDelay = 0.5f;

}  // namespace

// The interview (questions leave the font size as the answer before set it).
const Phase17_AwardView::InterviewStep Phase17_AwardView::kQuestions[3] = {
    {"ماهو شعورك بأن تكوني نجمة الحفلة؟", "q 1.mp3", 0, 3.5f},
    {"ماهي خططكي المستقبلية؟", "q 2.mp3", 0, 3.5f},
    {"هي كنتي تحلمين ان تكوني نجمة منذ صغرك؟", "q 3.mp3", 0, 4.5f},
};
// The seconds drive the interview, not the end of the voice file, so a longer recording needs a
// longer step here. With the questions the steps add up to 12 + 12 + 14 = 38 s. Each font size
// stays on for the following question: the second question shows at 30 and the third at 22, while
// the first has the label's initial 25.
const Phase17_AwardView::InterviewStep Phase17_AwardView::kAnswers[3] = {
    {"إنه شعور رائع، من الصعب وصفه ... واتمنى ان أكون عند حسن ثقتكم بي دائما", "A 1.mp3", 30, 8.5f},
    {"اعيش حياتي لحظة بلحظة .. وأحاول تقديم افضل مالدي الان، لكي ابني مستقبلا افضل", "A 2.mp3", 22, 8.5f},
    {"أجل و انا فخورة جدا بهذا الانجاز... انه نتيجة عمل وجهد شاق استمر لسنوات", "A 3.mp3", 25, 9.5f},
};

const char* Phase17_AwardView::PresenterReaction(std::uint32_t draw) { return (draw & 1) ? "Happy" : "Laugh"; }

// Both tables need four entries because the draw is masked to 0..3. A draw of 6 gives index 2:
// "Right" before the award, "Award_With_Right" after it. The award set lists its right-hand clip
// twice, so that one comes up half the time.
const char* Phase17_AwardView::ModelReaction(std::uint32_t draw, bool withAward) {
  static constexpr const char* kBefore[4] = {"Left", "Random_1", "Right", "Laugh"};
  static constexpr const char* kAfter[4] = {"Award_With_Left", "Award_With_Right", "Award_With_Right",
                                            "Award_With_Laugh"};
  return (withAward ? kAfter : kBefore)[draw & 3];
}

// ---- creation ----------------------------------------------------------------------------------

bool Phase17_AwardView::init() {
  // The particle layer is made through the callback; the panel may be used only once this call has
  // succeeded.
  if (!InitFrame([this] { particles = AddParticleLayer(kParticlesZ); })) return false;
  panel->nextButton->setPosition(kParkedNext);
  PlaySceneMusic(kMusic);

  BuildStage();
  AddDimmer(kDimmerOpacity, kDimmerZ);
  AddGuide(kSentence);

  // An idle figure waits at most about one such tick for its next reaction.
  schedule(&Phase17_AwardView::flashEffect, kAnimatorTick);
  schedule(&Phase17_AwardView::char_Random_Anim, kAnimatorTick);
  FinishFrame();
  // Her greeting keeps the animator away a second longer than it lasts.
  if (model)
    model->runAction(engine::Sequence::create(
        engine::DelayTime::create(GetAnimationDuration(model, "Idle") + GetAnimationDuration(model, "Hii")),
        engine::DelayTime::create(kModelGreetingRest)));
  return true;
}

void Phase17_AwardView::BuildStage() {
  using namespace engine;
  AddBackground(kBackground);
  flashSprite1 = createSpriteOrEmpty(this, kFlash1Image, ScreenPoint(kStageCentre), kFlashZ);
  // Unlike its twin below, the first flash starts visible, so it can show until flashEffect's
  // first tick hides it.
  flashSprite2 = createSpriteOrEmpty(this, kFlash2Image, ScreenPoint(kStageCentre), kFlashZ);
  flashSprite2->setVisible(false);

  cameraSprite = createSpriteOrEmpty(this, kCameraImage,
                                     ScreenPoint({kCameraX, kCameraInsets * static_cast<float>(I5_Height)}), kCameraZ);
  // The place is that of the bottom edge, not of the middle.
  cameraSprite->setAnchorPoint({0.5f, 0});

  for (int i = 0; i < 3; ++i) {
    Sprite* ray = createSpriteOrEmpty(this, kRayImage, ScreenPoint({kRayX[i], kRayY + static_cast<float>(I5_Width)}));
    // Anchored at the middle of the top edge, so the ray swings from its upper end like a hanging
    // lamp's beam.
    ray->setAnchorPoint({0.5f, 1});
    // Drawn once per ray and then repeated, so the three rays drift out of step. Draws of 0.5 and
    // 0.2 give 2.5 s to the left and 2.7 s back.
    const float left = kRayLeftSeconds + RandomFraction();
    const float right = kRayRightSeconds + RandomFraction();
    ray->runAction(RepeatForever::create(
        Sequence::create(RotateTo::create(left, kRaySwingLeft), RotateTo::create(right, kRaySwingRight))));
    rays[i] = ray;
  }

  tableSprite = createSpriteOrEmpty(this, kTableImage, ScreenPoint(kTableAt), kTableZ);
  // Multiplied into the present scale rather than set, so a scale given at creation survives: 0.5
  // would become 0.6.
  tableSprite->setScaleX(tableSprite->getScaleX() * kTableScaleX);

  // A flash is heard only while the panel's level-complete popup is shut.
  const FlashHeard heard = [this](Node*) { return !panel->isPopupOpen(); };
  for (int i = 0; i < 5; ++i)
    flashGlows[i] =
        AddFlashGlow(this, {kGlowAt[i].x, kGlowAt[i].y - static_cast<float>(I5_Width)}, kGlowZ, kGlowWait, heard);

  const float factor = ScreenFactorMean();
  presenter = SkeletonNode::createWithFile(kPresenterJson, kPresenterAtlas, 1);
  if (presenter) {
    presenter->setPosition(ScreenPoint(kPresenterAt));
    presenter->setScale(factor);
    // No action is started to hold him, so the animator takes him over at its first tick.
    presenter->setAnimation(kTrack, "Idle", false);
    addChild(presenter);
  }
  model = SkeletonNode::createWithFile(kModelJson, kModelAtlas, 1);
  if (model) {
    model->setPosition(ScreenPoint(kModelAt));
    model->setScale(factor);
    model->setAnimation(kTrack, "Idle", false);
    // Queued behind "Idle" on the same track; the delay that init runs on her covers both clips.
    model->addAnimation(kTrack, "Hii", false);
    addChild(model, kModelZ);
    modelShadow = createSpriteOrEmpty(model, kShadowImage, kModelShadowAt, kShadowZ);
    modelShadow->setScale(kShadowScale);
  }
  sideModel = SkeletonNode::createWithFile(kSideJson, kSideAtlas, 1);
  if (sideModel) {
    sideModel->setPosition(ScreenPoint(kSideAt));
    // Only x is negated, which mirrors her without turning her upside down; her shadow, as a
    // child, is mirrored and scaled with her.
    sideModel->setScale(-kSideScale * factor, kSideScale * factor);
    // She stays hidden until the hand-over, when she takes the front model's place. The animator
    // does not drive her, so only the scripted steps move her.
    sideModel->setVisible(false);
    addChild(sideModel);
    sideModelShadow = createSpriteOrEmpty(sideModel, kShadowImage, kSideShadowAt, kShadowZ);
    sideModelShadow->setScale(kShadowScale);
  }

  bubble = createSpriteOrEmpty(Carrier(model), kBubbleImage, kAnswerBubbleAt);
  // The anchor is the bottom right corner, so the bubble spreads to the left and upwards from its
  // place.
  bubble->setAnchorPoint({1, 0});
  bubble->setVisible(false);
  bubbleText = Label::createWithSystemFont(kBubbleFirstText, kBubbleFont, kBubbleFontSize, kBubbleTextBox,
                                           TextHAlignment::Center, TextVAlignment::Center);
  if (bubbleText) {
    bubbleText->setTextColor(Color4B(0, 0, 0, 255));
    bubbleText->setPosition(kBubbleTextAt);
    bubble->addChild(bubbleText, kBubbleTextZ);
  }
}

// ---- the animator ------------------------------------------------------------------------------

void Phase17_AwardView::flashEffect(float /*dt*/) {
  flashSprite1->setVisible(false);
  flashSprite2->setVisible(false);
}

// Works only on figures without a running action. The front model may also react while she is
// hidden during the hand-over; HandOverEnds clears that before showing her.
void Phase17_AwardView::char_Random_Anim(float /*dt*/) {
  // A figure running any action is in a scripted step or still playing its last reaction.
  if (presenter && presenter->getNumberOfRunningActions() == 0) {
    const std::array<const char*, 3> chain = {PresenterReaction(engine::random32()), "Idle_EB", "Idle"};
    StartPoseCycle(presenter, chain);
  }
  if (model && model->getNumberOfRunningActions() == 0) {
    const std::array<const char*, 3> chain = {ModelReaction(engine::random32(), awarded),
                                              awarded ? "Award_With_Idle_EB" : "Idle_EB",
                                              awarded ? "Award_With_Idle" : "Idle"};
    StartPoseCycle(model, chain);
  }
}

// Call this before giving the figure its new clips and action, since it would wipe those too.
// Stopping the actions also cancels any callback still waiting on the figure, so a step's
// follow-up must not sit on a figure that another step may take over first. giveAwardAnim may call
// it on the presenter because it is itself the last step of his sequence.
void Phase17_AwardView::TakeOver(engine::SkeletonNode* figure) {
  if (!figure) return;
  figure->stopAllActions();
  figure->clearTracks();
}

// ---- the timeline ------------------------------------------------------------------------------

void Phase17_AwardView::Start_Vocal(float /*dt*/) {
  using namespace engine;
  // Looped, so it does not end by itself; the id is kept for StopAtSceneChange to stop it.
  cheerSoundId = AudioPlayer::instance().playEffect(kCheerSound, true);
  PlayEffect(kOpeningVoice);
  runAction(Sequence::create(DelayTime::create(kUntilEntry), CallFunc::create([this] { Entry_Sound(); })));
}

void Phase17_AwardView::Entry_Sound() {
  using namespace engine;
  TakeOver(presenter);
  const float lipSync = GetAnimationDuration(presenter, "Lipsing_Front");
  if (presenter) {
    presenter->setAnimation(kTrack, "Lipsing_Front", false);
    for (int i = 1; i < kLipSyncs; ++i) presenter->addAnimation(kTrack, "Lipsing_Front", false);
  }
  // The wait matches the clips queued above: one set and two added make three, so a clip of 2 s
  // gives 6 s. The sequence also keeps the animator off the presenter for that time.
  Carrier(presenter)->runAction(Sequence::create(DelayTime::create(static_cast<float>(kLipSyncs) * lipSync),
                                                 CallFunc::create([this] { giveAwardAnim(); })));

  TakeOver(model);
  if (model) {
    model->setAnimation(kTrack, "Idle", false);
    model->addAnimation(kTrack, "Kiss", false);
    // An empty wait that does nothing but mark her as busy until the kiss has played.
    model->runAction(DelayTime::create(GetAnimationDuration(model, "Idle") + GetAnimationDuration(model, "Kiss")));
  }
  // The announcement starts at once, while his lips move.
  backgroundSprite->runAction(
      Sequence::create(DelayTime::create(0), CallFunc::create([] { PlayEffect(kAnnouncement); })));
}

void Phase17_AwardView::giveAwardAnim() {
  using namespace engine;
  TakeOver(presenter);
  if (presenter) {
    presenter->setAnimation(kTrack, "Give_Award", false);
    presenter->runAction(DelayTime::create(GetAnimationDuration(presenter, "Give_Award")));
  }
  // Only hidden, not removed: she comes back in HandOverEnds, and the bubble is her child.
  if (model) model->setVisible(false);
  TakeOver(sideModel);
  if (sideModel) {
    sideModel->setVisible(true);
    sideModel->setAnimation(kTrack, "Take_Award", false);
    sideModel->addAnimation(kTrack, "Kiss_Award", false);
  }
  // The two clips play one after the other on one track, so the wait is their sum.
  const float handOver = GetAnimationDuration(sideModel, "Take_Award") + GetAnimationDuration(sideModel, "Kiss_Award");
  Carrier(sideModel)->runAction(
      Sequence::create(DelayTime::create(handOver), CallFunc::create([this] { HandOverEnds(); })));
}

void Phase17_AwardView::HandOverEnds() {
  using namespace engine;
  if (sideModel) sideModel->setVisible(false);
  TakeOver(model);
  if (model) {
    model->setVisible(true);
    model->setAnimation(kTrack, "Award_With_Idle", false);
  }
  cameraSprite->setTexture(kCameraAfterImage);
  // From here on the animator picks only clips in which she holds the award.
  awarded = true;
  // She moves to the interview place only after the award clip has played once. The sequence runs
  // on for the half second before the first question, so no reaction starts in between.
  Carrier(model)->runAction(
      Sequence::create(DelayTime::create(GetAnimationDuration(model, "Award_With_Idle")), CallFunc::create([this] {
                         if (model) model->setPosition(ScreenPoint(kInterviewAt));
                       }),
                       DelayTime::create(kUntilFirstQuestion), CallFunc::create([this] { askQustion(); })));
}

void Phase17_AwardView::askQustion() {
  using namespace engine;
  // Reached after the third answer. Returning without a new timer ends the chain, while the
  // animator goes on with both figures.
  if (questionCount >= 3) {
    bubble->setVisible(false);
    ScaleInOutEffect(panel->homeButton);
    if (particles) particles->ResetParticle(true, ScreenPoint(kStageCentre), kBurstDelay);
    return;
  }
  cameraSprite->setTexture(kCameraAfterImage);
  // The count moves on here, so giveAnswer finds the matching answer at questionCount - 1: the
  // first question uses index 0 and leaves the count at 1.
  const InterviewStep& question = kQuestions[questionCount++];
  bubble->setVisible(true);
  bubble->setPosition(kQuestionBubbleAt);
  Node* timer = bubbleText ? static_cast<Node*>(bubbleText) : bubble;
  if (bubbleText) bubbleText->setString(question.text);
  PlayEffect(question.voice);
  // Timed on the label, or on the bubble without one, rather than on the model. She stays free to
  // react while she is being asked, and giveAnswer's TakeOver cannot cancel the interview's timer.
  timer->runAction(Sequence::create(DelayTime::create(question.seconds), CallFunc::create([this] { giveAnswer(); })));
}

void Phase17_AwardView::giveAnswer() {
  using namespace engine;
  const InterviewStep& answer = kAnswers[questionCount - 1];
  bubble->setVisible(true);
  bubble->setPosition(kAnswerBubbleAt);
  TakeOver(model);
  if (model) {
    // Looped because the clip's length is unrelated to the answer's; the delay below keeps the
    // animator away until the answer is over.
    model->setAnimation(kTrack, "Award_With_Lipsing", true);
    model->runAction(DelayTime::create(answer.seconds));
  }
  Node* timer = bubbleText ? static_cast<Node*>(bubbleText) : bubble;
  if (bubbleText) {
    bubbleText->setSystemFontSize(answer.fontSize);
    bubbleText->setString(answer.text);
  }
  PlayEffect(answer.voice);
  timer->runAction(Sequence::create(DelayTime::create(answer.seconds), CallFunc::create([this] { askQustion(); })));
}

// ---- leaving -----------------------------------------------------------------------------------

void Phase17_AwardView::StopAtSceneChange() {
  // The timeline (on the layer, the figures, the background and the bubble) and the flashes,
  // whose pops would sound under the level the panel leads to. The rays swing on.
  stopAllActions();
  // The announcement is started by an action on this sprite, not on the layer, so it has to be
  // stopped separately.
  backgroundSprite->stopAllActions();
  for (engine::Node* node :
       {static_cast<engine::Node*>(presenter), static_cast<engine::Node*>(model), static_cast<engine::Node*>(sideModel),
        static_cast<engine::Node*>(bubble), static_cast<engine::Node*>(bubbleText)})
    if (node) node->stopAllActions();
  for (engine::Sprite* glow : flashGlows) glow->stopAllActions();
  // The cheer is a looping sound, not an action, so the stops above do not reach it.
  engine::AudioPlayer::instance().stopEffect(cheerSoundId);
}
