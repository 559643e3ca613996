#pragma once
// Level 16, the tree rescue: the street both of its scenes play in (the kite caught in the tree,
// the cat caught in the tree). A child stands sad under a tall tree, the camera looks up at the
// tree top and comes down again, the fire truck drives up and the fireman walks to the tree. The
// player lays the ladder against the tree (step 1 to 3) and swipes it up (step 4); the fireman
// walks to it and climbs, and 13.2 s after the raise `touch_On_Off` hands over to the scene's own
// task at the top (step 5 on).
//
// A scene of the level derives from TreeRescueSceneOf<Class> with its record (the values in which
// the two differ) and fills the hooks:
//
//   class Ph12_Kite_Saving : public TreeRescueSceneOf<Ph12_Kite_Saving> {
//    public:
//     Ph12_Kite_Saving() : TreeRescueSceneOf(kKiteRescue) {}
//     std::string className() const override { return "Ph12_Kite_Saving"; }
//    protected:
//     void AddOwnNodes() override;      // between the siren light and the child
//     void StepCallback() override;     // touch_On_Off's branch of the step (5 on)
//     void OwnTouchBegan() override;    // the touches of its own steps
//   };
//
// The award at the end: the scene schedules call_Achivement_Screen, Remove_Achivement_Screen and
// show_setting_panel (placed as its record says, the level item pulsing).
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Types.h"
#include "jobs/fire_missions/MissionEnd.h"
#include "screens/PanelScene.h"
#include "toolkit/VoiceOver.h"

namespace engine {
class Layer;
class SkeletonNode;
class Sprite;
}  // namespace engine

class HintAnimation;

// What differs between the scenes of the level in the part they share.
struct TreeRescueRecord {
  const char* screenView;  // the analytics view
  const char* startUpVoice;  // played 2 s in (startUpVocal)
  int hintLayers;  // made with the frame, hints(0) the main one
  std::array<float, 4> sadLooksAt;  // childSide looks up sadly
  float childTurnsAt;  // childSide hidden, childFront shown
  float childTalksAt;  // childFront talks, then says its line
  VoiceLine childVoice;
  float childSadAgainAt;  // char_Fix_sad_idel
  float walkerShownAt, walkerSeconds;  // the fireman along the road
  float backShownAt, backSeconds;  // the fireman from behind, to the tree
  bool sadIdleClearsSide;  // char_Fix_sad_idel clears childSide's track 0 (else childFront's)
  const char* climbDown;  // char_back_Climb_down's animation
  VoiceLine afterClimb;  // said at the top of the ladder (no file: nothing)
  AwardPlacement award;
};

inline constexpr TreeRescueRecord kKiteRescue = {
    .screenView = "Ostrebind : kalvorin_Ph12_Kite_Saving",
    .startUpVoice = "oh the kite is stuckup lets take out the kite from the tree.mp3",
    .hintLayers = 1,
    .sadLooksAt = {6, 11, 18, 21},
    .childTurnsAt = 23,
    .childTalksAt = 27,
    .childVoice = {"NEED TO REMOVE THE KITE .mp3", 3.5f},
    .childSadAgainAt = 30.5f,
    .walkerShownAt = 17,
    .walkerSeconds = 6,
    .backShownAt = 23,
    .backSeconds = 4,
    .sadIdleClearsSide = false,
    .climbDown = "Step_2(up_down)",
    .afterClimb = {nullptr, 0},
    .award = {0, 1.3f},
};

inline constexpr TreeRescueRecord kCatRescue = {
    .screenView = "Ostrebind : kalvorin_Ph12_Cat_Saving",
    .startUpVoice = "AW THE CAT IS CAUGHT UP IN THE TREE.mp3",
    .hintLayers = 2,
    .sadLooksAt = {4, 9, 16, 19},
    .childTurnsAt = 21,
    .childTalksAt = 25,
    .childVoice = {"NEED TO RESCUE THE CAT .mp3", 3},
    .childSadAgainAt = 28,
    .walkerShownAt = 13,
    .walkerSeconds = 4,
    .backShownAt = 17,
    .backSeconds = 2,
    .sadIdleClearsSide = true,
    .climbDown = "Step_2(down_withcat)",
    .afterClimb = {"HURRY UP .mp3", 1},
    .award = {},
};

class TreeRescueScene : public PanelScene {
 public:
  // rescueState of the shared steps; the scenes count on from kRaised.
  static constexpr int kLadderDown = 1, kLadderDragged = 2, kLadderLeaning = 3, kSwiping = 4, kRaised = 5;
  static constexpr int kClouds = 12;

  bool init() override;

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  void startUpVocal(float dt = 0);
  // The step call-back: the scene's branch of the step (StepCallback), then the scene's touches
  // on, then AfterTouchOnOff.
  void touch_On_Off(float dt = 0);

