#include "toolkit/HintAnimation.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"
#include "toolkit/Helpers.h"

using namespace engine;

namespace {

// Where a sprite waits while it shows no hint: off every screen.
constexpr Vec2 kCreatedAt{1000000, 1000000};
constexpr Vec2 kParkedAt{10000, 10000};
constexpr Vec2 kParkedFarAt{10000, 100000};  // hand and ring, once hidden

// The hand is drawn this far (times the horizontal screen factor) right of the points given.
constexpr float kHandOffsetX = 50;
// "Forever" of the repeating hints: longer than any scene lives.
constexpr unsigned kPracticallyForever = 4294967294u;
// Above every other child of the layer.
constexpr int kRingZOrder = 100000;
constexpr int kArrowZOrder = 20;

// The arrow's bob for each direction.
constexpr Vec2 kArrowBob[] = {
    {0, -15}, {0, 15}, {15, 0}, {-15, 0}, {-15, -15}, {15, 15}, {15, -15}, {-15, 15},
};

// The hand's picture, shown by the dragging and blinking hand and by the tapping one.
constexpr const char* kHandImage = "Common_Indication_Hand.png";

}  // namespace

HintAnimation* HintAnimation::create() { return createObject<HintAnimation>(); }

HintAnimation::~HintAnimation() = default;

bool HintAnimation::init() {
  if (!Layer::init()) return false;
  const float m = ScreenFactorMean();

  // A missing picture leaves an empty sprite (logged once by the texture cache), so the hints
  // still run.
  hand_ = SpriteOrEmpty(kHandImage);
  hand_->setScale(m);
  hand_->setPosition(kCreatedAt);
  hand_->setOpacity(0);
  addChild(hand_, 0);

  ring_ = SpriteOrEmpty("Common_Indication_Round.png");
  ring_->setScale(m);
  ring_->setPosition(kCreatedAt);
  ring_->setOpacity(0);
  addChild(ring_, 0);

  tapHand_ = SpriteOrEmpty(kHandImage);
  tapHand_->setAnchorPoint({0, 1});
  tapHand_->setScale(m);
  tapHand_->setVisible(false);
  addChild(tapHand_, 0);

  arrow_ = createSpriteOrEmpty(this, "Common_ArrowIndication.png", kParkedAt, kArrowZOrder);
  return true;
}

// A hint cut short can leave the hand hidden (in a drag's pause) or at scale 0 (before a delayed
// blink's delay ran out); the next hint on the hand starts from its resting look.
void HintAnimation::readyHand() {
  hand_->setVisible(true);
  hand_->setScale(ScreenFactorMean());
}

void HintAnimation::OneWayHintAnimation(float delay, float x1, float y1, float x2, float y2, int repeat, int seconds) {
  const Vec2 from(x1 + kHandOffsetX * ScreenFactorX(), y1);
  const Vec2 to(x2 + kHandOffsetX * ScreenFactorX(), y2);
  hand_->stopAllActions();
  readyHand();
  hand_->setRotation(static_cast<float>(HandRotation));
  hand_->setPosition(from);
  auto* drag = Sequence::create(MoveTo::create(static_cast<float>(seconds), to), Hide::create(), Place::create(from),
                                DelayTime::create(0.2f), Show::create());
  hand_->runAction(Sequence::create(DelayTime::create(delay), FadeTo::create(0, 255),
                                    Repeat::create(drag, static_cast<unsigned>(repeat)), Place::create(kParkedAt)));
}

void HintAnimation::ShowArrowHint(Vec2 position, float rotation, float delay, int direction) {
  arrow_->stopAllActions();
  // A tap-arrow hint cut short before its delay ran out leaves the arrow hidden.
  arrow_->setVisible(true);
  const Vec2 bob = direction >= 0 && direction < 8 ? kArrowBob[direction] : Vec2();
  arrow_->setRotation(rotation);
  auto* cycle = Sequence::create(MoveTo::create(0.5f, position + bob), MoveTo::create(0.5f, position));
  arrow_->runAction(
      Sequence::create(DelayTime::create(delay), Place::create(position), Repeat::create(cycle, kPracticallyForever)));
}

