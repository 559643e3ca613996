#pragma once
// The fixture of level 9's tests: the scene running with its tools in place, a finger on the
// scene layer's own points, and the gestures a child makes with each tool and in the popups.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/Harness.h"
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

// The scene's pictures by image name (tables of the scene restated): the tools' icons and what the
// finger carries, the robot's parts and loose pieces, where the pieces wait in their row.
inline constexpr const char* kToolIcons[Phase5_Eating::kTools] = {"Phase5_burger.png", "Phase5_Juice Glass.png",
                                                                  "Phase5_Towel on Body.png",
                                                                  "Phase5_Towel on Table.png", "Phase5_Robot.png"};
inline constexpr const char* kDragObjects[Phase5_Eating::kTools] = {
    "Phase4_Hair_pimple remover.png", "Phase5_Glass Back.png", "Phase5_Towel_Usable.png",
    "Phase5_Towel on Table for use.png", "Phase4_Hair_Stone01.png"};
inline constexpr const char* kRobotParts[Phase5_Eating::kRobotPieces] = {
    "Phase5_Roket_Eyes.png", "Phase5_Roket_Left Ear.png", "Phase5_Roket_Left Hand.png", "Phase6_Right Ear Cut.png",
    "Phase6_Right hand - Cut.png"};
inline constexpr const char* kRobotPieces[Phase5_Eating::kRobotPieces] = {
    "Phase5_Roket_Eyes.png", "Phase5_Roket_Left Ear.png", "Phase5_Roket_Left Hand.png", "Phase5_Roket_Right Hand-1.png",
    "Phase5_Roket_Right hand.png"};
inline constexpr Vec2 kRowSlots[Phase5_Eating::kRobotPieces] = {
    {183, 233}, {283, 233}, {383, 233}, {483, 233}, {583, 233}};
inline constexpr int kFirstPlacedSliceTag = 201;  // the slices on the bun: 201, 202, 203

// The nodes showing `image`, back to front, as sprites.
inline std::vector<engine::Sprite*> spritesOf(const std::string& image) {
  std::vector<engine::Sprite*> sprites;
  for (engine::Node* node : engine::testing::findAllImages(image))
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) sprites.push_back(sprite);
  return sprites;
}
// The nth (back to front) node showing `image`; null (and a failure) when there is none.
inline engine::Sprite* spriteOf(const std::string& image, std::size_t nth = 0) {
  const std::vector<engine::Sprite*> sprites = spritesOf(image);
  EXPECT_LT(nth, sprites.size()) << image;
  return nth < sprites.size() ? sprites[nth] : nullptr;
}

class ServingTest : public GameTest {
 public:
  // The scene running, its tools in place and input back (2.0 s after the entry).
  Phase5_Eating* openScene() {
    scene = open<Phase5_Eating>(Phase5_Eating::createScene());
    if (!scene) return nullptr;
    findPictures();
    h().advance(2.05);
    return scene;
  }
  const Phase5_Eating::State& state() const { return scene->state(); }

  // The pictures, found once the scene is built: later some change their z-order or picture.
  // Pictures of one image come in the order the scene drew them.
  void findPictures() {
    for (int t = 1; t <= Phase5_Eating::kTools; ++t) {
      icons[t - 1] = spriteOf(kToolIcons[t - 1]);
      dragObjects[t - 1] = spriteOf(kDragObjects[t - 1]);
      for (engine::Node* child : icons[t - 1]->getChildren())
        if (child->imageName() == "Common_Right.png") ticks[t - 1] = dynamic_cast<engine::Sprite*>(child);
    }
    // The face's two markers (drawn beneath everything), then the shirt's dirt; the table's three.
    bodyDirt = {spriteOf("Phase5_Dirt_1_On_Face.png", 0), spriteOf("Phase5_Tirt_2_On_Table.png"),
                spriteOf("Phase5_Dirt_1_On_Face.png", 1)};
    tableDirt = {spriteOf("Phase5_Dirt_1_On_Table.png", 0), spriteOf("Phase5_Dirt_2_On_Table.png"),
                 spriteOf("Phase5_Dirt_1_On_Table.png", 1)};
    const std::vector<engine::Sprite*> hintArrows = spritesOf("Common_hint_Arrow.png");
    for (std::size_t k = 0; k < arrows.size() && k < hintArrows.size(); ++k) arrows[k] = hintArrows[k];
    // The plate's burger is drawn before the popup's bun.
    plateBurger = spriteOf("Phase5_bread_bottom_1-hd copy.png", 0);
    bun = spriteOf("Phase5_bread_bottom_1-hd copy.png", 1);
    // The grid's ingredients, then the recipe's copies of three of them.
    for (int i = 1; i <= Phase5_Eating::kIngredients; ++i) ingredients[i - 1] = spriteOf(ingredientImage(i));
    for (int k = 0; k < Phase5_Eating::kRecipeSize; ++k)
      recipePictures[k] = spriteOf(ingredientImage(recipeIngredient(k)), 1);
    burgerClose = spriteOf("Phase1_mouth-Close.png", 0);
    rocketClose = spriteOf("Phase1_mouth-Close.png", 1);
    robotSprite = spriteOf("Phase5_Roket_Robot.png");
    flameSprite = spriteOf("Phase5_Ani_1.png");
    // A part of the robot is drawn with it, before the loose piece of the same picture.
    for (int i = 0; i < Phase5_Eating::kRobotPieces; ++i) {
      parts[i] = spriteOf(kRobotParts[i], 0);
      pieces[i] = spritesOf(kRobotPieces[i]).back();
      pieceHomes[i] = pieces[i]->getPosition();
    }
  }
  static std::string ingredientImage(int i) { return "Phase5_BurgerItem" + std::to_string(i) + ".png"; }

