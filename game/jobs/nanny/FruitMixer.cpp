#include "jobs/nanny/FruitMixer.h"

#include <span>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"
#include "jobs/nanny/JuiceMaker.h"
#include "screens/SettingPanel.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/VoiceOver.h"

using namespace engine;

namespace {

// Entered without a transition from the hub, so its input lock holds until the voice has played.
constexpr PanelFrame kFrame = {.screenView = "tundermoss : FruitMixer",
                               .overlays = {{{Overlay::kPanel, 50}, {Overlay::kParticles, 100}}},
                               .inputOff = kInputOffUntilScene,
                               .subView = true};

// The play area: picture, position, z-order.
constexpr ScenePiece kBackground = {"FM_backgrounds_ipad.jpg", {384, 512}, 0};
constexpr ScenePiece kKnife = {"Fruit_knife.png", {539, 620}, 3};
constexpr float kKnifeStartRotation = 288;
constexpr ScenePiece kStrawberry = {"Fruit_strawberries  01.png", {390, 486}, 1};
constexpr const char* kGuideImage = "FM_arrowline.png";
constexpr Vec2 kGuideAAt = {393, 543}, kGuideBAt = {522, 442};
constexpr int kGuideZ = 2;
constexpr float kGuideScale = 0.7f, kHitAreaScale = 2;
constexpr float kGuideARotation = 90;
constexpr float kGuideABlinkSeconds = 1.0f, kGuideBBlinkSeconds = 1.1f;
constexpr Vec2 kAway = {100000, 100000};

// A swipe, measured from where the touch began: right or down by at least this much.
constexpr float kSwipeLength = 100;

constexpr VoiceLine kVoice = {"cut the strawberry.mp3", 3.48f};
constexpr float kVoiceDelay = 1.0f;
constexpr const char* kCutSound = "Food cutting.mp3";
constexpr float kToBlenderDelay = 0.5f, kToBlenderFadeSeconds = 0.2f;

// The knife's demonstration of the next swipe, one step of its endless loop.
enum class Knife { Show, Hide, Wait, MoveTo, Place };
struct KnifeStep {
  Knife what;
  float seconds;
  Vec2 to;
};

enum class Guide { A, B };
enum class Swipe { Right, Down };

// One cut: the swipe across which guide, from which state to which; what it shows (the
// strawberry's new picture, the burst, where the guides go); the knife's next demonstration (none
// after the last cut).
struct CutRule {
  int from, to;
  Guide guide;
  Swipe swipe;
};
struct CutLook {
  const char* image;
  Vec2 burst;
  Vec2 guideATo;
  bool guideAHitAreaFollows;
  uint8_t guideBOpacity;
};

}  // namespace

struct FruitMixer::Cut {
  CutRule rule;
  CutLook look;
  Vec2 knifeAt;
  std::span<const KnifeStep> knife;
};

