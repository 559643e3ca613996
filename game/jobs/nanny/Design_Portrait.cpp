/*
 * Runs a finger-painting screen: strokes collect on two render textures above a picture, and two
 * popups choose the pen, its colour and size, or a stamp. A popup's choice is stored as the
 * texture, tint and scale of template sprites; the first dab of a touch draws the templates
 * themselves, while a longer stroke copies their settings to separate dab sprites. Wide bands go
 * to the lower canvas and the other marks to the upper one, so a pen's core lies on its band, and
 * the eraser works on both. What a touch does depends on shared state: popup visibility, stamp
 * mode, eraser mode and the current pen. Setup has an order too, since the first colour and size
 * are applied to swatches, templates and previews that must exist by then.
 */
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
// No view reported, the promotions left as they are; the layer is not squashed (the picture, the
// panel and the popups are, one by one).
constexpr PanelFrame kFrame = {
    .code = PanelCode::kPainting, .overlays = {{{Overlay::kPanel, 4}, {Overlay::kParticles, 100}}}, .squash = false};
// The popups at 5 cover the tool buttons at 4. The picture and both canvases share 0, so among
// them the order of adding decides what lies on top; the templates at -1 stay below all three.
// kCloseMenuZ counts inside a popup, not in the layer.
constexpr int kToolMenuZ = 4, kTemplateZ = -1, kPopupZ = 5, kCloseMenuZ = 10;

constexpr float kToolButtonY = 225;
constexpr float kPenButtonX = 140, kStampButtonX = 384;
constexpr float kEraserButtonInset = 140;  // from the right edge, in plain units
constexpr float kPenIconScale = 1.5f;
constexpr Vec2 kPenTipOffset{-0.25f, 0.25f};
constexpr engine::Color3B kPenIconColour{255, 225, 190};

// Templates wait here between strokes, far off every canvas.
constexpr Vec2 kTemplateStart{100000, 100000};
constexpr Vec2 kTemplateParked{54544, 456645};
// Set on the highlighter's template, so it shows in the first dab of a touch. StrokeTo copies the
// template's scale and colour to its own dab sprite, but not this opacity.
constexpr uint8_t kFirstHighlighterOpacity = 50;
constexpr float kHighlighterExtraSize = 0.4f;  // the highlighter's band is this much wider
// The size that belongs to the thumb's start: (232 - 143) x 1.2 / 297 is about 0.36. If one of
// these numbers changes, the other has to follow, or the thumb and the brush disagree until the
// first drag.
constexpr float kStartBrushSize = 0.36f;
constexpr float kEraserTurnSeconds = 0.1f;
// The source adds nothing and the canvas keeps (1 - source alpha) of what it had: under an opaque
// brush pixel nothing is left, under one of half alpha half remains. The brush's colour has no
// effect, its alpha is what erases.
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
// The popups already stand where these moves end, so the curves are not seen; what counts is how
// long the moves last.
constexpr float kPopupEaseRate = 0.1f, kStampChosenElasticPeriod = 0.1f;

// Stamp grid: 5 columns, 4 rows.
constexpr float kGridLeft = 164, kGridColumn = 110;
constexpr float kStampTop = 785, kStampRow = 150;
// Shared by the swatches and the stamps. The columns fall at x 164, 274, 384, 494 and 604, which
// are also the places of the five pen tabs.
constexpr int kGridColumns = 5;

// ---- the pen popup ----------------------------------------------------------------------------

// The palettes, colour 1 first.
constexpr engine::Color3B kPaletteA[Design_Portrait::kColourCount] = {
    {255, 255, 255}, {12, 0, 255},  {255, 0, 234}, {255, 144, 0},  {117, 117, 117}, {0, 174, 255}, {222, 81, 210},
    {255, 198, 0},   {255, 0, 0},   {0, 255, 228}, {193, 204, 18}, {255, 234, 0},   {172, 15, 15}, {0, 255, 162},
    {144, 152, 8},   {240, 255, 0}, {0, 0, 0},     {255, 0, 162},  {12, 192, 126},  {255, 84, 0}};
// The band of the two-colour pen, paired by position with the core in palette A: colour 1 is a
// white core on a black band, colour 17 a black core on a white one. Reordering one palette alone
// would break the pairs.
constexpr engine::Color3B kPaletteB[Design_Portrait::kColourCount] = {
    {0, 0, 0},      {217, 86, 5},  {90, 185, 255},  {238, 45, 238},  {182, 182, 182}, {236, 54, 16}, {167, 38, 40},
    {86, 178, 225}, {245, 190, 0}, {144, 141, 142}, {234, 53, 0},    {212, 100, 214}, {190, 165, 0}, {223, 255, 0},
    {207, 220, 0},  {236, 54, 0},  {255, 255, 255}, {117, 144, 150}, {114, 252, 231}, {44, 0, 250}};

// The pen tabs (tags 101 to 105, in the order of Design_Portrait::Pen) along the tab strip.
struct PenTab {
  const char* image;
  float x;
  const char* title;
};
// A tab's tag minus kFirstTabTag is used both as the index here and as the Pen value, so the rows
// must keep the order of the enum.
constexpr PenTab kPenTabs[Design_Portrait::kPenCount] = {
    {"DVPmainBtnPencil.png", 164, "Pencil"},
    {"DVPmainBtnHighlighter.png", 274, "Highlighter"},
    {"DVPmainBtnChalk.png", 384, "Chalk"},
    {"DVPmainBtn2ColorPen.png", 494, "Two Color"},
    {"DVPmainBtnRainbowPen.png", 604, "Multi Color"},
};
constexpr float kTabY = 815;
constexpr Vec2 kTabStripAt{384, 815};

