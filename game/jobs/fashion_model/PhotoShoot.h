#pragma once
// What the fashion model's photo shoots share (the studio set of level 26, the studio shoot of
// level 25, the pool of level 21) and what the award ceremony (level 27) takes of them:
//  - press flashes, AddFlashGlow: "Phs17_Glow.png" popping to 1.1 with "flash light.mp3" at a
//    rhythm drawn once, heard when the scene's FlashHeard says so (the award: its flashes too);
//  - poses: one skeleton per pose (AddPoseSkeleton), exactly one shown (ShowOnlyPose, HitsPose);
//    the pose cooldown
//    (TakePoseCooldown: a 1.0 s delay on the scene's background that blocks the next change); the
//    pose cycle (StartPoseCycle: the skeleton plays its chain on track 1, then stays busy for as
//    long as the chain lasts; the award's idle reactions use it too);
//  - ambient motion, PulseForever (the studio lights' beams);
//  - buttons, HitsIdle (hit and not bouncing) and ShootButtonBounce;
//  - the photo popup, PhotoPopup: `photoSprite`, `galleryButton` and `photoCloseButton`, its
//    taps, the camera button's tap and the capture that saves "Image_Save.png" (SaveCapture, which
//    the panel's share uses too) and shows it there.
//
//   AddFlashGlow(this, {196, 225}, 5, {3, 3}, [this](engine::Node* glow) { return photo.IsShut(); });
//
//   void Scene::char_Random_Anim(float) {              // every 0.1 s
//     if (StartPoseCycle(poseSkeletons[currentPose], kPoseChain)) { ... the pose's voice ... }
//   }
//   // in onTouchesBegan, after the gates (p in the layer's space):
//   if (photo.IsOpen()) { photo.TapWhileOpen(p, panel); return true; }
//   if (HitsIdle(cameraButton, p)) photo.CameraTapped(cameraButton, panel, [this] { return takePhoto(); });
//   if (HitsPose(poseSkeletons[currentPose], p) && TakePoseCooldown(backgroundSprite)) { ... }
//
//   photo.Build(this, 100, ScreenFactorMean());                         // in init
//   bool Scene::takePhoto() { return photo.TakePhoto(this, {cameraButton, panel}, nullptr); }
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>

#include "engine/core/Types.h"
#include "jobs/fashion_model/SettingPanelNew.h"

namespace engine {
class Layer;
class Node;
class SkeletonNode;
class Sprite;
}  // namespace engine

// ---- press flashes ------------------------------------------------------------------------------

constexpr const char* kFlashGlowImage = "Phs17_Glow.png";
constexpr const char* kFlashSound = "flash light.mp3";

// How long a glow waits between two pops: `least` + `spread` x u seconds, u a random fraction
// drawn once when the glow is built, so each glow keeps its own rhythm for the life of the scene.
struct FlashWait {
  float least;
  float spread;
};

// Whether this pop of `glow` is heard; asked at the top of each pop.
using FlashHeard = std::function<bool(engine::Node* glow)>;

// A press flash at `position` (stage units), added to `parent` at z-order `z` at scale 0. Forever:
// the wait, a pop to 1.1 in 0.2 s, "flash light.mp3" when `heard` says so (always when empty), a
// settle to 1.0 in 0.2 s, 0.2 s shown, gone at once. Never null (a missing picture pops unseen).
engine::Sprite* AddFlashGlow(engine::Node* parent, engine::Vec2 position, int z, FlashWait wait,
                             const FlashHeard& heard);

// ---- poses --------------------------------------------------------------------------------------

// The track the pose cycle plays on.
constexpr int kPoseTrack = 1;
constexpr float kPoseCooldownSeconds = 1.0f;

// The pose cooldown carried by `carrier` (the scene's background): false, changing nothing, while
// it still runs (or the carrier runs anything else); otherwise it starts now and true.
bool TakePoseCooldown(engine::Node* carrier);

// A pose skeleton: loaded at data scale 1, at `scale` times the screen factor, placed at
// `position`, hidden, added to `parent` at z-order `z`, running nothing. Null (the loader has
// logged why) when its files are missing: the scene goes on without that pose.
engine::SkeletonNode* AddPoseSkeleton(engine::Node* parent, const char* json, const char* atlas, float scale,
                                      engine::Vec2 position, int z);

// Each pose skeleton visible exactly when it is `shown`; null entries are skipped.
void ShowOnlyPose(std::span<engine::SkeletonNode* const> poses, const engine::SkeletonNode* shown);