namespace {

using S = KnifeStep;
constexpr S show{Knife::Show, 0, {}}, hide{Knife::Hide, 0, {}};
constexpr S wait(float s) { return {Knife::Wait, s, {}}; }
constexpr S moveTo(float s, Vec2 to) { return {Knife::MoveTo, s, to}; }
constexpr S place(Vec2 to) { return {Knife::Place, 0, to}; }

// The knife's demonstrations: before the first cut it sweeps right across guide A; then it shows
// the next cut down, or both.
constexpr KnifeStep kShowFirstCut[] = {show, moveTo(1.5f, {539, 620}), moveTo(1.5f, {839, 620}),
                                       hide, place({539, 620}),        wait(0.5f)};
constexpr KnifeStep kShowSecondCut[] = {show, wait(1.5f),        moveTo(1.5f, {525, 200}),
                                        hide, place({525, 370}), wait(0.5f)};
constexpr KnifeStep kShowBothPieces[] = {
    show, wait(1.5f), moveTo(1.5f, {399, 200}), hide, place({664, 350}), wait(0.5f),
    show, wait(1.5f), moveTo(1.5f, {664, 200}), hide, place({399, 350}), wait(0.5f)};
constexpr KnifeStep kShowRightPiece[] = {show, wait(0.5f),        show,      wait(1.5f), moveTo(1.5f, {664, 200}),
                                         hide, place({664, 350}), wait(0.5f)};
// Quicker: the last cut left.
constexpr KnifeStep kShowLeftPiece[] = {show, wait(0.5f),        show,      wait(0.56f), moveTo(0.56f, {399, 200}),
                                        hide, place({399, 350}), wait(0.5f)};

// The cuts in the order a child makes them; after cut 2 the two pieces go in either order.
constexpr FruitMixer::Cut kCuts[] = {
    // 1: across guide A.
    {{0, 1, Guide::A, Swipe::Right},
     {"Fruit_strawberries  02.png", {379, 472}, {384, 450}, true, 0},
     {525, 370},
     kShowSecondCut},
    // 2: down guide A; guide B shows.
    {{1, 2, Guide::A, Swipe::Down},
     {"Fruit_strawberries  03.png", {385, 468}, {262, 442}, true, 255},
     {399, 350},
     kShowBothPieces},
    // A2: the left piece; guide A goes, its hit area stays.
    {{2, 3, Guide::A, Swipe::Down},
     {"Fruit_strawberries  04.png", {265, 478}, kAway, false, 255},
     {664, 350},
     kShowRightPiece},
    // B2: the right piece; guide B goes out, guide A waits.
    {{2, 4, Guide::B, Swipe::Down},
     {"Fruit_strawberries  06.png", {521, 478}, {262, 442}, true, 0},
     {399, 350},
     kShowLeftPiece},
    // The last, after B2 (down guide A) or after A2 (down guide B): the knife goes.
    {{4, 5, Guide::A, Swipe::Down}, {"Fruit_strawberries  05.png", {265, 478}, kAway, false, 0}, kAway, {}},
    {{3, 6, Guide::B, Swipe::Down}, {"Fruit_strawberries  05.png", {521, 478}, kAway, false, 0}, kAway, {}},
};
constexpr int kCutThrough = 5;  // states 5 and 6

FiniteTimeAction* knifeStep(const KnifeStep& s) {
  switch (s.what) {
    case Knife::Show:
      return Show::create();
    case Knife::Hide:
      return Hide::create();
    case Knife::Wait:
      return DelayTime::create(s.seconds);
    case Knife::MoveTo:
      return MoveTo::create(s.seconds, s.to);
    case Knife::Place:
      return Place::create(s.to);
  }
  return nullptr;
}

void runDemonstration(Node* knife, std::span<const KnifeStep> steps) {
  std::vector<FiniteTimeAction*> loop;
  for (const KnifeStep& step : steps) loop.push_back(knifeStep(step));
  knife->runAction(RepeatForever::create(Sequence::createWithVector(loop)));
}

Sprite* addGuide(Node* parent, Vec2 at, float scale, float rotation) {
  Sprite* guide = createSpriteOrEmpty(parent, kGuideImage, at, kGuideZ);
  guide->setScale(scale);
  guide->setRotation(rotation);
  return guide;
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool FruitMixer::init() {
  if (!InitFrame(kFrame)) return false;

  AddPiece(this, kBackground);
  knife_ = AddPiece(this, kKnife);
  knife_->setRotation(kKnifeStartRotation);
  runDemonstration(knife_, kShowFirstCut);
  strawberry_ = AddPiece(this, kStrawberry);

  guideA_ = addGuide(this, kGuideAAt, kGuideScale, kGuideARotation);
  guideA_->runAction(RepeatForever::create(Blink::create(kGuideABlinkSeconds, 1)));
  guideAHitArea_ = addGuide(this, kGuideAAt, kHitAreaScale, kGuideARotation);
  guideAHitArea_->setVisible(false);
  guideB_ = addGuide(this, kGuideBAt, kGuideScale, 0);
  guideB_->setOpacity(0);
  guideB_->runAction(RepeatForever::create(Blink::create(kGuideBBlinkSeconds, 1)));
  guideBHitArea_ = addGuide(this, kGuideBAt, kHitAreaScale, 0);
  guideBHitArea_->setVisible(false);

  runAction(VoiceOver().wait(kVoiceDelay).say(kVoice).then([this] { Touch_Enable(); }).action());

  FinishFrame();
  return true;
}

// ---- the cuts ----------------------------------------------------------------------------------

bool FruitMixer::onTouchesBegan(Touch* /*touch*/, Event* /*event*/) {
  swipeStart_ = touchPoint();
  return true;
}

void FruitMixer::onTouchesMoved(Touch* /*touch*/, Event* /*event*/) {
  const Vec2 p = touchPoint();
  // Where the two hit areas overlap, guide A's wins.
  Guide guide;
  if (guideAHitArea_->getBoundingBox().containsPoint(p)) guide = Guide::A;
  else if (guideBHitArea_->getBoundingBox().containsPoint(p)) guide = Guide::B;
  else return;
  // Measured from the touch's start on every move: one long touch can make more than one cut.
  const bool right = swipeStart_.x <= p.x - kSwipeLength;
  const bool down = swipeStart_.y >= p.y + kSwipeLength;
  for (const Cut& cut : kCuts) {
    const CutRule& rule = cut.rule;
    if (rule.from != cutState_ || rule.guide != guide) continue;
    if ((rule.swipe == Swipe::Right && right) || (rule.swipe == Swipe::Down && down)) MakeCut(cut);
    return;
  }
}

void FruitMixer::onTouchesEnded(Touch* /*touch*/, Event* /*event*/) {}  // the point is kept, not logged

void FruitMixer::MakeCut(const Cut& cut) {
  const CutLook& look = cut.look;
  PlayEffect(kCutSound);
  if (particles()) particles()->ResetParticle(false, look.burst, 0);
  strawberry_->setTexture(look.image);
  guideA_->setPosition(look.guideATo);
  guideA_->setRotation(0);
  if (look.guideAHitAreaFollows) {
    guideAHitArea_->setPosition(look.guideATo);
    guideAHitArea_->setRotation(0);
  }
  guideB_->setOpacity(look.guideBOpacity);
  knife_->stopAllActions();
  knife_->setPosition(cut.knifeAt);
  knife_->setRotation(0);
  if (!cut.knife.empty()) runDemonstration(knife_, cut.knife);
  cutState_ = cut.rule.to;
  if (cutState_ >= kCutThrough) scheduleOnce(&FruitMixer::ReplaceScene, kToBlenderDelay);
}

void FruitMixer::ReplaceScene(float /*dt*/) {
  // `isSubView` stays set: the blender is the same sub-view.
  LeaveTo(&JuiceMaker::createScene, SceneFade::Fade, kToBlenderFadeSeconds);
}
