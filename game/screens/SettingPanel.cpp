#include "screens/SettingPanel.h"

#include <functional>
#include <vector>

#include "bridge/demoClass.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/graphics/Texture.h"
#include "engine/scene/Director.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"
#include "toolkit/ScenePreload.h"
#include "toolkit/SceneRegistry.h"

namespace {

// Previous item: the scene of the level before, by `Which_level`. The first level of a job
// (the bath, the rock) has none.
struct PreviousRoute {
  PanelCode code;
  const char* scene;
};
constexpr PreviousRoute kPreviousRoutes[] = {
    {PanelCode::kDressup, "BathView"},
    {PanelCode::kFeedingHub, "Dressup_View"},
    {PanelCode::kBedtimeHub, "FeedView_Selection"},
    {PanelCode::kPictureChoice, "SleepView"},
    {PanelCode::kPainting, "SleepView"},
    {PanelCode::kLog, "Ph6_RockOnRoad"},
    {PanelCode::kTruck, "Ph5_WoodOnRoad"},
    {PanelCode::kBuilding, "ph8_truckView"},
    {PanelCode::kTruckWash, "ph9_buildingView"},
    {PanelCode::kTruckRepair, "ph3_wash_view"},
    {PanelCode::kTreeRescue, "Ph10_TruckRepairing"},
};

// Next item: the introduction of the next level, except from the truck wash, which opens the
// truck repair directly and leaves `Introductionlevel` as it is (0 below). The last level of a
// job (the picture choice and the painting, the tree rescue) has none.
struct NextRoute {
  PanelCode code;
  int introductionLevel;
  const char* scene;
};
constexpr NextRoute kNextRoutes[] = {
    {PanelCode::kBath, 2, "IntroductionScreen"},       {PanelCode::kDressup, 3, "IntroductionScreen"},
    {PanelCode::kFeedingHub, 4, "IntroductionScreen"}, {PanelCode::kBedtimeHub, 5, "IntroductionScreen"},
    {PanelCode::kRock, 12, "IntroductionScreen"},      {PanelCode::kLog, 13, "IntroductionScreen"},
    {PanelCode::kTruck, 14, "IntroductionScreen"},     {PanelCode::kBuilding, 15, "IntroductionScreen"},
    {PanelCode::kTruckWash, 0, "Ph10_TruckRepairing"}, {PanelCode::kTruckRepair, 16, "IntroductionScreen"},
};

constexpr float kRowY = 974.0f;  // + 2.9 x I5_Height
constexpr float kMenuOffsetY = -10.0f;
constexpr float kBounceDown = 0.2f, kBounceUp = 0.1f;  // 0.3 s in all
constexpr float kRoundFadeSeconds = 1.0f;
constexpr float kLevelSelectionFadeSeconds = 0.1f;
constexpr const char* kHubScene = "FeedView_Selection";

// A scene opened by class name, made only when the panel leaves for it.
std::function<engine::Scene*()> sceneNamed(const char* className) {
  return [className] { return createSceneNamed(className); };
}

}  // namespace

PanelCode CurrentPanelCode() { return static_cast<PanelCode>(Which_level); }

void SetPanelCode(PanelCode code) { Which_level = static_cast<int>(code); }

// ---- creation ----------------------------------------------------------------------------------

bool SettingPanel::init() {
  if (!SceneLayer::init()) return false;
  createdInSubView_ = isSubView;

  const float y0 = kRowY + 2.9f * static_cast<float>(I5_Height);
  menu = engine::Menu::create();
  if (!menu) return false;
  menu->setPosition(0, kMenuOffsetY);
  addChild(menu);

  shareItem = addItem("SettingShare.png", kShareTag, {350, y0});
  shareItem->setScale(0);
  vocalItem = addItem(effects == 0 ? "SettingVocalOff.png" : "SettingVocalOn.png", kVocalTag, {250, y0});
  vocalItem->setScale(0);
  musicItem = addItem(music == 0 ? "SettingMusicOff.png" : "SettingMusicOn.png", kMusicTag, {150, y0});
  musicItem->setScale(0);
  levelItem = addItem(createdInSubView_ ? "SettingBack.png" : "SettingLevel.png", kLevelTag, {50, y0});
  const PanelCode code = CurrentPanelCode();
  if (code == PanelCode::kDressup || code == PanelCode::kPainting) {
    doneItem = addItem("SettingDone.png", kDoneTag, {718, y0 - 100});
    if (code == PanelCode::kDressup) {
      // The dress-up shows it once every category has been chosen.
      doneItem->setScale(0);
      doneItem->setEnabled(false);
    }
    saveItem = addItem("SettingSave.png", kSaveTag, {718, y0 - 200});
    saveItem->setScale(0);
  }
  previousItem = addItem("SettingPrevious.png", kPreviousTag, {150, y0});
  nextItem = addItem("SettingNext.png", kNextTag, {718, y0});

  auto& audio = engine::AudioPlayer::instance();
  if (music == 0) audio.setBackgroundMusicVolume(0);
  if (effects == 0) audio.setEffectsVolume(0);

  ListenToTouches();
  return true;
}

