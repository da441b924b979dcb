// The game's side of the SDK: the object the game hands to SDKMgr::InitSDK, through which the
// SDK notifies the game.
#pragma once

namespace VelSDK {

namespace RemoteConfig {
class FireBaseRemoteConfig;
}

class ISDK {
  public:
    virtual ~ISDK() = default;
    // On the main thread, after remote configuration was fetched and activated; the wrapper
    // reads the game's own keys and lives for the process.
    virtual void FetchRemoteConfigSuccess(
        RemoteConfig::FireBaseRemoteConfig& fireBaseRemoteConfig) = 0;
};

}  // namespace VelSDK
