/*
 * Builds one layer of pictures, text and a button, and publishes its tap count and hand position
 * as globals that a script can read. Once init has placed the nodes and switched touch and keys
 * on, a menu tap runs buttonTapped, while a touch that begins on the hand drags it. Both write
 * file-level values that outlive the layer, so each new layer resets them.
 */
#include "desktop/DemoScene.h"

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Globals.h"
#include "engine/core/Journal.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/EventDispatcher.h"

namespace desktop {
using namespace engine;

namespace {

constexpr Vec2 kTitleAt{384, 930};
constexpr Vec2 kHintAt{384, 870};
constexpr Vec2 kButtonAt{384, 360};
constexpr Vec2 kArrowAt{384, 680};
constexpr Vec2 kHandAt{384, 160};
constexpr const char* kTapSound = "demo_tap.wav";

// What the play scripts check, readable as shared globals.
int g_taps = 0;
Vec2 g_hand = kHandAt;

// Registered with the first demo scene only, so the game's globals stay the game's own.
void registerDemoGlobals() {
  // The static initialiser runs once per process, so building the scene again does not register
  // the names twice. The lambdas read the variables when called, so they also serve later layers.
  static const bool registered = [] {
    registerGlobal("DemoTaps", [] { return nlohmann::json(g_taps); });
    registerGlobal("DemoHand", [] { return nlohmann::json::array({g_hand.x, g_hand.y}); });
    return true;
  }();
  (void)registered;
}

class DemoLayer : public Layer {
 public:
  static DemoLayer* create() { return createObject<DemoLayer>(); }
  std::string className() const override { return "DemoLayer"; }

  bool init() override {
    if (!Layer::init()) return false;
    g_taps = 0;
    g_hand = kHandAt;
    Size win = Director::instance().getWinSize();
    if (Sprite* bg = Sprite::create("Splash.jpg")) {
      bg->setPosition(win.width / 2, win.height / 2);
      addChild(bg, -1);
    }
    Label* title = Label::createWithSystemFont("مرحبا بكم في اللعبة", "Arial", 56);
    title->setTextColor(Color4B(20, 40, 110, 255));
    title->setPosition(kTitleAt);
    addChild(title);
    Label* hint = Label::createWithSystemFont("Engine test scene: tap the ring, drag the hand, Esc hides the arrow",
                                              "Arial", 22, Size(700, 0), TextHAlignment::Center);
    hint->setTextColor(Color4B(20, 40, 110, 255));
    hint->setPosition(kHintAt);
    addChild(hint);
    arrow_ = Sprite::create("Common_ArrowIndication.png");
    if (arrow_) {
      arrow_->setPosition(kArrowAt);
      arrow_->setVisible(false);
      addChild(arrow_);
    }
    hand_ = Sprite::create("Common_Indication_Hand.png");
    if (hand_) {
      hand_->setPosition(kHandAt);
      hand_->runAction(
          RepeatForever::create(Sequence::create(ScaleTo::create(0.4f, 1.15f), ScaleTo::create(0.4f, 1.0f))));
      addChild(hand_, 2);
    }
    auto* button = MenuItemImage::create("Common_Indication_Round.png", "Common_Indication_Round.png",
                                         [this](Ref*) { buttonTapped(); });
    button->setPosition(kButtonAt);
    Menu* menu = Menu::create(button);
    // With the menu at the layer's origin, kButtonAt is the same point for the button and for the
    // burst, which buttonTapped adds to the layer itself.
    menu->setPosition(0, 0);
    addChild(menu, 1);
    setTouchEnabled(true);
    setTouchMode(TouchMode::OneByOne);
    setKeypadEnabled(true);
    return true;
  }

  void onEnter() override {
    Layer::onEnter();
    Journal::record("screen", {{"name", "EngineDemo"}});
  }

  bool onTouchBegan(Touch* touch, Event*) override {
    // The box is in the layer's space, so the touch is converted first. A true result implies
    // hand_ is not null, which lets onTouchMoved use it unchecked.
    dragging_ = hand_ && hand_->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()));
    return dragging_;
  }
  void onTouchMoved(Touch* touch, Event*) override {
    if (!dragging_) return;
    hand_->setPosition(convertToNodeSpace(touch->getLocation()));
    g_hand = hand_->getPosition();
  }
  void onTouchEnded(Touch* touch, Event* event) override {
    // The last position is applied before the flag is cleared; in the other order onTouchMoved
    // would return early and the release point would be lost.
    onTouchMoved(touch, event);
    dragging_ = false;
  }

  void onKeyReleased(KeyCode key, Event*) override {
    if (key == KeyCode::Back && arrow_) arrow_->setVisible(false);
  }

 private:
  void buttonTapped() {
    ++g_taps;
    AudioPlayer::instance().playEffect(kTapSound);
    if (arrow_) {
      arrow_->setVisible(true);
      // Swells to 1.3 and back in 0.3 s; the arrow then stays visible until Back is released.
      arrow_->runAction(Sequence::create(ScaleTo::create(0.15f, 1.3f), ScaleTo::create(0.15f, 1.0f)));
    }
    if (ParticleSystem* burst = ParticleSystem::create("ToolCompleteParticle.plist")) {
      burst->setPosition(kButtonAt);
      // Each tap adds a new burst, so a finished one must remove itself or the layer would keep
      // gaining children.
      burst->setAutoRemoveOnFinish(true);
      addChild(burst, 3);
    }
  }

  // Null when the picture could not be created, so the handlers test it before use.
  Sprite* arrow_ = nullptr;
  Sprite* hand_ = nullptr;
  bool dragging_ = false;
};

}  // namespace

Scene* createDemoScene() {
  registerDemoGlobals();
  Scene* scene = Scene::create();
  scene->addChild(DemoLayer::create());
  return scene;
}

bool DemoApplication::applicationDidFinishLaunching() {
  Director& director = Director::instance();
  // Without a view the design size is skipped and the scene still runs.
  if (View* view = director.getView())
    view->setDesignResolutionSize(kStageSize.width, kStageSize.height, ResolutionPolicy::ShowAll);
  director.runWithScene(createDemoScene());
  return true;
}

}  // namespace desktop
