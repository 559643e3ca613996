/*
 * Runs a dress-up level: a side panel of categories opens a second panel of thumbnails, and
 * tapping a thumbnail puts that item on the girl or takes it off. MainPanel_Thumb sets
 * currentCategory_, then Sub_UpDown slides the old thumbnails out and the new page in. Garments
 * pass through ChooseClothing to Slot_Change, which swaps skeleton slots and starts sparkle,
 * reaction and praise; toys are a separate sprite handled in Toy_Thumb. Worn items live in shared
 * globals, while chosen_ records the categories tried and, once full, opens the settings panel.
 * Panel taps are gated by tapLock_, which a timer releases after the animations.
 */
#include "jobs/nanny/Dressup_View.h"

#include <span>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "jobs/nanny/NannyGirl.h"
#include "screens/SettingPanel.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"

using engine::Vec2;

namespace {

// The panel's done item is this scene's; the bursts are drawn over the panel.
constexpr PanelFrame kFrame = {.code = PanelCode::kDressup,
                               .screenView = "Drusquell : Glassup_View",
                               .overlays = {{{Overlay::kParticles, 101}, {Overlay::kPanel, 100}}}};

// The categories, by number from 1: their thumbnails and the shared global holding the item
// worn (0 none). Thumbnails stand at x before they slide in by 300; page 1 holds items 1 to
// `firstPage`, page 2 the rest.
struct CategoryLayout {
  int items;
  int firstPage;
  const char* thumbnail;  // formatted with the item number
  float scale;  // times the mean screen factor
  float x;
  // Points at the global itself: choosing writes the item number through it and taking the item
  // off writes 0.
  int* worn;
};
constexpr CategoryLayout kCategories[Dressup_View::kCategoryCount] = {
    {7, 4, "dressupThumbTShirt%d.png", 1.0f, -215, &Selected_Top},
    {7, 4, "dressupThumbPant%d.png", 1.0f, -216, &Selected_Bottom},
    {10, 5, "dressupThumbCap%d.png", 0.8f, -215, &Selected_Cap},
    {10, 5, "dressupThumbSocks%d.png", 1.0f, -215, &Selected_Shock},
    {10, 5, "dressupThumbSoes%d.png", 0.9f, -215, &Selected_Shoes},
    {10, 5, "dressupThumbGoggle%d.png", 0.7f, -215, &Selected_Glass},
    {10, 5, "dressupThumbToy%d.png", 0.8f, -215, &Selected_Toy},
};

// The y of each thumbnail's row, page 1 | page 2.
using PageRows = float[2][5];
// Unused places stay 0 and are not read. Trousers item 6, for example, has firstPage 4, so it
// stands on page 2 in row 6 - 1 - 4 = 1, at y 555.
constexpr PageRows kRows[Dressup_View::kCategoryCount] = {
    {{752, 592, 432, 272}, {752, 592, 432}},
    {{735, 595, 450, 285}, {710, 555, 420}},
    {{755, 630, 500, 375, 260}, {755, 645, 535, 400, 270}},
    {{760, 635, 510, 385, 260}, {760, 635, 510, 385, 260}},
    {{760, 635, 510, 385, 260}, {760, 635, 510, 385, 260}},
    {{760, 635, 510, 385, 260}, {760, 635, 510, 385, 260}},
    {{760, 635, 510, 385, 260}, {760, 635, 510, 385, 260}},
};

// What a category says when it opens (null: nothing), and where its choices sparkle, with
// which sound. Toys sparkle at the toy in hand.
struct CategoryVoice {
  const char* prompt;
  Vec2 sparklePoint;
  const char* sparkleSound;
};
// Indexed by category number - 1, so the order must match kCategories. The toys' point is not
// read, because Toy_Thumb takes the position of the toy sprite instead.
constexpr CategoryVoice kVoices[Dressup_View::kCategoryCount] = {
    {"select your favourite one.mp3", {390, 420}, "Sparkle 1.mp3"},
    {nullptr, {390, 250}, "Sparkle 2.mp3"},
    {nullptr, {390, 690}, "Sparkle 2.mp3"},
    {nullptr, {390, 170}, "Sparkle 3.mp3"},
    {"pick the nice shoes.mp3", {390, 170}, "Sparkle 4.mp3"},
    {"choose the glasses.mp3", {390, 590}, "Sparkle 1.mp3"},
    {"select the cute toy.mp3", {0, 0}, "Sparkle 1.mp3"},
};

// The garment she wears when nothing of the category is: only tops and trousers have one.
constexpr const char* kDefaultGarment[Dressup_View::kCategoryCount] = {"TShirt/DF", "Pent/DF"};

// The category items: 1 to 5 on page 1, 6 and 7 on page 2 in the places of 1 and 2.
constexpr Vec2 kCategoryItems[Dressup_View::kCategoryCount] = {{82, 755}, {82, 634}, {82, 512}, {82, 390},
                                                               {82, 265}, {82, 755}, {82, 634}};
// First and last category number on each page, both inclusive. Main_UpDown subtracts 1 when it
// indexes the items.
constexpr int kCategoryPageFirst[2] = {1, 6};
constexpr int kCategoryPageLast[2] = {5, 7};

constexpr Vec2 kCategoryPanel{85, 512};
constexpr Vec2 kCategoryDown{80, 175};
constexpr Vec2 kCategoryUp{80, 845};
// The item panel and its controls wait off the left edge. At screen factor 1 the slide of 300
// brings the panel to x = 85, over the category panel, its arrows to 80, exactly where the
// category arrows stand, and the close item to 170.
constexpr Vec2 kItemPanel{-215, 512};
constexpr Vec2 kCloseItem{-130, 840};
constexpr Vec2 kItemDown{-220, 175};
constexpr Vec2 kItemUp{-220, 845};
constexpr Vec2 kGirl{390, 130};
constexpr float kGirlScale = 0.8f;
constexpr Vec2 kGirlShadow{5, 40};
constexpr Vec2 kToyInHand{614, 169};
constexpr Vec2 kParked{100000, 100000};
constexpr Vec2 kGirlHitArea{390, 580};
constexpr float kGirlHitAreaScale = 2;
constexpr Vec2 kPhaseBurst{384, 512};

constexpr int kGirlZ = 5;
constexpr int kShadowZ = -1;
constexpr int kToyZ = 10;
constexpr int kSparkleZ = 10;
constexpr float kSparkleGlobalZ = 15;
constexpr int kHitAreaZ = -10;

// Timings (seconds).
constexpr float kIdleEvery = 2.4f;
constexpr float kIdleAfterReaction = 1.0f;
constexpr float kFirstPageAt = 0.3f;
constexpr float kVoiceAt = 1.0f;
constexpr float kUnlockAfterVoice = 2.0f;  // taps from 3 s on
// Outlasts the page change, which ends 0.3 + 0.3 = 0.6 s after the tap.
constexpr float kCategoryPageLock = 0.7f;
// Outlasts the longest slide of a page change, the 0.5 s of the leaving thumbnails. A tap in
// between would measure thumbnails that are still moving.
constexpr float kItemPageLock = 1.05f;
constexpr float kCategoryOpenLock = 1.5f;
constexpr float kChoiceLock = 0.5f;
constexpr float kCloseLock = 0.3f;  // the close's slide is over
constexpr float kReopenAfter = 0.3f;
constexpr float kBounceHalf = 0.1f;
constexpr float kPanelSlide = 0.1f;
constexpr float kThumbnailOut = 0.5f;
constexpr float kThumbnailInDelay = 0.1f;
constexpr float kThumbnailIn = 0.1f;
constexpr float kThumbnailSound = 0.5f;
constexpr float kSlideDistance = 300;
constexpr float kSlidePeriod = 1.0f;
constexpr float kPageOut = 0.25f;
// Longer than kPageOut, so an item starts to grow only after the shrink to 0 has ended;
// overlapping, the two would fight over the scale.
constexpr float kPageInDelay = 0.3f;
constexpr float kPageIn = 0.3f;
constexpr float kWobbleStep = 0.3f;
// Relative turns, not angles: the tilt goes 5, 0, -5, 0. They must add up to zero, or the
// thumbnail would lean further with each cycle.
constexpr float kWobble[4] = {5, -5, -5, 5};
constexpr float kLatchFor = 4.0f;
constexpr float kPraiseAfter = 0.3f;
constexpr float kGirlTapCoolDown = 3.0f;
constexpr float kBurstDelay = 1.0f;
constexpr float kNextPulseDelay = 0.5f, kNextPulseUp = 0.5f, kNextPulseDown = 0.5f, kNextPulsePeak = 1.1f;

constexpr const char* kEntryVoice = "its time to dress up.mp3";
constexpr const char* kPanelEntry = "Panel Entry.mp3";
constexpr const char* kPanelExit = "Panel Exit.mp3";
constexpr const char* kToolEntryExit = "Tool Entry & Exit.mp3";
constexpr const char* kGirlTapVoice = "Baby_Happy.mp3";

constexpr const char* kPraise[] = {
    "amazing.mp3",    "awesome.mp3",  "cool.mp3",         "fantastic.mp3",    "good choice.mp3",
    "gorgeous.mp3",   "great.mp3",    "lovely.mp3",       "mind blowing.mp3", "nice choice.mp3",
    "super cool.mp3", "teriffic.mp3", "very stylish.mp3", "very unique.mp3",
};

// The girl's reaction to a garment (shoes have their own): by random % 3.
struct Reaction {
  const char* animation;
  const char* voice;
};
constexpr Reaction kShoesReaction = {"Wear_Shoes", "Baby_Wear_Shoes.mp3"};
constexpr Reaction kWearCloth = {"Wear_Cloth", "Baby_Wear_Cloth.mp3"};
constexpr Reaction kSmile = {"Smile", "Baby_Smile.mp3"};
constexpr Reaction kHappy = {"Happy", "Baby_Happy.mp3"};
constexpr Reaction kHappyEB = {"Happy_EB", "Baby_Happy.mp3"};

// The idle picker's looks, by r & 3 when it picks one: the look, then the idle that follows.
constexpr const char* kLooks[4][2] = {{"Up", "Idle_EB"}, {"Left", "Idle"}, {"Down", "Idle_EB"}, {"Right", "Idle"}};

// Categories count from 1, the table from 0. There is no range check, so callers must pass 1 to
// kCategoryCount.
const CategoryLayout& layoutOf(int category) { return kCategories[category - 1]; }

// Whether item n of a category stands on `page`.
bool onPage(const CategoryLayout& c, int n, int page) { return page == 1 ? n <= c.firstPage : n > c.firstPage; }

Vec2 factor() { return {ScreenFactorX(), ScreenFactorY()}; }

// A slide by dx (times the horizontal screen factor) over `seconds`, elastic at the end.
engine::ActionInterval* slide(float dx, float seconds) {
  // The move is relative: running it twice shifts the node twice. Callers therefore test the
  // node's x or rely on the tap lock before sliding, and an out slide must use the same distance
  // as the in slide to bring the node back to its resting place.
  return engine::EaseElasticOut::create(engine::MoveBy::create(seconds, Vec2(dx * ScreenFactorX(), 0)), kSlidePeriod);
}

// Placed and added unscaled, whatever the parent; a missing picture leaves an empty sprite.
engine::Sprite* addSprite(engine::Node* parent, const std::string& file, Vec2 position, int z = 0) {
  engine::Sprite* s = SpriteOrEmpty(file);
  s->setPosition(position);
  parent->addChild(s, z);
  return s;
}

engine::Menu* addMenu(engine::Node* parent) {
  engine::Menu* menu = engine::Menu::create();
  menu->setPosition(0, 0);
  parent->addChild(menu);
  return menu;
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool Dressup_View::init() {
  if (!InitFrame(kFrame)) return false;

  // Holds the background and the girl. It is added before the panels at the same z, so the panels
  // are drawn over both.
  container_ = engine::Layer::create();
  if (!container_) return false;
  container_->setPosition(0, 0);
  addChild(container_);
  engine::Size win = engine::Director::instance().getWinSize();
  background_ = addSprite(container_, "dressupBG.jpg", Vec2(win.width / 2, win.height / 2));

  // Panels come before thumbnails because siblings of equal z are drawn in the order they were
  // added; the other way round the item panel would cover its own thumbnails.
  buildPanels();
  buildThumbnails();
  buildGirl();

  // Picture 1 is just a start value. The sprite stays hidden until Toy_Thumb gives it the chosen
  // toy's picture.
  toyInHand_ = addSprite(this, getFormatedString(layoutOf(kToys).thumbnail, 1), kToyInHand, kToyZ);
  toyInHand_->setScale(ScreenFactorX(), ScreenFactorY());
  toyInHand_->setVisible(false);

  // One emitter serves all the sparkles. It waits stopped and far off screen, and a choice moves
  // it into place and restarts it.
  sparkle_ = AddParticles(this, "ToolCompleteParticle.plist", kParked, kSparkleZ);
  if (sparkle_) {
    sparkle_->setScale(ScreenFactorMean());
    sparkle_->setGlobalZOrder(kSparkleGlobalZ);
    sparkle_->stopSystem();
  }

  // Serves as a touch area: its z puts it behind the background, and onTouchesBegan reads its
  // bounding box. Its scale therefore sets how much of the girl reacts to a tap.
  girlHitArea_ = addSprite(this, "SettingLevel.png", kGirlHitArea, kHitAreaZ);
  girlHitArea_->setScale(kGirlHitAreaScale * ScreenFactorX(), kGirlHitAreaScale * ScreenFactorY());

  // Undressed but for her default top and trousers, whatever the globals still hold.
  DressInDefaults(girl_);

  schedule([this](float) { Random_animation(); }, kIdleEvery, "Random_animation");
  after(kFirstPageAt, "Main_UpDown", &Dressup_View::Main_UpDown);
  after(kVoiceAt, "Start_Vocal", &Dressup_View::Start_Vocal);
  FinishFrame();
  // Panel taps stay locked until the timer that Start_Vocal sets: 1 s to the voice plus 2 s more.
  tapLock_ = true;
  return true;
}

void Dressup_View::buildPanels() {
  categoryPanel_ = addSprite(this, "dressupPanel.png", kCategoryPanel);

  // The four arrows share one handler, which tells them apart by tag.
  auto arrow = [this](engine::Menu* menu, const char* image, int tag, Vec2 position) {
    auto* item = engine::MenuItemImage::create(image, image, [this](engine::Ref* s) { UpDown_main(s); });
    item->setTag(tag);
    item->setPosition(position);
    menu->addChild(item);
    return item;
  };
  categoryArrows_ = addMenu(this);
  categoryDown_ = arrow(categoryArrows_, "dressupPanelDown.png", kCategoryDownTag, kCategoryDown);
  categoryUp_ = arrow(categoryArrows_, "dressupPanelUp.png", kCategoryUpTag, kCategoryUp);

  categoryMenu_ = addMenu(this);
  for (int k = 1; k <= kCategoryCount; ++k) {
    std::string image = getFormatedString("dressupPanelItem%d.png", k);
    auto* item = engine::MenuItemImage::create(image, image, [this](engine::Ref* s) { MainPanel_Thumb(s); });
    item->setPosition(kCategoryItems[k - 1]);
    // Invisible until Main_UpDown, 0.3 s after the start, grows the items of the first page.
    item->setScale(0);
    // The tag is the category number, which MainPanel_Thumb copies into currentCategory_.
    item->setTag(k);
    categoryMenu_->addChild(item);
    categoryItems_[k - 1] = item;
    chosen_[k - 1] = false;
  }

  itemPanel_ = addSprite(this, "dressupPanel.png", kItemPanel);
  itemPanel_->setScale(ScreenFactorX(), ScreenFactorY());

  closeMenu_ = addMenu(this);
  closeItem_ = engine::MenuItemImage::create("dressupPanelClose.png", "dressupPanelClose.png",
                                             [this](engine::Ref* s) { Panel_Close(s); });
  closeItem_->setPosition(kCloseItem);
  closeItem_->setTag(kCloseTag);
  closeMenu_->addChild(closeItem_);

  itemArrows_ = addMenu(this);
  itemDown_ = arrow(itemArrows_, "dressupPanelDown.png", kItemDownTag, kItemDown);
  itemUp_ = arrow(itemArrows_, "dressupPanelUp.png", kItemUpTag, kItemUp);
}

void Dressup_View::buildThumbnails() {
  using Handler = void (Dressup_View::*)(engine::Ref*);
  // Indexed by category number - 1, in the same order as kCategories.
  constexpr Handler kHandlers[kCategoryCount] = {
      &Dressup_View::Top_Thumb,   &Dressup_View::Bottom_Thumb, &Dressup_View::Cap_Thumb, &Dressup_View::Shock_Thumb,
      &Dressup_View::Shoes_Thumb, &Dressup_View::Glass_Thumb,  &Dressup_View::Toy_Thumb,
  };
  const float m = ScreenFactorMean();
  for (int k = 1; k <= kCategoryCount; ++k) {
    const CategoryLayout& c = layoutOf(k);
    engine::Menu* menu = addMenu(this);
    thumbnailMenus_[k - 1] = menu;
    Handler handler = kHandlers[k - 1];
    for (int n = 1; n <= c.items; ++n) {
      std::string image = getFormatedString(c.thumbnail, n);
      // The handler is captured by value, since the local variable is gone by the time an item is
      // tapped.
      auto* item =
          engine::MenuItemImage::create(image, image, [this, handler](engine::Ref* s) { (this->*handler)(s); });
      // Here the page is an index, 0 or 1, while onPage and itemPage_ count pages from 1. The row
      // restarts at 0 on the second page.
      int page = onPage(c, n, 1) ? 0 : 1;
      int row = page == 0 ? n - 1 : n - 1 - c.firstPage;
      item->setPosition(c.x, kRows[k - 1][page][row]);
      item->setScale(c.scale * m);
      // The tag is the item number, the value later stored in the category's global.
      item->setTag(n);
      menu->addChild(item);
      thumbnails_[k - 1][n - 1] = item;
    }
  }
}

void Dressup_View::buildGirl() {
  girl_ = engine::SkeletonNode::createWithFile(kGirlSkeletonJson, kGirlSkeletonAtlas, 1);
  // Without a skeleton the level goes on: girl_ stays null, and the code that animates or dresses
  // her tests it first.
  if (!girl_) return;
  girl_->setPosition(kGirl);
  girl_->setScale(kGirlScale);
  container_->addChild(girl_, kGirlZ);
  girl_->setAnimation(1, "Idle", false);
  if (engine::Sprite* shadow = engine::Sprite::create("dressupCharacterShadow.png")) {
    shadow->setPosition(kGirlShadow);
    // As a child of the skeleton the shadow follows her position and scale, and the negative z
    // draws it behind her.
    girl_->addChild(shadow, kShadowZ);
  }
}

// ---- small steps -------------------------------------------------------------------------------

void Dressup_View::after(float seconds, const char* key, void (Dressup_View::*step)()) {
  // The key names the timer, so steps that share a key, such as the many uses of "Tap_Reset",
  // address the same one.
  scheduleOnce([this, step](float) { (this->*step)(); }, seconds, key);
}

// Dips by 0.1 and returns to `ownScale`, both multiplied by the screen factors. A cap thumbnail,
// for example, goes to 0.7 and back to 0.8. The targets are absolute, so repeated bounces don't
// add up, but the caller has to pass the item's real scale or it ends at the wrong size.
void Dressup_View::Bounce(engine::Node* item, float ownScale) {
  Vec2 f = factor();
  item->runAction(
      engine::Sequence::create(engine::ScaleTo::create(kBounceHalf, (ownScale - 0.1f) * f.x, (ownScale - 0.1f) * f.y),
                               engine::ScaleTo::create(kBounceHalf, ownScale * f.x, ownScale * f.y)));
}

// Blocks panel taps for `seconds`. Pass at least the length of the animation the tap has started,
// since the handlers read positions that must have settled.
void Dressup_View::LockTaps(float seconds) {
  tapLock_ = true;
  after(seconds, "Tap_Reset", &Dressup_View::Tap_Reset);
}

void Dressup_View::Tap_Sound() { SceneTapSound(); }

void Dressup_View::Tap_Reset() {
  tapLock_ = false;
  // Panel_Close disables the close item, and this turns it back on, whichever lock has just run
  // out.
  if (closeItem_) closeItem_->setEnabled(true);
}

void Dressup_View::reset_happy() { reactionLatch_ = false; }

void Dressup_View::Vocal_Reset() { praiseLatch_ = false; }

void Dressup_View::Start_Vocal() {
  after(kUnlockAfterVoice, "Tap_Reset", &Dressup_View::Tap_Reset);
  PlayEffect(kEntryVoice);
}

void Dressup_View::HideSlots(int k) {
  // Tops to goggles are drawn as slots of the skeleton; a category outside that range is ignored,
  // as are calls without a girl.
  if (!girl_ || k < kTops || k > kGoggles) return;
  HideSlotSubStr(girl_, kClothingKinds[k - 1]);
}

void Dressup_View::ShowSlots(int k) {
  if (!girl_ || k < kTops || k > kGoggles) return;
  // The slot shown is the kind's name, a slash and the worn number, so the global must already
  // hold the new item, not 0.
  ShowSlot(girl_, std::string(kClothingKinds[k - 1]) + "/" + std::to_string(*layoutOf(k).worn));
}

// ---- the category panel ------------------------------------------------------------------------

void Dressup_View::Main_UpDown() {
  const float m = ScreenFactorMean();
  // Items of both pages shrink, including those already at 0, so this needs no record of the page
  // shown before. Out turns by 360 and in by -360, which leaves the items upright.
  for (engine::MenuItemImage* item : categoryItems_) {
    item->runAction(engine::Spawn::create(engine::RotateBy::create(kPageOut, 360),
                                          engine::EaseBounceInOut::create(engine::ScaleTo::create(kPageOut, 0))));
  }
  int page = categoryPage_ == 1 ? 0 : 1;
  // The dimmed arrow is the one that leads past the end: up on page 1, down on page 2.
  categoryUp_->setOpacity(page == 0 ? kDimOpacity : kLitOpacity);
  categoryDown_->setOpacity(page == 0 ? kLitOpacity : kDimOpacity);
  for (int k = kCategoryPageFirst[page]; k <= kCategoryPageLast[page]; ++k) {
    categoryItems_[k - 1]->runAction(engine::Sequence::create(
        engine::DelayTime::create(kPageInDelay),
        engine::Spawn::create(engine::RotateBy::create(kPageIn, -360),
                              engine::EaseBounceInOut::create(engine::ScaleTo::create(kPageIn, m)))));
  }
}

void Dressup_View::UpDown_main(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::MenuItemImage*>(sender);
  // The opacity doubles as the enabled state. The page numbers below are not clamped, so this test
  // is what keeps them at 1 or 2.
  if (!item || tapLock_ || item->getOpacity() <= kArrowActsAbove) return;
  Tap_Sound();
  Bounce(item, 1);
  switch (item->getTag()) {
    case kCategoryDownTag:
    case kCategoryUpTag:
      categoryPage_ += item->getTag() == kCategoryDownTag ? 1 : -1;
      Main_UpDown();
      LockTaps(kCategoryPageLock);
      return;
    case kItemDownTag:
    case kItemUpTag:
      itemPage_ += item->getTag() == kItemDownTag ? 1 : -1;
      Sub_UpDown();
      LockTaps(kItemPageLock);
      return;
    default:
      return;
  }
}

void Dressup_View::MainPanel_Thumb(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::MenuItemImage*>(sender);
  // categoryOpen_ stays set until Panel_Close, so a second category can't be opened on top of the
  // first.
  if (!item || tapLock_ || categoryOpen_) return;
  Bounce(item, 1);
  Tap_Sound();
  currentCategory_ = item->getTag();
  itemPage_ = 1;
  categoryOpen_ = true;
  // A positive x means the panel is still in view. It then leaves first, and the new one waits 0.3
  // s, longer than the 0.1 s slide. SubPanel_Out needs shownCategory_ to still name the old
  // category, so it has to run before Sub_UpDown.
  if (itemPanel_->getPositionX() > 0) {
    SubPanel_Out();
    after(kReopenAfter, "SubPanel_In", &Dressup_View::SubPanel_In);
  } else {
    SubPanel_In();
  }
  auto& audio = engine::AudioPlayer::instance();
  // Cuts off the previous category's prompt so that two don't talk over each other. The id stays 0
  // for a category without a prompt.
  audio.stopEffect(categoryVoice_);
  categoryVoice_ = 0;
  if (const char* prompt = kVoices[currentCategory_ - 1].prompt) categoryVoice_ = audio.playEffect(prompt);
  Sub_UpDown();
  LockTaps(kCategoryOpenLock);
}

// ---- the item panel ----------------------------------------------------------------------------

void Dressup_View::SlideItemPanel(float dx) {
  for (engine::Node* node : {static_cast<engine::Node*>(itemPanel_), static_cast<engine::Node*>(itemDown_),
                             static_cast<engine::Node*>(itemUp_), static_cast<engine::Node*>(closeItem_)})
    node->runAction(slide(dx, kPanelSlide));
}

void Dressup_View::SubPanel_In() {
  PlayEffect(kPanelEntry);
  SlideItemPanel(kSlideDistance);
  // The item arrows land on the same spot, so the category arrows are shrunk away until
  // SubPanel_Out restores them.
  categoryDown_->setScale(0);
  categoryUp_->setScale(0);
}

void Dressup_View::SubPanel_Out() {
  PlayEffect(kPanelExit);
  PlayEffect(kToolEntryExit);
  SlideItemPanel(-kSlideDistance);
  categoryDown_->setScale(ScreenFactorMean());
  categoryUp_->setScale(ScreenFactorMean());
  // Slots beyond the category's item count are null. The x test picks the page in view; sliding
  // the other page too would push it 300 further out, and it would no longer arrive in the panel.
  for (engine::MenuItemImage* thumbnail : thumbnails_[shownCategory_ - 1])
    if (thumbnail && thumbnail->getPositionX() > 0) thumbnail->runAction(slide(-kSlideDistance, kPanelSlide));
  shownCategory_ = currentCategory_;
}

void Dressup_View::Sub_UpDown() {
  // Both pages of the last shown category are scanned and what is in view leaves, so the same code
  // serves a page change and a new category. At factor 1 a thumbnail rests at -215 and shows at
  // 85, hence the test against 0.
  for (engine::MenuItemImage* thumbnail : thumbnails_[shownCategory_ - 1]) {
    if (!thumbnail || thumbnail->getPositionX() <= 0) continue;
    thumbnail->runAction(engine::Spawn::create(slide(-kSlideDistance, kThumbnailOut),
                                               SoundAction::create(kToolEntryExit, kThumbnailSound, 0)));
  }
  // Must come after the loop above, which still needs the old category.
  shownCategory_ = currentCategory_;
  itemUp_->setOpacity(itemPage_ == 1 ? kDimOpacity : kLitOpacity);
  itemDown_->setOpacity(itemPage_ == 1 ? kLitOpacity : kDimOpacity);
  const CategoryLayout& c = layoutOf(currentCategory_);
  for (int n = 1; n <= c.items; ++n) {
    if (!onPage(c, n, itemPage_)) continue;
    thumbnails_[currentCategory_ - 1][n - 1]->runAction(
        engine::Sequence::create(engine::DelayTime::create(kThumbnailInDelay),
                                 engine::Spawn::create(slide(kSlideDistance, kThumbnailIn),
                                                       SoundAction::create(kToolEntryExit, kThumbnailSound, 0))));
  }
}

void Dressup_View::Panel_Close(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::MenuItemImage*>(sender);
  if (!item || tapLock_) return;
  // Stays disabled until Tap_Reset, which the lock below schedules.
  closeItem_->setEnabled(false);
  Tap_Sound();
  Bounce(item, 1);
  SubPanel_Out();
  categoryOpen_ = false;
  // A category tap during the slide would see the panel still in and slide it out a second time,
  // off screen for good.
  LockTaps(kCloseLock);
}

// ---- choosing ----------------------------------------------------------------------------------

void Dressup_View::Top_Thumb(engine::Ref* sender) { ChooseClothing(kTops, sender); }
void Dressup_View::Bottom_Thumb(engine::Ref* sender) { ChooseClothing(kTrousers, sender); }
void Dressup_View::Cap_Thumb(engine::Ref* sender) { ChooseClothing(kCaps, sender); }
void Dressup_View::Shock_Thumb(engine::Ref* sender) { ChooseClothing(kSocks, sender); }
void Dressup_View::Shoes_Thumb(engine::Ref* sender) { ChooseClothing(kShoes, sender); }
void Dressup_View::Glass_Thumb(engine::Ref* sender) { ChooseClothing(kGoggles, sender); }

namespace {

// Halting in mid-swing would leave a tilt, so the rotation is set back to 0. As it stops the
// node's other actions too, it has to come before a Bounce, and no slide may be running; the page
// and category locks outlast the slides.
void stopWobble(engine::Node* thumbnail) {
  thumbnail->stopAllActions();
  thumbnail->setRotation(0);
}

void wobble(engine::Node* thumbnail) {
  thumbnail->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::RotateBy::create(kWobbleStep, kWobble[0]), engine::RotateBy::create(kWobbleStep, kWobble[1]),
      engine::RotateBy::create(kWobbleStep, kWobble[2]), engine::RotateBy::create(kWobbleStep, kWobble[3]))));
}

}  // namespace

