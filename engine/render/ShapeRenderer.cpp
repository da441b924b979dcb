/*
 * Turns a shape into screen triangles in three steps: corners in local units, projection of each
 * corner through the object's matrix and the camera, then fill and outline handed to the painter.
 * The corner order set in the first step is kept throughout, so triangle indices found on local
 * corners also fit the projected ones. Describe registers the private fields under names, with the
 * inherited sorting order reached through its accessors.
 */
#include "engine/render/ShapeRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/Fields.h"
#include "engine/render/Geometry.h"
#include "engine/render/Painter.h"

namespace engine {

void ShapeRenderer::Draw(const DrawContext& ctx) {
    std::vector<Vec2> local;
    switch (shape_) {
        case ShapeKind::Rectangle: {
            float hx = size_.x / 2, hy = size_.y / 2;
            local = {{-hx, -hy}, {-hx, hy}, {hx, hy}, {hx, -hy}};
            break;
        }
        case ShapeKind::Circle: {
            // Neither SetSegments nor the described field limits the count, so it is bounded here:
            // below 3 there is no area.
            int n = std::clamp(segments_, 3, 512);
            local.reserve(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                float a = 2.0F * std::numbers::pi_v<float> * static_cast<float>(i) /
                          static_cast<float>(n);
                local.emplace_back(radius_ * std::cos(a), radius_ * std::sin(a));
            }
            break;
        }
        case ShapeKind::Polygon:
            local = points_;
            break;
    }
    // A polygon with fewer than three points, such as the default empty list, draws nothing.
    if (local.size() < 3) return;

    const Mat4& m = transform().localToWorldMatrix();
    std::vector<Vec2> screen(local.size());
    std::vector<float> depth(local.size());
    // One corner outside the near and far planes drops the whole shape; nothing is clipped.
    for (size_t i = 0; i < local.size(); ++i)
        if (!ctx.Project(m.MultiplyPoint(Vec3(local[i])), screen[i], depth[i])) return;
    if (ctx.OffScreen(screen.data(), static_cast<int>(screen.size()))) return;

    Painter& p = ctx.painter();
    if (filled_ && color_.a > 0) {
        if (shape_ == ShapeKind::Rectangle) {
            p.DrawQuad(nullptr, Rect{}, {screen[0], screen[1], screen[2], screen[3]}, color_);
        } else {
            std::vector<int> tri;
            if (shape_ == ShapeKind::Circle) {
                // A fan from corner 0 is enough because a circle is convex: 5 corners give
                // (0,1,2), (0,2,3), (0,3,4).
                for (int i = 1; i + 1 < static_cast<int>(screen.size()); ++i)
                    tri.insert(tri.end(), {0, i, i + 1});
            } else {
                tri = geometry::Triangulate(local);
            }
            std::vector<Painter::Vertex> v(screen.size());
            for (size_t i = 0; i < screen.size(); ++i)
                v[i] = {screen[i], color_, {0, 0}};
            p.DrawTriangles(nullptr, v, tri);
        }
    }
    if (outlineWidth_ > 0 && outlineColor_.a > 0) {
        std::vector<float> widths(screen.size());
        // Each corner gets its own width, so the outline narrows with distance; the object's scale
        // does not affect it.
        for (size_t i = 0; i < screen.size(); ++i)
            widths[i] = outlineWidth_ * ctx.PixelsPerUnit(depth[i]);
        std::vector<Color> colors(screen.size(), outlineColor_);
        std::vector<Painter::Vertex> v;
        std::vector<int> idx;
        geometry::Polyline(screen, widths, colors, true, v, idx);
        p.DrawTriangles(nullptr, v, idx);
    }
}

void ShapeRenderer::Describe() {
    engine::Describe<ShapeRenderer>("ShapeRenderer")
        .Field("shape", &ShapeRenderer::shape_)
        .Field("size", &ShapeRenderer::size_)
        .Field("radius", &ShapeRenderer::radius_)
        .Field("points", &ShapeRenderer::points_)
        .Field("color", &ShapeRenderer::color_)
        .Field("filled", &ShapeRenderer::filled_)
        .Field("outlineWidth", &ShapeRenderer::outlineWidth_)
        .Field("outlineColor", &ShapeRenderer::outlineColor_)
        .Field("segments", &ShapeRenderer::segments_)
        .Property("sortingOrder", &Renderer::sortingOrder, &Renderer::SetSortingOrder);
}

}  // namespace engine
