// Actions driven directly, the way the action manager drives them: start(), then step(dt) until
// done, then stop().
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Rounded up from 16666.67, so six frames make 100002 us and overshoot 0.1 s by 2 us. Several
// expected step counts below depend on that direction of rounding.
constexpr int64_t kFrame = 16667;  // 1/60 s in whole microseconds

// What a probe saw; several probes may share one event log to show ordering.
struct Probe {
  std::string name;
  std::vector<std::string>* log = nullptr;
  int starts = 0, stops = 0, updates = 0;
  // Fractions passed to an action that has not been eased lie in 0..1, so -1 means that no update
  // has arrived yet.
  double lastT = -1;
  // Stays -1 until a stop happens while stepCounter is set. Step numbers count from 1, because the
  // fixture raises its counter before it steps the action.
  int stoppedAtStep = -1;
  const int* stepCounter = nullptr;
  void note(const std::string& what) {
    if (log) log->push_back(name + "." + what);
  }
};

// The %g format keeps six significant digits, so a fraction such as 0.3 is logged as "0.3" and a
// full one as "1". The expected logs can then be compared as plain text without rounding noise.
std::string fmt(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", t);
  return buf;
}

// A timed or zero-duration action that only records its calls.
template <class Base>
class Recorder : public Base {
 public:
  // The recorder keeps only the probe's address, so the probe has to outlive every call the action
  // still receives, its stop included.
  static Recorder* create(int64_t micros, Probe* probe) { return createObject<Recorder>(micros, probe); }
  bool init(int64_t micros, Probe* probe) {
    this->setDurationMicros(micros);
    probe_ = probe;
    return true;
  }
  void start(Node* target) override {
    Base::start(target);
    ++probe_->starts;
    probe_->note("start");
  }
  // The probe is written before the base class stops, so the log shows the call in the order it
  // was received. Every call is counted, even a repeated one, which lets the tests detect a second
  // stop.
  void stop() override {
    ++probe_->stops;
    if (probe_->stepCounter) probe_->stoppedAtStep = *probe_->stepCounter;
    probe_->note("stop");
    Base::stop();
  }
  void updateTo(double t) override {
    ++probe_->updates;
    probe_->lastT = t;
    probe_->note("update(" + fmt(t) + ")");
  }

 private:
  Probe* probe_ = nullptr;
};
using TimedRecorder = Recorder<ActionInterval>;
using InstantRecorder = Recorder<ActionInstant>;

class ActionsTest : public ::testing::Test {
 protected:
  // The fixture holds its own reference to the node. Tests can therefore detach the node from a
  // parent, as RemoveSelf does, and still read it afterwards.
  void SetUp() override {
    node = Node::create();
    node->retain();
  }
  void TearDown() override {
    node->release();
    AutoreleasePool::drain();
  }

  // Both factories point the probe at the fixture's step counter, so a stop can be placed in the
  // step that caused it. Recorders made directly with create() leave stoppedAtStep at -1.
  TimedRecorder* timed(Probe& p, int64_t micros) {
    p.stepCounter = &steps;
    return TimedRecorder::create(micros, &p);
  }
  InstantRecorder* instant(Probe& p) {
    p.stepCounter = &steps;
    return InstantRecorder::create(0, &p);
  }

  // Runs the action to its end as the manager does; returns the number of steps taken.
  int run(Action* a, int64_t dt, int maxSteps = 1000000) {
    a->start(node);
    steps = 0;
    // At least one step is taken before isDone() is asked, so even an action without duration
    // reports 1. The limit keeps an action that never finishes from hanging the test: the call
    // then returns maxSteps and the comparison of the step count fails.
    while (steps < maxSteps) {
      ++steps;
      a->step(dt);
      if (a->isDone()) break;
    }
    a->stop();
    return steps;
  }
  // Used with step() where a test has to look at the state between steps. Unlike run(), this pair
  // never calls stop(), so a test that needs the stop must make that call itself.
  void begin(Action* a) {
    a->start(node);
    steps = 0;
  }
  void step(Action* a, int64_t dt) {
    ++steps;
    a->step(dt);
  }

  Node* node = nullptr;
  int steps = 0;
};

// ---- timing of a single action ---------------------------------------------------------------

TEST_F(ActionsTest, ZeroDurationActionIsDoneOnlyAfterItsStep) {
  Probe p;
  auto* a = instant(p);
  a->start(node);
  EXPECT_FALSE(a->isDone());
  // Even a step of no time must finish an instant, and it must get the full fraction 1 rather than
  // 0 divided by 0.
  a->step(0);
  EXPECT_TRUE(a->isDone());
  EXPECT_EQ(p.updates, 1);
  EXPECT_EQ(p.lastT, 1.0);
}

TEST_F(ActionsTest, IntervalGetsElapsedFractionAndIsDoneAtItsDuration) {
  Probe p;
  std::vector<std::string> log;
  p.name = "a";
  p.log = &log;
  auto* a = timed(p, 100000);
  // The fourth step brings the elapsed time to 120000 us, 20000 past the duration. The fraction is
  // held at 1 instead of becoming 1.2.
  EXPECT_EQ(run(a, 30000), 4);
  EXPECT_EQ(log, (std::vector<std::string>{"a.start", "a.update(0.3)", "a.update(0.6)", "a.update(0.9)", "a.update(1)",
                                           "a.stop"}));
}

// ---- sequence --------------------------------------------------------------------------------

// 1/60 s frames do not divide 0.1 s: the leftover of each child is carried into the next, so
// the children end in the frames their absolute end times fall in and the total does not drift.
TEST_F(ActionsTest, SequenceCarriesLeftoverTimeIntoTheNextChild) {
  Probe a, b, c;
  auto* seq = Sequence::create(timed(a, 100000), timed(b, 100000), timed(c, 100000));
  EXPECT_EQ(run(seq, kFrame), 18);  // 18 * 16667 >= 300000 > 17 * 16667
  EXPECT_EQ(a.stoppedAtStep, 6);  // 6 * 16667 = 100002
  EXPECT_EQ(b.stoppedAtStep, 12);  // 12 * 16667 = 200004
  EXPECT_EQ(c.stoppedAtStep, 18);
  // b started in a's last frame with the 2 us left over.
  EXPECT_EQ(b.updates, 7);
  EXPECT_EQ(c.lastT, 1.0);
}

