/*
 * Plays a rescue at a tree as a timed opening, a ladder puzzle and a timed climb. The opening runs
 * on parallel action sequences that share one start time, so their constants have to agree with
 * each other. Touches then take the ladder through its steps: down, dragged, leaning, swiping,
 * raised; the handlers look at the current step to decide what a finger does. Raising the ladder
 * switches touches off, starts the walk and climb, and touch_On_Off switches them on again at the
 * top. The camera is worldLayer itself, moved and scaled under a fixed scene layer.
 */
#include "jobs/fire_missions/TreeRescueScene.h"

#include <iterator>
#include <vector>

#include "bridge/demoClass.h"
#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/fire_missions/MissionKit.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"

using engine::Vec2;

namespace {

// The panel lies above the particles and hints, and both lie far above the scene's own nodes,
// whose highest order here is 100.
constexpr int kOverlayZ = 1000000, kPanelZ = 10000000;

// Positions near the bottom sit 2.9 insets lower on the tall phone.
float Inset() { return 2.9f * static_cast<float>(I5_Height); }

// ---- the street -------------------------------------------------------------------------------

constexpr Vec2 kWorldAt = {0, -768};
constexpr ScenePiece kBackdrop = {"ph12_Back_BgIPad.jpg", {384, 1024}, 0};
constexpr const char* kSkyPlist = "SkyParticle.plist";
constexpr Vec2 kSkyAt = {384, 1280};
constexpr ScenePiece kHouse = {"ph12_House.png", {720, 1095}, 0};
constexpr ScenePiece kStreetProp = {"ph12_Thadiyu.png", {155, 880}, 0};
constexpr ScenePiece kTree = {"ph12_Tree.png", {115, 1245}, 0};
constexpr float kTreeScale = 2;

// Each cloud drifts to its first stop and then to its second, for good.
struct Cloud {
  Vec2 start;
  Vec2 scale;
  Vec2 first;
  float toFirst;
  Vec2 second;
  float toSecond;
};
constexpr const char* kCloudImage = "ph12_Cloud.png";
constexpr Vec2 kCloud = {1, 1}, kCloudFar = {-0.4f, 0.4f}, kCloudSmall = {0.7f, 0.7f};
// The stops are absolute, so the start counts for the first leg only. The first cloud covers 1500
// in its first 25 s, then swings between -200 and 1500 and covers 1700 in those same 25 s. A
// negative x scale mirrors the picture.
constexpr Cloud kCloudTable[TreeRescueScene::kClouds] = {
    {{0, 1654}, kCloud, {1500, 1654}, 25, {-200, 1654}, 40},
    {{1024, 1654}, kCloud, {1500, 1720}, 30, {-200, 1720}, 35},
    {{2048, 1654}, kCloud, {-200, 1770}, 30, {1500, 1770}, 30},
    {{3072, 1654}, kCloud, {-200, 1820}, 25, {1500, 1820}, 40},
    {{874, 1720}, kCloudFar, {1500, 1654}, 30, {-200, 1654}, 25},
    {{1898, 1720}, kCloudFar, {1500, 1720}, 25, {-200, 1720}, 30},
    {{2922, 1720}, kCloudFar, {-200, 1770}, 40, {1500, 1770}, 45},
    {{3946, 1720}, kCloudFar, {-200, 1820}, 40, {1500, 1820}, 35},
    {{1348, 1770}, kCloudSmall, {1500, 1654}, 50, {-200, 1654}, 20},
    {{2372, 1770}, kCloudSmall, {1500, 1720}, 40, {-200, 1720}, 30},
    {{3396, 1770}, kCloudSmall, {-200, 1770}, 25, {1500, 1770}, 35},
    {{4420, 1770}, kCloudSmall, {-200, 1820}, 30, {1500, 1820}, 45},
};

constexpr const char* kLadderImage = "ph12_Ladders.png";
constexpr Vec2 kLadderStart = {1500, 730};
// While held, the ladder is lifted over its neighbours in the world; the raised one stands one
// step above the leaning one.
constexpr int kLadderZ = 4, kRaisedLadderZ = 5, kLadderHeldZ = 100, kLadderBackZ = 2;
constexpr Vec2 kLadderRaisedTo = {103, 1250};
constexpr float kLadderRaiseSeconds = 1;
constexpr ScenePiece kRingMarker = {"Common_Indication_Round.png", {50, 900}, 100};
constexpr float kRingMarkerScale = 0.5f;

// ---- the truck (in truckLayer, the siren light in the truck) -----------------------------------

constexpr Vec2 kTruckLayerStart = {1000, 0}, kTruckLayerStops = {450, 0};
constexpr ScenePiece kTruckShadow = {"Ph5_Truck_Shadow.png", {410, 360}, 0};
constexpr ScenePiece kTruck = {"Ph5_Truck.png", {510, 630}, 0};
constexpr ScenePiece kTyre = {"Ph5_Tyre_1.png", {210, 405}, 0};
constexpr float kTyreTurn = -400, kTyreTurnSeconds = 3.2f;
constexpr const char* kSirenFrames[] = {"9_Alarm1.png", "9_Alarm2.png", "9_Alarm3.png", "9_Alarm4.png"};
constexpr Vec2 kSirenAt = {277, 458};
constexpr float kSirenScale = 1.4f, kSirenFrameSeconds = 0.1f;
// Arrival is 9 + 3 = 12 s, which is the time kTruckStopsAt repeats. Change one and the tyre stops
// before or after the truck does.
constexpr float kTruckComesAt = 9, kTruckDriveSeconds = 3;
constexpr VoiceLine kTruckComes = {"fire truck come & stop1.mp3", 7};
constexpr float kTruckStopsAt = 12;
// The four jolts add up to zero, so the truck ends where it stopped.
constexpr Vec2 kTruckJolts[] = {{5, 10}, {-5, -10}, {5, 5}, {-5, -5}};
constexpr float kJoltSeconds = 0.5f;

// ---- the characters -------------------------------------------------------------------------------

constexpr const char* kShadowImage = "char_shadow.png";
constexpr Vec2 kShadowAt = {0, 10};
constexpr uint8_t kShadowOpacity = 200;
constexpr float kFrontShadow = 1.7f, kSideShadow = 2.3f;

constexpr const char* kChildFront = "Character_1_S_Front";
constexpr const char* kChildSide = "Character_1_S_Side";
constexpr Vec2 kChildAt = {400, 675};
constexpr Vec2 kChildFrontScale = {0.5f, 0.5f}, kChildSideScale = {-0.25f, 0.25f};
constexpr const char* kFiremanSide = "Character_2_Side";
constexpr const char* kFiremanBack = "Character_2_Back";
constexpr Vec2 kFiremanSideScale = {-0.3f, 0.3f};
constexpr InsetPlace kWalkerStart = {{1000, 325}, 2.9f};
constexpr Vec2 kFiremanTopAt = {100, 1305};
constexpr int kFiremanTopZ = 20;
constexpr Vec2 kFiremanBackAt = {390, 325};
constexpr Vec2 kFiremanBackScale = {0.6f, 0.6f};
constexpr int kFiremanBackZ = 5;

// Animations.
constexpr const char* kIdleSad = "Idle_Sad";
constexpr const char* kTalking = "Talking";
constexpr const char* kIdleEb = "Idle_Eb";
constexpr const char* kSideIdle = "Idle(Eb)";
constexpr const char* kSadLooks[] = {"Sad_look-up_1", "Sad_look-up_2"};  // the second on an odd draw
constexpr const char* kHappyJump = "Happy_Jump";
constexpr const char* kWalkerWalk = "Walk_Step_2(Eb)";
constexpr const char* kBackWalk = "Walk";
constexpr const char* kBackJump = "Jump";
constexpr const char* kClimbUp = "Step_2(up_down)";
constexpr const char* kBackIdle = "Idle";
constexpr float kBackToIdleAfter = 1.0f;

// ---- the opening (seconds from the start) ------------------------------------------------------

constexpr float kLookUpAt = 1, kLookUpSeconds = 1, kLookUpScale = 1.5f;
constexpr Vec2 kLookUpBy = {190, -600};
constexpr float kStartUpVoiceAt = 2;
constexpr float kLookDownAt = 4, kLookDownSeconds = 1;
constexpr float kCameraDownAt = 6, kCameraDownSeconds = 3.5f;
constexpr InsetPlace kWalkerStops = {{400, 325}, 2.9f};
constexpr InsetPlace kWalkerWaits = {{400, 450}, 2.9f};
constexpr int kWalkerWaitsZ = 5;
constexpr float kWalkerTurnSeconds = 0.1f;
// Ten steps of one second each carry the sound from 17 s to 27 s.
constexpr float kRoadStepsAt = 17;
constexpr int kRoadStepsOpening = 10;
constexpr const char* kRoadStep = "foot step on road.mp3";
constexpr const char* kStairStep = "foot step on stairs.mp3";
constexpr float kStepSeconds = 1;
constexpr Vec2 kBackWaitsAt = {390, 450};
// The slide ends at 29.6 + 1 = 30.6 s, the moment kFirstBlinkAt lets the hand point at the ladder.
constexpr float kLadderInAt = 29.6f, kLadderInSeconds = 1;
constexpr float kLadderPulse = 0.95f, kLadderPulseHalf = 0.4f;
constexpr InsetPlace kFirstBlink = {{200, 720}, 2.9f};
constexpr float kFirstBlinkAt = 30.6f;
constexpr int kBlinkForever = -1;
constexpr int kHandDown = 180;

// ---- the ladder steps ---------------------------------------------------------------------------

constexpr InsetPlace kLadderRing = {{110, 850}, 2.9f};
constexpr float kRingDelay = 0.1f;
constexpr Vec2 kLadderBurst = {100, 800};
// The second delay is the 1 s rise of the ladder plus 0.1 s, so the burst comes when the ladder
// has arrived.
constexpr float kLeanBurstDelay = 0.1f, kRaiseBurstDelay = 1.1f;
// The hint shows a rise of 200, twice what kSwipeRise asks of the finger.
constexpr Vec2 kSwipeFrom = {140, 650}, kSwipeTo = {140, 850};
constexpr float kSwipeHintDelay = 0.2f;
constexpr int kSwipeHintSeconds = 1;
constexpr Vec2 kBackBlink = {200, 720};  // no inset here
constexpr float kLadderBackSeconds = 0.1f;
constexpr float kSwipeRise = 100;
constexpr const char* kLadderRaisedSound = "ladder drag.mp3";

// ---- the walk and the climb (seconds from the raise) -------------------------------------------

constexpr InsetPlace kWalkerAtLadder = {{100, 450}, 2.9f};
constexpr float kWalkToLadderSeconds = 6, kWalkerTurnsSeconds = 0.1f, kWalkerTurnedScale = 0.3f;
constexpr Vec2 kBackAtLadder = {100, 450};
// Hidden for 1 + 5 = 6 s, as long as the walker needs to reach the ladder, so the figure seen from
// behind takes over just as the walker disappears.
constexpr float kBackToLadderSeconds = 1, kBackHiddenFor = 5;
constexpr Vec2 kBackFootOfLadder = {100, 550};
constexpr float kBackStepSeconds = 1;
constexpr Vec2 kBackOnLadder = {100, 690};
constexpr float kJumpHeight = 50, kJumpSeconds = 1;
constexpr Vec2 kBackAtTop = {100, 1280};
constexpr float kClimbSeconds = 5.2f;
constexpr int kRoadStepsWalk = 7, kStairStepsClimb = 6;
constexpr float kStepsPause = 0.2f;
constexpr float kCameraFollowsAt = 7, kCameraUpSeconds = 6.2f;
// Several clocks meet here. The figure takes 6 s hidden, 1 s to step up, 1 s to jump and 5.2 s to
// climb; the camera takes 7 + 6.2; the footsteps take 7 + 0.2 + 6. Each sum is 13.2, so a change
// to one duration has to be carried into the others.
constexpr float kAtTheTop = 13.2f;
constexpr float kFiremanTopScale = 0.3f;

// A missing node holds no point. The bounding box is in the space of the node's parent, and the
// point is compared with it unconverted.
bool Holds(const engine::Node* node, Vec2 point) { return node && node->getBoundingBox().containsPoint(point); }

// A run of `count` footsteps of one second each.
VoiceOver& Steps(VoiceOver& voice, const char* file, int count) {
  // The steps are appended to whatever the voice already holds, so calls can be chained into one
  // long track.
  for (int k = 0; k < count; ++k) voice.say(file, kStepSeconds);
  return voice;
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool TreeRescueScene::init() {
  const PanelFrame frame = {.code = PanelCode::kTreeRescue,
                            .screenView = record_.screenView,
                            .overlays = {{{Overlay::kParticles, kOverlayZ},
                                          {Overlay::kHints, kOverlayZ, record_.hintLayers},
                                          {Overlay::kPanel, kPanelZ}}}};
  if (!InitFrame(frame)) return false;
  // Emptied before the street, truck and characters are made, so the pictures they load stay in
  // the cache.
  engine::TextureCache::instance().removeAllTextures();
  demoClass::YubPromotion_ShowHomeScreenPopup(false);  // asked once more after the cache is emptied
  demoClass::YubPromotion_HideMoreButton();
  // The ladder's first step, set before any touch can be handled.
  state_.rescueState = kLadderDown;
  // Scaled to nothing and disabled as well, so the item can be neither seen nor pressed. A panel
  // without it is left as it is.
  if (engine::MenuItemImage* next = panelItem(SettingPanel::kNextTag)) {
    next->setScale(0);
    next->setEnabled(false);
  }
  AddOwnOverlays();

  BuildStreet();
  BuildTruck();
  AddOwnNodes();
  BuildCharacters();
  FinishFrame();
  StartOpening();
  return true;
}

void TreeRescueScene::BuildStreet() {
  Parts& p = parts_;
  // Whatever is added to this layer moves and scales with the camera.
  p.worldLayer = engine::Layer::create();
  p.worldLayer->setPosition(kWorldAt);
  addChild(p.worldLayer);
  engine::Layer* world = p.worldLayer;

  AddPiece(world, kBackdrop);
  AddParticles(world, kSkyPlist, kSkyAt, 0);
  // The loop takes its length from the cloud array and indexes the table with it, so the two must
  // stay the same size.
  for (std::size_t k = 0; k < p.clouds.size(); ++k) {
    const Cloud& c = kCloudTable[k];
    engine::Sprite* cloud = createSpriteOrEmpty(world, kCloudImage, c.start);
    cloud->setScale(c.scale.x, c.scale.y);
    cloud->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveTo::create(c.toFirst, c.first), engine::MoveTo::create(c.toSecond, c.second))));
    p.clouds[k] = cloud;
  }
  AddPiece(world, kHouse);
  AddPiece(world, kStreetProp);
  AddPiece(world, kTree)->setScale(kTreeScale);
  p.ladder = createSpriteOrEmpty(world, kLadderImage, kLadderStart, kLadderZ);
  // A second sprite of the same picture, hidden at the spot where the dragged ladder will lean, so
  // that RaiseLadder can push it up out of the first one.
  p.raisedLadder = createSpriteOrEmpty(world, kLadderImage, kLadderAtTree, kRaisedLadderZ);
  p.raisedLadder->setVisible(false);
  // Belongs to the scene layer and not to the world, so it keeps its place while the camera moves.
  p.ringMarker = AddPiece(this, kRingMarker);
  p.ringMarker->setScale(kRingMarkerScale);
  p.ringMarker->setVisible(false);
}

