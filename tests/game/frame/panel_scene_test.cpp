// The base of the scenes that carry the settings panel: a probe scene built from one line of its
// frame, as the nanny, fire and workshop scenes are, run without a transition (so nothing but the
// frame switches input on or off).
#include "screens/PanelScene.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/nodes/Menu.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "helpers/GameFixture.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"

// Outside the unnamed namespace: the scene log names it "PanelProbe". It is built from the line
// in `line` when it is made.
class PanelProbe : public PanelSceneOf<PanelProbe> {
 public:
  // createScene() takes no arguments, so the line reaches init() through this static. It must be
  // set before each createScene(), or the probe is built from the previous one.
  static inline PanelFrame line;
  // InitFrame comes first and can refuse, in which case init fails and FinishFrame is not run.
  // FinishFrame takes no line of its own, so it relies on InitFrame having gone before.
  bool init() override {
    if (!InitFrame(line)) return false;
    FinishFrame();
    return true;
  }
  // Besides the scene log, this name is the tag the missing-layer test searches the log for, and
  // the running layer name it expects afterwards.
  std::string className() const override { return "PanelProbe"; }
  using PanelScene::AddOverlay;
};

namespace {

using engine::Vec2;

// All three share z-order 50, so nothing but their order in the array tells them apart.
constexpr std::array<OverlayLine, 3> kAllThree = {
    {{Overlay::kPanel, 50}, {Overlay::kParticles, 50}, {Overlay::kHints, 50}}};

class PanelSceneTest : public GameTest {
 protected:
  // The tests open their own probe scene, so the fixture must not start the game's.
  bool launchesGame() override { return false; }
  // The base sets up first; the launch values go in afterwards, so that its setup cannot overwrite
  // them.
  void SetUp() override {
    GameTest::SetUp();
    setLaunchValues();
  }
  // Stores the line, then creates the scene, in that order, since init() reads the line during
  // creation. Fields a test leaves out keep PanelFrame's defaults. Callers check the result for
  // null before using it.
  PanelProbe* build(const PanelFrame& frame) {
    PanelProbe::line = frame;
    return open<PanelProbe>(PanelProbe::createScene());
  }
  // Sets the dispatcher directly, to give a scene a known input state before it is built.
  static void setInput(bool on) { engine::Director::instance().getEventDispatcher().setEnabled(on); }
};

// ---- the code and the panel ------------------------------------------------------------------

struct CodeCase {
  const char* what;
  PanelCode code;
  bool subView;
  // The value of the global Which_level before the probe is built. It differs from whichLevelAfter
  // where a write is expected and equals it where none is.
  int whichLevelBefore;
  int whichLevelAfter;
  const char* levelItemImage;
  bool previousAndNextShown;
};
// Lets a failing case print its description instead of the raw bytes of the struct.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.what; }

class PanelSceneCodeTest : public PanelSceneTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(PanelSceneCodeTest, TheLineWritesTheCodeBeforeThePanelReadsIt) {
  const CodeCase c = GetParam();
  // Has to be set before build(), because the frame and the panel both work on this global during
  // creation. The painting case starts at 3 and ends at 5: a panel made before the write would be
  // laid out for 3 and lack the done item.
  Which_level = c.whichLevelBefore;
  PanelProbe* probe = build({.code = c.code, .overlays = kAllThree, .subView = c.subView});
  ASSERT_NE(probe, nullptr);
  ASSERT_NE(probe->panel(), nullptr);

