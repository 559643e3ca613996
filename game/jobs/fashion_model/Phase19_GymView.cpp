#include "jobs/fashion_model/Phase19_GymView.h"

#include <iterator>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"

using engine::Vec2;

namespace {

// A place that sits `widths` times `I5_Width` lower (a negative count: higher) on the tall phone
// (the toolkit's InsetPlace counts `I5_Height`).
struct GymPlace {
  Vec2 position;
  float widths;
};
Vec2 onStage(const GymPlace& p) { return {p.position.x, p.position.y - p.widths * static_cast<float>(I5_Width)}; }

constexpr int kWinParticlesZ = 1000;  // before the panel, which covers it at the same z
constexpr int kHintsZ = 99;
constexpr int kSpareParticlesZ = 100;
constexpr int kResultZ = 100;
constexpr Vec2 kOffStage = {100000, 100000};
// The panel's previous button stands this far under its home button.
constexpr float kPreviousUnderHome = 100;

constexpr GuideSentence kSentence = {
    "Gyming is must to stay fit, Can you help me in workout?", "arial.ttf", 33, {190, 170}, {300, 250}};

constexpr const char* kBackground = "Phase19_bg.jpg";
// The decorations take no input; the flower and the treadmill's shadow lie off stage. The
// punching bag hangs three `I5_Height` higher on the tall phone, the shadow one `I5_Width` lower.
struct Decoration {
  const char* image;
  Vec2 position;
  float heightsUp;
  float widthsDown;
};
constexpr Decoration kDecorations[] = {
    {"Phase19_Dumbells.png", {-11, 415}, 0, 0},          {"Phase19_ball.png", {5, 561}, 0, 0},
    {"Phase19_Boxing_shadow.png", {70, 330}, 0, 0},      {"Phase19_Boxing.png", {673, 939}, 3, 0},
    {"Phase19_Flower.png", {2162, 490}, 0, 0},           {"Phase19_Equipment2.png", {804, 604}, 0, 0},
    {"Phase19_Treadmill_shadow.png", {2894, 202}, 0, 1},
};

// The buttons: the left one first; a button's opacity is its state.
constexpr const char* kLeftButton = "Phase19_Treadmill_button2.png";
constexpr const char* kRightButton = "Phase19_Treadmill_button1.png";
constexpr GymPlace kLeftButtonAt = {{118, 225}, 1};
constexpr GymPlace kRightButtonAt = {{666, 225}, 1};
constexpr std::uint8_t kLive = 255, kSpent = 200;
constexpr float kBounceScale = 1.1f, kBounceHalf = 0.1f;

// The hand: below the screen until the instruction brings it to the left button; then it shows
// over the left and the right button in turn until the next valid tap.
constexpr const char* kHandImage = "Common_Indication_Hand.png";
constexpr int kHandZ = 20;
constexpr GymPlace kHandStart = {{408, -1132}, 1};
constexpr GymPlace kHandLeft = {{148, 172}, 1};
constexpr GymPlace kHandRight = {{692, 172}, 1};
constexpr float kHandMove = 0.5f, kHandLoopAfter = 0.52f, kHandGap = 0.2f, kHandShown = 0.8f;

// The drops after a tap (restarted where nobody sees them).
constexpr const char* kDrops = "White_Drops.plist";
constexpr const char* kBlueDrops = "White_DropsBlue.plist";
constexpr float kDropsGuard = 0.2f;

// The two machines: skeleton, place, scale, the exercise move and where the count shows.
struct Machine {
  const char* json;
  const char* atlas;
  GymPlace at;
  float scale;
  GymPlace countAt;
};
constexpr Machine kTreadmillMachine = {"Run.json", "Run.atlas", {{391, 208}, 1}, 0.9f, {{384, 904}, 1}};
constexpr Machine kBikeMachine = {"Girl_Cycle.json", "Girl_Cycle.atlas", {{391, 98}, 1}, 1.0f, {{374, 790}, 1}};
constexpr int kGirlZ = 2;
constexpr int kMoveTrack = 1;
// The idle moves: "Random" only once the bar is past 40 %; each is followed by these two.
constexpr const char* kIdleMoves[] = {"Left", "Right", "Random"};
constexpr const char* kIdleAfter[] = {"Idle_EB", "Idle"};
constexpr const char* kIdleLoop = "Idle";

// The clock and the bar.
constexpr const char* kClockFrame = "Phase19_Timer.png";
constexpr GymPlace kClockFrameAt = {{569, 961}, -1};
constexpr int kClockFrameZ = 10;
constexpr const char* kClockImage = "Phase19_Timelapse1.png";
constexpr GymPlace kClockAt = {{569, 958}, -1};
constexpr int kClockZ = 50;
constexpr const char* kBarFrame = "Phase19_Progressback.png";
constexpr GymPlace kBarFrameAt = {{370, 980}, -1};
constexpr const char* kBarImage = "Common_Progressbar.png";
constexpr Vec2 kBarInFrame = {181, 46};
// Each valid tap adds this while the bar is below kBarFull; the next one at or above it wins.
constexpr double kBarStep = 0.4;
constexpr float kBarFull = 99;
constexpr float kTiredAbove = 40;  // "Random" moves and the tired cheer only above it

// The count label.
constexpr const char* kCountFont = "Arial";
constexpr float kCountSize = 50;
constexpr int kCountZ = 10;
constexpr engine::Color4B kCountShadow = {105, 53, 143, 255};
constexpr engine::Size kCountShadowOffset = {2, 2};
constexpr int kCountShadowBlur = 2;
constexpr float kCountRise = 100, kCountSeconds = 0.3f;

// The timeline, from creation.
constexpr float kEnableTouchAt = 5.5f, kViewStartAt = 9.5f;
constexpr float kIdleMoveEvery = 0.2f, kIdleVocalEvery = 1.0f;
constexpr int kNagAfter = 19;  // counted seconds before the one that nags
constexpr float kDecisionDelay = 0.3f;
constexpr float kCheerGuard = 4.0f;
constexpr Vec2 kPhaseBurstAt = {384, 512};
constexpr float kPhaseBurstDelay = 1.0f;

// The result layer of the scene's own, never scaled up: the panel's popup is what the player
// sees.
constexpr std::uint8_t kResultBackdropOpacity = 220;
constexpr ScenePiece kResultBoard = {"phase19_Popup.png", {384, 512}, 0};
constexpr float kResultBoardScale = 1.4f;
constexpr ScenePiece kResultCaption = {"Phase19_Congratulation_Text.png", {384, 620}, 0};
constexpr float kResultCaptionScale = 1.5f;
constexpr ScenePiece kResultHome = {"SettingLevel.png", {300, 380}, 0};
constexpr ScenePiece kResultReplay = {"Setting_replay.png", {468, 380}, 0};

constexpr const char* kOpeningVoice = "Gyming is must to stay fit ,can you help me in workout.mp3";
constexpr const char* kTreadmillVoice = "Tap on the alternate buttons for the walking on the treadmill.mp3";
constexpr const char* kBikeVoice = "Tap on the alternate buttons for the cycling.mp3";
// The cheers; the last one only above 40 %.
constexpr const char* kCheers[] = {"come on.mp3", "Doing great.mp3", "Push your limits.mp3", "fantastic.mp3",
                                   "i am feeling tired.mp3"};
constexpr const char* kComeOn = "come on.mp3";
constexpr const char* kTired = "i am feeling tired.mp3";
constexpr const char* kWellDone = "welldone.mp3";
constexpr const char* kTryAgainCaption = "Phase19_tryagain_Text.png";

const Machine& machineOf(int direction) {
  return direction == Phase19_GymView::kTreadmill ? kTreadmillMachine : kBikeMachine;
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool Phase19_GymView::init() {
  // The burst's layer comes before the panel.
  if (!InitFrame([this] { particles_ = AddParticleLayer(kWinParticlesZ); })) return false;
  // Each visit takes the other machine: the treadmill first after start-up.
  Character_Direction = Character_Direction < kBike ? Character_Direction + 1 : kTreadmill;
  state_.machine = Character_Direction == kTreadmill ? kTreadmill : kBike;
  // Previous goes under home.
  if (panel->previousButton)
    panel->previousButton->setPosition(
        {panel->homeButton->getPositionX(), panel->homeButton->getPositionY() - kPreviousUnderHome});

  BuildScene();
  AddGuide(kSentence);
  FinishFrame();
  // The scene's own listener is made switched off; EnableTouch switches it on.
  if (engine::TouchListener* touches = getTouchListener()) touches->setEnabled(false);

  scheduleOnce([](float) { PlayEffect(kOpeningVoice); }, 0, "OPENING");
  schedule(&Phase19_GymView::char_Random_Anim, kIdleMoveEvery);
  scheduleOnce(&Phase19_GymView::EnableTouch, kEnableTouchAt);
  scheduleOnce(&Phase19_GymView::ViewStart, kViewStartAt);
  schedule(&Phase19_GymView::idleVocal, kIdleVocalEvery);
  return true;
}

void Phase19_GymView::BuildScene() {
  hints_ = AddHintLayer(kHintsZ);
  spareParticles_ = AddParticleLayer(kSpareParticlesZ);
  AddBackground(kBackground);
  for (const Decoration& d : kDecorations)
    createSpriteOrEmpty(this, d.image,
                        {d.position.x, d.position.y + d.heightsUp * static_cast<float>(I5_Height) -
                                           d.widthsDown * static_cast<float>(I5_Width)});
  leftButton_ = createSpriteOrEmpty(this, kLeftButton, onStage(kLeftButtonAt));
  rightButton_ = createSpriteOrEmpty(this, kRightButton, onStage(kRightButtonAt));
  hand_ = createSpriteOrEmpty(this, kHandImage, onStage(kHandStart), kHandZ);

  drops_ = AddParticles(this, kDrops, kOffStage, 0);
  blueDrops_ = AddParticles(this, kBlueDrops, kOffStage, 0);
  StopParticles(drops_);
  StopParticles(blueDrops_);

  const Machine& m = machineOf(state_.machine);
  girl_ = engine::SkeletonNode::createWithFile(m.json, m.atlas, 1);
  if (girl_) {
    girl_->setPosition(onStage(m.at));
    girl_->setScale(m.scale);
    addChild(girl_, kGirlZ);
  }

  createSpriteOrEmpty(this, kClockFrame, onStage(kClockFrameAt), kClockFrameZ);
  clock_ = engine::ProgressTimer::create(SpriteOrEmpty(kClockImage));
  clock_->setType(engine::ProgressTimer::Type::Radial);
  clock_->setMidpoint({0.5f, 0.5f});
  clock_->setReverseDirection(true);
  clock_->setPercentage(100);
  clock_->setPosition(onStage(kClockAt));
  addChild(clock_, kClockZ);

  engine::Sprite* barFrame = createSpriteOrEmpty(this, kBarFrame, onStage(kBarFrameAt));
  bar_ = engine::ProgressTimer::create(SpriteOrEmpty(kBarImage));
  bar_->setType(engine::ProgressTimer::Type::Bar);
  bar_->setMidpoint({0, 0.5f});
  bar_->setBarChangeRate({1, 0});
  bar_->setPercentage(0);
  bar_->setPosition(kBarInFrame);
  barFrame->addChild(bar_);

  BuildResultLayer();
}

void Phase19_GymView::BuildResultLayer() {
  resultLayer_ = engine::Layer::create();
  resultLayer_->setScale(0);
  addChild(resultLayer_, kResultZ);
  const engine::Size win = engine::Director::instance().getWinSize();
  createSpriteOrEmpty(resultLayer_, kDimmerImage, {win.width / 2, win.height / 2})->setOpacity(kResultBackdropOpacity);
  AddPiece(resultLayer_, kResultBoard)->setScale(kResultBoardScale);
  AddPiece(resultLayer_, kResultCaption)->setScale(kResultCaptionScale);
  AddPiece(resultLayer_, kResultHome);
  AddPiece(resultLayer_, kResultReplay);
}

void Phase19_GymView::Start_Vocal(float /*dt*/) {}

// ---- the timeline ------------------------------------------------------------------------------

void Phase19_GymView::EnableTouch(float /*dt*/) {
  if (engine::TouchListener* touches = getTouchListener(); touches && isTakingInput()) touches->setEnabled(true);
}

void Phase19_GymView::ViewStart(float /*dt*/) {
  // A round won before the clock starts keeps it full.
  if (state_.decided) return;
  using namespace engine;
  PlayEffect(state_.machine == kTreadmill ? kTreadmillVoice : kBikeVoice);
  const Vec2 left = onStage(kHandLeft), right = onStage(kHandRight);
  hand_->runAction(MoveTo::create(kHandMove, left));
  hand_->runAction(
      Sequence::create(DelayTime::create(kHandLoopAfter), CallFunc::create([this, left, right] {
                         hand_->runAction(RepeatForever::create(Sequence::create(
                             Place::create(left), DelayTime::create(kHandGap), Show::create(),
                             DelayTime::create(kHandShown), Hide::create(), DelayTime::create(kHandGap),
                             Place::create(right), Show::create(), DelayTime::create(kHandShown), Hide::create())));
                       })));
  clock_->runAction(
      Sequence::create(ProgressFromTo::create(kClockSeconds, 100, 0), CallFunc::create([this] { TimeOut(); })));
}

void Phase19_GymView::char_Random_Anim(float /*dt*/) {
  if (!girl_ || girl_->getNumberOfRunningActions() > 0) return;
  girl_->clearTracks();
  const std::uint32_t r = engine::random32();
  const char* move = kIdleMoves[r % (barPercent() > kTiredAbove ? 3 : 2)];
  girl_->setAnimation(kMoveTrack, move, false);
  float seconds = GetAnimationDuration(girl_, move);
  for (const char* after : kIdleAfter) {
    girl_->addAnimation(kMoveTrack, after, false);
    seconds += GetAnimationDuration(girl_, after);
  }
  girl_->runAction(engine::DelayTime::create(seconds));
}

void Phase19_GymView::idleVocal(float /*dt*/) {
  if (state_.idleCounter++ < kNagAfter) return;
  const bool comeOn = (engine::random32() & 1) == 0 || barPercent() < kTiredAbove;
  PlayEffect(comeOn ? kComeOn : kTired);
  state_.idleCounter = 0;
}

// ---- touches -----------------------------------------------------------------------------------

bool Phase19_GymView::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  if (PopupGateClosed() || GuideIsBusy() || DimmerIsShown()) return false;
  state_.idleCounter = 0;
  // Once the round is decided no press counts.
  if (state_.decided) return true;
  const Vec2 p = touchPoint();
  if (leftButton_->getBoundingBox().containsPoint(p) && leftButton_->getOpacity() == kLive)
    Press(leftButton_, rightButton_);
  else if (rightButton_->getBoundingBox().containsPoint(p) && rightButton_->getOpacity() == kLive)
    Press(rightButton_, leftButton_);
  return true;
}

void Phase19_GymView::onTouchesMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) {}

