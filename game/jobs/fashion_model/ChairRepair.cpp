// Item 2, the chair: four tools from the tray, in a fixed order. The saw cuts the damaged arm
// away (2.0 s of sawing: its step counts only then), the hand-rest goes where the arm was, the
// nail goes onto the hand-rest, and the hammer drives it in (its blows end the repair). Only the
// tool of the step can be taken; the later ones wait at kWaiting. The step is the tray's tag.
#include <array>

#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"
#include "jobs/fashion_model/Phase16_ShootingItems.h"
#include "jobs/fashion_model/RepairGames.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

constexpr const char* kSeatImage = "Phase16_popUp3_chair.png";
constexpr Vec2 kSeatPosition = {396, 525};
// The damaged arm; once sawn away it is hidden (its box stays: the hand-rest is tested against
// it) until the hand-rest shows in its place.
constexpr const char* kBracketImage = "Phase16_popUp3_chairhand_brack.png";
constexpr Vec2 kBracketPosition = {501, 663};
constexpr const char* kTrayImage = "Phase16_popUp3_panel.png";
constexpr Vec2 kTrayPosition = {394, 229};

enum Tool { kSaw = 0, kHandRest = 1, kNail = 2, kHammer = 3, kTools = 4 };
// The step after the hammer: no tool any more.
constexpr int kFinishing = kTools;

// Each tool: its tray picture and place, its picture in hand, where the hand marks its target
// while it is held (none for the hammer: the hand stays parked) and its voice (one in six).
struct ToolLook {
  const char* trayImage;
  Vec2 tray;
  const char* heldImage;
  bool marked;
  Vec2 target;
  const char* voice;
};
constexpr ToolLook kToolLooks[kTools] = {
    {"Phase16_popUp3_panelImg_1.png", {141, 254}, "Phase16_popUp3_UseImg_1.png", true, {527, 663}, nullptr},
    {"Phase16_popUp3_panelImg_2.png",
     {324, 240},
     "Phase16_popUp3_UseImg_2.png",
     true,
     {527, 663},
     "Fix the hand-rest.mp3"},
    {"Phase16_popUp3_panelImg_3.png", {476, 253}, "Phase16_popUp3_UseImg_3.png", true, {552, 683}, "put the nail.mp3"},
    {"Phase16_popUp3_panelImg_4.png",
     {645, 262},
     "Phase16_popUp3_UseImg_4.png",
     false,
     {},
     "Use the hammer to fix it.mp3"},
};
// The hint by step: the tool to take next on the tray.
constexpr Vec2 kHints[kTools] = {{111, 262}, {340, 232}, {483, 243}, {637, 250}};
// A held tool rides this far above the finger.
constexpr float kHeldAbove = 70;
constexpr int kHeldZ = 5;

// The sawing: two cuts back and forth, 0.5 s a stroke, with the saw's sound in two parts.
constexpr Vec2 kSawFrom = {537, 688}, kSawTo = {592, 658};
constexpr float kStroke = 0.5f;
constexpr const char* kSawSound = "Hand Saw.mp3";
constexpr float kSawSoundFirst = 1.28f, kSawSoundSecond = 1.0f;
// The nail on the hand-rest, hammered in its second picture.
constexpr Vec2 kNailPlace = {569, 663};
constexpr const char* kNailHammeredImage = "Phase16_popUp3_UseImg_31.png";
// The hammer: two blows of 40 degrees, 0.5 s down and 0.5 s up, heard 1.0 s and 1.8 s in.
constexpr Vec2 kHammerPlace = {591, 605};
constexpr float kHammerAngle = 40;
constexpr const char* kHammerSound = "Hammer.mp3";
constexpr float kHammerFirstWait = 1.0f, kHammerSoundSeconds = 0.31f, kHammerSecondWait = 0.8f;

class ChairRepair : public RepairGame {
 public:
  using RepairGame::RepairGame;

  void Build(engine::Layer* popup) override {
    createSpriteOrEmpty(popup, kSeatImage, kSeatPosition);
    bracket_ = createSpriteOrEmpty(popup, kBracketImage, kBracketPosition);
    tray_ = createSpriteOrEmpty(popup, kTrayImage, kTrayPosition);
    tray_->setTag(kSaw);
    for (int t = 0; t < kTools; ++t) {
      tools_[t] = createSpriteOrEmpty(popup, kToolLooks[t].trayImage, kToolLooks[t].tray);
      tools_[t]->setOpacity(t == kSaw ? repair::kLive : repair::kWaiting);
    }
  }

