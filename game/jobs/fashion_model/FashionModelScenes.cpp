// The fashion-model scenes the frame opens by class name: the scenes of levels 17 to 27 and the
// targets of its panel. One line a scene as it lands, with its header included here. The teeth
// scene and the studio shoot are not: only the wake-up and the equipment repair open them.
#include "jobs/JobScenes.h"
#include "jobs/fashion_model/Phase11_PhotoShoot.h"
#include "jobs/fashion_model/Phase12_FindDairy.h"
#include "jobs/fashion_model/Phase13_bedroomCleaning.h"
#include "jobs/fashion_model/Phase16_ShootingItems.h"
#include "jobs/fashion_model/Phase17_AwardView.h"
#include "jobs/fashion_model/Phase19_GymView.h"
#include "jobs/fashion_model/Phase20_JushView.h"
#include "jobs/fashion_model/Phase2_BreakFast.h"
#include "jobs/fashion_model/Phase3.h"
#include "jobs/fashion_model/Swimming_PhotoShoot.h"
#include "jobs/fashion_model/Wakeup.h"

SceneList FashionModelScenes() {
  return {
      {"Wakeup", &Wakeup::createScene},
      {"Phase13_bedroomCleaning", &Phase13_bedroomCleaning::createScene},
      {"Phase19_GymView", &Phase19_GymView::createScene},
      {"Phase2_BreakFast", &Phase2_BreakFast::createScene},
      {"Swimming_PhotoShoot", &Swimming_PhotoShoot::createScene},
      {"Phase20_JushView", &Phase20_JushView::createScene},
      {"Phase3", &Phase3::createScene},
      {"Phase11_PhotoShoot", &Phase11_PhotoShoot::createScene},
      {"Phase12_FindDairy", &Phase12_FindDairy::createScene},
      {"Phase16_ShootingItems", &Phase16_ShootingItems::createScene},
      {"Phase17_AwardView", &Phase17_AwardView::createScene},
  };
}
