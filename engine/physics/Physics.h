// 3D scene queries: ray casts against the enabled BoxCollider components of the world (the aim
// ray of the bow hits a box behind the play area).
#pragma once

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class BoxCollider;

struct RaycastHit {
    Vec3 point;          // world position where the ray enters the box
    Vec3 normal;         // world normal of the face it enters, unit length
    float distance = 0;  // world units from the ray's origin
    Ref<BoxCollider> collider;
};

namespace Physics {

// Ray cast against every enabled BoxCollider; on a hit within `maxDistance` world units, `hit`
// receives the nearest one. A box that contains the ray's origin is not hit.
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance);

}  // namespace Physics

}  // namespace engine
