/*
 * Runs the level's play scene: it builds the restaurant and the tool panel, then routes touches by
 * state_.step. init() builds the pictures and starts the entry; a touch on an icon sets the step,
 * moves do that tool's work, and a touch end or ToolCompleted() sets the step back to kNoTool. The
 * glass and the two towels are played out here, while the burger and the robot hand their touches
 * to the popup handlers. The done flags in state_ outlast each gesture, and the level ends once
 * all five are set. Most calls read state_.step, so when it is set and cleared matters throughout.
 */
#include "jobs/restaurant/Phase5_Eating.h"

#include <cstdint>
#include <span>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "jobs/restaurant/HUDProgressLayer.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SkeletonSprite.h"

using namespace engine;

namespace {

constexpr int kLevel = 9;
constexpr int kFirstSliceTag = 100;

// z-orders in the layer.
constexpr int kDragObjectZ = 2;
constexpr int kTableBurgerZ = 3;
// Local z puts the markers behind their parent; the global z below puts them behind the whole
// scene.
constexpr int kFaceMarkerZ = -1;
constexpr float kFaceMarkerGlobalZ = -10;  // drawn beneath everything: they only count the rubbing

constexpr Vec2 kMouthPoint = Phase5_Eating::kMouthPoint;
// The juice glass is carried off the finger; the boy drinks once its box holds this point.
constexpr Vec2 kGlassOffset = {-40, 70};
// The glass hangs from its left middle (anchor 0, 0.5), 40 left of the finger. Its box can
// therefore hold x 539 only while the finger's x is at most 579, and it is centred on y 541 with
// the finger at 471.
constexpr Vec2 kGlassTarget = {539, 541};

// ---- the scenery ---------------------------------------------------------------------------------

constexpr ScenePiece kBackground = {"Phase5_Ipad.jpg", {384, 512}, 0};
constexpr ScenePiece kChair = {"Phase5_Chair.png", {534, 394}, 0};
constexpr const char* kBoyJson = "Boy.json";
constexpr const char* kBoyAtlas = "Boy.atlas";
constexpr Vec2 kBoyAt = {525, 128};
constexpr float kBoyScale = 1.2f;
constexpr const char* kFaceImage = "Boy_face.png";
// The face picture follows this bone, so the markers inside it move with the boy's head.
constexpr const char* kFaceBone = "bone24";
constexpr Vec2 kFaceAnchor = {0.5f, 0};
constexpr const char* kFaceDirtImages[2] = {"Phase5_Dirt_1_On_Face.png", "Phase5_Tirt_2_On_Table.png"};
constexpr Vec2 kFaceDirtAt[2] = {{52, 26}, {128, 22}};  // in the face picture
constexpr const char* kBodyDirtImage = "Phase5_Dirt_1_On_Face.png";  // unscaled
constexpr ScenePiece kTable = {"Phase5_Table.png", {510, -171}, 0};
constexpr float kTableScale = 3;
constexpr ScenePiece kVase = {"Phase5_Flower Was.png", {704, 455}, 0};
constexpr ScenePiece kPlate = {"Phase5_Plate on Table.png", {457, 373}, 0};
constexpr ScenePiece kSalt = {"Phase5_salt.png", {268, 388}, 0};
// The order is the spot number: cleaned[], the hint arrows and tableDirt_ all use the same index.
// Two entries share an image, so only the index tells them apart.
constexpr ScenePiece kTableDirt[Phase5_Eating::kSpots] = {
    {"Phase5_Dirt_1_On_Table.png", {607, 273}, 0},
    {"Phase5_Dirt_2_On_Table.png", {314, 261}, 0},
    {"Phase5_Dirt_1_On_Table.png", {453, 262}, 0},
};
// These apply to the third patch alone, index 2.
constexpr float kTableDirt2Scale = 0.5f, kTableDirt2Rotation = 90;
// The lamp hangs from the top: its height is an inset above the design point, unscaled.
constexpr ScenePiece kLamp = {"Phase5_Lamp.png", {280, 838}, 0};
constexpr float kLampInsets = 2.8f;
// The finished burger on the plate, hidden (scale 0) until the recipe is done.
constexpr const char* kBunBottomImage = "Phase5_bread_bottom_1-hd copy.png";
constexpr const char* kBunTopImage = "Phase5_bread_top_1-hd.png";
constexpr Vec2 kTableBurgerAt = {458, 370};
constexpr Vec2 kTableBurgerTopAt = {71, 120};  // unscaled, in the bun

// What the body towel must cover: two spots on the face (the boy's slots draw their dirt), one on
// his shirt (the body dirt sprite).
constexpr Vec2 kBodySpots[Phase5_Eating::kSpots] = {{465, 563}, {555, 564}, {516, 431}};
// Same order as faceMarkers_: slot k fades while marker k counts the rubbing.
constexpr const char* kFaceDirtSlots[2] = {"Dirt_1_On_Face", "Tirt_2_On_Table"};
// The boy's own glass, shown by his drink animation and hidden once he has drunk.
constexpr const char* kDrinkSlots[] = {"Phase5_Glass Back", "Phase5_Glass front", "Phase5_Straw-1",
                                       "Phase5_Strawberry Juice top"};

// ---- the tool panel ------------------------------------------------------------------------------

constexpr ScenePiece kToolPanel = {"Phase4_HairPanel.png", {100, 537}, 0};
// One row for each tool, read as kToolLines[t - 1].
struct ToolLine {
  const char* icon;
  Vec2 home;  // after the entry; the icon starts 300 to the left
  // The entry moves only x, so this stays in the resting height: with a screen factor of 1 the
  // burger icon rests at 822 - 15 = 807.
  float startDropY;  // unscaled, added to the home height
  const char* dragImage;
  float dragScale;
  Vec2 dragAnchor;
  const char* firstVoice;  // on the first pick; null: the popup has its own
};
// The rows must stay in the order of the Tool enum, because the index is all that links a row to
// its tool.
constexpr ToolLine kToolLines[Phase5_Eating::kTools] = {
    {"Phase5_burger.png", {85, 822}, -15, "Phase4_Hair_pimple remover.png", 0.5f, {0, 0.5f}, nullptr},
    {"Phase5_Juice Glass.png", {78, 683}, -10, "Phase5_Glass Back.png", 0.5f, {0, 0.5f}, "Let's Offer Some Drink.mp3"},
    {"Phase5_Towel on Body.png", {91, 551}, -10, "Phase5_Towel_Usable.png", 1, {0.5f, 0}, "Wipe the Dirt.mp3"},
    {"Phase5_Towel on Table.png",
     {90, 412},
     5,
     "Phase5_Towel on Table for use.png",
     1,
     {0.5f, 0},
     "It's time to clean the table.mp3"},
    {"Phase5_Robot.png", {89, 279}, 10, "Phase4_Hair_Stone01.png", 1, {0, 0}, nullptr},
};
// Used both for the start offset and for the entry move, each times the same screen factor, so the
// two cancel and the icon lands on its home x.
constexpr float kIconEntryShift = 300;
constexpr Vec2 kDragObjectAt = {100, 829};
constexpr Vec2 kGlassAt = {384, 512};
constexpr const char* kTickImage = "Common_Right.png";

// The glass's parts, in the glass (and the juice top in the juice fill).
struct GlassPart {
  const char* image;
  Vec2 position;
  Vec2 anchor;
};
// The juice top is a child of this sprite, so its position counts from the fill's corner and not
// from the glass's.
constexpr GlassPart kJuiceFill = {"Phase5_Strawberry Juice fill.png", {75, 7}, {0.5f, 0}};
constexpr GlassPart kJuiceTop = {"Phase5_Strawberry Juice top.png", {76, 145}, {0.5f, 0}};
constexpr GlassPart kGlassFront = {"Phase5_Glass front.png", {74, 56}, {0.5f, 0.5f}};
constexpr GlassPart kStraw = {"Phase5_Straw-1.png", {24, 125}, {0.5f, 0.5f}};

// ---- hints ----------------------------------------------------------------------------------------

constexpr const char* kArrowImage = "Common_hint_Arrow.png";
constexpr Vec2 kArrowAt = {384, 512};
constexpr float kArrowBob = 10, kArrowBobSeconds = 0.5f;
// The arrows of each held tool: shown while their spot (none: always) is not cleaned, beside it.
struct HintLine {
  int step;
  // For the towels this must equal the spot, since CleanSpot() hides arrows_[d] by the spot's
  // number.
  int arrow;
  int spot;  // -1: shown whatever is cleaned
  Vec2 at;
  bool flipped;
};
// The sums repeat the spot coordinates of kBodySpots and kTableDirt plus an offset, so moving a
// spot means changing its row here too.
constexpr HintLine kHints[] = {
    {Phase5_Eating::kGlass, 0, -1, {kMouthPoint.x + 80, kMouthPoint.y - 20}, false},
    {Phase5_Eating::kBodyTowel, 0, 0, {465 - 50, 563 - 15}, true},
    {Phase5_Eating::kBodyTowel, 2, 2, {516 + 70, 431}, false},
    {Phase5_Eating::kBodyTowel, 1, 1, {555 + 50, 564 - 20}, false},
    {Phase5_Eating::kTableTowel, 0, 0, {607 + 70, 273}, false},
    {Phase5_Eating::kTableTowel, 2, 2, {453 + 70, 262}, false},
    {Phase5_Eating::kTableTowel, 1, 1, {314 + 70, 261}, false},
};

// ---- timings -------------------------------------------------------------------------------------

constexpr float kEntryInputOff = 2.0f;
// The fifth icon starts at 0.4 s and lands at 0.9 s, well inside the 2 s for which input is off.
constexpr float kIconEntryStagger = 0.1f, kIconEntrySeconds = 0.5f, kIconEntryElasticPeriod = 2.0f;
constexpr float kReleaseInputOff = 0.5f;
// Shorter than both kReleaseInputOff and kCompletedInputOff, so the icon is back before the panel
// can be touched again.
constexpr float kBackToIconSeconds = 0.3f;
// One length for the whole drink: input off, the boy's glass hidden, the burst and the tool's
// completion all wait for it.
constexpr float kDrinkSeconds = 3.0f;
constexpr float kCompletedInputOff = 0.5f;
constexpr float kPhaseBurstDelay = 0.3f;
constexpr float kLeveldoneDelay = 1.5f;
constexpr float kBodyRubSoundSeconds = 0.5f, kTableRubSoundSeconds = 0.7f;

// Rubbing: each covered move takes this much off the dirt; a spot below kCleanBelow is clean.
constexpr int kRubOpacityStep = 2;
// From 255 in steps of 2, the 78th covered move leaves 99, and the 79th finds it below 100 and
// cleans the spot.
constexpr int kCleanBelow = 100;
// Over the same 78 moves the boy's slot loses 0.78 of its alpha; HideSlot() then removes what is
// left.
constexpr float kRubSlotAlphaStep = 0.01f;
constexpr Vec2 kBodyTowelBurst = {510, 555};
constexpr Vec2 kTableTowelBurst = {464, 278};

// ---- sounds and animations -----------------------------------------------------------------------

constexpr const char* kToolEntrySound = "tool entry.mp3";
constexpr const char* kBoySad = "boy_1_sad.mp3";
constexpr const char* kBoyHappy = "boy_1_happy.mp3";
constexpr const char* kBoyLaugh = "boy_1_laugh.mp3";
constexpr const char* kBoyDrink = "boy_1_drink.mp3";
constexpr const char* kClap = "clap.mp3";
constexpr const char* kRubSound = "table clean.mp3";
constexpr const char* kTableCleanVoice = "Look so Clean.mp3";
constexpr int kBoyTrack = Phase5_Eating::kBoyTrack;
// The boy's chains on his track, each followed by "Idle_EB" looping.
constexpr const char* kIdleLoop = "Idle_EB";
constexpr const char* kLookAtPanel[] = {"Look_Pannel_Happy"};
constexpr const char* kDrinking[] = {"Drink", "Idle_EB"};
constexpr const char* kGlassTakenAway[] = {"Drink_Step_3"};
constexpr const char* kLaugh[] = {"Laugh"};
constexpr const char* kClapping[] = {"Clap"};
// The random idles, by the draw modulo 4.
constexpr const char* kLookDown[] = {"Down"};
constexpr const char* kHappy[] = {"Happy_EB"};

// The position and anchor are in the parent's space. The sprite is returned so that it can be the
// parent of another part.
Sprite* addGlassPart(Node* parent, const GlassPart& part) {
  Sprite* sprite = createSpriteOrEmpty(parent, part.image, part.position);
  sprite->setAnchorPoint(part.anchor);
  return sprite;
}

}  // namespace

