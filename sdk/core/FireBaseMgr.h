// The app-services start-up of the SDK: starts the core's dependency check once, and when the
// dependencies are available switches analytics on and fetches remote configuration, whose
// outcome goes to the callback given to Init. Owns the analytics and remote-configuration
// wrappers. Analytics events wait until the check has finished (FirebaseInitialized), with any
// outcome. Every step is logged ("Firebase: ...") and sent as an analytics event.
//
// One instance per running engine (a process runs one engine; tests start a new one, which is
// a new start of the game), created on first use and dropped when that engine shuts down.
//
//   VelSDK::FireBaseMgr::Instance().Init([](platform::LastFetchStatus s) { ... });
#pragma once

#include <memory>

#include "sdk/analytics/FireBaseAnalytics.h"
#include "sdk/remoteconfig/FireBaseRemoteConfig.h"

namespace VelSDK {

class FireBaseMgr {
  public:
    using RemoteConfigCallBack = RemoteConfig::FireBaseRemoteConfig::RemoteConfigFetchCallBack;

    // Created with its two wrappers on first use; installs the "check finished" source that
    // Analytics waits on. Main thread only.
    static FireBaseMgr& Instance();

    // Starts the dependency check unless an earlier check reported the dependencies available;
    // returns at once. Main thread.
    void Init(
        RemoteConfig::FireBaseRemoteConfig::RemoteConfigFetchCallBack remoteConfigFetchCallBack);

    Analytics::FireBaseAnalytics& FireBaseAnalytics() { return fireBaseAnalytics_; }
    RemoteConfig::FireBaseRemoteConfig& FireBaseRemoteConfig() { return fireBaseRemoteConfig_; }
    // The dependency check has finished, with any outcome; true from then on.
    bool FirebaseInitialized() const { return firebaseInitialized_; }
    // The check reported the dependencies available.
    bool FirebaseInitializedAvailable() const { return firebaseInitializedAvailable_; }

    FireBaseMgr(const FireBaseMgr&) = delete;
    FireBaseMgr& operator=(const FireBaseMgr&) = delete;

  private:
    FireBaseMgr() = default;
    class Lifetime;

    Analytics::FireBaseAnalytics fireBaseAnalytics_;
    RemoteConfig::FireBaseRemoteConfig fireBaseRemoteConfig_;
    bool firebaseInitialized_ = false;
    bool firebaseInitializedAvailable_ = false;

    static std::shared_ptr<FireBaseMgr> m_Instance;
};

}  // namespace VelSDK
