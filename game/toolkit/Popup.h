#pragma once
// A scene's popup (a close-up, a recipe, an assembly, a picture): a layer kept at scale 0 that
// grows in to open and shrinks away to close, each with its sound. The scene keeps what the popup
// means for the rest of it: `popupopen` for the panels and the restaurant HUD, its input locks.
//
//   PopupIn(burgerLayer_, 0.5f, "pop up Window open.mp3");
//   PopupOut(fruitPopup, 0.5f, "pop up Window close.mp3");        // the sound and the shrink now
//   PopupOut(mouthPopup, 0.5f, "pop up Window close.mp3", 1.0f);  // the sound now, the shrink 1 s on
//   PopupOut(rocketLayer_, 0.5f, VoiceLine{"pop up Window close.mp3", 0.6f}, 0.4f);  // both 0.4 s on
#include "toolkit/VoiceOver.h"

namespace engine {
class Node;
}  // namespace engine

// Grows the popup to scale 1 over `seconds` and plays `sound` (null: none).
void PopupIn(engine::Node* popup, float seconds, const char* sound);
// Plays `sound` now (null: none) and shrinks the popup to 0 over `seconds`, after `delay`.
void PopupOut(engine::Node* popup, float seconds, const char* sound, float delay = 0);
// The same, but the sound is a line of its own length that plays as the shrink starts (a popup's
// actions stopped before then cut it).
void PopupOut(engine::Node* popup, float seconds, const VoiceLine& sound, float delay);
