/*
 * Looks a scene class up in the generated table and hands its picture names to the texture cache;
 * a class without an entry asks for nothing. Looking ahead goes one step: the scenes a class leads
 * to are preloaded, but not the ones those lead to in turn.
 */
#include "toolkit/ScenePreload.h"

#include <string>

#include "engine/graphics/Texture.h"

const ScenePictures* FindScenePictures(std::string_view sceneClass) {
  for (const ScenePictures& entry : SceneLookAhead())
    if (sceneClass == entry.scene) return &entry;
  return nullptr;
}

void PreloadScene(std::string_view sceneClass) {
  const ScenePictures* entry = FindScenePictures(sceneClass);
  if (!entry) return;
  engine::TextureCache::instance().preload(std::vector<std::string>(entry->pictures.begin(), entry->pictures.end()));
}

void PreloadNextScene(std::string_view sceneClass) {
  const ScenePictures* entry = FindScenePictures(sceneClass);
  if (!entry) return;
  engine::TextureCache::instance().preloadNext(
      std::vector<std::string>(entry->pictures.begin(), entry->pictures.end()));
}

void PreloadSceneAndNext(std::string_view sceneClass) {
  PreloadScene(sceneClass);
  if (const ScenePictures* entry = FindScenePictures(sceneClass))
    for (const char* next : entry->leadsTo) PreloadScene(next);
}
