// The game's side of the SDK: told when remote configuration has been fetched; logs the game's
// own remote key "Key".
#pragma once

#include "sdk/core/ISDK.h"

class SDKImp : public VelSDK::ISDK {
  public:
    void FetchRemoteConfigSuccess(
        VelSDK::RemoteConfig::FireBaseRemoteConfig& fireBaseRemoteConfig) override;
};
