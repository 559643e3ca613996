/*
 * Builds the job and level pages on one movable container and turns taps into a change of page or
 * scene. Creation fills the container first, then reads `Introductionlevel` to place it and to
 * choose which corner and side buttons show. A tap is tested against the fixed buttons, then the
 * job tiles, then the level tiles, the tiles in container coordinates. Paths that leave the screen
 * first ask StartLeaving, then write `Introductionlevel` before the next scene is created, because
 * that variable carries the choice across scenes. The fashion model's two pages are the exception:
 * they slide inside the same screen.
 */
#include "screens/LevelScreen.h"

#include "bridge/demoClass.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "screens/IntroductionScreen.h"
#include "screens/LevelRoutes.h"
#include "screens/MainScreen.h"
#include "screens/MoreAppBTNCommon.h"
#include "screens/WriteReview.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/SceneRegistry.h"

using engine::Vec2;

namespace {

// Page offsets: a node at page position (x, y) sits in the container at (x, y) + offset, and the
// page shows when the container is placed at minus the offset.
constexpr Vec2 kJobListPage{0, 0};
// Level 1's tile is stored at (250 - 1536, 850 + 2048) = (-1286, 2898). With the container at
// (1536, -2048) it shows at (250, 850).
constexpr Vec2 kNannyPage{-1536, 2048};
constexpr Vec2 kRestaurantPage{1536, 2048};
constexpr Vec2 kFirePage{-1536, -2048};
constexpr Vec2 kFashionPage{1536, -2048};
// Exactly one kPageWidth (768) right of kFashionPage, so that a slide by that width lands on it.
// Change the three values together.
constexpr Vec2 kFashionSecondPage{2304, -2048};
// Where the level 21 tile is parked: on no page, so it is never seen or tapped.
constexpr Vec2 kParkedTile{10000, 10000};

// Tile places on a page: five (layout A) or six (layout B).
constexpr Vec2 kLayoutA[5] = {{250, 850}, {545, 850}, {385, 570}, {250, 290}, {545, 290}};
constexpr Vec2 kLayoutB[6] = {{250, 850}, {545, 850}, {250, 570}, {545, 570}, {250, 290}, {545, 290}};

// Level tiles in adding order: level, container position. Their images are the job's format
// with the tile's index in the job from 1.
struct LevelTile {
  int level;
  Vec2 position;
  bool wobbles;
};
constexpr LevelTile kLevelTiles[27] = {
    {1, kLayoutA[0] + kNannyPage, true},
    {2, kLayoutA[1] + kNannyPage, true},
    {3, kLayoutA[2] + kNannyPage, true},
    {4, kLayoutA[3] + kNannyPage, true},
    {5, kLayoutA[4] + kNannyPage, true},
    {6, kLayoutA[0] + kRestaurantPage, true},
    {7, kLayoutA[1] + kRestaurantPage, true},
    {8, kLayoutA[2] + kRestaurantPage, true},
    {9, kLayoutA[3] + kRestaurantPage, true},
    {10, kLayoutA[4] + kRestaurantPage, true},
    {11, kLayoutB[0] + kFirePage, true},
    {12, kLayoutB[1] + kFirePage, true},
    {13, kLayoutB[2] + kFirePage, true},
    {14, kLayoutB[3] + kFirePage, true},
    {15, kLayoutB[4] + kFirePage, true},
    {16, kLayoutB[5] + kFirePage, true},
    {17, kLayoutA[0] + kFashionPage, true},
    {18, kLayoutA[1] + kFashionPage, true},
    {19, kLayoutA[2] + kFashionPage, true},
    {20, kLayoutA[3] + kFashionPage, true},
    {21, kParkedTile, false},
    {22, kLayoutA[4] + kFashionPage, true},
    {23, kLayoutA[0] + kFashionSecondPage, true},
    {24, kLayoutA[1] + kFashionSecondPage, true},
    {25, kLayoutA[2] + kFashionSecondPage, true},
    {26, kLayoutA[3] + kFashionSecondPage, true},
    {27, kLayoutA[4] + kFashionSecondPage, true},
};
constexpr const char* kLevelTileFormat[LevelScreen::kJobCount] = {"LSsub1%d.png", "LSsub2%d.png", "LSsub3%d.png",
                                                                  "LSsub4%d.png"};

// The job list: four jobs and the rate-us tile.
constexpr Vec2 kJobTiles[LevelScreen::kJobTileCount] = {{230, 741}, {540, 741}, {175, 444}, {650, 444}, {370, 150}};
constexpr const char* kJobTileFormat = "LSmain%d.png";
// Counted from 1, like the image names, so the code compares it with i + 1.
constexpr int kRateUsTile = 5;

// The slots the girl shows on the job list: her outfit is the one listed in kGirlShownSlots.
constexpr const char* kGirlHiddenSlots[] = {"Dust", "Body_1"};
constexpr const char* kGirlHiddenSlotParts[] = {"TShirt", "Pent", "Cap", "Socks", "Shoes", "Googles"};
constexpr const char* kGirlShownSlots[] = {"Pent/6", "Shoes/10", "Socks/1", "TShirt/7"};
constexpr const char* kGirlIdles[] = {"Down", "Up", "Happy"};

constexpr float kButtonY = 964;  // plus 2.9 x I5_Height
constexpr float kPageSlideSeconds = 0.5f;
constexpr float kPageWidth = 768;
constexpr float kFadeSeconds = 1.0f;
constexpr float kBackFadeSeconds = 0.1f;
constexpr float kRestaurantExtraDelay = 0.5f;
constexpr float kKeyBackDelay = 1.0f;

// Searches from the last job down and takes the first one that starts at or below the level: 16 is
// below 17 but not below 11, so it gives job 3. Levels below 1 give 0. There is no upper limit, so
// 28 and above give job 4 and callers must check kLastLevel themselves.
int jobOfLevel(int level) {
  for (int job = LevelScreen::kJobCount; job >= 1; --job)
    if (level >= LevelScreen::kJobFirstLevel[job - 1]) return job;
  return 0;
}

// A null node counts as a miss, so a picture that failed to load simply cannot be tapped. The
// point must be in the coordinates of the node's parent.
bool hit(engine::Node* node, Vec2 point) { return node && node->getBoundingBox().containsPoint(point); }

// Down to `low` and back to 1 in 0.1 s each, then `then` (if any).
engine::FiniteTimeAction* bounce(float low, engine::FiniteTimeAction* then = nullptr) {
  return engine::Sequence::create(engine::ScaleTo::create(0.1f, low), engine::ScaleTo::create(0.1f, 1.0f), then);
}

}  // namespace

