/*
 * Builds scene nodes, plays one-shot sounds, runs scale effects, tests hits, formats numbers and
 * drives skeletons. The sprite builders meet in placeSprite, which scales on layers but takes the
 * position as given, so a stage point has to go through ScreenPoint first. Timers, particles and
 * skeletons are added without the screen factor. The sounds all end in PlayEffect, and the
 * skeleton helpers accept a null skeleton.
 */
#include "toolkit/Helpers.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/SkeletonNode.h"
#include "state/Globals.h"

using namespace engine;

// ---- screen factor -----------------------------------------------------------------------------

float ScreenFactorX() {
  Size win = Director::instance().getWinSize();
  // A 1536 x 2048 window gives 1536 / 768 = 2. A square window takes the 1024 divisor here and in
  // ScreenFactorY, so both axes get the same factor.
  return win.width < win.height ? win.width / 768.0f : win.width / 1024.0f;
}

float ScreenFactorY() {
  Size win = Director::instance().getWinSize();
  return win.height >= win.width ? win.height / 1024.0f : win.height / 768.0f;
}

float ScreenFactorMean() { return (ScreenFactorX() + ScreenFactorY()) / 2.0f; }

Vec2 ScreenPoint(Vec2 stagePoint) { return {stagePoint.x * ScreenFactorX(), stagePoint.y * ScreenFactorY()}; }

// ---- sprites -----------------------------------------------------------------------------------

namespace {

// The sprite must not be null. The position is set before the parent check, so a sprite without a
// parent is still placed.
Sprite* placeSprite(Sprite* sprite, Node* parent, Vec2 position, int z) {
  sprite->setPosition(position);
  if (!parent) return sprite;
  // Only a layer stands for the stage; children of sprites and skeletons live in their parent's
  // own units.
  if (parent->isLayer()) {
    sprite->setScaleX(ScreenFactorX());
    sprite->setScaleY(ScreenFactorY());
  }
  parent->addChild(sprite, z);
  return sprite;
}

}  // namespace

Sprite* createSprite(Node* parent, const std::string& image, Vec2 position, int z) {
  Sprite* sprite = Sprite::create(image);
  if (!sprite) return nullptr;  // the texture cache has logged the missing file
  return placeSprite(sprite, parent, position, z);
}

Sprite* SpriteOrEmpty(const std::string& image) {
  Sprite* sprite = Sprite::create(image);
  return sprite ? sprite : Sprite::create();
}

Sprite* createSpriteOrEmpty(Node* parent, const std::string& image, Vec2 position, int z) {
  return placeSprite(SpriteOrEmpty(image), parent, position, z);
}

Vec2 placed(const InsetPlace& place) {
  // Insets may be fractional, and 0 leaves the place as it is. If I5_Height were 40, a y of 300
  // with 1.5 insets would become 300 - 60 = 240.
  return {place.position.x, place.position.y - place.insets * static_cast<float>(I5_Height)};
}

Sprite* AddPiece(Node* parent, const ScenePiece& piece) {
  return createSpriteOrEmpty(parent, piece.image, piece.position, piece.z);
}

namespace {

// A bar progress timer of the image at 0 %, growing from `midpoint` along `changeRate`.
ProgressTimer* createBarTimer(Node* parent, const std::string& image, Vec2 position, int z, Vec2 midpoint,
                              Vec2 changeRate) {
  // The parent must not be null, unlike in placeSprite. The bar keeps its own scale even on a
  // layer.
  ProgressTimer* bar = ProgressTimer::create(SpriteOrEmpty(image));
  bar->setType(ProgressTimer::Type::Bar);
  bar->setMidpoint(midpoint);
  bar->setBarChangeRate(changeRate);
  bar->setPercentage(0);
  bar->setPosition(position);
  parent->addChild(bar, z);
  return bar;
}

}  // namespace

ProgressTimer* createFillLevel(Node* parent, const std::string& image, Vec2 position, int z) {
  // The change rate lets only the height follow the percentage, and midpoint y = 0 pins the growth
  // to the bottom edge. The midpoint's x has no effect because the width stays full.
  return createBarTimer(parent, image, position, z, {1, 0}, {0, 1});
}

ProgressTimer* createFillBar(Node* parent, const std::string& image, Vec2 position, int z) {
  return createBarTimer(parent, image, position, z, {0, 1}, {1, 0});
}

ProgressTimer* createShadePie(Node* parent, const std::string& image, int z) {
  constexpr uint8_t kShadeOpacity = 150;
  ProgressTimer* pie = ProgressTimer::create(SpriteOrEmpty(image));
  pie->setType(ProgressTimer::Type::Radial);
  pie->setPercentage(100);
  const Size size = parent->getContentSize();
  // The centre is worked out once, from the parent's content size now: 120 x 80 gives (60, 40). A
  // later resize of the parent does not move the pie.
  pie->setPosition(size.width / 2, size.height / 2);
  pie->setScale(-1, 1);
  pie->setOpacity(kShadeOpacity);
  parent->addChild(pie, z);
  return pie;
}

