// Costs of the SDK services: an analytics event as the game sends it (log sinks and the store's
// commit included), and from its words to the analytics client, beside building the same names
// with a plain string join; and a million main-thread actions posted
// from four threads while frames drain them. Prints the ratios and the worst frame at the end.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bench/support/BenchWorld.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/appservices/AnalyticsClient.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/tools/MainThread.h"

namespace {

namespace fs = std::filesystem;
using VelSDK::EventType;
using VelSDK::Analytics::Analytics;
using VelSDK::Tools::MainThread;

struct BenchWorld : benchsupport::BenchWorld {
    BenchWorld() {
        MainThread::Instance();
        Analytics::SetFirebaseInitializedSource([] { return true; });
    }
    ~BenchWorld() { Analytics::SetFirebaseInitializedSource({}); }
};

constexpr int kEventsPerFrame = 100;
const std::string kUnit = "sandbox-app~0000000000/banner";

// Words as an ad unit reports a state: type, state, slot and the unit's identifier.
void SendEvent(int i) {
    Analytics::Event({EventType::AD, "OnAdLoaded", (i & 1) ? "Banner" : "Itt", kUnit});
}

double g_eventNs = 0, g_eventQuietNs = 0, g_eventStoredNs = 0, g_joinNs = 0;
double g_sentNs = 0, g_reservedNs = 0;

// Words to the client's per-frame batch: name built, cut, passed through the main-thread queue,
// dots replaced, logged (no log sinks), handed to the client. The store's write runs outside the
// timing, which is kept by hand: pausing the benchmark's timer costs more than a frame's events
// would show.
void BM_AnalyticsEventToClient(benchmark::State& state) {
    BenchWorld w;
    engine::Log::SetEnabled(state.range(0) != 0);
    auto& client = platform::AnalyticsClient::Instance();
    MainThread* host = MainThread::Instance();
    int i = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < kEventsPerFrame; ++k)
            SendEvent(i++);
        host->Update();  // the frame's drain of the update queue
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        client.Flush();
    }
    engine::Log::SetEnabled(true);
    state.SetItemsProcessed(state.iterations() * kEventsPerFrame);
}
// Argument: the log switch ("LogEnable" of appConfig.json); each event logs a line.
BENCHMARK(BM_AnalyticsEventToClient)
    ->ArgName("log")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The same, with whole frames: the batch is committed to analytics.db at the frame's end.
void BM_AnalyticsEventToStore(benchmark::State& state) {
    BenchWorld w;
    platform::AnalyticsClient::Instance();
    int i = 0;
    for (auto _ : state) {
        for (int k = 0; k < kEventsPerFrame; ++k)
            SendEvent(i++);
        w.engine->Step(1.0 / 60);
    }
    state.SetItemsProcessed(state.iterations() * kEventsPerFrame);
}
BENCHMARK(BM_AnalyticsEventToStore)->Unit(benchmark::kMicrosecond);

// As the game sends an event: the game's log sinks (everything to arrow.log in the data folder,
// warnings and errors to the terminal), the log switch as the shipped appConfig.json sets it
// (on), and whole frames, so that the frame's batch is committed to analytics.db in the timing.
void BM_AnalyticsEventAsSent(benchmark::State& state) {
    benchsupport::BenchWorld w([](engine::EngineConfig& c) {
        c.logToFile = true;
        c.logToStderr = true;
        c.logFileName = "arrow.log";
    });
    MainThread::Instance();
    Analytics::SetFirebaseInitializedSource([] { return true; });
    engine::Log::SetTerminalLevel(engine::LogLevel::Warning);
    engine::Log::SetEnabled(true);
    platform::AnalyticsClient::Instance();
    int i = 0;
    for (auto _ : state) {
        for (int k = 0; k < kEventsPerFrame; ++k)
            SendEvent(i++);
        w.engine->Step(1.0 / 60);
    }
    Analytics::SetFirebaseInitializedSource({});
    state.SetItemsProcessed(state.iterations() * kEventsPerFrame);
}
BENCHMARK(BM_AnalyticsEventAsSent)->Unit(benchmark::kMicrosecond);

