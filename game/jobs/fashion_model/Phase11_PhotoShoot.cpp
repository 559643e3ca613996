/*
 * Runs a photo shoot in which taps on a button step through five sets and taps on the model
 * through five poses, each in a ring. The pieces of every set and pose are built once in init;
 * after that a change only toggles visibility, swaps textures and moves the shown pose.
 * currentPose and currentBackground, both counted from 1, are the shared state: they are updated
 * first, and bgChange or change_Pose then redraws from them. Two 0.1 s timers run alongside, one
 * starting the pose cycle with its voice, the other putting out the camera flashes.
 */
#include "jobs/fashion_model/Phase11_PhotoShoot.h"

#include <span>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

constexpr const char* kMusic = "camera view music.mp3";
constexpr const char* kEntryVoice = "It's time for the photo-shoot let me give some amazing poses.mp3";
constexpr const char* kCheer = "cheer.mp3";
// Shared by two timers, char_Random_Anim and flashEffect, so changing it alters both how soon a
// pose cycle restarts and how long a flash can stay lit.
constexpr float kCycleSeconds = 0.1f;

// The panel's next button makes room for the background button.
constexpr float kNextButtonShift = 130;

// The two full-screen camera flashes, over the set.
constexpr const char* kFlashImage1 = "Phs17_Flash1.png";
constexpr const char* kFlashImage2 = "Phs17_Flash2.png";
// Above the props and glows (at most 5) and the poses (2), but below the photo popup and the
// dimmer (both 100).
constexpr int kFlashZ = 49;
constexpr float kFlashScaleX = 1.1f;

// Twinkles over the set (shown on sets 1 and 3), and on each pose four sparkles: both fade in and
// out forever, each at a rhythm drawn once.
constexpr const char* kTwinkleImage = "Ph9_Sticker_Shine.png";
// The array is sized by kTwinkles: a missing entry would still compile and put a twinkle at {0,
// 0}, while one too many does not compile.
constexpr Vec2 kTwinklePlaces[Phase11_PhotoShoot::kTwinkles] = {
    {25, 650},  {66, 792},  {66, 881},  {143, 704}, {179, 983}, {251, 881}, {306, 941},
    {426, 923}, {510, 915}, {586, 969}, {640, 819}, {671, 601}, {540, 760}, {624, 604},
    {611, 381}, {547, 311}, {482, 424}, {475, 60},  {34, 151},  {150, 371},
};

// The poses: skeleton files, scale, the voice of the pose (none for 4 and 5) and its sparkles in
// the skeleton's space.
struct PoseLook {
  const char* json;
  const char* atlas;
  float scale;
  // Null means a silent pose; char_Random_Anim tests for it before playing.
  const char* voice;
  Vec2 sparkles[Phase11_PhotoShoot::kSparklesPerPose];
};
// Indexed by pose - 1. The numbers in the file names are not the pose numbers: pose 3 loads
// Pose_5.json and pose 4 loads pose_6.json.
constexpr PoseLook kPoseLooks[Phase11_PhotoShoot::kPoses] = {
    {"Pose_1.json", "Pose_1.atlas", 0.58f, "Pose_1_pose.mp3", {{0, 918}, {115, 416}, {11, 194}, {-20, 480}}},
    {"pose_2.json", "pose_2.atlas", 0.41f, "Pose_2_pose.mp3", {{226, 278}, {-40, 429}, {-40, 800}, {101, 1323}}},
    {"Pose_5.json", "Pose_5.atlas", 0.58f, "Pose_5_pose.mp3", {{-30, 908}, {87, 253}, {7, 609}, {-80, 349}}},
    {"pose_6.json", "pose_6.atlas", 0.81f, nullptr, {{93, 494}, {147, 298}, {3, 193}, {-40, 353}}},
    {"pose_7.json", "pose_7.atlas", 0.8f, nullptr, {{17, 632}, {74, 316}, {-20, 375}, {-40, 163}}},
};
// Between the glows of sets 2 and 5 (z 0), which stay behind the model, and the props and the
// glows of sets 1, 3 and 4 (z 5), which come in front of her.
constexpr int kPoseZ = 2;
// The cycle of the shown pose.
constexpr const char* kPoseChain[] = {"Pose", "Idle_EB", "Idle", "Idle"};