// The colour grids of the first four pens: the swatch picture, tinted in palette A or (the
// two-colour pen's, which shows both colours) as it is.
struct SwatchGrid {
  // For a tinted grid this is one picture shared by all its swatches; for the two-colour grid it
  // is a format that takes the colour number.
  const char* image;
  bool tinted;
};
constexpr SwatchGrid kSwatchGrids[Design_Portrait::kSwatchGridCount] = {
    {"DVPpencilColor.png", true},
    {"DVPhighlighterColor.png", true},
    {"DVPchalkColor.png", true},
    {"DVP2color%d.png", false},
};
// For example, tag 2007 is colour 7 in the highlighter's grid, and 2007 % 1000 gives the 7 back.
// This works as long as a grid has fewer than 1000 colours.
constexpr int kSwatchTagStep = 1000;  // grid g (from 1) tags its swatches g x 1000 + colour
constexpr float kSwatchTop = 725, kSwatchRow = 105;
constexpr const char* kRainbowItemImage = "DVPrainbowPen.png";

// The size slider: the thumb runs from x 232 to 529; the size grows from 0 at x 143 by 1.2 every
// 297 units.
constexpr Vec2 kSliderAt{384, 300};
// Only the height lasts: init moves the thumb to kThumbStartX once the popup is built.
constexpr Vec2 kThumbAt{530, 298};
constexpr Vec2 kPreviewAt{600, 300};
constexpr float kThumbStartX = 232, kThumbLeft = 232, kThumbRight = 529;
// At the right end, x 529, the size is 386 x 1.2 / 297, about 1.56; x 390.5 gives exactly 1.
constexpr double kSizeZeroX = 143, kSizePerUnit = 1.2 / 297;
// Starting values that init replaces when it calls SetBrushSize.
constexpr float kHighlighterPreviewScale = 1.9f, kBrushPreviewScale = 1.5f;

constexpr float kTabPulseSeconds = 0.1f, kTabPulseLow = 1.1f, kTabPulseHigh = 1.2f;
constexpr float kFirstTabPulseLow = 0.95f;
constexpr float kSwatchBounceSeconds = 0.15f, kSwatchBounceScale = 0.9f;
// Outlasts the one-second close that begins with it, so the menus wake up after the popup has
// hidden and a second tap cannot land on a closing popup.
constexpr float kMenusLockedSeconds = 1.5f;
constexpr float kRainbowStepSeconds = 0.005f;

// The rainbow ramp from (255, 0, 0): in each phase one channel (0 red, 1 green, 2 blue) moves by
// one a step until it reaches its end, and the next phase begins; after the sixth the colour is
// red again and the first begins anew. 6 x 255 = 1530 steps a round.
struct RampPhase {
  int channel;
  int step;
  int end;
};
constexpr int kRampPhases = 6;
// The round runs (255, 0, 0), (255, 0, 255), (0, 0, 255), (0, 255, 255), (0, 255, 0), (255, 255,
// 0) and back to (255, 0, 0). Each phase has to start with its channel at the opposite end,
// because the ramp looks for an exact match with `end`.
constexpr RampPhase kRainbowRamp[kRampPhases] = {
    {2, +1, 255}, {0, -1, 0}, {1, +1, 255}, {2, -1, 0}, {0, +1, 255}, {1, -1, 0},
};
constexpr engine::Color3B kPencilIconAfterChoice{250, 225, 190};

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

// Does nothing on null, so a sprite that could not be made costs its tint and not the whole
// screen.
void tint(engine::Node* node, engine::Color3B colour) {
  if (node) node->setColor(colour);
}

void showImage(engine::Sprite* sprite, const char* image) {
  if (sprite) sprite->setTexture(image);
}

// Cell k of a swatch or stamp grid whose first row is at `top`, rows `rowStep` apart, on the screen.
Vec2 gridCell(int k, float top, float rowStep) {
  // Cells fill row by row from the left. Cell 7 of the stamps is column 2, row 1: x 164 + 2 x 110
  // = 384 and y 785 - 150 = 635, before scaling to the screen.
  return ScreenPoint({kGridLeft + kGridColumn * static_cast<float>(k % kGridColumns),
                      top - rowStep * static_cast<float>(k / kGridColumns)});
}

// A scale pair of the tool buttons, which stand squashed to BtnScaleY.
engine::ScaleTo* toolScaleTo(float seconds, float s) { return engine::ScaleTo::create(seconds, s, s * BtnScaleY); }

// There and back again, for good.
engine::Repeat* pulseForever(engine::FiniteTimeAction* there, engine::FiniteTimeAction* back) {
  return engine::Repeat::create(engine::Sequence::create(there, back), engine::Repeat::kForever);
}

// Builds a new action at each call, since Button_Animation starts one on a swatch in every grid
// and an action drives a single node.
engine::Repeat* swatchPulse() {
  return pulseForever(engine::ScaleTo::create(kSwatchPulseSeconds, kSwatchPulseScale),
                      engine::ScaleTo::create(kSwatchPulseSeconds, 1.0f));
}

}  // namespace

// ---- creation ---------------------------------------------------------------------------------

Vec2 Design_Portrait::canvasPoint(Vec2 layerPoint) { return {BtnScaleY * layerPoint.x, layerPoint.y}; }

// Colours count from 1. A number below that gives the first colour and one past the end the last,
// so no index leaves the table.
engine::Color3B Design_Portrait::PaletteA(int colour) { return kPaletteA[std::clamp(colour, 1, kColourCount) - 1]; }

engine::Color3B Design_Portrait::PaletteB(int colour) { return kPaletteB[std::clamp(colour, 1, kColourCount) - 1]; }

// The casts lose nothing: the ramp turns each channel round at 0 and 255, so the ints stay within
// a byte.
engine::Color3B Design_Portrait::getRainbowColour() const {
  return {static_cast<uint8_t>(rainbow_[0]), static_cast<uint8_t>(rainbow_[1]), static_cast<uint8_t>(rainbow_[2])};
}

// The rainbow pen has a single item and no row in swatches_, so it must be answered before the pen
// is used as an index; its colour argument is ignored.
engine::MenuItemImage* Design_Portrait::getSwatch(Pen pen, int colour) const {
  if (pen == Pen::Rainbow) return rainbowItem_;
  return swatches_[static_cast<int>(pen)][std::clamp(colour, 1, kColourCount) - 1];
}

