// The remote-configuration client: a document of string values (a JSON object) fetched from
// the operator's address, a set of fetched values that the game activates when it is ready, and
// in-app defaults under them. Activated values are kept in the data folder (written atomically)
// and come back at the next start. Fetches are throttled: a fetch that would reach the document
// sooner than the minimum interval after the previous one fails with the reason Throttled and
// the time the throttle ends. A fetch whose cache expiration has not passed since the last
// successful fetch answers from the values fetched then, without reaching the document.
//
// Settings (platform/settings):
//   remoteconfig_url                        http(s) address or file path of the document
//                                           (relative paths from the data folder); default:
//                                           <assets>/StreamingAssets/RemoteConfig.json
//   remoteconfig_minimum_fetch_interval_seconds   throttle interval, real seconds    60
//   remoteconfig_timeout_seconds            whole-request time-out of an http fetch   15
//
// Completions come as the client library's own threads would deliver them: tasks end on the
// main thread and their continuations run through the MainThreadDispatcher in a later frame.
//
//   auto& rc = platform::RemoteConfigClient::Instance();
//   rc.FetchAsync(0).ContinueWithOnMainThread([&](const platform::Task<bool>& t) {
//       if (rc.info().lastFetchStatus == platform::LastFetchStatus::Success) rc.ActivateAsync();
//   });
//   std::string v = rc.GetValue("SelfGamesConfig").stringValue;
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "platform/appservices/Task.h"

namespace engine {
class WebRequest;
}

namespace platform {

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { None, Throttled, Error };
// Where a value comes from: nowhere (empty text), the in-app defaults, or activated values.
enum class ValueSource { StaticValue, DefaultValue, RemoteValue };

const char* ToString(LastFetchStatus status);
const char* ToString(FetchFailureReason reason);
// Local time as "YYYY-MM-DD HH:MM:SS", the platform's date-time text.
std::string ToString(std::chrono::system_clock::time_point time);

// What the client knows about its fetches. Pending before the first fetch ends and while any
// fetch is running.
struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::None;
    std::chrono::system_clock::time_point throttledEndTime{};  // of the last throttled fetch
    std::chrono::system_clock::time_point fetchTime{};         // of the last successful fetch
};

struct ConfigValue {
    std::string stringValue;  // empty when the key has no value
    ValueSource source = ValueSource::StaticValue;
};

class RemoteConfigClient : public engine::Subsystem {
  public:
    struct Options {
        std::string source;                       // http(s) address or file path
        std::filesystem::path activeFile;         // where activated values are kept; empty: none
        double minimumFetchIntervalSeconds = 60;  // real seconds between document fetches
        double timeoutSeconds = 15;
        std::size_t maxDocumentBytes = std::size_t{1} << 20;
    };

    // Reads the activated values kept by an earlier run from `options.activeFile`.
    explicit RemoteConfigClient(Options options);
    ~RemoteConfigClient() override;
    RemoteConfigClient(const RemoteConfigClient&) = delete;
    RemoteConfigClient& operator=(const RemoteConfigClient&) = delete;

    // The running engine's client, added to it on first use with the options of the settings
    // and the kept values "<data>/remote_config.json". Main thread only.
    static RemoteConfigClient& Instance();
    // The shipped document's path for an assets folder.
    static std::filesystem::path ShippedDocument(const std::filesystem::path& assetsDir);

    // Values answered for keys that have no activated value.
    void SetDefaults(std::map<std::string, std::string, std::less<>> defaults);

    // Fetches the document unless the values of the last successful fetch are younger than
    // `cacheExpirationSeconds` (0: always fetch). The task completes (true when the document was
    // read, false when the cached fetch served) or faults (throttled, network or document
    // error); info() tells which. Main thread.
    Task<bool> FetchAsync(double cacheExpirationSeconds);
    // Makes the fetched values the active ones and keeps them in the data folder. Completes with
    // true when there were fetched values to activate. Main thread.
    Task<bool> ActivateAsync();

    const ConfigInfo& info() const { return info_; }
    // The activated value of `key`, else its default, else empty text.
    ConfigValue GetValue(std::string_view key) const;
    const Options& options() const { return options_; }

    void Shutdown() override;

    using Values = std::map<std::string, std::string, std::less<>>;
    // The document's values: strings as written, any other value as its JSON text. Nothing
    // (with the reason in `error`) for a document that is not a JSON object.
    static std::optional<Values> ParseDocument(std::string_view text, std::string& error);

  private:
    struct Fetch;

    double Now() const;
    std::chrono::system_clock::time_point WallAt(double now) const;
    void StartDocumentRead(const std::shared_ptr<Fetch>& fetch);
    void ReadFile(const std::shared_ptr<Fetch>& fetch);
    // Ends a fetch with the document's text, or with the failure in `error`.
    void DocumentRead(const std::shared_ptr<Fetch>& fetch, std::optional<std::string> text,
                      std::string error);
    void End(const std::shared_ptr<Fetch>& fetch, LastFetchStatus status, FetchFailureReason reason,
             const std::string& error, bool fromDocument);
    void LoadActive();
    bool SaveActive() const;

    Options options_;
    ConfigInfo info_;
    Values defaults_, active_, fetched_;
    bool hasFetched_ = false;  // fetched values not yet activated
    std::chrono::system_clock::time_point fetchedAt_{};
    std::optional<double> lastDocumentFetchAt_;  // Now() when the last document fetch began
    std::optional<double> lastSuccessAt_;        // Now() of the last successful document fetch
    std::vector<std::shared_ptr<Fetch>> running_;
    double wallAtStart_ = 0, clockAtStart_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    engine::Engine* engine_ = nullptr;
    static RemoteConfigClient* installed_;
};

}  // namespace platform
