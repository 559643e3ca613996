/*
 * Plays the kite rescue from the raised ladder to the award: the player cuts the branches with the
 * scissors, the kite tumbles into the street, and the player drags it to the child. The step value
 * steers it all: a touch acts only in the steps its handler names, and an animated stage sets its
 * step before it starts. Timed touch_On_Off calls close those stages, and StepCallback or
 * AfterTouchOnOff picks what follows from the step left behind. Whether a branch is cut is kept
 * only in its sprite's opacity. Pieces lie either in worldLayer, which the camera moves, or in the
 * scene layer, so positions must be matched to the right space.
 */
#include "jobs/fire_missions/Ph12_Kite_Saving.h"

#include <iterator>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Scene.h"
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

// Positions near the bottom sit 2.9 insets lower on the tall phone.
float Inset() { return 2.9f * static_cast<float>(I5_Height); }

constexpr int kBranchHintZ = 1000000;

// ---- the kite and the branches that hold it (in worldLayer) ----------------------------------------

constexpr ScenePiece kKiteShadow = {"ph12_Kite_Shadow.png", {260, 1400}, 3};
constexpr ScenePiece kKite = {"ph12_Kite.png", {260, 1450}, 3};
constexpr int kBranchZ = 3;
// Branch i is row i - 1: the whole branch and its two halves in worldLayer, and where the scissors
// cut it, in the scene layer.
struct Branch {
  Vec2 whole;
  std::array<Vec2, 2> parts;
  Vec2 point;
};
constexpr Branch kBranchTable[Ph12_Kite_Saving::kBranches] = {
    {{300, 1520}, {{{305, 1500}, {275, 1550}}}, {260, 765}},
    {{260, 1485}, {{{270, 1465}, {215, 1500}}}, {240, 700}},
    {{245, 1515}, {{{255, 1495}, {205, 1530}}}, {230, 735}},
    {{305, 1510}, {{{310, 1490}, {305, 1535}}}, {295, 735}},
};
constexpr const char* kBranchImage = "ph12_Branch_%d.png";
constexpr const char* kBranchPartImages[] = {"ph12_Branch_%d_part1.png", "ph12_Branch_%d_part2.png"};
constexpr const char* kBranchPartLogs[] = {"branch_p1 : %.0f, %.0f", "branch_p2 : %.0f, %.0f"};
// A half meets the cutting tip within this square from its place on the screen up and right.
constexpr float kPartReach = 30;
// A branch in the middle of its fade has neither value: it can't be cut again, and it doesn't yet
// count as gone.
constexpr uint8_t kUncut = 255, kCut = 0;

// ---- the scissors ---------------------------------------------------------------------------------

constexpr ScenePiece kScissors = {"ph12_Scissor.png", {400, 480}, 3};
constexpr const char* kScissorsInUseFrames[] = {"ph12_Scissor_Use_1.png", "ph12_Scissor_Use_2.png"};
constexpr Vec2 kScissorsInUseAt = {400, 480};
constexpr float kScissorsFrameSeconds = 0.5f;
constexpr float kPulse = 0.95f, kPulseHalf = 0.4f;
constexpr float kScissorsComeAfter = 13.2f, kScissorsComeSeconds = 1;
constexpr Vec2 kScissorsAtTop = {400, 1250};
// While held: the scissors above the finger, the cutting tip (the marker) higher still.
constexpr Vec2 kMarkerCutScale = {0.7f, 1.0f};
// Both are measured from the finger, so the tip rides 40 above the scissors: a finger at (200,
// 600) puts the scissors at (200, 680) and the tip at (200, 720).
constexpr Vec2 kScissorsAboveFinger = {0, 80}, kTipAboveFinger = {0, 120};
constexpr float kCutSeconds = 0.2f, kCutTurn = 45;
constexpr float kFrameAnimationAfter = 0.2f;
constexpr float kBranchFadesAfter = 0.2f;
constexpr VoiceLine kScissorCut = {"scissor cut.mp3", 0.5f};
constexpr float kBranchFadeSeconds = 0.5f;
constexpr Vec2 kPartFalls = {0, -400};
constexpr float kPartFallSeconds = 1.0f, kPartTurnSeconds = 0.2f, kPartTurn = 10, kRandomExtra = 0.2f;
// The call-back at 1.1 s must come after the branch has fully faded, at 0.2 + 0.5 = 0.7 s, because
// StepCallback reads the opacity to see what is left.
constexpr float kCutBurstDelay = 0.9f, kAfterCut = 1.1f;
constexpr Vec2 kScissorsBlink = {480, 480};
constexpr float kBlinkDelay = 1;
constexpr int kBlinkForever = -1;
constexpr float kRingDelay = 0.1f;
constexpr Vec2 kGone = {1500, 0};
constexpr float kGoneSeconds = 0.2f;