// Adds to the screen itself and not to the page container, so the button stays put while pages
// move. Returns null when the picture cannot be created; users of the result check for that.
engine::Sprite* LevelScreen::addButton(const char* file, float x, float y) {
  engine::Sprite* sprite = engine::Sprite::create(file);
  if (!sprite) return nullptr;
  sprite->setPosition(x, y);
  addChild(sprite, 0);
  return sprite;
}

bool LevelScreen::init() {
  if (!SceneLayer::init()) return false;
  moreButton_ = MoreAppBTNCommon::addToScreen(this, 10);

  ReportLevelScreen("Zantherly : LevelScreen");

  auto& audio = engine::AudioPlayer::instance();
  audio.stopBackgroundMusic();
  audio.playBackgroundMusic("LEVEL SCREEN .mp3", true);

  runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                     engine::CallFunc::create([] { demoClass::YubPromotion_ShowMoreButton(); })));

  background_ = engine::Sprite::create("LSbg.jpg");
  if (background_) {
    background_->setPosition(384, 512);
    addChild(background_, 0);
  }
  // The container must exist before the three add calls below, which use it without a null check.
  // Without it the screen cannot work, so init fails.
  pages_ = engine::Layer::create();
  if (!pages_) return false;
  addChild(pages_, 0);

  addLevelTiles();
  addGirl();
  addJobTiles();

  title_ = engine::Sprite::create("LStitle.png");
  if (title_) {
    title_->setPosition(384, 910);
    pages_->addChild(title_, 0);
  }
  // Home and Back share one place; choosePage leaves one of them at scale 1 and the other at 0.
  float buttonY = kButtonY + 2.9f * static_cast<float>(I5_Height);
  home_ = addButton("SettingHome.png", 50, buttonY);
  back_ = addButton("SettingBack.png", 50, buttonY);
  previous_ = addButton("SettingPrevious.png", 50, 550);
  next_ = addButton("SettingNext.png", 718, 550);
  for (engine::Sprite* hidden : {back_, previous_, next_})
    if (hidden) hidden->setScale(0);

  // Must follow the tiles and buttons, since it changes the scales set while they were added.
  choosePage();

  particles_ = ParticleSetup::create();
  if (particles_) addChild(particles_, 200);

  SetUpSceneInput(kKeyBackDelay);
  SquashForTallPhone();
  return true;
}

