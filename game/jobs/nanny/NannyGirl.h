#pragma once
// The girl every nanny scene shows: one skeleton, dressed by slot colours. Her clothes are the
// slots named after the six kinds ("TShirt/3", "Pent/DF", "Cap/1", ...); the scenes hide them
// all, then show what she wears.
#include "engine/skeleton/SkeletonNode.h"

constexpr const char* kGirlSkeletonJson = "Girl_Main_&_Sleep_&_Bath.json";
constexpr const char* kGirlSkeletonAtlas = "Girl_Main_&_Sleep_&_Bath.atlas";

// The kinds of clothing, as the clothing slots' names begin.
constexpr const char* kClothingKinds[] = {"TShirt", "Pent", "Cap", "Socks", "Shoes", "Googles"};

// Every clothing slot at alpha 0; her body slots stay as they are.
void HideClothes(engine::SkeletonNode* girl);

// Dressed for home: "Dust" and "Body_1" hidden, every clothing slot hidden, then her default
// top and trousers ("TShirt/DF", "Pent/DF") shown.
void DressInDefaults(engine::SkeletonNode* girl);
