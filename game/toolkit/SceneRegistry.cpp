/*
 * Turns a class name into a scene through two tables: the installed list and a map of registered
 * factories, which is searched first and so covers an installed entry of the same name.
 * isSceneBuilt asks the installed list alone, so it can be false for a name that createSceneNamed
 * can make.
 */
#include "toolkit/SceneRegistry.h"

#include <map>
#include <string>

#include "engine/core/Log.h"

namespace {

SceneList& installed() {
  // Made on first use, so a call during another file's static initialisation finds it ready.
  static SceneList table;
  return table;
}

std::map<std::string, SceneFactory, std::less<>>& standIns() {
  static std::map<std::string, SceneFactory, std::less<>> factories;
  return factories;
}

SceneFactory installedFactory(std::string_view className) {
  for (const SceneEntry& e : installed())
    if (e.name && className == e.name) return e.factory;
  return nullptr;
}

}  // namespace

void InstallSceneTable(SceneList entries) { installed() = std::move(entries); }

const SceneList& InstalledSceneTable() { return installed(); }

SceneFactory findSceneFactory(std::string_view className) {
  auto& factories = standIns();
  if (auto it = factories.find(className); it != factories.end()) return it->second;
  return installedFactory(className);
}

engine::Scene* createSceneNamed(std::string_view className) {
  SceneFactory factory = findSceneFactory(className);
  if (!factory) {
    // A string_view need not end in a null character, which %s relies on.
    std::string name(className);
    engine::logPrint(engine::LogPriority::Info, "main", "%s is not part of the build yet: no scene change",
                     name.c_str());
    return nullptr;
  }
  return factory();
}

bool isSceneBuilt(std::string_view className) { return installedFactory(className) != nullptr; }

void registerSceneFactory(std::string_view className, SceneFactory factory) {
  auto& factories = standIns();
  if (!factory) {
    // A null factory withdraws the registration, and the installed entry, if there is one, answers
    // again.
    if (auto it = factories.find(className); it != factories.end()) factories.erase(it);
    return;
  }
  factories.insert_or_assign(std::string(className), factory);
}

void clearRegisteredSceneFactories() { standIns().clear(); }
