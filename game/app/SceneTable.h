#pragma once
// The game's scene table: the frame screens and every job's scenes, by class name.
#include "toolkit/SceneRegistry.h"

SceneList GameScenes();
// Hands GameScenes() to the registry the router and the panels look names up in (the launch
// does this before the first scene).
void InstallGameScenes();
