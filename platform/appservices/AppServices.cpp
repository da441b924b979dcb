/*
 * Answers the dependency check from a setting, handing the status over as a task that a callback
 * posted to the main thread completes.
 */
#include "platform/appservices/AppServices.h"

#include <string>

#include "engine/Log.h"
#include "platform/settings/Settings.h"

namespace platform {

DependencyStatus AppServices::ConfiguredStatus() {
    std::string name = Settings::Instance().GetString("appservices_dependency_status", "Available");
    if (auto status = ParseDependencyStatus(name)) return *status;
    engine::Log::Warning("AppServices: unknown dependency status '" + name +
                         "' in the settings; answering Available");
    return DependencyStatus::Available;
}

Task<DependencyStatus> AppServices::CheckAndFixDependenciesAsync() {
    MainThreadDispatcher::EnsureInstalled();
    TaskCompletionSource<DependencyStatus> source;
    // Read at the call, so a later change of the setting doesn't alter this answer.
    DependencyStatus status = ConfiguredStatus();
    // The core's own thread would finish later; its answer reaches the main thread next frame.
    MainThreadDispatcher::Post([source, status]() mutable { source.SetResult(status); });
    return source.task();
}

}  // namespace platform
