#include "jobs/fashion_model/Swimming_PhotoShoot.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

constexpr float kCycleSeconds = 0.1f;
// The opening voice (its file is named so, the space before the comma included), and the entry
// sound that follows it 2.0 s later, which has no file and sounds nothing.
constexpr const char* kOpeningVoice = "Oh there are so many photographers here ,We need to give some amazing poses.mp3";
constexpr float kEntrySoundDelay = 2.0f;
constexpr const char* kEntrySound = "";

// The pool, in its drawing order: the water rippling over five pictures, the water particles
// (stopped at once, never shown), the tree and the upper background drawn over the model.
constexpr const char* kBackgroundImage = "Swimming_Bg.jpg";
constexpr const char* kWaterFrame = "Swimming_Water_Effect%d.png";
constexpr int kWaterFrames = 5;
constexpr float kWaterFrameSeconds = 0.5f;
constexpr Vec2 kWaterPlace = {384, 307};  // then 50 + `I5_Height` higher
constexpr float kWaterRaise = 50;
constexpr const char* kWaterParticles = "WaterAnimation2.plist";
constexpr Vec2 kWaterParticlesPlace = {384, 300};
constexpr ScenePiece kTree = {"Swimming_Tree.png", {27, 783}, 2};
constexpr ScenePiece kUpperBackground = {"Swimming_Bg_Up.png", {384, 512}, 2};

// The poses (1 to 3): skeleton files, scale and place. Pose 1 stands in the water (its "Water"
// slot shown) but is never shown; the taps go between 2 and 3.
struct PoseLook {
  const char* json;
  const char* atlas;
  float scale;
  Vec2 place;  // on the stage's factor, then `shift` more
  float shift;
};
constexpr PoseLook kPoseLooks[Swimming_PhotoShoot::kPoses] = {
    {"Pose_8.json", "Pose_8.atlas", 0.6f, {393, 251}, 0},
    {"Pose_9.json", "Pose_9.atlas", 0.51f, {414, 262}, 20},
    {"Pose_11.json", "Pose_11.atlas", 0.47f, {371, 262}, -60},
};
constexpr int kPoseZ = 0;
constexpr const char* kWaterSlot = "Water";
constexpr int kFirstTappedPose = 2;
// The cycle of the shown pose (no voice).
constexpr const char* kPoseChain[] = {"Pose", "Idle", "Idle_EB", "Idle"};

// The camera strip along the bottom edge (anchored at its bottom, 3 x `I5_Height` below the
// stage), its picture following the pose.
constexpr const char* kCameraStripImage = "Swimming_Bottom_Camera%d.png";
constexpr float kCameraStripX = 384;
constexpr float kCameraStripInsetsDown = 3;
constexpr int kCameraStripZ = 10;

// The press flashes around the pool, `I5_Width` lower than these, each waiting 3 s and up to as
// much again between two pops.
constexpr Vec2 kGlowPlaces[Swimming_PhotoShoot::kGlows] = {{118, 211}, {387, 165}, {637, 204}, {246, 108}, {557, 76}};
constexpr int kGlowZ = 5;
constexpr FlashWait kGlowWait = {3.0f, 3.0f};

// The capture's button, some 95000 above the stage where no finger reaches it.
constexpr const char* kCameraButtonImage = "Phs11_CameraButton.png";
constexpr Vec2 kCameraButtonPlace = {700, 95000};  // then `I5_Width` - 100 more
constexpr float kCameraButtonShift = -100;
constexpr int kCameraButtonZ = 10;
constexpr int kPhotoPopupZ = 100;

constexpr int kDimmerZ = 100;
constexpr std::uint8_t kDimmerOpacity = 230;
constexpr GuideSentence kGuideSentence = {
    "Oh! There are so many photographers here, We need to give some amazing poses.",
    "arial.ttf",
    30,
    {195, 190},
    {300, 250},
    engine::TextHAlignment::Left,
    engine::TextVAlignment::Top};

// `I5_Height` and `I5_Width` as stage units.
float InsetHeight() { return static_cast<float>(I5_Height); }
float InsetWidth() { return static_cast<float>(I5_Width); }

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool Swimming_PhotoShoot::init() {
  if (!InitFrame()) return false;
  currentPose = kFirstTappedPose;
  poseCount = kPoses;
  BuildPool();
  BuildPoses();
  schedule(&Swimming_PhotoShoot::char_Random_Anim, kCycleSeconds);
  BuildCamerasAndFlashes();
  photo.Build(this, kPhotoPopupZ, ScreenFactorMean());
  AddDimmer(kDimmerOpacity, kDimmerZ);
  AddGuide(kGuideSentence);
  FinishFrame();
  return true;
}

