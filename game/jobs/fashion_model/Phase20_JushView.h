#pragma once
// Level 22, the juice bar: order after order, never ending. The girl's thinking bubble shows one
// of six juices or six fruits; the player shows the right shelf of the fridge, drags the wanted
// item onto the empty glass to fill it, drags the full glass to the girl and taps the hand there
// to let her drink; she thanks the player and the next order comes. A wrong item wobbles the
// bubble and is refused aloud; it can be carried but never pours. Every order has a play area of
// its own, rebuilt when the next one comes. States are node values: the juice-shelf button's tag
// is the shelf shown, the dish's tag the glass state, the carried item's tag the item carried.
#include <array>
#include <string>

#include "jobs/fashion_model/FashionScene.h"

namespace engine {
class FiniteTimeAction;
class SkeletonNode;
class Sprite;
}  // namespace engine

class Phase20_JushView : public FashionSceneOf<Phase20_JushView> {
 public:
  static constexpr int kItems = 6;
  // The kinds of order, and the shelves: the juice-shelf button's tag.
  static constexpr int kJuice = 1;
  static constexpr int kFruit = 2;
  // The dish's tag: where the glass is.
  static constexpr int kGlassOnCounter = -1;
  static constexpr int kGlassDragged = 1;
  static constexpr int kGlassAtGirl = 2;
  // The carried item's tag when nothing is carried (else the item's index, 0 to 5).
  static constexpr int kNothingCarried = -1;
  // The last index of the girl's expression list.
  static constexpr int kLastExpression = 14;

  bool init() override;
  std::string className() const override { return "Phase20_JushView"; }

  // One order: the old play area removed, a new one built, the order chosen and shown.
  void createPlayArea();
  // "Can i have some juice please" and the hint 1.5 s later.
  void Start_Vocal(float dt) override;
  // The hint hand on the wanted shelf item (when that shelf shows), pulsing.
  void Entry_Sound();
  // Every frame under "NO": the girl's next expression once the last one has played.
  void AnimationExpression(engine::SkeletonNode* skeleton, int lastIndex);
  void Tap_Sound();

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // The play state of the order. Tests read it here and find the pictures through the harness by
  // image name.
  struct State {
    int wantedItem = 1;  // 1 to 6
    int wantedKind = kJuice;
    bool glassEmpty = true;  // nothing poured yet
    unsigned currentVoice = 0;  // the last wrong-item voice, stopped before the next
  };
  const State& state() const { return state_; }

 private:
  // The shelf shown: the juice-shelf button's tag.
  int shelfShown() const;
  engine::Sprite* shelfItem(int item) const { return shelfItems_[static_cast<std::size_t>(item - 1)]; }
  void BuildGirl();
  void BuildPlayArea();
  void ChooseOrder();
  void HideGirlsGlass();
  // No touch is taken while the popup is open, the guide or the background runs an action (a
  // hint's wait, the drink) or the carried item flies (the pour, a return).
  bool TouchesRefused() const;
  void ShowShelf(int kind);
  bool TryPickGlass(engine::Vec2 p);
  bool TryServe(engine::Vec2 p);
  bool TryPickItem(engine::Vec2 p);
  void RefuseItem();
  void Pour(int index);
  void DeliverGlass();
  // The hand: on the wanted shelf item; its endless pulse; the endless drag from the glass up to
  // the girl.
  void HandOnWantedItem();
  void PulseHand();
  void StartDragHint();
  // The carried item back on its shelf in `seconds`, its shelf item shown again.
  engine::FiniteTimeAction* FlyBack(int index, float seconds);
  void ListenToCancelledTouches();

  engine::SkeletonNode* girl_ = nullptr;
  engine::Layer* playArea_ = nullptr;
  engine::Sprite* bubble_ = nullptr;
  engine::Sprite* wantedImage_ = nullptr;
  engine::Sprite* counterTable_ = nullptr;
  engine::Sprite* juiceButton_ = nullptr;
  engine::Sprite* fruitButton_ = nullptr;
  engine::Layer* dishLayer_ = nullptr;
  engine::Sprite* dish_ = nullptr;
  std::array<engine::Sprite*, 2> glassParts_{};
  engine::Sprite* liquid_ = nullptr;
  engine::Sprite* straw_ = nullptr;
  engine::Sprite* pourEffect_ = nullptr;
  std::array<engine::Sprite*, kItems> shelfItems_{};
  engine::Sprite* carried_ = nullptr;
  engine::Sprite* hand_ = nullptr;
  State state_;
};
