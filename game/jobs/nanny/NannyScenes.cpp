// The nanny scenes the frame opens by class name: the scenes of levels 1 to 5 and the
// settings panel's targets. One line a scene as it lands, with its header included here:
//   {"BathView", &BathView::createScene},
#include "jobs/JobScenes.h"
#include "jobs/nanny/Paintselection.h"

SceneList NannyScenes() { return {{"Paintselection", &Paintselection::createScene}}; }