// The point (in the skeleton's parent's space) lies in the skeleton's box. False for null.
bool HitsPose(const engine::SkeletonNode* pose, engine::Vec2 point);

// One turn of the pose cycle on `pose`, when it runs no action: its tracks cleared, `chain`
// played one after another on kPoseTrack (none looping), and a delay as long as the whole chain
// run on it, which keeps the next turn away until the chain has played (a hidden skeleton keeps
// it). Names the skeleton lacks count 0 s. True when a turn started; false while the delay runs.
bool StartPoseCycle(engine::SkeletonNode* pose, std::span<const char* const> chain);

// ---- ambient motion -----------------------------------------------------------------------------

// Forever: fade to `high` in 1.0 s, 0.5 s at it, fade to `low` in 1.0 s (the beams of studio
// lights).
void PulseForever(engine::Node* node, std::uint8_t high, std::uint8_t low);

// ---- the camera button and the photo popup ------------------------------------------------------

constexpr const char* kCameraClickSound = "camera click.mp3";
// What the capture writes and the gallery button hands on: the panel's share file.
constexpr const char* kGalleryFile = SettingPanelNew::kShareFile;

// The point (in the button's parent's space) lies in the button's box and the button runs no
// action (a bouncing button is busy).
bool HitsIdle(const engine::Node* button, engine::Vec2 point);

// A shoot's button bounce: to 1.1 x the mean screen factor and back in `stepSeconds` each way,
// then 0.3 s more, while which the button counts as busy.
void ShootButtonBounce(engine::Node* button, float stepSeconds);

// Draws `node` (as if it had no parent) into a window-sized picture with the running scene's
// vertical scale at 1 for the drawing, and saves it as a PNG without alpha under `file` in the
// writable directory, over any earlier one. False when it could not be written (logged by the
// engine; the earlier file stays).
bool SaveCapture(engine::Node* node, const std::string& file);

// The photo popup of a shoot: a layer at scale 0 (closed) holding the backdrop, `photoSprite`
// under a frame overlay, `galleryButton` and `photoCloseButton`.
class PhotoPopup {
 public:
  static constexpr const char* kBackdropImage = "PopUp_Bg.png";
  static constexpr const char* kFrameImage = "Phs11_cameraView_frame.png";
  static constexpr const char* kGalleryImage = "Phs11_Gallery_Button.png";
  static constexpr const char* kCloseImage = "Phase1_mouth-Close.png";

  // Builds it on `parent` at z-order `z`, the two buttons at `buttonScale`.
  void Build(engine::Node* parent, int z, float buttonScale);

  // Fully open and still (the only state in which its buttons answer).
  bool IsOpen() const;
  // Below full size (closed or still growing): the flashes may sound.
  bool IsShut() const;

  // A tap while it is open (`point` in the parent's space): the gallery button saves to the
  // gallery, the close button shows the panel's HUD again and closes the popup. A busy button or
  // any other point does nothing.
  void TapWhileOpen(engine::Vec2 point, SettingPanelNew* panel);

  // The camera button's tap: the panel's HUD hidden, "camera click.mp3", the button's bounce, then
  // `take` (the scene's capture); when that shows no picture the HUD comes back at once.
  void CameraTapped(engine::Node* cameraButton, SettingPanelNew* panel, const std::function<bool()>& take);

  // The capture: the texture cache emptied; `hidden` hidden and `raised` (the shown pose, may be
  // null) 0.03 taller while `scene` is drawn; kGalleryFile saved; then the picture shown in
  // photoSprite (0.88 x 0.85) and the popup opened (0.2 s, then a 0.5 s back-out growth). When the
  // picture could not be written nothing is shown or opened, and false.
  bool TakePhoto(engine::Node* scene, std::initializer_list<engine::Node*> hidden, engine::Node* raised);

  // Opens it: 0.2 s, then a 0.5 s back-out growth to the screen factor.
  void Open();

  engine::Layer* photoPopup = nullptr;
  engine::Sprite* backdrop = nullptr;
  engine::Sprite* photoSprite = nullptr;
  engine::Sprite* frameOverlay = nullptr;
  engine::Sprite* galleryButton = nullptr;
  engine::Sprite* photoCloseButton = nullptr;

 private:
  // Whether the point (in the popup's parent's space) hits an idle button.
  bool Hits(engine::Sprite* button, engine::Vec2 point) const;
};
