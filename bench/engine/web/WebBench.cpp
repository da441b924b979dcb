// Costs of web requests against a local server on 127.0.0.1: one GET from send to delivery, a
// burst of twenty side by side, a packed-asset read, and what the subsystem adds to an idle frame.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bench/support/BenchWorld.h"
#include "engine/Engine.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebRequests.h"
#include "tests/support/LocalHttpServer.h"

namespace {

namespace fs = std::filesystem;
using engine::WebRequest;

// A world with one 4096-byte asset on disk and, if asked for, the web subsystem. Without it web
// stays null, and Pump must not be called.
struct BenchWorld : benchsupport::BenchWorld {
    engine::WebRequests* web = nullptr;

    explicit BenchWorld(bool withWeb = true) {
        fs::create_directories(dir / "assets/StreamingAssets");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anything reads it.
        std::ofstream(dir / "assets/StreamingAssets/asset.bin") << std::string(4096, 'a');
        if (withWeb) web = &engine->AddSubsystem(std::make_unique<engine::WebRequests>(*engine));
    }
    // Runs frames until each request is done; an empty list returns at once. The loop has no time
    // limit of its own, so requests must be sent before they are passed in.
    void Pump(const std::vector<WebRequest>& requests) {
        for (;;) {
            bool all = true;
            for (const auto& r : requests)
                all = all && r.done();
            if (all) return;
            web->WaitForCompletions(1, 1.0);
            engine->Step(1.0 / 60.0);
        }
    }
};

void BM_GetRoundTrip(benchmark::State& state) {
    testsupport::LocalHttpServer server;
    const auto size = static_cast<size_t>(state.range(0));
    server.ServeText("/body", std::string(size, 'x'), "application/octet-stream");
    // Declared after the server and so destroyed before it: the engine is gone by the time the
    // server stops.
    BenchWorld w;
    std::vector<WebRequest> one;
    for (auto _ : state) {
        one.clear();
        one.push_back(WebRequest::Get(server.url("/body")));
        one.back().Send();
        w.Pump(one);
        // Checking the length keeps a failed or cut-off transfer from counting as a fast one.
        if (one.back().text().size() != size) state.SkipWithError("short body");
    }
    state.SetItemsProcessed(state.iterations());
    // Counts body bytes only, without the headers.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

// The same round trip with httplib's own blocking client, for comparison.
void BM_BaselineHttplibClient(benchmark::State& state) {
    testsupport::LocalHttpServer server;
    const auto size = static_cast<size_t>(state.range(0));
    server.ServeText("/body", std::string(size, 'x'), "application/octet-stream");
    for (auto _ : state) {
        // A new client for each pass, so opening the connection is part of the measured time.
        httplib::Client client("127.0.0.1", server.port());
        auto res = client.Get("/body");
        // A failed request yields an empty result, which must be tested before its body is read.
        if (!res || res->body.size() != size) state.SkipWithError("short body");
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

void BM_TwentyConcurrentGets(benchmark::State& state) {
    testsupport::LocalHttpServer server;
    server.ServeText("/item", "item");
    BenchWorld w;
    std::vector<WebRequest> batch;
    for (auto _ : state) {
        batch.clear();
        for (int i = 0; i < 20; ++i) {
            batch.push_back(WebRequest::Get(server.url("/item")));
            // All twenty are sent before Pump runs the first frame, so they are under way
            // together.
            batch.back().Send();
        }
        w.Pump(batch);
    }
    // The time shown is for a whole batch, while the item rate counts single requests.
    state.SetItemsProcessed(state.iterations() * 20);
}

void BM_PackedAssetReadBlocking(benchmark::State& state) {
    BenchWorld w;
    const std::string url = "jar:file://" + (w.dir / "assets").string() + "!/assets/asset.bin";
    for (auto _ : state) {
        auto req = WebRequest::Get(url);
        // The blocking call returns the result itself, so no frames are run here.
        if (req.SendBlocking() != engine::WebResult::Success) state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations());
}

// An empty frame with and without the web subsystem: its per-frame cost is one queue check.
void BM_IdleFrame(benchmark::State& state) {
    // Argument 0 leaves the subsystem out and 1 adds it; the difference between the two rows is
    // its cost.
    BenchWorld w(state.range(0) != 0);
    for (auto _ : state)
        w.engine->Step(1.0 / 60.0);
}

}  // namespace

// Bodies of 16 bytes and of 1 << 20 = 1048576 bytes. Real time is used because the main thread's
// CPU time would leave out its waits and the server's work.
BENCHMARK(BM_GetRoundTrip)->Arg(16)->Arg(1 << 20)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BaselineHttplibClient)
    ->Arg(16)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_TwentyConcurrentGets)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PackedAssetReadBlocking)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_IdleFrame)->Arg(0)->Arg(1);
BENCHMARK_MAIN();
