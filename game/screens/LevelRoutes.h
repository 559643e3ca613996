#pragma once
// Which scene plays which level, and the scenes the frame opens by class name. The introduction's
// LevelNavigate, the settings panels, the restaurant HUD and the result popups all go through
// here, so a level's scene is named in one place.
//
// A scene class is found among the job scenes listed as part of the build (LevelRoutes.cpp);
// tests may register a stand-in under a class name. A scene that is neither built nor registered has no factory, and
// the callers then change no scene.
#include <string_view>

namespace engine {
class Scene;
}  // namespace engine

// Every scene class's createScene(): a new scene holding a new layer of the class.
using SceneFactory = engine::Scene* (*)();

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

// The factory of a scene class: a registered one first, then the built one; null when neither.
SceneFactory findSceneFactory(std::string_view className);
// A new scene of the class, or null when it has no factory (or its creation failed).
engine::Scene* createSceneNamed(std::string_view className);
// Whether the class is part of the build (registered stand-ins aside).
bool isSceneBuilt(std::string_view className);

// Puts `factory` in front of the built scene of that class; null takes the registration away.
void registerSceneFactory(std::string_view className, SceneFactory factory);
// Forgets every registration.
void clearRegisteredSceneFactories();