  EXPECT_EQ(Which_level, c.whichLevelAfter);
  EXPECT_EQ(probe->panel()->isSubViewPanel(), c.subView);
  EXPECT_EQ(probe->panelItem(SettingPanel::kLevelTag)->imageName(), c.levelItemImage);
  // The two items exist in each case and are hidden by a scale of 0, not by being left out, so
  // reading their scale needs no null check.
  for (int tag : {SettingPanel::kPreviousTag, SettingPanel::kNextTag})
    EXPECT_EQ(probe->panelItem(tag)->getScale() > 0, c.previousAndNextShown) << "tag " << tag;
  // The done item is made for the codes that have one, before the scene could hide it.
  EXPECT_EQ(probe->panelItem(SettingPanel::kDoneTag) != nullptr, c.code == PanelCode::kPainting);
}

// The first three cases overwrite the global. The last two are sub-views: 3 stays 3, and 2 stays 2
// although the line names the bath, which a full scene writes as 6.
INSTANTIATE_TEST_SUITE_P(
    Codes, PanelSceneCodeTest,
    ::testing::Values(CodeCase{"the bath", PanelCode::kBath, false, 0, 6, "SettingLevel.png", true},
                      CodeCase{"the painting", PanelCode::kPainting, false, 3, 5, "SettingLevel.png", true},
                      CodeCase{"the tree rescue", PanelCode::kTreeRescue, false, 0, 17, "SettingLevel.png", true},
                      CodeCase{"a sub-view keeps its hub's code", PanelCode::kNone, true, 3, 3, "SettingBack.png",
                               false},
                      CodeCase{"a sub-view writes none even if its line names one", PanelCode::kBath, true, 2, 2,
                               "SettingBack.png", false}));

TEST_F(PanelSceneTest, OverlaysAreMadeInTheLinesOrderAtItsZOrders) {
  PanelProbe* probe =
      build({.code = PanelCode::kLog,
             .overlays = {{{Overlay::kHints, 7}, {Overlay::kPanel, 50}, {Overlay::kParticles, 50, 3}}}});
  ASSERT_NE(probe, nullptr);

  // Class name and z-order of each child, in child order. The third number in the particle entry
  // is a count, so {kParticles, 50, 3} yields three ParticleSetup children.
  std::vector<std::pair<std::string, int>> made;
  for (engine::Node* child : probe->getChildren()) made.emplace_back(child->className(), child->getLocalZOrder());
  const std::vector<std::pair<std::string, int>> expected = {
      {"HintAnimation", 7}, {"SettingPanel", 50}, {"ParticleSetup", 50}, {"ParticleSetup", 50}, {"ParticleSetup", 50}};
  EXPECT_EQ(made, expected);

  // Without an index the accessors return the first layer of their kind, and an index past the
  // last gives null. particles(2) is the third particle layer, which sits at child 2 + 2 = 4 after
  // the hints and the panel.
  EXPECT_EQ(probe->hints(), probe->getChildren()[0]);
  EXPECT_EQ(probe->hints(1), nullptr);
  EXPECT_EQ(probe->particles(2), probe->getChildren()[4]);
  EXPECT_EQ(probe->particles(3), nullptr);
}

TEST_F(PanelSceneTest, ASceneWithoutAPanelStillWritesItsCodeAndItsPanelCallsDoNothing) {
  PanelProbe* probe = build({.code = PanelCode::kPictureChoice});
  ASSERT_NE(probe, nullptr);
  // The picture choice is code 4. It is written although the line lists no overlays, so the write
  // does not depend on a panel being made.
  EXPECT_EQ(Which_level, 4);
  EXPECT_TRUE(probe->getChildren().empty());
  EXPECT_EQ(probe->panel(), nullptr);
  EXPECT_EQ(probe->particles(), nullptr);
  EXPECT_EQ(probe->hints(), nullptr);
  EXPECT_EQ(probe->panelItem(SettingPanel::kNextTag), nullptr);
  // This call and the next have nothing to act on: no panel, and a null item. The check is simply
  // that both return.
  probe->ShowPanel(false);
  SettingPanel::PulseItem(probe->panelItem(SettingPanel::kNextTag), 0, 0.3f, 0.3f);
}

TEST_F(PanelSceneTest, ALayerThatCannotBeMadeIsLoggedOnceAndTheSceneGoesOn) {
  PanelProbe* probe = build({.code = PanelCode::kRock, .overlays = kAllThree});
  ASSERT_NE(probe, nullptr);
  // Counted before the failed add, so the comparison below shows that nothing was attached.
  const std::size_t children = probe->getChildren().size();

  // The cast gives the null pointer a layer type for AddOverlay to work with, and the text is the
  // name the log line must carry.
  EXPECT_EQ(probe->AddOverlay(static_cast<HintAnimation*>(nullptr), 50, "the stroke hint layer"), nullptr);
  EXPECT_EQ(probe->getChildren().size(), children);
  int lines = 0;
  // Both tag and text must match, so other log lines do not count. A repeated report fails the
  // test just as a missing one does.
  for (const auto& l : engine::LogRecorder::lines())
    if (l.tag == "PanelProbe" && l.text.find("the stroke hint layer") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
  // A second of frames with the layer missing shows that the scene keeps running and is still the
  // one on screen.
  h().advance(1.0);
  EXPECT_EQ(h().runningLayerName(), "PanelProbe");
}

TEST_F(PanelSceneTest, PanelItemAndShowPanelReachTheLinesPanel) {
  PanelProbe* probe = build({.code = PanelCode::kTruck, .overlays = kAllThree});
  ASSERT_NE(probe, nullptr);
  SettingPanel* panel = probe->panel();
  // The tag lookup must return the very item the panel holds, so a change made through either is
  // seen by both.
  EXPECT_EQ(probe->panelItem(SettingPanel::kLevelTag), panel->levelItem);
  EXPECT_EQ(probe->panelItem(SettingPanel::kPreviousTag), panel->previousItem);
  EXPECT_EQ(probe->panelItem(SettingPanel::kNextTag), panel->nextItem);
  EXPECT_EQ(probe->panelItem(SettingPanel::kMusicTag), nullptr);  // never shown: not the scenes' to reach
  probe->ShowPanel(false);
  EXPECT_FALSE(panel->isVisible());
  probe->ShowPanel(true);
  EXPECT_TRUE(panel->isVisible());
}

// ---- the view -------------------------------------------------------------------------------

TEST_F(PanelSceneTest, TheViewIsReportedWithThePromotionsHiddenOrNeither) {
  build({.code = PanelCode::kBath, .screenView = "probe : PanelProbe"});
  EXPECT_EQ(h().screens(), std::vector<std::string>{"probe : PanelProbe"});
  EXPECT_EQ(javaCalls("mainScreenFalse").size(), 1u);

  // This line names no view. The records of the first build are still there, so totals that stay
  // at one entry each mean the second build reported no view and made no further mainScreenFalse
  // call.
  build({.code = PanelCode::kPainting});
  EXPECT_EQ(h().screens(), std::vector<std::string>{"probe : PanelProbe"});
  EXPECT_EQ(javaCalls("mainScreenFalse").size(), 1u);
}

// ---- input ----------------------------------------------------------------------------------

struct InputCase {
  const char* what;
  // Either a delay in seconds or one of the named modes, such as kInputAsItIs; both travel in the
  // same float.
  float inputOff;
  bool onBefore;
  bool onAtStart;
  bool onAfterThreeSeconds;
};
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.what; }

class PanelSceneInputTest : public PanelSceneTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(PanelSceneInputTest, InputComesOnAsTheLineSays) {
  const InputCase c = GetParam();
  // Must come before build(), since the frame may change the state during creation.
  setInput(c.onBefore);
  PanelProbe* probe = build({.code = PanelCode::kRock, .overlays = kAllThree, .inputOff = c.inputOff});
  ASSERT_NE(probe, nullptr);
  // Read before any further frame runs, so it shows what creation alone did. The 3 seconds that
  // follow outlast the 2-second delay of the timed case.
  EXPECT_EQ(inputOn(), c.onAtStart);
  h().advance(3.0);
  EXPECT_EQ(inputOn(), c.onAfterThreeSeconds);
}

// Each start state is chosen so that a change would show: input starts off where the line turns it
// on, and on where the line turns it off. Leaving it as it is needs both starts, to show it is
// switched neither way.
INSTANTIATE_TEST_SUITE_P(Modes, PanelSceneInputTest,
                         ::testing::Values(InputCase{"on at once", kInputOn, false, true, true},
                                           InputCase{"off for two seconds", 2.0f, true, false, true},
                                           InputCase{"off until the scene", kInputOffUntilScene, true, false, false},
                                           InputCase{"left off by the hub", kInputAsItIs, false, false, false},
                                           InputCase{"left on by the hub", kInputAsItIs, true, true, true}));

TEST_F(PanelSceneTest, TheBackKeyComesOnAfterTheLinesDelayAndTouchesAreHeard) {
  PanelProbe* probe = build({.code = PanelCode::kRock, .keyBackDelay = 1.5f});
  ASSERT_NE(probe, nullptr);
  ASSERT_NE(probe->getKeyListener(), nullptr);
  ASSERT_NE(probe->getTouchListener(), nullptr);
  EXPECT_TRUE(probe->getTouchListener()->isEnabled());
  // 1.4 seconds is just short of the 1.5-second delay, and 0.2 more makes 1.6, just past it. The
  // touch listener, by contrast, is already enabled before any time has passed.
  h().advance(1.4);
  EXPECT_FALSE(probe->getKeyListener()->isEnabled());
  h().advance(0.2);
  EXPECT_TRUE(probe->getKeyListener()->isEnabled());
}

// ---- the tall phone -------------------------------------------------------------------------

struct SquashCase {
  const char* what;
  bool squash;
  bool subView;
  // Matters for the sub-views alone: a full scene overwrites it with its own code during creation.
  int hubCode;
  float scaleY;
};
void PrintTo(const SquashCase& c, std::ostream* os) { *os << c.what; }

class PanelSceneSquashTest : public PanelSceneTest, public ::testing::WithParamInterface<SquashCase> {};

TEST_P(PanelSceneSquashTest, TheLayerIsSquashedUnlessItLaysItselfOutOrSharesTheHubs) {
  const SquashCase c = GetParam();
  // A sub-view does not write the bath code its line names, so the frame still finds this hub code
  // when it decides on the squash.
  Which_level = c.hubCode;
  PanelProbe* probe = build({.code = PanelCode::kBath, .subView = c.subView, .squash = c.squash});
  ASSERT_NE(probe, nullptr);
  EXPECT_FLOAT_EQ(probe->getScaleY(), c.scaleY);
}

INSTANTIATE_TEST_SUITE_P(TallPhone, PanelSceneSquashTest,
                         ::testing::Values(SquashCase{"a scene", true, false, 0, 0.8f},
                                           SquashCase{"a scene with its own layout", false, false, 0, 1.0f},
                                           SquashCase{"a sub-scene of the feeding hub", true, true, 2, 0.8f},
                                           SquashCase{"a child layer of the bedtime hub", true, true, 3, 1.0f}));

}  // namespace
