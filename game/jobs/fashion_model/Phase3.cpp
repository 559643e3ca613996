/*
 * Lets the player pick a design for each of six items by tapping its button, with twinkles laid
 * over some of them. init builds everything hidden; Chosen then reveals an item, swaps its texture
 * and moves its twinkles to the places listed for that design. Two pieces of state tie the methods
 * together. Any action running on backgroundSprite closes onTouchesBegan, so Start_Vocal and
 * Chosen lock input simply by running a delay there. currentVoice_ holds the last voice started,
 * which Say stops before it plays another.
 */
#include "jobs/fashion_model/Phase3.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"

using engine::Vec2;

namespace {

constexpr int kParticlesZ = 100;
constexpr const char* kBackground = "phase3_background.jpg";
constexpr std::uint8_t kDimmerOpacity = 220;

constexpr GuideSentence kSentence = {
    "Before leaving the home let's not forget some necessary items!", "arial.ttf", 30, {200, 170}, {330, 280}};

// Items and buttons are made at one spot, then moved to their places.
constexpr Vec2 kMadeAt = {650, 465};
constexpr Vec2 kItemAt[Phase3::kItems] = {{572, 15 + 428}, {119, 545}, {379, 764}, {127, 816}, {610, 801}, {190, 324}};
constexpr float kButtonsX[Phase3::kItems] = {64, 190, 314, 440, 565, 691};
constexpr float kButtonsY = 204;  // `I5_Height` twice lower on the tall phone

// The twinkles: how many each row holds, and where they stand for each design of their item
// (rows in order; a y of 23500 or more lies off the screen, so that design shows fewer).
constexpr const char* kTwinkleImage = "Ph9_Sticker_Shine.png";
// Entry r bounds the loops over row r, so places missing from the table below are never read, and
// it must not exceed the five places a design can hold. The 0 belongs to item 4; item 1 has no
// entry because the rows start at item 2.
constexpr int kRowSizes[Phase3::kTwinkleRows] = {5, 4, 0, 4, 3};
// Indexed by row, design - 1 and twinkle. Item 5 is row 3: its design 2 keeps two twinkles in view
// at (518, 818) and (575, 810) and sends the other two to y 78100 and 71400.
constexpr Vec2 kTwinklesAt[Phase3::kTwinkleRows][Phase3::kDesigns][5] = {
    {{{169, 594}, {77, 611}, {142, 490}, {44, 522}, {219, 535}},
     {{163, 714}, {101, 624}, {170, 597}, {170, 488}, {193, 645}},
     {{70, 582}, {100, 588}, {201, 522}, {40, 466}, {134, 473}},
     {{88, 563}, {183, 596}, {152, 514}, {132, 482}, {83, 439}},
     {{19, 573}, {111, 576}, {204, 561}, {118, 493}, {110, 454}}},
    {{{388, 858}, {431, 788}, {327, 776}, {388, 680}},
     {{332, 807}, {412, 845}, {420, 785}, {418, 690}},
     {{397, 864}, {450, 790}, {356, 656}, {343, 813}},
     {{352, 828}, {386, 737}, {387, 652}, {430, 822}},
     {{369, 860}, {379, 757}, {359, 656}, {445, 835}}},
    {},
    {{{635, 889}, {698, 828}, {621, 807}, {701, 774}},
     {{518, 818}, {575, 810}, {638, 78100}, {686, 71400}},
     {{572, 887}, {500, 828}, {698, 788}, {566, 740}},
     {{544, 862}, {592, 830}, {559, 754}, {648, 831}},
     {{536, 915}, {575, 811}, {615, 830}, {702, 755}}},
    {{{101, 283}, {149, 307}, {253, 319}},
     {{215, 352}, {223, 260}, {81, 205000}},
     {{129, 338}, {202, 302}, {186, 367}},
     {{148, 344}, {221, 361}, {54, 23500}},
     {{201, 258}, {187, 308}, {212, 391}}},
};
// Each twinkle, forever: a wait, up to 0.7, a wait, down to 0.1; the waits drawn once, 0.5 to 1.5 s.
constexpr float kTwinklePeak = 0.7f, kTwinkleLow = 0.1f, kTwinkleGrow = 0.5f;

constexpr float kStartLock = 2.0f;
constexpr float kBurstDelay = 0.1f;
constexpr float kCooldown = 0.3f;
constexpr float kCompletionDelay = 1.0f;

constexpr const char* kStartVoice = "Before leaving the home let's not forget some necessary items.mp3";
constexpr const char* kPraise[] = {"amazing.mp3",   "awesome.mp3", "welldone.mp3",  "febulous.mp3",
                                   "fantastic.mp3", "perfect.mp3", "GOOD JOB .mp3", "great.mp3"};
constexpr const char* kItemVoices[Phase3::kItems] = {"Hmm! a dairy.mp3",
                                                     "A Make up kit is must.mp3",
                                                     "select a nice the mirror.mp3",
                                                     "Don't forget the cellphone.mp3",
                                                     "choose a beautiful cover.mp3",
                                                     "Pick a nice key-chain.mp3"};

// "phase3_Object%d_%d.png": item i in design d.
std::string designImage(int i, int design) {
  return "phase3_Object" + std::to_string(i) + "_" + std::to_string(design) + ".png";
}

float drawnWait() { return RandomFraction() + 0.5f; }

// The row of item i, or -1.
int rowOf(int i) { return (i >= 2 && i <= 6 && kRowSizes[i - 2] > 0) ? i - 2 : -1; }

}  // namespace

