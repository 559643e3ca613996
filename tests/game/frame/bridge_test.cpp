// The Java bridge without a JVM (every Java call is skipped and journaled as not found), the
// analytics views, and the AndroidJNI callbacks' effect on the globals and the running scene.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/AndroidJNI.h"
#include "bridge/GoogleAnalytics.h"
#include "bridge/demoClass.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/platform/Jni.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "state/BridgeGlobals.h"
#include "state/Globals.h"

namespace {

using engine::KeyValueStore;
using engine::testing::Harness;
using Texts = AndroidJNI::JavaTexts;

const std::string kPackage = CAREER_JAVA_PACKAGE;

// One journaled attempt to call Java. The defaulted comparison covers all three fields, so a test
// can compare whole lists and thereby check the order and number of calls as well.
struct JavaCall {
  std::string cls, method;
  bool found;
  bool operator==(const JavaCall&) const = default;
};

// Picks the "java" entries out of the journal, which also holds entries of other kinds, and keeps
// their order. A test that expects an empty list proves that no call was even attempted.
std::vector<JavaCall> javaCalls() {
  std::vector<JavaCall> out;
  for (const auto& e : engine::Journal::entries())
    if (e.kind == "java")
      out.push_back(
          {e.fields["class"].get<std::string>(), e.fields["method"].get<std::string>(), e.fields["found"].get<bool>()});
  return out;
}

// Lines of one tag, in order.
std::vector<std::string> logLines(const std::string& tag) {
  std::vector<std::string> out;
  for (const auto& line : engine::LogRecorder::lines())
    if (line.tag == tag) out.push_back(line.text);
  return out;
}

// The harness is a member, so it exists before SetUp runs and is new for each test. The game's
// globals live as long as the process, which is why SetUp has to reset them; otherwise a flag or
// list set by one test would be seen by the next.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameGlobals();
    // With no virtual machine set, each Java call ends up in the journal with found set to false.
    engine::JniHelper::setJavaVM(nullptr);
  }
  // A running scene holding one layer, as every screen has.
  engine::Scene* runScene() {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::Layer::create());
    engine::Director::instance().runWithScene(scene);
    // Runs one frame before the director is asked for its running scene.
    h.step();
    return engine::Director::instance().getRunningScene();
  }
  Harness h;
};

// One static call and the Java method it must reach. The lambdas in the table capture nothing, so
// they convert to the plain function pointer.
struct DemoCallCase {
  const char* name;
  void (*call)();
  const char* method;
};

// Takes the reset and the harness from BridgeTest and adds the parameter, so that each case starts
// from clean globals.
class DemoClassCallTest : public BridgeTest, public ::testing::WithParamInterface<DemoCallCase> {};

TEST_P(DemoClassCallTest, CallsTheActivityAndIsSkippedWithoutJava) {
  GetParam().call();
  // Comparing with a list of one also fails when the call reaches Java twice.
  EXPECT_EQ(javaCalls(), (std::vector<JavaCall>{{kPackage + "/CareerActivity", GetParam().method, false}}));
}

