#pragma once
// Calls from the scenes to the app's Java side. Stateless; a Java class or method that cannot be
// found is skipped. Several calls are kept empty on purpose: the scenes call them at their
// points, the Java side of this app has nothing behind them.
#include <string>

class demoClass {
 public:
  // The main menu's back key.
  static void getInstance();
  // The home-screen promotion popup.
  static void YubPromotion_ShowHomeScreenPopup(bool show);
  // Applies ScalePixels to the running scene (the advert banner shrinks the view).
  static void ScaleMyView_Global();

  static void YubPromotion_HideMoreButton() {}
  static void YubPromotion_ShowMoreButton() {}
  static void LoadYubPromotion() {}
  static void Initialize_AdmobBanner() {}
  static void ShowFullScreenAd() {}
  static void Open_Share_Sheet() {}
  static void saveToGallry(const std::string& path) {}
  static void My_LanguageCodeIs(int id) {}
};
