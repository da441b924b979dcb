// The analytics client: logs events (plain or with parameters) into the local store
// ("analytics.db" in the data folder), with a collection switch and sessions that end after a
// time-out without events. It is an engine subsystem: the events of one frame are written at the
// frame's end in one transaction. Names the analytics service would refuse (more than 40
// characters, characters other than letters, digits and "_", not starting with a letter) are
// stored all the same and counted in a warning.
//
// Optional upload: with an EventUploader set, unsent events go out in batches (a JSON body),
// one upload at a time, and are marked sent only on a 2xx answer; otherwise they are retried
// after the upload interval.
//
//   auto& client = platform::AnalyticsClient::Instance();
//   client.LogEvent("level_up", "level", 3L);
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/Engine.h"
#include "platform/appservices/AnalyticsParameter.h"
#include "platform/appservices/AnalyticsStore.h"
#include "platform/appservices/EventUploader.h"

namespace platform {

class AnalyticsClient : public engine::Subsystem {
  public:
    struct Options {
        std::filesystem::path database;     // the SQLite file; opened at construction
        int64_t maxEvents = 10000;          // kept in the store; the oldest go first
        double uploadIntervalSeconds = 60;  // real seconds between uploads and before a retry
        size_t uploadBatchSize = 100;       // events per upload
        std::chrono::milliseconds sessionTimeout = std::chrono::minutes(30);
    };
    using UploaderFactory = std::function<std::unique_ptr<EventUploader>(const std::string& url)>;

    explicit AnalyticsClient(Options options);
    ~AnalyticsClient() override;

    // The running engine's client, added to it on first use with the options of the settings
    // (analytics_* keys) and the database "<data>/analytics.db". Main thread only.
    static AnalyticsClient& Instance();
    // How Instance makes its uploader when "analytics_upload_url" is set.
    static void SetUploaderFactory(UploaderFactory factory);

    void LogEvent(std::string name);
    void LogEvent(std::string name, std::string parameterName, std::string parameterValue);
    void LogEvent(std::string name, std::string parameterName, long parameterValue);
    void LogEvent(std::string name, std::string parameterName, double parameterValue);
    void LogEvent(std::string name, std::vector<Parameter> parameters);

    // Off: events are dropped, not stored. On by default.
    void SetAnalyticsCollectionEnabled(bool enabled) { collectionEnabled_ = enabled; }
    bool collectionEnabled() const { return collectionEnabled_; }
    // A session ends after this long without an event; the next event starts a new one.
    void SetSessionTimeoutDuration(std::chrono::milliseconds timeout) {
        options_.sessionTimeout = timeout;
    }
    std::chrono::milliseconds sessionTimeout() const { return options_.sessionTimeout; }
    int64_t sessionId() const { return sessionId_; }

    // Replaces the uploader (null: no upload). An upload in flight is forgotten: its events stay
    // unsent and go again.
    void SetUploader(std::unique_ptr<EventUploader> uploader);

    // Writes the events logged so far (EndFrame does this every frame; after a failed write,
    // once a retry delay of 1 s, doubling up to 60 s, has passed).
    void Flush();
    // Events logged and not yet written.
    size_t pendingCount() const { return pending_.size(); }
    // The store, opened on first use (the first write, at the end of the first frame); null
    // when the database could not be opened.
    AnalyticsStore* store();

    // Whether the analytics service would accept `name` as an event or parameter name.
    static bool IsValidName(std::string_view name);

    void EndFrame() override;
    void Shutdown() override;

  private:
    void Add(std::string&& name, std::string&& parameters);
    void MaybeUpload();
    void UploadDone(const std::vector<int64_t>& ids, int status);
    double Now() const;
    std::string UploadBody(const std::vector<StoredEvent>& events) const;

    Options options_;
    std::unique_ptr<AnalyticsStore> store_;
    bool storeTried_ = false;  // the store is opened once, when first needed
    std::vector<AnalyticsRecord> pending_;
    // Counts a refused name of this frame's batch; the warning names the first one not warned
    // about before.
    void Refused(const std::string& name);
    size_t invalidInBatch_ = 0;
    std::string firstInvalid_;  // empty when every refused name of the batch was warned before
    // Refused names already warned about: an ad unit's events repeat every frame, and one
    // warning a name says it.
    std::unordered_set<std::string> warnedRefused_;
    bool collectionEnabled_ = true;
    int64_t sessionId_ = 0;
    double lastEventAt_ = 0;
    double wallAtStart_ = 0;   // wall-clock seconds when the client was made
    double clockAtStart_ = 0;  // Now() then

    // After a failed write, the next is tried no sooner than this (seconds of Now()).
    static constexpr double kFirstStoreRetry = 1;
    static constexpr double kLastStoreRetry = 60;
    double nextStoreAt_ = 0;
    double storeRetryDelay_ = 0;
    int storeFailures_ = 0;
    std::string storeError_;  // the error last logged, while writes fail

    std::unique_ptr<EventUploader> uploader_;
    bool uploadInFlight_ = false;
    double nextUploadAt_ = 0;
    // Completions of uploads started by an earlier uploader, or after this client is gone,
    // are ignored.
    std::shared_ptr<int> uploadToken_;

    engine::Engine* engine_ = nullptr;   // the engine it was installed in by Instance
    static AnalyticsClient* installed_;  // the client of that engine, while it lives
};

}  // namespace platform