void Phase5_Eating::ScaleOnScreen(Node* node, float scale) {
  node->setScale(scale * ScreenFactorX(), scale * ScreenFactorY());
}

// ---- creation ------------------------------------------------------------------------------------

bool Phase5_Eating::init() {
  // Nothing of this scene is built if the frame fails.
  if (!InitFrame(kLevel)) return false;
  sliceTag_ = kFirstSliceTag;

  CreateScenery();
  CreateTool();
  CreateBurgerLayer();
  CreatPalneLayer();
  CreateHintArrows();

  FinishFrame({background_});
  // Comes last because it moves the icons made by CreateTool() and animates the boy made by
  // CreateScenery().
  ToolEntry();
  return true;
}

void Phase5_Eating::CreateScenery() {
  background_ = AddPiece(this, kBackground);
  AddPiece(this, kChair);

  // May give null; the code that calls the boy directly tests boy_ first, and the level can still
  // be played without him.
  boy_ = SkeletonNode::createWithFile(kBoyJson, kBoyAtlas, 1);
  Node* face = nullptr;
  if (boy_) {
    boy_->setPosition(kBoyAt);
    ScaleOnScreen(boy_, kBoyScale);
    addChild(boy_);
    boy_->setAnimation(kBoyTrack, "Idle", true);
    if (SkeletonSprite* follower = SkeletonSprite::create(kFaceImage, boy_)) {
      follower->AttachBone(kFaceBone);
      follower->setAnchorPoint(kFaceAnchor);
      // Invisible: the picture is there only to carry the markers along with the bone.
      follower->setOpacity(0);
      face = follower;
    }
  }
  // Without the boy or his face picture the markers still count the rubbing, so the towel can
  // be finished.
  if (!face) face = createSpriteOrEmpty(this, kFaceImage, kBodySpots[0], kFaceMarkerZ);
  for (int k = 0; k < 2; ++k) {
    // Where a marker stands plays no part in the rubbing, as RubSpots() tests kBodySpots. Only its
    // opacity and visibility are used.
    faceMarkers_[k] = createSpriteOrEmpty(face, kFaceDirtImages[k], kFaceDirtAt[k], kFaceMarkerZ);
    faceMarkers_[k]->setGlobalZOrder(kFaceMarkerGlobalZ);
  }
  bodyDirt_ = createSpriteOrEmpty(this, kBodyDirtImage, kBodySpots[2]);
  bodyDirt_->setScale(1);

  ScaleOnScreen(AddPiece(this, kTable), kTableScale);
  AddPiece(this, kVase);
  AddPiece(this, kPlate);
  AddPiece(this, kSalt);
  for (int d = 0; d < kSpots; ++d) tableDirt_[d] = AddPiece(this, kTableDirt[d]);
  ScaleOnScreen(tableDirt_[2], kTableDirt2Scale);
  tableDirt_[2]->setRotation(kTableDirt2Rotation);
  Sprite* lamp = AddPiece(this, kLamp);
  // Only y is set again; the x from AddPiece() stays. The design height scales with the screen,
  // and the inset is added after that.
  lamp->setPositionY(kLamp.position.y * ScreenFactorY() + kLampInsets * static_cast<float>(I5_Height));

  tableBurger_ = createSpriteOrEmpty(this, kBunBottomImage, kTableBurgerAt, kTableBurgerZ);
  // The top half is a child of the bottom half, so one scale of 0 hides both and one later scale
  // shows both.
  tableBurger_->setScale(0);
  createSpriteOrEmpty(tableBurger_, kBunTopImage, kTableBurgerTopAt, kTableBurgerZ);
}

