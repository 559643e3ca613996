#pragma once
// The popup that ends every restaurant level, opened by the HUD as its child (Levelcompleted or
// LevelFailed). Success or failure is fixed when it is made, from `isLevlCompleted`; it reads
// `NoOfStar`, `WhichPhase`, `waitressview` and `LanguageID`.
//
// Success: the girl cheers, up to three stars pop in at 2.0, 2.5 and 3.0 s, the best star count
// of the level is kept in the store ("Level_Star_%d" with `WhichPhase` - 1, written only when
// higher) and Next pulses (on the last level Level pulses, and there is no Next). Failure: the girl
// is sad, no star, nothing stored, no pulse, no Next. Its background covers the whole screen and
// takes every touch, so nothing under it (the HUD's buttons, the scene) can be reached; only its
// own buttons end it: Replay (the level's introduction), Level (the level selection) and Next (the
// next level's introduction).
#include <functional>
#include <string>

#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "toolkit/SceneLayer.h"

class LevelCompleteFail : public SceneLayerOf<LevelCompleteFail> {
 public:
  static constexpr int kBackgroundTag = 1000;
  static constexpr int kReplayTag = 1001;
  static constexpr int kLevelTag = 1002;
  static constexpr int kNextTag = 1003;
  // A best-stars value outside 0..kMaxStars is taken as unreadable.
  static constexpr int kMaxStars = 3;

  bool init() override;

  // The call-back of all four items, told apart by their tags. One navigation is accepted: it
  // switches input off and the popup goes 0.6 s later, at the end of the button's squash.
  void Button_TouchMethod(engine::Ref* sender);
  void callReplay();
  void callLevel();
  void callNext();

  // "other button.mp3".
  void Tap_Sound();

  // The store key of the best stars of a phase ("Level_Star_%d" with `phase` - 1).
  static std::string BestStarsKey(int phase);

  bool isSuccess() const { return success_; }
  engine::MenuItemImage* GetBackgroundItem() const { return backgroundItem_; }
  engine::MenuItemImage* GetReplayItem() const { return replayItem_; }
  engine::MenuItemImage* GetLevelItem() const { return levelItem_; }
  engine::MenuItemImage* GetNextItem() const { return nextItem_; }
  engine::Menu* GetReplayMenu() const { return replayMenu_; }
  engine::Menu* GetLevelMenu() const { return levelMenu_; }
  engine::Menu* GetNextMenu() const { return nextMenu_; }
  // Star i (0 to 2); null when its picture is missing.
  engine::Sprite* GetStar(int i) const { return i >= 0 && i < kMaxStars ? stars_[i] : nullptr; }
  // The girl; null when her skeleton is missing.
  engine::SkeletonNode* GetGirl() const { return girl_; }
  // The caption: a sprite, or a label when `LanguageID` is not 13.
  engine::Node* GetCaption() const { return caption_; }

 private:
  engine::MenuItemImage* addItem(const char* image, int tag, engine::Menu** menu, engine::Vec2 position);
  void addCaption();
  void ShowSuccess();
  void ShowFailure();
  void StoreBestStars();
  // Level 10 and every failure: Replay and Level move in, Next is hidden and parked off stage.
  void LayOutWithoutNext();
  bool Leave(const std::function<engine::Scene*()>& next, SceneFade fade, float seconds);

  bool success_ = false;
  bool chosen_ = false;
  engine::MenuItemImage* backgroundItem_ = nullptr;
  engine::Sprite* circle_ = nullptr;
  engine::SkeletonNode* girl_ = nullptr;
  engine::Sprite* panel_ = nullptr;
  engine::Sprite* stars_[kMaxStars] = {};
  engine::MenuItemImage* replayItem_ = nullptr;
  engine::MenuItemImage* levelItem_ = nullptr;
  engine::MenuItemImage* nextItem_ = nullptr;
  engine::Menu* replayMenu_ = nullptr;
  engine::Menu* levelMenu_ = nullptr;
  engine::Menu* nextMenu_ = nullptr;
  engine::Node* caption_ = nullptr;
};
