/*
 * Builds the picture choice, takes one decision from the player and leaves. init slides three
 * pictures and a back button in from off the screen; onTouchesBegan tests the button first, then
 * the pictures, and a hit closes the latch before anything else happens. The tapped sprite then
 * runs a short bounce whose last step changes the scene, so the way out hangs on that sprite's
 * action.
 */
#include "jobs/nanny/Paintselection.h"

#include "bridge/demoClass.h"
#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "jobs/nanny/Design_Portrait.h"
#include "screens/LevelScreen.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

// No panel: the code only, for the painting's previous item.
constexpr PanelFrame kFrame = {.code = PanelCode::kPictureChoice, .screenView = "tundermoss : Paintselection"};

// Where each picture comes to rest, and the way it slides in from off the screen.
struct PictureSlide {
  // A picture starts at its rest minus the slide and moves in by the same amount. Picture 1 starts
  // at x = 184 - 500 = -316 and comes from the left; picture 3 starts at y = 362 - 500 = -138 and
  // rises.
  Vec2 rest;
  Vec2 slide;  // times 500
  Vec2 checkMark;
};
constexpr PictureSlide kPictures[Paintselection::kPictureCount] = {
    {{184, 662}, {1, 0}, {284, 775}},
    {{584, 662}, {-1, 0}, {684, 775}},
    {{384, 362}, {0, 1}, {484, 475}},
};
constexpr const char* kPictureFormat = "PSselection%d.png";
constexpr float kSlideDistance = 500;
constexpr float kSlideDelay = 0.5f, kSlideSeconds = 1.0f;
// The moment the slides end: 0.5 s of delay plus 1 s of movement.
constexpr float kCheckMarkShowDelay = 1.5f;

constexpr float kBackRestX = 50;
constexpr float kBackRowY = 974;  // + 2.9 x I5_Height

constexpr float kBounceSeconds = 0.1f, kBounceScale = 0.9f;
constexpr float kPauseBeforePainting = 0.5f;
constexpr float kPaintingFadeSeconds = 1.0f;
constexpr float kLevelSelectionFadeSeconds = 0.1f;
constexpr int kParticleZ = 10000;

// One step of opacity can't be seen, so the background can carry the flag. Fading the background
// for any other reason would close the latch.
constexpr uint8_t kLatchOpen = 255, kLatchClosed = 254;

// Down to 0.9 of the screen factor and back, then `then`.
engine::FiniteTimeAction* bounce(engine::FiniteTimeAction* then) {
  const float f = ScreenFactorMean();
  return engine::Sequence::create(engine::ScaleTo::create(kBounceSeconds, kBounceScale * f),
                                  engine::ScaleTo::create(kBounceSeconds, f), then);
}

}  // namespace

bool Paintselection::init() {
  if (!InitFrame(kFrame)) return false;

  const engine::Size win = engine::Director::instance().getWinSize();
  const Vec2 centre(win.width / 2, win.height / 2);
  // The latch lives in the background's opacity: there is one even without its picture.
  background_ = createSpriteOrEmpty(this, "PSbg.jpg", centre, 0);
  frame_ = createSprite(this, "Complete_PopupBg.png", centre, 0);

  for (int i = 0; i < kPictureCount; ++i) {
    const PictureSlide& p = kPictures[i];
    const Vec2 slide = ScreenPoint(p.slide * kSlideDistance);
    // The move is relative, so the start and the MoveBy must use the same `slide`, or the picture
    // misses its rest.
    pictures_[i] = createSprite(this, getFormatedString(kPictureFormat, i + 1), ScreenPoint(p.rest) - slide, 0);
    if (pictures_[i]) {
      pictures_[i]->runAction(
          engine::Sequence::create(engine::DelayTime::create(kSlideDelay),
                                   engine::EaseBackOut::create(engine::MoveBy::create(kSlideSeconds, slide))));
    }
    // Zero wide: it never shows and its box takes no tap, so only the picture counts.
    checkMarks_[i] = createSprite(this, "SettingDone.png", ScreenPoint(p.checkMark), 0);
    if (checkMarks_[i]) {
      checkMarks_[i]->setScaleX(0);
      checkMarks_[i]->setVisible(false);
      checkMarks_[i]->runAction(
          engine::Sequence::create(engine::DelayTime::create(kCheckMarkShowDelay), engine::Show::create()));
    }
  }

  const float rowY = kBackRowY + static_cast<float>(I5_Height) * 2.9f;
  back_ = createSprite(this, "SettingBack.png", ScreenPoint({kBackRestX - kSlideDistance, rowY}), 0);
  if (back_) {
    back_->runAction(engine::Sequence::create(
        engine::DelayTime::create(kSlideDelay),
        engine::EaseBackOut::create(engine::MoveBy::create(kSlideSeconds, ScreenPoint({kSlideDistance, 0})))));
  }

  FinishFrame();
  return true;
}

bool Paintselection::latchOpen() const { return background_->getOpacity() == kLatchOpen; }

void Paintselection::closeLatch() { background_->setOpacity(kLatchClosed); }

bool Paintselection::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  const Vec2 point = touchPoint();
  // The boxes follow the sprites, so a tap during the slide-in counts at the place the button has
  // reached.
  if (back_ && back_->getBoundingBox().containsPoint(point) && latchOpen()) {
    closeLatch();
    Tap_Sound();
    back_->runAction(bounce(engine::CallFunc::create([this] { Replace_Level(); })));
    return false;
  }
  for (int i = 0; i < kPictureCount; ++i) {
    // The latch is tested again for each picture because choosePicture closes it: where boxes
    // overlap, the lower number wins. A picture that failed to load can't be chosen.
    if (!pictures_[i] || !latchOpen()) continue;
    const bool onMark = checkMarks_[i] && checkMarks_[i]->getBoundingBox().containsPoint(point);
    if (onMark || pictures_[i]->getBoundingBox().containsPoint(point)) choosePicture(i + 1);
  }
  return true;
}

void Paintselection::choosePicture(int number) {
  engine::Sprite* picture = pictures_[number - 1];
  // Runs from 1 to 3, one above the array index.
  Selected_Image = number;
  closeLatch();
  Tap_Sound();
  // bounce gets no last step here because the pause comes first: 0.2 s of bounce and 0.5 s of
  // waiting make 0.7 s before Replace_View.
  picture->runAction(engine::Sequence::create(bounce(nullptr), engine::DelayTime::create(kPauseBeforePainting),
                                              engine::CallFunc::create([this] { Replace_View(); })));
  PlayEffect("ToolComplete.mp3");
  AddParticles(this, "ToolCompleteParticle.plist", picture->getPosition(), kParticleZ);
}

void Paintselection::Replace_View() {
  engine::logPrint(engine::LogPriority::Debug, "Paintselection", "Replace_View called");
  LeaveTo(&Design_Portrait::createScene, SceneFade::RoundFade, kPaintingFadeSeconds);
}

void Paintselection::Replace_Level() {
  // Requested before the scene change; the way into the painting requests none.
  demoClass::ShowFullScreenAd();
  LeaveTo(&LevelScreen::createScene, SceneFade::RoundFade, kLevelSelectionFadeSeconds);
}

void Paintselection::Tap_Sound() { TapSound(); }
