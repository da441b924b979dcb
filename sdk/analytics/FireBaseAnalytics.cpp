#include "sdk/analytics/FireBaseAnalytics.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "engine/Log.h"
#include "platform/appservices/AnalyticsClient.h"
#include "sdk/tools/MainThread.h"

namespace VelSDK::Analytics {

using platform::AnalyticsClient;
using Tools::MainThread;

namespace {

std::string NumberText(double v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

std::string ValueText(const platform::Parameter& p) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>)
                return v;
            else if constexpr (std::is_same_v<V, double>)
                return NumberText(v);
            else
                return std::to_string(v);
        },
        p.value);
}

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
    AnalyticsClient& client = AnalyticsClient::DefaultInstance();
    client.SetAnalyticsCollectionEnabled(true);
    client.SetSessionTimeoutDuration(std::chrono::minutes(30));
}

void FireBaseAnalytics::Event(std::optional<std::string> name) {
    MainThread::executeInUpdate([name = std::move(name)]() mutable {
        if (!name) return;
        std::replace(name->begin(), name->end(), '.', '_');
        if (engine::Log::enabled()) {
            // Every event logs a line: one buffer, reused on the main thread.
            static std::string line;
            line.assign("Firebase Event: ").append(*name);
            engine::Log::Info(line);
        }
        AnalyticsClient::DefaultInstance().LogEvent(std::move(*name));
    });
}

namespace {
template <class V>
void PostWithParameter(std::string name, std::string parameterName, V value, std::string shown) {
    MainThread::executeInUpdate([name = std::move(name), parameterName = std::move(parameterName),
                                 value = std::move(value), shown = std::move(shown)]() mutable {
        engine::Log::Info("Firebase Event: " + name + " parameterName:" + parameterName +
                          " parameterValue:" + shown);
        AnalyticsClient::DefaultInstance().LogEvent(std::move(name), std::move(parameterName),
                                                    std::move(value));
    });
}
}  // namespace

void FireBaseAnalytics::Event(std::string name, std::string parameterName, double parameterValue) {
    PostWithParameter(std::move(name), std::move(parameterName), parameterValue,
                      NumberText(parameterValue));
}

void FireBaseAnalytics::Event(std::string name, std::string parameterName, int parameterValue) {
    PostWithParameter(std::move(name), std::move(parameterName), static_cast<long>(parameterValue),
                      std::to_string(parameterValue));
}

void FireBaseAnalytics::Event(std::string name, std::string parameterName,
                              std::string parameterValue) {
    std::string shown = parameterValue;
    PostWithParameter(std::move(name), std::move(parameterName), std::move(parameterValue),
                      std::move(shown));
}

void FireBaseAnalytics::Event(std::string name, std::vector<platform::Parameter> parameters) {
    MainThread::executeInUpdate([name = std::move(name),
                                 parameters = std::move(parameters)]() mutable {
        engine::Log::Info("Firebase Event: " + name + " parameters:" + ParametersText(parameters));
        AnalyticsClient::DefaultInstance().LogEvent(std::move(name), std::move(parameters));
    });
}

}  // namespace VelSDK::Analytics