bool Design_Portrait::init() {
  // Everything below hangs on the frame, so a failure here leaves before any node is built.
  if (!InitFrame(kFrame)) return false;
  // Done_Action sets this and nothing else here clears it. Left true, it would make the new screen
  // ignore tool taps and strokes.
  ispaintcomplete = false;
  SettingPanel::HideItem(panelItem(SettingPanel::kNextTag));  // the job's last level
  if (engine::MenuItemImage* done = panelItem(SettingPanel::kDoneTag))
    done->setPosition(kDoneItemX, kPanelRowY + static_cast<float>(I5_Height) * 2.9f);

  const engine::Size win = engine::Director::instance().getWinSize();
  // Added before the canvases, which have the same z, so that the strokes appear over the picture.
  picture_ = createSprite(this, getFormatedString("DVPbg%d.jpg", Selected_Image), win.width / 2, win.height / 2, 0);
  buildToolMenu();
  buildCanvases();
  Create_PaintView();
  Create_StickerView();

  // Needs the swatches that Create_PaintView makes, because it walks the whole array without null
  // checks.
  Button_Animation(1);
  if (sliderThumb_) sliderThumb_->setPositionX(kThumbStartX * ScreenFactorX());
  // Sizes the templates and the previews together, so it has to come after both buildCanvases and
  // Create_PaintView.
  SetBrushSize(kStartBrushSize);
  // The canvases are left out on purpose: canvasPoint passes y through unchanged, so a squashed
  // canvas would show the stroke away from the finger.
  if (isIphone5) {
    for (engine::Node* node : {static_cast<engine::Node*>(picture_), static_cast<engine::Node*>(panel()),
                               static_cast<engine::Node*>(paintView_), static_cast<engine::Node*>(stickerView_)})
      if (node) node->setScaleY(kTallPhoneScaleY);
  }

  scheduleOnce(&Design_Portrait::Start_Vocal, kStartDelay);
  FinishFrame();
  return true;
}

// The three buttons share one callback, which tells them apart by tag. The menu must exist
// already, as the item is added to it here.
engine::MenuItemImage* Design_Portrait::addToolButton(const char* image, int tag, Vec2 position) {
  auto* item =
      engine::MenuItemImage::create(image, image, [this](engine::Ref* sender) { ParentViewMenu_Method(sender); });
  item->setTag(tag);
  item->setPosition(position);
  item->setScale(1, BtnScaleY);
  toolMenu_->addChild(item);
  return item;
}

// The face is a child of the pen button, so it pulses, shrinks and leaves the screen with it. The
// offset is counted from the button's centre, in the button's own units.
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

  penButton_ = addToolButton("DVPblankBtn.png", kPenButtonTag, ScreenPoint({kPenButtonX, kToolButtonY}));
  // The pen is the tool in use at the start, so its button already pulses as HighlightToolButton
  // would make it.
  penButton_->runAction(
      pulseForever(toolScaleTo(kButtonPulseSeconds, kButtonPulseScale), toolScaleTo(kButtonPulseSeconds, 1.0f)));
  stampButton_ = addToolButton("DVPblankBtn.png", kStampButtonTag, ScreenPoint({kStampButtonX, kToolButtonY}));
  eraserButton_ = addToolButton("DVPeraser.png", kEraserButtonTag,
                                {win.width - kEraserButtonInset, kToolButtonY * ScreenFactorY()});

  const engine::Size stampSize = stampButton_->getContentSize();
  stampIcon_ =
      createSprite(stampButton_, getFormatedString(kStampFormat, 1), stampSize.width / 2, stampSize.height / 2);

  penIcon_ = addPenIcon("DVPmainBtnPencil.png", {0, 0});
  if (penIcon_) penIcon_->setColor(kPenIconColour);
  penTip_ = addPenIcon("DVPmainBtnPencilWhite.png", kPenTipOffset);
  // Three pictures stacked in drawing order: ApplyColour tints the core from palette A and the
  // band from palette B, while the outline above them keeps its own colours.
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
    // The canvas is stretched by 1 / BtnScaleY about its centre, and moving the centre by the same
    // factor keeps its left edge at x 0. With a factor of 0.8, canvas x 320 appears at layer x
    // 400, and canvasPoint turns 400 back into 320. Scale, position and canvasPoint must change
    // together.
    canvas->setPosition(win.width / 2 / BtnScaleY, win.height / 2);
    canvas->setScaleX(1 / BtnScaleY);
    addChild(canvas, 0);
    return canvas;
  };

  // Canvas 1 is added first and so lies under canvas 2, which puts wide bands below the brush
  // cores drawn over them.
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
    // One full turn each 0.1 seconds, so the first eraser dab of a touch lands at whatever angle
    // the template has reached.
    eraserTemplate_->setScale(1);
    eraserTemplate_->setBlendFunc(kEraseBlend);
    eraserTemplate_->runAction(engine::RepeatForever::create(engine::RotateBy::create(kEraserTurnSeconds, 360)));
  }

  // The dabs StrokeTo stamps. They are held by the members and not added to the layer, so they
  // need no parking. The brush dab serves both pens and eraser, which is why scale, colour and
  // blend are set again for every stroke.
  highlighterDab_ = engine::Sprite::create("DVPhighLighterBrush.png");
  brushDab_ = engine::Sprite::create("DVPbrush.png");
  chalkDab_ = engine::Sprite::create("DVPbchalkBrush.png");
}

engine::Layer* Design_Portrait::addPopupLayer() {
  engine::Layer* popup = engine::Layer::create();
  addChild(popup, kPopupZ);
  return popup;
}

// Sizes here are in the panel's own units, and the panel is drawn at double scale, so the 150 wide
// title takes up 300. Returns null if the panel, the backing or the label is missing.
engine::Label* Design_Portrait::addTitle(engine::Sprite* panel, const char* text) {
  if (!panel) return nullptr;
  const engine::Size panelSize = panel->getContentSize();
  engine::Sprite* back =
      createSprite(panel, "DVPpopupLabelBack.png", panelSize.width / 2, panelSize.height - kTitleBackInset);
  if (!back) return nullptr;
  const engine::Size backSize = back->getContentSize();
  // The floor of 1 keeps the text box from getting an empty or negative height: a backing 90 tall
  // leaves 40, one of 45 would leave -5.
  engine::Label* title = engine::Label::createWithSystemFont(
      text, kTitleFont, kTitleFontSize, {kTitleWidth, std::max(1.0f, backSize.height - kTitleHeightInset)},
      engine::TextHAlignment::Center, engine::TextVAlignment::Center);
  if (!title) return nullptr;
  title->setTextColor(kTitleColour);
  // Longer titles such as "Multi Color" are made smaller to fit the fixed box, as the same label
  // is reused for every pen.
  title->setOverflow(engine::Label::Overflow::Shrink);
  title->setPosition(backSize.width / 2, backSize.height / 2);
  back->addChild(title);
  return title;
}

