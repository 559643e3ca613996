#pragma once
// Level 10, plate collecting, the last restaurant level: for 90 seconds items ride down two
// conveyor lanes. While one passes through its lane's glowing pick-up zone the Left or Right
// button has the waiter reach for it: a plate goes onto the tray, fills the HUD's bar and speeds
// the conveyor up; a bomb blasts and a food plate shakes, each costing the clock 4.5 seconds. The
// stars the bar has earned when the clock runs out end the level; each star step is celebrated.
//
// The conveyor is a step that reschedules itself on the layer every 0.09 s, moving the three
// backgrounds, the six lanes and the twelve items by the current speed; all of them are fixed
// pools recycled in place every frame (an item comes back above the others with a new number).
#include <array>

#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/restaurant/ClockAndFill.h"

class Phase3_PlateCollect : public ClockAndFillSceneOf<Phase3_PlateCollect> {
 public:
  static constexpr int kPoolSize = 3;  // moving backgrounds, and lanes on each side
  static constexpr int kItems = 12;
  static constexpr int kTyres = 4;
  // An item shows "Phase3_0%d.png" with its number and carries kItemTag + the number: 1 to 5
  // plates, 6 the bomb, 7 and 8 food plates.
  static constexpr int kItemTag = 100;
  static constexpr int kLastPlate = 5;
  static constexpr int kBomb = 6;
  // The waiter's animations play on this track.
  static constexpr int kWaiterTrack = 1;
  // The action tag of an item's shake (a food plate picked).
  static constexpr int kShakeTag = 31;

  bool init() override;
  void ToolEntry() override;
  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;

  // One conveyor step, which schedules the next.
  void ScrollBg();
  // The voice line is over: cut it and let the next one play.
  void setVocal(float dt = 0);
  // The HUD's Levelcompleted.
  void LevelDone(float dt = 0);
  // "other button.mp3".
  void Tap_Sound();

  static bool IsPlate(const engine::Node* item) { return item->getTag() <= kItemTag + kLastPlate; }
  static bool IsBomb(const engine::Node* item) { return item->getTag() == kItemTag + kBomb; }

  const std::array<engine::Sprite*, kItems>& GetItems() const { return items_; }
  const std::array<engine::Sprite*, kPoolSize>& GetMovingBackgrounds() const { return backgrounds_; }
  const std::array<engine::Sprite*, kPoolSize>& GetLeftLanes() const { return leftLanes_; }
  const std::array<engine::Sprite*, kPoolSize>& GetRightLanes() const { return rightLanes_; }
  const std::array<engine::Sprite*, kTyres>& GetTyres() const { return tyres_; }
  engine::Sprite* GetLeftGlow() const { return leftGlow_; }
  engine::Sprite* GetRightGlow() const { return rightGlow_; }
  engine::Sprite* GetLeftButton() const { return leftButton_; }
  engine::Sprite* GetRightButton() const { return rightButton_; }
  engine::Sprite* GetTray() const { return tray_; }
  engine::Sprite* GetBombBlast() const { return bombBlast_; }
  engine::SkeletonNode* GetWaiter() const { return waiter_; }
  float GetSpeed() const { return speed_; }
  float GetGap() const { return gap_; }
  int GetPlates() const { return plates_; }
  bool IsVoiceBusy() const { return vocalBusy_; }

 protected:
  void Recycle() override;
  void StopMovingNodes() override;
  void CompletionStep() override { LevelDone(); }
  void StarStepped(int stars) override;

 private:
  enum class Side { Left, Right };
  void Reach(Side side);
  engine::Sprite* ItemInZone(Side side) const;
  void CollectPlate(engine::Sprite* item);
  void Blast(engine::Sprite* item);
  void ShakeFoodPlate(engine::Sprite* item, Side side);
  // A voice line (the callers ask only when none plays): busy until it is cut 10 s later.
  void SayVoiceLine(const std::string& file);
  void SetNumber(engine::Sprite* item, int number);

  std::array<engine::Sprite*, kPoolSize> backgrounds_{};
  std::array<engine::Sprite*, kPoolSize> leftLanes_{};
  std::array<engine::Sprite*, kPoolSize> rightLanes_{};
  std::array<engine::Sprite*, kItems> items_{};
  std::array<engine::Sprite*, kTyres> tyres_{};
  engine::Sprite* leftGlow_ = nullptr;
  engine::Sprite* rightGlow_ = nullptr;
  engine::Sprite* tray_ = nullptr;
  engine::SkeletonNode* waiter_ = nullptr;
  engine::Sprite* leftButton_ = nullptr;
  engine::Sprite* rightButton_ = nullptr;
  engine::Sprite* bombBlast_ = nullptr;
  float speed_ = 0;
  float gap_ = 0;
  float nextY_ = 0;
  int plates_ = 0;
  unsigned vocalId_ = 0;
  bool vocalBusy_ = false;
  bool tyresTurning_ = false;
};
