// The fire-truck workshop scenes the frame opens by class name: the scenes of levels 13 and 15
// and the settings panel's targets. One line a scene as it lands, with its header included here:
//   {"ph8_truckView", &ph8_truckView::createScene},
#include "jobs/JobScenes.h"
#include "jobs/fire_workshop/LevelScreen_New.h"
#include "jobs/fire_workshop/Ph10_TruckRepairing.h"
#include "jobs/fire_workshop/Ph3_PetrolFilling.h"
#include "jobs/fire_workshop/ph3_wash_view.h"
#include "jobs/fire_workshop/ph8_truckView.h"

SceneList FireWorkshopScenes() {
  return {
      {"ph8_truckView", &ph8_truckView::createScene},
      {"LevelScreen_New", &LevelScreen_New::createScene},
      {"ph3_wash_view", &ph3_wash_view::createScene},
      {"Ph10_TruckRepairing", &Ph10_TruckRepairing::createScene},
      {"Ph3_PetrolFilling", &Ph3_PetrolFilling::createScene},  // no level opens it
  };
}