void LevelScreen::addLevelTiles() {
  int indexInJob[kJobCount] = {};
  for (const LevelTile& t : kLevelTiles) {
    int job = jobOfLevel(t.level);
    // Counted before the picture is created, so a failed or parked tile still uses up its number.
    // Level 21 takes index 5, which leaves level 22 with LSsub46.png.
    int index = ++indexInJob[job - 1];
    engine::Sprite* tile = engine::Sprite::create(getFormatedString(kLevelTileFormat[job - 1], index));
    if (!tile) continue;
    tile->setPosition(t.position);
    pages_->addChild(tile, 0);
    levelTiles_[t.level - 1] = tile;
    if (t.level >= kFashionSecondPageLevel) tile->setScale(0);  // shown only on the fashion model's pages
    if (!t.wobbles) continue;
    // A pause of 3 to 7 s drawn per tile keeps the tiles from swinging in step. Each swing ends at
    // 0 degrees, so the next round starts upright.
    float pause = 3.0f + static_cast<float>(engine::random32() % 5);
    tile->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::DelayTime::create(pause), engine::RotateTo::create(1.0f, 5),
                                 engine::RotateTo::create(1.0f, -5), engine::RotateTo::create(0.5f, 0))));
  }
}

// Without the skeleton it returns before scheduling CharacterAnimation, and the screen goes on
// without the girl.
void LevelScreen::addGirl() {
  shadow_ = engine::Sprite::create("dressupCharacterShadow.png");
  if (shadow_) {
    shadow_->setPosition(384, 40);
    pages_->addChild(shadow_, 0);
  }
  girl_ = engine::SkeletonNode::createWithFile("Girl_Main_&_Sleep_&_Bath.json", "Girl_Main_&_Sleep_&_Bath.atlas");
  if (!girl_) return;  // the loader has logged why
  girl_->setPosition(385, 20);
  girl_->setScale(0.75f);
  pages_->addChild(girl_, 0);
  // Played once, not looped: CharacterAnimation waits for track 0 to run empty before it takes
  // over.
  girl_->setAnimation(0, "Happy", false);
  // Hiding comes first and showing last, because the shown names contain hidden parts: "Pent/6"
  // contains "Pent", so the reverse order could hide the outfit again.
  for (const char* slot : kGirlHiddenSlots) HideSlot(girl_, slot);
  for (const char* part : kGirlHiddenSlotParts) HideSlotSubStr(girl_, part);
  for (const char* slot : kGirlShownSlots) ShowSlot(girl_, slot);
  schedule(&LevelScreen::CharacterAnimation);
}

// Tile i shows image i + 1 and stands for job i + 1; the fifth is the rate-us tile, which has its
// own size and rhythm. A missing picture leaves a null entry, which hit() treats as a miss.
void LevelScreen::addJobTiles() {
  for (int i = 0; i < kJobTileCount; ++i) {
    engine::Sprite* tile = engine::Sprite::create(getFormatedString(kJobTileFormat, i + 1));
    if (!tile) continue;
    tile->setPosition(kJobTiles[i]);
    pages_->addChild(tile, 0);
    jobTiles_[i] = tile;
    engine::ActionInterval* pulse = nullptr;
    if (i + 1 == kRateUsTile) {
      tile->setScale(1.2f * ScreenFactorMean());
      pulse = engine::Sequence::create(engine::DelayTime::create(3.0f), engine::ScaleTo::create(1.0f, 1.4f),
                                       engine::ScaleTo::create(1.0f, 1.2f), engine::DelayTime::create(2.0f));
    } else {
      // The low two bits give 0 to 3, so the first pause is 2 to 5 s; the second is 3 to 5 s.
      // Separate draws keep the job tiles out of step.
      float first = 2.0f + static_cast<float>(engine::random32() & 3u);
      float second = 3.0f + static_cast<float>(engine::random32() % 3);
      pulse = engine::Sequence::create(engine::DelayTime::create(first), engine::ScaleTo::create(1.0f, 1.1f),
                                       engine::ScaleTo::create(1.0f, 0.95f), engine::DelayTime::create(second));
    }
    tile->runAction(engine::RepeatForever::create(pulse));
  }
}