TEST_F(ActionsTest, SequenceOfMovesFollowsAbsoluteTime) {
  // Each move adds 30 to whatever position it finds, so a child that lost or repeated part of its
  // time would show up in the sum as well as in the number of steps.
  auto* seq = Sequence::create(MoveBy::create(0.1f, Vec2(30, 0)), MoveBy::create(0.1f, Vec2(30, 0)),
                               MoveBy::create(0.1f, Vec2(30, 0)));
  begin(seq);
  for (int i = 0; i < 7; ++i) step(seq, kFrame);
  // 7 frames = 116669 us: 30 for the first move plus 16.669 % of the second.
  EXPECT_NEAR(node->getPositionX(), 30 + 30 * 0.16669, 1e-3);
  while (!seq->isDone()) step(seq, kFrame);
  seq->stop();
  EXPECT_EQ(steps, 18);
  EXPECT_FLOAT_EQ(node->getPositionX(), 90);
}

TEST_F(ActionsTest, ZeroDurationChildrenAfterAFinishedChildRunInTheSameStep) {
  std::vector<std::string> log;
  Probe a{"a", &log}, b{"b", &log}, c{"c", &log}, d{"d", &log};
  auto* seq = Sequence::create(timed(a, 50000), instant(b), instant(c), timed(d, 50000));
  begin(seq);
  // The step ends the first child exactly, with nothing left over. The two instants still run
  // because they need no time, and the last child starts as well, getting fraction 0 since there
  // is no time to give it.
  step(seq, 50000);
  EXPECT_EQ(log, (std::vector<std::string>{"a.start", "a.update(1)", "a.stop", "b.start", "b.update(1)", "b.stop",
                                           "c.start", "c.update(1)", "c.stop", "d.start", "d.update(0)"}));
}

TEST_F(ActionsTest, SequenceSkipsNullEntriesAndAnEmptyOneEndsInItsFirstStep) {
  Probe a;
  // The null entries add neither time nor steps: two steps of 10000 us cover the 20000 us of the
  // one real child. The casts give the bare nulls a pointer type.
  auto* seq = Sequence::create(static_cast<FiniteTimeAction*>(nullptr), timed(a, 20000),
                               static_cast<FiniteTimeAction*>(nullptr));
  EXPECT_EQ(seq->getDurationMicros(), 20000);
  EXPECT_EQ(run(seq, 10000), 2);
  EXPECT_EQ(a.starts, 1);
  EXPECT_EQ(a.stops, 1);

  // An empty list is a valid sequence of zero length, not a failed creation. It still needs its
  // one step before it counts as done.
  auto* empty = Sequence::createWithVector({});
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getDurationMicros(), 0);
  EXPECT_EQ(run(empty, kFrame), 1);
}

// A call-back that stops the sequence running it (as removing the node with clean-up does) ends
// it there: nothing after it starts and nothing gets a second stop.
TEST_F(ActionsTest, ChildThatStopsItsSequenceEndsItAtOnce) {
  Probe before, after;
  // Declared ahead of the call-back, which captures the variable by reference and reads it only
  // when it runs. By then the assignment below has filled it in.
  Sequence* seq = nullptr;
  int calls = 0;
  auto* stopper = CallFunc::create([&] {
    ++calls;
    seq->stop();
  });
  seq = Sequence::create(timed(before, 10000), stopper, timed(after, 10000));
  begin(seq);
  // The first child uses 10000 us and leaves 5000, enough to carry the sequence past the call-back
  // and into the last child. Only the stop made by the call-back can keep that child from
  // starting.
  step(seq, 15000);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(before.stops, 1);
  EXPECT_EQ(after.starts, 0);
  EXPECT_EQ(after.stops, 0);
}

// Run by the director: removing the node with clean-up from inside its own sequence stops the
// sequence there, and every child that started gets its one stop.
TEST(ActionsInScene, RemoveSelfInsideASequenceEndsIt) {
  engine::testing::Harness h;
  Scene* scene = Scene::create();
  Layer* layer = Layer::create();
  scene->addChild(layer);
  Director::instance().runWithScene(scene);
  h.step();
  Node* n = Node::create();
  layer->addChild(n);
  Probe before, after;
  n->runAction(Sequence::create(TimedRecorder::create(50000, &before), RemoveSelf::create(),
                                TimedRecorder::create(50000, &after)));
  // The two recorders take 0.1 s together, so 0.2 s would be enough to start and finish the second
  // one if the sequence went on after the removal.
  h.advance(0.2);
  EXPECT_EQ(layer->getChildrenCount(), 0u);
  EXPECT_EQ(before.starts, 1);
  EXPECT_EQ(before.stops, 1);
  EXPECT_EQ(after.starts, 0);
  EXPECT_EQ(after.stops, 0);
}

// ---- one stop for every start ----------------------------------------------------------------

