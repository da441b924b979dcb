/*
 * Fetches the remote configuration, activates what came and hands the client's last fetch status
 * to the stored callback. FetchDataAsync stores the callback and starts the fetch; FetchComplete
 * continues on the main thread when that task ends, and holds back a success until the activation
 * has ended as well. GetValue stands apart from this chain and reads whatever the client holds at
 * that moment, so a caller that needs fresh values should wait for the callback.
 */
#include "sdk/remoteconfig/FireBaseRemoteConfig.h"

#include "engine/Log.h"
#include "sdk/analytics/Analytics.h"

namespace VelSDK::RemoteConfig {

using Analytics::Analytics;
using platform::FetchFailureReason;
using platform::LastFetchStatus;
using platform::RemoteConfigClient;

platform::Task<bool> FireBaseRemoteConfig::FetchDataAsync(
    RemoteConfigFetchCallBack remoteConfigFetchCallBack) {
    engine::Log::Info("Firebase: Fetching data...");
    Analytics::Event({EventType::Firebase, FirebaseEnum::FetchData});
    m_RemoteConfigFetchCallBack = std::move(remoteConfigFetchCallBack);
    platform::Task<bool> task = RemoteConfigClient::Instance().FetchAsync(0);
    // The continuation captures a raw this, so it first tests this token, which expires together
    // with the wrapper.
    std::weak_ptr<int> alive = alive_;
    task.ContinueWithOnMainThread([this, alive](const platform::Task<bool>& t) {
        if (!alive.expired()) FetchComplete(t);
    });
    return task;
}

void FireBaseRemoteConfig::FetchComplete(const platform::Task<bool>& task) {
    engine::Log::Info("Firebase: FetchComplete");
    if (task.IsCanceled())
        engine::Log::Info("Firebase: Fetch canceled.");
    else if (task.IsFaulted())
        engine::Log::Info("Firebase: Fetch encountered an error.");
    else if (task.IsCompleted())
        engine::Log::Info("Firebase: Fetch completed successfully!");

    // The branches above only log the task's state; what gets reported depends on the client's own
    // status from here on.
    RemoteConfigClient& client = RemoteConfigClient::Instance();
    const platform::ConfigInfo info = client.info();
    engine::Log::Info(std::string("Firebase LastFetchStatus: ") +
                      platform::ToString(info.lastFetchStatus));
    Analytics::Event(
        {EventType::Firebase, FirebaseEnum::FetchData, "FetchComplete", info.lastFetchStatus}, {2});

    // Copied so that the activation step can report without touching this. The member is read only
    // now, so if a second fetch was started before the first ended, both report to the later
    // callback.
    RemoteConfigFetchCallBack callback = m_RemoteConfigFetchCallBack;
    auto report = [callback](LastFetchStatus status) {
        if (callback) callback(status);
    };
    switch (info.lastFetchStatus) {
        case LastFetchStatus::Success: {
            std::weak_ptr<int> alive = alive_;
            // Success is reported from the continuation, so a callback that calls GetValue does so
            // after the activation has ended.
            client.ActivateAsync().ContinueWithOnMainThread(
                [alive, report](const platform::Task<bool>&) {
                    if (alive.expired()) return;
                    engine::Log::Info(
                        "Firebase: Remote data loaded and ready (last fetch time " +
                        platform::ToString(RemoteConfigClient::Instance().info().fetchTime) + ").");
                    report(LastFetchStatus::Success);
                });
            break;
        }
        case LastFetchStatus::Failure:
            if (info.lastFetchFailureReason == FetchFailureReason::Throttled)
                engine::Log::Info("Firebase: Fetch throttled until " +
                                  platform::ToString(info.throttledEndTime));
            else if (info.lastFetchFailureReason == FetchFailureReason::Error) {
                engine::Log::Info("Firebase: Fetch failed for unknown reason");
                // Every kind of failure reads the same above; the client's error tells them apart.
                engine::Log::Info("Firebase: Fetch error: " +
                                  (task.IsFaulted() && !task.Exception().empty()
                                       ? task.Exception()
                                       : std::string("none given")));
            }
            report(LastFetchStatus::Failure);
            break;
        case LastFetchStatus::Pending:
            engine::Log::Info("Firebase: Latest Fetch call still pending.");
            report(LastFetchStatus::Pending);
            break;
    }
}

std::optional<std::string> FireBaseRemoteConfig::GetValue(const std::string& key,
                                                          std::optional<std::string> defaultValue) {
    Analytics::Event({EventType::Firebase, FirebaseEnum::GetValue, key}, {1});
    std::string text = RemoteConfigClient::Instance().GetValue(key).stringValue;
    // An empty text counts as missing: GetValue("Key", "x") then gives "x", and GetValue("Key")
    // gives nullopt, which the log line shows as empty text.
    std::optional<std::string> result = text.empty() ? std::move(defaultValue) : std::move(text);
    engine::Log::Info("Firebase: Fetching Data: " + result.value_or(""));
    return result;
}

}  // namespace VelSDK::RemoteConfig
