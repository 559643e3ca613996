/*
 * Plays a fire-brigade scene in two phases, a rescue and then a fire to put out. init builds the
 * street in a scaled world layer and the tools on the scene layer, and the truck's arrival leads
 * to zoomIn. Dragging then pans the world until a waiting person lies in the fixed catch zone, and
 * timed callbacks play the landing. After the fourth rescue zoomOut brings in the hose, whose aim
 * picks the fire that wtrIntrsect shrinks. The bucket's and the hose's scales double as phase
 * flags. Steps are chained by delays, so durations depend on one another.
 */
#include "jobs/fire_missions/ph9_buildingView.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "bridge/demoClass.h"
#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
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

constexpr PanelFrame kFrame = {.code = PanelCode::kBuilding,
                               .screenView = "Ostrebind : kalvorin_ph9_buildingView",
                               .overlays = {{{Overlay::kPanel, 1000000},
                                             {Overlay::kHints, 100000, 2},  // the pan hint, the hose hint
                                             {Overlay::kParticles, 1000}}}};

// Positions near the top and the bottom move by 2.9 insets on the tall phone.
float Inset() { return 2.9f * static_cast<float>(I5_Height); }

// ---- the world: the street, the house, the people, the fires and the truck --------------------------

constexpr float kWorldWhole = 0.625f;  // the whole street on the screen
constexpr float kWorldZoomed = 1;
constexpr Vec2 kWorldZoomedAt = {0, -180};
// Serves both the zoom in and the zoom out. Panning opens 4 seconds after zoomIn starts, so a zoom
// longer than that would still be moving the world while Pan sets its position.
constexpr float kZoomSeconds = 2;
// The pan keeps the street on the screen.
constexpr float kPanX = 384, kPanTop = 100, kPanBottom = 512;

constexpr ScenePiece kBackground = {"9_Bg1ipad.jpg", {384, 512}, 0};
struct FarPiece {
  ScenePiece piece;
  float scale;
};
// Added before the cars, while kNearBuildings are added after them, so at equal z-orders the cars
// pass between the two rows.
constexpr FarPiece kFarBuildings[] = {{{"9_Bulding3.png", {-225, 910}, 0}, 2},
                                      {{"9_Bulding4.png", {1095, 960}, 0}, 0.9f}};
constexpr FarPiece kNearBuildings[] = {{{"9_Bulding1.png", {-545, 305}, 0}, 2},
                                       {{"9_Bulding2.png", {1280, 455}, 0}, 2},
                                       {{"9_Bg2ipad.png", {400, 620}, 0}, 2}};
constexpr ScenePiece kFront = {"9_Bg2i5.png", {400, 620}, 0};

// Fogs drift to A and then to B, for good.
struct Fog {
  const char* image;
  Vec2 scale;
  Vec2 start;
  Vec2 a;
  float toA;
  Vec2 b;
  float toB;
};
// A negative x scale mirrors the image, so kFog2Scale shows it flipped left to right at 0.4 of its
// size.
constexpr Vec2 kFogScale = {1, 1}, kFog2Scale = {-0.4f, 0.4f}, kFogSmallScale = {0.7f, 0.7f};
// The start counts once. The first row drifts from x 0 to 1500 in 25 seconds and on to -200 in 40;
// from then on its rounds of 65 seconds set out from -200. A table with fewer rows than kFogs
// would leave null image names at its end.
constexpr Fog kFogTable[ph9_buildingView::kFogs] = {
    {"fog.png", kFogScale, {0, 1384}, {1500, 1384}, 25, {-200, 1284}, 40},
    {"fog.png", kFogScale, {1024, 1384}, {1500, 1350}, 30, {-200, 1350}, 35},
    {"fog.png", kFogScale, {2048, 1384}, {-200, 1400}, 30, {1500, 1400}, 30},
    {"fog.png", kFogScale, {3072, 1384}, {-200, 1450}, 25, {1500, 1450}, 40},
    {"fog (2).png", kFog2Scale, {874, 1350}, {1500, 1384}, 30, {-200, 1284}, 25},
    {"fog (2).png", kFog2Scale, {1898, 1350}, {1500, 1350}, 25, {-200, 1350}, 30},
    {"fog (2).png", kFog2Scale, {2922, 1350}, {-200, 1400}, 40, {1500, 1400}, 45},
    {"fog (2).png", kFog2Scale, {3946, 1350}, {-200, 1450}, 40, {1500, 1450}, 35},
    {"fog.png", kFogSmallScale, {1348, 1400}, {1500, 1384}, 50, {-200, 1284}, 20},
    {"fog.png", kFogSmallScale, {2372, 1400}, {1500, 1350}, 40, {-200, 1350}, 30},
    {"fog.png", kFogSmallScale, {3396, 1400}, {-200, 1400}, 25, {1500, 1400}, 35},
    {"fog.png", kFogSmallScale, {4420, 1400}, {-200, 1450}, 30, {1500, 1450}, 45},
};
constexpr uint8_t kFogOpacity = 100;

// Two cars drive along the street and back, turning round at each end.
struct Car {
  const char* body;
  const char* tyre;
  Vec2 start, end;
  std::array<Vec2, 2> tyres;
  float tyreTurn;  // degrees a second on the way out (the way back the other way)
};
// The sign of the turn follows the direction of travel: the first car sets off to the left with
// -360, the second to the right with 360. The tyres are children of the body, so their places are
// in its space. A trip of 4500 units in 15 seconds makes 300 units a second.
constexpr Car kCars[] = {{"9_Car_Body1.png", "9_Tyre1.png", {3500, 720}, {-1000, 720}, {{{237, 20}, {64, 20}}}, -360},
                         {"9_Car_Body2.png", "9_Tyre2.png", {-1000, 280}, {3500, 280}, {{{277, 20}, {58, 20}}}, 360}};
constexpr float kCarSeconds = 15;

// The people at the windows, each with the cloud of what she or he is thinking.
struct Person {
  Vec2 at;
  Vec2 cloud;
  const char* jumpVoice;
};
// The row number is also the index of the person's cloud, rescue icon and personState, so rows
// can't be reordered in one place alone. Pan tests them in this order.
constexpr Person kPeopleTable[ph9_buildingView::kPeople] = {{{205, 640}, {175, 770}, "GIRL JUMP.mp3"},
                                                            {{580, 380}, {550, 510}, "GIRL JUMP.mp3"},
                                                            {{75, 380}, {45, 510}, "BOY JUMP.mp3"},
                                                            {{715, 640}, {685, 770}, "BOY JUMP.mp3"}};
