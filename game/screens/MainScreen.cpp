/*
 * Runs the main menu: it builds the scenery and buttons, starts timed steps for music, promotion
 * and title, and answers taps. Positions are multiplied by the screen factors, and many are also
 * shifted by I5_Height or I5_Width. Running actions double as locks: a plain delay on the title,
 * the girl or the background marks it busy, and other methods check the action count before
 * starting something new. Buttons use a busy tag instead, since their endless pulse keeps an
 * action running. The `music` and `effects` globals hold the sound choices that the toggles flip.
 */
#include "screens/MainScreen.h"

#include "bridge/GoogleAnalytics.h"
#include "bridge/demoClass.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "screens/MoreAppBTNCommon.h"
#include "screens/StoryView.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"

using engine::Vec2;

namespace {

constexpr const char* kMenuMusic = "MAIN SCREEN.mp3";
constexpr const char* kSpokenTitle = "Pellivar.mp3";
constexpr float kMusicVolume = 0.5f;

// The title waits above the screen and drops in; y gets 2 x I5_Height on arrival.
constexpr Vec2 kTitleStart{227, 1802};
constexpr Vec2 kTitleEnd{227, 802};
// The title's resting height; the idle squash returns to it.
constexpr float kTitleScaleY = 0.8f;
constexpr float kTitleBusySeconds = 3.5f;

// The girl: x, and y before subtracting 0.8 x I5_Width; her shadow in her own space.
constexpr Vec2 kCharacter{500, 46};
constexpr float kCharacterScale = 0.8f;
constexpr Vec2 kShadow{12, 45};
// How long a pose locks out the next one (a delay run on the background).
constexpr float kPoseLockSeconds = 1.5f;

// Props on the floor: y before subtracting 2 x I5_Height.
struct Prop {
  const char* image;
  Vec2 position;
};
constexpr Prop kProps[] = {{"MS_table.png", {198, 108}}, {"MS_cap.png", {121, 234}}, {"MS_Book.png", {294, 224}}};

// Twinkles, each then moved down by I5_Width.
constexpr const char* kSparkleImage = "Ph9_Sticker_Shine.png";
constexpr Vec2 kSparkles[] = {{20, 841},  {130, 912}, {227, 957}, {312, 913}, {406, 820}, {263, 692},
                              {145, 733}, {174, 659}, {272, 821}, {620, 48},  {525, 64},  {523, 143}};

// Buttons: y before adding 2 x I5_Height.
constexpr Vec2 kPlay{242, 387};
constexpr Vec2 kMusicToggle{700, 850};
constexpr Vec2 kVocalToggle{700, 740};
// Play answers only inside this square around its position (lower-left corner offset, side).
constexpr float kPlayHitOffset = 80;
// The square reaches 80 left of and below Play's position but only 70 right and above. With both
// factors 1 and I5_Height 0 it spans x 162 to 312 and y 307 to 457.
constexpr float kPlayHitSide = 150;
constexpr float kStoryFadeSeconds = 0.5f;

// Never on screen, so never hit.
constexpr Vec2 kShareButton{70000, 600};
constexpr Vec2 kSpareMusic{700, 520000};

constexpr float kBackgroundScaleY = 1.3f;
constexpr float kKeyBackDelay = 2.0f;

}  // namespace

bool MainScreen::init() {
  if (!SceneLayer::init()) return false;
  // Clears the level chosen earlier, so a LevelScreen opened with no new choice starts on its job
  // list.
  Introductionlevel = 0;
  GoogleAnalytics::sendScreen("brevastol: MainScreen");

  // The nodes come before the timers and the squash, which use them. The timers then run the music
  // at 0.5 s, and the title's drop and the promotion at 1 s.
  addNodes();

  scheduleOnce(&MainScreen::Start_Vocal, 1.0f);
  scheduleOnce(&MainScreen::Entry_Sound, 0.5f);
  scheduleOnce(&MainScreen::title_Entry_Effect, 1.0f);
  schedule(&MainScreen::char_Random_Anim, 0.1f);

  SetUpSceneInput(kKeyBackDelay);
  SquashForTallPhone(background_, kBackgroundScaleY * ScreenFactorY());

  moreButton_ = MoreAppBTNCommon::addToScreen(this, 400);
  return true;
}

