#pragma once
// One repair mini-game of the equipment repair scene (level 25, Phase16_ShootingItems). When an
// item reaches its equipment the scene opens its repair popup: the dimming backdrop, the item's
// picture "Phase16_popupImg_N.png", the close button, then the mini-game MakeRepairGame makes for
// that item builds its pieces on the popup layer. While the popup is open the scene hands every
// touch that is not the close button to the mini-game; the hint hand asks it where to point.
// Closing the popup (its close button) or finishing the repair removes the popup, its pieces and
// their actions with it, and destroys the mini-game: the next popup starts from a new one.
//
//   class BulbRepair : public RepairGame {
//    public:
//     using RepairGame::RepairGame;
//     void Build(engine::Layer* popup) override { ... pieces on `popup`, z 0 ... }
//     bool TouchBegan(engine::Vec2 p) override {
//       if (!Hits(glass, p)) return true;
//       scene.isDragging = true;
//       scene.ParkHand();
//       ...
//       return true;                             // claimed: its moves and end come here
//     }
//     void TouchMoved(engine::Vec2 p) override {
//       ...
//       scene.StepEffects();                     // particles at the finger, "ToolComplete.mp3"
//       scene.FinishRepair();                    // last step: listener off, DoneToolPopUp 0.5 s on
//     }
//     std::optional<engine::Vec2> HintPoint() const override { return kHints[step]; }
//   };
//
// What a mini-game may use of the scene (all public on Phase16_ShootingItems): touchPoint(),
// isDragging, selectedPart, hintHand, toolParticles, backgroundSprite, closeButton, popupLayer(),
// StepEffects(), FinishRepair(), ParkHand(), IndicationPosition(), Tap_Sound(), AfterInPopup().
// Actions with a call-back run on the popup's own nodes (or through AfterInPopup), so that they
// end with the popup; backgroundSprite may carry plain delays (the wire-tap sound timer).
#include <memory>
#include <optional>

#include "engine/core/Types.h"

namespace engine {
class Layer;
class Node;
}  // namespace engine

class Phase16_ShootingItems;

class RepairGame {
 public:
  explicit RepairGame(Phase16_ShootingItems& owner) : scene(owner) {}
  virtual ~RepairGame() = default;
  RepairGame(const RepairGame&) = delete;
  RepairGame& operator=(const RepairGame&) = delete;

  // Builds the pieces on the popup layer, after its backdrop, picture and close button; the step
  // starts at the first.
  virtual void Build(engine::Layer* popup) = 0;
  // A touch begin while the popup is open and the close button was not hit (`point` in the
  // scene layer's space, also touchPoint()). True claims the touch: its moves and its end come
  // here, and its end restarts the scene's idle counter.
  virtual bool TouchBegan(engine::Vec2 point) = 0;
  virtual void TouchMoved(engine::Vec2 /*point*/) {}
  // The end of a claimed touch; the scene clears isDragging after it.
  virtual void TouchEnded(engine::Vec2 /*point*/) {}
  // Where the hint hand's top-left corner goes for the current step; none leaves the hand where
  // it is.
  virtual std::optional<engine::Vec2> HintPoint() const { return std::nullopt; }

  // The point lies in the node's bounding box (in its parent's space: the popup's is the scene
  // layer's). False for null.
  static bool Hits(const engine::Node* node, engine::Vec2 point);
  // The two nodes' bounding boxes meet. False when either is null.
  static bool Meet(const engine::Node* a, const engine::Node* b);
  // Moved far off stage, where nothing hits it.
  static void Park(engine::Node* node);
  // The game's one-in-six voice pick: a 32-bit random number modulo 6 equals 2.
  static bool OneInSix();

 protected:
  Phase16_ShootingItems& scene;
};

// The mini-game of item 0 to 5 (0 microphone, 1 bulb, 2 chair, 3 clapper, 4 chip, 5 wires); null
// for an item that has none: its popup then holds only its frame, and its close button leads out.
std::unique_ptr<RepairGame> MakeRepairGame(int item, Phase16_ShootingItems& scene);
