// Item 5, the orange light's wires: three cut wires, drawn over each other, each joined by
// dragging from one of its ends to its other end (the ends sit crosswise, so the player follows
// the picture). A trail in the wire's colour follows the finger; while a wire is dragged its tap
// sound repeats, at most every 1.85 s (a plain delay on the background is its timer). A joined
// wire shows its done picture and its ends go; the third one ends the repair. The ends are
// touch areas only: they never move. There is no hint here.
#include <algorithm>
#include <array>

#include "engine/actions/Actions.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "jobs/fashion_model/Phase16_ShootingItems.h"
#include "jobs/fashion_model/RepairGames.h"
#include "toolkit/Helpers.h"

using engine::Color4F;
using engine::Vec2;

namespace {

constexpr int kWires = 3;
constexpr int kNoWire = -1;

constexpr const char* kCutImage = "Phase16_popUp6_CutImg_%d.png";  // %d = wire + 1
constexpr const char* kDoneImage = "Phase16_popUp6_DoneImg_%d.png";
constexpr Vec2 kWirePosition = {396, 529};
// The ends' touch areas, behind the popup's picture.
constexpr const char* kEndImage = "Phase16_DummyImg.png";
constexpr int kEndZ = -1;
constexpr Vec2 kLeftEnds[kWires] = {{182, 604}, {192, 522}, {194, 474}};
constexpr Vec2 kRightEnds[kWires] = {{618, 475}, {586, 513}, {594, 595}};
constexpr const char* kFrameImage = "Phase16_popUp6_frame.png";
constexpr Vec2 kFramePosition = {396, 516};
constexpr float kFrameScaleX = 0.97f, kFrameScaleY = 0.81f;
constexpr const char* kTrail = "WhiteWire.plist";
// The wires' colours: blue, orange, red.
constexpr Color4F kWireColours[kWires] = {{0, 0, 1, 1}, {1, 0.5f, 0, 1}, {1, 0, 0, 1}};
// The close button of this popup.
constexpr Vec2 kClosePosition = {719, 759};
constexpr int kCloseZ = 10;

constexpr const char* kTapSound = "common wire tap.mp3";
constexpr float kTapEvery = 1.85f;
constexpr const char* kJointSound = "common wire joint.mp3";

class WiresRepair : public RepairGame {
 public:
  using RepairGame::RepairGame;

  void Build(engine::Layer* popup) override {
    for (int w = 0; w < kWires; ++w) {
      cuts_[w] = createSpriteOrEmpty(popup, getFormatedString(kCutImage, w + 1), kWirePosition);
      leftEnds_[w] = createSpriteOrEmpty(popup, kEndImage, kLeftEnds[w], kEndZ);
      rightEnds_[w] = createSpriteOrEmpty(popup, kEndImage, kRightEnds[w], kEndZ);
    }
    engine::Sprite* frame = createSpriteOrEmpty(popup, kFrameImage, kFramePosition);
    frame->setScaleX(kFrameScaleX * ScreenFactorX());
    frame->setScaleY(kFrameScaleY * ScreenFactorY());
    trail_ = AddParticles(popup, kTrail, {}, 0);
    StopParticles(trail_);
    joined_.fill(false);
    FreeEnds();
    if (scene.closeButton) {
      scene.closeButton->setPosition(kClosePosition);
      scene.closeButton->setLocalZOrder(kCloseZ);
    }
  }

  bool TouchBegan(Vec2 point) override {
    for (int w = 0; w < kWires; ++w) {
      if (Hits(leftEnds_[w], point)) {
        StartTrail(w, point);
        PlayEffect(kTapSound);
        StartTapTimer();
        scene.isDragging = true;
        leftEnds_[0]->setTag(w);
      } else if (Hits(rightEnds_[w], point)) {
        StartTrail(w, point);
        scene.isDragging = true;
        rightEnds_[0]->setTag(w);
      } else {
        continue;
      }
      scene.Tap_Sound();
      break;
    }
    return true;
  }

  void TouchMoved(Vec2 point) override {
    if (!scene.isDragging) return;
    if (scene.backgroundSprite && scene.backgroundSprite->getNumberOfRunningActions() == 0) {
      StartTapTimer();
      PlayEffect(kTapSound);
    }
    if (trail_) trail_->setPosition(point);
    const int fromLeft = leftEnds_[0]->getTag();
    const int fromRight = rightEnds_[0]->getTag();
    if (IsWire(fromLeft)) {
      if (Hits(rightEnds_[fromLeft], point)) Join(fromLeft);
    } else if (IsWire(fromRight)) {
      if (Hits(leftEnds_[fromRight], point)) Join(fromRight);
    }
  }

  // Let go anywhere but the other end: the trail stops and the ends are free again.
  void TouchEnded(Vec2 /*point*/) override {
    if (!scene.isDragging) return;
    StopParticles(trail_);
    FreeEnds();
  }

 private:
  static bool IsWire(int w) { return w >= 0 && w < kWires; }

  void StartTrail(int w, Vec2 point) {
    if (!trail_) return;
    trail_->setPosition(point);
    RestartParticles(trail_);
    trail_->setStartColor(kWireColours[w]);
    trail_->setEndColor(kWireColours[w]);
  }

  void StartTapTimer() {
    if (scene.backgroundSprite)
      scene.backgroundSprite->runAction(engine::Sequence::create(engine::DelayTime::create(kTapEvery)));
  }

  // The tags of left end 0 and right end 0 name the wire held by that end.
  void FreeEnds() {
    leftEnds_[0]->setTag(kNoWire);
    rightEnds_[0]->setTag(kNoWire);
  }

  void Join(int w) {
    scene.isDragging = false;
    PlayEffect(kJointSound);
    scene.StepEffects();
    StopParticles(trail_);
    Park(leftEnds_[w]);
    Park(rightEnds_[w]);
    joined_[w] = true;
    cuts_[w]->setTexture(getFormatedString(kDoneImage, w + 1));
    FreeEnds();
    if (std::all_of(joined_.begin(), joined_.end(), [](bool joined) { return joined; })) scene.FinishRepair();
  }

  std::array<engine::Sprite*, kWires> cuts_{};
  std::array<engine::Sprite*, kWires> leftEnds_{};
  std::array<engine::Sprite*, kWires> rightEnds_{};
  engine::ParticleSystem* trail_ = nullptr;
  std::array<bool, kWires> joined_{};
};

}  // namespace

std::unique_ptr<RepairGame> MakeWiresRepair(Phase16_ShootingItems& scene) {
  return std::make_unique<WiresRepair>(scene);
}
