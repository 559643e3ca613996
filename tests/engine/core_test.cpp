// The frame loop, timers, scene changes and input dispatch as the engine contract states them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"
#include "engine/testing/Harness.h"

using namespace engine;
using engine::testing::Harness;

namespace {

class CoreTest : public ::testing::Test {
 protected:
  // Declared first and so destroyed last: the scene reference below is released while the harness
  // still stands.
  Harness h;
  Scene* scene = nullptr;
  Layer* layer = nullptr;
  std::vector<std::string> trace;
  RefPtr<Scene> holdScene;  // the tests look at the first scene after it was replaced

  void SetUp() override {
    scene = Scene::create();
    holdScene.reset(scene);
    layer = Layer::create();
    scene->addChild(layer);
    Director::instance().runWithScene(scene);
  }
  Vec2 at(float x, float y) { return {x, y}; }
};

// A node that records its per-frame updates.
class Ticker : public Node {
 public:
  // The new node belongs to the autorelease pool until a parent takes it, so add it to a node
  // before the next step. The trace is borrowed and must outlive the node.
  static Ticker* create(std::vector<std::string>* trace) {
    auto* t = createObject<Ticker>();
    t->trace_ = trace;
    return t;
  }
  // Runs only after scheduleUpdate() has been called on the node. The timer method below needs its
  // own scheduling.
  void update(float) override { trace_->push_back("update"); }
  void onTimer(float) { trace_->push_back("timer"); }
  std::vector<std::string>* trace_ = nullptr;
};

TEST_F(CoreTest, FrameRunsActionsThenUpdatesThenTimersThenSceneChange) {
  auto* t = Ticker::create(&trace);
  layer->addChild(t);
  t->scheduleUpdate();
  t->scheduleOnce(&Ticker::onTimer, 0);
  // Registered last but expected first: the order in the trace comes from the frame's phases, not
  // from the order of these calls.
  t->runAction(CallFunc::create([&] { trace.push_back("action"); }));
  h.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"action", "update", "timer"}));
}

TEST_F(CoreTest, ActionRunNowStartsNextFrameAndEndsOnTime) {
  auto* n = Node::create();
  layer->addChild(n);
  h.step(10);
  // Taken before the action is added, because the frame that starts it already counts towards its
  // duration. Sixty frames of a sixtieth of a second then make up the full second.
  double t0 = h.now();
  n->runAction(MoveTo::create(1.0f, Vec2(100, 0)));
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);  // busy at once
  EXPECT_EQ(n->getPositionX(), 0);
  h.step();
  EXPECT_GT(n->getPositionX(), 0);
  while (n->getNumberOfRunningActions() > 0) h.step();
  EXPECT_NEAR(h.now() - t0, 1.0, 1e-6);
  // Exact on purpose: the last step must land on the target, not merely close to it.
  EXPECT_EQ(n->getPositionX(), 100);
}

TEST_F(CoreTest, OneShotWithDelayZeroFiresNextFrame) {
  int fired = 0;
  layer->scheduleOnce([&](float) { ++fired; }, 0, "k");
  EXPECT_EQ(fired, 0);
  h.step();
  EXPECT_EQ(fired, 1);
  h.step(5);
  EXPECT_EQ(fired, 1);
}

TEST_F(CoreTest, SchedulingAPendingTimerRestartsIt) {
  int fired = 0;
  layer->scheduleOnce([&](float) { ++fired; }, 1.0f, "k");
  h.advance(0.5);
  layer->scheduleOnce([&](float) { ++fired; }, 1.0f, "k");
  h.advance(0.9);
  // 1.4 s have passed. The first schedule would have fired at 1.0 s; the second call moved the
  // firing to 1.5 s, which the next advance crosses.
  EXPECT_EQ(fired, 0);
  h.advance(0.2);
  EXPECT_EQ(fired, 1);
  h.advance(2);
  EXPECT_EQ(fired, 1);
}

TEST_F(CoreTest, RepeatingTimerCatchesUpWholeIntervals) {
  int fired = 0;
  // An interval shorter than a frame makes the callback run several times within one step, so
  // callbacks must not assume one call per frame.
  layer->schedule([&](float) { ++fired; }, 0.005f, "fast");
  h.step();
  EXPECT_EQ(fired, 3);  // 16.667 ms holds three whole 5 ms intervals
}

