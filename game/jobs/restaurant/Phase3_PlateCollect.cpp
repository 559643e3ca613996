#include "jobs/restaurant/Phase3_PlateCollect.h"

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "jobs/restaurant/HUDProgressLayer.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

constexpr int kLevel = 10;
constexpr float kLayerScale = 1.02f;

// ---- the conveyor ----------------------------------------------------------------------------------

constexpr const char* kBackgroundImage = "Phase3_Ipad.jpg";
constexpr const char* kLeftLaneImage = "Phase3_Left_Side_Counter.png";
constexpr const char* kRightLaneImage = "Phase3_Right_Side_Counter.png";
constexpr ScenePiece kStaticLeftLane = {kLeftLaneImage, {130, 512}, 0};
constexpr ScenePiece kStaticRightLane = {kRightLaneImage, {634, 512}, 0};
// The moving pools start at y 512 and follow each other every 1024 (the first follows the last).
constexpr float kBackgroundX = 384, kLeftLaneX = 130, kRightLaneX = 634;
constexpr float kFirstPoolY = 512, kPoolLength = 1024;
constexpr float kBackgroundGoneY = -490, kLaneGoneY = -512;

// Items: even ones on the left lane, odd ones on the right, from y 1024 one gap apart.
constexpr float kLeftItemX = 85, kRightItemX = 680;
constexpr float kFirstItemY = 1024;
constexpr float kItemGoneY = -300;
constexpr int kNumbers = 8;
const char* const kItemImage = "Phase3_0%d.png";

// Design units per step at the start, and the gap between items; plates 1, 3, ... 25 add to them.
constexpr float kStartSpeed = 15, kSpeedUp = 3;
constexpr float kStartGap = 130, kGapUp = 10;
constexpr int kLastSpeedUpCount = 24;  // the plates collected before the last speed-up
constexpr float kStepMove = 0.1f, kStepEvery = 0.09f;

constexpr const char* kTyreFrames[] = {"Phase3_tyre01.png", "Phase3_tyre02.png"};
constexpr float kTyreFrameSeconds = 0.1f;
constexpr Vec2 kTyrePositions[Phase3_PlateCollect::kTyres] = {{514, 747}, {247, 751}, {247, 617}, {514, 617}};

// ---- the rest of the scene --------------------------------------------------------------------------

constexpr float kClockX = 502, kClockShiftX = 100, kClockY = 960;
constexpr int kFrontZ = 2;  // glows, tyres, tray
constexpr ScenePiece kLeftGlow = {"Phase3_Glow.png", {80, 355}, kFrontZ};
constexpr ScenePiece kRightGlow = {"Phase3_Glow.png", {686, 355}, kFrontZ};
constexpr ScenePiece kTray = {"Phase3_trey_Wheel_Tray.png", {379, 627}, kFrontZ};

constexpr int kWaiterZ = 4;
constexpr const char* kWaiterJson = "Plate collecting Character.json";
constexpr const char* kWaiterAtlas = "Plate collecting Character.atlas";
constexpr Vec2 kWaiterPosition = {392, 196};
constexpr float kWaiterTimeScale = 1.3f;
constexpr const char* kIdle = "Idle";
constexpr const char* kLeftReach = "Left_Hand";
constexpr const char* kRightReach = "Right_Hand";

constexpr ScenePiece kLeftButton = {"Phase3_Left.png", {177, 217}, kWaiterZ};
constexpr ScenePiece kRightButton = {"Phase3_Right.png", {588, 217}, kWaiterZ};
constexpr float kButtonSquash = 0.9f, kButtonSquashSeconds = 0.1f, kButtonElasticPeriod = 0.3f;

// ---- picks ------------------------------------------------------------------------------------------

constexpr uint8_t kReady = 255, kPicked = 254;

constexpr float kFillPerPlate = 2;
constexpr int kCopyZ = 3;
constexpr float kCopyDelay = 0.1f, kCopyFlight = 0.5f;
// A collected plate lands at a random point of this part of the tray.
constexpr Vec2 kTrayCorner = {360, 640};
constexpr Vec2 kTraySpread = {70, 105};
constexpr Vec2 kCountPosition = {363, 801};

constexpr float kWrongPenalty = 5;
constexpr float kVoiceSeconds = 10.0f;
constexpr const char* kPraiseOdd = "GOOD JOB .mp3";
constexpr const char* kPraiseEven = "welldone.mp3";
constexpr int kBombVoices = 4, kFoodVoices = 8;  // "Deppre1.mp3" onwards

