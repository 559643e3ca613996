// PlayAnimationChain, AddSkeleton and PlayAfresh: the skeletons of the scenes' tables and the
// animations the scenes play on them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/FileUtils.h"
#include "engine/skeleton/SkeletonNode.h"
#include "helpers/ToolkitScene.h"
#include "toolkit/Helpers.h"

namespace {

using engine::SkeletonNode;

// What track 1 plays half a second from now and every second after ("" once nothing plays).
std::vector<std::string> playedEachSecond(SkeletonNode* doll, int seconds) {
  std::vector<std::string> names;
  // The half second moves each sample away from the moments where one animation hands over to the
  // next. With animations of 1 s the samples fall at 0.5, 1.5, 2.5 s, so a small timing difference
  // can't pick the neighbour.
  doll->advanceAnimation(500000);
  for (int i = 0; i < seconds; ++i) {
    const engine::TrackEntry* entry = doll->getCurrent(1);
    names.push_back(entry ? entry->getAnimationName() : "");
    doll->advanceAnimation(1000000);
  }
  return names;
}

TEST(PlayAnimationChainTest, SetsTheFirstQueuesTheRestOnceAndLoopsTheLast) {
  ToolkitScene s;
  // toolkit_doll.json: "slide" 1 s, "turn" 1 s, "Wave" 2 s, "wave" 0.5 s.
  struct Case {
    const char* name;
    std::vector<const char*> names;
    // Null means that nothing loops after the names have been played.
    const char* loop;
    // One name for each second; its length also decides how many seconds the test samples.
    std::vector<std::string> played;
  };
  // In the first case "Wave" lasts 2 s, so it is heard at 2.5 and 3.5 s before "slide" loops from
  // 4 s on. In the third case both animations are over at 2 s, so the sample at 2.5 s finds the
  // track empty.
  const Case cases[] = {
      {"chain then loop", {"slide", "turn", "Wave"}, "slide", {"slide", "turn", "Wave", "Wave", "slide", "slide"}},
      {"unknown names skipped", {"nope", "turn", "nope", "slide"}, "turn", {"turn", "slide", "turn", "turn"}},
      {"no loop: the last holds, then nothing", {"slide", "turn"}, nullptr, {"slide", "turn", ""}},
      {"only a loop", {}, "turn", {"turn", "turn", "turn"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkeletonNode* doll = SkeletonNode::createWithFile("toolkit_doll.json", "toolkit_doll.atlas");
    ASSERT_NE(doll, nullptr);
    doll->setAnimation(1, "wave", true);  // replaced by the chain
    PlayAnimationChain(doll, 1, c.names, c.loop);
    EXPECT_EQ(playedEachSecond(doll, static_cast<int>(c.played.size())), c.played);
    // Without a loop the track is empty by now and getCurrent(1) returns null, so the entry may be
    // read only in the looping cases.
    if (c.loop) {
      EXPECT_TRUE(doll->getCurrent(1)->getLoop());
    }
  }
  PlayAnimationChain(nullptr, 1, std::vector<const char*>{"slide"}, "turn");  // nothing to play on
}

TEST(SkeletonSpecTest, AddSkeletonLoopsItsAnimationWhereTheTableSays) {
  ToolkitScene s;
  // The spec's fields in order: the name shared by the .json and .atlas files, the looping
  // animation, the position, one scale for both axes, the time scale and the z-order.
  SkeletonNode* doll = AddSkeleton(s.layer, {"toolkit_doll", "turn", {120, 340}, 0.3f, 0.5f, 7});
  ASSERT_NE(doll, nullptr);
  EXPECT_EQ(doll->getParent(), s.layer);
  EXPECT_EQ(doll->getLocalZOrder(), 7);
  EXPECT_EQ(doll->getPosition(), engine::Vec2(120, 340));
  EXPECT_EQ(doll->getScaleX(), 0.3f);
  EXPECT_EQ(doll->getScaleY(), 0.3f);
  EXPECT_EQ(doll->getTimeScale(), 0.5f);
  ASSERT_NE(doll->getCurrent(0), nullptr);
  EXPECT_EQ(doll->getCurrent(0)->getAnimationName(), "turn");
  EXPECT_TRUE(doll->getCurrent(0)->getLoop());

  // Counted after the first doll was added, so the failed call below must leave exactly this
  // number.
  const std::size_t children = s.layer->getChildren().size();
  EXPECT_EQ(AddSkeleton(s.layer, {"no_such_doll", "turn", {0, 0}}), nullptr);
  EXPECT_EQ(s.layer->getChildren().size(), children) << "nothing added for missing files";
}

TEST(SkeletonSpecTest, PlayAfreshClearsEveryTrackAndSetsTrackZero) {
  ToolkitScene s;
  SkeletonNode* doll = AddSkeleton(s.layer, {"toolkit_doll", "turn", {0, 0}});
  ASSERT_NE(doll, nullptr);
  // Leaves two kinds of remains for PlayAfresh to remove: an entry queued behind the current one
  // on track 0, and a loop on another track.
  doll->addAnimation(0, "Wave", false);
  doll->setAnimation(1, "wave", true);
  PlayAfresh(doll, "slide", false);
  ASSERT_NE(doll->getCurrent(0), nullptr);
  EXPECT_EQ(doll->getCurrent(0)->getAnimationName(), "slide");
  EXPECT_FALSE(doll->getCurrent(0)->getLoop());
  EXPECT_FALSE(doll->hasQueued(0)) << "what was queued is gone";
  EXPECT_EQ(doll->getCurrent(1), nullptr);
  // "slide" lasts 1 s, so 1.5 s goes past its end. A loop would still be current here.
  doll->advanceAnimation(1500000);
  EXPECT_EQ(doll->getCurrent(0), nullptr) << "played once";
  PlayAfresh(nullptr, "slide", true);  // nothing to play on
}

}  // namespace
