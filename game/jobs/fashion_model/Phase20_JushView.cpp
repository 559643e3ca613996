/*
 * Runs a loop of juice orders: createPlayArea draws an order and builds its nodes, the player
 * drags the wanted item to the glass, then the filled glass to the girl, and a tap lets her drink,
 * after which the next play area is built. Progress sits in node tags besides state_: juiceButton_
 * holds the shelf shown, carried_ the item in hand, dish_ the place of the glass. The hint hand
 * doubles as a hit area for pouring, delivering and serving, so moving it changes what a touch
 * does. Running actions on the background or on carried_ refuse new touches.
 */
#include "jobs/fashion_model/Phase20_JushView.h"

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

// Nodes are put away by position here instead of being hidden. For the hand this also switches off
// its hit tests: parked here, it can neither start a pour nor be tapped to serve.
constexpr Vec2 kOffStage = {100000, 100000};

constexpr GuideSentence kSentence = {"Can I have some juice please!", "arial.ttf", 33, {195, 170}, {300, 250}};
constexpr std::uint8_t kDimmerOpacity = 230;
constexpr int kDimmerZ = 100;

// The panel: previous under home, next a little to the left.
constexpr float kPreviousUnderHome = 100, kNextLeftBy = 60;

constexpr const char* kBackground = "Phase20_BG.jpg";

// The girl behind the counter, her head and hands above it; the glass and the juice in her hand
// show only while she drinks.
constexpr const char* kGirlJson = "Girl.json";
constexpr const char* kGirlAtlas = "Girl.atlas";
constexpr Vec2 kGirlAt = {216, -230};
// The number is the item, 1 to 6, the same one that picks the shelf pictures.
constexpr const char* kJuiceSlot = "Juice/L%d";
constexpr const char* kFruitSlot = "Juice/F%d";
constexpr const char* kGlassSlots[] = {"Juice/Glass_Back", "Juice/Glass_Up", "Stro"};
constexpr int kExpressionTrack = 0;
// Her idle playlist; AnimationExpression picks from entries 1 to 14 (or one of the idles).
constexpr const char* kExpressions[Phase20_JushView::kLastExpression + 1] = {
    "Idle",    "Idle_EB", "Laugh",    "Left", "Idle",    "Idle_EB", "Idle",   "Random_1",
    "Idle_EB", "Idle",    "Random_2", "Idle", "Idle_EB", "Right",   "Idle_EB"};
constexpr const char* kExpressionsKey = "NO";

// The play area of an order. The counter table stands 65 lower and 1.5 taller on the tall phone.
constexpr ScenePiece kCounter = {"Phase20_counter.png", {253, 359 - 20 + 30}, 0};
constexpr ScenePiece kCounterTable = {"Phase20_table.png", {384, 122}, 0};
constexpr float kTallTableScaleY = 1.5f, kTallTableLower = 65;
constexpr ScenePiece kFridge = {"Phase20_freeze.png", {602, 30 + 493}, 0};
constexpr float kFridgeScale = 3.0f;

// The shelf: six items (the juice or the fruit pictures) with their shadows.
constexpr Vec2 kShelfAt[Phase20_JushView::kItems] = {{524, 743}, {658, 743}, {524, 521},
                                                     {658, 521}, {524, 305}, {658, 305}};
constexpr float kShelfScale = 0.4f;
// These image tables are indexed by the shelf kind, so entry 0 is only a filler; the number in the
// name is the item, 1 to 6.
constexpr const char* kShelfImage[] = {"", "Phase20_JuicePanelItems_%d.png", "Phase20_FruitPanelItems_%d.png"};
constexpr const char* kCarriedImage[] = {"", "Phase20_JuiceUseItems_%d.png", "Phase20_FruitUseItems_%d.png"};
constexpr const char* kLiquidImage[] = {"", "Phase20_JuiceImg_%d.png", "Phase20_FruitImg_%d.png"};
constexpr const char* kShadowImage = "Phase20_Panelshadow.png";
// Place and scale are in the item's own space, as the shadow is its child: scale 2 under an item
// at 0.4 shows at 0.8.
constexpr Vec2 kShelfShadowAt = {80, 20};
constexpr float kShelfShadowScale = 2.0f;

