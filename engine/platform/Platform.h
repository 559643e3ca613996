#pragma once
// What the device offers beyond the window: opening a web or store page, a message box.
#include <functional>
#include <string>

namespace engine {

// Records the URL in the journal, then hands it to the opener (the desktop program sets one);
// headless, recording is all that happens. Returns true.
bool openURL(const std::string& url);
void setUrlOpener(std::function<void(const std::string&)> opener);

// Logged (tag "engine"); nothing blocks.
void messageBox(const std::string& message, const std::string& title);

}  // namespace engine
