#pragma once
// The truck repair's engine view: opened by a tap on the bonnet once the headlight works, behind
// the iris, with its own bar of six tools. The x-ray scanner is moved over the engine until the
// hidden injury lights up; the injury tapped opens the x-ray panel, where three wires are joined
// end to end. Then the towel wipes three oil spots, the scratch spray two cracks, the dirt spray
// three dirt spots, the brush two more; the cap comes off the radiator, the water is poured and
// the cap goes back. The iris closes over the engine and opens on the truck, and the scene's
// finale (levelcmpt) follows.
//
// Its nodes are made once by the scene's init and never removed: the view's layer waits above the
// stage, jumps in while the iris is closed and goes back up when the view is done. The steps'
// states are sprites' opacities, compared exactly (WorkshopTools.h's ToolOpacity): the bonnet's
// tap area 255 until opened; the injury 255 hidden, 254 found, 253 panel open, 252 panel closed;
// a crack or dirt spot 255 until sprayed; a spray's icon 254 while its spray stands on the engine;
// the cap 254 not yet, 255 to take off, 253 off, 252 to put back, 251 back on.
#include <array>
#include <cstddef>
#include <span>

#include "jobs/fire_workshop/RepairView.h"
#include "jobs/fire_workshop/WorkshopTools.h"

namespace engine {
class Node;
class ParticleSystem;
class ProgressTimer;
class Sprite;
}  // namespace engine

class RepairEngineView : public RepairView {
 public:
  // pickedTool while an engine tool is in the hand.
  enum Tool : int {
    kScanner = 6,
    kEngineTowel = 7,
    kScratchSpray = 8,
    kDirtSpray = 9,
    kEngineBrush = 10,
    kWaterTank = 11,
    kCap = 15
  };
  // The three x-ray wires, in the order their ends are tested.
  enum Wire : int { kBlue = 0, kGreen = 1, kRed = 2 };
  static constexpr int kWires = 3;
  // wireDrag while an x-ray wire end is dragged: kFirstWireDrag + 2 x wire (its first end) or
  // + 1 (its other end).
  static constexpr int kFirstWireDrag = 10000;

  explicit RepairEngineView(Ph10_TruckRepairing& scene);

  void Build() override;
  bool Began(engine::Vec2 touch) override;
  void MovedTool(engine::Vec2 touch) override;
  void MovedDrag(engine::Vec2 touch) override;
  void EndedDrag(engine::Vec2 touch) override;
  void EndedTool(engine::Vec2 touch) override;
  void EndedClose(engine::Vec2 touch) override;
  // The tyre is full: the x-ray icon starts its ready pulse, still greyed until the bonnet opens.
  void OnPumpDone() override;

  struct State {
    // The rub spots in their test order, each counter its sprite's opacity.
    std::array<RubSpot, 3> engineTowelLevel{};
    std::array<RubSpot, 2> engineBrushLevel{};
    int engineTowelHits = 0;
    int crackCount = 0;
    int dirtSprayCount = 0;
    std::array<bool, kWires> xrayJoined{};
  };

  struct Wiring {
    engine::Sprite* left = nullptr;
    engine::Sprite* right = nullptr;
    engine::Sprite* full = nullptr;
  };
  struct Parts {
    engine::Node* engineLayer = nullptr;
    engine::Sprite* engineBackground = nullptr;
    engine::Node* engineToolBar = nullptr;
    engine::Sprite* xrayIcon = nullptr;
    engine::Sprite* engineTowelIcon = nullptr;
    engine::Sprite* engineTowelIconDirt = nullptr;
    engine::Sprite* sprayIcon = nullptr;
    engine::Sprite* dirtSprayIcon = nullptr;
    engine::Sprite* engineBrushIcon = nullptr;
    engine::Sprite* waterIcon = nullptr;
    std::array<engine::Sprite*, 3> engineOil{};
    std::array<engine::Sprite*, 2> cracks{};
    std::array<engine::Sprite*, 3> engineDirt{};
    std::array<engine::Sprite*, 2> engineBrushDirt{};
    engine::Sprite* cap = nullptr;
    engine::Sprite* waterGauge = nullptr;
    engine::ProgressTimer* waterLevel = nullptr;
    engine::Sprite* scanner = nullptr;
    engine::Sprite* scannerLight = nullptr;
    engine::Sprite* xrayInjury = nullptr;
    engine::Sprite* xrayPanel = nullptr;
    std::array<Wiring, kWires> wires{};
    std::array<engine::ParticleSystem*, 6> xraySparks{};
    engine::Sprite* engineTowel = nullptr;
    engine::Sprite* engineTowelDirt = nullptr;
    engine::Sprite* scratchSpray = nullptr;
    engine::Sprite* scratchSprayMist = nullptr;
    engine::Sprite* dirtSpray = nullptr;
    engine::Sprite* dirtSprayMist = nullptr;
    engine::Sprite* engineBrush = nullptr;
    engine::Sprite* waterTank = nullptr;
    engine::Sprite* waterFlow = nullptr;
    engine::ParticleSystem* blueTail = nullptr;
    engine::ParticleSystem* redTail = nullptr;
  };

  const State& state() const { return state_; }
  const Parts& parts() const { return parts_; }

 private:
  void BuildEngineLayer();
  void BuildSceneNodes();

  // Touch began.
  void OpenView();
  bool TakeTool(engine::Vec2 touch);
  void Hold(int tool, engine::Sprite* icon, engine::Node* held, engine::Vec2 at);
  void OpenXrayPanel();
  bool TakeWireEnd(engine::Vec2 touch);
  // Touch moved, by the tool in the hand.
  void Scan(engine::Vec2 touch);
  void Rub(int tool, engine::Vec2 touch);
  void EndRub(int tool);
  void SprayMove(int tool, engine::Vec2 touch);
  void SprayTarget(int tool, std::size_t target);
  void EndSpray(int tool);
  void PourWater(engine::Vec2 touch);
  void CarryCap(engine::Vec2 touch);
  void CapBack();
  void JoinWire(int wire);
  // Touch ended.
  void ReleaseSpray(int tool);

  // The icon, the held sprite and the rub spots of a tool (null, empty where it has none).
  engine::Sprite* IconOf(int tool) const;
  engine::Sprite* HeldOf(int tool) const;
  std::span<RubSpot> SpotsOf(int tool);
  engine::ParticleSystem* TailOf(int wire) const;

  State state_;
  Parts parts_;
  // The dirt the engine towel and brush rub off (the outside tools' never flies at the same time).
  DirtThrottle dirt_;
};
