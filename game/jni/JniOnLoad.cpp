// The load entry of the game library: a JVM calls it when the Java side loads the library.
#include <jni.h>

#include "app/GameApplication.h"
#include "engine/platform/Jni.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  engine::JniHelper::setJavaVM(vm);
  careerNativeInit(engine::JniHelper::getEnv());
  return JNI_VERSION_1_6;
}
