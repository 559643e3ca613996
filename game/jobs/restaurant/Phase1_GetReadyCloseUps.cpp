// Level 6's two close-ups, layers of the scene at z 101, scaled 0 while closed: her mouth (three
// bits brushed off her teeth with the close-up's toothbrush) and the juicer (the cap off, the three
// recipe fruits in, the milk, the blend, the glass filled, cream and a straw). Both keep their
// progress when closed.
#include <array>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/Animation.h"
#include "jobs/restaurant/HUDProgressLayer.h"
#include "jobs/restaurant/Phase1_GetReady.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/Popup.h"
#include "toolkit/VoiceOver.h"

using engine::Vec2;

namespace {

constexpr int kPopupZ = 101;
constexpr float kPopupSeconds = 0.5f;
constexpr const char* kWindowOpen = "pop up Window open.mp3";
constexpr const char* kWindowClose = "pop up Window close.mp3";
constexpr ScenePiece kVeil = {"Complete_PopupBg.png", {384, 512}, 0};
// Progress is stored in the sprites' own opacity: 255, 254 and 253 look the same on screen, but
// the tap tests compare them exactly. A fade or setOpacity on one of these sprites would therefore
// change which step it is in, not only its look.
constexpr uint8_t kReady = 255;
constexpr uint8_t kUsed = 254;  // a bit brushed off, a fruit in, the cap off, the milk poured
constexpr uint8_t kArmed = 254;  // the switch, the glass, the cone, the straw: usable
constexpr uint8_t kSpent = 253;  // and used

// A pulse from scale 1 to `peak` and back, 0.5 s each way, forever.
engine::Action* Pulse(float peak) {
  using namespace engine;
  // The second ScaleTo goes to 1, not to the scale the node had before, so this suits only nodes
  // whose rest scale is 1.
  return RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, peak), ScaleTo::create(0.5f, 1)));
}

// A step's item latched at `opacity`, what it runs stopped and its scale back at 1 (a pulse cut
// short).
void Latch(engine::Node* node, uint8_t opacity) {
  // Every action on the node is stopped, so a step has to latch first and start its own moves
  // afterwards; the other way round the new moves would be cancelled.
  node->setOpacity(opacity);
  node->stopAllActions();
  node->setScale(1);
}

// ---- the mouth ----------------------------------------------------------------------------------

constexpr ScenePiece kMouthPanel = {"Phase1_mouth-Panel.png", {384, 512 + 20}, 0};
constexpr ScenePiece kMouthClose = {"Phase1_mouth-Close.png", {700, 932}, 0};
constexpr ScenePiece kEyeBall = {"Phase1_mouth-eye_ball.png", {389, 512 + 10}, 0};
constexpr ScenePiece kEyeLenses[] = {{"Phase1_mouth-eye_lance.png", {280, 538}, 0},
                                     {"Phase1_mouth-eye_lance.png", {497, 534}, 0}};
constexpr ScenePiece kFace = {"Face.png", {386, 511 + 20}, 0};
constexpr float kFaceScale = 2;
constexpr ScenePiece kBrows[] = {{"Phase2_EB1.png", {289, 641}, 0}, {"Phase2_EB2.png", {510, 639}, 0}};
constexpr float kBrowScale = 0.75f;
constexpr ScenePiece kTeeth = {"Phase1_mouth-Teeths.png", {384, 407 - 40}, 0};
constexpr ScenePiece kTongue = {"Phase2_Toung.png", {379, 460 - 40}, 0};
constexpr ScenePiece kLowerBraces = {"Phase1_mouth-Lower Braces.png", {382, 282 - 40}, 0};
constexpr ScenePiece kUpperBraces = {"Phase1_mouth-Upper Braces.png", {387, 463 - 40}, 0};
constexpr ScenePiece kBits[] = {{"Phase1_mouth-Leaves_1.png", {412, 264 - 40}, 0},
                                {"Phase1_mouth-Leaves_2.png", {579, 343 - 40}, 0},
                                {"Phase1_mouth-Leaves_2.png", {368, 485 - 40}, 0}};
constexpr ScenePiece kFrontLine = {"Phase1_mouth-Front_Line.png", {389, 374 - 40}, 0};
// z 3 keeps the brush over the teeth and over a flying bit at z 2. The y here, 292, is only where
// it is built: OpenMouthPopup puts it at kPopupBrushRest, y 332, before the close-up grows.
constexpr ScenePiece kPopupBrush = {"Phase1_mouth-Brush 2.png", {282, 332 - 40}, 3};
constexpr Vec2 kPopupBrushAnchor = {0.3f, 0.5f};
// Where the brush goes back to when it is let go or the close-up opens again.
constexpr Vec2 kPopupBrushRest = {282, 332};

// The carried toothbrush hides, then flies home; its icon shows again (still ready).
constexpr float kCarriedBrushHides = 0.3f, kCarriedBrushHome = 0.5f, kCarriedBrushFlight = 0.3f, kIconBack = 0.3f;
constexpr float kOpenLock = 0.1f;
constexpr float kTeethVoiceDelay = 1.0f;
constexpr VoiceLine kTeethVoice = {"Clean the teeth.mp3", 2.5f};

// The brush head, the hidden hit box, sits ahead of the finger.
constexpr Vec2 kBrushHeadOffset = {180, -10};
constexpr const char* kBitOff = "weeds remove tool.mp3";
// The turn is 210 degrees plus up to 150 more, so a random value of 0.5 gives 210 + 75 = 285.
constexpr float kBitTurn = 210, kBitTurnSpread = 150, kBitTurnSeconds = 0.3f;
constexpr Vec2 kBitJump = {0, -30};
constexpr float kBitJumpSeconds = 0.5f, kBitJumpHeight = 50, kBitShrinkSeconds = 0.5f;
// Above the mouth's pieces at z 0, so the front line no longer covers a bit in flight, yet below
// the brush at z 3.
constexpr int kBitGoneZ = 2;
constexpr const char* kLookingClean = "Looking Clean.mp3";
constexpr float kCleanCloseDelay = 1.0f;
constexpr Vec2 kTeethBurst = {482, 802};
constexpr float kTeethBurstDelay = 1.5f;
constexpr float kBrushBackSeconds = 0.3f;

