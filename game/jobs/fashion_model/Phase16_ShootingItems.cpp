/*
 * Builds the equipment-check scene and runs it as a small state machine driven by touches and two
 * timers. There is no separate mode variable: the tag of itemPanel says which item is held, a
 * child tagged kPopupTag says a repair is open, and opacity says what is still usable. A drag runs
 * PickUp, MoveHeldItem and ItemArrived, which sets currentItem and opens the popup; from then on
 * touches go to the mini-game. The popup ends through CloseTapped, which counts nothing, or
 * through FinishRepair and DoneToolPopUp, which count the repair and leave the scene after the
 * sixth.
 */
#include "jobs/fashion_model/Phase16_ShootingItems.h"

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "jobs/fashion_model/Phase16_ShootingView.h"
#include "jobs/fashion_model/PhotoShoot.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

// A stage place that sits `I5_Width` lower when `lower` says so (the game's tall-phone layout).
struct WidthPlace {
  Vec2 position;
  bool lower;
};
// Lowers y only, since y grows upwards. The music system at {681, 327} with `lower` set lands at
// 327 minus I5_Width, while the chair stays at 462 whatever I5_Width is. The result is still a
// stage point, so callers pass it through ScreenPoint.
Vec2 placedByWidth(const WidthPlace& place) {
  return {place.position.x, place.position.y - (place.lower ? static_cast<float>(I5_Width) : 0.0f)};
}

constexpr const char* kBackgroundImage = "Phase16_BG.jpg";

// The equipment, in the order it is made (the camera is scenery: no item goes to it).
struct EquipmentPiece {
  Phase16_ShootingItems::SpriteMember member;
  const char* image;
  WidthPlace place;
};
constexpr EquipmentPiece kEquipment[] = {
    {&Phase16_ShootingItems::blackLightSprite, "Phase16_BlackLightImg_1.png", {{388, 593}, false}},
    {&Phase16_ShootingItems::cameraSprite, "Phase16_cameraImg.png", {{158, 683}, false}},
    {&Phase16_ShootingItems::orangeLightSprite, "Phase16_OrangeLightImg_1.png", {{715, 574}, false}},
    {&Phase16_ShootingItems::chairEquipment, "Phase16_chairImg_1.png", {{624, 462}, false}},
    {&Phase16_ShootingItems::musicSystemSprite, "Phase16_music_systamImg.png", {{681, 327}, true}},
    {&Phase16_ShootingItems::boardSprite, "Phase16_boardImg.png", {{707, 271}, true}},
    {&Phase16_ShootingItems::tvSprite, "Phase16_tvImg.png", {{218, 498}, true}},
};

// The item panel: the strip, the two page arrows (the down arrow live: page 1 is shown) and the
// six items at their homes (items 4 and 5 on page 2, hidden at scale 0).
constexpr ScenePiece kItemPanel = {"Phase16_panelImg.png", {65, 619 - 50}, 0};
constexpr ScenePiece kUpArrow = {"Phase16_upArrow.png", {56, 977 - 70}, 0};
constexpr ScenePiece kDownArrow = {"Phase16_downArrow.png", {55, 266 - 30}, 0};
constexpr const char* kItemImage = "Phase16_Panel_Item_%d.png";
// Pages share the same slots: item 0 sits at y 820 and item 4 at 818, item 1 at 654 and item 5 at
// 657. Only one page may therefore have a scale above 0 at a time.
constexpr Vec2 kItemHomes[Phase16_ShootingItems::kItems] = {{58, 870 - 50}, {62, 704 - 50}, {56, 538 - 50},
                                                            {57, 364 - 50}, {63, 868 - 50}, {45, 707 - 50}};
constexpr int kItemZ = 0;
// Above both resting values, so a held item is drawn over its neighbours. Items start at kItemZ
// and rest at kHomeItemZ once they have been held.
constexpr int kHeldItemZ = 5;
constexpr int kHomeItemZ = 1;
// The held item rides this far above the finger.
constexpr float kHeldItemRaise = 70;
constexpr float kSlideBackSeconds = 0.4f;

