// Item 1, the bulb: the first glass goes onto the lamp base, the second onto the first (the two
// make the whole bulb), then a tap on the bulb switches it on. Each piece counts the moment the
// finger itself is over its target; only the piece of the step reacts. The step is the first
// glass's tag: 0, 1, 2 (the bulb whole), 3 (on).
#include <array>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "jobs/fashion_model/Phase16_ShootingItems.h"
#include "jobs/fashion_model/RepairGames.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

constexpr const char* kBaseImage = "Phase16_popUp2_backpart.png";
constexpr Vec2 kBasePosition = {311, 424};

// The two glasses: picture and tray place.
constexpr int kGlasses = 2;
constexpr const char* kGlassImages[kGlasses] = {"Phase16_popUp2_Glass_1.png", "Phase16_popUp2_Glass_2.png"};
constexpr Vec2 kGlassHomes[kGlasses] = {{290, 638}, {591, 464}};
// The first glass on the base; then it shows the whole bulb, and the second glass shows the light.
constexpr Vec2 kOnBase = {400, 519};
constexpr const char* kFullBulbImage = "Phase16_popUp2_FullBulb.png";
constexpr const char* kLightImage = "Phase16_popUp2_light.png";
constexpr Vec2 kLightPosition = {437, 524};

enum Step { kFirstGlass = 0, kSecondGlass = 1, kWhole = 2, kOn = 3 };
constexpr Vec2 kHints[] = {{272, 644}, {604, 485}, {415, 530}};

constexpr const char* kVoice = "Join the pieces of the bulb.mp3";
constexpr const char* kGlassJointSound = "Bulb Glass Joint.mp3";
constexpr const char* kBulbOnSound = "bulb on.mp3";

class BulbRepair : public RepairGame {
 public:
  using RepairGame::RepairGame;

  void Build(engine::Layer* popup) override {
    base_ = createSpriteOrEmpty(popup, kBaseImage, kBasePosition);
    for (int i = 0; i < kGlasses; ++i) pieces_[i] = createSpriteOrEmpty(popup, kGlassImages[i], kGlassHomes[i]);
    pieces_[0]->setTag(kFirstGlass);
  }

  bool TouchBegan(Vec2 point) override {
    const int step = CurrentStep();
    if (step < kGlasses && Hits(pieces_[step], point)) {
      // A glass still sliding back is taken where it is.
      pieces_[step]->stopAllActions();
      scene.isDragging = true;
      scene.ParkHand();
      engine::AudioPlayer::instance().stopAllEffects();
      scene.Tap_Sound();
      if (OneInSix()) PlayEffect(kVoice);
    } else if (step == kWhole && Hits(pieces_[0], point)) {
      scene.Tap_Sound();
      scene.StepEffects();
      PlayEffect(kBulbOnSound);
      pieces_[1]->setTexture(kLightImage);
      pieces_[1]->setPosition(kLightPosition);
      scene.ParkHand();
      pieces_[0]->setTag(kOn);
      scene.FinishRepair();
    }
    return true;
  }

  void TouchMoved(Vec2 point) override {
    const int step = CurrentStep();
    if (!scene.isDragging || step >= kGlasses) return;
    pieces_[step]->setPosition(point);
    if (step == kFirstGlass && Hits(base_, point)) {
      scene.StepEffects();
      PlayEffect(repair::kPutSound);
      pieces_[0]->setPosition(kOnBase);
      scene.isDragging = false;
      pieces_[0]->setTag(kSecondGlass);
      scene.IndicationPosition();
    } else if (step == kSecondGlass && Hits(pieces_[0], point)) {
      scene.StepEffects();
      PlayEffect(kGlassJointSound);
      pieces_[0]->setTexture(kFullBulbImage);
      Park(pieces_[1]);
      scene.isDragging = false;
      pieces_[0]->setTag(kWhole);
      scene.IndicationPosition();
    }
  }

  // A glass let go short slides back; no voice, and the hand stays parked until the next step.
  void TouchEnded(Vec2 /*point*/) override {
    const int step = CurrentStep();
    if (!scene.isDragging || step >= kGlasses) return;
    pieces_[step]->runAction(engine::MoveTo::create(repair::kBackSeconds, kGlassHomes[step]));
  }

  std::optional<Vec2> HintPoint() const override {
    if (scene.isDragging) return Phase16_ShootingItems::kParking;
    const int step = CurrentStep();
    if (step < 0 || step >= static_cast<int>(std::size(kHints))) return std::nullopt;
    return kHints[step];
  }

 private:
  int CurrentStep() const { return pieces_[0]->getTag(); }

  engine::Sprite* base_ = nullptr;
  // The first and the second glass (the whole bulb once joined, the light once on). There is no
  // piece for the later steps.
  std::array<engine::Sprite*, kGlasses> pieces_{};
};

}  // namespace

std::unique_ptr<RepairGame> MakeBulbRepair(Phase16_ShootingItems& scene) { return std::make_unique<BulbRepair>(scene); }
