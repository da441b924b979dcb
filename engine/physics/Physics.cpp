/*
 * Casts a ray against the enabled boxes by moving it into each box's local space, where the box is
 * axis-aligned. EnterBox finds the face entered; Raycast turns that back into world units and
 * keeps the nearest hit.
 */
#include "engine/physics/Physics.h"

#include <cmath>
#include <limits>

#include "engine/Transform.h"
#include "engine/physics/BoxCollider.h"

namespace engine::Physics {

namespace {

// Entry of a ray into a box in the box's local space (slab test): the ray parameter in local
// units and the axis (0..2) and side (-1, 1) of the face entered. False for a miss or an origin
// inside the box.
bool EnterBox(Vec3 o, Vec3 d, Vec3 lo, Vec3 hi, float& tEnter, int& axis, float& side) {
    float tMin = -std::numeric_limits<float>::infinity();
    float tMax = std::numeric_limits<float>::infinity();
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
    const float los[3] = {lo.x, lo.y, lo.z}, his[3] = {hi.x, hi.y, hi.z};
    axis = -1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces can't cross them: it misses when it starts outside
        // them, and otherwise the axis sets no limit.
        if (std::fabs(ds[i]) < 1e-12F) {
            if (os[i] < los[i] || os[i] > his[i]) return false;
            continue;
        }
        float t1 = (los[i] - os[i]) / ds[i];
        float t2 = (his[i] - os[i]) / ds[i];
        // The low face is entered first unless the ray runs backwards. From x = -3 along +1 into
        // -0.5..0.5, t1 is 2.5, t2 is 3.5 and the side stays -1.
        float s = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tMin) {
            tMin = t1;
            axis = i;
            side = s;
        }
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return false;
    }
    // A negative entry means the box is behind the origin or around it.
    if (axis < 0 || tMin < 0) return false;
    tEnter = tMin;
    return true;
}

}  // namespace

bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
    Vec3 dir = ray.direction.Normalized();
    // The negated comparison also turns away a NaN distance.
    if (dir.SqrLength() == 0 || !(maxDistance >= 0)) return false;
    bool found = false;
    float best = maxDistance;
    for (BoxCollider* box : BoxCollider::enabledColliders()) {
        const Transform& t = box->transform();
        Mat4 toLocal = t.worldToLocalMatrix();
        Vec3 o = toLocal.MultiplyPoint(ray.origin);
        Vec3 d = toLocal.MultiplyVector(dir);
        Vec3 half = Vec3::Scale(box->size(), {0.5F, 0.5F, 0.5F});
        // A negative size would swap the low and high corners that EnterBox relies on.
        half = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
        float tLocal = 0, side = 0;
        int axis = 0;
        if (!EnterBox(o, d, box->center() - half, box->center() + half, tLocal, axis, side))
            continue;
        Vec3 point = t.TransformPoint(o + d * tLocal);
        // Measured in the world, since d carries the box's scale and tLocal is no distance in
        // local units.
        float distance = Vec3::Dot(point - ray.origin, dir);
        // On a tie the box enabled earlier wins; a first hit at exactly maxDistance still counts.
        if (distance > best || (found && distance == best)) continue;
        Vec3 localNormal{axis == 0 ? side : 0, axis == 1 ? side : 0, axis == 2 ? side : 0};
        // Normals go through the inverse transpose; the rows of the world-to-local matrix.
        Vec3 n{toLocal.m[0][0] * localNormal.x + toLocal.m[1][0] * localNormal.y +
                   toLocal.m[2][0] * localNormal.z,
               toLocal.m[0][1] * localNormal.x + toLocal.m[1][1] * localNormal.y +
                   toLocal.m[2][1] * localNormal.z,
               toLocal.m[0][2] * localNormal.x + toLocal.m[1][2] * localNormal.y +
                   toLocal.m[2][2] * localNormal.z};
        best = distance;
        found = true;
        hit.point = point;
        hit.normal = n.Normalized();
        hit.distance = distance;
        hit.collider = box;
    }
    return found;
}

}  // namespace engine::Physics
