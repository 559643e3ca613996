#pragma once
// The painting of level 5 in the harness, shared by its tests: the scene opened on a picture,
// strokes the way a finger draws them, the canvases read back as pixels, and small fixture
// brushes in front of the pack's.
#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/Texture.h"
#include "engine/platform/FileUtils.h"
#include "helpers/GameFixture.h"
#include "jobs/nanny/Design_Portrait.h"
#include "screens/SettingPanel.h"
#include "state/Globals.h"

namespace painting_test {

constexpr int kOpaque = 128;  // a pixel counts as painted from this alpha on

// The pixel of canvas `which` at a canvas point (one unit a pixel, y up).
inline engine::Color4B pixelAt(Design_Portrait* scene, int which, engine::Vec2 canvasPoint) {
  engine::Canvas& canvas = scene->getCanvas(which)->canvas();
  const int x = static_cast<int>(std::floor(canvasPoint.x));
  const int row = static_cast<int>(std::floor(static_cast<float>(canvas.height()) - canvasPoint.y));
  return canvas.pixel(x, row);
}
inline int alphaAt(Design_Portrait* scene, int which, engine::Vec2 canvasPoint) {
  return pixelAt(scene, which, canvasPoint).a;
}

class PaintingTest : public GameTest {
 protected:
  Design_Portrait* openPainting(int picture = 2) {
    Selected_Image = picture;
    return painting = open<Design_Portrait>(Design_Portrait::createScene());
  }
  SettingPanel* panel() const { return painting->panel(); }

  // A finger down on the first point, moved to each of the others a frame apart, up on the last.
  void touchPath(const std::vector<engine::Vec2>& points) {
    if (points.empty()) return;
    h().touchDown(points.front());
    h().step();
    for (std::size_t i = 1; i < points.size(); ++i) {
      h().touchMove(points[i]);
      h().step();
    }
    h().touchUp(points.back());
    h().step();
  }
  // Down, ten moves along the line, up.
  void stroke(engine::Vec2 from, engine::Vec2 to) {
    std::vector<engine::Vec2> points;
    for (int i = 0; i <= 10; ++i) points.push_back(from + (to - from) * (static_cast<float>(i) / 10));
    touchPath(points);
  }

  // Brushes of 3 x 3 white pixels found before the pack's under these names. At the start size
  // (0.36) such a dab covers exactly the one pixel whose centre it sits on.
  void useFixtureBrushes(std::initializer_list<const char*> names) {
    const std::string dir = h().writableDir() + "brushes/";
    std::filesystem::create_directories(dir);
    cairo_surface_t* brush = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 3);
    cairo_t* cr = cairo_create(brush);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    for (const char* name : names)
      ASSERT_EQ(cairo_surface_write_to_png(brush, (dir + name).c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(brush);
    auto& files = engine::FileUtils::instance();
    std::vector<std::string> paths = files.getSearchPaths();
    paths.insert(paths.begin(), dir);
    files.setSearchPaths(paths);
    engine::TextureCache::instance().removeAllTextures();
  }

  Design_Portrait* painting = nullptr;
};

}  // namespace painting_test
