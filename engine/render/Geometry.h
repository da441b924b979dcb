// Triangle helpers for the renderers: triangulating simple polygons and building thick lines
// (polylines with mitred joins) as triangles in screen space.
#pragma once

#include <span>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Painter.h"

namespace engine::geometry {

// Triangle indices for a simple polygon of either winding (ear clipping); empty when it has fewer
// than three corners or no area.
std::vector<int> Triangulate(std::span<const Vec2> polygon);

// Appends a line through `points` (screen pixels) to `vertices` / `indices`: `widths` and
// `colors` are per point. A closed line joins the last point back to the first.
void Polyline(std::span<const Vec2> points, std::span<const float> widths,
              std::span<const Color> colors, bool closed, std::vector<Painter::Vertex>& vertices,
              std::vector<int>& indices);

}  // namespace engine::geometry
