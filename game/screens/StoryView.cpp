/*
 * Plays a timed dialogue between two skeleton characters, then opens the level screen. init builds
 * the scene and starts one delayed action per table row; each calls startLine, which loops the
 * speaker's talking animation and hands voice and subtitle to StartStory through two members. The
 * idle callbacks share the characters' track 1 with the talking, so startLine normally stops the
 * speaker's callback and schedules it again after the row's pause. Skip and Home leave early
 * through leaveStory.
 */
#include "screens/StoryView.h"

#include "bridge/demoClass.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "screens/LevelScreen.h"
#include "screens/MainScreen.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

enum class Speaker { Grandfather, Girl };

// The dialogue. Start times count from the story's creation; after the idle pause the speaker's
// idle callback runs again (every frame). The second line leaves the girl's idle callback alone.
struct Line {
  float start;
  Speaker speaker;
  const char* picture;  // null: keep the picture shown
  const char* animation;
  const char* voice;
  // Counted from the line's start, not from the end of its voice.
  float idlePause;  // below 0: none
  const char* subtitle;
};
// Rows are addressed by position, so kLineWithoutIdlePause and the last-row test in startLine must
// follow any reordering. From the third row to the tenth, start plus idlePause is the next row's
// start, such as 6.0 + 3.4 = 9.4: retiming one row means moving the later ones too.
constexpr Line kLines[StoryView::kLineCount] = {
    {1.0f, Speaker::Grandfather, nullptr, "Good morning dear", "Good morning dear.mp3", 2.2f, "صباح الخير ياصغيرتي"},
    {3.5f, Speaker::Girl, "GirlHint.png", "Good morning Grandpa.", "Good morning Grandpa.mp3", -1, "صباح الخير جدي"},
    {6.0f, Speaker::Grandfather, "GarandpaaHint.png", "How are your school days going on?",
     "How are your school days going on_.mp3", 3.4f, "كيف حال الدراسة صغيرتي"},
    {9.4f, Speaker::Girl, "GirlHint.png", "It's going good grandpa,",
     "It's going good grandpa, I finished all my projects and homework today.mp3", 7.4f,
     "انها جيدة جدا ، لقد انهيت جميع واجباتي المدرسية لليوم "},
    {16.8f, Speaker::Grandfather, "GarandpaaHint.png", "Okay, tell me",
     "Okay, tell me what you want to become when you grow up.mp3", 8.4f,
     "احسنتي صنعا .. والان اخبريني ماذا تريدين ان تصبحي عندما تكبرين؟"},
    {25.2f, Speaker::Girl, "GirlHint.png", "Well, I want to become a famous supermodel.",
     "Well, I want to become a famous supermodel.mp3", 5.4f, "امممممم .... لم افكر بهذا بعد، هل يمكنك مساعدتي؟"},
    {30.6f, Speaker::Grandfather, "GarandpaaHint.png", "That's interesting.", "That's interesting.mp3", 2.4f,
     "بالتأكيد ياصغيرتي"},
    {33.0f, Speaker::Girl, "GirlHint.png", "That's Pellivar.", "That's Pellivar.mp3", 2.4f, "شكرا لك جدي"},
    {35.4f, Speaker::Grandfather, "GarandpaaHint.png", "That's interesting.", "It takes lot of hard-work dear.mp3",
     9.4f, "والان مارأيكي ان نلقي نظرة على بعض الاعمال التي يمكنكي القيام بها عندما تكبرين"},
    {44.8f, Speaker::Girl, "GirlHint.png", "I can do it grandpa.", "I can do it grandpa.mp3", 5.4f,
     "بالتأكيد ... انا متحمسة كثيرا للقيام بهذا"},
    {50.2f, Speaker::Grandfather, "GarandpaaHint.png", "You will surely dear.", "You will surely dear.mp3", 2.4f,
     "هيا نبدأ اذا"},
};
// The second line keeps the girl's idle callback running through it.
constexpr int kLineWithoutIdlePause = 1;
// The last line's call-back also ends the story this long after it.
constexpr float kLastLineSeconds = 2.4f;
constexpr float kFadeSeconds = 1.0f;
constexpr float kIdleInterval = 3.0f;

