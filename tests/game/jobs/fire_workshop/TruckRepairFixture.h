#pragma once
// Level 15's truck repair opened at once (no chooser, no fade) and played with a finger on the
// layer's own points: the bar's icons, the spots a held tool rubs, the pump. The clock is read in
// the scene's own seconds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "helpers/GameFixture.h"
#include "jobs/fire_workshop/Ph10_TruckRepairing.h"

class TruckRepairTest : public GameTest {
 public:
  // The bar's icons (3 x I5_Height above their design points).
  static constexpr engine::Vec2 kTowelIcon{161, 988}, kInsideToolIcon{276, 991}, kBrushIcon{390, 994},
      kScratchIcon{507, 993}, kPumpIcon{621, 991};
  // Where a finger rubs each spot with the held tool (the tool follows at its offset).
  static constexpr engine::Vec2 kTowelRight{673, 250}, kTowelStacked{79, 200};
  static constexpr engine::Vec2 kBrushSpot[3] = {{470, 300}, {360, 490}, {690, 380}};
  static constexpr engine::Vec2 kScratchSpot[2] = {{112, 511}, {428, 443}};
  // The inside-injury tool dropped on the damaged panel, the pump fitted on the tyre, its handle.
  static constexpr engine::Vec2 kDentDrop{190, 450}, kPumpFit{339, 291}, kPumpHandle{420, 475};
  static constexpr engine::Vec2 kStrokeAt{420, 476};

  void SetUp() override {
    GameTest::SetUp();
    engine::AudioPlayer::instance().resetForTesting();
    scene = open<Ph10_TruckRepairing>(Ph10_TruckRepairing::createScene());
    ASSERT_NE(scene, nullptr);
    finger = std::make_unique<LayerFinger>(h(), scene);
  }

  double sceneTime() const { return harness->now() - builtAt; }
  void wait(double seconds) { h().advance(seconds); }
  void tap(engine::Vec2 p) { finger->tap(p); }
  void down(engine::Vec2 p) { finger->down(p); }
  void move(engine::Vec2 p) { finger->move(p); }
  void up(engine::Vec2 p) { finger->up(p); }
  // `moves` move events to and fro by a unit around `p`, the finger already down.
  void rubAt(engine::Vec2 p, int moves) {
    for (int i = 0; i < moves; ++i) move({p.x + static_cast<float>(i % 2), p.y});
  }
  // The tool taken from its icon and rubbed `moves` times at `p`, then let go there.
  void rub(engine::Vec2 icon, engine::Vec2 p, int moves) {
    down(icon);
    rubAt(p, moves);
    up(p);
  }

  const Ph10_TruckRepairing::State& state() const { return scene->state(); }
  const Ph10_TruckRepairing::Parts& parts() const { return scene->parts(); }
  // A step the views of the scene ready: the icon made ready as their last step makes it.
  void readyIcon(engine::Sprite* icon) { Ph10_TruckRepairing::ReadyIcon(icon); }

  // ---- the steps, each from where the previous one left the scene ---------------------------
  void CleanWithTowel() {
    rub(kTowelIcon, kTowelRight, 51);
    rub(kTowelIcon, kTowelStacked, 102);
  }

  Ph10_TruckRepairing* scene = nullptr;
  std::unique_ptr<LayerFinger> finger;
};
