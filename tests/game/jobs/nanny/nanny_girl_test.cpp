// The girl skeleton the nanny scenes share, undressed and dressed by her slot colours.
#include "jobs/nanny/NannyGirl.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "helpers/GameFixture.h"

namespace {

// Loads the girl skeleton for each test without launching the game, then checks slot alphas, where
// 0 is hidden, after HideClothes or DressInDefaults has run on her.
class NannyGirlTest : public GameTest {
 protected:
  bool launchesGame() override { return false; }
  void SetUp() override {
    GameTest::SetUp();
    girl = engine::SkeletonNode::createWithFile(kGirlSkeletonJson, kGirlSkeletonAtlas);
    ASSERT_NE(girl, nullptr);
    // The fixture keeps its own reference for the whole test; TearDown gives it back.
    girl->retain();
  }
  void TearDown() override {
    // TearDown also runs when the assertion in SetUp fails, and girl is then null.
    if (girl) girl->release();
    GameTest::TearDown();
  }
  float alpha(const std::string& slot) const { return girl->findSlot(slot)->getAlpha(); }
  // A kind matches anywhere in the slot's name, not only at its start.
  static bool isClothing(const std::string& slot) {
    for (const char* kind : kClothingKinds)
      if (slot.find(kind) != std::string::npos) return true;
    return false;
  }
  engine::SkeletonNode* girl = nullptr;
};

TEST_F(NannyGirlTest, HideClothesHidesEveryClothingSlotAndNothingElse) {
  // Alphas are paired with slots by index, so HideClothes must not reorder the slots.
  std::vector<float> before;
  for (engine::SkeletonSlot* slot : girl->getSlots()) before.push_back(slot->getAlpha());
  HideClothes(girl);
  int clothing = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    engine::SkeletonSlot* slot = girl->getSlots()[i];
    SCOPED_TRACE(slot->getName());
    if (isClothing(slot->getName())) ++clothing;
    EXPECT_EQ(slot->getAlpha(), isClothing(slot->getName()) ? 0.0f : before[i]);
  }
  // At least seven clothing slots must match, or the loop could pass without testing any hiding.
  EXPECT_GT(clothing, 6);
}

TEST_F(NannyGirlTest, DressInDefaultsLeavesHerInTheDefaultTopAndTrousers) {
  DressInDefaults(girl);
  EXPECT_EQ(alpha("TShirt/DF"), 1.0f);
  EXPECT_EQ(alpha("Pent/DF"), 1.0f);
  EXPECT_EQ(alpha("TShirt/1"), 0.0f);
  EXPECT_EQ(alpha("Cap/1"), 0.0f);
  EXPECT_EQ(alpha("Dust"), 0.0f);
  EXPECT_EQ(alpha("Body_1"), 0.0f);
  EXPECT_EQ(alpha("Body_2"), 1.0f);
  EXPECT_EQ(alpha("Head"), 1.0f);
}

}  // namespace