void Phase19_GymView::onTouchesEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  state_.idleCounter = 0;
  LogTouchPoint();
}

void Phase19_GymView::Press(engine::Sprite* pressed, engine::Sprite* other) {
  using namespace engine;
  TapSound();
  pressed->runAction(EaseBackOut::create(
      Sequence::create(ScaleTo::create(kBounceHalf, kBounceScale), ScaleTo::create(kBounceHalf, 1.0f))));
  pressed->setOpacity(kSpent);
  other->setOpacity(kLive);
  TapAction();
}

// ---- a valid tap -------------------------------------------------------------------------------

void Phase19_GymView::TapAction() {
  using namespace engine;
  if (!state_.dropsBusy) {
    state_.dropsBusy = true;
    scheduleOnce([this](float) { state_.dropsBusy = false; }, kDropsGuard, "DROPS");
    RestartParticles(drops_);
    RestartParticles(blueDrops_);
  }
  hand_->stopAllActions();
  hand_->setPosition(kOffStage);

  ++state_.tapCount;
  ShowCount(PlayExerciseMove());

  if (barPercent() < kBarFull) bar_->setPercentage(static_cast<float>(static_cast<double>(barPercent()) + kBarStep));
  else if (barPercent() != 100) WinByBar();
  Cheer();
}

