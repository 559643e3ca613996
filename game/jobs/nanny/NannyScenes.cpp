// The nanny scenes the frame opens by class name: the scenes of levels 1 to 5 and the
// settings panel's targets, each with its header included here.
#include "jobs/JobScenes.h"
#include "jobs/nanny/BathView.h"
#include "jobs/nanny/Dressup_View.h"
#include "jobs/nanny/FeedView_Selection.h"
#include "jobs/nanny/Paintselection.h"
#include "jobs/nanny/SleepView.h"

SceneList NannyScenes() {
  return {
      {"BathView", &BathView::createScene},
      {"Dressup_View", &Dressup_View::createScene},
      {"FeedView_Selection", &FeedView_Selection::createScene},
      {"Paintselection", &Paintselection::createScene},
      {"SleepView", &SleepView::createScene},
  };
}
