#pragma once
// The phase start popup: a board drops in from above the stage with a talking girl and a caption,
// she says the line of the phase (`WhichPhase`), and a tap anywhere closes the board and starts
// the phase of the restaurant scene it sits on (the scene's ToolEntry), 1 s after the tap.
//
// No level carries it yet. A restaurant scene that adds it (scene->addChild(StartPopup::create()))
// must leave ToolEntry out of its own init: the popup is what calls it. On any other parent it
// starts nothing. Afterwards it stays as an invisible layer (the board at scale 0, the tap area
// hidden), taking no touch.
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "toolkit/SceneLayer.h"

class StartPopup : public SceneLayerOf<StartPopup> {
 public:
  static constexpr int kTapItemTag = 1000;

  bool init() override;

  // The caption and the voice of the phase, 1 s after init.
  void Start_Vocal(float dt = 0);
  // The end of the lip-sync (phases 6, 7, 9 and 10 only).
  void LipsDone(float dt = 0);
  // A random move of the girl, every 8 s until the phase starts.
  void randmAnim(float dt = 0);
  // The tap-anywhere item: accepted once, while the board is ready (opacity 255).
  void Button_TouchMethod(engine::Ref* sender);
  // Starts the phase of the scene the popup sits on.
  void StartPhase(float dt = 0);

  engine::Sprite* GetBoard() const { return board_; }
  engine::Label* GetCaption() const { return caption_; }
  engine::MenuItemImage* GetTapItem() const { return tapItem_; }
  engine::Menu* GetMenu() const { return menu_; }
  // Null when the girl's skeleton is missing.
  engine::SkeletonNode* GetGirl() const { return girl_; }

 private:
  engine::Sprite* board_ = nullptr;
  engine::Label* caption_ = nullptr;
  engine::MenuItemImage* tapItem_ = nullptr;
  engine::Menu* menu_ = nullptr;
  engine::SkeletonNode* girl_ = nullptr;
};
