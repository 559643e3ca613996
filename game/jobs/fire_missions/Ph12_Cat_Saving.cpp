/*
 * Plays the cat rescue from the top of the ladder to the award: a bowl slides in, three fish are
 * carried to the cat, and a stroke starts the way down to the street. Step() decides what a touch
 * or step call-back does: kBowlComing leads to kFeeding, which alternates with kCarrying, then
 * come kStroking and kDescending. Fish and cat are tested with the touch's point in worldLayer,
 * while hints and rings use scene points. From the stroke on nothing waits for the player, and
 * matching delays keep the separate actions in time.
 */
#include "jobs/fire_missions/Ph12_Cat_Saving.h"

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/fire_missions/MissionKit.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/VoiceOver.h"

using engine::Vec2;

namespace {

// ---- the tree top, the cat and the bowl (all in worldLayer) -------------------------------------

// The tree top's z-order: the cat, the leaves over its perch, the sways and the bowl's back.
constexpr int kTopZ = 3;
constexpr SkeletonSpec kCat = {"Cat", "sad_eye_blink", {260, 1370}, 0.65f, 1, kTopZ};
constexpr const char* kSadBlink = "sad_eye_blink";
constexpr const char* kHappyBlink = "happy_eye_blink";
constexpr const char* kEatingBlink = "eating_eye_blink";
constexpr ScenePiece kTreeTop = {"ph12_Upper_part.png", {280, 1295}, kTopZ};

// The eight sprites that sway (they have no picture, so nothing of them shows): each waits d,
// turns by +a over r1 and back over r2, for good, with a = 5 + (random mod 26) degrees and d, r1,
// r2 drawn once when the scene is built.
constexpr Vec2 kSwayAt[Ph12_Cat_Saving::kSways] = {{288, 1050}, {351, 1005}, {442, 1021}, {385, 1008},
                                                   {388, 1050}, {430, 1084}, {447, 1067}, {486, 1074}};
constexpr float kSwayTurned = 135;  // the first and the seventh
constexpr bool kSwayIsTurned[Ph12_Cat_Saving::kSways] = {true, false, false, false, false, false, true, false};
constexpr int kSwayLeast = 5, kSwaySpread = 26;
constexpr float kSwayWait = 1.2f, kSwayWaitSpread = 0.3f, kSwayTurn = 0.7f, kSwayTurnSpread = 0.5f;

// The bowl and the fish wait off screen to the right, each at its place in the bowl + kBowlAway.
constexpr Vec2 kBowlAt = {380, 1350};
// Puts the bowl at x 1880 instead of 380. BringBowl goes to absolute places, so it does not use
// this offset, while AfterFish adds it again to send the bowl away.
constexpr Vec2 kBowlAway = {1500, 0};
constexpr float kBowlScale = 0.7f;
constexpr const char* kBowlBackImage = "ph12_bowl_back.png";
constexpr const char* kBowlFrontImage = "ph12_bowl_Front.png";
constexpr int kBowlFrontZ = 10;
// A fish's place in the bowl, its tilt and its z-order there.
struct FishPlace {
  Vec2 at;
  float rotation;
  int z;
  bool mirrored;
};
// Fish 1 has the same z-order as the bowl's back and relies on being added after it to be drawn
// over it. All three stay below the bowl's front at 10.
constexpr FishPlace kFishPlaces[Ph12_Cat_Saving::kFish] = {
    {{380, 1350}, -15, 3, false}, {{375, 1380}, -5, 4, false}, {{385, 1365}, 0, 5, true}};
constexpr const char* kFishImage = "ph12_Fish.png";
constexpr float kFishScale = 0.7f, kFishPulse = 0.65f, kFishPulseHalf = 0.4f;
constexpr int kFishHeldZ = 50;

// The cat's mouth: the box a fish must reach and the stroke's area.
constexpr ScenePiece kCatZone = {"Common_Indication_Round.png", {245, 1465}, 4};
// The scale counts in the bounding box, so changing it changes how easily a fish reaches the mouth
// and how large the stroke's area is.
constexpr float kCatZoneScale = 1.25f;

// ---- the feeding -------------------------------------------------------------------------------

constexpr float kBowlInSeconds = 1, kFishPulsesAfter = 1;
constexpr Vec2 kBowlBlink = {450, 700};  // in the scene layer
constexpr float kBowlBlinkDelay = 1;
constexpr int kBlinkForever = -1;
constexpr int kHandLeft = -90;
// A scene point, unlike kCatZone, which marks the same mouth in worldLayer at y 1465. The two are
// 770 apart, so if the mouth moves, both have to be changed.
constexpr Vec2 kMouthRing = {245, 695};
constexpr float kRingDelay = 0.1f;
// A carried fish rides this far above the finger (the inset added).
constexpr float kFishAboveFinger = 30;
// Eating.
constexpr float kToMouthSeconds = 0.1f, kSwallowSeconds = 0.4f;
constexpr float kEatsAfter = 0.2f;
constexpr VoiceLine kEating = {"eating.mp3", 0.6f};
constexpr Vec2 kEatenBurst = {245, 700};
constexpr float kEatenBurstDelay = 0.8f, kNextFishAfter = 0.8f;
constexpr float kPutBackPulseAfter = 1;
// All three eaten.
constexpr const char* kWellDone = "welldone.mp3";
constexpr Vec2 kStrokeFrom = {270, 640}, kStrokeTo = {130, 640};
constexpr float kStrokeHintDelay = 0.5f;
constexpr int kStrokeHintSeconds = 1;
constexpr float kBowlOutSeconds = 0.5f;

// ---- the stroke and the way down (seconds from the stroke) -------------------------------------------

constexpr float kStrokeSideways = 20;
constexpr Vec2 kCatIntoArms = {120, 1430};
constexpr float kCatJumpHeight = 30, kCatJumpSeconds = 0.5f;
constexpr float kCatInArmsScale = 0.5f, kCatInArmsTurn = 30;
// One below kBackDownZ.
constexpr uint32_t kCatInArmsZ = 5;
constexpr Vec2 kCatAtFoot = {120, 700};
// Shared by the cat, the climbing fireman and the camera, which all start down at 0.5 s and arrive
// together at 6.7 s.
constexpr float kDownSeconds = 6.2f;
constexpr Vec2 kCatOnStreet = {300, 675};
constexpr VoiceLine kMiaow = {"cat.mp3", 1};
constexpr float kJoyAgainAfter = 3, kJoyLastAfter = 2;
constexpr VoiceLine kBravo = {"BRAVO.mp3", 1};
// The sum 0.5 + 0.2 + 6 = 6.7 s has to match kBackDownAt + kDownSeconds, so that the fireman from
// the top reappears just as the climbing one hides.
constexpr float kTopLeavesAt = 0.5f, kTopMoveSeconds = 0.2f, kTopBackAfter = 6;
constexpr Vec2 kFootOfLadder = {100, 550};
constexpr float kBackDownAt = 0.5f;
constexpr uint32_t kBackDownZ = 6;
constexpr VoiceLine kSaved = {"THE CAT IS SAVED NOW .mp3", 2.4f};
constexpr float kStairStepsAt = 0.2f;
constexpr int kStairSteps = 6;
constexpr VoiceLine kStairStep = {"foot step on stairs.mp3", 1};
constexpr float kCameraDownAt = 0.5f;
constexpr Vec2 kPhaseBurstAt = {512, 384};
constexpr float kPhaseBurstDelay = 7.5f;
// The award screen's sparkle comes 4 s after the screen is made, at 13 s here, so parking at 14 s
// leaves it one second to be seen.
constexpr float kAwardAt = 9, kAwardParkedAt = 14, kPanelBackAt = 16;

// Grows with I5_Height: a value of 100 would give 290, and 0 leaves no inset.
float Inset() { return 2.9f * static_cast<float>(I5_Height); }

// After `delay`, a pulse for good: to `to` over `half` and back to `back`.
engine::FiniteTimeAction* PulseAfter(float delay, float to, float back, float half) {
  // An endless repeat has no length and cannot be a step of a sequence, so the call-back starts it
  // as a separate action on the node. It then runs until the node's actions are stopped.
  return After(delay, engine::CallFuncN::create([to, back, half](engine::Node* node) {
                 node->runAction(engine::RepeatForever::create(
                     engine::Sequence::create(engine::ScaleTo::create(half, to), engine::ScaleTo::create(half, back))));
               }));
}

}  // namespace

