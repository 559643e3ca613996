/*
 * Works in two alternating phases: update polls every frame until a picture can be shown, then
 * hands over to RefreshMoreBTN, which steps through the list on a timer until it finds the list
 * empty and hands back through waitForPictures. The picture and link lists are globals that can
 * change between calls, so pictureIndex_ is compared with the present size before it is used. One
 * index serves both lists.
 */
#include "screens/MoreAppBTNCommon.h"

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "state/BridgeGlobals.h"
#include "toolkit/Helpers.h"

namespace {
constexpr int kButtonZ = 20;
constexpr float kRightInset = 65;
constexpr int kScreenZ = 100;
// The wobble: a pause of 1 to 1.5 s, then a small swing.
constexpr float kWobbleTilt = -3, kWobbleSwing = 6;
constexpr float kWobbleTiltSeconds = 0.15f, kWobbleSwingSeconds = 0.3f, kWobbleBackSeconds = 0.15f;
}  // namespace

MoreAppBTNCommon* MoreAppBTNCommon::createWithScene(engine::Vec2 position) {
  return engine::createObjectWith(&MoreAppBTNCommon::initWithScene, position);
}

MoreAppBTNCommon* MoreAppBTNCommon::addToScreen(engine::Node* screen, float belowTop) {
  const engine::Size win = engine::Director::instance().getWinSize();
  MoreAppBTNCommon* button = createWithScene({});
  if (!button) return nullptr;
  // In a window 768 wide and 1024 high, a belowTop of 100 puts the layer at (703, 924).
  button->setPosition(win.width - kRightInset, win.height - belowTop);
  screen->addChild(button, kScreenZ);
  return button;
}

MoreAppBTNCommon::~MoreAppBTNCommon() = default;

bool MoreAppBTNCommon::initWithScene(engine::Vec2 /*position*/) {
  if (!SceneLayer::init()) return false;
  pictureIndex_ = 0;
  button_ = engine::Sprite::create();
  if (!button_) return false;
  addChild(button_, kButtonZ);
  button_->setVisible(false);

  // Drawn once for this button, so its wobble keeps one rhythm; the last turn ends at 0, where the
  // next round starts.
  float pause = 1.0f + 0.5f * RandomFraction();
  button_->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::DelayTime::create(pause), engine::RotateTo::create(kWobbleTiltSeconds, kWobbleTilt),
      engine::RotateTo::create(kWobbleSwingSeconds, kWobbleSwing), engine::RotateTo::create(kWobbleBackSeconds, 0))));

  ListenToTouches();
  Touch_Enable();

  scheduleUpdate();
  return true;
}

void MoreAppBTNCommon::update(float /*dt*/) {
  if (MoreAppBTNImgPath.empty() || button_->isVisible() || pictureIndex_ >= MoreAppBTNImgPath.size()) return;
  // The index is 0 whenever this polling runs, so the test is for the first picture's file.
  if (!engine::FileUtils::instance().isFileExist(MoreAppBTNImgPath[pictureIndex_])) return;
  pictureIndex_ = 0;
  button_->setTexture(MoreAppBTNImgPath[0]);
  button_->setVisible(true);
  // The rate is read only here: a new value takes effect the next time the button comes out of
  // waiting.
  schedule(&MoreAppBTNCommon::RefreshMoreBTN, static_cast<float>(MoreBTNRefreshRate));
  unscheduleUpdate();
}

void MoreAppBTNCommon::RefreshMoreBTN(float /*dt*/) {
  // The Java side may have sent a shorter list meanwhile: stay inside the one there is now.
  if (MoreAppBTNImgPath.empty()) {
    waitForPictures();
    return;
  }
  ++pictureIndex_;
  // With three pictures, index 2 becomes 3 and wraps to 0; if the list has shrunk to one
  // meanwhile, the same test also gives 0.
  if (pictureIndex_ >= MoreAppBTNImgPath.size()) pictureIndex_ = 0;
  button_->setTexture(MoreAppBTNImgPath[pictureIndex_]);
}

void MoreAppBTNCommon::waitForPictures() {
  engine::log("more-games button: no pictures any more, hidden until new ones come");
  // Hiding comes with the restart of polling: update returns early while the button is visible, so
  // it would never pick up new pictures.
  button_->setVisible(false);
  pictureIndex_ = 0;
  unschedule(&MoreAppBTNCommon::RefreshMoreBTN);
  scheduleUpdate();
}

bool MoreAppBTNCommon::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  // The link list has its own length test, as it may be shorter than the picture list; a picture
  // without a link ignores the tap.
  if (button_->isVisible() && button_->getBoundingBox().containsPoint(touchPoint()) &&
      pictureIndex_ < MoreAppBTNImgUrl.size() && !MoreAppBTNImgUrl[pictureIndex_].empty())
    engine::openURL(MoreAppBTNImgUrl[pictureIndex_]);
  return true;
}

void MoreAppBTNCommon::onTouchesEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {}
