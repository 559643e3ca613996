#pragma once
// The story book, a child layer of the bedtime hub: the bedroom again with a closed book on the
// shelf. A tap opens it; the right half of the open book turns to the next of its three pages,
// the left half back, and each page is followed by its nursery rhyme. The first rhyme marks the
// rhyme read. It never closes by itself: its panel's back item takes the player back to the hub.
#include "screens/PanelScene.h"

namespace engine {
class SkeletonNode;
class Sprite;
}  // namespace engine

class BookStoryView : public PanelSceneOf<BookStoryView> {
 public:
  static constexpr int kPages = 3;
  // The closed book's opacity says whether it has been opened.
  static constexpr uint8_t kClosed = 255, kOpened = 254;

  bool init() override;
  std::string className() const override { return "BookStoryView"; }

  // The rhyme of the page shown; the rhyme counts as read from here.
  void Play_Rhyms(float dt = 0);
  // The baby smiles or laughs at the book, once at a time.
  void Happy_Animation();
  void reset_happy(float dt = 0);
  // Every 2 s: an idle, a blink or a look around, queued behind what she plays.
  void Random_animation(float dt = 0);
  void Tap_Sound();
  void Hide_Slots();

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // ---- what the tests look at ------------------------------------------------------------
  engine::SkeletonNode* baby() const { return baby_; }
  engine::Sprite* closedBook() const { return closedBook_; }
  engine::Sprite* openBook() const { return openBook_; }
  int page() const { return page_; }
  bool isHappyLocked() const { return happyLock_; }

 private:
  void OpenBook();
  // One page on (+1) or back (-1): its frames, then the rhyme.
  void TurnPage(int step);

  engine::SkeletonNode* baby_ = nullptr;
  engine::Sprite* closedBook_ = nullptr;
  engine::Sprite* openBook_ = nullptr;

  int page_ = 0;  // 0 closed, then 1 to 3
  bool happyLock_ = false;
};
