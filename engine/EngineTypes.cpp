/*
 * Registers Transform under its scene-file name, without describing any fields.
 */
#include "engine/EngineTypes.h"

#include "engine/Fields.h"
#include "engine/Transform.h"

namespace engine {

void RegisterEngineTypes() {
    Describe<Transform>("Transform");
}

}  // namespace engine
