// The node-building helpers: screen factors by window shape, sprite creation, slot visibility,
// animation lengths, tap sounds, pulse and tap effects, hit tests and number formatting.
#include "toolkit/Helpers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "helpers/ToolkitScene.h"

using namespace engine;

namespace {

// ---- screen factor and createSprite ------------------------------------------------------------

struct WindowCase {
  const char* name;
  Size frame;
  bool designResolution;  // the game's fixed 768 x 1024
  // The factors expected for sprites placed straight on a layer.
  float fx, fy;
};
// A portrait window is divided by 768 x 1024: 1080 / 768 = 1.40625 and 1920 / 1024 = 1.875. In
// landscape the divisors swap, so 1920 is divided by 1024 and 1080 by 768. The square window gets
// 1 on both axes, not the 1.333 of 1024 / 768. With the fixed design resolution the factors stay 1
// even in a window of twice the size.
constexpr WindowCase kWindows[] = {
    {"DesignResolution", {1536, 2048}, true, 1, 1},
    {"PortraitDesignSize", {768, 1024}, false, 1, 1},
    {"PortraitDouble", {1536, 2048}, false, 2, 2},
    {"LandscapeDivisorsSwap", {2048, 1536}, false, 2, 2},
    {"Square", {1024, 1024}, false, 1, 1},
    {"PortraitPhone", {1080, 1920}, false, 1.40625f, 1.875f},
    {"LandscapePhone", {1920, 1080}, false, 1.875f, 1.40625f},
};

// Each window shape gets its own scene, because the factors depend on the window that the scene
// sets up.
class ScreenFactorCase : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ScreenFactorCase, LayerSpritesTakeTheFactorsOtherParentsDoNot) {
  const WindowCase& c = GetParam();
  // The scene has to come first: it sets the window that the factor functions below are asked
  // about.
  ToolkitScene s(c.frame, c.designResolution);
  EXPECT_FLOAT_EQ(ScreenFactorX(), c.fx);
  EXPECT_FLOAT_EQ(ScreenFactorY(), c.fy);
  // The plain average of both factors, which TapEffect uses as its final scale.
  EXPECT_FLOAT_EQ(ScreenFactorMean(), (c.fx + c.fy) / 2);

  Sprite* onLayer = createSprite(s.layer, "frame_0.png", 10, 20);
  ASSERT_NE(onLayer, nullptr);
  EXPECT_FLOAT_EQ(onLayer->getScaleX(), c.fx);
  EXPECT_FLOAT_EQ(onLayer->getScaleY(), c.fy);