// y of the top rows before adding 3 x I5_Height.
constexpr Vec2 kBackground{384, 512};
constexpr Vec2 kPanel{393, 878 - 50};
constexpr Vec2 kSpeakerPicture{61, 960};
constexpr Vec2 kSubtitle{469 - 50, 916 + 20 - 50};
constexpr Vec2 kSkip{387, 796 - 50};
constexpr Vec2 kHome{47, 976};
// The characters stand below the screen's edge: y before subtracting 2 x I5_Height.
constexpr Vec2 kGirl{163, -280};
constexpr float kGirlScale = 1.5f;
constexpr Vec2 kGrandfather{572 + 60, -400};
constexpr float kGrandfatherScale = 1.85f;
constexpr float kSubtitleWidth = 600;
constexpr float kSubtitleHeight = 300;
constexpr float kBackgroundScaleY = 1.26f;
constexpr float kKeyBackDelay = 1.0f;

}  // namespace

bool StoryView::init() {
  if (!SceneLayer::init()) return false;
  ReportLevelScreen("Pellivar : StoryView");
  demoClass::YubPromotion_HideMoreButton();

  auto& audio = engine::AudioPlayer::instance();
  audio.stopBackgroundMusic();
  audio.playBackgroundMusic("LEVEL SCREEN .mp3", true);

  // With I5_Height at its load value 0 the places stay as listed; at 10 the panel rises from y 828
  // to 858 and the girl drops from -280 to -300.
  float top = 3.0f * static_cast<float>(I5_Height);
  background_ = createSprite(this, "Story_Background.jpg", kBackground, 0);
  panel_ = createSprite(this, "Story_panel.png", kPanel.x, kPanel.y + top, 0);
  speaker_ = createSprite(this, "GarandpaaHint.png", kSpeakerPicture, 0);

  girl_ = engine::SkeletonNode::createWithFile("Girl_Cross_Front.json", "Girl_Cross_Front.atlas");
  if (girl_) {
    girl_->setPosition(kGirl.x, kGirl.y - 2.0f * static_cast<float>(I5_Height));
    girl_->setScale(kGirlScale);
    girl_->setAnimation(1, "Idle", true);
    addChild(girl_, 0);
  }
  grandfather_ = engine::SkeletonNode::createWithFile("character1.json", "character1.atlas");
  if (grandfather_) {
    grandfather_->setPosition(kGrandfather.x, kGrandfather.y - 2.0f * static_cast<float>(I5_Height));
    grandfather_->setScale(kGrandfatherScale);
    grandfather_->setAnimation(1, "Idle", true);
    addChild(grandfather_, 0);
  }

  subtitle_ = engine::Label::createWithSystemFont("", "Arial", 30);
  if (subtitle_) {
    subtitle_->setTextColor(engine::Color4B(0, 0, 0, 255));
    subtitle_->setPosition(kSubtitle.x, kSubtitle.y + top);
    addChild(subtitle_, 10);
  }
  skip_ = createSprite(this, "SettingSkip.png", kSkip.x, kSkip.y + top, 0);
  home_ = createSprite(this, "SettingHome.png", kHome.x, kHome.y + top, 0);

  // Each delay counts from here, so a late row doesn't push back the ones after it. The index is
  // captured by value because i is gone when the action fires.
  for (int i = 0; i < kLineCount; ++i)
    runAction(engine::Sequence::create(engine::DelayTime::create(kLines[i].start),
                                       engine::CallFunc::create([this, i] { startLine(i); })));

  // Both idle callbacks begin at this slow rate. The girl's is still on it during her line at 3.5,
  // so its call at about 6.0 queues the idles that end her talking loop.
  schedule(&StoryView::IdleAnimation, kIdleInterval);
  schedule(&StoryView::IdleAnimation2, kIdleInterval);

  SquashForTallPhone(background_, kBackgroundScaleY);
  SetUpSceneInput(kKeyBackDelay);
  return true;
}

