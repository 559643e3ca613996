#pragma once
// The truck repair's engine view: opened by a tap on the bonnet once the headlight works, behind
// the iris; it ends in the scene's finale (levelcmpt).
#include "jobs/fire_workshop/RepairView.h"

class RepairEngineView : public RepairView {
 public:
  using RepairView::RepairView;
};
