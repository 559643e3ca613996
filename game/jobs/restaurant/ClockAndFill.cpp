#include "jobs/restaurant/ClockAndFill.h"

#include <array>

#include "engine/actions/Actions.h"
#include "engine/nodes/Label.h"
#include "engine/scene/Director.h"
#include "jobs/restaurant/HUDProgressLayer.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"

namespace {

constexpr int kClockZ = 2;
constexpr int kHandZ = 2;

// The bar's percentage that earns star 1, 2 and 3, each from the one below it.
constexpr std::array<float, 3> kStarLadder = {50, 75, 99};

// The count of good picks: "Arial" 80, magenta, rising 100 over 0.4 s and fading out over 0.3 s
// after 0.4 s.
constexpr const char* kCountFont = "Arial";
constexpr float kCountFontSize = 80;
constexpr engine::Color3B kCountColour = {255, 0, 255};
constexpr int kCountZ = 5;
constexpr engine::Vec2 kCountRise = {0, 100};
constexpr float kCountRiseSeconds = 0.4f, kCountFadeDelay = 0.4f, kCountFadeSeconds = 0.3f;

}  // namespace

void ClockAndFillScene::CreateClock(engine::Vec2 position) {
  clockBody_ = createSpriteOrEmpty(this, "CommonClock_Body.png", position, kClockZ);
  clockHand_ = createShadePie(clockBody_, "CommonClock_Green_Part.png", kHandZ);
}

void ClockAndFillScene::StartClock() {
  if (started_ || !clockHand_) return;
  started_ = true;
  // Where the layer stands while nothing shakes it: the end puts it back there.
  restPosition_ = getPosition();
  schedule(&ClockAndFillScene::Update);
  schedule(&ClockAndFillScene::DecreasePer, kTickSeconds);
}

bool ClockAndFillScene::ClockRunning() const { return started_ && !ended_ && clockHand_->getPercentage() > 0; }

void ClockAndFillScene::DecreasePer(float /*dt*/) {
  clockHand_->setPercentage(static_cast<float>(static_cast<double>(clockHand_->getPercentage()) - kTickPoints));
}

void ClockAndFillScene::TakeOffClock(float points) {
  if (clockHand_) clockHand_->setPercentage(clockHand_->getPercentage() - points);
}

void ClockAndFillScene::Update(float /*dt*/) {
  if (ended_) return;
  if (clockHand_->getPercentage() <= 0) {
    EndOfClock();
    return;
  }
  ClimbStarLadder();
  Recycle();
}

void ClockAndFillScene::ClimbStarLadder() {
  // One step a frame at most, and never down.
  const int stars = hud()->GetStars();
  if (stars >= static_cast<int>(kStarLadder.size())) return;
  if (hud()->GetProgress() < kStarLadder[static_cast<std::size_t>(stars)]) return;
  hud()->SetStars(stars + 1);
  StarStepped(stars + 1);
}

void ClockAndFillScene::EndOfClock() {
  ended_ = true;
  const int stars = hud()->GetStars();
  stopAllActions();
  // A shake cut short would leave the whole scene (the HUD and the popup too) off its place.
  setPosition(restPosition_);
  unschedule(&ClockAndFillScene::DecreasePer);
  unschedule(&ClockAndFillScene::Update);
  StopMovingNodes();
  if (stars > 0) {
    hud()->TasksDone();
    const engine::Size win = engine::Director::instance().getWinSize();
    particles()->ResetParticle(true, {win.width / 2, win.height / 2}, 0);
    scheduleOnce(&ClockAndFillScene::RunCompletionStep, kCompletionDelay);
  } else {
    hud()->LevelFailed();
  }
}

void ClockAndFillScene::RunCompletionStep(float /*dt*/) { CompletionStep(); }

void ClockAndFillScene::ShowCount(int count, engine::Vec2 position) {
  engine::Label* label =
      engine::Label::createWithSystemFont(getFormatedString("%d", count), kCountFont, kCountFontSize);
  if (!label) return;
  label->setPosition(position);
  label->setScale(ScreenFactorX(), ScreenFactorY());
  label->setColor(kCountColour);
  addChild(label, kCountZ);
  label->runAction(engine::Spawn::create(engine::MoveBy::create(kCountRiseSeconds, kCountRise),
                                         engine::Sequence::create(engine::DelayTime::create(kCountFadeDelay),
                                                                  engine::FadeOut::create(kCountFadeSeconds))));
}
