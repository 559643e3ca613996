// Item 4, the television's chip: five pieces from the tray onto their shadows (the shadows are in
// the popup's picture). Taking a piece moves the hand onto that piece's shadow, and the piece is
// placed the moment its box meets the hand's: each piece goes to its own shadow only. A placed
// piece is done and cannot be taken again. A piece let go elsewhere slides back to the tray; let
// go around the shadows it also earns a "wrong" voice. The count of placed pieces is piece 0's
// tag; the fifth ends the repair.
#include <array>

#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "jobs/fashion_model/Phase16_ShootingItems.h"
#include "jobs/fashion_model/RepairGames.h"
#include "toolkit/Helpers.h"

using engine::Rect;
using engine::Vec2;

namespace {

constexpr int kPieces = 5;

constexpr const char* kTrayImage = "Phase16_popUp5_PanelItems_%d.png";  // %d = piece + 1
constexpr const char* kHeldImage = "Phase16_popUp5_UseItems_%d.png";
// Each piece: its tray place, its shadow (where the hand marks it while held) and where it sits
// once placed.
struct PiecePlace {
  Vec2 tray;
  Vec2 shadow;
  Vec2 placed;
};
constexpr PiecePlace kPlaces[kPieces] = {
    {{145, 246}, {253, 718}, {256, 717}}, {{249, 246}, {372, 572}, {369, 562}}, {{369, 246}, {420, 435}, {419, 428}},
    {{513, 246}, {569, 397}, {567, 388}}, {{644, 246}, {548, 738}, {557, 726}},
};
// The hint by the count: the tray piece of that index; none once all five are placed.
constexpr Vec2 kHints[kPieces] = {{142, 252}, {250, 262}, {371, 251}, {511, 260}, {644, 256}};
// A held piece rides this far above the finger.
constexpr float kHeldAbove = 30;
constexpr int kHeldZ = 2;

// Taking the first piece says where the pieces go.
constexpr const char* kShadowVoice = "Put it on its shadow.mp3";
// A piece let go inside this area (around the shadows: left, bottom, width, height) is told off.
constexpr Rect kShadowArea = {175, 334, 463, 466};
constexpr const char* kWrongVoices[] = {"incorrect.mp3", "no.mp3",         "not that one.mp3", "not there.mp3",
                                        "ops.mp3",       "play again.mp3", "that's wrong.mp3"};

class ChipRepair : public RepairGame {
 public:
  using RepairGame::RepairGame;

  void Build(engine::Layer* popup) override {
    for (int i = 0; i < kPieces; ++i) pieces_[i] = createSpriteOrEmpty(popup, TrayImage(i), kPlaces[i].tray);
    pieces_[0]->setTag(0);
  }

  bool TouchBegan(Vec2 point) override {
    for (int i = 0; i < kPieces; ++i) {
      engine::Sprite* piece = pieces_[i];
      if (!Hits(piece, point) || piece->getNumberOfRunningActions() > 0 || piece->getOpacity() != repair::kLive)
        continue;
      scene.isDragging = true;
      piece->setLocalZOrder(kHeldZ);
      piece->setTexture(getFormatedString(kHeldImage, i + 1));
      scene.selectedPart = i;
      scene.hintHand->setPosition(kPlaces[i].shadow);
      if (i == 0) repair::SayAlone(kShadowVoice);
      scene.Tap_Sound();
      break;
    }
    return true;
  }

  void TouchMoved(Vec2 point) override {
    const int i = scene.selectedPart;
    if (!scene.isDragging || i < 0 || i >= kPieces) return;
    engine::Sprite* piece = pieces_[i];
    piece->setPosition({point.x, point.y + kHeldAbove});
    if (!Meet(piece, scene.hintHand)) return;

    PlayEffect(repair::kPutSound);
    scene.StepEffects();
    scene.isDragging = false;
    piece->setPosition(kPlaces[i].placed);
    piece->setOpacity(repair::kDone);
    const int count = Count() + 1;
    pieces_[0]->setTag(count);
    // The next piece in tray order is (still) available, unless it was placed out of order.
    if (count < kPieces && pieces_[count]->getOpacity() != repair::kDone) pieces_[count]->setOpacity(repair::kLive);
    if (count == kPieces) scene.FinishRepair();
    scene.IndicationPosition();
    scene.selectedPart = 0;
  }

  // The piece let go (whichever it is) goes back to the tray.
  void TouchEnded(Vec2 point) override {
    const int i = scene.selectedPart;
    if (!scene.isDragging || i < 0 || i >= kPieces) return;
    repair::SendBack(pieces_[i], kPlaces[i].tray, TrayImage(i));
    if (kShadowArea.containsPoint(point)) repair::SayAlone(kWrongVoices[engine::random32() % std::size(kWrongVoices)]);
    repair::HintAgainSoon(scene);
  }

  std::optional<Vec2> HintPoint() const override {
    const int i = scene.selectedPart;
    if (scene.isDragging && i >= 0 && i < kPieces) return kPlaces[i].shadow;
    const int count = Count();
    if (count < 0 || count >= kPieces) return std::nullopt;
    return kHints[count];
  }

 private:
  static std::string TrayImage(int i) { return getFormatedString(kTrayImage, i + 1); }
  int Count() const { return pieces_[0]->getTag(); }

  std::array<engine::Sprite*, kPieces> pieces_{};
};

}  // namespace

std::unique_ptr<RepairGame> MakeChipRepair(Phase16_ShootingItems& scene) { return std::make_unique<ChipRepair>(scene); }