// Hands the item back through the reference because Sticker_Close_Method animates it. The item
// stays at the menu's origin, and the menu is what gets placed.
engine::Menu* Design_Portrait::addCloseButton(engine::Layer* popup, engine::MenuItemImage*& item,
                                              void (Design_Portrait::*handler)(engine::Ref*)) {
  item = engine::MenuItemImage::create("dressupPanelClose.png", "dressupPanelClose.png",
                                       [this, handler](engine::Ref* sender) { (this->*handler)(sender); });
  engine::Menu* menu = engine::Menu::create(item);
  menu->setPosition(ScreenPoint(kCloseMenuAt));
  popup->addChild(menu, kCloseMenuZ);
  return menu;
}

void Design_Portrait::Create_PaintView() {
  const engine::Size win = engine::Director::instance().getWinSize();
  paintView_ = addPopupLayer();
  createSprite(paintView_, "Complete_PopupBg.png", win.width / 2, win.height / 2);
  engine::Sprite* panel = createSprite(paintView_, "DVPpopupBg.png", kPaintPanelAt);
  if (panel) panel->setScale(kPopupPanelScale);
  paintTitle_ = addTitle(panel, kPenTabs[0].title);
  addCloseButton(paintView_, paintClose_, &Design_Portrait::Paint_Close_Method);

  createSprite(paintView_, "DVPsizeSlider.png", ScreenPoint(kSliderAt));
  highlighterPreview_ = createSprite(paintView_, "DVPhighLighterBrush.png", ScreenPoint(kPreviewAt));
  if (highlighterPreview_) {
    highlighterPreview_->setScale(kHighlighterPreviewScale / BtnScaleY);
    highlighterPreview_->setVisible(false);
  }
  brushPreview_ = createSprite(paintView_, "DVPbrush.png", ScreenPoint(kPreviewAt));
  if (brushPreview_) brushPreview_->setScale(kBrushPreviewScale / BtnScaleY);
  sliderThumb_ = createSprite(paintView_, "DVPsizeSliderBtn.png", ScreenPoint(kThumbAt));
  buildPenTabs();
  buildColourGrids();

  // Walks all tabs and grids without null checks, so both must be complete. It leaves every grid
  // hidden and disabled; the lines below then bring back the pencil's alone.
  PaintView_HideAll();
  tabs_[0]->runAction(pulseForever(engine::ScaleTo::create(kTabPulseSeconds, kFirstTabPulseLow),
                                   engine::ScaleTo::create(kTabPulseSeconds, 1.0f)));
  grids_[0]->setVisible(true);
  grids_[0]->setEnabled(true);
  paintView_->setPosition(0, 0);
  paintView_->setVisible(false);
}

void Design_Portrait::buildPenTabs() {
  createSprite(paintView_, "DVPpencilPanel.png", ScreenPoint(kTabStripAt));
  tabMenu_ = engine::Menu::create();
  tabMenu_->setPosition(0, 0);
  paintView_->addChild(tabMenu_);
  for (int p = 0; p < kPenCount; ++p) {
    auto* tab = engine::MenuItemImage::create(kPenTabs[p].image, kPenTabs[p].image,
                                              [this](engine::Ref* sender) { Main_Button_Method(sender); });
    tab->setTag(kFirstTabTag + p);
    tab->setPosition(ScreenPoint({kPenTabs[p].x, kTabY}));
    tabMenu_->addChild(tab);
    tabs_[p] = tab;
  }
}

// Each grid is a menu at the window centre, so a swatch stands at its place minus half the window.
void Design_Portrait::buildColourGrids() {
  using Handler = void (Design_Portrait::*)(engine::Ref*);
  // Indexed by pen, so the order has to match the Pen values and kPenTabs.
  constexpr Handler kHandlers[kPenCount] = {
      &Design_Portrait::Pencil_Color_Menu_Method,  &Design_Portrait::Highlighter_Color_Menu_Method,
      &Design_Portrait::Chalk_Color_Menu_Method,   &Design_Portrait::TwoColor_Color_Menu_Method,
      &Design_Portrait::Rainbow_Color_Menu_Method,
  };
  const engine::Size win = engine::Director::instance().getWinSize();
  const Vec2 halfWindow(win.width / 2, win.height / 2);
  for (int p = 0; p < kPenCount; ++p) {
    grids_[p] = engine::Menu::create();
    paintView_->addChild(grids_[p]);
    const Handler handler = kHandlers[p];
    auto callback = [this, handler](engine::Ref* sender) { (this->*handler)(sender); };
    // One item in the middle of the window instead of a grid, since this pen makes its own
    // colours. Skipping the rest also keeps the index inside kSwatchGrids and swatches_, which
    // have no rainbow row.
    if (p == static_cast<int>(Pen::Rainbow)) {
      rainbowItem_ = engine::MenuItemImage::create(kRainbowItemImage, kRainbowItemImage, callback);
      rainbowItem_->setTag(kRainbowItemTag);
      rainbowItem_->setPosition(0, 0);
      grids_[p]->addChild(rainbowItem_);
      continue;
    }
    const SwatchGrid& grid = kSwatchGrids[p];
    for (int k = 0; k < kColourCount; ++k) {
      const int colour = k + 1;
      const std::string image = grid.tinted ? std::string(grid.image) : getFormatedString(grid.image, colour);
      auto* swatch = engine::MenuItemImage::create(image, image, callback);
      swatch->setTag((p + 1) * kSwatchTagStep + colour);
      swatch->setPosition(gridCell(k, kSwatchTop, kSwatchRow) - halfWindow);
      if (grid.tinted) swatch->setColor(PaletteA(colour));
      grids_[p]->addChild(swatch);
      swatches_[p][k] = swatch;
    }
  }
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
    // Stamps are numbered from 1, so the tag minus the base is the very number that goes into the
    // picture's file name.
    stamp->setTag(kStampTagBase + k + 1);
    stamp->setPosition(gridCell(k, kStampTop, kStampRow));
    stampMenu_->addChild(stamp);
    stamps_[k] = stamp;
  }
  stamps_[0]->runAction(swatchPulse());

  stickerView_->setPosition(0, 0);
  stickerView_->setVisible(false);
}

