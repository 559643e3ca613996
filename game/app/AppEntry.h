#pragma once
// Entry points for programs that host the game (the desktop program, tools).
#include "engine/scene/Director.h"

// The application, created through the native initialisation hook when there is none yet.
engine::Application& careerApplication();
// The game's levels are numbered 1 to kCareerLevelCount.
constexpr int kCareerLevelCount = 27;
// Opens a level's introduction, as a level tile does: clears what the scene it cuts short left
// open (its popup, sub-view and painting flags, the nanny progress), sets Introductionlevel and
// replaces the running scene. False when the level is outside 1..kCareerLevelCount.
bool careerOpenLevel(int level);
