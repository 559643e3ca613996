#pragma once
// The frame every fashion-model scene (levels 17 to 27) is built in. A scene derives from
// FashionSceneOf<Class>; its line of the frame table (FashionScene.cpp, found by the class name)
// holds what differs between the scenes: level, `WhichLevel`, analytics title, the panel's
// z-order, the delays of Start_Vocal and of the back key, the background's stretch, the popup
// gate, where the guide is parked and how input starts. A scene never writes those itself.
//
//   // Phase13_bedroomCleaning.cpp
//   constexpr GuideSentence kGuideSentence = {
//       "Oh no! This room is in mess, ...", "arial.ttf", 30, {195, 185}, {300, 250}};
//
//   bool Phase13_bedroomCleaning::init() {
//     if (!InitFrame()) return false;      // analytics, promotions hidden, WhichLevel, the panel
//     AddBackground("phase13_bg.png");     // centred; FinishFrame stretches it
//     ...                                  // the scene's own nodes, as its tables say
//     AddDimmer(220);                      // "PopUp_Bg.png", hidden (the scenes that have one)
//     AddGuide(kGuideSentence);            // the parked guide, its bubble and its sentence
//     FinishFrame();                       // Start_Vocal, tall-phone squash, back key, touches, input
//     return true;
//   }
//   void Phase13_bedroomCleaning::Start_Vocal(float) { ... }   // scheduled by FinishFrame
//
//   bool Phase13_bedroomCleaning::onTouchesBegan(engine::Touch*, engine::Event*) {
//     if (PopupGateClosed() || GuideIsBusy() || DimmerIsShown()) return false;
//     engine::Vec2 p = touchPoint();       // already in the layer's own space
//     ...
//   }
//
// The end of a level is the panel's business: panel->levelScaleInOut() pulses next; the gym's
// lost round calls panel->MarkTryAgain(...) and panel->call_WellDone_Popup().
//
// Ways out: the panel leaves through LeaveSceneTo and ChangeSceneTo below, and so does a scene
// that goes on by itself (the wake-up, the equipment repair): one scene change happens per scene,
// the first asked for, however many taps and timers ask.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/nodes/Label.h"
#include "toolkit/SceneLayer.h"

namespace engine {
class SkeletonNode;
class Sprite;
}  // namespace engine

class SettingPanelNew;

// Where a scene's guide stands: none built, parked far below the stage, or parked `I5_Width`
// lower still.
enum class GuidePlace { None, Parked, ParkedLower };

// The engine's input at the end of FinishFrame: switched on, left as the scene before left it,
// or off until the line's lock ends (the transition that brings the scene in switches it on at
// its own end, which may come sooner).
enum class FrameInput { On, Unchanged, Locked };

// One fashion-model scene's line of the frame table.
struct FashionSceneLine {
  const char* scene;  // the class name
  int level;  // `Introductionlevel` of the level it plays
  int whichLevel;  // 1 to 11: what the panel reads
  const char* analyticsTitle;
  bool panelFirst;  // the panel (and its own view) comes before the scene's view
  int panelZ;
  int panelTag;  // engine::Node::kInvalidTag: the engine's default
  float startVocalDelay;
  float keyBackDelay;
  float backgroundStretchY;  // the background's extra vertical scale on the tall phone
  bool popupGate;  // the scene refuses touches while the panel's popup is open
  GuidePlace guide;
  FrameInput input;
  float inputLockSeconds;  // FrameInput::Locked only
};

// The line of a fashion-model scene class; null for any other name.
const FashionSceneLine* FindFashionSceneLine(std::string_view scene);
// Every line, in level order.
std::span<const FashionSceneLine> FashionSceneLines();

// The sentence in the guide's bubble (never shown unless a scene brings the guide on stage).
struct GuideSentence {
  const char* text;
  const char* font;  // a font file ("arial.ttf") or a system font name ("arial")
  float size;
  engine::Vec2 position;  // in the bubble
  engine::Size box;
  engine::TextHAlignment hAlign = engine::TextHAlignment::Center;
  engine::TextVAlignment vAlign = engine::TextVAlignment::Center;
};