// ---- the fall and the walk back (seconds from the last cut's call-back) -------------------------

struct FallStep {
  Vec2 by;
  float seconds;
  float turn;  // degrees, over turnSeconds together with the move (0: none)
  float turnSeconds;
};
constexpr float kFallStartsAfter = 0.5f;
// The moves add up to (100, -985) in 5.5 s and take the kite from (260, 1450) to (360, 465), close
// enough to kKiteInStreet for the last 0.1 s move to settle it without a jump. The turns add up to
// 35 degrees, and no turn outlasts its move, so they add no time. If a row changes, check the sum
// and the end time again.
constexpr FallStep kFall[] = {
    {{30, -100}, 0.4f, 0, 0}, {{-20, -150}, 0.6f, 0, 0},    {{120, -80}, 0.5f, 30, 0.5f},
    {{-60, -200}, 1, 0, 0},   {{100, -120}, 0.6f, 5, 0.4f}, {{-40, -150}, 0.4f, -10, 0.3f},
    {{20, -130}, 0.3f, 0, 0}, {{-10, -25}, 0.5f, 10, 0.4f}, {{10, -25}, 0.5f, 0, 0},
    {{-50, -5}, 0.7f, 0, 0},
};
constexpr Vec2 kKiteInStreet = {350, 450};
constexpr float kKiteLandsSeconds = 0.1f;
constexpr VoiceLine kKiteFree = {"AHA THE KITE IS FREE NOW .mp3", 3.7f};
constexpr float kShadowHiddenAt = 0.5f;

// Each value is a wait counted from the jump before it, not from the start of the fall.
constexpr float kHappyAgainAfter[] = {3, 2};  // at 3 s and at 5 s
constexpr VoiceLine kBravo = {"BRAVO.mp3", 1};
constexpr float kChildTurnsBackAt = 6.9f;
constexpr float kClimbDownAt = 0.5f, kClimbDownSeconds = 6.2f;
constexpr Vec2 kFootOfLadder = {100, 550};
constexpr Vec2 kBackWalksFrom = {260, 550}, kBackWalksTo = {260, 665};
constexpr float kBackWaits = 3, kBackWalkSeconds = 1;
constexpr InsetPlace kWalkerAtLadder = {{100, 550}, 2.9f};
constexpr InsetPlace kWalkerBack = {{260, 550}, 2.9f};
constexpr float kWalkerHides = 0.5f, kWalkerPlaceSeconds = 0.2f, kWalkerWaits = 6, kWalkerStands = 1.5f;
constexpr float kWalkerWalkSeconds = 1.5f, kKiteReadyAfterWalk = 1;
constexpr float kFrontFiremanAt = 10.7f;
constexpr float kStairStepsAt = 0.2f, kStepsPause = 1.5f;
constexpr int kStairSteps = 6, kRoadSteps = 3;
constexpr const char* kStairStep = "foot step on stairs.mp3";
constexpr const char* kRoadStep = "foot step on road.mp3";
constexpr float kCameraDownAt = 0.5f, kCameraDownSeconds = 6.2f;
constexpr const char* kLovely = "LOVELY .mp3";
constexpr const char* kCarefully = "DO IT CAREFULLY .mp3";