// Works in three passes: the icons, the hidden finger objects, then the ticks. The ticks are
// children of the icons, so they slide in, hide and show with them.
void Phase5_Eating::CreateTool() {
  AddPiece(this, kToolPanel);
  const float fx = ScreenFactorX(), fy = ScreenFactorY();
  for (int t = 1; t <= kTools; ++t) {
    const ToolLine& line = kToolLines[t - 1];
    Sprite* icon = createSpriteOrEmpty(this, line.icon, {0, 0});
    // Set after creation because the x shift scales with the screen while startDropY does not.
    icon->setPosition((line.home.x - kIconEntryShift) * fx, line.home.y * fy + line.startDropY);
    nodes(t).icon = icon;
  }
  for (int t = 1; t <= kTools; ++t) {
    const ToolLine& line = kToolLines[t - 1];
    Sprite* object = createSpriteOrEmpty(this, line.dragImage, t == kGlass ? kGlassAt : kDragObjectAt, kDragObjectZ);
    ScaleOnScreen(object, line.dragScale);
    object->setAnchorPoint(line.dragAnchor);
    // Hiding the object hides its children too, so the glass parts added below need no flag of
    // their own.
    object->setVisible(false);
    nodes(t).dragObject = object;
    if (t == kGlass) {
      // The dragged image is only the back of the glass; the juice, the front and the straw are
      // laid over it as children and travel with it.
      Sprite* fill = addGlassPart(object, kJuiceFill);
      addGlassPart(fill, kJuiceTop);
      addGlassPart(object, kGlassFront);
      addGlassPart(object, kStraw);
    }
  }
  for (int t = 1; t <= kTools; ++t) {
    Sprite* icon = nodes(t).icon;
    const Size size = icon->getContentSize();
    // Half the content size is the icon's centre in its own space, whatever scale the icon has.
    Sprite* tick = createSpriteOrEmpty(icon, kTickImage, {size.width / 2, size.height / 2});
    tick->setVisible(false);
    nodes(t).tick = tick;
  }
}