void TreeRescueScene::BuildTruck() {
  Parts& p = parts_;
  p.truckLayer = engine::Layer::create();
  p.truckLayer->setPosition(kTruckLayerStart);
  p.worldLayer->addChild(p.truckLayer);
  AddPiece(p.truckLayer, kTruckShadow);
  p.truck = AddPiece(p.truckLayer, kTruck);
  // Flips the truck while keeping the size of its scale. The siren is a child of the truck and is
  // mirrored with it.
  p.truck->setScaleX(-p.truck->getScaleX());
  p.tyre = AddPiece(p.truckLayer, kTyre);
  // Turns from the moment it is built, also while the truck still waits, until StopTruck ends it.
  p.tyre->runAction(engine::RepeatForever::create(engine::RotateBy::create(kTyreTurnSeconds, kTyreTurn)));

  engine::Sprite* siren = createSpriteOrEmpty(p.truck, kSirenFrames[0], kSirenAt);
  siren->setScale(kSirenScale);
  siren->runAction(engine::RepeatForever::create(engine::Animate::create(
      engine::Animation::create({std::begin(kSirenFrames), std::end(kSirenFrames)}, kSirenFrameSeconds))));
}

engine::SkeletonNode* TreeRescueScene::AddCharacter(engine::Node* parent, const char* name, const char* animation,
                                                    Vec2 at, Vec2 scale, int z, float shadowScale) {
  // Returns null when the skeleton cannot be made, so callers test the result before they use it.
  // A missing shadow is tolerated and leaves the character without one.
  engine::SkeletonNode* skeleton = AddSkeleton(parent, {.name = name, .animation = animation, .position = at, .z = z});
  if (!skeleton) return nullptr;
  skeleton->setScale(scale.x, scale.y);
  if (engine::Sprite* shadow = createSprite(skeleton, kShadowImage, kShadowAt, skeleton->getLocalZOrder() - 1)) {
    shadow->setOpacity(kShadowOpacity);
    // The shadow is a child, so the character's own scale multiplies this one: 0.5 x 1.7 = 0.85
    // under the child seen from the front, 0.3 x 2.3 = 0.69 under the fireman seen from the side.
    shadow->setScale(shadowScale);
  }
  return skeleton;
}

