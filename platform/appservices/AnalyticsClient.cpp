/*
 * Collects analytics events in memory, writes them to a local store at the end of a frame and
 * sends stored events in batches through an optional uploader. LogEvent turns parameters into JSON
 * text and Add stamps the time and session; EndFrame then calls Flush and MaybeUpload, and
 * UploadDone marks a batch as sent or sets the next try. Events thus reach the uploader by way of
 * the store, and a failed upload leaves them there. Disk and network each have their own next-try
 * time, measured on the clock that Now reads. Shutdown makes a last attempt to store what is
 * pending.
 */
#include "platform/appservices/AnalyticsClient.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/Json.h"
#include "engine/Log.h"
#include "platform/settings/Settings.h"

namespace platform {

namespace {

constexpr size_t kMaxNameLength = 40;

// A function-local static is built on first use, so a factory may be registered during static
// initialisation of another source file.
AnalyticsClient::UploaderFactory& Factory() {
    static AnalyticsClient::UploaderFactory factory;
    return factory;
}

// Stream formatting prints 60 as "60", where std::to_string would give "60.000000" in the log.
std::string Seconds(double s) {
    std::ostringstream out;
    out << s;
    return out.str();
}

double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

AnalyticsClient::AnalyticsClient(Options options)
    : options_(std::move(options)), uploadToken_(std::make_shared<int>(0)) {
    // The two readings form a pair taken together: Add turns a later clock value into wall time by
    // its distance from clockAtStart_. A system clock changed during the run therefore does not
    // make event times jump.
    wallAtStart_ = WallSeconds();
    clockAtStart_ = Now();
}

AnalyticsStore* AnalyticsClient::store() {
    // Opened when first needed, at the end of a frame: creating the database waits for the disk
    // several times, and the game's first frame has no use for it.
    if (!storeTried_) {
        // Set before opening, so a failed open is tried and logged once and later calls just
        // return null.
        storeTried_ = true;
        std::string error;
        store_ = AnalyticsStore::Open(options_.database, error);
        if (!store_) engine::Log::Error("Analytics: " + error + "; events will not be kept");
    }
    return store_.get();
}

AnalyticsClient* AnalyticsClient::installed_ = nullptr;

AnalyticsClient::~AnalyticsClient() {
    // Clears the cached pointer, which Instance would otherwise follow to a destroyed client.
    if (installed_ == this) installed_ = nullptr;
}

// Needs a current engine. The cached client is used only if it belongs to that engine; otherwise
// the engine is asked for one, and if it has none a client is built from the settings and added as
// a subsystem.
AnalyticsClient& AnalyticsClient::Instance() {
    engine::Engine& e = engine::Engine::current();
    // Every event comes through here: the client found last time is kept while it lives.
    if (installed_ && installed_->engine_ == &e) return *installed_;
    if (auto* client = e.subsystem<AnalyticsClient>()) {
        client->engine_ = &e;
        installed_ = client;
        return *client;
    }
    const Settings& s = Settings::Instance();
    Options o;
    o.database = e.app().persistentDataPath() / AnalyticsStore::kFileName;
    o.maxEvents = s.GetInt("analytics_max_events", o.maxEvents);
    o.uploadIntervalSeconds = s.GetDouble("analytics_upload_interval_seconds", 60);
    // The lower bound is applied before the cast, since a negative setting would turn into a huge
    // unsigned size.
    o.uploadBatchSize =
        static_cast<size_t>(std::max<int64_t>(1, s.GetInt("analytics_upload_batch_size", 100)));
    auto& client = e.AddSubsystem(std::make_unique<AnalyticsClient>(std::move(o)));
    client.engine_ = &e;
    installed_ = &client;
    // The factory is consulted here alone, when the client is created, so it must be registered
    // before the first call to Instance that builds one.
    std::string url = s.GetString("analytics_upload_url");
    if (!url.empty()) {
        if (Factory())
            client.SetUploader(Factory()(url));
        else
            engine::Log::Warning("Analytics: an upload address is set but nothing can send to it");
    }
    return client;
}

void AnalyticsClient::SetUploaderFactory(UploaderFactory factory) {
    Factory() = std::move(factory);
}

// Accepts "level_up2" and rejects "2nd_level", "_start" and a name of 41 characters. The ranges
// are spelled out so that the result does not depend on the locale.
bool AnalyticsClient::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(name[0])) return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

double AnalyticsClient::Now() const {
    // The frame's start, already read by the engine: event times have frame resolution, and
    // logging an event costs no clock reading.
    if (engine::Engine* e = engine::Engine::currentOrNull()) return e->time().unscaledTime;
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Counts the event but does not discard it; Add stores it all the same. firstInvalid_ is set only
// for a name not warned about yet, and Flush stays silent while it is empty, so a bad name logged
// each frame does not fill the log.
void AnalyticsClient::Refused(const std::string& name) {
    ++invalidInBatch_;
    if (warnedRefused_.contains(name)) return;
    constexpr size_t kMaxWarnedNames = 256;  // past it, names are warned about again
    if (warnedRefused_.size() >= kMaxWarnedNames) warnedRefused_.clear();
    warnedRefused_.insert(name);
    if (firstInvalid_.empty()) firstInvalid_ = name;
}

void AnalyticsClient::Add(std::string&& name, std::string&& parameters) {
    if (!collectionEnabled_) return;
    double now = Now();
    double timeout = std::chrono::duration<double>(options_.sessionTimeout).count();
    double wall = wallAtStart_ + (now - clockAtStart_);
    // A session ends when the gap since the last event exceeds the timeout, however long the
    // session has lasted. Ids are the starting time in whole seconds, but at least one above the
    // previous id: if 1000 was the last and the clock still says 1000, the new one is 1001.
    if (sessionId_ == 0 || now - lastEventAt_ > timeout)
        sessionId_ = std::max(static_cast<int64_t>(wall), sessionId_ + 1);
    lastEventAt_ = now;
    if (!IsValidName(name)) Refused(name);
    AnalyticsRecord& r = pending_.emplace_back();
    r.time = wall;
    r.sessionId = sessionId_;
    r.name = std::move(name);
    r.parameters = std::move(parameters);
}

void AnalyticsClient::LogEvent(std::string name) {
    Add(std::move(name), std::string("{}"));
}

void AnalyticsClient::LogEvent(std::string name, std::string parameterName,
                               std::string parameterValue) {
    // Braces make a one-element vector, which selects the overload that does the work.
    LogEvent(std::move(name), {Parameter(std::move(parameterName), std::move(parameterValue))});
}

void AnalyticsClient::LogEvent(std::string name, std::string parameterName, long parameterValue) {
    LogEvent(std::move(name), {Parameter(std::move(parameterName), parameterValue)});
}

void AnalyticsClient::LogEvent(std::string name, std::string parameterName, double parameterValue) {
    LogEvent(std::move(name), {Parameter(std::move(parameterName), parameterValue)});
}

void AnalyticsClient::LogEvent(std::string name, std::vector<Parameter> parameters) {
    // Add checks this too; testing here saves building JSON that would be thrown away.
    if (!collectionEnabled_) return;
    nlohmann::json params = nlohmann::json::object();
    bool badParameter = false;
    for (Parameter& p : parameters) {
        badParameter = badParameter || !IsValidName(p.name);
        // The value is moved out of the variant with its own type, so numbers stay numbers in the
        // JSON. If a name occurs twice, the later value wins.
        std::visit([&](auto& v) { params[p.name] = std::move(v); }, p.value);
    }
    // A refused parameter name counts like a refused event name.
    if (badParameter && IsValidName(name)) Refused(name + " (a parameter name)");
    // Text that is not UTF-8 is stored with replacement characters rather than refused.
    Add(std::move(name), params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Writes the pending events as one batch. On failure they and the count of invalid names stay for
// the next try; without a store they are dropped, so memory does not grow.
void AnalyticsClient::Flush() {
    if (pending_.empty()) return;
    if (!store()) {
        pending_.clear();
        invalidInBatch_ = 0;
        return;
    }
    if (!store_->Append(pending_, options_.maxEvents)) {
        // A full disk stays full for a while: wait longer after every failure, and say it once
        // (and again only when the reason changes), not every frame.
        storeRetryDelay_ = std::clamp(storeRetryDelay_ * 2, kFirstStoreRetry, kLastStoreRetry);
        nextStoreAt_ = Now() + storeRetryDelay_;
        ++storeFailures_;
        if (store_->lastError() != storeError_) {
            storeError_ = store_->lastError();
            engine::Log::Error("Analytics: can't store " + std::to_string(pending_.size()) +
                               " events: " + storeError_ + "; trying again later");
        }
        // Kept for the next try, but never more than the store itself would keep.
        if (options_.maxEvents > 0 && pending_.size() > static_cast<size_t>(options_.maxEvents))
            pending_.erase(pending_.begin(),
                           pending_.end() - static_cast<std::ptrdiff_t>(options_.maxEvents));
        return;
    }
    if (storeFailures_ > 0)
        engine::Log::Info("Analytics: events are stored again, after " +
                          std::to_string(storeFailures_) + " failed tries");
    storeFailures_ = 0;
    storeRetryDelay_ = 0;
    nextStoreAt_ = 0;
    storeError_.clear();
    if (invalidInBatch_ > 0 && !firstInvalid_.empty())
        engine::Log::Warning("Analytics: stored " + std::to_string(invalidInBatch_) + " of " +
                             std::to_string(pending_.size()) +
                             " events with names the analytics service would refuse (first: \"" +
                             firstInvalid_ +
                             "\"); names take 1 to 40 letters, digits or underscores and start "
                             "with a letter");
    pending_.clear();
    invalidInBatch_ = 0;
    firstInvalid_.clear();
}

void AnalyticsClient::SetUploader(std::unique_ptr<EventUploader> uploader) {
    // A new token expires the one held by an earlier upload's callback. Without it, a late answer
    // from the old uploader would be taken as the result of the new one's batch.
    uploader_ = std::move(uploader);
    uploadToken_ = std::make_shared<int>(0);
    uploadInFlight_ = false;
    nextUploadAt_ = 0;
}

// Builds one JSON object with the app's identity, when an engine is current, and the list of
// events. Invalid UTF-8 is replaced on output, since dump would otherwise throw.
std::string AnalyticsClient::UploadBody(const std::vector<StoredEvent>& events) const {
    nlohmann::json body = nlohmann::json::object();
    if (engine::Engine* e = engine::Engine::currentOrNull()) {
        body["app_id"] = e->app().identifier();
        body["app_version"] = e->app().version();
    }
    nlohmann::json list = nlohmann::json::array();
    // Parameters are flat when we write them; a store written by anything else may hold a text
    // nested deep enough to overflow the stack when it is serialised: those go as {}.
    constexpr engine::JsonLimits kParameterLimits{.maxBytes = size_t{1} << 20, .maxDepth = 8};
    for (const StoredEvent& ev : events) {
        std::string error;
        std::optional<nlohmann::json> params = engine::ParseJson(
            ev.parameters, "parameters of event " + std::to_string(ev.id), error, kParameterLimits);
        if (!params) engine::Log::Warning("Analytics: " + error + "; sent without them");
        // nlohmann::json reads a braced list of pairs that each start with a string as an object,
        // so this appends one object per event.
        list.push_back({{"id", ev.id},
                        {"time", ev.time},
                        {"session_id", ev.sessionId},
                        {"name", ev.name},
                        {"parameters", params ? std::move(*params) : nlohmann::json::object()}});
    }
    body["events"] = std::move(list);
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AnalyticsClient::MaybeUpload() {
    // The order matters: without an uploader the test stops before store() and does not open the
    // database for uploading.
    if (!uploader_ || uploadInFlight_ || !store()) return;
    double now = Now();
    if (now < nextUploadAt_) return;
    std::vector<StoredEvent> batch = store_->Unsent(options_.uploadBatchSize);
    if (batch.empty()) {
        // With nothing to send, the store is not queried again until the interval has passed.
        nextUploadAt_ = now + options_.uploadIntervalSeconds;
        return;
    }
    std::vector<int64_t> ids;
    ids.reserve(batch.size());
    for (const StoredEvent& e : batch)
        ids.push_back(e.id);
    // Set before Upload, so an uploader that answers within the call is not mistaken by UploadDone
    // for a repeated answer.
    uploadInFlight_ = true;
    std::weak_ptr<int> token = uploadToken_;
    uploader_->Upload(UploadBody(batch), [this, token, ids = std::move(ids)](int status) {
        // The token is checked before this is used, because the client may be shut down or have
        // another uploader by the time the answer comes.
        if (token.expired()) return;
        UploadDone(ids, status);
    });
}

// With a batch size of 100, a successful batch of 100 allows the next upload at once, while one of
// 37 waits for the interval. A failure waits as well, and the events are not marked sent.
void AnalyticsClient::UploadDone(const std::vector<int64_t>& ids, int status) {
    if (!uploadInFlight_) return;  // a second call for the same upload
    uploadInFlight_ = false;
    double now = Now();
    if (status >= 200 && status < 300) {
        if (!store_->MarkSent(ids)) {
            engine::Log::Error("Analytics: uploaded events could not be marked sent: " +
                               store_->lastError());
            // The upload went through but the store does not know it, so the same events may be
            // sent again with the same ids.
            nextUploadAt_ = now + options_.uploadIntervalSeconds;
            return;
        }
        engine::Log::Info("Analytics: uploaded " + std::to_string(ids.size()) + " events");
        // A full batch means more may wait: go on at once; otherwise wait for the interval.
        nextUploadAt_ =
            ids.size() >= options_.uploadBatchSize ? now : now + options_.uploadIntervalSeconds;
        return;
    }
    std::string why = uploader_ ? uploader_->lastError() : std::string();
    engine::Log::Warning(
        "Analytics: upload of " + std::to_string(ids.size()) + " events failed (" +
        (status == 0 ? std::string("no answer") : "HTTP " + std::to_string(status)) + ")" +
        (why.empty() ? std::string() : ": " + why) + "; retrying in " +
        Seconds(options_.uploadIntervalSeconds) + " s");
    nextUploadAt_ = now + options_.uploadIntervalSeconds;
}

void AnalyticsClient::EndFrame() {
    // Storing comes first, so events logged in this frame can already be part of the upload that
    // follows.
    if (Now() >= nextStoreAt_) Flush();
    MaybeUpload();
}

void AnalyticsClient::Shutdown() {
    // Ignores nextStoreAt_, since no later frame will make the attempt.
    Flush();
    uploader_.reset();
    // Expires the token, so an answer that arrives later returns without touching the client.
    uploadToken_.reset();
    uploadInFlight_ = false;
}

}  // namespace platform