// Where each pose stands on each set: kPlacements[pose - 1][set - 1].
constexpr Vec2 kPlacements[Phase11_PhotoShoot::kPoses][Phase11_PhotoShoot::kSets] = {
    {{339, 103}, {401, 46}, {367, 76}, {366, 73}, {387, 105}}, {{330, 110}, {393, 60}, {358, 89}, {371, 89}, {376, 88}},
    {{365, 99}, {423, 52}, {387, 82}, {380, 83}, {406, 85}},   {{371, 107}, {417, 49}, {388, 76}, {382, 69}, {413, 85}},
    {{363, 81}, {409, 33}, {354, 63}, {360, 67}, {398, 27}},
};

// The flash glows of each group: their places, z-order and the least wait between two pops (the
// wait is that plus up to as much again).
constexpr Vec2 kGlowsOfSets134[] = {{196, 225}, {628, 146}};
constexpr Vec2 kGlowsOfSet2[] = {{49, 717}, {68, 588}, {216, 700}, {599, 654}, {757, 638}, {741, 522}};
constexpr Vec2 kGlowsOfSet5[] = {{85, 533},  {173, 653}, {253, 628}, {59, 735}, {251, 821},
                                 {606, 820}, {679, 725}, {612, 562}, {603, 720}};
struct GlowSet {
  // A view, not a copy: it must point at arrays that live as long as the program, as the constants
  // above do.
  std::span<const Vec2> places;
  int z;
  // In seconds. AddGlows passes it twice, as the base and as the random extra, so 3.0 gives waits
  // of 3 to 6 s and 1.5 gives 1.5 to 3 s.
  float leastWait;
};
// Indexed directly by GlowGroup, so the rows must stay in the order of that enum.
constexpr GlowSet kGlowSets[Phase11_PhotoShoot::kGlowGroups] = {
    {kGlowsOfSets134, 5, 3.0f},
    {kGlowsOfSet2, 0, 1.5f},
    {kGlowsOfSet5, 0, 1.5f},
};

// The props standing on the set floor. The first of the set-1 props and the second of the camera
// props show the current pose ("%d").
struct Prop {
  const char* image;
  InsetPlace place;
};
constexpr int kPropZ = 5;
constexpr Prop kBg1Props[] = {{"Phs11_Bg1_Item1_1.png", {{663, 149}, 2}}, {"Phs11_Bg1_Item2.png", {{125, 99}, 2}}};
// change_Pose finds the pose-dependent camera with back(), so another camera prop has to go before
// it. In the set-1 list the pose-dependent prop is found with front(), so additions there go after
// it.
constexpr Prop kCameraProps[] = {{"Phs11_Bg3_Camera2.png", {{125, 99}, 2}},
                                 {"Phs11_Bg3_Camera1_1.png", {{693, 145}, 2}}};
constexpr const char* kBg1PoseProp = "Phs11_Bg1_Item1_%d.png";
constexpr const char* kCameraPoseProp = "Phs11_Bg3_Camera1_%d.png";

// The lights: the light, and the beam or glow it carries, pulsing between two opacities. Lights of
// sets 2 to 4 swing.
struct Beam {
  const char* image;
  Vec2 position;  // in the light
  Vec2 anchor;
  int z;
  std::uint8_t high, low;
};
struct Light {
  const char* image;
  Vec2 position;
  Vec2 anchor;
  bool swings;
  Beam beam;
};
// The anchor is also the point a swinging light turns about: kTop makes it hang from its upper
// edge, kCentre makes it rock about its middle.
constexpr Vec2 kTop = {0.5f, 1}, kCentre = {0.5f, 0.5f};
constexpr Beam kBeam1 = {"Phs11_Light1_2.png", {244, 120}, kTop, 0, 200, 100};
constexpr Beam kBeam2 = {"Phs11_Light2_2.png", {-161, 129}, kTop, 0, 200, 100};
constexpr Light kBg2Lights[] = {{"Phs11_Light1_1.png", {195, 1080}, kTop, true, kBeam1},
                                {"Phs11_Light2_1.png", {610, 1080}, kTop, true, kBeam2}};
