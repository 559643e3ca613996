#pragma once
// The first scene of level 5: three pictures slide in and the child taps the one to paint. The
// choice goes to `Selected_Image` and the painting opens through the round-fade; a back button
// at the top left returns to the level selection. Only the first accepted tap counts: the
// background's opacity is the latch (255 until then, 254 after).
#include "engine/nodes/Sprite.h"
#include "screens/PanelScene.h"

class Paintselection : public PanelSceneOf<Paintselection> {
 public:
  static constexpr int kPictureCount = 3;

  bool init() override;

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;

  // To the painting of the chosen picture.
  void Replace_View();
  // Back to the level selection.
  void Replace_Level();
  void Tap_Sound();

  engine::Sprite* getBackground() const { return background_; }
  engine::Sprite* getPicture(int number) const { return pictures_[number - 1]; }  // 1 to 3
  engine::Sprite* getCheckMark(int number) const { return checkMarks_[number - 1]; }
  engine::Sprite* getBackButton() const { return back_; }

 private:
  bool latchOpen() const;
  void closeLatch();
  void choosePicture(int number);

  engine::Sprite* background_ = nullptr;
  engine::Sprite* frame_ = nullptr;
  engine::Sprite* pictures_[kPictureCount] = {};
  engine::Sprite* checkMarks_[kPictureCount] = {};
  engine::Sprite* back_ = nullptr;
};