void Phase5_Eating::CreateHintArrows() {
  for (Sprite*& arrow : arrows_) {
    arrow = createSpriteOrEmpty(this, kArrowImage, kArrowAt, kArrowZ);
    // The two moves add up to zero, so the arrow does not drift however long it runs. One round
    // takes 1 s.
    arrow->runAction(RepeatForever::create(Sequence::create(MoveBy::create(kArrowBobSeconds, Vec2(-kArrowBob, 0)),
                                                            MoveBy::create(kArrowBobSeconds, Vec2(kArrowBob, 0)))));
    arrow->setVisible(false);
  }
}

void Phase5_Eating::LowerPopupLayers() {
  // Needs both popup layers and the arrows to exist, so it may be called only after init() has
  // built them.
  rocketLayer_->setLocalZOrder(kBeneathResultZ);
  burgerLayer_->setLocalZOrder(kBeneathResultZ);
  // The bun's hint, lifted over the burger popup while a slice is held, goes beneath with it.
  arrows_[0]->setLocalZOrder(kArrowZ);
}

// Only the towels have dirt; the other tools give null. RubSpots() and CleanSpot() use the result
// untested, so they must be called with a towel.
Sprite* Phase5_Eating::dirt(int t, int spot) const {
  if (t == kBodyTowel) return spot < 2 ? faceMarkers_[spot] : bodyDirt_;
  if (t == kTableTowel) return tableDirt_[spot];
  return nullptr;
}

