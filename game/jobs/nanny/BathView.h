#pragma once
// Level 1, the bath. The girl stands in the tub; the player drags the tools of the bar over her:
// the soap and the shampoo cover her with foam, the shower washes it off and leaves her wet, the
// towel dries her, the powder is dabbed on five spots and the spray sprayed on three. The foam
// and the drops are pictures that follow her bones. When the five bar tools are done she thanks
// the player and the panel's next item pulses.
#include <array>
#include <span>

#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "screens/PanelScene.h"
#include "toolkit/SkeletonSprite.h"
#include "toolkit/VoiceOver.h"

class BathView : public PanelSceneOf<BathView> {
 public:
  // The tool in the finger. 1 to 5 are the bar's tools; the shower head has no bar item.
  enum Tool { kNoTool = 0, kSoap = 1, kShampoo = 2, kTowel = 3, kPowder = 4, kSpray = 5, kShower = 6 };
  static constexpr int kBarTools = 5;
  static constexpr int kDrops = 55;
  static constexpr int kShampooFoams = 25;
  static constexpr int kSoapFoams = 40;
  static constexpr int kPowderZones = 5;

  bool init() override;
  std::string className() const override { return "BathView"; }

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // Finishes the tool in the finger when its count is reached, then Phase_Complete.
  void Check_Done();
  // The level's end, once: when the five bar tools are done.
  void Phase_Complete();
  // The towel can be picked only while a drop shows.
  void Check_Towel_Enable();
  // The girl reacts to the tool just picked; Tool_Idel puts her back to idle.
  void Tool_Animation();
  void Tool_Idel();
  // Every 2 s while she is idle: an idle, a blink or (dry) a look around, queued on track 1.
  void Random_animation(float dt = 0);
  // Undresses her for the bath (the argument is not used).
  void Hide_Slots(int unused = 0);

  void Tap_Sound();
  void Tap_management(float dt = 0);
  void reset_Vocal(float dt = 0);
  void reset_sfx(float dt = 0);
  void Tilt_Reset(float dt = 0);

  // The play state. Tests read it here and find the pictures through the harness by image name.
  struct State {
    int currentTool = kNoTool;  // the tool in the finger
    std::array<bool, kBarTools + 1> done{};  // the bar tools finished, 1 to 5
    bool tapLock = false;  // touches begun now are ignored (a page turning, a tool flying home)
    bool voiceLatch = false;  // a prompt is playing: no other
    bool rubLatch = false;  // a rubbing sound is playing: no other
    bool tiltLatch = false;
    bool wet = false;  // the shower has left her wet
    int spotCount = 0;  // powder or spray spots counted since the tool was picked
  };
  const State& state() const { return state_; }

 private:
  void BuildNodes();
  void BuildFoamAndDrops();
  void StartFoamAndDropAnimations();

  // A page button: the bar slides by `dx` and the two buttons swap.
  void TurnPage(engine::Sprite* pressed, engine::Sprite* other, float dx);
  void PickTool(int tool);
  // The picked tool goes back to its bar: tap lock, flight home, the bar item back.
  void ReturnTool(int tool);
  void ReturnShower();
  // Latched sounds: played only while their latch is clear, which a one-shot timer clears the
  // line's seconds later. The voice latch keeps prompts apart, the rub latch rubbing sounds.
  void Say(const VoiceLine& line);
  void Rub(const VoiceLine& sound);
  void LockTaps(float seconds);
  void ParkContactArea();
  void ToolBurst(engine::Vec2 at);

  // A rub of soap or shampoo: its sound under the latch when any bubble lies under the contact
  // area, and the first hidden bubble there (in order) shows.
  void Lather(std::span<SkeletonSprite* const> foam, const VoiceLine& rub);
  void MoveSoap(engine::Vec2 t);
  void MoveShampoo(engine::Vec2 t);
  void MoveTowel(engine::Vec2 t);
  void MovePowder(engine::Vec2 t);
  // True when the spray finished on this move.
  bool MoveSpray(engine::Vec2 t);
  void MoveShower(engine::Vec2 t);
  // The first untouched powder zone the contact area meets counts; the new count (0: none).
  int CountSpot();

  // The foam's or drop's position carried from the skeleton into this layer's space.
  engine::Vec2 pointOf(const engine::Node* sprite) const;
  bool inside(const engine::Node* sprite, const engine::Node* area) const;
  bool anyUnderContact(std::span<SkeletonSprite* const> sprites) const;

  engine::Sprite* background_ = nullptr;
  engine::Sprite* water_ = nullptr;
  engine::SkeletonNode* girl_ = nullptr;
  engine::ParticleSystem* bathBubbles_ = nullptr;
  // The tools' own particles, carried by the held tools.
  engine::ParticleSystem* soap_particle = nullptr;
  engine::ParticleSystem* Powder_particle = nullptr;
  engine::ParticleSystem* spray_particle = nullptr;
  engine::ParticleSystem* shower_particle = nullptr;
  engine::Sprite* panelBack_ = nullptr;
  engine::Sprite* nextPage_ = nullptr;
  engine::Sprite* previousPage_ = nullptr;
  std::array<engine::Sprite*, kBarTools + 1> barItems_{};
  std::array<engine::Sprite*, kBarTools + 2> heldTools_{};
  engine::Sprite* showerShadow_ = nullptr;
  engine::Sprite* contactArea_ = nullptr;
  engine::Sprite* sprayArea_ = nullptr;
  std::array<engine::Sprite*, kPowderZones + 1> powderZones_{};
  std::array<SkeletonSprite*, kDrops + 1> drops_{};
  std::array<SkeletonSprite*, kShampooFoams + 1> shampooFoams_{};
  std::array<SkeletonSprite*, kSoapFoams + 1> soapFoams_{};

  State state_;
  unsigned toolSound_ = 0;
  unsigned voiceLoop_ = 0;
};
