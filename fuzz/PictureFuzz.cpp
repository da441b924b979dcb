// Picture bytes (PNG and JPEG), as read from the assets or downloaded.
#include <cstdlib>
#include <span>

#include "engine/render/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto texture = engine::Texture::FromBytes(std::span<const uint8_t>(data, size), &error);
    if (texture && (texture->width() <= 0 || texture->height() <= 0 ||
                    texture->width() > engine::Texture::kMaxDimension ||
                    texture->height() > engine::Texture::kMaxDimension))
        std::abort();
    return 0;
}
