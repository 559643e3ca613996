#pragma once
// The award screen every fire mission and workshop scene ends with. Added over the scene, it
// grows a popup with the award just won (one of five, drawn at random and counted at once in the
// store under "giveAward_%d"), grows the board of all five awards over it at 2.3 s (each award
// won so far on its shadow, a badge with the count from the second win on) and bursts a sparkle
// on the new award at 4 s. It has no button, no listener and no end of its own: the scene parks
// popupLayer and boardLayer off screen when it is done with it (MissionEnd.h) and keeps the
// screen until it is replaced. While up, the popup's background takes every touch on it.
#include <array>

#include "toolkit/SceneLayer.h"

namespace engine {
class Label;
class Menu;
class MenuItemImage;
class ParticleSystem;
class Sprite;
}  // namespace engine

class Achiment_screen : public SceneLayerOf<Achiment_screen> {
 public:
  static constexpr int kAwards = 5;
  static constexpr int kPopupZ = 1000000;
  static constexpr int kBoardZ = 10000000;
  static constexpr int kPopupBackgroundTag = 1000;
  static constexpr float kSparkleDelay = 4.0f;

  // The store key of award n (1 to 5): how many times it was ever won.
  static std::string AwardKey(int n);

  bool init() override;
  std::string className() const override { return "Achiment_screen"; }

  // Draws the award, shows it on the popup and counts it in the store, flushed at once.
  void check_random();
  // 1 to 5, one not yet picked by this screen (drawn again until so); 0 once all five are.
  int getRandom();
  // The sparkle burst on the new award's shadow, with its sound.
  void partical(float dt = 0);

  // Public to the scenes, which park them off screen when the award is over.
  engine::Layer* popupLayer = nullptr;
  engine::Layer* boardLayer = nullptr;

  struct State {
    int currentAward = 0;  // 0 until the pick, then 1 to 5
    std::array<int, kAwards> counts{};  // stored counters as the board read them (the new one counted)
    std::array<int, kAwards> picks{};  // the awards this screen has picked, in order
    int pickCount = 0;
    int lastDrawn = 0;
  };
  const State& state() const { return state_; }

  // Award n's nodes are entry n - 1. A missing picture leaves an empty sprite in its place (a
  // label that cannot be made: null).
  struct Parts {
    engine::Menu* popupMenu = nullptr;
    engine::MenuItemImage* popupBackground = nullptr;
    engine::Sprite* stripe = nullptr;
    std::array<engine::Sprite*, kAwards> popupAwards{};
    engine::Sprite* boardBackground = nullptr;
    std::array<engine::Sprite*, kAwards> shadows{};
    std::array<engine::Sprite*, kAwards> boardAwards{};
    std::array<engine::Sprite*, kAwards> badges{};
    std::array<engine::Label*, kAwards> countLabels{};
    engine::ParticleSystem* sparkle = nullptr;  // null when its description is missing
  };
  const Parts& parts() const { return parts_; }

 private:
  void BuildPopup();
  void BuildBoard();
  void ShowCounts();

  State state_;
  Parts parts_;
};