TEST_F(CoreTest, TwelveHundredTenthsTakeTwoMinutes) {
  int fired = 0;
  double last = 0;
  // The arguments are interval, repeats after the first firing, and first delay: 1 + 1199 = 1200
  // firings. As a float, 0.1 is slightly more than six frames, so a timer that dropped the
  // remainder at each firing could need seven frames a time and end near 140 s instead of 120.
  layer->schedule(
      [&](float) {
        ++fired;
        last = gameTimeSeconds();
      },
      0.1f, 1199, 0.1f, "tenth");
  // Ten seconds more than needed, so a firing too many would show in the count.
  h.advance(130);
  EXPECT_EQ(fired, 1200);
  EXPECT_NEAR(last, 120.0, 1.0 / 60.0);
}

TEST_F(CoreTest, EveryFrameTimerFiresOncePerFrame) {
  int fired = 0;
  // An interval of zero can't be counted in whole intervals, so it stands for once per frame, with
  // no catching up.
  layer->schedule([&](float) { ++fired; }, 0.0f, "each");
  h.step(10);
  EXPECT_EQ(fired, 10);
}

TEST_F(CoreTest, TimerUnscheduledDuringStepNeverFiresAgain) {
  int a = 0, b = 0;
  // Both due in the same step; the first unschedules the second before it runs.
  layer->scheduleOnce(
      [&](float) {
        ++a;
        layer->unschedule("b");
      },
      0.1f, "a");
  layer->schedule([&](float) { ++b; }, 0.005f, "b");
  h.advance(0.1);
  EXPECT_EQ(a, 1);
  // b has also fired in the frames before, so its count is taken as it stands. What matters is
  // that it doesn't grow after the unscheduling.
  int seen = b;
  h.advance(1);
  EXPECT_EQ(b, seen);
}

TEST_F(CoreTest, TimerRescheduledInsideCallbackCountsFromThen) {
  std::vector<double> times;
  // A named std::function, so that the callback can schedule itself again, under the key of the
  // very timer that is running it. It is captured by reference and must outlive the timer. The
  // third call schedules nothing, which ends the chain.
  std::function<void(float)> tick = [&](float) {
    times.push_back(gameTimeSeconds());
    if (times.size() < 3) layer->scheduleOnce(tick, 0.5f, "again");
  };
  layer->scheduleOnce(tick, 0.5f, "again");
  h.advance(2);
  ASSERT_EQ(times.size(), 3u);
  // Timers fire on frame boundaries, so a gap may be off by up to a frame.
  EXPECT_NEAR(times[1] - times[0], 0.5, 1.0 / 60);
  EXPECT_NEAR(times[2] - times[1], 0.5, 1.0 / 60);
}

TEST_F(CoreTest, TimersAndActionsWaitWhileNodeIsOutsideRunningScene) {
  auto* n = Node::create();
  int fired = 0;
  n->scheduleOnce([&](float) { ++fired; }, 0.1f, "k");
  n->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
  h.advance(1);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(n->getPositionX(), 0);
  // Entering the running scene is what lets both go on; 0.2 s is then enough for the 0.1 s timer
  // and the 0.1 s move.
  layer->addChild(n);
  h.advance(0.2);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(n->getPositionX(), 10);
}

TEST_F(CoreTest, CleanupDropsTimersAndActions) {
  auto* n = Node::create();
  layer->addChild(n);
  int fired = 0;
  n->scheduleOnce([&](float) { ++fired; }, 0.1f, "k");
  n->runAction(MoveBy::create(1, Vec2(10, 0)));
  n->removeFromParent();
  h.advance(0.5);
  // Reads the test's own counter and not the node, which may have been freed once its parent let
  // go of it.
  EXPECT_EQ(fired, 0);
}

