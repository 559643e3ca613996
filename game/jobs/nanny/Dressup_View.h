#pragma once
// Level 2, dressing the girl. A category panel on the left offers seven categories on two pages
// (tops, trousers, caps, socks, shoes, goggles, toys); a category slides a second panel in over
// it with that category's thumbnails, again on two pages. A thumbnail dresses the girl (its
// skeleton slot is shown), the worn one's thumbnail takes it off again. Once every category has
// been chosen the settings panel's done item wakes up; done clears the panels away and the
// panel's next item pulses.
//
// The item worn in each category lives in the shared globals (Selected_Top ... Selected_Toy) and
// outlives the scene; what was chosen during this visit (the chosen marks), the pages and the
// girl's clothes start afresh with every visit.
#include <array>

#include "engine/nodes/Menu.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "screens/PanelScene.h"

class Dressup_View : public PanelSceneOf<Dressup_View> {
 public:
  // Category numbers, also the category items' tags.
  enum Category { kTops = 1, kTrousers, kCaps, kSocks, kShoes, kGoggles, kToys };
  static constexpr int kCategoryCount = 7;
  static constexpr int kMaxItems = 10;

  static constexpr int kCategoryDownTag = 1000;
  static constexpr int kCategoryUpTag = 2000;
  static constexpr int kItemDownTag = 3000;
  static constexpr int kItemUpTag = 4000;
  static constexpr int kCloseTag = 30;
  // An arrow takes taps only while lit; the other one of its pair is dimmed.
  static constexpr int kLitOpacity = 255;
  static constexpr int kDimOpacity = 150;
  static constexpr int kArrowActsAbove = 200;
  // The background's opacity is the level-done latch.
  static constexpr int kLevelOpen = 255;
  static constexpr int kLevelDone = 254;

  bool init() override;

  // The settings panel's done item: the dress-up panels go, a burst, the next item pulses.
  void Done_Action() override;

  // The girl tap; always claims the touch.
  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;

  // Menu call-backs (each gets the tapped item).
  void UpDown_main(engine::Ref* sender);
  void MainPanel_Thumb(engine::Ref* sender);
  void Panel_Close(engine::Ref* sender);
  void Top_Thumb(engine::Ref* sender);
  void Bottom_Thumb(engine::Ref* sender);
  void Cap_Thumb(engine::Ref* sender);
  void Shock_Thumb(engine::Ref* sender);
  void Shoes_Thumb(engine::Ref* sender);
  void Glass_Thumb(engine::Ref* sender);
  void Toy_Thumb(engine::Ref* sender);

  // Steps.
  void Main_UpDown();
  void Sub_UpDown();
  void SubPanel_In();
  void SubPanel_Out();
  void Slot_Change();
  // Every slot of clothing category k (1 to 6) hidden; other values do nothing.
  void HideSlots(int k);
  // The slot of the item worn in clothing category k (1 to 6) shown; other values do nothing.
  void ShowSlots(int k);
  void Happy_Animation();
  void Appricaition();
  void Random_animation();
  void Start_Vocal();
  void Tap_Sound();
  void Tap_Reset();
  void reset_happy();
  void Vocal_Reset();

  // ---- what the tests look at ----
  engine::SkeletonNode* getGirl() const { return girl_; }
  engine::Sprite* getBackground() const { return background_; }
  engine::Sprite* getItemPanel() const { return itemPanel_; }
  engine::Sprite* getCategoryPanel() const { return categoryPanel_; }
  engine::Sprite* getToyInHand() const { return toyInHand_; }
  engine::Sprite* getGirlHitArea() const { return girlHitArea_; }
  engine::ParticleSystem* getSparkle() const { return sparkle_; }
  // k 1 to 7.
  engine::MenuItemImage* getCategoryItem(int k) const { return categoryItems_[k - 1]; }
  // k 1 to 7, n 1 to the category's item count (null beyond).
  engine::MenuItemImage* getThumbnail(int k, int n) const { return thumbnails_[k - 1][n - 1]; }
  engine::Menu* getThumbnailMenu(int k) const { return thumbnailMenus_[k - 1]; }
  engine::MenuItemImage* getCategoryDown() const { return categoryDown_; }
  engine::MenuItemImage* getCategoryUp() const { return categoryUp_; }
  engine::MenuItemImage* getItemDown() const { return itemDown_; }
  engine::MenuItemImage* getItemUp() const { return itemUp_; }
  engine::MenuItemImage* getCloseItem() const { return closeItem_; }
  int getCategoryPage() const { return categoryPage_; }
  int getItemPage() const { return itemPage_; }
  int getCurrentCategory() const { return currentCategory_; }
  bool isCategoryOpen() const { return categoryOpen_; }
  bool isChosen(int k) const { return chosen_[k - 1]; }
  bool isTapLocked() const { return tapLock_; }

 private:
  void buildPanels();
  void buildThumbnails();
  void buildGirl();
  // The shared form of the six clothing handlers.
  void ChooseClothing(int category, engine::Ref* sender);
  void CheckCompletion();
  // `step` once, `seconds` from now; asking again while it is pending restarts it.
  void after(float seconds, const char* key, void (Dressup_View::*step)());
  // Taps are ignored until Tap_Reset, `seconds` from now.
  void LockTaps(float seconds);
  // Down by 0.1 from the item's own scale and back, 0.1 s each way.
  void Bounce(engine::Node* item, float ownScale);
  // The item panel, its arrows and the close item slide by `dx` over 0.1 s.
  void SlideItemPanel(float dx);

  engine::Layer* container_ = nullptr;
  engine::Sprite* background_ = nullptr;
  engine::SkeletonNode* girl_ = nullptr;
  engine::Sprite* girlHitArea_ = nullptr;
  engine::Sprite* categoryPanel_ = nullptr;
  engine::Menu* categoryArrows_ = nullptr;
  engine::MenuItemImage* categoryDown_ = nullptr;
  engine::MenuItemImage* categoryUp_ = nullptr;
  engine::Menu* categoryMenu_ = nullptr;
  std::array<engine::MenuItemImage*, kCategoryCount> categoryItems_{};
  engine::Sprite* itemPanel_ = nullptr;
  engine::Menu* closeMenu_ = nullptr;
  engine::MenuItemImage* closeItem_ = nullptr;
  engine::Menu* itemArrows_ = nullptr;
  engine::MenuItemImage* itemDown_ = nullptr;
  engine::MenuItemImage* itemUp_ = nullptr;
  std::array<engine::Menu*, kCategoryCount> thumbnailMenus_{};
  std::array<std::array<engine::MenuItemImage*, kMaxItems>, kCategoryCount> thumbnails_{};
  engine::Sprite* toyInHand_ = nullptr;
  engine::ParticleSystem* sparkle_ = nullptr;

  int categoryPage_ = 1;
  int currentCategory_ = 1;
  int shownCategory_ = 1;
  int itemPage_ = 1;
  bool categoryOpen_ = false;
  std::array<bool, kCategoryCount> chosen_{};
  bool tapLock_ = false;
  bool reactionLatch_ = false;
  bool praiseLatch_ = false;
  unsigned categoryVoice_ = 0;
};
