// A collider outlined by a simple polygon (convex or concave, either winding), moved by the
// collider's offset. Concave outlines and outlines of more than 8 points are cut into triangles;
// a self-crossing outline falls back to its convex hull (logged).
#pragma once

#include <vector>

#include "engine/physics/Collider2D.h"

namespace engine {

class PolygonCollider2D : public Collider2D {
  public:
    PolygonCollider2D();

    // Outline in local units, in order around the polygon.
    const std::vector<Vec2>& points() const { return points_; }
    void SetPoints(std::vector<Vec2> points);

    void AppendShapes(std::vector<Collider2DShape>& out) const override;

  private:
    void Decompose() const;

    std::vector<Vec2> points_;
    mutable std::vector<std::vector<Vec2>> pieces_;  // convex pieces of points_, without offset
    mutable bool piecesValid_ = false;
};

}  // namespace engine
