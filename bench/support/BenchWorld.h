// An engine for a benchmark: temporary assets and data folders (removed afterwards), the manual
// clock and no log output. `configure` may change the configuration before the engine starts.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/Engine.h"

namespace benchsupport {

struct BenchWorld {
    explicit BenchWorld(const std::function<void(engine::EngineConfig&)>& configure = {});
    ~BenchWorld();
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

    std::filesystem::path dir;  // holds assets/ (with Resources/) and data/
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace benchsupport