// The face: wobbles and bobs of 0.2 s each way.
constexpr float kWobble = 7, kBob = 1, kFaceBeat = 0.2f;

// The two turns are relative and cancel out only over a full cycle. Stopped halfway, the node
// stays tilted by up to 7 degrees, which is why whoever stops a wobble also sets the rotation back
// to 0.
engine::Action* Wobble() {
  using namespace engine;
  return RepeatForever::create(
      Sequence::create(RotateBy::create(kFaceBeat, kWobble), RotateBy::create(kFaceBeat, -kWobble)));
}

// Relative like the wobble: cut short, it leaves the piece up to 1 unit low, so StillFace writes
// the braces' positions back from their constants.
engine::Action* Bob() {
  using namespace engine;
  return RepeatForever::create(
      Sequence::create(MoveBy::create(kFaceBeat, Vec2(0, -kBob)), MoveBy::create(kFaceBeat, Vec2(0, kBob))));
}

// ---- the juicer ---------------------------------------------------------------------------------

constexpr ScenePiece kFruitPanel = {"Phase1_Fruit_pop_Panel.png", {384, 512}, 0};
constexpr ScenePiece kFruitClose = {"Phase1_mouth-Close.png", {700, 932 - 25}, 0};
// The index here is the fruit's number k, shared by kPieceImages, fruits_ and the values in
// recipeOrder. Both image tables must keep the same order, or a tapped fruit would drop a piece of
// another one.
constexpr const char* kFruitImages[6] = {"Phase1_Fruit_pop_Banana.png",     "Phase1_Fruit_pop_Kiwi.png",
                                         "Phase1_Fruit_pop_Orange.png",     "Phase1_Fruit_pop_Purple_Rasberry.png",
                                         "Phase1_Fruit_pop_Strawberry.png", "Phase1_Fruit_pop_Watermelon.png"};
constexpr const char* kPieceImages[6] = {"Phase1_Fruit_pop_Banana_3.png",     "Phase1_Fruit_pop_Kiwi_1.png",
                                         "Phase1_Fruit_pop_Orange_1.png",     "Phase1_Fruit_pop_Purple_Rasberry_1.png",
                                         "Phase1_Fruit_pop_Strawberry_1.png", "Phase1_Fruit_pop_Watermelon_1.png"};
// Places on the table, not fruit numbers: fruit k stands at kFruitSlots[fruitSlotOrder[k]].
constexpr Vec2 kFruitSlots[6] = {{182, 652}, {384, 652}, {581, 652}, {182, 470}, {384, 470}, {581, 470}};
constexpr ScenePiece kMilk = {"Phase1_Fruit_pop_Milk_on_Table.png", {123, 242}, 0};
constexpr const char* kMilkInHand = "Phase1_Fruit_pop_Milk_On_hand.png";
constexpr ScenePiece kJuicer = {"Phase1_Fruit_pop_Juicer_Body.png", {384, 240}, 1};
// The juicer's parts, in the juicer.
constexpr ScenePiece kJuicerShadow = {"Phase1_Fruit_pop_Shadow1.png", {106, 102}, -5};
constexpr ScenePiece kBowl = {"Phase1_Fruit_pop_Glass_Bowl_On_Juicer.png", {81, 195}, -1};
constexpr ScenePiece kCap = {"Phase1_Fruit_pop_Juicer_Cap.png", {88, 249}, -2};
constexpr ScenePiece kBowlBack = {"Phase1_Fruit_pop_Glass_Bowl_Back_Part.png", {77, 211}, -3};
constexpr ScenePiece kSwitch = {"Phase1_Fruit_pop_On.png", {80, 156}, 1};
constexpr const char* kSwitchOff = "Phase1_Fruit_pop_Off.png";
constexpr Vec2 kRecipeCards[3] = {{224 + 10, 842 + 5}, {383 + 10, 837 + 5}, {535 + 10, 835 + 5}};
constexpr float kRecipeCardScale = 0.9f;
// In the juicer's space, above the bowl. The fall of 220 takes a piece from y 405 to y 185, close
// to the bowl's own centre at y 195.
constexpr Vec2 kPieceAt = {78, 405};
// Between the bowl's front at -1 and its back at -3, so a piece is seen inside the glass. The
// milk, the blended juice and the milk pour use -2 for the same reason.
constexpr int kPieceZ = -2;
constexpr float kPieceScale = 0.7f;
constexpr ScenePiece kPluses[] = {{"Phase1_Fruit_pop_Pluse.png", {298, 867}, 0},
                                  {"Phase1_Fruit_pop_Pluse.png", {460, 868}, 0}};
constexpr ScenePiece kPopupGlass = {"Phase1_Fruit_pop_Front_Part.png", {580, 253}, 2};
// The glass's parts, in the glass.
constexpr const char* kJuicePours[5] = {"pourMilk.plist", "pourJuice_green.plist", "pourJuice_blue.plist",
                                        "pourJuice_pink.plist", "pourJuice_orange.plist"};
constexpr Vec2 kJuicePourAt = {29, 117};
constexpr float kJuicePourScale = 0.25f;
constexpr ScenePiece kGlassBack = {"Phase1_Fruit_pop_Back_Part.png", {55, 53}, -3};
constexpr const char* kGlassShadowImage = "Phase1_Fruit_pop_Shadow2.png";
constexpr ScenePiece kGlassJuiceBottom = {"Phase1_Fruit_pop_Juice_bottom.png", {30, 36}, -2};
constexpr ScenePiece kGlassJuiceTop = {"Phase1_Fruit_pop_Juice_top.png", {30, 36}, -1};
constexpr ScenePiece kGlassStraw = {"Phase1_Fruit_pop_Straw.png", {10, 79}, 0};
constexpr ScenePiece kGlassCream = {"Phase1_Fruit_pop_Cream.png", {28, 111}, -1};
constexpr ScenePiece kCone = {"Phase1_Fruit_pop_Cone.png", {632, 205}, 0};
// In the juicer again.
constexpr ScenePiece kMilkFill = {"Phase1_Fruit_pop_milk-Fill.png", {76, 158}, -2};
constexpr ScenePiece kBowlJuice = {"Phase1_Fruit_pop_Step_11.png", {74, 152}, -2};
constexpr Vec2 kMilkPourAt = {56, 304};
constexpr int kMilkPourZ = -2;
constexpr float kMilkPourScale = 0.5f;
constexpr ScenePiece kStraw = {"Phase1_Fruit_pop_Straw.png", {240, 196}, 2};