// Baseline: each name joined with "_" into a string that reserves its length once (one
// allocation an event), kept in a vector.
void BM_PlainJoinReserved(benchmark::State& state) {
    std::vector<std::string> names;
    names.reserve(kEventsPerFrame);
    int i = 0;
    for (auto _ : state) {
        names.clear();
        for (int k = 0; k < kEventsPerFrame; ++k, ++i) {
            const std::string_view slot = (i & 1) ? "Banner" : "Itt";
            std::string name;
            name.reserve(2 + 1 + 10 + 1 + slot.size() + 1 + kUnit.size());
            name.append("AD").append("_").append("OnAdLoaded").append("_").append(slot);
            name.append("_").append(kUnit);
            names.push_back(std::move(name));
        }
        benchmark::DoNotOptimize(names.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEventsPerFrame);
}
BENCHMARK(BM_PlainJoinReserved)->Unit(benchmark::kMicrosecond);

// The same names joined with "_" into a vector, a temporary string a step.
void BM_PlainJoinIntoVector(benchmark::State& state) {
    std::vector<std::string> names;
    names.reserve(kEventsPerFrame);
    int i = 0;
    for (auto _ : state) {
        names.clear();
        for (int k = 0; k < kEventsPerFrame; ++k, ++i)
            names.push_back(std::string("AD") + "_" + "OnAdLoaded" + "_" +
                            ((i & 1) ? "Banner" : "Itt") + "_" + kUnit);
        benchmark::DoNotOptimize(names.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEventsPerFrame);
}
BENCHMARK(BM_PlainJoinIntoVector)->Unit(benchmark::kMicrosecond);

double g_actionsPerSecond = 0, g_worstFrameMs = 0;

// One million actions from four threads, drained by frames on the main thread as they come.
void BM_MainThreadMillionActions(benchmark::State& state) {
    constexpr int kThreads = 4;
    constexpr int kTotal = 1'000'000;
    BenchWorld w;
    for (auto _ : state) {
        long ran = 0;  // main thread only
        std::atomic<bool> go{false};
        std::vector<std::thread> producers;
        producers.reserve(kThreads);
        for (int t = 0; t < kThreads; ++t)
            producers.emplace_back([&] {
                while (!go.load()) {
                }
                for (int k = 0; k < kTotal / kThreads; ++k)
                    MainThread::executeInUpdate([&ran] { ++ran; });
            });
        double worst = 0;
        long frames = 0;
        auto start = std::chrono::steady_clock::now();
        go = true;
        while (ran < kTotal) {
            auto f0 = std::chrono::steady_clock::now();
            w.engine->Step(1.0 / 60);
            auto f1 = std::chrono::steady_clock::now();
            worst = std::max(worst, std::chrono::duration<double, std::milli>(f1 - f0).count());
            ++frames;
        }
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (auto& p : producers)
            p.join();
        g_actionsPerSecond = kTotal / seconds;
        g_worstFrameMs = worst;
        state.counters["actions_per_s"] = g_actionsPerSecond;
        state.counters["worst_frame_ms"] = worst;
        state.counters["frames"] = static_cast<double>(frames);
    }
}
BENCHMARK(BM_MainThreadMillionActions)->Iterations(3)->Unit(benchmark::kMillisecond);

class Reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            double perItem = r.GetAdjustedRealTime() / kEventsPerFrame;  // in the run's unit
            if (r.benchmark_name() == "BM_AnalyticsEventToClient/log:1") g_eventNs = perItem;
            if (r.benchmark_name() == "BM_AnalyticsEventToClient/log:0") g_eventQuietNs = perItem;
            if (r.benchmark_name() == "BM_AnalyticsEventToStore") g_eventStoredNs = perItem;
            if (r.benchmark_name() == "BM_PlainJoinIntoVector") g_joinNs = perItem;
            if (r.benchmark_name() == "BM_AnalyticsEventAsSent") g_sentNs = perItem;
            if (r.benchmark_name() == "BM_PlainJoinReserved") g_reservedNs = perItem;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_joinNs > 0) {
        if (g_eventNs > 0)
            std::printf(
                "Analytics::Event to the client / plain join: %.2fx with the log on, "
                "%.2fx with it off (goal: at most 3x)\n",
                g_eventNs / g_joinNs, g_eventQuietNs / g_joinNs);
        if (g_eventStoredNs > 0)
            std::printf("Analytics::Event into analytics.db / plain join: %.2fx\n",
                        g_eventStoredNs / g_joinNs);
    }
    if (g_sentNs > 0 && g_reservedNs > 0)
        std::printf("Analytics::Event as the game sends it / plain join reserved once: %.2fx\n",
                    g_sentNs / g_reservedNs);
    if (g_actionsPerSecond > 0)
        std::printf("MainThread: %.0f actions/s from 4 threads, worst frame %.2f ms\n",
                    g_actionsPerSecond, g_worstFrameMs);
    benchmark::Shutdown();
    return 0;
}
