#pragma once
// Level 13 opened at once (no introduction, no fade) and played with a finger on the layer's own
// points, as the scene gives them: the steps a child takes, each from where the previous one left
// the scene, and the clock read in the scene's own seconds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/Audio.h"
#include "helpers/GameFixture.h"
#include "jobs/fire_workshop/ph8_truckView.h"

class TruckTest : public GameTest {
 public:
  // Where the steps touch, in the layer's space.
  static constexpr engine::Vec2 kPumpRest{343, 642};
  static constexpr engine::Vec2 kFirstValve{402, 450}, kSecondValve{120, 450};  // the pump's box meets the ring
  static constexpr engine::Vec2 kFirstHandle{490, 455}, kSecondHandle{177, 451};
  static constexpr engine::Vec2 kOnTruck{500, 450};
  static constexpr engine::Vec2 kTieHand{640, 330};
  static constexpr engine::Vec2 kFirstCrane{736, 565}, kSecondCrane{667, 631};
  static constexpr engine::Vec2 kHookHangs{529, 560}, kNearLock{572, 440};
  static constexpr engine::Vec2 kPipeAt[ph8_truckView::kPipes] = {
      {596, 161}, {387, 226}, {333, 202}, {388, 159}, {131, 174}};

  void SetUp() override {
    clampedAt = -1;
    GameTest::SetUp();
    engine::AudioPlayer::instance().resetForTesting();
    truck = open<ph8_truckView>(ph8_truckView::createScene());
    ASSERT_NE(truck, nullptr);
    finger = std::make_unique<LayerFinger>(h(), truck);
  }

  // The scene's own clock: seconds since it was opened.
  double sceneTime() const { return harness->now() - builtAt; }
  void waitUntil(double t) {
    if (t > sceneTime()) h().advance(t - sceneTime());
  }
  void wait(double seconds) { h().advance(seconds); }

  void tap(engine::Vec2 p) { finger->tap(p); }
  void until(double t) { waitUntil(t); }
  // One drag: down at `from`, a move a frame through `via`, up at the last point.
  void drag(engine::Vec2 from, std::initializer_list<engine::Vec2> via) {
    finger->down(from);
    engine::Vec2 last = from;
    for (engine::Vec2 p : via) {
      finger->move(p);
      last = p;
    }
    finger->up(last);
  }

  // ---- the steps, each from where the previous one left the scene --------------------------
  // The pump carried to the first valve; its strokes pending.
  void toFirstValve() {
    waitUntil(20.6);
    drag(kPumpRest, {{380, 560}, kFirstValve});
  }
  // At the first valve, a touch at `p` once the ring shows.
  void stroke(engine::Vec2 p) {
    toFirstValve();
    wait(0.2);
    tap(p);
  }
  void PumpFirstTyre() {
    toFirstValve();
    for (int stroke = 0; stroke < 3; ++stroke) {
      wait(0.2);
      tap(kFirstHandle);
      wait(0.9);
    }
    wait(1.2);  // the pump back at its rest
  }
  void PumpSecondTyre() {
    drag(kPumpRest, {{200, 560}, kSecondValve});
    for (int stroke = 0; stroke < 3; ++stroke) {
      wait(0.2);
      tap(kSecondHandle);
      if (stroke < 2) wait(0.9);
    }
  }
  void PumpTyres() {
    PumpFirstTyre();
    PumpSecondTyre();
    wait(6);  // input back, the pipes' hops over, the drop zone open
  }
  void LoadPipe(int i) {
    const engine::Vec2 at = kPipeAt[i];
    drag(at, {{at.x, at.y + 20}, kOnTruck});
    wait(0.3);
  }
  void LoadPipes() {
    for (int i = 0; i < ph8_truckView::kPipes; ++i) LoadPipe(i);
    wait(1.6);  // the hand at the rope
  }
  void Tie() {
    tap(kTieHand);
    wait(6.7);  // the crane's first target pulsing
  }
  void LowerCrane() {
    tap(kFirstCrane);
    wait(1.8);
    tap(kSecondCrane);
    wait(1.2);  // the layer's rope and hook shown
  }
  void ClampHook() {
    drag(kHookHangs, {{515, 572}, kNearLock});
    clampedAt = sceneTime();
  }
  // Up to the hook hanging from the crane, ready to be dragged.
  void PlayToHook() {
    PumpTyres();
    LoadPipes();
    Tie();
    LowerCrane();
  }
  // The hook on the truck's place on the screen, wherever the ride has taken the stage.
  engine::Vec2 hookOnLayer() const { return truck->parts().dragHook->getPosition(); }

  int praiseVoices() const {
    int n = 0;
    for (const char* v : {"BRAVO .mp3", "GOOD JOB .mp3", "LOVELY .mp3", "THAT'S PERFECT .mp3", "TOO GOOD .mp3",
                          "WELL DONE .mp3", "Wow.mp3"})
      n += timesPlayed(v);
    return n;
  }

  ph8_truckView* truck = nullptr;
  double clampedAt = -1;  // scene time of ClampHook
  std::unique_ptr<LayerFinger> finger;
};

inline bool near(engine::Vec2 a, engine::Vec2 b, float tolerance = 0.5f) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}