ParticleSystem* AddParticles(Node* parent, const std::string& plist, Vec2 position, int z) {
  ParticleSystem* system = ParticleSystem::create(plist);
  if (!system) return nullptr;
  system->setPosition(position);
  parent->addChild(system, z);
  return system;
}

void RestartParticles(ParticleSystem* system) {
  if (system) system->resetSystem();
}

void StopParticles(ParticleSystem* system) {
  if (system) system->stopSystem();
}

// Divided as double because float cannot hold 4294967295 exactly. The top end is reachable, also
// by rounding: a draw of 4294967200 becomes 1.0f. Code that turns the fraction into an index must
// therefore handle 1.
float RandomFraction() { return static_cast<float>(static_cast<double>(random32()) / 4294967295.0); }

Sprite* createSprite(Node* parent, const std::string& image, Vec2 position) {
  return createSprite(parent, image, position, 0);
}

Sprite* createSprite(Node* parent, const std::string& image, float x, float y) {
  return createSprite(parent, image, Vec2(x, y), 0);
}

Sprite* createSprite(Node* parent, const std::string& image, float x, float y, int z) {
  return createSprite(parent, image, Vec2(x, y), z);
}

// ---- sounds ------------------------------------------------------------------------------------

void TapSound() { PlayEffect(kOtherButtonSound); }

void TapButtonSound() { TapSound(); }

void SceneTapSound() { PlayEffect(kTapButtonSound); }

// The mask keeps the two low bits, 0 to 3, and the + 1 makes them 1 to 4: a draw of 6 gives 2, so
// "tap sparkle 3.mp3".
void TapSparkleSound() { PlayEffect(getFormatedString("tap sparkle %d.mp3", static_cast<int>(random32() & 3) + 1)); }

// The id from playEffect is dropped, so the caller cannot stop this clip; SoundAction keeps the id
// for that purpose.
void PlayEffect(const std::string& file) { AudioPlayer::instance().playEffect(file, false, 1.0f, 0.0f, 1.0f); }

// ---- effects -----------------------------------------------------------------------------------

void ScaleInOutEffect(Node* node) {
  if (!node) return;
  // The scale read here becomes the resting size. A second call while the node is at 0.85 would
  // pulse between 0.85 and 0.95, whatever the first pulse's base was. The 0.1 is absolute, so
  // small nodes pulse relatively harder.
  float sx = node->getScaleX(), sy = node->getScaleY();
  Action* pulse = RepeatForever::create(
      Sequence::create(ScaleTo::create(0.5f, sx + 0.1f, sy + 0.1f), ScaleTo::create(0.5f, sx, sy)));
  pulse->setTag(kPulseActionTag);
  node->runAction(pulse);
}

void ScaleInOutEffectOnce(Node* node) {
  if (!node) return;
  float sx = node->getScaleX(), sy = node->getScaleY();
  Action* dip = Sequence::create(ScaleTo::create(0.2f, sx - 0.1f, sy - 0.1f), ScaleTo::create(0.2f, sx, sy));
  // Shares its tag with the endless pulse, so a search by tag can find either. Stopping the dip
  // halfway leaves the node at its reduced scale.
  dip->setTag(kPulseActionTag);
  node->runAction(dip);
}

void TapEffect(Node* node) {
  if (!node) return;
  float m = ScreenFactorMean();
  // The ease bends the time of the whole sequence, not of each leg, so the growth takes less than
  // its nominal 0.2 s. The action has no tag, so stopping by kPulseActionTag does not reach it.
  node->runAction(EaseBackOut::create(Sequence::create(ScaleTo::create(0.2f, 1.1f * m), ScaleTo::create(0.2f, m))));
}

// ---- hit test ----------------------------------------------------------------------------------

bool isObjectIntersect(Vec2 point, Node* node, Node* space) {
  if (!node) return false;
  Node* parent = node->getParent();
  // The bounding box is in the parent's coordinates, so the point needs no conversion. The null
  // check sends a node without a parent to the plain box below, even when space is null too.
  if (parent && parent == space) return node->getBoundingBox().containsPoint(point);
  // Across spaces only the node's centre is carried over; the box is its plain content size.
  Vec2 world = parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
  // A null space means the point is in world coordinates.
  Vec2 c = space ? space->convertToNodeSpace(world) : world;
  const Size& size = node->getContentSize();
  // With the centre at (200, 100) and a size of 80 x 40 the box spans 160 to 240 by 80 to 120, so
  // (230, 110) is inside.
  return Rect(c.x - size.width / 2, c.y - size.height / 2, size.width, size.height).containsPoint(point);
}

// ---- text --------------------------------------------------------------------------------------

