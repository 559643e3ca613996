// Level 22, the juice bar, played with a finger on the play area: the orders, the shelves, the
// pour, the glass taken to the girl, the drink and the next order; wrong items and releases away
// from a target; the touches refused while something plays out; the girl's expressions.
#include "jobs/fashion_model/Phase20_JushView.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/testing/Harness.h"
#include "game/jobs/fashion_model/FashionFixture.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "state/Globals.h"

using engine::Vec2;

namespace {

using Scene = Phase20_JushView;

// A wrong item plays one of these, picked by chance, so the tests check the sum.
constexpr const char* kWrongVoices[] = {"incorrect.mp3", "not that one.mp3", "that's wrong.mp3"};
// The scene hides its hand, bubble and carried item by moving them here, so tests look at the
// position and not at visibility.
constexpr Vec2 kOffStage = {100000, 100000};
constexpr Vec2 kDeliverAt = {170, 460};  // inside the box around the hand at the girl

int wrongVoices() {
  int n = 0;
  for (const char* v : kWrongVoices) n += timesPlayed(v);
  return n;
}

// Each order builds a new play area, so the helpers search again on each call. A sprite pointer
// kept over a served order would belong to the old area.
class JuiceBarTest : public FashionTest {
 protected:
  // ---- the scene's pictures, found by image name (each order has a play area of its own) ----
  static engine::Sprite* picture(const std::string& image) {
    // Gives null when no such picture exists or the node is not a sprite.
    return dynamic_cast<engine::Sprite*>(engine::testing::findImage(image, false));
  }
  static engine::Sprite* juiceButton() { return picture("Phase20_UPbutton.png"); }
  static engine::Sprite* fruitButton() { return picture("Phase20_Downbutton.png"); }
  static engine::Sprite* bubble() { return picture("Phase20_Thinkingpopup.png"); }
  // The wanted item is the bubble's first child, so the order in which children are added to the
  // bubble matters here.
  static engine::Sprite* wantedImage() { return dynamic_cast<engine::Sprite*>(bubble()->getChildren().at(0)); }
  static engine::Sprite* counterTable() { return picture("Phase20_table.png"); }
  static engine::Sprite* dish() { return picture("Phase20_tableDish.png"); }
  // The glass moves as a whole with this layer. Its position is an offset, (0, 0) on the counter,
  // and its scale shrinks the glass at the girl.
  static engine::Node* dishLayer() { return dish()->getParent(); }
  static engine::Sprite* glassPart(int n) { return picture("Phase20_GlassPart_" + std::to_string(n) + ".png"); }
  static engine::Sprite* pourEffect() { return picture("Phase20_FruitEffect.png"); }
  // Reached through a button that sits in it, since the area itself has no picture to search for.
  static engine::Node* playArea() { return juiceButton()->getParent(); }
  // The play area's child whose picture passes `is`.
  template <class Is>
  static engine::Sprite* inPlayArea(Is is, engine::Node* parent = nullptr) {
    // Looks at direct children only and returns the first match; without a `parent` it searches
    // the play area.
    for (engine::Node* child : (parent ? parent : playArea())->getChildren())
      if (auto* sprite = dynamic_cast<engine::Sprite*>(child); sprite && is(sprite)) return sprite;
    return nullptr;
  }
  // Both shelves share one set of numbers, and the picture tells which shelf is shown. The whole
  // name is compared, so item 1 is not taken for an item 11.
  static engine::Sprite* shelfItem(int item) {
    const std::string n = std::to_string(item) + ".png";
    return inPlayArea([&](engine::Sprite* s) {
      return s->imageName() == "Phase20_JuicePanelItems_" + n || s->imageName() == "Phase20_FruitPanelItems_" + n;
    });
  }
  static engine::Sprite* hand() {
    return inPlayArea([](engine::Sprite* s) { return s->imageName() == "Common_Indication_Hand.png"; });
  }
  // Known by its z-order of 5 and not by a picture. Another sprite on that order in the play area
  // could be found in its place.
  static engine::Sprite* carried() {
    return inPlayArea([](engine::Sprite* s) { return s->getLocalZOrder() == 5; });
  }
  // The liquid lies in the glass's layer and is known by a part of its image name, whichever item
  // it shows.
  static engine::Sprite* liquid() {
    return inPlayArea([](engine::Sprite* s) { return s->imageName().find("Img_") != std::string::npos; }, dishLayer());
  }
  // The juice button's tag holds the kind of shelf on show, with the same values as the kind of an
  // order.
  static int shelfShown() { return juiceButton()->getTag(); }
  // The guide is a skeleton as well; owning a "Drink" animation tells the girl apart.
  engine::SkeletonNode* girl() const {
    for (engine::Node* child : scene->getChildren())
      if (auto* s = dynamic_cast<engine::SkeletonNode*>(child); s && s->findAnimation("Drink")) return s;
    return nullptr;
  }
  int wantedItem() const { return scene->state().wantedItem; }
  int wantedKind() const { return scene->state().wantedKind; }
  bool glassEmpty() const { return scene->state().glassEmpty; }