// The colour pictures, by `juiceColour`.
constexpr const char* kBlendFrames[] = {"Phase1_Fruit_pop_Step_1%d.png", "Phase1_Fruit_pop_Step_2%d.png",
                                        "Phase1_Fruit_pop_Step_3%d.png"};
// The %d is filled with juiceColour, as in the blend frames, cream and glass pictures. Colour 3
// blends through Step_13, Step_23 and Step_33 and settles on Color3, so a new colour needs a
// picture in each of these sets.
constexpr const char* kBowlColour = "Phase1_Fruit_pop_Color%d.png";
constexpr const char* kCreamImages = "Phase1_Cream%d.png";
constexpr const char* kJuiceBottomImages = "Phase1_GlassJuicebc%d.png";
constexpr const char* kJuiceTopImages = "Phase1_GlassJuiceTop%d.png";
// The blue juice (2) is never chosen: a draw of 2 makes green.
constexpr int kGreen = 1, kBlue = 2;

// Timings and moves of the steps.
constexpr float kFirstOpeningLock = 4.0f;
constexpr VoiceLine kJuicerVoices[] = {{"It's time to prepare the Juice.mp3", 3.2f}, {"Open the Lead.mp3", 3.2f}};
constexpr float kCapAbove = 50;
constexpr const char* kMixVoice = "Mix the Ingridiants.mp3";
// An offset, not a place: the cap goes from (88, 249) to (138, -1), and milkPour applies the
// negative to bring it back to exactly where it started.
constexpr Vec2 kCapOff = {50, -250};
constexpr float kCapOffSeconds = 1.0f, kCapJumpHeight = 50;
constexpr int kCapOffZ = 2, kCapOnZ = -2;
constexpr int kRecipeFruits = 3;
constexpr float kFruitHides = 0.4f;
constexpr const char* kFruitTap = "fruit tap.mp3";
constexpr const char* kWellDone = "welldone.mp3";
constexpr float kCardBeat = 0.5f, kCardPeak = 1.0f;
constexpr float kPieceDelay = 0.2f, kPieceFallSeconds = 0.5f, kPieceFall = 220, kPieceDrift = 10;
constexpr const char* kAddMilk = "Add some Milk.mp3";
constexpr Vec2 kMilkOverJuicer = {295, 466};
// These times mesh with the pour. From the tap the milk travels until 0.5 s, tilts until 1.0,
// holds until 3.0, is upright at 3.5 and home at 4.0. milkPour starts at 1.0 and its particles
// last until 3.0, so a change to one value needs the others checked.
constexpr float kMilkMoveSeconds = 0.5f, kMilkTilt = 80, kMilkPourWait = 2.0f;
constexpr float kMilkFillDelay = 1.0f, kMilkFillSeconds = 2.0f, kMilkFillScale = 0.9f;
constexpr float kMilkPourAfter = 1.0f;
constexpr float kMilkVoiceDelay = 0.2f;
constexpr VoiceLine kMilkPourSound = {"Milk pour.mp3", 2.0f};
constexpr float kPourSeconds = 2.0f;
constexpr float kCapBackDelay = 2.0f, kCapBackSeconds = 1.0f;
// Counted from milkPour, which itself starts 1 s after the tap: 1 + 3 = 4 s, the moment the milk
// is back on the table and the cap has landed (1 + 2 + 1).
constexpr float kSwitchArmedAfter = 3.0f;
constexpr const char* kSwitchItOn = "Switch it on.mp3";
constexpr float kSwitchPulse = 1.3f, kPulse = 1.1f;
constexpr const char* kMixerOn = "mixer on button.mp3";
constexpr Vec2 kShake = {0, 2};
constexpr float kShakeStep = 0.1f;
// Four moves of 0.1 s, 15 times, make 6 s of shaking. The glass starts pulsing at 5 s and is first
// armed at the end of a 1 s pulse, so it can be tapped just as the shaking ends.
constexpr unsigned kShakes = 15;
constexpr float kMilkFillFade = 0.1f, kPiecesFade = 3.0f;
constexpr float kBlendFrame = 0.1f;
// Three frames of 0.1 s, 16 times, make 4.8 s, which ends before setGalss puts in the still
// picture at 5 s. A longer animation would go on replacing that picture.
constexpr unsigned kBlendRounds = 16;
constexpr float kBlendSeconds = 5.0f;
constexpr VoiceLine kMixerSound = {"Mixer Run sound.mp3", 5.0f};
constexpr Vec2 kGlassUnderJuicer = {411, 231};
constexpr Vec2 kGlassHome = {580, 253};
constexpr float kGlassMoveSeconds = 1.0f, kGlassFillAfter = 1.0f, kGlassLock = 3.0f;
constexpr float kFillDelay = 0.2f, kFillSeconds = 1.8f;
constexpr Vec2 kBowlEmptied = {1.0f, 0.7f};
constexpr VoiceLine kJuicePourSound = {"juice pour in glass.mp3", 2.0f};
// Counted from GlassFill. The fill ends at 0.2 + 1.8 = 2.0 s, when the glass sets off; it is home
// at 3.0, when its shadow returns, and the cone is armed at 3.5.
constexpr float kGlassBackDelay = 2.0f, kGlassShadowBack = 3.0f, kJuiceReadyAfter = 3.5f;
constexpr const char* kJuiceIsReady = "Awww Juice is Ready.mp3";
constexpr float kConeLift = 150, kConeMoveSeconds = 0.5f, kConeWait = 1.0f;
constexpr float kCreamDelay = 0.5f, kCreamSeconds = 1.0f;
constexpr VoiceLine kCreamSound = {"cream pour.mp3", 0.34f};
constexpr float kStrawArmedAfter = 3.0f;
constexpr Vec2 kStrawInGlass = {559, 271};
constexpr float kStrawMoveSeconds = 0.5f, kStrawBurstDelay = 0.6f;
constexpr float kCompleteAfter = 1.0f, kStrawLock = 1.5f;
constexpr const char* kWow = "Wow.mp3";

