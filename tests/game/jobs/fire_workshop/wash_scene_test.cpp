// Level 15's truck wash as it is built: the pack's pictures against the places the stages use
// (what a finger can reach with each tool), the truck that moves as one, the opening's timeline,
// the back key, and a second visit.
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WashFixture.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/LayerColor.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"

namespace {

using engine::Rect;
using engine::Vec2;

// The box of `node` less its position: where it lies around the point it is put at.
Rect AroundItsPlace(const engine::Node* node) {
  // Taking the position off leaves only the box's offset from its node, so a box 20 wide centred
  // on x 500 becomes -10 to 10. Shifted can then lay the same shape around a finger or any other
  // point.
  Rect box = node->getBoundingBox();
  box.origin -= node->getPosition();
  return box;
}
// The box comes by value, so the caller's own rectangle is left as it was.
Rect Shifted(Rect box, Vec2 by) {
  box.origin += by;
  return box;
}

// Whether a tool whose box lies at `tool` around the finger meets `target` for some finger
// point in `touches` (boxes meet when they overlap or share an edge).
bool CanMeet(const Rect& target, const Rect& tool, const Rect& touches) {
  // A finger at x puts the tool at x + tool.minX to x + tool.maxX. It meets the target when x lies
  // between target.minX - tool.maxX and target.maxX - tool.minX, cut to the touches. For a target
  // from 100 to 120 and a tool 10 to 20 right of the finger, that is x 80 to 110.
  const float xLow = std::max(target.getMinX() - tool.getMaxX(), touches.getMinX());
  const float xHigh = std::min(target.getMaxX() - tool.getMinX(), touches.getMaxX());
  const float yLow = std::max(target.getMinY() - tool.getMaxY(), touches.getMinY());
  const float yHigh = std::min(target.getMaxY() - tool.getMinY(), touches.getMaxY());
  // The two axes can be judged apart because the boxes are upright. Equal ends still count, since
  // a single finger point is enough.
  return xLow <= xHigh && yLow <= yHigh;
}

// The touches of the stage at y or above.
Rect From(const Rect& stage, float y) { return {stage.getMinX(), y, stage.size.width, stage.getMaxY() - y}; }

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class WashSceneTest : public WashTest {};

TEST_F(WashSceneTest, InitSetsTheLevelTheLayersAndTheGlobals) {
  // An ASSERT, because everything below reads through the opened scene and a null one must end the
  // test here.
  ASSERT_NE(openWash(), nullptr);
  EXPECT_EQ(h().screens(), std::vector<std::string>{"Wyndalore : ph3_wash_view"});
  EXPECT_EQ(Which_level, 15);
  ASSERT_NE(wash->panel(), nullptr);
  EXPECT_EQ(wash->panel()->getLocalZOrder(), 10);
  EXPECT_TRUE(wash->panel()->isVisible());
  ASSERT_NE(wash->particles(), nullptr);
  EXPECT_EQ(ph3_partical, wash->particles());
  EXPECT_EQ(wash->particles()->getLocalZOrder(), 100);
  EXPECT_EQ(ph3_hint[0], nullptr) << "slot 0 stays empty";
  // The slots in use run from 1 to kHintSlots - 1, and the global array must hold the same
  // pointers as the scene's own hint(slot).
  for (int slot = 1; slot < W::kHintSlots; ++slot) {
    SCOPED_TRACE(slot);
    ASSERT_NE(ph3_hint[static_cast<std::size_t>(slot)], nullptr);
    EXPECT_EQ(ph3_hint[static_cast<std::size_t>(slot)], wash->hint(slot));
    EXPECT_EQ(wash->hint(slot)->getParent(), wash);
    EXPECT_EQ(wash->hint(slot)->getLocalZOrder(), 100);
  }
  EXPECT_FLOAT_EQ(wash->getScaleY(), 0.8f);
  EXPECT_FLOAT_EQ(parts().bgBack->getScaleY(), 1.3f);
  EXPECT_FLOAT_EQ(parts().bgFront->getScaleY(), 1.3f);
  EXPECT_FLOAT_EQ(parts().shutter->getScaleY(), 1.5f);
  EXPECT_TRUE(inputOn());

  EXPECT_EQ(state().stage, Stage::kPreWash);
  EXPECT_EQ(state().jetState, W::kJetFree);
  EXPECT_EQ(state().toolHeld, W::kNoTool);
  EXPECT_FALSE(state().soapWet);
  // The tyre cleaner is the first tool taken from the panel once the jet is done, so its icon
  // alone starts at full opacity. The others start dimmed at 150 and are raised when their stage
  // comes.
  EXPECT_EQ(parts().tyreCleanerIcon->getOpacity(), 255);
  for (const engine::Sprite* icon :
       {parts().soapIcon, parts().showerIcon, parts().fountainIcon, parts().dryerIcon, parts().shinerIcon})
    EXPECT_EQ(icon->getOpacity(), 150);
  // Both arrays count from 1 and leave element 0 without a sprite, so a loop starting at 0 would
  // read through null.
  EXPECT_EQ(spots().colorDirt[0].sprite, nullptr);
  EXPECT_EQ(spots().soapCells[0].sprite, nullptr);
  for (int i = 1; i <= W::kDirtSpots; ++i) {
    const RubSpot& spot = spots().colorDirt[static_cast<std::size_t>(i)];
    // The index and the number in the picture's name must agree, since the tests pick spots by
    // index, as with spot 3 further down.
    EXPECT_EQ(spot.sprite->imageName(), "ph3_wash_view_Color_Dirt (" + std::to_string(i) + ").png");
    EXPECT_EQ(spot.sprite->getParent(), parts().truckBodyLayer);
    EXPECT_EQ(spot.counter, 255);
    EXPECT_EQ(spot.sprite->getOpacity(), 255);
  }
  for (int i = 1; i <= W::kSoapCells; ++i) {
    const RubSpot& cell = spots().soapCells[static_cast<std::size_t>(i)];
    // A cell's counter starts full although the cell is still invisible. Unlike the dirt spots
    // above, counter and opacity do not start equal here.
    EXPECT_EQ(cell.counter, 255);
    EXPECT_EQ(cell.sprite->getOpacity(), 0) << i;
    EXPECT_EQ(cell.sprite->getLocalZOrder(), 3);
  }
  // The drops have no empty element 0, so the whole array is walked. They start hidden twice over,
  // by opacity and by a vertical scale of 0.
  for (const RubSpot& drop : spots().bodyDrops) {
    EXPECT_EQ(drop.sprite->getOpacity(), 0);
    EXPECT_FLOAT_EQ(drop.sprite->getScaleY(), 0);
  }
  for (const RubSpot& drop : spots().lowDrops) EXPECT_FLOAT_EQ(drop.sprite->getScale(), 0);
  EXPECT_EQ(spots().wet.counter, 255);
  EXPECT_EQ(spots().wet.sprite->getOpacity(), 0);
}

// The hidden hit areas and the pictures they are tested against: what each stage needs the
// finger to reach, on the stage a finger can touch.
TEST_F(WashSceneTest, EveryToolReachesWhatItsStageNeeds) {
  ASSERT_NE(openWash(), nullptr);
  const Rect stage = reachable();
  // The extra height added to the jet's lowest place. With I5_Height at 44 it is 127.6, which puts
  // the jet's lowest y at 665 + 127.6 = 792.6.
  const float inset = 2.9f * static_cast<float>(I5_Height);

  // Counts the cells that some finger point can reach; each bool adds 0 or 1. The soap's rectangle
  // is 10 x 10 and starts 10 right of the finger and 50 above it.
  auto soapCellsMet = [&] {
    int met = 0;
    for (int i = 1; i <= W::kSoapCells; ++i)
      met +=
          CanMeet(spots().soapCells[static_cast<std::size_t>(i)].sprite->getBoundingBox(), Rect(10, 50, 10, 10), stage);
    return met;
  };
  auto showerCellsMet = [&] {
    int met = 0;
    // The shower's hit box hangs 330 below the finger, so at the lowest touch counted, y 250, its
    // place is at y -80.
    const Rect shower = Shifted(AroundItsPlace(parts().showerHitBox), {0, -330});
    for (int i = 1; i <= W::kSoapCells; ++i)
      met += CanMeet(spots().soapCells[static_cast<std::size_t>(i)].sprite->getBoundingBox(), shower, From(stage, 250));
    return met;
  };
  // The truck in the bay: its body layer's points are the scene's.
  auto dirtSpotsMet = [&](bool clamped) {
    int met = 0;
    const Rect jet = AroundItsPlace(parts().jetHitBox);
    // The jet rides 250 above the finger, so it stops falling at this touch: with an inset of
    // 127.6, y 542.6. The hit box, 220 below the finger, is then at 322.6, which is the same as
    // 195 + inset.
    const float clampTouchY = 665 + inset - 250;  // below it the jet and its box stay at their lowest
    for (int i = 1; i <= W::kDirtSpots; ++i) {
      const Rect spot = spots().colorDirt[static_cast<std::size_t>(i)].sprite->getBoundingBox();
      if (clamped) {
        const Rect lowest = Shifted(jet, {-140, 195 + inset});  // x follows the finger, y does not
        // The box's height is fixed here, so the y test must not depend on the finger. A tool of
        // no height, with the box's own y range given as the touches, turns CanMeet's y part into
        // a plain overlap of spot and box, while x still follows the finger.
        met += CanMeet(spot, {lowest.getMinX(), 0, lowest.size.width, 0},
                       {stage.getMinX(), lowest.getMinY(), stage.size.width, lowest.size.height});
      } else {
        // From keeps its lower edge, the touch where the jet has just reached its lowest place, so
        // a spot met only there still counts.
        met += CanMeet(spot, Shifted(jet, {-140, -220}), From(stage, clampTouchY));
      }
    }
    return met;
  };
  // The carried soap lies 100 above the finger. The yes or no becomes 1 or 0 to fit the counts in
  // the table below.
  auto bucketMet = [&] {
    return static_cast<int>(
        CanMeet(parts().bucketHitBox->getBoundingBox(), Shifted(AroundItsPlace(parts().heldSoap), {0, 100}), stage));
  };
  auto wheelsMet = [&] {
    int met = 0;
    const Rect cleaner = Shifted(AroundItsPlace(parts().tyreCleanerHitBox), {0, 100});
    for (const RubSpot& wheel : spots().wheelDirt) met += CanMeet(wheel.sprite->getBoundingBox(), cleaner, stage);
    return met;
  };

  // One row of the table: how many targets a tool can meet, the fewest the stage can do with, and,
  // where the layout fixes it, the exact number. An empty `exactly` leaves only the lower bound to
  // be checked.
  struct Reach {
    const char* what;
    std::function<int()> met;
    int atLeast;
    std::optional<int> exactly;
  };
  // The soap stage ends on the 71st cell, so with 76 in reach a player has five to spare. A moved
  // cell or a changed rectangle shows up as a different count even while the stage can still be
  // finished.
  const Reach kReach[] = {
      {"soap cells under the soap's rectangle (not the two at x 823)", soapCellsMet, 71, 76},
      {"soap cells under the shower from y 250 up", showerCellsMet, W::kSoapCells, {}},
      {"dirt spots under the jet", [&] { return dirtSpotsMet(false); }, W::kDirtSpots, {}},
      {"dirt spots under the jet at its lowest", [&] { return dirtSpotsMet(true); }, 1, {}},
      {"the bucket under the carried soap", bucketMet, 1, {}},
      {"wheels under the tyre cleaner", wheelsMet, W::kWheels, {}},
  };
  for (const Reach& r : kReach) {
    SCOPED_TRACE(r.what);
    const int met = r.met();
    EXPECT_GE(met, r.atLeast);
    if (r.exactly) {
      EXPECT_EQ(met, *r.exactly);
    }
  }
  // The lowest spot, 3 at (557, 364), is washed only with the jet at its lowest.
  const Rect lowest = spots().colorDirt[3].sprite->getBoundingBox();
  // The box is put straight at the spot's x, 557. As it lies 140 left of the finger, that stands
  // for a finger at x 697.
  const Rect jetAtLowest = Shifted(AroundItsPlace(parts().jetHitBox), {557, 195 + inset});
  EXPECT_TRUE(jetAtLowest.intersectsRect(lowest));
}

// What the pictures' sizes must hold for the places the stages use.
TEST_F(WashSceneTest, ThePicturesFitThePlacesTheStagesUse) {
  ASSERT_NE(openWash(), nullptr);
  auto contains = [](const engine::Node* outer, const Rect& inner) {
    const Rect box = outer->getBoundingBox();
    // Two opposite corners are enough, because both boxes are upright.
    return box.containsPoint(inner.origin) && box.containsPoint({inner.getMaxX(), inner.getMaxY()});
  };
  struct Fit {
    const char* what;
    std::function<bool()> holds;
  };
  // Each row is a function, so it is worked out only in the loop below, where a failure is
  // reported under the row's own words.
  const Fit kFits[] = {
      {"the switch holds its ring",
       [&] {
         // The point is where the opening puts the hint ring, so a moved switch or a moved ring
         // must be matched by the other.
         return parts().shutterButton->getBoundingBox().containsPoint({731, 736});
       }},
      {"the switch is 56 x 80",
       [&] {
         const Rect box = parts().shutterButton->getBoundingBox();
         return box.size.width == 56 && box.size.height == 80;
       }},
      {"the truck lies under every dirt spot",
       [&] {
         for (int i = 1; i <= W::kDirtSpots; ++i)
           if (!contains(parts().truck, spots().colorDirt[static_cast<std::size_t>(i)].sprite->getBoundingBox()))
             return false;
         return true;
       }},
      {"the truck lies under the wet film",
       [&] { return contains(parts().truck, spots().wet.sprite->getBoundingBox()); }},
      {"each wheel's dirt lies over its tyre",
       [&] {
         // Element 0 is the left wheel and element 1 the right; the stage tests rub them by these
         // numbers.
         return spots().wheelDirt[0].sprite->getBoundingBox().containsPoint(parts().tyreLeft->getPosition()) &&
                spots().wheelDirt[1].sprite->getBoundingBox().containsPoint(parts().tyreRight->getPosition());
       }},
      {"the six icons stand apart, left to right",
       [&] {
         const engine::Sprite* icons[] = {parts().tyreCleanerIcon, parts().soapIcon,  parts().showerIcon,
                                          parts().fountainIcon,    parts().dryerIcon, parts().shinerIcon};
         // Each icon is compared with the one before it. A shared edge already fails, so no tap
         // can lie in two icons' boxes.
         for (std::size_t i = 1; i < std::size(icons); ++i)
           if (icons[i - 1]->getBoundingBox().getMaxX() >= icons[i]->getBoundingBox().getMinX()) return false;
         return true;
       }},
      {"the icons lie on the stage once the panel is in",
       [&] { return parts().shinerIcon->getBoundingBox().getMaxY() < reachable().getMaxY(); }},
  };
  for (const Fit& f : kFits) EXPECT_TRUE(f.holds()) << f.what;
}

TEST_F(WashSceneTest, TheTruckMovesAsOneWithItsLayer) {
  ASSERT_NE(openWash(), nullptr);
  // The pieces are followed by their place in the world, so one hung on the wrong parent would
  // stay behind when only the truck's layer moves.
  std::vector<const engine::Node*> pieces = {parts().truck,
                                             parts().truckShadow,
                                             parts().tyreLeft,
                                             parts().tyreRight,
                                             parts().tyreMiddle,
                                             parts().showerDirt,
                                             spots().wet.sprite,
                                             parts().cleanLayer,
                                             spots().wheelDirt[0].sprite,
                                             spots().wheelDirt[1].sprite};
  for (int i = 1; i <= W::kDirtSpots; ++i) pieces.push_back(spots().colorDirt[static_cast<std::size_t>(i)].sprite);
  std::vector<Vec2> before;
  // Taken while the truck still waits at x 1500; the move below must come after this loop.
  for (const engine::Node* piece : pieces) before.push_back(piece->convertToWorldSpace({}));

  EXPECT_EQ(parts().truckLayer->getPosition(), Vec2(1500, 0)) << "waiting beyond the right edge";
  EXPECT_EQ(parts().truckBodyLayer->getParent(), parts().truckLayer);
  EXPECT_EQ(parts().wheelLayer->getParent(), parts().truckLayer);
  // Arrival order stands for drawing order here, so the wheel layer has to be added after the body
  // layer.
  EXPECT_GT(parts().wheelLayer->orderOfArrival(), parts().truckBodyLayer->orderOfArrival()) << "drawn over the body";
  parts().truckLayer->setPosition({0, 0});
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    // From 1500 to 0 each piece must shift by exactly -1500 in x and not at all in y; the
    // tolerance only covers float rounding.
    const Vec2 moved = pieces[k]->convertToWorldSpace({}) - before[k];
    EXPECT_NEAR(moved.x, -1500, 1e-3) << k;
    EXPECT_NEAR(moved.y, 0, 1e-3) << k;
  }
}

