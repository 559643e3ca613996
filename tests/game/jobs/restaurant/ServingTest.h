#pragma once
// The fixture of level 9's tests: the scene running with its tools in place, a finger on the
// scene layer's own points, and the gestures a child makes with each tool and in the popups.
#include <string>

#include <gtest/gtest.h>

#include "helpers/GameFixture.h"
#include "jobs/restaurant/HUDProgressLayer.h"
#include "jobs/restaurant/Phase5_Eating.h"

namespace serving {

using engine::Vec2;

// The towels hang above the finger (anchor at their bottom centre, 160 x 130): a finger here
// covers the spots named.
inline constexpr Vec2 kOverBothFaceSpots = {510, 500};
inline constexpr Vec2 kOverFaceSpot0 = {420, 500};
inline constexpr Vec2 kOverBodySpot = {516, 380};
inline constexpr Vec2 kOverTableDirt1And2 = {384, 200};
inline constexpr Vec2 kOverTableDirt0 = {607, 200};
// The glass is carried 40 left of and 70 above the finger; its box then holds (539, 541).
inline constexpr Vec2 kGlassToMouth = {540, 470};
inline constexpr Vec2 kAwayFromEverything = {300, 650};
// A spot is clean on its 79th covered move.
inline constexpr int kMovesToClean = 79;
// The burger popup's bun, where the recipe's slices are dropped.
inline constexpr Vec2 kOnTheBun = {521, 230};
inline constexpr Vec2 kOffTheBun = {380, 330};

inline std::string animationOn(engine::SkeletonNode* boy, int track = 1) {
  const engine::TrackEntry* entry = boy ? boy->getCurrent(track) : nullptr;
  return entry ? entry->getAnimationName() : std::string();
}

inline float slotAlpha(engine::SkeletonNode* boy, const std::string& slot) {
  const engine::SkeletonSlot* s = boy->findSlot(slot);
  return s ? s->getAlpha() : -1;
}

class ServingTest : public GameTest {
 public:
  // The scene running, its tools in place and input back (2.0 s after the entry).
  Phase5_Eating* openScene() {
    scene = open<Phase5_Eating>(Phase5_Eating::createScene());
    if (scene) h().advance(2.05);
    return scene;
  }
  LayerFinger finger() { return {h(), scene}; }
  Vec2 iconAt(int tool) const { return scene->icon(tool)->getPosition(); }
  // The finger down on a tool's icon.
  void pick(int tool) { finger().down(iconAt(tool)); }
  // `n` moves about `at`, each a unit apart from the one before so that every one is delivered.
  void rub(Vec2 at, int n) {
    for (int i = 0; i < n; ++i) finger().move(at + Vec2(i % 2 == 0 ? 1.0f : -1.0f, 0));
  }
  // The towel picked, its three spots rubbed clean, in one gesture (the finger stays down).
  void cleanAllSpots(int tool) {
    pick(tool);
    if (tool == Phase5_Eating::kBodyTowel) {
      rub(kOverBothFaceSpots, kMovesToClean);
      rub(kOverBodySpot, kMovesToClean);
    } else {
      rub(kOverTableDirt1And2, kMovesToClean);
      rub(kOverTableDirt0, kMovesToClean);
    }
  }
  void drinkTheJuice() {
    pick(Phase5_Eating::kGlass);
    finger().move({300, 520});
    finger().move(kGlassToMouth);
  }

  // ---- the popups ----
  // A tap on the icon, then the popup's growth.
  void openPopup(int tool) {
    finger().tap(iconAt(tool));
    h().advance(0.55);
  }
  void tapClose(const engine::Sprite* close) { finger().tap(close->getPosition()); }
  // An ingredient dragged from the grid and let go at `to`; its 0.3 s lock waited out.
  void dropIngredient(int i, Vec2 to = kOnTheBun) {
    finger().down(scene->ingredient(i)->getPosition());
    finger().move(to);
    finger().up(to);
    h().advance(0.35);
  }
  // An ingredient of the recipe or one outside it (1 to 6).
  int recipeIngredient(int k) const { return scene->recipeIngredient(k); }
  int notInRecipe(int n = 0) const {
    for (int i = 1; i <= Phase5_Eating::kIngredients; ++i) {
      bool inRecipe = false;
      for (int k = 0; k < Phase5_Eating::kRecipeSize; ++k) inRecipe = inRecipe || recipeIngredient(k) == i;
      if (!inRecipe && n-- == 0) return i;
    }
    return 0;
  }
  // The burger popup open, the recipe on the bun, the popup gone and the burger grown on the
  // plate (2.3 s after the third drop).
  void buildTheBurger() {
    openPopup(Phase5_Eating::kBurger);
    for (int k = 0; k < Phase5_Eating::kRecipeSize; ++k) dropIngredient(recipeIngredient(k));
    h().advance(2.0);
  }
  // The rocket popup opened the first time and its parts fallen into the row.
  void openRocketAndLetThePartsFall() {
    openPopup(Phase5_Eating::kRobot);
    h().advance(3.3);
  }
  // A piece dragged from where it lies and let go with its box on `to` (it is held 50 above the
  // finger); the 0.5 s lock waited out.
  void dropPiece(int i, Vec2 to) {
    finger().down(scene->robotPiece(i)->getPosition());
    finger().move(to - Vec2(0, 50));
    finger().up(to - Vec2(0, 50));
    h().advance(0.55);
  }
  HUDProgressLayer* hud() const { return scene->hud(); }

  Phase5_Eating* scene = nullptr;
};

}  // namespace serving
