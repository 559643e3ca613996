/*
 * Runs the tidying level from the draw of the wanted objects to the guide's closing walk. The
 * scene is built up front and timers bring the boxes in; from then on touches drive the play, with
 * selected_ carrying the held object from press to release and targetBox_ handing the matched box
 * to checkBoxItem. A silhouette's tag links the steps: the drop test, the hint and the booking of
 * a drop all read the wanted object's number from it. An accepted press stops the idle count and
 * its release restarts it. The fourth closed box schedules the finale, which ends the idle hints.
 */
#include "jobs/fashion_model/Phase13_bedroomCleaning.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"
#include "jobs/fashion_model/SettingPanelNew.h"
#include "state/Globals.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"

using engine::Rect;
using engine::Vec2;

namespace {

constexpr int kOverlayZ = 100;  // the particle and hint layers
constexpr Vec2 kOffStage = {100000, 100000};

constexpr const char* kBackground = "phase13_bg.jpg";
constexpr ScenePiece kShelf = {"phase13_panel.png", {677, 502}, 0};
// Pictures the room was drawn with that are never seen.
constexpr const char* kUnseen[] = {"phase13_bgLight.png", "phase13_frame.png", "phase13_basket.png"};

constexpr GuideSentence kSentence = {"Oh no! This room is in mess, Arrange the things in their appropriate boxes.",
                                     "arial.ttf",
                                     30,
                                     {195, 185},
                                     {300, 250}};

// The boxes, top to bottom: where the box stands, its silhouette, its three stars and the zone
// beside it where a wrong object is told off. Rectangles are (left, bottom, width, height).
struct BoxPlace {
  // Box, silhouette and star places are in the box layer's own coordinates. They equal scene
  // coordinates once the layer has slid to (0, 0), which is why the drop test can compare them
  // with a drag image directly.
  Vec2 box;
  Vec2 silhouette;
  Vec2 stars[Phase13_bedroomCleaning::kPerBox];
  Rect wrongZone;
};
constexpr BoxPlace kBoxPlaces[Phase13_bedroomCleaning::kBoxes] = {
    {{668, 756}, {672, 724}, {{632, 784}, {663, 773}, {693, 763}}, {683, 770, 80, 30}},
    {{677, 577}, {679, 545}, {{642, 604}, {673, 592}, {704, 582}}, {687, 594, 80, 30}},
    {{677, 404}, {679, 371}, {{644, 433}, {674, 423}, {703, 412}}, {683, 420, 80, 30}},
    {{671, 238}, {667, 207}, {{636, 265}, {667, 254}, {696, 242}}, {677, 258, 80, 30}},
};
constexpr const char* kBoxImage = "phase13_box.png";
constexpr const char* kLidImage = "phase13_Boxclose.png";
constexpr const char* kOpenBoxImage = "phase13-Boxopen.png";
constexpr const char* kSilhouetteImage = "phase13_boxobjectsshadow_0%d.png";
constexpr const char* kInBoxImage = "phase13_boxobjects_0%d.png";
constexpr const char* kBlankStarImage = "phase13_BoxstarBlanck.png";
constexpr const char* kStarImage = "phase13_Boxstar.png";
constexpr float kSilhouetteScale = 1.1f;
// The box layers start this far right and slide in one after the other.
constexpr Vec2 kBoxLayerStart = {400, 0};
// Counted from init, box k starts to slide at 1.0 + 0.5k s: box 1 moves at 1.5 s, stands at 2.0 s
// and opens at 4.0 s, while box 4 moves at 3.0 s and opens at 5.5 s.
constexpr float kBoxEntryDelay = 1.0f, kBoxStagger = 0.5f, kBoxSlide = 0.5f, kUntilOpen = 2.0f;
constexpr float kBoxOpenFade = 0.2f;
constexpr float kObjectInSound = 0.31f, kPopupOpenSound = 0.44f;

// The room objects; the drag image of object n starts on the same spot. Three lie
// 1.2 x `I5_Height` higher on the tall phone.
struct ObjectPlace {
  Vec2 at;
  float heights;
};
constexpr ObjectPlace kObjectPlaces[Phase13_bedroomCleaning::kObjects] = {
    {{276, 703}, 1.2f}, {{174, 465}, 0},    {{49, 397}, 0},  {{55, 411}, 0},  {{274, 456}, 0},    {{463, 472}, 0},
    {{222, 339}, 0},    {{133, 201}, 0},    {{63, 529}, 0},  {{123, 281}, 0}, {{526, 253}, 0},    {{448, 236}, 0},
    {{390, 465}, 0},    {{142, 678}, 1.2f}, {{122, 137}, 0}, {{371, 182}, 0}, {{342, 204}, 0},    {{215, 214}, 0},
    {{492, 179}, 0},    {{463, 337}, 0},    {{386, 308}, 0}, {{283, 205}, 0}, {{213, 711}, 1.2f}, {{272, 498}, 0},
};
constexpr const char* kObjectImage = "phase13_objects_0%d.png";
constexpr const char* kDragImage = "phase13_useobjects_0%d.png";
// The drag image rides this far above the finger.
constexpr float kDragAbove = 80;
// A drop's square around a silhouette or the drag image.
constexpr float kDropSquare = 100;
constexpr float kDropShrink = 0.2f;

// The pulse of a random object, every 2.0 s.
constexpr float kPulseEvery = 2.0f, kPulsePeak = 1.1f, kPulseHalf = 0.5f;
// The box-1 hint: after its own second, endless, one second a slide.
constexpr float kHintAfterVocal = 1.5f, kHintDelay = 1.0f;
constexpr int kHintSeconds = 1;
constexpr const char* kSecondKey = "SECOND";

// A correct drop: the tool burst, a sparkle, the next silhouette a second later.
constexpr float kBurstDelay = 0.1f;
constexpr int kSparkles = 3;
constexpr const char* kSparkle = "tap sparkle %d.mp3";
constexpr float kInBoxAfter = 0.5f, kNextSilhouetteAfter = 0.5f;
constexpr float kLidWait = 0.2f, kLidFade = 0.1f;
constexpr float kCharacterDelay = 2.0f;

// The guide's walk at the end.
constexpr Vec2 kGuideFrom = {1700, -540}, kGuideTo = {550, -540}, kGuideBack = {1700, -640};  // `I5_Width` lower
constexpr float kGuideWalk = 0.5f;
constexpr Vec2 kPhaseBurstAt = {384, 512};

constexpr const char* kWrongVoices[] = {"incorrect.mp3", "no.mp3",         "not that one.mp3", "not there.mp3",
                                        "ops.mp3",       "play again.mp3", "that's wrong.mp3"};
constexpr const char* kPraise[] = {"amazing.mp3", "awesome.mp3",   "welldone.mp3", "febulous.mp3",   "fantastic.mp3",
                                   "perfect.mp3", "GOOD JOB .mp3", "great.mp3",    "intelligent.mp3"};
constexpr const char* kFinalVoice = "Well done you did a great job.mp3";

// Takes the 1-based object number. Object 1 stands at y = 703 + 1.2 x I5_Height, object 2 at a
// plain 465.
Vec2 objectPosition(int n) {
  const ObjectPlace& p = kObjectPlaces[n - 1];
  return {p.at.x, p.at.y + p.heights * static_cast<float>(I5_Height)};
}

Vec2 lowerByWidth(Vec2 p) { return {p.x, p.y - static_cast<float>(I5_Width)}; }

Rect squareAround(Vec2 centre) {
  return {centre.x - kDropSquare / 2, centre.y - kDropSquare / 2, kDropSquare, kDropSquare};
}

// N is deduced from the array, so a list can grow or shrink without a count to keep in step.
template <std::size_t N>
const char* drawn(const char* const (&files)[N]) {
  return files[engine::random32() % N];
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

bool Phase13_bedroomCleaning::init() {
  if (!InitFrame()) return false;
  particles_ = AddParticleLayer(kOverlayZ);
  hint_ = AddHintLayer(kOverlayZ);

  AddBackground(kBackground);
  AddPiece(this, kShelf);
  for (const char* unseen : kUnseen) createSpriteOrEmpty(this, unseen, kOffStage);
  // The wanted list must be drawn before the boxes are built, because each box takes its first
  // silhouette from it.
  ChooseWanted();
  BuildBoxes();
  BuildObjects();
  AddGuide(kSentence);

  scheduleOnce(&Phase13_bedroomCleaning::boxEntryEffect, kBoxEntryDelay);
  schedule(&Phase13_bedroomCleaning::Hint, kPulseEvery);
  CountIdleSeconds();
  scheduleUpdate();
  FinishFrame();
  // A touch the engine cancels (its finger pressed again after a lost release) drops what it
  // held where it was last: else the object would stay hidden, out of the room for good, once
  // the next touch takes another one.
  if (engine::TouchListener* touches = getTouchListener())
    touches->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchesEnded(t, e); };
  return true;
}

// Draws until twelve different numbers from 1 to 24 are held. They must differ because each object
// lies in the room once and leaves it when placed, so a second request for it could not be met.
// Even the last draw has 13 free numbers out of 24, so repeats cost little.
void Phase13_bedroomCleaning::ChooseWanted() {
  // -1 is no object's number, so the entries still unfilled cannot match a draw in the search
  // below.
  wanted_.fill(-1);
  int filled = 0;
  while (filled < kWanted) {
    const int n = static_cast<int>(engine::random32() % kObjects) + 1;
    if (std::find(wanted_.begin(), wanted_.end(), n) != wanted_.end()) continue;
    wanted_[filled++] = n;
  }
}

void Phase13_bedroomCleaning::BuildBoxes() {
  for (int k = 1; k <= kBoxes; ++k) {
    Box& b = boxes_[k - 1];
    const BoxPlace& place = kBoxPlaces[k - 1];
    b.layer = engine::Layer::create();
    b.layer->setPosition(kBoxLayerStart);
    addChild(b.layer);
    b.box = createSpriteOrEmpty(b.layer, kBoxImage, place.box);
    b.lid = createSpriteOrEmpty(b.layer, kLidImage, place.box);
    b.openBox = createSpriteOrEmpty(b.layer, kOpenBoxImage, place.box);
    b.openBox->setOpacity(0);
    // Each box owns three consecutive entries, counted from 1: box 3 starts at (3 - 1) x 3 + 1 =
    // 7, which is wanted_[6].
    b.nextEntry = (k - 1) * kPerBox + 1;
    const int first = wanted_[b.nextEntry - 1];
    b.silhouette = createSpriteOrEmpty(b.layer, getFormatedString(kSilhouetteImage, first), place.silhouette);
    // The tag, not the picture, decides which object the box accepts, so it has to change whenever
    // the wanted object does.
    b.silhouette->setTag(first);
    b.silhouette->setOpacity(0);
    b.silhouette->setScale(kSilhouetteScale);
    for (int s = 0; s < kPerBox; ++s) {
      b.stars[s] = createSpriteOrEmpty(b.layer, kBlankStarImage, place.stars[s]);
      b.stars[s]->setOpacity(0);
    }
  }
}

void Phase13_bedroomCleaning::BuildObjects() {
  for (int n = 1; n <= kObjects; ++n) {
    objects_[n - 1] = createSpriteOrEmpty(this, getFormatedString(kObjectImage, n), objectPosition(n));
    objects_[n - 1]->setTag(n);
  }
  // A second pass, so that all drag images are added after all room objects and a held object is
  // drawn over those lying about.
  for (int n = 1; n <= kObjects; ++n) {
    dragImages_[n - 1] = createSpriteOrEmpty(this, getFormatedString(kDragImage, n), objectPosition(n));
    dragImages_[n - 1]->setTag(n);
    dragImages_[n - 1]->setVisible(false);
  }
}

// ---- the boxes come in -------------------------------------------------------------------------

void Phase13_bedroomCleaning::boxEntryEffect(float /*dt*/) {
  using namespace engine;
  for (int k = 1; k <= kBoxes; ++k) {
    const float wait = kBoxStagger * static_cast<float>(k);
    // Each layer runs its own sequence and the lambda keeps its own copy of k, so the boxes open
    // independently of one another.
    boxes_[k - 1].layer->runAction(Sequence::create(DelayTime::create(wait), MoveTo::create(kBoxSlide, {0, 0}),
                                                    DelayTime::create(kUntilOpen),
                                                    CallFunc::create([this, k] { OpenBox(k); })));
    // Waits as long as the layer's delay and slide together, so the sound starts as the box
    // arrives: for box 2, 1.0 + 0.5 = 1.5 s after this call.
    backgroundSprite->runAction(
        Sequence::create(DelayTime::create(wait + kBoxSlide), SoundAction::create("object in.mp3", kObjectInSound, 0)));
  }
}

void Phase13_bedroomCleaning::OpenBox(int k) {
  using namespace engine;
  Box& b = boxes_[k - 1];
  // The lid goes at once but stays in the layer at opacity 0; checkBoxItem fades the same sprite
  // back in to close the box.
  b.lid->runAction(FadeTo::create(0, 0));
  b.openBox->runAction(FadeTo::create(kBoxOpenFade, 255));
  b.silhouette->runAction(FadeTo::create(kBoxOpenFade, 255));
  for (Sprite* star : b.stars) star->runAction(FadeTo::create(kBoxOpenFade, 255));
  runAction(SoundAction::create("popup open.mp3", kPopupOpenSound, 0));
}

// ---- hints and the idle count ------------------------------------------------------------------

void Phase13_bedroomCleaning::Start_Vocal(float /*dt*/) {
  runAction(engine::Sequence::create(engine::DelayTime::create(kHintAfterVocal),
                                     engine::CallFunc::create([this] { oneWayhint(); })));
}

void Phase13_bedroomCleaning::Hint(float /*dt*/) {
  engine::Sprite* object = objects_[engine::random32() % kObjects];
  // An object away from its rest scale is left alone, so pulses do not pile up on it. The pulse
  // ends at exactly 1.0, which makes the object eligible again.
  if (object->getScaleX() != 1.0f || object->getScaleY() != 1.0f) return;
  object->runAction(engine::Sequence::create(engine::ScaleTo::create(kPulseHalf, kPulsePeak),
                                             engine::ScaleTo::create(kPulseHalf, 1.0f)));
}

void Phase13_bedroomCleaning::oneWayhint() {
  if (!hint_) return;
  // Always box 1, even once it is full: its silhouette keeps the number of its third object.
  const int n = boxes_[0].silhouette->getTag();
  // The tag becomes an index just below, so a number outside 1 to 24 ends the hint here.
  if (n < 1 || n > kObjects) return;
  // A drag moves the drag image and merely hides the room object, so this is still the object's
  // original place.
  const Vec2 from = objects_[n - 1]->getPosition();
  const Vec2 to = boxes_[0].silhouette->getPosition();
  hint_->OneWayHintAnimation(kHintDelay, from.x, from.y, to.x, to.y, -1, kHintSeconds);
}

void Phase13_bedroomCleaning::CountIdleSeconds() {
  // The key lets a press stop this count without touching the scene's other timers.
  schedule([this](float dt) { CounterSecond(dt); }, 1.0f, kSecondKey);
}

void Phase13_bedroomCleaning::CounterSecond(float /*dt*/) { ++idleCounter_; }

void Phase13_bedroomCleaning::update(float /*dt*/) {
  // Runs every frame while the count moves once a second, so the reset below must happen in the
  // same frame; otherwise the hint would be requested again on each frame until the next tick.
  if (idleCounter_ != kIdleSeconds) return;
  // Asks for the hint 1.5 s from now, in addition to the immediate one on the next line.
  Start_Vocal(0);
  oneWayhint();
  idleCounter_ = 0;
}

// ---- touches -----------------------------------------------------------------------------------

bool Phase13_bedroomCleaning::onTouchesBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  // Refused before the idle count is stopped: a refused touch gets no release call, and that call
  // is what starts the count again.
  if (PopupGateClosed() || GuideIsBusy() || DimmerIsShown()) return false;
  unschedule(kSecondKey);
  const Vec2 p = touchPoint();
  // Goes from the highest number down because later objects were added later and lie on top, so
  // where two overlap the upper one is taken. Hidden objects, including those already in a box,
  // are passed over.
  for (int n = kObjects; n >= 1; --n) {
    engine::Sprite* object = objects_[n - 1];
    if (object->isVisible() && object->getBoundingBox().containsPoint(p)) {
      selected_ = n;
      SceneTapSound();
      break;
    }
  }
  // The touch is kept even when it hits no object, so that its release still restarts the idle
  // count.
  return true;
}

