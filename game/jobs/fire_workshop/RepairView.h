#pragma once
// A view of the truck repair that opens over the truck (the inside injury, the bulb, the engine).
// Each is a class of its own on the scene it belongs to: the scene builds it in its init, in the
// place the view takes among the scene's nodes, and hands every touch phase on to its views in a
// fixed order, so a view only answers the phases it has:
//
//   touch began   Began          the view's taps, after the outside bar and the pump handle:
//                                inside injury, bulb, engine, in that order; true ends the handler
//   touch moved   MovedTool      the step of pickedTool (the engine view's tools 6 to 15), after
//                                the outside tools' steps
//                 MovedDrag      the drags, after the pumping: bulb (wireDrag 1 to 30), inside
//                                injury (pickedObject), engine (wireDrag 10000 to 10005)
//   touch ended   EndedDrag      the releases of wireDrag (bulb, engine); wireDrag is 0 after them
//                 EndedTool      the release of pickedTool, after the outside tools' release
//                 EndedObject    the release of pickedObject (inside injury)
//                 EndedClose     the closing checks (bulb view, x-ray panel)
//
// The stage (scene.stage(), scene.play()) holds what the views share; the scene's helpers show
// the rings, bursts and praise. A view that opens over the truck sets `popupopen` (the panel's
// items then do nothing) and clears it when its last step is done. Events of the outside view a
// view answers: OnPumpDone (the tyre is full after the third stroke).
#include "engine/core/Types.h"

class Ph10_TruckRepairing;

class RepairView {
 public:
  explicit RepairView(Ph10_TruckRepairing& scene) : scene_(scene) {}
  virtual ~RepairView() = default;
  RepairView(const RepairView&) = delete;
  RepairView& operator=(const RepairView&) = delete;

  // The view's nodes, made once by the scene's init; a view is moved in and out, never removed.
  virtual void Build() {}

  virtual bool Began(engine::Vec2 /*touch*/) { return false; }
  virtual void MovedTool(engine::Vec2 /*touch*/) {}
  virtual void MovedDrag(engine::Vec2 /*touch*/) {}
  virtual void EndedDrag(engine::Vec2 /*touch*/) {}
  virtual void EndedTool(engine::Vec2 /*touch*/) {}
  virtual void EndedObject(engine::Vec2 /*touch*/) {}
  virtual void EndedClose(engine::Vec2 /*touch*/) {}

  virtual void OnPumpDone() {}

 protected:
  Ph10_TruckRepairing& scene() const { return scene_; }

 private:
  Ph10_TruckRepairing& scene_;
};
