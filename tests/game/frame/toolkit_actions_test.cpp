// The game's own actions run through the real director: voice lines, picture swaps, tag and
// z-order setters inside sequences, skeleton animation changes and slot fades.
#include "toolkit/CustomActions.h"
#include "toolkit/Popup.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Journal.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "helpers/ToolkitScene.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kEps = 1e-6;

// ---- SoundAction -------------------------------------------------------------------------------

TEST(SoundActionTest, VoiceOverPlaysLineAfterLineThenCallsBack) {
  ToolkitScene s;
  double calledAt = -1;
  // Times count from the run: the first clip starts in the next frame, as every action does.
  const double t0 = s.harness.now();
  s.layer->runAction(Sequence::create(SoundAction::create("line1.mp3", 2, 0), SoundAction::create("line2.mp3", 2, 0),
                                      CallFunc::create([&] { calledAt = s.harness.now(); })));
  s.harness.advance(4.5);
  auto first = effectsOf("line1.mp3");
  auto second = effectsOf("line2.mp3");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NEAR(first[0].startTime - t0, kFrame, 1e-5);
  EXPECT_NEAR(first[0].stopTime - t0, 2.0, kEps);
  EXPECT_NEAR(second[0].startTime - t0, 2.0, kEps);
  EXPECT_NEAR(second[0].stopTime - t0, 4.0, kEps);
  EXPECT_NEAR(calledAt - t0, 4.0, kEps);
  // Effects go out as plain one-shots: pitch 1, pan 0, gain 1.
  EXPECT_FALSE(first[0].loop);
  EXPECT_EQ(first[0].pitch, 1.0f);
  EXPECT_EQ(first[0].pan, 0.0f);
  EXPECT_EQ(first[0].gain, 1.0f);
}

TEST(SoundActionTest, StoppingTheNodeCutsTheLineAndDropsTheCallBack) {
  ToolkitScene s;
  bool called = false;
  const double t0 = s.harness.now();
  s.layer->runAction(Sequence::create(SoundAction::create("line1.mp3", 2, 0), SoundAction::create("line2.mp3", 2, 0),
                                      CallFunc::create([&] { called = true; })));
  s.harness.advance(3.0);
  ASSERT_NEAR(s.harness.now() - t0, 3.0, kEps);
  auto second = effectsOf("line2.mp3");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_TRUE(AudioPlayer::instance().isEffectPlaying(second[0].id));

  s.layer->stopAllActions();
  second = effectsOf("line2.mp3");
  EXPECT_FALSE(AudioPlayer::instance().isEffectPlaying(second[0].id));
  EXPECT_NEAR(second[0].stopTime - t0, 3.0, kEps);
  s.harness.advance(3);
  EXPECT_FALSE(called);
  EXPECT_EQ(AudioPlayer::instance().effectRecords().size(), 2u);
  // The journal heard the cut as a stop of that id.
  int stops = 0;
  for (const JournalEntry& e : Journal::entries())
    if (e.kind == "sound" && e.fields.value("op", "") == "stop" && e.fields.value("id", 0u) == second[0].id) ++stops;
  EXPECT_EQ(stops, 1);
}

// One action alone: how long the clip is heard and whether it loops.
struct SoundCase {
  const char* name;
  float duration;
  int loop;
  bool loops;
};
constexpr SoundCase kSoundCases[] = {
    {"CutAfterOneSecond", 1.0f, 0, false},  // a longer clip is cut at the action's end
    {"LoopsForItsDuration", 5.0f, 1, true},  // a loop plays exactly the duration
    {"AnyNonZeroLoops", 0.5f, -3, true},
    {"ZeroDurationStartsAndStops", 0.0f, 0, false},
};

class SoundActionCase : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundActionCase, PlaysForExactlyItsDuration) {
  const SoundCase& c = GetParam();
  ToolkitScene s;
  RefPtr<SoundAction> action = SoundAction::create("clip.mp3", c.duration, c.loop);
  ASSERT_TRUE(action);
  EXPECT_EQ(action->getID(), 0u);
  const double t0 = s.harness.now();
  s.layer->runAction(action.get());
  s.harness.advance(c.duration + 1);
  auto heard = effectsOf("clip.mp3");
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].loop, c.loops);
  // Started in the frame after the run (a zero-length line starts and stops in that frame).
  EXPECT_NEAR(heard[0].startTime - t0, kFrame, 1e-5);
  EXPECT_NEAR(heard[0].stopTime - t0, std::max<double>(c.duration, kFrame), 1e-5);
  EXPECT_EQ(action->getID(), heard[0].id);
  EXPECT_EQ(action->getIDD(), c.loop);
  EXPECT_EQ(action->getFileName(), "clip.mp3");
}

