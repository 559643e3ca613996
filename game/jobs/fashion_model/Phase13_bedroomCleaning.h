#pragma once
// Level 18, tidying the bedroom. Twenty-four objects lie about the room; twelve of them, drawn at
// random, are wanted, three by each of four boxes standing in a column on the right. Each box
// shows the silhouette of the object it wants next: the player drags that object onto the box.
// A correct drop lights a star and makes the box want its next object; the third closes it. When
// the four boxes are closed the guide walks in, the phase burst plays and the panel's next
// button pulses. The other objects can be dragged too but no box takes them.
#include <array>

#include "jobs/fashion_model/FashionScene.h"

namespace engine {
class Sprite;
}  // namespace engine
class HintAnimation;
class ParticleSetup;

class Phase13_bedroomCleaning : public FashionSceneOf<Phase13_bedroomCleaning> {
 public:
  static constexpr int kObjects = 24;
  static constexpr int kBoxes = 4;
  static constexpr int kPerBox = 3;
  static constexpr int kWanted = kBoxes * kPerBox;
  // Seconds without a touch before the hint shows again.
  static constexpr int kIdleSeconds = 50;

  // One box: its layer (slides in from the right), the box, its lid and the open box, the
  // silhouette of the object it wants next (tagged with that object's number) and three stars.
  struct Box {
    engine::Layer* layer = nullptr;
    engine::Sprite* box = nullptr;
    engine::Sprite* lid = nullptr;
    engine::Sprite* openBox = nullptr;
    engine::Sprite* silhouette = nullptr;
    std::array<engine::Sprite*, kPerBox> stars{};
    int nextEntry = 0;  // 1-based place in the wanted list of the object it wants next
    int placed = 0;  // 0 to 3
  };

  bool init() override;
  std::string className() const override { return "Phase13_bedroomCleaning"; }

  // The boxes slide in one after the other and open.
  void boxEntryEffect(float dt);
  // Plays no voice here: the box-1 hint 1.5 s later.
  void Start_Vocal(float dt) override;
  // Every 2.0 s: one room object, drawn at random, swells and shrinks once.
  void Hint(float dt);
  // Every second while nobody touches: the idle count.
  void CounterSecond(float dt);
  // Every frame until the end: the hint again after kIdleSeconds counted seconds.
  void update(float dt) override;
  // The drag hint from box 1's wanted object to box 1.
  void oneWayhint();
  // Books the drop that fitted the target box.
  void checkBoxItem();
  void appriciation();
  // The guide walks in: the phase burst, the next button's pulse, the final voice.
  void CharacterEnter(float dt);

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // ---- what the tests look at ----
  // Object n (1 to 24) in the room and its drag image; box k (1 to 4).
  engine::Sprite* roomObject(int n) const { return objects_[n - 1]; }
  engine::Sprite* dragImage(int n) const { return dragImages_[n - 1]; }
  const Box& box(int k) const { return boxes_[k - 1]; }
  // The wanted list in drawing order: entries 1-3 for box 1, 4-6 for box 2 and so on.
  const std::array<int, kWanted>& wantedList() const { return wanted_; }
  int idleCounter() const { return idleCounter_; }
  int correctDrops() const { return correctDrops_; }
  HintAnimation* hints() const { return hint_; }
  ParticleSetup* particles() const { return particles_; }

 private:
  void ChooseWanted();
  void BuildBoxes();
  void BuildObjects();
  void OpenBox(int k);
  void CountIdleSeconds();
  // The first box (1 to 4) the drop fits, or 0.
  int BoxForDrop(engine::Sprite* drag) const;
  bool MetWrongZone(engine::Sprite* drag) const;
  void PlayWrongVoice();
  void Completed();

  ParticleSetup* particles_ = nullptr;
  HintAnimation* hint_ = nullptr;
  std::array<Box, kBoxes> boxes_{};
  std::array<engine::Sprite*, kObjects> objects_{};
  std::array<engine::Sprite*, kObjects> dragImages_{};
  std::array<int, kWanted> wanted_{};
  int selected_ = 0;  // the object held, 0 for none
  int targetBox_ = 0;
  int idleCounter_ = 0;
  int correctDrops_ = 0;
  unsigned praiseId_ = 0;
};
