// Costs of animation: reading a curve, and one frame of evaluation for many animators, each
// moving and turning a child (the archer's arms) through the sample draw clip.
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bench/support/BenchWorld.h"
#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Animator.h"

namespace {

namespace fs = std::filesystem;

// One looping state whose clip moves and turns the child named Arm, so that name must match the
// object created below. Keys are time and value pairs; each curve ends on its starting value, so
// the loop closes without a jump.
constexpr const char* kController = R"({
  "states": [{"name": "Pull", "clip": "Draw", "loop": true}],
  "clips": [{"name": "Draw", "curves": [
    {"path": "Arm", "property": "localPosition.x", "keys": [[0, 0], [0.5, -0.5], [1, 0]]},
    {"path": "Arm", "property": "localPosition.y", "keys": [[0, 0], [0.5, 0.1], [1, 0]]},
    {"path": "Arm", "property": "localEulerAngles.z", "keys": [[0, 0], [0.5, -30], [1, 0]]}]}]})";

using benchsupport::BenchWorld;

// Keys lie at 0, 1, 2 and so on, with values repeating 0, 1, 2. The step of 0.37 makes reads fall
// between keys and wander over the curve. With 3 keys, t reaches 2.96, then 3.33, which wraps to
// 0.33; reads past the last key at 2 are therefore timed too.
void BM_CurveEvaluate(benchmark::State& state) {
    engine::AnimationCurve curve;
    const auto keys = static_cast<int>(state.range(0));
    for (int i = 0; i < keys; ++i)
        curve.AddKey(static_cast<float>(i), static_cast<float>(i % 3));
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.Evaluate(t));
        t += 0.37F;
        if (t > static_cast<float>(keys)) t -= static_cast<float>(keys);
    }
}
BENCHMARK(BM_CurveEvaluate)->Arg(3)->Arg(32);

void BM_AnimatorsPerFrame(benchmark::State& state) {
    BenchWorld w;
    auto& animation = w.engine->AddSubsystem(std::make_unique<engine::Animation>(*w.engine));
    std::string error;
    // Parsed once and shared by all the animators.
    std::shared_ptr<engine::AnimatorController> controller =
        engine::AnimatorController::Parse(kController, "Bench", error);
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto& root = engine::GameObject::Create("Archer");
        engine::GameObject::Create("Arm").transform().SetParent(&root.transform());
        root.AddComponent<engine::Animator>().SetController(controller);
    }
    // Set by hand because the loop calls AfterUpdate directly, keeping the rest of the engine's
    // frame out of the timing.
    w.engine->time().deltaTime = 1.0 / 60.0;
    for (auto _ : state)
        animation.AfterUpdate();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AnimatorsPerFrame)->Arg(10)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
