// The fire-fighting scenes the frame opens by class name: the scenes of levels 11, 12, 14 and
// 16 and the settings panel's targets, each with its header included here.
#include "jobs/JobScenes.h"
#include "jobs/fire_missions/Ph12_Cat_Saving.h"
#include "jobs/fire_missions/Ph12_Kite_Saving.h"
#include "jobs/fire_missions/Ph5_WoodOnRoad.h"
#include "jobs/fire_missions/Ph6_RockOnRoad.h"
#include "jobs/fire_missions/ph9_buildingView.h"

SceneList FireMissionsScenes() {
  return {
      {"Ph6_RockOnRoad", &Ph6_RockOnRoad::createScene},     {"Ph5_WoodOnRoad", &Ph5_WoodOnRoad::createScene},
      {"ph9_buildingView", &ph9_buildingView::createScene}, {"Ph12_Kite_Saving", &Ph12_Kite_Saving::createScene},
      {"Ph12_Cat_Saving", &Ph12_Cat_Saving::createScene},
  };
}
