#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/Registration.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace fuzzsupport {

namespace {

std::filesystem::path MakeScratch() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::string pattern = (base / "arrow-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

struct Scratch {
    std::filesystem::path path = MakeScratch();
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

}  // namespace

const std::filesystem::path& ScratchDir() {
    return TheScratch().path;
}

std::filesystem::path WriteScratch(std::string_view file, const uint8_t* data, size_t size) {
    std::filesystem::path path = ScratchDir() / file;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
    return path;
}

void ClearScratch() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchDir(), ec))
        if (entry.path().filename() != "engine") std::filesystem::remove_all(entry.path(), ec);
}

namespace {

std::unique_ptr<engine::Engine> StartEngine() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::EngineConfig config;
    config.assetsDir = ARROW_SOURCE_ASSETS_DIR;
    config.dataDir = ScratchDir() / "engine" / "data";
    config.manualClock = true;
    config.headless = true;
    config.logToFile = false;
    config.logToStderr = false;
    auto running = std::make_unique<engine::Engine>(config);
    app::RegisterTypes();
    engine::Log::Configure(false, {});
    return running;
}

}  // namespace

void EnsureEngine() {
    // Kept to the end of the process: destroyed at exit, it would outlive statics of the engine
    // that are made on first use after it (the object table) and touch them when freed.
    static engine::Engine& running = *StartEngine().release();
    (void)running;
}

}  // namespace fuzzsupport

// Every target: readers log what they refuse, and a line per input would slow the run for
// nothing (the log's own code still runs).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::Configure(false, {});
    return 0;
}