// ---- the entry -----------------------------------------------------------------------------------

void Phase5_Eating::ToolEntry() {
  PlayEffect(kToolEntrySound);
  PlayEffect(kBoySad);
  // Input is off from the first frame of the slide; the timed call at the end decides when it
  // comes back.
  Touch_Disable();
  for (int t = 1; t <= kTools; ++t) {
    nodes(t).icon->runAction(Sequence::create(
        DelayTime::create(kIconEntryStagger * static_cast<float>(t - 1)),
        EaseElasticOut::create(MoveBy::create(kIconEntrySeconds, Vec2(kIconEntryShift * ScreenFactorX(), 0)),
                               kIconEntryElasticPeriod)));
  }
  hud()->StartProgress();
  ScheduleIdle();
  PlayAnimationChain(boy_, kBoyTrack, kLookAtPanel, kIdleLoop);
  // The fade that brings the scene in switches input on at its end, before these 2 s are over.
  DisableTouchFor(kEntryInputOff);
}

// ---- touches -------------------------------------------------------------------------------------

bool Phase5_Eating::onTouchesBegan(Touch* touch, Event* /*event*/) {
  // The tests run from the narrowest step to the widest. The third branch takes any other step
  // while the rocket popup is closed, so BurgerTouchBegan() can also be reached with the glass or
  // a towel in hand.
  if (state_.step == kBurgerOnPlate) TableBurgerTouchBegan();
  else if (state_.step == kNoTool) PickTool();
  else if (!state_.rocketOpen) BurgerTouchBegan(touch);
  else RocketTouchBegan(touch);
  return true;
}

