#include "tests/support/TestWorld.h"

namespace testsupport {

TestWorld::TestWorld(const std::function<void(engine::EngineConfig&)>& configure)
    : configure_(configure) {
    std::filesystem::create_directories(assetsDir() / "Resources");
    Start();
}

TestWorld::~TestWorld() {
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
    if (configure_) configure_(config);
    engine_ = std::make_unique<engine::Engine>(config);
}

void TestWorld::Restart() {
    engine_.reset();
    Start();
}

void TestWorld::WriteResource(std::string_view relative, std::string_view text) const {
    dir_.Write(std::filesystem::path("assets/Resources") / relative, text);
}

}  // namespace testsupport
