// The fire-fighting scenes the frame opens by class name: the scenes of levels 11, 12, 14 and
// 16 and the settings panel's targets. One line a scene as it lands, with its header included here:
//   {"Ph6_RockOnRoad", &Ph6_RockOnRoad::createScene},
#include "jobs/JobScenes.h"

SceneList FireMissionsScenes() { return {}; }