Vec2 Phase19_GymView::PlayExerciseMove() {
  using namespace engine;
  const Machine& m = machineOf(state_.machine);
  if (!girl_) return onStage(m.countAt);
  if (!hints_ || hints_->getNumberOfRunningActions() == 0) {
    girl_->stopAllActions();
    girl_->clearTracks();
  }
  const char* move = state_.machine == kBike ? "Tired" : ((random32() & 1) ? "Run_EB" : "Run");
  girl_->addAnimation(kMoveTrack, move, false);
  const float seconds = GetAnimationDuration(girl_, move);
  girl_->runAction(DelayTime::create(seconds));
  if (hints_) hints_->runAction(DelayTime::create(seconds));
  return onStage(m.countAt);
}

void Phase19_GymView::ShowCount(Vec2 at) {
  using namespace engine;
  Label* count = Label::createWithSystemFont(std::to_string(state_.tapCount), kCountFont, kCountSize);
  if (!count) return;
  count->setPosition(at);
  addChild(count, kCountZ);
  count->setTextColor(Color4B(0, 0, 0, 255));
  count->enableShadow(kCountShadow, kCountShadowOffset, kCountShadowBlur);
  // The faded label stays in the scene.
  count->runAction(Spawn::create(MoveBy::create(kCountSeconds, Vec2(0, kCountRise)), FadeOut::create(kCountSeconds)));
}

