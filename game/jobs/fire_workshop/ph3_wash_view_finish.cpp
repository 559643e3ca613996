// The truck wash after the soap: the shower, the underbody fountain, the dryer, the shine and the
// exit through the shutter. Not played yet: once the soap is on, the shower icon pulses and the
// settings panel leads on.
#include "jobs/fire_workshop/ph3_wash_view.h"

void ph3_wash_view::ShowerTap() {}
void ph3_wash_view::FountainTap() {}
void ph3_wash_view::DryerTap() {}
void ph3_wash_view::ShinerTap() {}
void ph3_wash_view::ExitTap() {}
void ph3_wash_view::ShowerDrag() {}
void ph3_wash_view::DryerDrag() {}
void ph3_wash_view::ShowerRelease() {}
void ph3_wash_view::DryerRelease() {}