bool Phase3::init() {
  if (!InitFrame()) return false;
  particles_ = AddParticleLayer(kParticlesZ);

  AddBackground(kBackground);
  for (int i = 1; i <= kItems; ++i) {
    engine::Sprite* shown = createSpriteOrEmpty(this, designImage(i, 1), kMadeAt);
    shown->setPosition(kItemAt[i - 1]);
    shown->setVisible(false);
    items_[static_cast<std::size_t>(i - 1)] = shown;
  }
  BuildTwinkles();
  const float buttonsY = kButtonsY - 2 * static_cast<float>(I5_Height);
  // AddButton is given no item number, so the order of these calls is what ties button i to item
  // i.
  for (int i = 1; i <= kItems; ++i) chooser_.AddButton(this, kMadeAt)->setPosition({kButtonsX[i - 1], buttonsY});
  AddGuide(kSentence);
  AddDimmer(kDimmerOpacity);
  FinishFrame();
  return true;
}

void Phase3::BuildTwinkles() {
  using namespace engine;
  for (int r = 0; r < kTwinkleRows; ++r)
    for (int t = 0; t < kRowSizes[r]; ++t) {
      // Placed for design 1 at first; Chosen moves it on every tap of its item, before or together
      // with the new picture.
      Sprite* twinkle = createSpriteOrEmpty(this, kTwinkleImage, kTwinklesAt[r][0][t]);
      twinkle->setVisible(false);
      twinkle->setScale(0);
      const float first = drawnWait();
      const float second = drawnWait();
      // The waits are fixed when the sequence is built, so each twinkle keeps its own rhythm: with
      // waits of 0.7 and 1.2 s it repeats every 0.7 + 0.5 + 1.2 + 0.5 = 2.9 s. Only the first
      // growth starts from scale 0, the later ones from 0.1.
      twinkle->runAction(RepeatForever::create(
          Sequence::create(DelayTime::create(first), ScaleTo::create(kTwinkleGrow, kTwinklePeak),
                           DelayTime::create(second), ScaleTo::create(kTwinkleGrow, kTwinkleLow))));
      twinkles_[static_cast<std::size_t>(r)][static_cast<std::size_t>(t)] = twinkle;
    }
}

engine::Sprite* Phase3::twinkle(int i, int t) const {
  const int r = rowOf(i);
  // Items without a row stop here, before the array is indexed with -1.
  if (r < 0 || t < 0 || t >= kRowSizes[r]) return nullptr;
  return twinkles_[static_cast<std::size_t>(r)][static_cast<std::size_t>(t)];
}

void Phase3::Start_Vocal(float /*dt*/) {
  // Kept so that the first comment after the lock cuts this voice off if it is still playing.
  currentVoice_ = engine::AudioPlayer::instance().playEffect(kStartVoice);
  backgroundSprite->runAction(engine::DelayTime::create(kStartLock));
}

bool Phase3::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  // The lock is any action at all on the background, so an unrelated animation run on it would
  // block the buttons as well.
  if (backgroundSprite->getNumberOfRunningActions() > 0 || GuideIsBusy()) return true;
  const Vec2 p = touchPoint();
  for (int i = 1; i <= kItems; ++i)
    if (chooser_.button(i)->getBoundingBox().containsPoint(p)) {
      Chosen(i);
      // One touch chooses at most one item: the cooldown is tested only on entry, so without the
      // break overlapping boxes could both be chosen.
      break;
    }
  return true;
}

// Turns one accepted tap into picture, twinkles, sound and lock. If item 3 gets design 2, row 1
// applies: its four twinkles go to (332, 807), (412, 845), (420, 785) and (418, 690), and the
// texture becomes "phase3_Object3_2.png".
void Phase3::Chosen(int i) {
  ScaleInOutEffectOnce(chooser_.button(i));
  const int design = chooser_.Choose(i);
  if (const int r = rowOf(i); r >= 0)
    for (int t = 0; t < kRowSizes[r]; ++t) {
      engine::Sprite* shine = twinkle(i, t);
      shine->setVisible(true);
      // Designs count from 1, the table from 0.
      shine->setPosition(kTwinklesAt[r][design - 1][t]);
    }
  engine::Sprite* shown = item(i);
  shown->setVisible(true);
  shown->setTexture(designImage(i, design));
  CyclingChooser::Sparkle(particles_, shown->getPosition(), kBurstDelay);

  // Counted once per tap and kept, since both tests below need the same number. Praise wins over
  // the item's own voice; an odd tap that earns no praise starts no voice and leaves the current
  // one playing.
  const int tap = chooser_.CountTap();
  if (CyclingChooser::IsPraiseTap(tap)) appriciation();
  else if (tap % 2 == 0) Say(kItemVoices[i - 1]);

  // The completion below is given the same node, so on the last needed tap touches stay locked
  // until both this delay and whatever else runs there have ended.
  backgroundSprite->runAction(engine::DelayTime::create(kCooldown));
  if (chooser_.LatchDone())
    CyclingChooser::RunCompletion(backgroundSprite, kCompletionDelay, particles_, panel->nextButton);
}

// Voices replace one another instead of overlapping, which works only if each one is started here
// or stores its id as Start_Vocal does.
void Phase3::Say(const char* voice) {
  auto& audio = engine::AudioPlayer::instance();
  audio.stopEffect(currentVoice_);
  currentVoice_ = audio.playEffect(voice);
}

// The mask yields 0 to 7 and fits exactly eight voices; a list of another length needs another way
// to draw the index.
void Phase3::appriciation() { Say(kPraise[engine::random32() & 7]); }
