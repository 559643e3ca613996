#pragma once
// The truck repair's inside-injury view: opened by the inside-injury tool dropped on the damaged
// body panel, it asks for three of five metal parts, which go into the hole, and the hole is welded.
#include "jobs/fire_workshop/RepairView.h"

class RepairInsideView : public RepairView {
 public:
  using RepairView::RepairView;

  // The tool dropped on the panel: the view slides down over the truck.
  void Open();
  // One metal part hops (every 3 s until three are placed).
  void scalling_effect();
};