  // A new visit, its bubble shown and its first hint given; the sounds counted from here.
  Scene* openBar(uint32_t seed = 1) {
    // Counts and seed are set before the scene is made, so its first order follows the seed and
    // its first sounds are counted.
    engine::AudioPlayer::instance().resetForTesting();
    engine::seedRandom(seed);
    scene = open<Scene>(Scene::createScene());
    if (scene) h().advance(3.0);
    return scene;
  }
  // A visit (not the first after start) whose first order is of `kind`.
  Scene* openWithOrder(int kind) {
    // While the flag is set the first order is a juice, so it must be cleared before a fruit can
    // be drawn.
    Phase20_Juice_Starting_Popup = false;
    // Seeds are tried from 1 until the order fits. Each try is a full new visit that resets the
    // sound counts, so rejected ones leave no trace in them. If none fits, null makes the caller's
    // assertion stop the test.
    for (uint32_t seed = 1; seed < 64; ++seed)
      if (openBar(seed) && wantedKind() == kind) return scene;
    ADD_FAILURE() << "no seed gives that kind of order";
    return nullptr;
  }
  LayerFinger finger() { return LayerFinger(h(), playArea()); }
  // The middle of the hint hand (its top-left corner stands on its position).
  Vec2 handMiddle() const {
    const engine::Rect box = hand()->getBoundingBox();
    return {box.getMidX(), box.getMidY()};
  }
  // The wait covers the change of shelf. The button of the shelf already shown does nothing, so
  // callers ask for the other one.
  void showShelf(int kind) {
    finger().tap((kind == Scene::kJuice ? juiceButton() : fruitButton())->getPosition());
    h().advance(0.45);
  }
  // Takes shelf item `item` and carries it, 30 below the finger, onto the glass's hand.
  void carryToGlass(int item) {
    // The finger stays down at the end: what happens on reaching the glass comes before the
    // release, and the caller has to lift it.
    LayerFinger f = finger();
    f.down(shelfItem(item)->getPosition());
    // Read after the press, because taking the right item moves the hand from the shelf to the
    // glass.
    const Vec2 target = handMiddle() - Vec2(0, 30);
    f.move((shelfItem(item)->getPosition() + target) * 0.5f);
    f.move(target);
  }
  // The wanted item poured into the glass, its return waited for.
  void pourWanted() {
    if (shelfShown() != wantedKind()) showShelf(wantedKind());
    carryToGlass(wantedItem());
    finger().up(handMiddle());
    // Pour and return take 2.4 s, during which touches are refused, so a shorter wait would lose
    // the next press.
    h().advance(2.5);
  }
  // Needs a filled glass. The press lands 60 above the position of the first glass part, and the
  // drag ends 20 below the hand's place at the girl, (170, 480).
  void takeGlassToGirl() {
    LayerFinger f = finger();
    f.down(glassPart(1)->getPosition() + Vec2(0, 60));
    f.move({140, 300});
    f.move(kDeliverAt);
    f.up(kDeliverAt);
  }
  // The button of the shelf not on show is the one that answers a tap, which makes it the right
  // point for `touchTaken`.
  engine::Sprite* offeredButton() const { return shelfShown() == Scene::kJuice ? fruitButton() : juiceButton(); }
  // Judges by the tap sound, so `p` must be a place that sounds when accepted. An accepted tap
  // also takes effect, for instance by changing the shelf.
  bool touchTaken(Vec2 p) {
    const int before = timesPlayed("other button.mp3");
    finger().tap(p);
    return timesPlayed("other button.mp3") > before;
  }

