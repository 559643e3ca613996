/*
 * Supplies the photo-shoot scenes with press flashes, pose handling, light pulses, button bounces
 * and a popup that shows a captured picture. Timing is kept in running actions rather than in
 * flags: a node that runs an action is busy, which is how pose changes, pose cycles, buttons and
 * the popup hold off the next request. A shot goes from CameraTapped through the scene's own
 * callback to TakePhoto, which draws with SaveCapture, loads the saved file back and calls Open.
 * Build must come first, because the popup's nodes are null until then.
 */
#include "jobs/fashion_model/PhotoShoot.h"

#include "bridge/demoClass.h"
#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

// A pop of a press flash.
constexpr float kGlowPeak = 1.1f, kGlowRest = 1.0f;
// One round lasts the wait plus 0.6 s: a FlashWait of {3, 3} gives a wait of 3 to 6 s and so a pop
// every 3.6 to 6.6 s.
constexpr float kGlowPopSeconds = 0.2f, kGlowSettleSeconds = 0.2f, kGlowShownSeconds = 0.2f;

constexpr float kPulseFadeSeconds = 1.0f, kPulseHoldSeconds = 0.5f;

constexpr float kBouncePeak = 1.1f, kBounceRestSeconds = 0.3f;
// With two steps and the rest, the camera and gallery buttons are busy for 0.2 + 0.2 + 0.3 = 0.7 s
// and the close button for 0.5 s.
constexpr float kCameraBounceStep = 0.2f, kGalleryBounceStep = 0.2f, kCloseBounceStep = 0.1f;
constexpr float kPopupCloseSeconds = 0.2f;

// The photo popup's pieces, in drawing order (all at z 0 in the popup).
constexpr Vec2 kPopupCentre = {384, 512};
constexpr std::uint8_t kBackdropOpacity = 200;
constexpr Vec2 kGalleryPlace = {384, 190};
constexpr Vec2 kClosePlace = {680, 915};

// The captured picture in the frame, and the popup's opening.
constexpr float kPhotoScaleX = 0.88f, kPhotoScaleY = 0.85f;
// Added to the scale, not multiplied: a pose at 0.5 is drawn at 0.53.
constexpr float kRaisedPoseScaleY = 0.03f;
constexpr float kOpenDelay = 0.2f, kOpenSeconds = 0.5f;

}  // namespace

// ---- press flashes ------------------------------------------------------------------------------

engine::Sprite* AddFlashGlow(engine::Node* parent, Vec2 position, int z, FlashWait wait, const FlashHeard& heard) {
  engine::Sprite* glow = createSpriteOrEmpty(parent, kFlashGlowImage, ScreenPoint(position), z);
  glow->setScale(0);
  const float waitSeconds = wait.least + wait.spread * RandomFraction();
  // The callback is copied into the action, so the caller's function object may go away, but
  // anything it captures by pointer must live as long as the glow.
  glow->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::DelayTime::create(waitSeconds), engine::ScaleTo::create(kGlowPopSeconds, kGlowPeak),
      engine::CallFuncN::create([heard](engine::Node* node) {
        if (!heard || heard(node)) PlayEffect(kFlashSound);
      }),
      engine::ScaleTo::create(kGlowSettleSeconds, kGlowRest), engine::DelayTime::create(kGlowShownSeconds),
      engine::ScaleTo::create(0, 0))));
  return glow;
}

// ---- poses --------------------------------------------------------------------------------------

bool TakePoseCooldown(engine::Node* carrier) {
  if (!carrier || carrier->getNumberOfRunningActions() > 0) return false;
  carrier->runAction(engine::DelayTime::create(kPoseCooldownSeconds));
  return true;
}

// A null `shown` hides every pose, since null entries are skipped and no other entry can equal it.
void ShowOnlyPose(std::span<engine::SkeletonNode* const> poses, const engine::SkeletonNode* shown) {
  for (engine::SkeletonNode* pose : poses)
    if (pose) pose->setVisible(pose == shown);
}

