#pragma once
// The painting of level 5: the picture chosen in the picture choice, painted over with pens, an
// eraser and stamps. Paint goes into two window-sized canvases above the picture (canvas 1 under,
// canvas 2 over): a stroke is a row of brush images ("dabs") one unit apart. Three buttons at
// the bottom open the pen popup, open the stamp popup or switch to the eraser. The level ends
// with the settings panel's done item: painting locks, the tool buttons leave, a burst plays and
// the panel's level item pulses.
//
// The canvases are stretched by 1 / BtnScaleY about x = 480, so a touch at (x, y) is drawn at
// (BtnScaleY x, y) and shows under the finger.
#include "engine/core/Ref.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "screens/PanelScene.h"

class Design_Portrait : public PanelSceneOf<Design_Portrait> {
 public:
  static constexpr int kPenButtonTag = 2500;
  static constexpr int kStampButtonTag = 2501;
  static constexpr int kEraserButtonTag = 2502;
  static constexpr int kStampTagBase = 6000;  // + stamp index
  static constexpr int kStampCount = 20;
  static constexpr int kColourCount = 20;
  // The pen popup: tabs 101 to 105, the swatches of grid g (1 pencil to 4 two-colour) tagged
  // g x 1000 + colour, the rainbow pen's one item 5000.
  static constexpr int kFirstTabTag = 101;
  static constexpr int kPenCount = 5;
  static constexpr int kSwatchGridCount = 4;
  static constexpr int kRainbowItemTag = 5000;

  // The pen in use: exactly one at a time.
  enum class Pen { Pencil, Highlighter, Chalk, TwoColour, Rainbow };

  bool init() override;

  bool onTouchesBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

  // The settings panel's done item: the painting is finished.
  void Done_Action() override;

  // The three tool buttons.
  void ParentViewMenu_Method(engine::Ref* sender);
  // A spoken compliment, at most one every 3 s.
  void Appricaition();
  void Vocal_Reset(float dt);
  void reset_sfx(float dt);
  void Start_Vocal(float dt);

  // The popups.
  void Create_PaintView();
  void Create_StickerView();
  void Sticker_Method(engine::Ref* sender);
  void Sticker_Close_Method(engine::Ref* sender);
  void Paint_Close_Method(engine::Ref* sender);
  // The pen tabs, and the colour choices of each pen's grid.
  void Main_Button_Method(engine::Ref* sender);
  void Pencil_Color_Menu_Method(engine::Ref* sender);
  void Highlighter_Color_Menu_Method(engine::Ref* sender);
  void Chalk_Color_Menu_Method(engine::Ref* sender);
  void TwoColor_Color_Menu_Method(engine::Ref* sender);
  void Rainbow_Color_Menu_Method(engine::Ref* sender);
  // The swatch of colour `colour` pulses in every grid, and it becomes the colour index.
  void Button_Animation(int colour);
  void PaintView_HideAll();
  void DisableAllMenu();
  void EnableAllMenu(float dt);
  // One step of the rainbow ramp, applied to the brush template and its preview.
  void Change_Color_Scheduler(float dt);

  // ---- what the scene shows and holds --------------------------------------------------------
  engine::Sprite* getPicture() const { return picture_; }
  engine::Menu* getToolMenu() const { return toolMenu_; }
  engine::MenuItemImage* getPenButton() const { return penButton_; }
  engine::MenuItemImage* getStampButton() const { return stampButton_; }
  engine::MenuItemImage* getEraserButton() const { return eraserButton_; }
  engine::Sprite* getStampIcon() const { return stampIcon_; }
  engine::RenderTexture* getCanvas(int which) const { return which == 1 ? canvas1_ : canvas2_; }  // 1 or 2
  engine::Sprite* getBrushTemplate() const { return brushTemplate_; }
  engine::Sprite* getHighlighterTemplate() const { return highlighterTemplate_; }
  engine::Sprite* getEraserTemplate() const { return eraserTemplate_; }
  engine::Layer* getPaintView() const { return paintView_; }
  engine::Layer* getStickerView() const { return stickerView_; }
  engine::Label* getPaintTitle() const { return paintTitle_; }
  engine::MenuItemImage* getPaintCloseButton() const { return paintClose_; }
  engine::MenuItemImage* getStickerCloseButton() const { return stickerClose_; }
  engine::MenuItemImage* getStamp(int index) const { return stamps_[index - 1]; }  // 1 to 20
  engine::MenuItemImage* getTab(Pen pen) const { return tabs_[static_cast<int>(pen)]; }
  engine::Menu* getTabMenu() const { return tabMenu_; }
  engine::Menu* getGrid(Pen pen) const { return grids_[static_cast<int>(pen)]; }
  // Swatch `colour` (1 to 20) of a pen's grid; the rainbow pen's one item for any colour.
  engine::MenuItemImage* getSwatch(Pen pen, int colour) const;
  engine::Sprite* getSliderThumb() const { return sliderThumb_; }
  engine::Sprite* getBrushPreview() const { return brushPreview_; }
  engine::Sprite* getHighlighterPreview() const { return highlighterPreview_; }
  // The pen button's faces.
  engine::Sprite* getPenIcon() const { return penIcon_; }
  engine::Sprite* getPenTip() const { return penTip_; }
  engine::Sprite* getTwoColourCore() const { return twoColourCore_; }
  engine::Sprite* getTwoColourBand() const { return twoColourBand_; }
  engine::Sprite* getTwoColourOutline() const { return twoColourOutline_; }
  engine::Sprite* getRainbowIcon() const { return rainbowIcon_; }