TEST_F(CoreTest, NodeRemovedInItsOwnCallbackStaysAliveUntilItReturns) {
  auto* n = Node::create();
  layer->addChild(n);
  n->setTag(7);
  int tagSeen = 0;
  n->runAction(CallFunc::create([&] {
    // Takes away the parent's reference while the node's own action is still on the call stack.
    // The engine has to keep the node alive until the callback returns, or the next line would
    // read freed memory.
    n->removeFromParent();
    tagSeen = n->getTag();  // still a live object here
  }));
  h.step(2);
  EXPECT_EQ(tagSeen, 7);
  EXPECT_EQ(layer->getChildrenCount(), 0u);
}

// A node whose exit runs a hook, as a screen's clean-up code might (reads or edits its siblings).
class ExitHookNode : public Node {
 public:
  static ExitHookNode* create(std::function<void(Node*)> hook) {
    auto* n = createObject<ExitHookNode>();
    n->hook_ = std::move(hook);
    return n;
  }
  void onExit() override {
    Node::onExit();
    // On removal the exit runs while the parent link is still set, which is what lets the hook
    // reach the siblings. Without a parent there is nothing to hand over.
    if (hook_ && getParent()) hook_(getParent());
  }

 private:
  std::function<void(Node*)> hook_;
};

TEST_F(CoreTest, RemovingAChildWhoseExitTouchesItsSiblingsRemovesExactlyThatChild) {
  struct Case {
    const char* name;
    std::function<void(Node*)> hook;  // run on the parent while the child exits
    std::size_t left;  // children the parent keeps
  };
  const Case cases[] = {
      {"exit sorts the siblings", [](Node* parent) { parent->getChildren(); }, 2},
      {"exit removes a sibling", [](Node* parent) { parent->removeChildByTag(2); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* leaving = ExitHookNode::create(c.hook);
    auto* behind = Node::create();
    auto* other = Node::create();
    other->setTag(2);
    layer->addChild(leaving, 0);
    layer->addChild(behind, -1);  // sorts in front of the leaving node once someone asks
    layer->addChild(other, 1);
    // The list starts as leaving, behind, other. Once the hook sorts it, behind comes first and
    // leaving moves from index 0 to 1, so a removal that trusted an index found before the exit
    // would take out the wrong child.
    layer->removeChild(leaving);
    h.step();  // the pool drops the parent's reference to the leaving node
    const auto& kids = layer->getChildren();
    EXPECT_EQ(kids.size(), c.left);
    // Compares addresses and doesn't touch the node, which may be gone after the step.
    EXPECT_EQ(std::count(kids.begin(), kids.end(), leaving), 0);
    EXPECT_EQ(std::count(kids.begin(), kids.end(), behind), 1);
    // Catches a removal that cut the parent link of one child but dropped another from the list.
    for (Node* k : kids) EXPECT_EQ(k->getParent(), layer);
    layer->removeAllChildren();
    h.step();
  }
}

TEST_F(CoreTest, LayerScaledVerticallyShowsPointsAroundTheCentre) {
  layer->setScaleY(0.8f);
  Vec2 world = layer->convertToWorldSpace(Vec2(100, 1000));
  EXPECT_FLOAT_EQ(world.x, 100);
  // The layer scales about its middle, 512 being half its height: 512 + 0.8 * 488 = 902.4. Scaling
  // about the bottom edge would give 800.
  EXPECT_FLOAT_EQ(world.y, 512 + 0.8f * (1000 - 512));
}

TEST_F(CoreTest, ConvertingIntoAZeroScaleNodeGivesNoHit) {
  auto* n = Node::create();
  n->setContentSize({100, 100});
  layer->addChild(n);
  n->setScale(0);
  // A zero scale has no inverse. A conversion that fell back to (0, 0) would land on the corner of
  // the rectangle and count as a hit, because edges are closed, so the result has to lie outside.
  Vec2 local = n->convertToNodeSpace(Vec2(0, 0));
  EXPECT_FALSE(Rect(0, 0, 100, 100).containsPoint(local));
}

TEST(RectTest, ClosedEdgesAndZeroArea) {
  Rect r(0, 0, 10, 10);
  EXPECT_TRUE(r.containsPoint({10, 10}));
  EXPECT_TRUE(r.containsPoint({0, 5}));
  EXPECT_FALSE(r.containsPoint({10.01f, 5}));
  // Edges count as inside, but a rectangle without area doesn't contain even its own corner.
  EXPECT_FALSE(Rect(5, 5, 0, 0).containsPoint({5, 5}));
  EXPECT_TRUE(r.intersectsRect(Rect(10, 0, 5, 5)));  // sharing an edge meets
  EXPECT_FALSE(r.intersectsRect(Rect(10.5f, 0, 5, 5)));
}

// Every entry takes every place equally often, and a seed replays its order: a shuffle that
// swaps with the wrong range (i instead of i + 1) never leaves an entry where it was.
TEST(RandomTest, ShuffledIndicesAreAUniformSeededPermutation) {
  seedRandom(5);
  std::array<int, 6> counts[6] = {};
  std::array<int, 6> first{};
  constexpr int kDraws = 6000;
  for (int n = 0; n < kDraws; ++n) {
    std::array<int, 6> order{};
    // Filled with an invalid value to show that the shuffle writes the indices itself and doesn't
    // rely on what the array held.
    order.fill(-1);
    shuffleIndices(order);
    if (n == 0) first = order;
    std::array<int, 6> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::array<int, 6>{0, 1, 2, 3, 4, 5}));
    for (int place = 0; place < 6; ++place) ++counts[place][order[place]];
  }
  // Each value is expected 6000 / 6 = 1000 times in each place. The standard deviation is about
  // 29, so a margin of 100 is wide for a fair shuffle but far too narrow for one that never leaves
  // an entry in its place. The fixed seed makes the result repeatable.
  for (int place = 0; place < 6; ++place)
    for (int value = 0; value < 6; ++value) EXPECT_NEAR(counts[place][value], kDraws / 6, 100) << place << value;
  seedRandom(5);
  std::array<int, 6> again{};
  shuffleIndices(again);
  EXPECT_EQ(again, first);
  shuffleIndices(std::span<int>());  // nothing to shuffle, nothing drawn
}