// The popup call has no Java argument for its flag: true and false select two differently named
// methods.
INSTANTIATE_TEST_SUITE_P(
    Calls, DemoClassCallTest,
    ::testing::Values(
        DemoCallCase{"getInstance", [] { demoClass::getInstance(); }, "getInstance"},
        DemoCallCase{"showPopup", [] { demoClass::YubPromotion_ShowHomeScreenPopup(true); }, "mainScreenTrue"},
        DemoCallCase{"hidePopup", [] { demoClass::YubPromotion_ShowHomeScreenPopup(false); }, "mainScreenFalse"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// These calls have no Java side here. Giving one of them a Java call makes this test fail, because
// the journal must stay empty after all eight.
TEST_F(BridgeTest, TheEmptyCallsReachNobody) {
  demoClass::YubPromotion_HideMoreButton();
  demoClass::YubPromotion_ShowMoreButton();
  demoClass::LoadYubPromotion();
  demoClass::Initialize_AdmobBanner();
  demoClass::ShowFullScreenAd();
  demoClass::Open_Share_Sheet();
  demoClass::saveToGallry("/tmp/picture.png");
  demoClass::My_LanguageCodeIs(13);
  EXPECT_TRUE(javaCalls().empty());
}

// The screen name is recorded even though the Java method can't be found. Two calls are made to
// show that the failed lookup is repeated and logged again each time, not remembered from the
// first.
TEST_F(BridgeTest, SendScreenIsJournaledAndLogsTheMissingMethod) {
  GoogleAnalytics::sendScreen("Pellivar : IntroductionScreen");
  GoogleAnalytics::sendScreen("brevastol: Phase3");
  EXPECT_EQ(h.screens(), (std::vector<std::string>{"Pellivar : IntroductionScreen", "brevastol: Phase3"}));
  EXPECT_EQ(javaCalls(), (std::vector<JavaCall>{{kPackage + "/AnalyticsHelper", "sendScreen", false},
                                                {kPackage + "/AnalyticsHelper", "sendScreen", false}}));
  EXPECT_EQ(logLines("GoogleAnalyticsJni"),
            (std::vector<std::string>{"called", "Failed to find static method of sendScreen", "called",
                                      "Failed to find static method of sendScreen"}));
  // logLines keeps just the text, so the priority has to be checked on the recorder's own lines.
  for (const auto& line : engine::LogRecorder::lines())
    if (line.tag == "GoogleAnalyticsJni") {
      EXPECT_EQ(line.priority, engine::LogPriority::Debug);
    }
}

// Unlike sendScreen, this call logs no "called" line first, and it must not count as a screen
// view.
TEST_F(BridgeTest, TrackerIdLogsTheMissingMethod) {
  GoogleAnalytics::setTrackerWithTrackingId("UA-1");
  EXPECT_EQ(javaCalls(), (std::vector<JavaCall>{{kPackage + "/AnalyticsHelper", "setTrackerWithTrackingId", false}}));
  EXPECT_EQ(logLines("GoogleAnalyticsJni"),
            std::vector<std::string>{"Failed to find static method of setTrackerWithTrackingId"});
  EXPECT_TRUE(h.screens().empty());
}

TEST_F(BridgeTest, PauseResumeAndTheFullAdFlag) {
  AndroidJNI::PauseView();
  EXPECT_TRUE(engine::Director::instance().isPaused());
  AndroidJNI::ResumeView();
  EXPECT_FALSE(engine::Director::instance().isPaused());
  // Both values are sent, so a callback that ignored its argument and set a constant would fail
  // one of the two checks.
  AndroidJNI::FullAdClosedCallback(true);
  EXPECT_TRUE(FullAdClosed);
  AndroidJNI::FullAdClosedCallback(false);
  EXPECT_FALSE(FullAdClosed);
  // These four are expected to finish without a scene and without calling back into Java; no other
  // effect is checked.
  AndroidJNI::InternetFalseCallback();
  AndroidJNI::InternetTrueCallback();
  AndroidJNI::SignInSuccessfully();
  AndroidJNI::SignOutSuccessfully();
  EXPECT_TRUE(javaCalls().empty());
}

// ---- view scale ------------------------------------------------------------------------------

struct ScaleCase {
  const char* number;
  bool bannerAtBottom;
  // The pixels are the number plus one, and the scale is the number divided by 100 plus 0.001:
  // "89" gives 90 and 0.89 + 0.001 = 0.891.
  float pixels, scaleY, anchorY;
};

// Runs each number through a scene that is already running, the case in which the scale is applied
// at once and stored.
class ScaleMyViewTest : public BridgeTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaleMyViewTest, ScalesTheRunningSceneTowardTheBanner) {
  const ScaleCase& c = GetParam();
  engine::Scene* scene = runScene();
  // Has to be stored before the call, which reads it to choose the anchor. With the banner at the
  // bottom the anchor is y = 1, so the top edge stays put and the shrinking view frees room below;
  // otherwise y = 0 holds the bottom edge.
  KeyValueStore::instance().setBool("Ad_Gravity_Bottom", c.bannerAtBottom);
  AndroidJNI::ScaleMyView(std::string(c.number));
  EXPECT_EQ(ScalePixels, c.pixels);
  EXPECT_TRUE(IsScaleWithAnimation);
  EXPECT_EQ(scene->getAnchorPoint(), engine::Vec2(0.5f, c.anchorY));
  EXPECT_FLOAT_EQ(scene->getScaleY(), c.scaleY);
  // The view shrinks in height alone; the width keeps its scale.
  EXPECT_EQ(scene->getScaleX(), 1.0f);
  KeyValueStore::instance().reload();  // flushed
  // The default of -1 can't be a real ratio, so a missing key shows up as a failure and not as a
  // plausible scale.
  EXPECT_FLOAT_EQ(KeyValueStore::instance().getFloat("Scale_Ratio", -1), c.scaleY);

  // The same call again sets the same scale.
  AndroidJNI::ScaleMyView(std::string(c.number));
  // The scale is set, not multiplied onto the old one: twice 0.891 would otherwise give about
  // 0.794.
  EXPECT_FLOAT_EQ(scene->getScaleY(), c.scaleY);
  EXPECT_TRUE(javaCalls().empty());
}

// Covers both ends of the accepted range, 1 and 100, and a number with blanks around it, which are
// ignored. At 100 the result is 1.001, slightly above full size.
INSTANTIATE_TEST_SUITE_P(Numbers, ScaleMyViewTest,
                         ::testing::Values(ScaleCase{"89", false, 90, 0.891f, 0.0f},
                                           ScaleCase{"89", true, 90, 0.891f, 1.0f},
                                           ScaleCase{" 42 ", false, 43, 0.421f, 0.0f},
                                           ScaleCase{"1", false, 2, 0.011f, 0.0f},
                                           ScaleCase{"100", true, 101, 1.001f, 1.0f}));

TEST_F(BridgeTest, ScaleAtTheFullViewChangesNothing) {
  engine::Scene* scene = runScene();
  // A value of 100 stands for the full view. The global function is called directly, because
  // ScaleMyView would overwrite ScalePixels first.
  ScalePixels = 100;
  demoClass::ScaleMyView_Global();
  EXPECT_EQ(scene->getScaleY(), 1.0f);
  // Getting the default back shows that no ratio was stored either.
  EXPECT_EQ(KeyValueStore::instance().getFloat("Scale_Ratio", -1), -1);
}

// The parameter is optional because the text from Java may be null, which differs from an empty
// text.
class ScaleRejectTest : public BridgeTest, public ::testing::WithParamInterface<std::optional<std::string>> {};

TEST_P(ScaleRejectTest, TextThatIsNoPercentageChangesNothing) {
  engine::Scene* scene = runScene();
  AndroidJNI::ScaleMyView(GetParam());
  // 100 is the value the globals have after the reset in SetUp, so the rejected text never reached
  // them.
  EXPECT_EQ(ScalePixels, 100);
  EXPECT_FALSE(IsScaleWithAnimation);
  EXPECT_EQ(scene->getScaleY(), 1.0f);
  EXPECT_EQ(scene->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
  EXPECT_TRUE(javaCalls().empty());
  // The log must quote the rejected text, so that blanks and an empty text stay visible: "8 9"
  // appears with its quotes, and null appears as "(null)".
  std::string shown = GetParam() ? "\"" + *GetParam() + "\"" : "\"(null)\"";
  bool logged = false;
  // A substring search leaves the rest of the message free to change.
  for (const auto& line : logLines("engine")) logged |= line.find(shown) != std::string::npos;
  EXPECT_TRUE(logged) << shown;
}

// 0 and 101 lie just outside the accepted 1 to 100. "89abc", "8 9" and "89.5" begin with a valid
// number, so a parser that stops at the first odd character would wrongly take them. The last one
// has twenty digits and fits no 64-bit integer.
INSTANTIATE_TEST_SUITE_P(Texts, ScaleRejectTest,
                         ::testing::Values(std::nullopt, "", "abc", "0", "101", "-5", "89abc", "8 9", "89.5",
                                           "99999999999999999999"));

TEST_F(BridgeTest, ScaleBeforeAnySceneOnlyTellsTheBridgeClass) {
  // The harness starts without a scene; if it ever ran one, the rest of this test would check the
  // wrong path.
  ASSERT_EQ(engine::Director::instance().getRunningScene(), nullptr);
  AndroidJNI::ScaleMyView(std::string("89"));
  // The pixels are stored although there is no scene to scale.
  EXPECT_EQ(ScalePixels, 90);
  EXPECT_EQ(javaCalls(), (std::vector<JavaCall>{{kPackage + "/AndroidJNI", "taskbarRemoveCallback", false}}));
  // The ratio is stored only along with a scene being scaled, so it is still missing here.
  EXPECT_EQ(KeyValueStore::instance().getFloat("Scale_Ratio", -1), -1);

  // Applied by nobody until the next call finds a scene.
  engine::Scene* scene = runScene();
  // Running a scene doesn't pick up the stored pixels by itself. It takes another call, and that
  // one applies its own number: "79" gives 0.791, with nothing left of the 89.
  EXPECT_EQ(scene->getScaleY(), 1.0f);
  AndroidJNI::ScaleMyView(std::string("79"));
  EXPECT_FLOAT_EQ(scene->getScaleY(), 0.791f);
}

// ---- promotion lists -------------------------------------------------------------------------

struct ExtrasCase {
  // The values by position: display rate, interstitial refresh rate, button refresh rate.
  std::vector<int> values;
  int display, refresh, button;
};

class ExtrasTest : public BridgeTest, public ::testing::WithParamInterface<ExtrasCase> {};

TEST_P(ExtrasTest, MissingValuesKeepTheRates) {
  const ExtrasCase& c = GetParam();
  // A value that differs from the other two rates, which are 3 after the reset. If a short list
  // reset the button rate instead of leaving it alone, the 7 would be lost.
  MoreBTNRefreshRate = 7;  // an earlier value
  AndroidJNI::getMoreAppExtras(c.values);
  // The list is stored whole, including values that set no rate.
  EXPECT_EQ(MoreAppExtras, c.values);
  EXPECT_EQ(MoreInterstitialDisplayRate, c.display);
  EXPECT_EQ(MoreInterstitialRefreshRate, c.refresh);
  EXPECT_EQ(MoreBTNRefreshRate, c.button);
  // The log is a fixed frame of three lines with one line per value after the first, so an empty
  // list logs just the frame.
  std::vector<std::string> expected{"img Path"};
  for (int v : c.values) expected.push_back("MoreAppExtras : " + std::to_string(v));
  expected.push_back("img Path 2");
  expected.push_back("img Path over");
  EXPECT_EQ(logLines("engine"), expected);
}

// The lists grow from none to four values, so each rate is seen both missing and given. In the
// last case the fourth value is kept in the list but changes no rate.
INSTANTIATE_TEST_SUITE_P(Values, ExtrasTest,
                         ::testing::Values(ExtrasCase{{}, 3, 3, 7}, ExtrasCase{{5}, 5, 3, 7},
                                           ExtrasCase{{5, 30}, 5, 30, 7}, ExtrasCase{{5, 30, 4}, 5, 30, 4},
                                           ExtrasCase{{1, 2, 3, 4}, 1, 2, 3}));

TEST_F(BridgeTest, ButtonPicturesAndLinksAreKeptAsGiven) {
  // Three pictures with two links: the lists may differ in length, and neither is cut or padded to
  // match the other.
  AndroidJNI::getMoreAppBtnImgPath(Texts{"/data/a.png", "/data/b.png", "/data/c.png"},
                                   Texts{"https://example.org/a?x=1&y=2", "market://details?id=b"});
  EXPECT_EQ(MoreAppBTNImgPath, (std::vector<std::string>{"/data/a.png", "/data/b.png", "/data/c.png"}));
  EXPECT_EQ(MoreAppBTNImgUrl, (std::vector<std::string>{"https://example.org/a?x=1&y=2", "market://details?id=b"}));
  // The popup lists are separate globals and must not be touched by the button delivery.
  EXPECT_TRUE(MoreAppImgPath.empty());
  EXPECT_EQ(logLines("engine"),
            (std::vector<std::string>{"img Path", "MoreAppBTNImgPath : /data/a.png", "MoreAppBTNImgPath : /data/b.png",
                                      "MoreAppBTNImgPath : /data/c.png", "img Path 1",
                                      "MoreAppBTNImgUrl : https://example.org/a?x=1&y=2",
                                      "MoreAppBTNImgUrl : market://details?id=b", "img Path 2", "img Path over"}));

  // A later, empty delivery empties both.
  AndroidJNI::getMoreAppBtnImgPath({}, {});
  EXPECT_TRUE(MoreAppBTNImgPath.empty());
  EXPECT_TRUE(MoreAppBTNImgUrl.empty());
}

TEST_F(BridgeTest, PopupPicturesFillOnlyTheirOwnLists) {
  AndroidJNI::getMoreAppImgPath(Texts{"p1.png", "p2.png"}, Texts{"l1"});
  EXPECT_EQ(MoreAppImgPath, (std::vector<std::string>{"p1.png", "p2.png"}));
  EXPECT_EQ(MoreAppImgUrl, std::vector<std::string>{"l1"});
  EXPECT_TRUE(MoreAppBTNImgPath.empty());
  // The log differs from that of the button delivery: the link isn't written, and there is no "img
  // Path 2" line.
  EXPECT_EQ(logLines("engine"), (std::vector<std::string>{"img Path", "MoreAppImgPath : p1.png",
                                                          "MoreAppImgPath : p2.png", "img Path 1", "img Path over"}));
}

struct NullCase {
  const char* what;
  // An empty optional stands for a null element of the Java array.
  Texts paths, links;
  std::vector<std::string> keptPaths, keptLinks;
};

// Pictures and links are matched by index, so a skipped null must not shift the rest of one list
// against the other.
class NullElementTest : public BridgeTest, public ::testing::WithParamInterface<NullCase> {};

TEST_P(NullElementTest, NullsAreSkippedAndPairsStayMatched) {
  const NullCase& c = GetParam();
  AndroidJNI::getMoreAppBtnImgPath(c.paths, c.links);
  EXPECT_EQ(MoreAppBTNImgPath, c.keptPaths);
  EXPECT_EQ(MoreAppBTNImgUrl, c.keptLinks);
}

// A null picture at index 1 takes its link "lb" with it, so "c" still meets "lc". A null link at
// index 0 becomes an empty text, so "b" keeps "lb" at index 1. Past the last picture there is no
// pair to protect, so a null link there simply goes. The tests are named by index because the
// descriptions contain blanks, which test names may not have.
INSTANTIATE_TEST_SUITE_P(
    Arrays, NullElementTest,
    ::testing::Values(
        NullCase{"null picture drops its pair", {"a", std::nullopt, "c"}, {"la", "lb", "lc"}, {"a", "c"}, {"la", "lc"}},
        NullCase{"null link leaves its picture without one", {"a", "b"}, {std::nullopt, "lb"}, {"a", "b"}, {"", "lb"}},
        NullCase{"null link past the pictures", {"a"}, {"la", std::nullopt, "lc"}, {"a"}, {"la", "lc"}},
        NullCase{"all null", {std::nullopt, std::nullopt}, {std::nullopt}, {}, {}}),
    [](const auto& param_info) { return "case" + std::to_string(param_info.index); });

}  // namespace