void Phase13_bedroomCleaning::onTouchesMoved(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  if (!selected_) return;
  panel->hideUI();
  // The swap to the drag image waits for the first move, so a plain tap leaves the room object in
  // view.
  objects_[selected_ - 1]->setVisible(false);
  engine::Sprite* drag = dragImages_[selected_ - 1];
  drag->setVisible(true);
  // With the finger at (300, 400) the image stands at (300, 480), clear of the fingertip. The drop
  // is judged by the image's place, not the finger's.
  drag->setPosition({touchPoint().x, touchPoint().y + kDragAbove});
}

void Phase13_bedroomCleaning::onTouchesEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {
  // Any accepted touch starts the idle wait afresh, whether or not it held an object.
  idleCounter_ = 0;
  CountIdleSeconds();
  panel->showUI();
  if (!selected_) {
    LogTouchPoint();
    return;
  }
  engine::Sprite* drag = dragImages_[selected_ - 1];
  if (const int k = BoxForDrop(drag)) {
    // checkBoxItem takes its box from this field, so it must be set before the call.
    targetBox_ = k;
    // The room object stays hidden after a fitting drop, which takes it out of play; its drag
    // image shrinks away in the box.
    drag->runAction(engine::ScaleTo::create(kDropShrink, 0));
    checkBoxItem();
    selected_ = 0;
    return;
  }
  // A drop that fits no box puts the object back in its old place. The wrong voice plays just when
  // the drop was near a box, so letting go elsewhere in the room is silent.
  objects_[selected_ - 1]->setVisible(true);
  drag->setVisible(false);
  if (MetWrongZone(drag)) PlayWrongVoice();
  selected_ = 0;
  LogTouchPoint();
}