// Moving the anchor leaves the position as it is, so the picture shifts and that position becomes
// the pivot for scaling and turning. With {0.5f, 0} a sprite grows upward from its base.
engine::Sprite* Anchored(engine::Sprite* sprite, Vec2 anchor) {
  sprite->setAnchorPoint(anchor);
  return sprite;
}

// A pour, built stopped until its step comes.
engine::ParticleSystem* StoppedParticles(const char* plist, engine::Node* parent, Vec2 at, int z, float scale) {
  // A system that could not be made is returned as null and stored that way. Pour skips a null
  // one, so the step still plays, just without its particles.
  engine::ParticleSystem* system = AddParticles(parent, plist, at, z);
  if (!system) return nullptr;
  system->setScale(scale);
  system->stopSystem();
  return system;
}

// The pour starts and is hidden again after it.
void Pour(engine::ParticleSystem* system) {
  using namespace engine;
  if (!system) return;
  // resetSystem starts the emission that stopSystem held back when the pour was built. The
  // sequence below only hides the node after 2 s, so drops still in the air vanish at once.
  system->resetSystem();
  system->setVisible(true);
  system->runAction(Sequence::create(DelayTime::create(kPourSeconds), Hide::create()));
}

// A close-up of the scene, closed: the veil over the screen, its panel and its close button.
engine::Layer* NewCloseUp(engine::Node* scene, const ScenePiece& panel, const ScenePiece& close,
                          engine::Sprite*& closeButton) {
  // The scene owns the layer through addChild. Pieces of equal z draw in the order they are added,
  // so the veil has to come before the panel, and the panel before the close button and whatever
  // the caller adds next.
  engine::Layer* popup = engine::Layer::create();
  scene->addChild(popup, kPopupZ);
  popup->setScale(0);
  AddPiece(popup, kVeil);
  AddPiece(popup, panel);
  closeButton = AddPiece(popup, close);
  return popup;
}

// The point `p` of the node's parent's space: in the node's box (scale, rotation, anchor).
bool Hits(const engine::Node* node, Vec2 p) { return node->getBoundingBox().containsPoint(p); }

}  // namespace

// ---- the mouth: building ------------------------------------------------------------------------

void Phase1_GetReady::createMouth() {
  mouthPopup = NewCloseUp(this, kMouthPanel, kMouthClose, mouthClose_);
  engine::Layer* popup = mouthPopup;
  // The eyes go in before the face, so the face is drawn over them. The order of the calls below
  // is the drawing order, since all but the brush have z 0.
  AddPiece(popup, kEyeBall);
  for (const ScenePiece& lens : kEyeLenses) AddPiece(popup, lens);
  AddPiece(popup, kFace)->setScale(kFaceScale);
  for (int i = 0; i < 2; ++i) {
    brows_[i] = AddPiece(popup, kBrows[i]);
    brows_[i]->setScale(kBrowScale);
  }
  AddPiece(popup, kTeeth);
  // Anchored at the middle of its top edge, the tongue swings from there when it wobbles.
  tongue_ = Anchored(AddPiece(popup, kTongue), {0.5f, 1});
  lowerBraces_ = AddPiece(popup, kLowerBraces);
  upperBraces_ = AddPiece(popup, kUpperBraces);
  for (int i = 0; i < 3; ++i) bits_[i] = AddPiece(popup, kBits[i]);
  AddPiece(popup, kFrontLine);
  popupBrush_ = Anchored(AddPiece(popup, kPopupBrush), kPopupBrushAnchor);
}

// ---- the mouth: play ----------------------------------------------------------------------------

void Phase1_GetReady::OpenMouthPopup() {
  using namespace engine;
  MarkPopupOpen();
  mouthPopupOpen = 1;
  arrows_[0]->setVisible(false);
  Sprite* carried = toolSprites_[kToothbrush];
  Sprite* icon = icons_[kToothbrush];
  // Hidden at 0.3 s, it waits the remaining 0.5 - 0.3 = 0.2 s, then moves unseen and reaches the
  // icon's place at 0.8 s. The icon's position is read now, at the call, not when the flight
  // starts.
  carried->runAction(Sequence::create(DelayTime::create(kCarriedBrushHides), Hide::create(),
                                      DelayTime::create(kCarriedBrushHome - kCarriedBrushHides),
                                      MoveTo::create(kCarriedBrushFlight, icon->getPosition()), Hide::create()));
  icon->runAction(Sequence::create(DelayTime::create(kIconBack), Show::create()));

  // The close-up may have been left with the brush away from its place, so each opening starts it
  // from rest.
  popupBrush_->setPosition(kPopupBrushRest);
  PopupIn(mouthPopup, kPopupSeconds, kWindowOpen);
  if (FirstTime(kToothbrushVoice)) runAction(VoiceOver().wait(kTeethVoiceDelay).say(kTeethVoice).action());
  DisableTouchFor(kOpenLock);
  LivelyFace();
  // Holds off the scene's tools while the close-up is open; closing it by the button sets kNoTool
  // again.
  selectedTool = kBusy;
}

