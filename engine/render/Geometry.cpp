/*
 * Builds triangle lists for filled polygons and thick lines. Triangulate cuts off one convex
 * corner at a time and returns indices into the caller's points. Polyline appends two vertices per
 * point, one on each side of the line, and joins neighbouring pairs with two triangles, so several
 * lines can share the same buffers.
 */
#include "engine/render/Geometry.h"

#include <cmath>

namespace engine::geometry {

namespace {

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// The point is inside when it is on the same side of all three edges, whichever way the triangle
// winds. Points on an edge count as inside.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    float d1 = Cross(b - a, p - a);
    float d2 = Cross(c - b, p - b);
    float d3 = Cross(a - c, p - c);
    bool neg = d1 < 0 || d2 < 0 || d3 < 0;
    bool pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

Vec2 Normalized(Vec2 v) {
    float l = v.Length();
    // Too short a vector gives zero instead of a division by almost nothing; Polyline tests for
    // that zero.
    return l > 1e-6F ? v / l : Vec2{};
}

}  // namespace

std::vector<int> Triangulate(std::span<const Vec2> polygon) {
    std::vector<int> out;
    const int n = static_cast<int>(polygon.size());
    if (n < 3) return out;
    double area = 0;
    // Sums to twice the signed area; its sign tells the winding. The square (0,0), (1,0), (1,1),
    // (0,1) gives 0 + 1 + 1 + 0 = 2.
    for (int i = 0; i < n; ++i)
        area += Cross(polygon[static_cast<size_t>(i)], polygon[static_cast<size_t>((i + 1) % n)]);
    if (std::fabs(area) < 1e-9) return out;
    const float sign = area > 0 ? 1.0F : -1.0F;

    // The corners still left, as indices into polygon, so the output stays valid while corners are
    // removed.
    std::vector<int> idx(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        idx[static_cast<size_t>(i)] = i;
    auto at = [&](int i) { return polygon[static_cast<size_t>(idx[static_cast<size_t>(i)])]; };
    int guard = 0;
    while (idx.size() > 3 && guard++ < n * n) {
        const int m = static_cast<int>(idx.size());
        bool clipped = false;
        for (int i = 0; i < m; ++i) {
            int ip = (i + m - 1) % m, in = (i + 1) % m;
            Vec2 a = at(ip), b = at(i), c = at(in);
            // The sign makes the test work for both windings. Straight corners give 0 and are
            // skipped as well.
            if (Cross(b - a, c - b) * sign <= 0) continue;  // reflex corner
            bool empty = true;
            for (int j = 0; j < m && empty; ++j)
                if (j != ip && j != i && j != in && InTriangle(at(j), a, b, c)) empty = false;
            if (!empty) continue;
            out.insert(out.end(), {idx[static_cast<size_t>(ip)], idx[static_cast<size_t>(i)],
                                   idx[static_cast<size_t>(in)]});
            idx.erase(idx.begin() + i);
            clipped = true;
            break;
        }
        if (!clipped) break;  // not simple: draw what was clipped
    }
    if (idx.size() == 3) out.insert(out.end(), idx.begin(), idx.end());
    return out;
}

void Polyline(std::span<const Vec2> points, std::span<const float> widths,
              std::span<const Color> colors, bool closed, std::vector<Painter::Vertex>& vertices,
              std::vector<int>& indices) {
    const size_t n = points.size();
    if (n < 2 || widths.size() < n || colors.size() < n) return;
    const int base = static_cast<int>(vertices.size());
    auto dir = [&](size_t from, size_t to) { return Normalized(points[to] - points[from]); };
    for (size_t i = 0; i < n; ++i) {
        Vec2 dIn, dOut;
        bool hasIn = i > 0 || closed;
        bool hasOut = i + 1 < n || closed;
        if (hasIn) dIn = dir(i == 0 ? n - 1 : i - 1, i);
        if (hasOut) dOut = dir(i, i + 1 == n ? 0 : i + 1);
        // The ends of an open line have one neighbour, so they take its direction and are cut
        // square.
        if (!hasIn) dIn = dOut;
        if (!hasOut) dOut = dIn;
        Vec2 nIn{-dIn.y, dIn.x}, nOut{-dOut.y, dOut.x};
        Vec2 miter = Normalized(nIn + nOut);
        // The normals cancel where the line doubles back on itself.
        if (miter.x == 0 && miter.y == 0) miter = nOut;
        // Dividing by the cosine of half the turn keeps the width even through a corner: width 4
        // at a right angle gives 2 / 0.707 = 2.83.
        float cosHalf = Vec2::Dot(miter, nOut);
        // Sharp corners would make long spikes; cap the mitre at twice the half width.
        float half = widths[i] / 2.0F / std::max(cosHalf, 0.5F);
        vertices.push_back({points[i] + miter * half, colors[i], {0, 0}});
        vertices.push_back({points[i] - miter * half, colors[i], {0, 1}});
    }
    const size_t segments = closed ? n : n - 1;
    for (size_t s = 0; s < segments; ++s) {
        int a = base + static_cast<int>(2 * s);
        // The modulo joins a closed line's last pair to its first: with 3 points, vertices 4 and 5
        // connect to 0 and 1.
        int b = base + static_cast<int>(2 * ((s + 1) % n));
        indices.insert(indices.end(), {a, a + 1, b, b, a + 1, b + 1});
    }
}

}  // namespace engine::geometry
