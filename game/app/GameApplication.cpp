#include "app/GameApplication.h"

#include <charconv>
#include <memory>
#include <string>

#include "app/SceneTable.h"
#include "bridge/GoogleAnalytics.h"
#include "bridge/demoClass.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Scene.h"
#include "screens/SplashScreen.h"
#include "state/BridgeGlobals.h"
#include "state/Globals.h"

namespace {
std::unique_ptr<GameApplication> g_application;

// Loaded at launch and kept; no screen reads it.
std::string g_multiLanguage;

constexpr float kDesignWidth = 768;
constexpr float kDesignHeight = 1024;

// Phone frames (pixels, either orientation) that count as the larger phones.
constexpr engine::Size kIphone6Frames[] = {{750, 1334}, {1242, 2208}, {1334, 750}, {2208, 1242}};

// For every i from 1000 up to the stored counter, clears the flag named by the string stored
// under the key i (a number with no string under it names the empty flag). The counter may hold
// anything up to 2147483647, so this visits the keys the store holds instead of every number,
// and saves once at the end: the same flags end up cleared, in well under a second.
void clearTemplateFlags(engine::KeyValueStore& store) {
  const long long last = store.getInt(template_keys::kCounter, 0);
  if (last < 1000) return;
  long long named = 0;
  for (const std::string& key : store.keys()) {
    long long i = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), i);
    if (ec != std::errc() || end != key.data() + key.size() || i < 1000 || i > last || std::to_string(i) != key)
      continue;
    store.setBool(template_keys::kFlagPrefix + store.getString(key, ""), false);
    ++named;
  }
  if (named < last - 999) store.setBool(template_keys::kFlagPrefix, false);
  store.flush();
}
}  // namespace

void careerNativeInit(JNIEnv* /*env*/) {
  engine::logPrint(engine::LogPriority::Debug, "main", "native init: creating the application");
  g_application.reset();  // never two at once: the old one goes first
  g_application = std::make_unique<GameApplication>();
}

GameApplication* gameApplication() { return g_application.get(); }

void GameApplication::initGLContextAttrs() {
  engine::GLContextAttrs attrs;
  attrs.red = attrs.green = attrs.blue = attrs.alpha = 8;
  attrs.depth = 24;
  attrs.stencil = 8;
  attrs.multisamplingCount = 0;
  engine::Director::instance().setGLContextAttrs(attrs);
}

bool GameApplication::launch() {
  auto& director = engine::Director::instance();
  auto& store = engine::KeyValueStore::instance();
  // The scenes the router and the panels open by name.
  InstallGameScenes();

  // 1. A view, unless the platform made one.
  if (!director.getView()) director.setView(engine::View::create("CareerGame"));
  engine::View* view = director.getView();

  // 2. Language.
  if (store.getBool("IsLocalAppLanguage", false)) LanguageID = store.getInt("MyMultiLanguageID", 0);
  else LanguageID = 13;
  demoClass::My_LanguageCodeIs(LanguageID);

  // 3. Template flags: clear the flag each stored name points at, then reset the bookkeeping.
  clearTemplateFlags(store);
  store.setInt(template_keys::kIndex, 1);
  store.flush();
  store.setBool(template_keys::kFirstRun, false);
  store.flush();
  store.setInt(template_keys::kCounter, 1000);
  store.flush();

  if (auto text = engine::FileUtils::instance().readText("MultiLanguage.plist")) g_multiLanguage = std::move(*text);
  else engine::logPrint(engine::LogPriority::Warn, "main", "MultiLanguage.plist is missing");

  // 4. The window before the design resolution is set: the frame in pixels.
  engine::Size win = director.getWinSize();
  GlobalSizeX = win.width;
  GlobalSizeY = win.height;
  My_ScreenSize = win;
  for (const auto& frame : kIphone6Frames)
    if (win.width == frame.width && win.height == frame.height) isIphone6 = true;

  // 5. View-scale keys.
  store.setFloat("AdScaleRatio", 1.0f);
  store.flush();
  store.setFloat("Scale_Ratio", 1.0f);
  store.flush();
  store.setBool("Ad_Gravity_Bottom", false);
  store.flush();

  // 6. Analytics.
  GoogleAnalytics::setTrackerWithTrackingId(CAREER_TRACKING_ID);

  // 7. Every device is laid out as the tall phone.
  isIphone5 = true;
  I5_Width = 44;
  BtnScaleY = 0.8f;
  I5_Height = 44;

  // 8, 9. Frame rate and the fixed portrait stage stretched to the screen.
  director.setDisplayStats(false);
  director.setAnimationInterval(1.0 / 60);
  view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::ExactFit);

  // 10. The first scene.
  director.runWithScene(SplashScreen::createScene());
  return true;
}

void GameApplication::applicationDidEnterBackground() {
  engine::Director::instance().pause();
  auto& audio = engine::AudioPlayer::instance();
  audio.pauseAllEffects();
  // The music plays on, silent.
  audio.setEffectsVolume(0);
  audio.setBackgroundMusicVolume(0);
}

void GameApplication::applicationWillEnterForeground() {
  engine::Director::instance().resume();
  auto& audio = engine::AudioPlayer::instance();
  audio.resumeAllEffects();
  if (music == 1) audio.setBackgroundMusicVolume(0.5f);
  if (effects == 1) audio.setEffectsVolume(1.0f);
}
