/*
 * Registers the fields of the physics components by name, each as a getter and setter pair, so
 * that a loaded or cloned value can pass through the same setter that code calls. The fields
 * shared by the 2D colliders come from one helper, and each collider then adds its own shape
 * field.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/Fields.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

namespace {
// Templated on the concrete collider so that the returned builder keeps that type and the caller
// can chain a field such as size or radius after the shared ones.
template <class T>
TypeBuilder<T>& ColliderFields(TypeBuilder<T>& b) {
    return b.Property("isTrigger", &Collider2D::isTrigger, &Collider2D::SetIsTrigger)
        .Property("offset", &Collider2D::offset, &Collider2D::SetOffset);
}
}  // namespace

void RegisterPhysicsTypes() {
    // bodyType only (not isKinematic too): a clone copies fields in order, and a second flag
    // would turn a static body dynamic.
    Describe<Rigidbody2D>("Rigidbody2D")
        .Property("bodyType", &Rigidbody2D::bodyType, &Rigidbody2D::SetBodyType)
        .Property("mass", &Rigidbody2D::mass, &Rigidbody2D::SetMass)
        .Property("gravityScale", &Rigidbody2D::gravityScale, &Rigidbody2D::SetGravityScale)
        .Property("freezeRotation", &Rigidbody2D::freezeRotation, &Rigidbody2D::SetFreezeRotation);

    // Held in a local because ColliderFields takes its builder by non-const reference.
    auto box = Describe<BoxCollider2D>("BoxCollider2D");
    ColliderFields(box).Property("size", &BoxCollider2D::size, &BoxCollider2D::SetSize);
    auto circle = Describe<CircleCollider2D>("CircleCollider2D");
    ColliderFields(circle).Property("radius", &CircleCollider2D::radius,
                                    &CircleCollider2D::SetRadius);
    auto polygon = Describe<PolygonCollider2D>("PolygonCollider2D");
    ColliderFields(polygon).Property("points", &PolygonCollider2D::points,
                                     &PolygonCollider2D::SetPoints);

    Describe<BoxCollider>("BoxCollider")
        .Property("center", &BoxCollider::center, &BoxCollider::SetCenter)
        .Property("size", &BoxCollider::size, &BoxCollider::SetSize);
}

}  // namespace engine