// ---- the kite to the child and the end ------------------------------------------------------------

constexpr InsetPlace kChildsHands = {{400, 750}, 2.9f};
constexpr InsetPlace kKiteBlink = {{320, 520}, 2.9f};
constexpr InsetPlace kKiteRing = {{445, 775}, 2.9f};
constexpr int kHandDown = 180;
constexpr Vec2 kKiteHandedAt = {375, 695};
constexpr float kHandOverSeconds = 0.5f, kHandOverTurn = 35;
constexpr float kHandOverBurstDelay = 0.5f;
constexpr float kPhaseBurstAfter = 1, kAwardAt = 3, kAwardParkedAt = 8, kPanelBackAt = 9;
constexpr Vec2 kPhaseBurstAt = {512, 384};
constexpr float kPhaseBurstDelay = 0.1f;

// The point must be given in the space of the node's parent, since the bounding box is in that
// space. A null node holds nothing.
bool Holds(const engine::Node* node, Vec2 point) { return node && node->getBoundingBox().containsPoint(point); }

// A base time with up to 0.2 s more, drawn on its own.
float Randomly(float base) { return base + kRandomExtra * engine::random01(); }

// One beat shrinks to 0.95 and returns to full size in 0.8 s. It makes a new action at each call,
// so each sprite gets its own, and callers wrap it in RepeatForever.
engine::ActionInterval* Pulse() {
  return engine::Sequence::create(engine::ScaleTo::create(kPulseHalf, kPulse), engine::ScaleTo::create(kPulseHalf, 1));
}

}  // namespace

// ---- building ----------------------------------------------------------------------------------

void Ph12_Kite_Saving::AddOwnOverlays() {
  // Each branch needs its own hint layer because the rings of all uncut branches show at the same
  // time.
  for (HintAnimation*& hint : kite_.branchHints) hint = AddHintLayer(kBranchHintZ);
}

void Ph12_Kite_Saving::AddOwnNodes() {
  engine::Layer* world = parts_.worldLayer;
  kite_.kiteShadow = AddPiece(world, kKiteShadow);
  kite_.kite = AddPiece(world, kKite);
  for (int i = 1; i <= kBranches; ++i) {
    const Branch& branch = kBranchTable[i - 1];
    auto& parts = kite_.branchParts[static_cast<std::size_t>(i - 1)];
    // The halves go in before their whole branch and at the same z, so the whole picture covers
    // them until CutBranch fades it out.
    for (std::size_t half = 0; half < parts.size(); ++half)
      parts[half] =
          createSpriteOrEmpty(world, getFormatedString(kBranchPartImages[half], i), branch.parts[half], kBranchZ);
    kite_.branches[static_cast<std::size_t>(i - 1)] =
        createSpriteOrEmpty(world, getFormatedString(kBranchImage, i), branch.whole, kBranchZ);
  }
  kite_.scissors = AddPiece(world, kScissors);
  kite_.scissors->setVisible(false);
  // The pulse runs from the build on, even while the scissors are hidden. It changes only the
  // scale, so the later move to the tree top can run beside it.
  kite_.scissors->runAction(engine::RepeatForever::create(Pulse()));

  // These scissors belong to the scene layer, not to worldLayer, so touchPoint() and the cutting
  // points of the table can be used as their position directly.
  kite_.scissorsInUse = createSpriteOrEmpty(this, kScissorsInUseFrames[0], kScissorsInUseAt);
  kite_.scissorsInUse->setVisible(false);
  ShowScissorsWorking();
}