namespace {

// The conversion character of the format's single integer conversion, 0 when it has none, or -1
// when it holds anything printf would read another argument for (or a wild width).
int integerConversion(const std::string& f) {
  int found = 0;
  // Moves i past a run of digits and returns how many there were.
  auto digits = [&f](std::size_t& i) {
    std::size_t start = i;
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
    return i - start;
  };
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    // For "%%" i now stands on the second sign, and the loop's own step passes it. A lone % at the
    // end falls through to the last check and is refused.
    if (++i < f.size() && f[i] == '%') continue;
    while (i < f.size() && f[i] != '\0' && std::strchr("-+ #0", f[i])) ++i;
    // At most three digits, here and in the precision, keep either number to 999 and so bound the
    // output.
    if (digits(i) > 3) return -1;
    if (i < f.size() && f[i] == '.') {
      ++i;
      if (digits(i) > 3) return -1;
    }
    // The '\0' test is needed because strchr also matches the terminator of its set. Length
    // modifiers and * fail here, as does a second conversion, since found is already set. "%02d"
    // passes: 0 is a flag, 2 the width, d the conversion.
    if (i >= f.size() || f[i] == '\0' || !std::strchr("diuxXo", f[i]) || found) return -1;
    found = f[i];
  }
  return found;
}

}  // namespace

std::string getFormatedString(const std::string& format, int value) {
  int conversion = integerConversion(format);
  if (conversion < 0) {
    logPrint(LogPriority::Error, "toolkit", "getFormatedString: \"%s\" is not a format with one integer",
             format.c_str());
    return format;
  }
  // The argument's type has to match the conversion: u, x, X and o read an unsigned, so -1 under
  // %u prints as 4294967295 with a 32-bit int.
  bool isSigned = conversion == 'd' || conversion == 'i';
  auto print = [&](char* out, std::size_t size) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return isSigned ? std::snprintf(out, size, format.c_str(), value)
                    : std::snprintf(out, size, format.c_str(), static_cast<unsigned>(value));
#pragma GCC diagnostic pop
  };
  // The first pass writes nothing and only measures, without the terminator: "Hair_%d" with 12
  // gives 7.
  int length = print(nullptr, 0);
  if (length < 0) return format;
  std::string text(static_cast<std::size_t>(length), '\0');
  // The extra byte is the string's own terminator slot, which snprintf overwrites with the same
  // '\0'.
  print(text.data(), text.size() + 1);
  return text;
}

// ---- skeletons ---------------------------------------------------------------------------------

void HideSlot(SkeletonNode* skeleton, const std::string& slot) {
  if (!skeleton) return;
  if (SkeletonSlot* s = skeleton->findSlot(slot)) s->setAlpha(0);
}

void ShowSlot(SkeletonNode* skeleton, const std::string& slot) {
  if (!skeleton) return;
  if (SkeletonSlot* s = skeleton->findSlot(slot)) s->setAlpha(1);
}

void HideSlotSubStr(SkeletonNode* skeleton, const std::string& text) {
  if (!skeleton) return;
  for (SkeletonSlot* s : skeleton->getSlots())
    if (s->getName().find(text) != std::string::npos) s->setAlpha(0);
}

float GetAnimationDuration(SkeletonNode* skeleton, const std::string& name) {
  if (!skeleton) return 0;
  // This is the animation's own length, without the skeleton's time scale: 3 s at time scale 2
  // plays in 1.5 s.
  for (const SkeletonAnimation* a : skeleton->getAnimations())
    if (a->getName() == name) return a->getDuration();
  return 0;
}

void PlayAnimationChain(SkeletonNode* skeleton, int track, std::span<const char* const> names, const char* loop) {
  if (!skeleton) return;
  // Until a known name has been set, the next one replaces what the track plays.
  bool started = false;
  // With names {"Missing", "Happy"} and only the second known, the first set returns null, "Happy"
  // is then set rather than queued, and the loop goes behind it.
  for (const char* name : names) {
    if (!name) continue;
    if (started) skeleton->addAnimation(track, name, false);
    else started = skeleton->setAnimation(track, name, false) != nullptr;
  }
  if (!loop) return;
  if (started) skeleton->addAnimation(track, loop, true);
  else skeleton->setAnimation(track, loop, true);
}

SkeletonNode* AddSkeleton(Node* parent, const SkeletonSpec& look) {
  const std::string name = look.name;
  SkeletonNode* skeleton = SkeletonNode::createWithFile(name + ".json", name + ".atlas", 1);
  if (!skeleton) return nullptr;
  skeleton->setAnimation(0, look.animation, true);
  skeleton->setTimeScale(look.timeScale);
  skeleton->setPosition(look.position);
  skeleton->setScale(look.scale);
  if (parent) parent->addChild(skeleton, look.z);
  return skeleton;
}

void PlayAfresh(SkeletonNode* skeleton, const char* animation, bool loop) {
  if (!skeleton) return;
  // Clearing first also drops the animations on other tracks and whatever a PlayAnimationChain had
  // queued, which setting track 0 alone would leave running.
  skeleton->clearTracks();
  skeleton->setAnimation(0, animation, loop);
}
