#pragma once
// The truck repair's bulb view: opened by a tap on the broken headlight once the air pump is
// fitted, its two wires are joined, the broken bulb pulled out, the new one put in and fastened,
// and the switch pressed.
#include "jobs/fire_workshop/RepairView.h"

class RepairBulbView : public RepairView {
 public:
  using RepairView::RepairView;
};
