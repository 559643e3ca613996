#pragma once
// What the Java side hands over through the AndroidJNI callbacks: promotion pictures and links,
// their refresh rates and the view scale. Process-wide, never stored; written once in the list
// below, like the game's own globals (Globals.h), and reset with them.
#include <string>
#include <vector>

#define CAREER_BRIDGE_GLOBALS(X)                     \
  X(std::vector<std::string>, MoreAppImgPath, {})    \
  X(std::vector<std::string>, MoreAppImgUrl, {})     \
  X(std::vector<std::string>, MoreAppBTNImgPath, {}) \
  X(std::vector<std::string>, MoreAppBTNImgUrl, {})  \
  X(std::vector<int>, MoreAppExtras, {})             \
  X(int, MoreInterstitialDisplayRate, 3)             \
  X(int, MoreInterstitialRefreshRate, 3)             \
  /* seconds between more-games pictures */          \
  X(int, MoreBTNRefreshRate, 3)                      \
  X(float, ScalePixels, 100)                         \
  X(bool, IsScaleWithAnimation, false)               \
  X(bool, FullAdClosed, false)

#define CAREER_DECLARE_BRIDGE_GLOBAL(type, name, value) extern type name;
CAREER_BRIDGE_GLOBALS(CAREER_DECLARE_BRIDGE_GLOBAL)