TEST_F(CoreTest, ChildrenSortByZThenArrival) {
  auto* a = Node::create();
  auto* b = Node::create();
  auto* c = Node::create();
  // a and c share a z value, so their order of arrival decides between them, while b goes in front
  // of both despite arriving second.
  layer->addChild(a, 1);
  layer->addChild(b, 0);
  layer->addChild(c, 1);
  auto kids = layer->getChildren();
  ASSERT_EQ(kids.size(), 3u);
  EXPECT_EQ(kids[0], b);
  EXPECT_EQ(kids[1], a);
  EXPECT_EQ(kids[2], c);
}

// ---- scenes and transitions ------------------------------------------------------------------

Scene* sceneWithLayer(Layer** out = nullptr) {
  // The scene has no owner yet but the pool. A test that looks at it after it may have been
  // dropped holds a RefPtr of its own.
  auto* s = Scene::create();
  auto* l = Layer::create();
  s->addChild(l);
  if (out) *out = l;
  return s;
}

TEST_F(CoreTest, ReplaceSceneAppliesAtTheEndOfTheFrame) {
  Scene* next = sceneWithLayer();
  RefPtr<Scene> holdNext(next);
  Director::instance().replaceScene(next);
  // replaceScene() only notes the request. The old scene stays the running one for the rest of the
  // current frame, so code after the call still works on a live scene.
  EXPECT_EQ(Director::instance().getRunningScene(), scene);
  h.step();
  EXPECT_EQ(Director::instance().getRunningScene(), next);
  EXPECT_FALSE(scene->isRunning());
}

