// Scene documents, built into objects outside the world.
#include <string>

#include "engine/SceneLoader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureEngine();
    (void)engine::SceneLoader::BuildScene(
        std::string_view(reinterpret_cast<const char*>(data), size), "Scenes/Fuzz.json");
    return 0;
}
