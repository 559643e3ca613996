// Test-only natives of <package>.TestHooks: what the platform does around the game library in
// the JVM round-trip test (view, launch, frames) and read-outs of the native state. Built into
// its own library, linked against the game library so both share one engine.
#include <jni.h>

#include "bridge/GoogleAnalytics.h"
#include "bridge/demoClass.h"
#include "engine/core/Globals.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Jni.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

// Lets Java test code play the platform's part for the native game and look into the engine's
// state from outside. The launch hook comes first: it sets paths, store and view, then starts the
// application; stepping runs the main loop by hand, so no frame passes between calls. The hooks
// share the engine's singletons and keep no state of their own, so what one call changes the next
// one sees. Read-outs hand back Java values, with null where there is nothing to report.
#define HOOK_PASTE(pkg, method) Java_##pkg##_TestHooks_##method
// The extra level is needed because an argument next to ## is pasted unexpanded: here
// CAREER_JNI_PACKAGE is replaced by its value before HOOK_PASTE joins the name.
#define HOOK_NAME(pkg, method) HOOK_PASTE(pkg, method)
#define HOOK(method) HOOK_NAME(CAREER_JNI_PACKAGE, method)

using engine::JniHelper;

namespace {
std::string text(JNIEnv* env, jstring s) { return JniHelper::toStdString(env, s); }
}  // namespace

extern "C" {

// Found before the game library's entry when the JVM looks this library up: the hook runs once.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) { return JNI_VERSION_1_6; }

JNIEXPORT jboolean JNICALL HOOK(launch)(JNIEnv* env, jclass, jstring assets, jstring writable, jint width,
                                        jint height) {
  auto& files = engine::FileUtils::instance();
  files.setWritablePath(text(env, writable));
  files.setSearchPaths({text(env, assets)});
  engine::KeyValueStore::instance().reload();
  // The view gets its frame size and reaches the Director before the application launches, so
  // launch code can already ask for it.
  engine::View* view = engine::View::create("jvm-test");
  view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
  engine::Director::instance().setView(view);
  engine::Application* app = engine::Application::getInstance();
  // Without an Application instance the launch reports false, though paths and view stay set.
  if (!app) return JNI_FALSE;
  app->initGLContextAttrs();
  return app->applicationDidFinishLaunching() ? JNI_TRUE : JNI_FALSE;
}

// Runs the frames one after another on the calling thread; zero or a negative count runs none.
JNIEXPORT void JNICALL HOOK(step)(JNIEnv*, jclass, jint frames) {
  for (jint i = 0; i < frames; ++i) engine::Director::instance().mainLoop();
}

JNIEXPORT jstring JNICALL HOOK(global)(JNIEnv* env, jclass, jstring name) {
  auto value = engine::readGlobal(text(env, name));
  return value ? JniHelper::toJString(env, value->dump()) : nullptr;
}

// Names the first child that is a layer, or the scene itself when it has none; null means no scene
// is running.
JNIEXPORT jstring JNICALL HOOK(runningLayer)(JNIEnv* env, jclass) {
  engine::Scene* scene = engine::Director::instance().getRunningScene();
  if (!scene) return nullptr;
  for (engine::Node* child : scene->getChildren())
    if (child->isLayer()) return JniHelper::toJString(env, child->className());
  return JniHelper::toJString(env, scene->className());
}

JNIEXPORT jfloatArray JNICALL HOOK(sceneTransform)(JNIEnv* env, jclass) {
  engine::Scene* scene = engine::Director::instance().getRunningScene();
  if (!scene) return nullptr;
  // The order is the contract with the Java side: anchor x, anchor y, vertical scale.
  jfloat values[] = {scene->getAnchorPoint().x, scene->getAnchorPoint().y, scene->getScaleY()};
  jfloatArray out = env->NewFloatArray(3);
  // NewFloatArray returns null when memory runs out, with a Java exception pending, so the copy is
  // skipped.
  if (out) env->SetFloatArrayRegion(out, 0, 3, values);
  return out;
}

JNIEXPORT jfloat JNICALL HOOK(storeFloat)(JNIEnv* env, jclass, jstring key, jfloat fallback) {
  auto& store = engine::KeyValueStore::instance();
  store.reload();  // what was flushed
  return store.getFloat(text(env, key), fallback);
}

JNIEXPORT void JNICALL HOOK(storeBool)(JNIEnv* env, jclass, jstring key, jboolean value) {
  auto& store = engine::KeyValueStore::instance();
  store.setBool(text(env, key), value == JNI_TRUE);
  // Flushed at once, so that a later reload reads the new value instead of losing it.
  store.flush();
}

JNIEXPORT jint JNICALL HOOK(logCount)(JNIEnv* env, jclass, jstring tag, jstring line) {
  std::string wantTag = text(env, tag), wantText = text(env, line);
  jint count = 0;
  for (const auto& l : engine::LogRecorder::lines())
    if (l.tag == wantTag && l.text == wantText) ++count;
  return count;
}

JNIEXPORT jstring JNICALL HOOK(lastJavaCall)(JNIEnv* env, jclass) {
  const auto& entries = engine::Journal::entries();
  // Walks from the newest entry back and stops at the first Java call, giving text of the form
  // class.method:true or class.method:false, the last part being the entry's "found" flag.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->kind == "java")
      return JniHelper::toJString(env, it->fields["class"].get<std::string>() + "." +
                                           it->fields["method"].get<std::string>() + ":" +
                                           (it->fields["found"].get<bool>() ? "true" : "false"));
  return nullptr;
}

JNIEXPORT void JNICALL HOOK(sendScreen)(JNIEnv* env, jclass, jstring name) {
  GoogleAnalytics::sendScreen(text(env, name));
}

JNIEXPORT void JNICALL HOOK(showHomeScreenPopup)(JNIEnv*, jclass, jboolean show) {
  demoClass::YubPromotion_ShowHomeScreenPopup(show == JNI_TRUE);
}

JNIEXPORT void JNICALL HOOK(backKeyCall)(JNIEnv*, jclass) { demoClass::getInstance(); }

}  // extern "C"
