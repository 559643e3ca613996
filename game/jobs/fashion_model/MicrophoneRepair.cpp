// Item 0, the microphone: five faders pushed to their lamps, in any order. Knobs 0 to 3 slide up
// (never below their rest), knob 4 lies on its side and slides to the right (never left of its
// rest); a knob that touches its own lamp lights it and stays there, finished. A knob let go
// half-way stays where it is. The hint points at the knob whose index is the number of finished
// faders, even when that one is finished already.
#include <algorithm>
#include <array>

#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "jobs/fashion_model/Phase16_ShootingItems.h"
#include "jobs/fashion_model/RepairGames.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

constexpr int kFaders = 5;
// The fader that lies on its side.
constexpr int kSideways = 4;

constexpr const char* kLampOff = "Phase16_popUp1_off.png";
constexpr const char* kLampOn = "Phase16_popUp1_on.png";
constexpr const char* kKnobImage = "Phase16_popUp1_move.png";

constexpr Vec2 kLamps[kFaders] = {{133, 654}, {225, 654}, {562, 654}, {656, 654}, {257, 353}};
constexpr Vec2 kKnobs[kFaders] = {{132, 485}, {227, 485}, {561, 485}, {656, 485}, {125, 351}};
constexpr float kSidewaysLampScale = 0.78f;
constexpr float kSidewaysKnobScale = 0.8f;
constexpr float kSidewaysKnobRotation = 90;

// A knob goes no lower (knob 4: no further left) than this; there is no limit the other way.
constexpr float kLowestY = 481;
constexpr float kLeftmostX = 122;
// Where a finished knob stays.
constexpr float kDoneY = 616;
constexpr Vec2 kSidewaysDone = {228, 351};

// The hint by the number of finished faders; none once all five are.
constexpr Vec2 kHints[kFaders] = {{137, 467}, {230, 470}, {566, 468}, {664, 469}, {117, 346}};

constexpr const char* kVoice = "Turn it on.mp3";
constexpr const char* kFaderUpSound = "fader up.mp3";

class MicrophoneRepair : public RepairGame {
 public:
  using RepairGame::RepairGame;

  void Build(engine::Layer* popup) override {
    for (int i = 0; i < kFaders; ++i) {
      lamps_[i] = createSpriteOrEmpty(popup, kLampOff, kLamps[i]);
      knobs_[i] = createSpriteOrEmpty(popup, kKnobImage, kKnobs[i]);
    }
    lamps_[kSideways]->setScale(kSidewaysLampScale * ScreenFactorMean());
    knobs_[kSideways]->setScale(kSidewaysKnobScale * ScreenFactorMean());
    knobs_[kSideways]->setRotation(kSidewaysKnobRotation);
    knobs_[0]->setTag(0);
  }

  bool TouchBegan(Vec2 point) override {
    const auto taken = std::find_if(knobs_.begin(), knobs_.end(), [point](engine::Sprite* knob) {
      return Hits(knob, point) && knob->getOpacity() == repair::kLive;
    });
    if (taken == knobs_.end()) return true;
    scene.isDragging = true;
    scene.ParkHand();
    engine::AudioPlayer::instance().stopAllEffects();
    scene.Tap_Sound();
    if (OneInSix()) PlayEffect(kVoice);
    scene.selectedPart = static_cast<int>(taken - knobs_.begin());
    return true;
  }

  void TouchMoved(Vec2 point) override {
    if (!scene.isDragging) return;
    const int i = scene.selectedPart;
    engine::Sprite* knob = knobs_[i];
    if (i == kSideways) knob->setPosition({std::max(point.x, kLeftmostX), knob->getPositionY()});
    else knob->setPosition({knob->getPositionX(), std::max(point.y, kLowestY)});
    if (!Meet(knob, lamps_[i])) return;

    scene.StepEffects();
    PlayEffect(kFaderUpSound);
    knob->setPosition(i == kSideways ? kSidewaysDone : Vec2{knob->getPositionX(), kDoneY});
    lamps_[i]->setTexture(kLampOn);
    knobs_[0]->setTag(Finished() + 1);
    if (Finished() == kFaders) scene.FinishRepair();
    knob->setOpacity(repair::kDone);
    scene.isDragging = false;
    scene.IndicationPosition();
    scene.selectedPart = 0;
  }

  std::optional<Vec2> HintPoint() const override {
    if (scene.isDragging) return Phase16_ShootingItems::kParking;
    const int finished = Finished();
    if (finished < 0 || finished >= kFaders) return std::nullopt;
    return kHints[finished];
  }

 private:
  int Finished() const { return knobs_[0]->getTag(); }

  std::array<engine::Sprite*, kFaders> lamps_{};
  std::array<engine::Sprite*, kFaders> knobs_{};
};

}  // namespace

std::unique_ptr<RepairGame> MakeMicrophoneRepair(Phase16_ShootingItems& scene) {
  return std::make_unique<MicrophoneRepair>(scene);
}
