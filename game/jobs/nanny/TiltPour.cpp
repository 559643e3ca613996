/*
 * Turns a jug from tilt readings, plays its pour and rocks the arrow that prompts the tilt. The
 * only state kept between readings is the jug's own rotation, and a true result from TurnJug
 * starts nothing by itself: PlayJugPour is a separate call.
 */
#include "jobs/nanny/TiltPour.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/Sprite.h"
#include "toolkit/CustomActions.h"

using namespace engine;

namespace {

constexpr float kTurnBelow = -0.1f, kTurnAgainBelow = -0.2f, kPourAt = -0.5f;
constexpr float kDegreesPerG = 10;
constexpr float kTurnSeconds = 0.01f;
constexpr float kPourRotation = -67;

constexpr const char* kJugFrames = "FV_jugwaterani0%d.png";
constexpr int kJugFrameCount = 6;
constexpr const char* kStreamFrames[] = {"FV_wateranimation1.png", "FV_wateranimation2.png"};
constexpr const char* kPourSound = "Water pour in bottle.mp3";
constexpr float kPourSoundSeconds = 1.85f;
constexpr int kPourSoundLoop = 2;  // looped, cut when the action ends

constexpr float kArrowSwing = 10, kArrowSwingSeconds = 1.0f;

}  // namespace

bool TurnJug(Node* jug, float x) {
  // Both tests can pass for one reading: x = -0.3 queues two turns of -3 degrees, so a jug
  // starting at 0 passes -67 after twelve such readings, at -72.
  if (x < kTurnBelow) jug->runAction(RotateBy::create(kTurnSeconds, kDegreesPerG * x));
  if (x < kTurnAgainBelow) jug->runAction(RotateBy::create(kTurnSeconds, kDegreesPerG * x));
  return x <= kPourAt || jug->getRotation() <= kPourRotation;
}

void PlayJugPour(Sprite* jug, Sprite* stream, Node* soundNode, const JugPourTiming& timing) {
  jug->runAction(Animate::create(Animation::createWithFormat(kJugFrames, 1, kJugFrameCount, timing.jugFrameSeconds)));
  // Shown again here because the Hide ending an earlier pour leaves the stream invisible.
  stream->setVisible(true);
  Animation* frames = Animation::create({kStreamFrames[0], kStreamFrames[1]}, timing.streamFrameSeconds);
  stream->runAction(Sequence::create(Repeat::create(Animate::create(frames), timing.streamRepeats), Hide::create()));
  soundNode->runAction(SoundAction::create(kPourSound, kPourSoundSeconds, kPourSoundLoop));
}

void RockTiltArrow(Node* arrow) {
  // RotateTo aims at absolute angles, so the swing cannot drift however long it repeats.
  arrow->runAction(RepeatForever::create(Sequence::create(RotateTo::create(kArrowSwingSeconds, -kArrowSwing),
                                                          RotateTo::create(kArrowSwingSeconds, kArrowSwing))));
}