engine::MenuItemImage* SettingPanel::addItem(const std::string& image, int tag, engine::Vec2 position) {
  auto* item = engine::MenuItemImage::create(image, image, [this](engine::Ref* sender) { ButtonAction(sender); });
  item->setTag(tag);
  item->setPosition(position);
  menu->addChild(item);
  return item;
}

// ---- touches -----------------------------------------------------------------------------------

void SettingPanel::onTouchesEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {}

// ---- items -------------------------------------------------------------------------------------

void SettingPanel::TapSound() { ::TapSound(); }

void SettingPanel::Bounce(engine::Node* item, engine::FiniteTimeAction* then) {
  item->runAction(engine::Sequence::create(engine::ScaleTo::create(kBounceDown, 0.8f),
                                           engine::ScaleTo::create(kBounceUp, 1.0f), then));
}

void SettingPanel::ButtonAction(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::MenuItem*>(sender);
  if (!item || popupopen) return;
  // A sub-view opened over this panel's scene (its own panel is on the way): the scene is not
  // ours to leave now, and leaving would carry `isSubView` into the next scene.
  if (isSubView && !createdInSubView_) return;

  switch (item->getTag()) {
    case kLevelTag:
      if (createdInSubView_) {
        isSubView = false;
        StopSceneInput();
        StartLeaving();
        TapSound();
        BackToHub();
        return;
      }
      if (ispaintviewopen) return;
      StopSceneInput();
      StartLeaving();
      TapSound();
      Bounce(item, nullptr);
      menu->setEnabled(false);
      navigationMode = kToLevelSelection;
      PreloadNextScene("LevelScreen");  // decoded while the item bounces
      scheduleOnce([this](float) { Navigation(); }, kBounceDown + kBounceUp, "Navigation");
      return;

    case kPreviousTag:
    case kNextTag:
      if (ispaintviewopen) return;
      StopSceneInput();
      TapSound();
      Bounce(item, engine::CallFunc::create([this] { Navigation(); }));
      navigationMode = item->getTag() == kPreviousTag ? kToPrevious : kToNext;
      PreloadNextScene(RouteScene());  // decoded while the item bounces
      menu->setEnabled(false);
      return;

    case kDoneTag: {
      // The finishing step runs once; later taps (the item is still on its way out) do nothing.
      if (ispaintviewopen || doneTapped_) return;
      doneTapped_ = true;
      TapSound();
      item->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 0.8f), engine::ScaleTo::create(0.1f, 1.0f),
                                               engine::DelayTime::create(0.1f),
                                               engine::MoveBy::create(0, engine::Vec2(0, 500))));
      if (auto* owner = dynamic_cast<PanelOwner*>(getParent())) owner->Done_Action();
      return;
    }

    default:
      return;  // music, vocal, share and save are never shown
  }
}

// The scene (or the hub's child layer) is left once the bounce is over: until then it plays on,
// but takes no more taps, so nothing of it opens or starts under the way out (a painting popup
// opened now would leave `ispaintviewopen` set for every scene after it).
void SettingPanel::StopSceneInput() {
  if (auto* scene = dynamic_cast<SceneLayer*>(getParent())) scene->StopTakingInput();
}

void SettingPanel::BackToHub() {
  if (CurrentPanelCode() == PanelCode::kBedtimeHub) {
    // A child layer of the bedtime hub: it closes over the hub, which stays.
    Bounce(levelItem, engine::CallFunc::create([this] { RemoveParent(); }));
    menu->setEnabled(false);
    return;
  }
  // A sub-scene of the feeding hub: back to the hub with its progress kept.
  Bounce(levelItem, nullptr);
  if (engine::Node* scene = getParent()) {
    scene->stopAllActions();
    scene->unscheduleAllCallbacks();
  }
  LeaveTo(sceneNamed(kHubScene), SceneFade::RoundFade, kRoundFadeSeconds);
  menu->setEnabled(false);
}

