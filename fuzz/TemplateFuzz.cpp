// Template documents: object templates and the UI layouts built from them.
#include <memory>
#include <string>

#include "engine/SceneLoader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureEngine();
    auto root = engine::SceneLoader::BuildTemplate(
        std::string_view(reinterpret_cast<const char*>(data), size), "Prefabs/Fuzz.json");
    if (root) (void)engine::SceneLoader::Clone(*root);
    return 0;
}