void Ph12_Kite_Saving::AddOwnFireman() {
  constexpr Vec2 kFrontFiremanPlace = {260, 665};
  constexpr Vec2 kFrontFiremanScale = {0.6f, 0.6f};
  kite_.firemanFront =
      AddCharacter(parts_.worldLayer, "Character_2_Front", "Idle_Eb", kFrontFiremanPlace, kFrontFiremanScale, 0, 1.7f);
  if (kite_.firemanFront) kite_.firemanFront->setVisible(false);
}

// The scissors in the finger snip, two pictures half a second each, for good.
void Ph12_Kite_Saving::ShowScissorsWorking() {
  // Each call adds another endless animation to the sprite, so the one already running has to be
  // stopped first, as CutBranch does.
  kite_.scissorsInUse->runAction(engine::RepeatForever::create(engine::Animate::create(engine::Animation::create(
      {std::begin(kScissorsInUseFrames), std::end(kScissorsInUseFrames)}, kScissorsFrameSeconds))));
}

// ---- the scissors --------------------------------------------------------------------------------

void Ph12_Kite_Saving::LadderRaised() {
  // The scissors travel while still hidden; ShowScissors makes them visible once the step
  // call-back finds kRaised.
  kite_.scissors->runAction(After(kScissorsComeAfter, engine::EaseExponentialOut::create(engine::MoveTo::create(
                                                          kScissorsComeSeconds, kScissorsAtTop))));
}

void Ph12_Kite_Saving::StepCallback() {
  switch (Step()) {
    case kRaised:
      if (parts_.firemanBack) parts_.firemanBack->stopAllActions();
      ShowScissors();
      PlayEffect(kCarefully);
      break;
    case kBranchCut:
      for (int i = 1; i <= kBranches; ++i) {
        // One branch that is not fully faded is enough to hand the scissors back, so the kite
        // drops only after the last branch has reached opacity 0.
        if (kite_.branches[static_cast<std::size_t>(i - 1)]->getOpacity() != kCut) {
          PutScissorsBack();
          return;
        }
      }
      DropTheKite();
      break;
    case kKiteFalls:
      KiteReady();
      break;
    default:
      break;
  }
}

// The finale's call-back: the phase burst, and the touches off again for good.
void Ph12_Kite_Saving::AfterTouchOnOff() {
  // The other stages also end through touch_On_Off, so without this test their call-backs would
  // fire the final burst and turn the touches off too early.
  if (Step() != kKiteHandedOver) return;
  if (ParticleSetup* bursts = particles()) bursts->ResetParticle(true, kPhaseBurstAt, kPhaseBurstDelay);
  SwitchTouches(false);
}

void Ph12_Kite_Saving::ShowScissors() {
  kite_.scissors->setVisible(true);
  if (HintAnimation* hint = hints()) hint->BlinkHint(kScissorsBlink, kBlinkDelay, kBlinkForever);
}

bool Ph12_Kite_Saving::Uncut(int i) const {
  return kite_.branches[static_cast<std::size_t>(i - 1)]->getOpacity() == kUncut;
}

void Ph12_Kite_Saving::TakeScissors() {
  SceneTapSound();
  SetStep(kScissorsHeld);
  kite_.scissors->setVisible(false);
  kite_.scissorsInUse->setVisible(true);
  kite_.scissorsInUse->setPosition(touchPoint());
  parts_.ringMarker->setPosition(touchPoint());
  if (HintAnimation* hint = hints()) hint->HideHint();
  // Rings appear only round branches at full opacity, so after one cut the next grab marks only
  // those still to do.
  for (int i = 1; i <= kBranches; ++i)
    if (HintAnimation* ring = kite_.branchHints[static_cast<std::size_t>(i - 1)]; ring && Uncut(i))
      ring->RoundHint(kBranchTable[i - 1].point, kRingDelay);
}

