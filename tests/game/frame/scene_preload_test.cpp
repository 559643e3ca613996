// Decoding ahead: the table read from the sources names the pack's pictures for every scene the
// frame opens, and playing a level takes the pictures its introduction asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "app/AppEntry.h"
#include "app/SceneTable.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/FileUtils.h"
#include "helpers/GameFixture.h"
#include "toolkit/ScenePreload.h"

namespace {

class ScenePreloadTest : public GameTest {};

TEST_F(ScenePreloadTest, TheTableNamesPicturesOfThePackForEveryBuiltScene) {
  std::set<std::string> known;
  for (const ScenePictures& entry : SceneLookAhead()) {
    SCOPED_TRACE(entry.scene);
    EXPECT_TRUE(known.insert(entry.scene).second) << "listed twice";
    for (const char* picture : entry.pictures)
      EXPECT_FALSE(engine::FileUtils::instance().fullPathForFilename(picture).empty()) << picture;
    for (const char* next : entry.leadsTo) EXPECT_NE(FindScenePictures(next), nullptr) << next;
  }
  for (const SceneEntry& line : GameScenes()) {
    if (std::string(line.name) == "WriteReview" || !line.factory) continue;
    SCOPED_TRACE(line.name);
    const ScenePictures* entry = FindScenePictures(line.name);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->pictures.empty());
  }
  EXPECT_EQ(FindScenePictures("NoSuchScene"), nullptr);
}

// The bath's pictures are decoded while its introduction plays, and building the bath decodes
// none of them itself.
TEST_F(ScenePreloadTest, AnIntroductionHasItsLevelDecodedAhead) {
  auto& textures = engine::TextureCache::instance();
  const ScenePictures* bath = FindScenePictures("BathView");
  ASSERT_NE(bath, nullptr);
  auto cachedBathPictures = [&] {
    std::size_t n = 0;
    for (const char* picture : bath->pictures) n += textures.getTextureForKey(picture) != nullptr;
    return n;
  };
  const std::size_t heldAtLaunch = textures.preloadsHeld();
  ASSERT_TRUE(careerOpenLevel(1));
  h().step();
  // The introduction plays for seconds; headless, its frames take far less: give the worker the
  // time the child would.
  for (int k = 0; k < 5000 && textures.preloadsPending() > 0; ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const uint64_t decodedBefore = textures.decodedOnRequest();
  const std::size_t cachedBefore = cachedBathPictures();
  EXPECT_GE(textures.preloadsHeld() - heldAtLaunch, bath->pictures.size() / 2);
  ASSERT_GT(runUntilLeft("IntroductionScreen", 20), 0);  // the frame that builds the bath
  EXPECT_GT(cachedBathPictures(), cachedBefore + 10);
  EXPECT_EQ(textures.decodedOnRequest(), decodedBefore);
}

}  // namespace
