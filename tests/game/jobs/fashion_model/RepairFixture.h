#pragma once
// The equipment repair scene of level 25 played with a finger: what its tests and the mini-games'
// tests share. A drag takes an item from its home to where the hand marks its equipment; a repair
// popup opens on the way.
//
//   class MyRepairTest : public RepairTest {};
//   TEST_F(MyRepairTest, ...) {
//     openRepair();
//     openItem(1);                  // the bulb's popup, its mini-game built
//     finger().down(...); ...
//     finishRepair();               // what a mini-game's last step leads to, 0.5 s later
//   }
#include "engine/scene/Director.h"
#include "game/jobs/fashion_model/FashionFixture.h"
#include "jobs/fashion_model/Phase16_ShootingItems.h"

class RepairTest : public FashionTest {
 protected:
  using Repair = Phase16_ShootingItems;

  void SetUp() override {
    FashionTest::SetUp();
    standInFor("Phase16_ShootingView");
  }

  Repair* openRepair() {
    repair = openScene<Repair>();
    return repair;
  }

  engine::Sprite* item(int n) const { return repair->panelItems[static_cast<std::size_t>(n)]; }
  engine::Vec2 home(int n) const { return repair->itemHomes[static_cast<std::size_t>(n)]; }

  // The finger's point that brings the held item (70 above it) onto the hand's box (its top-left
  // corner on the hint point).
  engine::Vec2 onHand() const {
    const engine::Rect hand = repair->hintHand->getBoundingBox();
    return hand.center() - engine::Vec2(0, 70);
  }

  // Shows the page of item n (a tap on the live arrow when it is on the other page).
  void showPageOf(int n) {
    const bool firstPage = n < Repair::kFirstPageItems;
    if (item(n)->getScale() == 1.0f) return;
    finger().tap((firstPage ? repair->upArrow : repair->downArrow)->getPosition());
    h().advance(0.45);
  }

  // Picks item n up and carries it to its equipment; the finger stays down (the popup is open).
  void carryToEquipment(int n) {
    showPageOf(n);
    finger().down(home(n));
    finger().move(onHand());
  }

  // Item n's repair popup, opened the way a child opens it; the finger lifted.
  void openItem(int n) {
    carryToEquipment(n);
    finger().up(onHand());
  }

  // What a mini-game's last step does, and the popup's close 0.5 s later.
  void finishRepair() {
    repair->FinishRepair();
    h().advance(0.55);
  }

  bool touchListenerOn() const { return repair->getTouchListener()->isEnabled(); }

  Repair* repair = nullptr;
};
