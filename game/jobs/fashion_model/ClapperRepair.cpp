// Item 3, the clapper board: three screws, one after the other, each put into its hole and then
// turned in with the screwdriver (a nine-picture animation while the screw rises 10 units). The
// step indexes the parts: 0 to 2 a screw to fit, 3 the screwdriver for the screw fitted last
// (named by the screwdriver's tag). The step is screw 0's tag. While a screw moves (turning in,
// or sliding back to the tray) no touch is taken.
#include <algorithm>
#include <array>

#include "engine/actions/Actions.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/Sprite.h"
#include "jobs/fashion_model/Phase16_ShootingItems.h"
#include "jobs/fashion_model/RepairGames.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

constexpr int kScrews = 3;
constexpr int kScrewdriver = kScrews;  // the step (and the part) of the screwdriver
constexpr int kNoScrew = -1;

constexpr const char* kScrewTrayImage = "Phase16_popUp4_PanelScrew.png";
constexpr const char* kScrewHeldImage = "Phase16_popUp4_UseScrew_1.png";
constexpr Vec2 kScrewTrays[kScrews] = {{208, 261}, {294, 261}, {379, 259}};
// While screw s is held the hand marks its hole; dropped on the hand it sits in the hole.
constexpr Vec2 kHoleMarks[kScrews] = {{266, 631}, {170, 632}, {168, 702}};
constexpr Vec2 kHoles[kScrews] = {{271, 616}, {167, 616}, {167, 686}};

constexpr const char* kScrewdriverTrayImage = "Phase16_popUp4_Panelscrowdriver.png";
constexpr const char* kScrewdriverHeldImage = "Phase16_popUp4_Usescrowdriver.png";
constexpr Vec2 kScrewdriverTray = {551, 253};
// Where the screwdriver stands while it turns screw s.
constexpr Vec2 kTurningPlaces[kScrews] = {{237, 528}, {132, 528}, {134, 598}};

// The turning: nine pictures, 0.1 s each, the screw rising 10 units in 0.5 s meanwhile.
constexpr const char* kTurnFrames = "Phase16_popUp4_UseScrew_%d.png";
constexpr int kTurnFrameCount = 9;
constexpr float kTurnFrameSeconds = 0.1f;
constexpr Vec2 kTurnRise = {0, 10};
constexpr float kTurnRiseSeconds = 0.5f;
constexpr const char* kScrewdriverSound = "screw driver.mp3";

// A held part rides this far above the finger.
constexpr float kHeldAbove = 50;
constexpr int kTakenZ = 2;
constexpr int kScrewdriverHeldZ = 3;

// The hint by step: the screw to take next, then the screwdriver.
constexpr Vec2 kHints[kScrews + 1] = {{217, 254}, {294, 268}, {375, 262}, {563, 256}};

class ClapperRepair : public RepairGame {
 public:
  using RepairGame::RepairGame;

  void Build(engine::Layer* popup) override {
    for (int s = 0; s < kScrews; ++s) {
      parts_[s] = createSpriteOrEmpty(popup, kScrewTrayImage, kScrewTrays[s]);
      parts_[s]->setOpacity(s == 0 ? repair::kLive : repair::kWaiting);
    }
    parts_[kScrewdriver] = createSpriteOrEmpty(popup, kScrewdriverTrayImage, kScrewdriverTray);
    parts_[kScrewdriver]->setOpacity(repair::kWaiting);
    parts_[kScrewdriver]->setTag(kNoScrew);
    parts_[0]->setTag(0);
    scene.screwAnimation = engine::Animation::createWithFormat(kTurnFrames, 1, kTurnFrameCount, kTurnFrameSeconds);
  }