void MainScreen::addNodes() {
  engine::Size win = engine::Director::instance().getWinSize();
  float sx = ScreenFactorX(), sy = ScreenFactorY();

  particles_ = ParticleSetup::create();
  if (particles_) addChild(particles_, 100);

  background_ = engine::Sprite::create("MS_bg.jpg");
  if (background_) {
    background_->setPosition(win.width / 2, win.height / 2);
    background_->setScale(sx, sy);
    // The same stretched height is handed to SquashForTallPhone in init; keep the two in step.
    if (isIphone5) background_->setScaleY(kBackgroundScaleY * sy);
    addChild(background_);
  }

  title_ = createSprite(this, "Ms_Title_Back.png", kTitleStart.x * sx, kTitleStart.y * sy, 5);
  if (title_) title_->setScaleY(kTitleScaleY * sy);

  character_ = engine::SkeletonNode::createWithFile("UI.json", "UI.atlas");
  if (character_) {
    character_->setPosition(kCharacter.x * sx, (kCharacter.y - 0.8f * static_cast<float>(I5_Width)) * sy);
    character_->setScale(kCharacterScale);
    character_->setAnimation(0, "Idle", true);
    addChild(character_);
    if (engine::Sprite* shadow = engine::Sprite::create("char_shadow.png")) {
      shadow->setPosition(kShadow);
      character_->addChild(shadow, -1);
    }
  }

  for (const Prop& prop : kProps) {
    if (engine::Sprite* sprite = engine::Sprite::create(prop.image)) {
      sprite->setPosition(prop.position.x * sx, (prop.position.y - 2.0f * static_cast<float>(I5_Height)) * sy);
      sprite->setScale(sx, sy);
      addChild(sprite);
    }
  }

  addSparkles();

  float up = 2.0f * static_cast<float>(I5_Height);
  play_ = createSprite(this, "Ms_Play.png", kPlay.x * sx, (kPlay.y + up) * sy, 5);
  // The picture follows the stored choice, so a menu opened again with music off shows the Off
  // button from the start.
  musicButton_ = createSprite(this, music == 0 ? "SettingMusicOff.png" : "SettingMusicOn.png", kMusicToggle.x * sx,
                              (kMusicToggle.y + up) * sy, 5);
  vocalButton_ = createSprite(this, effects == 0 ? "SettingVocalOff.png" : "SettingVocalOn.png", kVocalToggle.x * sx,
                              (kVocalToggle.y + up) * sy, 5);
  shareButton_ = createSprite(this, "SettingShare.png", kShareButton.x, kShareButton.y, 5);
  spareMusic_ = createSprite(this, "SettingMusicOff.png", kSpareMusic.x, kSpareMusic.y, 5);
  for (engine::Node* button : {static_cast<engine::Node*>(play_), static_cast<engine::Node*>(musicButton_),
                               static_cast<engine::Node*>(vocalButton_), static_cast<engine::Node*>(shareButton_)})
    pulse(button);
}

void MainScreen::addSparkles() {
  for (Vec2 at : kSparkles) {
    engine::Sprite* sparkle = createSprite(this, kSparkleImage, at.x * ScreenFactorX(),
                                           (at.y - static_cast<float>(I5_Width)) * ScreenFactorY(), 5);
    if (!sparkle) continue;
    sparkle->setScale(0);
    float wait = 2.0f + engine::random01();
    sparkle->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(wait),
        engine::CallFunc::create([sparkle] { sparkle->runAction(engine::RotateBy::create(2.0f, 360.0f)); }),
        engine::ScaleTo::create(1.0f, 0.7f), engine::ScaleTo::create(1.0f, 0.1f))));
  }
}