  // A child is drawn with its parent's scale on top of its own. Were the factor applied here too,
  // a sprite on a sprite in the double window would come out four times as large instead of twice.
  Sprite* onSprite = createSprite(onLayer, "frame_1.png", 1, 2);
  SkeletonNode* doll = SkeletonNode::createWithFile("toolkit_doll.json", "toolkit_doll.atlas");
  ASSERT_NE(doll, nullptr);
  s.layer->addChild(doll);
  Sprite* onSkeleton = createSprite(doll, "frame_1.png", 1, 2);
  // A skeleton counts like a sprite here: just the layer as a parent brings the screen factors in.
  for (Sprite* child : {onSprite, onSkeleton}) {
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getScaleX(), 1.0f);
    EXPECT_EQ(child->getScaleY(), 1.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenFactorCase, ::testing::ValuesIn(kWindows),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct FormCase {
  const char* name;
  // A function pointer, so that each row can call a different overload.
  Sprite* (*make)(Node* parent);
  Vec2 position;
  int z;
};
// One row for each overload. The first two pass no z-order and expect 0; the last uses a negative
// one, which must arrive unchanged.
const FormCase kForms[] = {
    {"XY", [](Node* p) { return createSprite(p, "frame_0.png", 10, 20); }, {10, 20}, 0},
    {"Point", [](Node* p) { return createSprite(p, std::string("frame_0.png"), Vec2(30, 40)); }, {30, 40}, 0},
    {"PointZ", [](Node* p) { return createSprite(p, "frame_0.png", Vec2(50, 60), 7); }, {50, 60}, 7},
    {"XYZ", [](Node* p) { return createSprite(p, "frame_0.png", 70, 80, -3); }, {70, 80}, -3},
};

// Holds the overloads to the same results, so that one of them can't drift away from the others.
class CreateSpriteForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(CreateSpriteForm, PlacesAndAddsAtTheGivenZOrder) {
  const FormCase& c = GetParam();
  ToolkitScene s;
  Sprite* sprite = c.make(s.layer);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->getParent(), s.layer);
  EXPECT_EQ(sprite->getPosition(), c.position);
  EXPECT_EQ(sprite->getLocalZOrder(), c.z);
  EXPECT_EQ(sprite->getContentSize(), Size(10, 10));  // the whole image
  // Nothing else is set.
  EXPECT_EQ(sprite->getTag(), Node::kInvalidTag);
  EXPECT_EQ(sprite->getOpacity(), 255);
  EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

INSTANTIATE_TEST_SUITE_P(Forms, CreateSpriteForm, ::testing::ValuesIn(kForms),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(CreateSpriteTest, MissingImageAddsNothingAndNoParentAddsNowhere) {
  // A window of twice the design size gives a factor of 2, so the scale of 1 expected further down
  // really shows that no factor was applied.
  ToolkitScene s(Size{1536, 2048});
  // A missing image yields null and leaves the parent as it was, so callers must check the result
  // before they use it.
  EXPECT_EQ(createSprite(s.layer, "no_such_picture.png", 1, 1), nullptr);
  EXPECT_EQ(s.layer->getChildrenCount(), 0u);
  // Without a parent the sprite is still created and placed, but nothing holds it in a scene until
  // the caller adds it.
  Sprite* loose = createSprite(nullptr, "frame_0.png", 5, 6, 9);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->getParent(), nullptr);
  EXPECT_EQ(loose->getPosition(), Vec2(5, 6));
  EXPECT_EQ(loose->getScaleX(), 1.0f);  // not scaled either
}

TEST(CreateSpriteTest, OrEmptyStandsInForAMissingImageSoTheSceneGoesOn) {
  ToolkitScene s(Size{1536, 2048});
  Sprite* shown = createSpriteOrEmpty(s.layer, "frame_0.png", {10, 20}, 3);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->imageName(), "frame_0.png");
  Sprite* missing = createSpriteOrEmpty(s.layer, "no_such_picture.png", {30, 40}, 4);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->getParent(), s.layer);
  EXPECT_EQ(missing->getLocalZOrder(), 4);
  EXPECT_EQ(missing->getPosition(), Vec2(30, 40));
  EXPECT_EQ(missing->getScaleX(), 2.0f) << "placed like any sprite on a layer";
  // An empty sprite has no area, so even its own position lies outside its box and a tap can't
  // land on it.
  EXPECT_FALSE(missing->getBoundingBox().containsPoint({30, 40})) << "nothing hits it";
}

TEST(CreateFillLevelTest, FillsFromTheBottomUpFromEmpty) {
  ToolkitScene s;
  // Starts at 0 percent, so nothing shows until the caller sets a percentage.
  ProgressTimer* level = createFillLevel(s.layer, "frame_0.png", {100, 200}, 5);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->getParent(), s.layer);
  EXPECT_EQ(level->getLocalZOrder(), 5);
  EXPECT_EQ(level->getPosition(), Vec2(100, 200));
  EXPECT_EQ(level->getType(), ProgressTimer::Type::Bar);
  EXPECT_EQ(level->getPercentage(), 0);
  level->setPercentage(55);
  // The rectangle is in fractions of the image, not in pixels: 55 percent gives a height of 0.55
  // and a width of 1.
  const Rect shown = level->barRect();
  EXPECT_FLOAT_EQ(shown.origin.y, 0) << "from the bottom";
  // 0.55 has no exact binary form, hence the tolerance.
  EXPECT_NEAR(shown.size.height, 0.55f, 1e-5);
  EXPECT_FLOAT_EQ(shown.size.width, 1) << "always the whole width";

  // Here a missing picture gives a timer of size zero rather than null, so the caller can keep
  // setting percentages.
  ProgressTimer* missing = createFillLevel(s.layer, "no_such_picture.png", {0, 0}, 0);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->getContentSize(), Size());
}

