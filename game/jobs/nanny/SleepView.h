#pragma once
// Level 4, the bedtime hub. The baby lies in bed under a blanket that she kicks off every 8 s;
// the player drags it back. While the blanket is on, three icons open child layers over the
// hub: the tooth brushing, the story book and the milk bottle (whose finished bottle is then
// dragged to her lips). Once the milk is drunk, the teeth brushed, a rhyme read and the blanket
// on, she falls asleep and the panel's Next pulses.
#include "jobs/nanny/MilkView.h"
#include "screens/PanelScene.h"

namespace engine {
class ParticleSystem;
class SkeletonNode;
class Sprite;
}  // namespace engine
class SkeletonSprite;

class SleepView : public PanelSceneOf<SleepView>, public MilkViewHost {
 public:
  bool init() override;
  std::string className() const override { return "SleepView"; }

  // The completion test: run when a child layer's back item closes it, when the blanket is
  // back and 3 s after the drink. Only its first success bursts and pulses Next.
  void Check_LevelComplete() override;
  // The child milk bottle is ready: the blanket goes back on and the full bottle waits.
  void milk_ready() override;
  // The tooth brushing tells the hub it has gone: a brush icon whose task is done rests.
  void Entry_Sound();

  // The kick: the blanket off, the baby sad, the icons still until it is back.
  void Blenket_Move(float dt = 0);
  // The next kick in 8 s (replacing a pending one).
  void BlenketMove_schedule();
  // The bottle has reached her lips: she drinks.
  void milk_action();
  void Open_BrushView();
  void Open_BookView();
  void Open_MilkView();
  // The hub's panel takes taps again (a child layer disabled it while it was open).
  void EnablePanelMenu();
  void Tap_Reset(float dt = 0);
  void Tap_Sound();
  // Dressed for bed, as every bedtime layer dresses her.
  void Hide_Slots();

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // ---- what the tests look at ------------------------------------------------------------
  engine::SkeletonNode* baby() const { return baby_; }
  SkeletonSprite* bottleAtLips() const { return bottleAtLips_; }
  engine::ParticleSystem* sleepParticles() const { return Z_Par; }
  engine::Sprite* blanket() const { return blanket_; }
  engine::Sprite* blanketOutline() const { return blanketOutline_; }
  engine::Sprite* milkIcon() const { return milkIcon_; }
  engine::Sprite* brushIcon() const { return brushIcon_; }
  engine::Sprite* bookIcon() const { return bookIcon_; }
  bool isBlanketOff() const { return blanketOff_; }
  bool isDraggingBlanket() const { return draggingBlanket_; }
  bool isDraggingBottle() const { return draggingBottle_; }
  bool isBottleReady() const { return bottleReady_; }
  bool isInputLocked() const { return inputLock_; }
  // The blanket's grab area, in the layer's space: 373 to each side of its centre, from y 235 up
  // to its top edge (empty while the blanket is lower than that).
  engine::Rect blanketGrabArea() const;

 private:
  // The pulses of the icons whose task is not done yet.
  void StartIconPulses(bool milk, bool brush, bool book);
  void StopIconPulses();
  // An icon was tapped: the hub is given over to the child layer `open` makes 0.2 s later,
  // after the icon's bounce (a one-shot on the hub, so nothing the icon runs can lose it).
  void OpenChildLayer(engine::Sprite* icon, void (SleepView::*open)());
  void AddChildLayer(engine::Node* child);
  void PickUpBottle();
  void DropBlanket();

  engine::Sprite* background_ = nullptr;
  engine::SkeletonNode* baby_ = nullptr;
  SkeletonSprite* bottleAtLips_ = nullptr;
  // The sleep particles; they belong to this hub alone.
  engine::ParticleSystem* Z_Par = nullptr;
  engine::Sprite* blanketOutline_ = nullptr;
  engine::Sprite* blanket_ = nullptr;
  engine::Sprite* milkIcon_ = nullptr;
  engine::Sprite* brushIcon_ = nullptr;
  engine::Sprite* bookIcon_ = nullptr;

  engine::Vec2 dragOffset_;
  bool blanketOff_ = false;
  bool draggingBlanket_ = false;
  bool draggingBottle_ = false;
  bool bottleReady_ = false;
  bool inputLock_ = false;
};