// A drop fits when the drag image touches the 100-unit square around a silhouette and carries the
// same number. For box 1, at (672, 724), the square spans x 622 to 722 and y 674 to 774. As wanted
// numbers are all different, at most one box can match.
int Phase13_bedroomCleaning::BoxForDrop(engine::Sprite* drag) const {
  for (int k = 1; k <= kBoxes; ++k) {
    const engine::Sprite* silhouette = boxes_[k - 1].silhouette;
    engine::logPrint(engine::LogPriority::Debug, "Phase13_bedroomCleaning", "box image%d", silhouette->getTag());
    engine::logPrint(engine::LogPriority::Debug, "Phase13_bedroomCleaning", "MoveObject image%d", drag->getTag());
    // The silhouette's place in its box layer, wherever the layer stands.
    if (squareAround(silhouette->getPosition()).intersectsRect(drag->getBoundingBox()) &&
        silhouette->getTag() == drag->getTag())
      return k;
  }
  return 0;
}

// Uses a square around the image's centre rather than its full outline, so large and small objects
// are judged alike. A centre at (640, 730) gives x 590 to 690 and y 680 to 780, which meets box
// 1's zone starting at (683, 770).
bool Phase13_bedroomCleaning::MetWrongZone(engine::Sprite* drag) const {
  const Rect square = squareAround(drag->getPosition());
  for (const BoxPlace& place : kBoxPlaces)
    if (square.intersectsRect(place.wrongZone)) return true;
  return false;
}

