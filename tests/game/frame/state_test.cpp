// The shared globals: every one of the game's and the bridge's lists is dumped by name, and the
// reset puts every one back to its value at load.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Globals.h"
#include "state/BridgeGlobals.h"
#include "state/Globals.h"

namespace {

// Something other than what any global holds at load.
void disturb(int& v) { v += 7; }
void disturb(bool& v) { v = !v; }
void disturb(float& v) { v += 1.5f; }
void disturb(engine::Size& v) { v = {123, 456}; }
void disturb(NannyViewFlags& v) { v.fill(5); }
void disturb(std::vector<int>& v) { v.push_back(1); }
void disturb(std::vector<std::string>& v) { v.push_back("picture.png"); }
// A scene's layer kept in a global is dumped as whether one is set; this one is never followed.
template <class T>
void disturb(T*& v) {
  v = reinterpret_cast<T*>(&v);
}
void disturb(WashHints& v) { disturb(v[1]); }
void disturb(RepairHintTable& v) { disturb(v[3]); }

TEST(GameState, EveryGlobalIsDumpedAndTheResetRestoresEachOne) {
  ResetGameGlobals();
  const nlohmann::json fresh = engine::globalsSnapshot();

  std::vector<std::string> names;
#define CAREER_TEST_DISTURB(type, name, value) \
  names.push_back(#name);                      \
  disturb(name);
  CAREER_GAME_GLOBALS(CAREER_TEST_DISTURB)
  CAREER_BRIDGE_GLOBALS(CAREER_TEST_DISTURB)
#undef CAREER_TEST_DISTURB

  const nlohmann::json changed = engine::globalsSnapshot();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fresh.contains(name)) << "not in the dump";
    EXPECT_NE(changed[name], fresh[name]);
  }
  ResetGameGlobals();
  EXPECT_EQ(engine::globalsSnapshot(), fresh);
  EXPECT_EQ(Selected_Image, 1);
  EXPECT_EQ(MoreBTNRefreshRate, 3);
  EXPECT_EQ(LanguageID, 10);
}

}  // namespace
