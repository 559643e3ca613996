#pragma once
// The mechanics the workshop scenes (truck preparation, wash, repair, refuelling) are built
// from, each a small member the scene holds and gives its own parameters:
//
//   RubSpot       a dirty area that fades while a tool rubs over it; its counter is its opacity
//   ToolOpacity   the states a tool icon or a latch keeps in its sprite's opacity (exact values)
//   MakeToolReady a tool icon made ready: opacity 255, an endless pulse, the pointing hand shown
//   Praise        the praise voice that cannot overlap itself (correctAppreciationVocal)
//   DirtThrottle  a new dirt emitter at most once per interval while rubbing (Particlestop)
//   ToolSound     a rub sound started at most once per interval (scrubber_sound, soap_sond, ...)
//
// The one-shots are keyed timers on the scene layer, keyed by the name of the scene's step
// ("actionfinished", "Particlestop", "scrubber_sound"): scheduling one that is pending restarts
// it, and the settings panel's navigation cancels them with the scene's other timers. A helper
// keeps a pointer to its scene and schedules on it, so it is a member of that scene (never copied)
// and made in the scene's constructor, where its tables are at hand:
//
//   class ph3_wash_view : public PanelSceneOf<ph3_wash_view> {
//     ph3_wash_view();  // praise_(this, kPraiseVoices, 3.0f), dirt_(this, 1.4f),
//                       // scrub_(this, "scrubber.mp3", 0.35f, "scrubber_sound")
//     Praise praise_;
//     DirtThrottle dirt_;
//     ToolSound scrub_;
//     std::array<RubSpot, 2> wheels_;
//   };
//
//   // every move of the tyre cleaner, the wheels in their order
//   for (std::size_t i = 0; i < wheels_.size(); ++i) {
//     const RubHit hit = wheels_[i].Rub(cleanerBox, kTyreCleaner);  // RubRule{1, 0}
//     if (hit == RubHit::kNone) continue;
//     dirt_.Emit(kWheelDirtPoint[i]);
//     scrub_.OnHit();
//     if (hit == RubHit::kClean) {
//       praise_.correctAppreciationVocal();
//       particles()->ResetParticle(false, wheels_[i].sprite->getPosition(), 0);
//     }
//   }
//   if (AllClean(wheels_, kTyreCleaner)) { scrub_.Stop(); ... }  // the stage ends
//
// Taking a tool: TakeTool(icon) and scrub_.Take(); releasing it: scrub_.Stop() and, back at its
// place, MakeToolReady(icon, kStretchPulse, hand, point).
#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/core/Types.h"

namespace engine {
class Node;
class ParticleSystem;
}  // namespace engine

// ---- opacity states -----------------------------------------------------------------------------

// A tool icon's or a latch's state, read back from its sprite's opacity; compare exact values.
namespace ToolOpacity {
inline constexpr std::uint8_t kReady = 255;  // can be taken; its icon pulses
inline constexpr std::uint8_t kNotYet = 150;  // greyed at the scene's start
inline constexpr std::uint8_t kDone = 150;  // greyed, back at its rest place
// The stages of a tool that works in several steps, in order.
inline constexpr std::uint8_t kStage1 = 254, kStage2 = 253, kStage3 = 252, kStage4 = 251;
inline constexpr std::uint8_t kFitted = 149;  // a part put in place (the repair's air pump)
}  // namespace ToolOpacity

// ---- rub spots ----------------------------------------------------------------------------------

// What one tool does to a spot: each hit takes `step` off its counter, and the spot counts as
// clean once its counter is at most `cleanAtMost` (kNoCleanTest: never; the stage counts hits).
struct RubRule {
  static constexpr int kNoCleanTest = INT_MIN;
  int step = 1;
  int cleanAtMost = 0;
};

enum class RubHit { kNone, kHit, kClean };

// One dirty area. The counter starts at 255 and is its sprite's opacity (its low 8 bits) after
// every change; it never goes below 0, since a hit needs a counter of at least one step.
struct RubSpot {
  static constexpr std::int32_t kDirty = 255;

  engine::Node* sprite = nullptr;  // a child of the scene, which keeps it
  std::int32_t counter = kDirty;

  // One move event over this spot: kNone unless the tool box meets the sprite's bounding box
  // (sharing an edge counts) and the counter is at least one step; then the hit, and kClean when
  // the counter passes the clean test after it. A spot clean at "at most 3" takes one more hit
  // (3 to 0) and reports kClean again.
  RubHit Rub(const engine::Rect& toolBox, const RubRule& rule);
  // The same against a box of the scene's own in place of the sprite's (the repair's small squares).
  RubHit Rub(const engine::Rect& toolBox, const engine::Rect& spotBox, const RubRule& rule);
  bool isClean(const RubRule& rule) const { return counter <= rule.cleanAtMost; }
  // Sets the counter and the sprite's opacity together.
  void Set(std::int32_t value);
};

// Whether every spot of a tool passes its clean test (the tool's stage then ends).
bool AllClean(std::span<const RubSpot> spots, const RubRule& rule);

// ---- the ready pulse ----------------------------------------------------------------------------

