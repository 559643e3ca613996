#pragma once
// The six repair mini-games of level 25's equipment repair (RepairGame.h is their seam with the
// scene), one file each, and what they share:
//   - a piece's state is its opacity: kLive can be taken, kDone finished (a fader, a placed chip
//     piece), kWaiting not yet available (the tools and screws of later steps);
//   - a piece dropped short slides back to its tray in 0.4 s and shows its tray picture again
//     (SendBack); the hint hand comes back half a second later (HintAgainSoon);
//   - while a piece is held the hand keeps marking where it goes: each game's HintPoint answers
//     for the held piece, so a hint that comes back late never moves the drop target away.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Types.h"
#include "jobs/fashion_model/RepairGame.h"

namespace engine {
class Sprite;
}  // namespace engine

// Item 0 to 5, in that order.
std::unique_ptr<RepairGame> MakeMicrophoneRepair(Phase16_ShootingItems& scene);
std::unique_ptr<RepairGame> MakeBulbRepair(Phase16_ShootingItems& scene);
std::unique_ptr<RepairGame> MakeChairRepair(Phase16_ShootingItems& scene);
std::unique_ptr<RepairGame> MakeClapperRepair(Phase16_ShootingItems& scene);
std::unique_ptr<RepairGame> MakeChipRepair(Phase16_ShootingItems& scene);
std::unique_ptr<RepairGame> MakeWiresRepair(Phase16_ShootingItems& scene);

namespace repair {

inline constexpr std::uint8_t kLive = 255;
inline constexpr std::uint8_t kDone = 250;
inline constexpr std::uint8_t kWaiting = 150;

// How long a piece dropped short takes back to its tray, and when the hint comes back after it.
inline constexpr float kBackSeconds = 0.4f;
inline constexpr float kHintAgainSeconds = 0.5f;

// The step's sound when a finished step has its own (besides the step effects).
inline constexpr const char* kPutSound = "common put.mp3";
inline constexpr const char* kScrewPutSound = "Screw Put.mp3";

// The piece slides back to `home` in kBackSeconds, then shows `trayImage`.
void SendBack(engine::Sprite* piece, engine::Vec2 home, const std::string& trayImage);
// IndicationPosition once, kHintAgainSeconds from now; it ends with the popup.
void HintAgainSoon(Phase16_ShootingItems& scene);
// All sound effects stopped and the voice played (the games' one-in-six lines and the chip's).
void SayAlone(const std::string& voice);

}  // namespace repair