constexpr const char* kPersonSkeleton = "Character_1_S_Front";
constexpr float kPersonScale = 0.15f;
constexpr const char* kCloudImage = "ph9_Thinking_Cloud.png";
constexpr float kCloudScale = 0.8f;
constexpr const char* kCloudText = "ساعديني";
constexpr const char* kCloudFont = "arial";
constexpr float kCloudFontSize = 30;
constexpr Vec2 kCloudTextAt = {65, 80};
constexpr float kCloudShownMin = 2, kCloudShownMax = 4;

// The fires, each with its smoke (started once the fire first shrinks) and its ring point.
struct Fire {
  Vec2 at;
  Vec2 smoke;
};
// The row number also picks the fire's particles, smoke, hint and fireOut flag.
constexpr Fire kFireTable[ph9_buildingView::kFires] = {
    {{75, 660}, {75, 630}}, {{580, 660}, {580, 630}}, {{200, 400}, {200, 370}}, {{710, 400}, {710, 370}},
    {{70, 145}, {70, 115}}, {{215, 145}, {215, 115}}, {{575, 145}, {575, 115}}, {{720, 145}, {720, 115}},
};
// Added in the world's space, where the hints live: the first fire's smoke at (75, 630) puts its
// ring at (75, 680).
constexpr Vec2 kRingAboveSmoke = {0, 50};
constexpr const char* kFirePlist = "fire11.plist";
constexpr const char* kSmokePlist = "smok_part12.plist";
constexpr int kFireHintZ = 100000;

// The truck, from the left into the street; its children in its own space.
constexpr ScenePiece kTruck = {"9_Firetruck.png", {-1400, -70}, 0};
constexpr Vec2 kTruckStops = {110, -70};
constexpr float kTruckDriveIn = 2, kTruckSettles = 0.1f, kTruckWaits = 3;
constexpr float kTruckGoneX = 3380, kTruckDriveOut = 10;
constexpr SkeletonSpec kTruckFireman = {"Character_2_Back", "Idle", {870, 535}, 0.2f, 1, -1};
constexpr ScenePiece kTruckShadow = {"9_Shadow.png", {765, 10}, 0};
constexpr const char* kAlarmFrames[] = {"9_Alarm1.png", "9_Alarm2.png", "9_Alarm3.png", "9_Alarm4.png"};
constexpr Vec2 kAlarmAt = {869, 419};
constexpr float kAlarmFrameSeconds = 0.1f;
constexpr ScenePiece kTruckHorn = {"9_Bhopu.png", {885, 410}, 0};
constexpr ScenePiece kTruckBellStand = {"9_Bell1.png", {751, 301}, 0};
constexpr ScenePiece kTruckBell = {"9_Bel.png", {753, 358}, 0};
constexpr float kBellSwing = 5, kBellSwingSeconds = 0.5f;
constexpr const char* kTruckTyreImage = "9_Tyre.png";
constexpr std::array<Vec2, 2> kTruckTyreAt = {{{505, 29}, {1035, 29}}};
// One turn takes a second, so these counts match kTruckDriveIn (2) and kTruckDriveOut (10). If a
// drive changes without its count, the tyres stop early or spin on under a standing truck.
constexpr int kTyreTurnsIn = 2, kTyreTurnsOut = 10;
// The truck bobs, jolts as it stops and rocks while it waits.
constexpr float kBob = 5, kBobHalf = 0.5f;
constexpr Vec2 kJolt = {-15, 15};
constexpr float kJoltHalf = 0.4f;
constexpr Vec2 kRock = {-2, 3};
constexpr float kRockHalf = 0.5f;

// ---- the scene layer's own nodes ----------------------------------------------------------------

constexpr const char* kRingImage = "Common_Indication_Round.png";  // sizes the catch zone and the aim
constexpr Vec2 kHoseAt = {384, 100};
constexpr const char* kHoseImage = "9_Pipe.png";
constexpr Vec2 kHoseAnchor = {0.5f, 0.9f};
constexpr int kHoseZ = 1;
constexpr Vec2 kHoseScale = {0.8f, 1}, kHosePulse = {0.75f, 0.95f};
constexpr float kHosePulseHalf = 0.4f;
constexpr float kHoseInDelay = 2.5f, kHoseInSeconds = 1, kHosePulsesAt = 3.5f;
constexpr const char* kWaterPlist = "wtrpipe.plist";
constexpr Vec2 kWaterInHose = {40, 1620};
constexpr Vec2 kAimAboveHose = {0, 350};
constexpr float kAimScale = 0.3f;
constexpr Vec2 kHoseHintAt = {420, 300};
constexpr float kHoseHintDelay = 1;
constexpr int kHoseHandRotation = -95;

constexpr float kCatchZoneY = 470, kBucketY = 500, kLadderY = -250, kLadderUpY = 200, kRescuedY = 400;
constexpr float kCatchScale = 0.3f;  // divided by BtnScaleY
constexpr int kCatchZoneZ = 100;
constexpr const char* kBucketImage = "9_Red_Circle.png";
constexpr const char* kLadderImage = "9_ldr.png";
constexpr int kLadderZ = 1;
// The z-order comes to -1, which draws the fireman behind the ladder he is a child of.
constexpr SkeletonSpec kLadderFireman = {"Character_2_Back", "Idle", {130, 340}, 0.3f, 1, kLadderZ - 2};
constexpr const char* kRescueBarImage = "pannel.png";
constexpr float kRescueBarY = 1024, kRescueIconY = 1020;
constexpr const char* kRescueIconImage = "button.png";
constexpr float kRescueIconX[ph9_buildingView::kPeople] = {249, 339, 429, 519};
constexpr Vec2 kTopAnchor = {0.5f, 1};
constexpr int kBarZ = 1;
constexpr Vec2 kPreviousItemAt = {50, 884};

// ---- timings and sounds ---------------------------------------------------------------------------

constexpr const char* kAmbience = "Fire Ambiance.mp3";
constexpr VoiceLine kOpeningVoices[] = {{"A AW THE HOUSE IS ON FIRE.mp3", 3}, {"TIME TO RESCUE THE PEOPLE .mp3", 2}};
constexpr VoiceLine kTruckIdle = {"fire truck idle.mp3", 3};
constexpr VoiceLine kHurry = {"NEED TO HURY UP .mp3", 2.5f};
constexpr float kHurryAt = 4;
constexpr VoiceLine kCraneUp = {"fire truck crane up.mp3", 2};
// The ladder starts at 2 seconds and climbs for 2, so the bucket appears at 4, just as the climb
// ends. The truck is hidden at 2, when the zoom of kZoomSeconds is over.
constexpr float kLadderUpAt = 2, kLadderUpSeconds = 2, kBucketReadyAt = 4, kTruckHidesAt = 2;
constexpr float kPanHintDelay = 4;
constexpr Vec2 kPanHintFrom = {462, 300}, kPanHintTo = {562, 300};