void TreeRescueScene::BuildCharacters() {
  Parts& p = parts_;
  engine::Layer* world = p.worldLayer;
  // Two skeletons stand for the child at one spot. The front one stays hidden until the opening
  // swaps them.
  p.childFront = AddCharacter(world, kChildFront, kIdleSad, kChildAt, kChildFrontScale, 0, kFrontShadow);
  if (p.childFront) p.childFront->setVisible(false);
  p.childSide = AddCharacter(world, kChildSide, kSideIdle, kChildAt, kChildSideScale, 0, kSideShadow);
  // Added to the scene and not to the world: he walks in scene coordinates, and the camera does
  // not carry him along.
  p.firemanWalker =
      AddCharacter(this, kFiremanSide, kWalkerWalk, placed(kWalkerStart), kFiremanSideScale, 0, kSideShadow);
  AddOwnFireman();
  p.firemanTop =
      AddCharacter(world, kFiremanSide, kIdleEb, kFiremanTopAt, kFiremanSideScale, kFiremanTopZ, kSideShadow);
  if (p.firemanTop) {
    // Time scale 0 freezes his pose. He stays hidden until the climb is over.
    p.firemanTop->setTimeScale(0);
    p.firemanTop->setVisible(false);
  }
  p.firemanBack =
      AddCharacter(world, kFiremanBack, kBackWalk, kFiremanBackAt, kFiremanBackScale, kFiremanBackZ, kFrontShadow);
  if (p.firemanBack) p.firemanBack->setVisible(false);
}

