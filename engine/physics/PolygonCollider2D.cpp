/*
 * Turns an outline into convex pieces that Box2D can take. Setting points only marks the pieces
 * stale; the next AppendShapes call cuts the outline again and copies the pieces out, moved by the
 * offset. Cutting drops repeated points and makes the winding counter-clockwise, which the later
 * tests depend on. It then keeps a small convex outline whole, clips ears from other outlines, or
 * falls back to the hull.
 */
#include "engine/physics/PolygonCollider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace engine {

namespace {

constexpr size_t kMaxConvexPoints = 8;  // Box2D's polygon limit

// Twice the signed area of triangle o, a, b: positive for a left turn, zero when flat. For (0,0),
// (1,0), (1,1) it gives 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

float SignedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5F;
}

bool IsConvex(const std::vector<Vec2>& ccw) {
    for (size_t i = 0; i < ccw.size(); ++i)
        if (Cross(ccw[i], ccw[(i + 1) % ccw.size()], ccw[(i + 2) % ccw.size()]) < 0) return false;
    return true;
}

// Needs a, b, c counter-clockwise. Points on an edge count as inside.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// True only for a proper crossing: segments that merely touch or share a line give a zero product
// and do not count.
bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool CrossesItself(const std::vector<Vec2>& p) {
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
            if (SegmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return true;
        }
    return false;
}

// Ear clipping of a simple counter-clockwise polygon; false when it is not simple.
bool Triangulate(std::vector<Vec2> poly, std::vector<std::vector<Vec2>>& out) {
    size_t guard = poly.size() * poly.size() + 8;
    while (poly.size() > 3) {
        if (guard-- == 0) return false;
        bool clipped = false;
        for (size_t i = 0; i < poly.size(); ++i) {
            size_t n = poly.size();
            Vec2 a = poly[(i + n - 1) % n], b = poly[i], c = poly[(i + 1) % n];
            // Counter-clockwise order makes a positive turn a convex corner, the only kind that
            // can be an ear.
            if (Cross(a, b, c) <= 0) continue;  // reflex or flat corner
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k) {
                if (k == i || k == (i + n - 1) % n || k == (i + 1) % n) continue;
                if (InTriangle(poly[k], a, b, c)) empty = false;
            }
            if (!empty) continue;
            out.push_back({a, b, c});
            poly.erase(poly.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) {
            // Only flat corners left count as done; anything else is not a simple polygon.
            for (size_t i = 0; i < poly.size(); ++i) {
                size_t n = poly.size();
                if (std::fabs(Cross(poly[(i + n - 1) % n], poly[i], poly[(i + 1) % n])) > 1e-9F)
                    return false;
            }
            return true;
        }
    }
    // A flat last triangle is left out, as it has no area, but the cut still succeeds.
    if (poly.size() == 3 && Cross(poly[0], poly[1], poly[2]) > 0) out.push_back(poly);
    return true;
}

// Monotone chain hull, counter-clockwise: after sorting by x then y, one pass builds the lower
// side and a second pass the upper. Needs at least one point.
std::vector<Vec2> Hull(std::vector<Vec2> p) {
    std::sort(p.begin(), p.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Vec2> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // Popping on zero as well as on right turns removes duplicates and points lying along a
        // hull edge.
        while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The last sorted point is already in the hull, so this starts at the one before it. The bound
    // `lower` keeps the pass from popping the finished lower side.
    for (size_t i = p.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The upper pass ends on the starting point again, so the repeat is cut off.
    h.resize(k > 0 ? k - 1 : 0);
    return h;
}

}  // namespace

PolygonCollider2D::PolygonCollider2D()
    : points_{{-0.5F, -0.5F}, {0.5F, -0.5F}, {0.5F, 0.5F}, {-0.5F, 0.5F}} {}

void PolygonCollider2D::SetPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    piecesValid_ = false;
    MarkShapeChanged();
}

void PolygonCollider2D::Decompose() const {
    // Set before the early returns, so an outline with too few points is not cut again, and the
    // warning not logged again, until the points change.
    piecesValid_ = true;
    pieces_.clear();
    if (points_.size() < 3) return;
    std::vector<Vec2> ccw;
    for (Vec2 p : points_)
        if (ccw.empty() || (p - ccw.back()).Length() > 1e-6F) ccw.push_back(p);
    // An outline that repeats its first point at the end would otherwise have a zero-length
    // closing edge.
    while (ccw.size() > 1 && (ccw.front() - ccw.back()).Length() <= 1e-6F)
        ccw.pop_back();
    if (ccw.size() < 3) return;
    // A clockwise unit square has area -1 and is reversed.
    if (SignedArea(ccw) < 0) std::reverse(ccw.begin(), ccw.end());
    if (ccw.size() <= kMaxConvexPoints && IsConvex(ccw)) {
        pieces_.push_back(std::move(ccw));
        return;
    }
    if (!CrossesItself(ccw) && Triangulate(ccw, pieces_)) return;
    // Triangulate may have added some triangles before it failed; they must not mix with the hull.
    pieces_.clear();
    Log::Warning("PolygonCollider2D on '" + name() +
                 "': the outline crosses itself; its convex hull is used instead");
    std::vector<Vec2> hull = Hull(points_);
    if (hull.size() <= kMaxConvexPoints) {
        pieces_.push_back(std::move(hull));
        return;
    }
    // A fan from the first point: a hull of 9 points gives 7 triangles.
    for (size_t i = 1; i + 1 < hull.size(); ++i)
        pieces_.push_back({hull[0], hull[i], hull[i + 1]});
}

void PolygonCollider2D::AppendShapes(std::vector<Collider2DShape>& out) const {
    if (!piecesValid_) Decompose();
    // The offset is added here and not stored in the pieces, so changing it needs no new cut.
    Vec2 o = offset();
    for (const auto& piece : pieces_) {
        Collider2DShape s;
        s.points.reserve(piece.size());
        for (Vec2 p : piece)
            s.points.push_back(p + o);
        out.push_back(std::move(s));
    }
}

}  // namespace engine
