/*
 * Builds a scene holding one layer with a centred line of text; createScene gives null if the
 * scene or the layer cannot be made, while a label that fails only leaves the layer without its
 * text.
 */
#include "screens/MainScreenPending.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"

engine::Scene* MainScreenPending::createScene() {
  engine::Scene* scene = engine::Scene::create();
  MainScreenPending* layer = MainScreenPending::create();
  if (!scene || !layer) return nullptr;
  scene->addChild(layer);
  return scene;
}

bool MainScreenPending::init() {
  if (!Layer::init()) return false;
  engine::logPrint(engine::LogPriority::Info, "main", "the main menu is not built yet: showing a placeholder");
  engine::Size win = engine::Director::instance().getWinSize();
  if (auto* label = engine::Label::createWithSystemFont("Main menu coming soon", "Arial", 40)) {
    label->setPosition(win.width / 2, win.height / 2);
    addChild(label);
  }
  return true;
}