void Dressup_View::ChooseClothing(int category, engine::Ref* sender) {
  auto* item = dynamic_cast<engine::MenuItemImage*>(sender);
  if (!item || tapLock_) return;
  const CategoryLayout& c = layoutOf(category);
  int& worn = *c.worn;
  const int n = item->getTag();
  Tap_Sound();

  // Tapping the worn item takes it off and brings back the default top or trousers. chosen_ is
  // left as it is, so the category still counts as tried.
  if (n == worn) {  // the worn item comes off
    LockTaps(kChoiceLock);
    stopWobble(item);
    worn = 0;
    HideSlots(category);
    if (const char* garment = kDefaultGarment[category - 1]; garment && girl_) ShowSlot(girl_, garment);
    Bounce(item, c.scale);
    return;
  }

  for (engine::MenuItemImage* thumbnail : thumbnails_[category - 1])
    if (thumbnail) stopWobble(thumbnail);
  // Slot_Change schedules the unlock, so the two together do the work of LockTaps.
  tapLock_ = true;
  chosen_[category - 1] = true;
  // Has to be set before Slot_Change, because ShowSlots reads the number back from the global.
  worn = n;
  Bounce(item, c.scale);
  wobble(item);
  Slot_Change();
}

void Dressup_View::Slot_Change() {
  // Uses the open category rather than the tapped thumbnail's. They agree because the thumbnails
  // in view belong to the open category.
  const int c = currentCategory_;
  after(kChoiceLock, "Tap_Reset", &Dressup_View::Tap_Reset);
  // The old garment is hidden before the new one is shown; in the reverse order the hiding, which
  // goes by kind, would take the new one away as well. The default garment is then hidden by its
  // own name.
  HideSlots(c);
  ShowSlots(c);
  if (const char* garment = kDefaultGarment[c - 1]; garment && girl_) HideSlot(girl_, garment);

  const CategoryVoice& voice = kVoices[c - 1];
  if (sparkle_) {
    Vec2 f = factor();
    sparkle_->setPosition(Vec2(voice.sparklePoint.x * f.x, voice.sparklePoint.y * f.y));
  }
  PlayEffect(voice.sparkleSound);
  RestartParticles(sparkle_);

  Happy_Animation();
  after(kPraiseAfter, "Appricaition", &Dressup_View::Appricaition);
  CheckCompletion();
}

