#include "jobs/nanny/Design_Portrait.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "screens/SettingPanel.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"

using engine::Vec2;

namespace {

// ---- layout (design units; times the screen factor of the axis) ---------------------------------

constexpr float kDoneItemX = 718, kPanelRowY = 974;  // + 2.9 x I5_Height
constexpr int kPanelZ = 4, kParticlesZ = 100, kToolMenuZ = 4, kTemplateZ = -1, kPopupZ = 5, kCloseMenuZ = 10;

constexpr float kToolButtonY = 225;
constexpr float kPenButtonX = 140, kStampButtonX = 384;
constexpr float kEraserButtonInset = 140;  // from the right edge, in plain units
constexpr float kPenIconScale = 1.5f;
constexpr Vec2 kPenTipOffset{-0.25f, 0.25f};
constexpr engine::Color3B kPenIconColour{255, 225, 190};

// Templates wait here between strokes, far off every canvas.
constexpr Vec2 kTemplateStart{100000, 100000};
constexpr Vec2 kTemplateParked{54544, 456645};
constexpr uint8_t kFirstHighlighterOpacity = 50;
constexpr float kHighlighterExtraSize = 0.4f;  // the highlighter's band is this much wider
constexpr float kStartBrushSize = 0.36f;
constexpr float kEraserTurnSeconds = 0.1f;
const engine::BlendFunc kEraseBlend{engine::BlendFunc::ZERO, engine::BlendFunc::ONE_MINUS_SRC_ALPHA};

// Popups: both rest at the origin; opening and closing are moves to it that take time, during
// which their handlers ignore taps.
constexpr Vec2 kPaintPanelAt{384, 555};
constexpr Vec2 kStickerPanelAt{384, 562};
constexpr float kPopupPanelScale = 2;
constexpr float kTitleBackInset = 5;  // below the panel's top edge
constexpr Vec2 kCloseMenuAt{680, 890};
constexpr const char* kTitleFont = "Arial";
constexpr float kTitleFontSize = 40;
constexpr float kTitleWidth = 150, kTitleHeightInset = 50;
constexpr engine::Color4B kTitleColour{255, 0, 255, 255};
constexpr float kPopupOpenSeconds = 0.5f, kPopupCloseSeconds = 1.0f, kStampChosenCloseSeconds = 0.5f;
constexpr float kPopupEaseRate = 0.1f, kStampChosenElasticPeriod = 0.1f;

// Stamp grid: 5 columns, 4 rows.
constexpr float kGridLeft = 164, kGridColumn = 110;
constexpr float kStampTop = 785, kStampRow = 150;
constexpr int kGridColumns = 5;

// ---- timings and sounds -----------------------------------------------------------------------

constexpr float kStartDelay = 1.0f;
constexpr float kButtonBounceSeconds = 0.1f, kButtonBounceScale = 0.9f;
constexpr float kButtonPulseSeconds = 0.7f, kButtonPulseScale = 1.1f;
constexpr float kButtonRestScale = 0.85f;
constexpr float kSwatchPulseSeconds = 0.15f, kSwatchPulseScale = 0.95f;
constexpr float kCloseBounceSeconds = 0.1f, kCloseBounceScale = 0.95f;
constexpr float kPraiseLockSeconds = 3.0f;
constexpr float kLevelPulseDelay = 0.5f, kLevelPulseSeconds = 0.5f, kLevelPulseScale = 1.1f;
constexpr float kToolsLeaveSeconds = 1.0f, kToolsLeaveDistance = 5000;
constexpr float kBurstDelay = 1.0f;
constexpr Vec2 kBurstAt{384, 512};

// The drawing sound of each tool, and how long it plays before another may start.
struct DrawingSound {
  const char* file;
  float guardSeconds;
};
constexpr DrawingSound kEraserSound{"eraser.mp3", 0.7f};
constexpr DrawingSound kWideSound{"Draw 1.mp3", 1.35f};  // highlighter, two-colour pen
constexpr DrawingSound kThinSound{"Draw 2.mp3", 0.55f};  // pencil, chalk, rainbow pen

// Picked by the random number's two lowest bits.
constexpr const char* kStartVoices[] = {"its time to be creative.mp3", "lets do some painting.mp3",
                                        "lets have some fun with the colours.mp3", "lets have some fun.mp3"};
// Picked by its three lowest bits.
constexpr const char* kCompliments[] = {"amazing.mp3", "awesome.mp3", "cool.mp3",         "fantastic.mp3",
                                        "great.mp3",   "lovely.mp3",  "mind blowing.mp3", "teriffic.mp3"};

constexpr const char* kStampFormat = "DVPstickers%d.png";

Vec2 onScreen(float x, float y) { return {x * ScreenFactorX(), y * ScreenFactorY()}; }
Vec2 onScreen(Vec2 p) { return onScreen(p.x, p.y); }

// A scale pair of the tool buttons, which stand squashed to BtnScaleY.
engine::ScaleTo* toolScaleTo(float seconds, float s) { return engine::ScaleTo::create(seconds, s, s * BtnScaleY); }

// There and back again, for good.
engine::Repeat* pulseForever(engine::FiniteTimeAction* there, engine::FiniteTimeAction* back) {
  return engine::Repeat::create(engine::Sequence::create(there, back), engine::Repeat::kForever);
}

engine::Repeat* swatchPulse() {
  return pulseForever(engine::ScaleTo::create(kSwatchPulseSeconds, kSwatchPulseScale),
                      engine::ScaleTo::create(kSwatchPulseSeconds, 1.0f));
}

}  // namespace