// A ready icon's endless two-step pulse: to `peak` and back to `rest`, `half` seconds each way.
struct PulseShape {
  engine::Vec2 peak;
  engine::Vec2 rest{1, 1};
  float half = 0.2f;
};
// The wash's tools: stretched to (1, 1.15) and back, 0.2 s each way.
inline constexpr PulseShape kStretchPulse{{1, 1.15f}, {1, 1}, 0.2f};
// The repair's tools: down to 0.9 and back, 0.5 s each way.
inline constexpr PulseShape kDipPulse{{0.9f, 0.9f}, {1, 1}, 0.5f};

// The icon made ready: opacity 255 and the pulse added to whatever it runs (a second call before
// the tool is taken adds a second pulse); the scene's pointing hand (its own sprite, or its hint
// layer's hand), when given, placed at `handAt` (if given) and shown. Null icon: only the hand.
void MakeToolReady(engine::Node* icon, const PulseShape& pulse, engine::Node* hand = nullptr,
                   std::optional<engine::Vec2> handAt = std::nullopt);
// The pulse alone, added to whatever the icon runs; its opacity is left as it is (an icon that
// pulses before it can be taken).
void StartReadyPulse(engine::Node* icon, const PulseShape& pulse);
// The tool taken from its icon: every action of the icon stopped, its pulses with them.
void TakeTool(engine::Node* icon);

// ---- praise -------------------------------------------------------------------------------------

// The praise voice with its busy guard: a request while a voice is less than the busy time old is
// dropped; otherwise the previous voice is stopped and one of the scene's list, drawn by the
// game's random source modulo the list's length, is played once (a null or empty entry plays
// nothing, but the guard is set all the same).
class Praise {
 public:
  Praise(engine::Node* scene, std::span<const char* const> voices, float busyTime,
         const char* releaseStep = "actionfinished");
  Praise(const Praise&) = delete;
  Praise& operator=(const Praise&) = delete;

  // False when the request was dropped.
  bool correctAppreciationVocal();
  // The busy time's end, run by its one-shot.
  void actionfinished() { busy_ = false; }

  bool isBusy() const { return busy_; }
  unsigned voiceId() const { return voiceId_; }

 private:
  engine::Node* scene_;
  std::span<const char* const> voices_;
  float busyTime_;
  std::string releaseStep_;
  bool busy_ = false;
  unsigned voiceId_ = 0;
};

// ---- dirt particles -----------------------------------------------------------------------------

// Dirt that flies while a tool rubs: a hit makes a new emitter unless one was made less than the
// interval ago. Emitters stay in the scene (their description ends by itself); only the latest
// can be stopped.
class DirtThrottle {
 public:
  static constexpr const char* kDirtParticle = "dirt_particle.plist";
  static constexpr int kDirtZOrder = 80;

  DirtThrottle(engine::Node* scene, float interval, int z = kDirtZOrder, const char* plist = kDirtParticle,
               const char* releaseStep = "Particlestop");
  DirtThrottle(const DirtThrottle&) = delete;
  DirtThrottle& operator=(const DirtThrottle&) = delete;

  // On a hit: a new emitter at the spot's dirt point (design units; placed and scaled by the
  // screen factor) on the scene, or null while throttled (or when the description is missing).
  engine::ParticleSystem* Emit(engine::Vec2 dirtPoint);
  // The same with another description and z-order (a tool whose dirt looks different), under the
  // same throttle.
  engine::ParticleSystem* Emit(engine::Vec2 dirtPoint, const std::string& plist, int z);
  // The interval's end, run by its one-shot.
  void Particlestop() { busy_ = false; }
  // The latest emitter stops emitting (what is out plays on).
  void StopCurrent();

  bool isBusy() const { return busy_; }
  engine::ParticleSystem* current() const { return current_; }

 private:
  engine::Node* scene_;
  float interval_;
  int z_;
  std::string plist_;
  std::string releaseStep_;
  bool busy_ = false;
  engine::ParticleSystem* current_ = nullptr;  // a child of the scene
};

// ---- tool sounds --------------------------------------------------------------------------------

// A rub sound restarted at most once per interval: a hit while ready plays it once and re-arms
// it after the interval through the scene's step of that name. Taking the tool makes it ready;
// releasing the tool or ending its stage stops it and cancels the pending re-arm.
class ToolSound {
 public:
  ToolSound(engine::Node* scene, const char* file, float rearmAfter, const char* rearmStep);
  ToolSound(const ToolSound&) = delete;
  ToolSound& operator=(const ToolSound&) = delete;

  // On a hit. True when the sound was started.
  bool OnHit();
  void Take() { ready_ = true; }
  void Stop();
  // The re-arm, run by its one-shot (the scene's scrubber_sound, soap_sond, ...).
  void Rearm() { ready_ = true; }

  bool isReady() const { return ready_; }
  unsigned soundId() const { return soundId_; }

 private:
  engine::Node* scene_;
  std::string file_;
  float rearmAfter_;
  std::string rearmStep_;
  bool ready_ = true;
  unsigned soundId_ = 0;
};
