#pragma once
// Decoding a scene's pictures ahead, so that building it, and what it opens later (a sub-view, a
// close-up, its result popup), finds its pictures in the texture cache instead of decoding them
// in one frame. The engine decodes them on its worker (pixels only); the scene sees and logs
// exactly what it would without.
//
// The table is written from the game's sources when the game is built
// (tools/scenepictures/scene_pictures.py): for each scene class, the pictures its files name and
// the scenes it opens. A scene layer asks for its own pictures and those of the scenes it opens
// as it comes in; the introduction asks for its level's scene, the settings panel for the scene
// an item leads to as the item is tapped.
#include <string_view>
#include <vector>

struct ScenePictures {
  const char* scene;
  std::vector<const char*> pictures;
  std::vector<const char*> leadsTo;
};

// The generated table, one entry a scene class.
const std::vector<ScenePictures>& SceneLookAhead();
// The entry of a scene class, or null (a class the table does not know: nothing is decoded ahead).
const ScenePictures* FindScenePictures(std::string_view sceneClass);
// Asks for the pictures of a scene class to be decoded ahead (those not held already).
void PreloadScene(std::string_view sceneClass);
// The same for the scene about to be built: those held already are kept for it through an
// emptying of the texture cache (the settings panel empties it as it leaves).
void PreloadNextScene(std::string_view sceneClass);
// The same, then for every scene it leads to.
void PreloadSceneAndNext(std::string_view sceneClass);