// ---- creation ---------------------------------------------------------------------------------

Vec2 Design_Portrait::canvasPoint(Vec2 layerPoint) { return {BtnScaleY * layerPoint.x, layerPoint.y}; }

bool Design_Portrait::init() {
  if (!SceneLayer::init()) return false;
  Which_level = 5;
  ispaintcomplete = false;

  panel_ = SettingPanel::create();
  if (!panel_) return false;
  addChild(panel_, kPanelZ);
  panel_->nextItem->setScale(0);
  panel_->nextItem->setEnabled(false);
  if (panel_->doneItem) panel_->doneItem->setPosition(kDoneItemX, kPanelRowY + static_cast<float>(I5_Height) * 2.9f);
  particles_ = ParticleSetup::create();
  if (particles_) addChild(particles_, kParticlesZ);

  const engine::Size win = engine::Director::instance().getWinSize();
  picture_ = createSprite(this, getFormatedString("DVPbg%d.jpg", Selected_Image), win.width / 2, win.height / 2, 0);
  buildToolMenu();
  buildCanvases();
  Create_PaintView();
  Create_StickerView();

  brushSize_ = kStartBrushSize;
  if (eraserTemplate_) eraserTemplate_->setScale(kStartBrushSize);
  if (highlighterTemplate_) highlighterTemplate_->setScale(kStartBrushSize + kHighlighterExtraSize);
  if (brushTemplate_) brushTemplate_->setScale(kStartBrushSize);
  if (isIphone5) {
    for (engine::Node* node : {static_cast<engine::Node*>(picture_), static_cast<engine::Node*>(panel_),
                               static_cast<engine::Node*>(paintView_), static_cast<engine::Node*>(stickerView_)})
      if (node) node->setScaleY(kTallPhoneScaleY);
  }

  scheduleOnce(&Design_Portrait::Start_Vocal, kStartDelay);
  SetUpSceneInput(kStartDelay);
  return true;
}

engine::MenuItemImage* Design_Portrait::addToolButton(const char* image, int tag, Vec2 position) {
  auto* item =
      engine::MenuItemImage::create(image, image, [this](engine::Ref* sender) { ParentViewMenu_Method(sender); });
  item->setTag(tag);
  item->setPosition(position);
  item->setScale(1, BtnScaleY);
  toolMenu_->addChild(item);
  return item;
}

engine::Sprite* Design_Portrait::addPenIcon(const char* image, Vec2 offset) {
  const engine::Size size = penButton_->getContentSize();
  engine::Sprite* icon = createSprite(penButton_, image, size.width / 2 + offset.x, size.height / 2 + offset.y);
  if (icon) icon->setScale(kPenIconScale);
  return icon;
}