// ---- tool buttons ---------------------------------------------------------------------------

bool Design_Portrait::isPopupShown() const {
  // A closing popup counts as shown until its Hide action runs, so the tool buttons and the canvas
  // stay inactive until it is gone.
  return (paintView_ && paintView_->isVisible()) || (stickerView_ && stickerView_->isVisible());
}

// Counts the actions of the popup node itself; a pulsing swatch or tab inside it does not make it
// count as moving.
bool Design_Portrait::isMoving(const engine::Node* popup) { return popup->getNumberOfRunningActions() > 0; }

// The move goes from the origin to the origin: it shows nothing, but keeps isMoving true for half
// a second, so the tap that opened the popup cannot also choose something in it.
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
    // The pulse has to stop before the scale is set, or its next frame would overwrite the resting
    // size.
    other->stopAllActions();
    other->setScale(kButtonRestScale, kButtonRestScale * BtnScaleY);
  }
}

void Design_Portrait::ParentViewMenu_Method(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::MenuItemImage*>(sender);
  // A shown popup also blocks the tools behind it, so the two popups cannot be open together.
  if (!item || ispaintcomplete || isPopupShown()) return;
  auto bounce = [item] {
    item->runAction(engine::Sequence::create(toolScaleTo(kButtonBounceSeconds, kButtonBounceScale),
                                             toolScaleTo(kButtonBounceSeconds, 1.0f)));
  };
  switch (item->getTag()) {
    // Both buttons open a popup and differ only in which one and in stamp mode. The mode changes
    // at once, so closing the popup without a choice still leaves the new tool in use, with the
    // last stamp or pen.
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
    // Opens no popup. pen_ keeps the pen chosen before, so the drawing code has to test
    // eraserMode_ ahead of it.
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
  // Read by PlaceStamp at the next touch; stamp mode itself was switched on when the popup opened.
  stampIndex_ = item->getTag() - kStampTagBase;
  // Clears every stamp instead of tracking the old choice, so that the new one is left as the only
  // one pulsing.
  for (engine::MenuItemImage* stamp : stamps_) {
    stamp->stopAllActions();
    stamp->setScale(1, 1);
  }
  item->runAction(swatchPulse());
  if (stampIcon_) stampIcon_->setTexture(getFormatedString(kStampFormat, stampIndex_));
  SceneTapSound();
  // Closes in half the time of ClosePopup but by the same rule: Hide comes last, and the running
  // move keeps further taps out until then.
  stickerView_->runAction(engine::Sequence::create(
      engine::EaseElasticOut::create(engine::MoveTo::create(kStampChosenCloseSeconds, Vec2(0, 0)),
                                     kStampChosenElasticPeriod),
      engine::Hide::create()));
}

// Leaves stampIndex_ and stamp mode alone, so the next touch on the picture puts down the stamp
// chosen last.
void Design_Portrait::Sticker_Close_Method(engine::Ref* /*sender*/) {
  if (isMoving(stickerView_)) return;
  ispaintviewopen = false;
  stickerClose_->runAction(engine::Sequence::create(engine::ScaleTo::create(kCloseBounceSeconds, kCloseBounceScale),
                                                    engine::ScaleTo::create(kCloseBounceSeconds, 1.0f)));
  TapSound();
  ClosePopup(stickerView_);
}

void Design_Portrait::Paint_Close_Method(engine::Ref* /*sender*/) {
  // Comes before the check for movement, so this tap stops the timed colour change even when the
  // rest is ignored. The rainbow pen still changes colour while drawing, as StrokeTo advances the
  // ramp itself.
  unschedule(&Design_Portrait::Change_Color_Scheduler);
  if (isMoving(paintView_)) return;
  ispaintviewopen = false;
  TapSound();
  ClosePopup(paintView_);
}

// ---- the pen popup's handlers ---------------------------------------------------------------

void Design_Portrait::PaintView_HideAll() {
  // Stops the pulses before resetting the scale, so no tab stays caught at an in-between size when
  // another is chosen.
  for (engine::MenuItemImage* tab : tabs_) {
    tab->stopAllActions();
    tab->setScale(1, 1);
  }
  for (engine::Menu* grid : grids_) {
    grid->setVisible(false);
    grid->setEnabled(false);
  }
  // Most pens draw no band; SelectPenTab shows this again for the highlighter and the two-colour
  // pen.
  if (highlighterPreview_) highlighterPreview_->setVisible(false);
  // Without this the ramp would go on tinting the brush after a switch from the rainbow tab and
  // overwrite the new pen's colour.
  unschedule(&Design_Portrait::Change_Color_Scheduler);
}

// Stops taps on the tabs and colours after a choice; ChooseColour schedules EnableAllMenu to lift
// the lock.
void Design_Portrait::DisableAllMenu() {
  tabMenu_->setEnabled(false);
  for (engine::Menu* grid : grids_) grid->setEnabled(false);
}

void Design_Portrait::EnableAllMenu(float /*dt*/) {
  tabMenu_->setEnabled(true);
  for (engine::Menu* grid : grids_) grid->setEnabled(true);
}

// Marks the same colour in all four grids, so whichever tab is opened next already shows the
// colour in use. All swatches are reset first because the old choice is not looked up.
void Design_Portrait::Button_Animation(int colour) {
  for (auto& grid : swatches_) {
    for (engine::MenuItemImage* swatch : grid) {
      swatch->stopAllActions();
      swatch->setScale(1);
    }
  }
  const int index = std::clamp(colour, 1, kColourCount) - 1;
  for (auto& grid : swatches_) grid[index]->runAction(swatchPulse());
  // Stored as given, not clamped; the palettes clamp again whenever they read it.
  colourIndex_ = colour;
}

// Pencil, highlighter and chalk share the one icon, whose picture is swapped, and the pencil adds
// a tip in the chosen colour. The two-colour faces go on and off together.
void Design_Portrait::ShowPenFaces(bool icon, bool tip, bool twoColour, bool rainbow) {
  auto show = [](engine::Node* face, bool on) {
    if (face) face->setVisible(on);
  };
  show(penIcon_, icon);
  show(penTip_, tip);
  show(twoColourCore_, twoColour);
  show(twoColourBand_, twoColour);
  show(twoColourOutline_, twoColour);
  show(rainbowIcon_, rainbow);
}

void Design_Portrait::Main_Button_Method(engine::Ref* sender) {
  auto* tab = dynamic_cast<engine::MenuItemImage*>(sender);
  const int p = tab ? tab->getTag() - kFirstTabTag : -1;
  // Has to leave before PaintView_HideAll, or an ignored tap would leave the popup with no grid at
  // all. A sender that is not a menu item gives -1 and ends here too.
  if (p < 0 || p >= kPenCount || isMoving(paintView_)) return;
  PaintView_HideAll();
  TapSound();
  // Runs after PaintView_HideAll, which stops the actions of every tab, this one included.
  tab->runAction(pulseForever(engine::ScaleTo::create(kTabPulseSeconds, kTabPulseLow),
                              engine::ScaleTo::create(kTabPulseSeconds, kTabPulseHigh)));
  SelectPenTab(static_cast<Pen>(p));
  Button_Animation(colourIndex_);
}

// What a tab sets: the popup's title, the pen button's faces, the templates' pictures, and the
// colours a choice of the colour in use would set; its grid shows. Every tab leaves stamp mode.
void Design_Portrait::SelectPenTab(Pen pen) {
  const int p = static_cast<int>(pen);
  if (paintTitle_) paintTitle_->setString(kPenTabs[p].title);
  // The template and the preview get the same picture, so the preview beside the slider shows the
  // brush that will draw.
  auto brushes = [this](const char* image) {
    showImage(brushTemplate_, image);
    showImage(brushPreview_, image);
  };
  auto showHighlighterPreview = [this] {
    if (highlighterPreview_) highlighterPreview_->setVisible(true);
  };
  switch (pen) {
    case Pen::Pencil:
      showImage(penIcon_, kPenTabs[p].image);
      brushes("DVPbrush.png");
      ShowPenFaces(true, true, false, false);
      break;
    case Pen::Highlighter:
      showImage(penIcon_, kPenTabs[p].image);
      brushes("DVPbrush.png");
      showHighlighterPreview();
      ShowPenFaces(true, false, false, false);
      break;
    case Pen::Chalk:
      showImage(penIcon_, kPenTabs[p].image);
      brushes("DVPbchalkBrush.png");
      ShowPenFaces(true, false, false, false);
      break;
    // The icon's picture is left alone because this pen hides it and shows its three faces
    // instead.
    case Pen::TwoColour:
      brushes("DVPbrush.png");
      showHighlighterPreview();
      ShowPenFaces(false, false, true, false);
      break;
    case Pen::Rainbow:
      brushes("DVPbrush.png");
      ShowPenFaces(false, false, false, true);
      // Runs the ramp in the popup, so the preview changes colour before anything is drawn.
      // Choosing another tab or tapping the close button stops it.
      schedule(&Design_Portrait::Change_Color_Scheduler, kRainbowStepSeconds);
      break;
  }
  // Also makes this the current pen, so a tab followed by the close button is enough to change
  // pens, in the colour already in use.
  ApplyColour(pen, colourIndex_);
  // The tab shows the pencil in its own shade; a colour choice tints it a touch redder.
  if (pen == Pen::Pencil) tint(penIcon_, kPenIconColour);
  stampMode_ = false;
  // Undoes PaintView_HideAll for this one grid; the others stay hidden.
  grids_[p]->setVisible(true);
  grids_[p]->setEnabled(true);
}

void Design_Portrait::Pencil_Color_Menu_Method(engine::Ref* sender) { ChooseColour(sender, Pen::Pencil); }
void Design_Portrait::Highlighter_Color_Menu_Method(engine::Ref* sender) { ChooseColour(sender, Pen::Highlighter); }
void Design_Portrait::Chalk_Color_Menu_Method(engine::Ref* sender) { ChooseColour(sender, Pen::Chalk); }
void Design_Portrait::TwoColor_Color_Menu_Method(engine::Ref* sender) { ChooseColour(sender, Pen::TwoColour); }
void Design_Portrait::Rainbow_Color_Menu_Method(engine::Ref* sender) { ChooseColour(sender, Pen::Rainbow); }

// A colour choice closes the pen popup, unless the popup is still moving: then the swatches do
// nothing, while the rainbow item still takes its pen and locks the menus but leaves the popup
// (and `ispaintviewopen`) as they are.
void Design_Portrait::ChooseColour(engine::Ref* sender, Pen pen) {
  auto* item = dynamic_cast<engine::MenuItemImage*>(sender);
  if (!item) return;
  const bool moving = isMoving(paintView_);
  if (moving && pen != Pen::Rainbow) return;
  SceneTapSound();
  if (pen != Pen::Rainbow || item->getTag() == kRainbowItemTag) {
    item->runAction(engine::Sequence::create(engine::ScaleTo::create(kSwatchBounceSeconds, kSwatchBounceScale),
                                             engine::ScaleTo::create(kSwatchBounceSeconds, 1.0f)));
  }
  // The rainbow item's tag holds no colour, so the current one is kept and is still there when the
  // player returns to another pen.
  const int colour = pen == Pen::Rainbow ? colourIndex_ : item->getTag() % kSwatchTagStep;
  ApplyColour(pen, colour);
  // While the popup moves, an action is already running on it; a second close on top would hide a
  // popup that is just opening.
  if (!moving) {
    ispaintviewopen = false;
    ClosePopup(paintView_);
  }
  DisableAllMenu();
  scheduleOnce(&Design_Portrait::EnableAllMenu, kMenusLockedSeconds);
  stampMode_ = false;
  // The rainbow pen changes no colour, so the marks in the other grids are already right.
  if (pen != Pen::Rainbow) Button_Animation(colour);
}

void Design_Portrait::ApplyColour(Pen pen, int colour) {
  const engine::Color3B a = PaletteA(colour), b = PaletteB(colour);
  switch (pen) {
    case Pen::Pencil:
      tint(brushTemplate_, a);
      tint(brushPreview_, a);
      tint(penTip_, a);
      tint(penIcon_, kPencilIconAfterChoice);
      break;
    case Pen::Highlighter:
      // The highlighter draws a white core on canvas 2 over a coloured band on canvas 1, so the
      // chosen colour goes to the band's template and the brush must lose the tint of the pen
      // before it.
      tint(brushTemplate_, engine::Color3B::WHITE);
      tint(brushPreview_, engine::Color3B::WHITE);
      tint(highlighterTemplate_, a);
      tint(highlighterPreview_, a);
      tint(penIcon_, a);
      break;
    case Pen::Chalk:
      tint(brushTemplate_, a);
      tint(brushPreview_, a);
      tint(penIcon_, a);
      break;
    case Pen::TwoColour:
      tint(brushTemplate_, a);
      tint(brushPreview_, a);
      // The band takes palette B, the core palette A, both at the same colour number; the pen
      // button's core and band below follow the same split.
      tint(highlighterTemplate_, b);
      tint(highlighterPreview_, b);
      tint(twoColourCore_, a);
      tint(twoColourBand_, b);
      break;
    case Pen::Rainbow:
      break;  // the ramp goes on if the tab started it
  }
  pen_ = pen;
}

// One step of the ramp, called by the timer and also by StrokeTo for each rainbow dab. The new
// colour goes into the brush template, where StrokeTo picks it up.
void Design_Portrait::Change_Color_Scheduler(float /*dt*/) {
  if (rainbowPhase_ >= 1 && rainbowPhase_ <= kRampPhases) {
    const RampPhase& phase = kRainbowRamp[rainbowPhase_ - 1];
    int& channel = rainbow_[phase.channel];
    channel += phase.step;
    // The steps are of one, so the end is met exactly and not jumped over. Phase 3 goes to 3 % 6 +
    // 1 = 4, and phase 6 to 6 % 6 + 1 = 1.
    if (channel == phase.end) rainbowPhase_ = rainbowPhase_ % kRampPhases + 1;
  }
  tint(brushTemplate_, getRainbowColour());
  tint(brushPreview_, getRainbowColour());
}

// Called during a slider drag, which starts only if the thumb exists, so the thumb is used
// unchecked. A finger at x 600 is held to 529 and gives the largest size, about 1.56.
void Design_Portrait::MoveSlider(float layerX) {
  const float x = std::clamp(layerX, kThumbLeft, kThumbRight);
  sliderThumb_->setPositionX(x);
  SetBrushSize(static_cast<float>((static_cast<double>(x) - kSizeZeroX) * kSizePerUnit));
}

// Keeps the tools in step: a size of 0.36 makes the brush and eraser 0.36 and the band 0.76. The
// previews are divided by BtnScaleY because the canvases widen each dab by that factor.
void Design_Portrait::SetBrushSize(float size) {
  brushSize_ = size;
  if (eraserTemplate_) eraserTemplate_->setScale(size);
  if (highlighterTemplate_) highlighterTemplate_->setScale(size + kHighlighterExtraSize);
  if (brushTemplate_) brushTemplate_->setScale(size);
  if (highlighterPreview_) highlighterPreview_->setScale((size + kHighlighterExtraSize) / BtnScaleY);
  if (brushPreview_) brushPreview_->setScale(size / BtnScaleY);
}

// ---- touches: the stroke engine -------------------------------------------------------------

bool Design_Portrait::onTouchesBegan(engine::Touch* touch, engine::Event* /*event*/) {
  // Set before any return, since StrokeTo draws from this point; an old value would join the new
  // stroke to the end of the last one.
  previous_ = touchPoint();
  if (ispaintcomplete) return true;
  // The test is made in the popup's own space, because on tall screens the popup is squashed and
  // layer coordinates would miss the thumb.
  if (paintView_->isVisible() && sliderThumb_ &&
      sliderThumb_->getBoundingBox().containsPoint(paintView_->convertToNodeSpace(touch->getLocation()))) {
    sliderDrag_ = true;
    SceneTapSound();
  }
  if (isPopupShown()) return true;
  // One stamp per touch, placed as the finger goes down; onTouchesMoved returns early in this
  // mode, so dragging does not smear it.
  if (stampMode_) {
    PlaceStamp(touchPoint());
    return true;
  }
  // The panel is out of the way while drawing; onTouchesEnded brings it back.
  ShowPanel(false);
  DrawFirstDab(touchPoint());
  return true;
}

void Design_Portrait::onTouchesMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  if (ispaintcomplete || stampMode_) return;
  // The slider lies inside the popup, so it has to be served before the check that stops drawing
  // while a popup is shown.
  if (sliderDrag_ && paintView_->isVisible()) MoveSlider(touchPoint().x);
  if (isPopupShown()) return;
  current_ = touchPoint();
  PlayDrawingSound();
  StrokeTo(current_);
}

