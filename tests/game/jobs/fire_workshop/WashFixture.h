#pragma once
// The truck wash opened by its class name, with a finger on its layer (squashed for the tall
// phone, so the finger works in the layer's own points) and the stage's places.
#include <gtest/gtest.h>

#include "engine/core/Types.h"
#include "helpers/GameFixture.h"
#include "jobs/fire_workshop/ph3_wash_view.h"

class WashTest : public GameTest {
 protected:
  using W = ph3_wash_view;
  using Stage = ph3_wash_view::Stage;

  bool launchesGame() override { return false; }
  void SetUp() override {
    GameTest::SetUp();
    setLaunchValues();
  }

  W* openWash() {
    wash = open<W>(createSceneNamed("ph3_wash_view"));
    return wash;
  }
  LayerFinger finger() { return LayerFinger(h(), wash); }
  void tap(engine::Vec2 p) { finger().tap(p); }
  // Seconds since the scene was built.
  double sinceBuilt() const { return harness->now() - builtAt; }
  void advanceTo(double sceneSeconds) { h().advance(sceneSeconds - sinceBuilt()); }

  const W::State& state() const { return wash->state(); }
  const W::Parts& parts() const { return wash->parts(); }
  const W::Spots& spots() const { return wash->spots(); }

  // The stage a finger can reach, in the layer's points: the whole window, seen through the
  // layer's squash.
  engine::Rect reachable() const {
    const engine::Vec2 low = wash->convertToNodeSpace({0, 0});
    const engine::Vec2 high = wash->convertToNodeSpace({768, 1024});
    return {low.x, low.y, high.x - low.x, high.y - low.y};
  }

  // ---- the wash as a child plays it (each step from where the one before left it) ----------------

  static constexpr engine::Vec2 kSwitch = {715, 733};
  static constexpr engine::Vec2 kJetGrip = {663, 808};  // the jet, come down
  static constexpr engine::Vec2 kTyreCleanerIcon = {124, 990};
  static constexpr engine::Vec2 kSoapIcon = {226, 992};
  static constexpr engine::Vec2 kShowerIcon = {329, 999};
  static constexpr engine::Vec2 kToBucket = {114, 80};  // the bar, carried 100 above, meets the bucket
  static constexpr engine::Vec2 kWetBar = {120, 220};  // where the dip leaves the bar

  // The finger that puts the jet's hit box on colour-dirt spot i, and the cleaner's on wheel k.
  engine::Vec2 jetOver(int i) const { return spot(i).sprite->getPosition() + engine::Vec2{140, 220}; }
  engine::Vec2 cleanerOver(int k) const {
    return spots().wheelDirt[static_cast<std::size_t>(k)].sprite->getPosition() - engine::Vec2{0, 100};
  }
  const RubSpot& spot(int i) const { return spots().colorDirt[static_cast<std::size_t>(i)]; }
  const RubSpot& cell(int i) const { return spots().soapCells[static_cast<std::size_t>(i)]; }

  // One move of a rub at p: a move to the point it is at already is no move, so every other one
  // lands half a point aside.
  void rub(LayerFinger& f, engine::Vec2 p) {
    aside_ = !aside_;
    f.move(p + engine::Vec2{aside_ ? 0.5f : 0.f, 0});
  }

  // The switch tapped; the truck drives in and the jet comes down (10 s).
  void openShutter(bool waitForTheJet = true) {
    tap(kSwitch);
    if (waitForTheJet) h().advance(10.3);
  }
  // The jet held and swept over the spots until every one is at 3 (the finger stays down).
  void washAllSpots(LayerFinger& f, bool takeTheJet = true) {
    if (takeTheJet) f.down(kJetGrip);
    for (int i = 1; i <= W::kDirtSpots; ++i)
      while (spot(i).counter > 3 && state().jetState == W::kJetHeld) rub(f, jetOver(i));
  }
  // The pre-wash done and the tool panel in, the tyre cleaner ready.
  void finishPreWash() {
    LayerFinger f = finger();
    washAllSpots(f);
    f.up(jetOver(W::kDirtSpots));
    h().advance(3.5);
  }
  // Both wheels rubbed clean with the cleaner taken from its icon; the soap ready 0.5 s later.
  void cleanWheels() {
    LayerFinger f = finger();
    f.down(kTyreCleanerIcon);
    for (int k = 0; k < W::kWheels; ++k)
      while (spots().wheelDirt[static_cast<std::size_t>(k)].counter > 0 && state().toolHeld == W::kToolInHand)
        rub(f, cleanerOver(k));
    f.up(cleanerOver(1));
    h().advance(0.6);
  }
  // The soap taken out and carried into the bucket; lifted; the dip's 2.2 s waited.
  void dipSoap() {
    LayerFinger f = finger();
    f.down(kSoapIcon);
    f.move({170, 400});
    f.move(kToBucket);
    f.up(kToBucket);
    h().advance(2.3);
  }
  // A finger point whose soap rectangle meets unsoaped cell i and no other unsoaped cell; none:
  // the cell's middle.
  engine::Vec2 soapOnly(int i) const {
    const engine::Rect box = cell(i).sprite->getBoundingBox();
    for (float dx : {0.f, -20.f, 20.f})
      for (float dy : {0.f, -20.f, 20.f}) {
        const engine::Vec2 mid = {box.getMidX() + dx, box.getMidY() + dy};
        const engine::Rect rub = {mid.x - 5, mid.y - 5, 10, 10};
        int met = 0;
        for (int k = 1; k <= W::kSoapCells; ++k)
          met += this->cell(k).sprite->getOpacity() == 0 && rub.intersectsRect(this->cell(k).sprite->getBoundingBox());
        if (met == 1 && rub.intersectsRect(box)) return mid - engine::Vec2{15, 55};
      }
    return engine::Vec2{box.getMidX(), box.getMidY()} - engine::Vec2{15, 55};
  }
  // The wet bar rubbed over the cells, one new cell a move, until `count` are soaped (the finger
  // stays down). False if the stage ran out of cells a finger reaches one at a time.
  bool soapCells(LayerFinger& f, int count) {
    for (int i = 1; i <= W::kSoapCells && state().soapedCells < count; ++i) {
      if (cell(i).sprite->getOpacity() != 0) continue;
      const engine::Vec2 at = soapOnly(i);
      if (!reachable().containsPoint(at)) continue;
      f.move(at);
    }
    return state().soapedCells >= count;
  }

  W* wash = nullptr;

 private:
  bool aside_ = false;
};