void Design_Portrait::buildToolMenu() {
  const engine::Size win = engine::Director::instance().getWinSize();
  toolMenu_ = engine::Menu::create();
  toolMenu_->setPosition(0, 0);
  addChild(toolMenu_, kToolMenuZ);

  penButton_ = addToolButton("DVPblankBtn.png", kPenButtonTag, onScreen(kPenButtonX, kToolButtonY));
  penButton_->runAction(
      pulseForever(toolScaleTo(kButtonPulseSeconds, kButtonPulseScale), toolScaleTo(kButtonPulseSeconds, 1.0f)));
  stampButton_ = addToolButton("DVPblankBtn.png", kStampButtonTag, onScreen(kStampButtonX, kToolButtonY));
  eraserButton_ = addToolButton("DVPeraser.png", kEraserButtonTag,
                                {win.width - kEraserButtonInset, kToolButtonY * ScreenFactorY()});

  const engine::Size stampSize = stampButton_->getContentSize();
  stampIcon_ =
      createSprite(stampButton_, getFormatedString(kStampFormat, 1), stampSize.width / 2, stampSize.height / 2);

  penIcon_ = addPenIcon("DVPmainBtnPencil.png", {0, 0});
  if (penIcon_) penIcon_->setColor(kPenIconColour);
  penTip_ = addPenIcon("DVPmainBtnPencilWhite.png", kPenTipOffset);
  twoColourCore_ = addPenIcon("DVPmainBtn2ColorPen3.png", {0, 0});
  twoColourBand_ = addPenIcon("DVPmainBtn2ColorPen2.png", {0, 0});
  twoColourOutline_ = addPenIcon("DVPmainBtn2ColorPen1.png", {0, 0});
  rainbowIcon_ = addPenIcon("DVPmainBtnRainbowPen.png", {0, 0});
  for (engine::Sprite* hidden : {twoColourCore_, twoColourBand_, twoColourOutline_, rainbowIcon_})
    if (hidden) hidden->setVisible(false);
}

void Design_Portrait::buildCanvases() {
  const engine::Size win = engine::Director::instance().getWinSize();
  const int width = static_cast<int>(win.width), height = static_cast<int>(win.height);
  auto addCanvas = [&]() {
    engine::RenderTexture* canvas = engine::RenderTexture::create(width, height);
    canvas->setPosition(win.width / 2 / BtnScaleY, win.height / 2);
    canvas->setScaleX(1 / BtnScaleY);
    addChild(canvas, 0);
    return canvas;
  };

  canvas1_ = addCanvas();
  highlighterTemplate_ = createSprite(this, "DVPhighLighterBrush.png", kTemplateStart, kTemplateZ);
  if (highlighterTemplate_) {
    highlighterTemplate_->setScale(kHighlighterExtraSize);
    highlighterTemplate_->setOpacity(kFirstHighlighterOpacity);
  }
  canvas2_ = addCanvas();
  brushTemplate_ = createSprite(this, "DVPbrush.png", kTemplateStart, kTemplateZ);
  if (brushTemplate_) brushTemplate_->setScale(1);
  eraserTemplate_ = createSprite(this, "DVPbrush.png", kTemplateStart, kTemplateZ);
  if (eraserTemplate_) {
    eraserTemplate_->setScale(1);
    eraserTemplate_->setBlendFunc(kEraseBlend);
    eraserTemplate_->runAction(engine::RepeatForever::create(engine::RotateBy::create(kEraserTurnSeconds, 360)));
  }

  highlighterDab_ = engine::Sprite::create("DVPhighLighterBrush.png");
  brushDab_ = engine::Sprite::create("DVPbrush.png");
  chalkDab_ = engine::Sprite::create("DVPbchalkBrush.png");
}

engine::Layer* Design_Portrait::addPopupLayer() {
  engine::Layer* popup = engine::Layer::create();
  addChild(popup, kPopupZ);
  return popup;
}

engine::Label* Design_Portrait::addTitle(engine::Sprite* panel, const char* text) {
  if (!panel) return nullptr;
  const engine::Size panelSize = panel->getContentSize();
  engine::Sprite* back =
      createSprite(panel, "DVPpopupLabelBack.png", panelSize.width / 2, panelSize.height - kTitleBackInset);
  if (!back) return nullptr;
  const engine::Size backSize = back->getContentSize();
  engine::Label* title = engine::Label::createWithSystemFont(
      text, kTitleFont, kTitleFontSize, {kTitleWidth, std::max(1.0f, backSize.height - kTitleHeightInset)},
      engine::TextHAlignment::Center, engine::TextVAlignment::Center);
  if (!title) return nullptr;
  title->setTextColor(kTitleColour);
  title->setOverflow(engine::Label::Overflow::Shrink);
  title->setPosition(backSize.width / 2, backSize.height / 2);
  back->addChild(title);
  return title;
}