// ---- the cat's nodes ----------------------------------------------------------------------------

void Ph12_Cat_Saving::AddOwnNodes() {
  CatParts& c = catParts_;
  engine::Layer* world = parts_.worldLayer;
  c.cat = AddSkeleton(world, kCat);
  // Played once, not looped, so that the track can run empty; the idle polls wait for that before
  // they add a blink.
  if (c.cat) c.cat->setAnimation(0, kSadBlink, false);
  schedule(&Ph12_Cat_Saving::cat_sad);
  c.treeTop = AddPiece(world, kTreeTop);

  for (std::size_t k = 0; k < c.sways.size(); ++k) {
    engine::Sprite* sway = engine::Sprite::create();
    sway->setPosition(kSwayAt[k]);
    if (kSwayIsTurned[k]) sway->setRotation(kSwayTurned);
    world->addChild(sway, kTopZ);
    // The remainder runs from 0 to 25, so the turn is 5 to 30 degrees: a draw of 57 leaves 5 and
    // gives 10 degrees.
    const float degrees = static_cast<float>(kSwayLeast + static_cast<int>(engine::random32() % kSwaySpread));
    // A fraction of 0.5 gives a wait of 1.35 s and, in the next two lines, a turn of 0.95 s.
    const float wait = kSwayWait + kSwayWaitSpread * RandomFraction();
    const float there = kSwayTurn + kSwayTurnSpread * RandomFraction();
    const float back = kSwayTurn + kSwayTurnSpread * RandomFraction();
    // The way back undoes the turn exactly, so the sway keeps its starting angle however often it
    // repeats.
    sway->runAction(engine::RepeatForever::create(engine::Sequence::create(engine::DelayTime::create(wait),
                                                                           engine::RotateBy::create(there, degrees),
                                                                           engine::RotateBy::create(back, -degrees))));
    cat_.swayDegrees[k] = degrees;
    c.sways[k] = sway;
  }

  c.bowlBack = createSpriteOrEmpty(world, kBowlBackImage, kBowlAt + kBowlAway, kTopZ);
  c.bowlBack->setScale(kBowlScale);
  for (std::size_t k = 0; k < c.fish.size(); ++k) {
    const FishPlace& place = kFishPlaces[k];
    engine::Sprite* fish = createSpriteOrEmpty(world, kFishImage, place.at + kBowlAway, place.z);
    fish->setScale(kFishScale);
    fish->setRotation(place.rotation);
    fish->setFlippedX(place.mirrored);
    c.fish[k] = fish;
  }
  c.bowlFront = createSpriteOrEmpty(world, kBowlFrontImage, kBowlAt + kBowlAway, kBowlFrontZ);
  c.bowlFront->setScale(kBowlScale);
  c.catZone = AddPiece(world, kCatZone);
  c.catZone->setScale(kCatZoneScale);
  // It serves only as a box to test against; hiding it does not change its bounding box.
  c.catZone->setVisible(false);
}

