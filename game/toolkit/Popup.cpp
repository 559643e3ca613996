/*
 * Opens and closes a popup by running scale actions on its node beside a sound; with a null popup
 * the two forms that take a file name still play it, while the VoiceLine form does nothing.
 */
#include "toolkit/Popup.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"

using namespace engine;

void PopupIn(Node* popup, float seconds, const char* sound) {
  if (popup) popup->runAction(ScaleTo::create(seconds, 1));
  if (sound) PlayEffect(sound);
}

void PopupOut(Node* popup, float seconds, const char* sound, float delay) {
  if (sound) PlayEffect(sound);
  if (!popup) return;
  if (delay > 0) popup->runAction(Sequence::create(DelayTime::create(delay), ScaleTo::create(seconds, 0)));
  else popup->runAction(ScaleTo::create(seconds, 0));
}

void PopupOut(Node* popup, float seconds, const VoiceLine& sound, float delay) {
  if (!popup) return;
  popup->runAction(Sequence::create(DelayTime::create(delay), ScaleTo::create(seconds, 0)));
  // A second action beside the shrink, with the same wait: at a delay of 0.4 both start 0.4 s from
  // now.
  if (SoundAction* line = SayLine(sound)) popup->runAction(Sequence::create(DelayTime::create(delay), line));
}
