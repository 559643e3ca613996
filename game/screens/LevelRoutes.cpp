/*
 * Maps a level number to the class whose scene plays it, by indexing a constant table. A lookup
 * checks the level's range and then takes its row directly, which works because the compiler
 * verifies that the rows run in level order without gaps. Picking a scene adds a random choice
 * where a row names a second class, and asks the scene registry which of the two can be made. The
 * table is constant, so no state is kept here between calls.
 */
#include "screens/LevelRoutes.h"

#include <iterator>

#include "engine/core/Random.h"
#include "toolkit/SceneRegistry.h"

// The level table: level -> the scene that plays it, and how the router fades to it.
namespace {
constexpr LevelRoute kLevelRoutes[] = {
    {1, "nanny", "BathView", nullptr, SceneFade::Fade},
    {2, "nanny", "Dressup_View", nullptr, SceneFade::Fade},
    {3, "nanny", "FeedView_Selection", nullptr, SceneFade::Fade},
    {4, "nanny", "SleepView", nullptr, SceneFade::Fade},
    {5, "nanny", "Paintselection", nullptr, SceneFade::Fade},
    {6, "restaurant", "Phase1_GetReady", nullptr, SceneFade::Fade},
    {7, "restaurant", "Phase2_FindObject", nullptr, SceneFade::Fade},
    {8, "restaurant", "Phase8_DressSelection", nullptr, SceneFade::Fade},
    {9, "restaurant", "Phase5_Eating", nullptr, SceneFade::Fade},
    {10, "restaurant", "Phase3_PlateCollect", nullptr, SceneFade::Fade},
    {11, "fire-fighting", "Ph6_RockOnRoad", nullptr, SceneFade::Fade},
    {12, "fire-fighting", "Ph5_WoodOnRoad", nullptr, SceneFade::Fade},
    {13, "fire-fighting", "ph8_truckView", nullptr, SceneFade::Fade},
    {14, "fire-fighting", "ph9_buildingView", nullptr, SceneFade::Fade},
    {15, "fire-fighting", "LevelScreen_New", nullptr, SceneFade::Fade},
    {16, "fire-fighting", "Ph12_Kite_Saving", "Ph12_Cat_Saving", SceneFade::RoundFade},
    {17, "fashion model", "Wakeup", nullptr, SceneFade::Fade},
    {18, "fashion model", "Phase13_bedroomCleaning", nullptr, SceneFade::Fade},
    {19, "fashion model", "Phase19_GymView", nullptr, SceneFade::Fade},
    {20, "fashion model", "Phase2_BreakFast", nullptr, SceneFade::Fade},
    {21, "fashion model", "Swimming_PhotoShoot", nullptr, SceneFade::Fade},
    {22, "fashion model", "Phase20_JushView", nullptr, SceneFade::Fade},
    {23, "fashion model", "Phase3", nullptr, SceneFade::Fade},
    {24, "fashion model", "Phase12_FindDairy", nullptr, SceneFade::Fade},
    {25, "fashion model", "Phase16_ShootingItems", nullptr, SceneFade::Fade},
    {26, "fashion model", "Phase11_PhotoShoot", nullptr, SceneFade::Fade},
    {27, "fashion model", "Phase17_AwardView", nullptr, SceneFade::Fade},
};
// Evaluated at compile time: row i must hold level kFirstLevel + i, and the row count must equal
// 27 - 1 + 1 = 27. findLevelRoute's indexing relies on both.
constexpr bool routesInLevelOrder() {
  for (std::size_t i = 0; i < std::size(kLevelRoutes); ++i)
    if (kLevelRoutes[i].level != kFirstLevel + static_cast<int>(i)) return false;
  return std::size(kLevelRoutes) == kLastLevel - kFirstLevel + 1;
}
static_assert(routesInLevelOrder(), "one route per level, in level order");

}  // namespace

const LevelRoute* findLevelRoute(int level) {
  if (level < kFirstLevel || level > kLastLevel) return nullptr;
  // Level 16 reads row 15. A skipped or swapped row would open another level's scene, which the
  // static_assert turns into a build error.
  return &kLevelRoutes[level - kFirstLevel];
}

const char* pickLevelScene(int level) {
  const LevelRoute* route = findLevelRoute(level);
  if (!route) return nullptr;
  // Rows with a single class leave before the random draw and without asking the registry, so the
  // name comes back even when its scene cannot be made.
  if (!route->sceneWhenOdd) return route->scene;
  const bool odd = engine::random32() & 1u;
  // With an odd draw and only Ph12_Kite_Saving registered, `drawn` is Ph12_Cat_Saving and the Kite
  // class is returned. When both or neither are registered, the draw stands.
  const char* drawn = odd ? route->sceneWhenOdd : route->scene;
  const char* other = odd ? route->scene : route->sceneWhenOdd;
  // While only one of the two is part of the build, every draw opens that one: the other would
  // leave the player on the introduction with nothing to tap.
  return findSceneFactory(drawn) || !findSceneFactory(other) ? drawn : other;
}
