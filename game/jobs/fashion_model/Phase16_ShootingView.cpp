#include "jobs/fashion_model/Phase16_ShootingView.h"

#include <algorithm>
#include <span>

#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

// The studio behind everything, its frame, the backdrop in the frame (its picture follows the
// backdrop number) and the stage the model stands on.
constexpr const char* kBackgroundImage = "Phase16_Camera_BG.jpg";
constexpr ScenePiece kFrame = {"Phase16_Camera_Frame.png", {386, 50 + 549}, 0};
constexpr const char* kBackdropImage = "Phase16_Camera_FrameBG_%d.png";
constexpr Vec2 kBackdropPlace = {406 - 20, 30 + 546};
constexpr float kBackdropScale = 2.0f;
constexpr ScenePiece kStage = {"Phase16_Camera_stage.png", {391, 209}, 0};

// The poses: skeleton files, scale and place, by pose number (3 and 4 have none). No animation is
// ever set: each stands in its set-up pose.
struct PoseLook {
  int pose;
  const char* json;
  const char* atlas;
  float scale;
  Vec2 place;
};
constexpr PoseLook kPoseLooks[] = {
    {1, "Pose_1.json", "Pose_1.atlas", 0.5f, {339, 80 + 103}},
    {2, "pose_2.json", "pose_2.atlas", 0.31f, {330, 100 + 110}},
    {5, "Pose_5.json", "Pose_5.atlas", 0.47f, {365, 100 + 99}},
    {6, "pose_6.json", "pose_6.atlas", 0.7f, {371, 100 + 107}},
    {7, "pose_7.json", "pose_7.atlas", 0.7f, {363, 100 + 81}},
};
constexpr int kPoseZ = 0;

// The lights: two spotlights with a glow behind each, two top lights whose beams pulse. The
// second top light (and its beam) and the first spot glow are mirrored.
constexpr const char* kSpotlightImage = "Phase16_Camera_light_%d.png";
constexpr Vec2 kSpotlightPlaces[] = {{709, 412}, {29, 483}};
constexpr const char* kTopLightImage = "Phase16_Camera_UpLight.png";
constexpr Vec2 kTopLightPlaces[] = {{54, 937}, {719, 936}};
constexpr const char* kSpotGlowImage = "Phs16_Light_Glow1.png";
constexpr Vec2 kSpotGlowPlaces[] = {{2, 442}, {309, 535}};  // on their spotlights
constexpr int kSpotGlowZ = -1;
constexpr std::uint8_t kSecondSpotGlowOpacity = 220;
constexpr const char* kLightBeamImage = "Phs16_Light_Glow2.png";
constexpr Vec2 kLightBeamPlaces[] = {{504, -117}, {-452, -117}};  // on their top lights
constexpr std::uint8_t kBeamHigh = 200;
constexpr std::uint8_t kBeamLow = 100;

// The table, `I5_Width` lower, and the press flashes (the third as far from the right edge as the
// first from the left), each waiting 3 s and up to as much again between two pops.
constexpr Vec2 kTablePlace = {28, 128};
constexpr const char* kTableImage = "Phase16_Camera_table.png";
constexpr float kFlashEdgeX = 143;
constexpr Vec2 kFlashPlaces[Phase16_ShootingView::kFlashGlows] = {{kFlashEdgeX, 150}, {478, 80}, {-kFlashEdgeX, 150}};
constexpr FlashWait kFlashWait = {3.0f, 3.0f};
constexpr int kFlashZ = 0;

// The press cameras along the bottom, sunk 2.5 (the middle one 1.5) times `I5_Height`: the outer
// two show the third camera's picture, the right one mirrored.
constexpr const char* kCameraImage = "Phase16_Camera_camera_%d1.png";
constexpr const char* kOuterCameraImage = "Phase16_Camera_camera_31.png";
struct CameraPlace {
  Vec2 position;  // x below 0 counts from the right edge
  float insets;
};
constexpr CameraPlace kCameraPlaces[] = {{{-73, 64}, 2.5f}, {{502, 21}, 1.5f}, {{73, 64}, 2.5f}};

// The backdrop button, `I5_Width` higher, and the capture's button, far off stage.
constexpr const char* kBackgroundButtonImage = "Phs11_BG_Button.png";
constexpr Vec2 kBackgroundButtonPlace = {707, 957};
constexpr const char* kCameraButtonImage = "Phs11_CameraButton.png";
constexpr Vec2 kCameraButtonPlace = {70500, 82900};
constexpr int kPhotoPopupZ = 100;
// The photo popup's buttons at half the mean screen factor; its picture sized into the frame.
constexpr float kPhotoButtonScale = 0.5f;
constexpr float kPhotoScaleX = 0.88f, kPhotoScaleY = 0.85f;

// The panel's next button makes room for the backdrop button.
constexpr float kNextButtonShift = 130;

// The pose cycle: one up, 3 and 4 stepped over, past 7 back to 1.
constexpr int kPoseCycle[] = {1, 2, 5, 6, 7};

float InsetWidth() { return static_cast<float>(I5_Width); }
float InsetHeight() { return static_cast<float>(I5_Height); }
// An x below 0 counts from the right edge of the stage.
constexpr float kStageWidth = 768;
float FromEdge(float x) { return x < 0 ? kStageWidth + x : x; }

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool Phase16_ShootingView::init() {
  if (!InitFrame([this] { createPlayArea(); })) return false;
  panel->nextButton->setPositionX(panel->nextButton->getPositionX() - kNextButtonShift);
  photo.Build(this, kPhotoPopupZ, kPhotoButtonScale * ScreenFactorMean());
  photo.photoSprite->setScale(kPhotoScaleX, kPhotoScaleY);
  FinishFrame();
  return true;
}

