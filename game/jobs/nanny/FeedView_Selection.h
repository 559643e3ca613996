#pragma once
// The feeding hub of level 3: a crying baby at a table with a milk bottle, a juice cup and a
// bowl. Each opens its sub-scene while nothing waits to be fed; a sub-scene that finishes marks
// its item prepared (`isviewcomplete`) and opens a new hub, which shows the item ready to be
// dragged to the baby's mouth. The level is complete once all three have been given. The hub is
// rebuilt from the globals every time, so it keeps nothing of its own between visits.
#include "screens/PanelScene.h"

namespace engine {
class Sprite;
class ProgressTimer;
class SkeletonNode;
}  // namespace engine

class FeedView_Selection : public PanelSceneOf<FeedView_Selection> {
 public:
  bool init() override;
  std::string className() const override { return "FeedView_Selection"; }

  void Create_PlayArea();
  void Start_Vocal(float dt);
  void PlayAnimation();
  void RandomAnimation(float dt);
  void MilkAction();
  void CheckLevelComplete(float dt);

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  engine::SkeletonNode* baby() const { return baby_; }
  engine::Sprite* fullBottle() const { return fullBottle_; }
  engine::Sprite* spoon() const { return spoon_; }
  engine::Node* cupLayer() const { return cupLayer_; }

 private:
  // What the hub shows when it is built with an item prepared.
  void ShowPreparedItem();
  void OpenSubScene(engine::Scene* (*subScene)(), engine::Node* icon = nullptr);
  void QuietBaby();
  void StartPulses(bool bottle, bool cup, bool bowl);
  void GiveJuice();
  void ScoopMeal();
  void FeedSpoonful();

  engine::Sprite* bowl_ = nullptr;
  engine::Sprite* bowlFood_ = nullptr;
  engine::Sprite* spoon_ = nullptr;
  engine::Sprite* spoonFood_ = nullptr;
  engine::Sprite* bottleIcon_ = nullptr;
  engine::Sprite* fullBottle_ = nullptr;
  engine::Sprite* drinkingBottle_ = nullptr;
  engine::Node* cupLayer_ = nullptr;
  engine::Sprite* cup_ = nullptr;
  engine::Sprite* straw_ = nullptr;
  engine::ProgressTimer* juiceLevel_ = nullptr;
  engine::SkeletonNode* baby_ = nullptr;

  bool draggingBottle_ = false;
  bool draggingCup_ = false;
  bool draggingSpoon_ = false;
};
