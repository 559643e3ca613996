// PlayAnimationChain: the queued chains the scenes play on their characters.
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
    const char* loop;
    std::vector<std::string> played;
  };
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
    if (c.loop) {
      EXPECT_TRUE(doll->getCurrent(1)->getLoop());
    }
  }
  PlayAnimationChain(nullptr, 1, std::vector<const char*>{"slide"}, "turn");  // nothing to play on
}

}  // namespace
