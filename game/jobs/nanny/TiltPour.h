#pragma once
// Pouring by tilting the device to the left, as the jugs of the milk bottle and of the meal pour
// their water.
namespace engine {
class Node;
class Sprite;
}  // namespace engine

// One reading's turn of the jug: below -0.1 g by 10 x degrees and below -0.2 g by as much again,
// each a rotate-by of 0.01 s, so the turns add up and nothing turns the jug back. A turn steps
// from the next frame, so the test reads what the earlier readings have turned. True when the jug
// pours: at x <= -0.5 g, or once it has turned to -67 degrees.
bool TurnJug(engine::Node* jug, float x);

// The jug's pour: the jug shows its six pouring frames, the water stream shows and plays its two
// frames `streamRepeats` times, then hides, and `soundNode` plays the pouring sound.
struct JugPourTiming {
  float jugFrameSeconds;
  float streamFrameSeconds;
  unsigned streamRepeats;
};
void PlayJugPour(engine::Sprite* jug, engine::Sprite* stream, engine::Node* soundNode, const JugPourTiming& timing);

// The arrow that asks for a tilt: it rocks to -10 and to 10 degrees, a second each way, forever.
void RockTiltArrow(engine::Node* arrow);
