#pragma once
// Level 8, dress selection: for 90 seconds dresses ride down a rack; the five wanted designs (1 to
// 5) tapped fly off and fill the HUD's bar, an unwanted one tapped wobbles and costs the clock 9
// seconds. The stars the bar has earned when the clock runs out end the level.
//
// The three belts and the twelve dresses are fixed pools moving down by endless move-bys and
// recycled in place every frame: a dress that leaves the bottom comes back above the highest with
// a new design (seven in eight of them wanted). A caught dress stays hidden until then.
#include <array>

#include "engine/nodes/Sprite.h"
#include "jobs/restaurant/ClockAndFill.h"

class Phase8_DressSelection : public ClockAndFillSceneOf<Phase8_DressSelection> {
 public:
  static constexpr int kBelts = 3;
  static constexpr int kDresses = 12;
  // Designs 1 to kWantedDesigns are wanted, the rest up to kDesigns are not.
  static constexpr int kDesigns = 10;
  static constexpr int kWantedDesigns = 5;
  // A dress's tag is kDesignTag + its design.
  static constexpr int kDesignTag = 100;
  // Only dresses strictly between these heights can be tapped.
  static constexpr float kLowestTapY = 200;
  static constexpr float kHighestTapY = 830;

  bool init() override;
  void ToolEntry() override;
  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;

  // The rack starts moving down.
  void ScrollBg();
  // A flown-off copy is done.
  void RemoveDress(engine::Sprite* copy);
  // The HUD's Levelcompleted.
  void Leveldone(float dt = 0);

  static bool IsWanted(const engine::Sprite* dress) { return dress->getTag() <= kDesignTag + kWantedDesigns; }

  engine::Sprite* GetBackground() const { return background_; }
  const std::array<engine::Sprite*, kBelts>& GetBelts() const { return belts_; }
  const std::array<engine::Sprite*, kDresses>& GetDresses() const { return dresses_; }
  int GetCaught() const { return caught_; }

 protected:
  void Recycle() override;
  void StopMovingNodes() override;
  void CompletionStep() override { Leveldone(); }

 private:
  void SetDesign(engine::Sprite* dress, int design);
  void CatchDress(engine::Sprite* dress);
  void MissDress(engine::Sprite* dress);

  engine::Sprite* background_ = nullptr;
  std::array<engine::Sprite*, kBelts> belts_{};
  std::array<engine::Sprite*, kDresses> dresses_{};
  float speed_ = 0;
  float gap_ = 0;
  float nextY_ = 0;
  int caught_ = 0;
};
