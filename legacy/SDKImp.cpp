/*
 * Logs one remote configuration value after a fetch; a missing value is logged as empty text.
 */
#include "legacy/SDKImp.h"

#include "engine/Log.h"
#include "sdk/remoteconfig/FireBaseRemoteConfig.h"

void SDKImp::FetchRemoteConfigSuccess(
    VelSDK::RemoteConfig::FireBaseRemoteConfig& fireBaseRemoteConfig) {
    auto value = fireBaseRemoteConfig.GetValue("Key");
    engine::Log::Info("FetchRemoteConfig Key: " + value.value_or(""));
}