// A catch.
constexpr Vec2 kStepAside = {-80, 0};
// Out, wait and back take 0.1 + 8 + 0.5 = 8.6 seconds. That is over before touches return at 9, so
// the fireman is back in place for the next catch.
constexpr float kStepAsideSeconds = 0.1f, kStepAsideWait = 8, kStepBackSeconds = 0.5f;
constexpr float kBucketBlink = 0.1f, kBucketBlinkScale = 1.1f;
// The touch lock has to outlast the callbacks of a catch. The last one, hpyWalkAnim, comes 0.7 + 1
// + 4.2 = 5.9 seconds after it, and they rely on currentPerson and the rescued node, which the
// next catch replaces.
constexpr float kTouchBackAfterCatch = 9, kCatchBurstDelay = 0.5f, kPraiseDelay = 1;
constexpr Vec2 kJumpDip = {0, -9};
constexpr float kJumpDipSeconds = 0.1f, kLandsAt = 0.7f;
// The landing.
constexpr float kIconGoes = 6, kJumpVoiceAt = 0.5f, kJumpVoiceSeconds = 0.86f, kSecondJumpVoiceAt = 3.7f;
// The first two count from the landing in charOnLdr, kWalkAt from characterdown.
constexpr float kCharAnimAt = 0.2f, kDownAt = 1, kWalkAt = 4.2f;
constexpr Vec2 kOntoLadder = {10, -50};
constexpr float kOntoLadderSeconds = 1, kGrowScale = 0.2f, kGrowSeconds = 0.5f, kRideWait = 3.8f;
constexpr Vec2 kRideDown = {-20, -1000};
constexpr float kRideDownSeconds = 8;
constexpr float kDownScale = 0.3f, kDownScaleSeconds = 2;
constexpr Vec2 kDownStepUp = {0, 15}, kDownStep = {0, -130};
constexpr float kDownStepUpSeconds = 0.6f, kDownStepSeconds = 0.5f;
constexpr uint32_t kDownZ = 5;
// All four saved.
constexpr float kBarGoes = 6, kLadderDownAt = 9, kLadderDownSeconds = 2, kZoomOutAt = 11, kExtinguishAt = 12;
constexpr VoiceLine kExtinguish = {"LET'S EXTINGUISHED THE FIRE .mp3", 2};
constexpr float kLadderDownBy = -500;
// The fire phase.
constexpr float kTouchBackAfterZoomOut = 3.5f, kTruckFadesAt = 2.5f, kTruckFadeSeconds = 1;
constexpr const char* kWaterSound = "fire water.mp3";
constexpr float kTickEvery = 1, kShrinkDelay = 0.1f, kShrinkSeconds = 1, kOutBurstDelay = 0.5f;
// A fire's steps by its scale at the tick: above `above` it goes to `scale` and `opacity`.
struct FireStep {
  float above;
  float scale;
  uint8_t opacity;
};
// Each threshold lies just under a scale the fire rests at (1, 0.67, 0.34), so one tick takes one
// step. If a scale here is changed, the next row's threshold must stay below it, or the fire gets
// stuck at that size. The last row is the one that puts the fire out.
constexpr FireStep kFireSteps[] = {{0.99f, 0.67f, 170}, {0.66f, 0.34f, 85}, {0.33f, 0, 0}};
// Praise: a random value AND 7.
constexpr const char* kPraise[8] = {"BRAVO.mp3",     "GOOD JOB .mp3", "LOVELY .mp3",     "BRAVO.mp3",
                                    "TOO GOOD .mp3", "GOOD JOB .mp3", "VERY QUICK .mp3", "Wow.mp3"};
// The finale.
constexpr float kFinaleBurstAt = 1;
constexpr VoiceLine kExtinguished = {"LOOK THE FIRE IS EXTINGUISHED .mp3", 4.5f};
// The award comes as the truck's 10-second drive ends. The panel returns 0.1 seconds after the
// award is removed, so these two must keep their order.
constexpr float kAwardAt = 10, kAwardParkedAt = 15, kPanelBackAt = 15.1f;

// Chains one-second rotations, so the turning stops by itself after `seconds`. The count is cast
// to unsigned, so it must not be negative.
void TurnFor(engine::Node* node, float degreesPerSecond, int seconds) {
  node->runAction(
      engine::Repeat::create(engine::RotateBy::create(1, degreesPerSecond), static_cast<unsigned>(seconds)));
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool ph9_buildingView::init() {
  if (!InitFrame(kFrame)) return false;
  HidePromotions();  // asked twice as the scene comes in
  // Done before the world is built, so that the textures loaded below aren't dropped from the
  // cache right after loading.
  engine::TextureCache::instance().removeAllTextures();
  // A shared pointer to this scene's particles, which the destructor takes back.
  ph9particle = particles();
  // Lets the first catch send the ladder's fireman aside.
  state_.stepAside = true;
  if (engine::MenuItemImage* previous = panelItem(SettingPanel::kPreviousTag))
    previous->setPosition(kPreviousItemAt + Vec2(0, Inset()));
  // The sound loops, so its id is kept: charOnLdr needs it to stop the ambience after the fourth
  // rescue.
  state_.ambienceId = engine::AudioPlayer::instance().playEffect(kAmbience, true);
  runAction(VoiceOver().say(kOpeningVoices).action());

  BuildWorld();
  BuildSceneNodes();
  FinishFrame();
  StartOpening();
  return true;
}

// Clears the shared pointer just when it still points to this scene's particles, because another
// scene may have stored its own before this one is destroyed.
ph9_buildingView::~ph9_buildingView() {
  if (ph9particle == particles()) ph9particle = nullptr;
}

// At equal z-orders, nodes are drawn in the order they are added. The people and fires go in
// before the front of the house, which therefore covers them, and the truck goes in last to stand
// before the house.
void ph9_buildingView::BuildWorld() {
  Parts& p = parts_;
  p.world = engine::Layer::create();
  // zoomOut returns the world to this scale with the same choice of values, so the two places have
  // to agree.
  p.world->setScale(isIphone5 ? kWorldWhole : 0.5f);
  addChild(p.world);
  BuildStreet();
  BuildPeopleAndFires();
  AddPiece(p.world, kFront);
  BuildTruck();
}

void ph9_buildingView::BuildStreet() {
  Parts& p = parts_;
  engine::Layer* world = p.world;
  AddPiece(world, kBackground);
  for (int k = 0; k < kFogs; ++k) {
    const Fog& fog = kFogTable[k];
    engine::Sprite* sprite = createSpriteOrEmpty(world, fog.image, fog.start);
    sprite->setScale(fog.scale.x, fog.scale.y);
    sprite->setOpacity(kFogOpacity);
    sprite->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveTo::create(fog.toA, fog.a), engine::MoveTo::create(fog.toB, fog.b))));
    p.fogs[static_cast<std::size_t>(k)] = sprite;
  }
  for (const FarPiece& building : kFarBuildings) AddPiece(world, building.piece)->setScale(building.scale);
  for (const Car& car : kCars) {
    engine::Sprite* body = createSpriteOrEmpty(world, car.body, car.start);
    // The body faces its first direction again after the second FlipX, so the round of 30 seconds
    // can repeat without a jump.
    body->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveTo::create(kCarSeconds, car.end), engine::FlipX::create(true),
                                 engine::MoveTo::create(kCarSeconds, car.start), engine::FlipX::create(false))));
    // The tyres count whole seconds. A fractional kCarSeconds would be cut off here, and the tyres
    // would drift out of step with the body's turns at the ends.
    const int seconds = static_cast<int>(kCarSeconds);
    for (Vec2 at : car.tyres) {
      engine::Sprite* tyre = createSpriteOrEmpty(body, car.tyre, at);
      tyre->runAction(engine::RepeatForever::create(engine::Sequence::create(
          engine::Repeat::create(engine::RotateBy::create(1, car.tyreTurn), static_cast<unsigned>(seconds)),
          engine::Repeat::create(engine::RotateBy::create(1, -car.tyreTurn), static_cast<unsigned>(seconds)))));
    }
  }
  for (const FarPiece& building : kNearBuildings) AddPiece(world, building.piece)->setScale(building.scale);
}

