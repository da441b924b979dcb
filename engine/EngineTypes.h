// Describes the engine's own component types (names for scene files, fields).
#pragma once

namespace engine {

// Idempotent; the engine calls it when it starts.
void RegisterEngineTypes();

}  // namespace engine
