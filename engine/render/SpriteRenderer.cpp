/*
 * Places the sprite's four corners around its pivot in local units, projects them and hands the
 * painter one textured quad.
 */
#include "engine/render/SpriteRenderer.h"

#include <array>

#include "engine/Fields.h"
#include "engine/render/Painter.h"

namespace engine {

void SpriteRenderer::Draw(const DrawContext& ctx) {
    if (!sprite_ || !sprite_->texture() || color_.a <= 0) return;
    const Vec2 size = sprite_->size();
    const Vec2 pivot = sprite_->pivot();
    // A 200x100 pixel sprite at 100 pixels per unit with pivot (0.5, 0) spans x from -1 to 1 and y
    // from 0 to 1.
    float x0 = -pivot.x * size.x, x1 = x0 + size.x;
    float y0 = -pivot.y * size.y, y1 = y0 + size.y;
    // Negating both edges mirrors about the pivot: with the pivot at the left edge, 0 to 2 becomes
    // 0 to -2.
    if (flipX_) {
        x0 = -x0;
        x1 = -x1;
    }
    if (flipY_) {
        y0 = -y0;
        y1 = -y1;
    }
    const Mat4& m = transform().localToWorldMatrix();
    const Vec3 local[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
    std::array<Vec2, 4> screen;
    float depth = 0;
    // A corner outside the near and far planes drops the whole sprite.
    for (int i = 0; i < 4; ++i)
        if (!ctx.Project(m.MultiplyPoint(local[i]), screen[static_cast<size_t>(i)], depth)) return;
    if (ctx.OffScreen(screen.data(), 4)) return;
    ctx.painter().DrawQuad(sprite_->texture().get(), sprite_->rect(), screen, color_);
}

void SpriteRenderer::Describe() {
    engine::Describe<SpriteRenderer>("SpriteRenderer")
        .Field("sprite", &SpriteRenderer::sprite_)
        .Field("color", &SpriteRenderer::color_)
        .Field("flipX", &SpriteRenderer::flipX_)
        .Field("flipY", &SpriteRenderer::flipY_)
        .Property("sortingOrder", &Renderer::sortingOrder, &Renderer::SetSortingOrder);
}

}  // namespace engine
