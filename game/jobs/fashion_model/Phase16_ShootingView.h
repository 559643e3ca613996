#pragma once
// Level 25 after the repairs: the studio shoot. The model stands on a stage in front of a
// backdrop, among studio lights, press cameras and a table. One button steps through six
// backdrops in turn; a tap on the model changes her pose, through five still poses in a fixed
// cycle, at most once a second. Press flashes pop around the stage and the lights' beams pulse.
// The scene has no task and no end: the player leaves through the panel. The capture behind the
// camera button (which lies far off stage) would save the studio into "Image_Save.png".
#include <array>

#include "jobs/fashion_model/FashionScene.h"
#include "jobs/fashion_model/PhotoShoot.h"

namespace engine {
class Layer;
}

class Phase16_ShootingView : public FashionSceneOf<Phase16_ShootingView> {
 public:
  // Pose numbers run 1 to kPoseCount; 3 and 4 have no skeleton.
  static constexpr int kPoseCount = 7;
  static constexpr int kBackdrops = 6;
  static constexpr int kFlashGlows = 3;

  bool init() override;
  std::string className() const override { return "Phase16_ShootingView"; }

  // The stage, in its drawing order, before the panel.
  void createPlayArea();
  // Shows the skeleton of currentPose at its place and hides the others.
  void change_Pose();
  // "other button.mp3" once.
  void Tap_Sound();
  // The capture into the photo popup (the camera button's). False when the picture could not be
  // written: then nothing is shown.
  bool take_Photo();

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;

  // The pose skeleton shown; null when its files are missing.
  engine::SkeletonNode* ShownPose() const { return poseSkeletons[static_cast<std::size_t>(currentPose)]; }

  engine::Sprite* frame = nullptr;
  engine::Sprite* backdrop = nullptr;
  engine::Sprite* stage = nullptr;
  // Holds the lights, the table, the flashes, the cameras and the two buttons.
  engine::Layer* equipmentLayer = nullptr;
  std::array<engine::Sprite*, 2> spotlights{};
  std::array<engine::Sprite*, 2> topLights{};
  std::array<engine::Sprite*, 2> spotGlows{};
  std::array<engine::Sprite*, 2> lightBeams{};
  engine::Sprite* table = nullptr;
  std::array<engine::Sprite*, kFlashGlows> flashGlows{};
  std::array<engine::Sprite*, 3> cameras{};
  engine::Sprite* backgroundButton = nullptr;
  engine::Sprite* cameraButton = nullptr;
  // The photo popup and its pieces (photoPopup, photoSprite, galleryButton, photoCloseButton).
  PhotoPopup photo;
  // 1 to kBackdrops: the backdrop shown.
  int currentBackground = 1;
  // Indexed by pose number (entry 0 unused).
  std::array<engine::Vec2, kPoseCount + 1> posePlacement{};
  int currentPose = 1;
  int poseCount = kPoseCount;
  std::array<engine::SkeletonNode*, kPoseCount + 1> poseSkeletons{};

 private:
  void BuildPoses();
  void BuildLights();
  void BuildCamerasAndButtons();
  void NextBackdrop();
  void NextPose();
};