engine::Menu* Design_Portrait::addCloseButton(engine::Layer* popup, engine::MenuItemImage*& item,
                                              void (Design_Portrait::*handler)(engine::Ref*)) {
  item = engine::MenuItemImage::create("dressupPanelClose.png", "dressupPanelClose.png",
                                       [this, handler](engine::Ref* sender) { (this->*handler)(sender); });
  engine::Menu* menu = engine::Menu::create(item);
  menu->setPosition(onScreen(kCloseMenuAt));
  popup->addChild(menu, kCloseMenuZ);
  return menu;
}

void Design_Portrait::Create_PaintView() {
  const engine::Size win = engine::Director::instance().getWinSize();
  paintView_ = addPopupLayer();
  createSprite(paintView_, "Complete_PopupBg.png", win.width / 2, win.height / 2);
  engine::Sprite* panel = createSprite(paintView_, "DVPpopupBg.png", kPaintPanelAt);
  if (panel) panel->setScale(kPopupPanelScale);
  paintTitle_ = addTitle(panel, "Pencil");
  addCloseButton(paintView_, paintClose_, &Design_Portrait::Paint_Close_Method);

  paintView_->setPosition(0, 0);
  paintView_->setVisible(false);
}

void Design_Portrait::Create_StickerView() {
  const engine::Size win = engine::Director::instance().getWinSize();
  stickerView_ = addPopupLayer();
  createSprite(stickerView_, "Complete_PopupBg.png", win.width / 2, win.height / 2);
  engine::Sprite* panel = createSprite(stickerView_, "DVPpopupBg.png", kStickerPanelAt);
  if (panel) panel->setScale(kPopupPanelScale);
  addTitle(panel, "STAMP");
  addCloseButton(stickerView_, stickerClose_, &Design_Portrait::Sticker_Close_Method);

  stampMenu_ = engine::Menu::create();
  stampMenu_->setPosition(0, 0);
  stickerView_->addChild(stampMenu_);
  for (int k = 0; k < kStampCount; ++k) {
    const std::string image = getFormatedString(kStampFormat, k + 1);
    auto* stamp = engine::MenuItemImage::create(image, image, [this](engine::Ref* sender) { Sticker_Method(sender); });
    stamp->setTag(kStampTagBase + k + 1);
    stamp->setPosition(onScreen(kGridLeft + kGridColumn * static_cast<float>(k % kGridColumns),
                                kStampTop - kStampRow * static_cast<float>(k / kGridColumns)));
    stampMenu_->addChild(stamp);
    stamps_[k] = stamp;
  }
  stamps_[0]->runAction(swatchPulse());

  stickerView_->setPosition(0, 0);
  stickerView_->setVisible(false);
}

// ---- tool buttons ---------------------------------------------------------------------------

bool Design_Portrait::isPopupShown() const {
  return (paintView_ && paintView_->isVisible()) || (stickerView_ && stickerView_->isVisible());
}

bool Design_Portrait::isMoving(const engine::Node* popup) { return popup->getNumberOfRunningActions() > 0; }

void Design_Portrait::OpenPopup(engine::Layer* popup) {
  popup->setVisible(true);
  popup->runAction(engine::EaseIn::create(engine::MoveTo::create(kPopupOpenSeconds, Vec2(0, 0)), kPopupEaseRate));
}

void Design_Portrait::ClosePopup(engine::Layer* popup) {
  popup->runAction(engine::Sequence::create(
      engine::EaseOut::create(engine::MoveTo::create(kPopupCloseSeconds, Vec2(0, 0)), kPopupEaseRate),
      engine::Hide::create()));
}

void Design_Portrait::HighlightToolButton(engine::MenuItemImage* chosen) {
  chosen->runAction(
      pulseForever(toolScaleTo(kButtonPulseSeconds, kButtonPulseScale), toolScaleTo(kButtonPulseSeconds, 1.0f)));
  for (engine::MenuItemImage* other : {penButton_, stampButton_, eraserButton_}) {
    if (other == chosen) continue;
    other->stopAllActions();
    other->setScale(kButtonRestScale, kButtonRestScale * BtnScaleY);
  }
}