void Phase5_Eating::PickTool() {
  const Vec2 p = touchPoint();
  for (int t = 1; t <= kTools; ++t) {
    ToolNodes& n = nodes(t);
    // An opacity of 254 marks a finished tool: ToolCompleted() sets it, the eye cannot tell it
    // from 255, and this test then passes the icon over.
    if (!n.icon->getBoundingBox().containsPoint(p) || n.icon->getOpacity() != 255) continue;
    // The popup tools leave here, before the step, the voice and the hints are set for a tool in
    // the finger.
    if (t == kBurger) return OpenBurger();
    if (t == kRobot) return OpenRocketPopup();
    hud()->ShowButtons(false);
    Eye_Rotation_Began();
    Tap_Sound();
    // Must come before ShowHint() and setBeganAnim(), which both read the step to choose their
    // arrows and pose.
    state_.step = t;
    // The flag outlasts a release, so picking the tool up a second time is silent.
    if (!progress(t).voicePlayed) {
      progress(t).voicePlayed = true;
      PlayVoice(kToolLines[t - 1].firstVoice);
    }
    ShowHint();
    setBeganAnim();
    n.icon->setVisible(false);
    n.dragObject->setVisible(true);
    n.dragObject->setPosition(p);
    return;
  }
}

void Phase5_Eating::onTouchesMoved(Touch* /*touch*/, Event* /*event*/) {
  if (state_.step == kGlass) MoveGlass();
  else if (state_.step == kBodyTowel || state_.step == kTableTowel) RubSpots(state_.step);
  else PopupTouchMoved();
}

void Phase5_Eating::onTouchesEnded(Touch* /*touch*/, Event* /*event*/) {
  // Every touch end shows the three buttons, whatever the step (a result popup covers them).
  hud()->ShowButtons(true);
  // A tool that completed during the gesture has already set the step to kNoTool, so it is not
  // sent back a second time.
  if (state_.step == kGlass || state_.step == kBodyTowel || state_.step == kTableTowel) ReleaseTool();
  PopupTouchEnded();
  LogTouchPoint();
}

// The tool goes back to the panel unfinished; what it did stays done.
void Phase5_Eating::ReleaseTool() {
  Eye_Rotation_End();
  HideHint();
  setToIdelAnimation();
  DisableTouchFor(kReleaseInputOff);
  BackToPanel(state_.step);
  // Cleared last, because setToIdelAnimation() and BackToPanel() above still need to know which
  // tool was held.
  state_.step = kNoTool;
}

void Phase5_Eating::BackToPanel(int t) {
  ToolNodes& n = nodes(t);
  // The target is the icon's position now, which is its resting place once the entry is over.
  n.dragObject->runAction(Sequence::create(MoveTo::create(kBackToIconSeconds, n.icon->getPosition()), Hide::create()));
  // Waits as long as the flight lasts, so the icon appears just as the finger object hides.
  n.icon->runAction(Sequence::create(DelayTime::create(kBackToIconSeconds), Show::create()));
}

// ---- the juice glass -----------------------------------------------------------------------------

void Phase5_Eating::MoveGlass() {
  Sprite* glass = nodes(kGlass).dragObject;
  glass->setPosition(touchPoint() + kGlassOffset);
  // Until the glass reaches the boy, a move only carries it along.
  if (!glass->getBoundingBox().containsPoint(kGlassTarget)) return;

  HideHint();
  progress(kGlass).cleaned[0] = true;
  // The drink animation shows the boy's own glass, so the dragged one must go.
  glass->setVisible(false);
  PlayEffect(kBoyDrink);
  if (boy_) boy_->clearTracks();
  PlayAnimationChain(boy_, kBoyTrack, kDrinking, kIdleLoop);
  runAction(Sequence::create(DelayTime::create(kDrinkSeconds), CallFunc::create([this] {
                               for (const char* slot : kDrinkSlots) HideSlot(boy_, slot);
                             })));
  // The step stays kGlass for these 3 s because ToolCompleted() reads it at the end; with input
  // off, no further move can start the drink again.
  DisableTouchFor(kDrinkSeconds);
  scheduleOnce(&Phase5_Eating::ToolCompleted, kDrinkSeconds);
  particles()->ResetParticle(false, kMouthPoint, kDrinkSeconds);
}

// ---- the towels ----------------------------------------------------------------------------------

