#pragma once
// Level 24, the room of the lost diary. Nine objects lie about the room; a tap makes one glow and
// bounce, says its name and opens its close-up, which tells the player it is the wrong object and
// closes by itself. The diary is in the purse: its close-up stays open, the diary rises out of it,
// and a tap on the diary brings the guide in to say it is found; then the phase burst plays and
// the panel's next button pulses. Left alone for 20 s before the purse is opened, the scene
// reminds the player and all nine objects blink.
//
// Step state lives in node values, as in the rest of the job: the found latch is the guide's
// bubble text, the diary latch the opacity of close-up part 3 (255 tappable, 250 tapped), and a
// layer is open while its x scale is 1 or more.
#include <array>
#include <cstdint>

#include "jobs/fashion_model/FashionScene.h"

namespace engine {
class Label;
class Layer;
class ParticleSystem;
class RenderTexture;
class SkeletonNode;
class Sprite;
}  // namespace engine

class ParticleSetup;

class Phase12_FindDairy : public FashionSceneOf<Phase12_FindDairy> {
 public:
  static constexpr int objectCount = 9;
  static constexpr int kParts = 8;
  static constexpr int kPurse = 2;
  // What the guide's bubble says once the diary is found: the found latch.
  static constexpr const char* kFoundText = "واااو...لقد عثرتي عليها";
  static constexpr const char* kSearchText = "Now where is that Velvetorn Book... Help me find it!";

  // One close-up: how many parts it centres, its sound and that sound's delay, and when it closes
  // by itself (0: it does not, the purse).
  struct CloseUp {
    int partsCentred;
    const char* sound;
    float soundDelay;
    float closesAfter;
  };
  static const CloseUp kCloseUps[objectCount];

  bool init() override;
  std::string className() const override { return "Phase12_FindDairy"; }

  // 1.0 s: "I need to search my favorite Diary".
  void Start_Vocal(float dt) override;
  // Every second: the 20 s reminder, or the diary's pulse every 6 s once the purse is open.
  void idleVocal(float dt);
  // "tap sparkle 1..4.mp3".
  void Tap_Sound();
  // One of the three wrong-object voices.
  void wrongAppre(float dt = 0);
  // Opens the close-up of currentObject.
  void changeZoom_Object();
  // The guide's visit once the diary is tapped; then the burst and next's pulse.
  void char_Come_Effect();

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // Whether the diary has been found (the bubble's text is the found text).
  bool IsFound() const;
  engine::Sprite* roomObject(int k) const { return roomObjects[static_cast<std::size_t>(k - 1)]; }
  engine::Sprite* closeUpPart(int k) const { return closeUpParts[static_cast<std::size_t>(k - 1)]; }

  ParticleSetup* particles = nullptr;  // null when it could not be made
  std::array<engine::Sprite*, objectCount> roomObjects{};  // object k at k - 1
  int currentObject = 1;
  int idleCounter = 0;
  unsigned idleVoiceId = 0;
  engine::Sprite* light = nullptr;
  engine::Layer* closeUpLayer = nullptr;
  engine::Sprite* closeUpBackdrop = nullptr;
  std::array<engine::Sprite*, kParts> closeUpParts{};  // part k at k - 1
  engine::Layer* guideLayer = nullptr;
  engine::Sprite* guideBackdrop = nullptr;
  engine::SkeletonNode* guideSkeleton = nullptr;  // null when its skeleton is missing
  engine::Sprite* bubbleSprite = nullptr;
  engine::Label* bubbleLabel = nullptr;  // null when the label cannot be made
  engine::Sprite* foundDiarySprite = nullptr;
  // The laptop close-up's picture of the stage, whose window shows part 3 (null while closed).
  engine::RenderTexture* captureTexture = nullptr;
  // The newest of the tea's and the gift's particle systems (earlier ones stay, stopped).
  engine::ParticleSystem* teaParticles = nullptr;
  engine::ParticleSystem* heartParticles = nullptr;

 private:
  void BuildRoom();
  void BuildCloseUpLayer();
  void BuildGuideLayer();
  void ObjectTapped(int k);
  void DiaryTapped();
  // The close-up's last step: the layer closed, the panel's buttons back.
  void EndCloseUp();
  // Each object's close-up: its parts' pictures, places and actions.
  void OpenLaptop();
  void OpenPurse();
  void OpenFloorBook();
  void OpenShelfBook();
  void OpenPillow();
  void OpenCarpetBook();
  void OpenClock();
  void OpenTea();
  void OpenGift();
  // The laptop's mask: the stage drawn into captureTexture, then its part 2 once more by itself.
  void CaptureLaptopWindow();
  // The guide's three steps on her way: the talk, the bubble closing, the end.
  void GuideTalks();
  void GuideClosesBubble();
  void GuideLeaves();
};
