#include "jobs/restaurant/LevelCompleteFail.h"

bool LevelCompleteFail::init() { return SceneLayer::init(); }