void StoryView::startLine(int index) {
  const Line& line = kLines[index];
  bool girlTalks = line.speaker == Speaker::Girl;
  engine::SkeletonNode* who = girlTalks ? girl_ : grandfather_;
  auto idle = girlTalks ? &StoryView::IdleAnimation : &StoryView::IdleAnimation2;

  // Left running, this callback would queue idles behind the talking animation and end its loop
  // early. The listener's callback is not touched and goes on idling.
  if (index != kLineWithoutIdlePause) unschedule(idle);
  if (line.picture && speaker_) speaker_->setTexture(line.picture);
  if (who) who->setAnimation(1, line.animation, true);
  subtitleText_ = line.subtitle;
  voiceFile_ = line.voice;
  if (subtitle_) {
    subtitle_->setHorizontalAlignment(engine::TextHAlignment::Left);
    // The anchor at top centre makes kSubtitle's point the upper edge, with the 600 x 300 box
    // hanging below it.
    subtitle_->setAnchorPoint(Vec2(0.5f, 1.0f));
    subtitle_->setDimensions(kSubtitleWidth, kSubtitleHeight);
  }
  StartStory(0);
  if (line.idlePause >= 0)
    runAction(engine::Sequence::create(engine::DelayTime::create(line.idlePause),
                                       engine::CallFunc::create([this, idle] { schedule(idle, 0.0f); })));

  // The last row starts at 50.2 and leaves 2.4 later, at the 52.6 that kStoryEndSeconds states;
  // change these together.
  if (index == kLineCount - 1)
    runAction(engine::Sequence::create(engine::DelayTime::create(kLastLineSeconds), engine::CallFunc::create([this] {
                                         LeaveTo(&LevelScreen::createScene, SceneFade::RoundFade, kFadeSeconds);
                                       })));
}

// Reads voiceFile_ and subtitleText_, so startLine must fill them first. The lambdas hold copies:
// a later line can overwrite the members while a delayed voice is still waiting. The two timers
// need different keys to exist side by side.
void StoryView::StartStory(float delay) {
  std::string voice = voiceFile_;
  std::string text = subtitleText_;
  scheduleOnce(
      [this, voice](float) { voiceId_ = engine::AudioPlayer::instance().playEffect(voice, false, 1.0f, 0.0f, 1.0f); },
      delay, "StartStory.voice");
  scheduleOnce(
      [this, text](float) {
        if (subtitle_) subtitle_->setString(text);
      },
      0, "StartStory.subtitle");
}

// Appends to the track instead of replacing, so the current animation finishes its pass first.
// Once the closing "Idle" loop is playing, nothing is queued behind it, and the next idle call can
// add a new round.
void StoryView::queueIdle(engine::SkeletonNode* who, const char* first, const char* second) {
  if (!who) return;
  who->addAnimation(1, first, false);
  if (second) who->addAnimation(1, second, false);
  who->addAnimation(1, "Idle", true);
}

// Returns while an animation still waits on the track; without that, the every-frame schedule
// would pile up idles without end. Of the five draws, 0 gives "Left" and "Right", 1 and 3 the
// happy pair, 2 and 4 "Idle_EB" alone: 20, 40 and 40 percent.
void StoryView::IdleAnimation(float /*dt*/) {
  if (girl_ && girl_->getCurrent(1) && girl_->hasQueued(1)) return;
  switch (engine::random32() % 5) {
    case 0:
      queueIdle(girl_, "Left", "Right");
      break;
    case 1:
    case 3:
      queueIdle(girl_, "Happy", "Happy_EB");
      break;
    default:
      queueIdle(girl_, "Idle_EB", nullptr);
      break;
  }
}

// Same guard and odds as the girl's, but draws 1 and 3 add one single pass of "Idle" before the
// looping one.
void StoryView::IdleAnimation2(float /*dt*/) {
  if (grandfather_ && grandfather_->getCurrent(1) && grandfather_->hasQueued(1)) return;
  switch (engine::random32() % 5) {
    case 0:
      queueIdle(grandfather_, "Right", "Left");
      break;
    case 1:
    case 3:
      queueIdle(grandfather_, "Idle_EB", "Idle");
      break;
    default:
      queueIdle(grandfather_, "Idle_EB", nullptr);
      break;
  }
}

// StartLeaving comes first: when it refuses, the tap makes no sound and the caller skips its
// LeaveTo.
bool StoryView::leaveStory() {
  if (!StartLeaving()) return false;
  TapSound();
  Touch_Disable();
  return true;
}

// Skip is tested first and wins where the two boxes overlap. A button that failed to load is
// passed over.
bool StoryView::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  Vec2 point = touchPoint();
  if (skip_ && skip_->getBoundingBox().containsPoint(point)) {
    if (leaveStory()) LeaveTo(&LevelScreen::createScene, SceneFade::RoundFade, kFadeSeconds);
  } else if (home_ && home_->getBoundingBox().containsPoint(point)) {
    if (leaveStory()) LeaveTo(&MainScreen::createScene);
  }
  return true;
}