TEST(CreateFillLevelTest, TheBarFillsFromTheLeft) {
  ToolkitScene s;
  // The counterpart of createFillLevel: the width grows and the height stays whole, so 40 percent
  // gives 0.4 by 1.
  ProgressTimer* bar = createFillBar(s.layer, "frame_0.png", {100, 200}, 5);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getLocalZOrder(), 5);
  EXPECT_EQ(bar->getPercentage(), 0);
  bar->setPercentage(40);
  const Rect shown = bar->barRect();
  EXPECT_FLOAT_EQ(shown.origin.x, 0) << "from the left";
  EXPECT_NEAR(shown.size.width, 0.4f, 1e-5);
  EXPECT_FLOAT_EQ(shown.size.height, 1) << "always the whole height";
}

TEST(CreateFillLevelTest, TheShadeIsAFullMirroredPieOverItsParentsMiddle) {
  ToolkitScene s;
  // The shade becomes a child of this button and is centred on it, so the button's own place on
  // the layer doesn't matter.
  Sprite* button = createSpriteOrEmpty(s.layer, "frame_0.png", {100, 200});
  ProgressTimer* shade = createShadePie(button, "frame_0.png", 2);
  ASSERT_NE(shade, nullptr);
  EXPECT_EQ(shade->getParent(), button);
  EXPECT_EQ(shade->getLocalZOrder(), 2);
  const Size size = button->getContentSize();
  // The position is in the button's own space. The image is 10 x 10, so the middle is (5, 5).
  EXPECT_EQ(shade->getPosition(), Vec2(size.width / 2, size.height / 2));
  EXPECT_EQ(shade->getType(), ProgressTimer::Type::Radial);
  // Unlike the level and the bar, the shade starts full, because it is meant to empty.
  EXPECT_EQ(shade->getPercentage(), 100);
  EXPECT_EQ(shade->getScaleX(), -1) << "mirrored: it empties the other way round";
  EXPECT_EQ(shade->getScaleY(), 1);
  EXPECT_EQ(shade->getOpacity(), 150);

  // As with the fill level, a missing picture yields an empty timer and not null.
  ProgressTimer* missing = createShadePie(button, "no_such_picture.png", 0);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->getContentSize(), Size());
}

TEST(AddParticlesTest, PlacesAnEmittingSystemOrAddsNothingForAMissingDescription) {
  ToolkitScene s;
  // Must come before AddParticles, since the description is looked up by its bare name along the
  // search paths.
  engine::FileUtils::instance().addSearchPath(TEST_FIXTURES_DIR "/particles");
  ParticleSystem* burst = AddParticles(s.layer, "burst.plist", {100, 200}, 7);
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->getParent(), s.layer);
  EXPECT_EQ(burst->getLocalZOrder(), 7);
  EXPECT_EQ(burst->getPosition(), Vec2(100, 200));
  EXPECT_TRUE(burst->isActive());
  // Null is the answer for a missing description, and the count below shows that the failed call
  // added no child.
  EXPECT_EQ(AddParticles(s.layer, "no_such_particles.plist", {0, 0}, 0), nullptr);
  EXPECT_EQ(s.layer->getChildrenCount(), 1u);
}

TEST(AddParticlesTest, StopAndRestartSwitchTheEmitterAndTakeAMissingSystem) {
  ToolkitScene s;
  engine::FileUtils::instance().addSearchPath(TEST_FIXTURES_DIR "/particles");
  ParticleSystem* burst = AddParticles(s.layer, "burst.plist", {100, 200}, 7);
  ASSERT_NE(burst, nullptr);
  StopParticles(burst);
  EXPECT_FALSE(burst->isActive());
  // Uses the same system again: stopping turns off the emitter but leaves the node usable.
  RestartParticles(burst);
  EXPECT_TRUE(burst->isActive());
  // AddParticles may return null, so its result can be handed to both functions unchecked.
  StopParticles(nullptr);  // a system whose description was missing
  RestartParticles(nullptr);
}

// ---- slots and animations ----------------------------------------------------------------------