// One shake: up, down, right, left, 0.1 s each. The layer and the waiter shake twice at a bomb;
// a food plate three times when picked with Left, twice with Right.
constexpr float kShakeStep = 0.1f, kShakeDistance = 8;
constexpr unsigned kBombShakes = 2, kLeftFoodShakes = 3, kRightFoodShakes = 2;
constexpr float kTintSeconds = 0.2f;
constexpr engine::Color3B kBombTint = {1, 1, 1};

constexpr ScenePiece kBombBlast = {"Bomb_Animation5.png", {588, 217}, kWaiterZ};
constexpr float kBlastScale = 0.3f;
constexpr const char* kBlastFrames[] = {"Bomb_Animation5.png", "Bomb_Animation6.png",   "Bomb_Animation7 2.png",
                                        "Bomb_Animation7.png", "Bomb_Animation8 2.png", "Bomb_Animation10 2.png"};
constexpr float kBlastFrameSeconds = 0.05f;

// A star step: stars fly up from above the tray for a second, with a sparkle.
constexpr const char* kStarFly = "starfly.plist";
constexpr Vec2 kStarFlyPosition = {363, 801};
constexpr float kStarFlySeconds = 1.0f;
constexpr int kStarFlyZ = 3;
constexpr const char* kStarStepSound = "sparkle.mp3";

engine::Sprite* AddScaledPiece(engine::Node* parent, ScenePiece piece) {
  piece.position = ScreenPoint(piece.position);
  return AddPiece(parent, piece);
}

int DrawNumber() { return static_cast<int>(engine::random32() & (kNumbers - 1)) + 1; }

engine::FiniteTimeAction* Shakes(unsigned times) {
  return engine::Repeat::create(engine::Sequence::create(engine::MoveBy::create(kShakeStep, {0, kShakeDistance}),
                                                         engine::MoveBy::create(kShakeStep, {0, -kShakeDistance}),
                                                         engine::MoveBy::create(kShakeStep, {kShakeDistance, 0}),
                                                         engine::MoveBy::create(kShakeStep, {-kShakeDistance, 0})),
                                times);
}

}  // namespace

bool Phase3_PlateCollect::init() {
  if (!InitFrame(kLevel)) return false;
  setScale(kLayerScale);
  hud()->SetStars(0);
  speed_ = kStartSpeed;
  gap_ = kStartGap;
  nextY_ = kFirstItemY;

  const engine::Size win = engine::Director::instance().getWinSize();
  createSpriteOrEmpty(this, kBackgroundImage, {win.width / 2, win.height / 2});
  engine::Sprite* staticLeftLane = AddScaledPiece(this, kStaticLeftLane);
  engine::Sprite* staticRightLane = AddScaledPiece(this, kStaticRightLane);
  for (int i = 0; i < kPoolSize; ++i)
    backgrounds_[i] = createSpriteOrEmpty(
        this, kBackgroundImage, ScreenPoint({kBackgroundX, kFirstPoolY + kPoolLength * static_cast<float>(i)}));
  for (int i = 0; i < kPoolSize; ++i)
    leftLanes_[i] = createSpriteOrEmpty(this, kLeftLaneImage,
                                        ScreenPoint({kLeftLaneX, kFirstPoolY + kPoolLength * static_cast<float>(i)}));
  for (int i = 0; i < kPoolSize; ++i)
    rightLanes_[i] = createSpriteOrEmpty(this, kRightLaneImage,
                                         ScreenPoint({kRightLaneX, kFirstPoolY + kPoolLength * static_cast<float>(i)}));
  for (int k = 0; k < kItems; ++k) {
    const int number = DrawNumber();
    items_[k] = createSpriteOrEmpty(this, getFormatedString(kItemImage, number),
                                    ScreenPoint({k % 2 == 0 ? kLeftItemX : kRightItemX, nextY_}));
    items_[k]->setTag(kItemTag + number);
    nextY_ += gap_;
  }
  CreateClock({kClockX * ScreenFactorX() + kClockShiftX, kClockY * ScreenFactorY()});
  leftGlow_ = AddScaledPiece(this, kLeftGlow);
  rightGlow_ = AddScaledPiece(this, kRightGlow);
  for (int i = 0; i < kTyres; ++i)
    tyres_[i] = createSpriteOrEmpty(this, kTyreFrames[0], ScreenPoint(kTyrePositions[i]), kFrontZ);
  tray_ = AddScaledPiece(this, kTray);

  waiter_ = engine::SkeletonNode::createWithFile(kWaiterJson, kWaiterAtlas, 1.0f);
  if (waiter_) {
    waiter_->setPosition(ScreenPoint(kWaiterPosition));
    waiter_->setScale(ScreenFactorX(), ScreenFactorY());
    waiter_->setAnimation(kWaiterTrack, kIdle, true);
    waiter_->setTimeScale(kWaiterTimeScale);
    addChild(waiter_, kWaiterZ);
  }
  leftButton_ = AddScaledPiece(this, kLeftButton);
  rightButton_ = AddScaledPiece(this, kRightButton);
  bombBlast_ = AddScaledPiece(this, kBombBlast);
  bombBlast_->setScale(kBlastScale * ScreenFactorX(), kBlastScale * ScreenFactorY());
  bombBlast_->setVisible(false);

  // The static background keeps its size; the lanes and the moving backgrounds are stretched.
  FinishFrame({staticLeftLane, staticRightLane, backgrounds_[0], backgrounds_[1], backgrounds_[2]});
  ToolEntry();
  return true;
}