void Phase1_GetReady::MouthPopupTapped(Vec2 p) {
  using namespace engine;
  // Nothing about the teeth is reset here: the bits keep their opacity and bitsRemoved its count,
  // so the next opening goes on from the same state.
  if (Hits(mouthClose_, p)) {
    hud()->ShowButtons(true);
    FadeLevelButtonIn();
    PopupOut(mouthPopup, kPopupSeconds, kWindowClose);
    // The scene takes no tool until the close-up has shrunk away.
    runAction(Sequence::create(DelayTime::create(kPopupSeconds), CallFunc::create([this] {
                                 selectedTool = kNoTool;
                                 mouthPopupOpen = 0;
                                 popupopen = false;
                               })));
    // As long as the delayed reset above, so no tap arrives while the flags still say the close-up
    // is open.
    DisableTouchFor(kPopupSeconds);
  }
  if (!popupBrushHeld && Hits(popupBrush_, p)) {
    Tap_Sound();
    popupBrushHeld = 1;
    // Ends a flight home still running from LetGoPopupBrush, which would otherwise pull the brush
    // away from the finger. The rotation is then zeroed because the wobble turns relative to it.
    popupBrush_->stopAllActions();
    popupBrush_->setRotation(0);
    popupBrush_->runAction(Wobble());
    LivelyFace();
  }
}

void Phase1_GetReady::BrushTeeth(Vec2 t) {
  hud()->ShowButtons(false);
  // The hit box is placed before its bounds are read below, so the test uses this touch and not
  // the last one. A finger at (300, 300) puts the head at (480, 290).
  brushHead_->setPosition(t + kBrushHeadOffset);
  popupBrush_->setPosition(t);
  const engine::Rect head = brushHead_->getBoundingBox();
  for (engine::Sprite* bit : bits_) {
    // The bit where it is drawn, carried from the close-up into this layer's space.
    const Vec2 at = mouthPopup->getNodeToParentTransform().apply(bit->getPosition());
    // The opacity test drops bits already brushed off: they are still in flight for half a second
    // and could pass under the head again, which would count them twice.
    if (!head.containsPoint(at) || bit->getOpacity() != kReady) continue;
    RemoveBit(bit);
    // The lines below run once, for the third bit. After it no bit is kReady, so the loop and
    // later touches stop at the test above.
    if (bitsRemoved < 3) continue;
    PlayEffect(kLookingClean);
    // The 1 s delay leaves the last bit time to finish its 0.5 s flight before the close-up
    // shrinks.
    PopupOut(mouthPopup, kPopupSeconds, kWindowClose, kCleanCloseDelay);
    Touch_Disable();
    popupopen = false;
    mouthPopupOpen = 0;
    ToolBurst(kTeethBurst, kTeethBurstDelay);
    ToolDone(kToothbrush);
    // selectedTool has been kBusy since the close-up opened, so the toothbrush is named again as
    // the tool in use before ToolCompleted runs.
    selectedTool = kToothbrush;
    ToolCompleted();
  }
}

void Phase1_GetReady::RemoveBit(engine::Sprite* bit) {
  using namespace engine;
  FadeLevelButtonIn();
  PlayEffect(kBitOff);
  // Marked first, so that BrushTeeth, StillFace and LivelyFace leave the bit alone from here on
  // and its flight is not cut short.
  bit->setOpacity(kUsed);
  // The three actions run side by side: the turn lasts 0.3 s, the jump and the shrink 0.5 s each.
  // The jump rises 50 but ends 30 below its start, and the bit is hidden when it lands.
  bit->runAction(RotateBy::create(kBitTurnSeconds, kBitTurn + kBitTurnSpread * engine::random01()));
  bit->runAction(Sequence::create(JumpBy::create(kBitJumpSeconds, kBitJump, kBitJumpHeight, 1), Hide::create()));
  bit->runAction(ScaleTo::create(kBitShrinkSeconds, 0));
  bit->setLocalZOrder(kBitGoneZ);
  ++bitsRemoved;
}

void Phase1_GetReady::LetGoPopupBrush() {
  popupBrush_->stopAllActions();
  popupBrush_->setRotation(0);
  // Started after stopAllActions, which would otherwise cancel it. MouthPopupTapped stops it again
  // if the brush is picked up on the way.
  popupBrush_->runAction(engine::MoveTo::create(kBrushBackSeconds, kPopupBrushRest));
  StillFace();
  HideHint();
  popupBrushHeld = 0;
}

// The face's pieces that move: the brows and the tongue wobble, the braces bob, and so do the bits
// still on her teeth (a bit brushed off plays out its own flight).
void Phase1_GetReady::StillFace() {
  for (engine::Sprite* piece : {brows_[0], brows_[1], tongue_}) {
    piece->stopAllActions();
    piece->setRotation(0);
  }
  for (engine::Sprite* bit : bits_) {
    if (bit->getOpacity() != kReady) continue;
    bit->stopAllActions();
    bit->setRotation(0);
  }
  // The bob moves by offsets, so stopping alone could leave the braces low, and repeated stops
  // would let them drift; the constants put them back exactly.
  lowerBraces_->stopAllActions();
  upperBraces_->stopAllActions();
  lowerBraces_->setPosition(kLowerBraces.position);
  upperBraces_->setPosition(kUpperBraces.position);
  // The flip is the brows' resting look; LivelyFace takes it off again.
  for (engine::Sprite* brow : brows_) brow->setFlippedY(true);
}

void Phase1_GetReady::LivelyFace() {
  // Clears what is already running, so a second call, such as picking up the brush just after the
  // opening, does not stack one wobble on another.
  StillFace();
  for (engine::Sprite* brow : brows_) brow->setFlippedY(false);
  // Wobble() is called anew for each piece because an action drives a single node and cannot be
  // shared.
  for (engine::Sprite* piece : {brows_[0], brows_[1], tongue_}) piece->runAction(Wobble());
  for (engine::Sprite* bit : bits_)
    if (bit->getOpacity() == kReady) bit->runAction(Wobble());
  lowerBraces_->runAction(Bob());
  upperBraces_->runAction(Bob());
}

// ---- the juicer: building -----------------------------------------------------------------------

