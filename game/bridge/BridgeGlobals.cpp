/*
 * Holds the values that the Java callbacks fill in and publishes each one by name as a JSON
 * reader. A reader keeps a pointer to its variable and converts it when asked, so later changes
 * and resets show without registering again.
 */
#include "bridge/BridgeGlobals.h"

#include "engine/core/Globals.h"
#include "engine/platform/FileUtils.h"

std::vector<std::string> MoreAppImgPath;
std::vector<std::string> MoreAppImgUrl;
std::vector<std::string> MoreAppBTNImgPath;
std::vector<std::string> MoreAppBTNImgUrl;
std::vector<int> MoreAppExtras;
int MoreInterstitialDisplayRate = 3;
int MoreInterstitialRefreshRate = 3;
int MoreBTNRefreshRate = 3;
float ScalePixels = 100;
bool IsScaleWithAnimation = false;
bool FullAdClosed = false;

// The values here must match the initialisers above, or a reset would differ from a fresh load.
void ResetBridgeGlobals() {
  MoreAppImgPath.clear();
  MoreAppImgUrl.clear();
  MoreAppBTNImgPath.clear();
  MoreAppBTNImgUrl.clear();
  MoreAppExtras.clear();
  MoreInterstitialDisplayRate = MoreInterstitialRefreshRate = MoreBTNRefreshRate = 3;
  ScalePixels = 100;
  IsScaleWithAnimation = false;
  FullAdClosed = false;
}

void RegisterBridgeGlobals() {
  using nlohmann::json;
  // Text from Java may hold broken UTF-8, which nlohmann::json refuses to dump, so each string is
  // cleaned on the way out; the stored list stays as received.
  auto texts = [](const char* name, const std::vector<std::string>* list) {
    engine::registerGlobal(name, [list] {
      json out = json::array();
      for (const auto& s : *list) out.push_back(engine::toValidUtf8(s));
      return out;
    });
  };
  auto reg = [](const char* name, auto* var) { engine::registerGlobal(name, [var] { return json(*var); }); };
  texts("MoreAppImgPath", &MoreAppImgPath);
  texts("MoreAppImgUrl", &MoreAppImgUrl);
  texts("MoreAppBTNImgPath", &MoreAppBTNImgPath);
  texts("MoreAppBTNImgUrl", &MoreAppBTNImgUrl);
  reg("MoreAppExtras", &MoreAppExtras);
  reg("MoreInterstitialDisplayRate", &MoreInterstitialDisplayRate);
  reg("MoreInterstitialRefreshRate", &MoreInterstitialRefreshRate);
  reg("MoreBTNRefreshRate", &MoreBTNRefreshRate);
  reg("ScalePixels", &ScalePixels);
  reg("IsScaleWithAnimation", &IsScaleWithAnimation);
  reg("FullAdClosed", &FullAdClosed);
}
