/*
 * Runs the story book as a small state machine driven by taps: page_ and the closed book's opacity
 * hold the state, and the open book's running actions tell whether it is busy. A touch first tries
 * to open the book, then to turn it on or back; whichever succeeds schedules the rhyme, which
 * reads page_ when it fires. Opening and turning also set off the baby's reaction, which takes
 * track 1 over from her idle timer. When her skeleton cannot be loaded, the book and its sounds
 * work without her.
 */
#include "jobs/nanny/BookStoryView.h"

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/nanny/Bedroom.h"
#include "jobs/nanny/NannyGirl.h"
#include "screens/SettingPanel.h"
#include "state/Globals.h"
#include "toolkit/Helpers.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"

using namespace engine;

namespace {

// A child layer of the bedtime hub: its panel's level item is the back item to the hub, it shares
// the hub's squash and leaves input as the hub left it.
constexpr PanelFrame kFrame = {.screenView = "tundermoss : BookStoryView",
                               .overlays = {{{Overlay::kPanel, 50}, {Overlay::kParticles, 50}, {Overlay::kHints, 50}}},
                               .inputOff = kInputAsItIs,
                               .subView = true,
                               .squash = false};

constexpr ScenePiece kClosedBook = {"Sleeping_Book.png", {384, 220}, 0};
constexpr ScenePiece kOpenBook = {"BV_Book_Animation1.png", {384, 290}, 0};
constexpr float kOpenBookScale = 0.7f;

// The open book's frames: page 1 rests on frame 1, page 2 on 6, page 3 on 11.
constexpr const char* kBookFrames = "BV_Book_Animation%d.png";
constexpr int kFramesPerTurn = 5;
constexpr float kFrameSeconds = 0.08f;
constexpr float kAfterTurn = 0.5f;  // the book is still busy for this long after the frames
constexpr const char* kRhymes[BookStoryView::kPages] = {"baba black sheep NEW EDIT.mp3", "Little TeaPot.mp3",
                                                        "Jack And Jill.mp3"};

// Where the open book turns: its right half forward, its left half back (fixed rectangles).
constexpr Rect kRightHalf = {384, 150, 160, 210};
// The halves meet at x 384, the book's centre, and span y 150 to 360. The closed book's centre
// lies in that area too, so the touch code must try opening first.
constexpr Rect kLeftHalf = {224, 150, 160, 210};

constexpr float kBookBounceScale = 0.9f, kBookBounceSeconds = 0.1f;
// Matches the closed book's two bounce steps of 0.1 s, so the open book appears as the closed one
// hides.
constexpr float kOpenBookShowDelay = 0.2f;
constexpr float kOpenBurstDelay = 0.3f, kTurnBurstDelay = 0.1f;
constexpr float kRhymeDelay = 0.5f;
constexpr Vec2 kTapHintAt = {385, 225};
constexpr float kTapHintRotation = -180, kTapHintDelay = 1.0f;

// The baby's reactions and idle moves.
constexpr float kSmileLock = 1.4f, kLaughLock = 2.0f;
constexpr float kIdleEvery = 2.0f;
constexpr unsigned kIdleChoices = 21;
constexpr const char* kLooks[] = {"Up", "Right", "Left", "Down"};  // by the two low bits

constexpr const char* kBookSound = "Book Open.mp3";
constexpr const char* kSmileSound = "Baby_Smile.mp3";
constexpr const char* kLaughSound = "Baby_Happy.mp3";

int restingFrame(int page) { return 1 + kFramesPerTurn * (page - 1); }

// The frames from one page's resting frame to the next one's, either way.
Animation* turnFrames(int fromPage, int toPage) {
  // Both resting frames are included: page 1 to 2 gives frames 1 to 6, page 3 to 2 gives 11 down
  // to 6. Either way that is six frames at 0.08 s, 0.48 s in all.
  const int first = restingFrame(fromPage), last = restingFrame(toPage);
  const int step = last > first ? 1 : -1;
  std::vector<std::string> files;
  for (int k = first;; k += step) {
    files.push_back(getFormatedString(kBookFrames, k));
    if (k == last) break;
  }
  return Animation::create(files, kFrameSeconds);
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool BookStoryView::init() {
  if (!InitFrame(kFrame)) return false;

  AddPiece(this, bedroom::kBackground);
  AddPiece(this, bedroom::kBed);
  AddPiece(this, bedroom::kDoll);
  baby_ = bedroom::AddBaby(this);
  if (baby_) {
    Hide_Slots();
    baby_->setAnimation(1, "Idle", false);
    // Her clips are queued without looping, so this timer has to keep feeding track 1.
    schedule(&BookStoryView::Random_animation, kIdleEvery);
  }
  AddPiece(this, bedroom::kBlanket);
  // The shared piece has z 2, which would put the shelf over the books; at z 0 the books, added
  // after it, draw on top.
  AddPiece(this, {bedroom::kShelf.image, bedroom::kShelf.position, 0});
  closedBook_ = AddPiece(this, kClosedBook);
  closedBook_->setOpacity(kClosed);
  openBook_ = AddPiece(this, kOpenBook);
  openBook_->setScale(kOpenBookScale);
  openBook_->setVisible(false);

  if (hints()) hints()->ShowTapHintHand(kTapHintAt, kTapHintRotation, kTapHintDelay);
  FinishFrame();
  return true;
}

void BookStoryView::Hide_Slots() { DressInDefaults(baby_); }

void BookStoryView::Tap_Sound() { SceneTapSound(); }

// ---- touches -----------------------------------------------------------------------------------

bool BookStoryView::onTouchesBegan(Touch* /*touch*/, Event* /*event*/) {
  const Vec2 p = touchPoint();
  const bool opened = closedBook_->getOpacity() == kOpened;
  // A turn waits for the previous one (its frames and their tail) to be over.
  const bool bookStill = openBook_->getNumberOfRunningActions() == 0;
  // The open book's 0.2 s show delay also counts as a running action, so no turn can start before
  // it is visible. A right tap on page 3 or a left tap on page 1 matches no branch and changes
  // nothing.
  if (closedBook_->getBoundingBox().containsPoint(p) && closedBook_->getOpacity() == kClosed) {
    OpenBook();
  } else if (kRightHalf.containsPoint(p) && opened && page_ <= kPages - 1 && bookStill) {
    TurnPage(+1);
  } else if (kLeftHalf.containsPoint(p) && opened && page_ >= 2 && bookStill) {
    TurnPage(-1);
  } else {
    return true;
  }
  // Reached only after an opening or a turn, so a tap elsewhere leaves the current rhyme alone.
  scheduleOnce(&BookStoryView::Play_Rhyms, kRhymeDelay);
  return true;
}

void BookStoryView::onTouchesEnded(Touch* /*touch*/, Event* /*event*/) {
  const Vec2 p = touchPoint();
  logPrint(LogPriority::Debug, "BookStoryView", "Vec2(%.0f,%.0f)", p.x, p.y);
}

void BookStoryView::OpenBook() {
  if (hints()) hints()->HideHint();
  // The step from 255 to 254 is too small to see, but it is the flag the touch code reads. Hiding
  // the book leaves its opacity at 254, so it cannot be opened a second time.
  closedBook_->setOpacity(kOpened);
  Tap_Sound();
  closedBook_->runAction(Sequence::create(ScaleTo::create(kBookBounceSeconds, kBookBounceScale),
                                          ScaleTo::create(kBookBounceSeconds, 1.0f), Hide::create()));
  openBook_->runAction(Sequence::create(DelayTime::create(kOpenBookShowDelay), Show::create()));
  if (particles()) particles()->ResetParticle(false, openBook_->getPosition(), kOpenBurstDelay);
  PlayEffect(kBookSound);
  Happy_Animation();
  page_ = 1;
}

void BookStoryView::TurnPage(int step) {
  // The rhyme that plays stops; the new page's comes 0.5 s after the turn starts.
  unschedule(&BookStoryView::Play_Rhyms);
  // Must come before the tap and book sounds below, or it would silence them as well.
  AudioPlayer::instance().stopAllEffects();
  Tap_Sound();
  if (particles()) particles()->ResetParticle(false, openBook_->getPosition(), kTurnBurstDelay);
  // The frames are built from the old page_, so page_ may change only after this. With the tail
  // the book stays busy for 0.48 + 0.5 = 0.98 s.
  openBook_->runAction(
      Sequence::create(Animate::create(turnFrames(page_, page_ + step)), DelayTime::create(kAfterTurn)));
  PlayEffect(kBookSound);
  page_ += step;
  Happy_Animation();
}

void BookStoryView::Play_Rhyms(float /*dt*/) {
  if (page_ >= 1 && page_ <= kPages) PlayEffect(kRhymes[page_ - 1]);
  IsPoemRead = true;
}

// ---- the baby ----------------------------------------------------------------------------------

void BookStoryView::Happy_Animation() {
  // The lock holds back only the baby: a page turned while she is still reacting turns as usual,
  // without a new reaction.
  if (happyLock_) return;
  happyLock_ = true;
  // Stopped here and started again at the end, so the next idle move is queued a full 2 s after
  // the reaction begins.
  unschedule(&BookStoryView::Random_animation);
  const uint32_t pick = random32();
  if (baby_) baby_->clearTracks();
  if (pick & 1) {
    scheduleOnce(&BookStoryView::reset_happy, kSmileLock);
    if (baby_) {
      baby_->setAnimation(1, "Smile", false);
      baby_->addAnimation(1, "Idle_EB", false);
    }
    PlayEffect(kSmileSound);
  } else {
    scheduleOnce(&BookStoryView::reset_happy, kLaughLock);
    const bool blinking = random32() & 1;
    if (baby_) {
      // Exactly one of the two clips is an _EB one: Happy_EB is followed by Idle, Happy by
      // Idle_EB.
      baby_->setAnimation(1, blinking ? "Happy_EB" : "Happy", false);
      baby_->addAnimation(1, blinking ? "Idle" : "Idle_EB", false);
    }
    PlayEffect(kLaughSound);
  }
  schedule(&BookStoryView::Random_animation, kIdleEvery);
}

void BookStoryView::reset_happy(float /*dt*/) { happyLock_ = false; }

void BookStoryView::Random_animation(float /*dt*/) {
  if (!baby_) return;
  // The order of the tests sets the odds: 7 of the 21 values are multiples of 3, 4 more are
  // multiples of 4 (4, 8, 16, 20) and give a look, and the other 10 give Idle. 12 divides by both
  // and goes to Idle_EB.
  const unsigned n = random32() % kIdleChoices + 1;  // 1 to 21
  if (n % 3 == 0) {
    baby_->addAnimation(1, "Idle_EB", false);
  } else if (n % 4 != 0) {
    baby_->addAnimation(1, "Idle", false);
  } else {
    const char* look = kLooks[random32() & 3];
    baby_->addAnimation(1, look, false);
    logPrint(LogPriority::Debug, "BookStoryView", "%s", look);
  }
}