  bool TouchBegan(Vec2 point) override {
    if (AScrewMoves()) return false;
    const int step = CurrentStep();
    if (step < 0 || step > kScrewdriver) return true;
    engine::Sprite* part = parts_[step];
    part->setLocalZOrder(kTakenZ);
    if (!Hits(part, point) || part->getOpacity() != repair::kLive) return true;
    // The screwdriver still sliding back from a drop that missed is taken where it is.
    part->stopAllActions();
    scene.isDragging = true;
    if (step == kScrewdriver) {
      part->setLocalZOrder(kScrewdriverHeldZ);
      part->setTexture(kScrewdriverHeldImage);
      scene.ParkHand();
    } else {
      part->setTexture(kScrewHeldImage);
      scene.hintHand->setPosition(kHoleMarks[step]);
    }
    scene.Tap_Sound();
    return true;
  }

  void TouchMoved(Vec2 point) override {
    const int step = CurrentStep();
    if (!scene.isDragging || step < 0 || step > kScrewdriver) return;
    engine::Sprite* part = parts_[step];
    part->setPosition({point.x, point.y + kHeldAbove});
    if (step < kScrews) {
      if (Meet(part, scene.hintHand)) FitScrew(step);
      return;
    }
    const int waiting = Screwdriver()->getTag();
    if (waiting >= 0 && waiting < kScrews && Meet(part, parts_[waiting])) TurnIn(waiting);
  }

  // A part let go short goes back to the tray.
  void TouchEnded(Vec2 /*point*/) override {
    if (!scene.isDragging) return;
    const int step = CurrentStep();
    if (step >= 0 && step < kScrews) repair::SendBack(parts_[step], kScrewTrays[step], kScrewTrayImage);
    if (step == kScrewdriver) repair::SendBack(Screwdriver(), kScrewdriverTray, kScrewdriverTrayImage);
    repair::HintAgainSoon(scene);
  }

  std::optional<Vec2> HintPoint() const override {
    const int step = CurrentStep();
    if (step < 0 || step > kScrewdriver) return std::nullopt;
    if (!scene.isDragging) return kHints[step];
    return step < kScrews ? kHoleMarks[step] : Phase16_ShootingItems::kParking;
  }

 private:
  int CurrentStep() const { return parts_[0]->getTag(); }
  void SetStep(int step) { parts_[0]->setTag(step); }
  engine::Sprite* Screwdriver() const { return parts_[kScrewdriver]; }

  bool AScrewMoves() const {
    return std::any_of(parts_.begin(), parts_.begin() + kScrews,
                       [](engine::Sprite* screw) { return screw->getNumberOfRunningActions() > 0; });
  }

  void FitScrew(int s) {
    scene.StepEffects();
    PlayEffect(repair::kScrewPutSound);
    scene.isDragging = false;
    parts_[s]->setPosition(kHoles[s]);
    Screwdriver()->setTag(s);
    Screwdriver()->setOpacity(repair::kLive);
    SetStep(kScrewdriver);
    scene.IndicationPosition();
  }

  void TurnIn(int s) {
    using namespace engine;
    scene.isDragging = false;
    Screwdriver()->setPosition(kTurningPlaces[s]);
    PlayEffect(kScrewdriverSound);
    engine::Sprite* screw = parts_[s];
    screw->runAction(
        Sequence::create(Animate::create(scene.screwAnimation.get()), CallFunc::create([this] { TurnedIn(); })));
    screw->runAction(MoveBy::create(kTurnRiseSeconds, kTurnRise));
  }

  void TurnedIn() {
    engine::Sprite* screwdriver = Screwdriver();
    repair::SendBack(screwdriver, kScrewdriverTray, kScrewdriverTrayImage);
    scene.StepEffects();
    const int step = screwdriver->getTag() + 1;
    SetStep(step);
    parts_[step]->setOpacity(repair::kLive);
    screwdriver->setOpacity(repair::kWaiting);
    scene.IndicationPosition();
    screwdriver->setTag(kNoScrew);
    screwdriver->setLocalZOrder(kTakenZ);
    if (step == kScrewdriver) scene.FinishRepair();
  }

  // Screws 0 to 2, then the screwdriver.
  std::array<engine::Sprite*, kScrews + 1> parts_{};
};

}  // namespace

std::unique_ptr<RepairGame> MakeClapperRepair(Phase16_ShootingItems& scene) {
  return std::make_unique<ClapperRepair>(scene);
}
