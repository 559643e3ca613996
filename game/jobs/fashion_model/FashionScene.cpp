/*
 * Builds the common frame of a scene from one table line, looked up by the scene's class name.
 * InitFrame finds the line and makes the panel, the Add methods store their nodes in members, and
 * FinishFrame schedules the entry voice, stretches the background and starts input. A derived init
 * has to call InitFrame first and FinishFrame last, since the steps between read the line and
 * FinishFrame reads the background they made. The gates and the ways out then work on the same
 * members for the rest of the scene's life.
 */
#include "jobs/fashion_model/FashionScene.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

namespace {

constexpr int kNoTag = engine::Node::kInvalidTag;
constexpr int kPhotoShootPanelTag = 1212;
constexpr float kTeethBrushLock = 3.0f;
constexpr float kSceneMusicVolume = 0.5f;

// The frame table, in level order. Two levels have two scenes: 17 (the wake-up leads on to the
// teeth) and 25 (the equipment repair leads on to the studio shoot).
constexpr FashionSceneLine kFashionScenes[] = {
    // scene, level, WhichLevel, analytics title, panel first, panel z, panel tag,
    // Start_Vocal, back key, stretch, gate, guide, input, lock
    {"Wakeup", 17, 1, "Fennimarsh : Wakeup", false, 1000, kNoTag, 0.5f, 1.0f, 1.26f, true, GuidePlace::Parked,
     FrameInput::On, 0},
    {"P2_TeethBrush", 17, 1, "Fennimarsh : P2_TeethBrush", false, 100, kNoTag, 1.0f, 1.0f, 1.3f, true, GuidePlace::None,
     FrameInput::Locked, kTeethBrushLock},
    {"Phase13_bedroomCleaning", 18, 2, "brevastol: Phase13_bedroomCleaning", false, 1000, kNoTag, 1.0f, 1.0f, 1.26f,
     true, GuidePlace::Parked, FrameInput::On, 0},
    {"Phase19_GymView", 19, 3, "brevastol: Phase19_GymView", false, 1000, kNoTag, 1.0f, 1.0f, 1.26f, true,
     GuidePlace::Parked, FrameInput::On, 0},
    {"Phase2_BreakFast", 20, 4, "brevastol: Phase2_BreakFast", false, 1000, kNoTag, 1.0f, 1.0f, 1.26f, false,
     GuidePlace::Parked, FrameInput::On, 0},
    {"Swimming_PhotoShoot", 21, 5, "brevastol: Swimming_PhotoShoot", true, 1000, kNoTag, 1.0f, 2.0f, 1.26f, true,
     GuidePlace::ParkedLower, FrameInput::Unchanged, 0},
    {"Phase20_JushView", 22, 6, "brevastol: Phase20_JushView", false, 10000, kNoTag, 1.0f, 1.0f, 1.3f, true,
     GuidePlace::ParkedLower, FrameInput::On, 0},
    {"Phase3", 23, 7, "brevastol: Phase3", false, 1000, kNoTag, 1.0f, 1.0f, 1.27f, false, GuidePlace::ParkedLower,
     FrameInput::On, 0},
    // The diary scene builds a guide of its own.
    {"Phase12_FindDairy", 24, 8, "brevastol: Phase12_FindDairy", false, 1000, kNoTag, 1.0f, 2.0f, 1.26f, true,
     GuidePlace::None, FrameInput::Unchanged, 0},
    {"Phase16_ShootingItems", 25, 9, "brevastol: Phase16_ShootingItems", false, 10000, kNoTag, 1.0f, 1.0f, 1.26f, true,
     GuidePlace::ParkedLower, FrameInput::On, 0},
    {"Phase16_ShootingView", 25, 9, "brevastol: Phase16_ShootingView", false, 0, kNoTag, 1.0f, 1.0f, 1.3f, true,
     GuidePlace::None, FrameInput::On, 0},
    {"Phase11_PhotoShoot", 26, 10, "brevastol: Phase11_PhotoShoot", false, 1000, kPhotoShootPanelTag, 1.0f, 2.0f, 1.26f,
     true, GuidePlace::Parked, FrameInput::Unchanged, 0},
    {"Phase17_AwardView", 27, 11, "brevastol: Phase17_AwardView", false, 1000, kNoTag, 1.0f, 2.0f, 1.26f, false,
     GuidePlace::ParkedLower, FrameInput::Unchanged, 0},
};

}  // namespace