  // The characters.
  void char_Fix_talking(float dt = 0);
  void char_Fix_sad_idel(float dt = 0);
  void char_Fix_idel(float dt = 0);
  void char_Fix_side_face_idel(float dt = 0);
  void char_Fix_side_face_jump_sad(float dt = 0);
  void char_Fix_side_face_jump_happy(float dt = 0);
  void char_side_idel(float dt = 0);
  void char_side_walk(float dt = 0);
  void char_back_jump(float dt = 0);
  void char_back_Climb_up(float dt = 0);
  void char_back_Climb_down(float dt = 0);
  void char_back_idel(float dt = 0);

  // The end, as the record places the award; the level item pulses.
  void call_Achivement_Screen(float dt = 0);
  void Remove_Achivement_Screen(float dt = 0);
  void show_setting_panel(float dt = 0);

  struct State {
    int rescueState = kLadderDown;
    engine::Vec2 touchStart;  // touchPoint() when the touch began
    engine::Vec2 worldPoint;  // the latest touch in worldLayer's space
    std::uint32_t voiceId = 0;
  };
  const State& state() const { return state_; }

  // A missing picture leaves an empty sprite in its place, a missing skeleton a null.
  struct Parts {
    engine::Layer* worldLayer = nullptr;
    engine::Layer* truckLayer = nullptr;
    engine::Sprite* truck = nullptr;
    engine::Sprite* tyre = nullptr;
    std::array<engine::Sprite*, kClouds> clouds{};
    engine::Sprite* ladder = nullptr;
    engine::Sprite* raisedLadder = nullptr;
    engine::Sprite* ringMarker = nullptr;  // never seen: a hit box
    engine::SkeletonNode* childFront = nullptr;
    engine::SkeletonNode* childSide = nullptr;
    engine::SkeletonNode* firemanWalker = nullptr;  // a child of the scene layer
    engine::SkeletonNode* firemanTop = nullptr;
    engine::SkeletonNode* firemanBack = nullptr;
  };
  const Parts& parts() const { return parts_; }
  const MissionEnd& missionEnd() const { return missionEnd_; }
  const TreeRescueRecord& record() const { return record_; }

  // The ladder's places: slid in, leaning against the tree.
  static constexpr engine::Vec2 kLadderInStreet = {275, 730};
  static constexpr engine::Vec2 kLadderAtTree = {100, 860};

 protected:
  explicit TreeRescueScene(const TreeRescueRecord& record) : record_(record) {}

  // ---- the hooks of a scene of the level ----
  // Its own overlays, made right after the panel (the kite's branch rings).
  virtual void AddOwnOverlays() {}
  // Its own nodes, between the siren light and childFront.
  virtual void AddOwnNodes() {}
  // Its own fireman, between firemanWalker and firemanTop.
  virtual void AddOwnFireman() {}
  // At the raise, after the frame has started the walk and the climb.
  virtual void LadderRaised() {}
  // touch_On_Off's branch of the current step.
  virtual void StepCallback() = 0;
  // touch_On_Off's last word, after the touches are on again.
  virtual void AfterTouchOnOff() {}
  // The touches of the scene's own steps, after the frame's ladder steps (every step comes here;
  // touchPoint(), state().touchStart and state().worldPoint are set). Every touch end has shown
  // the panel before.
  virtual void OwnTouchBegan() {}
  virtual void OwnTouchMoved() {}
  virtual void OwnTouchEnded() {}

  // ---- what the hooks use ----
  void SetStep(int step) { state_.rescueState = step; }
  int Step() const { return state_.rescueState; }
  // The touch carried into worldLayer's space.
  engine::Vec2 ToWorld(engine::Vec2 layerPoint) const;
  // The scene's own touches on or off (the panel's items stay live).
  void SwitchTouches(bool on);
  // The main hint layer's hand turned (it keeps the turn for the next hints); null changes
  // nothing.
  static void TurnHand(HintAnimation* hints, int degrees);
  // A skeleton of the street with its shadow under its feet: "char_shadow.png" at (0, 10),
  // opacity 200, at z-order one below the skeleton's own.
  static engine::SkeletonNode* AddCharacter(engine::Node* parent, const char* name, const char* animation,
                                            engine::Vec2 at, engine::Vec2 scale, int z, float shadowScale);

  State state_;
  Parts parts_;
  MissionEnd missionEnd_;

 private:
  void BuildStreet();
  void BuildTruck();
  void BuildCharacters();
  void StartOpening();
  void StopTruck(float dt = 0);

  void PickUpLadder();
  void DragLadder();
  void ReturnLadder();
  void PulseLadder();
  void RaiseLadder();
  void StartWalkAndClimb();

  const TreeRescueRecord& record_;
};

// createScene() and create() of a scene of the level L (class L : public TreeRescueSceneOf<L>).
template <class L>
class TreeRescueSceneOf : public TreeRescueScene {
 public:
  static engine::Scene* createScene() { return engine::Scene::createWithLayer<L>(); }
  static L* create() { return engine::createObject<L>(); }

 protected:
  using TreeRescueScene::TreeRescueScene;
};