INSTANTIATE_TEST_SUITE_P(Durations, SoundActionCase, ::testing::ValuesIn(kSoundCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(SoundActionTest, OwnCopiesKeepFileDurationAndLoopButTheEngineCopyYieldsNothing) {
  ToolkitScene s;
  SoundAction* line = SoundAction::create("line.mp3", 1.5f, 1);
  for (SoundAction* copy : {line->clone(), line->reverse()}) {
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, line);
    EXPECT_EQ(copy->getFileName(), "line.mp3");
    EXPECT_EQ(copy->getDuration(), 1.5f);
    EXPECT_EQ(copy->getIDD(), 1);
  }
  // Through the engine (copying a sequence, say) there is no copy.
  const Action* generic = line;
  EXPECT_EQ(generic->clone(), nullptr);
  EXPECT_EQ(generic->reverse(), nullptr);
}

// ---- ImageChange -------------------------------------------------------------------------------

// frame_0.png is 10 x 10, frame_1.png 12 x 12.
enum class Interrupt { None, OuterSequence, AllOfTarget };
struct ImageCase {
  const char* name;
  const char* file;
  float delay;
  Interrupt interrupt;
  bool changes;
};
constexpr ImageCase kImageCases[] = {
    {"DelayZero", "frame_1.png", 0.0f, Interrupt::None, true},
    {"HalfSecond", "frame_1.png", 0.5f, Interrupt::None, true},
    {"StoppingTheSequenceKeepsTheSwap", "frame_1.png", 0.5f, Interrupt::OuterSequence, true},
    {"StoppingTheTargetCancelsIt", "frame_1.png", 0.5f, Interrupt::AllOfTarget, false},
    {"MissingImageKeepsThePicture", "no_such_picture.png", 0.0f, Interrupt::None, false},
};

class ImageChangeCase : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageChangeCase, NewPictureShowsFromTheFrameAfterTheActionEnds) {
  const ImageCase& c = GetParam();
  ToolkitScene s;
  Sprite* sprite = Sprite::create("frame_0.png");
  ASSERT_NE(sprite, nullptr);
  s.layer->addChild(sprite);
  int frame = 0, endedAt = -1, changedAt = -1;
  Action* outer = sprite->runAction(
      Sequence::create(ImageChange::create(c.file, c.delay), CallFunc::create([&] { endedAt = frame; })));
  const int interruptAt = static_cast<int>(c.delay * 30);  // halfway through the delay
  for (frame = 1; frame <= 120; ++frame) {
    if (frame == interruptAt && c.interrupt == Interrupt::OuterSequence) sprite->stopAction(outer);
    if (frame == interruptAt && c.interrupt == Interrupt::AllOfTarget) sprite->stopAllActions();
    s.harness.step();
    if (changedAt < 0 && sprite->imageName() != "frame_0.png") changedAt = frame;
  }
  if (!c.changes) {
    EXPECT_EQ(changedAt, -1);
    EXPECT_EQ(sprite->imageName(), "frame_0.png");
    EXPECT_EQ(sprite->getContentSize(), Size(10, 10));
    return;
  }
  EXPECT_EQ(sprite->imageName(), "frame_1.png");
  EXPECT_EQ(sprite->getContentSize(), Size(12, 12));  // the whole new image
  // The action itself lasts the delay: the sequence goes on at once for delay 0.
  const int endFrame = std::max(1, static_cast<int>(c.delay * 60 + 0.5));
  if (c.interrupt == Interrupt::None) {
    EXPECT_EQ(endedAt, endFrame);
  }
  EXPECT_EQ(changedAt, endFrame + 1);
  EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Swaps, ImageChangeCase, ::testing::ValuesIn(kImageCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ImageChangeTest, OwnCopyKeepsFileAndDelay) {
  ToolkitScene s;
  ImageChange* change = ImageChange::create("frame_2.png", 0.75f);
  ImageChange* copy = change->clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getFileName(), "frame_2.png");
  EXPECT_EQ(copy->getDuration(), 0.75f);
  EXPECT_EQ(static_cast<const Action*>(change)->clone(), nullptr);
}

// ---- TagChange, ZorderLocal, ZorderGlobal -------------------------------------------------------

struct SetterCase {
  const char* name;
  std::function<FiniteTimeAction*()> make;  // literal values: they are taken by value
  std::function<float(Node*)> read;
  std::function<void(Node*)> prepare;
  float before, after;
};

