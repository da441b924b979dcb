/*
 * Fetches a JSON document of settings, holds its values until they are activated, and answers
 * lookups from the activated values and then the defaults. FetchAsync settles a request from the
 * cache, by throttling or by a read; those paths finish in End, which updates info_ and then ends
 * the task. A successful read fills fetched_, ActivateAsync copies that to active_ and saves it,
 * and LoadActive restores it at construction. The fetch state has no lock, so it relies on being
 * used from the main thread, and work that finishes later checks alive_ before touching the
 * client.
 */
#include "platform/appservices/RemoteConfigClient.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Strings.h"
#include "engine/web/WebRequest.h"
#include "platform/settings/Settings.h"

namespace platform {

namespace {

using Clock = std::chrono::system_clock;

// The activated values, kept between runs.
const engine::OwnedFileName kActiveFile{"remote_config.json"};

double WallSeconds() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

Clock::time_point FromSeconds(double s) {
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)));
}

double ToSeconds(Clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

bool HasScheme(std::string_view s) {
    size_t colon = s.find("://");
    if (colon == std::string_view::npos || colon == 0) return false;
    return std::all_of(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(colon),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

bool WriteAtomically(const std::filesystem::path& file, const std::string& text,
                     std::string& error) {
    int err = engine::WriteFileAtomically(file, text);
    if (err != 0) error = std::strerror(err);
    return err == 0;
}

}  // namespace

const char* ToString(LastFetchStatus status) {
    switch (status) {
        case LastFetchStatus::Success:
            return "Success";
        case LastFetchStatus::Failure:
            return "Failure";
        case LastFetchStatus::Pending:
            return "Pending";
    }
    return "";
}

const char* ToString(FetchFailureReason reason) {
    switch (reason) {
        case FetchFailureReason::None:
            return "None";
        case FetchFailureReason::Throttled:
            return "Throttled";
        case FetchFailureReason::Error:
            return "Error";
    }
    return "";
}

std::string ToString(std::chrono::system_clock::time_point time) {
    std::time_t t = Clock::to_time_t(time);
    std::tm local{};
    localtime_r(&t, &local);
    std::ostringstream out;
    out << std::put_time(&local, "%Y-%m-%d %H:%M:%S");
    return out.str();
}

// One fetch in flight.
struct RemoteConfigClient::Fetch {
    TaskCompletionSource<bool> source;
    std::unique_ptr<engine::WebRequest> request;
};

RemoteConfigClient* RemoteConfigClient::installed_ = nullptr;

std::optional<RemoteConfigClient::Values> RemoteConfigClient::ParseDocument(std::string_view text,
                                                                            std::string& error) {
    // The size is bounded by the fetch (Options::maxDocumentBytes, 1 MiB); the depth here, so
    // that no value is built deep enough to overflow the stack when it is written back out.
    constexpr engine::JsonLimits kLimits{
        .maxBytes = size_t{16} * 1024 * 1024, .maxDepth = 128, .maxElements = 1'000'000};
    std::string why;
    std::optional<nlohmann::json> parsed = engine::ParseJson(text, "", why, kLimits);
    if (!parsed || !parsed->is_object()) {
        // The parser quotes what it read, which may be a whole catalogue.
        error = "the remote configuration document is not a JSON object" +
                (parsed ? std::string() : " (" + engine::Abridge(why, 300) + ")");
        return std::nullopt;
    }
    const nlohmann::json& json = *parsed;
    Values values;
    // Strings are stored without quotes and other values as compact JSON: {"a":"x","b":3,"c":[1,
    // 2]} gives x, 3 and [1,2]. The replace handler keeps dump from throwing on invalid UTF-8.
    for (auto it = json.begin(); it != json.end(); ++it)
        values[it.key()] = it->is_string()
                               ? it->get<std::string>()
                               : it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return values;
}

RemoteConfigClient::RemoteConfigClient(Options options) : options_(std::move(options)) {
    wallAtStart_ = WallSeconds();
    clockAtStart_ = Now();
    LoadActive();
}

RemoteConfigClient::~RemoteConfigClient() {
    if (installed_ == this) installed_ = nullptr;
}

std::filesystem::path RemoteConfigClient::ShippedDocument(const std::filesystem::path& assetsDir) {
    return assetsDir / "StreamingAssets" / "RemoteConfig.json";
}

// The cached pointer is used only if it belongs to the running engine. Otherwise the engine's own
// subsystem is looked up, and a client is created only when there is none, so one engine keeps one
// client.
RemoteConfigClient& RemoteConfigClient::Instance() {
    engine::Engine& e = engine::Engine::current();
    if (installed_ && installed_->engine_ == &e) return *installed_;
    if (auto* client = e.subsystem<RemoteConfigClient>()) {
        client->engine_ = &e;
        installed_ = client;
        return *client;
    }
    MainThreadDispatcher::EnsureInstalled();
    const Settings& s = Settings::Instance();
    const engine::Application& app = e.app();
    Options o;
    o.source = s.GetString("remoteconfig_url", ShippedDocument(app.dataPath()).string());
    if (!engine::IsHttpUrl(o.source) && !HasScheme(o.source) &&
        std::filesystem::path(o.source).is_relative())
        o.source = (app.persistentDataPath() / o.source).string();
    o.activeFile = app.persistentDataPath() / kActiveFile.c_str();
    // A negative setting becomes 0, which turns throttling off, because now is then not earlier
    // than the previous start plus the interval.
    o.minimumFetchIntervalSeconds = std::max(
        0.0,
        s.GetDouble("remoteconfig_minimum_fetch_interval_seconds", o.minimumFetchIntervalSeconds));
    o.timeoutSeconds = s.GetDouble("remoteconfig_timeout_seconds", o.timeoutSeconds);
    auto& client = e.AddSubsystem(std::make_unique<RemoteConfigClient>(std::move(o)));
    client.engine_ = &e;
    installed_ = &client;
    return client;
}

void RemoteConfigClient::SetDefaults(std::map<std::string, std::string, std::less<>> defaults) {
    defaults_ = std::move(defaults);
}

// Counts real seconds from an arbitrary start: engine time when an engine runs, else the steady
// clock. Readings are comparable only within one of the two sources.
double RemoteConfigClient::Now() const {
    if (engine::Engine* e = engine::Engine::currentOrNull()) return e->realtimeSinceStartup();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Adds the time elapsed since construction to the wall time noted then: with wallAtStart_ 1000 and
// clockAtStart_ 5, a reading of 65 gives 1060. Later changes of the system clock do not shift the
// result.
std::chrono::system_clock::time_point RemoteConfigClient::WallAt(double now) const {
    return FromSeconds(wallAtStart_ + (now - clockAtStart_));
}

// Registers the fetch as running first, then picks one of three outcomes: cached success,
// throttled failure or a read. The first two are posted rather than ended here, so their tasks are
// still pending when the caller gets them.
Task<bool> RemoteConfigClient::FetchAsync(double cacheExpirationSeconds) {
    MainThreadDispatcher::EnsureInstalled();
    auto fetch = std::make_shared<Fetch>();
    Task<bool> task = fetch->source.task();
    info_.lastFetchStatus = LastFetchStatus::Pending;
    running_.push_back(fetch);
    double now = Now();
    // Posted actions may outlive this client. The weak pointer expires on Shutdown or destruction,
    // and each action tests it before using this.
    std::weak_ptr<int> alive = alive_;

    // With the last success at 100 and an expiration of 30, a fetch at 120 is served from the
    // cache and one at 130 is not. This test comes before the throttle, so a cached answer is
    // never throttled.
    if (lastSuccessAt_ && cacheExpirationSeconds > 0 &&
        now - *lastSuccessAt_ < cacheExpirationSeconds) {
        MainThreadDispatcher::Post([this, alive, fetch] {
            if (!alive.expired())
                End(fetch, LastFetchStatus::Success, FetchFailureReason::None, {}, false);
        });
        return task;
    }
    // With a read begun at 100 and an interval of 60, a fetch at 130 fails and reports the wall
    // time of 160; one at 160 goes through.
    if (lastDocumentFetchAt_ &&
        now < *lastDocumentFetchAt_ + options_.minimumFetchIntervalSeconds) {
        Clock::time_point until =
            WallAt(*lastDocumentFetchAt_ + options_.minimumFetchIntervalSeconds);
        MainThreadDispatcher::Post([this, alive, fetch, until] {
            if (alive.expired()) return;
            info_.throttledEndTime = until;
            End(fetch, LastFetchStatus::Failure, FetchFailureReason::Throttled,
                "fetch throttled until " + ToString(until), false);
        });
        return task;
    }
    // Recorded before the outcome is known, so a failed read counts towards the interval too.
    // Cached and throttled calls do not move it.
    lastDocumentFetchAt_ = now;
    StartDocumentRead(fetch);
    return task;
}

void RemoteConfigClient::StartDocumentRead(const std::shared_ptr<Fetch>& fetch) {
    if (!engine::IsHttpUrl(options_.source)) {
        ReadFile(fetch);
        return;
    }
    fetch->request = std::make_unique<engine::WebRequest>(engine::WebRequest::Get(options_.source));
    fetch->request->SetTimeout(options_.timeoutSeconds);
    fetch->request->SetMaxBodyBytes(options_.maxDocumentBytes);
    std::weak_ptr<int> alive = alive_;
    // The request belongs to the Fetch and holds this callback, so a shared pointer here would
    // form a cycle that keeps both alive.
    std::weak_ptr<Fetch> weak = fetch;
    fetch->request->SetOnComplete([this, alive, weak](engine::WebRequest& r) {
        // The locked pointer keeps the request alive while its callback runs, even after End
        // removes the fetch from running_.
        auto f = weak.lock();
        if (alive.expired() || !f) return;
        if (r.result() == engine::WebResult::Success)
            DocumentRead(f, r.text(), {});
        else
            DocumentRead(f, std::nullopt, r.error().empty() ? "the fetch failed" : r.error());
    });
    fetch->request->Send();
}

// Reads the file during the call itself; only the result is deferred. A missing text, not a
// non-empty error, marks failure in DocumentRead.
void RemoteConfigClient::ReadFile(const std::shared_ptr<Fetch>& fetch) {
    std::optional<std::string> text;
    std::string error;
    if (HasScheme(options_.source)) {
        error = "unsupported remote configuration address: " + engine::MaskAddress(options_.source);
    } else {
        std::string why;
        text = engine::ReadRegularFile(options_.source, options_.maxDocumentBytes, why);
        if (!text) error = "can't read " + options_.source + ": " + why;
    }
    // The library's own thread would answer later: the result reaches the main thread next frame.
    std::weak_ptr<int> alive = alive_;
    MainThreadDispatcher::Post([this, alive, fetch, text = std::move(text), error]() mutable {
        if (!alive.expired()) DocumentRead(fetch, std::move(text), std::move(error));
    });
}

// A failed read or parse leaves fetched_, hasFetched_ and lastSuccessAt_ alone, so values from an
// earlier success can still be activated.
void RemoteConfigClient::DocumentRead(const std::shared_ptr<Fetch>& fetch,
                                      std::optional<std::string> text, std::string error) {
    if (!text) {
        End(fetch, LastFetchStatus::Failure, FetchFailureReason::Error, error, true);
        return;
    }
    auto values = ParseDocument(*text, error);
    if (!values) {
        End(fetch, LastFetchStatus::Failure, FetchFailureReason::Error, error, true);
        return;
    }
    fetched_ = std::move(*values);
    hasFetched_ = true;
    double now = Now();
    // Set before End, which copies fetchedAt_ into info_.
    fetchedAt_ = WallAt(now);
    lastSuccessAt_ = now;
    End(fetch, LastFetchStatus::Success, FetchFailureReason::None, {}, true);
}

void RemoteConfigClient::End(const std::shared_ptr<Fetch>& fetch, LastFetchStatus status,
                             FetchFailureReason reason, const std::string& error,
                             bool fromDocument) {
    auto it = std::find(running_.begin(), running_.end(), fetch);
    if (it == running_.end()) return;  // ended already
    running_.erase(it);
    // A cached success also passes here, but fetchedAt_ still holds the time of the real read, so
    // the reported time does not advance.
    if (status == LastFetchStatus::Success) info_.fetchTime = fetchedAt_;
    info_.lastFetchFailureReason = reason;
    // While another fetch runs, the last status is still pending.
    info_.lastFetchStatus = !running_.empty() ? LastFetchStatus::Pending : status;
    // info_ is updated before the task ends, so a continuation finds the reason for this outcome
    // there unless a later fetch has replaced it.
    if (status == LastFetchStatus::Success)
        fetch->source.SetResult(fromDocument);
    else
        fetch->source.SetException(error);
}

// The returned task has already ended. A successful read yields true at most once: a second call
// without a new read gives false and writes nothing. A failed save is logged but leaves the new
// values active and the result true.
Task<bool> RemoteConfigClient::ActivateAsync() {
    MainThreadDispatcher::EnsureInstalled();
    TaskCompletionSource<bool> source;
    bool changed = hasFetched_;
    if (hasFetched_) {
        active_ = fetched_;
        hasFetched_ = false;
        SaveActive();
    }
    source.SetResult(changed);
    return source.task();
}

ConfigValue RemoteConfigClient::GetValue(std::string_view key) const {
    // An activated value wins even if it is an empty string; the default is used only when the key
    // is absent from active_.
    if (auto it = active_.find(key); it != active_.end())
        return {it->second, ValueSource::RemoteValue};
    if (auto it = defaults_.find(key); it != defaults_.end())
        return {it->second, ValueSource::DefaultValue};
    return {};
}

void RemoteConfigClient::LoadActive() {
    if (options_.activeFile.empty()) return;
    std::string why;
    bool missing = false;
    // What SaveActive writes: the values of one document (1 MiB) escaped, two levels deep.
    constexpr engine::JsonLimits kLimits{
        .maxBytes = size_t{8} * 1024 * 1024, .maxDepth = 8, .maxElements = 1'000'000};
    std::optional<nlohmann::json> read =
        engine::ReadJson(options_.activeFile, why, kLimits, &missing);
    if (missing) return;
    if (!read || !read->is_object() || !read->contains("values") ||
        !(*read)["values"].is_object()) {
        engine::Log::Warning("RemoteConfig: " + options_.activeFile.string() +
                             " is not a saved configuration" + (read ? "" : " (" + why + ")") +
                             "; starting without activated values");
        return;
    }
    nlohmann::json& json = *read;
    for (auto it = json["values"].begin(); it != json["values"].end(); ++it)
        if (it->is_string()) active_[it.key()] = it->get<std::string>();
    // Restores only the reported time. lastSuccessAt_ stays unset, as Now() readings do not carry
    // over between runs, so the first fetch after a start is neither cached nor throttled.
    if (auto t = json.find("fetchTime"); t != json.end() && t->is_number()) {
        // Past the clock's range the conversion is undefined: such a time counts as corrupt.
        // The clock counts nanoseconds in 64 bits: some 292 years either side of 1970.
        constexpr double kMaxSeconds = 9e9;
        static_assert(kMaxSeconds < std::chrono::duration<double>(Clock::duration::max()).count());
        double seconds = t->get<double>();
        if (std::isfinite(seconds) && std::fabs(seconds) <= kMaxSeconds)
            info_.fetchTime = FromSeconds(seconds);
        else
            engine::Log::Warning("RemoteConfig: " + options_.activeFile.string() +
                                 " holds a fetch time out of range (" + t->dump() +
                                 "); it is left unset");
    }
}

bool RemoteConfigClient::SaveActive() const {
    if (options_.activeFile.empty()) return true;
    nlohmann::json doc = {{"fetchTime", ToSeconds(fetchedAt_)}, {"values", active_}};
    std::string error;
    if (WriteAtomically(options_.activeFile,
                        doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace), error))
        return true;
    engine::Log::Error("RemoteConfig: can't keep the activated values in " +
                       options_.activeFile.string() + ": " + error);
    return false;
}

// Dropping the fetches destroys the web requests that only running_ owns, and resetting alive_
// turns actions still posted into no-ops.
void RemoteConfigClient::Shutdown() {
    // Requests still running are cancelled; their tasks never end (nothing would run them).
    running_.clear();
    alive_.reset();
}

}  // namespace platform