void Phase3_PlateCollect::ToolEntry() {
  ScrollBg();
  StartClock();
}

// ---- the conveyor -----------------------------------------------------------------------------------

void Phase3_PlateCollect::ScrollBg() {
  const Vec2 step = {0, -speed_};
  auto move = [step](engine::Node* node) { node->runAction(engine::MoveBy::create(kStepMove, step)); };
  for (engine::Sprite* background : backgrounds_) move(background);
  for (engine::Sprite* lane : leftLanes_) move(lane);
  for (engine::Sprite* lane : rightLanes_) move(lane);
  for (engine::Sprite* item : items_) move(item);
  runAction(engine::Sequence::create(engine::DelayTime::create(kStepEvery),
                                     engine::CallFunc::create([this] { ScrollBg(); })));
  if (tyresTurning_) return;
  tyresTurning_ = true;
  for (engine::Sprite* tyre : tyres_) {
    auto* frames = engine::Animation::create({std::begin(kTyreFrames), std::end(kTyreFrames)}, kTyreFrameSeconds);
    tyre->runAction(engine::RepeatForever::create(engine::Animate::create(frames)));
  }
}

void Phase3_PlateCollect::Recycle() {
  RecycleStrip(backgrounds_, kBackgroundGoneY, kPoolLength);
  RecycleStrip(leftLanes_, kLaneGoneY, kPoolLength);
  RecycleStrip(rightLanes_, kLaneGoneY, kPoolLength);
  // An item follows the one before it by the gap of the moment, with a new number. A food plate
  // picked late can leave the stage still shaking: its shake ends here, or what is left of it
  // would carry the new item off its lane.
  for (int k = 0; k < kItems; ++k) {
    engine::Sprite* item = items_[k];
    if (item->getPositionY() >= kItemGoneY) continue;
    item->stopActionByTag(kShakeTag);
    item->setPosition((k % 2 == 0 ? kLeftItemX : kRightItemX) * ScreenFactorX(),
                      items_[(k + kItems - 1) % kItems]->getPositionY() + gap_);
    SetNumber(item, DrawNumber());
    item->setOpacity(kReady);
    item->setVisible(true);
  }
}

void Phase3_PlateCollect::SetNumber(engine::Sprite* item, int number) {
  item->setTexture(getFormatedString(kItemImage, number));
  item->setTag(kItemTag + number);
}

void Phase3_PlateCollect::StopMovingNodes() {
  // The conveyor's next step went with the layer's actions.
  for (engine::Sprite* tyre : tyres_) tyre->stopAllActions();
}

void Phase3_PlateCollect::StarStepped(int /*stars*/) {
  if (engine::ParticleSystem* stars = engine::ParticleSystem::create(kStarFly)) {
    stars->setPosition(ScreenPoint(kStarFlyPosition));
    stars->setScale(ScreenFactorX(), ScreenFactorY());
    stars->setAnchorPoint({0.5f, 0});
    stars->setDuration(kStarFlySeconds);
    addChild(stars, kStarFlyZ);
  }
  PlayEffect(kStarStepSound);
}

// ---- the buttons ------------------------------------------------------------------------------------

bool Phase3_PlateCollect::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  // Once the clock has run out nothing more is picked, in the second before the popup.
  if (!ClockRunning()) return true;
  if (leftButton_->getBoundingBox().containsPoint(touchPoint())) Reach(Side::Left);
  else if (rightButton_->getBoundingBox().containsPoint(touchPoint())) Reach(Side::Right);
  return true;
}

void Phase3_PlateCollect::Reach(Side side) {
  engine::Sprite* button = side == Side::Left ? leftButton_ : rightButton_;
  Tap_Sound();
  // No busy guard: every press squashes again.
  const float fx = ScreenFactorX(), fy = ScreenFactorY();
  button->runAction(engine::Sequence::create(
      engine::ScaleTo::create(kButtonSquashSeconds, kButtonSquash * fx, kButtonSquash * fy),
      engine::EaseElasticOut::create(engine::ScaleTo::create(kButtonSquashSeconds, fx, fy), kButtonElasticPeriod)));
  if (waiter_) {
    // He holds the reach: his idle does not come back.
    waiter_->clearTracks();
    waiter_->setAnimation(kWaiterTrack, side == Side::Left ? kLeftReach : kRightReach, false);
  }
  engine::Sprite* item = ItemInZone(side);
  if (!item) return;
  item->setOpacity(kPicked);
  if (IsPlate(item)) CollectPlate(item);
  else if (IsBomb(item)) Blast(item);
  else ShakeFoodPlate(item, side);
}

