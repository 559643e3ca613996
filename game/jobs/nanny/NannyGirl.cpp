/*
 * Dresses the girl by hiding first and showing afterwards; in the reverse order HideClothes would
 * take the default clothes off again.
 */
#include "jobs/nanny/NannyGirl.h"

#include "toolkit/Helpers.h"

void HideClothes(engine::SkeletonNode* girl) {
  if (!girl) return;
  for (const char* kind : kClothingKinds) HideSlotSubStr(girl, kind);
}

void DressInDefaults(engine::SkeletonNode* girl) {
  if (!girl) return;
  HideSlot(girl, "Dust");
  HideSlot(girl, "Body_1");
  HideClothes(girl);
  ShowSlot(girl, "TShirt/DF");
  ShowSlot(girl, "Pent/DF");
}
