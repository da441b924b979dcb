/*
 * Describes the rectangle as one four-corner polygon around the offset; a new size marks the shape
 * changed so its fixtures get rebuilt.
 */
#include "engine/physics/BoxCollider2D.h"

namespace engine {

void BoxCollider2D::SetSize(Vec2 size) {
    size_ = size;
    MarkShapeChanged();
}

void BoxCollider2D::AppendShapes(std::vector<Collider2DShape>& out) const {
    Vec2 h = size_ * 0.5F;
    Vec2 o = offset();
    Collider2DShape s;
    s.points = {o + Vec2{-h.x, -h.y}, o + Vec2{h.x, -h.y}, o + Vec2{h.x, h.y}, o + Vec2{-h.x, h.y}};
    out.push_back(std::move(s));
}

}  // namespace engine