// The shelf buttons; the one of the shelf shown is dimmed and takes no tap.
constexpr ScenePiece kJuiceButton = {"Phase20_UPbutton.png", {598, 30 + 895}, 0};
constexpr ScenePiece kFruitButton = {"Phase20_Downbutton.png", {598, 164 - 50 + 30}, 0};
// The opacity is the switch itself: onTouchesBegan takes a button only at kOffered, so fading a
// button to any other value also turns it off.
constexpr std::uint8_t kShown = 150, kOffered = 255;
constexpr float kSwitchHalf = 0.2f;

// The glass on its dish, in the dish layer.
constexpr ScenePiece kDish = {"Phase20_tableDish.png", {111, 30 + 136}, 0};
constexpr const char* kGlassPart = "Phase20_GlassPart_%d.png";
constexpr Vec2 kGlassAt = {132, 30 + 124};
constexpr Vec2 kGlassShadowAt = {60, 15};
constexpr ScenePiece kStraw = {"Phase20_Straw.png", {133, 400}, 0};
constexpr Vec2 kLiquidAt = {133, 30 + 216};
constexpr float kLiquidScaleX = 0.7f;
constexpr const char* kPourEffectImage = "Phase20_FruitEffect.png";
constexpr int kCarriedZ = 5;
constexpr float kCarriedAbove = 30;

// The order's bubble, popping up half a second after the order.
constexpr ScenePiece kBubble = {"Phase20_Thinkingpopup.png", {326, 944}, 0};
constexpr Vec2 kWantedInBubble = {141, 153};
constexpr float kBubbleWait = 0.5f, kBubblePop = 0.3f, kBubbleScale = 0.6f;
constexpr float kWobble = 5, kWobbleQuarter = 0.1f;

// The hint hand: its top-left corner on the point it is given.
constexpr const char* kHandImage = "Common_Indication_Hand.png";
constexpr int kHandZ = 1000;
constexpr Vec2 kHandAtGlass = {126, 367};  // where an item is poured
constexpr Vec2 kHandAtGirl = {170, 480};  // where the glass is taken
constexpr Vec2 kHandToServe = {207, 555};  // tapped to let her drink
constexpr Vec2 kDragHintFrom = {166, 116}, kDragHintTo = {182, 470};
constexpr float kDragHintSeconds = 1.0f;
constexpr float kHandPulseScale = 0.9f, kHandPulseHalf = 0.5f;
// The glass is delivered once the finger is in this box around the hand's place.
constexpr float kDeliverLeft = 80, kDeliverBelow = 120, kDeliverWidth = 160, kDeliverHeight = 200;
constexpr float kDeliveredScale = 0.5f;
constexpr Vec2 kDeliveredAt = {-50, 125};
constexpr int kDishRaisedZ = 1000, kDishZ = 1;

// The pour: the item tilted over the glass, the stream in its colour.
constexpr float kPourRotation = 291.16f;
// Indexed by the shelf kind, like the image tables, with an empty entry 0.
constexpr Vec2 kPourItemAt[] = {{}, {284, 453}, {371, 410}};
constexpr Vec2 kPourEffectAt[] = {{}, {131, 395}, {150, 392}};
constexpr float kPourSeconds = 1.0f, kPourReturn = 0.4f, kAfterPour = 1.0f, kLiquidGrow = 1.0f;
// Indexed by kind, then by item minus one: the third juice is row 1, entry 2, which is {152, 35,
// 32}.
constexpr engine::Color3B kPourColour[][Phase20_JushView::kItems] = {
    {},
    {{205, 114, 45}, {83, 57, 27}, {152, 35, 32}, {228, 81, 42}, {53, 53, 51}, {146, 29, 23}},
    {{181, 93, 69}, {247, 240, 100}, {244, 184, 69}, {104, 79, 32}, {235, 223, 176}, {117, 33, 30}},
};

constexpr float kFlyBack = 0.2f, kHandBackAfter = 0.2f;
constexpr float kEntrySoundAfter = 1.5f, kNextOrderAfter = 1.5f;