void Design_Portrait::ParentViewMenu_Method(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::MenuItemImage*>(sender);
  if (!item || ispaintcomplete || isPopupShown()) return;
  auto bounce = [item] {
    item->runAction(engine::Sequence::create(toolScaleTo(kButtonBounceSeconds, kButtonBounceScale),
                                             toolScaleTo(kButtonBounceSeconds, 1.0f)));
  };
  switch (item->getTag()) {
    case kPenButtonTag:
    case kStampButtonTag: {
      const bool stamps = item->getTag() == kStampButtonTag;
      ispaintviewopen = true;
      TapSound();
      bounce();
      OpenPopup(stamps ? stickerView_ : paintView_);
      stampMode_ = stamps;
      eraserMode_ = false;
      if (stamps) item->setScale(1, BtnScaleY);
      HighlightToolButton(item);
      return;
    }
    case kEraserButtonTag:
      TapSound();
      bounce();
      eraserMode_ = true;
      stampMode_ = false;
      item->setScale(1, BtnScaleY);
      HighlightToolButton(item);
      return;
    default:
      return;
  }
}

// ---- the popups' handlers -------------------------------------------------------------------

// A handler clears `ispaintviewopen` only once it goes on to close its popup: a tap while the
// popup is still moving in leaves it open, and the settings panel must keep ignoring its items.

void Design_Portrait::Sticker_Method(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::MenuItem*>(sender);
  if (!item || isMoving(stickerView_)) return;
  ispaintviewopen = false;
  stampIndex_ = item->getTag() - kStampTagBase;
  for (engine::MenuItemImage* stamp : stamps_) {
    stamp->stopAllActions();
    stamp->setScale(1, 1);
  }
  item->runAction(swatchPulse());
  if (stampIcon_) stampIcon_->setTexture(getFormatedString(kStampFormat, stampIndex_));
  PlayEffect("Tap button.mp3");
  stickerView_->runAction(engine::Sequence::create(
      engine::EaseElasticOut::create(engine::MoveTo::create(kStampChosenCloseSeconds, Vec2(0, 0)),
                                     kStampChosenElasticPeriod),
      engine::Hide::create()));
}

void Design_Portrait::Sticker_Close_Method(engine::Ref* /*sender*/) {
  if (isMoving(stickerView_)) return;
  ispaintviewopen = false;
  stickerClose_->runAction(engine::Sequence::create(engine::ScaleTo::create(kCloseBounceSeconds, kCloseBounceScale),
                                                    engine::ScaleTo::create(kCloseBounceSeconds, 1.0f)));
  TapSound();
  ClosePopup(stickerView_);
}

void Design_Portrait::Paint_Close_Method(engine::Ref* /*sender*/) {
  if (isMoving(paintView_)) return;
  ispaintviewopen = false;
  TapSound();
  ClosePopup(paintView_);
}

// ---- touches: the stroke engine -------------------------------------------------------------

bool Design_Portrait::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  previous_ = touchPoint();
  if (ispaintcomplete || isPopupShown()) return true;
  if (stampMode_) {
    PlaceStamp(touchPoint());
    return true;
  }
  panel_->setVisible(false);
  DrawFirstDab(touchPoint());
  return true;
}

void Design_Portrait::onTouchesMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  if (ispaintcomplete || stampMode_ || isPopupShown()) return;
  current_ = touchPoint();
  PlayDrawingSound();
  StrokeTo(current_);
}

void Design_Portrait::onTouchesEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  LogTouchPoint();
  ParkTemplates();
  panel_->setVisible(true);
  engine::AudioPlayer::instance().stopEffect(drawingSoundId_);
  drawingSound_ = false;
}

void Design_Portrait::DrawDab(engine::RenderTexture* canvas, engine::Sprite* dab, Vec2 canvasAt) {
  if (!dab) return;
  dab->setPosition(canvasAt);
  canvas->begin();
  canvas->visit(dab);
  canvas->end();
}

void Design_Portrait::DrawFirstDab(Vec2 point) {
  const Vec2 at = canvasPoint(point);
  if (eraserMode_) {
    DrawDab(canvas1_, eraserTemplate_, at);
    DrawDab(canvas2_, eraserTemplate_, at);
    return;
  }
  if (pen_ == Pen::Highlighter || pen_ == Pen::TwoColour) DrawDab(canvas1_, highlighterTemplate_, at);
  DrawDab(canvas2_, brushTemplate_, at);
}

void Design_Portrait::PlaceStamp(Vec2 point) {
  PlayEffect("Stamp put Tap.mp3");
  engine::Sprite* stamp = engine::Sprite::create(getFormatedString(kStampFormat, stampIndex_));
  if (stamp) {
    stamp->setScale(1);
    DrawDab(canvas2_, stamp, canvasPoint(point));
  }
  Appricaition();
}

