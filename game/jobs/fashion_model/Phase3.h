#pragma once
// Level 23, packing: six item buttons along the bottom; each tap shows the next of that item's
// five designs in the room, with twinkles on four of the items and now and then a spoken comment.
// The level is done when every item has been chosen once; the scene stays playable until the
// player leaves. The background's running action is the touch lock: the start voice's 2.0 s, a
// 0.3 s cooldown after every accepted tap, the second before the end.
#include <array>

#include "jobs/fashion_model/CyclingChooser.h"
#include "jobs/fashion_model/FashionScene.h"

namespace engine {
class Sprite;
}  // namespace engine
class ParticleSetup;

class Phase3 : public FashionSceneOf<Phase3> {
 public:
  static constexpr int kItems = 6;
  static constexpr int kDesigns = 5;
  // Twinkle rows: row r belongs to item r + 2 (items 1 and 4 have none).
  static constexpr int kTwinkleRows = 5;
  static constexpr int kRowCapacity = 10;

  bool init() override;
  std::string className() const override { return "Phase3"; }

  // The start voice, which locks touches for 2.0 s.
  void Start_Vocal(float dt) override;
  // The chooser step; every touch is claimed.
  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  // Stops the current voice, praises, and the praise becomes the current voice.
  void appriciation();

  // ---- what the tests look at ----
  const CyclingChooser& chooser() const { return chooser_; }
  engine::Sprite* item(int i) const { return items_[static_cast<std::size_t>(i - 1)]; }
  // Twinkle t (0-based) of item i's row; null beyond the row.
  engine::Sprite* twinkle(int i, int t) const;
  unsigned currentVoice() const { return currentVoice_; }

 private:
  void BuildTwinkles();
  void Chosen(int i);
  void Say(const char* voice);

  CyclingChooser chooser_{"phase3_panelObject%d_1.png", "phase3_panelObject%d_2.png", kDesigns};
  ParticleSetup* particles_ = nullptr;
  std::array<engine::Sprite*, kItems> items_{};
  std::array<std::array<engine::Sprite*, kRowCapacity>, kTwinkleRows> twinkles_{};
  unsigned currentVoice_ = 0;
};