constexpr Light kBg3Lights[] = {{"Phs11_Light1_1.png", {30, 1080}, kTop, true, kBeam1},
                                {"Phs11_Light2_1.png", {740, 1080}, kTop, true, kBeam2}};
constexpr Light kBg4Lights[] = {
    {"Phs11_Bg4_Light_Main.png", {11, 1010}, kCentre, true, {"Phs11_Bg4_Light1.png", {277, 79}, kTop, 0, 150, 70}},
    {"Phs11_Bg4_Light_Main.png", {250, 1010}, kCentre, true, {"Phs11_Bg4_Light2.png", {167, 92}, kTop, 0, 150, 70}},
    {"Phs11_Bg4_Light_Main.png", {500, 1010}, kCentre, true, {"Phs11_Bg4_Light3.png", {-74, 25}, kTop, 0, 150, 70}},
    {"Phs11_Bg4_Light_Main.png", {748, 1010}, kCentre, true, {"Phs11_Bg4_Light4.png", {-161, 54}, kTop, 0, 150, 70}},
};
constexpr Light kBg5Lights[] = {
    {"Phs11_Bg5_Light1_1.png", {66, 106}, kCentre, false, {"Phs11_Bg5_Light1_2.png", {31, 46}, {0, 0}, -1, 200, 100}},
    {"Phs11_Bg5_Light2_1.png", {690, 102}, kCentre, false, {"Phs11_Bg5_Light2_2.png", {194, 42}, {1, 0}, -1, 200, 100}},
};

// A swing: to -3 degrees, to +3, a hold at +3; the three durations are these plus up to half as
// much again (drawn once per light).
constexpr float kSwingAngle = 3;
// With the random extra this gives 1 to 1.5 s, 2 to 3 s and 1 to 1.5 s. The middle one is longer
// because it covers the full 6 degrees from -3 to +3.
constexpr float kSwingSeconds[] = {1.0f, 2.0f, 1.0f};

// What each set shows (sets 1 to 5): its pieces, its flashes, the twinkles, the cheer.
constexpr unsigned bit(Phase11_PhotoShoot::SetPiece piece) { return 1u << piece; }
struct SetLook {
  // One bit for each SetPiece, made with bit(). A set may combine several, as set 3 does with its
  // lights and the camera props.
  unsigned pieces;
  Phase11_PhotoShoot::GlowGroup glows;
  bool twinkles;
  bool cheer;
};
// Indexed by currentBackground - 1. Pieces and glows can be shared: sets 3 and 4 both show the
// camera props, and sets 1, 3 and 4 use the same glow group.
constexpr SetLook kSetLooks[Phase11_PhotoShoot::kSets] = {
    {bit(Phase11_PhotoShoot::Bg1Props), Phase11_PhotoShoot::GlowsOfSets134, true, false},
    {bit(Phase11_PhotoShoot::Bg2Lights), Phase11_PhotoShoot::GlowsOfSet2, false, true},
    {bit(Phase11_PhotoShoot::Bg3Lights) | bit(Phase11_PhotoShoot::CameraProps), Phase11_PhotoShoot::GlowsOfSets134,
     true, false},
    {bit(Phase11_PhotoShoot::Bg4Lights) | bit(Phase11_PhotoShoot::CameraProps), Phase11_PhotoShoot::GlowsOfSets134,
     false, false},
    {bit(Phase11_PhotoShoot::Bg5Lights), Phase11_PhotoShoot::GlowsOfSet5, false, true},
};
constexpr const char* kSetBackground = "Phs11_Bg%d.jpg";

