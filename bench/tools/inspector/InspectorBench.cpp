// What the closed ad inspector costs the game: whole frames of the play scene with the real
// runtime (offscreen renderer at 1280 x 720, UI, physics, the sandbox network with a banner on
// screen, the ad system initialised) and a pointer move every frame, so that the inspector's
// input interceptor and its frame hook both run. The baseline is the same world built without
// the inspector (app::RuntimeOptions::inspector off), in the same process, with repetitions
// interleaved at random so that a slow stretch of the shared machine hits both alike. The ratio
// printed at the end is of the medians (goal: at most 1.02).
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/Registration.h"
#include "app/Runtime.h"
#include "bench/support/BenchWorld.h"
#include "bench/support/RatioReporter.h"
#include "engine/Engine.h"
#include "engine/render/Input.h"
#include "platform/adnet/Sandbox.h"
#include "sdk/ad/AdMgr.h"
#include "sdk/config/SDKConfig.h"
#include "tools/inspector/AdInspector.h"

namespace {

using platform::adnet::Sandbox;
using VelSDK::Ad::AdMgr;

constexpr double kFrame = 1.0 / 60;

struct GameWorld : benchsupport::BenchWorld {
    explicit GameWorld(bool inspector)
        : BenchWorld([](engine::EngineConfig& c) {
              c.assetsDir = ARROW_SOURCE_ASSETS_DIR;
              c.screenWidth = 1280;
              c.screenHeight = 720;
          }) {
        Sandbox::Reset();
        Sandbox::SetSeed(1);
        app::RegisterTypes();
        app::InstallSubsystems(*engine, {.inspector = inspector});
        app::RegisterScenes(*engine);
        VelSDK::Config::SDKConfig::Reset();
        VelSDK::Config::SDKConfig::Instance().SetIsTest(true);
        // No outside traffic: the EEA answer and the consent are given here.
        AdMgr::ConsentPrompts prompts;
        prompts.isGDPRApplicable2 = [](std::function<void(bool)> done) { done(false); };
        prompts.showConsent = [](std::vector<std::string>, std::function<void(bool)> done) {
            done(true);
        };
        prompts.showTerms = [](std::string, std::string, VelSDK::Action closed) { closed(); };
        AdMgr::SetConsentPrompts(prompts);
        auto config = std::make_unique<VelSDK::Config::SDKConfig>();
        config->SetIsTest(true);
        AdMgr::Instance().Init(std::move(config));
        engine->LoadSceneImmediate(1);
        for (int i = 0; i < 240; ++i)  // initialised, start-up loads done, banner up
            Step(i);
    }
    ~GameWorld() {
        AdMgr::SetConsentPrompts(AdMgr::DefaultConsentPrompts());
        Sandbox::Reset();
        VelSDK::Config::SDKConfig::Reset();
    }
    void Step(int i) {
        engine::Input::InjectPointerMove({200.0F + static_cast<float>(i % 400), 360});
        engine->Step(kFrame);
    }
};

void BM_PlayFrame(benchmark::State& state) {
    const bool inspector = state.range(0) != 0;
    GameWorld w(inspector);
    if (inspector &&
        (!inspector::AdInspector::current() || inspector::AdInspector::current()->IsOpen()))
        state.SkipWithError("the inspector is not installed closed");
    int i = 0;
    for (auto _ : state)
        w.Step(i++);
}
BENCHMARK(BM_PlayFrame)->ArgName("inspector")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Defaults that the command line may override (later flags win).
    std::vector<std::string> defaults = {"--benchmark_enable_random_interleaving=true",
                                         "--benchmark_repetitions=41", "--benchmark_min_time=0.15"};
    std::vector<char*> args{argv[0]};
    for (std::string& d : defaults)
        args.push_back(d.data());
    args.insert(args.end(), argv + 1, argv + argc);
    int n = static_cast<int>(args.size());
    // CPU time: other processes on a shared machine stretch wall time, not this one's work.
    return benchsupport::RunWithRatios(n, args.data(),
                                       {{"play frame, inspector closed / without it (median)",
                                         "BM_PlayFrame/inspector:1", "BM_PlayFrame/inspector:0"}},
                                       true);
}
