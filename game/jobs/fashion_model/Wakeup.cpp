#include "jobs/fashion_model/Wakeup.h"

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/fashion_model/P2_TeethBrush.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

constexpr const char* kBackground = "Wakeup_bg.jpg";

// The girl asleep in her bed (the teeth scene's skeleton), the alarm clock just off the right
// edge, and the curtains, which are never seen (scale 0).
constexpr const char* kGirlJson = "BrushView.json";
constexpr const char* kGirlAtlas = "BrushView.atlas";
constexpr Vec2 kGirlAt = {417, 160};
constexpr float kGirlScale = 0.8f;
constexpr const char* kClockJson = "Alarm_clock.json";
constexpr const char* kClockAtlas = "Alarm_clock.atlas";
constexpr Vec2 kClockAt = {300 + 626, 100 + 15};
constexpr int kFigureZ = 2;
constexpr const char* kCurtainsJson = "Sleep_View_Curtains.json";
constexpr const char* kCurtainsAtlas = "Sleep_View_Curtains.atlas";
constexpr float kCurtainsX = -2;  // at `I5_Width` up
constexpr int kCurtainsZ = 10;
constexpr std::uint8_t kOverlayOpacity = 230;
constexpr int kOverlayZ = 100;

constexpr GuideSentence kSentence = {"دعينا نوقظها ... انه يومها المميز", "arial", 32, {190, 170}, {300, 250}};

// The timeline after the entry voice (seconds from one step to the next).
constexpr float kEntrySoundDelay = 2.0f;
constexpr float kUntilAlarm = 1.6666f, kUntilWaking = 3.3332f, kUntilLine = 0.5f;
// The clock slides into view and rings; its sound starts once it is in.
constexpr Vec2 kClockSlide = {-300, 0};
constexpr float kClockSlideIn = 0.5f, kAlarmSoundDelay = 0.5f;
// A second after she starts waking the ringing stops and the clock slides out again.
constexpr float kAlarmStopDelay = 1.0f, kClockSlideOut = 0.3f;
constexpr const char* kWakingChain[] = {"wakeup", "Idle", "Idle_EB", "Idle"};

// The end: the phase burst at the top centre, then the round-fade into the teeth.
constexpr const char* kPhaseParticles = "PhaseCompleteParticle.plist";
constexpr int kPhaseParticlesZ = 9990;
constexpr float kTeethDelay = 1.0f, kTeethFade = 1.0f;

constexpr const char* kStartVoice = "It's time to wake her up for a special day.mp3";
constexpr const char* kSleepSound = "sleep.mp3";
constexpr const char* kAlarmSound = "Clock Alarm.mp3";
constexpr const char* kPhaseSound = "PhaseComplete.mp3";

engine::SkeletonNode* addSkeleton(engine::Node* parent, const char* json, const char* atlas, Vec2 at, int z) {
  engine::SkeletonNode* skeleton = engine::SkeletonNode::createWithFile(json, atlas, 1);
  if (!skeleton) return nullptr;
  skeleton->setPosition(at);
  parent->addChild(skeleton, z);
  return skeleton;
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool Wakeup::init() {
  if (!InitFrame()) return false;
  AddBackground(kBackground);

  girl = addSkeleton(this, kGirlJson, kGirlAtlas, kGirlAt, kFigureZ);
  if (girl) {
    girl->setScale(kGirlScale);
    girl->setAnimation(1, "Sleep", false);
    girl->addAnimation(1, "sleep", true);
  }
  alarmClock = addSkeleton(this, kClockJson, kClockAtlas, kClockAt, kFigureZ);
  AddDimmer(kOverlayOpacity, kOverlayZ);
  AddGuide(kSentence);
  curtains = addSkeleton(this, kCurtainsJson, kCurtainsAtlas, {kCurtainsX, static_cast<float>(I5_Width)}, kCurtainsZ);
  if (curtains) {
    curtains->setAnimation(0, "Animation", true);
    curtains->setScale(0);
  }

  FinishFrame();
  return true;
}

// ---- the timeline ------------------------------------------------------------------------------

void Wakeup::Start_Vocal(float /*dt*/) {
  PlayEffect(kStartVoice);
  runAction(engine::Sequence::create(engine::DelayTime::create(kEntrySoundDelay),
                                     engine::CallFunc::create([this] { Entry_Sound(); })));
}

void Wakeup::Entry_Sound() {
  using namespace engine;
  runAction(Sequence::create(DelayTime::create(kUntilAlarm), CallFunc::create([this] { AlarmRings(); }),
                             DelayTime::create(kUntilWaking), CallFunc::create([this] { WakesUp(); }),
                             DelayTime::create(kUntilLine), CallFunc::create([this] { SaysHerLine(); })));
}

void Wakeup::AlarmRings() {
  using namespace engine;
  PlayEffect(kSleepSound);
  if (girl) {
    girl->setAnimation(1, "sleep", false);
    girl->addAnimation(1, "sleep", false);
  }
  if (alarmClock) {
    alarmClock->runAction(MoveBy::create(kClockSlideIn, kClockSlide));
    alarmClock->setAnimation(1, "Tap", true);
  }
  runAction(Sequence::create(DelayTime::create(kAlarmSoundDelay), CallFunc::create([this] {
                               alarmSoundId = AudioPlayer::instance().playEffect(kAlarmSound, true);
                             })));
}

void Wakeup::WakesUp() {
  using namespace engine;
  if (girl) {
    girl->clearTracks();
    PlayAnimationChain(girl, 1, kWakingChain);
  }
  if (alarmClock)
    alarmClock->runAction(Sequence::create(DelayTime::create(kAlarmStopDelay),
                                           CallFunc::create([this] { StopAlarm(); }),
                                           MoveBy::create(kClockSlideOut, -kClockSlide)));
  else runAction(Sequence::create(DelayTime::create(kAlarmStopDelay), CallFunc::create([this] { StopAlarm(); })));
}

void Wakeup::SaysHerLine() {
  using namespace engine;
  logPrint(LogPriority::Debug, "Wakeup", "Wake up Done");
  const Line& line = kLines[random32() % 3];
  PlayEffect(line.voice);
  runAction(Sequence::create(DelayTime::create(line.sceneChangeDelay), CallFunc::create([this] { ReplaceScene(); })));
}

void Wakeup::ReplaceScene() {
  using namespace engine;
  PlayEffect(kPhaseSound);
  const Size win = Director::instance().getWinSize();
  if (ParticleSystem* burst = AddParticles(this, kPhaseParticles, {win.width / 2, win.height}, kPhaseParticlesZ))
    burst->setScale(ScreenFactorX(), ScreenFactorY());
  runAction(Sequence::create(DelayTime::create(kTeethDelay), CallFunc::create([this] {
                               ChangeSceneTo(&P2_TeethBrush::createScene, SceneFade::RoundFade, kTeethFade);
                             })));
}

void Wakeup::StopAlarm() {
  if (alarmClock) alarmClock->clearTracks();
  engine::AudioPlayer::instance().stopEffect(alarmSoundId);
}

void Wakeup::StopAtSceneChange() {
  // The panel's next and previous leave the scene's actions running through their round-fade:
  // the alarm would start (or ring on) under the next level, and the timeline would try to lead
  // on to the teeth.
  stopAllActions();
  if (alarmClock) alarmClock->stopAllActions();
  StopAlarm();
}

// ---- touches -----------------------------------------------------------------------------------

bool Wakeup::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  return !PopupGateClosed() && !GuideIsBusy();
}