void Phase16_ShootingView::createPlayArea() {
  AddBackground(kBackgroundImage);
  frame = AddPiece(this, kFrame);
  backdrop =
      createSpriteOrEmpty(this, getFormatedString(kBackdropImage, currentBackground), ScreenPoint(kBackdropPlace));
  backdrop->setScale(kBackdropScale * ScreenFactorMean());
  stage = AddPiece(this, kStage);
  BuildPoses();
  equipmentLayer = engine::Layer::create();
  addChild(equipmentLayer);
  BuildLights();
  table = createSpriteOrEmpty(equipmentLayer, kTableImage, ScreenPoint(kTablePlace - Vec2(0, InsetWidth())));
  for (std::size_t i = 0; i < flashGlows.size(); ++i)
    flashGlows[i] = AddFlashGlow(equipmentLayer, {FromEdge(kFlashPlaces[i].x), kFlashPlaces[i].y}, kFlashZ, kFlashWait,
                                 [](engine::Node* glow) { return glow->isVisible(); });
  BuildCamerasAndButtons();
}

void Phase16_ShootingView::BuildPoses() {
  for (const PoseLook& look : kPoseLooks) posePlacement[static_cast<std::size_t>(look.pose)] = ScreenPoint(look.place);
  for (const PoseLook& look : kPoseLooks) {
    const auto p = static_cast<std::size_t>(look.pose);
    poseSkeletons[p] = AddPoseSkeleton(this, look.json, look.atlas, look.scale, posePlacement[p], kPoseZ);
  }
  change_Pose();
}

void Phase16_ShootingView::BuildLights() {
  // Spotlight 1, top light 1, spotlight 2, top light 2.
  for (std::size_t i = 0; i < spotlights.size(); ++i) {
    spotlights[i] = createSpriteOrEmpty(equipmentLayer, getFormatedString(kSpotlightImage, static_cast<int>(i) + 1),
                                        ScreenPoint(kSpotlightPlaces[i]));
    topLights[i] = createSpriteOrEmpty(equipmentLayer, kTopLightImage, ScreenPoint(kTopLightPlaces[i]));
  }
  topLights[1]->setFlippedX(true);
  for (std::size_t i = 0; i < spotGlows.size(); ++i)
    spotGlows[i] = createSpriteOrEmpty(spotlights[i], kSpotGlowImage, kSpotGlowPlaces[i], kSpotGlowZ);
  spotGlows[0]->setFlippedX(true);
  spotGlows[1]->setOpacity(kSecondSpotGlowOpacity);
  for (std::size_t i = 0; i < lightBeams.size(); ++i) {
    lightBeams[i] = createSpriteOrEmpty(topLights[i], kLightBeamImage, kLightBeamPlaces[i]);
    PulseForever(lightBeams[i], kBeamHigh, kBeamLow);
  }
  lightBeams[1]->setFlippedX(true);
}

void Phase16_ShootingView::BuildCamerasAndButtons() {
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    const CameraPlace& place = kCameraPlaces[i];
    cameras[i] = createSpriteOrEmpty(
        equipmentLayer, getFormatedString(kCameraImage, static_cast<int>(i) + 1),
        ScreenPoint({FromEdge(place.position.x), place.position.y}) - Vec2(0, place.insets * InsetHeight()));
  }
  cameras[0]->setTexture(kOuterCameraImage);
  cameras[0]->setFlippedX(true);
  backgroundButton = createSpriteOrEmpty(equipmentLayer, kBackgroundButtonImage,
                                         ScreenPoint(kBackgroundButtonPlace) + Vec2(0, InsetWidth()));
  cameraButton =
      createSpriteOrEmpty(equipmentLayer, kCameraButtonImage, ScreenPoint(kCameraButtonPlace) + Vec2(0, InsetWidth()));
}

// ---- the poses ----------------------------------------------------------------------------------

void Phase16_ShootingView::change_Pose() {
  engine::SkeletonNode* shown = ShownPose();
  ShowOnlyPose(std::span(poseSkeletons).subspan(1), shown);
  if (shown) shown->setPosition(posePlacement[static_cast<std::size_t>(currentPose)]);
}

void Phase16_ShootingView::NextPose() {
  const auto* at = std::find(std::begin(kPoseCycle), std::end(kPoseCycle), currentPose);
  currentPose = (at == std::end(kPoseCycle) || at + 1 == std::end(kPoseCycle)) ? kPoseCycle[0] : *(at + 1);
  change_Pose();
}

// ---- taps --------------------------------------------------------------------------------------

void Phase16_ShootingView::Tap_Sound() { TapSound(); }

bool Phase16_ShootingView::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  if (PopupGateClosed()) return false;
  const Vec2 p = touchPoint();
  if (photo.IsOpen()) {
    photo.TapWhileOpen(p, panel);
    return true;
  }
  if (HitsIdle(backgroundButton, p)) NextBackdrop();
  else if (HitsIdle(cameraButton, p)) photo.CameraTapped(cameraButton, panel, [this] { return take_Photo(); });
  else if (HitsPose(ShownPose(), p) && TakePoseCooldown(backgroundSprite)) NextPose();
  return true;
}

void Phase16_ShootingView::NextBackdrop() {
  Tap_Sound();
  ScaleInOutEffectOnce(backgroundButton);
  currentBackground = currentBackground % kBackdrops + 1;
  backdrop->setTexture(getFormatedString(kBackdropImage, currentBackground));
}

bool Phase16_ShootingView::take_Photo() {
  return photo.TakePhoto(this, {backgroundButton, cameraButton, panel}, ShownPose());
}