void Design_Portrait::onTouchesEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  LogTouchPoint();
  // Runs for every touch, even after the painting is done, so no template or drag is left over
  // from a touch that was down at that moment.
  ParkTemplates();
  sliderDrag_ = false;
  ShowPanel(true);
  // The sound ends with the finger, not with the file. Clearing the flag lets the next stroke
  // start its sound at once instead of waiting for reset_sfx.
  engine::AudioPlayer::instance().stopEffect(drawingSoundId_);
  drawingSound_ = false;
}

// The position is in canvas coordinates, so callers convert with canvasPoint first. The canvas
// keeps its pixels from one call to the next, which is how a painting builds up; the sprite is
// free to move afterwards.
void Design_Portrait::DrawDab(engine::RenderTexture* canvas, engine::Sprite* dab, Vec2 canvasAt) {
  if (!dab) return;
  dab->setPosition(canvasAt);
  canvas->begin();
  canvas->visit(dab);
  canvas->end();
}

void Design_Portrait::DrawFirstDab(Vec2 point) {
  // Makes a plain tap leave a dot, since StrokeTo draws nothing for moves of one unit or less.
  const Vec2 at = canvasPoint(point);
  // Both canvases are erased, because a mark may have its band on one and its core on the other.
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
    // The stamp becomes part of canvas 2 like any brush dab: later strokes cover it and the eraser
    // removes it.
    DrawDab(canvas2_, stamp, canvasPoint(point));
  }
  Appricaition();
}

