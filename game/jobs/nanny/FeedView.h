#pragma once
// The meal of level 3, cooked in a fixed order, each step unlocked by the one before: the stove
// on, water poured from a jug by tilting, the stove timer, cheese poured by tilting, the timer
// again, then (on the cooking layer) mashing at four points, butter dragged onto the food, salt
// sprinkled by tilting and stirring at eight points. Then the meal is marked prepared and a new
// feeding hub fades in.
#include "screens/PanelScene.h"

namespace engine {
class Label;
class Layer;
class ParticleSystem;
class Sprite;
struct Acceleration;
}  // namespace engine

class FeedView : public PanelSceneOf<FeedView> {
 public:
  // A tilt stage's value: 2 while it can pour, 3 once poured.
  static constexpr int kStageOpen = 2, kStageDone = 3;
  static constexpr int kTimerStart = 25;

  bool init() override;
  std::string className() const override { return "FeedView"; }

  void Create_PlayArea();
  void food_cook();
  void time_count(float dt);
  void enable_accelometer(float dt);
  void set_butter_acce(float dt);
  void enable_salt(float dt);
  void JugAnimation();
  void Remove_FromParent(float dt);

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;
  void onAcceleration(engine::Acceleration* acc, engine::Event* event) override;

  // What the tests look at.
  int waterStage() const { return waterStage_; }
  int cheeseStage() const { return cheeseStage_; }
  int saltStage() const { return saltStage_; }
  int mashCount() const { return mashCount_; }
  int stirCount() const { return stirCount_; }
  bool butterAdded() const { return butterAdded_; }
  engine::Layer* stoveLayer() const { return stoveLayer_; }
  engine::Layer* cookingLayer() const { return cookingLayer_; }
  engine::Label* timerLabel() const { return timerLabel_; }
  engine::Sprite* food() const { return food_; }
  engine::Sprite* butter() const { return butter_; }
  engine::Sprite* saltOnFood() const { return saltOnFood_; }
  engine::Sprite* jug() const { return jug_; }
  engine::Sprite* cheeseBowl() const { return cheeseBowl_; }

 private:
  void SwitchOnStove();
  void PourWater();
  void PourCheese(float x);
  void SprinkleSalt();
  void StartTimer();
  void TimerDone();
  void Mash();
  void MashDone();
  void DragButter();
  void Stir();
  void StirDone();
  bool cookingShown() const;

  engine::Sprite* background_ = nullptr;
  engine::Layer* stoveLayer_ = nullptr;
  engine::Layer* cookingLayer_ = nullptr;

  // The stove layer.
  engine::Label* timerLabel_ = nullptr;
  engine::Sprite* switch_ = nullptr;
  engine::Sprite* flame_ = nullptr;
  engine::Sprite* cheeseInPot_ = nullptr;
  engine::Sprite* waterInPot_ = nullptr;
  engine::Sprite* jug_ = nullptr;
  engine::Sprite* waterStream_ = nullptr;
  engine::Sprite* tiltArrow_ = nullptr;
  engine::Sprite* cheeseBowl_ = nullptr;
  engine::Sprite* cheeseInBowl_ = nullptr;
  engine::Sprite* fallingCheese_ = nullptr;

  // The cooking layer.
  engine::Sprite* food_ = nullptr;
  engine::Sprite* masher_ = nullptr;
  engine::Sprite* mashPoints_[4] = {};
  engine::Sprite* masherTip_ = nullptr;
  engine::Sprite* butter_ = nullptr;
  engine::Sprite* saltShaker_ = nullptr;
  engine::ParticleSystem* saltStream_ = nullptr;
  engine::Sprite* saltOnFood_ = nullptr;
  engine::Sprite* saltArrow_ = nullptr;
  engine::Sprite* stirSpoon_ = nullptr;
  engine::Sprite* stirPoints_[8] = {};
  engine::Sprite* spoonTip_ = nullptr;

  bool stoveNotYetOn_ = true;
  int waterStage_ = 0;
  int cheeseStage_ = 0;
  int saltStage_ = 0;
  bool waterBoiled_ = false;
  bool cheeseIn_ = false;
  int timerCount_ = kTimerStart;
  bool draggingMasher_ = false;
  bool draggingButter_ = false;
  bool butterAdded_ = false;
  bool stirring_ = false;
  int mashCount_ = 0;
  int stirCount_ = 0;
  unsigned stirSoundId_ = 0;
  float tiltX_ = 0;
  float tiltY_ = 0;
};