  Scene* scene = nullptr;
};

// ---- orders ----------------------------------------------------------------------------------------

TEST_F(JuiceBarTest, TheFirstOrderAfterStartIsAJuiceAndLaterVisitsMayBeginWithAFruit) {
  // The test only means something if no visit has cleared the flag yet.
  ASSERT_TRUE(Phase20_Juice_Starting_Popup);
  ASSERT_NE(openBar(7), nullptr);
  EXPECT_EQ(wantedKind(), Scene::kJuice);
  EXPECT_FALSE(Phase20_Juice_Starting_Popup);
  EXPECT_EQ(wantedImage()->imageName(), "Phase20_JuicePanelItems_" + std::to_string(wantedItem()) + ".png");
  EXPECT_FLOAT_EQ(bubble()->getScaleX(), 0.6f);
  EXPECT_EQ(timesPlayed("Can i have some juice please.mp3"), 1);
  EXPECT_EQ(timesPlayed("popup open.mp3"), 1);
  // The juice shelf shows: the hand points at the wanted juice.
  EXPECT_EQ(hand()->getPosition(), shelfItem(wantedItem())->getPosition());
  EXPECT_EQ(counterTable()->getPosition(), Vec2(384, 57));
  EXPECT_FLOAT_EQ(counterTable()->getScaleY(), 1.5f);

  // With the flag cleared, eight seeds must bring both kinds of order.
  std::set<int> kinds;
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    ASSERT_NE(openBar(seed), nullptr);
    kinds.insert(wantedKind());
  }
  EXPECT_EQ(kinds, (std::set<int>{Scene::kJuice, Scene::kFruit}));
}

TEST_F(JuiceBarTest, WithAFruitOrderTheHandWaitsForTheFruitShelf) {
  ASSERT_NE(openWithOrder(Scene::kFruit), nullptr);
  // The juice shelf is shown first and does not hold the wanted fruit, so there is nothing to
  // point at.
  EXPECT_EQ(hand()->getPosition(), kOffStage);
  showShelf(Scene::kFruit);
  EXPECT_EQ(shelfShown(), Scene::kFruit);
  // The button of the shelf on show is dimmed to 150; the one that can be tapped stays at 255.
  EXPECT_EQ(fruitButton()->getOpacity(), 150);
  EXPECT_EQ(juiceButton()->getOpacity(), 255);
  EXPECT_EQ(shelfItem(1)->imageName(), "Phase20_FruitPanelItems_1.png");
  EXPECT_EQ(hand()->getPosition(), shelfItem(wantedItem())->getPosition());
  showShelf(Scene::kJuice);
  EXPECT_EQ(hand()->getPosition(), kOffStage);
  EXPECT_EQ(shelfItem(1)->imageName(), "Phase20_JuicePanelItems_1.png");
}

