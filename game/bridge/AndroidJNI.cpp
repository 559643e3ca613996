/*
 * Receives calls from the Java side and turns them into changes of the game's shared state. The
 * exported natives convert whatever arguments they have to C++ values and forward to the namespace
 * function of the same name, so that layer holds no JNI types and also builds without
 * ENGINE_HAVE_JNI. The picture and extras callbacks replace whole lists in the bridge globals,
 * while others pause, resume or rescale the view. The internet and sign-in callbacks do nothing.
 */
#include "bridge/AndroidJNI.h"

#include <cctype>

#include "bridge/JavaClasses.h"
#include "bridge/demoClass.h"
#include "engine/core/Log.h"
#include "engine/platform/Jni.h"
#include "engine/scene/Director.h"
#include "state/BridgeGlobals.h"

namespace AndroidJNI {
namespace {

// Fills a picture list and its link list, keeping them paired by index.
void fillPairs(const JavaTexts& paths, const JavaTexts& links, std::vector<std::string>& outPaths,
               std::vector<std::string>& outLinks, const char* pathName, const char* linkName, bool button) {
  engine::log("img Path");
  outPaths.clear();
  // Remembers null pictures by their input index, because outPaths closes up over them. Paths {a,
  // null, c} with links {x, y, z} give outPaths {a, c}, and the flag at index 1 makes the second
  // loop drop y, leaving {x, z}.
  std::vector<bool> dropped(paths.size(), false);
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!paths[i]) {
      dropped[i] = true;
      continue;
    }
    outPaths.push_back(*paths[i]);
    engine::log("%s : %s", pathName, paths[i]->c_str());
  }
  engine::log("img Path 1");
  outLinks.clear();
  for (size_t i = 0; i < links.size(); ++i) {
    // Links past the last picture are appended when they are not null. If the links run out first,
    // outLinks ends up shorter than outPaths, so an index valid for one list may not be valid for
    // the other.
    bool hasPicture = i < paths.size() && !dropped[i];
    if (i < paths.size() && !hasPicture) continue;
    if (!links[i]) {
      // An empty string holds the place of a kept picture's null link; without it the later links
      // would move up to the wrong pictures.
      if (hasPicture) outLinks.emplace_back();
      continue;
    }
    outLinks.push_back(*links[i]);
    if (linkName) engine::log("%s : %s", linkName, links[i]->c_str());
  }
  if (button) engine::log("img Path 2");
  engine::log("img Path over");
}

// A whole number from 1 to 100, blanks around it allowed.
std::optional<int> viewPercent(const std::string& text) {
  // Narrows the range i to end past the blanks, then takes one optional plus sign and digits only.
  // " +5 " gives 5 and "007" gives 7, while "", "+", "-5", "12.5" and "0" give nullopt.
  size_t i = 0, end = text.size();
  while (i < end && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  if (i < end && text[i] == '+') ++i;
  if (i == end) return std::nullopt;
  int value = 0;
  for (; i < end; ++i) {
    // The cast matters for bytes above 127: as negative chars they would be undefined input for
    // isdigit.
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // Leaving at the first value above 100 also prevents overflow: value is at most 100 before a
    // step, so it never exceeds 1009 however long the text is.
    if (value > 100) return std::nullopt;
  }
  if (value < 1) return std::nullopt;
  return value;
}

}  // namespace

void PauseView() { engine::Director::instance().pause(); }
void ResumeView() { engine::Director::instance().resume(); }
void FullAdClosedCallback(bool closed) { FullAdClosed = closed; }

void getMoreAppImgPath(const JavaTexts& paths, const JavaTexts& links) {
  fillPairs(paths, links, MoreAppImgPath, MoreAppImgUrl, "MoreAppImgPath", nullptr, false);
}

void getMoreAppBtnImgPath(const JavaTexts& paths, const JavaTexts& links) {
  fillPairs(paths, links, MoreAppBTNImgPath, MoreAppBTNImgUrl, "MoreAppBTNImgPath", "MoreAppBTNImgUrl", true);
}

void getMoreAppExtras(const std::vector<int>& values) {
  engine::log("img Path");
  MoreAppExtras.clear();
  for (int v : values) {
    MoreAppExtras.push_back(v);
    engine::log("MoreAppExtras : %d", v);
  }
  // The first three values are also copied out by position. A shorter array leaves the remaining
  // rates as they were: two values update both interstitial rates and keep MoreBTNRefreshRate.
  if (MoreAppExtras.size() >= 1) MoreInterstitialDisplayRate = MoreAppExtras[0];
  if (MoreAppExtras.size() >= 2) MoreInterstitialRefreshRate = MoreAppExtras[1];
  if (MoreAppExtras.size() >= 3) MoreBTNRefreshRate = MoreAppExtras[2];
  engine::log("img Path 2");
  engine::log("img Path over");
}

void ScaleMyView(const std::optional<std::string>& number) {
  std::optional<int> percent = number ? viewPercent(*number) : std::nullopt;
  if (!percent) {
    // Squashing the scene to nearly nothing or flipping it helps no one: keep the view.
    engine::log("ScaleMyView: \"%s\" is not a whole number from 1 to 100, view kept",
                number ? number->c_str() : "(null)");
    return;
  }
  // Stores one more than the percentage, so "80" becomes 81 and the range is 2 to 101.
  ScalePixels = static_cast<float>(*percent + 1);
  IsScaleWithAnimation = true;
  // Without a running scene there is nothing to scale, so the Java bridge method is called
  // instead.
  if (engine::Director::instance().getRunningScene()) demoClass::ScaleMyView_Global();
  else engine::JniHelper::callStaticVoidMethod(java_classes::kBridge, "taskbarRemoveCallback", "()V");
}