void Phase5_Eating::RubSpots(int t) {
  Sprite* towel = nodes(t).dragObject;
  towel->setPosition(touchPoint());
  const Rect box = towel->getBoundingBox();
  for (int d = 0; d < kSpots; ++d) {
    Sprite* spotDirt = dirt(t, d);
    // The face markers' positions are in the face picture, (52, 26) for example, so the body towel
    // is tested against fixed scene points. The table dirt is a child of the layer and gives its
    // own position.
    const Vec2 spot = t == kBodyTowel ? kBodySpots[d] : spotDirt->getPosition();
    // A cleaned spot is invisible, so this also keeps it from being counted twice.
    if (!box.containsPoint(spot) || !spotDirt->isVisible()) continue;
    // Moves arrive far faster than the sound plays; the latch lets one sound run until setSound()
    // stops it 0.5 or 0.7 s later.
    if (!state_.rubLatch) {
      state_.rubLatch = true;
      rubSound_ = AudioPlayer::instance().playEffect(kRubSound, false, 1.0f, 0.0f, 1.0f);
      scheduleOnce(&Phase5_Eating::setSound, t == kBodyTowel ? kBodyRubSoundSeconds : kTableRubSoundSeconds);
    }
    if (spotDirt->getOpacity() < kCleanBelow) {
      CleanSpot(t, d);
      // The third spot finished the tool: the rest of this gesture does nothing.
      if (state_.step != t) return;
      continue;
    }
    // The test above lets only 100 or more reach this line, so the result is at least 98 and
    // cannot wrap round in 8 bits.
    spotDirt->setOpacity(static_cast<uint8_t>(spotDirt->getOpacity() - kRubOpacityStep));
    if (t == kBodyTowel && d < 2 && boy_) {
      // The marker only counts; this slot is the dirt the player sees fading on the face.
      if (SkeletonSlot* slot = boy_->findSlot(kFaceDirtSlots[d])) slot->setAlpha(slot->getAlpha() - kRubSlotAlphaStep);
    }
  }
}

void Phase5_Eating::CleanSpot(int t, int d) {
  arrows_[d]->setVisible(false);
  progress(t).cleaned[d] = true;
  dirt(t, d)->setVisible(false);
  if (t == kBodyTowel && d < 2) HideSlot(boy_, kFaceDirtSlots[d]);
  int& count = t == kBodyTowel ? state_.bodyCount : state_.tableCount;
  // Compares the count before adding: 0 and 1 return, 2 goes on as the third spot. The counts are
  // kept when the towel is released, so the spots may be cleaned over several pickups.
  if (count++ != kSpots - 1) return;
  StopVoice();
  if (t == kBodyTowel) {
    particles()->ResetParticle(false, kBodyTowelBurst, 0);
  } else {
    PlayVoice(kTableCleanVoice);
    particles()->ResetParticle(false, kTableTowelBurst, 0);
  }
  // Runs at once and sets the step to kNoTool, which is how RubSpots() learns that it must stop.
  ToolCompleted();
}

void Phase5_Eating::setSound(float /*dt*/) {
  // Without this reset the rubbing would make no sound after the first time.
  state_.rubLatch = false;
  AudioPlayer::instance().stopEffect(rubSound_);
}

// ---- a tool done, the level done -----------------------------------------------------------------

void Phase5_Eating::ToolCompleted(float /*dt*/) {
  // Called directly by CleanSpot() and by timer after the drink. Steps outside 1 to 5, such as
  // kNoTool or kBurgerOnPlate (11), are ignored. The tool is kept in t because the step is cleared
  // before the end.
  const int t = state_.step;
  if (t < 1 || t > kTools) return;
  HUDProgressLayer* h = hud();
  FadeLevelButtonIn();
  h->GetLevelButton()->setVisible(true);
  h->GetNextButton()->setVisible(false);  // until the next touch end

  // Clears the boy's tracks, so it must come before the laugh or clap is started below.
  Eye_Rotation_End();
  HideHint();
  DisableTouchFor(kCompletedInputOff);

  BackToPanel(t);
  ToolNodes& n = nodes(t);
  // The tick waits for the icon, which is hidden until the finger object has flown back.
  n.tick->runAction(Sequence::create(DelayTime::create(kBackToIconSeconds), Show::create()));
  n.icon->setOpacity(254);
  progress(t).done = true;
  state_.step = kNoTool;

  // Picking the tool up stopped the idle timer. Starting it afresh also gives the laugh or clap a
  // full interval before an idle can cut in.
  ScheduleIdle();
  const bool laughs = random32() % 2 == 1;
  PlayEffect(laughs ? kBoyLaugh : kClap);
  // Both spans have the fixed length 1 and so the same type. If one chain gets a second animation,
  // the two types differ and the choice no longer compiles.
  PlayAnimationChain(boy_, kBoyTrack, laughs ? std::span(kLaugh) : std::span(kClapping), kIdleLoop);

  // The first unfinished tool ends the function here; only the fifth completion, in whatever
  // order, gets past the loop.
  for (const State::ToolProgress& p : state_.tools)
    if (!p.done) return;
  hud()->TasksDone();
  particles()->ResetParticle(true, Vec2(0, 0), kPhaseBurstDelay);
  scheduleOnce(&Phase5_Eating::Leveldone, kLeveldoneDelay);
}

