/*
 * Builds a throwaway engine on a temporary folder, with the fonts linked in before the first
 * start. Start fills the configuration anew each time, so a restart gets a new engine on the same
 * files.
 */
#include "tests/support/TestWorld.h"

namespace testsupport {

TestWorld::TestWorld(const std::function<void(engine::EngineConfig&)>& configure)
    : configure_(configure) {
    // The game's own fonts, linked file by file so that a test may replace one in its folder.
    const std::filesystem::path fonts = assetsDir() / "Resources" / "Fonts";
    std::filesystem::create_directories(fonts);
    for (const char* font : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
        std::filesystem::create_symlink(
            std::filesystem::path(ARROW_SOURCE_ASSETS_DIR) / "Resources" / "Fonts" / font,
            fonts / font);
    Start();
}

TestWorld::~TestWorld() {
    // The engine goes while its folders still exist.
    engine_.reset();
}

void TestWorld::Start() {
    engine::EngineConfig config;
    config.assetsDir = assetsDir();
    config.dataDir = dataDir();
    config.manualClock = true;
    config.headless = true;
    config.productName = "Arrow";
    config.identifier = "com.tallowby.arrow.tw";
    config.version = "1.0";
    config.logToFile = false;
    config.logToStderr = false;
    // Runs last, so a test can override any default above, and runs again on each restart.
    if (configure_) configure_(config);
    engine_ = std::make_unique<engine::Engine>(config);
}

void TestWorld::Restart() {
    // Without this the new engine would be built while the old one was still alive.
    engine_.reset();
    Start();
}

void TestWorld::WriteResource(std::string_view relative, std::string_view text) const {
    dir_.Write(std::filesystem::path("assets/Resources") / relative, text);
}

}  // namespace testsupport