void Phase1_GetReady::CreateFruit() {
  // Two separate shuffles: one decides where each fruit stands, the other which fruits are wanted,
  // namely the first three of recipeOrder. Both must be done before the loops below read them.
  engine::shuffleIndices(fruitSlotOrder);
  engine::shuffleIndices(recipeOrder);
  fruitPopup = NewCloseUp(this, kFruitPanel, kFruitClose, fruitClose_);
  engine::Layer* popup = fruitPopup;
  for (int k = 0; k < 6; ++k)
    fruits_[k] = Anchored(AddPiece(popup, {kFruitImages[k], kFruitSlots[fruitSlotOrder[k]], 0}), {0.5f, 0});
  milk_ = AddPiece(popup, kMilk);
  juicer_ = AddPiece(popup, kJuicer);
  // Draws the eye to the first step, the cap. TapCap stops it through Latch.
  juicer_->runAction(Pulse(kPulse));
  AddPiece(juicer_, kJuicerShadow);
  AddPiece(juicer_, kBowl);
  cap_ = AddPiece(juicer_, kCap);
  AddPiece(juicer_, kBowlBack);
  switch_ = AddPiece(juicer_, kSwitch);
  for (int j = 0; j < kRecipeFruits; ++j) {
    recipeCards_[j] = Anchored(AddPiece(popup, {kPieceImages[recipeOrder[j]], kRecipeCards[j], 0}), {0.5f, 0});
    recipeCards_[j]->setScale(kRecipeCardScale);
  }
  for (int j = 0; j < kRecipeFruits; ++j) {
    // Piece j and card j both come from recipeOrder[j], so one index finds the two of them in
    // TapFruit. As a child of the juicer, the piece also follows its shaking.
    pieces_[j] = AddPiece(juicer_, {kPieceImages[recipeOrder[j]], kPieceAt, kPieceZ});
    pieces_[j]->setScale(kPieceScale);
    pieces_[j]->setVisible(false);
  }
  for (const ScenePiece& plus : kPluses) AddPiece(popup, plus);

  glass_ = AddPiece(popup, kPopupGlass);
  // Slots 1 to 4 match the values of juiceColour, so GlassFill can index with it directly. Slot 0
  // is the milk, which belongs to the juicer and is built further down.
  for (int c = 1; c <= 4; ++c) pours_[c] = StoppedParticles(kJuicePours[c], glass_, kJuicePourAt, -2, kJuicePourScale);
  AddPiece(glass_, kGlassBack);
  const engine::Size glass = glass_->getContentSize();
  glassShadow_ = AddPiece(glass_, {kGlassShadowImage, {glass.width / 2, glass.height / 2}, -5});
  glassJuiceBottomInPopup_ = Anchored(AddPiece(glass_, kGlassJuiceBottom), {0.5f, 0});
  glassJuiceTopInPopup_ = Anchored(AddPiece(glass_, kGlassJuiceTop), {0.5f, 0});
  // Scale 0 stands for an empty glass. GlassFill scales both juice parts to 1, and their bottom
  // anchors make the juice rise from the base.
  glassJuiceBottomInPopup_->setScale(0);
  glassJuiceTopInPopup_->setScale(0);
  glassStrawInPopup_ = AddPiece(glass_, kGlassStraw);
  glassStrawInPopup_->setVisible(false);
  glassCreamInPopup_ = AddPiece(glass_, kGlassCream);
  glassCreamInPopup_->setScale(0);
  cone_ = AddPiece(popup, kCone);

  milkFill_ = Anchored(AddPiece(juicer_, kMilkFill), {0.5f, 0});
  milkFill_->setScale(0);
  bowlJuice_ = Anchored(AddPiece(juicer_, kBowlJuice), {0.5f, 0});
  // The blended juice stays invisible through opacity, unlike the milk, which waits at scale 0;
  // TapSwitch swaps one for the other.
  bowlJuice_->setOpacity(0);
  pours_[0] = StoppedParticles(kJuicePours[0], juicer_, kMilkPourAt, kMilkPourZ, kMilkPourScale);
  straw_ = AddPiece(popup, kStraw);
}

// ---- the juicer: play ---------------------------------------------------------------------------

void Phase1_GetReady::OpenFruitPopup() {
  MarkPopupOpen();
  Tap_Sound();
  fruitPopupOpen = 1;
  selectedTool = kBusy;
  PopupIn(fruitPopup, kPopupSeconds, kWindowOpen);
  // Later openings leave here, with neither the voice nor the 4 s lock.
  if (!FirstTime(kJuicerVoice)) return;
  DisableTouchFor(kFirstOpeningLock);
  runAction(VoiceOver().say(kJuicerVoices).action());
}

void Phase1_GetReady::FruitPopupTapped(Vec2 p) {
  if (Hits(fruitClose_, p)) CloseFruitPopup();
  TapCap(p);
  for (int k = 0; k < 6; ++k) {
    engine::Sprite* f = fruits_[k];
    // The fruits open up once the cap is off, which is the juicer at kUsed. A fruit counts once,
    // and none is taken after the third.
    if (Hits(f, p) && juicer_->getOpacity() == kUsed && f->getOpacity() == kReady && fruitsAdded < kRecipeFruits)
      TapFruit(k);
  }
  // Waits for all three fruits. The first tap latches the milk at kUsed, so it cannot be poured
  // twice.
  if (Hits(milk_, p) && fruitsAdded == kRecipeFruits && milk_->getOpacity() == kReady) TapMilk();
  // Only the first of these that is armed and hit acts.
  if (Hits(juicer_, p) && switch_->getOpacity() == kArmed) TapSwitch();
  else if (Hits(glass_, p) && glass_->getOpacity() == kArmed) TapGlass();
  else if (Hits(cone_, p) && cone_->getOpacity() == kArmed) TapCone();
  else if (Hits(straw_, p) && straw_->getOpacity() == kArmed) TapStraw();
}

// Leaves fruitsAdded and the opacities alone, which is what lets a half-made juice continue later.
// Steps already scheduled still fire on the scene, so the cone, for instance, can become armed
// while the close-up is closed.
void Phase1_GetReady::CloseFruitPopup() {
  FadeLevelButtonIn();
  PopupOut(fruitPopup, kPopupSeconds, kWindowClose);
  selectedTool = kNoTool;
  fruitPopupOpen = 0;
  popupopen = false;
  DisableTouchFor(kPopupSeconds);
}

