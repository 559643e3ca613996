#include "screens/LevelRoutes.h"

#include <iterator>

#include "engine/core/Random.h"

// The level table: level -> the scene that plays it, and how the router fades to it.
namespace {
constexpr LevelRoute kLevelRoutes[] = {
    {1, "nanny", "BathView", nullptr, RouteTransition::Fade},
    {2, "nanny", "Dressup_View", nullptr, RouteTransition::Fade},
    {3, "nanny", "FeedView_Selection", nullptr, RouteTransition::Fade},
    {4, "nanny", "SleepView", nullptr, RouteTransition::Fade},
    {5, "nanny", "Paintselection", nullptr, RouteTransition::Fade},
    {6, "restaurant", "Phase1_GetReady", nullptr, RouteTransition::Fade},
    {7, "restaurant", "Phase2_FindObject", nullptr, RouteTransition::Fade},
    {8, "restaurant", "Phase8_DressSelection", nullptr, RouteTransition::Fade},
    {9, "restaurant", "Phase5_Eating", nullptr, RouteTransition::Fade},
    {10, "restaurant", "Phase3_PlateCollect", nullptr, RouteTransition::Fade},
    {11, "fire-fighting", "Ph6_RockOnRoad", nullptr, RouteTransition::Fade},
    {12, "fire-fighting", "Ph5_WoodOnRoad", nullptr, RouteTransition::Fade},
    {13, "fire-fighting", "ph8_truckView", nullptr, RouteTransition::Fade},
    {14, "fire-fighting", "ph9_buildingView", nullptr, RouteTransition::Fade},
    {15, "fire-fighting", "LevelScreen_New", nullptr, RouteTransition::Fade},
    {16, "fire-fighting", "Ph12_Kite_Saving", "Ph12_Cat_Saving", RouteTransition::RoundFade},
    {17, "fashion model", "Wakeup", nullptr, RouteTransition::Fade},
    {18, "fashion model", "Phase13_bedroomCleaning", nullptr, RouteTransition::Fade},
    {19, "fashion model", "Phase19_GymView", nullptr, RouteTransition::Fade},
    {20, "fashion model", "Phase2_BreakFast", nullptr, RouteTransition::Fade},
    {21, "fashion model", "Swimming_PhotoShoot", nullptr, RouteTransition::Fade},
    {22, "fashion model", "Phase20_JushView", nullptr, RouteTransition::Fade},
    {23, "fashion model", "Phase3", nullptr, RouteTransition::Fade},
    {24, "fashion model", "Phase12_FindDairy", nullptr, RouteTransition::Fade},
    {25, "fashion model", "Phase16_ShootingItems", nullptr, RouteTransition::Fade},
    {26, "fashion model", "Phase11_PhotoShoot", nullptr, RouteTransition::Fade},
    {27, "fashion model", "Phase17_AwardView", nullptr, RouteTransition::Fade},
};
constexpr bool routesInLevelOrder() {
  for (std::size_t i = 0; i < std::size(kLevelRoutes); ++i)
    if (kLevelRoutes[i].level != kFirstLevel + static_cast<int>(i)) return false;
  return std::size(kLevelRoutes) == kLastLevel - kFirstLevel + 1;
}
static_assert(routesInLevelOrder(), "one route per level, in level order");

}  // namespace

const LevelRoute* findLevelRoute(int level) {
  if (level < kFirstLevel || level > kLastLevel) return nullptr;
  return &kLevelRoutes[level - kFirstLevel];
}

const char* pickLevelScene(int level) {
  const LevelRoute* route = findLevelRoute(level);
  if (!route) return nullptr;
  if (!route->sceneWhenOdd) return route->scene;
  return (engine::random32() & 1u) ? route->sceneWhenOdd : route->scene;
}