void Ph12_Kite_Saving::MoveScissors() {
  engine::Sprite* marker = parts_.ringMarker;
  // The scale must be set before the bounding box is read below, because it narrows the box that
  // decides whether the tip touches a branch.
  marker->setScale(kMarkerCutScale.x, kMarkerCutScale.y);
  kite_.scissorsInUse->setPosition(touchPoint() + kScissorsAboveFinger);
  marker->setPosition(touchPoint() + kTipAboveFinger);
  ShowPanel(false);
  // The halves' places carried to the screen, against the tip's box in the scene layer's space.
  const engine::Rect tip = marker->getBoundingBox();
  for (int i = 1; i <= kBranches; ++i) {
    bool meets = false;
    const auto& parts = kite_.branchParts[static_cast<std::size_t>(i - 1)];
    for (std::size_t half = 0; half < parts.size(); ++half) {
      // The halves lie in worldLayer, which stands shifted while the player is up at the tree top,
      // so their places are converted before they are compared with the marker. A half that lands
      // at (260, 740) on the screen is met by a tip box that overlaps the square from there to
      // (290, 770).
      const Vec2 onScreen = parts_.worldLayer->convertToWorldSpace(parts[half]->getPosition());
      engine::logPrint(engine::LogPriority::Debug, className().c_str(), kBranchPartLogs[half], onScreen.x, onScreen.y);
      meets = meets || engine::Rect(onScreen.x, onScreen.y, kPartReach, kPartReach).intersectsRect(tip);
    }
    // Either half is enough to cut the branch. The return limits one finger move to one cut: if
    // the tip meets two branches, the lower number wins, and the new step makes OwnTouchMoved
    // ignore the rest of the drag.
    if (meets && Uncut(i)) {
      CutBranch(i);
      return;
    }
  }
}

void Ph12_Kite_Saving::CutBranch(int i) {
  const Branch& branch = kBranchTable[i - 1];
  // Leaving kScissorsHeld takes the scissors from the finger: further moves do nothing, and
  // lifting the finger no longer puts them away, so they stay at the branch until the call-back.
  SetStep(kBranchCut);
  for (HintAnimation* ring : kite_.branchHints)
    if (ring) ring->HideRoundHint();
  ShowPanel(true);

  engine::Sprite* scissors = kite_.scissorsInUse;
  // Stops the endless snipping so that the second picture holds during the swing; it starts again
  // 0.2 s later as the only animation on the sprite.
  scissors->stopAllActions();
  scissors->runAction(engine::Spawn::create(engine::RotateBy::create(kCutSeconds, kCutTurn),
                                            engine::MoveTo::create(kCutSeconds, branch.point)));
  scissors->setTexture(kScissorsInUseFrames[1]);
  scissors->runAction(After(kFrameAnimationAfter, engine::CallFunc::create([this] { ShowScissorsWorking(); })));

  kite_.branches[static_cast<std::size_t>(i - 1)]->runAction(After(
      kBranchFadesAfter, engine::Spawn::create(SayLine(kScissorCut), engine::FadeTo::create(kBranchFadeSeconds, 0))));
  for (engine::Sprite* half : kite_.branchParts[static_cast<std::size_t>(i - 1)]) {
    // The fall takes 1 to 1.2 s and the two turns together at most 0.8 s, so the fall decides when
    // the half is hidden, 1.2 to 1.4 s after the cut. That is later than the call-back at 1.1 s,
    // so a half may still be dropping when the scissors are offered again.
    half->runAction(engine::Sequence::create(
        engine::DelayTime::create(kBranchFadesAfter),
        engine::Spawn::create(
            engine::MoveBy::create(Randomly(kPartFallSeconds), kPartFalls),
            engine::Sequence::create(engine::RotateBy::create(Randomly(kPartTurnSeconds), kPartTurn),
                                     engine::RotateBy::create(Randomly(kPartTurnSeconds), -kPartTurn))),
        engine::Hide::create()));
  }
  ToolBurstAt(*this, branch.point, kCutBurstDelay);
  scheduleOnce(&TreeRescueScene::touch_On_Off, kAfterCut);
}

