#pragma once
// The bedroom of level 4, as the bedtime hub and its story book both show it: the room, the bed
// and the doll, the baby in bed, her blanket and the shelf below.
#include "engine/skeleton/SkeletonNode.h"
#include "toolkit/Helpers.h"

namespace bedroom {

constexpr ScenePiece kBackground = {"Sleeping_backgrounds_ipad.jpg", {384, 512}, 0};
constexpr ScenePiece kBed = {"Sleeping_BED.png", {388, 460}, 0};
constexpr ScenePiece kDoll = {"Sleeping_Doll.png", {580, 460}, 0};
constexpr ScenePiece kBlanket = {"Sleeping_blanket_left.png", {384, 85}, 0};
constexpr ScenePiece kShelf = {"Sleeping_shalf.jpg", {384, 10}, 2};

// The baby lying in bed (the girl's skeleton at 0.8, at z 0), not yet dressed or animated; null
// when her skeleton cannot be loaded.
engine::SkeletonNode* AddBaby(engine::Node* parent);

}  // namespace bedroom
