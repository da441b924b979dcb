/*
 * Projects the line's points to screen pixels, gives each a width and colour by its distance along
 * the line, and hands the result to geometry::Polyline, whose triangles the painter draws
 * untextured. Nothing is cached, so changed points or styles show at the next Draw.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>

#include "engine/Fields.h"
#include "engine/render/Geometry.h"
#include "engine/render/Painter.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
    // Existing points below the new count are kept; a negative count empties the list.
    positions_.resize(static_cast<size_t>(std::max(0, count)));
}

void LineRenderer::SetPosition(int index, Vec3 p) {
    if (index >= 0 && index < positionCount()) positions_[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return positions_[static_cast<size_t>(index)];
}

void LineRenderer::Draw(const DrawContext& ctx) {
    const size_t n = positions_.size();
    if (n < 2) return;
    std::vector<Vec3> world(n);
    const Mat4& m = transform().localToWorldMatrix();
    for (size_t i = 0; i < n; ++i)
        world[i] = useWorldSpace_ ? positions_[i] : m.MultiplyPoint(positions_[i]);

    // Width and colour follow the distance along the line, not the point index.
    std::vector<float> along(n, 0.0F);
    // Distances are measured after the transform, so the object's scale counts. A loop's closing
    // segment is not included in the total.
    for (size_t i = 1; i < n; ++i)
        along[i] = along[i - 1] + Vec3::Distance(world[i - 1], world[i]);
    const float total = along[n - 1];

    std::vector<Vec2> screen(n);
    std::vector<float> widths(n);
    std::vector<Color> colors(n);
    for (size_t i = 0; i < n; ++i) {
        float depth = 0;
        // One point that can't be projected drops the whole line for this draw.
        if (!ctx.Project(world[i], screen[i], depth)) return;
        // Distances 0, 1 and 4 give t = 0, 0.25 and 1. When all points coincide the total is 0,
        // and the index is used to avoid dividing by it.
        float t = total > 0 ? along[i] / total : static_cast<float>(i) / static_cast<float>(n - 1);
        widths[i] = mathf::Lerp(startWidth_, endWidth_, t) * ctx.PixelsPerUnit(depth);
        colors[i] = Color::Lerp(startColor_, endColor_, t);
    }
    if (ctx.OffScreen(screen.data(), static_cast<int>(n))) return;
    std::vector<Painter::Vertex> v;
    std::vector<int> idx;
    geometry::Polyline(screen, widths, colors, loop_, v, idx);
    ctx.painter().DrawTriangles(nullptr, v, idx);
}

void LineRenderer::Describe() {
    engine::Describe<LineRenderer>("LineRenderer")
        .Field("positions", &LineRenderer::positions_)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace_)
        .Field("loop", &LineRenderer::loop_)
        .Field("startWidth", &LineRenderer::startWidth_)
        .Field("endWidth", &LineRenderer::endWidth_)
        .Field("startColor", &LineRenderer::startColor_)
        .Field("endColor", &LineRenderer::endColor_)
        .Property("sortingOrder", &Renderer::sortingOrder, &Renderer::SetSortingOrder);
}

}  // namespace engine
