#pragma once
// The cross-promotion button of the main menu and the level selection: a picture handed over by
// the Java side that wobbles, changes every MoreBTNRefreshRate seconds and opens its link when
// touched. Invisible until the pictures have come and the first picture file exists.
#include "engine/nodes/Sprite.h"
#include "toolkit/SceneLayer.h"

class MoreAppBTNCommon : public SceneLayer {
 public:
  // The position is not used: the caller places the layer.
  static MoreAppBTNCommon* createWithScene(engine::Vec2 position);
  // The button as a screen shows it: added to `screen` at z-order 100, its layer placed 65 points
  // in from the right edge and `belowTop` points down from the top. Null if it cannot be made.
  static MoreAppBTNCommon* addToScreen(engine::Node* screen, float belowTop);
  bool initWithScene(engine::Vec2 position);
  // Shows the next picture.
  void RefreshMoreBTN(float dt);

  ~MoreAppBTNCommon() override;
  void update(float dt) override;
  // A touch on the shown picture opens its link; the touch end is not logged.
  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  engine::Sprite* getButton() const { return button_; }
  unsigned getPictureIndex() const { return pictureIndex_; }

 private:
  // Back to waiting for pictures (the Java side sent an empty list).
  void waitForPictures();

  engine::Sprite* button_ = nullptr;
  unsigned pictureIndex_ = 0;
};
