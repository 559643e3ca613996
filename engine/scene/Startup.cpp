/*
 * Applies a PlatformSetup in a fixed order and stops if the writable directory is refused. That
 * check comes before the search paths, the store and the view, so a failed start leaves those
 * three untouched.
 */
#include "engine/scene/Startup.h"

#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"

namespace engine {

bool startPlatform(const PlatformSetup& setup, std::string& error) {
  seedRandom(setup.seed);
  Journal::setKeepingEntries(setup.keepRecords);
  LogRecorder::setKeepingLines(setup.keepRecords);
  FileUtils& files = FileUtils::instance();
  if (!files.setWritablePath(setup.writableDir)) {
    error = "cannot use " + setup.writableDir + " as the writable directory";
    return false;
  }
  files.setSearchPaths(setup.searchPaths);
  KeyValueStore::instance().reload(setup.freshWritableDir);
  // With an empty name the director's view is not touched; otherwise the director receives a view
  // that already has its frame size.
  if (!setup.viewName.empty()) {
    View* view = View::create(setup.viewName);
    view->setFrameSize(setup.frameSize.width, setup.frameSize.height);
    Director::instance().setView(view);
  }
  return true;
}

}  // namespace engine