// ---- the opening -------------------------------------------------------------------------------

void TreeRescueScene::StartOpening() {
  Parts& p = parts_;
  const TreeRescueRecord& r = record_;
  // The camera zooms in from 1 s to 2 s, holds until 4 s, is back at 5 s, and from 6 s to 9.5 s
  // glides down to the street. The zoom moves by an offset but the return goes to kWorldAt itself,
  // so no error is carried on. The glide ends one inset below zero, where the world and scene
  // spaces nearly coincide.
  p.worldLayer->runAction(engine::Sequence::create(
      engine::DelayTime::create(kLookUpAt),
      engine::Spawn::create(engine::ScaleTo::create(kLookUpSeconds, kLookUpScale),
                            engine::MoveBy::create(kLookUpSeconds, kLookUpBy)),
      engine::DelayTime::create(kLookDownAt - kLookUpAt - kLookUpSeconds),
      engine::Spawn::create(engine::ScaleTo::create(kLookDownSeconds, 1),
                            engine::MoveTo::create(kLookDownSeconds, kWorldAt)),
      engine::DelayTime::create(kCameraDownAt - kLookDownAt - kLookDownSeconds),
      engine::EaseExponentialOut::create(engine::MoveTo::create(kCameraDownSeconds, {0, -Inset()}))));
  // Starts as the zoom ends, at 1 + 1 = 2 s.
  scheduleOnce(&TreeRescueScene::startUpVocal, kStartUpVoiceAt);

  p.truckLayer->runAction(
      After(kTruckComesAt,
            engine::Spawn::create(SayLine(kTruckComes), engine::MoveTo::create(kTruckDriveSeconds, kTruckLayerStops))));
  scheduleOnce(&TreeRescueScene::StopTruck, kTruckStopsAt);

  // The child looks up sadly, turns to the front, says what is wrong and is sad again.
  for (float at : r.sadLooksAt)
    RunOn(p.childSide, After(at, engine::CallFunc::create([this] { char_Fix_side_face_jump_sad(); })));
  // Hidden at the same time as the front one is shown below, so one child is seen at a time.
  RunOn(p.childSide, After(r.childTurnsAt, engine::Hide::create()));
  // The second delay is the difference of two start times, so childTalksAt must not be earlier
  // than childTurnsAt.
  RunOn(p.childFront,
        engine::Sequence::create(engine::DelayTime::create(r.childTurnsAt), engine::Show::create(),
                                 engine::DelayTime::create(r.childTalksAt - r.childTurnsAt),
                                 engine::CallFunc::create([this] { char_Fix_talking(); }), SayLine(r.childVoice)));
  scheduleOnce(&TreeRescueScene::char_Fix_sad_idel, r.childSadAgainAt);

  // The fireman walks along the road and waits hidden by the tree; the one seen from behind walks
  // to the tree.
  RunOn(p.firemanWalker, engine::Sequence::create(engine::DelayTime::create(r.walkerShownAt), engine::Show::create(),
                                                  engine::MoveTo::create(r.walkerSeconds, placed(kWalkerStops)),
                                                  engine::Hide::create(), ZorderLocal::create(kWalkerWaitsZ),
                                                  engine::MoveTo::create(kWalkerTurnSeconds, placed(kWalkerWaits))));
  // Runs on the scene itself, so the footsteps sound even if the fireman's skeleton is missing.
  VoiceOver roadSteps;
  roadSteps.wait(kRoadStepsAt);
  runAction(Steps(roadSteps, kRoadStep, kRoadStepsOpening).action());
  RunOn(p.firemanBack, engine::Sequence::create(engine::DelayTime::create(r.backShownAt), engine::Show::create(),
                                                engine::MoveTo::create(r.backSeconds, kBackWaitsAt),
                                                engine::CallFunc::create([this] { char_back_idel(); })));

  // The ladder slides in and pulses; the hand blinks where to take it.
  p.ladder->runAction(
      After(kLadderInAt, engine::Sequence::create(engine::MoveTo::create(kLadderInSeconds, kLadderInStreet),
                                                  engine::CallFunc::create([this] { PulseLadder(); }))));
  if (HintAnimation* hint = hints()) {
    // The hand is turned before it is shown, so its first blink already points the right way.
    TurnHand(hint, kHandDown);
    hint->BlinkHint(placed(kFirstBlink), kFirstBlinkAt, kBlinkForever);
  }
}