// The particles and the hint hand, over everything but the panel (the hand over the popup).
constexpr const char* kToolParticles = "ToolCompleteParticle.plist";
constexpr const char* kPhaseParticles = "PhaseCompleteParticle.plist";
constexpr int kParticlesZ = 1000000000;
constexpr Vec2 kPhaseParticlesPlace = {384, 512};
constexpr const char* kHandImage = "Common_Indication_Hand.png";
constexpr Vec2 kHandStart = {79, 868};
// One above kPopupZ (999), which keeps the hand visible over an open popup.
constexpr int kHandZ = 1000;
constexpr float kHandPulseScale = 0.9f;
constexpr float kHandPulseSeconds = 0.5f;

// The panel's buttons that make room for the item panel (next stays).
constexpr float kPanelButtonShift = 100;

// Where the hand points while an item is held: at the item's equipment.
constexpr WidthPlace kEquipmentHints[Phase16_ShootingItems::kItems] = {
    {{642, 365}, true},  {{404, 710}, false}, {{697, 537}, false},
    {{707, 274}, false}, {{210, 494}, true},  {{689, 793}, false},
};

// The voices.
constexpr const char* kOpeningVoice = "Before the shooting let's checkout the equipments.mp3";
constexpr float kEntrySoundDelay = 2.0f;
constexpr const char* kItemVoices[Phase16_ShootingItems::kItems] = {
    "let's repair the microphone.mp3", "Fix the broken bulb.mp3", "drag the axe to repair tha chair.mp3",
    "drag clapper board.mp3",          "Repair the chip.mp3",     "Join the wires.mp3",
};
constexpr const char* kPopupOpenSound = "popup open.mp3";
constexpr const char* kPopupCloseSound = "popup close.mp3";
constexpr const char* kToolCompleteSound = "ToolComplete.mp3";

// The repair popup's frame: the dimming backdrop, the item's picture and the close button.
constexpr const char* kPopupBackdropImage = "PopUp_Bg.png";
constexpr Vec2 kPopupBackdropPlace = {384, 512};
constexpr const char* kPopupPictureImage = "Phase16_popupImg_%d.png";
constexpr Vec2 kPopupPicturePlace = {394, 515};
constexpr float kPopupPictureScale = 2;
constexpr const char* kCloseImage = "Phase1_mouth-Close.png";
constexpr Vec2 kClosePlace = {719, 852};
// A mini-game's last step is followed by the popup's close this much later.
constexpr float kFinishSeconds = 0.5f;
constexpr const char* kFinishKey = "DONE";

// The repaired pictures of the three items whose equipment shows the repair.
struct RepairedLook {
  int item;
  Phase16_ShootingItems::SpriteMember member;
  const char* image;
};
// Item numbers here count from 0, as currentItem does, while the panel and popup pictures count
// from 1. Items 0, 3 and 4 have no entry, so their equipment keeps its picture after the repair.
constexpr RepairedLook kRepairedLooks[] = {
    {1, &Phase16_ShootingItems::blackLightSprite, "Phase16_BlackLightImg_2.png"},
    {2, &Phase16_ShootingItems::chairEquipment, "Phase16_chairImg_2.png"},
    {5, &Phase16_ShootingItems::orangeLightSprite, "Phase16_OrangeLightImg_2.png"},
};
// The sixth repair moves on to the studio shoot through a fade this long.
constexpr float kStudioFadeSeconds = 1.0f;

// Shared by ScheduleCounter and onTouchesBegan: the counter can only be stopped by the key it was
// started with.
constexpr const char* kSecondKey = "SECOND";

// The parked guide and its sentence, and the backdrop, never shown here.
constexpr GuideSentence kGuideSentence = {
    "Before the shooting, let's checkout the equipments.", "arial.ttf", 33, {195, 170}, {300, 250}};