void Phase1_GetReady::TapCap(Vec2 p) {
  using namespace engine;
  // Only the upper part of the juicer counts as the cap: with the juicer at y 240, the tap must be
  // above y 290. The opacity test makes it work once.
  if (!Hits(juicer_, p) || p.y <= juicer_->getPositionY() + kCapAbove || juicer_->getOpacity() != kReady) return;
  Tap_Sound();
  PlayEffect(kMixVoice);
  Latch(juicer_, kUsed);
  // Brought in front of the juicer's body for the way down; milkPour sends it behind again once it
  // is back.
  cap_->setLocalZOrder(kCapOffZ);
  cap_->runAction(JumpBy::create(kCapOffSeconds, kCapOff, kCapJumpHeight, 1));
}

// Searches only the three wanted entries. With recipeOrder starting 4, 0, 2, fruit 2 gives slot 2,
// and fruit 5 gives -1, not in the recipe.
int Phase1_GetReady::RecipeSlotOf(int k) const {
  for (int j = 0; j < kRecipeFruits; ++j)
    if (recipeOrder[j] == k) return j;
  return -1;
}

void Phase1_GetReady::TapFruit(int k) {
  using namespace engine;
  const int j = RecipeSlotOf(k);
  // A fruit outside the recipe only makes the tap sound. It stays kReady, so it can be tapped
  // again with no penalty.
  if (j < 0) {
    Tap_Sound();
    return;
  }
  Sprite* f = fruits_[k];
  // Set at once, since the fruit is not hidden for another 0.4 s and a second tap in that time
  // would count it again.
  f->setOpacity(kUsed);
  f->runAction(Sequence::create(DelayTime::create(kFruitHides), Hide::create()));
  ScaleInOutEffect(f);
  PlayEffect(kFruitTap);
  if (j == 0) PlayEffect(kWellDone);
  recipeCards_[j]->runAction(
      Sequence::create(ScaleTo::create(kCardBeat, kCardPeak), ScaleTo::create(kCardBeat, kRecipeCardScale)));
  ++fruitsAdded;
  // The sideways drift lies between -10 and 10: a random value of 0.5 falls straight down, 0.75
  // drifts 5 to the right.
  const Vec2 fall(-kPieceDrift + 2 * kPieceDrift * engine::random01(), -kPieceFall);
  pieces_[j]->runAction(Sequence::create(
      DelayTime::create(kPieceDelay), Show::create(),
      Spawn::create(MoveBy::create(kPieceFallSeconds, fall), RotateBy::create(kPieceFallSeconds, 360))));
  if (fruitsAdded < kRecipeFruits) return;
  // Silences what is still playing, the tap sound just started included, so the milk line is heard
  // alone.
  AudioPlayer::instance().stopAllEffects();
  PlayEffect(kAddMilk);
  milk_->runAction(Pulse(kPulse));
}

void Phase1_GetReady::TapMilk() {
  using namespace engine;
  Tap_Sound();
  Latch(milk_, kUsed);
  milk_->setTexture(kMilkInHand);
  milk_->runAction(Sequence::create(MoveTo::create(kMilkMoveSeconds, kMilkOverJuicer),
                                    RotateTo::create(kMilkMoveSeconds, kMilkTilt), DelayTime::create(kMilkPourWait),
                                    RotateTo::create(kMilkMoveSeconds, 0),
                                    MoveTo::create(kMilkMoveSeconds, kMilk.position)));
  milkFill_->runAction(
      Sequence::create(DelayTime::create(kMilkFillDelay), ScaleTo::create(kMilkFillSeconds, kMilkFillScale)));
  scheduleOnce(&Phase1_GetReady::milkPour, kMilkPourAfter);
  // Input stays off until the switch is armed.
  Touch_Disable();
}

void Phase1_GetReady::milkPour(float /*dt*/) {
  using namespace engine;
  runAction(VoiceOver().wait(kMilkVoiceDelay).say(kMilkPourSound).action());
  Pour(pours_[0]);
  // The order of the sequence matters: the cap waits until the pour is over, travels back in
  // front, and only then drops to z -2. The cast hands -2 over as its unsigned 32-bit pattern,
  // 4294967294.
  cap_->runAction(Sequence::create(DelayTime::create(kCapBackDelay), MoveBy::create(kCapBackSeconds, -kCapOff),
                                   ZorderLocal::create(static_cast<uint32_t>(kCapOnZ))));
  scheduleOnce(&Phase1_GetReady::setshadow, kSwitchArmedAfter);
}

// Ends the milk step. It is the counterpart of the Touch_Disable in TapMilk, so if this callback
// were not scheduled, input would stay off.
void Phase1_GetReady::setshadow(float /*dt*/) {
  PlayEffect(kSwitchItOn);
  switch_->runAction(Pulse(kSwitchPulse));
  milk_->setTexture(kMilk.image);
  switch_->setOpacity(kArmed);
  Touch_Enable();
}

void Phase1_GetReady::ChooseJuiceColour() {
  // The draw is 1 to 4. A remainder of 1 gives 2, which becomes 1, so green comes up for two of
  // the four remainders and colours 3 and 4 for one each.
  const int drawn = static_cast<int>(engine::random32() % 4) + 1;
  juiceColour = drawn == kBlue ? kGreen : drawn;
}

void Phase1_GetReady::TapSwitch() {
  using namespace engine;
  PlayEffect(kMixerOn);
  // The drop from kArmed to kSpent blocks a second blend, and the pulse ends with the switch at
  // its normal size.
  Latch(switch_, kSpent);
  switch_->setTexture(kSwitchOff);
  auto* shake = Sequence::create(MoveBy::create(kShakeStep, kShake), MoveBy::create(kShakeStep, -kShake),
                                 MoveBy::create(kShakeStep, kShake), MoveBy::create(kShakeStep, -kShake));
  juicer_->runAction(Repeat::create(shake, kShakes));
  milkFill_->runAction(FadeOut::create(kMilkFillFade));
  bowlJuice_->setOpacity(kReady);
  for (Sprite* p : pieces_) p->runAction(FadeOut::create(kPiecesFade));
  // Has to come before the frame names are built below, and later steps reuse the same value for
  // the bowl, the pour, the glass and the cream.
  ChooseJuiceColour();
  std::vector<std::string> frames;
  for (const char* format : kBlendFrames) frames.push_back(getFormatedString(format, juiceColour));
  bowlJuice_->runAction(Repeat::create(Animate::create(Animation::create(frames, kBlendFrame)), kBlendRounds));
  scheduleOnce(&Phase1_GetReady::setGalss, kBlendSeconds);
  runAction(SayLine(kMixerSound));
  DisableTouchFor(kBlendSeconds);
}

