#include "jobs/fire_workshop/RepairInsideView.h"

#include "jobs/fire_workshop/Ph10_TruckRepairing.h"

void RepairInsideView::Open() {}

void RepairInsideView::scalling_effect() {}