constexpr int kDimmerZ = 100;
constexpr std::uint8_t kDimmerOpacity = 230;

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool Phase16_ShootingItems::init() {
  if (!InitFrame([this] { createPlayArea(); })) return false;
  for (engine::Sprite* button : {panel->homeButton, panel->doneButton, panel->previousButton})
    if (button) button->setPositionX(button->getPositionX() + kPanelButtonShift);
  AddDimmer(kDimmerOpacity, kDimmerZ);
  AddGuide(kGuideSentence);
  FinishFrame();
  // Two clocks work together: the one-second counter raises idleCounter, and the per-frame update
  // compares it with kIdleSeconds.
  scheduleUpdate();
  ScheduleCounter();
  // A touch the engine cancels while it holds an item (its finger pressed again after a lost
  // release) lets the item go as a release would: else it stayed where it was dropped, away from
  // the panel, with the HUD hidden until the next taken touch ended.
  if (engine::TouchListener* touches = getTouchListener())
    touches->onTouchCancelled = [this](engine::Touch*, engine::Event*) {
      // HeldItem must be checked first because LetGoOfItem uses it as an array index, and kNoItem
      // is -1.
      if (!isPopupOpen() && HeldItem() != kNoItem) LetGoOfItem();
    };
  return true;
}

void Phase16_ShootingItems::createPlayArea() {
  AddBackground(kBackgroundImage);
  BuildEquipment();
  BuildItemPanel();
  toolParticles = AddParticles(this, kToolParticles, {}, kParticlesZ);
  // Both particle systems are stopped as soon as they are made, so nothing plays until StepEffects
  // or the sixth repair restarts them.
  StopParticles(toolParticles);
  phaseParticles = AddParticles(this, kPhaseParticles, ScreenPoint(kPhaseParticlesPlace), kParticlesZ);
  StopParticles(phaseParticles);
  hintHand = createSpriteOrEmpty(this, kHandImage, ScreenPoint(kHandStart), kHandZ);
  // The hand's box now reaches right and down from the hint point. MoveHeldItem tests against that
  // box, so changing the anchor also moves the area where an item counts as arrived.
  hintHand->setAnchorPoint({0, 1});
  // Hidden only until Entry_Sound. The arrival test reads the hand's box and not its visibility,
  // so an item can be delivered before the hand has appeared.
  hintHand->setVisible(false);
}

void Phase16_ShootingItems::BuildEquipment() {
  for (const EquipmentPiece& piece : kEquipment)
    this->*piece.member = createSpriteOrEmpty(this, piece.image, ScreenPoint(placedByWidth(piece.place)));
}

void Phase16_ShootingItems::BuildItemPanel() {
  itemPanel = AddPiece(this, kItemPanel);
  // The tag is the only record of the held item, so it has to be kNoItem before the first touch is
  // handled.
  itemPanel->setTag(kNoItem);
  upArrow = AddPiece(this, kUpArrow);
  upArrow->setOpacity(kRepaired);
  downArrow = AddPiece(this, kDownArrow);
  downArrow->setOpacity(kAvailable);
  for (int item = 0; item < kItems; ++item) {
    const auto i = static_cast<std::size_t>(item);
    itemHomes[i] = ScreenPoint(kItemHomes[i]);
    panelItems[i] = createSpriteOrEmpty(this, getFormatedString(kItemImage, item + 1), itemHomes[i], kItemZ);
    if (item >= kFirstPageItems) panelItems[i]->setScale(0);
  }
}

void Phase16_ShootingItems::ScheduleCounter() {
  schedule([this](float dt) { CounterSecond(dt); }, 1.0f, kSecondKey);
}

// ---- voices and the hand -----------------------------------------------------------------------

