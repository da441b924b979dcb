/*
 * Builds an engine over a fresh temporary folder. The caller's hook runs after the defaults are
 * filled in, so it can override any of them, but before the engine is constructed from the result.
 */
#include "bench/support/BenchWorld.h"

#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace benchsupport {

namespace fs = std::filesystem;

BenchWorld::BenchWorld(const std::function<void(engine::EngineConfig&)>& configure) {
    std::string tmpl = (fs::temp_directory_path() / "arrow-bench-XXXXXX").string();
    // mkdtemp replaces the X's inside tmpl itself, so the string holds the real path only after
    // this call.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir = tmpl;
    fs::create_directories(dir / "assets/Resources");
    engine::EngineConfig c;
    c.assetsDir = dir / "assets";
    c.dataDir = dir / "data";
    c.manualClock = true;
    c.headless = true;
    c.logToFile = false;
    c.logToStderr = false;
    if (configure) configure(c);
    engine = std::make_unique<engine::Engine>(c);
}

BenchWorld::~BenchWorld() {
    // The engine goes before the folder its default paths point into; with the error_code overload
    // a failed removal doesn't throw out of the destructor.
    engine.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace benchsupport
