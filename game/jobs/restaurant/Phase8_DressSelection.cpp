#include "jobs/restaurant/Phase8_DressSelection.h"

#include "engine/actions/Actions.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "jobs/restaurant/HUDProgressLayer.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

constexpr int kLevel = 8;

// The rack: belts tile every 825 from y 512, dresses hang every 200 from y 960, all at x 384.
constexpr float kRackX = 384;
constexpr float kFirstBeltY = 512;
constexpr float kBeltLength = 825;
constexpr float kFirstDressY = 960;
constexpr float kDressGap = 200;
// Design units the rack moves down per 0.1 s.
constexpr float kRackSpeed = 25;
constexpr float kStepSeconds = 0.1f;
// Below these a belt or a dress has left the stage and is recycled above the others.
constexpr float kBeltGoneY = -512;
constexpr float kDressGoneY = -300;

// The clock body: x 502 (on the screen's factor) + 100, y 960 + 2 x `I5_Width`.
constexpr float kClockX = 502, kClockShiftX = 100, kClockY = 960, kClockInsets = 2;
constexpr Vec2 kLowerPipe = {376, 513};
constexpr Vec2 kUpperPipe = {379, 581};

// The background's own action doubles as the praise cooldown: no praise in the first 2 s of play
// nor within 2 s of the previous one.
constexpr float kPraiseCooldown = 2.0f;
constexpr int kPraiseVoices = 7;  // "Appr1.mp3" to "Appr7.mp3"
constexpr int kSparkles = 4;  // "tap sparkle 1.mp3" to "tap sparkle 4.mp3"

// A caught dress's copy shrinks, turns and flies to the top-left corner.
constexpr float kFlySeconds = 1.0f, kFlyScale = 0.3f, kFlyTurn = 360;
constexpr Vec2 kFlyTarget = {60, 930};
constexpr float kFillPerDress = 2.77f;
constexpr Vec2 kCountPosition = {363, 512};

// An unwanted dress tapped: its cross fades after 0.2 s, the dress stays at 254 for 0.5 s and
// wobbles, and the clock loses 10 points (9 s).
constexpr float kWrongMarkHold = 0.2f, kWrongMarkFade = 0.1f;
constexpr uint8_t kReady = 255, kJustTapped = 254;
constexpr float kLatchSeconds = 0.5f;
constexpr float kWobbleAngle = 20, kWobbleSwing = 0.2f, kWobbleSettle = 0.1f;
constexpr float kWrongPenalty = 10;

const char* const kDressImage = "Phase8_Girl_Dress_%d.png";

// Half the designs at the start.
int FirstDesign() { return static_cast<int>(engine::random32() % Phase8_DressSelection::kDesigns) + 1; }

// Up to three draws, the first wanted one kept (the third whatever it is): seven in eight.
int RecycledDesign() {
  constexpr uint32_t kDesigns = Phase8_DressSelection::kDesigns;
  constexpr uint32_t kWanted = Phase8_DressSelection::kWantedDesigns;
  uint32_t d = engine::random32() % kDesigns;
  if (d >= kWanted) d = engine::random32() % kDesigns;
  if (d >= kWanted) d = engine::random32() % kDesigns;
  return static_cast<int>(d) + 1;
}

}  // namespace

bool Phase8_DressSelection::init() {
  if (!InitFrame(kLevel)) return false;
  hud()->SetStars(0);
  speed_ = kRackSpeed;
  gap_ = kDressGap;
  nextY_ = kFirstDressY;

  const engine::Size win = engine::Director::instance().getWinSize();
  const Vec2 centre = {win.width / 2, win.height / 2};
  background_ = createSpriteOrEmpty(this, "Phase8_Ipad.jpg", centre);
  for (int i = 0; i < kBelts; ++i)
    belts_[i] = createSpriteOrEmpty(this, "Phase8_SLider2.png",
                                    ScreenPoint({kRackX, kFirstBeltY + kBeltLength * static_cast<float>(i)}));
  for (engine::Sprite*& dress : dresses_) {
    const int design = FirstDesign();
    dress = createSpriteOrEmpty(this, getFormatedString(kDressImage, design), ScreenPoint({kRackX, nextY_}));
    dress->setTag(kDesignTag + design);
    nextY_ += gap_;
  }
  CreateClock({kClockX * ScreenFactorX() + kClockShiftX,
               kClockY * ScreenFactorY() + kClockInsets * static_cast<float>(I5_Width)});
  engine::Sprite* lowerPipe = createSpriteOrEmpty(this, "Phase8_sliderPipe3.png", ScreenPoint(kLowerPipe));
  engine::Sprite* upperPipe = createSpriteOrEmpty(this, "Phase8_sliderPipe1.png", ScreenPoint(kUpperPipe));
  engine::Sprite* topStand = createSpriteOrEmpty(this, "Phase8_Top_Stand.png", centre);

  FinishFrame({background_, lowerPipe, upperPipe, topStand});
  ToolEntry();
  return true;
}

