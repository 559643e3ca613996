/*
 * Forwards the tracker id and screen names to static Java methods through JniHelper. A failed call
 * is only logged at debug level, so callers never learn of it.
 */
#include "bridge/GoogleAnalytics.h"

#include "bridge/JavaClasses.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Jni.h"

namespace {
constexpr const char* kTag = "GoogleAnalyticsJni";
// JNI signature for one String argument and no result; both Java methods must match it.
constexpr const char* kStringArg = "(Ljava/lang/String;)V";
}  // namespace

void GoogleAnalytics::setTrackerWithTrackingId(const std::string& id) {
  if (!engine::JniHelper::callStaticVoidMethod(java_classes::kAnalytics, "setTrackerWithTrackingId", kStringArg, id))
    engine::logPrint(engine::LogPriority::Debug, kTag, "Failed to find static method of setTrackerWithTrackingId");
}

void GoogleAnalytics::sendScreen(const std::string& name) {
  engine::logPrint(engine::LogPriority::Debug, kTag, "called");
  // The journal gets a cleaned copy, while Java is passed the name unchanged.
  engine::Journal::record("screen", {{"name", engine::toValidUtf8(name)}});
  if (!engine::JniHelper::callStaticVoidMethod(java_classes::kAnalytics, "sendScreen", kStringArg, name))
    engine::logPrint(engine::LogPriority::Debug, kTag, "Failed to find static method of sendScreen");
}
