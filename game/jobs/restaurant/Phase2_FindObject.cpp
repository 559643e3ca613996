#include "jobs/restaurant/Phase2_FindObject.h"

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"

using engine::Vec2;

namespace {

constexpr int kLevel = 7;
constexpr int kPanelZ = 2;

// The room, behind the objects. The curtain stands off the stage.
constexpr ScenePiece kBackground = {"Phase2_Ipad.jpg", {384, 512}, 0};
constexpr ScenePiece kScenery[] = {
    {"Phase2_obj_carpet.png", {282, 201}, 0},   {"Phase2_obj_Curtain.png", {282 + 1500, 201}, 0},
    {"Phase2_obj_cupboard.png", {105, 514}, 0}, {"Phase2_obj_Photo.png", {651, 975}, 0},
    {"Phase2_obj_Sofa.png", {562, 526}, 0},     {"Phase2_obj_Table.png", {370, 350}, 0},
};
constexpr int kSofa = 4;
constexpr float kSofaScaleX = 1.15f, kSofaScaleY = 1.25f;

// Object n at kObjectPlaces[n - 1]; object 4 lies turned, object 6 mirrored.
constexpr const char* kObjectImage = "Phase2_obj_%d.png";
constexpr InsetPlace kObjectPlaces[Phase2_FindObject::kObjects] = {
    {{124, 408}, 0}, {{261, 424}, 0}, {{425, 436}, 0}, {{714, 424}, 0}, {{549, 718}, 0},
    {{526, 537}, 0}, {{287, 558}, 0}, {{353, 470}, 0}, {{352, 392}, 0}, {{75, 703}, 0},
    {{452, 397}, 0}, {{500, 855}, 0}, {{162, 877}, 1}, {{625, 401}, 0}, {{548, 397}, 0},
    {{337, 926}, 0}, {{396, 569}, 0}, {{146, 685}, 0}, {{400, 735}, 0}, {{643, 716}, 0},
    {{724, 711}, 0}, {{698, 522}, 0}, {{175, 775}, 1}, {{-2, 695}, 0},  {{628, 590}, 0},
};
constexpr int kTurnedObject = 4, kMirroredObject = 6;
constexpr float kTurnedRotation = -110;
// Only the first 15 objects are ever looked at by a touch.
constexpr int kTappableObjects = 15;
// The hint draws k = random % 15 and keeps it when k <= 11 and object k + 1 qualifies.
constexpr unsigned kHintDraws = 15;
constexpr int kHintHighestDraw = 11;

// The eight targets in the thumbnails' fixed order: thumbnail i shows object kThumbnailObjects[i].
constexpr int kThumbnailObjects[Phase2_FindObject::kTargets] = {12, 3, 5, 11, 10, 7, 1, 2};
constexpr const char* kThumbnailImage = "Phase2_obj_Tmb_%d.png";

// The panel and its eight slots, upper row then lower row.
constexpr InsetPlace kPanelPlace = {{380, 235}, 2};
constexpr const char* kPanelImage = "Phase2_Panel.png";
constexpr InsetPlace kSlots[Phase2_FindObject::kTargets] = {
    {{119, 300}, 2}, {{263, 288}, 2}, {{405, 286}, 2}, {{548, 292}, 2},
    {{119, 185}, 2}, {{265, 189}, 2}, {{409, 179}, 2}, {{552, 183}, 2},
};
constexpr const char* kTickImage = "Common_Right.png";

// The hint button, its icon and its cooldown overlay (a mirrored pie that empties in 5.0 s);
// the button's fade back in over 5.5 s makes it live again only at its end.
constexpr InsetPlace kHintPlace = {{700, 296}, 2};
constexpr const char* kHintButtonImage = "Phase2_Small_Btn.png";
constexpr const char* kHintIconImage = "Phase2_scr_Hint_Icon.png";
constexpr const char* kHintOverlayImage = "Phase2_Hintup.png";
constexpr int kHintPartsZ = 2;
constexpr float kOverlaySeconds = 5.0f;
constexpr float kHintCooldown = 5.5f;
// The object pointed at swells and shrinks five times, 1 s each.
constexpr float kHintSwellSeconds = 0.5f, kSwellScale = 1.2f;
constexpr unsigned kHintSwells = 5;

// The counter: its background and the number found.
constexpr InsetPlace kCounterBackPlace = {{699, 165}, 2};
constexpr const char* kCounterBackImage = "Phase2_Big_Btn.png";
constexpr Vec2 kCounterPlace = {700, 77};
constexpr const char* kCounterImage = "Phase2_scr_%d.png";

// The latch: 255 live, 254 used or cooling down.
constexpr uint8_t kLive = 255, kUsed = 254;

constexpr float kEntryLockSeconds = 2.0f;
constexpr float kFoundSeconds = 0.5f;
constexpr float kVoiceBusySeconds = 1.5f;
constexpr float kBurstDelay = 0.5f, kCompleteDelay = 2.0f;
constexpr float kWrongTapPoints = 4;
// One wrong tap in six (by a random draw) says nothing.
constexpr unsigned kSilentWrongTapOneIn = 6;
constexpr unsigned kPraiseVoices = 7;

constexpr const char* kSparkle = "sparkle.mp3";
constexpr const char* kPutSound = "plane piece put.mp3";
constexpr const char* kPraiseVoice = "Appr%d.mp3";
constexpr const char* kWrongVoice = "A AA NOT THAT 1 .mp3";
constexpr const char* kWrongSound = "wrong put.mp3";

bool isTarget(int object) {
  for (int target : kThumbnailObjects)
    if (target == object) return true;
  return false;
}

int thumbnailOf(int object) {
  for (int i = 0; i < Phase2_FindObject::kTargets; ++i)
    if (kThumbnailObjects[i] == object) return i;
  return -1;
}

bool contains(const engine::Node* node, Vec2 point) { return node && node->getBoundingBox().containsPoint(point); }

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool Phase2_FindObject::init() {
  if (!InitFrame(kLevel)) return false;
  CreateScenery();
  CreateObjects();
  CreatePanel();
  CreateHintAndCounter();
  FinishFrame({background_});
  ToolEntry();
  return true;
}

void Phase2_FindObject::CreateScenery() {
  background_ = AddPiece(this, kBackground);
  for (const ScenePiece& piece : kScenery) {
    engine::Sprite* sprite = AddPiece(this, piece);
    if (&piece == &kScenery[kSofa]) sprite->setScale(kSofaScaleX * ScreenFactorX(), kSofaScaleY * ScreenFactorY());
  }
}

void Phase2_FindObject::CreateObjects() {
  for (int n = 1; n <= kObjects; ++n) {
    engine::Sprite* object =
        createSpriteOrEmpty(this, getFormatedString(kObjectImage, n), placed(kObjectPlaces[n - 1]));
    if (n == kTurnedObject) object->setRotation(kTurnedRotation);
    if (n == kMirroredObject) object->setFlippedX(true);
    objects_[n - 1] = object;
  }
}

void Phase2_FindObject::CreatePanel() {
  panel_ = createSpriteOrEmpty(this, kPanelImage, placed(kPanelPlace), kPanelZ);
  for (int i = 0; i < kTargets; ++i) {
    thumbnails_[i] = createSpriteOrEmpty(this, getFormatedString(kThumbnailImage, kThumbnailObjects[i]), {}, kPanelZ);
    ticks_[i] = createSpriteOrEmpty(this, kTickImage, {}, kPanelZ);
    ticks_[i]->setVisible(false);
  }

  // The thumbnails take the slots in a new order on every visit.
  engine::shuffleIndices(slots_);
  for (int slot : slots_) engine::logPrint(engine::LogPriority::Debug, "Phase2_FindObject", "%d", slot);
  for (int i = 0; i < kTargets; ++i) {
    const Vec2 at = placed(kSlots[slots_[i]]);
    thumbnails_[i]->setPosition(at);
    ticks_[i]->setPosition(at);
  }
}

void Phase2_FindObject::CreateHintAndCounter() {
  hintButton_ = createSpriteOrEmpty(this, kHintButtonImage, placed(kHintPlace), kPanelZ);
  const engine::Size size = hintButton_->getContentSize();
  const Vec2 centre(size.width / 2, size.height / 2);
  createSpriteOrEmpty(hintButton_, kHintIconImage, centre, kHintPartsZ);
  hintOverlay_ = createShadePie(hintButton_, kHintOverlayImage, kHintPartsZ);
  hintOverlay_->setVisible(false);

  createSpriteOrEmpty(this, kCounterBackImage, placed(kCounterBackPlace), kPanelZ);
  counter_ = createSpriteOrEmpty(this, getFormatedString(kCounterImage, 0), kCounterPlace, kPanelZ);
}

// ---- play --------------------------------------------------------------------------------------

void Phase2_FindObject::ToolEntry() {
  hud()->StartProgress();
  DisableTouchFor(kEntryLockSeconds);
}

bool Phase2_FindObject::onTouchesBegan(engine::Touch* touch, engine::Event* /*event*/) {
  if (found_ >= kTargets) return true;
  // The HUD's bar and buttons are the HUD's: a tap on them is no miss in the room.
  if (hud()->IsOnHud(touch->getLocation())) return true;
  const Vec2 point = touchPoint();

  if (contains(hintButton_, point)) {
    if (hintButton_->getOpacity() != kLive) return true;
    PlayEffect(kSparkle);
    // One pulse at a time, from the button's own size: a pulse added to a running one would
    // swell the button a little more with every hint.
    hintButton_->stopAllActionsByTag(kPulseActionTag);
    hintButton_->setScale(ScreenFactorX(), ScreenFactorY());
    ScaleInOutEffect(hintButton_);
    hintButton_->setOpacity(kUsed);
    hintButton_->runAction(engine::FadeIn::create(kHintCooldown));
    ShowHint();
    return true;
  }

  if (const int object = FindTargetAt(point)) {
    FoundObject(object);
    return true;
  }
  // The panel is no part of the room: a tap on it costs nothing.
  if (!contains(panel_, point)) WrongTap();
  return true;
}

int Phase2_FindObject::FindTargetAt(Vec2 point) const {
  for (int n = 1; n <= kTappableObjects; ++n) {
    const engine::Sprite* object = objects_[n - 1];
    if (contains(object, point) && object->getOpacity() == kLive && isTarget(n)) return n;
  }
  return 0;
}

void Phase2_FindObject::FoundObject(int n) {
  PlayEffect(kSparkle);
  PlayEffect(kPutSound);
  SayIfFree(getFormatedString(kPraiseVoice, static_cast<int>(engine::random32() % kPraiseVoices) + 1).c_str());

  engine::Sprite* object = objects_[n - 1];
  object->setOpacity(kUsed);
  object->runAction(engine::Spawn::create(engine::FadeOut::create(kFoundSeconds),
                                          engine::ScaleTo::create(kFoundSeconds, kSwellScale * ScreenFactorMean())));

  ++found_;
  counter_->setTexture(getFormatedString(kCounterImage, found_));
  ticks_[thumbnailOf(n)]->setVisible(true);

  if (found_ == kTargets) {
    hud()->TasksDone();
    particles()->ResetParticle(true, touchPoint(), kBurstDelay);
    scheduleOnce(&Phase2_FindObject::ViewComplete, kCompleteDelay);
  }
}

void Phase2_FindObject::WrongTap() {
  const uint32_t r = engine::random32();
  if (r % kSilentWrongTapOneIn != 0) SayIfFree(kWrongVoice);
  PlayEffect(kWrongSound);
  hud()->ProgressDecrease(kWrongTapPoints);
}

bool Phase2_FindObject::SayIfFree(const char* file) {
  if (voiceBusy_) return false;
  voiceBusy_ = true;
  PlayEffect(file);
  scheduleOnce(&Phase2_FindObject::setSound, kVoiceBusySeconds);
  return true;
}

void Phase2_FindObject::setSound(float /*dt*/) { voiceBusy_ = false; }

void Phase2_FindObject::ShowHint() {
  // With one target left the hint may point at it again, whatever it pointed at before.
  if (found_ == kTargets - 1) lastHinted_ = 0;
  auto qualifies = [this](int n) { return isTarget(n) && n != lastHinted_ && objects_[n - 1]->getOpacity() == kLive; };
  bool any = false;
  for (int n = 1; n <= kHintHighestDraw + 1; ++n) any = any || qualifies(n);
  if (!any) return;  // every target found: nothing to point at
  int k = 0;
  do {
    k = static_cast<int>(engine::random32() % kHintDraws);
  } while (k > kHintHighestDraw || !qualifies(k + 1));
  lastHinted_ = k + 1;

  const float mean = ScreenFactorMean();
  objects_[k]->runAction(
      engine::Repeat::create(engine::Sequence::create(engine::ScaleTo::create(kHintSwellSeconds, kSwellScale * mean),
                                                      engine::ScaleTo::create(kHintSwellSeconds, mean)),
                             kHintSwells));

  hintOverlay_->setPercentage(100);
  hintOverlay_->setVisible(true);
  hintOverlay_->runAction(
      engine::Sequence::create(engine::ProgressTo::create(kOverlaySeconds, 0), engine::Hide::create()));
}

void Phase2_FindObject::ViewComplete(float /*dt*/) { hud()->Levelcompleted(); }