// ---- the cat's blinks ---------------------------------------------------------------------------

void Ph12_Cat_Saving::cat_sad(float /*dt*/) {
  engine::SkeletonNode* cat = catParts_.cat;
  // Polled while scheduled, it adds a blink only when track 0 is empty. Without that test a new
  // blink would pile up at each call.
  if (cat && !cat->getCurrent(0)) cat->addAnimation(0, kSadBlink, false);
}

void Ph12_Cat_Saving::cat_happy_animation(float /*dt*/) {
  engine::SkeletonNode* cat = catParts_.cat;
  if (cat && !cat->getCurrent(0)) cat->addAnimation(0, kHappyBlink, false);
}

void Ph12_Cat_Saving::cat_eatting(float /*dt*/) {
  // Queued without looking at the track, so it follows a blink that is still playing instead of
  // cutting it.
  if (catParts_.cat) catParts_.cat->addAnimation(0, kEatingBlink, false);
}

void Ph12_Cat_Saving::StopIdlePolls() {
  // Both are taken off, whichever is active, so that no idle blink is queued among the eating
  // ones.
  unschedule(&Ph12_Cat_Saving::cat_sad);
  unschedule(&Ph12_Cat_Saving::cat_happy_animation);
}

// ---- the step call-back --------------------------------------------------------------------------