  Pen getPen() const { return pen_; }
  bool isStampMode() const { return stampMode_; }
  bool isEraserMode() const { return eraserMode_; }
  int getColourIndex() const { return colourIndex_; }
  int getStampIndex() const { return stampIndex_; }
  float getBrushSize() const { return brushSize_; }
  engine::Color3B getRainbowColour() const;
  int getRainbowPhase() const { return rainbowPhase_; }

  // The palettes, colour 1 to 20: A colours the pens, B the two-colour pen's outer band.
  static engine::Color3B PaletteA(int colour);
  static engine::Color3B PaletteB(int colour);

  // A touch point of this layer in a canvas.
  static engine::Vec2 canvasPoint(engine::Vec2 layerPoint);

 private:
  void buildToolMenu();
  void buildCanvases();
  engine::MenuItemImage* addToolButton(const char* image, int tag, engine::Vec2 position);
  engine::Sprite* addPenIcon(const char* image, engine::Vec2 offset);
  engine::Layer* addPopupLayer();
  engine::Menu* addCloseButton(engine::Layer* popup, engine::MenuItemImage*& item,
                               void (Design_Portrait::*handler)(engine::Ref*));
  engine::Label* addTitle(engine::Sprite* panel, const char* text);
  void buildPenTabs();
  void buildColourGrids();
  void ChooseColour(engine::Ref* sender, Pen pen);
  void ApplyColour(Pen pen, int colour);
  void SelectPenTab(Pen pen);
  // Which of the pen button's faces show.
  void ShowPenFaces(bool icon, bool tip, bool twoColour, bool rainbow);
  void MoveSlider(float layerX);
  // The brush size, and the templates and previews that show it.
  void SetBrushSize(float size);

  // The tool buttons: the tapped one pulses, the others rest a little smaller.
  void HighlightToolButton(engine::MenuItemImage* chosen);
  void OpenPopup(engine::Layer* popup);
  void ClosePopup(engine::Layer* popup);
  bool isPopupShown() const;
  static bool isMoving(const engine::Node* popup);

  // The stroke engine.
  void DrawFirstDab(engine::Vec2 point);
  void PlaceStamp(engine::Vec2 point);
  void StrokeTo(engine::Vec2 current);
  void PlayDrawingSound();
  // Draws `dab` into `canvas` at the canvas point (one begin / visit / end).
  static void DrawDab(engine::RenderTexture* canvas, engine::Sprite* dab, engine::Vec2 canvasAt);
  void ParkTemplates();

  engine::Sprite* picture_ = nullptr;
  engine::Menu* toolMenu_ = nullptr;
  engine::MenuItemImage* penButton_ = nullptr;
  engine::MenuItemImage* stampButton_ = nullptr;
  engine::MenuItemImage* eraserButton_ = nullptr;
  engine::Sprite* stampIcon_ = nullptr;
  // The pen button's faces: the pen icon, its coloured tip, the two-colour pen's bands and
  // outline, the rainbow pen.
  engine::Sprite* penIcon_ = nullptr;
  engine::Sprite* penTip_ = nullptr;
  engine::Sprite* twoColourCore_ = nullptr;
  engine::Sprite* twoColourBand_ = nullptr;
  engine::Sprite* twoColourOutline_ = nullptr;
  engine::Sprite* rainbowIcon_ = nullptr;

  engine::RenderTexture* canvas1_ = nullptr;
  engine::RenderTexture* canvas2_ = nullptr;
  // The dab templates: they carry the colour and size of what a touch paints.
  engine::Sprite* highlighterTemplate_ = nullptr;
  engine::Sprite* brushTemplate_ = nullptr;
  engine::Sprite* eraserTemplate_ = nullptr;
  // The dabs of a moving stroke, drawn at full opacity with their own turn: kept between strokes.
  engine::RefPtr<engine::Sprite> highlighterDab_;
  engine::RefPtr<engine::Sprite> brushDab_;
  engine::RefPtr<engine::Sprite> chalkDab_;

  engine::Layer* paintView_ = nullptr;
  engine::Layer* stickerView_ = nullptr;
  engine::Label* paintTitle_ = nullptr;
  engine::MenuItemImage* paintClose_ = nullptr;
  engine::MenuItemImage* stickerClose_ = nullptr;
  engine::Menu* stampMenu_ = nullptr;
  engine::MenuItemImage* stamps_[kStampCount] = {};
  engine::Menu* tabMenu_ = nullptr;
  engine::MenuItemImage* tabs_[kPenCount] = {};
  engine::Menu* grids_[kPenCount] = {};
  engine::MenuItemImage* swatches_[kSwatchGridCount][kColourCount] = {};
  engine::MenuItemImage* rainbowItem_ = nullptr;
  engine::Sprite* sliderThumb_ = nullptr;
  engine::Sprite* brushPreview_ = nullptr;
  engine::Sprite* highlighterPreview_ = nullptr;

  Pen pen_ = Pen::Pencil;
  bool stampMode_ = false;
  bool eraserMode_ = false;
  int colourIndex_ = 1;
  int stampIndex_ = 1;
  float brushSize_ = 0.36f;
  engine::Vec2 previous_;
  engine::Vec2 current_;
  bool drawingSound_ = false;
  uint32_t drawingSoundId_ = 0;
  bool praiseLock_ = false;
  bool sliderDrag_ = false;
  // The rainbow ramp: red, green, blue; the phase (1 to 6) says which one moves.
  int rainbow_[3] = {255, 0, 0};
  int rainbowPhase_ = 1;
};