void Design_Portrait::PlayDrawingSound() {
  if (drawingSound_) return;
  const DrawingSound& sound = eraserMode_                                            ? kEraserSound
                              : (pen_ == Pen::Highlighter || pen_ == Pen::TwoColour) ? kWideSound
                                                                                     : kThinSound;
  drawingSoundId_ = engine::AudioPlayer::instance().playEffect(sound.file);
  drawingSound_ = true;
  scheduleOnce(&Design_Portrait::reset_sfx, sound.guardSeconds);
}

// Dabs one unit apart from the previous point towards `current`: floor(d) of them, the first at
// the previous point and none at `current`, which becomes the previous point. A move of one unit
// or less draws nothing and keeps the previous point, so short moves add up.
void Design_Portrait::StrokeTo(Vec2 current) {
  const Vec2 delta = current - previous_;
  const float d = std::sqrt(delta.x * delta.x + delta.y * delta.y);
  if (!(d > 1)) return;
  const int dabs = static_cast<int>(d);
  auto dabAt = [&](int i) { return canvasPoint(previous_ + delta * (static_cast<float>(i) / d)); };
  auto turn = [](engine::Sprite* dab) { dab->setRotation(static_cast<float>(engine::random32() % 360u)); };

  // Pass 1, canvas 1: the highlighter's and two-colour pen's wide band, or the eraser.
  const bool wideBand = pen_ == Pen::Highlighter || pen_ == Pen::TwoColour;
  engine::Sprite* band = eraserMode_ ? brushDab_.get() : highlighterDab_.get();
  if ((eraserMode_ || wideBand) && band && highlighterTemplate_ && brushTemplate_) {
    band->setScale(eraserMode_ ? brushTemplate_->getScaleX() : highlighterTemplate_->getScaleX());
    band->setColor(highlighterTemplate_->getColor());
    band->setBlendFunc(eraserMode_ ? kEraseBlend : engine::BlendFunc::NORMAL);
    canvas1_->begin();
    for (int i = 0; i < dabs; ++i) {
      turn(band);
      band->setPosition(dabAt(i));
      canvas1_->visit(band);
    }
    canvas1_->end();
  }

  // Pass 2, canvas 2: every pen, and the eraser.
  const bool chalk = pen_ == Pen::Chalk && !eraserMode_;
  engine::Sprite* dab = chalk ? chalkDab_.get() : brushDab_.get();
  if (dab && brushTemplate_) {
    dab->setScale(brushSize_);
    dab->setBlendFunc(eraserMode_ ? kEraseBlend : engine::BlendFunc::NORMAL);
    canvas2_->begin();
    for (int i = 0; i < dabs; ++i) {
      turn(dab);
      dab->setColor(brushTemplate_->getColor());
      if (chalk && (engine::random32() & 1u) == 0) continue;
      dab->setPosition(dabAt(i));
      canvas2_->visit(dab);
    }
    canvas2_->end();
  }
  previous_ = current;
}

void Design_Portrait::ParkTemplates() {
  for (engine::Sprite* t : {brushTemplate_, eraserTemplate_, highlighterTemplate_})
    if (t) t->setPosition(kTemplateParked);
}

void Design_Portrait::reset_sfx(float /*dt*/) { drawingSound_ = false; }

// ---- voices -----------------------------------------------------------------------------------

void Design_Portrait::Start_Vocal(float /*dt*/) { PlayEffect(kStartVoices[engine::random32() & 3u]); }

void Design_Portrait::Appricaition() {
  if (praiseLock_) return;
  praiseLock_ = true;
  scheduleOnce(&Design_Portrait::Vocal_Reset, kPraiseLockSeconds);
  PlayEffect(kCompliments[engine::random32() & 7u]);
}

void Design_Portrait::Vocal_Reset(float /*dt*/) { praiseLock_ = false; }

// ---- the end ----------------------------------------------------------------------------------

void Design_Portrait::Done_Action() {
  SettingPanel::PulseItem(panel_->levelItem, kLevelPulseDelay, kLevelPulseSeconds, kLevelPulseSeconds,
                          kLevelPulseScale);
  ispaintcomplete = true;
  toolMenu_->runAction(engine::MoveBy::create(kToolsLeaveSeconds, Vec2(0, -kToolsLeaveDistance * ScreenFactorY())));
  if (particles_) particles_->ResetParticle(true, onScreen(kBurstAt), kBurstDelay);
}