void Phase19_GymView::Cheer() {
  using namespace engine;
  if (state_.cheerBusy) return;
  state_.cheerBusy = true;
  const std::uint32_t r = random32();
  PlayEffect(kCheers[r % (barPercent() > kTiredAbove ? std::size(kCheers) : std::size(kCheers) - 1)]);
  backgroundSprite->runAction(
      Sequence::create(DelayTime::create(kCheerGuard), CallFunc::create([this] { state_.cheerBusy = false; })));
}

float Phase19_GymView::barPercent() const { return bar_->getPercentage(); }

// ---- the end of the round ----------------------------------------------------------------------

void Phase19_GymView::WinByBar() {
  using namespace engine;
  state_.decided = true;
  auto& audio = AudioPlayer::instance();
  audio.stopAllEffects();
  bar_->setPercentage(100);
  clock_->stopAllActions();
  audio.stopAllEffects();
  panel->hideUI();
  runAction(Sequence::create(DelayTime::create(kDecisionDelay), CallFunc::create([this] { WinStep(); })));
}

void Phase19_GymView::TimeOut() {
  using namespace engine;
  if (state_.decided) return;
  state_.decided = true;
  panel->hideUI();
  if (state_.tapCount > kTapsToPass) {
    runAction(Sequence::create(DelayTime::create(kDecisionDelay), CallFunc::create([this] { WinStep(); })));
    return;
  }
  panel->MarkTryAgain(kTryAgainCaption);
  runAction(Sequence::create(DelayTime::create(kDecisionDelay), CallFunc::create([this] { Lose(); })));
}

void Phase19_GymView::Lose() {
  // The popup stops the scene's timers: no more idle moves or nags.
  panel->call_WellDone_Popup();
  SettleGirl();
}

void Phase19_GymView::WinStep() {
  SettleGirl();
  if (particles_) particles_->ResetParticle(true, kPhaseBurstAt, kPhaseBurstDelay);
  leftButton_->setOpacity(kSpent);
  rightButton_->setOpacity(kSpent);
  PlayEffect(kWellDone);
  panel->levelScaleInOut();
  panel->showUI();
}

void Phase19_GymView::SettleGirl() {
  if (!girl_) return;
  girl_->stopAllActions();
  girl_->clearTracks();
  char_Random_Anim(0);
  girl_->addAnimation(kMoveTrack, kIdleLoop, true);
}

void Phase19_GymView::StopAtSceneChange() {
  state_.decided = true;
  clock_->stopAllActions();
}