void Phase8_DressSelection::ToolEntry() {
  background_->runAction(engine::DelayTime::create(kPraiseCooldown));
  ScrollBg();
  StartClock();
}

void Phase8_DressSelection::ScrollBg() {
  auto moveDown = [this](engine::Node* node) {
    node->runAction(engine::RepeatForever::create(engine::MoveBy::create(kStepSeconds, {0, -speed_})));
  };
  for (engine::Sprite* belt : belts_) moveDown(belt);
  for (engine::Sprite* dress : dresses_) moveDown(dress);
}

void Phase8_DressSelection::Recycle() {
  RecycleStrip(belts_, kBeltGoneY, kBeltLength);
  // A dress follows the one before it too, and comes back with a new design.
  for (int k = 0; k < kDresses; ++k) {
    engine::Sprite* dress = dresses_[k];
    if (dress->getPositionY() >= kDressGoneY) continue;
    dress->setPosition(kRackX * ScreenFactorX(), dresses_[(k + kDresses - 1) % kDresses]->getPositionY() + gap_);
    dress->setOpacity(kReady);
    SetDesign(dress, RecycledDesign());
    dress->setVisible(true);
  }
}

void Phase8_DressSelection::SetDesign(engine::Sprite* dress, int design) {
  dress->setTexture(getFormatedString(kDressImage, design));
  dress->setTag(kDesignTag + design);
}

bool Phase8_DressSelection::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  // Once the clock has run out nothing more is caught or wobbled, in the second before the popup.
  if (!ClockRunning()) return true;
  const Vec2 point = touchPoint();
  for (engine::Sprite* dress : dresses_) {
    if (!dress->isVisible() || !dress->getBoundingBox().containsPoint(point)) continue;
    const float y = dress->getPositionY();
    if (y <= kLowestTapY || y >= kHighestTapY) continue;
    if (IsWanted(dress)) {
      CatchDress(dress);
      return true;
    }
    // An unwanted dress just tapped lets the touch go on to the next dress under it.
    if (dress->getOpacity() != kReady) continue;
    MissDress(dress);
    return true;
  }
  return true;
}

void Phase8_DressSelection::CatchDress(engine::Sprite* dress) {
  PlayEffect(getFormatedString("tap sparkle %d.mp3", static_cast<int>(engine::random32() % kSparkles) + 1));
  if (background_->getNumberOfRunningActions() == 0) {
    background_->runAction(engine::DelayTime::create(kPraiseCooldown));
    PlayEffect(getFormatedString("Appr%d.mp3", static_cast<int>(engine::random32() % kPraiseVoices) + 1));
  }
  dress->setVisible(false);

  if (engine::Sprite* copy = createSprite(this, dress->imageName(), dress->getPosition())) {
    copy->runAction(
        engine::Sequence::create(engine::Spawn::create(engine::ScaleTo::create(kFlySeconds, kFlyScale),
                                                       engine::RotateBy::create(kFlySeconds, kFlyTurn),
                                                       engine::MoveTo::create(kFlySeconds, ScreenPoint(kFlyTarget))),
                                 engine::CallFunc::create([this, copy] { RemoveDress(copy); })));
  }
  hud()->ProgressIncrease(kFillPerDress);
  ShowCount(++caught_, ScreenPoint(kCountPosition));
}

void Phase8_DressSelection::MissDress(engine::Sprite* dress) {
  PlayEffect("wrong put.mp3");
  if (engine::Sprite* mark = engine::Sprite::create("Phase8_Wrong.png")) {
    const engine::Size size = dress->getContentSize();
    mark->setPosition(size.width / 2, size.height / 2);
    dress->addChild(mark);
    mark->runAction(
        engine::Sequence::create(engine::DelayTime::create(kWrongMarkHold), engine::FadeOut::create(kWrongMarkFade)));
  }
  dress->setOpacity(kJustTapped);
  dress->runAction(engine::FadeIn::create(kLatchSeconds));
  dress->runAction(engine::Sequence::create(engine::RotateTo::create(kWobbleSwing, kWobbleAngle),
                                            engine::RotateTo::create(kWobbleSwing, -kWobbleAngle),
                                            engine::RotateTo::create(kWobbleSettle, 0)));
  TakeOffClock(kWrongPenalty);
}

void Phase8_DressSelection::RemoveDress(engine::Sprite* copy) { copy->removeFromParent(); }

void Phase8_DressSelection::StopMovingNodes() {
  for (engine::Sprite* belt : belts_) belt->stopAllActions();
  for (engine::Sprite* dress : dresses_) dress->stopAllActions();
}

void Phase8_DressSelection::Leveldone(float /*dt*/) { hud()->Levelcompleted(); }