void ph9_buildingView::BuildPeopleAndFires() {
  Parts& p = parts_;
  engine::Layer* world = p.world;
  for (int k = 0; k < kPeople; ++k) {
    const Person& person = kPeopleTable[k];
    engine::Sprite* cloud = createSpriteOrEmpty(world, kCloudImage, person.cloud);
    cloud->setScale(kCloudScale);
    // Drawn once for each cloud as it is built, so the clouds run at different rhythms. A fraction
    // of 0.5 gives 2 + 2 * 0.5 = 3 seconds.
    const float shown = kCloudShownMin + (kCloudShownMax - kCloudShownMin) * RandomFraction();
    cloud->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::Show::create(), engine::DelayTime::create(shown), engine::Hide::create())));
    // Without a label the cloud still works, just without its text.
    if (engine::Label* text = engine::Label::createWithSystemFont(kCloudText, kCloudFont, kCloudFontSize)) {
      text->setTextColor({0, 0, 0, 255});
      text->setPosition(kCloudTextAt);
      cloud->addChild(text);
    }
    p.clouds[static_cast<std::size_t>(k)] = cloud;
    p.people[static_cast<std::size_t>(k)] = AddSkeleton(
        world, {.name = kPersonSkeleton, .animation = "Idle_Sad", .position = person.at, .scale = kPersonScale});
  }
  for (int k = 0; k < kFires; ++k) {
    const Fire& fire = kFireTable[k];
    p.fires[static_cast<std::size_t>(k)] = AddParticles(world, kFirePlist, fire.at, 0);
    engine::ParticleSystem* smoke = AddParticles(world, kSmokePlist, fire.smoke, 0);
    StopParticles(smoke);
    p.smokes[static_cast<std::size_t>(k)] = smoke;
  }
  for (int k = 0; k < kFires; ++k) {
    HintAnimation* hint = HintAnimation::create();
    // A hint that can't be created leaves a null entry, which is why the methods that use
    // fireHints test it first.
    if (hint) world->addChild(hint, kFireHintZ);
    p.fireHints[static_cast<std::size_t>(k)] = hint;
  }
}

void ph9_buildingView::BuildTruck() {
  Parts& p = parts_;
  p.truck = AddPiece(p.world, kTruck);
  engine::Sprite* truck = p.truck;
  p.truckFireman = AddSkeleton(truck, kTruckFireman);
  AddPiece(truck, kTruckShadow);
  engine::Sprite* alarm = createSpriteOrEmpty(truck, kAlarmFrames[0], kAlarmAt);
  std::vector<engine::FiniteTimeAction*> cycle;
  for (const char* frame : kAlarmFrames) {
    // The lambda holds a bare pointer to the alarm. That works because the action runs on this
    // same sprite and ends with it. Four frames of 0.1 seconds make a cycle of 0.4.
    cycle.push_back(engine::CallFunc::create([alarm, frame] { alarm->setTexture(frame); }));
    cycle.push_back(engine::DelayTime::create(kAlarmFrameSeconds));
  }
  alarm->runAction(engine::RepeatForever::create(engine::Sequence::createWithVector(cycle)));
  AddPiece(truck, kTruckHorn);
  AddPiece(truck, kTruckBellStand);
  engine::Sprite* bell = AddPiece(truck, kTruckBell);
  // The pivot at the top centre makes the bell hang and swing from there, 5 degrees to either
  // side.
  bell->setAnchorPoint(kTopAnchor);
  bell->runAction(
      engine::RepeatForever::create(engine::Sequence::create(engine::RotateTo::create(kBellSwingSeconds, -kBellSwing),
                                                             engine::RotateTo::create(kBellSwingSeconds, kBellSwing))));
  for (std::size_t i = 0; i < kTruckTyreAt.size(); ++i) {
    p.truckTyres[i] = createSpriteOrEmpty(truck, kTruckTyreImage, kTruckTyreAt[i]);
    TurnFor(p.truckTyres[i], 360, kTyreTurnsIn);
  }
}

