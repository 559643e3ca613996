// The fashion-model scenes the frame opens by class name: the scenes of levels 17 to 27 and the
// targets of its panel. One line a scene as it lands, with its header included here:
//   {"Wakeup", &Wakeup::createScene},
#include "jobs/JobScenes.h"

SceneList FashionModelScenes() { return {}; }