// What init starts: the ring on the switch at 0.2 s, the back key's listener at 1 s, the voice at
// 2 s; nothing else.
TEST_F(WashSceneTest, TheOpeningRingsTheSwitchAndAsksForTheShutter) {
  ASSERT_NE(openWash(), nullptr);
  HintAnimation* ring = wash->hint(1);
  ASSERT_NE(ring, nullptr);
  struct Moment {
    double at;
    bool ringShows;
    bool backKeyOn;
    int voices;
  };
  // The times stand in pairs on either side of each event: 0.1 and 0.3 around 0.2 s, 0.9 and 1.1
  // around 1 s, 1.9 and 2.1 around 2 s. They must rise, as time only runs forward. The last, at 10
  // s, shows that the voice is not repeated.
  const Moment kMoments[] = {{0.1, false, false, 0}, {0.3, true, false, 0}, {0.9, true, false, 0}, {1.1, true, true, 0},
                             {1.9, true, true, 0},   {2.1, true, true, 1},  {10, true, true, 1}};
  for (const Moment& m : kMoments) {
    SCOPED_TRACE(m.at);
    advanceTo(m.at);
    EXPECT_EQ(ring->getRing()->getOpacity() == 255, m.ringShows);
    EXPECT_EQ(wash->getKeyListener()->isEnabled(), m.backKeyOn);
    EXPECT_EQ(timesPlayed("OPEN THE SHUTTER .mp3"), m.voices);
  }
  // Checked after 10 s without a touch: every part must still be at its starting place, as only
  // the tap on the switch sets the wash going.
  EXPECT_EQ(ring->getRing()->getPosition(), Vec2(731, 736));
  EXPECT_EQ(state().stage, Stage::kPreWash);
  EXPECT_EQ(parts().truckLayer->getPosition(), Vec2(1500, 0)) << "the truck waits for the shutter";
  EXPECT_EQ(parts().shutter->getPosition(), Vec2(690, 185));
  EXPECT_EQ(parts().jet->getPosition(), Vec2(763, 3500));
  EXPECT_EQ(parts().toolPanelLayer->getPosition(), Vec2(0, 2000));
}