// The buttons: the next set, and the capture, off stage where no finger reaches it.
constexpr const char* kBackgroundButtonImage = "Phs11_BG_Button.png";
constexpr Vec2 kBackgroundButtonPlace = {700, 950};
constexpr const char* kCameraButtonImage = "Phs11_CameraButton.png";
constexpr Vec2 kCameraButtonPlace = {700, 82000};
constexpr float kButtonBounceStep = 0.2f;
constexpr int kPhotoPopupZ = 100;

constexpr int kDimmerZ = 100;
constexpr std::uint8_t kDimmerOpacity = 230;
constexpr GuideSentence kGuideSentence = {
    "It's time for the photoshoot, let me give some amazing poses.", "arial.ttf", 33, {200, 200}, {300, 250}};

// Twinkle: a wait of 0.5 s and up to as much again, a fade in over 1 to 2 s, a fade out over
// 1 to 1.5 s.
void Twinkle(engine::Node* node) {
  // The three times are drawn before the action is made, so one node repeats the same rhythm while
  // different nodes drift apart.
  const float wait = 0.5f + 0.5f * RandomFraction();
  // Dividing by 2 to the 32nd maps the random number to 0 to 1: 1073741824 gives 0.25 and so a
  // fade in of 1.25 s. The division is in double because a float cannot hold every 32-bit value
  // exactly.
  const float in = 1.0f + static_cast<float>(static_cast<double>(engine::random32()) / 4294967296.0);
  const float out = 1.0f + 0.5f * RandomFraction();
  // The wait follows the fade out of the previous turn, so the node rests unseen. Times of 0.6,
  // 1.25 and 1.2 s make a period of 3.05 s.
  node->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::DelayTime::create(wait), engine::FadeTo::create(in, 255), engine::FadeTo::create(out, 0))));
}