void Ph12_Cat_Saving::StepCallback() {
  // kFeeding covers all three fish, so AfterFish has to look at the fish themselves to tell
  // whether the feeding is over.
  switch (Step()) {
    case kBowlComing:
      BringBowl();
      break;
    case kFeeding:
      AfterFish();
      break;
    default:
      break;
  }
}

// At the top of the ladder: the fireman's climb (and its "HURRY UP") stops, the cat cheers up and
// the bowl slides in beside it.
void Ph12_Cat_Saving::BringBowl() {
  CatParts& c = catParts_;
  if (engine::SkeletonNode* back = parts_.firemanBack) {
    back->stopAllActions();
    back->setVisible(false);
  }
  // The sad poll has to go before the happy one is useful, as both would otherwise fill the same
  // empty track.
  unschedule(&Ph12_Cat_Saving::cat_sad);
  schedule(&Ph12_Cat_Saving::cat_happy_animation);
  BlinkAtBowl(kBowlBlinkDelay);
  for (engine::Sprite* bowl : {c.bowlBack, c.bowlFront})
    bowl->runAction(engine::MoveTo::create(kBowlInSeconds, kBowlAt));
  for (int n = 1; n <= kFish; ++n) {
    Fish(n)->runAction(engine::MoveTo::create(kBowlInSeconds, kFishPlaces[n - 1].at));
    // The pulse starts after 1 s, just as the slide ends.
    PulseFish(n, kFishPulsesAfter);
  }
  // Set as the slide starts, not when it ends; the step call-back from now on leads to AfterFish.
  SetStep(kFeeding);
}

// 0.8 s after a fish: the hand points at the bowl again, or, with all three eaten, the bowl leaves
// and the hand shows the stroke.
void Ph12_Cat_Saving::AfterFish() {
  CatParts& c = catParts_;
  BlinkAtBowl(kBowlBlinkDelay);
  // A fish counts as eaten when its horizontal scale has reached exactly 0, which is where EatFish
  // shrinks it to. One fish left ends the method here, with the hand blinking at the bowl.
  for (int n = 1; n <= kFish; ++n)
    if (Fish(n)->getScaleX() != 0) return;
  PlayEffect(kWellDone);
  SetStep(kStroking);
  // Takes back the blink requested at the top of this method.
  if (HintAnimation* hint = hints()) hint->HideHint();
  if (HintAnimation* hint = strokeHint())
    hint->OneWayHintAnimation(kStrokeHintDelay, kStrokeFrom.x, kStrokeFrom.y, kStrokeTo.x, kStrokeTo.y, kBlinkForever,
                              kStrokeHintSeconds);
  // The fish are not sent along, as all three have shrunk to nothing by now.
  for (engine::Sprite* bowl : {c.bowlBack, c.bowlFront})
    bowl->runAction(engine::MoveBy::create(kBowlOutSeconds, kBowlAway));
}

void Ph12_Cat_Saving::BlinkAtBowl(float delay) {
  HintAnimation* hint = hints();
  if (!hint) return;
  TurnHand(hint, kHandLeft);
  hint->BlinkHint(kBowlBlink, delay, kBlinkForever);
}

void Ph12_Cat_Saving::PulseFish(int n, float delay) {
  Fish(n)->runAction(PulseAfter(delay, kFishPulse, kFishScale, kFishPulseHalf));
}

// ---- touches ---------------------------------------------------------------------------------------

void Ph12_Cat_Saving::OwnTouchBegan() {
  if (Step() != kFeeding) return;
  // Fish 1, 2 and 3 in this order, whichever is drawn on top.
  for (int n = 1; n <= kFish; ++n) {
    // The fish are children of worldLayer, so their boxes are compared with the world point and
    // not with touchPoint().
    if (!Fish(n)->getBoundingBox().containsPoint(state().worldPoint)) continue;
    TakeFish(n);
    return;
  }
}

