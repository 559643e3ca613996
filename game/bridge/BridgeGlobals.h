#pragma once
// What the Java side hands over through the AndroidJNI callbacks: promotion pictures and links,
// their refresh rates and the view scale. Process-wide, never stored.
#include <string>
#include <vector>

extern std::vector<std::string> MoreAppImgPath;
extern std::vector<std::string> MoreAppImgUrl;
extern std::vector<std::string> MoreAppBTNImgPath;
extern std::vector<std::string> MoreAppBTNImgUrl;
extern std::vector<int> MoreAppExtras;
extern int MoreInterstitialDisplayRate;
extern int MoreInterstitialRefreshRate;
extern int MoreBTNRefreshRate;  // seconds between more-games pictures
extern float ScalePixels;
extern bool IsScaleWithAnimation;
extern bool FullAdClosed;

// Lets dumps and `expect global` read these by name, like the game's other globals (the
// initialisation hook calls it).
void RegisterBridgeGlobals();
// Back to the load-time values (tests start each case from a fresh process state this way).
void ResetBridgeGlobals();
