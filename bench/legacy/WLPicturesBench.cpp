// The cross-promotion display with N full-screen entries whose pictures are 2560 x 2560 PNG files
// (23 KB each, a solid colour), on a 1280 x 720 offscreen screen (scale 1.6), from the display's
// first frame until every picture is made or refused:
//   - BM_DisplayWorstFrame/N: the display as it is: the time of its slowest frame is the figure
//     (manual time), with the frames it took, the pictures decoded and the bytes they hold;
//   - BM_ReloadAllInOneFrame/N: what the display did before, in the frame after each finished
//     download and at the start: every entry's file decoded whole and resized with the bilinear
//     filter to 1.6 times its size (4096 x 4096), all of them in one frame and all held. The
//     pictures of 20 entries take 1.3 GB, so larger N are left out; its time grows with N.
// Medians of repetitions: run with --benchmark_repetitions=5.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/BenchWorld.h"
#include "engine/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/UISystem.h"
#include "legacy/AdsWL.h"
#include "legacy/GameR.h"
#include "legacy/WLTAds.h"
#include "sdk/tools/MainThread.h"

namespace {

namespace fs = std::filesystem;
constexpr int kSide = 2560;

const std::vector<uint8_t>& BigPng() {
    static const std::vector<uint8_t> png =
        engine::Texture(kSide, kSide, {40, 120, 200, 255}).EncodeToPNG();
    return png;
}

void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

struct Display : benchsupport::BenchWorld {
    explicit Display(int entries)
        : BenchWorld([](engine::EngineConfig& c) {
              c.screenWidth = 1280;
              c.screenHeight = 720;
          }) {
        engine->AddSubsystem(std::make_unique<engine::RenderSystem>(*engine));
        engine->AddSubsystem(std::make_unique<engine::UISystem>(*engine));
        VelSDK::Tools::MainThread::Instance();
        WLTAds::ResetForTests();
        GameR::Reset();
        GameR::gameState = GameStateWLT::MENU;
        fs::create_directories(dir / "data");
        std::string ads;
        const std::string png(BigPng().begin(), BigPng().end());
        for (int i = 0; i < entries; ++i) {
            const std::string name = "full" + std::to_string(i) + ".png";
            Write(dir / "data" / name, png);
            ads += "<ad><adtype>1</adtype><name>g" + std::to_string(i) + "</name><package>com.g" +
                   std::to_string(i) + "</package><img></img><filename>" + name +
                   "</filename></ad>";
        }
        Write(dir / "data" / "WL.wat", "<game><id>7</id><ads>" + ads + "</ads></game>");
    }
    ~Display() {
        WLTAds::ResetForTests();
        GameR::Reset();
    }
};

bool Settled() {
    return std::none_of(AdsWL::gameWLManager.gameWLS.begin(), AdsWL::gameWLManager.gameWLS.end(),
                        [](const GameWL& wl) {
                            return wl.picture.state == GameWLPicture::State::Wanted ||
                                   wl.picture.state == GameWLPicture::State::Unknown;
                        });
}

void BM_DisplayWorstFrame(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    double frames = 0, decodes = 0, bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<Display>(entries);
        auto& display = engine::GameObject::Create("WLTAds").AddComponent<WLTAds>();
        display.gameImg = std::make_shared<engine::Texture>(30, 30);
        display.gameClose = std::make_shared<engine::Texture>(20, 20);
        state.ResumeTiming();
        double worst = 0;
        int n = 0;
        do {
            auto start = std::chrono::steady_clock::now();
            world->engine->Step(1.0 / 60);
            worst = std::max(
                worst,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            bytes = std::max(bytes, static_cast<double>(display.pictures().bytes()));
        } while (!Settled() && ++n < 100000);
        state.SetIterationTime(worst);
        frames = n + 1;
        decodes = display.pictures().decodes();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["decodes"] = decodes;
    state.counters["MiB"] = bytes / (1 << 20);
}
BENCHMARK(BM_DisplayWorstFrame)
    ->Arg(20)
    ->Arg(60)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(1)  // each is a whole display session of hundreds of frames
    ->Unit(benchmark::kMillisecond);

void BM_ReloadAllInOneFrame(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    Display world(entries);
    const float scale = 1280.0F / 800.0F;
    double bytes = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<engine::Texture>> held;
        for (int i = 0; i < entries; ++i) {
            std::ifstream in(world.dir / "data" / ("full" + std::to_string(i) + ".png"),
                             std::ios::binary);
            std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
            auto t = std::make_shared<engine::Texture>(1, 1);
            t->LoadImage(file);
            t->Resize(static_cast<int>(static_cast<float>(t->width()) * scale),
                      static_cast<int>(static_cast<float>(t->height()) * scale));
            held.push_back(std::move(t));
        }
        bytes = 0;
        for (const auto& t : held)
            bytes += static_cast<double>(t->width()) * t->height() * 4;
        benchmark::DoNotOptimize(held.data());
    }
    state.counters["MiB"] = bytes / (1 << 20);
}
BENCHMARK(BM_ReloadAllInOneFrame)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