// Branches left: the scissors wait to be taken again.
void Ph12_Kite_Saving::PutScissorsBack() {
  // The step goes back to kRaised directly and not through StepCallback, so the spoken warning is
  // not repeated after each cut.
  SetStep(kRaised);
  kite_.scissorsInUse->setPosition(kParked);
  parts_.ringMarker->setPosition(kParked);
  kite_.scissorsInUse->setVisible(false);
  ShowScissors();
  // Undoes the 45 degrees added by CutBranch; without this the scissors would be turned further
  // with every cut.
  kite_.scissorsInUse->setRotation(0);
}

// ---- the kite falls ------------------------------------------------------------------------------

void Ph12_Kite_Saving::DropTheKite() {
  Parts& p = parts_;
  KiteParts& k = kite_;
  SetStep(kKiteFalls);
  PlayEffect(kLovely);
  p.ringMarker->setPosition(kParked);
  for (engine::Sprite* scissors : {k.scissors, k.scissorsInUse})
    scissors->runAction(engine::Sequence::create(engine::MoveBy::create(kGoneSeconds, kGone), engine::Hide::create()));

  // The kite waits 0.5 s, tumbles for 5.5 s and settles in 0.1 s, so it lies in the street at 6.1
  // s. With the 3.7 s line the sequence ends at 9.8 s, before KiteReady starts the pulse at about
  // 10.7 s.
  std::vector<engine::FiniteTimeAction*> fall = {engine::DelayTime::create(kFallStartsAfter)};
  for (const FallStep& s : kFall) {
    engine::FiniteTimeAction* move = engine::MoveBy::create(s.seconds, s.by);
    fall.push_back(s.turnSeconds > 0 ? engine::Spawn::create(move, engine::RotateBy::create(s.turnSeconds, s.turn))
                                     : move);
  }
  fall.push_back(engine::MoveTo::create(kKiteLandsSeconds, kKiteInStreet));
  fall.push_back(SayLine(kKiteFree));
  k.kite->runAction(engine::Sequence::createWithVector(fall));
  k.kiteShadow->runAction(After(kShadowHiddenAt, engine::Hide::create()));

  // The child jumps for joy, then faces the front again.
  if (engine::SkeletonNode* child = p.childSide) {
    child->stopAllActions();
    child->setVisible(true);
    char_Fix_side_face_jump_happy();
    auto happy = [this] { char_Fix_side_face_jump_happy(); };
    // The last wait is what remains of 6.9 s after the two jumps and the spoken line: 6.9 - 3 - 2
    // - 1 = 0.9 s. The side view therefore hides just as the front view shows, and changing one of
    // these times keeps the two together.
    child->runAction(engine::Sequence::create(
        engine::DelayTime::create(kHappyAgainAfter[0]), engine::CallFunc::create(happy),
        engine::DelayTime::create(kHappyAgainAfter[1]), engine::CallFunc::create(happy), SayLine(kBravo),
        engine::DelayTime::create(kChildTurnsBackAt - kHappyAgainAfter[0] - kHappyAgainAfter[1] - kBravo.seconds),
        engine::Hide::create()));
  }
  if (p.childFront) {
    p.childFront->setVisible(false);
    p.childFront->runAction(
        After(kChildTurnsBackAt,
              engine::Sequence::create(engine::CallFunc::create([this] { char_Fix_idel(); }), engine::Show::create())));
  }

  // The fireman climbs down, walks back along the road and stands facing the child.
  RunOn(p.firemanTop, After(kClimbDownAt, engine::Hide::create()));
  if (engine::SkeletonNode* back = p.firemanBack) {
    // He reaches the foot of the ladder at 0.5 + 6.2 = 6.7 s and is then hidden while the walker
    // crosses the road. He shows again at 9.7 s, walks up for 1 s and hides at 10.7 s, when the
    // front view takes his place.
    back->runAction(engine::Sequence::create(
        engine::DelayTime::create(kClimbDownAt),
        engine::Spawn::create(engine::CallFunc::create([this] { char_back_Climb_down(); }), engine::Show::create(),
                              engine::MoveTo::create(kClimbDownSeconds, kFootOfLadder)),
        engine::Hide::create(), engine::Place::create(kBackWalksFrom),
        engine::CallFunc::create([back] { back->addAnimation(0, "Walk", true); }),
        engine::DelayTime::create(kBackWaits), engine::Show::create(),
        engine::MoveTo::create(kBackWalkSeconds, kBackWalksTo), engine::Hide::create()));
  }
  // The walker appears at 0.5 + 0.2 + 6 = 6.7 s, as the climbing figure vanishes, stands until 8.2
  // s and walks until 9.7 s. One second later its last call ends the whole fall stage, so a change
  // to these waits also moves the moment the kite can be taken.
  RunOn(
      p.firemanWalker,
      engine::Sequence::create(
          engine::DelayTime::create(kWalkerHides), engine::Hide::create(),
          engine::MoveTo::create(kWalkerPlaceSeconds, placed(kWalkerAtLadder)), engine::DelayTime::create(kWalkerWaits),
          engine::CallFunc::create([this] { char_side_idel(); }), engine::Show::create(),
          engine::DelayTime::create(kWalkerStands), engine::CallFunc::create([this] { char_side_walk(); }),
          engine::MoveTo::create(kWalkerWalkSeconds, placed(kWalkerBack)), engine::Hide::create(),
          engine::DelayTime::create(kKiteReadyAfterWalk), engine::CallFunc::create([this] { touch_On_Off(); })));
  // 10.7 s is the end of the back view's walk, so the two figures swap without a gap. It has to
  // follow any change to that sequence.
  RunOn(k.firemanFront, After(kFrontFiremanAt, engine::Show::create()));

  VoiceOver steps;
  // Six stair steps of a second each after 0.2 s end at 6.2 s, and after the pause of 1.5 s the
  // three road steps fill 7.7 to 10.7 s, in time with the climb and the walk.
  steps.wait(kStairStepsAt);
  for (int n = 0; n < kStairSteps; ++n) steps.say(kStairStep, 1);
  steps.wait(kStepsPause);
  for (int n = 0; n < kRoadSteps; ++n) steps.say(kRoadStep, 1);
  runAction(steps.action());
  // The camera sinks over the same 0.5 to 6.7 s as the climb. It leaves worldLayer shifted by only
  // the inset, which is why the kite can then be handled with scene layer positions.
  p.worldLayer->runAction(After(kCameraDownAt, engine::MoveTo::create(kCameraDownSeconds, {0, -Inset()})));
}

