/*
 * Checks that with no Java VM set, static calls into Java return false and each leaves a journal
 * entry with "found" false.
 */
#include "engine/platform/Jni.h"
#include "engine/core/Journal.h"

#include <gtest/gtest.h>

namespace {

TEST(JniTest, WithoutAJvmEveryCallIsSkippedAndJournaled) {
  engine::JniHelper::setJavaVM(nullptr);
  // Cleared so that the two entries counted below come from the two calls; getEnv must add none.
  engine::Journal::clear();
  EXPECT_EQ(engine::JniHelper::getEnv(), nullptr);
  EXPECT_FALSE(engine::JniHelper::callStaticVoidMethod("com/example/Bridge", "rateUs", "()V"));
  EXPECT_FALSE(
      engine::JniHelper::callStaticVoidMethod("com/example/Bridge", "sendView", "(Ljava/lang/String;)V", "MainScreen"));
  const auto& entries = engine::Journal::entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].kind, "java");
  // The whole object is compared, so the signature must not appear in it.
  EXPECT_EQ(entries[0].fields,
            (nlohmann::json{{"class", "com/example/Bridge"}, {"method", "rateUs"}, {"found", false}}));
  EXPECT_EQ(entries[1].fields,
            (nlohmann::json{{"class", "com/example/Bridge"}, {"method", "sendView"}, {"found", false}}));
}

}  // namespace
