// The SDK's wrapper of the remote-configuration client: fetches (every call goes to the
// document, the client's throttling still applies), activates what a successful fetch brought
// and reports the last fetch status to one callback; reads values as text with a default. Every
// step is logged ("Firebase: ...") and sent as an analytics event.
//
//   fireBaseRemoteConfig.FetchDataAsync([](platform::LastFetchStatus s) { ... });
//   std::optional<std::string> v = fireBaseRemoteConfig.GetValue("Key");
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/appservices/RemoteConfigClient.h"
#include "platform/appservices/Task.h"

namespace VelSDK::RemoteConfig {

class FireBaseRemoteConfig {
  public:
    // Gets the client's last fetch status once a fetch has ended (and, on success, the values
    // are activated). Main thread.
    using RemoteConfigFetchCallBack = std::function<void(platform::LastFetchStatus)>;

    FireBaseRemoteConfig() = default;
    FireBaseRemoteConfig(const FireBaseRemoteConfig&) = delete;
    FireBaseRemoteConfig& operator=(const FireBaseRemoteConfig&) = delete;

    // Starts a fetch of the client's default instance; the callback replaces the one of an
    // earlier fetch. Returns the fetch's task (callers may ignore it).
    platform::Task<bool> FetchDataAsync(RemoteConfigFetchCallBack remoteConfigFetchCallBack);
    // The activated value of `key` as text, or `defaultValue` when it is missing or empty.
    std::optional<std::string> GetValue(const std::string& key,
                                        std::optional<std::string> defaultValue = std::nullopt);

  private:
    void FetchComplete(const platform::Task<bool>& task);

    RemoteConfigFetchCallBack m_RemoteConfigFetchCallBack;
    // Continuations of a wrapper that is gone do nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace VelSDK::RemoteConfig
