#pragma once
// What the settings panel asks of the scene layer it sits in (or, for the bedtime hub's child
// layers, of the hub). A scene derives from PanelOwner and overrides the steps it has; the others
// do nothing, and a layer that is no PanelOwner is asked nothing.
class PanelOwner {
 public:
  virtual ~PanelOwner() = default;
  // The done item was tapped (the dress-up and the painting finish here).
  virtual void Done_Action() {}
  // A child layer's back item has closed it: the hub checks whether its level is complete.
  virtual void Check_LevelComplete() {}
};