constexpr const char* kStartVoice = "Can i have some juice please.mp3";
constexpr const char* kWrongVoices[] = {"incorrect.mp3", "not that one.mp3", "that's wrong.mp3"};
constexpr const char* kThanks[] = {"i love this one.mp3", "Thank You.mp3"};  // by an even or odd draw
constexpr const char* kThankYou = "Thank You.mp3";
constexpr const char* kDrinkSound = "drink.mp3";
constexpr const char* kPourSound = "Juice Pour.mp3";
constexpr const char* kPopupSound = "popup open.mp3";
constexpr const char* kLaughSound = "laugh.mp3";
constexpr const char* kDrink = "Drink";

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool Phase20_JushView::init() {
  // The background and the girl come before the panel, the play area after it.
  if (!InitFrame([this] {
        // The girl is built here because createPlayArea, run later, already hides the glass in her
        // hand and starts her expressions.
        AddBackground(kBackground);
        BuildGirl();
      }))
    return false;
  if (panel->previousButton)
    panel->previousButton->setPosition(
        {panel->homeButton->getPositionX(), panel->homeButton->getPositionY() - kPreviousUnderHome});
  panel->nextButton->setPositionX(panel->nextButton->getPositionX() - kNextLeftBy);
  createPlayArea();
  // Must stay after createPlayArea, whose ChooseOrder reads the flag to make the opening order a
  // juice.
  Phase20_Juice_Starting_Popup = false;
  AddDimmer(kDimmerOpacity, kDimmerZ);
  AddGuide(kSentence);
  FinishFrame();
  ListenToCancelledTouches();
  return true;
}

void Phase20_JushView::BuildGirl() {
  // A missing skeleton is logged by the loader; the orders go on without her.
  girl_ = engine::SkeletonNode::createWithFile(kGirlJson, kGirlAtlas, 1);
  if (!girl_) return;
  girl_->setPosition(kGirlAt);
  addChild(girl_);
  // Her juice, fruit, glass and straw slots are put out before she is first shown; TryServe turns
  // on just those of the order.
  HideGirlsGlass();
  girl_->setAnimation(kExpressionTrack, kExpressions[0], false);
}

void Phase20_JushView::HideGirlsGlass() {
  if (!girl_) return;
  for (int i = 1; i <= kItems; ++i) {
    HideSlot(girl_, getFormatedString(kJuiceSlot, i));
    HideSlot(girl_, getFormatedString(kFruitSlot, i));
  }
  for (const char* slot : kGlassSlots) HideSlot(girl_, slot);
}

// Starts an order from nothing, both at creation and after each drink. Removing the old layer
// takes the shelf, glass, bubble and hand with it, so BuildPlayArea has to set every one of those
// pointers again before anything uses them. The girl, the background and the panel are outside the
// layer and stay.
void Phase20_JushView::createPlayArea() {
  using namespace engine;
  if (playArea_) playArea_->removeFromParent();
  HideGirlsGlass();
  BuildPlayArea();
  ChooseOrder();
  // Needs the order from ChooseOrder and the bubble from BuildPlayArea. As a child of the bubble
  // the picture pops up, wobbles and leaves with it, and its 0.4 scale shows as 0.24 once the
  // bubble is at 0.6.
  wantedImage_ = createSpriteOrEmpty(bubble_, getFormatedString(kShelfImage[state_.wantedKind], state_.wantedItem),
                                     kWantedInBubble);
  wantedImage_->setScale(kShelfScale);
  // The bubble was built at scale 0, so it is unseen for 0.5 s and at full size 0.8 s after the
  // order.
  bubble_->runAction(Sequence::create(DelayTime::create(kBubbleWait), CallFunc::create([] { PlayEffect(kPopupSound); }),
                                      ScaleTo::create(kBubblePop, kBubbleScale)));
  // Interval 0 means every frame; AnimationExpression itself returns while an expression still
  // lasts. TryServe stops this key after the drink, and the next order starts it again.
  schedule([this](float) { AnimationExpression(girl_, kLastExpression); }, 0, kExpressionsKey);
  // The table is new for each order, so the shift does not add up: its y goes from 122 to 57 every
  // time.
  if (isIphone5) {
    counterTable_->setScaleY(kTallTableScaleY);
    counterTable_->setPositionY(counterTable_->getPositionY() - kTallTableLower);
  }
}