void TreeRescueScene::startUpVocal(float /*dt*/) {
  state_.voiceId = engine::AudioPlayer::instance().playEffect(record_.startUpVoice);
}

// The spin has to be stopped before the jolts are added, since stopping all actions afterwards
// would end the jolts too. The tyre is a sibling of the truck and not its child, so it gets the
// same jolts itself to stay in place under it. They last 4 x 0.5 = 2 s.
void TreeRescueScene::StopTruck(float /*dt*/) {
  Parts& p = parts_;
  p.tyre->stopAllActions();
  for (engine::Sprite* part : {p.truck, p.tyre}) {
    // A fresh set for each part, because one action instance drives one node.
    std::vector<engine::FiniteTimeAction*> jolts;
    for (Vec2 by : kTruckJolts) jolts.push_back(engine::MoveBy::create(kJoltSeconds, by));
    part->runAction(engine::Sequence::createWithVector(jolts));
  }
}

// ---- the characters ---------------------------------------------------------------------------

void TreeRescueScene::char_Fix_talking(float /*dt*/) {
  // Queued behind what track 0 is playing; the track is not cleared first, so there is no hard
  // cut.
  if (parts_.childFront) parts_.childFront->addAnimation(0, kTalking, true);
}

void TreeRescueScene::char_Fix_sad_idel(float /*dt*/) {
  // The record chooses whose track is emptied, but the sad loop goes to the front child in both
  // cases. It replaces the front child's animation at once only if that child was the one cleared.
  if (engine::SkeletonNode* cleared = record_.sadIdleClearsSide ? parts_.childSide : parts_.childFront)
    cleared->clearTrack(0);
  if (parts_.childFront) parts_.childFront->addAnimation(0, kIdleSad, true);
}

