#pragma once
// Level 26, the photo shoot: a studio of five sets in which the model poses while press flashes
// pop around her. A tap on the model makes her take the next of five poses (at most once a
// second); the background button moves the shoot on to the next set, each with its own lights,
// props and flashes, and a cheering crowd on sets 2 and 5. The scene plays its own music and has
// no end: the player leaves through the panel. The capture behind the camera button (which lies
// off stage) saves the set into "Image_Save.png" and shows it in the photo popup.
#include <array>
#include <vector>

#include "jobs/fashion_model/FashionScene.h"
#include "jobs/fashion_model/PhotoShoot.h"

class Phase11_PhotoShoot : public FashionSceneOf<Phase11_PhotoShoot> {
 public:
  static constexpr int kSets = 5;
  static constexpr int kPoses = 5;
  static constexpr int kTwinkles = 20;
  static constexpr int kSparklesPerPose = 4;

  // What a set shows beside its background, its flashes and its twinkles.
  enum SetPiece { Bg1Props, Bg2Lights, Bg3Lights, CameraProps, Bg4Lights, Bg5Lights, kSetPieces };
  // The flash glows, by the sets that show them.
  enum GlowGroup { GlowsOfSets134, GlowsOfSet2, GlowsOfSet5, kGlowGroups };

  bool init() override;
  std::string className() const override { return "Phase11_PhotoShoot"; }

  // Shows set `currentBackground`: its picture, props, lights, flashes and twinkles, the cheer
  // of sets 2 and 5, and the model at her place on it.
  void bgChange();
  // Shows pose `currentPose` at its place on the set; the two props that show the pose follow.
  void change_Pose();
  // Every 0.1 s: the shown pose starts its cycle again once the last one has played, with the
  // voice of poses 1 to 3.
  void char_Random_Anim(float dt);
  // Every 0.1 s: the two full-screen flashes hidden (they cover the stage only until then).
  void flashEffect(float dt);
  void Start_Vocal(float dt) override;
  // The capture into the photo popup (the camera button's). False when the picture could not be
  // written: then nothing is shown.
  bool take_Photo();

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;

  // The pose skeleton shown, or of pose n (1 to kPoses); null when its files are missing.
  engine::SkeletonNode* ShownPose() const { return poseSkeletons[static_cast<std::size_t>(currentPose)]; }

  // Indices count from 1 as the game counts them (entry 0 unused).
  int currentBackground = 1;
  int currentPose = 1;
  int poseCount = kPoses;
  unsigned poseVoiceId = 0;
  unsigned cheerSoundId = 0;
  std::array<engine::SkeletonNode*, kPoses + 1> poseSkeletons{};
  std::array<std::array<engine::Vec2, kSets + 1>, kPoses + 1> posePlacement{};
  std::array<std::vector<engine::Sprite*>, kSetPieces> setPieces;
  std::array<std::vector<engine::Sprite*>, kGlowGroups> glows;
  std::array<engine::Sprite*, kTwinkles> twinkles{};
  std::array<std::array<engine::Sprite*, kSparklesPerPose>, kPoses + 1> poseSparkles{};
  engine::Sprite* flashSprite1 = nullptr;
  engine::Sprite* flashSprite2 = nullptr;
  engine::Sprite* backgroundButton = nullptr;
  engine::Sprite* cameraButton = nullptr;
  // The photo popup and its pieces (photoPopup, photoSprite, galleryButton, photoCloseButton).
  PhotoPopup photo;

 private:
  void BuildFlashes();
  void BuildTwinkles();
  void BuildPoses();
  void BuildSets();
  void BuildButtons();
  // The pieces of one kind of the set tables, hidden, into setPieces[piece].
  void AddProps(SetPiece piece);
  void AddLights(SetPiece piece);
  void AddGlows(GlowGroup group);
  void NextSet();
  void NextPose();
  // The flash of `glow` is heard: it is on the shown set and neither popup is open.
  bool FlashHeard(const engine::Node* glow) const;
};