void Phase5_Eating::Leveldone(float /*dt*/) {
  // Beneath the HUD, and so beneath the result popup.
  particles()->setLocalZOrder(kBeneathResultZ);
  hud()->Levelcompleted();
}

// ---- the boy -------------------------------------------------------------------------------------

void Phase5_Eating::ScheduleIdle() {
  // Removing the old timer first leaves a single one, counting its new interval from now.
  unschedule(&Phase5_Eating::IdelAnimation);
  schedule(&Phase5_Eating::IdelAnimation, RestaurantIdleInterval());
}

void Phase5_Eating::IdelAnimation(float /*dt*/) {
  // The timer keeps running under an open popup; only this turn is skipped.
  if (state_.burgerOpen || state_.rocketOpen) return;
  // Draws 0 and 1 both look down, so that comes half the time; 2 is happy and 3 looks at the panel
  // with the sad sound, a quarter each.
  const uint32_t r = random32() % 4;
  if (boy_) boy_->clearTracks();
  if (r == 2) PlayEffect(kBoyHappy);
  if (r == 3) PlayEffect(kBoySad);
  PlayAnimationChain(boy_, kBoyTrack,
                     r < 2    ? std::span(kLookDown)
                     : r == 2 ? std::span(kHappy)
                              : std::span(kLookAtPanel),
                     kIdleLoop);
}

void Phase5_Eating::setBeganAnim() {
  // No idle may replace the held pose. setToIdelAnimation() or ToolCompleted() starts the timer
  // again.
  unschedule(&Phase5_Eating::IdelAnimation);
  if (!boy_) return;
  boy_->clearTracks();
  boy_->setAnimation(kBoyTrack, state_.step == kGlass ? "Drink_Step_2" : kIdleLoop, true);
}

void Phase5_Eating::setToIdelAnimation(float /*dt*/) {
  // Reads the step, so it must run before the step is cleared. Only a glass taken back unfinished
  // has its own animation.
  if (state_.step == kGlass) PlayAnimationChain(boy_, kBoyTrack, kGlassTakenAway, kIdleLoop);
  else if (boy_) boy_->setAnimation(kBoyTrack, kIdleLoop, true);
  ScheduleIdle();
}

void Phase5_Eating::Eye_Rotation_Began() { state_.looking = true; }

void Phase5_Eating::Eye_Rotation_End() {
  // Without a matching Eye_Rotation_Began() nothing happens, so a second call cannot clear an
  // animation started since.
  if (!state_.looking) return;
  state_.looking = false;
  if (!boy_) return;
  boy_->stopAllActions();
  // The boy is left with no animation, so the caller must start one next, as ReleaseTool() and
  // ToolCompleted() do.
  boy_->clearTracks();
}

// ---- hints, voices, sounds -----------------------------------------------------------------------

void Phase5_Eating::ShowHint() {
  for (const HintLine& hint : kHints) {
    // A towel picked up again points only at what is left: with body spot 0 cleaned, its row is
    // skipped and arrows 2 and 1 show.
    if (hint.step != state_.step || (hint.spot >= 0 && progress(state_.step).cleaned[hint.spot])) continue;
    Sprite* arrow = arrows_[hint.arrow];
    arrow->setLocalZOrder(kArrowZ);  // the bun's hint lifts arrow 0 over the burger popup
    arrow->setFlippedX(hint.flipped);
    arrow->setVisible(true);
    arrow->setPosition(hint.at);
  }
}

void Phase5_Eating::HideHint() {
  // They keep bobbing while hidden.
  for (Sprite* arrow : arrows_) arrow->setVisible(false);
}

void Phase5_Eating::PlayVoice(const char* file) {
  StopVoice();
  // With a null file the old voice is stopped and nothing new starts. The handle is kept so that
  // StopVoice() can end this voice later.
  if (file) currentVoice_ = AudioPlayer::instance().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void Phase5_Eating::StopVoice() { AudioPlayer::instance().stopEffect(currentVoice_); }

void Phase5_Eating::Tap_Sound() { TapSound(); }