void Ph12_Cat_Saving::OwnTouchMoved() {
  const Vec2 t = touchPoint();
  engine::logPrint(engine::LogPriority::Debug, className().c_str(), "Vec2(%2.0f,%2.0f)", t.x, t.y);
  if (Step() == kCarrying) {
    CarryFish();
  } else if (Step() == kStroking && catParts_.catZone->getBoundingBox().containsPoint(state().worldPoint) &&
             std::abs(t.x - state().touchStart.x) > kStrokeSideways) {
    // Reached when the finger is inside the cat's box and more than 20 from where the touch began,
    // to either side: from x 270, 249 is enough and 250 is not.
    StrokeCat();
  }
}

void Ph12_Cat_Saving::OwnTouchEnded() {
  // Once the fish is eaten the step is no longer kCarrying, so lifting the finger afterwards does
  // not bring it back to the bowl.
  if (Step() == kCarrying) PutFishBack();
}

void Ph12_Cat_Saving::TakeFish(int n) {
  SceneTapSound();
  // Counts from 1, like Fish(n), while kFishPlaces counts from 0. It stays set after the fish is
  // released, so it means something only for the fish being carried.
  cat_.pickedFish = n;
  SetStep(kCarrying);
  engine::Sprite* fish = Fish(n);
  // Lifts the fish above the bowl's front, which would otherwise cover it on the way out.
  fish->setLocalZOrder(kFishHeldZ);
  // Ends the pulse, a pulse still waiting to start, and a slide still running, which would pull
  // the fish away from the finger.
  fish->stopAllActions();
  if (HintAnimation* hint = hints()) hint->HideHint();
  RingAt(*this, kMouthRing, kRingDelay);
}

void Ph12_Cat_Saving::CarryFish() {
  engine::Sprite* fish = Fish(cat_.pickedFish);
  // With I5_Height at 0, a finger at world (300, 1400) puts the fish at (300, 1430).
  fish->setPosition(state().worldPoint + Vec2(0, kFishAboveFinger + static_cast<float>(I5_Height)));
  ShowPanel(false);
  // The fish's box has to touch the mouth's box; the finger itself need not get there.
  if (fish->getBoundingBox().intersectsRect(catParts_.catZone->getBoundingBox())) EatFish();
}

void Ph12_Cat_Saving::EatFish() {
  ShowPanel(true);
  SwitchTouches(false);
  engine::Sprite* fish = Fish(cat_.pickedFish);
  fish->stopAllActions();
  // The fish is gone after 0.1 + 0.4 = 0.5 s.
  fish->runAction(engine::Sequence::create(engine::MoveTo::create(kToMouthSeconds, kCatZone.position),
                                           engine::ScaleTo::create(kSwallowSeconds, 0)));
  StopIdlePolls();
  RunOn(catParts_.cat, engine::Sequence::create(engine::DelayTime::create(kEatsAfter),
                                                engine::CallFunc::create([this] { cat_eatting(); }), SayLine(kEating)));
  HideRing(*this);
  ToolBurstAt(*this, kEatenBurst, kEatenBurstDelay);
  // Leaving kCarrying stops further moves of this touch from feeding the same fish twice, and the
  // coming step call-back needs kFeeding to reach AfterFish.
  SetStep(kFeeding);
  // This delay must stay longer than the 0.5 s of swallowing. Checked earlier, the last fish would
  // still have some scale and the stroke would not begin.
  scheduleOnce(&TreeRescueScene::touch_On_Off, kNextFishAfter);
}

// A fish let go before the cat's mouth goes back to its place and its z-order in the bowl.
void Ph12_Cat_Saving::PutFishBack() {
  const int n = cat_.pickedFish;
  const FishPlace& place = kFishPlaces[n - 1];
  engine::Sprite* fish = Fish(n);
  // Set at once, without a slide back.
  fish->setPosition(place.at);
  fish->setLocalZOrder(place.z);
  catParts_.bowlFront->setLocalZOrder(kBowlFrontZ);
  // TakeFish stopped the old pulse, perhaps halfway. The new one scales to fixed sizes, so the
  // scale needs no reset first.
  PulseFish(n, kPutBackPulseAfter);
  HideRing(*this);
  BlinkAtBowl(kBowlBlinkDelay);
  SetStep(kFeeding);
}

