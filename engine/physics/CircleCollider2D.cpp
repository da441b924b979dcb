/*
 * Describes the circle in local units; a new radius marks the shape changed, and Physics2D applies
 * the scale.
 */
#include "engine/physics/CircleCollider2D.h"

namespace engine {

void CircleCollider2D::SetRadius(float radius) {
    radius_ = radius;
    MarkShapeChanged();
}

void CircleCollider2D::AppendShapes(std::vector<Collider2DShape>& out) const {
    Collider2DShape s;
    s.isCircle = true;
    s.center = offset();
    s.radius = radius_;
    out.push_back(std::move(s));
}

}  // namespace engine