void Phase13_bedroomCleaning::PlayWrongVoice() {
  // Silences every running effect, praise included, so the voice is heard alone.
  engine::AudioPlayer::instance().stopAllEffects();
  PlayEffect(drawn(kWrongVoices));
}

// ---- a correct drop ----------------------------------------------------------------------------

void Phase13_bedroomCleaning::checkBoxItem() {
  using namespace engine;
  // Needs targetBox_ to be 1 to 4.
  Box& b = boxes_[targetBox_ - 1];
  // Read before the tag moves on to the next object, since the picture of the placed object is
  // still needed below.
  const int placedObject = b.silhouette->getTag();
  // nextEntry and placed advance together: after its first drop box 2 has nextEntry 5 and placed
  // 1. After a third drop nextEntry is past the box's share, and for box 4 past the whole list at
  // 13, so the list may be read just in the branch for an unfilled box.
  ++b.nextEntry;
  ++b.placed;
  if (particles_) particles_->ResetParticle(false, b.silhouette->getPosition(), kBurstDelay);
  PlayEffect(getFormatedString(kSparkle, static_cast<int>(random32() % kSparkles) + 1));
  // Praise comes on every second correct drop over all boxes, so the twelve drops of a full game
  // bring six.
  if (++correctDrops_ % 2 == 0) appriciation();
  if (hint_) hint_->HideHint();

  if (b.placed == kPerBox) {
    for (Sprite* star : b.stars) star->setVisible(false);
    b.openBox->setVisible(false);
    b.silhouette->setVisible(false);
    // The lid is still transparent from the opening; it fades in over the spot just cleared of the
    // open box, its silhouette and its stars.
    b.lid->runAction(Sequence::create(DelayTime::create(kLidWait), FadeTo::create(kLidFade, 255)));
    const bool allClosed =
        std::all_of(boxes_.begin(), boxes_.end(), [](const Box& other) { return other.placed == kPerBox; });
    if (allClosed) Completed();
  } else {
    b.stars[b.placed - 1]->setTexture(kStarImage);
    const int next = wanted_[b.nextEntry - 1];
    const std::string nextSilhouette = getFormatedString(kSilhouetteImage, next);
    // The placed object shows in the box first and the next silhouette follows, 0.5 + 0.5 = 1.0 s
    // after the drop.
    b.silhouette->runAction(
        Sequence::create(ImageChange::create(getFormatedString(kInBoxImage, placedObject), kInBoxAfter),
                         ImageChange::create(nextSilhouette, kNextSilhouetteAfter)));
    b.silhouette->runAction(ImageChange::create(nextSilhouette, kInBoxAfter + kNextSilhouetteAfter));
    // Changes at once, ahead of the picture, so the box accepts its next object and the hint
    // points to it while the images are still changing.
    b.silhouette->setTag(next);
  }
  targetBox_ = 0;
}