  engine::Sprite* icon(int tool) const { return icons[tool - 1]; }
  engine::Sprite* dragObject(int tool) const { return dragObjects[tool - 1]; }
  engine::Sprite* tick(int tool) const { return ticks[tool - 1]; }
  engine::Sprite* dirt(int tool, int spot) const {
    return tool == Phase5_Eating::kBodyTowel    ? bodyDirt[spot]
           : tool == Phase5_Eating::kTableTowel ? tableDirt[spot]
                                                : nullptr;
  }
  engine::Sprite* arrow(int k) const { return arrows[k]; }
  engine::SkeletonNode* boy() const { return childOfClass<engine::SkeletonNode>(scene); }
  engine::Sprite* tableBurger() const { return plateBurger; }
  engine::Sprite* ingredient(int i) const { return ingredients[i - 1]; }
  engine::Sprite* recipePicture(int k) const { return recipePictures[k]; }
  engine::Sprite* bunBottom() const { return bun; }
  engine::Sprite* burgerCloseButton() const { return burgerClose; }
  engine::Sprite* rocketCloseButton() const { return rocketClose; }
  // The slice in the finger: the newest one not on the bun (tagged from 100 on); null when none is held.
  engine::Sprite* heldSlice() const {
    if (state().heldIngredient == 0) return nullptr;
    engine::Sprite* newest = nullptr;
    for (engine::Node* child : scene->GetBurgerLayer()->getChildren())
      if (child->getTag() >= 100 && child->getTag() < 200 && (!newest || child->getTag() > newest->getTag()))
        newest = dynamic_cast<engine::Sprite*>(child);
    return newest;
  }
  engine::Sprite* placedSlice(int n) const {
    return dynamic_cast<engine::Sprite*>(scene->GetBurgerLayer()->getChildByTag(kFirstPlacedSliceTag + n));
  }
  engine::Sprite* robot() const { return robotSprite; }
  engine::Sprite* robotPart(int i) const { return parts[i]; }
  engine::Sprite* robotPiece(int i) const { return pieces[i]; }
  engine::Sprite* flame() const { return flameSprite; }
  Vec2 pieceHome(int i) const { return pieceHomes[i]; }
  static Vec2 rowSlot(int i) { return kRowSlots[i]; }

  LayerFinger finger() { return {h(), scene}; }
  Vec2 iconAt(int tool) const { return icon(tool)->getPosition(); }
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
    finger().down(ingredient(i)->getPosition());
    finger().move(to);
    finger().up(to);
    h().advance(0.35);
  }
  // An ingredient of the recipe or one outside it (1 to 6).
  int recipeIngredient(int k) const { return state().order[k] + 1; }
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
    finger().down(robotPiece(i)->getPosition());
    finger().move(to - Vec2(0, 50));
    finger().up(to - Vec2(0, 50));
    h().advance(0.55);
  }
  HUDProgressLayer* hud() const { return scene->hud(); }

  Phase5_Eating* scene = nullptr;
  std::array<engine::Sprite*, Phase5_Eating::kTools> icons{}, dragObjects{}, ticks{};
  std::array<engine::Sprite*, Phase5_Eating::kSpots> bodyDirt{}, tableDirt{};
  std::array<engine::Sprite*, Phase5_Eating::kArrows> arrows{};
  engine::Sprite* plateBurger = nullptr;
  engine::Sprite* bun = nullptr;
  std::array<engine::Sprite*, Phase5_Eating::kIngredients> ingredients{};
  std::array<engine::Sprite*, Phase5_Eating::kRecipeSize> recipePictures{};
  engine::Sprite* burgerClose = nullptr;
  engine::Sprite* rocketClose = nullptr;
  engine::Sprite* robotSprite = nullptr;
  engine::Sprite* flameSprite = nullptr;
  std::array<engine::Sprite*, Phase5_Eating::kRobotPieces> parts{}, pieces{};
  std::array<Vec2, Phase5_Eating::kRobotPieces> pieceHomes{};
};

}  // namespace serving
