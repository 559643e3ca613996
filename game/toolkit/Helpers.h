#pragma once
// Node-building helpers shared by the scenes: sprites placed with the screen factor, skeleton slot
// visibility, animation lengths, tap sounds, pulse and tap effects, hit tests across spaces and
// number formatting. None of them keeps state.
#include <span>
#include <string>

#include "engine/core/Types.h"

namespace engine {
class Node;
class ParticleSystem;
class ProgressTimer;
class Sprite;
class SkeletonNode;
}  // namespace engine

// The screen factor: how much bigger the window is than the 768 x 1024 stage, per axis. The
// divisors follow the window's orientation: horizontal = width / 768 in portrait (narrower than
// tall), else width / 1024; vertical = height / 1024 when at least as tall as wide, else
// height / 768. Read from Director::getWinSize(), so with the game's fixed design resolution
// both are 1.
float ScreenFactorX();
float ScreenFactorY();
// (ScreenFactorX() + ScreenFactorY()) / 2: the uniform scale of buttons and hint sprites.
float ScreenFactorMean();
// A point given on the 768 x 1024 stage, multiplied per axis by the screen factor.
engine::Vec2 ScreenPoint(engine::Vec2 stagePoint);

// A sprite showing the whole image, at the position. On a layer (and only a layer) it takes the
// screen factor as its x and y scale; it is added to the parent at z-order `z` (0 when not
// given). A missing image: null, nothing added. No parent: made and placed, not scaled or added.
engine::Sprite* createSprite(engine::Node* parent, const std::string& image, float x, float y);
engine::Sprite* createSprite(engine::Node* parent, const std::string& image, engine::Vec2 position);
engine::Sprite* createSprite(engine::Node* parent, const std::string& image, engine::Vec2 position, int z);
engine::Sprite* createSprite(engine::Node* parent, const std::string& image, float x, float y, int z);
// The same, but never null: a missing image (logged by the texture cache) gives an empty sprite,
// of no size so that nothing hits it, placed and added the same way; the scene goes on without
// the picture.
engine::Sprite* createSpriteOrEmpty(engine::Node* parent, const std::string& image, engine::Vec2 position, int z = 0);
// The image's sprite, or that empty one when it is missing; not placed, scaled or added.
engine::Sprite* SpriteOrEmpty(const std::string& image);
// A place on the stage that sits `insets` times `I5_Height` lower on the tall phone (the layouts
// of the scenes' tables).
struct InsetPlace {
  engine::Vec2 position;
  float insets;
};
engine::Vec2 placed(const InsetPlace& place);

// One picture of a scene's table (constexpr at the top of its .cpp): image, position, z-order.
struct ScenePiece {
  const char* image;
  engine::Vec2 position;
  int z;
};
// The piece as createSpriteOrEmpty places it.
engine::Sprite* AddPiece(engine::Node* parent, const ScenePiece& piece);

// A level that fills a container from the bottom up: a bar progress timer of the image (midpoint
// (1, 0), change rate (0, 1)) at 0 %, placed and added to the parent at z-order `z`. A missing
// image gives an empty timer, so the scene still runs.
engine::ProgressTimer* createFillLevel(engine::Node* parent, const std::string& image, engine::Vec2 position, int z);
// The same as a bar that fills from left to right (midpoint (0, 1), change rate (1, 0)).
engine::ProgressTimer* createFillBar(engine::Node* parent, const std::string& image, engine::Vec2 position, int z);
// A shade over the middle of `parent` that empties as time runs (a clock's hand, a cooldown): a
// radial timer of the image at 100 %, mirrored (scale (-1, 1)), at opacity 150, added at z-order
// `z`. A missing image gives an empty timer.
engine::ProgressTimer* createShadePie(engine::Node* parent, const std::string& image, int z);

// A particle system of the description, placed and added to the parent at z-order `z`, emitting.
// A missing or unreadable description (logged by the loader): null, nothing added.
engine::ParticleSystem* AddParticles(engine::Node* parent, const std::string& plist, engine::Vec2 position, int z);
// Emitting again from nothing, or no more emitting (what is out plays on); null changes nothing.
void RestartParticles(engine::ParticleSystem* system);
void StopParticles(engine::ParticleSystem* system);