// The match is exact and case-sensitive. The pointer leads into the static table, so it stays
// valid for the whole run and callers never free it.
const FashionSceneLine* FindFashionSceneLine(std::string_view scene) {
  for (const FashionSceneLine& line : kFashionScenes)
    if (scene == line.scene) return &line;
  return nullptr;
}

std::span<const FashionSceneLine> FashionSceneLines() { return kFashionScenes; }

// The walk starts at the node itself and goes up through the parents, so a scene passed in finds
// itself and a null node gives null.
FashionScene* FindFashionScene(engine::Node* node) {
  for (; node; node = node->getParent())
    if (auto* scene = dynamic_cast<FashionScene*>(node)) return scene;
  return nullptr;
}

// ---- creation ----------------------------------------------------------------------------------

bool FashionScene::InitFrame(const std::function<void()>& beforePanel) {
  if (!SceneLayer::init()) return false;
  // A renamed scene class needs the same new name in its table line, or InitFrame fails here and
  // the scene is not made.
  line_ = FindFashionSceneLine(className());
  if (!line_) {
    engine::logPrint(engine::LogPriority::Error, "FashionScene", "no frame line for the scene %s", className().c_str());
    return false;
  }
  // The two branches differ in when the analytics view is reported: after the panel when the panel
  // comes first, before it otherwise. In both, WhichLevel is set before AddPanel and beforePanel
  // runs between the two.
  if (line_->panelFirst) {
    WhichLevel = line_->whichLevel;
    if (beforePanel) beforePanel();
    AddPanel();
    ReportLevelScreen(line_->analyticsTitle);
  } else {
    ReportLevelScreen(line_->analyticsTitle);
    // The panel reads it while it is built (no previous button at 1).
    WhichLevel = line_->whichLevel;
    if (beforePanel) beforePanel();
    AddPanel();
  }
  // AddPanel reports failure only by leaving the panel null, so the result is tested here and
  // passed on to the scene's init.
  return panel != nullptr;
}

void FashionScene::AddPanel() {
  panel = SettingPanelNew::create();
  if (!panel) {
    engine::logPrint(engine::LogPriority::Error, "FashionScene", "the panel of %s cannot be made", className().c_str());
    return;
  }
  addChild(panel, line_->panelZ);
  // Only the photo shoot's line names a tag, 1212; the other panels keep the engine's default.
  if (line_->panelTag != kNoTag) panel->setTag(line_->panelTag);
}

engine::Sprite* FashionScene::AddBackground(const std::string& image, int z) {
  const engine::Size win = engine::Director::instance().getWinSize();
  backgroundSprite = createSpriteOrEmpty(this, image, {win.width / 2, win.height / 2}, z);
  return backgroundSprite;
}

engine::Sprite* FashionScene::AddDimmer(std::uint8_t opacity, int z) {
  const engine::Size win = engine::Director::instance().getWinSize();
  dimmer = createSpriteOrEmpty(this, kDimmerImage, {win.width / 2, win.height / 2}, z);
  dimmer->setScale(kDimmerScale);
  dimmer->setOpacity(opacity);
  // The dimmer starts hidden because DimmerIsShown goes by visibility. Its opacity plays no part
  // in that gate.
  dimmer->setVisible(false);
  return dimmer;
}

