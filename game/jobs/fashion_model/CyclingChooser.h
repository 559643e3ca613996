#pragma once
// The chooser the breakfast and the packing are built on: a row of buttons, one a category. A tap
// marks its button chosen (opacity exactly 250, never reset), shows the category's next design
// (1 to `designs`, then 1 again) and the button's selected picture, which only the button tapped
// last shows. Every accepted tap sparkles and counts; the first and every fourth praise. The
// first tap that leaves every button chosen ends the level, once: a little later the phase burst
// and the next button's own endless pulse (not the panel's level-done pulse).
//
//   chooser.AddButton(this, at, z);            // categories 1, 2, ... in the order added
//   const int design = chooser.Choose(c);      // the tap on category c was accepted
//   CyclingChooser::Sparkle(particles, at, 0.2f);
//   if (CyclingChooser::IsPraiseTap(chooser.CountTap())) appriciation();
//   if (chooser.LatchDone()) CyclingChooser::RunCompletion(background, 0.5f, particles, panel->nextButton);
#include <vector>

#include "engine/core/Types.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine
class ParticleSetup;

class CyclingChooser {
 public:
  static constexpr int kChosen = 250;

  // The button pictures, "%d" the category: shown when not tapped last, and when tapped last.
  CyclingChooser(const char* offImage, const char* onImage, int designs)
      : offImage_(offImage), onImage_(onImage), designs_(designs) {}

  // The next category's button, showing its plain picture, placed and added to `parent`.
  engine::Sprite* AddButton(engine::Node* parent, engine::Vec2 at, int z = 0);
  int size() const { return static_cast<int>(buttons_.size()); }
  // Category c's button (1-based).
  engine::Sprite* button(int c) const { return buttons_[static_cast<std::size_t>(c - 1)]; }
  // The design category c shows: 0 before its first tap.
  int design(int c) const { return shown_[static_cast<std::size_t>(c - 1)]; }
  bool IsChosen(int c) const;

  // The accepted tap on category c: its mark, every button back to its plain picture and c's to
  // its selected one, the design advanced. Returns the design to show.
  int Choose(int c);
  // Counts an accepted tap and returns how many there were.
  int CountTap() { return ++taps_; }
  int taps() const { return taps_; }
  // The first tap and every fourth one praise.
  static bool IsPraiseTap(int tap) { return tap == 1 || tap % 4 == 0; }
  // True once: the first time every button is chosen.
  bool LatchDone();

  // The tool burst at `at` after `delay`, and one of the four tap sparkles.
  static void Sparkle(ParticleSetup* particles, engine::Vec2 at, float delay);
  // `delay` seconds on (an action on `carrier`, which keeps it busy that long): the phase burst
  // and the next button pulsing for good, to 0.8 and back, 0.5 s each way.
  static void RunCompletion(engine::Node* carrier, float delay, ParticleSetup* particles, engine::Node* nextButton);

 private:
  const char* offImage_;
  const char* onImage_;
  int designs_;
  std::vector<engine::Sprite*> buttons_;
  std::vector<int> shown_;
  int taps_ = 0;
  bool done_ = false;
};