void Phase20_JushView::BuildPlayArea() {
  using namespace engine;
  playArea_ = Layer::create();
  addChild(playArea_);
  AddPiece(playArea_, kCounter);
  counterTable_ = AddPiece(playArea_, kCounterTable);
  AddPiece(playArea_, kFridge)->setScale(kFridgeScale);
  for (int i = 1; i <= kItems; ++i) {
    Sprite* item = createSpriteOrEmpty(playArea_, getFormatedString(kShelfImage[kJuice], i), kShelfAt[i - 1]);
    item->setScale(kShelfScale);
    createSpriteOrEmpty(item, kShadowImage, kShelfShadowAt, -1)->setScale(kShelfShadowScale);
    shelfItems_[static_cast<std::size_t>(i - 1)] = item;
  }
  juiceButton_ = AddPiece(playArea_, kJuiceButton);
  juiceButton_->setOpacity(kShown);
  // This tag tells which shelf is shown, for both kinds: shelfShown reads it here and ShowShelf
  // writes kFruit to it too. The fruit button's tag plays no part.
  juiceButton_->setTag(kJuice);
  fruitButton_ = AddPiece(playArea_, kFruitButton);
  fruitButton_->setOpacity(kOffered);

  dishLayer_ = Layer::create();
  playArea_->addChild(dishLayer_);
  dish_ = AddPiece(dishLayer_, kDish);
  dish_->setTag(kGlassOnCounter);
  // The two parts share one place at z 0 and 1, so the second is drawn over the first.
  for (int n = 1; n <= 2; ++n) {
    Sprite* part = createSpriteOrEmpty(dishLayer_, getFormatedString(kGlassPart, n), kGlassAt, n - 1);
    part->setAnchorPoint({0.5f, 0});
    glassParts_[static_cast<std::size_t>(n - 1)] = part;
  }
  createSpriteOrEmpty(glassParts_[0], kShadowImage, kGlassShadowAt, -1);
  straw_ = AddPiece(dishLayer_, kStraw);
  liquid_ = createSpriteOrEmpty(dishLayer_, getFormatedString(kLiquidImage[kJuice], 1), kLiquidAt);
  // With the anchor at the bottom and a height scale of 0 the liquid starts unseen, and growing it
  // in Pour fills the glass upwards.
  liquid_->setAnchorPoint({0.5f, 0});
  liquid_->setScale(kLiquidScaleX, 0);
  pourEffect_ = createSpriteOrEmpty(dishLayer_, kPourEffectImage, kOffStage);

  // One sprite serves for whichever item is dragged; its tag is the item's zero-based index, or
  // kNothingCarried, which therefore must not be a value from 0 to 5.
  carried_ = Sprite::create();
  carried_->setPosition(kOffStage);
  carried_->setTag(kNothingCarried);
  playArea_->addChild(carried_, kCarriedZ);

  bubble_ = AddPiece(playArea_, kBubble);
  bubble_->setScale(0);
  hand_ = createSpriteOrEmpty(playArea_, kHandImage, kOffStage, kHandZ);
  // The top-left anchor puts the finger tip's corner on the given point, so the hand's bounding
  // box lies below and to the right of it.
  hand_->setAnchorPoint({0, 1});
  state_.glassEmpty = true;
}

// Draws kind and item separately, so all twelve pictures can be ordered and the same one may come
// twice running. The remainder is 0 to 5 and one is added: a draw of 10 gives 4, hence item 5.
// With the starting flag set the kind is juice, the shelf that a new play area shows.
void Phase20_JushView::ChooseOrder() {
  if (Phase20_Juice_Starting_Popup) {
    state_.wantedKind = kJuice;
    state_.wantedItem = static_cast<int>(engine::random32() % kItems) + 1;
    Phase20_Juice_Starting_Popup = false;
    return;
  }
  state_.wantedKind = (engine::random32() & 1) ? kJuice : kFruit;
  state_.wantedItem = static_cast<int>(engine::random32() % kItems) + 1;
}

// ---- voices, hints, expressions ----------------------------------------------------------------

void Phase20_JushView::Start_Vocal(float /*dt*/) {
  PlayEffect(kStartVoice);
  // The first hint waits for the spoken order; later orders skip the voice, and TryServe calls
  // Entry_Sound directly.
  runAction(engine::Sequence::create(engine::DelayTime::create(kEntrySoundAfter),
                                     engine::CallFunc::create([this] { Entry_Sound(); })));
}