void Phase16_ShootingItems::Start_Vocal(float /*dt*/) {
  // Silences whatever is still playing, so the opening line does not overlap an item's voice when
  // the idle hint repeats it.
  engine::AudioPlayer::instance().stopAllEffects();
  PlayEffect(kOpeningVoice);
  runAction(engine::Sequence::create(engine::DelayTime::create(kEntrySoundDelay),
                                     engine::CallFunc::create([this] { Entry_Sound(); })));
}

void Phase16_ShootingItems::Entry_Sound() {
  hintHand->setVisible(true);
  hintHand->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::ScaleTo::create(kHandPulseSeconds, kHandPulseScale), engine::ScaleTo::create(kHandPulseSeconds, 1.0f))));
}

void Phase16_ShootingItems::IndicationPosition() {
  if (isPopupOpen()) {
    if (!miniGame_) return;
    // A mini-game with no current target returns an empty value, and the hand then stays where it
    // is.
    if (const std::optional<Vec2> point = miniGame_->HintPoint()) hintHand->setPosition(ScreenPoint(*point));
    return;
  }
  const int held = HeldItem();
  if (held == kNoItem) return;
  hintHand->setPosition(ScreenPoint(placedByWidth(kEquipmentHints[static_cast<std::size_t>(held)])));
}

// Parking also disarms the arrival test, because no item on the stage can touch a box that far
// away. The hand stays visible and keeps pulsing out there.
void Phase16_ShootingItems::ParkHand() { hintHand->setPosition(kParking); }

void Phase16_ShootingItems::Tap_Sound() { TapSound(); }

// ---- the idle counter and its hint -------------------------------------------------------------

void Phase16_ShootingItems::CounterSecond(float /*dt*/) { ++idleCounter; }

void Phase16_ShootingItems::update(float /*dt*/) {
  if (idleCounter != kIdleSeconds) return;
  // Reset at once, since the value would otherwise stay at 50 for many frames and start the voice
  // on each of them. With a popup open this simply begins a new wait.
  idleCounter = 0;
  if (isPopupOpen()) return;
  for (engine::Sprite* item : panelItems) {
    // Scale exactly 1 means the item is on the shown page, as ShowPage sets only 1 or 0. If that
    // page has nothing left to repair, no voice plays and the page does not change.
    if (item->getOpacity() != kAvailable || item->getScale() != 1.0f) continue;
    Start_Vocal(0);
    hintHand->setPosition(item->getPosition());
    return;
  }
}

// ---- the popup ---------------------------------------------------------------------------------

engine::Layer* Phase16_ShootingItems::popupLayer() const {
  return dynamic_cast<engine::Layer*>(getChildByTag(kPopupTag));
}

// Expects currentItem to be set already: it selects both the picture (item 2 loads number 3) and
// the mini-game.
void Phase16_ShootingItems::openPopUp() {
  engine::Layer* popup = engine::Layer::create();
  popup->setTag(kPopupTag);
  addChild(popup, kPopupZ);
  popupBackdrop = createSpriteOrEmpty(popup, kPopupBackdropImage, ScreenPoint(kPopupBackdropPlace));
  engine::Sprite* picture = createSpriteOrEmpty(popup, getFormatedString(kPopupPictureImage, currentItem + 1),
                                                ScreenPoint(kPopupPicturePlace));
  picture->setScale(kPopupPictureScale * ScreenFactorMean());
  closeButton = createSpriteOrEmpty(popup, kCloseImage, ScreenPoint(kClosePlace));
  // Has to come before IndicationPosition, which asks the mini-game for the hand's target. If the
  // item has no mini-game, the popup shows just the picture and the close button.
  miniGame_ = MakeRepairGame(currentItem, *this);
  if (miniGame_) miniGame_->Build(popup);
  IndicationPosition();
}

void Phase16_ShootingItems::AfterInPopup(float seconds, std::function<void()> then) {
  if (engine::Layer* popup = popupLayer())
    popup->runAction(
        engine::Sequence::create(engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(then))));
}

