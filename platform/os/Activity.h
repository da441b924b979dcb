// The desktop's form of the app's current activity: it starts intents the way the desktop can.
//   - view of an http(s) address: opened in the browser (engine::Application::OpenURL);
//   - view of "market://details?id=<package>" without a named app: the store's web page of the
//     package in the browser (a malformed package is refused);
//   - view naming an app (such as the store app): the desktop has none, so it fails;
//   - send of text (directly or through a chooser): the text goes to the clipboard and the log.
// What the desktop cannot start fails with ActivityNotFoundException, as on the phone.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/os/Intent.h"

namespace platform {

class ActivityNotFoundException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Activity {
  public:
    // The running app's activity. Main thread only.
    static Activity& Instance();

    // Throws ActivityNotFoundException when nothing handles `intent`, std::invalid_argument for
    // a store address with a malformed package.
    void StartActivity(const Intent& intent);

  private:
    void View(const Intent& intent);
    void Send(const Intent& send, const std::string& title);
};

}  // namespace platform
