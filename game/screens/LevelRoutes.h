#pragma once
// Which scene plays which level: the introduction's LevelNavigate opens the class named here,
// looked up by name (toolkit/SceneRegistry.h), so a level's scene is named in one place and the
// frame never includes a job.

// How the router replaces the running scene with a level's scene (both take 1.0 s).
enum class RouteTransition { Fade, RoundFade };

struct LevelRoute {
  int level;
  const char* job;
  // The class whose scene plays the level.
  const char* scene;
  // Level 16 only: a random 32-bit number picks this class when odd, `scene` when even.
  const char* sceneWhenOdd;
  RouteTransition transition;
};

inline constexpr int kFirstLevel = 1;
inline constexpr int kLastLevel = 27;

// The route of a level; null outside 1 to 27.
const LevelRoute* findLevelRoute(int level);
// The class that plays `level` now; for level 16 this draws one random number. Null outside 1 to 27.
const char* pickLevelScene(int level);