TEST_F(CoreTest, FadeSwitchesInputOffUntilItsEnd) {
  Layer* incoming = nullptr;
  Scene* next = sceneWithLayer(&incoming);
  RefPtr<Scene> holdNext(next);
  auto& events = Director::instance().getEventDispatcher();
  Director::instance().replaceScene(TransitionFade::create(1.0f, next));
  h.step();
  EXPECT_FALSE(events.isEnabled());
  // During the fade the transition sits at the root, but the running scene is already reported as
  // the incoming one. The root becomes that scene only when the fade is over.
  EXPECT_EQ(Director::instance().getRunningScene(), next);  // what the game sees
  EXPECT_TRUE(next->isRunning());
  EXPECT_FALSE(next->isVisible());
  EXPECT_TRUE(scene->isRunning());
  // Past the middle of the one-second fade, where the scenes change places: before it the incoming
  // one runs unseen, after it the outgoing one is hidden but still runs.
  h.advance(0.6);
  EXPECT_TRUE(next->isVisible());
  EXPECT_FALSE(scene->isVisible());
  h.advance(0.5);
  EXPECT_TRUE(events.isEnabled());
  EXPECT_EQ(Director::instance().getRootScene(), next);
  EXPECT_FALSE(scene->isRunning());
}

TEST_F(CoreTest, OutgoingSceneKeepsRunningThroughTheTransition) {
  int ticks = 0;
  layer->schedule([&](float) { ++ticks; }, 0.0f, "tick");
  Director::instance().replaceScene(TransitionFade::create(1.0f, sceneWithLayer()));
  h.step();
  int before = ticks;
  h.advance(0.8);
  // 0.8 s are about 48 frames; 40 leaves room for rounding.
  EXPECT_GT(ticks, before + 40);
  h.advance(0.5);
  int after = ticks;
  h.advance(0.5);
  // The fixture still holds the scene, so its timer exists. It stands still because the scene no
  // longer runs, not because it was destroyed.
  EXPECT_EQ(ticks, after);
}

TEST_F(CoreTest, ChangeRequestedDuringTransitionWaitsAndLastWins) {
  Scene* a = sceneWithLayer();
  RefPtr<Scene> holdA(a);
  Director::instance().replaceScene(TransitionFade::create(1.0f, a));
  h.step();
  Scene* b = sceneWithLayer();
  Scene* c = sceneWithLayer();
  RefPtr<Scene> holdB(b);  // to look at it after it was dropped
  Director::instance().replaceScene(b);
  // Replaces the waiting request for b, which is dropped without ever running. The request for c
  // doesn't cut the fade short: a is still the running scene at 0.5 s, and c takes over once the
  // fade has ended.
  Director::instance().replaceScene(c);
  h.advance(0.5);
  EXPECT_EQ(Director::instance().getRunningScene(), a);
  h.advance(0.6);
  EXPECT_EQ(Director::instance().getRunningScene(), c);
  EXPECT_FALSE(a->isRunning());
  EXPECT_FALSE(b->isRunning());
}

TEST_F(CoreTest, SceneLogNamesTheLayerOnceItRuns) {
  Journal::clear();
  Director::instance().replaceScene(TransitionFade::create(0.5f, sceneWithLayer()));
  h.advance(0.2);
  // At 0.2 s of a 0.5 s fade nothing is logged yet. The entry comes when the scene takes over, and
  // it names the layer inside and not the scene.
  EXPECT_TRUE(h.journalNames("scene", "name").empty());
  h.advance(0.5);
  EXPECT_EQ(h.journalNames("scene", "name"), std::vector<std::string>{"Layer"});
}

// ---- input -----------------------------------------------------------------------------------

struct Probe {
  std::vector<std::string>* trace;
  std::string name;
  bool claim = true;
  TouchListener* attach(Node* node, bool swallow) {
    auto* l = TouchListener::create();
    l->setSwallowTouches(swallow);
    // Copied for the lambdas to capture by value. The probe is often a temporary that dies at the
    // end of the statement, so capturing this would leave the listener with a dangling pointer.
    auto* tr = trace;
    std::string nm = name;
    bool cl = claim;
    l->onTouchBegan = [tr, nm, cl](Touch*, Event*) {
      tr->push_back(nm + ":began");
      return cl;
    };
    l->onTouchMoved = [tr, nm](Touch*, Event*) { tr->push_back(nm + ":moved"); };
    l->onTouchEnded = [tr, nm](Touch*, Event*) { tr->push_back(nm + ":ended"); };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(l, node);
    return l;
  }
};

