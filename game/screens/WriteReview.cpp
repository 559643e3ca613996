/*
 * Asks for a rating with a written and spoken message, a button to the store page and a button
 * back to the level screen. init starts the voices, slides the rate button in and times the
 * glitter to its arrival. onTouchesBegan sends taps to Rate, which stores a flag and opens the
 * page, or to BackToLevels. Rate and the touch test share a lock: an action running on the
 * background.
 */
#include "screens/WriteReview.h"

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "screens/LevelScreen.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/VoiceOver.h"

namespace {

// Read aloud once, from the moment the screen is built.
constexpr VoiceLine kReviewVoices[] = {
    {"Review_Que_1.mp3", 3.1869f},
    {"Review_Que_2.mp3", 8.0f},
    {"Review_Que_3.mp3", 5.3551f},
    {"Review_Que_4.mp3", 9.378f},
};

constexpr const char* kMessage =
    " مرحبا بكم أصدقاءنا الأعزاء \n إذا احببتم هذه اللعبة و أردتم الحصول على المزيد من الألعاب الناطقة باللغة العربية "
    "\n فنرجوا منكم تقييم اللعبة على المتجر و مشاركتها مع العائلة و الأصحاب. \nكما يمكنكم إرسال اسئلتكم و مقتراحاتكم "
    "إلينا و سنكون سعداء جدا بالرد عليها في أسرع وقت ممكن.";

constexpr engine::Vec2 kRateButtonStart{385, -276};
constexpr engine::Vec2 kRateButtonPlace{385, 276};
// The store page opens at most once in this long: the background runs a delay meanwhile.
constexpr float kRateLockSeconds = 2.0f;
constexpr float kGlitterDelay = 1.0f;
constexpr float kBackToLevelsDelay = 0.1f;
constexpr float kBackFadeSeconds = 0.1f;
constexpr float kBackgroundScaleY = 1.25f;
constexpr float kKeyBackDelay = 1.0f;

}  // namespace

bool WriteReview::init() {
  if (!SceneLayer::init()) return false;
  messageText_ = kMessage;
  engine::Size win = engine::Director::instance().getWinSize();

  background_ = engine::Sprite::create("WriteReview_bg.jpg");
  if (background_) {
    background_->setPosition(win.width / 2, win.height / 2);
    addChild(background_);
  }

  // Runs on the layer and not on background_, where a running action would block the rate button.
  runAction(VoiceOver().say(kReviewVoices).action());

  message_ = engine::Label::createWithSystemFont(messageText_, "Arial Rounded MT Bold", 46, engine::Size(700, 550),
                                                 engine::TextHAlignment::Center, engine::TextVAlignment::Center);
  if (message_) {
    message_->setTextColor(engine::Color4B(255, 255, 255, 255));
    message_->enableOutline(engine::Color4B(0, 0, 0, 255), 4);
    message_->setPosition(385, 600);
    addChild(message_);
  }

  rateButton_ = createSprite(this, "WriteReview_Btn.png", kRateButtonStart);
  if (rateButton_) {
    engine::Sprite* button = rateButton_;
    // Slides up from below the screen, then pulses in a four-second cycle: one second to 1.1, one
    // back to 1.0, two at rest. The button itself runs the action that captures its pointer, so
    // the pointer isn't used after the button is gone.
    rateButton_->runAction(engine::Sequence::create(
        engine::EaseBackOut::create(engine::MoveTo::create(1.0f, kRateButtonPlace)), engine::CallFunc::create([button] {
          button->runAction(engine::RepeatForever::create(engine::Sequence::create(
              engine::EaseBackIn::create(engine::ScaleTo::create(1.0f, 1.1f)),
              engine::EaseBackOut::create(engine::ScaleTo::create(1.0f, 1.0f)), engine::DelayTime::create(2.0f))));
        })));
  }
  levelButton_ = createSprite(this, "WriteReview_Level.png", 60, 964 + static_cast<float>(I5_Height));

  glitter_ = AddParticles(this, "GlitterParticle.plist", kRateButtonPlace, 10000);
  if (glitter_) {
    glitter_->setScaleX(ScreenFactorX());
    glitter_->setScaleY(ScreenFactorY());
    // Held back for kGlitterDelay, the same one second the button's slide takes; change both times
    // together.
    glitter_->stopSystem();
    engine::ParticleSystem* glitter = glitter_;
    glitter_->runAction(engine::Sequence::create(engine::DelayTime::create(kGlitterDelay),
                                                 engine::CallFunc::create([glitter] { glitter->resetSystem(); })));
  }

  SquashForTallPhone(background_, kBackgroundScaleY);
  SetUpSceneInput(kKeyBackDelay);
  return true;
}

bool WriteReview::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  const engine::Vec2 point = touchPoint();
  // The box is read at the tap, so it follows the button as it slides and pulses. Without a
  // background there is no lock, and each hit calls Rate.
  if (rateButton_ && rateButton_->getBoundingBox().containsPoint(point) &&
      (!background_ || background_->getNumberOfRunningActions() == 0))
    Rate();
  if (levelButton_ && levelButton_->getBoundingBox().containsPoint(point)) BackToLevels();
  return true;
}

// The flag is written and flushed before the page opens, since the player may not return to the
// game. It records the tap, not that a rating was given.
void WriteReview::Rate() {
  auto& store = engine::KeyValueStore::instance();
  store.setBool(kReviewKey, true);
  store.flush();
  TapEffect(rateButton_);
  TapSound();
  // This delay only has to count as a running action: after a tap at 0 s, one at 1.5 s is ignored
  // and one at 2.1 s works.
  if (background_) background_->runAction(engine::DelayTime::create(kRateLockSeconds));
  engine::openURL(CAREER_STORE_URL);
}

void WriteReview::BackToLevels() {
  if (!StartLeaving()) return;  // the voice line playing stops with its action
  TapEffect(levelButton_);
  TapSound();
  Touch_Disable();
  // Has to start after StartLeaving, because the voice action that stops there runs on this same
  // layer.
  runAction(engine::Sequence::create(engine::DelayTime::create(kBackToLevelsDelay), engine::CallFunc::create([this] {
                                       // Set before LeaveTo, so the value is already 0 when
                                       // createScene builds the job list.
                                       Introductionlevel = 0;
                                       LeaveTo(&LevelScreen::createScene, SceneFade::Fade, kBackFadeSeconds);
                                     })));
}
