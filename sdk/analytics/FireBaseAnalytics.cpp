/*
 * Carries events to the analytics client by way of the main thread's update queue, so none is
 * logged inside the call that raises it. Plain names raised on the main thread collect in a shared
 * Handover, where one queued RunBatch delivers a whole run of them. Plain names from other
 * threads, and events with parameters, each get a queued action of their own. Handover has no
 * lock, so only main-thread code may touch it.
 */
#include "sdk/analytics/FireBaseAnalytics.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "engine/Log.h"
#include "engine/Strings.h"
#include "platform/appservices/AnalyticsClient.h"
#include "sdk/tools/MainThread.h"

namespace VelSDK::Analytics {

using platform::AnalyticsClient;
using Tools::MainThread;

namespace {

std::string NumberText(double v) {
    return engine::ShortestText(v);
}

std::string ValueText(const platform::Parameter& p) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            // The type is picked at compile time: strings pass through, doubles get their shortest
            // text, and what remains must be accepted by std::to_string.
            if constexpr (std::is_same_v<V, std::string>)
                return v;
            else if constexpr (std::is_same_v<V, double>)
                return NumberText(v);
            else
                return std::to_string(v);
        },
        p.value);
}

// Builds text for the log line only, such as "[level=3, mode=easy]"; an empty list gives "[]".
std::string ParametersText(const std::vector<platform::Parameter>& parameters) {
    std::string out = "[";
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0) out += ", ";
        out += parameters[i].name + "=" + ValueText(parameters[i]);
    }
    return out + "]";
}

}  // namespace

void FireBaseAnalytics::InitializeFirebase() {
    engine::Log::Info("Firebase: Initialize Analytics");
    AnalyticsClient& client = AnalyticsClient::Instance();
    client.SetAnalyticsCollectionEnabled(true);
    client.SetSessionTimeoutDuration(std::chrono::minutes(30));
}

namespace {

// Consumes `name`: its text is moved into the client, so callers must not use it afterwards. Dots
// become "_" for plain events only; the overloads with parameters pass their names on unchanged.
void Deliver(std::string& name) {
    if (name.find('.') != std::string::npos) std::replace(name.begin(), name.end(), '.', '_');
    if (engine::Log::enabled()) {
        // Every event logs a line: one buffer, reused on the main thread.
        static std::string line;
        line.assign("Firebase Event: ").append(name);
        engine::Log::Info(line);
    }
    AnalyticsClient::Instance().LogEvent(std::move(name));
}

// Plain events posted on the main thread, handed over in batches: one queued action delivers
// every name posted while it was the last action waiting, so an event costs no lock and no
// allocation of its own, and events keep their place among all other queued actions.
struct Handover {
    // Each name carries its batch number so that RunBatch can tell its own names from those whose
    // action was dropped from the queue.
    struct Pending {
        uint64_t batch;
        std::string name;
    };
    std::vector<Pending> names;  // in posting order; names[head..] wait
    size_t head = 0;
    uint64_t nextBatch = 1;
    uint64_t openBatch = 0;   // the batch new names may join (0: none)
    uint64_t generation = 0;  // the update queue's generation when it was queued
};

Handover& TheHandover() {
    static Handover h;
    return h;
}

void RunBatch(uint64_t batch) {
    Handover& h = TheHandover();
    // Closed before delivery starts, so a name posted while this batch is being delivered opens a
    // new batch with its own action. A newer batch that is already open stays open.
    if (h.openBatch == batch) h.openBatch = 0;
    // Batch numbers only grow, so the loop stops at the first newer name. If the action of batch 1
    // was dropped, RunBatch(2) steps over the names of batch 1 and delivers those of batch 2.
    while (h.head < h.names.size() && h.names[h.head].batch <= batch) {
        Handover::Pending& p = h.names[h.head++];
        // Names of older batches went with their dropped actions.
        if (p.batch == batch) {
            // Moved to a local first: an event raised during delivery can make `names` grow and
            // reallocate, which would leave `p` dangling. Access by index and the already advanced
            // head survive that too.
            std::string name = std::move(p.name);
            Deliver(name);
        }
    }
    // The list is emptied only when nothing waits. Clearing a vector keeps its capacity, so later
    // events reuse the storage.
    if (h.head == h.names.size()) {
        h.names.clear();
        h.head = 0;
    }
}

}  // namespace

void FireBaseAnalytics::Event(std::optional<std::string> name) {
    if (!name) return;
    if (!MainThread::IsMainThread()) {
        // Other threads stay out of Handover and queue the name inside its own action.
        MainThread::executeInUpdate([name = std::move(*name)]() mutable { Deliver(name); });
        return;
    }
    Handover& h = TheHandover();
    // A changed generation means another action was queued after the open batch, and joining that
    // batch would let this name overtake it. With A, B, another action X, then C, batch 1 holds A
    // and B, and C starts batch 2 behind X.
    if (h.openBatch == 0 || MainThread::updateQueueGeneration() != h.generation) {
        const uint64_t batch = h.nextBatch++;
        h.generation = MainThread::executeInUpdateAt([batch] { RunBatch(batch); });
        h.openBatch = batch;
    }
    h.names.push_back({h.openBatch, std::move(*name)});
}

namespace {
template <class V>
void PostWithParameter(std::string name, std::string parameterName, V value, std::string shown) {
    // The lambda is mutable so that its captures can be moved into the client; the action is
    // therefore good for one run. `shown` serves only the log line.
    MainThread::executeInUpdate([name = std::move(name), parameterName = std::move(parameterName),
                                 value = std::move(value), shown = std::move(shown)]() mutable {
        engine::Log::Info("Firebase Event: " + name + " parameterName:" + parameterName +
                          " parameterValue:" + shown);
        AnalyticsClient::Instance().LogEvent(std::move(name), std::move(parameterName),
                                             std::move(value));
    });
}
}  // namespace

void FireBaseAnalytics::Event(std::string name, std::string parameterName, double parameterValue) {
    PostWithParameter(std::move(name), std::move(parameterName), parameterValue,
                      NumberText(parameterValue));
}

void FireBaseAnalytics::Event(std::string name, std::string parameterName, int parameterValue) {
    // Widened to long, so V is long and the client receives that type rather than int.
    PostWithParameter(std::move(name), std::move(parameterName), static_cast<long>(parameterValue),
                      std::to_string(parameterValue));
}

void FireBaseAnalytics::Event(std::string name, std::string parameterName,
                              std::string parameterValue) {
    // Copied before the call because parameterValue is moved into it, and both the log text and
    // the value are needed.
    std::string shown = parameterValue;
    PostWithParameter(std::move(name), std::move(parameterName), std::move(parameterValue),
                      std::move(shown));
}

void FireBaseAnalytics::Event(std::string name, std::vector<platform::Parameter> parameters) {
    MainThread::executeInUpdate([name = std::move(name),
                                 parameters = std::move(parameters)]() mutable {
        // The log text has to be built before the next statement moves the name and the parameters
        // away.
        engine::Log::Info("Firebase Event: " + name + " parameters:" + ParametersText(parameters));
        AnalyticsClient::Instance().LogEvent(std::move(name), std::move(parameters));
    });
}

}  // namespace VelSDK::Analytics