// The wait is drawn once per button, so the buttons beat at different times. The targets are
// absolute, so each beat ends at the mean screen factor and sizes do not drift.
void MainScreen::pulse(engine::Node* button) {
  if (!button) return;
  float mean = ScreenFactorMean();
  float wait = 2.0f + engine::random01();
  button->runAction(engine::RepeatForever::create(engine::Sequence::create(engine::DelayTime::create(wait),
                                                                           engine::ScaleTo::create(0.2f, 1.1f * mean),
                                                                           engine::ScaleTo::create(0.2f, mean))));
}

// The busy tag makes onTouchesBegan ignore the button until the 0.2 s bounce is over and TagChange
// gives it tag 1. The button must not be null.
void MainScreen::bounce(engine::Node* button) {
  float mean = ScreenFactorMean();
  button->setTag(kBusyTag);
  button->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.1f * mean),
                                             engine::ScaleTo::create(0.1f, mean), TagChange::create(1)));
}

// The track starts even with music off, at volume 0, so toggleMusic only has to change the volume
// for it to be heard.
void MainScreen::Entry_Sound(float /*dt*/) {
  auto& audio = engine::AudioPlayer::instance();
  audio.playBackgroundMusic(kMenuMusic, true);
  audio.setBackgroundMusicVolume(music == 0 ? 0.0f : kMusicVolume);
}

// Plays no sound, whatever the name suggests: it brings up the promotion popup and the more
// button.
void MainScreen::Start_Vocal(float /*dt*/) {
  demoClass::YubPromotion_ShowHomeScreenPopup(true);
  demoClass::YubPromotion_ShowMoreButton();
}

// Drops the title, then speaks it 0.8 s after the drop begins. The closing delay does nothing
// visible but keeps the title busy for 0.5 + 0.3 + 3.5 = 4.3 s, which holds back both touches and
// the idle effect.
void MainScreen::title_Entry_Effect(float /*dt*/) {
  if (title_) {
    Vec2 end(kTitleEnd.x * ScreenFactorX(), (kTitleEnd.y + 2.0f * static_cast<float>(I5_Height)) * ScreenFactorY());
    title_->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.5f, end), engine::DelayTime::create(0.3f),
        engine::CallFunc::create([] { engine::AudioPlayer::instance().playEffect(kSpokenTitle); }),
        engine::DelayTime::create(kTitleBusySeconds)));
  }
  schedule(&MainScreen::title_Idle_Effect, 4.0f, kRepeatForever, 4.0f);
}

// Skips its turn if the title is still dropping, speaking or swelling. Otherwise it waits 0.2 s
// and squashes twice for 0.4 s each, 1 s in all, well inside the 4 s between calls.
void MainScreen::title_Idle_Effect(float /*dt*/) {
  if (!title_ || title_->getNumberOfRunningActions() > 0) return;
  float sx = ScreenFactorX(), sy = ScreenFactorY();
  auto* squash = engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.2f * sx, 1.0f * sy),
                                          engine::ScaleTo::create(0.2f, 1.0f * sx, kTitleScaleY * sy));
  title_->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f), engine::Repeat::create(squash, 2)));
}

// Polled every 0.1 s, but acts only when the girl has no running action. The order is fixed: Idle,
// then Idle_EB, once each.
void MainScreen::char_Random_Anim(float /*dt*/) {
  if (!character_ || character_->getNumberOfRunningActions() > 0) return;
  character_->clearTracks();
  character_->addAnimation(1, "Idle", false);
  character_->addAnimation(1, "Idle_EB", false);
  // The delay is the timer for the next round. If Pose lasted 2 s and Idle_EB 1 s, it would be 4
  // s.
  float rest = GetAnimationDuration(character_, "Pose") + 2 * GetAnimationDuration(character_, "Idle_EB");
  character_->runAction(engine::DelayTime::create(rest));
}

