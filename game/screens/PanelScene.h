#pragma once
// The frame of every scene that carries the settings panel: the nanny's scenes and sub-views, the
// fire missions and the workshop. A scene derives from PanelSceneOf<Class>, writes its frame as
// one line at the top of its .cpp, and builds its own nodes between InitFrame and FinishFrame:
//
//   constexpr PanelFrame kFrame = {.code = PanelCode::kBath,
//                                  .screenView = "tundermoss : BathView",
//                                  .overlays = {{{Overlay::kPanel, 50}, {Overlay::kParticles, 50},
//                                                {Overlay::kHints, 50}}},
//                                  .inputOff = 2.0f};
//
//   bool BathView::init() {
//     if (!InitFrame(kFrame)) return false;  // the view, `Which_level`, the panel, bursts, hints
//     SettingPanel::HideItem(panelItem(SettingPanel::kPreviousTag));  // the job's first level
//     BuildNodes();                           // the scene's own nodes and timers
//     FinishFrame();                          // tall-phone squash, back key, touches, input
//     return true;
//   }
//
// panel(), particles() and hints() are the layers the line asks for. One that cannot be made is
// logged once and the scene plays on without it (the accessor gives null), so a scene checks
// before it uses one; panelItem() and ShowPanel() check for it. The panel calls the scene back
// through PanelOwner (Done_Action, Check_LevelComplete): a scene overrides the steps it has.
#include <array>
#include <cstddef>
#include <vector>

#include "screens/PanelOwner.h"
#include "screens/SettingPanel.h"
#include "toolkit/SceneLayer.h"

class HintAnimation;
class ParticleSetup;

// A layer the frame makes over the scene's nodes.
enum class Overlay { kNone, kPanel, kParticles, kHints };
struct OverlayLine {
  Overlay kind = Overlay::kNone;
  int z = 0;
  int count = 1;  // particle and hint layers: how many, one above the other (particles(k), hints(k))
};

// How long input stays off as the scene starts (PanelFrame::inputOff): a number of seconds, or
// one of these.
inline constexpr float kInputOn = 0;  // switched on at once (what led here may have left it off)
inline constexpr float kInputOffUntilScene = -1;  // off; the scene switches it on (after its voice)
inline constexpr float kInputAsItIs = -2;  // left alone: a sub-view opened over its hub

// One scene's frame.
struct PanelFrame {
  // Written to `Which_level` before the panel is made. A sub-view writes none: it keeps its hub's.
  PanelCode code = PanelCode::kNone;
  // The analytics view reported as the scene comes in, with the promotions hidden; null: neither.
  const char* screenView = nullptr;
  // The layers, in the order they are made (at equal z-orders the later is drawn above).
  std::array<OverlayLine, 3> overlays{};
  float inputOff = kInputOn;
  // The back key is switched on this long after the start.
  float keyBackDelay = 1.0f;
  // A nanny sub-view: its panel's level item is the back item to the hub, previous and next are
  // hidden.
  bool subView = false;
  // On the tall phone (every device after the launch) the layer is squashed to 0.8 vertically. A
  // child layer of the bedtime hub never is: it shares the hub's squash.
  bool squash = true;
};

class PanelScene : public SceneLayer, public PanelOwner {
 public:
  SettingPanel* panel() const { return panel_; }
  // The k-th particle or hint layer of the line (0: the first); null past the last.
  ParticleSetup* particles(int k = 0) const { return layerAt(particles_, k); }
  HintAnimation* hints(int k = 0) const { return layerAt(hints_, k); }
  // The panel's item with that tag (SettingPanel::kLevelTag, kPreviousTag, kNextTag, kDoneTag);
  // null without a panel or without that item. SettingPanel::HideItem and PulseItem take null.
  engine::MenuItemImage* panelItem(int tag) const;
  // Shows or hides the whole panel (a hidden panel's items take no touch).
  void ShowPanel(bool shown);
  const PanelFrame& frame() const { return frame_; }

 protected:
  // The frame's first steps, in order: the base layer; the analytics view and the promotions
  // hidden; `Which_level`; the overlays of the line. False only when the layer itself fails.
  bool InitFrame(const PanelFrame& frame);
  // The frame's last steps, after the scene's nodes: the tall-phone squash, the back key after
  // the line's delay, the one-finger touch listener, and input on or off as the line says.
  void FinishFrame();

 private:
  template <class L>
  static L* layerAt(const std::vector<L*>& layers, int k) {
    return k >= 0 && static_cast<std::size_t>(k) < layers.size() ? layers[static_cast<std::size_t>(k)] : nullptr;
  }

  PanelFrame frame_;
  SettingPanel* panel_ = nullptr;
  std::vector<ParticleSetup*> particles_;
  std::vector<HintAnimation*> hints_;
};

// createScene() and create() for a panel scene class L (class L : public PanelSceneOf<L>).
template <class L>
class PanelSceneOf : public PanelScene {
 public:
  static engine::Scene* createScene() { return engine::Scene::createWithLayer<L>(); }
  static L* create() { return engine::createObject<L>(); }
};