void Phase13_bedroomCleaning::appriciation() {
  auto& audio = engine::AudioPlayer::instance();
  // Praise and the final voice share praiseId_, so a new one cuts off the last instead of talking
  // over it.
  audio.stopEffect(praiseId_);
  praiseId_ = audio.playEffect(drawn(kPraise));
}

// ---- the end -----------------------------------------------------------------------------------

void Phase13_bedroomCleaning::Completed() { scheduleOnce(&Phase13_bedroomCleaning::CharacterEnter, kCharacterDelay); }

void Phase13_bedroomCleaning::CharacterEnter(float /*dt*/) {
  using namespace engine;
  // Kept as one step because it runs from two places: in the middle of the guide's walk, or
  // directly when there is no guide.
  auto finale = [this] {
    if (particles_) particles_->ResetParticle(true, kPhaseBurstAt, 0);
    panel->levelScaleInOut();
    auto& audio = AudioPlayer::instance();
    audio.stopEffect(praiseId_);
    praiseId_ = audio.playEffect(kFinalVoice);
  };
  // Stops the idle count and its check, so no new idle hint starts during the ending.
  unschedule(kSecondKey);
  unscheduleUpdate();
  if (!guide) {
    // Without the guide's skeleton the level still ends.
    finale();
    return;
  }
  guide->setPosition(lowerByWidth(kGuideFrom));
  guide->clearTracks();
  // The track plays Idle once and Lipsing twice. The action sequence below waits for the same
  // durations, so a change to this queue needs the same change there.
  guide->setAnimation(1, "Idle", false);
  guide->addAnimation(1, "Lipsing", false);
  guide->addAnimation(1, "Lipsing", false);
  // The finale comes after the walk and one Idle length: with an Idle of 1.0 s, 1.5 s after the
  // start. The guide then stays for two Lipsing lengths before walking off.
  guide->runAction(Sequence::create(MoveTo::create(kGuideWalk, lowerByWidth(kGuideTo)),
                                    DelayTime::create(GetAnimationDuration(guide, "Idle")), CallFunc::create(finale),
                                    DelayTime::create(2 * GetAnimationDuration(guide, "Lipsing")),
                                    MoveTo::create(kGuideWalk, lowerByWidth(kGuideBack))));
}
