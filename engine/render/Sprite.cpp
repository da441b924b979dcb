/*
 * Builds sprites after checking their inputs, so that a sprite made here has a texture, a
 * non-empty rectangle inside it and a scale that size() can divide by. The whole-texture overload
 * passes its work on to the other one, which does the checks and logging.
 */
#include "engine/render/Sprite.h"

#include "engine/Log.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot,
                                       float pixelsPerUnit) {
    if (!texture) {
        Log::Error("Sprite.Create: no texture");
        return nullptr;
    }
    const auto w = static_cast<float>(texture->width());
    const auto h = static_cast<float>(texture->height());
    if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 || rect.xMax() > w ||
        rect.yMax() > h) {
        Log::Error("Sprite.Create: the rectangle lies outside the texture (" +
                   std::to_string(texture->width()) + "x" + std::to_string(texture->height()) +
                   ")");
        return nullptr;
    }
    // Written as a negated comparison so that NaN is refused too.
    if (!(pixelsPerUnit > 0)) {
        Log::Error("Sprite.Create: pixels per unit must be positive");
        return nullptr;
    }
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, float pixelsPerUnit) {
    // The size can't be read from a null texture; the other overload logs the error and returns
    // null.
    if (!texture) return Create(nullptr, Rect{}, {}, pixelsPerUnit);
    Rect all(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    return Create(std::move(texture), all, {0.5F, 0.5F}, pixelsPerUnit);
}

}  // namespace engine