// toolkit_doll.json slots, in order: Body, TShirt/1 (alpha 0x80), TShirt/2, Cap/1, Eyes.
struct SlotCase {
  // A row names one call and the alpha that each of the five slots must have afterwards, untouched
  // slots included.
  const char* name;
  void (*apply)(SkeletonNode*);
  std::vector<float> alphas;  // per slot, in the skeleton's order
};
// The file gives TShirt/1 an alpha of 0x80, which is 128 of 255, about 0.502. A slot that starts
// half transparent shows whether a call left it alone or set it.
constexpr float kHalf = 128.0f / 255.0f;
// HideSlot and ShowSlot need the exact name, so "TShirt" matches no slot. ShowSlot sets alpha to 1
// and doesn't bring back the half it started with. HideSlotSubStr looks anywhere in the name: "/1"
// hides TShirt/1 and Cap/1, and an empty text is contained in every name, so it hides all five.
const SlotCase kSlotCases[] = {
    {"HideOne", [](SkeletonNode* d) { HideSlot(d, "TShirt/2"); }, {1, kHalf, 0, 1, 1}},
    {"ShowOne", [](SkeletonNode* d) { ShowSlot(d, "TShirt/1"); }, {1, 1, 1, 1, 1}},
    {"HideUnknown", [](SkeletonNode* d) { HideSlot(d, "TShirt"); }, {1, kHalf, 1, 1, 1}},
    {"ShowUnknown", [](SkeletonNode* d) { ShowSlot(d, "tshirt/1"); }, {1, kHalf, 1, 1, 1}},
    {"SubStrAtStart", [](SkeletonNode* d) { HideSlotSubStr(d, "TShirt"); }, {1, 0, 0, 1, 1}},
    {"SubStrInsideOrAtEnd", [](SkeletonNode* d) { HideSlotSubStr(d, "/1"); }, {1, 0, 1, 0, 1}},
    {"SubStrCaseSensitive", [](SkeletonNode* d) { HideSlotSubStr(d, "tshirt"); }, {1, kHalf, 1, 1, 1}},
    {"SubStrEmptyHidesAll", [](SkeletonNode* d) { HideSlotSubStr(d, ""); }, {0, 0, 0, 0, 0}},
    {"NoSkeleton",
     [](SkeletonNode*) {
       // Ignores the doll it is given and passes null to all three functions; the doll's alphas
       // must then be those of the file.
       HideSlot(nullptr, "Body");
       ShowSlot(nullptr, "Body");
       HideSlotSubStr(nullptr, "");
     },
     {1, kHalf, 1, 1, 1}},
};

// Each row loads its own doll, because the calls change the slots in place.
class SlotVisibility : public ::testing::TestWithParam<SlotCase> {};