// Places the container and swaps the buttons for the page that `Introductionlevel` asks for. Level
// 24 belongs to job 4 and is not below 23, so the container goes to (-2304, 2048), its tile shows
// at (545, 850) and Previous appears.
void LevelScreen::choosePage() {
  if (Introductionlevel <= 0) return;  // the job list, with Home
  if (home_) home_->setScale(0);
  if (back_) back_->setScale(1);
  Vec2 page = kJobListPage;
  switch (jobOfLevel(Introductionlevel)) {
    case 1:
      page = kNannyPage;
      break;
    case 2:
      page = kRestaurantPage;
      break;
    case 3:
      page = kFirePage;
      break;
    case 4:
      // jobOfLevel also answers 4 for levels past the last one; those keep the job list's
      // position, though with Back in place of Home.
      if (Introductionlevel > kLastLevel) break;
      // Both fashion pages need these tiles visible, since Next slides to them without building a
      // new screen.
      for (int level = kFashionSecondPageLevel; level <= kLastLevel; ++level)
        if (levelTiles_[level - 1]) levelTiles_[level - 1]->setScale(1);
      if (Introductionlevel < kFashionSecondPageLevel) {
        page = kFashionPage;
        if (next_) next_->setScale(1);
      } else {
        page = kFashionSecondPage;
        if (previous_) previous_->setScale(1);
      }
      break;
    default:
      break;
  }
  pages_->setPosition(-page);
}

// Buttons are tested with the point in this layer, tiles with the point in the container, because
// each is positioned in its parent's space. Hidden buttons get no separate visibility check; their
// scale of 0 is what keeps them from being hit.
bool LevelScreen::onTouchesBegan(engine::Touch* touch, engine::Event* /*event*/) {
  const Vec2 point = touchPoint();
  Vec2 pagePoint = pages_->convertToNodeSpace(touch->getLocation());
  // A page slide or Back's bounce is under way.
  if (pages_->getNumberOfRunningActions() > 0 || (back_ && back_->getNumberOfRunningActions() > 0)) return false;

  if (hit(home_, point)) {
    if (!StartLeaving()) return false;
    Tap_Sound();
    home_->runAction(bounce(0.9f, engine::CallFunc::create([this] {
                              LeaveTo(&MainScreen::createScene, SceneFade::RoundFade, kFadeSeconds);
                            })));
    return false;
  }
  if (hit(back_, point)) {
    if (!StartLeaving()) return false;
    Tap_Sound();
    back_->runAction(bounce(0.9f, engine::CallFunc::create([this] {
                              // Cleared before LeaveTo creates the new LevelScreen, whose
                              // choosePage then opens the job list.
                              Introductionlevel = 0;
                              demoClass::ShowFullScreenAd();
                              LeaveTo(&LevelScreen::createScene, SceneFade::Fade, kBackFadeSeconds);
                            })));
    return false;
  }
  if (hit(previous_, point)) {
    slideFashionPage(false);
    return false;
  }
  if (hit(next_, point)) {
    slideFashionPage(true);
    return false;
  }
  if (touchJobTile(pagePoint)) return false;
  if (touchLevelTile(pagePoint)) return false;
  return true;
}

