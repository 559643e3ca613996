/*
 * Steps through the foods on a breakfast table, one food sprite for each of three category
 * buttons. CreateAll builds the sprites once, with foods and plate at opacity 0, so a tap adds no
 * food node: Chosen makes the existing one opaque and swaps its texture. onTouchesBegan filters
 * the touches and passes the category number to Chosen, which asks chooser_ for the design, the
 * tap count and whether the level is done. Categories count from 1, the arrays from 0.
 */
#include "jobs/fashion_model/Phase2_BreakFast.h"

#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

constexpr int kParticlesZ = 100;
constexpr const char* kBackground = "P2_Brkfast_background.jpg";
constexpr ScenePiece kCloth = {"P2_backgroundcloth.png", {512, 532}, 0};
constexpr std::uint8_t kDimmerOpacity = 220;

constexpr GuideSentence kSentence = {
    "I want to eat some delicious break fast, What should I eat?", "arial.ttf", 33, {190, 170}, {300, 250}};

// The buttons stand `I5_Height` twice lower on the tall phone; each category's food shows at its
// place (the burst's place too), food 1 on the plate.
constexpr float kButtonsY = 223;
constexpr float kButtonsX[Phase2_BreakFast::kCategories] = {169, 374, 590};
constexpr int kButtonZ = 2;
constexpr Vec2 kFoodAt[Phase2_BreakFast::kCategories] = {{387, 471}, {211, 747}, {496, 848}};
// One above the plate's z of 2, so food 1 lies on the plate although the plate is added after it.
constexpr int kFoodZ = 3;
constexpr ScenePiece kPlate = {"P2_Plate.png", {409, 478}, 2};

constexpr float kBurstDelay = 0.2f;
constexpr float kCompletionDelay = 0.5f;

constexpr const char* kStartVoice = "It's time to have my breakfast.mp3";
// "delicious.mp3" twice: it comes twice as often.
constexpr const char* kPraise[] = {"favourite.mp3", "delicious.mp3", "i love this one.mp3", "it looks delicious.mp3",
                                   "love it.mp3",   "tasty.mp3",     "yamee.mp3",           "delicious.mp3",
                                   "Wow.mp3"};

// "P2_Button%d_Food%d.png": the category's food `design`.
std::string foodImage(int c, int design) {
  return "P2_Button" + std::to_string(c) + "_Food" + std::to_string(design) + ".png";
}

}  // namespace

bool Phase2_BreakFast::init() {
  // The bursts come before the panel; the content after it.
  if (!InitFrame([this] { particles_ = AddParticleLayer(kParticlesZ); })) return false;
  CreateAll();
  FinishFrame();
  return true;
}

void Phase2_BreakFast::CreateAll() {
  AddBackground(kBackground);
  AddPiece(this, kCloth);
  const float buttonsY = kButtonsY - 2 * static_cast<float>(I5_Height);
  for (int c = 1; c <= kCategories; ++c) {
    chooser_.AddButton(this, {kButtonsX[c - 1], buttonsY}, kButtonZ);
    // Design 1 only fills the sprite until the first tap; Chosen sets the texture for whatever
    // design the chooser returns.
    engine::Sprite* shown = createSpriteOrEmpty(this, foodImage(c, 1), kFoodAt[c - 1], kFoodZ);
    shown->setOpacity(0);
    foods_[static_cast<std::size_t>(c - 1)] = shown;
  }
  plate_ = AddPiece(this, kPlate);
  plate_->setOpacity(0);
  AddGuide(kSentence);
  AddDimmer(kDimmerOpacity);
}

void Phase2_BreakFast::Start_Vocal(float /*dt*/) { PlayEffect(kStartVoice); }

bool Phase2_BreakFast::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  // A touch made while the guide is busy is claimed and dropped, not kept for later.
  if (GuideIsBusy()) return true;
  const Vec2 p = touchPoint();
  // Every category is looked at: the buttons do not overlap. One still bouncing is busy.
  for (int c = 1; c <= kCategories; ++c) {
    engine::Sprite* button = chooser_.button(c);
    if (button->getBoundingBox().containsPoint(p) && button->getNumberOfRunningActions() == 0) Chosen(c);
  }
  return true;
}

// The design must come from the chooser before the picture is named: category 2 at design 3 shows
// "P2_Button2_Food3.png" at (211, 747), and the burst plays there too. Nothing turns a food or the
// plate transparent again, so later taps only change the texture.
void Phase2_BreakFast::Chosen(int c) {
  engine::Sprite* button = chooser_.button(c);
  TapSound();
  ScaleInOutEffectOnce(button);
  const int design = chooser_.Choose(c);
  engine::Sprite* shown = food(c);
  shown->setOpacity(255);
  if (c == 1) plate_->setOpacity(255);
  shown->setTexture(foodImage(c, design));
  CyclingChooser::Sparkle(particles_, shown->getPosition(), kBurstDelay);
  // CountTap runs once for each accepted tap, whichever category it hit, so the praise follows the
  // total over all three buttons.
  if (CyclingChooser::IsPraiseTap(chooser_.CountTap())) appriciation();
  if (chooser_.LatchDone())
    CyclingChooser::RunCompletion(backgroundSprite, kCompletionDelay, particles_, panel->nextButton);
}

// The modulus follows the length of the list, so a voice can be added freely; with nine entries
// the doubled one comes about 2 times in 9.
void Phase2_BreakFast::appriciation() { PlayEffect(kPraise[engine::random32() % std::size(kPraise)]); }