// Creates the tools out of sight, ready for later phases: the hose, bucket and ladder at scale 0,
// the water and aim area parked, the zones, bar and icons invisible. The zero scales of the bucket
// and hose are more than looks, since onTouchesMoved reads them to tell which drag is allowed.
void ph9_buildingView::BuildSceneNodes() {
  Parts& p = parts_;
  const float inset = Inset();
  p.hose = createSpriteOrEmpty(this, kHoseImage, kHoseAt, kHoseZ);
  p.hose->setAnchorPoint(kHoseAnchor);
  p.hose->setScale(0);
  // As a child of the hose the water follows its moves and scale. It is turned on and off by
  // position: AimHose puts it at the nozzle, ReleaseHose and StartFinale park it.
  p.water = AddParticles(p.hose, kWaterPlist, kParked, kHoseZ - 2);
  p.aimArea = createSpriteOrEmpty(this, kRingImage, kParked);
  p.aimArea->setScale(kAimScale);
  // Stays invisible for good. The sprite serves for its bounding box, which FindAimedFire tests
  // and which visibility doesn't change.
  p.aimArea->setVisible(false);
  p.catchZone = createSpriteOrEmpty(this, kRingImage, {384, kCatchZoneY - inset}, kCatchZoneZ);
  p.catchZone->setScale(kCatchScale / BtnScaleY);
  // Invisible for the same reason as the aim area: Pan needs its box, not its picture.
  p.catchZone->setVisible(false);
  p.bucket = createSpriteOrEmpty(this, kBucketImage, {384, kBucketY - inset}, kLadderZ - 1);
  p.bucket->setScale(0);
  p.ladder = createSpriteOrEmpty(this, kLadderImage, {384, kLadderY - inset}, kLadderZ);
  p.ladder->setScale(0);
  p.ladderFireman = AddSkeleton(p.ladder, kLadderFireman);
  p.rescueBar = createSpriteOrEmpty(this, kRescueBarImage, {384, kRescueBarY + inset}, kBarZ);
  p.rescueBar->setAnchorPoint(kTopAnchor);
  p.rescueBar->setVisible(false);
  for (int k = 0; k < kPeople; ++k) {
    engine::Sprite* icon = createSpriteOrEmpty(this, kRescueIconImage, {kRescueIconX[k], kRescueIconY + inset}, kBarZ);
    icon->setAnchorPoint(kTopAnchor);
    icon->setVisible(false);
    p.rescueIcons[static_cast<std::size_t>(k)] = icon;
  }
}

// ---- the opening and the zoom ---------------------------------------------------------------------

void ph9_buildingView::StartOpening() {
  engine::Sprite* truck = parts_.truck;
  runAction(VoiceOver().say(kTruckIdle).action());
  truck->runAction(engine::Sequence::create(
      engine::MoveTo::create(kTruckDriveIn, kTruckStops), engine::DelayTime::create(kTruckSettles),
      engine::DelayTime::create(kTruckWaits), engine::CallFunc::create([this] { Zoom_view_starting(); })));
  truck->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::MoveBy::create(kBobHalf, {0, kBob}), engine::MoveBy::create(kBobHalf, {0, -kBob}))));
  truck->runAction(After(
      kTruckDriveIn, engine::Sequence::create(
                         engine::MoveBy::create(kJoltHalf, kJolt), engine::MoveBy::create(kJoltHalf, -kJolt),
                         engine::CallFunc::create([truck] {
                           // An endless action has no finish, so it can't be a step of the
                           // sequence itself; a callback starts it beside the others.
                           truck->runAction(engine::RepeatForever::create(engine::Sequence::create(
                               engine::MoveBy::create(kRockHalf, kRock), engine::MoveBy::create(kRockHalf, -kRock))));
                         }))));
}

void ph9_buildingView::Zoom_view_starting() { zoomIn(); }

// Opens the rescue phase. The bucket gets the scale of 1 that panning requires 4 seconds from
// here, so a drag during the 2-second zoom doesn't pull against the world's own move.
void ph9_buildingView::zoomIn() {
  Parts& p = parts_;
  p.rescueBar->setVisible(true);
  for (engine::Sprite* icon : p.rescueIcons) icon->setVisible(true);
  runAction(VoiceOver().wait(kHurryAt).say(kHurry).action());
  p.ladder->runAction(engine::Sequence::create(
      engine::DelayTime::create(kLadderUpAt), engine::ScaleTo::create(0, 1),
      engine::Spawn::create(engine::MoveTo::create(kLadderUpSeconds, {384, kLadderUpY - Inset()}), SayLine(kCraneUp))));
  p.bucket->runAction(After(kBucketReadyAt, engine::ScaleTo::create(0, 1)));
  p.world->runAction(engine::Spawn::create(engine::ScaleTo::create(kZoomSeconds, kWorldZoomed),
                                           engine::MoveTo::create(kZoomSeconds, kWorldZoomedAt)));
  p.truck->runAction(After(kTruckHidesAt, engine::Hide::create()));
  if (HintAnimation* hint = panHint())
    hint->OneWayHintAnimation(kPanHintDelay, kPanHintFrom.x, kPanHintFrom.y, kPanHintTo.x, kPanHintTo.y, -1, 1);
}

// ---- touches -------------------------------------------------------------------------------------

bool ph9_buildingView::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  // The box shrinks with the node's scale, so the hose gives the finger practically nothing to hit
  // until zoomOut has grown it.
  if (parts_.hose->getBoundingBox().containsPoint(touchPoint())) TakeHose();
  return true;
}

void ph9_buildingView::onTouchesMoved(engine::Touch* touch, engine::Event* /*event*/) {
  // The finger's move in the scene layer's space.
  const Vec2 by = touchPoint() - convertToNodeSpace(touch->getPreviousLocation());
  // True between catches of the rescue phase. The bucket is at 0 from the end of its blink until
  // setTouchOn, and the hose leaves 0 in zoomOut. The comparison is exact, so the blink's
  // in-between scales block the pan as well.
  if (parts_.bucket->getScale() == 1 && parts_.hose->getScale() == 0) Pan(by);
  if (state_.hoseHeld == 1) AimHose(by);
  // Also runs during a pan; the aim area is then still at kParked, where BuildSceneNodes put it.
  FindAimedFire();
}

// Ends whatever the finger was doing, in either phase. A half-shrunk fire keeps its size, and the
// next aim at it carries on from there, because wtrIntrsect works from the scale alone.
void ph9_buildingView::onTouchesEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  const Vec2 t = touchPoint();
  engine::logPrint(engine::LogPriority::Debug, className().c_str(), "location = Vec2(%2.0f,%2.0f)", t.x, t.y);
  ShowPanel(true);
  unschedule(&ph9_buildingView::wtrIntrsect);
  engine::AudioPlayer::instance().stopEffect(state_.waterId);
  state_.waterSoundState = 1;
  state_.currentFire = -1;
  // With no fire left to put out, the hose isn't released, as that would bring back its pulse and
  // hint; StartFinale puts it away instead.
  const bool burning = std::count(state_.fireOut.begin(), state_.fireOut.end(), 0) > 0;
  if (state_.hoseHeld == 1 && burning) ReleaseHose();
}

// ---- the rescue -----------------------------------------------------------------------------------

Vec2 ph9_buildingView::ScreenPositionOfPerson(int k) const {
  const engine::SkeletonNode* person = parts_.people[static_cast<std::size_t>(k)];
  return person ? parts_.world->convertToWorldSpace(person->getPosition()) : kParked;
}

// Falls back on the table's position when the particles couldn't be created, so there is still a
// point to aim at.
Vec2 ph9_buildingView::ScreenPositionOfFire(int k) const {
  const engine::ParticleSystem* fire = parts_.fires[static_cast<std::size_t>(k)];
  return parts_.world->convertToWorldSpace(fire ? fire->getPosition() : kFireTable[k].at);
}

