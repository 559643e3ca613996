/*
 * Checks how URL opening and message boxes are observed with no browser or dialog in play. The URL
 * test reads the shared Journal and the message box test the shared LogRecorder, so each clears
 * its own store first and can then count exact entries.
 */
#include "engine/platform/Platform.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformTest, OpenUrlIsJournaledThenHandedToTheOpener) {
  engine::Journal::clear();
  std::vector<std::string> opened;
  engine::setUrlOpener([&](const std::string& url) {
    EXPECT_FALSE(engine::Journal::entries().empty());  // recorded first
    opened.push_back(url);
  });
  EXPECT_TRUE(engine::openURL("market://details?id=x"));
  // The opener captures `opened` by reference, so it must be gone before this test returns.
  // Clearing it here also sets up the second call, which has to succeed and be journaled without
  // one.
  engine::setUrlOpener(nullptr);
  EXPECT_TRUE(engine::openURL("https://example.com/"));  // no opener: recorded only
  EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=x"});
  ASSERT_EQ(engine::Journal::entries().size(), 2u);
  EXPECT_EQ(engine::Journal::entries()[0].kind, "url");
  EXPECT_EQ(engine::Journal::entries()[0].fields, (nlohmann::json{{"url", "market://details?id=x"}}));
  EXPECT_EQ(engine::Journal::entries()[1].fields, (nlohmann::json{{"url", "https://example.com/"}}));
}

TEST(PlatformTest, MessageBoxIsLogged) {
  engine::LogRecorder::clear();
  engine::messageBox("No network", "Error");
  ASSERT_EQ(engine::LogRecorder::lines().size(), 1u);
  EXPECT_EQ(engine::LogRecorder::lines()[0].tag, "engine");
  EXPECT_NE(engine::LogRecorder::lines()[0].text.find("No network"), std::string::npos);
  EXPECT_NE(engine::LogRecorder::lines()[0].text.find("Error"), std::string::npos);
}

}  // namespace
