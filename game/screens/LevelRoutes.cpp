#include "screens/LevelRoutes.h"

#include <iterator>
#include <map>
#include <string>

#include "engine/Log.h"
#include "engine/Random.h"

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

// The job scenes that are part of the build. Each is looked for by its header, so a job's
// scenes join the table when their files land, and the linker keeps them because this file
// names them.
// nanny
#if __has_include("jobs/nanny/BathView.h")
#include "jobs/nanny/BathView.h"
#define SCENE_BathView &BathView::createScene
#else
#define SCENE_BathView nullptr
#endif
#if __has_include("jobs/nanny/Dressup_View.h")
#include "jobs/nanny/Dressup_View.h"
#define SCENE_Dressup_View &Dressup_View::createScene
#else
#define SCENE_Dressup_View nullptr
#endif
#if __has_include("jobs/nanny/FeedView_Selection.h")
#include "jobs/nanny/FeedView_Selection.h"
#define SCENE_FeedView_Selection &FeedView_Selection::createScene
#else
#define SCENE_FeedView_Selection nullptr
#endif
#if __has_include("jobs/nanny/SleepView.h")
#include "jobs/nanny/SleepView.h"
#define SCENE_SleepView &SleepView::createScene
#else
#define SCENE_SleepView nullptr
#endif
#if __has_include("jobs/nanny/Paintselection.h")
#include "jobs/nanny/Paintselection.h"
#define SCENE_Paintselection &Paintselection::createScene
#else
#define SCENE_Paintselection nullptr
#endif
// restaurant
#if __has_include("jobs/restaurant/Phase1_GetReady.h")
#include "jobs/restaurant/Phase1_GetReady.h"
#define SCENE_Phase1_GetReady &Phase1_GetReady::createScene
#else
#define SCENE_Phase1_GetReady nullptr
#endif
#if __has_include("jobs/restaurant/Phase2_FindObject.h")
#include "jobs/restaurant/Phase2_FindObject.h"
#define SCENE_Phase2_FindObject &Phase2_FindObject::createScene
#else
#define SCENE_Phase2_FindObject nullptr
#endif
#if __has_include("jobs/restaurant/Phase8_DressSelection.h")
#include "jobs/restaurant/Phase8_DressSelection.h"
#define SCENE_Phase8_DressSelection &Phase8_DressSelection::createScene
#else
#define SCENE_Phase8_DressSelection nullptr
#endif
#if __has_include("jobs/restaurant/Phase5_Eating.h")
#include "jobs/restaurant/Phase5_Eating.h"
#define SCENE_Phase5_Eating &Phase5_Eating::createScene
#else
#define SCENE_Phase5_Eating nullptr
#endif
#if __has_include("jobs/restaurant/Phase3_PlateCollect.h")
#include "jobs/restaurant/Phase3_PlateCollect.h"
#define SCENE_Phase3_PlateCollect &Phase3_PlateCollect::createScene
#else
#define SCENE_Phase3_PlateCollect nullptr
#endif
// fire missions
#if __has_include("jobs/fire_missions/Ph6_RockOnRoad.h")
#include "jobs/fire_missions/Ph6_RockOnRoad.h"
#define SCENE_Ph6_RockOnRoad &Ph6_RockOnRoad::createScene
#else
#define SCENE_Ph6_RockOnRoad nullptr
#endif
#if __has_include("jobs/fire_missions/Ph5_WoodOnRoad.h")
#include "jobs/fire_missions/Ph5_WoodOnRoad.h"
#define SCENE_Ph5_WoodOnRoad &Ph5_WoodOnRoad::createScene
#else
#define SCENE_Ph5_WoodOnRoad nullptr
#endif
#if __has_include("jobs/fire_missions/ph9_buildingView.h")
#include "jobs/fire_missions/ph9_buildingView.h"
#define SCENE_ph9_buildingView &ph9_buildingView::createScene
#else
#define SCENE_ph9_buildingView nullptr
#endif
#if __has_include("jobs/fire_missions/Ph12_Cat_Saving.h")
#include "jobs/fire_missions/Ph12_Cat_Saving.h"
#define SCENE_Ph12_Cat_Saving &Ph12_Cat_Saving::createScene
#else
#define SCENE_Ph12_Cat_Saving nullptr
#endif
#if __has_include("jobs/fire_missions/Ph12_Kite_Saving.h")
#include "jobs/fire_missions/Ph12_Kite_Saving.h"
#define SCENE_Ph12_Kite_Saving &Ph12_Kite_Saving::createScene
#else
#define SCENE_Ph12_Kite_Saving nullptr
#endif
// fire workshop
#if __has_include("jobs/fire_workshop/ph8_truckView.h")
#include "jobs/fire_workshop/ph8_truckView.h"
#define SCENE_ph8_truckView &ph8_truckView::createScene
#else
#define SCENE_ph8_truckView nullptr
#endif
#if __has_include("jobs/fire_workshop/LevelScreen_New.h")
#include "jobs/fire_workshop/LevelScreen_New.h"
#define SCENE_LevelScreen_New &LevelScreen_New::createScene
#else
#define SCENE_LevelScreen_New nullptr
#endif
#if __has_include("jobs/fire_workshop/ph3_wash_view.h")
#include "jobs/fire_workshop/ph3_wash_view.h"
#define SCENE_ph3_wash_view &ph3_wash_view::createScene
#else
#define SCENE_ph3_wash_view nullptr
#endif
#if __has_include("jobs/fire_workshop/Ph10_TruckRepairing.h")
#include "jobs/fire_workshop/Ph10_TruckRepairing.h"
#define SCENE_Ph10_TruckRepairing &Ph10_TruckRepairing::createScene
#else
#define SCENE_Ph10_TruckRepairing nullptr
#endif
// fashion model
#if __has_include("jobs/fashion_model/Wakeup.h")
#include "jobs/fashion_model/Wakeup.h"
#define SCENE_Wakeup &Wakeup::createScene
#else
#define SCENE_Wakeup nullptr
#endif
#if __has_include("jobs/fashion_model/Phase13_bedroomCleaning.h")
#include "jobs/fashion_model/Phase13_bedroomCleaning.h"
#define SCENE_Phase13_bedroomCleaning &Phase13_bedroomCleaning::createScene
#else
#define SCENE_Phase13_bedroomCleaning nullptr
#endif
#if __has_include("jobs/fashion_model/Phase19_GymView.h")
#include "jobs/fashion_model/Phase19_GymView.h"
#define SCENE_Phase19_GymView &Phase19_GymView::createScene
#else
#define SCENE_Phase19_GymView nullptr
#endif
#if __has_include("jobs/fashion_model/Phase2_BreakFast.h")
#include "jobs/fashion_model/Phase2_BreakFast.h"
#define SCENE_Phase2_BreakFast &Phase2_BreakFast::createScene
#else
#define SCENE_Phase2_BreakFast nullptr
#endif
#if __has_include("jobs/fashion_model/Swimming_PhotoShoot.h")
#include "jobs/fashion_model/Swimming_PhotoShoot.h"
#define SCENE_Swimming_PhotoShoot &Swimming_PhotoShoot::createScene
#else
#define SCENE_Swimming_PhotoShoot nullptr
#endif
#if __has_include("jobs/fashion_model/Phase20_JushView.h")
#include "jobs/fashion_model/Phase20_JushView.h"
#define SCENE_Phase20_JushView &Phase20_JushView::createScene
#else
#define SCENE_Phase20_JushView nullptr
#endif
#if __has_include("jobs/fashion_model/Phase3.h")
#include "jobs/fashion_model/Phase3.h"
#define SCENE_Phase3 &Phase3::createScene
#else
#define SCENE_Phase3 nullptr
#endif
#if __has_include("jobs/fashion_model/Phase12_FindDairy.h")
#include "jobs/fashion_model/Phase12_FindDairy.h"
#define SCENE_Phase12_FindDairy &Phase12_FindDairy::createScene
#else
#define SCENE_Phase12_FindDairy nullptr
#endif
#if __has_include("jobs/fashion_model/Phase16_ShootingItems.h")
#include "jobs/fashion_model/Phase16_ShootingItems.h"
#define SCENE_Phase16_ShootingItems &Phase16_ShootingItems::createScene
#else
#define SCENE_Phase16_ShootingItems nullptr
#endif
#if __has_include("jobs/fashion_model/Phase11_PhotoShoot.h")
#include "jobs/fashion_model/Phase11_PhotoShoot.h"
#define SCENE_Phase11_PhotoShoot &Phase11_PhotoShoot::createScene
#else
#define SCENE_Phase11_PhotoShoot nullptr
#endif
#if __has_include("jobs/fashion_model/Phase17_AwardView.h")
#include "jobs/fashion_model/Phase17_AwardView.h"
#define SCENE_Phase17_AwardView &Phase17_AwardView::createScene
#else
#define SCENE_Phase17_AwardView nullptr
#endif