// The street follows the finger, kept on the screen; the first waiting person brought over the
// bucket is caught.
void ph9_buildingView::Pan(Vec2 by) {
  Parts& p = parts_;
  ShowPanel(false);
  if (HintAnimation* hint = panHint()) hint->HideHint();
  const float inset = Inset();
  Vec2 at = p.world->getPosition() + by;
  // std::clamp requires the low bound not to exceed the high one. For y that means Inset() - 512
  // <= 100 - Inset(), which holds up to an inset of 306. With an inset of 0, y stays between -512
  // and 100.
  at.x = std::clamp(at.x, -kPanX, kPanX);
  at.y = std::clamp(at.y, inset - kPanBottom, kPanTop - inset);
  p.world->setPosition(at);
  const engine::Rect zone = p.catchZone->getBoundingBox();
  for (int k = 0; k < kPeople; ++k) {
    // A person caught or saved is out of the game: the skeleton of one saved is gone.
    if (state_.personState[static_cast<std::size_t>(k)] != kWaiting) continue;
    if (!zone.containsPoint(ScreenPositionOfPerson(k))) continue;
    Catch(k);
    // One catch for one move: currentPerson holds a single index, and Catch has just switched the
    // touches off. If two people are in the zone, the lower index is caught and the other stays
    // waiting.
    return;
  }
}

// Locks the input and starts the timetable of one rescue: landing after 0.7 seconds, praise after
// 1, touches back after 9. The state becomes kCaught at once so that Pan passes over this person,
// and charOnLdr later makes it kRescued.
void ph9_buildingView::Catch(int k) {
  Parts& p = parts_;
  const std::size_t i = static_cast<std::size_t>(k);
  ShowPanel(true);
  if (state_.stepAside) {
    state_.stepAside = false;
    RunOn(p.ladderFireman, engine::Sequence::create(engine::MoveBy::create(kStepAsideSeconds, kStepAside),
                                                    engine::DelayTime::create(kStepAsideWait),
                                                    engine::MoveBy::create(kStepBackSeconds, -kStepAside)));
  }
  // Blinks twice and ends at 0 instead of 1, so the bucket is gone and the pan stays blocked until
  // setTouchOn brings it back.
  p.bucket->runAction(engine::Sequence::create(
      engine::ScaleTo::create(kBucketBlink, kBucketBlinkScale), engine::ScaleTo::create(kBucketBlink, 1),
      engine::ScaleTo::create(kBucketBlink, kBucketBlinkScale), engine::ScaleTo::create(kBucketBlink, 0)));
  SwitchOwnTouches(*this, false);
  scheduleOnce(&ph9_buildingView::setTouchOn, kTouchBackAfterCatch);
  state_.currentPerson = k;
  state_.personState[i] = kCaught;
  ToolBurstAt(*this, p.bucket->getPosition(), kCatchBurstDelay);
  scheduleOnce(&ph9_buildingView::correctAppreciationVocal, kPraiseDelay);
  // Scaled away instead of hidden, because the cloud's endless action keeps calling Show and would
  // make it visible again.
  p.clouds[i]->setScale(0);
  if (engine::SkeletonNode* person = p.people[i]) {
    PlayAfresh(person, "Jump_From_Window", false);
    person->runAction(engine::MoveBy::create(kJumpDipSeconds, kJumpDip));
  }
  scheduleOnce(&ph9_buildingView::charOnLdr, kLandsAt);
  engine::logPrint(engine::LogPriority::Debug, className().c_str(), "char[%d]", state_.personState[i]);
}

// Shared by Catch and zoomOut. In the fire phase it scales up the bucket too, but that one is
// parked by then, and the hose's scale keeps the pan off.
void ph9_buildingView::setTouchOn(float /*dt*/) {
  parts_.bucket->setScale(ScreenFactorMean());
  SwitchOwnTouches(*this, true);
}

// Replaces the person at the window with a new skeleton on the scene layer, so that later panning
// doesn't drag it off the ladder. Requiring kCaught means a rescue can't be counted twice. Up to
// the third rescue it returns after this; the fourth one goes on to set up the fire phase.
void ph9_buildingView::charOnLdr(float /*dt*/) {
  Parts& p = parts_;
  state_.stepAside = true;
  const int k = state_.currentPerson;
  if (k >= 0 && state_.personState[static_cast<std::size_t>(k)] == kCaught) {
    const std::size_t i = static_cast<std::size_t>(k);
    p.rescueIcons[i]->runAction(After(kIconGoes, engine::ScaleTo::create(0, 0)));
    state_.personState[i] = kRescued;
    if (p.people[i]) p.people[i]->removeFromParent();
    // The removal may free the node, so the pointer is cleared with it; ScreenPositionOfPerson
    // relies on null for someone who has left.
    p.people[i] = nullptr;
    // Points to the newest person. An earlier one may still be on the way down, since the ride
    // ends 0.9 + 1 + 3.8 + 8 = 13.7 seconds after its catch while touches return at 9. That one
    // finishes on its own actions.
    p.rescued = AddSkeleton(this, {.name = kPersonSkeleton,
                                   .animation = "Jump",
                                   .position = {384, kRescuedY - Inset()},
                                   .scale = kPersonScale,
                                   .z = kLadderZ - 1});
    if (p.rescued) PlayAfresh(p.rescued, "Jump", false);
    const VoiceLine jump = {kPeopleTable[k].jumpVoice, kJumpVoiceSeconds};
    runAction(VoiceOver().wait(kJumpVoiceAt).say(jump).action());
    scheduleOnce(&ph9_buildingView::char_anim, kCharAnimAt);
    scheduleOnce(&ph9_buildingView::characterdown, kDownAt);
  }
  if (std::count(state_.personState.begin(), state_.personState.end(), kRescued) < kPeople) return;
  p.rescueBar->runAction(After(kBarGoes, engine::ScaleTo::create(0, 0)));
  for (engine::Sprite* node : {p.catchZone, p.bucket}) {
    // Parking is needed besides the scale of 0, because the setTouchOn still pending from this
    // catch enlarges the bucket again 8.3 seconds from now.
    node->setScale(0);
    node->setPosition(kParked);
  }
  engine::AudioPlayer::instance().stopEffect(state_.ambienceId);
  runAction(VoiceOver().wait(kExtinguishAt).say(kExtinguish).action());
  const float windowHeight = engine::Director::instance().getWinSize().height;
  p.ladder->runAction(After(
      kLadderDownAt, engine::MoveBy::create(kLadderDownSeconds, {0, windowHeight / 1024 + kLadderDownBy - Inset()})));
  scheduleOnce(&ph9_buildingView::zoomOut, kZoomOutAt);
  p.truck->runAction(After(kZoomOutAt, engine::Show::create()));
}

