// The app-services core: the dependency check that the other clients (analytics, remote
// configuration) wait for. The check answers on a later frame, as the real core does from its
// own thread, through the core's main-thread dispatcher. It answers Available unless the setting
// "appservices_dependency_status" (or ARROW_APPSERVICES_DEPENDENCY_STATUS) names another status,
// for tests and demos.
#pragma once

#include "platform/appservices/DependencyStatus.h"
#include "platform/appservices/Task.h"

namespace platform {

class AppServices {
  public:
    // Starts the check; the task completes with the status in the next frame. Main thread.
    //   AppServices::CheckAndFixDependenciesAsync().ContinueWithOnMainThread(
    //       [](const Task<DependencyStatus>& t) { if (t.Result() == DependencyStatus::Available)
    //       ...});
    static Task<DependencyStatus> CheckAndFixDependenciesAsync();
    // The status the check gives, from the settings (Available when unset or unknown).
    static DependencyStatus ConfiguredStatus();
};

}  // namespace platform