// A fresh number of the game's random source as a fraction from 0 to 1, both ends included.
float RandomFraction();

// Slot colour alpha 0 (hide) or 1 (show) on the slot of exactly that name; a name the skeleton
// lacks changes nothing. Attachments and the other colour channels stay.
void HideSlot(engine::SkeletonNode* skeleton, const std::string& slot);
void ShowSlot(engine::SkeletonNode* skeleton, const std::string& slot);
// Hides every slot whose name contains `text` (case-sensitive); an empty text hides them all.
void HideSlotSubStr(engine::SkeletonNode* skeleton, const std::string& text);

// Seconds of the first animation named exactly `name`; 0 when there is none.
float GetAnimationDuration(engine::SkeletonNode* skeleton, const std::string& name);

// A queued chain on one track: the first of `names` set (replacing what the track plays), the
// others queued behind it once each, then `loop` (if not null) queued looping for good. Names the
// skeleton lacks are skipped; a null skeleton changes nothing.
//   constexpr const char* kHappy[] = {"Happy", "Idle_EB", "Idle"};
//   PlayAnimationChain(girl, 1, kHappy, "Idle_EB");
void PlayAnimationChain(engine::SkeletonNode* skeleton, int track, std::span<const char* const> names,
                        const char* loop = nullptr);

// A skeleton of a scene's table: the ".json" and ".atlas" files of `name`, looping `animation`.
struct SkeletonSpec {
  const char* name;
  const char* animation;
  engine::Vec2 position;
  float scale = 1;
  float timeScale = 1;
  int z = 0;
};
// Built at load scale 1, placed, scaled, looping and added to `parent` (if any). Null (the loader
// has logged why) when its files are missing: the scene plays on without it.
engine::SkeletonNode* AddSkeleton(engine::Node* parent, const SkeletonSpec& look);
// Every track cleared and `animation` set on track 0, looping or once; null changes nothing.
void PlayAfresh(engine::SkeletonNode* skeleton, const char* animation, bool loop);

// The game's two tap sounds: the frame's buttons (the panels, the HUD, the menus) answer with
// "other button.mp3", a scene's own tools and buttons with "Tap button.mp3".
inline constexpr const char* kOtherButtonSound = "other button.mp3";
inline constexpr const char* kTapButtonSound = "Tap button.mp3";
// "other button.mp3" once as an effect (TapButtonSound is the same).
void TapSound();
void TapButtonSound();
// "Tap button.mp3" once as an effect: the body of the scenes' Tap_Sound that have that sound.
void SceneTapSound();
// One of the four "tap sparkle N.mp3" (N = (random32() & 3) + 1) once as an effect: the sparkle of
// an accepted tap.
void TapSparkleSound();
// A sound effect played once (no loop, pitch 1, pan 0, gain 1): single voice lines, taps, praise.
void PlayEffect(const std::string& file);

// Action tag of the pulse effects.
constexpr int kPulseActionTag = 5556;
// Endless pulse from the momentary scale to +0.1 and back, 0.5 s each way. Does not look for a
// pulse already running: a second call stacks a second one.
void ScaleInOutEffect(engine::Node* node);
// One dip from the momentary scale to -0.1 and back, 0.2 s each way; stacks the same way.
void ScaleInOutEffectOnce(engine::Node* node);
// A 0.4 s back-out bounce to 1.1 x the mean screen factor and down to it: the node always ends at
// the mean screen factor, whatever its scale was.
void TapEffect(engine::Node* node);

// `point` is in `space`'s coordinates. When `space` is the node's parent: the node's bounding box
// (scale, rotation, anchor) holds it. Otherwise: the unscaled content-size box centred on the
// node's position carried into `space` holds it (scale, rotation and anchor ignored).
bool isObjectIntersect(engine::Vec2 point, engine::Node* node, engine::Node* space);

// The integer formatted into `format` ("Hair_%d", "%02d.png"). The format may hold one integer
// conversion (d, i, u, x, X, o with flags, width, precision) and any "%%"; any other format is
// logged and returned unformatted.
std::string getFormatedString(const std::string& format, int value);