void TreeRescueScene::char_Fix_idel(float /*dt*/) {
  if (!parts_.childFront) return;
  // Clearing the track first makes the idle start at once and not after the animation before it.
  parts_.childFront->clearTrack(0);
  parts_.childFront->addAnimation(0, kIdleEb, true);
}

void TreeRescueScene::char_Fix_side_face_idel(float /*dt*/) {
  if (!parts_.childSide) return;
  parts_.childSide->clearTrack(0);
  parts_.childSide->addAnimation(0, kSideIdle, true);
}

void TreeRescueScene::char_Fix_side_face_jump_sad(float /*dt*/) {
  // The lowest bit of the draw decides, so both looks are equally likely.
  const bool odd = engine::random32() & 1u;
  if (parts_.childSide) parts_.childSide->addAnimation(0, kSadLooks[odd ? 1 : 0], false);
  // The idle clears the track, so a look still playing after 1 s is cut off there.
  scheduleOnce(&TreeRescueScene::char_Fix_side_face_idel, kBackToIdleAfter);
}

void TreeRescueScene::char_Fix_side_face_jump_happy(float /*dt*/) {
  if (parts_.childSide) parts_.childSide->addAnimation(0, kHappyJump, false);
  scheduleOnce(&TreeRescueScene::char_Fix_side_face_idel, kBackToIdleAfter);
}

void TreeRescueScene::char_side_idel(float /*dt*/) {
  if (!parts_.firemanWalker) return;
  parts_.firemanWalker->clearTrack(0);
  parts_.firemanWalker->addAnimation(0, kIdleEb, true);
}

void TreeRescueScene::char_side_walk(float /*dt*/) {
  if (parts_.firemanWalker) parts_.firemanWalker->addAnimation(0, kWalkerWalk, true);
}

void TreeRescueScene::char_back_jump(float /*dt*/) {
  if (parts_.firemanBack) parts_.firemanBack->addAnimation(0, kBackJump, false);
}

void TreeRescueScene::char_back_Climb_up(float /*dt*/) {
  if (parts_.firemanBack) parts_.firemanBack->addAnimation(0, kClimbUp, true);
}

void TreeRescueScene::char_back_Climb_down(float /*dt*/) {
  if (parts_.firemanBack) parts_.firemanBack->addAnimation(0, record_.climbDown, true);
}

void TreeRescueScene::char_back_idel(float /*dt*/) {
  if (parts_.firemanBack) parts_.firemanBack->addAnimation(0, kBackIdle, true);
}

// ---- touches -----------------------------------------------------------------------------------

Vec2 TreeRescueScene::ToWorld(Vec2 layerPoint) const {
  // Goes through global coordinates, so the camera's shift and zoom are both taken into account.
  // With the world at (0, -768), scale 1 and the scene layer at the origin, (100, 200) becomes
  // (100, 968).
  return parts_.worldLayer->convertToNodeSpace(convertToWorldSpace(layerPoint));
}

