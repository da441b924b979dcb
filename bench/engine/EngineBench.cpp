// Costs of the engine runtime: a frame of many behaviours against plain virtual calls, resuming
// waiting routines, and instantiating a template. Prints the frame/baseline ratio at the end.
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bench/support/BenchWorld.h"
#include "bench/support/RatioReporter.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Template.h"

namespace {

namespace fs = std::filesystem;

class Spinner : public engine::Behaviour {
  public:
    int ticks = 0;
    void Update() override { ++ticks; }
};

using benchsupport::BenchWorld;

void BM_EngineFrame(benchmark::State& state) {
    BenchWorld w;
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        engine::GameObject::Create("o").AddComponent<Spinner>();
    w.engine->Step(1.0 / 60.0);  // starts them
    for (auto _ : state)
        w.engine->Step(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * n);
}

// The baseline: plain virtual calls of Update over the same objects, with no frame around them.
void BM_BaselineVirtualCalls(benchmark::State& state) {
    BenchWorld w;
    const auto n = static_cast<int>(state.range(0));
    std::vector<engine::Behaviour*> objects;
    for (int i = 0; i < n; ++i)
        objects.push_back(&engine::GameObject::Create("o").AddComponent<Spinner>());
    for (auto _ : state) {
        for (engine::Behaviour* o : objects)
            o->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

engine::Routine Waiter() {
    for (;;)
        co_await engine::NextFrame();
}

void BM_ResumeRoutines(benchmark::State& state) {
    BenchWorld w;
    const auto n = static_cast<int>(state.range(0));
    auto& host = engine::GameObject::Create("host").AddComponent<Spinner>();
    for (int i = 0; i < n; ++i)
        host.StartRoutine(Waiter());
    for (auto _ : state)
        w.engine->Step(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_InstantiateTemplate(benchmark::State& state) {
    BenchWorld w;
    engine::Describe<Spinner>("BenchSpinner");
    // A root with 99 descendants in a few levels, each with a behaviour.
    std::string children;
    for (int i = 0; i < 9; ++i) {
        std::string grand;
        for (int j = 0; j < 10; ++j)
            grand += std::string(j ? "," : "") +
                     R"({"name": "leaf", "components": [{"type": "BenchSpinner"}]})";
        children +=
            std::string(i ? "," : "") +
            R"({"name": "branch", "components": [{"type": "BenchSpinner"}], "children": [)" +
            grand + "]}";
    }
    std::string doc =
        R"({"root": {"name": "big", "components": [{"type": "BenchSpinner"}], "children": [)" +
        children + "]}}";
    {
        std::FILE* f = std::fopen((w.dir / "assets/Resources/Big.json").c_str(), "w");
        std::fputs(doc.c_str(), f);
        std::fclose(f);
    }
    auto tmpl = engine::LoadResource<engine::Template>("Big");
    if (!tmpl) {
        state.SkipWithError("template did not load");
        return;
    }
    int count = 0;
    for (auto _ : state) {
        engine::GameObject& copy = w.engine->Instantiate(*tmpl);
        benchmark::DoNotOptimize(&copy);
        engine::Destroy(&copy);
        if (++count % 64 == 0) w.engine->Step(1.0 / 60.0);  // let the destroys happen
    }
    state.counters["objects"] = 100;
}

BENCHMARK(BM_EngineFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineVirtualCalls)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResumeRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);

// Prints engine frame time over baseline time after the usual table.
}  // namespace

int main(int argc, char** argv) {
    return benchsupport::RunWithRatios(argc, argv,
                                       {{"engine frame / plain virtual calls (10000 objects)",
                                         "BM_EngineFrame/10000", "BM_BaselineVirtualCalls/10000"}});
}