// Moves arrive far faster than a sound plays, so the flag lets one start and ignores the rest
// until reset_sfx clears it. A long stroke therefore repeats its sound at the guard's interval,
// for example every 0.55 seconds with the pencil.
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
// or less draws nothing and keeps the previous point, so short moves add up. Dabs are stamped (a
// few turns of each brush, on half pixels): the same to the eye, and cheap enough for a phone.
void Design_Portrait::StrokeTo(Vec2 current) {
  const Vec2 delta = current - previous_;
  const float d = std::sqrt(delta.x * delta.x + delta.y * delta.y);
  // Written as a negation so that a distance that is not a number also returns here, before it
  // could be turned into a count.
  if (!(d > 1)) return;
  // From (100, 100) to (103, 104) the distance is 5, so five dabs fall at (100, 100), (100.6,
  // 100.8) and so on to (102.4, 103.2). The end point gets its dab as the first of the next move.
  const int dabs = static_cast<int>(d);
  auto dabAt = [&](int i) { return canvasPoint(previous_ + delta * (static_cast<float>(i) / d)); };
  auto turn = [](engine::Sprite* dab) { dab->setRotation(static_cast<float>(engine::random32() % 360u)); };

  // Pass 1, canvas 1: the highlighter's and two-colour pen's wide band, or the eraser.
  const bool wideBand = pen_ == Pen::Highlighter || pen_ == Pen::TwoColour;
  // The eraser borrows the small brush in place of the wide band's, so it clears the same width on
  // both canvases.
  engine::Sprite* band = eraserMode_ ? brushDab_.get() : highlighterDab_.get();
  // Both templates are required because the lines below read the scale of one or the other and the
  // colour of the highlighter's.
  if ((eraserMode_ || wideBand) && band && highlighterTemplate_ && brushTemplate_) {
    band->setScale(eraserMode_ ? brushTemplate_->getScaleX() : highlighterTemplate_->getScaleX());
    band->setColor(highlighterTemplate_->getColor());
    // Must be set every time: the brush dab is shared, and a blend left from erasing would make
    // the next pen rub out instead of paint.
    band->setBlendFunc(eraserMode_ ? kEraseBlend : engine::BlendFunc::NORMAL);
    canvas1_->begin();
    for (int i = 0; i < dabs; ++i) {
      turn(band);
      band->setPosition(dabAt(i));
      canvas1_->stamp(band);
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
    const bool rainbow = pen_ == Pen::Rainbow && !eraserMode_;
    for (int i = 0; i < dabs; ++i) {
      turn(dab);
      // One ramp step per dab ties the colour to the length drawn: about 255 units make one phase
      // and 1530 the whole round. It has to come before the colour is read from the template.
      if (rainbow) Change_Color_Scheduler(0);
      dab->setColor(brushTemplate_->getColor());
      // Chalk drops about half its dabs at random, which leaves gaps and gives the line its grain.
      if (chalk && (engine::random32() & 1u) == 0) continue;
      dab->setPosition(dabAt(i));
      canvas2_->stamp(dab);
    }
    canvas2_->end();
  }
  // Moves on to the finger's real position, though the last dab fell short of it, so the next move
  // starts there and closes the gap.
  previous_ = current;
}

void Design_Portrait::ParkTemplates() {
  // DrawDab leaves a template, which is a child of the layer, at the place where it was last
  // drawn, so each is moved away when the touch ends.
  for (engine::Sprite* t : {brushTemplate_, eraserTemplate_, highlighterTemplate_})
    if (t) t->setPosition(kTemplateParked);
}

void Design_Portrait::reset_sfx(float /*dt*/) { drawingSound_ = false; }

// ---- voices -----------------------------------------------------------------------------------

void Design_Portrait::Start_Vocal(float /*dt*/) { PlayEffect(kStartVoices[engine::random32() & 3u]); }

// Several stamps within three seconds earn one compliment, so voices do not pile up. The mask 7
// yields 0 to 7, so the table must keep its eight entries.
void Design_Portrait::Appricaition() {
  if (praiseLock_) return;
  praiseLock_ = true;
  scheduleOnce(&Design_Portrait::Vocal_Reset, kPraiseLockSeconds);
  PlayEffect(kCompliments[engine::random32() & 7u]);
}

void Design_Portrait::Vocal_Reset(float /*dt*/) { praiseLock_ = false; }

// ---- the end ----------------------------------------------------------------------------------

void Design_Portrait::Done_Action() {
  SettingPanel::PulseItem(panelItem(SettingPanel::kLevelTag), kLevelPulseDelay, kLevelPulseSeconds, kLevelPulseSeconds,
                          kLevelPulseScale);
  // From here new touches draw nothing and tool taps are ignored, which keeps the finished picture
  // as it is.
  ispaintcomplete = true;
  // The buttons are children of this menu and leave with it; the distance is several screen
  // heights, so they are out of sight well before the second is over.
  toolMenu_->runAction(engine::MoveBy::create(kToolsLeaveSeconds, Vec2(0, -kToolsLeaveDistance * ScreenFactorY())));
  if (particles()) particles()->ResetParticle(true, ScreenPoint(kBurstAt), kBurstDelay);
}
