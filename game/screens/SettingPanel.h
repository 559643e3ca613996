#pragma once
// The row of buttons along the top of the nanny, fire and workshop scenes: back to the level
// selection (or to the hub inside a nanny sub-view), previous level, next level and, in the
// dress-up and the painting, done. The scene writes its code to `Which_level` before it creates
// the panel (the scene base, screens/PanelScene.h, does both from the scene's line), adds the
// panel as a child and hides the items that make no sense for it. The panel calls its scene back
// through PanelOwner (done, and the bedtime hub's completion test).
#include <string>
#include <vector>

#include "engine/nodes/Menu.h"
#include "screens/PanelOwner.h"
#include "toolkit/SceneLayer.h"

namespace engine {
class FiniteTimeAction;
}  // namespace engine

// The code a scene writes to `Which_level` for the panel: the panel's previous and next routes,
// its done item and its back item go by it. A nanny sub-view keeps its hub's code.
enum class PanelCode : int {
  kNone = 0,  // no scene has written one yet
  kDressup = 1,  // Dressup_View, level 2
  kFeedingHub = 2,  // FeedView_Selection and its sub-scenes, level 3
  kBedtimeHub = 3,  // SleepView and its child layers, level 4
  kPictureChoice = 4,  // Paintselection, level 5 (no panel)
  kPainting = 5,  // Design_Portrait, level 5
  kBath = 6,  // BathView, level 1
  kRock = 11,  // Ph6_RockOnRoad, level 11
  kLog = 12,  // Ph5_WoodOnRoad, level 12
  kTruck = 13,  // ph8_truckView, level 13
  kBuilding = 14,  // ph9_buildingView, level 14
  kTruckWash = 15,  // ph3_wash_view and the workshop chooser LevelScreen_New (no panel), level 15
  kTruckRepair = 16,  // Ph10_TruckRepairing, level 15
  kTreeRescue = 17,  // Ph12_Kite_Saving and Ph12_Cat_Saving, level 16
};
// `Which_level` as a code, and written from one.
PanelCode CurrentPanelCode();
void SetPanelCode(PanelCode code);

class SettingPanel : public SceneLayer {
 public:
  static constexpr int kNextTag = 8983;
  static constexpr int kPreviousTag = 8984;
  static constexpr int kShareTag = 8985;
  static constexpr int kVocalTag = 8986;
  static constexpr int kMusicTag = 8987;
  static constexpr int kLevelTag = 8988;
  static constexpr int kDoneTag = 8990;
  static constexpr int kSaveTag = 8991;

  // What `Navigation` does: set by the tap on the level, previous or next item.
  static constexpr int kToLevelSelection = 1;
  static constexpr int kToPrevious = 2;
  static constexpr int kToNext = 3;

  static SettingPanel* create() { return engine::createObject<SettingPanel>(); }
  // The panel of a nanny sub-view (a sub-scene of the feeding hub, a child layer of the bedtime
  // hub): sets `isSubView`, so that the level item is the back item to the hub, and hides
  // previous and next.
  static SettingPanel* createForSubView();
  bool init() override;

  // The panel's one-finger handlers only keep the touch in its coordinates (touchPoint()).
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // The call-back of every item.
  void ButtonAction(engine::Ref* sender);
  // Stops the scene, empties the texture cache, clears the nanny flags and leaves as the
  // navigation mode says.
  void Navigation();
  // Closes the bedtime hub's child layer this panel sits in.
  void RemoveParent();
  // The dress-up's done item wakes up: after 0.5 s it pulses for good and takes taps.
  void autoOpenSettingPanel();
  // The call to go on once a level is done: after `delay` the item grows to `peak` over
  // `upSeconds` and back to 1 over `downSeconds`, for good (engine::Repeat::kForever). Stopped only by
  // stopping the item's actions. The scenes pulse the next (or level) item with it.
  static void PulseItem(engine::Node* item, float delay, float upSeconds, float downSeconds, float peak = 1.1f);
  // An item that makes no sense in the scene: scale 0 and disabled, so it is neither seen nor hit.
  static void HideItem(engine::MenuItem* item);
  void TapSound();

  // Every class name the panel may open (its routes, the feeding hub and the level selection).
  static std::vector<const char*> SceneTargets();

  engine::Menu* menu = nullptr;
  engine::MenuItemImage* levelItem = nullptr;
  engine::MenuItemImage* musicItem = nullptr;
  engine::MenuItemImage* vocalItem = nullptr;
  engine::MenuItemImage* shareItem = nullptr;
  engine::MenuItemImage* doneItem = nullptr;  // only in the dress-up and the painting
  engine::MenuItemImage* saveItem = nullptr;  // only in the dress-up and the painting
  engine::MenuItemImage* previousItem = nullptr;
  engine::MenuItemImage* nextItem = nullptr;
  int navigationMode = 0;

  // Whether `isSubView` was set when the panel was made: the level item is then the back item.
  bool isSubViewPanel() const { return createdInSubView_; }

 private:
  engine::MenuItemImage* addItem(const std::string& image, int tag, engine::Vec2 position);
  void Bounce(engine::Node* item, engine::FiniteTimeAction* then);
  void StopSceneInput();
  void BackToHub();
  void OpenByRoute();
  // The scene the previous or next item leads to ("" when none).
  const char* RouteScene() const;

  bool createdInSubView_ = false;
  bool doneTapped_ = false;
};
