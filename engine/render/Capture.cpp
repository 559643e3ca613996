/*
 * Draws the current screen into a canvas and can save it as a PNG. The size comes from
 * screenPixelSize(), the allocating renderScreen() wraps the one that takes a canvas, and
 * captureScreen() encodes what they drew. The scene, view and design size are read from the shared
 * Director at the time of the call.
 */
#include "engine/render/Capture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine {

void screenPixelSize(int* width, int* height) {
  Director& director = Director::instance();
  const View* view = director.getView();
  const Size frame = view ? view->getFrameSize() : director.getWinSize();
  *width = std::max(1, int(std::lround(frame.width)));
  *height = std::max(1, int(std::lround(frame.height)));
}

void renderScreen(Canvas& canvas) {
  Director& director = Director::instance();
  if (const View* view = director.getView()) {
    // The window's own mapping, so letterboxed policies come out as the window shows them.
    Vec2 o = view->designToWindow({0, 0}), ex = view->designToWindow({1, 0}), ey = view->designToWindow({0, 1});
    // The mapped origin and unit vectors give the matrix: a 100 x 100 design in a 200 x 200 window
    // yields {2, 0, 0, -2, 0, 200}, which also flips y.
    canvas.setBaseTransform({ex.x - o.x, ex.y - o.y, ey.x - o.x, ey.y - o.y, o.x, o.y});
  }
  canvas.clear(Color4B(0, 0, 0, 255));
  if (Scene* root = director.getRootScene()) renderScene(root, canvas);
}

std::unique_ptr<Canvas> renderScreen() {
  int w = 0, h = 0;
  screenPixelSize(&w, &h);
  auto canvas = std::make_unique<Canvas>(w, h, Director::instance().getWinSize());
  renderScreen(*canvas);
  return canvas;
}

std::string captureScreen(const std::string& fileName) {
  std::string path = RenderTexture::savePath(fileName);
  if (path.empty()) {
    logPrint(LogPriority::Error, "engine", "capture: nowhere to write \"%s\"", fileName.c_str());
    return {};
  }
  auto canvas = renderScreen();
  if (!canvas->writePng(path, true)) {
    logPrint(LogPriority::Error, "engine", "capture: cannot write \"%s\"", path.c_str());
    return {};
  }
  return path;
}

}  // namespace engine