void Phase16_ShootingItems::StepEffects() {
  if (toolParticles) {
    toolParticles->setPosition(touchPoint());
    RestartParticles(toolParticles);
  }
  PlayEffect(kToolCompleteSound);
}

void Phase16_ShootingItems::FinishRepair() {
  // With touches off, the close button cannot remove the popup during the half second before
  // DoneToolPopUp, which would lose the finished repair. DoneToolPopUp switches them on again.
  if (engine::TouchListener* touches = getTouchListener()) touches->setEnabled(false);
  scheduleOnce([this](float) { DoneToolPopUp(); }, kFinishSeconds, kFinishKey);
}

void Phase16_ShootingItems::CloseTapped() {
  panel->showUI();
  Tap_Sound();
  PlayEffect(kPopupCloseSound);
  RemovePopup();
}

void Phase16_ShootingItems::RemovePopup() {
  removeChildByTag(kPopupTag);
  miniGame_.reset();
  // Both sprites were children of the removed layer, so the pointers are cleared along with it.
  closeButton = nullptr;
  popupBackdrop = nullptr;
  isDragging = false;
  ParkHand();
}

void Phase16_ShootingItems::DoneToolPopUp() {
  // Only a repair under way is finished (and counted) once.
  if (!isPopupOpen()) return;
  panel->showUI();
  PlayEffect(kPopupCloseSound);
  if (engine::TouchListener* touches = getTouchListener()) touches->setEnabled(true);
  // Leaves currentItem untouched, and the lines below still need it to find the repaired item.
  RemovePopup();
  for (const RepairedLook& look : kRepairedLooks)
    if (look.item == currentItem) (this->*look.member)->setTexture(look.image);
  // This opacity is what takes the item out of play: both onTouchesBegan and the idle hint skip
  // anything that is not kAvailable.
  panelItems[static_cast<std::size_t>(currentItem)]->setOpacity(kRepaired);
  // Counts first, then compares: the fifth repair gives 5 and returns, the sixth gives 6 and goes
  // on to the scene change.
  if (++repairCount < kItems) return;
  repairCount = kItems + 1;
  PlayEffect(kToolCompleteSound);
  RestartParticles(phaseParticles);
  ChangeSceneTo(&Phase16_ShootingView::createScene, SceneFade::Fade, kStudioFadeSeconds);
}

// ---- touches -----------------------------------------------------------------------------------

int Phase16_ShootingItems::HeldItem() const { return itemPanel->getTag(); }

bool Phase16_ShootingItems::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  // Tested before the counter is stopped, so a touch refused here does not interrupt the idle
  // count.
  if (PopupGateClosed() || GuideIsBusy()) return false;
  // The idle counter stands still until a taken touch ends.
  unschedule(kSecondKey);
  const Vec2 p = touchPoint();
  if (isPopupOpen()) {
    // The close button comes before the mini-game, so a piece lying under it cannot take the tap.
    // Returning false keeps the rest of this touch away from the scene once the popup is gone.
    if (RepairGame::Hits(closeButton, p)) {
      CloseTapped();
      return false;
    }
    return miniGame_ ? miniGame_->TouchBegan(p) : true;
  }
  if (TapArrow(upArrow, downArrow, true) || TapArrow(downArrow, upArrow, false)) return false;
  for (int item = 0; item < kItems; ++item) {
    engine::Sprite* sprite = panelItems[static_cast<std::size_t>(item)];
    if (sprite->getOpacity() == kAvailable && HitsIdle(sprite, p)) {
      PickUp(item);
      break;
    }
  }
  // Taken even when nothing was hit, so that onTouchesEnded runs and restarts the idle counter.
  return true;
}