TEST_F(JuiceBarTest, TheButtonOfTheShelfShownDoesNothing) {
  ASSERT_NE(openBar(), nullptr);
  // The count, the actions and the shelf are all checked, so a tap that merely replays the change
  // to the same shelf would be noticed.
  const int taps = timesPlayed("other button.mp3");
  finger().tap(juiceButton()->getPosition());
  EXPECT_EQ(timesPlayed("other button.mp3"), taps);
  EXPECT_EQ(juiceButton()->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(shelfItem(1)->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(shelfShown(), Scene::kJuice);
}

// ---- items -------------------------------------------------------------------------------------------

TEST_F(JuiceBarTest, AWrongItemWobblesTheBubbleNeverPoursAndFliesBack) {
  const struct {
    const char* what;
    bool otherShelf;  // the wanted number from the other shelf
  } kCases[] = {{"another item of the wanted shelf", false}, {"the wanted number on the other shelf", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(openWithOrder(Scene::kJuice), nullptr);
    // In the first case the number moves on by one and wraps from `kItems` to 1, so it differs
    // from the wanted one. In the second the number stays and only the kind is wrong.
    int item = wantedItem();
    if (c.otherShelf) showShelf(Scene::kFruit);
    else item = item % Scene::kItems + 1;
    carryToGlass(item);
    // The voice comes when the item reaches the glass, with the finger still down.
    EXPECT_EQ(wrongVoices(), 1);
    EXPECT_GT(bubble()->getNumberOfRunningActions(), 0u) << "the wobble";
    // The shelf picture is hidden while its item is carried and shows again only after the flight
    // back.
    EXPECT_FALSE(shelfItem(item)->isVisible());
    EXPECT_EQ(timesPlayed("Juice Pour.mp3"), 0);
    EXPECT_TRUE(glassEmpty());
    EXPECT_EQ(liquid()->getScaleY(), 0) << "the liquid shows the item but stays empty";
    finger().up(handMiddle());
    h().advance(0.25);
    EXPECT_TRUE(shelfItem(item)->isVisible());
    EXPECT_EQ(carried()->getPosition(), kOffStage);
    EXPECT_EQ(carried()->getTag(), Scene::kNothingCarried);
  }
}

TEST_F(JuiceBarTest, TheRightItemDroppedShortFliesBackAndTheHandReturnsToIt) {
  ASSERT_NE(openWithOrder(Scene::kJuice), nullptr);
  const int item = wantedItem();
  LayerFinger f = finger();
  f.down(shelfItem(item)->getPosition());
  EXPECT_EQ(hand()->getPosition(), Vec2(126, 367)) << "on the glass";
  // Far from the glass at (126, 367), so the release counts as a miss although the item is right.
  f.move({400, 700});
  f.up({400, 700});
  EXPECT_EQ(hand()->getPosition(), kOffStage);
  // The checks fall at 0.1 s, with the item still flying, and at 0.25 s, when it is back and the
  // hand points at it again.
  h().advance(0.1);
  EXPECT_FALSE(touchTaken(fruitButton()->getPosition())) << "refused while the hand waits";
  h().advance(0.15);
  EXPECT_EQ(hand()->getPosition(), shelfItem(item)->getPosition());
  EXPECT_TRUE(shelfItem(item)->isVisible());
  EXPECT_TRUE(glassEmpty());
}

TEST_F(JuiceBarTest, ThePourFillsTheGlassAndRefusesTouchesWhileItPlays) {
  for (int kind : {Scene::kJuice, Scene::kFruit}) {
    SCOPED_TRACE(kind);
    ASSERT_NE(openWithOrder(kind), nullptr);
    // A visit opens on the juice shelf, so only a fruit order needs the change.
    if (kind == Scene::kFruit) showShelf(kind);
    carryToGlass(wantedItem());
    // The pour starts on contact and not on release, so everything up to the release is checked
    // with the finger down.
    EXPECT_EQ(timesPlayed("Juice Pour.mp3"), 1);
    EXPECT_FALSE(glassEmpty());
    EXPECT_FLOAT_EQ(carried()->getRotation(), 291.16f);
    // Juices and fruits are held at different points over the glass, and the pour effect moves
    // with them.
    EXPECT_EQ(carried()->getPosition(), kind == Scene::kJuice ? Vec2(284, 453) : Vec2(371, 410));
    EXPECT_EQ(pourEffect()->getPosition(), kind == Scene::kJuice ? Vec2(131, 395) : Vec2(150, 392));
    EXPECT_EQ(bubble()->getPosition(), kOffStage);
    finger().up(handMiddle());
    // The pour and the item's return take 2.4 s.
    for (double wait : {0.5, 1.0, 0.8}) {
      // The waits add up to 0.5, 1.5 and 2.3 s, all inside the 2.4 s; the 0.2 s after the loop
      // steps past the end.
      h().advance(wait);
      EXPECT_FALSE(touchTaken(offeredButton()->getPosition()));
    }
    h().advance(0.2);
    // A full glass is the liquid at scale 1 both ways; before the pour its height was 0.
    EXPECT_FLOAT_EQ(liquid()->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(liquid()->getScaleX(), 1.0f);
    EXPECT_TRUE(shelfItem(wantedItem())->isVisible());
    EXPECT_GT(hand()->getNumberOfRunningActions(), 0u) << "the drag hint";
    // Picking items still carries them, but nothing pours again.
    carryToGlass(wantedItem());
    finger().up(handMiddle());
    EXPECT_EQ(timesPlayed("Juice Pour.mp3"), 1);
    h().advance(0.3);
  }
}

// ---- the glass ------------------------------------------------------------------------------------

TEST_F(JuiceBarTest, TheGlassReleasedAwayFromTheGirlReturnsAndTheDragHintRestarts) {
  ASSERT_NE(openWithOrder(Scene::kJuice), nullptr);
  pourWanted();
  LayerFinger f = finger();
  f.down(glassPart(1)->getPosition() + Vec2(0, 60));
  // The dish's tag follows the glass: on the counter, dragged, at the girl. The home button is
  // hidden only while it is dragged.
  EXPECT_EQ(dish()->getTag(), Scene::kGlassDragged);
  EXPECT_EQ(hand()->getPosition(), Vec2(170, 480));
  EXPECT_FALSE(scene->panel->homeButton->isVisible());
  f.move({300, 300});  // 130 right of the hand: outside the box
  // The layer takes the finger's position itself, without regard to where in the glass it was
  // pressed.
  EXPECT_LT(dishLayer()->getPosition().distance({300, 300}), 0.01f);
  f.up({300, 300});
  EXPECT_TRUE(scene->panel->homeButton->isVisible());
  EXPECT_EQ(dish()->getTag(), Scene::kGlassOnCounter);
  EXPECT_EQ(hand()->getPosition(), kOffStage);
  // First the glass flies back to its offset of (0, 0), then the hint starts anew, so the two are
  // checked after separate waits.
  h().advance(0.25);
  EXPECT_EQ(dishLayer()->getPosition(), Vec2(0, 0));
  h().advance(0.5);
  EXPECT_NE(hand()->getPosition(), kOffStage) << "the drag hint runs again";
  EXPECT_GT(hand()->getPositionY(), 116);
}

TEST_F(JuiceBarTest, ServedDrunkAndTheNextOrderComes) {
  ASSERT_NE(openWithOrder(Scene::kJuice), nullptr);
  pourWanted();
  takeGlassToGirl();
  EXPECT_EQ(dish()->getTag(), Scene::kGlassAtGirl);
  EXPECT_EQ(timesPlayed("Thank You.mp3"), 1);
  EXPECT_FLOAT_EQ(dishLayer()->getScaleX(), 0.5f);
  EXPECT_EQ(dishLayer()->getPosition(), Vec2(-50, 125));
  EXPECT_EQ(hand()->getPosition(), Vec2(207, 555));
  // The glass at the girl is not drunk by itself: the tap on the hand starts the drink, and the
  // glass in the play area gives way to the one in her animation.
  finger().tap(handMiddle());
  EXPECT_EQ(timesPlayed("drink.mp3"), 1);
  EXPECT_FALSE(glassPart(1)->isVisible());
  ASSERT_NE(girl(), nullptr);
  ASSERT_NE(girl()->getCurrent(0), nullptr);
  EXPECT_EQ(girl()->getCurrent(0)->getAnimationName(), "Drink");
  // The girl's skeleton has a slot for the liquid of each juice, numbered like the shelf, and the
  // one ordered must be visible.
  EXPECT_EQ(girl()->findSlot("Juice/L" + std::to_string(wantedItem()))->getAlpha(), 1.0f);
  // No touch is taken during the drink and the 1.5 s after it.
  const float drink = girl()->findAnimation("Drink")->getDuration();
  h().advance(0.5);
  EXPECT_FALSE(touchTaken(fruitButton()->getPosition()));
  // From the start of the drink this comes to its length plus 1.3 s, just inside the 1.5 s pause.
  // The next 0.3 s makes 1.6 and brings the new order.
  h().advance(drink - 0.5 + 1.3);
  EXPECT_FALSE(touchTaken(fruitButton()->getPosition()));
  // One thanks came when the glass was delivered; the second, after the drink, may be either clip.
  EXPECT_EQ(timesPlayed("Thank You.mp3") + timesPlayed("i love this one.mp3"), 2);
  h().advance(0.3);
  EXPECT_TRUE(glassPart(1)->isVisible()) << "a new order: a new glass on the counter";
  EXPECT_TRUE(glassEmpty());
  EXPECT_EQ(dish()->getTag(), Scene::kGlassOnCounter);
  // Her own glass must be gone again, or she would hold one while the new glass stands on the
  // counter.
  EXPECT_FALSE(girl()->findSlot("Juice/Glass_Back")->getAlpha() > 0);
  h().advance(1.0);
  // The second bubble opens some time after the new glass appears, hence the extra second.
  EXPECT_EQ(timesPlayed("popup open.mp3"), 2);
  EXPECT_FALSE(scene->panel->nextButton->getNumberOfRunningActions() > 0) << "the bar never ends";
}

// ---- the girl and lost touches ---------------------------------------------------------------------

TEST_F(JuiceBarTest, OverALongWaitTheGirlKeepsChangingExpressions) {
  ASSERT_NE(openBar(), nullptr);
  engine::SkeletonNode* model = girl();
  ASSERT_NE(model, nullptr);
  // A new expression starts from the beginning of its animation.
  int starts = 0;
  // Higher than any track time, so the first animation seen counts as a start too.
  float lastTime = 1e9f;
  std::set<std::string> names;
  for (int i = 0; i < 600; ++i) {
    h().advance(0.1);
    if (const auto* entry = model->getCurrent(0)) {
      // Track time grows while an animation plays, so a lower reading means a new start, even if
      // the same expression was drawn twice running.
      if (entry->getTrackTime() < lastTime) ++starts;
      lastTime = entry->getTrackTime();
      names.insert(entry->getAnimationName());
    }
  }
  // 600 samples of 0.1 s make a minute, so more than 20 starts means one at least every 3 s on
  // average.
  EXPECT_GT(starts, 20) << "a new expression every second or two for a minute";
  EXPECT_GE(names.size(), 4u);
}

TEST_F(JuiceBarTest, ATouchCancelledOnTheWayPutsTheItemBack) {
  ASSERT_NE(openWithOrder(Scene::kJuice), nullptr);
  const int item = wantedItem();
  LayerFinger f = finger();
  f.down(shelfItem(item)->getPosition());
  f.move({400, 700});
  // The same finger pressed again: the engine cancels the touch whose release it lost.
  f.down({400, 650});
  // Time for the flight back, which a cancelled touch must set off just as a release does.
  h().advance(0.3);
  EXPECT_TRUE(shelfItem(item)->isVisible());
  EXPECT_EQ(carried()->getTag(), Scene::kNothingCarried);
  // Lifts the second press, so that the pour below begins with no finger down.
  f.up({400, 650});
  pourWanted();
  EXPECT_FALSE(glassEmpty()) << "the order can still be served";
}

}  // namespace