void Phase20_JushView::Entry_Sound() {
  // For a fruit order the hand stays off stage, since the juice shelf is up; ShowShelf places it
  // once the fruit shelf is chosen. The pulse is started regardless, so the hand is already
  // pulsing when it appears.
  if (shelfShown() == state_.wantedKind) HandOnWantedItem();
  PulseHand();
}

void Phase20_JushView::Tap_Sound() { TapSound(); }

void Phase20_JushView::AnimationExpression(engine::SkeletonNode* skeleton, int lastIndex) {
  // She waits only for the delay of her last expression: the engine empties a track whose
  // entry has ended, so an empty track must not stop her.
  if (!skeleton || skeleton->getNumberOfRunningActions() > 0) return;
  // With lastIndex 14 the draw is 0 to 18: 0 to 13 give entries 1 to 14, and the other five values
  // give one of the two idles. A draw of 1 is entry 2, the laugh, which is why the sound is tied
  // to it.
  const std::uint32_t r = engine::random32() % static_cast<std::uint32_t>(lastIndex + 5);
  skeleton->clearTracks();
  const char* expression = nullptr;
  if (r < static_cast<std::uint32_t>(lastIndex)) {
    expression = kExpressions[r + 1];
    if (r == 1) PlayEffect(kLaughSound);
  } else {
    expression = (engine::random32() & 1) ? "Idle" : "Idle_EB";
  }
  skeleton->addAnimation(kExpressionTrack, expression, false);
  // This delay is the busy mark tested at the top: it lasts as long as the expression, and until
  // it ends no new one is drawn.
  skeleton->runAction(engine::DelayTime::create(GetAnimationDuration(skeleton, expression)));
}

int Phase20_JushView::shelfShown() const { return juiceButton_->getTag(); }

void Phase20_JushView::HandOnWantedItem() { hand_->setPosition(shelfItem(state_.wantedItem)->getPosition()); }

void Phase20_JushView::PulseHand() {
  using namespace engine;
  hand_->runAction(RepeatForever::create(
      Sequence::create(ScaleTo::create(kHandPulseHalf, kHandPulseScale), ScaleTo::create(kHandPulseHalf, 1.0f))));
}

void Phase20_JushView::StartDragHint() {
  using namespace engine;
  // Shows the way from the counter to the girl in 1 s, over and over. It must be stopped before
  // the hand is placed for a drag, or it would go on moving the target that DeliverGlass depends
  // on.
  hand_->runAction(RepeatForever::create(Sequence::create(
      Place::create(kDragHintFrom), MoveTo::create(kDragHintSeconds, kDragHintTo), Place::create(kOffStage))));
}

// ---- touches -----------------------------------------------------------------------------------

bool Phase20_JushView::TouchesRefused() const {
  // The background's actions cover the drink with the wait for the next order, and the short wait
  // after an item is let go; those of carried_ cover the pour and the flight back to the shelf.
  return PopupGateClosed() || GuideIsBusy() || backgroundSprite->getNumberOfRunningActions() > 0 ||
         carried_->getNumberOfRunningActions() > 0;
}

bool Phase20_JushView::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  if (TouchesRefused()) return false;
  const Vec2 p = touchPoint();
  if (juiceButton_->getBoundingBox().containsPoint(p) && juiceButton_->getOpacity() == kOffered) {
    ShowShelf(kJuice);
    return true;
  }
  if (fruitButton_->getBoundingBox().containsPoint(p) && fruitButton_->getOpacity() == kOffered) {
    ShowShelf(kFruit);
    return true;
  }
  // The glass and the serving tap are tried before the shelf, so one touch never starts two
  // things. The result of TryPickItem is not used: a touch on nothing is still accepted.
  if (TryPickGlass(p) || TryServe(p)) return true;
  TryPickItem(p);
  return true;
}

