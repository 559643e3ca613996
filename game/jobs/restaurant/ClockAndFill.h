#pragma once
// The restaurant levels played against a clock (levels 8 and 10): the HUD's bar starts empty and
// the scene fills it as the player scores; a 90-second clock of the scene's own runs down; the
// HUD's star counter climbs a ladder as the bar passes 50, 75 and 99 %; when the clock runs out
// the stars earned decide between the result popup's success and failure.
//
//   class Phase8_DressSelection : public ClockAndFillSceneOf<Phase8_DressSelection> { ... };
//
//   init:       InitFrame(8); hud()->SetStars(0); ... CreateClock(bodyPosition) ...; FinishFrame
//   ToolEntry:  StartClock()  (Update every frame, then DecreasePer every 0.09 s)
//   touches:    if (!ClockRunning()) return true;  ...  TakeOffClock(points) for a wrong pick,
//               hud()->ProgressIncrease(points) and ShowCount(n, at) for a good one
//   overrides:  Recycle() (the moving pools, every frame while the clock runs), StopMovingNodes()
//               (at the end), CompletionStep() (1.0 s after an end with stars), StarStepped(n)
//
// The clock ticks on the engine's repeating timer, so it empties after the same 1001 ticks
// (90.09 s of game time) at any frame rate.
#include <cstddef>

#include "engine/core/Types.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "jobs/restaurant/RestaurantScene.h"

class ClockAndFillScene : public RestaurantScene {
 public:
  static constexpr float kTickSeconds = 0.09f;
  static constexpr double kTickPoints = 0.1;
  static constexpr float kCompletionDelay = 1.0f;

  // One clock tick: the hand loses kTickPoints, computed in double precision.
  void DecreasePer(float dt = 0);
  // Every frame while the clock runs: the end once the hand is empty, else one step of the star
  // ladder and the scene's recycling.
  void Update(float dt = 0);
  // A wrong pick: points off the clock (clamped at 0; the level then ends at the next frame).
  void TakeOffClock(float points);

  // Between StartClock and the clock running out: the only time the player's picks count.
  bool ClockRunning() const;
  // The clock has run out and the level's end has run.
  bool hasEnded() const { return ended_; }

  engine::Sprite* GetClockBody() const { return clockBody_; }
  engine::ProgressTimer* GetClockHand() const { return clockHand_; }

 protected:
  // The clock body at `position` (already on the screen's factor) at z-order 2 on the layer and
  // its hand: a radial timer at the body's centre, full, mirrored, at opacity 150. Never fails:
  // a missing picture leaves an empty one that still keeps the time.
  void CreateClock(engine::Vec2 position);
  // Play starts: Update every frame, then DecreasePer every 0.09 s.
  void StartClock();
  // The count of good picks so far, in a magenta number that rises from `position` (on the
  // screen's factor) and fades out; it stays, faded, until the scene ends.
  void ShowCount(int count, engine::Vec2 position);

  // A strip of nodes moving down: one below `goneY` moves to the y of the one before it in the
  // pool plus `length` (the first follows the last), so the strip stays endless and evenly spaced.
  // The move-bys that carry them add their steps to wherever a node stands.
  template <class Pool>
  static void RecycleStrip(Pool& pool, float goneY, float length) {
    const std::size_t n = pool.size();
    for (std::size_t i = 0; i < n; ++i)
      if (pool[i]->getPositionY() < goneY) pool[i]->setPositionY(pool[(i + n - 1) % n]->getPositionY() + length);
  }

  // The scene's moving pools, recycled in place every frame while the clock runs.
  virtual void Recycle() = 0;
  // The end: the moving nodes stop where they are.
  virtual void StopMovingNodes() = 0;
  // The completion step, 1.0 s after an end with stars (it calls the HUD's Levelcompleted).
  virtual void CompletionStep() = 0;
  // The star counter has just climbed to `stars`.
  virtual void StarStepped(int /*stars*/) {}

 private:
  void ClimbStarLadder();
  void EndOfClock();
  void RunCompletionStep(float dt);

  engine::Sprite* clockBody_ = nullptr;
  engine::ProgressTimer* clockHand_ = nullptr;
  engine::Vec2 restPosition_;
  bool started_ = false;
  bool ended_ = false;
};

// createScene() and create() for a clock-and-fill scene class L.
template <class L>
class ClockAndFillSceneOf : public ClockAndFillScene {
 public:
  static engine::Scene* createScene() { return engine::Scene::createWithLayer<L>(); }
  static L* create() { return engine::createObject<L>(); }
};
