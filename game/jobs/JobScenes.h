#pragma once
// Each job's scene table: the {class name, createScene} of every scene of the job that the frame
// opens by name (a level's scene, a settings panel's or a HUD's target). The start-up joins them
// with the frame screens (app/SceneTable.cpp); a job adds a line to its own table when a scene
// lands, and nothing else in the frame changes.
#include "toolkit/SceneRegistry.h"

SceneList NannyScenes();
SceneList RestaurantScenes();
SceneList FireMissionsScenes();
SceneList FireWorkshopScenes();
SceneList FashionModelScenes();
