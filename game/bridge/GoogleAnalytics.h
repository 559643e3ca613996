#pragma once
// Analytics through the app's Java helper: the tracker id once at launch, a view per screen.
#include <string>

class GoogleAnalytics {
 public:
  static void setTrackerWithTrackingId(const std::string& id);
  // Also journaled as a "screen" entry, with or without a Java side.
  static void sendScreen(const std::string& name);
};
