#pragma once
// The app's Java classes the library calls, in slash form inside the app's package.
#define CAREER_JAVA_CLASS(name) CAREER_JAVA_PACKAGE "/" name

namespace java_classes {
inline constexpr const char* kActivity = CAREER_JAVA_CLASS("CareerActivity");
inline constexpr const char* kBridge = CAREER_JAVA_CLASS("AndroidJNI");
inline constexpr const char* kAnalytics = CAREER_JAVA_CLASS("AnalyticsHelper");
}  // namespace java_classes