void Phase1_GetReady::setGalss(float /*dt*/) {
  using namespace engine;
  // The switch gets its first picture back but keeps kSpent, so it looks fresh without being
  // usable.
  switch_->setTexture(kSwitch.image);
  bowlJuice_->setTexture(getFormatedString(kBowlColour, juiceColour));
  // Usable from the end of its first pulse on; each pulse arms it again until the pulse is stopped.
  Sprite* glass = glass_;
  glass_->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, kPulse), ScaleTo::create(0.5f, 1),
                                                           CallFunc::create([glass] { glass->setOpacity(kArmed); }))));
}

void Phase1_GetReady::TapGlass() {
  using namespace engine;
  Tap_Sound();
  glassShadow_->setVisible(false);
  // Stopping the pulse is essential here: its callback would set kArmed again within a second and
  // the glass could be tapped twice.
  Latch(glass_, kSpent);
  glass_->runAction(MoveTo::create(kGlassMoveSeconds, kGlassUnderJuicer));
  // Equal to the time of the move, so the filling starts as the glass arrives under the juicer.
  scheduleOnce(&Phase1_GetReady::GlassFill, kGlassFillAfter);
  DisableTouchFor(kGlassLock);
}

void Phase1_GetReady::GlassFill(float /*dt*/) {
  using namespace engine;
  // Runs over the same 0.2 s to 2.0 s as the scaling of the glass's juice below, so the bowl sinks
  // to 70 per cent of its height while the glass fills.
  bowlJuice_->runAction(
      Sequence::create(DelayTime::create(kFillDelay), ScaleTo::create(kFillSeconds, kBowlEmptied.x, kBowlEmptied.y)));
  Pour(pours_[juiceColour]);
  runAction(VoiceOver().wait(kFillDelay).say(kJuicePourSound).action());
  // The pictures are changed while both parts are still at scale 0, so the default ones are never
  // seen.
  glassJuiceBottomInPopup_->setTexture(getFormatedString(kJuiceBottomImages, juiceColour));
  glassJuiceTopInPopup_->setTexture(getFormatedString(kJuiceTopImages, juiceColour));
  for (Sprite* juice : {glassJuiceBottomInPopup_, glassJuiceTopInPopup_})
    juice->runAction(Sequence::create(DelayTime::create(kFillDelay), ScaleTo::create(kFillSeconds, 1)));
  glass_->runAction(
      Sequence::create(DelayTime::create(kGlassBackDelay), MoveTo::create(kGlassMoveSeconds, kGlassHome)));
  glassShadow_->runAction(Sequence::create(DelayTime::create(kGlassShadowBack), Show::create()));
  scheduleOnce(&Phase1_GetReady::juiceFillComplete, kJuiceReadyAfter);
}

void Phase1_GetReady::juiceFillComplete(float /*dt*/) {
  PlayEffect(kJuiceIsReady);
  cone_->setOpacity(kArmed);
  cone_->runAction(Pulse(kPulse));
}

void Phase1_GetReady::TapCone() {
  using namespace engine;
  Tap_Sound();
  glassCreamInPopup_->setTexture(getFormatedString(kCreamImages, juiceColour));
  Latch(cone_, kSpent);
  // Up 150, a wait and down again take 2 s and end where they began. The cream grows from 0.5 s to
  // 1.5 s, while the cone is raised.
  cone_->runAction(Sequence::create(MoveBy::create(kConeMoveSeconds, Vec2(0, kConeLift)), DelayTime::create(kConeWait),
                                    MoveBy::create(kConeMoveSeconds, Vec2(0, -kConeLift))));
  glassCreamInPopup_->runAction(Sequence::create(DelayTime::create(kCreamDelay), ScaleTo::create(kCreamSeconds, 1)));
  runAction(VoiceOver().wait(kCreamDelay).say(kCreamSound).action());
  scheduleOnce(&Phase1_GetReady::setStraw, kStrawArmedAfter);
}

void Phase1_GetReady::setStraw(float /*dt*/) {
  straw_->setOpacity(kArmed);
  straw_->runAction(Pulse(kSwitchPulse));
}

void Phase1_GetReady::TapStraw() {
  using namespace engine;
  Tap_Sound();
  Latch(straw_, kSpent);
  // The loose straw is exchanged for the glass's own: one hides on landing at 0.5 s and the other
  // shows at the same moment.
  straw_->runAction(Sequence::create(MoveTo::create(kStrawMoveSeconds, kStrawInGlass), Hide::create()));
  glassStrawInPopup_->runAction(Sequence::create(DelayTime::create(kStrawMoveSeconds), Show::create()));
  ToolBurst(kStrawInGlass, kStrawBurstDelay);
  scheduleOnce(&Phase1_GetReady::FruitPopupComplete, kCompleteAfter);
  // Covers the 1 s before FruitPopupComplete and the 0.5 s in which the close-up then shrinks.
  DisableTouchFor(kStrawLock);
}

void Phase1_GetReady::FruitPopupComplete(float /*dt*/) {
  hud()->ShowButtons(true);
  PlayEffect(kWow);
  // The straw, the last step, is already spent, so reopening the juicer offers nothing more to do.
  CloseFruitPopup();
  // The panel glass takes the juice of the same colour.
  glassCream_->setTexture(getFormatedString(kCreamImages, juiceColour));
  glassCream_->setVisible(true);
  glassJuiceBottom_->setTexture(getFormatedString(kJuiceBottomImages, juiceColour));
  glassJuiceTop_->setTexture(getFormatedString(kJuiceTopImages, juiceColour));
  glassJuiceBottom_->setVisible(true);
  glassJuiceTop_->setVisible(true);
  juiceReady = 1;
}