void SettingPanel::RemoveParent() {
  engine::Node* child = getParent();
  engine::Node* hub = child ? child->getParent() : nullptr;
  if (!hub) return;
  engine::RefPtr<SettingPanel> keep(this);
  if (auto* owner = dynamic_cast<PanelOwner*>(hub)) owner->Check_LevelComplete();
  child->removeFromParent();
}

void SettingPanel::autoOpenSettingPanel() {
  if (!doneItem) return;
  PulseItem(doneItem, 0.5f, 0.3f, 0.2f, 0.95f);
  doneItem->setEnabled(true);
}

SettingPanel* SettingPanel::createForSubView() {
  isSubView = true;
  SettingPanel* panel = create();
  if (!panel) return nullptr;
  HideItem(panel->previousItem);
  HideItem(panel->nextItem);
  return panel;
}

void SettingPanel::HideItem(engine::MenuItem* item) {
  if (!item) return;
  item->setScale(0);
  item->setEnabled(false);
}

void SettingPanel::PulseItem(engine::Node* item, float delay, float upSeconds, float downSeconds, float peak) {
  if (!item) return;
  auto* pulse =
      engine::Sequence::create(engine::ScaleTo::create(upSeconds, peak), engine::ScaleTo::create(downSeconds, 1.0f));
  if (delay > 0) {
    item->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                             engine::Repeat::create(pulse, engine::Repeat::kForever)));
  } else {
    item->runAction(engine::Repeat::create(pulse, engine::Repeat::kForever));
  }
}

// ---- navigation --------------------------------------------------------------------------------

void SettingPanel::Navigation() {
  if (engine::Node* scene = getParent()) {
    scene->unscheduleAllCallbacks();
    scene->stopAllActions();
  }
  StartLeaving();
  // The level item started leaving at its tap: its tap sound stops here too.
  engine::AudioPlayer::instance().stopAllEffects();
  auto& textures = engine::TextureCache::instance();
  textures.removeUnusedTextures();
  textures.removeAllTextures();

  // Every level of the nanny job starts afresh when it is entered again, with no sub-view or
  // painting popup open.
  isSubView = false;
  ispaintviewopen = false;
  IsPoemRead = IsBabySlept = IsTeethCleaned = false;
  IsFeedingComplete = IsJuiceDrunk = IsMealEaten = IsMilkDrunk = false;
  isviewcomplete[1] = isviewcomplete[2] = isviewcomplete[3] = 0;

  switch (navigationMode) {
    case kToLevelSelection:
      demoClass::ShowFullScreenAd();
      // It opens on the page of this job: `Introductionlevel` still holds its level.
      LeaveTo(sceneNamed("LevelScreen"), SceneFade::Fade, kLevelSelectionFadeSeconds);
      return;
    case kToPrevious:
    case kToNext:
      OpenByRoute();
      return;
    default:
      return;
  }
}

const char* SettingPanel::RouteScene() const {
  if (navigationMode == kToPrevious) {
    for (const PreviousRoute& r : kPreviousRoutes)
      if (r.code == CurrentPanelCode()) return r.scene;
    return "";
  }
  for (const NextRoute& r : kNextRoutes)
    if (r.code == CurrentPanelCode() && findSceneFactory(r.scene)) return r.scene;
  return "";
}

void SettingPanel::OpenByRoute() {
  // One route, read before the new scene is made: that scene writes its own `Which_level`, and
  // the route of its level must not be taken as well.
  const PanelCode code = CurrentPanelCode();
  if (navigationMode == kToPrevious) {
    for (const PreviousRoute& r : kPreviousRoutes)
      if (r.code == code) {
        LeaveTo(sceneNamed(r.scene), SceneFade::RoundFade, kRoundFadeSeconds);
        return;
      }
    return;
  }
  for (const NextRoute& r : kNextRoutes) {
    if (r.code != code || !findSceneFactory(r.scene)) continue;
    // The introduction reads the level it introduces while it is built.
    if (r.introductionLevel != 0) Introductionlevel = r.introductionLevel;
    LeaveTo(sceneNamed(r.scene), SceneFade::RoundFade, kRoundFadeSeconds);
    return;
  }
}

std::vector<const char*> SettingPanel::SceneTargets() {
  std::vector<const char*> names = {kHubScene, "LevelScreen"};
  for (const PreviousRoute& r : kPreviousRoutes) names.push_back(r.scene);
  for (const NextRoute& r : kNextRoutes) names.push_back(r.scene);
  return names;
}