namespace {

struct BuiltScene {
  const char* name;
  SceneFactory factory;  // null: not built yet
};

// Every scene class the frame opens by name: the router's and the settings panel's targets.
constexpr BuiltScene kBuiltScenes[] = {
    {"BathView", SCENE_BathView},
    {"Dressup_View", SCENE_Dressup_View},
    {"FeedView_Selection", SCENE_FeedView_Selection},
    {"SleepView", SCENE_SleepView},
    {"Paintselection", SCENE_Paintselection},
    {"Phase1_GetReady", SCENE_Phase1_GetReady},
    {"Phase2_FindObject", SCENE_Phase2_FindObject},
    {"Phase8_DressSelection", SCENE_Phase8_DressSelection},
    {"Phase5_Eating", SCENE_Phase5_Eating},
    {"Phase3_PlateCollect", SCENE_Phase3_PlateCollect},
    {"Ph6_RockOnRoad", SCENE_Ph6_RockOnRoad},
    {"Ph5_WoodOnRoad", SCENE_Ph5_WoodOnRoad},
    {"ph9_buildingView", SCENE_ph9_buildingView},
    {"Ph12_Cat_Saving", SCENE_Ph12_Cat_Saving},
    {"Ph12_Kite_Saving", SCENE_Ph12_Kite_Saving},
    {"ph8_truckView", SCENE_ph8_truckView},
    {"LevelScreen_New", SCENE_LevelScreen_New},
    {"ph3_wash_view", SCENE_ph3_wash_view},
    {"Ph10_TruckRepairing", SCENE_Ph10_TruckRepairing},
    {"Wakeup", SCENE_Wakeup},
    {"Phase13_bedroomCleaning", SCENE_Phase13_bedroomCleaning},
    {"Phase19_GymView", SCENE_Phase19_GymView},
    {"Phase2_BreakFast", SCENE_Phase2_BreakFast},
    {"Swimming_PhotoShoot", SCENE_Swimming_PhotoShoot},
    {"Phase20_JushView", SCENE_Phase20_JushView},
    {"Phase3", SCENE_Phase3},
    {"Phase12_FindDairy", SCENE_Phase12_FindDairy},
    {"Phase16_ShootingItems", SCENE_Phase16_ShootingItems},
    {"Phase11_PhotoShoot", SCENE_Phase11_PhotoShoot},
    {"Phase17_AwardView", SCENE_Phase17_AwardView},
};

std::map<std::string, SceneFactory, std::less<>>& registered() {
  static std::map<std::string, SceneFactory, std::less<>> factories;
  return factories;
}

SceneFactory builtFactory(std::string_view className) {
  for (const BuiltScene& s : kBuiltScenes)
    if (className == s.name) return s.factory;
  return nullptr;
}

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

SceneFactory findSceneFactory(std::string_view className) {
  auto& factories = registered();
  if (auto it = factories.find(className); it != factories.end()) return it->second;
  return builtFactory(className);
}

engine::Scene* createSceneNamed(std::string_view className) {
  SceneFactory factory = findSceneFactory(className);
  if (!factory) {
    std::string name(className);
    engine::logPrint(engine::LogPriority::Info, "main", "%s is not part of the build yet: no scene change",
                     name.c_str());
    return nullptr;
  }
  return factory();
}

bool isSceneBuilt(std::string_view className) { return builtFactory(className) != nullptr; }

void registerSceneFactory(std::string_view className, SceneFactory factory) {
  auto& factories = registered();
  if (!factory) {
    if (auto it = factories.find(className); it != factories.end()) factories.erase(it);
    return;
  }
  factories.insert_or_assign(std::string(className), factory);
}

void clearRegisteredSceneFactories() { registered().clear(); }
