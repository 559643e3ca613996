#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/graphics/Canvas.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "media_fixture.h"
#include "temp_dir.h"

using namespace engine;
using engine_test::kImages;
using engine_test::MediaTest;

namespace {

class TextureTest : public MediaTest {
 protected:
  TextureCache& cache() { return TextureCache::instance(); }
  void waitForPreloads() {
    for (int k = 0; k < 2000 && cache().preloadsPending() > 0; ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(cache().preloadsPending(), 0u);
  }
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

// ---- pictures whose header claims more than the engine draws --------------------------------

uint32_t crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string bigEndian(uint32_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

std::string pngChunk(const std::string& type, const std::string& data) {
  return bigEndian(uint32_t(data.size()), 4) + type + data + bigEndian(crc32(type + data), 4);
}

// A well-formed PNG start: the decoder believes its size and would allocate it at once.
std::string pngClaiming(uint32_t width, uint32_t height) {
  const std::string ihdr = bigEndian(width, 4) + bigEndian(height, 4) + std::string("\x08\x06\0\0\0", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", std::string(64, '\0')) +
         pngChunk("IEND", "");
}

// A JPEG whose frame header comes after a metadata segment, as cameras write them.
std::string jpegClaiming(uint16_t width, uint16_t height) {
  const std::string app0 =
      std::string("\xFF\xE0", 2) + bigEndian(16, 2) + std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14);
  const std::string sof0 = std::string("\xFF\xC0", 2) + bigEndian(17, 2) + "\x08" + bigEndian(height, 2) +
                           bigEndian(width, 2) + std::string("\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 10);
  return std::string("\xFF\xD8", 2) + app0 + sof0 + std::string("\xFF\xD9", 2);
}

TEST_F(TextureTest, APictureLargerThanTheEngineDrawsIsRefusedFromItsHeader) {
  engine_test::TempDir dir;
  struct Case {
    const char* file;
    std::string bytes;
    const char* why;
  };
  const Case cases[] = {
      {"huge.png", pngClaiming(100000, 100000), "it is 100000 x 100000 pixels"},
      {"large.png", pngClaiming(20000, 20000), "it is 20000 x 20000 pixels"},
      {"wide.png", pngClaiming(8193, 1), "it is 8193 x 1 pixels"},
      {"tall.png", pngClaiming(1, 8193), "it is 1 x 8193 pixels"},
      {"huge.jpg", jpegClaiming(65000, 65000), "it is 65000 x 65000 pixels"},
      {"sizeless.png", pngClaiming(0, 10), "a PNG whose header gives no size"},
      {"cut.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIH", 14), "a PNG without its header"},
      {"frameless.jpg",
       std::string("\xFF\xD8\xFF\xE0\0\x04"
                   "ab\xFF\xD9",
                   10),
       "a JPEG without a frame header"},
      {"picture.gif", "GIF89a\x10\0\x10\0", "not a PNG or JPEG picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ofstream(dir / c.file, std::ios::binary) << c.bytes;
    std::string why;
    EXPECT_EQ(Texture::createWithFile(dir / c.file, c.file, &why), nullptr);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_EQ(cache().addImage(dir / c.file), nullptr);
    EXPECT_EQ(cache().addImage(dir / c.file), nullptr);
    EXPECT_EQ(engineLogsMentioning(c.file), 1) << "logged once, naming the file";
    EXPECT_EQ(engineLogsMentioning(c.why), 1) << "and why";
  }
  EXPECT_EQ(engineLogsMentioning("at most 8192 on a side"), 5);

  // The largest side the engine takes is still a picture.
  cairo_surface_t* strip = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8192, 2);
  ASSERT_EQ(cairo_surface_write_to_png(strip, (dir / "strip.png").c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(strip);
  Texture* t = cache().addImage(dir / "strip.png");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getPixelsWide(), 8192);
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

namespace {

// What a loaded texture shows and reports: size, opacity, every pixel.
struct Seen {
  int w = 0, h = 0;
  bool opaque = false;
  std::vector<uint32_t> pixels;
  explicit Seen(Texture* t) {
    if (!t) return;
    w = t->getPixelsWide(), h = t->getPixelsHigh(), opaque = t->isOpaque();
    cairo_surface_t* s = t->surface();
    cairo_surface_flush(s);
    for (int y = 0; y < h; ++y) {
      const auto* row =
          reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
      pixels.insert(pixels.end(), row, row + w);
    }
  }
  bool operator==(const Seen&) const = default;
};

}  // namespace

// Pictures decoded ahead come out as loaded in their frame, and what the cache reports (a file
// missing, broken or refused from its header, with its reason) is the same, reported when the
// picture is asked for.
TEST_F(TextureTest, PreloadedPicturesAreTheOnesLoadedInTheirFrame) {
  engine_test::TempDir dir;
  const std::string huge = dir / "huge.png";
  std::ofstream(huge, std::ios::binary) << pngClaiming(100000, 100000);
  const std::vector<std::string> files = {"quadrants_48x32.png", "half_white_16x16.png", "photo_64x40.jpg",
                                          "broken.png",          "no_such_picture.png",  huge};
  std::vector<Seen> direct;
  std::vector<std::string> lines;
  for (const std::string& f : files) direct.emplace_back(cache().addImage(f));
  for (const auto& l : LogRecorder::lines()) lines.push_back(l.text);
  ASSERT_EQ(lines.size(), 3u);  // the broken, the missing and the huge file
  EXPECT_NE(lines[2].find("it is 100000 x 100000 pixels"), std::string::npos) << lines[2];
  cache().removeAllTextures();
  LogRecorder::clear();

  for (bool wait : {true, false}) {
    SCOPED_TRACE(wait ? "decoded before they are asked for" : "asked for at once");
    cache().preload(files);
    EXPECT_EQ(engineLogsMentioning("image"), 0);  // nothing is reported ahead
    if (wait) waitForPreloads();
    for (std::size_t k = 0; k < files.size(); ++k) {
      SCOPED_TRACE(files[k]);
      EXPECT_TRUE(Seen(cache().addImage(files[k])) == direct[k]);
    }
    EXPECT_EQ(cache().preloadsHeld(), 0u);
    std::vector<std::string> now;
    for (const auto& l : LogRecorder::lines()) now.push_back(l.text);
    EXPECT_EQ(now, lines);
    cache().removeAllTextures();
    LogRecorder::clear();
  }
}

// Decoded ahead, a picture waits for its load through a purge of the cache (a scene change that
// empties it and builds the next scene in the same frame); held or cancelled pictures are not.
TEST_F(TextureTest, PreloadedPicturesOutliveAPurgeButNotACancel) {
  engine_test::TempDir dir;
  const std::string file = dir / "changing.png";
  std::filesystem::copy_file(kImages + "/quadrants_48x32.png", file);

  cache().preload({file});
  waitForPreloads();
  cache().removeAllTextures();
  std::filesystem::copy_file(kImages + "/frame_1.png", file, std::filesystem::copy_options::overwrite_existing);
  Texture* t = cache().addImage(file);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getPixelsWide(), 48);  // the picture as it was decoded ahead

  cache().preload({file});  // held already: nothing to do
  EXPECT_EQ(cache().preloadsHeld(), 0u);

  cache().removeAllTextures();
  std::filesystem::copy_file(kImages + "/quadrants_48x32.png", file, std::filesystem::copy_options::overwrite_existing);
  cache().preload({file});
  waitForPreloads();
  cache().cancelPreloads();
  EXPECT_EQ(cache().preloadsHeld(), 0u);
  std::filesystem::copy_file(kImages + "/frame_1.png", file, std::filesystem::copy_options::overwrite_existing);
  t = cache().addImage(file);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getPixelsWide(), 12);  // read afresh
}

// A picture a purge lets go of is loaded again without decoding while its file is unchanged (the
// same pixels), and read afresh once the file is written anew, even with the same size (a
// capture saved again under its name), or once the kept pictures are cancelled.
TEST_F(TextureTest, APurgedPictureComesBackUndecodedWhileItsFileIsUnchanged) {
  engine_test::TempDir dir;
  const std::string file = dir / "capture.png";
  std::filesystem::copy_file(kImages + "/quadrants_48x32.png", file);
  const Seen first(cache().addImage(file));
  ASSERT_EQ(first.w, 48);

  struct Step {
    const char* what;
    bool all;  // removeAllTextures, else removeUnusedTextures
    const char* rewriteWith;  // the file written anew after the purge, or null
    bool cancel;
    bool decoded;
    int width;
  };
  const Step steps[] = {
      {"all purged, file unchanged", true, nullptr, false, false, 48},
      {"unused purged, file unchanged", false, nullptr, false, false, 48},
      {"file written anew, other picture", true, "frame_1.png", false, true, 12},
      {"file written anew, same bytes", true, "frame_1.png", false, true, 12},
      {"kept pictures cancelled", true, nullptr, true, true, 12},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    AutoreleasePool::drain();
    step.all ? cache().removeAllTextures() : cache().removeUnusedTextures();
    ASSERT_EQ(cache().textureCount(), 0u);
    if (step.rewriteWith) {
      // Written as the game writes a capture: a new file renamed over the old one.
      std::ifstream in(kImages + "/" + step.rewriteWith, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      ASSERT_TRUE(FileUtils::instance().writeFileAtomic(file, std::string_view(bytes)));
    }
    if (step.cancel) cache().cancelPreloads();
    const uint64_t before = cache().decodedOnRequest();
    Texture* again = cache().addImage(file);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(cache().decodedOnRequest() - before, step.decoded ? 1u : 0u);
    EXPECT_EQ(again->getPixelsWide(), step.width);
    if (step.width == 48) {
      EXPECT_TRUE(Seen(again) == first);
    }
  }
}

// A purged picture still held elsewhere (the scene a new one replaces still shows it) comes back
// without decoding while its file is unchanged, even when the pictures decoded ahead leave no
// room to keep it: its pixels live on with its holder. Once the holder lets go, they are gone.
TEST_F(TextureTest, APurgedPictureStillHeldComesBackUndecodedWithNoRoomToKeepIt) {
  engine_test::TempDir dir;
  const std::string file = dir / "held.png";
  // One picture decoded ahead and not taken fills their whole budget (48 MB).
  const std::string filler = dir / "filler.png";
  {
    cairo_surface_t* big = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4096, 3072);
    ASSERT_EQ(cairo_surface_write_to_png(big, filler.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(big);
  }
  const auto fill = [&] {
    cache().preload({filler});
    waitForPreloads();
  };
  const auto write = [&](const char* picture) {
    std::ifstream in(kImages + "/" + picture, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(FileUtils::instance().writeFileAtomic(file, std::string_view(bytes)));
  };

  struct Step {
    const char* what;
    bool holderKeeps;  // through the load after the purge
    const char* rewriteWith;  // the file written anew after the purge, or null
    bool cancel;
    bool decoded;
    int width;
  };
  const Step steps[] = {
      {"held, file unchanged", true, nullptr, false, false, 48},
      {"held, file written anew", true, "frame_1.png", false, true, 12},
      {"held, then everything cancelled", true, nullptr, true, true, 48},
      {"let go of before the load", false, nullptr, false, true, 48},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    write("quadrants_48x32.png");
    SpritePtr holder = Sprite::create(file);
    ASSERT_TRUE(holder);
    const Seen first(holder->getTexture());
    AutoreleasePool::drain();
    fill();
    cache().removeAllTextures();
    ASSERT_EQ(cache().textureCount(), 0u);
    EXPECT_EQ(holder->getContentSize(), Size(48, 32));
    if (step.rewriteWith) write(step.rewriteWith);
    if (step.cancel) cache().cancelPreloads();
    cairo_surface_t* pixels = holder->getTexture()->surface();
    if (!step.holderKeeps) holder = nullptr;
    const uint64_t before = cache().decodedOnRequest();
    Texture* again = cache().addImage(file);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(cache().decodedOnRequest() - before, step.decoded ? 1u : 0u);
    EXPECT_EQ(again->getPixelsWide(), step.width);
    if (!step.decoded) {
      EXPECT_EQ(again->surface(), pixels);  // the holder's own pixels
      EXPECT_TRUE(Seen(again) == first);
    }
    holder = nullptr;
    AutoreleasePool::drain();
    cache().removeAllTextures();
  }
  cache().cancelPreloads();
}

// When the pictures decoded ahead run out of room, those a purge let go of and no scene asked for
// since go before the scenes' wishes, however old the wishes.
TEST_F(TextureTest, WishesOutlivePurgedPicturesWhenRoomRunsOut) {
  engine_test::TempDir dir;
  // Four pictures of 16 MB: three fill the room.
  std::vector<std::string> files;
  for (int k = 0; k < 4; ++k) {
    files.push_back(dir / ("big" + std::to_string(k) + ".png"));
    cairo_surface_t* big = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4096, 1024);
    ASSERT_EQ(cairo_surface_write_to_png(big, files.back().c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(big);
  }
  const std::string& wish = files[0];
  const std::string& later = files[3];
  cache().preload({wish});
  waitForPreloads();
  for (int k : {1, 2}) ASSERT_NE(cache().addImage(files[static_cast<std::size_t>(k)]), nullptr);
  AutoreleasePool::drain();
  cache().removeAllTextures();  // both kept: the room is full
  EXPECT_EQ(cache().preloadsHeld(), 3u);

  cache().preload({later});  // a new wish: one picture has to go
  waitForPreloads();
  EXPECT_EQ(cache().preloadsHeld(), 3u);
  const auto decodes = [&](const std::string& file) {
    const uint64_t before = cache().decodedOnRequest();
    EXPECT_NE(cache().addImage(file), nullptr);
    return cache().decodedOnRequest() - before;
  };
  EXPECT_EQ(decodes(wish), 0u);
  EXPECT_EQ(decodes(later), 0u);
  EXPECT_EQ(decodes(files[1]) + decodes(files[2]), 1u);  // the one kept longest went
  cache().removeAllTextures();
  cache().cancelPreloads();
}