// ---- the kite to the child -------------------------------------------------------------------------

void Ph12_Kite_Saving::KiteReady() {
  SetStep(kKiteDown);
  // The marker that was the cutting tip now serves as the target: it waits, unseen by this code's
  // touches, where CarryKite looks for the child's hands.
  parts_.ringMarker->setPosition(placed(kChildsHands));
  if (HintAnimation* hint = hints()) {
    TurnHand(hint, kHandDown);
    hint->BlinkHint(placed(kKiteBlink), kBlinkDelay, kBlinkForever);
  }
  PulseKite();
}

void Ph12_Kite_Saving::PulseKite() { kite_.kite->runAction(engine::RepeatForever::create(Pulse())); }

void Ph12_Kite_Saving::TakeKite() {
  SceneTapSound();
  SetStep(kKiteCarried);
  kite_.kite->stopAllActions();
  // The pulse may be stopped at any size between 0.95 and 1, so full size is restored by hand.
  kite_.kite->setScale(1);
  if (HintAnimation* hint = hints()) hint->HideHint();
  RingAt(*this, placed(kKiteRing), kRingDelay);
}

void Ph12_Kite_Saving::CarryKite() {
  kite_.kite->setPosition(touchPoint());
  ShowPanel(false);
  // Boxes of two spaces, compared as they are: the kite lies in worldLayer.
  if (parts_.ringMarker->getBoundingBox().intersectsRect(kite_.kite->getBoundingBox())) HandOverKite();
}

