#pragma once
// The application object: the context attributes before the surface, the launch, and the trips
// to the background and back. Exactly one lives in the process, held by the static owner below.
#include "engine/platform/Jni.h"
#include "engine/scene/Director.h"

class GameApplication : public engine::Application {
 public:
  GameApplication() = default;
  ~GameApplication() override = default;

  void initGLContextAttrs() override;
  bool applicationDidFinishLaunching() override { return launch(); }
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

  // Everything between the engine being ready and the first scene; returns true.
  bool launch();
};

// The native initialisation hook, called by the library's load entry when the Java side loads
// it (the environment is not used): creates the GameApplication and stores it in the owner,
// replacing and destroying any earlier one.
void careerNativeInit(JNIEnv* env);
// The application the owner holds, or null before the hook ran.
GameApplication* gameApplication();

// Keys of the app template's bookkeeping, reset at every launch.
namespace template_keys {
inline constexpr const char* kCounter = "TemplateCounter";
inline constexpr const char* kIndex = "TemplateIndex";
inline constexpr const char* kFirstRun = "TemplateFirstRun";
inline constexpr const char* kFlagPrefix = "TemplateFlag_";
}  // namespace template_keys
