/*
 * Reads "testMap" through a temporary FireBaseRemoteConfig and logs the value, or "<no value>"
 * when there is none.
 */
#include "legacy/devtest/RemoteConfigTest.h"

#include "engine/Log.h"
#include "sdk/remoteconfig/FireBaseRemoteConfig.h"

void RemoteConfigTest::Test() {
    VelSDK::RemoteConfig::FireBaseRemoteConfig remoteConfig;
    auto value = remoteConfig.GetValue("testMap");
    engine::Log::Info("RemoteConfigTest: testMap = " + value.value_or("<no value>"));
}
