/*
 * Passes URLs to one shared, replaceable callback and turns message boxes into log lines.
 */
#include "engine/platform/Platform.h"

#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {
// Built at first use, so an opener can be set even from another file's static initialiser without
// depending on initialisation order.
std::function<void(const std::string&)>& urlOpener() {
  static std::function<void(const std::string&)> opener;
  return opener;
}
}  // namespace

bool openURL(const std::string& url) {
  Journal::record("url", {{"url", toValidUtf8(url)}});
  if (auto& opener = urlOpener()) opener(url);
  return true;
}

void setUrlOpener(std::function<void(const std::string&)> opener) { urlOpener() = std::move(opener); }

void messageBox(const std::string& message, const std::string& title) {
  logWrite(LogPriority::Info, "engine", "message box \"" + toValidUtf8(title) + "\": " + toValidUtf8(message));
}

}  // namespace engine
