// An engine for one test: manual clock, a temporary assets folder and data folder, no log output
// (use engine::LogCapture to read the log).
#pragma once

#include <memory>
#include <string_view>

#include "engine/Engine.h"
#include "tests/support/TempDir.h"

namespace testsupport {

class TestWorld {
  public:
    // `configure` may change the engine's configuration before it starts.
    explicit TestWorld(const std::function<void(engine::EngineConfig&)>& configure = {});
    ~TestWorld();

    engine::Engine& engine() { return *engine_; }
    engine::Engine* operator->() { return engine_.get(); }
    const TempDir& dir() const { return dir_; }
    std::filesystem::path assetsDir() const { return dir_.path() / "assets"; }
    std::filesystem::path dataDir() const { return dir_.path() / "data"; }

    // Writes a file under assets/Resources (e.g. "Scenes/Test.json").
    void WriteResource(std::string_view relative, std::string_view text) const;
    // Stops the engine and starts a new one on the same folders (a restart of the game).
    void Restart();

  private:
    void Start();
    TempDir dir_;
    std::function<void(engine::EngineConfig&)> configure_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testsupport