void InternetFalseCallback() {}
void InternetTrueCallback() {}
void SignOutSuccessfully() {}
void SignInSuccessfully() {}

}  // namespace AndroidJNI

#ifdef ENGINE_HAVE_JNI
// ---- the exported natives of <package>.AndroidJNI ---------------------------------------------
// CAREER_JNI_PACKAGE is the package in JNI-mangled form (com_careergame_kids), set by the build
// from the same setting as CAREER_JAVA_PACKAGE.
#define CAREER_JNI_PASTE(pkg, method) Java_##pkg##_AndroidJNI_##method
// This extra step expands CAREER_JNI_PACKAGE before ## joins it; pasting directly would put the
// macro's own name into the symbol. PauseView becomes
// Java_com_careergame_kids_AndroidJNI_PauseView.
#define CAREER_JNI_NAME(pkg, method) CAREER_JNI_PASTE(pkg, method)
#define CAREER_JNI(method) CAREER_JNI_NAME(CAREER_JNI_PACKAGE, method)
#define CAREER_STRINGIFY2(x) #x
#define CAREER_STRINGIFY(x) CAREER_STRINGIFY2(x)

namespace {
// The two forms of the package must name the same package ('/' mangles to '_', '_' to "_1").
constexpr bool samePackage(const char* slashForm, const char* mangled) {
  // Walks both strings in step, so "a_b/c" matches "a_1b_c". A mangled form that is too short
  // fails at its terminator without being read further, and one that is too long fails the final
  // test.
  for (; *slashForm; ++slashForm) {
    if (*slashForm == '/') {
      if (*mangled++ != '_') return false;
    } else if (*slashForm == '_') {
      if (*mangled++ != '_' || *mangled++ != '1') return false;
    } else if (*mangled++ != *slashForm) {
      return false;
    }
  }
  return *mangled == '\0';
}
// Java looks natives up by symbol name, so a mismatch stops the build here instead of appearing at
// run time as a native method that can't be found.
static_assert(samePackage(CAREER_JAVA_PACKAGE, CAREER_STRINGIFY(CAREER_JNI_PACKAGE)),
              "CAREER_JNI_PACKAGE must be CAREER_JAVA_PACKAGE in JNI-mangled form");

std::vector<int> toIntVector(JNIEnv* env, jintArray values) {
  std::vector<int> out;
  if (!env || !values) return out;
  jsize count = env->GetArrayLength(values);
  std::vector<jint> raw(static_cast<size_t>(count));
  if (count > 0) env->GetIntArrayRegion(values, 0, count, raw.data());
  // A pending Java exception has to be cleared before other JNI calls are made. The result is then
  // empty, as for a null array, which makes getMoreAppExtras clear its list and keep the rates.
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return out;
  }
  out.assign(raw.begin(), raw.end());
  return out;
}
}  // namespace

extern "C" {

JNIEXPORT void JNICALL CAREER_JNI(PauseView)(JNIEnv*, jclass) { AndroidJNI::PauseView(); }
JNIEXPORT void JNICALL CAREER_JNI(ResumeView)(JNIEnv*, jclass) { AndroidJNI::ResumeView(); }

JNIEXPORT void JNICALL CAREER_JNI(FullAdClosedCallback)(JNIEnv*, jclass, jboolean closed) {
  AndroidJNI::FullAdClosedCallback(closed == JNI_TRUE);
}

JNIEXPORT void JNICALL CAREER_JNI(getMoreAppImgPath)(JNIEnv* env, jclass, jobjectArray paths, jobjectArray links) {
  AndroidJNI::getMoreAppImgPath(engine::JniHelper::toStringVector(env, paths),
                                engine::JniHelper::toStringVector(env, links));
}

JNIEXPORT void JNICALL CAREER_JNI(getMoreAppBtnImgPath)(JNIEnv* env, jclass, jobjectArray paths, jobjectArray links) {
  AndroidJNI::getMoreAppBtnImgPath(engine::JniHelper::toStringVector(env, paths),
                                   engine::JniHelper::toStringVector(env, links));
}

JNIEXPORT void JNICALL CAREER_JNI(getMoreAppExtras)(JNIEnv* env, jclass, jintArray values) {
  AndroidJNI::getMoreAppExtras(toIntVector(env, values));
}

JNIEXPORT void JNICALL CAREER_JNI(ScaleMyView)(JNIEnv* env, jclass, jstring number) {
  AndroidJNI::ScaleMyView(engine::JniHelper::toOptionalString(env, number));
}

JNIEXPORT void JNICALL CAREER_JNI(InternetFalseCallback)(JNIEnv*, jclass) { AndroidJNI::InternetFalseCallback(); }
JNIEXPORT void JNICALL CAREER_JNI(InternetTrueCallback)(JNIEnv*, jclass) { AndroidJNI::InternetTrueCallback(); }
JNIEXPORT void JNICALL CAREER_JNI(SignOutSuccessfully)(JNIEnv*, jclass) { AndroidJNI::SignOutSuccessfully(); }
JNIEXPORT void JNICALL CAREER_JNI(SignInSuccessfully)(JNIEnv*, jclass) { AndroidJNI::SignInSuccessfully(); }

}  // extern "C"
#endif
