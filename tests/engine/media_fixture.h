#pragma once
// Shared set-up of the picture tests: a harness whose search path is the fixture images, and an
// empty texture cache before and after every test.
#include <SDL_image.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/graphics/Canvas.h"
#include "engine/graphics/Texture.h"
#include "engine/testing/Harness.h"

namespace engine_test {

inline const std::string kImages = std::string(TEST_FIXTURES_DIR) + "/images";

class MediaTest : public ::testing::Test {
 protected:
  MediaTest() : harness(options()) { engine::TextureCache::instance().removeAllTextures(); }
  ~MediaTest() override {
    engine::TextureCache::instance().removeAllTextures();
    engine::AutoreleasePool::drain();
  }

  static engine::testing::HarnessOptions options() {
    engine::testing::HarnessOptions o;
    o.assetsDir = kImages;
    return o;
  }

  // Log lines of the engine that mention `text`.
  static int engineLogsMentioning(const std::string& text) {
    int n = 0;
    for (const auto& line : engine::LogRecorder::lines())
      if (line.tag == "engine" && line.text.find(text) != std::string::npos) ++n;
    return n;
  }

  engine::testing::Harness harness;
};

// A PNG read back through the decoder, or null.
struct LoadedImage {
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface{nullptr, SDL_FreeSurface};
  explicit LoadedImage(const std::string& path) {
    if (SDL_Surface* s = IMG_Load(path.c_str())) {
      bool alpha = s->format->Amask != 0;
      hasAlpha = alpha;
      surface.reset(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0));
      SDL_FreeSurface(s);
    }
  }
  bool ok() const { return surface != nullptr; }
  int width() const { return surface->w; }
  int height() const { return surface->h; }
  // Straight (not premultiplied) colour at pixel (x, y), origin top-left.
  engine::Color4B at(int x, int y) const {
    auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    return {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)};
  }
  bool hasAlpha = false;
};

// Colour equality within a small tolerance (resampling and rounding).
inline ::testing::AssertionResult near(const engine::Color4B& got, const engine::Color4B& want, int tolerance = 3) {
  auto close = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
  if (close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b) && close(got.a, want.a))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                       << int(got.a) << ") want (" << int(want.r) << "," << int(want.g) << ","
                                       << int(want.b) << "," << int(want.a) << ")";
}

inline const engine::Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kClear{0, 0, 0, 0}, kBlack{0, 0, 0, 255};

}  // namespace engine_test
