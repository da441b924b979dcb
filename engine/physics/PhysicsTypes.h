// Describes the physics components for scene files and cloning: "Rigidbody2D", "BoxCollider2D",
// "CircleCollider2D", "PolygonCollider2D" and "BoxCollider".
#pragma once

namespace engine {

// Idempotent; Physics2D calls it when it is created.
void RegisterPhysicsTypes();

}  // namespace engine