const SetterCase kSetterCases[] = {
    {"TagChange", [] { return TagChange::create(1); }, [](Node* n) { return float(n->getTag()); },
     [](Node* n) { n->setTag(10); }, 10, 1},
    {"ZorderLocal", [] { return ZorderLocal::create(5); }, [](Node* n) { return float(n->getLocalZOrder()); },
     [](Node*) {}, 0, 5},
    {"ZorderGlobal", [] { return ZorderGlobal::create(7); }, [](Node* n) { return n->getGlobalZOrder(); }, [](Node*) {},
     0, 7},
};

class ZeroDurationSetter : public ::testing::TestWithParam<SetterCase> {};

// A bounce (0.2 s) that ends in the setter, then a wait: the value holds from the bounce's last
// step on, and the setter adds no time.
TEST_P(ZeroDurationSetter, ActsAtItsPointOfTheSequenceAndTakesNoTime) {
  const SetterCase& c = GetParam();
  ToolkitScene s;
  Sprite* button = Sprite::create("frame_0.png");
  s.layer->addChild(button);
  c.prepare(button);
  auto* seq =
      Sequence::create(ScaleTo::create(0.1f, 1.1f), ScaleTo::create(0.1f, 1.0f), c.make(), DelayTime::create(0.3f));
  EXPECT_FLOAT_EQ(seq->getDuration(), 0.5f);
  button->runAction(seq);
  for (int frame = 1; frame <= 30; ++frame) {
    s.harness.step();
    SCOPED_TRACE(frame);
    EXPECT_EQ(c.read(button), frame < 12 ? c.before : c.after);
    if (frame == 12) {
      EXPECT_EQ(button->getScale(), 1.0f);  // the bounce's last step
    }
    EXPECT_EQ(button->getNumberOfRunningActions(), frame < 30 ? 1u : 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Setters, ZeroDurationSetter, ::testing::ValuesIn(kSetterCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- SetAnimation, AddAnimation ------------------------------------------------------------------

// toolkit_doll.json: "slide" (1 s) moves the hand, "turn" (1 s) rotates it from its setup 30 degrees.
SkeletonNode* addDoll(ToolkitScene& s) {
  SkeletonNode* doll = SkeletonNode::createWithFile("toolkit_doll.json", "toolkit_doll.atlas");
  EXPECT_NE(doll, nullptr);
  if (doll) s.layer->addChild(doll);
  return doll;
}

TEST(SkeletonActionsTest, SetAnimationResetsThePoseAndReplacesTrackZero) {
  ToolkitScene s;
  SkeletonNode* doll = addDoll(s);
  ASSERT_NE(doll, nullptr);
  doll->setAnimation(0, "turn", false);
  s.harness.advance(0.5);
  ASSERT_NEAR(doll->findBone("hand")->getRotation(), 60, 1e-3);
  // Run on another node, with a name made on the fly: the action keeps its own copy.
  s.layer->runAction(
      Sequence::create(DelayTime::create(0.25f), SetAnimation::create(doll, std::string("sl") + "ide", true)));
  s.harness.advance(0.25);
  ASSERT_NE(doll->getCurrent(0), nullptr);
  EXPECT_EQ(doll->getCurrent(0)->getAnimationName(), "slide");
  EXPECT_TRUE(doll->getCurrent(0)->getLoop());
  // "slide" keys no rotation: the hand shows its setup rotation again.
  EXPECT_NEAR(doll->findBone("hand")->getRotation(), 30, 1e-3);
}

TEST(SkeletonActionsTest, AddAnimationStartsAtOnceOnAnEmptyTrackElseQueues) {
  ToolkitScene s;
  SkeletonNode* doll = addDoll(s);
  ASSERT_NE(doll, nullptr);
  s.layer->runAction(AddAnimation::create(doll, "turn", false));
  s.harness.step();
  ASSERT_NE(doll->getCurrent(0), nullptr);
  EXPECT_EQ(doll->getCurrent(0)->getAnimationName(), "turn");
  EXPECT_FALSE(doll->hasQueued(0));

  s.layer->runAction(AddAnimation::create(doll, "slide", true));
  s.harness.step();
  EXPECT_EQ(doll->getCurrent(0)->getAnimationName(), "turn");
  EXPECT_TRUE(doll->hasQueued(0));
  s.harness.advance(1.0);
  ASSERT_NE(doll->getCurrent(0), nullptr);
  EXPECT_EQ(doll->getCurrent(0)->getAnimationName(), "slide");
  EXPECT_TRUE(doll->getCurrent(0)->getLoop());
}

// Queuing is not idempotent: a sequence that passes its zero-duration steps in one frame, or a
// repeat and a spawn around them, must still queue each animation exactly once.
TEST(SkeletonActionsTest, AddAnimationInsideSequencesQueuesOnce) {
  ToolkitScene s;
  SkeletonNode* doll = addDoll(s);
  ASSERT_NE(doll, nullptr);
  s.layer->runAction(Sequence::create(DelayTime::create(0.1f), AddAnimation::create(doll, "turn", false),
                                      AddAnimation::create(doll, "slide", false), DelayTime::create(0.1f)));
  s.layer->runAction(
      Repeat::create(Sequence::create(DelayTime::create(0.1f), AddAnimation::create(doll, "turn", false)), 1));
  s.layer->runAction(Spawn::create(DelayTime::create(0.1f), AddAnimation::create(doll, "slide", false)));
  // The spawn queues at its start, the sequence and the repeat after their delay: slide, turn,
  // slide, turn, 1 s each, then nothing more.
  const char* expected[] = {"slide", "turn", "slide", "turn"};
  for (int i = 0; i < 4; ++i) {
    s.harness.advance(i == 0 ? 0.15 : 1.0);
    SCOPED_TRACE(i);
    ASSERT_NE(doll->getCurrent(0), nullptr);
    EXPECT_EQ(doll->getCurrent(0)->getAnimationName(), expected[i]);
  }
  EXPECT_FALSE(doll->hasQueued(0));
}

TEST(SkeletonActionsTest, UnknownAnimationNamesChangeNothing) {
  ToolkitScene s;
  SkeletonNode* doll = addDoll(s);
  ASSERT_NE(doll, nullptr);
  doll->setAnimation(0, "turn", true);
  s.layer->runAction(Sequence::create(SetAnimation::create(doll, "no such animation", false),
                                      AddAnimation::create(doll, "Slide", false)));
  s.harness.step(2);
  ASSERT_NE(doll->getCurrent(0), nullptr);
  EXPECT_EQ(doll->getCurrent(0)->getAnimationName(), "turn");
  EXPECT_FALSE(doll->hasQueued(0));
}

// The action keeps the skeleton alive while it waits, even when the scene drops it meanwhile.
TEST(SkeletonActionsTest, AWaitingActionOutlivesTheSkeletonsRemoval) {
  ToolkitScene s;
  SkeletonNode* doll = addDoll(s);
  ASSERT_NE(doll, nullptr);
  s.layer->runAction(Sequence::create(DelayTime::create(0.5f), SetAnimation::create(doll, "slide", false),
                                      AddAnimation::create(doll, "turn", false)));
  s.harness.step();
  doll->removeFromParent();
  s.harness.advance(1.0);  // would touch a freed skeleton if it were not retained
  EXPECT_EQ(s.layer->getNumberOfRunningActions(), 0u);
}

// ---- FadeOutSlot -------------------------------------------------------------------------------

enum class FadeTarget { Skeleton, PlainSprite };
struct FadeCase {
  const char* name;
  FadeTarget target;
  const char* slot;
  bool fades;
};
constexpr FadeCase kFadeCases[] = {
    {"FadesTheSlot", FadeTarget::Skeleton, "Eyes", true},
    {"UnknownSlotDoesNothing", FadeTarget::Skeleton, "Nose", false},
    {"NotASkeletonDoesNothing", FadeTarget::PlainSprite, "Eyes", false},
};

class FadeOutSlotCase : public ::testing::TestWithParam<FadeCase> {};

TEST_P(FadeOutSlotCase, AlphaFollowsOneMinusProgress) {
  const FadeCase& c = GetParam();
  ToolkitScene s;
  SkeletonNode* doll = addDoll(s);
  ASSERT_NE(doll, nullptr);
  Sprite* sprite = Sprite::create("frame_0.png");
  s.layer->addChild(sprite);
  Node* target = c.target == FadeTarget::Skeleton ? static_cast<Node*>(doll) : sprite;
  target->runAction(FadeOutSlot::create(1.0f, c.slot));
  auto alpha = [&](const char* slot) { return doll->findSlot(slot)->getAlpha(); };
  const float shirt = alpha("TShirt/1");
  for (int frame = 1; frame <= 80; ++frame) {
    s.harness.step();
    const float expected = c.fades ? std::max(0.0f, 1.0f - static_cast<float>(frame) / 60.0f) : 1.0f;
    SCOPED_TRACE(frame);
    EXPECT_NEAR(alpha("Eyes"), expected, 1e-5);
    if (frame == 30 && c.fades) {
      EXPECT_EQ(alpha("Eyes"), 0.5f);
    }
    if (frame >= 60 && c.fades) {
      EXPECT_EQ(alpha("Eyes"), 0.0f);
    }
  }
  // Nothing else of the skeleton changes: other slots, the slot's colour, the node's opacity.
  EXPECT_EQ(alpha("TShirt/1"), shirt);
  EXPECT_EQ(doll->findSlot("Eyes")->getColor().r, 1.0f);
  EXPECT_EQ(doll->getOpacity(), 255);
  EXPECT_EQ(sprite->getOpacity(), 255);
}

INSTANTIATE_TEST_SUITE_P(Targets, FadeOutSlotCase, ::testing::ValuesIn(kFadeCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(SkeletonActionsTest, FadeOutSlotReversesIntoAPlainFadeOfTheNode) {
  ToolkitScene s;
  Sprite* sprite = Sprite::create("frame_0.png");
  s.layer->addChild(sprite);
  ActionInterval* fade = FadeOutSlot::create(0.5f, "Eyes")->reverse();
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->getDuration(), 0.5f);
  sprite->runAction(fade);
  s.harness.advance(0.5);
  EXPECT_EQ(sprite->getOpacity(), 0);
}

}  // namespace

// ---- popups ---------------------------------------------------------------------------------

struct PopupCase {
  const char* what;
  bool asLine;  // the close sound as a line of its own length, with the shrink
  float delay;
  double soundAt;  // when the close sound starts
  double goneAt;  // when the popup has shrunk away
};
void PrintTo(const PopupCase& c, std::ostream* os) { *os << c.what; }

class PopupMotionCase : public ::testing::TestWithParam<PopupCase> {};

TEST_P(PopupMotionCase, GrowsInWithItsSoundAndShrinksAwayWithTheOther) {
  const PopupCase c = GetParam();
  ToolkitScene s;
  engine::Layer* popup = engine::Layer::create();
  popup->setScale(0);
  s.layer->addChild(popup);

  PopupIn(popup, 0.5f, "open.mp3");
  EXPECT_EQ(effectsOf("open.mp3").size(), 1u);
  s.harness.advance(0.55);
  EXPECT_FLOAT_EQ(popup->getScale(), 1);

  const double closedAt = s.harness.now();
  if (c.asLine) PopupOut(popup, 0.5f, VoiceLine{"close.mp3", 0.6f}, c.delay);
  else PopupOut(popup, 0.5f, "close.mp3", c.delay);
  s.harness.advance(c.goneAt - 0.05);
  EXPECT_GT(popup->getScale(), 0) << "still shrinking";
  s.harness.advance(0.1);
  EXPECT_FLOAT_EQ(popup->getScale(), 0);
  const std::vector<EffectRecord> closing = effectsOf("close.mp3");
  ASSERT_EQ(closing.size(), 1u);
  EXPECT_NEAR(closing[0].startTime - closedAt, c.soundAt, 1.5 / 60);
  // A line ends with its length; a plain sound plays on.
  s.harness.advance(1);
  EXPECT_EQ(effectsOf("close.mp3")[0].stopTime >= 0, c.asLine);
}

INSTANTIATE_TEST_SUITE_P(Closes, PopupMotionCase,
                         ::testing::Values(PopupCase{"the sound and the shrink at once", false, 0, 0, 0.5},
                                           PopupCase{"the sound now, the shrink later", false, 1.0f, 0, 1.5},
                                           PopupCase{"the line with the later shrink", true, 0.4f, 0.4, 0.9}));

TEST(PopupMotionTest, ALineWaitingWithTheShrinkIsCutWithThePopupsActions) {
  ToolkitScene s;
  engine::Layer* popup = engine::Layer::create();
  s.layer->addChild(popup);
  PopupOut(popup, 0.5f, VoiceLine{"close.mp3", 0.6f}, 0.4f);
  s.harness.advance(0.2);
  popup->stopAllActions();  // the scene left meanwhile
  s.harness.advance(1);
  EXPECT_TRUE(effectsOf("close.mp3").empty());
  PopupIn(nullptr, 0.5f, nullptr);  // a popup that could not be made
  PopupOut(nullptr, 0.5f, "close.mp3");
  EXPECT_EQ(effectsOf("close.mp3").size(), 1u) << "its sound still plays";
}