engine::SkeletonNode* AddPoseSkeleton(engine::Node* parent, const char* json, const char* atlas, float scale,
                                      Vec2 position, int z) {
  engine::SkeletonNode* skeleton = engine::SkeletonNode::createWithFile(json, atlas, 1);
  if (!skeleton) return nullptr;
  skeleton->setScale(scale * ScreenFactorX(), scale * ScreenFactorY());
  // Used as given, whereas AddFlashGlow passes its position through ScreenPoint; a caller that
  // needs the conversion must do it first.
  skeleton->setPosition(position);
  skeleton->setVisible(false);
  parent->addChild(skeleton, z);
  return skeleton;
}

bool HitsPose(const engine::SkeletonNode* pose, Vec2 point) {
  return pose && pose->getBoundingBox().containsPoint(point);
}

// Meant to be called again and again: the delay run on the skeleton is the only memory of a turn
// in progress, so any other action on it also holds the next turn back. A chain of 2.0 s and 1.5 s
// keeps it busy for 3.5 s.
bool StartPoseCycle(engine::SkeletonNode* pose, std::span<const char* const> chain) {
  if (!pose || pose->getNumberOfRunningActions() > 0) return false;
  // Queued entries left from the turn before would otherwise play ahead of the new chain.
  pose->clearTracks();
  float seconds = 0;
  for (const char* name : chain) {
    // On the cleared track the first starts at once, each other when the one before ends.
    pose->addAnimation(kPoseTrack, name, false);
    seconds += GetAnimationDuration(pose, name);
  }
  pose->runAction(engine::DelayTime::create(seconds));
  return true;
}

// ---- ambient motion -----------------------------------------------------------------------------

void PulseForever(engine::Node* node, std::uint8_t high, std::uint8_t low) {
  // The first fade starts from the node's present opacity; after that the beam swings between the
  // two levels, 2.5 s a round.
  node->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::FadeTo::create(kPulseFadeSeconds, high), engine::DelayTime::create(kPulseHoldSeconds),
      engine::FadeTo::create(kPulseFadeSeconds, low))));
}

// ---- the camera button and the photo popup ------------------------------------------------------

bool HitsIdle(const engine::Node* button, Vec2 point) {
  return button && button->getNumberOfRunningActions() == 0 && button->getBoundingBox().containsPoint(point);
}

// The targets are absolute, so the button ends at the mean screen factor whatever scale it had
// before. Callers test HitsIdle first, so that two bounces do not run on one button at once.
void ShootButtonBounce(engine::Node* button, float stepSeconds) {
  const float mean = ScreenFactorMean();
  button->runAction(engine::Sequence::create(engine::ScaleTo::create(stepSeconds, kBouncePeak * mean),
                                             engine::ScaleTo::create(stepSeconds, mean),
                                             engine::DelayTime::create(kBounceRestSeconds)));
}

bool SaveCapture(engine::Node* node, const std::string& file) {
  if (!node) return false;
  const engine::Size win = engine::Director::instance().getWinSize();
  auto* capture = engine::RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
  if (!capture) return false;
  capture->setPosition(win.width / 2, win.height / 2);
  engine::Scene* running = engine::Director::instance().getRunningScene();
  const float keptScaleY = running ? running->getScaleY() : 1;
  // Put back right after the drawing and before the file is written, so a failed save cannot leave
  // the scene at the wrong scale.
  if (running) running->setScaleY(1);
  capture->begin();
  capture->visit(node);
  capture->end();
  if (running) running->setScaleY(keptScaleY);
  return capture->saveToFile(file, true);
}

void PhotoPopup::Build(engine::Node* parent, int z, float buttonScale) {
  photoPopup = engine::Layer::create();
  parent->addChild(photoPopup, z);
  photoPopup->setScale(0);
  const Vec2 centre = ScreenPoint(kPopupCentre);
  backdrop = createSpriteOrEmpty(photoPopup, kBackdropImage, centre);
  backdrop->setOpacity(kBackdropOpacity);
  // Holds the frame picture until the first shot gives it a photo; the overlay added next covers
  // its edges because equal z draws in order of adding.
  photoSprite = createSpriteOrEmpty(photoPopup, kFrameImage, centre);
  frameOverlay = createSpriteOrEmpty(photoPopup, kFrameImage, centre);
  galleryButton = createSpriteOrEmpty(photoPopup, kGalleryImage, kGalleryPlace);
  galleryButton->setScale(buttonScale);
  photoCloseButton = createSpriteOrEmpty(photoPopup, kCloseImage, kClosePlace);
  photoCloseButton->setScale(buttonScale);
}

