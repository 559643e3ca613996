/*
 * Shared endings for a mini-game's step: a piece's return, a delayed hint and a voice line.
 */
#include "jobs/fashion_model/RepairGames.h"

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "jobs/fashion_model/Phase16_ShootingItems.h"
#include "toolkit/CustomActions.h"
#include "toolkit/Helpers.h"

namespace repair {

void SendBack(engine::Sprite* piece, engine::Vec2 home, const std::string& trayImage) {
  piece->runAction(
      engine::Sequence::create(engine::MoveTo::create(kBackSeconds, home), ImageChange::create(trayImage, 0)));
}

// The callback holds the scene by reference, so the scene must outlive the wait.
void HintAgainSoon(Phase16_ShootingItems& scene) {
  scene.AfterInPopup(kHintAgainSeconds, [&scene] { scene.IndicationPosition(); });
}

// Stopping comes first, or it would cut off the new voice too.
void SayAlone(const std::string& voice) {
  engine::AudioPlayer::instance().stopAllEffects();
  PlayEffect(voice);
}

}  // namespace repair
