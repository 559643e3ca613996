#pragma once
// Level 15: the workshop chooser. A popup on the road offers the truck wash and the truck repair
// (a choice bursts, bounces and opens its scene a second later; the last choice tapped wins) and
// a home button back to the level selection. No settings panel, no award screen; the back key
// leads home from 1 s on. The first way out wins: leaving cancels a choice still pending.
#include <array>

#include "state/Globals.h"
#include "toolkit/KeptInGlobal.h"
#include "toolkit/SceneLayer.h"

namespace engine {
class Menu;
class MenuItemImage;
class Ref;
class Sprite;
}  // namespace engine

class LevelScreen_New : public SceneLayerOf<LevelScreen_New> {
 public:
  // The popup's buttons' tags.
  static constexpr int kRepairTag = 6000;
  static constexpr int kWashTag = 7000;
  static constexpr int kHomeTag = 8000;
  static constexpr int kCoveredHomeTag = 9000;  // under the blocker, never touched

  bool init() override;
  std::string className() const override { return "LevelScreen_New"; }

  void Start_Vocal(float dt = 0);
  void open_rep_wash_layer();
  void button_touched(engine::Ref* sender);
  void open_level_training(float dt = 0);
  void LevelScreenReplace();

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;

  int lastTag() const { return lastTag_; }
  engine::Sprite* background() const { return chooserBackground_; }
  engine::Layer* popup() const { return chooserPopup_; }
  // The popup's items in the order they are added: covered home, blocker, panel, repair, wash,
  // home (null where a picture is missing).
  static constexpr std::size_t kItems = 6;
  engine::MenuItemImage* item(std::size_t k) const { return items_[k]; }

 private:
  void LeaveHome(engine::MenuItemImage* button);

  engine::Sprite* chooserBackground_ = nullptr;
  engine::Layer* chooserPopup_ = nullptr;
  std::array<engine::MenuItemImage*, kItems> items_{};
  int lastTag_ = 0;
  KeptInGlobal<ParticleSetup> particles_{P1ParObj};
};