// Swaps the six pictures in place: the items shrink to nothing in 0.2 s and grow back in another
// 0.2 s, with the picture change timed by the same half.
void Phase20_JushView::ShowShelf(int kind) {
  using namespace engine;
  Tap_Sound();
  Sprite* shown = kind == kJuice ? juiceButton_ : fruitButton_;
  Sprite* offered = kind == kJuice ? fruitButton_ : juiceButton_;
  offered->setOpacity(kOffered);
  shown->setOpacity(kShown);
  const float scale = shown->getScaleX();
  // ScaleBy multiplies, so a button at scale 1 shrinks to 0.9; the ScaleTo then restores the exact
  // scale read before.
  shown->runAction(Sequence::create(ScaleBy::create(kSwitchHalf, scale - 0.1f), ScaleTo::create(kSwitchHalf, scale)));
  for (int i = 1; i <= kItems; ++i) {
    Sprite* item = shelfItem(i);
    item->runAction(Sequence::create(ScaleTo::create(kSwitchHalf, 0), ScaleTo::create(kSwitchHalf, kShelfScale)));
    item->runAction(ImageChange::create(getFormatedString(kShelfImage[kind], i), kSwitchHalf));
  }
  // Set at once, ahead of the new pictures, so an item picked during the swap already counts as
  // one of the new shelf.
  juiceButton_->setTag(kind);
  // Points at the item only while one is still to be poured. After delivery the hand must go back
  // to the serving place, because TryServe tests the tap against it.
  if (state_.wantedKind == kind && state_.glassEmpty) HandOnWantedItem();
  else hand_->setPosition(dish_->getTag() == kGlassAtGirl ? kHandToServe : kOffStage);
}

bool Phase20_JushView::TryPickGlass(Vec2 p) {
  // The touch is in the play area's space, while the glass lives in the dish layer, which may be
  // displaced; going through world space keeps the test right wherever the layer is.
  const Vec2 inDish = dishLayer_->convertToNodeSpace(playArea_->convertToWorldSpace(p));
  const bool onGlass =
      dish_->getBoundingBox().containsPoint(inDish) || glassParts_[0]->getBoundingBox().containsPoint(inDish);
  // An empty glass cannot be lifted, so pouring has to come first, and a delivered one cannot be
  // taken back.
  if (!onGlass || state_.glassEmpty || dish_->getTag() == kGlassAtGirl) return false;
  panel->hideUI();
  Tap_Sound();
  dish_->setTag(kGlassDragged);
  // Ends the drag hint, or a hint still waiting to start, so that the hand rests at the girl:
  // onTouchesMoved builds the delivery box around it.
  hand_->stopAllActions();
  PulseHand();
  hand_->setPosition(kHandAtGirl);
  dishLayer_->setLocalZOrder(kDishRaisedZ);
  return true;
}

bool Phase20_JushView::TryServe(Vec2 p) {
  using namespace engine;
  if (!hand_->getBoundingBox().containsPoint(p) || dish_->getTag() != kGlassAtGirl) return false;
  Tap_Sound();
  // The glass on stage vanishes as the slots in the girl's hand appear, so it is seen in one place
  // at a time. The dish itself stays.
  for (Sprite* hidden : {glassParts_[0], glassParts_[1], straw_, liquid_}) hidden->setVisible(false);
  // Without a skeleton the drink lasts 0 s, and the thanks and the next order still follow.
  const float drink = girl_ ? GetAnimationDuration(girl_, kDrink) : 0;
  if (girl_) {
    for (const char* slot : kGlassSlots) ShowSlot(girl_, slot);
    ShowSlot(girl_, getFormatedString(state_.wantedKind == kJuice ? kJuiceSlot : kFruitSlot, state_.wantedItem));
    girl_->setAnimation(kExpressionTrack, kDrink, true);
    // Keeps AnimationExpression, which is still scheduled, from replacing the looping drink.
    girl_->runAction(DelayTime::create(drink));
  }
  PlayEffect(kDrinkSound);
  hand_->setPosition(kOffStage);
  // Run on the background for two reasons: its running action refuses touches until the next order
  // is there, and the node outlives createPlayArea, which removes the play area in the middle of
  // this sequence.
  backgroundSprite->runAction(Sequence::create(DelayTime::create(drink), CallFunc::create([this] {
                                                 // The expressions stop here so that the looping idle
                                                 // can hold for the 1.5 s until createPlayArea
                                                 // schedules them again.
                                                 unschedule(kExpressionsKey);
                                                 if (girl_) {
                                                   girl_->clearTracks();
                                                   girl_->setAnimation(kExpressionTrack, "Idle", true);
                                                 }
                                                 PlayEffect(kThanks[engine::random32() & 1]);
                                               }),
                                               DelayTime::create(kNextOrderAfter), CallFunc::create([this] {
                                                 createPlayArea();
                                                 Entry_Sound();
                                               })));
  return true;
}