// A tap on the girl does not end the method, so one that also falls on a button works on both.
// Play and the toggles end it, which leaves the title for last.
bool MainScreen::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  Vec2 point = touchPoint();

  if (character_ && background_ && character_->getBoundingBox().containsPoint(point) &&
      background_->getNumberOfRunningActions() == 0) {
    // The background serves as the pose timer: while this 1.5 s delay runs, further taps on the
    // girl do not restart the pose.
    background_->runAction(engine::DelayTime::create(kPoseLockSeconds));
    character_->clearTracks();
    character_->setAnimation(0, "Pose", false);
    // Queued behind Pose, so the girl goes back to looping Idle when the pose ends.
    character_->addAnimation(0, "Idle", true);
  }
  if (touchPlay(point)) return true;
  if (musicButton_ && musicButton_->getBoundingBox().containsPoint(point) && musicButton_->getTag() != kBusyTag) {
    toggleMusic();
    return true;
  }
  if (vocalButton_ && vocalButton_->getBoundingBox().containsPoint(point) && vocalButton_->getTag() != kBusyTag) {
    toggleVocal();
    return true;
  }
  if (title_ && title_->getBoundingBox().containsPoint(point) && title_->getNumberOfRunningActions() == 0) touchTitle();
  return true;
}

// Needs the tap inside both the picture's box and the smaller square. Outside the square it
// returns false, and the caller goes on to the other targets; a refused departure returns true, so
// the tap ends there.
bool MainScreen::touchPlay(Vec2 point) {
  if (!play_ || play_->getTag() == kBusyTag || !play_->getBoundingBox().containsPoint(point)) return false;
  Vec2 at = play_->getPosition();
  engine::Rect square(at.x - kPlayHitOffset, at.y - kPlayHitOffset, kPlayHitSide, kPlayHitSide);
  if (!square.containsPoint(point)) return false;

  // Leaving cancels the menu's pending steps: its music and its promotion popup would otherwise
  // arrive during the round-fade, over the story's.
  if (!StartLeaving()) return true;
  if (particles_) particles_->ResetParticle(false, at, 0);
  // Unlike in bounce, no TagChange follows, so Play stays locked while the scene changes.
  play_->setTag(kBusyTag);
  demoClass::YubPromotion_HideMoreButton();
  LeaveTo(&StoryView::createScene, SceneFade::RoundFade, kStoryFadeSeconds);
  return true;
}

// Only the volume changes and the track keeps running, so switching back on resumes wherever it
// has got to. `music` is written as 0 or 1, and Entry_Sound reads it the next time the menu opens.
void MainScreen::toggleMusic() {
  TapButtonSound();
  bounce(musicButton_);
  auto& audio = engine::AudioPlayer::instance();
  if (music == 1) {
    musicButton_->setTexture("SettingMusicOff.png");
    audio.setBackgroundMusicVolume(0);
    music = 0;
  } else {
    musicButton_->setTexture("SettingMusicOn.png");
    audio.setBackgroundMusicVolume(kMusicVolume);
    music = 1;
  }
}

// Governs everything played as an effect, including the spoken title, but leaves the background
// music alone.
void MainScreen::toggleVocal() {
  TapButtonSound();
  bounce(vocalButton_);
  auto& audio = engine::AudioPlayer::instance();
  if (effects == 1) {
    vocalButton_->setTexture("SettingVocalOff.png");
    audio.setEffectsVolume(0);
    effects = 0;
  } else {
    vocalButton_->setTexture("SettingVocalOn.png");
    audio.setEffectsVolume(1.0f);
    effects = 1;
  }
}

void MainScreen::touchTitle() {
  float sx = ScreenFactorX(), sy = ScreenFactorY();
  title_->stopAllActions();
  title_->runAction(engine::Sequence::create(
      engine::CallFunc::create([] { engine::AudioPlayer::instance().playEffect(kSpokenTitle); }),
      engine::DelayTime::create(kTitleBusySeconds)));
  title_->runAction(engine::Sequence::create(
      engine::ScaleTo::create(0.5f, 1.1f * sx, 1.1f * sy), engine::ScaleTo::create(0.2f, sx, sy),
      engine::ScaleTo::create(0.5f, 1.1f * sx, 1.1f * sy), engine::ScaleTo::create(0.2f, sx, sy)));
}

void MainScreen::onKeyReleased(engine::KeyCode key, engine::Event* /*event*/) {
  if (key != engine::KeyCode::Back) return;
  demoClass::getInstance();
}
