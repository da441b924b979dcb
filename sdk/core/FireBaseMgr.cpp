/*
 * Brings up app services in one asynchronous pass. Init starts the dependency check, and its
 * main-thread continuation marks the check finished, then either starts analytics and the
 * remote-configuration fetch or logs the failure. The static instance is shared with that
 * continuation only through a weak pointer, so engine shutdown can drop it while a check is still
 * running.
 */
#include "sdk/core/FireBaseMgr.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/appservices/AppServices.h"
#include "sdk/analytics/Analytics.h"

namespace VelSDK {

using SdkEvents = Analytics::Analytics;
using platform::DependencyStatus;

std::shared_ptr<FireBaseMgr> FireBaseMgr::m_Instance;

// Drops the instance when the engine it belongs to shuts down.
class FireBaseMgr::Lifetime final : public engine::Subsystem {
  public:
    // After this reset a pending check can no longer lock its weak pointer, and the next
    // Instance() starts with both flags false.
    void Shutdown() override { m_Instance.reset(); }
};

FireBaseMgr& FireBaseMgr::Instance() {
    if (m_Instance) return *m_Instance;
    m_Instance = std::shared_ptr<FireBaseMgr>(new FireBaseMgr());
    if (engine::Engine* e = engine::Engine::currentOrNull())
        e->AddSubsystem(std::make_unique<Lifetime>());
    // The source captures nothing and looks the instance up at each call, so it answers false,
    // rather than reading a dead object, once the instance is dropped.
    SdkEvents::SetFirebaseInitializedSource(
        [] { return m_Instance && m_Instance->firebaseInitialized_; });
    return *m_Instance;
}

void FireBaseMgr::Init(RemoteConfigCallBack remoteConfigFetchCallBack) {
    // Only an available result blocks a new check, so Init can be called again after a failed one.
    if (firebaseInitializedAvailable_) return;
    engine::Log::Info("Firebase: Initialize");
    SdkEvents::Event({EventType::InitSDK, InitSDKEnum::InitFirebase});
    std::weak_ptr<FireBaseMgr> self = m_Instance;
    platform::AppServices::CheckAndFixDependenciesAsync().ContinueWithOnMainThread(
        [self, callback = std::move(remoteConfigFetchCallBack)](
            const platform::Task<DependencyStatus>& task) {
            auto mgr = self.lock();
            if (!mgr) return;
            // A task that failed or was cancelled has no result to read, so it is treated as
            // UnavailableOther.
            DependencyStatus status =
                task.IsCompletedSuccessfully() ? task.Result() : DependencyStatus::UnavailableOther;
            // Set ahead of the branch, so a failed check also releases whatever waits for it to
            // finish.
            mgr->firebaseInitialized_ = true;
            if (status == DependencyStatus::Available) {
                engine::Log::Info("Firebase: Available");
                mgr->firebaseInitializedAvailable_ = true;
                mgr->fireBaseAnalytics_.InitializeFirebase();
                // The callback is passed on only here; when dependencies are unavailable it is not
                // called.
                mgr->fireBaseRemoteConfig_.FetchDataAsync(callback);
            } else {
                engine::Log::Error(
                    std::string("Firebase: Could not resolve all Firebase dependencies: ") +
                    platform::ToString(status));
                mgr->firebaseInitializedAvailable_ = false;
            }
            SdkEvents::Event({EventType::InitSDK, InitSDKEnum::InitFirebase, status});
        });
}

}  // namespace VelSDK
