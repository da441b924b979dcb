// Sprite manifests.
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/render/RenderTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::map<std::string, engine::SpriteImport> imports;
    std::string error;
    engine::ParseSpriteManifest(std::string_view(reinterpret_cast<const char*>(data), size),
                                imports, error);
    // What is taken reaches the renderer: finite, and a positive scale.
    for (const auto& [path, s] : imports)
        if (!std::isfinite(s.pivot.x) || !std::isfinite(s.pivot.y) || !(s.pixelsPerUnit > 0) ||
            !std::isfinite(s.pixelsPerUnit))
            std::abort();
    return 0;
}