TEST_P(SlotVisibility, OnlyAlphaOfTheMatchingSlotsChanges) {
  const SlotCase& c = GetParam();
  ToolkitScene s;
  SkeletonNode* doll = SkeletonNode::createWithFile("toolkit_doll.json", "toolkit_doll.atlas");
  ASSERT_NE(doll, nullptr);
  // Noted before the call, to prove that hiding works through alpha alone. A slot that lost its
  // attachment would also look hidden, but raising its alpha would not bring it back.
  std::vector<std::string> attachments;
  for (SkeletonSlot* slot : doll->getSlots()) attachments.push_back(slot->getAttachmentName());
  c.apply(doll);
  const auto& slots = doll->getSlots();
  // Must hold before the loop, which uses one index for both lists.
  ASSERT_EQ(slots.size(), c.alphas.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    SCOPED_TRACE(slots[i]->getName());
    EXPECT_NEAR(slots[i]->getAlpha(), c.alphas[i], 1e-6);
    EXPECT_EQ(slots[i]->getColor().r, 1.0f);
    EXPECT_EQ(slots[i]->getAttachmentName(), attachments[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Slots, SlotVisibility, ::testing::ValuesIn(kSlotCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(GetAnimationDurationTest, ExactNameOnlyElseZero) {
  ToolkitScene s;
  SkeletonNode* doll = SkeletonNode::createWithFile("toolkit_doll.json", "toolkit_doll.atlas");
  ASSERT_NE(doll, nullptr);
  // "Wave" and "wave" are two animations of different length, so a comparison that ignored case
  // would return the wrong one. "WAVE" and "wave " with its trailing blank match neither and give
  // 0.
  struct {
    const char* name;
    float seconds;
  } const cases[] = {{"slide", 1}, {"Wave", 2}, {"wave", 0.5f}, {"WAVE", 0}, {"", 0}, {"wave ", 0}};
  // The lengths 0.5, 1 and 2 are exact in binary, so plain equality is enough.
  for (const auto& c : cases) EXPECT_EQ(GetAnimationDuration(doll, c.name), c.seconds) << c.name;
  EXPECT_EQ(GetAnimationDuration(nullptr, "slide"), 0.0f);
}

// ---- tap sounds --------------------------------------------------------------------------------

TEST(TapSoundTest, ASceneTapIsTheOtherOfTheTwoSounds) {
  ToolkitScene s;
  // Checks both files: the scene tap must play its own sound and must not play the button click as
  // well.
  SceneTapSound();
  ASSERT_EQ(effectsOf("Tap button.mp3").size(), 1u);
  EXPECT_TRUE(effectsOf("other button.mp3").empty());
}

TEST(TapSoundTest, BothPlayTheButtonClickOnce) {
  ToolkitScene s;
  TapSound();
  TapButtonSound();
  auto heard = effectsOf("other button.mp3");
  // One record for each of the two calls, so neither is silent and neither plays the click twice.
  ASSERT_EQ(heard.size(), 2u);
  for (const EffectRecord& r : heard) {
    // The click is played once, at its normal pitch and volume and in the middle.
    EXPECT_FALSE(r.loop);
    EXPECT_EQ(r.pitch, 1.0f);
    EXPECT_EQ(r.pan, 0.0f);
    EXPECT_EQ(r.gain, 1.0f);
  }
}

// ---- pulse and tap effects ---------------------------------------------------------------------

TEST(PulseAndTapEffectsTest, ScaleInOutEffectPulsesForeverFromTheMomentaryScale) {
  ToolkitScene s;
  Sprite* button = createSprite(s.layer, "frame_0.png", 100, 100);
  ScaleInOutEffect(button);
  // One sample per half second: up by 0.1, then back, three times over. Returning to exactly 1.0
  // shows that the pulse doesn't drift.
  const float expected[] = {1.1f, 1.0f, 1.1f, 1.0f, 1.1f, 1.0f};
  for (float e : expected) {
    s.harness.advance(0.5);
    EXPECT_FLOAT_EQ(button->getScaleX(), e);
    EXPECT_FLOAT_EQ(button->getScaleY(), e);
  }
  Action* pulse = button->getActionByTag(kPulseActionTag);
  ASSERT_NE(pulse, nullptr);
  // The steps above would also pass with a long finite sequence; this shows that the action really
  // repeats.
  EXPECT_TRUE(pulse->isRepeating());

  // A second call mid-pulse reads the scale of that moment and runs beside the first.
  s.harness.advance(0.25);
  // A quarter second is half of the way up, so the scale lies strictly between the two ends. The
  // second pulse starts from this value and not from 1.
  const float momentary = button->getScaleX();
  EXPECT_GT(momentary, 1.0f);
  EXPECT_LT(momentary, 1.1f);
  ScaleInOutEffect(button);
  s.harness.advance(3);
  // Both pulses go on after 3 s. The second call neither replaces nor stops the first, so a caller
  // that wants one pulse has to stop the old one itself.
  EXPECT_EQ(button->getNumberOfRunningActions(), 2u);
  // Both actions carry the same tag, and one call removes just one of them. Stopping all pulses
  // therefore takes one call for each that was started.
  button->stopActionByTag(kPulseActionTag);
  EXPECT_EQ(button->getNumberOfRunningActions(), 1u);
  EXPECT_NE(button->getActionByTag(kPulseActionTag), nullptr);
}

TEST(PulseAndTapEffectsTest, ScaleInOutEffectOnceDipsAndComesBackToTheScaleItFound) {
  ToolkitScene s;
  Sprite* button = createSprite(s.layer, "frame_0.png", 100, 100);
  // Different scales on the two axes show that the dip subtracts 0.1 from each: 0.8 goes to 0.7
  // and 0.6 to 0.5. A factor would change them by different amounts.
  button->setScale(0.8f, 0.6f);
  ScaleInOutEffectOnce(button);
  EXPECT_NE(button->getActionByTag(kPulseActionTag), nullptr);
  s.harness.advance(0.2);
  EXPECT_FLOAT_EQ(button->getScaleX(), 0.7f);
  EXPECT_FLOAT_EQ(button->getScaleY(), 0.5f);
  // The action still runs at the lowest point, so its tag or the number of running actions tells a
  // caller that the dip isn't over.
  EXPECT_EQ(button->getNumberOfRunningActions(), 1u);  // the busy period
  s.harness.advance(0.2);
  EXPECT_FLOAT_EQ(button->getScaleX(), 0.8f);
  EXPECT_FLOAT_EQ(button->getScaleY(), 0.6f);
  EXPECT_EQ(button->getNumberOfRunningActions(), 0u);

  // A call during a dip starts a second one from the scale of that moment.
  ScaleInOutEffectOnce(button);
  // Stops in the middle of the dip, where the scale is below 0.8. The second dip takes this lower
  // scale as the one to come back to.
  s.harness.advance(0.1);
  ScaleInOutEffectOnce(button);
  EXPECT_EQ(button->getNumberOfRunningActions(), 2u);
}

struct TapCase {
  const char* name;
  Size frame;
  // The scene is built without the fixed design resolution, so this size alone sets the factors.
  float startScale;
  float endScale;
};
// The expected end follows from the window and not from the start: 0.5 and 2 both end at 1 in the
// design-size window. The phone window gives (1.40625 + 1.875) / 2 = 1.640625.
constexpr TapCase kTapCases[] = {
    {"FromHalfToTheMeanFactor", {768, 1024}, 0.5f, 1.0f},
    {"FromTwoDownToTheMeanFactor", {768, 1024}, 2.0f, 1.0f},
    {"BigWindow", {1536, 2048}, 0.5f, 2.0f},
    {"PhoneWindowMean", {1080, 1920}, 1.0f, (1.40625f + 1.875f) / 2},
};

// Differs from the pulses above, which return to the scale they found; this effect ignores it.
class TapEffectCase : public ::testing::TestWithParam<TapCase> {};

TEST_P(TapEffectCase, EndsAtTheMeanScreenFactorWhateverTheScaleWas) {
  const TapCase& c = GetParam();
  ToolkitScene s(c.frame);
  Sprite* button = createSprite(s.layer, "frame_0.png", 100, 100);
  // Replaces the screen factor that createSprite has just applied, so the effect starts from a
  // scale of the test's choosing.
  button->setScale(c.startScale);
  TapEffect(button);
  float peak = 0;
  // These frames have to last until the effect is over, since the checks after the loop expect its
  // final scale and no running action. A longer effect needs more steps here.
  for (int i = 0; i < 24; ++i) {
    s.harness.step();
    // The scale is read after each frame, because the peak is passed on the way and can't be seen
    // at the end.
    peak = std::max(peak, button->getScaleX());
  }
  EXPECT_GT(peak, 1.05f * c.endScale);  // it bounces up on the way
  // Both axes end at the mean factor. In the phone window this differs from createSprite, which
  // gives each axis its own factor.
  EXPECT_FLOAT_EQ(button->getScaleX(), c.endScale);
  EXPECT_FLOAT_EQ(button->getScaleY(), c.endScale);
  EXPECT_EQ(button->getNumberOfRunningActions(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Windows, TapEffectCase, ::testing::ValuesIn(kTapCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- isObjectIntersect -------------------------------------------------------------------------

// A holder at (100, 100), scale 2, on the layer; in it a 48 x 32 sprite at (50, 50), scale 2.
// In the holder's space the sprite's box is 96 x 64 around (50, 50). In the layer's space its
// centre is (200, 200) and only the plain 48 x 32 box around it counts.
enum class Space { Parent, Layer, World };
// The point is given in the coordinates of the space named beside it, not in those of the window.
struct HitCase {
  const char* name;
  Space space;
  Vec2 point;
  bool hit;
};
// In the holder's space half the box is 48 wide, so x = 98 still hits and 99 misses. In the
// layer's space half the plain box is 24 x 16: the corner (224, 216) hits, while x = 230 and y =
// 183 miss, although the sprite is drawn larger than that on the screen.
constexpr HitCase kHitCases[] = {
    {"ParentCentre", Space::Parent, {50, 50}, true},
    {"ParentScaledEdge", Space::Parent, {50 + 48, 50}, true},
    {"ParentBeyondScaledBox", Space::Parent, {50 + 49, 50}, false},
    {"ParentScaledTop", Space::Parent, {50, 50 + 31}, true},
    {"OtherSpaceCentre", Space::Layer, {200, 200}, true},
    {"OtherSpaceUnscaledEdge", Space::Layer, {224, 216}, true},
    {"OtherSpaceIgnoresScale", Space::Layer, {230, 200}, false},
    {"OtherSpaceBelow", Space::Layer, {200, 183}, false},
    {"NoSpaceMeansWorld", Space::World, {200, 200}, true},
};

// A holder with a scale of its own keeps the spaces apart; without it the same numbers could pass
// in the wrong space.
class ObjectIntersectCase : public ::testing::TestWithParam<HitCase> {};

TEST_P(ObjectIntersectCase, BoxDependsOnTheSpace) {
  const HitCase& c = GetParam();
  ToolkitScene s;
  Node* holder = Node::create();
  holder->setPosition(100, 100);
  // Puts the target's centre at 100 + 2 * 50 = 200 on both axes of the layer.
  holder->setScale(2);
  s.layer->addChild(holder);
  Sprite* target = Sprite::create("quadrants_48x32.png");
  ASSERT_NE(target, nullptr);
  target->setPosition(50, 50);
  target->setScale(2);
  holder->addChild(target);
  // World is passed as null, which the hit test takes as world coordinates.
  Node* space = c.space == Space::Parent ? holder : c.space == Space::Layer ? static_cast<Node*>(s.layer) : nullptr;
  EXPECT_EQ(isObjectIntersect(c.point, target, space), c.hit);
}

INSTANTIATE_TEST_SUITE_P(Spaces, ObjectIntersectCase, ::testing::ValuesIn(kHitCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The node may be null, so a caller can test a sprite whose image failed to load.
TEST(ObjectIntersectTest, ANullNodeHitsNothing) {
  ToolkitScene s;
  EXPECT_FALSE(isObjectIntersect({0, 0}, nullptr, s.layer));
}

// ---- getFormatedString -------------------------------------------------------------------------

struct FormatCase {
  const char* format;
  int value;
  const char* text;
  // Whether an error must be logged, which goes together with the format being returned unchanged.
  bool logged;
};
// The accepted formats hold at most one integer conversion, written %d or %i, perhaps with a small
// width. "%s" would take the number for a pointer, and "%d_%d" would read a second argument that
// was never passed. "100%% %d" has just one conversion, since the doubled sign stands for a
// literal one. The long row makes sure that the text isn't cut.
constexpr FormatCase kFormats[] = {
    {"Hair_%d", 3, "Hair_3", false},
    {"Hair_%d.png", -12, "Hair_-12.png", false},
    {"%02d.png", 7, "07.png", false},
    {"Sparkle %i.mp3", 4, "Sparkle 4.mp3", false},
    {"100%% %d", 5, "100% 5", false},
    {"no number", 5, "no number", false},
    {"a rather long prefix that no small buffer holds %d and more", 123456789,
     "a rather long prefix that no small buffer holds 123456789 and more", false},
    // Formats printf would read something else for come back as they are.
    {"%s", 1, "%s", true},
    {"%d_%d", 1, "%d_%d", true},
    {"%", 1, "%", true},
    {"%99999d", 1, "%99999d", true},
};

TEST(GetFormatedStringTest, FormatsOneIntegerIntoOwnedText) {
  ToolkitScene s;
  for (const FormatCase& c : kFormats) {
    // Cleared for each row, otherwise the error of one row would count for the rows after it.
    LogRecorder::clear();
    std::string text = getFormatedString(c.format, c.value);
    // The text is the caller's own: it stays valid across frames.
    s.harness.step();
    EXPECT_EQ(text, c.text) << c.format;
    bool logged = false;
    // Any line of error priority counts; the wording is left open.
    for (const LogLine& line : LogRecorder::lines()) logged |= line.priority == LogPriority::Error;
    EXPECT_EQ(logged, c.logged) << c.format;
  }
}

}  // namespace