bool Phase16_ShootingItems::TapArrow(engine::Sprite* arrow, engine::Sprite* other, bool firstPage) {
  if (arrow->getOpacity() != kAvailable || !HitsIdle(arrow, touchPoint())) return false;
  Tap_Sound();
  arrow->setOpacity(kRepaired);
  other->setOpacity(kAvailable);
  ScaleInOutEffectOnce(arrow);
  ShowPage(firstPage);
  return true;
}

void Phase16_ShootingItems::ShowPage(bool firstPage) {
  // An item shows when its page matches the requested one. For page 2, item 4 gives false == false
  // and scale 1, while item 1 gives true == false and scale 0.
  for (int item = 0; item < kItems; ++item)
    panelItems[static_cast<std::size_t>(item)]->setScale((item < kFirstPageItems) == firstPage ? 1.0f : 0.0f);
}

void Phase16_ShootingItems::PickUp(int item) {
  panel->hideUI();
  // Must precede IndicationPosition, which reads the held item from this tag to choose the
  // equipment to point at.
  itemPanel->setTag(item);
  IndicationPosition();
  // Comes before the two new sounds, as it would cut them off if it ran after them.
  engine::AudioPlayer::instance().stopAllEffects();
  Tap_Sound();
  PlayEffect(kItemVoices[static_cast<std::size_t>(item)]);
}

void Phase16_ShootingItems::onTouchesMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  const Vec2 p = touchPoint();
  if (isPopupOpen()) {
    if (miniGame_ && isDragging) miniGame_->TouchMoved(p);
    return;
  }
  MoveHeldItem(p);
}

void Phase16_ShootingItems::MoveHeldItem(Vec2 point) {
  const int held = HeldItem();
  if (held == kNoItem) return;
  engine::Sprite* item = panelItems[static_cast<std::size_t>(held)];
  item->setLocalZOrder(kHeldItemZ);
  item->setPosition(point + Vec2(0, kHeldItemRaise));
  // Arrival is measured against the hand and not the equipment sprite, so the entry in
  // kEquipmentHints decides where an item is accepted. The raised item's box counts, not the
  // finger.
  if (item->getBoundingBox().intersectsRect(hintHand->getBoundingBox())) ItemArrived(held);
}

void Phase16_ShootingItems::ItemArrived(int item) {
  panel->hideUI();
  PlayEffect(kPopupOpenSound);
  currentItem = item;
  // Parked before the popup opens: openPopUp may place the hand on the mini-game's first target,
  // and parking afterwards would undo that.
  ParkHand();
  openPopUp();
  engine::Sprite* sprite = panelItems[static_cast<std::size_t>(item)];
  sprite->setLocalZOrder(kHomeItemZ);
  sprite->setPosition(itemHomes[static_cast<std::size_t>(item)]);
  // Cleared here so that closing the popup returns to a panel with nothing held, and lifting the
  // finger does not start a slide home.
  itemPanel->setTag(kNoItem);
}

void Phase16_ShootingItems::onTouchesEnded(engine::Touch* touch, engine::Event* event) {
  // Every taken touch that ends starts the full idle wait again from zero, whatever it did.
  idleCounter = 0;
  ScheduleCounter();
  if (isPopupOpen()) {
    if (miniGame_ && isDragging) miniGame_->TouchEnded(touchPoint());
    isDragging = false;
  } else if (HeldItem() != kNoItem) {
    LetGoOfItem();
  }
  SceneLayer::onTouchesEnded(touch, event);
}

void Phase16_ShootingItems::LetGoOfItem() {
  // Read before the tag is cleared, because the slide home still needs the index. Callers make
  // sure an item is held.
  const int held = HeldItem();
  panel->showUI();
  engine::Sprite* item = panelItems[static_cast<std::size_t>(held)];
  item->setLocalZOrder(kHomeItemZ);
  itemPanel->setTag(kNoItem);
  item->runAction(engine::MoveTo::create(kSlideBackSeconds, itemHomes[static_cast<std::size_t>(held)]));
  ParkHand();
}
