/*
 * Passes scene requests to static methods of the Java activity and fits the running scene to the
 * scale held in ScalePixels.
 */
#include "bridge/demoClass.h"

#include "bridge/JavaClasses.h"
#include "engine/platform/Jni.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "state/BridgeGlobals.h"

using engine::JniHelper;

void demoClass::getInstance() { JniHelper::callStaticVoidMethod(java_classes::kActivity, "getInstance", "()V"); }

// The Java methods take no argument, so the flag picks which one is called.
void demoClass::YubPromotion_ShowHomeScreenPopup(bool show) {
  JniHelper::callStaticVoidMethod(java_classes::kActivity, show ? "mainScreenTrue" : "mainScreenFalse", "()V");
}

void demoClass::ScaleMyView_Global() {
  engine::Scene* scene = engine::Director::instance().getRunningScene();
  if (!scene) return;
  auto& store = engine::KeyValueStore::instance();
  // A banner at the bottom shrinks the scene toward the top, one at the top toward the bottom.
  bool bannerAtBottom = store.getBool("Ad_Gravity_Bottom", false);
  // With no stored gravity the anchor is the bottom edge.
  scene->setAnchorPoint(engine::Vec2(0.5f, bannerAtBottom ? 1.0f : 0.0f));
  float target = ScalePixels / 100.0f;
  // At 100 the target is exactly 1, so an unscaled scene stays untouched; at 90 the scene gets,
  // and the store keeps, 0.9 - 0.009 = 0.891.
  if (target != scene->getScaleY()) {
    float scale = target - 0.009f;
    scene->setScaleY(scale);
    store.setFloat("Scale_Ratio", scale);
    store.flush();
  }
}
