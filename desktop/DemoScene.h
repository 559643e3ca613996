#pragma once
// The engine test scene: pictures from the asset pack, Arabic text, a menu button that fires a
// particle burst and a sound, a pulsing hand that can be dragged. Shown by --demo, and whenever
// the program is built without the game.
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace desktop {

engine::Scene* createDemoScene();

class DemoApplication : public engine::Application {
 public:
  bool applicationDidFinishLaunching() override;
};

}  // namespace desktop
