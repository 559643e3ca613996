#include <filesystem>

#include <gtest/gtest.h>

#include "engine/graphics/Canvas.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/Sprite.h"
#include "media_fixture.h"
#include "temp_dir.h"

using namespace engine;
using engine_test::kImages;
using engine_test::MediaTest;

namespace {

class TextureTest : public MediaTest {
 protected:
  TextureCache& cache() { return TextureCache::instance(); }
};

TEST_F(TextureTest, SizesComeFromTheDecodedFiles) {
  struct Case {
    const char* file;
    int width, height;
    bool opaque;
  };
  const Case cases[] = {
      {"quadrants_48x32.png", 48, 32, true},
      {"half_white_16x16.png", 16, 16, false},
      {"photo_64x40.jpg", 64, 40, true},
      {"frame_2.png", 14, 14, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Texture* t = cache().addImage(c.file);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), c.width);
    EXPECT_EQ(t->getPixelsHigh(), c.height);
    EXPECT_EQ(t->isOpaque(), c.opaque);
    EXPECT_EQ(t->getName(), c.file);
    EXPECT_EQ(t->getPath(), kImages + "/" + c.file);
    Sprite* s = Sprite::create(c.file);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(float(c.width), float(c.height)));
  }
}

TEST_F(TextureTest, TransparentPixelsArePremultiplied) {
  Texture* t = cache().addImage("half_white_16x16.png");
  ASSERT_NE(t, nullptr);
  cairo_surface_flush(t->surface());
  uint32_t p = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(t->surface()));
  EXPECT_EQ(p >> 24, 0x80u);
  EXPECT_EQ((p >> 16) & 0xff, 0x80u);  // 255 * 128 / 255
  EXPECT_EQ(p & 0xff, 0x80u);
}

TEST_F(TextureTest, MissingOrBrokenFileGivesNullAndIsLoggedOnce) {
  for (const char* file : {"no_such_picture.png", "broken.png"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(cache().addImage(file), nullptr);
    EXPECT_EQ(cache().addImage(file), nullptr);
    EXPECT_EQ(Sprite::create(file), nullptr);
    EXPECT_EQ(Sprite::create(file, Rect(0, 0, 4, 4)), nullptr);
    EXPECT_EQ(engineLogsMentioning(file), 1);
  }
  EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
  EXPECT_EQ(cache().textureCount(), 0u);
}

TEST_F(TextureTest, CacheSharesOneTexturePerFile) {
  Texture* a = cache().addImage("frame_0.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cache().addImage("frame_0.png"), a);
  EXPECT_EQ(cache().addImage(kImages + "/frame_0.png"), a);  // the same file by absolute path
  EXPECT_EQ(cache().getTextureForKey("frame_0.png"), a);
  EXPECT_EQ(cache().getTextureForKey(a->getPath()), a);
  EXPECT_EQ(cache().getTextureForKey("frame_1.png"), nullptr);  // never loads
  EXPECT_EQ(cache().textureCount(), 1u);
  EXPECT_EQ(Sprite::create("frame_0.png")->getTexture(), a);
}

// A purge forgets entries only: holders keep their picture, and the next load reads the file
// again (here the file changed in between, so the reload shows the new picture).
TEST_F(TextureTest, PurgeKeepsLiveTexturesAndTheNextLoadReadsTheFile) {
  engine_test::TempDir dir;
  const std::string file = dir / "changing.png";
  std::filesystem::copy_file(kImages + "/quadrants_48x32.png", file);

  for (bool all : {false, true}) {
    SCOPED_TRACE(all ? "removeAllTextures" : "removeUnusedTextures");
    std::filesystem::copy_file(kImages + "/quadrants_48x32.png", file,
                               std::filesystem::copy_options::overwrite_existing);
    SpritePtr sprite = Sprite::create(file);
    ASSERT_TRUE(sprite);
    Texture* held = sprite->getTexture();
    cache().addImage("photo_64x40.jpg");  // held by nobody
    AutoreleasePool::drain();
    ASSERT_EQ(cache().textureCount(), 2u);

    all ? cache().removeAllTextures() : cache().removeUnusedTextures();
    EXPECT_EQ(cache().getTextureForKey("photo_64x40.jpg"), nullptr);
    EXPECT_EQ(cache().textureCount(), all ? 0u : 1u);
    EXPECT_EQ(sprite->getTexture(), held);
    EXPECT_EQ(sprite->getContentSize(), Size(48, 32));

    // Still drawn as before the purge.
    Canvas canvas(48, 32);
    sprite->setPosition(24, 16);
    sprite->draw(canvas, sprite->getNodeToParentTransform(), 1.0f);
    EXPECT_TRUE(engine_test::near(canvas.pixel(2, 2), engine_test::kRed));

    std::filesystem::copy_file(kImages + "/frame_1.png", file, std::filesystem::copy_options::overwrite_existing);
    Texture* again = cache().addImage(file);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again == held, !all);  // remove-unused kept the held entry
    EXPECT_EQ(again->getPixelsWide(), all ? 12 : 48);
    cache().removeAllTextures();
  }
}

TEST_F(TextureTest, UnusedMeansHeldOnlyByTheCache) {
  Texture* t = cache().addImage("frame_0.png");
  t->retain();
  AutoreleasePool::drain();
  cache().removeUnusedTextures();
  EXPECT_EQ(cache().getTextureForKey("frame_0.png"), t);
  t->release();
  cache().removeUnusedTextures();
  EXPECT_EQ(cache().textureCount(), 0u);
}

}  // namespace