struct PairingCase {
  const char* name;
  // Builds the action from a probe factory: timed(us) and instant().
  std::function<FiniteTimeAction*(std::function<FiniteTimeAction*(int64_t)>)> build;
  int expectedStartsOfEach;  // every probe of the case starts this often
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name. Without
// it a failure would show the bytes of the struct.
void PrintTo(const PairingCase& c, std::ostream* os) { *os << c.name; }

// GoogleTest accepts only ASCII letters, digits and underscores in a parameterised test's name, so
// "repeat of instant" becomes "repeat_of_instant". The cast is needed because isalnum is undefined
// for negative char values. Two case names that differ only in replaced characters would collide.
std::string testName(std::string s) {
  for (char& ch : s)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return s;
}

class PairingTest : public ActionsTest, public ::testing::WithParamInterface<std::tuple<PairingCase, int64_t>> {};

TEST_P(PairingTest, EveryStartGetsExactlyOneStop) {
  const auto& [c, dt] = GetParam();
  // Recorders keep the address of their probe. Holding the probes through pointers leaves those
  // addresses valid when the vector grows, which storing them by value would not.
  std::vector<std::unique_ptr<Probe>> probes;
  // Each call adds a new probe, so an action placed inside a repeat is counted by one probe over
  // all its cycles. A duration of 0 selects the instant recorder, and the casts give both branches
  // one common type.
  auto make = [&](int64_t us) -> FiniteTimeAction* {
    probes.push_back(std::make_unique<Probe>());
    return us == 0 ? static_cast<FiniteTimeAction*>(instant(*probes.back()))
                   : static_cast<FiniteTimeAction*>(timed(*probes.back(), us));
  };
  FiniteTimeAction* action = c.build(make);
  run(action, dt);
  for (const auto& p : probes) {
    EXPECT_EQ(p->starts, c.expectedStartsOfEach) << c.name;
    EXPECT_EQ(p->stops, p->starts) << c.name;
    // A last fraction of 1 shows that every child was brought to its end before its stop, also
    // when one long step jumps over the whole action.
    EXPECT_EQ(p->lastT, 1.0) << c.name;
  }
}

const PairingCase kPairingCases[] = {
    {"sequence", [](auto m) { return Sequence::create(m(100000), m(0), m(33333), m(0)); }, 1},
    {"spawn", [](auto m) { return Spawn::create(m(100000), m(0), m(40000)); }, 1},
    {"repeat", [](auto m) { return Repeat::create(m(30000), 7); }, 7},
    {"repeat of instant", [](auto m) { return Repeat::create(m(0), 5); }, 5},
    {"repeat of sequence", [](auto m) { return Repeat::create(Sequence::create(m(20000), m(0), m(30000)), 4); }, 4},
    {"spawn of sequences",
     [](auto m) { return Spawn::create(Sequence::create(m(10000), m(50000)), Sequence::create(m(0), m(70000))); }, 1},
    {"eased sequence",
     [](auto m) { return EaseBackInOut::create(Sequence::create(m(0), m(60000), m(0), m(40000), m(0))); }, 1},
    {"elastic sequence",
     [](auto m) { return EaseElasticOut::create(Sequence::create(m(60000), m(0), m(20000), m(0))); }, 1},
};

// Every container is run with every step length. The longest case lasts 210000 us, seven cycles of
// 30000, so the step of 10000000 us finishes any of them at once, while 1000 us crosses each
// boundary slowly. The generated names look like "repeat_dt1000".
INSTANTIATE_TEST_SUITE_P(Containers, PairingTest,
                         ::testing::Combine(::testing::ValuesIn(kPairingCases),
                                            ::testing::Values<int64_t>(1000, kFrame, 45000, 10000000)),
                         [](const auto& param_info) {
                           return testName(std::get<0>(param_info.param).name) + "_dt" +
                                  std::to_string(std::get<1>(param_info.param));
                         });

// Stopping a container midway stops only the children that started and did not finish.
TEST_F(ActionsTest, StoppingSequenceMidwayStopsOnlyTheRunningChild) {
  Probe a, b, c;
  auto* seq = Sequence::create(timed(a, 100000), timed(b, 100000), timed(c, 100000));
  begin(seq);
  // At 150000 us the first child is finished, the second is half way and the third is untouched,
  // so one step yields all three states a stop has to tell apart.
  step(seq, 150000);
  seq->stop();
  EXPECT_EQ(a.starts, 1);
  EXPECT_EQ(a.stops, 1);
  EXPECT_EQ(b.starts, 1);
  EXPECT_EQ(b.stops, 1);
  EXPECT_EQ(c.starts, 0);
  EXPECT_EQ(c.stops, 0);
}

TEST_F(ActionsTest, SpawnStopsEachChildInTheStepItFinishes) {
  Probe shortOne, longOne;
  auto* spawn = Spawn::create(timed(shortOne, 50000), timed(longOne, 100000));
  EXPECT_EQ(spawn->getDurationMicros(), 100000);
  begin(spawn);
  step(spawn, 30000);
  // At 60000 us the short child is 10000 past its end and is held at fraction 1, while the long
  // one stands at 0.6. The short one must be stopped here and not when the whole spawn ends.
  step(spawn, 30000);
  EXPECT_EQ(shortOne.stops, 1);
  EXPECT_EQ(shortOne.lastT, 1.0);
  EXPECT_EQ(longOne.stops, 0);
  EXPECT_DOUBLE_EQ(longOne.lastT, 0.6);
  step(spawn, 30000);
  EXPECT_EQ(shortOne.updates, 2);  // not stepped after it finished
  spawn->stop();
  EXPECT_EQ(longOne.stops, 1);
}

TEST_F(ActionsTest, StoppingRepeatMidwayStopsTheCurrentCycleOnly) {
  Probe p;
  auto* rep = Repeat::create(timed(p, 100000), 5);
  begin(rep);
  // A single step spans two whole cycles and half of a third: 250000 = 2 * 100000 + 50000. The
  // third start therefore has no stop until the repeat itself is stopped.
  step(rep, 250000);
  EXPECT_EQ(p.starts, 3);
  EXPECT_EQ(p.stops, 2);
  EXPECT_DOUBLE_EQ(p.lastT, 0.5);
  rep->stop();
  EXPECT_EQ(p.stops, 3);
}

// ---- repeat ----------------------------------------------------------------------------------

class RepeatTimingTest : public ActionsTest, public ::testing::WithParamInterface<int64_t> {};

TEST_P(RepeatTimingTest, TwelveHundredTenthsTakeExactlyTwoMinutes) {
  const int64_t dt = GetParam();
  Probe p;
  auto* rep = Repeat::create(timed(p, 100000), 1200);
  EXPECT_EQ(rep->getDurationMicros(), 120000000);
  // Rounds the division up. Steps of 16667 us need 7200, and steps of 16666 us need 7201, because
  // 7200 of them reach only 119995200 us. If each cycle dropped its leftover time, the shorter
  // step would need 7 frames a cycle and 8400 in all.
  const int64_t expectedSteps = (120000000 + dt - 1) / dt;
  EXPECT_EQ(run(rep, dt), expectedSteps);
  EXPECT_EQ(p.starts, 1200);
  EXPECT_EQ(p.stops, 1200);
}

INSTANTIATE_TEST_SUITE_P(FrameLengths, RepeatTimingTest, ::testing::Values<int64_t>(kFrame, 16666, 33333, 1000, 7919));

TEST_F(ActionsTest, RepeatOfDelayTimeEndsAtTheTotal) {
  auto* rep = Repeat::create(DelayTime::create(0.1f), 1200);
  begin(rep);
  // One frame short of the end. The next one brings the total to 120.0024 s, the first value past
  // 120 s.
  for (int i = 0; i < 7199; ++i) step(rep, kFrame);
  EXPECT_FALSE(rep->isDone());  // 7199 frames = 119.985733 s
  step(rep, kFrame);
  EXPECT_TRUE(rep->isDone());
  rep->stop();
}

TEST_F(ActionsTest, RepeatCountsUpToTheLargestUnsignedWithoutOverflow) {
  Probe p;
  auto* rep = Repeat::create(timed(p, 1000000), 4294967295u);
  // The product is about 4.3e15, which needs 64-bit arithmetic: done in 32 bits it would wrap. The
  // expected value is widened before multiplying for the same reason.
  EXPECT_EQ(rep->getDurationMicros(), int64_t{4294967295} * 1000000);
  begin(rep);
  // Three steps of 1.5 s make 4.5 s: four finished cycles and half of the fifth. The steps are
  // longer than a cycle, so some of them have to cross more than one boundary.
  for (int i = 0; i < 3; ++i) step(rep, 1500000);
  EXPECT_FALSE(rep->isDone());
  EXPECT_EQ(p.starts, 5);
  EXPECT_EQ(p.stops, 4);
  EXPECT_DOUBLE_EQ(p.lastT, 0.5);
  rep->stop();
  EXPECT_EQ(p.stops, 5);
}

// A repeat of an action that takes no time: "forever" (the largest count) runs one cycle per
// step as a repeat forever does, wherever it sits; a small count runs all its cycles at once.
TEST_F(ActionsTest, RepeatOfAnInstantForeverRunsOneCyclePerStep) {
  struct Case {
    const char* name;
    unsigned times;
    std::function<Action*(FiniteTimeAction*)> wrap;
    int updatesAfterThreeSteps;
    bool done;
  };
  // The delay of one second keeps the last case unfinished after three frames although its repeat
  // has run all four cycles. In the endless sequence case the closing delay is never reached, so
  // the sequence cannot finish either.
  const Case cases[] = {
      {"forever", 4294967295u, [](FiniteTimeAction* r) { return r; }, 3, false},
      {"forever in a sequence", 4294967295u,
       [](FiniteTimeAction* r) { return Sequence::create(DelayTime::create(0), r, DelayTime::create(0)); }, 3, false},
      {"forever in a spawn", 4294967295u, [](FiniteTimeAction* r) { return Spawn::create(r); }, 3, false},
      {"four times", 4, [](FiniteTimeAction* r) { return r; }, 4, true},
      {"four times in a sequence", 4, [](FiniteTimeAction* r) { return Sequence::create(r, DelayTime::create(1)); }, 4,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe p;
    Action* a = c.wrap(Repeat::create(instant(p), c.times));
    begin(a);
    step(a, kFrame);
    // After one step a count of four has run all its cycles, while the endless ones have run a
    // single one. The expression gives min(4, 4) = 4 for the former and min(3, 1) = 1 for the
    // latter.
    EXPECT_EQ(p.updates, std::min(c.updatesAfterThreeSteps, c.times == 4 ? 4 : 1));
    step(a, kFrame);
    step(a, kFrame);
    EXPECT_EQ(p.updates, c.updatesAfterThreeSteps);
    EXPECT_EQ(a->isDone(), c.done);
    a->stop();
    EXPECT_EQ(p.stops, p.starts);
  }
}

TEST_F(ActionsTest, RepeatForeverRestartsItsInnerActionEveryCycle) {
  Probe p;
  auto* forever = RepeatForever::create(timed(p, 100000));
  begin(forever);
  step(forever, 250000);
  EXPECT_EQ(p.starts, 3);
  EXPECT_EQ(p.stops, 2);
  EXPECT_DOUBLE_EQ(p.lastT, 0.5);
  for (int i = 0; i < 600; ++i) step(forever, kFrame);  // 10.0002 s more
  EXPECT_FALSE(forever->isDone());
  EXPECT_EQ(p.stops, 2 + 100);  // 10.2502 s in: cycles end at 0.1 s, 0.2 s, ... 10.2 s
  forever->stop();
  EXPECT_EQ(p.stops, p.starts);

  Probe q;
  // The inner sequence has no duration, so a loop that went on until the step's time was used up
  // would never return. One cycle per step gives three updates for three steps.
  auto* instantForever = RepeatForever::create(Sequence::create(instant(q)));
  begin(instantForever);
  for (int i = 0; i < 3; ++i) step(instantForever, kFrame);
  EXPECT_EQ(q.updates, 3);
  instantForever->stop();
  EXPECT_EQ(q.stops, q.starts);
}

// A timed action whose stop runs a hook (a game action that stops its node's actions when it ends).
class StopHook : public ActionInterval {
 public:
  // The fields are filled in after the object is created, so this class keeps an init() without
  // arguments. The hook may capture locals of the test by reference, and those must live until the
  // stop has run.
  static StopHook* create(int64_t micros, Probe* probe, std::function<void()> hook) {
    auto* a = createObject<StopHook>();
    a->setDurationMicros(micros);
    a->probe_ = probe;
    a->hook_ = std::move(hook);
    return a;
  }
  bool init() { return true; }
  void start(Node* target) override {
    ActionInterval::start(target);
    ++probe_->starts;
  }
  // The stop is counted first and the base class is stopped before the hook runs, so the hook
  // finds this action already ended when it calls back into the node. A second stop caused by the
  // hook would still be counted.
  void stop() override {
    ++probe_->stops;
    ActionInterval::stop();
    if (hook_) hook_();
  }

 private:
  Probe* probe_ = nullptr;
  std::function<void()> hook_;
};

TEST(ActionsInScene, InnerActionThatStopsItsRepeatWhenACycleEndsIsStoppedOnce) {
  struct Case {
    const char* name;
    std::function<Action*(FiniteTimeAction*)> wrap;
  };
  // Both wrappers take the hook action as their inner action, so its stop is called by the
  // container at the end of a cycle and not by the node. The cast gives the type that
  // RepeatForever is handed elsewhere as well.
  const Case cases[] = {
      {"repeat", [](FiniteTimeAction* a) { return Repeat::create(a, 5); }},
      {"repeat forever", [](FiniteTimeAction* a) { return RepeatForever::create(static_cast<ActionInterval*>(a)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::testing::Harness h;
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    h.step();
    Node* n = Node::create();
    scene->addChild(n);
    Probe p;
    n->runAction(c.wrap(StopHook::create(50000, &p, [n] { n->stopAllActions(); })));
    // Four cycles of 50000 us would fit into 0.2 s. A single start shows that the container
    // noticed the stop made in the first cycle and did not begin another.
    h.advance(0.2);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(p.starts, 1);
    EXPECT_EQ(p.stops, 1);
  }
}

// An action whose stop stops other actions of its node and runs a new one, stopped from outside
// the action step (a timer): it stays alive through its stop, and what its stop runs is kept.
TEST(ActionsInScene, StopThatStopsAndRunsActionsOfItsNodeKeepsWhatItRuns) {
  constexpr int kHookTag = 3, kOtherTag = 7;
  struct Case {
    const char* name;
    std::function<void(Node*, Action*)> stopFromTimer;
  };
  const Case cases[] = {
      {"stop all", [](Node* n, Action*) { n->stopAllActions(); }},
      {"stop by tag", [](Node* n, Action*) { n->stopActionByTag(kHookTag); }},
      {"stop all by tag", [](Node* n, Action*) { n->stopAllActionsByTag(kHookTag); }},
      {"stop the action", [](Node* n, Action* a) { n->stopAction(a); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::testing::Harness h;
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    h.step();
    Node* n = Node::create();
    scene->addChild(n);
    Probe hookProbe, next;
    // This action lasts 5 s, far longer than the test, so its stop can only come from the timer.
    // The hook then stops one action and runs another while the node is still busy with the outer
    // stop, changing the node's actions under it.
    Action* hooked = StopHook::create(5000000, &hookProbe, [n, &next] {
      n->stopActionByTag(kOtherTag);
      n->runAction(TimedRecorder::create(100000, &next));
    });
    hooked->setTag(kHookTag);
    n->runAction(hooked);
    n->runAction(DelayTime::create(5))->setTag(kOtherTag);
    h.step(2);  // both started; the pool no longer holds them
    ASSERT_EQ(hookProbe.starts, 1);
    // The call-back captures by reference, which holds because the next step runs it within the
    // same pass of the loop. Using a timer makes the stop come from outside the action being
    // stepped.
    scene->scheduleOnce([&](float) { c.stopFromTimer(n, hooked); }, 0, "stopper");
    h.step();
    EXPECT_EQ(hookProbe.stops, 1);
    // Of the two actions the node had, the timer ends one and the hook the other, which leaves
    // only the new recorder. "Stop all" must not sweep it up merely because it was added while the
    // stop was going on.
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << "the action run from the stop is running";
    h.step();
    EXPECT_EQ(next.starts, 1);
    // Longer than the 0.1 s of the new recorder, so it also has to end normally and leave the node
    // without actions.
    h.advance(0.2);
    EXPECT_EQ(next.stops, 1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
  }
}

// Stopping by tag: the one call stops the oldest running action of the tag, the other every one;
// actions of other tags, and of other nodes, run on.
TEST(ActionsInScene, StopByTagStopsTheOldestOfTheTagAndStopAllByTagEveryOne) {
  constexpr int kTag = 4, kOtherTag = 9;
  struct Case {
    const char* name;
    std::function<void(Node*)> stop;
    std::size_t left;
  };
  // The node has three running actions, two with the tag and one with another. Stopping the oldest
  // leaves 2, stopping all of the tag leaves 1, and a tag that nothing uses leaves all 3.
  const Case cases[] = {
      {"by tag", [](Node* n) { n->stopActionByTag(kTag); }, 2},
      {"all by tag", [](Node* n) { n->stopAllActionsByTag(kTag); }, 1},
      {"an unused tag", [](Node* n) { n->stopAllActionsByTag(kTag + 100); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::testing::Harness h;
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    h.step();
    Node* n = Node::create();
    Node* other = Node::create();
    scene->addChild(n);
    scene->addChild(other);
    Action* oldest = n->runAction(DelayTime::create(5));
    oldest->setTag(kTag);
    Action* younger = n->runAction(DelayTime::create(5));
    younger->setTag(kTag);
    n->runAction(DelayTime::create(5))->setTag(kOtherTag);
    // Same tag on a different node: a search by tag that was not limited to its own node would end
    // this one too.
    other->runAction(DelayTime::create(5))->setTag(kTag);
    h.step(2);
    c.stop(n);
    EXPECT_EQ(n->getNumberOfRunningActions(), c.left);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
    // Only the first case leaves two actions. The count alone would not tell which of the tagged
    // pair was stopped, so the survivor is looked up by its tag.
    if (c.left == 2) {
      EXPECT_EQ(n->getActionByTag(kTag), younger) << "the oldest is the one stopped";
    }
  }
}

// ---- relative actions ------------------------------------------------------------------------

TEST_F(ActionsTest, RelativeActionsRunningTogetherAddUp) {
  node->setPosition(100, 100);
  auto* moveX = MoveBy::create(0.1f, Vec2(10, 0));
  auto* moveY = MoveBy::create(0.2f, Vec2(0, 20));
  auto* turnA = RotateBy::create(0.1f, 30);
  auto* turnB = RotateBy::create(0.15f, 15);
  auto* grow = ScaleBy::create(0.1f, 2);
  auto* growMore = ScaleBy::create(0.2f, 3);
  auto* hop = JumpBy::create(0.2f, Vec2(5, 0), 40, 2);
  std::vector<FiniteTimeAction*> all{moveX, moveY, turnA, turnB, grow, growMore, hop};
  // All are started before any is stepped, so each sees the same starting state. An action that
  // wrote "start plus my share" on every step would erase what the others had added.
  for (auto* a : all) a->start(node);
  // Fifteen frames are 250005 us, past the longest duration of 0.2 s. The sums are then x = 100 +
  // 10 + 5, y = 100 + 20 with the hop back at height 0, rotation 30 + 15 and scale 2 * 3.
  for (int i = 0; i < 15; ++i)
    for (auto* a : all)
      if (!a->isDone()) a->step(kFrame);
  for (auto* a : all) a->stop();
  EXPECT_NEAR(node->getPositionX(), 115, 1e-3);
  EXPECT_NEAR(node->getPositionY(), 120, 1e-3);
  EXPECT_NEAR(node->getRotation(), 45, 1e-3);
  EXPECT_NEAR(node->getScaleX(), 6, 1e-4);
  EXPECT_NEAR(node->getScaleY(), 6, 1e-4);
}

// A change the game makes while a move runs is kept; the move adds only its own change.
TEST_F(ActionsTest, MoveByKeepsPositionChangesMadeMeanwhile) {
  auto* move = MoveBy::create(0.1f, Vec2(10, 0));
  begin(move);
  step(move, 50000);
  // The first half of the move has added 5. After the outside change of 100 the second half adds
  // the other 5, giving 110; a move computed from its start position would end on 10.
  node->setPositionX(node->getPositionX() + 100);
  step(move, 50000);
  EXPECT_FLOAT_EQ(node->getPositionX(), 110);
}

// Colour is stored in 8 bits: a slow tint must not lose its fraction step after step.
TEST_F(ActionsTest, SlowTintByReachesItsFullChange) {
  node->setColor(Color3B{100, 100, 100});
  // Ten units over sixty frames are a sixth of a unit per frame. Added to a whole-number colour
  // each time, that would be cut to nothing, so the tint can reach its end only if the fraction is
  // kept between steps.
  auto* tint = TintBy::create(1.0f, 10, -10, 0);
  EXPECT_EQ(run(tint, kFrame), 60);
  EXPECT_EQ(node->getColor(), (Color3B{110, 90, 100}));
}

TEST_F(ActionsTest, JumpByHopsAboveTheStraightLineAndLandsOnTheDelta) {
  node->setPosition(10, 10);
  auto* jump = JumpBy::create(1.0f, Vec2(100, 0), 50, 1);
  begin(jump);
  step(jump, 500000);
  EXPECT_FLOAT_EQ(node->getPositionX(), 60);
  EXPECT_FLOAT_EQ(node->getPositionY(), 60);  // height at the middle of the hop
  step(jump, 500000);
  jump->stop();
  EXPECT_EQ(node->getPosition(), Vec2(110, 10));
}

TEST_F(ActionsTest, JumpToComputesItsMoveWhenItStarts) {
  // Created while the node is somewhere else than at either start. The first run has to cover (80,
  // 1400) and the second (125, 1423), so neither a distance fixed at creation nor one kept from
  // the first run would land on the target.
  auto* jump = JumpTo::create(0.5f, Vec2(120, 1430), 30, 1);
  node->setPosition(40, 30);
  run(jump, kFrame);
  EXPECT_EQ(node->getPosition(), Vec2(120, 1430));
  // Started again from elsewhere, it still ends on its position.
  node->setPosition(-5, 7);
  run(jump, kFrame);
  EXPECT_EQ(node->getPosition(), Vec2(120, 1430));
}

// ---- exact end values ------------------------------------------------------------------------

struct EndCase {
  // The cases hold functions rather than finished actions because the table is built before any
  // test runs. Each test makes its own action and reads the result from its own node.
  const char* name;
  std::function<FiniteTimeAction*()> make;
  std::function<void(Node*)> check;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndValueTest : public ActionsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndValueTest, LandsExactlyOnTheEndValue) {
  node->setOpacity(255);
  // These start values are not exact in binary, so start plus difference could miss the end by the
  // last bit. The relative cases in the table repeat them in their expected results, such as 0.7f
  // * 1.1f, and must be changed along with them.
  node->setPosition(3.3f, 4.4f);
  node->setScale(0.7f);
  node->setRotation(12.5f);
  node->setColor(Color3B{10, 200, 30});
  run(GetParam().make(), kFrame);
  GetParam().check(node);
}

// The checks compare floats with EXPECT_EQ on purpose: a tolerance would hide a small miss. The
// two eased cases require that the curve also delivers the end value exactly in the last step.
const EndCase kEndCases[] = {
    {"FadeTo", [] { return FadeTo::create(0.3f, 128); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 128); }},
    {"FadeOut", [] { return FadeOut::create(0.25f); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
    {"ScaleTo", [] { return ScaleTo::create(0.1f, 1.1f); },
     [](Node* n) {
       EXPECT_EQ(n->getScaleX(), 1.1f);
       EXPECT_EQ(n->getScaleY(), 1.1f);
     }},
    {"ScaleTo xy", [] { return ScaleTo::create(0.1f, 0.35f, -1.0f); },
     [](Node* n) {
       EXPECT_EQ(n->getScaleX(), 0.35f);
       EXPECT_EQ(n->getScaleY(), -1.0f);
     }},
    {"ScaleBy", [] { return ScaleBy::create(0.2f, 1.1f); }, [](Node* n) { EXPECT_EQ(n->getScaleX(), 0.7f * 1.1f); }},
    {"MoveTo", [] { return MoveTo::create(0.4f, Vec2(497.3f, 570.1f)); },
     [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(497.3f, 570.1f)); }},
    {"MoveBy", [] { return MoveBy::create(0.4f, Vec2(0.1f, -0.7f)); },
     [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(3.3f + 0.1f, 4.4f - 0.7f)); }},
    {"RotateTo", [] { return RotateTo::create(0.5f, -45.3f); }, [](Node* n) { EXPECT_EQ(n->getRotation(), -45.3f); }},
    {"TintTo", [] { return TintTo::create(0.2f, 255, 1, 128); },
     [](Node* n) {
       EXPECT_EQ(n->getColor(), (Color3B{255, 1, 128}));
     }},
    {"eased ScaleTo", [] { return EaseElasticOut::create(ScaleTo::create(0.3f, 1.3f)); },
     [](Node* n) { EXPECT_EQ(n->getScaleX(), 1.3f); }},
    {"exponential-in FadeTo", [] { return EaseExponentialIn::create(FadeTo::create(0.3f, 100)); },
     [](Node* n) { EXPECT_EQ(n->getOpacity(), 100); }},
};

INSTANTIATE_TEST_SUITE_P(Tweens, EndValueTest, ::testing::ValuesIn(kEndCases),
                         [](const auto& param_info) { return testName(param_info.param.name); });

TEST_F(ActionsTest, FadeKeepsWholeStepsSoItReachesItsEndValueOnlyAtItsEnd) {
  node->setOpacity(0);
  auto* fade = FadeTo::create(1.0f, 255);
  begin(fade);
  step(fade, 501000);  // 127.755: the fraction is dropped
  EXPECT_EQ(node->getOpacity(), 127);
  fade->stop();

  // The latch the scenes use: 254 is "not yet", and a fade-in makes it 255 only when it ends.
  for (float seconds : {1.0f, 5.5f}) {
    SCOPED_TRACE(seconds);
    node->setOpacity(254);
    auto* fadeIn = FadeIn::create(seconds);
    begin(fadeIn);
    const int64_t total = static_cast<int64_t>(seconds * 1e6f);
    // One millisecond before the end the value is between 254 and 255, closer to 255. Rounding to
    // the nearest whole number would show 255 too early, so the expected 254 depends on dropping
    // the fraction.
    step(fadeIn, total - 1000);
    EXPECT_EQ(node->getOpacity(), 254);
    step(fadeIn, 1000);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_TRUE(fadeIn->isDone());
  }

  // Going down, a fade leaves its start value at once and lands exactly on its end.
  node->setOpacity(255);
  auto* out = FadeTo::create(0.5f, 150);
  begin(out);
  // One frame is 0.033334 of the fade, which takes 3.50007 off 255. The result of 251.49993 is
  // stored as 251.
  step(out, 16667);
  EXPECT_EQ(node->getOpacity(), 251);
  step(out, 500000 - 16667);
  EXPECT_EQ(node->getOpacity(), 150);
}

// ---- blink and instants ----------------------------------------------------------------------

TEST_F(ActionsTest, BlinkTogglesAndRestoresTheVisibilityItFound) {
  for (bool initially : {true, false}) {
    node->setVisible(initially);
    auto* blink = Blink::create(1.0f, 2);
    begin(blink);
    std::vector<bool> seen;
    // Samples fall every 0.125 s, some exactly on a boundary. At 0.25 s the node is still hidden
    // and at 0.5 s it is hidden again, because the next blink has begun.
    for (int i = 0; i < 8; ++i) {
      step(blink, 125000);
      seen.push_back(node->isVisible());
    }
    // Each half-second blink: hidden for its first half, shown for the second.
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, false, false, false, true, false}));
    // The last sample found the node hidden, also when it was visible at first. Restoring the
    // visibility is therefore the work of the stop and not of the last step.
    blink->stop();
    EXPECT_EQ(node->isVisible(), initially);
  }
}

TEST_F(ActionsTest, InstantsActOnTheirTarget) {
  auto* parent = Node::create();
  parent->addChild(node);
  Node* seenByCallback = nullptr;
  // The three instants share a single step. The call-back receives the target as its argument,
  // which is compared below with the node the action was started on.
  run(Sequence::create(Place::create(Vec2(7, 8)), Hide::create(),
                       CallFuncN::create([&](Node* n) { seenByCallback = n; })),
      kFrame);
  EXPECT_EQ(node->getPosition(), Vec2(7, 8));
  EXPECT_FALSE(node->isVisible());
  EXPECT_EQ(seenByCallback, node);
  run(ToggleVisibility::create(), kFrame);
  EXPECT_TRUE(node->isVisible());
  // Removal from the parent drops the parent's hold on the node while the action is still running
  // on it. The reference taken in SetUp keeps the node valid for the stop and the checks that
  // follow.
  run(RemoveSelf::create(), kFrame);
  EXPECT_EQ(node->getParent(), nullptr);
  EXPECT_EQ(parent->getChildrenCount(), 0u);
}

// ---- easing ----------------------------------------------------------------------------------

// The overshoot reaches the moving action also inside a sequence or as the longest of a spawn.
TEST_F(ActionsTest, BackOutEaseOvershootsThenLands) {
  // Functions, so that every pass gets a new action. In the second case the move lasts only 0.8 s
  // after a delay and in the third it runs beside a shorter fade, so the container has to pass
  // time beyond its end on to the right child.
  const std::function<ActionInterval*()> wrapped[] = {
      [] { return MoveBy::create(1.0f, Vec2(100, 0)); },
      [] { return Sequence::create(DelayTime::create(0.2f), MoveBy::create(0.8f, Vec2(100, 0))); },
      [] { return Spawn::create(FadeOut::create(0.3f), MoveBy::create(1.0f, Vec2(100, 0))); },
  };
  for (const auto& make : wrapped) {
    node->setPosition(0, 0);
    auto* ease = EaseBackOut::create(make());
    begin(ease);
    float highest = 0;
    // Stepped by hand instead of through run(), since the peak lies between start and end and is
    // visible only after individual frames. A container that held its time at 1 would never show
    // more than 100.
    while (!ease->isDone()) {
      step(ease, kFrame);
      highest = std::max(highest, node->getPositionX());
    }
    ease->stop();
    EXPECT_GT(highest, 105);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-4);
  }
}

// The eased time leaves 0..1 and comes back: a call-back inside runs once, when first reached.
class EasedCallbackTest : public ActionsTest, public ::testing::WithParamInterface<EaseKind> {};

TEST_P(EasedCallbackTest, CallbackInsideAnEasedSequenceRunsOnce) {
  for (int64_t dt : {int64_t{1000}, kFrame}) {
    // The call-backs sit at 0, 0.5 and 1.0 s of a sequence lasting 1 s. A curve that swings back
    // can pass such a point several times, and each counter shows whether the call-back ran again.
    int first = 0, middle = 0, last = 0;
    Probe tail;
    auto* seq = Sequence::create(CallFunc::create([&] { ++first; }), MoveBy::create(0.5f, Vec2(10, 0)),
                                 CallFunc::create([&] { ++middle; }), MoveBy::create(0.3f, Vec2(0, 10)),
                                 timed(tail, 200000), CallFunc::create([&] { ++last; }));
    node->setPosition(0, 0);
    run(Ease::create(GetParam(), seq, 0), dt);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(middle, 1);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(tail.starts, 1);
    EXPECT_EQ(tail.stops, 1);
    EXPECT_EQ(tail.lastT, 1.0);
    // Time that moves backwards must not leave the finished moves short or add them twice: each
    // still contributes its 10 units once.
    EXPECT_NEAR(node->getPositionX(), 10, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 10, 1e-4);
  }
}

INSTANTIATE_TEST_SUITE_P(Curves, EasedCallbackTest,
                         ::testing::Values(EaseKind::BackIn, EaseKind::BackOut, EaseKind::BackInOut,
                                           EaseKind::ElasticIn, EaseKind::ElasticOut, EaseKind::ElasticInOut,
                                           EaseKind::BounceOut, EaseKind::ExponentialIn, EaseKind::SineInOut));

// An eased repeat moving back in time stays in its cycle instead of restarting earlier ones.
TEST_F(ActionsTest, ElasticRepeatNeverRestartsAFinishedCycle) {
  Probe p;
  // The eased time runs past the end of the 0.3 s and swings back below it. If that reopened a
  // cycle, the starts would exceed the three that the repeat asks for.
  run(EaseElasticOut::create(Repeat::create(timed(p, 100000), 3)), kFrame);
  EXPECT_EQ(p.starts, 3);
  EXPECT_EQ(p.stops, 3);
  EXPECT_EQ(p.lastT, 1.0);
}

// ---- clone and reverse -----------------------------------------------------------------------

TEST_F(ActionsTest, ReversesUndoAndAbsoluteActionsHaveNone) {
  node->setPosition(5, 5);
  node->setScale(2);
  auto* there = Spawn::create(MoveBy::create(0.2f, Vec2(10, -4)), RotateBy::create(0.1f, 30), ScaleBy::create(0.3f, 4));
  // The reverse is built before the original has run, so it can rely only on the parameters and
  // not on anything recorded during a run. Running both in turn has to bring every property back
  // to its start.
  auto* back = there->reverse();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getDurationMicros(), there->getDurationMicros());
  run(there, kFrame);
  run(back, kFrame);
  EXPECT_NEAR(node->getPositionX(), 5, 1e-4);
  EXPECT_NEAR(node->getPositionY(), 5, 1e-4);
  EXPECT_NEAR(node->getRotation(), 0, 1e-4);
  EXPECT_FLOAT_EQ(node->getScaleX(), 2);

  EXPECT_EQ(MoveTo::create(1, Vec2(1, 1))->reverse(), nullptr);
  EXPECT_EQ(RotateTo::create(1, 10)->reverse(), nullptr);
  EXPECT_EQ(JumpTo::create(1, Vec2(1, 1), 5, 1)->reverse(), nullptr);
  // Undoing a scale by a factor means dividing by it, which has no answer for 0, so this relative
  // action has no reverse either.
  EXPECT_EQ(ScaleBy::create(1, 0)->reverse(), nullptr);
  EXPECT_EQ(Place::create(Vec2())->reverse(), nullptr);
  EXPECT_EQ(CallFunc::create([] {})->reverse(), nullptr);
  // One child without a reverse makes the whole container give null instead of a reverse with that
  // child left out.
  EXPECT_EQ(Sequence::create(DelayTime::create(1), MoveTo::create(1, Vec2()))->reverse(), nullptr);
  EXPECT_EQ(Repeat::create(MoveTo::create(1, Vec2()), 2)->reverse(), nullptr);
  // A dynamic_cast of null gives null, so these checks fail both for a missing reverse and for one
  // of the wrong type.
  EXPECT_NE(dynamic_cast<Hide*>(Show::create()->reverse()), nullptr);
  EXPECT_NE(dynamic_cast<Show*>(Hide::create()->reverse()), nullptr);
  EXPECT_NE(dynamic_cast<FadeOut*>(FadeIn::create(1)->reverse()), nullptr);
  EXPECT_NE(dynamic_cast<FadeIn*>(FadeOut::create(1)->reverse()), nullptr);
}

TEST_F(ActionsTest, SequenceReverseRunsReversedChildrenBackwards) {
  auto* seq = Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), Show::create(), MoveBy::create(0.1f, Vec2(0, 10)));
  node->setVisible(false);
  node->setPosition(0, 0);
  // The reversed order is a move by (0, -10), a hide, then a move by (-10, 0). After the first 0.1
  // s only y has changed, as the last move has started without any time.
  auto* back = seq->reverse();
  ASSERT_NE(back, nullptr);
  begin(back);
  step(back, 100000);  // the reversed second move ends, then the reverse of show hides
  EXPECT_NEAR(node->getPositionY(), -10, 1e-4);
  EXPECT_NEAR(node->getPositionX(), 0, 1e-4);
  // Made visible by hand so that a repeated hide would be noticed. One further microsecond is
  // enough to step the sequence again.
  node->setVisible(true);
  step(back, 1);
  EXPECT_TRUE(node->isVisible());  // the hide ran once, in the step before
  back->stop();
}

TEST_F(ActionsTest, ClonesRunLikeTheOriginalAndActionsWithoutCloneGiveNull) {
  int calls = 0;
  auto* original =
      Repeat::create(Sequence::create(MoveBy::create(0.1f, Vec2(1, 2)), CallFunc::create([&] { ++calls; })), 3);
  auto* copy = original->clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  EXPECT_EQ(copy->getDurationMicros(), original->getDurationMicros());
  // Only the copy is run, so the three calls and the offset of 3 * (1, 2) come from it alone. The
  // copied call-back still refers to the same counter as the original's.
  run(copy, kFrame);
  EXPECT_EQ(calls, 3);
  EXPECT_NEAR(node->getPositionX(), 3, 1e-4);
  EXPECT_NEAR(node->getPositionY(), 6, 1e-4);

  ASSERT_NE(EaseBounceOut::create(Spawn::create(FadeIn::create(1), JumpTo::create(1, Vec2(), 1, 1)))->clone(), nullptr);
  ASSERT_NE(RepeatForever::create(Blink::create(1, 2))->clone(), nullptr);
  // A recorder has no copy, so nothing holding it has one.
  Probe p;
  EXPECT_EQ(Sequence::create(DelayTime::create(1), timed(p, 10))->clone(), nullptr);
  EXPECT_EQ(Spawn::create(timed(p, 10))->clone(), nullptr);
  EXPECT_EQ(Repeat::create(timed(p, 10), 2)->clone(), nullptr);
  EXPECT_EQ(RepeatForever::create(timed(p, 10))->clone(), nullptr);
  EXPECT_EQ(EaseIn::create(timed(p, 10))->clone(), nullptr);
}

// A sequence skips null entries, but these containers wrap exactly one action and have nothing to
// run without it. Their create() gives null, so a caller passing on the result of a failed clone()
// or reverse() has to check it before use.
TEST_F(ActionsTest, ContainersRefuseANullInnerAction) {
  EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
  EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
  EXPECT_EQ(EaseSineIn::create(nullptr), nullptr);
}

}  // namespace
