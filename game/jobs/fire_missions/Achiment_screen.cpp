/*
 * Draws one of five awards as the screen is made, adds one to its stored count, and shows the
 * result on a popup and then on a board. The order in init matters, as each step uses what an
 * earlier one left: BuildPopup makes the hidden sprites, check_random reveals one and stores the
 * win, BuildBoard places the sparkle by state_.currentAward, and ShowCounts reads the store with
 * the new win in it. Nodes are kept in parts_, with award n at entry n - 1. Everything after init
 * runs on delayed actions and one scheduled call.
 */
#include "jobs/fire_missions/Achiment_screen.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/KeyValueStore.h"
#include "toolkit/Helpers.h"

namespace {

using engine::Vec2;

constexpr const char* kScreenView = "Wyndalore : Achiment_screen";
constexpr const char* kAwardKeyFormat = "giveAward_%d";

// The popup grows in to 1.3 x its design size; its stripe turns once after it has grown.
constexpr float kPopupScale = 1.3f, kPopupGrowSeconds = 1.0f;
// Counted from the making of the popup, the turn runs from 1.0 s to 2.5 s, so its last 0.2 s pass
// while the board is already growing.
constexpr float kStripeDelay = 1.0f, kStripeTurnSeconds = 1.5f, kStripeTurn = 360;
// The board grows in over the popup, which stays underneath.
constexpr float kBoardDelay = 2.3f, kBoardGrowSeconds = 1.0f;

constexpr Vec2 kCentre{384, 512};
constexpr const char* kPopupBackground = "Complete_PopupBg.png";
constexpr const char* kStripe = "achivent_screen_Stripe.png";
constexpr const char* kAwardImage = "achivent_screen_Awards (%d).png";
constexpr const char* kShadowImage = "Awards (%d) Shadow.png";
constexpr const char* kBoardBackground = "Achivement_Ipad-bg.jpg";
constexpr const char* kBadgeImage = "awardCount.png";
constexpr Vec2 kPopupAwardPosition{385, 510};

// Award n's line: its shadow (the board award stands on it) on the board, its badge in the
// award's own space.
struct BoardPlace {
  Vec2 award;
  Vec2 badge;
};
// Entry n - 1 belongs to award n. Raising kAwards needs a new entry here too, or the added award
// gets a default place.
constexpr BoardPlace kBoard[Achiment_screen::kAwards] = {
    {{385, 860}, {190, 100}}, {{155, 670}, {200, 110}}, {{535, 685}, {185, 110}},
    {{145, 495}, {175, 120}}, {{545, 480}, {200, 120}},
};

// The count on a badge, at the badge's centre.
constexpr const char* kCountFont = "Arial";
constexpr float kCountFontSize = 35;
constexpr Vec2 kCountPosition{25, 22};
constexpr int kCountZ = 2;
// A board award shows from its first win, its badge from its second.
constexpr int kShownFrom = 1, kBadgeFrom = 2;

constexpr const char* kSparkle = "ToolCompleteParticle.plist";
constexpr int kSparkleZ = 10000;
constexpr const char* kSparkleSound = "medals give sparkle.mp3";

}  // namespace

std::string Achiment_screen::AwardKey(int n) { return getFormatedString(kAwardKeyFormat, n); }

bool Achiment_screen::init() {
  if (!SceneLayer::init()) return false;
  ReportLevelScreen(kScreenView);
  state_.currentAward = 0;
  BuildPopup();
  check_random();
  BuildBoard();
  ShowCounts();
  scheduleOnce(&Achiment_screen::partical, kSparkleDelay);
  return true;
}

void Achiment_screen::BuildPopup() {
  popupLayer = engine::Layer::create();
  addChild(popupLayer, kPopupZ);
  popupLayer->setScale(0);
  // EaseBackOut runs a little past its target before settling, so the popup is briefly larger than
  // 1.3.
  popupLayer->runAction(engine::EaseBackOut::create(engine::ScaleTo::create(kPopupGrowSeconds, kPopupScale)));

  // An item without a call-back: it is there to keep every touch on it from the scene below.
  parts_.popupBackground = engine::MenuItemImage::create(kPopupBackground, kPopupBackground);
  parts_.popupBackground->setTag(kPopupBackgroundTag);
  parts_.popupMenu = engine::Menu::create(parts_.popupBackground);
  parts_.popupMenu->setPosition(ScreenPoint(kCentre));
  popupLayer->addChild(parts_.popupMenu);

  parts_.stripe = createSpriteOrEmpty(popupLayer, kStripe, ScreenPoint(kCentre));
  parts_.stripe->runAction(engine::Sequence::create(engine::DelayTime::create(kStripeDelay),
                                                    engine::RotateBy::create(kStripeTurnSeconds, kStripeTurn)));

  for (int n = 1; n <= kAwards; ++n) {
    engine::Sprite* award =
        createSpriteOrEmpty(popupLayer, getFormatedString(kAwardImage, n), ScreenPoint(kPopupAwardPosition));
    // All five are made hidden, so the pick only has to switch one on. No null check is needed, as
    // a missing picture still gives an empty sprite.
    award->setVisible(false);
    parts_.popupAwards[static_cast<std::size_t>(n - 1)] = award;
  }
}

