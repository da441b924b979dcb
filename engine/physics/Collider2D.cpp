/*
 * Enters a collider into the current Physics2D when it is enabled, provided that world serves the
 * same engine, and takes it out again on disable or destruction.
 */
#include "engine/physics/Collider2D.h"

#include "engine/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

Collider2D::~Collider2D() {
    // Normally gone through OnDisable already; covers removal without the callbacks.
    if (physics_) physics_->RemoveCollider(*this);
}

void Collider2D::OnEnable() {
    Physics2D* p = Physics2D::current();
    if (p && &p->engine_ == gameObject().engine()) p->AddCollider(*this);
}

void Collider2D::OnDisable() {
    if (physics_) physics_->RemoveCollider(*this);
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    MarkShapeChanged();
}

void Collider2D::SetOffset(Vec2 offset) {
    offset_ = offset;
    MarkShapeChanged();
}

void Collider2D::MarkShapeChanged() {
    shapeDirty_ = true;
    // SyncBodies passes over colliders whose pose is unchanged unless this flag is set, so
    // shapeDirty_ alone would go unseen.
    if (physics_) physics_->shapesDirty_ = true;
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return fixtureBody_ ? attached_ : nullptr;
}

}  // namespace engine