void Swimming_PhotoShoot::BuildPool() {
  AddBackground(kBackgroundImage);
  water = createSpriteOrEmpty(this, getFormatedString(kWaterFrame, 1),
                              ScreenPoint(kWaterPlace) + Vec2(0, kWaterRaise + InsetHeight()));
  water->runAction(engine::RepeatForever::create(
      engine::Animate::create(engine::Animation::createWithFormat(kWaterFrame, 1, kWaterFrames, kWaterFrameSeconds))));
  waterParticles = AddParticles(this, kWaterParticles, ScreenPoint(kWaterParticlesPlace), 0);
  if (waterParticles) waterParticles->setScale(ScreenFactorX(), ScreenFactorY());
  StopParticles(waterParticles);
  tree = AddPiece(this, kTree);
  upperBackground = AddPiece(this, kUpperBackground);
}

void Swimming_PhotoShoot::BuildPoses() {
  for (int pose = 1; pose <= kPoses; ++pose) {
    const PoseLook& look = kPoseLooks[pose - 1];
    posePlacement[static_cast<std::size_t>(pose)] = ScreenPoint(look.place) + Vec2(0, look.shift);
  }
  for (int pose = 1; pose <= kPoses; ++pose) {
    const PoseLook& look = kPoseLooks[pose - 1];
    const auto p = static_cast<std::size_t>(pose);
    poseSkeletons[p] = AddPoseSkeleton(this, look.json, look.atlas, look.scale, posePlacement[p], kPoseZ);
  }
  ShowSlot(poseSkeletons[1], kWaterSlot);
  // Pose 1 stays out of the poses the taps go through, hidden.
  ShowOnlyPose(std::span(poseSkeletons).subspan(kFirstTappedPose), ShownPose());
}

void Swimming_PhotoShoot::BuildCamerasAndFlashes() {
  cameraStrip =
      createSpriteOrEmpty(this, getFormatedString(kCameraStripImage, 1),
                          {kCameraStripX * ScreenFactorX(), -kCameraStripInsetsDown * InsetHeight()}, kCameraStripZ);
  cameraStrip->setAnchorPoint({0.5f, 0});
  for (std::size_t i = 0; i < glows.size(); ++i)
    glows[i] = AddFlashGlow(this, kGlowPlaces[i] - Vec2(0, InsetWidth()), kGlowZ, kGlowWait,
                            [this](engine::Node*) { return FlashHeard(); });
  const float mean = ScreenFactorMean();
  cameraButton = createSpriteOrEmpty(this, kCameraButtonImage,
                                     {kCameraButtonPlace.x * ScreenFactorX(),
                                      kCameraButtonPlace.y * ScreenFactorY() + InsetWidth() + kCameraButtonShift},
                                     kCameraButtonZ);
  cameraButton->setScale(mean);
}

// ---- the poses ----------------------------------------------------------------------------------

void Swimming_PhotoShoot::change_Pose() {
  engine::SkeletonNode* shown = ShownPose();
  ShowOnlyPose(std::span(poseSkeletons).subspan(kFirstTappedPose), shown);
  if (shown) shown->setPosition(posePlacement[static_cast<std::size_t>(currentPose)]);
  cameraStrip->setTexture(getFormatedString(kCameraStripImage, currentPose));
}

void Swimming_PhotoShoot::char_Random_Anim(float /*dt*/) { StartPoseCycle(ShownPose(), kPoseChain); }

void Swimming_PhotoShoot::Start_Vocal(float /*dt*/) {
  PlayEffect(kOpeningVoice);
  runAction(engine::Sequence::create(engine::DelayTime::create(kEntrySoundDelay),
                                     engine::CallFunc::create([this] { Entry_Sound(); })));
}

void Swimming_PhotoShoot::Entry_Sound() { PlayEffect(kEntrySound); }

bool Swimming_PhotoShoot::FlashHeard() const { return photo.IsShut() && !panel->isPopupOpen(); }

// ---- taps --------------------------------------------------------------------------------------

bool Swimming_PhotoShoot::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  if (PopupGateClosed() || GuideIsBusy() || DimmerIsShown()) return false;
  const Vec2 p = touchPoint();
  if (photo.IsOpen()) {
    photo.TapWhileOpen(p, panel);
    return true;
  }
  if (HitsIdle(cameraButton, p)) photo.CameraTapped(cameraButton, panel, [this] { return takePhoto(); });
  if (HitsPose(ShownPose(), p) && TakePoseCooldown(backgroundSprite)) NextPose();
  return true;
}

void Swimming_PhotoShoot::NextPose() {
  currentPose = currentPose < poseCount ? currentPose + 1 : kFirstTappedPose;
  change_Pose();
}

bool Swimming_PhotoShoot::takePhoto() { return photo.TakePhoto(this, {cameraButton}, nullptr); }