void HintAnimation::HideArrowHint() {
  arrow_->stopAllActions();
  arrow_->setPosition(kParkedAt);
}

void HintAnimation::ShowTapHintHand(Vec2 position, float rotation, float delay) {
  const float m = ScreenFactorMean();
  tapHand_->stopAllActions();
  tapHand_->setVisible(false);
  tapHand_->setAnchorPoint({0, 1});
  tapHand_->setRotation(rotation);
  tapHand_->setPosition(position);
  auto* tap = Sequence::create(ScaleTo::create(0.3f, 0.8f * m), DelayTime::create(0.1f), ScaleTo::create(0.3f, m),
                               DelayTime::create(0.3f));
  tapHand_->runAction(
      Sequence::create(DelayTime::create(delay), Show::create(), Repeat::create(tap, kPracticallyForever)));
}

void HintAnimation::ShowTapHintArrow(Vec2 position, float rotation, float delay) {
  const float m = ScreenFactorMean();
  arrow_->stopAllActions();
  arrow_->setVisible(false);
  arrow_->setAnchorPoint({0.5f, 1});
  arrow_->setRotation(rotation);
  arrow_->setPosition(position);
  auto* tap = Sequence::create(ScaleTo::create(0.3f, 0.8f * m), ScaleTo::create(0.3f, m));
  arrow_->runAction(
      Sequence::create(DelayTime::create(delay), Show::create(), Repeat::create(tap, kPracticallyForever)));
}

void HintAnimation::BlinkHint(Vec2 position, int count) {
  hand_->stopAllActions();
  readyHand();
  hand_->setRotation(static_cast<float>(HandRotation));
  hand_->setVisible(true);
  hand_->setPosition(position);
  auto* blink =
      Sequence::create(FadeIn::create(0.5f), DelayTime::create(0.5f), FadeOut::create(0.3f), DelayTime::create(0.2f));
  hand_->runAction(Repeat::create(blink, static_cast<unsigned>(count)));
}

void HintAnimation::BlinkHint(Vec2 position, float delay, int count) {
  hand_->setScale(0);
  hand_->stopAllActions();
  hand_->setRotation(static_cast<float>(HandRotation));
  hand_->setVisible(true);
  hand_->setPosition(position);
  auto* blink =
      Sequence::create(FadeIn::create(0.3f), DelayTime::create(0.5f), FadeOut::create(0.2f), DelayTime::create(0.2f));
  hand_->runAction(Sequence::create(DelayTime::create(delay), ScaleTo::create(0, ScreenFactorX(), ScreenFactorY()),
                                    Repeat::create(blink, static_cast<unsigned>(count))));
}

void HintAnimation::RoundHint(Vec2 position, float delay) {
  const float m = ScreenFactorMean();
  ring_->setScale(m);
  ring_->stopAllActions();
  ring_->setLocalZOrder(kRingZOrder);
  // A transparent ring shows only after the delay; the pulse below starts at once.
  ring_->runAction(
      Sequence::create(DelayTime::create(delay), FadeTo::create(0.01f, 255), ScaleTo::create(0, 0.8f * m)));
  ring_->setRotation(static_cast<float>(HandRotation));
  ring_->setVisible(true);
  ring_->setPosition(position);
  ring_->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 0.3f * m), DelayTime::create(0.01f),
                                                          ScaleTo::create(0.5f, 0.8f * m), DelayTime::create(0.01f))));
}

void HintAnimation::HideRoundHint() {
  ring_->stopAllActions();
  ring_->setPosition(kParkedFarAt);
  ring_->setOpacity(0);
}

void HintAnimation::HideHint() {
  hand_->stopAllActions();
  hand_->setPosition(kParkedFarAt);
  hand_->setOpacity(0);
  HideRoundHint();
  arrow_->stopAllActions();
  arrow_->setPosition(kParkedAt);
  arrow_->setAnchorPoint({0.5f, 0.5f});
  tapHand_->stopAllActions();
  tapHand_->setPosition(kParkedAt);
}
