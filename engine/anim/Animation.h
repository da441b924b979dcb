// The animation module's subsystem: evaluates every enabled Animator once a frame, right after
// Update (the engine's AfterUpdate hook), with the frame's game time. Creating it describes the
// module's components for scene files and registers the controller loader (".json").
//
//   engine.AddSubsystem(std::make_unique<engine::Animation>(engine));
#pragma once

#include "engine/Engine.h"

namespace engine {

class Animation final : public Subsystem {
  public:
    // `engine` must outlive the subsystem (the engine owns it).
    explicit Animation(Engine& engine);

    void AfterUpdate() override;

  private:
    Engine& engine_;
};

}  // namespace engine