// Call only with the tapped button present, as it is used without a check. `Introductionlevel`
// moves to 23 or 17, the first level of the page being shown, so that it keeps naming the visible
// page.
void LevelScreen::slideFashionPage(bool toSecond) {
  Introductionlevel = toSecond ? kFashionSecondPageLevel : kJobFirstLevel[3];
  Tap_Sound();
  engine::Sprite* tapped = toSecond ? next_ : previous_;
  engine::Sprite* other = toSecond ? previous_ : next_;
  tapped->runAction(bounce(0.9f, engine::ScaleTo::create(0, 0)));
  if (other) other->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f), engine::ScaleTo::create(0, 1)));
  // A relative move: Next takes the container's x from -1536 to -2304. A second tap in mid-slide
  // would push it past the page, so onTouchesBegan refuses touches while the container has an
  // action running.
  pages_->runAction(engine::MoveBy::create(kPageSlideSeconds, Vec2(toSecond ? -kPageWidth : kPageWidth, 0)));
}

// True means that a tile was hit, even if StartLeaving refused, so the caller stops testing.
// `Introductionlevel` is written only after StartLeaving agrees.
bool LevelScreen::touchJobTile(Vec2 pagePoint) {
  for (int i = 0; i < kJobTileCount; ++i) {
    engine::Sprite* tile = jobTiles_[i];
    if (!hit(tile, pagePoint)) continue;
    if (!StartLeaving()) return true;
    SceneTapSound();
    // Tapping job 3 stores level 11 and opens a new LevelScreen, which places itself on the fire
    // page. The rate-us tile leaves the level unchanged.
    SceneFactory next = &LevelScreen::createScene;
    if (i + 1 == kRateUsTile) next = &WriteReview::createScene;
    else Introductionlevel = kJobFirstLevel[i];
    engine::FiniteTimeAction* open =
        engine::CallFunc::create([this, next] { LeaveTo(next, SceneFade::RoundFade, kFadeSeconds); });
    tile->runAction(bounce(0.95f, open));
    // The container sits at (0, 0) on the job list, so the tile's position needs no conversion
    // here, unlike in touchLevelTile.
    if (particles_) particles_->ResetParticle(false, tile->getPosition(), 0);
    return true;
  }
  return false;
}

bool LevelScreen::touchLevelTile(Vec2 pagePoint) {
  for (const LevelTile& t : kLevelTiles) {
    engine::Sprite* tile = levelTiles_[t.level - 1];
    if (!hit(tile, pagePoint)) continue;
    if (!StartLeaving()) return true;
    SceneTapSound();
    // The burst layer sits in this layer, which is squashed too: the burst lands a little
    // nearer the middle of the screen than the tile, and always on screen.
    if (particles_) particles_->ResetParticle(false, pages_->convertToWorldSpace(tile->getPosition()), 0);
    Introductionlevel = t.level;
    // Levels 6 to 10 wait 0.5 s after the 0.2 s bounce before the introduction opens.
    engine::FiniteTimeAction* wait =
        jobOfLevel(t.level) == 2 ? engine::DelayTime::create(kRestaurantExtraDelay) : nullptr;
    tile->runAction(engine::Sequence::create(bounce(0.9f), wait, engine::CallFunc::create([this] {
                                               LeaveTo(&IntroductionScreen::createScene, SceneFade::RoundFade,
                                                       kFadeSeconds);
                                             })));
    return true;
  }
  return false;
}

// Other keys return before StartLeaving is asked, so they cannot begin a departure. From a job's
// page Back returns to the job list, and from the job list to the main screen.
void LevelScreen::onKeyReleased(engine::KeyCode key, engine::Event* /*event*/) {
  if (key != engine::KeyCode::Back || !StartLeaving()) return;
  if (Introductionlevel < 1) {
    LeaveTo(&MainScreen::createScene, SceneFade::RoundFade, kFadeSeconds);
  } else {
    Introductionlevel = 0;
    LeaveTo(&LevelScreen::createScene, SceneFade::RoundFade, kFadeSeconds);
  }
}

// Does nothing while track 0 still plays. Once it is empty, one random idle and then Happy_EB are
// queued, both unlooped; a looped one would keep the track busy and stop further draws.
void LevelScreen::CharacterAnimation(float /*dt*/) {
  if (!girl_ || girl_->getCurrent(0)) return;
  const char* idle = kGirlIdles[engine::random32() % 3];
  girl_->addAnimation(0, idle, false, 0);
  girl_->addAnimation(0, "Happy_EB", false, 0);
}

void LevelScreen::Tap_Sound() { TapSound(); }
