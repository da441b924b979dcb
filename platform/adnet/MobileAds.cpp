/*
 * Formats ad errors as text and hands two kinds of work to the shared SandboxCore: the
 * initialisation completion and actions for the main thread.
 */
#include <string>

#include "platform/adnet/AdNetwork.h"
#include "platform/adnet/SandboxCore.h"

namespace platform::adnet {

std::string AdError::ToString() const {
    return "Code: " + std::to_string(code) + ", Message: " + message + ", Domain: " + domain;
}

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    SandboxCore& core = SandboxCore::Instance();
    core.Schedule(core.InitDelay(), [onComplete = std::move(onComplete)](double) {
        InitializationStatus status;
        status.adapterReady["SandboxAdapter"] = true;
        // An empty callback is tolerated here, while ExecuteOnMainThread drops an empty action
        // before it is queued.
        if (onComplete) onComplete(status);
    });
}

void MobileAds::ExecuteOnMainThread(std::function<void()> action) {
    if (action) SandboxCore::Instance().PostMain(std::move(action));
}

}  // namespace platform::adnet