// ---- the stroke, the way down and the end ------------------------------------------------------------

void Ph12_Cat_Saving::StrokeCat() {
  Parts& p = parts_;
  CatParts& c = catParts_;
  // The cat jumps for 0.5 s, goes down for 6.2 s and jumps to the street for 0.5 s, ending at 7.2
  // s, shortly before the burst at 7.5 s. The shrink to 0.5 takes no time, so it happens as the
  // first jump begins.
  RunOn(c.cat, engine::Sequence::create(
                   engine::Spawn::create(engine::JumpTo::create(kCatJumpSeconds, kCatIntoArms, kCatJumpHeight, 1),
                                         engine::ScaleTo::create(0, kCatInArmsScale),
                                         engine::RotateTo::create(kCatJumpSeconds, kCatInArmsTurn),
                                         ZorderLocal::create(kCatInArmsZ)),
                   engine::MoveTo::create(kDownSeconds, kCatAtFoot),
                   engine::Spawn::create(engine::JumpTo::create(kCatJumpSeconds, kCatOnStreet, kCatJumpHeight, 1),
                                         engine::RotateTo::create(kCatJumpSeconds, 0), SayLine(kMiaow))));

  if (engine::SkeletonNode* side = p.childSide) {
    side->stopAllActions();
    side->setVisible(true);
    // Makes a new action for each use, as one action object cannot stand in several places of a
    // sequence. The child cheers at 0, 3 and 5 s.
    auto joy = [this] { return engine::CallFunc::create([this] { char_Fix_side_face_jump_happy(); }); };
    side->runAction(engine::Sequence::create(joy(), engine::DelayTime::create(kJoyAgainAfter), joy(),
                                             engine::DelayTime::create(kJoyLastAfter), joy(), SayLine(kBravo)));
  }
  if (p.childFront) p.childFront->setVisible(false);

  // Ends kStroking, so further moves of the same touch cannot start the way down a second time.
  SetStep(kDescending);
  if (HintAnimation* hint = strokeHint()) hint->HideHint();
  c.treeTop->setVisible(false);

  // The fireman at the top is moved while hidden, so he shows up at the foot of the ladder without
  // being seen on the way.
  RunOn(p.firemanTop, engine::Sequence::create(engine::DelayTime::create(kTopLeavesAt), engine::Hide::create(),
                                               engine::MoveTo::create(kTopMoveSeconds, kFootOfLadder),
                                               engine::DelayTime::create(kTopBackAfter), engine::Show::create()));
  // BringBowl left this fireman hidden with his actions stopped, so he is shown and set climbing
  // again here. The final Hide waits for the longest part of the spawn.
  RunOn(p.firemanBack,
        engine::Sequence::create(
            engine::DelayTime::create(kBackDownAt), ZorderLocal::create(kBackDownZ),
            engine::Spawn::create(engine::CallFunc::create([this] { char_back_Climb_down(); }), engine::Show::create(),
                                  SayLine(kSaved), engine::MoveTo::create(kDownSeconds, kFootOfLadder)),
            engine::Hide::create()));
  // Run on the scene and not on the fireman, so the footsteps sound even when his skeleton is
  // missing.
  VoiceOver steps;
  steps.wait(kStairStepsAt);
  for (int k = 0; k < kStairSteps; ++k) steps.say(kStairStep);
  runAction(steps.action());
  // Brings the layer down with the cat, until its y is the negative inset and the street is in
  // view.
  p.worldLayer->runAction(After(kCameraDownAt, engine::MoveTo::create(kDownSeconds, {0, -Inset()})));

  if (ParticleSetup* bursts = particles()) bursts->ResetParticle(true, kPhaseBurstAt, kPhaseBurstDelay);
  // All three times count from the stroke, not from each other, so moving the award means moving
  // the parking and the panel as well.
  scheduleOnce(&TreeRescueScene::call_Achivement_Screen, kAwardAt);
  scheduleOnce(&TreeRescueScene::Remove_Achivement_Screen, kAwardParkedAt);
  scheduleOnce(&TreeRescueScene::show_setting_panel, kPanelBackAt);
}
