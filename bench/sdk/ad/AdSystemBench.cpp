// A frame of the play scene with the whole ad system running against the same frame without it,
// in one run. Both worlds are the game's real runtime (every subsystem, the offscreen renderer,
// the sandbox attached) on the shipped assets, with the SDK started; the baseline has no ad
// bootstrap registered, so the difference is what the ad system costs a frame: four slot
// managers with their units, the sandbox idle with its loaded ads, a banner on screen, the
// bootstrap's and the units' routines and the main-thread queue they post to.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/Registration.h"
#include "app/Runtime.h"
#include "bench/support/BenchWorld.h"
#include "bench/support/RatioReporter.h"
#include "engine/PrefStore.h"
#include "legacy/SDKConfigImp.h"
#include "legacy/SDKImp.h"
#include "platform/adnet/Sandbox.h"
#include "sdk/ad/AdMgr.h"
#include "sdk/core/SDKMgr.h"

namespace {

using platform::adnet::Sandbox;

constexpr double kFrame = 1.0 / 60;

void BM_PlayFrame(benchmark::State& state) {
    // 0: no ad system; 1: the ad system with a banner shown; 2: the same with the banner hidden.
    bool withAds = state.range(0) != 0;
    Sandbox::Reset();
    Sandbox::SetInitDelay(0.1);
    benchsupport::BenchWorld w([](engine::EngineConfig& c) {
        c.assetsDir = ARROW_SOURCE_ASSETS_DIR;
        c.screenWidth = 1280;
        c.screenHeight = 720;
    });
    engine::Engine& e = *w.engine;
    app::RegisterTypes();
    app::InstallSubsystems(e);
    app::RegisterScenes(e);
    if (!withAds) VelSDK::SDKMgr::SetAdMgrProvider({});
    engine::PlayerPrefs::SetInt("SureEU", 1);  // no consent dialog over the scene
    if (!e.LoadSceneImmediate(1)) {
        state.SkipWithError("the play scene did not load");
        return;
    }
    VelSDK::SDKMgr::Instance().InitSDK(std::make_unique<SDKImp>(),
                                       std::make_unique<SDKConfigImp>());
    e.Advance(6, kFrame);  // initialisation and the staggered start-up loads
    if (withAds) {
        VelSDK::SDKMgr::Instance().ShowBanner("");
        e.Advance(1, kFrame);
        if (Sandbox::Banners().size() != 1 || !VelSDK::Ad::AdMgr::Existing() ||
            !VelSDK::Ad::AdMgr::Existing()->InterstitialManager()->IsLoaded()) {
            state.SkipWithError("the ad system is not running with a banner shown");
            return;
        }
        if (state.range(0) == 2) {
            VelSDK::SDKMgr::Instance().HideBanner();
            e.Advance(0.5, kFrame);
        }
    }
    for (auto _ : state)
        e.Step(kFrame);
    state.counters["banners"] = static_cast<double>(Sandbox::Banners().size());
    Sandbox::Reset();
}

BENCHMARK(BM_PlayFrame)
    ->ArgName("ads")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::RunWithRatios(
        argc, argv,
        {{"play frame with the ad system / without it",
          "BM_PlayFrame/ads:1/min_time:1.000/repeats:7",
          "BM_PlayFrame/ads:0/min_time:1.000/repeats:7"},
         {"play frame with the ad system, banner hidden / without it",
          "BM_PlayFrame/ads:2/min_time:1.000/repeats:7",
          "BM_PlayFrame/ads:0/min_time:1.000/repeats:7"}});
}