  bool TouchBegan(Vec2 point) override {
    const int step = CurrentStep();
    if (step < 0 || step >= kTools) return true;
    engine::Sprite* tool = tools_[step];
    if (!Hits(tool, point) || tool->getNumberOfRunningActions() > 0 || tool->getOpacity() != repair::kLive) return true;
    const ToolLook& look = kToolLooks[step];
    tool->setLocalZOrder(kHeldZ);
    scene.isDragging = true;
    scene.ParkHand();
    tool->setTexture(look.heldImage);
    if (look.marked) scene.hintHand->setPosition(look.target);
    if (look.voice && OneInSix()) repair::SayAlone(look.voice);
    scene.Tap_Sound();
    return true;
  }

  void TouchMoved(Vec2 point) override {
    const int step = CurrentStep();
    if (!scene.isDragging || step < 0 || step >= kTools) return;
    tools_[step]->setPosition({point.x, point.y + kHeldAbove});
    if (Meet(tools_[kSaw], bracket_)) Saw();
    else if (Meet(tools_[kHandRest], bracket_)) FitHandRest();
    else if (Meet(tools_[kNail], scene.hintHand)) PutNail();
    else if (Meet(tools_[kHammer], tools_[kNail]) && tools_[kHammer]->getOpacity() == repair::kLive) Hammer();
  }

  // A tool let go short goes back to the tray.
  void TouchEnded(Vec2 /*point*/) override {
    if (!scene.isDragging) return;
    const int step = CurrentStep();
    if (step >= 0 && step < kTools) repair::SendBack(tools_[step], kToolLooks[step].tray, kToolLooks[step].trayImage);
    repair::HintAgainSoon(scene);
  }

  std::optional<Vec2> HintPoint() const override {
    const int step = CurrentStep();
    if (step < 0 || step >= kTools) return std::nullopt;
    if (!scene.isDragging) return kHints[step];
    const ToolLook& look = kToolLooks[step];
    return look.marked ? look.target : Phase16_ShootingItems::kParking;
  }

 private:
  int CurrentStep() const { return tray_->getTag(); }
  void NextStep() { tray_->setTag(CurrentStep() + 1); }

  void Saw() {
    using namespace engine;
    engine::Sprite* saw = tools_[kSaw];
    scene.isDragging = false;
    saw->runAction(Sequence::create(SoundAction::create(kSawSound, kSawSoundFirst, 0),
                                    SoundAction::create(kSawSound, kSawSoundSecond, 0)));
    saw->runAction(Sequence::create(Place::create(kSawFrom), MoveTo::create(kStroke, kSawTo),
                                    MoveTo::create(kStroke, kSawFrom), MoveTo::create(kStroke, kSawTo),
                                    MoveTo::create(kStroke, kSawFrom), Place::create(Phase16_ShootingItems::kParking),
                                    CallFunc::create([this] {
                                      scene.StepEffects();
                                      tools_[kHandRest]->setOpacity(repair::kLive);
                                      NextStep();
                                      bracket_->setVisible(false);
                                      scene.IndicationPosition();
                                    })));
  }

  void FitHandRest() {
    scene.StepEffects();
    PlayEffect(repair::kPutSound);
    scene.isDragging = false;
    bracket_->setTexture(kToolLooks[kHandRest].heldImage);
    bracket_->setVisible(true);
    Park(tools_[kHandRest]);
    NextStep();
    scene.IndicationPosition();
    tools_[kNail]->setOpacity(repair::kLive);
  }

  void PutNail() {
    scene.StepEffects();
    PlayEffect(repair::kScrewPutSound);
    scene.isDragging = false;
    tools_[kNail]->setPosition(kNailPlace);
    NextStep();
    scene.IndicationPosition();
    tools_[kHammer]->setOpacity(repair::kLive);
  }

  void Hammer() {
    using namespace engine;
    engine::Sprite* hammer = tools_[kHammer];
    scene.StepEffects();
    scene.isDragging = false;
    hammer->runAction(Sequence::create(
        DelayTime::create(kHammerFirstWait), SoundAction::create(kHammerSound, kHammerSoundSeconds, 0),
        DelayTime::create(kHammerSecondWait), SoundAction::create(kHammerSound, kHammerSoundSeconds, 0)));
    hammer->runAction(Sequence::create(Place::create(kHammerPlace), RotateTo::create(kStroke, kHammerAngle),
                                       RotateTo::create(kStroke, 0),
                                       CallFunc::create([this] { tools_[kNail]->setTexture(kNailHammeredImage); }),
                                       RotateTo::create(kStroke, kHammerAngle), RotateTo::create(kStroke, 0),
                                       Place::create(Phase16_ShootingItems::kParking), CallFunc::create([this] {
                                         scene.StepEffects();
                                         scene.FinishRepair();
                                       })));
    tray_->setTag(kFinishing);
    scene.ParkHand();
  }

  engine::Sprite* bracket_ = nullptr;
  engine::Sprite* tray_ = nullptr;
  std::array<engine::Sprite*, kTools> tools_{};
};

}  // namespace

std::unique_ptr<RepairGame> MakeChairRepair(Phase16_ShootingItems& scene) {
  return std::make_unique<ChairRepair>(scene);
}
