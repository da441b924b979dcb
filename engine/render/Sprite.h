// A sprite: a rectangle of a texture with a pivot and a scale (pixels per world unit). World
// renderers and UI images draw sprites. Sprites share their texture.
#pragma once

#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

namespace engine {

// Widths of a sprite's fixed edges for 9-slice drawing, in sprite pixels.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool operator==(const SpriteBorder&) const = default;
    constexpr bool empty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
};

class Sprite {
  public:
    // `rect`: texture pixels from the top left; `pivot`: fraction of the sprite from its bottom
    // left (y up, like UI pivots); `pixelsPerUnit`: texture pixels per world unit. Null (logged)
    // for a missing texture, a rectangle outside it or a scale that is not positive.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect,
                                          Vec2 pivot = {0.5F, 0.5F}, float pixelsPerUnit = 100);
    // The whole texture, pivot in the centre.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture,
                                          float pixelsPerUnit = 100);

    Sprite(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot, float pixelsPerUnit)
        : texture_(std::move(texture)), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit) {}

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    Vec2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // Size in world units.
    Vec2 size() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }

    // Edges kept unstretched when a UI image draws the sprite sliced.
    SpriteBorder border() const { return border_; }
    void SetBorder(SpriteBorder b) { border_ = b; }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

  private:
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vec2 pivot_;
    float pixelsPerUnit_;
    SpriteBorder border_;
    std::string name_;
};

}  // namespace engine