void Dressup_View::Toy_Thumb(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::MenuItemImage*>(sender);
  if (!item || tapLock_) return;
  const CategoryLayout& c = layoutOf(kToys);
  const int n = item->getTag();
  Tap_Sound();

  LockTaps(kChoiceLock);
  if (n != Selected_Toy) {
    for (engine::MenuItemImage* thumbnail : thumbnails_[kToys - 1])
      if (thumbnail) stopWobble(thumbnail);
    chosen_[kToys - 1] = true;
    Selected_Toy = n;
    Bounce(item, c.scale);
    // A single sprite stands for whichever toy is held, so changing toys swaps its texture. Toys
    // start neither a reaction nor praise.
    toyInHand_->setTexture(getFormatedString(c.thumbnail, n));
    toyInHand_->setVisible(true);
    if (sparkle_) {
      sparkle_->setPosition(toyInHand_->getPosition());
      sparkle_->resetSystem();
    }
    PlayEffect(kVoices[kToys - 1].sparkleSound);
    wobble(item);
  } else {
    stopWobble(item);
    toyInHand_->setVisible(false);
    Selected_Toy = 0;
    Bounce(item, c.scale);
  }
  CheckCompletion();
}

void Dressup_View::CheckCompletion() {
  for (bool chosen : chosen_)
    if (!chosen) return;
  // The background's opacity is the once-only flag: it changes at the first completion, and later
  // choices stop here. Fading the background elsewhere would upset this test.
  if (background_->getOpacity() != kLevelOpen) return;
  background_->setOpacity(kLevelDone);
  Vec2 f = factor();
  if (particles()) particles()->ResetParticle(true, Vec2(kPhaseBurst.x * f.x, kPhaseBurst.y * f.y), kBurstDelay);
  if (panel()) panel()->autoOpenSettingPanel();
}