bool PhotoPopup::IsOpen() const {
  // Scale alone is not enough: the back-out growth overshoots, so the popup can pass 1 while still
  // moving. In that stretch it is neither open nor shut.
  return photoPopup && photoPopup->getScaleX() >= 1 && photoPopup->getNumberOfRunningActions() == 0;
}

bool PhotoPopup::IsShut() const { return !photoPopup || photoPopup->getScaleX() < 1; }

// The buttons' boxes are in the popup's space, so the point goes from the parent's space to world
// space and then into the popup. Needs a built popup; TapWhileOpen checks that first.
bool PhotoPopup::Hits(engine::Sprite* button, Vec2 point) const {
  const engine::Node* space = photoPopup->getParent();
  return HitsIdle(button, photoPopup->convertToNodeSpace(space ? space->convertToWorldSpace(point) : point));
}

// Does not test IsOpen itself, so the caller must, or a tap could reach a button while the popup
// is moving.
void PhotoPopup::TapWhileOpen(Vec2 point, SettingPanelNew* panel) {
  if (!photoPopup) return;
  if (Hits(galleryButton, point)) {
    TapSound();
    ShootButtonBounce(galleryButton, kGalleryBounceStep);
    demoClass::saveToGallry(kGalleryFile);
  } else if (Hits(photoCloseButton, point)) {
    if (panel) panel->showUI();
    TapSound();
    ShootButtonBounce(photoCloseButton, kCloseBounceStep);
    // The running action makes IsOpen false at once, so a second tap during the 0.2 s shrink is
    // not taken as one on an open popup.
    photoPopup->runAction(engine::ScaleTo::create(kPopupCloseSeconds, 0));
  }
}

// `take` must hold a function and is called straight away, not after the bounce. When it succeeds
// the HUD stays hidden until the close button brings it back.
void PhotoPopup::CameraTapped(engine::Node* cameraButton, SettingPanelNew* panel, const std::function<bool()>& take) {
  if (panel) panel->hideUI();
  PlayEffect(kCameraClickSound);
  ShootButtonBounce(cameraButton, kCameraBounceStep);
  if (!take() && panel) panel->showUI();
}

bool PhotoPopup::TakePhoto(engine::Node* scene, std::initializer_list<engine::Node*> hidden, engine::Node* raised) {
  if (!photoPopup || !scene) return false;
  // Each shot is saved under the same name, so a cached texture for that path would bring back the
  // previous photo instead of the new file.
  engine::TextureCache::instance().removeAllTextures();
  for (engine::Node* node : hidden)
    if (node) node->setVisible(false);
  const float raisedScaleY = raised ? raised->getScaleY() : 0;
  if (raised) raised->setScaleY(raisedScaleY + kRaisedPoseScaleY);
  // The result is only kept here; the pose and the hidden nodes are restored before it is tested,
  // so a failed shot leaves the scene usable.
  const bool saved = SaveCapture(scene, kGalleryFile);
  if (raised) raised->setScaleY(raisedScaleY);
  // Shows every listed node without looking at its earlier state, so the list should name only
  // nodes that were visible before the shot.
  for (engine::Node* node : hidden)
    if (node) node->setVisible(true);
  // A picture that was not written is not shown: photoSprite would show an older one, or none.
  if (!saved) return false;
  engine::Texture* picture = engine::TextureCache::instance().addImage(engine::RenderTexture::savePath(kGalleryFile));
  if (!picture) return false;
  photoSprite->setTexture(picture);
  photoSprite->setScale(kPhotoScaleX, kPhotoScaleY);
  Open();
  return true;
}

// The popup counts as open 0.7 s after this call at the earliest, when the delay and the growth
// have both ended.
void PhotoPopup::Open() {
  if (!photoPopup) return;
  photoPopup->runAction(engine::Sequence::create(
      engine::DelayTime::create(kOpenDelay),
      engine::EaseBackOut::create(engine::ScaleTo::create(kOpenSeconds, ScreenFactorX(), ScreenFactorY()))));
}
