// Costs of remote configuration: a fetch of the shipped default document from its file through
// to activated values kept on disk (the start-up path), and reading the catalogue value through
// the SDK's wrapper with its two analytics events and its log line.
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "engine/Engine.h"
#include "platform/appservices/RemoteConfigClient.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/remoteconfig/FireBaseRemoteConfig.h"
#include "sdk/tools/MainThread.h"

namespace {

namespace fs = std::filesystem;

struct RemoteBenchWorld {
    fs::path dir;
    std::unique_ptr<engine::Engine> engine;
    RemoteBenchWorld() {
        std::string tmpl = (fs::temp_directory_path() / "arrow-rc-bench-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        engine::EngineConfig c;
        c.assetsDir = ARROW_SOURCE_ASSETS_DIR;
        c.dataDir = dir / "data";
        c.manualClock = true;
        c.logToFile = false;
        c.logToStderr = false;
        engine = std::make_unique<engine::Engine>(c);
        VelSDK::Tools::MainThread::Instance();
        VelSDK::Analytics::Analytics::SetFirebaseInitializedSource([] { return true; });
    }
    ~RemoteBenchWorld() {
        VelSDK::Analytics::Analytics::SetFirebaseInitializedSource({});
        engine.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// One fetch of the shipped document and its activation (written to disk with fsync), frames
// included until the fetch has ended.
void BM_FetchAndActivateShippedDocument(benchmark::State& state) {
    RemoteBenchWorld world;
    platform::RemoteConfigClient::Options o;
    o.source = platform::RemoteConfigClient::ShippedDocument(ARROW_SOURCE_ASSETS_DIR).string();
    o.activeFile = world.dir / "data" / "remote_config.json";
    o.minimumFetchIntervalSeconds = 0;
    platform::RemoteConfigClient client(o);
    for (auto _ : state) {
        platform::Task<bool> fetch = client.FetchAsync(0);
        while (!fetch.IsCompleted())
            world.engine->Step(1.0 / 60);
        client.ActivateAsync();
    }
    benchmark::DoNotOptimize(client.GetValue("SelfGamesConfig").stringValue.size());
}
BENCHMARK(BM_FetchAndActivateShippedDocument)->Unit(benchmark::kMicrosecond);

// FireBaseRemoteConfig::GetValue of the ~2 KB catalogue, the frame that hands its events to the
// analytics client included (one frame per 100 reads).
void BM_WrapperGetValue(benchmark::State& state) {
    RemoteBenchWorld world;
    auto& client = platform::RemoteConfigClient::Instance();
    platform::Task<bool> fetch = client.FetchAsync(0);
    while (!fetch.IsCompleted())
        world.engine->Step(1.0 / 60);
    client.ActivateAsync();
    VelSDK::RemoteConfig::FireBaseRemoteConfig wrapper;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(wrapper.GetValue("SelfGamesConfig"));
        if (++i % 100 == 0) world.engine->Step(1.0 / 60);
    }
}
BENCHMARK(BM_WrapperGetValue);

}  // namespace