// ---- the girl ----------------------------------------------------------------------------------

void Dressup_View::Happy_Animation() {
  // At most one reaction every 4 s; choices made in between still change the clothes.
  if (reactionLatch_) return;
  reactionLatch_ = true;
  // The idle picker pauses so that it can't queue a look behind the reaction, and it is scheduled
  // again at the end of this method.
  unschedule("Random_animation");
  after(kLatchFor, "reset_happy", &Dressup_View::reset_happy);
  Reaction reaction = kShoesReaction;
  if (currentCategory_ != kShoes) {
    // Cloth and smile come up one time in three each; the last third is split evenly between the
    // two happy animations.
    switch (engine::random32() % 3) {
      case 2:
        reaction = kWearCloth;
        break;
      case 1:
        reaction = kSmile;
        break;
      default:
        reaction = (engine::random32() & 1u) ? kHappy : kHappyEB;
        break;
    }
  }
  if (girl_) {
    // Drops the idles already queued on track 1, which would otherwise hold the reaction back.
    girl_->clearTracks();
    girl_->setAnimation(1, reaction.animation, false);
    girl_->addAnimation(0, "Idle", false);
  }
  PlayEffect(reaction.voice);
  // Repeats every 1 s from here on, in place of the 2.4 s set at the start.
  schedule([this](float) { Random_animation(); }, kIdleAfterReaction, "Random_animation");
}