TEST_F(CoreTest, TouchesGoFrontToBackAndSwallowStopsThem) {
  auto* back = Node::create();
  auto* front = Node::create();
  layer->addChild(back, 0);
  layer->addChild(front, 1);
  // The back listener is attached first, yet the front one hears first: the order follows how the
  // nodes are stacked, not the order of attaching.
  Probe{&trace, "back"}.attach(back, false);
  Probe{&trace, "front"}.attach(front, true);
  h.tap({10, 10});
  EXPECT_EQ(trace, (std::vector<std::string>{"front:began", "front:ended"}));
}

TEST_F(CoreTest, NonSwallowingClaimersAllHearTheTouch) {
  auto* back = Node::create();
  auto* front = Node::create();
  layer->addChild(back, 0);
  layer->addChild(front, 1);
  Probe{&trace, "back"}.attach(back, false);
  // The front listener refuses the touch, so it hears the beginning and no end. Since it doesn't
  // swallow, the touch goes on to the node behind.
  Probe{&trace, "front", false}.attach(front, false);
  h.tap({10, 10});
  EXPECT_EQ(trace, (std::vector<std::string>{"front:began", "back:began", "back:ended"}));
}

TEST_F(CoreTest, AtMostOneMovePerFrameAndNoneWhenStill) {
  Probe{&trace, "p"}.attach(layer, false);
  h.touchDown({10, 10});
  h.step();
  h.touchMove({20, 10});
  // Two moves within one frame reach the listener as one. The later move, to where the finger
  // already is, gives none.
  h.touchMove({30, 10});
  h.step();
  h.touchMove({30, 10});
  h.step();
  h.touchUp({30, 10});
  h.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"p:began", "p:moved", "p:ended"}));
}

TEST_F(CoreTest, GlobalSwitchBlocksTouchesKeysAndTilt) {
  Probe{&trace, "p"}.attach(layer, false);
  int keys = 0, tilts = 0;
  auto* kl = KeyListener::create();
  kl->onKeyReleased = [&](KeyCode k, Event*) { keys += k == KeyCode::Back; };
  auto& events = Director::instance().getEventDispatcher();
  events.addEventListenerWithSceneGraphPriority(kl, layer);
  events.addEventListenerWithSceneGraphPriority(AccelListener::create([&](Acceleration*, Event*) { ++tilts; }), layer);
  events.setAccelerometerEnabled(true);
  // Given while input is on, but no frame runs before the switch goes off, so it has not been
  // delivered yet. The tap below runs frames, and the tilt must stay unheard in them.
  h.tilt(0.1, 0, 0);
  events.setEnabled(false);
  h.tap({5, 5});
  h.backKey();
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(keys, 0);
  EXPECT_EQ(tilts, 0);
  events.setEnabled(true);
  h.backKey();
  h.step();
  EXPECT_EQ(keys, 1);
  // The tilt is heard after the switch comes back without being given again. How many frames hear
  // it is not the point here, hence at least one.
  EXPECT_GE(tilts, 1);
}

TEST_F(CoreTest, ClaimMadeBeforeInputWentOffKeepsItsEnd) {
  Probe{&trace, "p"}.attach(layer, false);
  auto& events = Director::instance().getEventDispatcher();
  h.touchDown({10, 10});
  h.step();
  events.setEnabled(false);
  h.touchMove({20, 20});
  h.step();  // dropped while off
  events.setEnabled(true);
  h.touchUp({30, 30});
  h.step();
  // The dropped move is not made up for later, but the claim survives the switch: a listener that
  // saw a beginning gets its end and isn't left waiting.
  EXPECT_EQ(trace, (std::vector<std::string>{"p:began", "p:ended"}));
}

TEST_F(CoreTest, SwitchedOffListenerHearsNothingAndListenerOfHiddenNodeStillHears) {
  auto* l = Probe{&trace, "p"}.attach(layer, false);
  l->setEnabled(false);
  h.tap({1, 1});
  EXPECT_TRUE(trace.empty());
  l->setEnabled(true);
  layer->setVisible(false);
  h.tap({1, 1});
  // A beginning and an end: visibility doesn't silence a listener. Code that hides a node and
  // wants no touches must switch the listener off itself.
  EXPECT_EQ(trace.size(), 2u);
}