void Swing(engine::Node* node) {
  const float toLeft = kSwingSeconds[0] * (1 + 0.5f * RandomFraction());
  const float toRight = kSwingSeconds[1] * (1 + 0.5f * RandomFraction());
  const float hold = kSwingSeconds[2] * (1 + 0.5f * RandomFraction());
  // The third turn goes to the angle already reached, so the light stands still for that time.
  // With all fractions at 0.5 the steps last 1.25, 2.5 and 1.25 s, a 5 s swing.
  node->runAction(engine::RepeatForever::create(engine::Sequence::create(engine::RotateTo::create(toLeft, -kSwingAngle),
                                                                         engine::RotateTo::create(toRight, kSwingAngle),
                                                                         engine::RotateTo::create(hold, kSwingAngle))));
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool Phase11_PhotoShoot::init() {
  // The scene's music starts before the panel is made.
  if (!InitFrame([] { PlaySceneMusic(kMusic); })) return false;
  // Set before anything is built, because BuildPoses asks for the shown pose and bgChange uses
  // both numbers as table indices.
  currentPose = 1;
  poseCount = kPoses;
  currentBackground = 1;
  panel->nextButton->setPositionX(panel->nextButton->getPositionX() - kNextButtonShift);

  AddBackground(getFormatedString(kSetBackground, 1));
  BuildFlashes();
  BuildTwinkles();
  BuildPoses();
  BuildSets();
  // Has to follow the builders: it walks the lists they fill and dereferences every twinkle. The
  // props and lights were created hidden, and this call brings up those of set 1.
  bgChange();
  BuildButtons();
  photo.Build(this, kPhotoPopupZ, ScreenFactorMean());
  AddDimmer(kDimmerOpacity, kDimmerZ);
  AddGuide(kGuideSentence);

  schedule(&Phase11_PhotoShoot::char_Random_Anim, kCycleSeconds);
  FinishFrame();
  // The shoot has no end: next may be tapped at any moment.
  panel->preloadNextTarget();
  return true;
}

void Phase11_PhotoShoot::BuildFlashes() {
  const Vec2 centre = ScreenPoint({384, 512});
  flashSprite1 = createSpriteOrEmpty(this, kFlashImage1, centre, kFlashZ);
  flashSprite1->setScaleX(kFlashScaleX);
  flashSprite2 = createSpriteOrEmpty(this, kFlashImage2, centre, kFlashZ);
  flashSprite2->setScaleX(kFlashScaleX);
  flashSprite2->setVisible(false);
  // The first tick also puts out flash 1, which was created visible.
  schedule(&Phase11_PhotoShoot::flashEffect, kCycleSeconds);
}

void Phase11_PhotoShoot::BuildTwinkles() {
  for (int i = 0; i < kTwinkles; ++i) {
    twinkles[static_cast<std::size_t>(i)] = createSpriteOrEmpty(this, kTwinkleImage, ScreenPoint(kTwinklePlaces[i]));
    // Starts at 0 so that nothing shows during the first wait of the Twinkle action.
    twinkles[static_cast<std::size_t>(i)]->setOpacity(0);
  }
  for (engine::Sprite* twinkle : twinkles) Twinkle(twinkle);
}

void Phase11_PhotoShoot::BuildPoses() {
  // Copies the zero-based table into a member indexed from 1 on both sides, so later lookups can
  // use currentPose and currentBackground as they are. Row 0 and column 0 are not filled here.
  for (int pose = 1; pose <= kPoses; ++pose)
    for (int set = 1; set <= kSets; ++set)
      posePlacement[static_cast<std::size_t>(pose)][static_cast<std::size_t>(set)] = kPlacements[pose - 1][set - 1];

  for (int pose = 1; pose <= kPoses; ++pose) {
    const PoseLook& look = kPoseLooks[pose - 1];
    const auto p = static_cast<std::size_t>(pose);
    // Every pose starts at its place on set 1. It is placed again when it is shown or when the set
    // changes under it.
    engine::SkeletonNode* skeleton =
        AddPoseSkeleton(this, look.json, look.atlas, look.scale, ScreenPoint(posePlacement[p][1]), kPoseZ);
    // A missing skeleton is stored as null and its pose number stays in the ring, so users of
    // ShownPose must allow for null.
    poseSkeletons[p] = skeleton;
    if (!skeleton) continue;
    for (int s = 0; s < kSparklesPerPose; ++s)
      poseSparkles[p][static_cast<std::size_t>(s)] = createSpriteOrEmpty(skeleton, kTwinkleImage, look.sparkles[s]);
  }
  ShowOnlyPose(poseSkeletons, ShownPose());
  // The loop covers the whole array, including row 0 and the poses without a skeleton, for which
  // no sparkles were made; hence the null check.
  for (const auto& sparkles : poseSparkles)
    for (engine::Sprite* sparkle : sparkles)
      if (sparkle) Twinkle(sparkle);
}

void Phase11_PhotoShoot::BuildSets() {
  // Groups shared by several sets are built once, here for sets 1, 3 and 4, and bgChange decides
  // when they are seen.
  AddGlows(GlowsOfSets134);
  AddProps(Bg1Props);
  AddGlows(GlowsOfSet2);
  AddLights(Bg2Lights);
  AddLights(Bg3Lights);
  AddProps(CameraProps);
  AddLights(Bg4Lights);
  AddGlows(GlowsOfSet5);
  AddLights(Bg5Lights);
}

void Phase11_PhotoShoot::AddGlows(GlowGroup group) {
  const GlowSet& set = kGlowSets[group];
  for (Vec2 place : set.places)
    glows[group].push_back(AddFlashGlow(this, place, set.z, {set.leastWait, set.leastWait},
                                        [this](engine::Node* glow) { return FlashHeard(glow); }));
}

void Phase11_PhotoShoot::AddProps(SetPiece piece) {
  // The camera props are the default: any piece other than Bg1Props gets them, so a new kind of
  // prop needs its own branch.
  std::span<const Prop> props = kCameraProps;
  if (piece == Bg1Props) props = kBg1Props;
  for (const Prop& prop : props) {
    engine::Sprite* sprite = createSpriteOrEmpty(this, prop.image, ScreenPoint(placed(prop.place)), kPropZ);
    sprite->setVisible(false);
    setPieces[piece].push_back(sprite);
  }
}

void Phase11_PhotoShoot::AddLights(SetPiece piece) {
  std::span<const Light> lights;
  switch (piece) {
    case Bg2Lights:
      lights = kBg2Lights;
      break;
    case Bg3Lights:
      lights = kBg3Lights;
      break;
    case Bg4Lights:
      lights = kBg4Lights;
      break;
    default:
      // Stands for Bg5Lights, but also catches every value not named above; a new set of lights
      // needs its own case or it will get these.
      lights = kBg5Lights;
      break;
  }
  for (const Light& light : lights) {
    engine::Sprite* sprite = createSpriteOrEmpty(this, light.image, ScreenPoint(light.position));
    sprite->setAnchorPoint(light.anchor);
    if (light.swings) Swing(sprite);
    // The beam is a child of the light, so it swings, shows and hides with it. That is why only
    // the light is put into setPieces.
    engine::Sprite* beam = createSpriteOrEmpty(sprite, light.beam.image, light.beam.position, light.beam.z);
    beam->setAnchorPoint(light.beam.anchor);
    // Starts at the high end, the first of the two opacities given to the pulse.
    beam->setOpacity(light.beam.high);
    PulseForever(beam, light.beam.high, light.beam.low);
    sprite->setVisible(false);
    setPieces[piece].push_back(sprite);
  }
}

void Phase11_PhotoShoot::BuildButtons() {
  const float mean = ScreenFactorMean();
  backgroundButton = createSpriteOrEmpty(this, kBackgroundButtonImage, ScreenPoint(kBackgroundButtonPlace));
  backgroundButton->setScale(mean);
  cameraButton = createSpriteOrEmpty(this, kCameraButtonImage, ScreenPoint(kCameraButtonPlace));
  cameraButton->setScale(mean);
}

// ---- the sets and the poses --------------------------------------------------------------------

void Phase11_PhotoShoot::bgChange() {
  // Everything is hidden first and the new set's pieces are shown afterwards. The order matters
  // for shared pieces: going from set 3 to 4, the camera props go off and on again within this
  // call.
  for (auto& pieces : setPieces)
    for (engine::Sprite* piece : pieces) piece->setVisible(false);
  backgroundSprite->setTexture(getFormatedString(kSetBackground, currentBackground));
  auto& audio = engine::AudioPlayer::instance();
  // The cheer is a loop and would otherwise run on into a set without one. Going from set 5 to set
  // 1 ends it here.
  audio.stopEffect(cheerSoundId);

  const SetLook& look = kSetLooks[currentBackground - 1];
  for (int piece = 0; piece < kSetPieces; ++piece)
    if (look.pieces & (1u << piece))
      for (engine::Sprite* sprite : setPieces[static_cast<std::size_t>(piece)]) sprite->setVisible(true);
  // Exactly one glow group matches, so the glows of the other groups are hidden, which also
  // silences them through FlashHeard.
  for (int group = 0; group < kGlowGroups; ++group)
    for (engine::Sprite* glow : glows[static_cast<std::size_t>(group)]) glow->setVisible(group == look.glows);
  for (engine::Sprite* twinkle : twinkles) twinkle->setVisible(look.twinkles);
  // The id is kept so that the next set change can stop the loop.
  if (look.cheer) cheerSoundId = audio.playEffect(kCheer, true);

  // Only the shown pose is moved; hidden ones catch up in change_Pose. Pose 2 on set 3, for
  // example, goes to {358, 89} before scaling to the screen.
  if (engine::SkeletonNode* shown = ShownPose())
    shown->setPosition(
        ScreenPoint(posePlacement[static_cast<std::size_t>(currentPose)][static_cast<std::size_t>(currentBackground)]));
}

void Phase11_PhotoShoot::change_Pose() {
  // Null when the current pose has no skeleton; the placing is then skipped, but the props still
  // change.
  engine::SkeletonNode* shown = ShownPose();
  ShowOnlyPose(poseSkeletons, shown);
  if (shown)
    shown->setPosition(
        ScreenPoint(posePlacement[static_cast<std::size_t>(currentPose)][static_cast<std::size_t>(currentBackground)]));
  // These show the pose even while their set is hidden, so they are right when it comes.
  setPieces[Bg1Props].front()->setTexture(getFormatedString(kBg1PoseProp, currentPose));
  // Pose 3 gives Phs11_Bg3_Camera1_3.png. Both lists must already be filled by BuildSets, since
  // front() and back() on an empty vector are undefined. At the start no call is needed, as the
  // props are created with the images of pose 1.
  setPieces[CameraProps].back()->setTexture(getFormatedString(kCameraPoseProp, currentPose));
}

// Polled every 0.1 s; most of the work waits until StartPoseCycle returns true, and only then is
// the voice of the pose started. Despite the name, nothing random is chosen here: the chain is
// fixed.
void Phase11_PhotoShoot::char_Random_Anim(float /*dt*/) {
  if (!StartPoseCycle(ShownPose(), kPoseChain)) return;
  auto& audio = engine::AudioPlayer::instance();
  // Stopped before the null check, so a voice left from an earlier pose also ends when a silent
  // pose begins its cycle.
  audio.stopEffect(poseVoiceId);
  if (const char* voice = kPoseLooks[currentPose - 1].voice) poseVoiceId = audio.playEffect(voice);
}

// Hides both flashes on every tick, whoever showed them, so a flash lasts until the next tick,
// about 0.1 s at most.
void Phase11_PhotoShoot::flashEffect(float /*dt*/) {
  flashSprite1->setVisible(false);
  flashSprite2->setVisible(false);
}

void Phase11_PhotoShoot::Start_Vocal(float /*dt*/) { PlayEffect(kEntryVoice); }

// Glows of other sets are hidden rather than removed, so visibility is what tells whether a glow
// belongs to the current set. An open photo or panel popup mutes the visible ones too.
bool Phase11_PhotoShoot::FlashHeard(const engine::Node* glow) const {
  return glow->isVisible() && photo.IsShut() && !panel->isPopupOpen();
}

// ---- taps --------------------------------------------------------------------------------------

bool Phase11_PhotoShoot::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  // Returning false leaves the touch unclaimed; beyond this point every tap is claimed, even one
  // that hits nothing.
  if (PopupGateClosed() || GuideIsBusy() || DimmerIsShown()) return false;
  const Vec2 p = touchPoint();
  // An open photo takes the tap alone, so the buttons and the model do not react to it.
  if (photo.IsOpen()) {
    photo.TapWhileOpen(p, panel);
    return true;
  }
  if (HitsIdle(backgroundButton, p)) NextSet();
  else if (HitsIdle(cameraButton, p)) photo.CameraTapped(cameraButton, panel, [this] { return take_Photo(); });
  // The same tap may also reach the model, at her place on the new set.
  if (HitsPose(ShownPose(), p) && TakePoseCooldown(backgroundSprite)) NextPose();
  return true;
}

void Phase11_PhotoShoot::NextSet() {
  TapSound();
  ShootButtonBounce(backgroundButton, kButtonBounceStep);
  // Wraps without a zero: 1 % 5 + 1 is 2 and 5 % 5 + 1 is 1. It must change before bgChange, which
  // reads it.
  currentBackground = currentBackground % kSets + 1;
  bgChange();
}

// Reached only when the tap hit the model and the cooldown was granted. The hit is tested first,
// so a tap beside her does not use up the cooldown.
void Phase11_PhotoShoot::NextPose() {
  // From 5 it returns to 1. poseCount must not exceed kPoses, because the pose tables are indexed
  // with the result.
  currentPose = currentPose < poseCount ? currentPose + 1 : 1;
  change_Pose();
}

// Runs as the callback given to CameraTapped, and its result goes back there. The pose passed on
// may be null.
bool Phase11_PhotoShoot::take_Photo() {
  return photo.TakePhoto(this, {backgroundButton, cameraButton, panel}, ShownPose());
}