void Ph12_Kite_Saving::HandOverKite() {
  // The hand-over needs no lifted finger: it starts as soon as the boxes overlap during a drag.
  // Changing the step first keeps later moves from pulling the kite away and the lifted finger
  // from sending it back to the street.
  SetStep(kKiteHandedOver);
  ShowPanel(true);
  SwitchTouches(false);
  kite_.kite->runAction(engine::Spawn::create(engine::MoveTo::create(kHandOverSeconds, kKiteHandedAt),
                                              engine::RotateBy::create(kHandOverSeconds, kHandOverTurn)));
  HideRing(*this);
  ToolBurstAt(*this, kKiteHandedAt, kHandOverBurstDelay);
  // All four times count from the hand-over: the burst at 1 s, the award screen at 3 s, its
  // removal at 8 s and the panel at 9 s. Keep them in this order, so that the panel returns only
  // after the award screen has been called away.
  scheduleOnce(&TreeRescueScene::touch_On_Off, kPhaseBurstAfter);
  scheduleOnce(&TreeRescueScene::call_Achivement_Screen, kAwardAt);
  scheduleOnce(&TreeRescueScene::Remove_Achivement_Screen, kAwardParkedAt);
  scheduleOnce(&TreeRescueScene::show_setting_panel, kPanelBackAt);
}

void Ph12_Kite_Saving::KiteBackInStreet() {
  SetStep(kKiteDown);
  kite_.kite->setPosition(kKiteInStreet);
  HideRing(*this);
  if (HintAnimation* hint = hints()) {
    hint->BlinkHint(placed(kKiteBlink), kBlinkDelay, kBlinkForever);
    TurnHand(hint, kHandDown);
  }
  // TakeKite has stopped the earlier pulse, so this one runs alone, however many times the kite is
  // dropped.
  PulseKite();
}

// ---- touches -----------------------------------------------------------------------------------

void Ph12_Kite_Saving::OwnTouchBegan() {
  switch (Step()) {
    case kRaised:
      // The waiting scissors lie in worldLayer while it is shifted for the tree top, so they are
      // tested with the touch point in that layer's space.
      if (Holds(kite_.scissors, state().worldPoint)) TakeScissors();
      break;
    case kKiteDown:
      // The kite lies in worldLayer, yet it is tested against the touch in the scene layer's space.
      if (Holds(kite_.kite, touchPoint())) TakeKite();
      break;
    default:
      break;
  }
}

void Ph12_Kite_Saving::OwnTouchMoved() {
  if (Step() == kScissorsHeld) {
    MoveScissors();
  } else if (Step() == kKiteCarried) {
    CarryKite();
  }
}

void Ph12_Kite_Saving::OwnTouchEnded() {
  // This covers only a release without a cut. The scissors have not been turned yet, so unlike
  // PutScissorsBack nothing has to be rotated back.
  if (Step() == kScissorsHeld) {
    SetStep(kRaised);
    for (HintAnimation* ring : kite_.branchHints)
      if (ring) ring->HideRoundHint();
    if (HintAnimation* hint = hints()) hint->BlinkHint(kScissorsBlink, kBlinkDelay, kBlinkForever);
    kite_.scissors->setVisible(true);
    kite_.scissorsInUse->setPosition(kParked);
    parts_.ringMarker->setPosition(kParked);
    kite_.scissorsInUse->setVisible(false);
  } else if (Step() == kKiteCarried) {
    KiteBackInStreet();
  }
  const Vec2 t = touchPoint();
  engine::logPrint(engine::LogPriority::Debug, className().c_str(), "Vec2(%2.0f,%2.0f)", t.x, t.y);
}