// Draws again until the number is not among the first pickCount entries of picks, then appends it.
// A random value of 13 leaves 3 and gives award 4; if 4 is already picked, the loop goes round
// again.
int Achiment_screen::getRandom() {
  for (;;) {
    const int n = static_cast<int>(engine::random32() % kAwards) + 1;
    state_.lastDrawn = n;
    // Without this test the loop would never end once all five are picked, as each draw would be a
    // duplicate. It also keeps the write below inside the array.
    if (state_.pickCount >= kAwards) return 0;
    const auto picked = state_.picks.begin() + state_.pickCount;
    if (std::find(state_.picks.begin(), picked, n) != picked) continue;
    state_.picks[static_cast<std::size_t>(state_.pickCount++)] = n;
    return n;
  }
}

void Achiment_screen::check_random() {
  const int n = getRandom();
  engine::logPrint(engine::LogPriority::Debug, "Achiment_screen", "no is %d", n);
  if (n < 1 || n > kAwards) return;  // all five picked: nothing to show or count
  parts_.popupAwards[static_cast<std::size_t>(n - 1)]->setVisible(true);
  state_.currentAward = n;
  auto& store = engine::KeyValueStore::instance();
  const std::string key = AwardKey(n);
  // A key not stored yet reads as 0, so a first win writes 1.
  store.setInt(key, store.getInt(key, 0) + 1);
  store.flush();
}

void Achiment_screen::BuildBoard() {
  boardLayer = engine::Layer::create();
  addChild(boardLayer, kBoardZ);
  boardLayer->setScale(0);
  // The delay holds the board at scale 0, which keeps the popup in view although the board lies
  // above it in z-order.
  boardLayer->runAction(
      engine::Sequence::create(engine::DelayTime::create(kBoardDelay),
                               engine::EaseBackOut::create(engine::ScaleTo::create(kBoardGrowSeconds, 1.0f))));

  parts_.boardBackground = createSpriteOrEmpty(boardLayer, kBoardBackground, ScreenPoint(kCentre));
  for (int n = 1; n <= kAwards; ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    const Vec2 at = ScreenPoint(kBoard[i].award);
    parts_.shadows[i] = createSpriteOrEmpty(boardLayer, getFormatedString(kShadowImage, n), at);
    engine::Sprite* award = createSpriteOrEmpty(boardLayer, getFormatedString(kAwardImage, n), at);
    award->setVisible(false);
    parts_.boardAwards[i] = award;

    engine::Sprite* badge = createSpriteOrEmpty(award, kBadgeImage, kBoard[i].badge);
    badge->setScale(1.0f);
    badge->setVisible(false);
    parts_.badges[i] = badge;
    engine::Label* count = engine::Label::createWithSystemFont("1", kCountFont, kCountFontSize);
    // The badge stays without its label, and the entry in countLabels stays null, which ShowCounts
    // tests for.
    if (!count) continue;
    count->setPosition(kCountPosition);
    badge->addChild(count, kCountZ);
    parts_.countLabels[i] = count;
  }

  // Without a pick the index below would be -1.
  if (state_.currentAward < 1) return;
  const Vec2 shadow = ScreenPoint(kBoard[static_cast<std::size_t>(state_.currentAward - 1)].award);
  parts_.sparkle = AddParticles(boardLayer, kSparkle, shadow, kSparkleZ);
  // Held still until partical restarts it at 4 s, when the board has been at full size since 3.3
  // s.
  if (parts_.sparkle) parts_.sparkle->stopSystem();
}

void Achiment_screen::ShowCounts() {
  auto& store = engine::KeyValueStore::instance();
  for (int n = 1; n <= kAwards; ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    const int count = store.getInt(AwardKey(n), 0);
    state_.counts[i] = count;
    // A count of 1 shows the award alone; a count of 3 adds the badge reading "3". The label's
    // first text "1" never shows, as the badge appears from 2 on with its text replaced.
    if (count >= kShownFrom) parts_.boardAwards[i]->setVisible(true);
    if (count >= kBadgeFrom) {
      parts_.badges[i]->setVisible(true);
      if (parts_.countLabels[i]) parts_.countLabels[i]->setString(getFormatedString("%d", count));
    }
  }
}

void Achiment_screen::partical(float /*dt*/) {
  // The sound below plays even when the particles could not be made.
  if (parts_.sparkle) parts_.sparkle->resetSystem();
  PlayEffect(kSparkleSound);
}