void FashionScene::AddGuide(const GuideSentence& sentence) {
  // Set before the early returns, so the warning in FinishFrame means that AddGuide was never
  // called, not that the skeleton was missing.
  guideAdded_ = true;
  // A second call stops here too, so a scene never gets two guides.
  if (!line_ || line_->guide == GuidePlace::None || guide) return;
  // A missing skeleton is logged by the loader; the scene goes on without its guide.
  guide = engine::SkeletonNode::createWithFile(kGuideJson, kGuideAtlas, 1);
  if (!guide) return;
  engine::Vec2 parking = ScreenPoint(kGuideParking);
  // Screen points grow upwards, so subtracting I5_Width parks the guide lower.
  if (line_->guide == GuidePlace::ParkedLower) parking.y -= static_cast<float>(I5_Width);
  guide->setPosition(parking);
  guide->setScale(kGuideScale);
  addChild(guide, kGuideZ);

  // The bubble is a child of the guide and moves and scales with it: 0.8 times 1.1 makes it 0.88
  // of its picture size in the layer.
  guideBubble = createSpriteOrEmpty(guide, kGuideBubbleImage, kGuideBubblePosition);
  guideBubble->setScale(kGuideBubbleScale);
  guideBubble->setOpacity(0);

  const std::string font = sentence.font;
  // "arial.ttf" loads a font file, while "arial" asks for a system font. The length test keeps a
  // bare ".ttf" from counting as a file.
  const bool isFile = font.size() > 4 && font.ends_with(".ttf");
  guideText = isFile ? engine::Label::createWithTTF(sentence.text, font, sentence.size, sentence.box, sentence.hAlign,
                                                    sentence.vAlign)
                     : engine::Label::createWithSystemFont(sentence.text, font, sentence.size, sentence.box,
                                                           sentence.hAlign, sentence.vAlign);
  // Without a label the guide and its empty bubble stay, and guideText remains null.
  if (!guideText) return;
  guideText->setTextColor(engine::Color4B(0, 0, 0, 255));
  guideText->setPosition(sentence.position);
  guideText->setOpacity(0);
  guideBubble->addChild(guideText, kGuideTextZ);
}

void FashionScene::FinishFrame() {
  // Nothing below works without a line, so a scene whose InitFrame failed gets no voice, back key
  // or touches from here.
  if (!line_) return;
  if (line_->guide != GuidePlace::None && !guideAdded_)
    engine::logPrint(engine::LogPriority::Warn, "FashionScene", "%s has a guide in its line but built none",
                     className().c_str());
  // Start_Vocal is virtual, so the timer runs the derived scene's version.
  scheduleOnce(&FashionScene::Start_Vocal, line_->startVocalDelay);
  // The stretch comes on top of the background's screen-factor scale.
  SquashForTallPhone(backgroundSprite,
                     line_->backgroundStretchY * (backgroundSprite ? backgroundSprite->getScaleY() : 1.0f));
  ListenToBackKey(line_->keyBackDelay);
  ListenToTouches();
  switch (line_->input) {
    case FrameInput::On:
      Touch_Enable();
      break;
    case FrameInput::Unchanged:
      break;
    case FrameInput::Locked:
      // Input goes off now and a one-shot timer switches it on again, 3 seconds later for the
      // teeth scene.
      Touch_Disable();
      scheduleOnce(&SceneLayer::Touch_Enable, line_->inputLockSeconds);
      break;
  }
}

// Empty so that a scene without an entry voice can still be scheduled by FinishFrame.
void FashionScene::Start_Vocal(float /*dt*/) {}

// ---- ways out ----------------------------------------------------------------------------------

bool FashionScene::LeaveSceneTo(const std::function<engine::Scene*()>& next, SceneFade fade, float seconds) {
  // A refused change returns before the hook, so StopAtSceneChange does not run for a request that
  // came too late.
  if (!LeaveTo(next, fade, seconds)) return false;
  StopAtSceneChange();
  return true;
}

bool FashionScene::ChangeSceneTo(const std::function<engine::Scene*()>& next, SceneFade fade, float seconds) {
  // The same rule as in LeaveSceneTo: only the accepted request reaches the hook.
  if (!ChangeSceneOnce(next, fade, seconds)) return false;
  StopAtSceneChange();
  return true;
}

void FashionScene::PlaySceneMusic(const std::string& file) {
  auto& audio = engine::AudioPlayer::instance();
  audio.stopBackgroundMusic();
  audio.playBackgroundMusic(file, true);
  // While `music` is 0 the track still starts and loops, at volume 0, instead of being skipped.
  audio.setBackgroundMusicVolume(music == 0 ? 0.0f : kSceneMusicVolume);
}

// ---- gates -------------------------------------------------------------------------------------

bool FashionScene::PopupGateClosed() const { return line_ && line_->popupGate && panel && panel->isPopupOpen(); }

// Any action on the guide counts, even a plain delay, so a scene can close this gate by giving the
// guide something to wait for.
bool FashionScene::GuideIsBusy() const { return guide && guide->getNumberOfRunningActions() > 0; }

bool FashionScene::DimmerIsShown() const { return dimmer && dimmer->isVisible(); }
