/*
 * Null-tolerant helpers shared by the mini-games, and a table lookup that turns an item number
 * into a new mini-game bound to the scene.
 */
#include "jobs/fashion_model/RepairGame.h"

#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "jobs/fashion_model/Phase16_ShootingItems.h"
#include "jobs/fashion_model/RepairGames.h"

bool RepairGame::Hits(const engine::Node* node, engine::Vec2 point) {
  return node && node->getBoundingBox().containsPoint(point);
}

bool RepairGame::Meet(const engine::Node* a, const engine::Node* b) {
  return a && b && a->getBoundingBox().intersectsRect(b->getBoundingBox());
}

void RepairGame::Park(engine::Node* node) {
  if (node) node->setPosition(Phase16_ShootingItems::kParking);
}

// 14 leaves 2 and answers true; 12 leaves 0 and answers false.
bool RepairGame::OneInSix() { return engine::random32() % 6 == 2; }

namespace {

using RepairGameMaker = std::unique_ptr<RepairGame> (*)(Phase16_ShootingItems& scene);

// Each item's mini-game, by item (RepairGames.h).
constexpr RepairGameMaker kRepairGames[Phase16_ShootingItems::kItems] = {
    &MakeMicrophoneRepair, &MakeBulbRepair, &MakeChairRepair, &MakeClapperRepair, &MakeChipRepair, &MakeWiresRepair};

}  // namespace

// The range check must come before the lookup: a negative item cast to std::size_t would become a
// huge index.
std::unique_ptr<RepairGame> MakeRepairGame(int item, Phase16_ShootingItems& scene) {
  if (item < 0 || item >= Phase16_ShootingItems::kItems) return nullptr;
  // Table order is the item numbering, so item 4 gives MakeChipRepair.
  const RepairGameMaker make = kRepairGames[static_cast<std::size_t>(item)];
  return make ? make(scene) : nullptr;
}
