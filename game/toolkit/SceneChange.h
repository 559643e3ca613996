#pragma once
// The one way the game replaces the running scene: at once, through the engine's fade (through
// black) or through the round-fade, for a given time.
namespace engine {
class Scene;
}  // namespace engine

enum class SceneFade { Cut, Fade, RoundFade };

// Replaces the running scene with `next` through `fade` lasting `seconds` (a cut ignores them).
// False, and no change, when `next` is null or its transition cannot be made.
bool ReplaceScene(engine::Scene* next, SceneFade fade = SceneFade::Cut, float seconds = 0);