void ph9_buildingView::char_anim(float /*dt*/) {
  RunOn(parts_.rescued, engine::Sequence::create(
                            engine::Spawn::create(engine::MoveBy::create(kOntoLadderSeconds, kOntoLadder),
                                                  engine::ScaleTo::create(kGrowSeconds, kGrowScale)),
                            engine::DelayTime::create(kRideWait), engine::MoveBy::create(kRideDownSeconds, kRideDown)));
}

void ph9_buildingView::characterdown(float /*dt*/) {
  Parts& p = parts_;
  if (p.ladderFireman) p.ladderFireman->setLocalZOrder(kLadderZ - 2);
  engine::SkeletonNode* person = p.rescued;
  if (!person) return;
  constexpr const char* kDown[] = {"Walk_Step_2", "Walk_Step_2", "Jump_From_Window", "Jump"};
  PlayAnimationChain(person, 0, kDown);
  // Runs alongside the sequence from char_anim. The person starts at z 0, behind the ladder at 1,
  // and moves to 5 after 2 + 0.6 = 2.6 seconds, between the step up and the step down, so the
  // climb down is seen in front of the ladder.
  person->runAction(engine::Sequence::create(
      engine::ScaleTo::create(kDownScaleSeconds, kDownScale), engine::MoveBy::create(kDownStepUpSeconds, kDownStepUp),
      ZorderLocal::create(kDownZ), engine::MoveBy::create(kDownStepSeconds, kDownStep)));
  // Still the person of this rescue, because touches are locked until well after this call.
  const int k = state_.currentPerson;
  if (k >= 0) {
    const VoiceLine jump = {kPeopleTable[k].jumpVoice, kJumpVoiceSeconds};
    runAction(VoiceOver().wait(kSecondJumpVoiceAt).say(jump).action());
  }
  scheduleOnce(&ph9_buildingView::hpyWalkAnim, kWalkAt);
}

// Comes 5.9 seconds after the catch, shortly after the ride down began at 5.7, so the walk
// accompanies the descent.
void ph9_buildingView::hpyWalkAnim(float /*dt*/) { PlayAfresh(parts_.rescued, "Walk_Step_2", true); }

// ---- the fires ------------------------------------------------------------------------------------

void ph9_buildingView::zoomOut(float /*dt*/) {
  Parts& p = parts_;
  ShowPanel(true);
  SwitchOwnTouches(*this, false);
  scheduleOnce(&ph9_buildingView::setTouchOn, kTouchBackAfterZoomOut);
  p.rescueBar->setVisible(false);
  if (p.ladderFireman) p.ladderFireman->setPosition(kParked);
  if (p.truckFireman) p.truckFireman->setPosition(kParked);
  p.world->runAction(engine::Spawn::create(engine::ScaleTo::create(kZoomSeconds, isIphone5 ? kWorldWhole : 0.5f),
                                           engine::MoveTo::create(kZoomSeconds, {0, 0})));
  // The ease wraps the delay, the growth and the callback as a single action of 3.5 seconds, so it
  // bends the timing of the delay too. Its end coincides with kHosePulsesAt; a pulse started
  // earlier would fight over the scale.
  p.hose->runAction(engine::EaseBackIn::create(engine::Sequence::create(
      engine::DelayTime::create(kHoseInDelay), engine::ScaleTo::create(kHoseInSeconds, kHoseScale.x, kHoseScale.y),
      engine::CallFunc::create([this] { BlinkHoseHint(kHoseHintDelay); }))));
  p.hose->runAction(After(kHosePulsesAt, engine::CallFunc::create([this] { PulseHose(); })));
  p.truck->runAction(engine::Sequence::create(engine::DelayTime::create(kTruckFadesAt),
                                              engine::FadeOut::create(kTruckFadeSeconds), engine::Hide::create()));
  // The tyres get a fade of their own beside the truck's, and StartFinale replaces them rather
  // than fading them back in.
  for (engine::Sprite* tyre : p.truckTyres)
    tyre->runAction(After(kTruckFadesAt, engine::FadeOut::create(kTruckFadeSeconds)));
}

// Endless, so a second call on a pulsing hose would add a competing pulse. ReleaseHose may call it
// because TakeHose has stopped the hose's actions.
void ph9_buildingView::PulseHose() {
  parts_.hose->runAction(engine::RepeatForever::create(
      engine::Sequence::create(engine::ScaleTo::create(kHosePulseHalf, kHosePulse.x, kHosePulse.y),
                               engine::ScaleTo::create(kHosePulseHalf, kHoseScale.x, kHoseScale.y))));
}

void ph9_buildingView::BlinkHoseHint(float delay) {
  HintAnimation* hint = hoseHint();
  if (!hint) return;
  hint->HandRotation = kHoseHandRotation;
  hint->BlinkHint(kHoseHintAt, delay, -1);
}

void ph9_buildingView::TakeHose() {
  Parts& p = parts_;
  state_.hoseHeld = 1;
  if (HintAnimation* hint = hoseHint()) hint->HideHint();
  // Ends the pulse so that the hose keeps a steady size in the hand, at whatever scale between the
  // two it had reached.
  p.hose->stopAllActions();
  for (int k = 0; k < kFires; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    if (p.fires[i] && p.fires[i]->isVisible() && p.fireHints[i])
      p.fireHints[i]->RoundHint(kFireTable[k].smoke + kRingAboveSmoke, 0.1f);
  }
}

void ph9_buildingView::AimHose(Vec2 by) {
  Parts& p = parts_;
  // Zero means the water loop is already playing, so further moves of the same drag don't start
  // another. onTouchesEnded stops the loop and sets the flag back to 1.
  if (state_.waterSoundState != 0) {
    TapSound();
    state_.waterSoundState = 0;
    state_.waterId = engine::AudioPlayer::instance().playEffect(kWaterSound, true);
  }
  if (p.water) p.water->setPosition(kWaterInHose);
  p.aimArea->setPosition(p.hose->getPosition() + kAimAboveHose);
  p.hose->setPosition(p.hose->getPosition() + by);
  ShowPanel(false);
}

// On every move: a burning fire in the aim restarts the tick's wait, so the tick falls a second
// after the last such move and then every second, on the fire aimed at last.
void ph9_buildingView::FindAimedFire() {
  const engine::Rect aim = parts_.aimArea->getBoundingBox();
  // Doesn't stop at the first hit: if the aim covers several burning fires, the one with the
  // highest index remains in currentFire.
  for (int k = 0; k < kFires; ++k) {
    if (state_.fireOut[static_cast<std::size_t>(k)] != 0 || !aim.containsPoint(ScreenPositionOfFire(k))) continue;
    state_.currentFire = k;
    schedule(&ph9_buildingView::wtrIntrsect, kTickEvery);
  }
}

