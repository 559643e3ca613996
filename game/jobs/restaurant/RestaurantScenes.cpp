// The restaurant scenes the frame opens by class name: the scenes of levels 6 to 10 (the
// introduction, the HUD and the result popup reach them by name), one line a scene.
#include "jobs/JobScenes.h"
#include "jobs/restaurant/Phase1_GetReady.h"
#include "jobs/restaurant/Phase2_FindObject.h"
#include "jobs/restaurant/Phase3_PlateCollect.h"
#include "jobs/restaurant/Phase5_Eating.h"
#include "jobs/restaurant/Phase8_DressSelection.h"

SceneList RestaurantScenes() {
  return {
      {"Phase1_GetReady", &Phase1_GetReady::createScene},
      {"Phase2_FindObject", &Phase2_FindObject::createScene},
      {"Phase8_DressSelection", &Phase8_DressSelection::createScene},
      {"Phase5_Eating", &Phase5_Eating::createScene},
      {"Phase3_PlateCollect", &Phase3_PlateCollect::createScene},
  };
}
