#pragma once
// Which scene plays which level: the introduction's LevelNavigate opens the class named here,
// looked up by name (toolkit/SceneRegistry.h), so a level's scene is named in one place and the
// frame never includes a job.

#include "toolkit/SceneChange.h"

struct LevelRoute {
  int level;
  const char* job;
  // The class whose scene plays the level.
  const char* scene;
  // Level 16 only: a random 32-bit number picks this class when odd, `scene` when even.
  const char* sceneWhenOdd;
  // How the router replaces the running scene with it (for 1.0 s).
  SceneFade transition;
};

inline constexpr int kFirstLevel = 1;
inline constexpr int kLastLevel = 27;

// The route of a level; null outside 1 to 27.
const LevelRoute* findLevelRoute(int level);
// The class that plays `level` now; for level 16 this draws one random number (while only one of
// its two classes can be made, that one whatever the draw). Null outside 1 to 27.
const char* pickLevelScene(int level);
