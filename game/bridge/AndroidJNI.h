#pragma once
// What the Java bridge class AndroidJNI calls in the library. The exported JNI functions in
// AndroidJNI.cpp convert their Java arguments and come here; tests call these directly.
// All run on the engine's thread (the Java side posts them there).
#include <optional>
#include <string>
#include <vector>

namespace AndroidJNI {

// Java String[] as handed over: a null element is nullopt.
using JavaTexts = std::vector<std::optional<std::string>>;

void PauseView();
void ResumeView();
void FullAdClosedCallback(bool closed);
// Pictures and their links, paired by index. A null picture drops its pair; a null link leaves
// its picture without a link (kept as "", so the later pairs stay matched).
void getMoreAppImgPath(const JavaTexts& paths, const JavaTexts& links);
void getMoreAppBtnImgPath(const JavaTexts& paths, const JavaTexts& links);
void getMoreAppExtras(const std::vector<int>& values);
// `number`: the banner-free share of the view in percent, a whole number from 1 to 100;
// anything else is logged and changes nothing.
void ScaleMyView(const std::optional<std::string>& number);
void InternetFalseCallback();
void InternetTrueCallback();
void SignOutSuccessfully();
void SignInSuccessfully();

}  // namespace AndroidJNI