TEST_F(CoreTest, ListenerOfNodeOutsideRunningSceneHearsNothing) {
  auto* orphan = Node::create();
  // No parent keeps this node, so the test holds it by hand across the frames of the tap. The
  // release at the end balances this.
  orphan->retain();
  Probe{&trace, "p"}.attach(orphan, false);
  h.tap({1, 1});
  EXPECT_TRUE(trace.empty());
  orphan->release();
}

TEST_F(CoreTest, WindowPixelsBecomeDesignUnits) {
  Vec2 seen;
  auto* l = TouchListener::create();
  l->onTouchBegan = [&](Touch* t, Event*) {
    seen = t->getLocation();
    return false;
  };
  Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(l, layer);
  Director::instance().getView()->setFrameSize(384, 512);
  Director::instance().getView()->setDesignResolutionSize(768, 1024, ResolutionPolicy::ExactFit);
  Director::instance().getEventDispatcher().queueTouchBegan(0, Vec2(100, 0));
  h.step();
  EXPECT_FLOAT_EQ(seen.x, 200);
  // The window is half the design size each way, so x becomes 100 * 768 / 384 = 200. Window y
  // counts down from the top and design y up from the bottom, so 0 becomes 1024.
  EXPECT_FLOAT_EQ(seen.y, 1024);
}

}  // namespace

namespace {
// A layer whose init always fails, for checking how its creators deal with that.
class FailingLayer : public engine::Layer {
 public:
  static FailingLayer* create() { return engine::createObject<FailingLayer>(); }
  bool init() override { return false; }
};
}  // namespace

TEST(SceneTest, CreateWithLayerWrapsTheLayerOrFails) {
  // This test has no fixture, so it sets up the engine itself.
  engine::testing::Harness h;
  engine::Scene* s = engine::Scene::createWithLayer<engine::Layer>();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->getChildrenCount(), 1u);
  EXPECT_TRUE(s->getChildren()[0]->isLayer());
  // A failed layer makes the whole call fail, so callers get null and not an empty scene.
  EXPECT_EQ(engine::Scene::createWithLayer<FailingLayer>(), nullptr);
}

namespace {
// Counts its lives; its inits have other names than init().
class Gadget : public engine::Ref {
 public:
  Gadget() { ++alive; }
  ~Gadget() override { --alive; }
  bool initWithSize(int size) {
    size_ = size;
    return size > 0;
  }
  int size() const { return size_; }
  // One count for the base and derived class together, raised and lowered by constructor and
  // destructor. It shows whether a failed object was really destroyed.
  static inline int alive = 0;

 private:
  int size_ = 0;
};
// Inherits initWithSize, whose pointer still names Gadget as its class. The type to create
// therefore has to be given explicitly.
class BigGadget : public Gadget {};
}  // namespace

TEST(RefTest, CreateObjectWithRunsAnInitOfAnotherName) {
  using engine::AutoreleasePool;
  // Empties what earlier tests may have left in the pool, so that the size below counts this
  // test's object alone.
  AutoreleasePool::drain();
  Gadget* g = engine::createObjectWith(&Gadget::initWithSize, 3);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->size(), 3);
  EXPECT_EQ(AutoreleasePool::size(), 1u) << "handed to the pool, as createObject does";
  // An init of a base class, making the derived one.
  BigGadget* big = engine::createObjectWith<BigGadget>(&Gadget::initWithSize, 5);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->size(), 5);
  // A call-back picks an overloaded or wrapped init.
  EXPECT_NE(engine::createObjectWith<Gadget>([](Gadget* x) { return x->initWithSize(1); }), nullptr);
  // g, big and the one made through the call-back, none of which has an owner other than the pool.
  EXPECT_EQ(Gadget::alive, 3);
  // A failing init: null, and the half-built object is gone.
  EXPECT_EQ(engine::createObjectWith(&Gadget::initWithSize, 0), nullptr);
  EXPECT_EQ(Gadget::alive, 3);
  // From here on g and big point at destroyed objects, so only the count may be read.
  AutoreleasePool::drain();
  EXPECT_EQ(Gadget::alive, 0);
}