void Dressup_View::Appricaition() {
  if (praiseLatch_) return;
  praiseLatch_ = true;
  after(kLatchFor, "Vocal_Reset", &Dressup_View::Vocal_Reset);
  PlayEffect(kPraise[engine::random32() % std::size(kPraise)]);
}

void Dressup_View::Random_animation() {
  if (!girl_) return;
  // n runs from 1 to 20, and five of those values divide by 4, so one pick in four is a look. With
  // r = 6, r & 3 is 2: "Down", then "Idle_EB".
  const uint32_t n = engine::random32() % 20 + 1;
  const uint32_t r = engine::random32();
  if (n % 4 == 0) {
    for (const char* animation : kLooks[r & 3u]) girl_->addAnimation(1, animation, false);
  } else {
    girl_->addAnimation(1, (r & 1u) ? "Idle" : "Idle_EB", false);
  }
}

bool Dressup_View::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  if (!girlHitArea_->getBoundingBox().containsPoint(touchPoint())) return true;
  // The 3 s delay action run on the background below is the timer: while it runs, taps on the girl
  // do nothing. Any other action on the background would block them too.
  if (background_->getNumberOfRunningActions() > 0) return true;  // the cool-down
  unschedule("Random_animation");
  background_->runAction(engine::DelayTime::create(kGirlTapCoolDown));
  const char* animation = engine::random32() % 3 != 0 ? kHappy.animation : kHappyEB.animation;
  if (girl_) {
    // The idles play on track 1, and a higher track overrides a lower one, so it must be emptied
    // for the animation on track 0 to show.
    girl_->clearTracks();
    girl_->setAnimation(0, animation, false);
  }
  PlayEffect(kGirlTapVoice);
  float length = girl_ ? GetAnimationDuration(girl_, animation) : 0;
  // The picker resumes when the animation has played once, and its length then stays the picker's
  // interval.
  if (length > 0) schedule([this](float) { Random_animation(); }, length, "Random_animation");
  return true;
}

