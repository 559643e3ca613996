/*
 * Shows the picture while a one-shot timer runs, then makes the banner and promotion calls and
 * moves to the main menu; a picture that fails to load doesn't stop the timer.
 */
#include "screens/SplashScreen.h"

#include "bridge/demoClass.h"
#include "engine/scene/Director.h"
#include "screens/MainScreen.h"

namespace {
constexpr float kSplashSeconds = 1.0f;
}

bool SplashScreen::init() {
  if (!SceneLayer::init()) return false;
  demoClass::YubPromotion_HideMoreButton();

  engine::Size win = engine::Director::instance().getWinSize();
  // Screen factor per axis, for a 768 x 1024 picture in either orientation.
  float sx = win.height > win.width ? win.width / 768 : win.width / 1024;
  float sy = win.height > win.width ? win.height / 1024 : win.height / 768;
  splash_ = engine::Sprite::create("Splash.jpg");
  if (splash_) {
    splash_->setPosition(win.width / 2, win.height / 2);
    // Each axis scales on its own: a 1536 x 2048 window gives 2 and 2, a 768 x 2048 one gives 1
    // and 2 and stretches the picture.
    splash_->setScale(sx, sy);
    addChild(splash_);
  }
  scheduleOnce(&SplashScreen::RunMyScene, kSplashSeconds);
  return true;
}

void SplashScreen::RunMyScene(float /*dt*/) {
  demoClass::Initialize_AdmobBanner();
  demoClass::LoadYubPromotion();
  LeaveTo(&MainScreen::createScene);
}
