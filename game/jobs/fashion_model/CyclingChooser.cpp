/*
 * Keeps a row of category buttons as two parallel vectors, the sprites and the design number each
 * one shows, both indexed by category minus 1. A button's opacity doubles as its chosen mark,
 * which Choose writes and LatchDone reads back across the row. Add the whole row before the first
 * tap, because LatchDone judges only the buttons that exist when it is called.
 */
#include "jobs/fashion_model/CyclingChooser.h"

#include "engine/actions/Actions.h"
#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "toolkit/Helpers.h"
#include "toolkit/ParticleSetup.h"

namespace {

constexpr const char* kSparkle = "tap sparkle %d.mp3";
constexpr engine::Vec2 kPhaseBurstAt = {384, 512};
constexpr float kPulseLow = 0.8f, kPulseHalf = 0.5f;

}  // namespace

engine::Sprite* CyclingChooser::AddButton(engine::Node* parent, engine::Vec2 at, int z) {
  // size() is read before the push, so the first button gets picture 1.
  engine::Sprite* button = createSpriteOrEmpty(parent, getFormatedString(offImage_, size() + 1), at, z);
  buttons_.push_back(button);
  shown_.push_back(0);
  return button;
}

bool CyclingChooser::IsChosen(int c) const { return button(c)->getOpacity() == kChosen; }

int CyclingChooser::Choose(int c) {
  button(c)->setOpacity(kChosen);
  for (int other = 1; other <= size(); ++other) button(other)->setTexture(getFormatedString(offImage_, other));
  int& design = shown_[static_cast<std::size_t>(c - 1)];
  // With three designs a category runs 1, 2, 3, and the step to 4 wraps to 1.
  if (++design > designs_) design = 1;
  button(c)->setTexture(getFormatedString(onImage_, c));
  return design;
}

// An empty row passes the loop and latches at once.
bool CyclingChooser::LatchDone() {
  if (done_) return false;
  for (int c = 1; c <= size(); ++c)
    if (!IsChosen(c)) return false;
  done_ = true;
  return true;
}

void CyclingChooser::Sparkle(ParticleSetup* particles, engine::Vec2 at, float delay) {
  if (particles) particles->ResetParticle(false, at, delay);
  // The mask gives 0 to 3, so the file number is 1 to 4.
  PlayEffect(getFormatedString(kSparkle, static_cast<int>(engine::random32() & 3) + 1));
}

void CyclingChooser::RunCompletion(engine::Node* carrier, float delay, ParticleSetup* particles,
                                   engine::Node* nextButton) {
  using namespace engine;
  carrier->runAction(
      Sequence::create(DelayTime::create(delay), CallFunc::create([particles, nextButton] {
                         // Both pointers are captured raw and must outlive the delay.
                         if (particles) particles->ResetParticle(true, kPhaseBurstAt, 0);
                         nextButton->runAction(RepeatForever::create(Sequence::create(
                             ScaleTo::create(kPulseHalf, kPulseLow), ScaleTo::create(kPulseHalf, 1.0f))));
                       })));
}