bool TreeRescueScene::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  // Kept as the base line from which the swipe's rise is measured.
  state_.touchStart = touchPoint();
  state_.worldPoint = ToWorld(touchPoint());
  // The ladder lies in worldLayer, yet it is tested against the touch in the scene layer's space.
  if (Step() == kLadderDown && Holds(parts_.ladder, touchPoint())) {
    PickUpLadder();
  } else if (Step() == kLadderLeaning && Holds(parts_.ladder, touchPoint())) {
    // The swipe begins with a new touch on the leaning ladder; the drag that brought it there does
    // not count.
    SetStep(kSwiping);
  }
  OwnTouchBegan();
  return true;
}

void TreeRescueScene::onTouchesMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  state_.worldPoint = ToWorld(touchPoint());
  if (Step() == kLadderDragged) {
    DragLadder();
  } else if (Step() == kSwiping && Holds(parts_.ladder, touchPoint()) &&
             touchPoint().y - kSwipeRise > state_.touchStart.y) {
    // Reached when the finger is still on the ladder and more than 100 above its start: from y
    // 600, 700 is not enough and 701 is. The step becomes kRaised inside, so further moves cannot
    // raise it twice.
    RaiseLadder();
  }
  OwnTouchMoved();
}

void TreeRescueScene::onTouchesEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  // Done on every release, whatever the step, because dragging hides the panel and the finger may
  // lift before the ladder reaches the tree.
  ShowPanel(true);
  if (Step() == kLadderDragged) {
    ReturnLadder();
  } else if (Step() == kSwiping) {
    // The swipe was too short. Back at leaning, the next touch measures its rise from a new start.
    SetStep(kLadderLeaning);
  }
  OwnTouchEnded();
}

void TreeRescueScene::SwitchTouches(bool on) { SwitchOwnTouches(*this, on); }

// The angle is stored and also put on the hand that exists now, if there is one.
void TreeRescueScene::TurnHand(HintAnimation* hints, int degrees) {
  if (!hints) return;
  hints->HandRotation = degrees;
  if (engine::Sprite* hand = hints->getHand()) hand->setRotation(static_cast<float>(degrees));
}

// ---- the ladder --------------------------------------------------------------------------------

void TreeRescueScene::PickUpLadder() {
  engine::Sprite* ladder = parts_.ladder;
  SceneTapSound();
  // Ends the pulse, and also a slide in or a return that is still running; otherwise those would
  // pull the ladder away from the finger.
  ladder->stopAllActions();
  ladder->setLocalZOrder(kLadderHeldZ);
  // The ladder jumps to the finger; the offset at which it was grabbed is not kept.
  ladder->setPosition(touchPoint());
  SetStep(kLadderDragged);
  if (HintAnimation* hint = hints()) hint->HideHint();
  RingAt(*this, placed(kLadderRing), kRingDelay);
}

// Runs on each move of the drag. The ladder follows the finger until its box touches the marker's;
// an overlap is enough, the finger itself need not get there.
void TreeRescueScene::DragLadder() {
  engine::Sprite* ladder = parts_.ladder;
  ShowPanel(false);
  ladder->setPosition(touchPoint());
  // Boxes of two spaces, compared as they are: the marker lies in the scene layer.
  if (!ladder->getBoundingBox().intersectsRect(parts_.ringMarker->getBoundingBox())) return;
  ShowPanel(true);
  // Snaps to the exact place at which the hidden second ladder stands, so the two line up when
  // that one rises.
  ladder->setPosition(kLadderAtTree);
  HideRing(*this);
  // From here onTouchesMoved no longer drags, so the same finger cannot pull the ladder off the
  // tree again.
  SetStep(kLadderLeaning);
  ladder->setLocalZOrder(kLadderZ);
  ToolBurstAt(*this, kLadderBurst, kLeanBurstDelay);
  if (HintAnimation* hint = hints())
    hint->OneWayHintAnimation(kSwipeHintDelay, kSwipeFrom.x, kSwipeFrom.y, kSwipeTo.x, kSwipeTo.y, kBlinkForever,
                              kSwipeHintSeconds);
}

// The step is set back at once and not after the 0.1 s move, so the ladder can be caught on its
// way. PickUpLadder then stops the move together with the pulse that was to follow it.
void TreeRescueScene::ReturnLadder() {
  engine::Sprite* ladder = parts_.ladder;
  ladder->runAction(engine::Sequence::create(engine::MoveTo::create(kLadderBackSeconds, kLadderInStreet),
                                             engine::CallFunc::create([this] { PulseLadder(); })));
  ladder->setLocalZOrder(kLadderBackZ);
  SetStep(kLadderDown);
  HideRing(*this);
  if (HintAnimation* hint = hints()) {
    TurnHand(hint, kHandDown);
    hint->BlinkHint(kBackBlink, kBlinkForever);
  }
}

