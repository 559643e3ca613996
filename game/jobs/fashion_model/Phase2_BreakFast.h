#pragma once
// Level 20, breakfast: three category buttons along the bottom; each tap on one shows the next of
// its seven foods on the table (the first of category 1 comes with the plate). The level is done
// when every category has been chosen once; the scene stays playable until the player leaves.
#include <array>

#include "jobs/fashion_model/CyclingChooser.h"
#include "jobs/fashion_model/FashionScene.h"

namespace engine {
class Sprite;
}  // namespace engine
class ParticleSetup;

class Phase2_BreakFast : public FashionSceneOf<Phase2_BreakFast> {
 public:
  static constexpr int kCategories = 3;
  static constexpr int kFoods = 7;

  bool init() override;
  std::string className() const override { return "Phase2_BreakFast"; }

  // The table, the buttons, the foods and the plate, the guide and the dimmer.
  void CreateAll();
  // "It's time to have my breakfast".
  void Start_Vocal(float dt) override;
  // The chooser step; every touch is claimed.
  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void appriciation();

  // ---- what the tests look at ----
  const CyclingChooser& chooser() const { return chooser_; }
  engine::Sprite* food(int c) const { return foods_[static_cast<std::size_t>(c - 1)]; }
  engine::Sprite* plate() const { return plate_; }
  ParticleSetup* particles() const { return particles_; }

 private:
  void Chosen(int c);

  CyclingChooser chooser_{"P2_ButtonOff%d.png", "P2_ButtonOn%d.png", kFoods};
  ParticleSetup* particles_ = nullptr;
  std::array<engine::Sprite*, kCategories> foods_{};
  engine::Sprite* plate_ = nullptr;
};