bool Phase20_JushView::TryPickItem(Vec2 p) {
  using namespace engine;
  int item = 0;
  // Items count from 1, so 0 means no hit, and the first hit ends the loop. A hidden item is away
  // from its place and cannot be picked twice.
  for (int i = 1; i <= kItems && !item; ++i)
    if (shelfItem(i)->isVisible() && shelfItem(i)->getBoundingBox().containsPoint(p)) item = i;
  if (!item || carried_->getNumberOfRunningActions() > 0) return false;
  panel->hideUI();
  Tap_Sound();
  const int shelf = shelfShown();
  // Stored zero-based, so readers add one before using it as an item: item 3 is tag 2.
  carried_->setTag(item - 1);
  carried_->setRotation(0);
  carried_->setTexture(getFormatedString(kCarriedImage[shelf], item));
  shelfItem(item)->setVisible(false);
  // Moving the hand to the glass sets the target for the pour. The liquid takes the item's picture
  // even for a wrong item, unseen at height 0, and the next pick replaces it; once the glass is
  // full its picture must stay.
  if (state_.glassEmpty) {
    hand_->setPosition(kHandAtGlass);
    liquid_->setTexture(getFormatedString(kLiquidImage[shelf], item));
  }
  // A refused item needs no stream colour because it is never poured. It can still be dragged, and
  // flies back when let go.
  if (item == state_.wantedItem && shelf == state_.wantedKind) pourEffect_->setColor(kPourColour[shelf][item - 1]);
  else RefuseItem();
  carried_->setPosition({touchPoint().x, touchPoint().y + kCarriedAbove});
  return true;
}

void Phase20_JushView::RefuseItem() {
  using namespace engine;
  // Skipped while the bubble is popping up or already wobbling. The swing to -5, +5 and back to 0
  // degrees takes 0.1, 0.2 and 0.1 s, an even speed throughout.
  if (bubble_->getNumberOfRunningActions() == 0)
    bubble_->runAction(Sequence::create(RotateTo::create(kWobbleQuarter, -kWobble),
                                        RotateTo::create(2 * kWobbleQuarter, kWobble),
                                        RotateTo::create(kWobbleQuarter, 0)));
  auto& audio = AudioPlayer::instance();
  // Cuts off the previous wrong-item voice, so quick mistakes do not talk over each other.
  audio.stopEffect(state_.currentVoice);
  state_.currentVoice = audio.playEffect(kWrongVoices[random32() % std::size(kWrongVoices)]);
}

void Phase20_JushView::onTouchesMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  const Vec2 p = touchPoint();
  const int index = carried_->getTag();
  if (index == kNothingCarried) {
    // Also drops the rest of a drag after a pour or a delivery: both change the tag while the
    // finger is still down.
    if (dish_->getTag() != kGlassDragged) return;
    dishLayer_->setPosition(p);
    const Vec2 at = hand_->getPosition();
    // With the hand at {170, 480} the box runs from x 90 to 250 and from y 360 to 560. It is
    // tested against the finger, not against the glass picture.
    const engine::Rect deliver = {at.x - kDeliverLeft, at.y - kDeliverBelow, kDeliverWidth, kDeliverHeight};
    if (deliver.containsPoint(p)) DeliverGlass();
    return;
  }
  carried_->setPosition({p.x, p.y + kCarriedAbove});
  const bool wanted = index + 1 == state_.wantedItem && shelfShown() == state_.wantedKind;
  // The pour starts during the drag, without a lift, as soon as the item's box meets the hand's at
  // the glass.
  if (wanted && state_.glassEmpty && carried_->getBoundingBox().intersectsRect(hand_->getBoundingBox())) Pour(index);
}

void Phase20_JushView::DeliverGlass() {
  // Must come before the thanks, which it would otherwise silence.
  engine::AudioPlayer::instance().stopAllEffects();
  PlayEffect(kThankYou);
  dishLayer_->setLocalZOrder(kDishZ);
  // From here TryPickGlass refuses the glass and TryServe accepts a tap on the hand.
  dish_->setTag(kGlassAtGirl);
  hand_->stopAllActions();
  PulseHand();
  dishLayer_->setScale(kDeliveredScale);
  dishLayer_->setPosition(kDeliveredAt);
  hand_->setPosition(kHandToServe);
}