// Takes the aimed fire one step down, choosing the first row whose threshold its present scale
// exceeds. From scale 1 the first tick aims at 0.67. The next comes a second later, with that
// shrink at about 0.70, still above 0.66, and aims at 0.34. The third finds about 0.37, above
// 0.33, and puts the fire out. A later tick finds a scale under 0.33 and does nothing.
void ph9_buildingView::wtrIntrsect(float /*dt*/) {
  const int k = state_.currentFire;
  if (k < 0) return;
  const std::size_t i = static_cast<std::size_t>(k);
  engine::ParticleSystem* fire = parts_.fires[i];
  if (!fire) return;
  const float scale = fire->getScale();
  for (std::size_t step = 0; step < std::size(kFireSteps); ++step) {
    const FireStep& s = kFireSteps[step];
    if (scale <= s.above) continue;
    auto* shrink = engine::Spawn::create(engine::ScaleTo::create(kShrinkSeconds, s.scale),
                                         engine::FadeTo::create(kShrinkSeconds, s.opacity));
    const bool out = step + 1 == std::size(kFireSteps);
    if (!out) {
      fire->runAction(After(kShrinkDelay, shrink));
      if (step == 0) RestartParticles(parts_.smokes[i]);
      return;
    }
    // Set at the tick, not when the fire has vanished 1.1 seconds later, so FindAimedFire ignores
    // it from now on.
    state_.fireOut[i] = 1;
    fire->runAction(After(kShrinkDelay, engine::Sequence::create(shrink, engine::Hide::create())));
    ToolBurstAt(*this, ScreenPositionOfFire(k), kOutBurstDelay);
    // The praise comes after 1 second and the fire is hidden after 0.1 + 1 = 1.1, so
    // correctAppreciationVocal still finds it visible and takes its ring away. With a longer delay
    // the ring would stay.
    scheduleOnce(&ph9_buildingView::correctAppreciationVocal, kPraiseDelay);
    engine::logPrint(engine::LogPriority::Debug, className().c_str(), "fire....%d...", k);
    StopParticles(parts_.smokes[i]);
    return;
  }
}

// Puts the fire phase back to waiting for the hose: the rings go, the water and the aim are
// parked, and the pulse and hint return. The hint comes at once here, without the delay used after
// the zoom.
void ph9_buildingView::ReleaseHose() {
  Parts& p = parts_;
  for (int k = 0; k < kFires; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    if (p.fires[i] && p.fires[i]->isVisible() && p.fireHints[i]) p.fireHints[i]->HideRoundHint();
  }
  state_.hoseHeld = 0;
  p.hose->setPosition(kHoseAt);
  if (p.water) p.water->setPosition(kParked);
  p.aimArea->setPosition(kParked);
  BlinkHoseHint(0);
  PulseHose();
}

void ph9_buildingView::correctAppreciationVocal(float /*dt*/) {
  Parts& p = parts_;
  auto& audio = engine::AudioPlayer::instance();
  // Cuts off the previous praise so that two don't overlap.
  audio.stopEffect(state_.praiseId);
  // The mask gives 0 to 7, which ties the table to eight entries. Two names appear twice in it, so
  // those are twice as likely as the others.
  state_.praiseId = audio.playEffect(kPraise[engine::random32() & 7u]);
  for (std::size_t i = 0; i < p.fires.size(); ++i)
    if (state_.fireOut[i] == 1 && p.fires[i] && p.fires[i]->isVisible() && p.fireHints[i])
      p.fireHints[i]->HideRoundHint();
  // During the rescue no fire is out, so a catch gets its praise and nothing more. The hose test
  // keeps the finale from starting again, because StartFinale sets the hose's scale to 0.
  const bool allOut = std::count(state_.fireOut.begin(), state_.fireOut.end(), 1) == kFires;
  if (allOut && p.hose->getScaleX() > 0) StartFinale();
}

// ---- the finale ---------------------------------------------------------------------------------

void ph9_buildingView::StartFinale() {
  Parts& p = parts_;
  state_.finaleStarted = true;
  for (engine::ParticleSystem* fire : p.fires)
    if (fire) fire->setVisible(false);
  ShowPanel(true);
  SwitchOwnTouches(*this, false);
  if (p.ladderFireman) p.ladderFireman->setPosition(kParked);
  if (p.truckFireman) p.truckFireman->setVisible(true);  // still parked since the zoom out
  p.bucket->setScale(0);
  p.hose->setScale(0);
  engine::AudioPlayer::instance().stopEffect(state_.waterId);
  p.hose->setPosition(kParked);
  if (p.water) p.water->setPosition(kParked);
  p.aimArea->setPosition(kParked);
  if (ParticleSetup* bursts = particles()) bursts->ResetParticle(true, {384, 512}, kFinaleBurstAt);
  runAction(VoiceOver().wait(kFinaleBurstAt).say(kExtinguished).action());

  engine::Sprite* truck = p.truck;
  for (std::size_t i = 0; i < p.truckTyres.size(); ++i) {
    // zoomOut faded the old tyres out; new sprites come at full opacity and without leftover
    // actions. The old one must be removed before its slot is overwritten, or it would stay on the
    // truck.
    p.truckTyres[i]->removeFromParent();
    p.truckTyres[i] = createSpriteOrEmpty(truck, kTruckTyreImage, kTruckTyreAt[i]);
    TurnFor(p.truckTyres[i], 360, kTyreTurnsOut);
  }
  // Undoes the FadeOut and Hide of zoomOut. Both are needed, as a visible truck with opacity 0
  // would still not be seen.
  truck->setOpacity(255);
  truck->setVisible(true);
  // Keeps the present y, so the truck drives off level from where it stopped.
  truck->runAction(engine::MoveTo::create(kTruckDriveOut, {kTruckGoneX, truck->getPosition().y}));
  scheduleOnce(&ph9_buildingView::call_Achivement_Screen, kAwardAt);
  scheduleOnce(&ph9_buildingView::Remove_Achivement_Screen, kAwardParkedAt);
  scheduleOnce(&ph9_buildingView::show_setting_panel, kPanelBackAt);
}

// These three run in turn from StartFinale's timers, at 10, 15 and 15.1 seconds. missionEnd_
// carries the award from the first call to the second.
void ph9_buildingView::call_Achivement_Screen(float /*dt*/) { missionEnd_.Call(*this); }
void ph9_buildingView::Remove_Achivement_Screen(float /*dt*/) { missionEnd_.Remove(); }
void ph9_buildingView::show_setting_panel(float /*dt*/) { MissionEnd::ShowPanel(*this, SettingPanel::kNextTag); }