TEST_F(WashSceneTest, TheBackKeyDoesNothingBeforeOrAfterItsListenerIsOn) {
  ASSERT_NE(openWash(), nullptr);
  // One press before the listener comes on at 1 s and two after it, the last of them also after
  // the voice has started.
  for (double at : {0.5, 1.5, 4.0}) {
    SCOPED_TRACE(at);
    advanceTo(at);
    h().backKey();
    h().step();
    EXPECT_EQ(h().runningLayerName(), "ph3_wash_view");
    EXPECT_EQ(transition(), nullptr);
    EXPECT_EQ(state().stage, Stage::kPreWash);
  }
}

// A new visit builds everything afresh; the globals follow the scene that lives, and go with it.
TEST_F(WashSceneTest, ASecondVisitBuildsEverythingAfresh) {
  W* first = openWash();
  ASSERT_NE(first, nullptr);
  advanceTo(3);
  // Puts the shutter and the truck where the drive-in leaves them, so that anything carried over
  // into the second visit would show.
  first->parts().shutter->setPosition({690, 1100});
  first->parts().truckLayer->setPosition({0, 0});

  W* second = openWash();
  ASSERT_NE(second, nullptr);
  // From here on `first` is only compared as an address, since its scene has been replaced.
  ASSERT_NE(second, first);
  EXPECT_EQ(second->parts().shutter->getPosition(), Vec2(690, 185));
  EXPECT_EQ(second->parts().truckLayer->getPosition(), Vec2(1500, 0));
  // In whatever order the old scene goes and the new one comes, the globals must end on the
  // second's objects and not be cleared by the first's leaving.
  EXPECT_EQ(ph3_partical, second->particles());
  for (int slot = 1; slot < W::kHintSlots; ++slot)
    EXPECT_EQ(ph3_hint[static_cast<std::size_t>(slot)], second->hint(slot)) << slot;
  advanceTo(2.1);
  // The count spans both visits: one voice within the first's 3 s and one within the second's 2.1
  // s.
  EXPECT_EQ(timesPlayed("OPEN THE SHUTTER .mp3"), 2) << "the second visit asks again";

  open<StandInLayer>(sceneWith(StandInLayer::create("LevelScreen")));
  // The frame lets the change of scene finish before the globals are looked at.
  h().step();
  EXPECT_EQ(ph3_partical, nullptr);
  for (HintAnimation* slot : ph3_hint) EXPECT_EQ(slot, nullptr);
}

}  // namespace