engine::Sprite* Phase3_PlateCollect::ItemInZone(Side side) const {
  const engine::Rect zone = (side == Side::Left ? leftGlow_ : rightGlow_)->getBoundingBox();
  // Left looks from the first item on, Right from the last one back.
  for (int i = 0; i < kItems; ++i) {
    engine::Sprite* item = items_[side == Side::Left ? i : kItems - 1 - i];
    if (item->getOpacity() == kReady && zone.containsPoint(item->getPosition())) return item;
  }
  return nullptr;
}

void Phase3_PlateCollect::CollectPlate(engine::Sprite* item) {
  if (plates_ <= kLastSpeedUpCount && plates_ % 2 == 0) {
    speed_ += kSpeedUp;
    gap_ += kGapUp;
  }
  if (!vocalBusy_) SayVoiceLine(engine::random32() % 2 == 1 ? kPraiseOdd : kPraiseEven);
  PlayEffect("plate tap.mp3");
  hud()->ProgressIncrease(kFillPerPlate);

  item->setVisible(false);
  if (engine::Sprite* copy = createSprite(this, item->imageName(), item->getPosition(), kCopyZ)) {
    const Vec2 spot = {kTrayCorner.x + kTraySpread.x * engine::random01(),
                       kTrayCorner.y + kTraySpread.y * engine::random01()};
    // It stays on the tray for the rest of the level.
    copy->runAction(engine::Sequence::create(engine::DelayTime::create(kCopyDelay),
                                             engine::MoveTo::create(kCopyFlight, ScreenPoint(spot))));
  }
  ShowCount(++plates_, ScreenPoint(kCountPosition));
}

void Phase3_PlateCollect::Blast(engine::Sprite* item) {
  if (!vocalBusy_)
    SayVoiceLine(getFormatedString("Deppre%d.mp3", static_cast<int>(engine::random32() & (kBombVoices - 1)) + 1));
  PlayEffect("bomb.mp3");
  item->setVisible(false);
  TakeOffClock(kWrongPenalty);

  if (waiter_) {
    waiter_->runAction(
        engine::Sequence::create(engine::TintTo::create(kTintSeconds, kBombTint.r, kBombTint.g, kBombTint.b),
                                 engine::TintTo::create(kTintSeconds, engine::Color3B::WHITE.r,
                                                        engine::Color3B::WHITE.g, engine::Color3B::WHITE.b)));
    waiter_->runAction(Shakes(kBombShakes));
  }
  runAction(Shakes(kBombShakes));

  bombBlast_->stopAllActions();
  bombBlast_->setPosition(item->getPosition());
  bombBlast_->setVisible(true);
  auto* frames = engine::Animation::create({std::begin(kBlastFrames), std::end(kBlastFrames)}, kBlastFrameSeconds);
  bombBlast_->runAction(engine::Sequence::create(engine::Animate::create(frames), engine::Hide::create()));
}

void Phase3_PlateCollect::ShakeFoodPlate(engine::Sprite* item, Side side) {
  if (!vocalBusy_)
    SayVoiceLine(getFormatedString("Deppre%d.mp3", static_cast<int>(engine::random32() & (kFoodVoices - 1)) + 1));
  PlayEffect("food plate tap.mp3");
  // It stays on the belt, at 254: the next press picks the next item in the zone.
  engine::Action* shake = item->runAction(Shakes(side == Side::Left ? kLeftFoodShakes : kRightFoodShakes));
  shake->setTag(kShakeTag);
  TakeOffClock(kWrongPenalty);
}

// ---- voices ----------------------------------------------------------------------------------------

void Phase3_PlateCollect::SayVoiceLine(const std::string& file) {
  vocalBusy_ = true;
  vocalId_ = engine::AudioPlayer::instance().playEffect(file);
  scheduleOnce(&Phase3_PlateCollect::setVocal, kVoiceSeconds);
}

void Phase3_PlateCollect::setVocal(float /*dt*/) {
  vocalBusy_ = false;
  engine::AudioPlayer::instance().stopEffect(vocalId_);
}

void Phase3_PlateCollect::Tap_Sound() { TapSound(); }

void Phase3_PlateCollect::LevelDone(float /*dt*/) { hud()->Levelcompleted(); }