void Phase20_JushView::Pour(int index) {
  using namespace engine;
  const int shelf = shelfShown();
  PlayEffect(kPourSound);
  bubble_->setPosition(kOffStage);
  hand_->setPosition(kOffStage);
  carried_->setRotation(kPourRotation);
  carried_->setPosition(kPourItemAt[shelf]);
  pourEffect_->setPosition(kPourEffectAt[shelf]);
  // Cleared while the finger is still down, so further moves do not pull the item from the glass
  // and the lift does not send it back a second time.
  carried_->setTag(kNothingCarried);
  // The stream runs for 1 s and the item returns in 0.4 s, so the drag hint starts at 1.4 s. The
  // last second does nothing but keep this action running, which refuses new touches until 2.4 s.
  carried_->runAction(Sequence::create(DelayTime::create(kPourSeconds), CallFunc::create([this] {
                                         pourEffect_->setPosition(kOffStage);
                                         AudioPlayer::instance().stopAllEffects();
                                       }),
                                       MoveTo::create(kPourReturn, shelfItem(index + 1)->getPosition()),
                                       Place::create(kOffStage), CallFunc::create([this, index] {
                                         shelfItem(index + 1)->setVisible(true);
                                         StartDragHint();
                                       }),
                                       DelayTime::create(kAfterPour)));
  // Set at once, so the same drag cannot pour again and a later pick leaves the liquid's picture
  // alone.
  state_.glassEmpty = false;
  liquid_->runAction(ScaleTo::create(kLiquidGrow, 1.0f));
}

void Phase20_JushView::onTouchesEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  using namespace engine;
  // Undoes the hideUI of a pick; it runs on every lift, whatever was held.
  panel->showUI();
  LogTouchPoint();
  const int index = carried_->getTag();
  if (index == kNothingCarried) {
    if (dish_->getTag() != kGlassDragged) return;
    // Released short of the girl: back on the counter, and the drag hint again.
    dishLayer_->setLocalZOrder(kDishZ);
    // The layer was built at {0, 0} with its pieces placed inside it, so its origin is the counter
    // position.
    dishLayer_->runAction(MoveTo::create(kFlyBack, {0, 0}));
    dish_->setTag(kGlassOnCounter);
    hand_->stopAllActions();
    hand_->setPosition(kOffStage);
    PulseHand();
    // The delay runs on the hand itself, so lifting the glass again within 0.2 s cancels this hint
    // through stopAllActions.
    hand_->runAction(
        Sequence::create(DelayTime::create(kHandBackAfter), CallFunc::create([this] { StartDragHint(); })));
    return;
  }
  // The item was let go before a pour. The hand leaves the glass and returns to the wanted item as
  // the carried one reaches the shelf, both after 0.2 s; with the other shelf up it stays away.
  if (state_.glassEmpty) {
    hand_->setPosition(kOffStage);
    if (shelfShown() == state_.wantedKind)
      backgroundSprite->runAction(
          Sequence::create(DelayTime::create(kHandBackAfter), CallFunc::create([this] { HandOnWantedItem(); })));
  }
  carried_->setTag(kNothingCarried);
  carried_->runAction(FlyBack(index, kFlyBack));
}

// To be run on carried_. The shelf item is shown only after the carried picture has gone off
// stage, so the item is never seen twice.
engine::FiniteTimeAction* Phase20_JushView::FlyBack(int index, float seconds) {
  using namespace engine;
  return Sequence::create(MoveTo::create(seconds, shelfItem(index + 1)->getPosition()), Place::create(kOffStage),
                          CallFunc::create([this, index] { shelfItem(index + 1)->setVisible(true); }));
}

// Going through onTouchesEnded also brings back the panel's buttons, which picking an item or the
// glass had hidden.
void Phase20_JushView::ListenToCancelledTouches() {
  // A touch the engine cancels (its finger pressed again after a lost release) lets go of what it
  // held as a lift does: else the item would stay carried with its shelf place empty, or the
  // glass raised above the counter, until the next touch took something else.
  if (engine::TouchListener* touches = getTouchListener())
    touches->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchesEnded(t, e); };
}
