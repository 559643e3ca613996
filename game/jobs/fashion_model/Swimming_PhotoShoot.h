#pragma once
// Level 21, the swimming-pool shoot: the model poses at the side of a pool whose water ripples,
// while press flashes pop at five places around it. A tap on her switches between her two poses
// (at most once a second), and the camera picture along the bottom edge follows her pose. The
// scene has no task and no end: the player leaves through the panel. The capture behind the
// camera button (which lies far off stage) saves the pool into "Image_Save.png" and shows it in
// the photo popup.
#include <array>

#include "jobs/fashion_model/FashionScene.h"
#include "jobs/fashion_model/PhotoShoot.h"

namespace engine {
class ParticleSystem;
}

class Swimming_PhotoShoot : public FashionSceneOf<Swimming_PhotoShoot> {
 public:
  static constexpr int kPoses = 3;
  static constexpr int kGlows = 5;

  bool init() override;
  std::string className() const override { return "Swimming_PhotoShoot"; }

  // Shows pose `currentPose` (of poses 2 to poseCount) at its place; the camera strip follows.
  void change_Pose();
  // Every 0.1 s: the shown pose starts its cycle again once the last one has played.
  void char_Random_Anim(float dt);
  // The opening voice; 2.0 s later Entry_Sound.
  void Start_Vocal(float dt) override;
  // A sound effect with no file: silence.
  void Entry_Sound();
  // The capture into the photo popup (the camera button's). False when the picture could not be
  // written: then nothing is shown.
  bool takePhoto();

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;

  // The pose skeleton shown; null when its files are missing.
  engine::SkeletonNode* ShownPose() const { return poseSkeletons[static_cast<std::size_t>(currentPose)]; }

  // Indices count from 1 as the game counts them (entry 0 unused). Pose 1 is built but never
  // shown: the taps go 2, 3, 2, 3 ...
  int currentPose = 2;
  int poseCount = kPoses;
  std::array<engine::SkeletonNode*, kPoses + 1> poseSkeletons{};
  std::array<engine::Vec2, kPoses + 1> posePlacement{};
  engine::Sprite* water = nullptr;
  engine::ParticleSystem* waterParticles = nullptr;  // null when its file is missing
  engine::Sprite* tree = nullptr;
  engine::Sprite* upperBackground = nullptr;
  engine::Sprite* cameraStrip = nullptr;
  std::array<engine::Sprite*, kGlows> glows{};
  engine::Sprite* cameraButton = nullptr;
  // The photo popup and its pieces (photoPopup, photoSprite, galleryButton, photoCloseButton).
  PhotoPopup photo;

 private:
  // The background, the water and its particles, the tree, the upper background.
  void BuildPool();
  void BuildPoses();
  // The camera strip, the press flashes and the camera button.
  void BuildCamerasAndFlashes();
  // The flash of a glow is heard while neither popup is open (the glow's own visibility aside).
  bool FlashHeard() const;
  void NextPose();
};