// ---- done --------------------------------------------------------------------------------------

void Dressup_View::Done_Action() {
  SettingPanel::PulseItem(panelItem(SettingPanel::kNextTag), kNextPulseDelay, kNextPulseUp, kNextPulseDown,
                          kNextPulsePeak);
  Vec2 f = factor();
  if (particles()) particles()->ResetParticle(true, Vec2(kPhaseBurst.x * f.x, kPhaseBurst.y * f.y), kBurstDelay);
  // The controls are moved far off screen rather than removed, so a timer still pending, such as
  // SubPanel_In, finds its nodes alive. Parking a menu takes its items along, which is how the
  // close item and the thumbnails leave; the girl and her toy stay.
  for (engine::Node* node : {static_cast<engine::Node*>(categoryPanel_), static_cast<engine::Node*>(categoryArrows_),
                             static_cast<engine::Node*>(itemArrows_), static_cast<engine::Node*>(categoryDown_),
                             static_cast<engine::Node*>(categoryUp_), static_cast<engine::Node*>(categoryMenu_),
                             static_cast<engine::Node*>(itemPanel_), static_cast<engine::Node*>(closeMenu_)})
    node->setPosition(kParked);
  for (engine::Menu* menu : thumbnailMenus_) menu->setPosition(kParked);
}
