#pragma once
// The scene classes the frame opens by name: the level router, the settings panels, the
// restaurant HUD and the result popups look a class name up here and never include a job's
// headers. The start-up installs the game's table (app/SceneTable.cpp: the frame screens and
// every job's <Job>Scenes.cpp); tests may put a stand-in in front of any name.
//
// A name that is neither in the table nor stood in for has no factory, and its callers then
// change no scene (a job whose scenes are not built yet).
#include <string_view>
#include <vector>

namespace engine {
class Scene;
}  // namespace engine

// Every scene class's createScene(): a new scene holding a new layer of the class.
using SceneFactory = engine::Scene* (*)();

// One line of a scene table: the class name, as the layer's className() gives it, and its
// createScene.
struct SceneEntry {
  const char* name;
  SceneFactory factory;
};
using SceneList = std::vector<SceneEntry>;

// Replaces the installed table (a later line of a name given twice is ignored).
void InstallSceneTable(SceneList entries);
const SceneList& InstalledSceneTable();

// The factory of a scene class: a stand-in first, then the installed one; null when neither.
SceneFactory findSceneFactory(std::string_view className);
// A new scene of the class; null (and one line in the log) when it has no factory, or when its
// creation failed.
engine::Scene* createSceneNamed(std::string_view className);
// Whether the installed table has the class (stand-ins aside).
bool isSceneBuilt(std::string_view className);

// Tests: puts `factory` in front of the installed scene of that class; null takes it away.
void registerSceneFactory(std::string_view className, SceneFactory factory);
// Tests: forgets every stand-in.
void clearRegisteredSceneFactories();