// An endless pulse of 0.8 s a round, started through a callback after a slide since nothing could
// follow it in a sequence.
void TreeRescueScene::PulseLadder() {
  parts_.ladder->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::ScaleTo::create(kLadderPulseHalf, kLadderPulse), engine::ScaleTo::create(kLadderPulseHalf, 1))));
}

void TreeRescueScene::RaiseLadder() {
  Parts& p = parts_;
  // Off for the whole walk and climb; touch_On_Off, scheduled below for 13.2 s, is what switches
  // them on again.
  SwitchTouches(false);
  p.raisedLadder->setVisible(true);
  if (HintAnimation* hint = hints()) hint->HideHint();
  PlayEffect(kLadderRaisedSound);
  // The first ladder stays where it leans and the second rises out of it over 1 s, which reads as
  // one ladder being extended.
  p.raisedLadder->runAction(engine::MoveTo::create(kLadderRaiseSeconds, kLadderRaisedTo));
  SetStep(kRaised);
  ToolBurstAt(*this, kLadderBurst, kRaiseBurstDelay);
  StartWalkAndClimb();
  scheduleOnce(&TreeRescueScene::touch_On_Off, kAtTheTop);
  LadderRaised();
}

void TreeRescueScene::StartWalkAndClimb() {
  Parts& p = parts_;
  // He walks for 6 s and is then hidden. The last step scales x from -0.3 to 0.3, which turns him
  // round while he cannot be seen.
  RunOn(p.firemanWalker, engine::Sequence::create(engine::Show::create(),
                                                  engine::MoveTo::create(kWalkToLadderSeconds, placed(kWalkerAtLadder)),
                                                  engine::Hide::create(),
                                                  engine::ScaleTo::create(kWalkerTurnsSeconds, kWalkerTurnedScale)));
  engine::SkeletonNode* back = p.firemanBack;
  // Counted from the raise: hidden to 6 s, walks to the foot until 7 s, jumps on until 8 s and
  // climbs until 13.2 s, then vanishes as the fireman at the top appears. The record's line is
  // spoken after that. The callbacks use the node unchecked because they run as its own actions.
  RunOn(back,
        engine::Sequence::create(
            engine::Hide::create(), engine::MoveTo::create(kBackToLadderSeconds, kBackAtLadder),
            engine::DelayTime::create(kBackHiddenFor), engine::Show::create(),
            engine::CallFunc::create([back] { back->addAnimation(0, kBackWalk, true); }),
            engine::MoveTo::create(kBackStepSeconds, kBackFootOfLadder), engine::CallFunc::create([this, back] {
              // Drops the looping walk so that the jump begins together with the JumpTo and not
              // after the loop.
              back->clearTrack(0);
              char_back_jump();
            }),
            engine::JumpTo::create(kJumpSeconds, kBackOnLadder, kJumpHeight, 1),
            engine::CallFunc::create([this] { char_back_Climb_up(); }),
            engine::MoveTo::create(kClimbSeconds, kBackAtTop), engine::Hide::create(), SayLine(record_.afterClimb)));
  VoiceOver steps;
  // Both runs go into one voice, so the stair steps begin at 7.2 s, after seven road steps and the
  // pause.
  Steps(steps, kRoadStep, kRoadStepsWalk).wait(kStepsPause);
  runAction(Steps(steps, kStairStep, kStairStepsClimb).action());
  // Returns the camera to its first position during the climb, from 7 s to 13.2 s.
  p.worldLayer->runAction(After(kCameraFollowsAt, engine::MoveTo::create(kCameraUpSeconds, kWorldAt)));
  RunOn(p.firemanTop, After(kAtTheTop, engine::CallFunc::create([top = p.firemanTop] {
                              // One positive value for both axes, so the mirroring given by his
                              // side scale is gone and he faces the other way.
                              top->setScale(kFiremanTopScale);
                              top->setVisible(true);
                            })));
}

// ---- the step call-back and the end -------------------------------------------------------------------

void TreeRescueScene::touch_On_Off(float /*dt*/) {
  // Runs while touches are still off; the work after the switch belongs in AfterTouchOnOff.
  StepCallback();
  SwitchTouches(true);
  AfterTouchOnOff();
}

// The award screen is opened and removed through the same missionEnd_, so the removal acts on what
// this call set up.
void TreeRescueScene::call_Achivement_Screen(float /*dt*/) { missionEnd_.Call(*this, record_.award); }
void TreeRescueScene::Remove_Achivement_Screen(float /*dt*/) { missionEnd_.Remove(); }
void TreeRescueScene::show_setting_panel(float /*dt*/) { MissionEnd::ShowPanel(*this, SettingPanel::kLevelTag); }