class FashionScene : public SceneLayer {
 public:
  // The guide's skeleton and where it is parked (before the screen factor and `I5_Width`).
  static constexpr const char* kGuideJson = "Moxarine.json";
  static constexpr const char* kGuideAtlas = "Moxarine.atlas";
  static constexpr int kGuideZ = 100;
  static constexpr float kGuideScale = 0.8f;
  static constexpr engine::Vec2 kGuideParking = {1700, -640};
  static constexpr const char* kGuideBubbleImage = "P2_popup.png";
  static constexpr engine::Vec2 kGuideBubblePosition = {-200, 1400};
  static constexpr float kGuideBubbleScale = 1.1f;
  static constexpr int kGuideTextZ = 5;
  static constexpr const char* kDimmerImage = "PopUp_Bg.png";
  static constexpr float kDimmerScale = 1.5f;

  // The scene's entry voice: FinishFrame schedules it once, after the line's delay.
  virtual void Start_Vocal(float dt);

  // The frame's gates for onTouchesBegan: the panel's popup is open (and the line has the gate),
  // the guide runs an action, the dimmer is shown. False for what the scene has not built.
  bool PopupGateClosed() const;
  bool GuideIsBusy() const;
  bool DimmerIsShown() const;

  // The ways out (SceneLayer's StartLeaving, LeaveTo and ChangeSceneOnce, for the panel and the
  // scene alike): stop the scene for leaving; stop it and change the scene once; change the scene
  // once and leave the scene running until it is replaced (the panel's next and previous).
  // Once the change is made, StopAtSceneChange runs.
  bool StopForLeaving() { return StartLeaving(); }
  bool LeaveSceneTo(const std::function<engine::Scene*()>& next, SceneFade fade, float seconds);
  bool ChangeSceneTo(const std::function<engine::Scene*()>& next, SceneFade fade, float seconds);

  // The scene's own music (the photo shoot, the award): what plays stops and `file` loops from its
  // start at 0.5, or at 0 while `music` is 0.
  static void PlaySceneMusic(const std::string& file);

  // The scene's line (null before InitFrame has found it).
  const FashionSceneLine* frameLine() const { return line_; }

  SettingPanelNew* panel = nullptr;
  engine::Sprite* backgroundSprite = nullptr;
  engine::Sprite* dimmer = nullptr;
  engine::SkeletonNode* guide = nullptr;  // null when its skeleton is missing
  engine::Sprite* guideBubble = nullptr;
  engine::Label* guideText = nullptr;

 protected:
  // The first steps of every fashion-model init, in the line's order: the base layer; the
  // scene's analytics view and the promotions hidden; `WhichLevel`; `beforePanel` (the gym's
  // particle layer, the studio's play area); the panel at the line's z-order. False (logged) for
  // a class without a line or when the panel cannot be made.
  bool InitFrame(const std::function<void()>& beforePanel = {});
  // The full-window background (backgroundSprite): centred, scaled by the screen factor.
  engine::Sprite* AddBackground(const std::string& image, int z = 0);
  // The dimmer (dimmer): "PopUp_Bg.png" centred, scale 1.5, at `opacity`, hidden.
  engine::Sprite* AddDimmer(std::uint8_t opacity, int z = 0);
  // The guide parked as the line says, with its bubble and its sentence, all at opacity 0 off the
  // stage. Nothing when the line has no guide.
  void AddGuide(const GuideSentence& sentence);
  // The last steps, after the scene's nodes: Start_Vocal scheduled; on the tall phone the layer
  // squashed to 0.8 and the background stretched; the back key after the line's delay; the
  // one-finger touches; input as the line says.
  void FinishFrame();

  // Runs once, when the scene's one scene change has been made (by the panel or by the scene
  // itself): what the scene plays out by itself must not run on under the transition into the
  // next scene (the wake-up's alarm and timeline). Nothing by default.
  virtual void StopAtSceneChange() {}

 private:
  void AddPanel();

  const FashionSceneLine* line_ = nullptr;
  bool guideAdded_ = false;
};

// createScene() and create() for a fashion-model scene class L (class L : public FashionSceneOf<L>).
template <class L>
class FashionSceneOf : public FashionScene {
 public:
  static engine::Scene* createScene() { return engine::Scene::createWithLayer<L>(); }
  static L* create() { return engine::createObject<L>(); }
};

// The fashion-model scene `node` belongs to: the node itself or its nearest such ancestor; null
// when there is none.
FashionScene* FindFashionScene(engine::Node* node);
