/*
 * Keeps each object's local pose and derives world values from it through the chain of parents.
 * The world matrix is cached: setters call MarkPoseChanged, which drops the cache down the
 * subtree, and localToWorldMatrix rebuilds it on demand. The hierarchy itself lives in
 * GameObject's parent_ and children_, so reparenting here moves owning pointers between objects,
 * or between an object and the engine.
 */
#include "engine/Transform.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

Transform& Component::transform() const {
    return owner_->transform();
}
const std::string& Component::name() const {
    return owner_->name();
}

// Descendants are marked too, because their cached matrices contain this one. Code that writes the
// local fields directly must call it afterwards.
void Transform::MarkPoseChanged() {
    worldValid_ = false;
    ++poseVersion_;
    for (const auto& child : gameObject().children_)
        child->transform().MarkPoseChanged();
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkPoseChanged();
}

void Transform::SetLocalRotation(Quat q) {
    localRotation_ = q.Normalized();
    MarkPoseChanged();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkPoseChanged();
}

// Rebuilds only what is stale: the recursion climbs until it meets an ancestor whose matrix is
// still valid, or the top.
const Mat4& Transform::localToWorldMatrix() const {
    if (!worldValid_) {
        Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
        const Transform* p = parent();
        world_ = p ? p->localToWorldMatrix() * local : local;
        worldValid_ = true;
    }
    return world_;
}

void Transform::SetPosition(Vec3 p) {
    const Transform* parentT = parent();
    // The point is taken into the parent's space: under an unrotated, unscaled parent at (10, 0,
    // 0), world (12, 0, 0) is stored as (2, 0, 0).
    SetLocalPosition(parentT ? parentT->InverseTransformPoint(p) : p);
}

Quat Transform::rotation() const {
    Quat q = localRotation_;
    for (const Transform* p = parent(); p; p = p->parent())
        q = p->localRotation_ * q;
    return q;
}

void Transform::SetRotation(Quat q) {
    const Transform* parentT = parent();
    // World rotation is parent * local, so the local part is the parent's inverse * q, in that
    // order.
    SetLocalRotation(parentT ? parentT->rotation().Inverse() * q : q);
}

// Multiplies axis by axis and ignores rotation, so the skew that a rotated child of an unevenly
// scaled parent gets doesn't show in it.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* p = parent(); p; p = p->parent())
        s = Vec3::Scale(s, p->localScale_);
    return s;
}

void Transform::Translate(Vec3 delta, Space space) {
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vec3 eulerDegrees, Space space) {
    Quat r = Quat::Euler(eulerDegrees);
    // On the right, `r` turns about the object's own axes; on the left, as below, about the
    // world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * rotation());
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
    Vec3 dir = target - position();
    // A target closer than about 1e-6 gives no usable direction, so the rotation stays as it is.
    if (dir.SqrLength() < 1e-12F) return;
    SetRotation(Quat::LookRotation(dir, worldUp));
}

Transform* Transform::parent() const {
    GameObject* p = gameObject().parent_;
    return p ? &p->transform() : nullptr;
}

Transform& Transform::root() const {
    const Transform* t = this;
    while (Transform* p = t->parent())
        t = p;
    return const_cast<Transform&>(*t);
}

int Transform::childCount() const {
    return static_cast<int>(gameObject().children_.size());
}

Transform* Transform::GetChild(int index) const {
    const auto& children = gameObject().children_;
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return &children[static_cast<size_t>(index)]->transform();
}

// An empty path gives this transform, and empty parts are skipped, so "a//b" equals "a/b". Only
// the first child with a matching name is followed; there is no return to a later one of the same
// name.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (const auto& child : cur->gameObject().children_) {
            if (child->name() == part) {
                next = &child->transform();
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == &other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    const GameObject& go = gameObject();
    if (go.parent_) {
        const auto& siblings = go.parent_->children_;
        for (size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i].get() == &go) return static_cast<int>(i);
        return 0;
    }
    if (go.engine_) {
        auto roots = go.engine_->RootObjects();
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i] == &go) return static_cast<int>(i);
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject& go = gameObject();
    if (!go.parent_) return;  // top-level order is creation order
    GameObject* parentObj = go.parent_;
    // Detached first, so `index` counts among the remaining siblings: moving A to 1 in A, B, C
    // gives B, A, C.
    std::unique_ptr<GameObject> self = go.DetachFromParent();
    parentObj->AdoptChild(std::move(self), std::max(index, 0));
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject& go = gameObject();
    if (newParent == parent()) return;
    // IsChildOf is also true for the transform itself, so this refuses making an object its own
    // parent as well.
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Error("SetParent: '" + go.name() + "' can't become a child of its own descendant '" +
                   newParent->name() + "'");
        return;
    }
    Engine* engine = go.engine_;
    if (newParent && newParent->gameObject().engine_ != engine) {
        Log::Error("SetParent: '" + go.name() + "' and '" + newParent->name() +
                   "' are not in the same world");
        return;
    }
    if (!go.parent_ && !engine) {
        Log::Error("SetParent: the top of a template ('" + go.name() + "') can't be moved");
        return;
    }

    // Read before detaching, since these walk up through the old parents.
    Vec3 wpos = position();
    Quat wrot = rotation();
    Vec3 wscale = lossyScale();
    bool wasPersistent = go.persistent();

    std::unique_ptr<GameObject> self = go.parent_ ? go.DetachFromParent() : engine->TakeRoot(go);
    if (!self) return;
    if (newParent) {
        newParent->gameObject().AdoptChild(std::move(self), -1);
    } else {
        self->persistent_ = wasPersistent;
        engine->PutRoot(std::move(self));
    }

    if (worldPositionStays) {
        Transform* p = parent();
        Vec3 ps = p ? p->lossyScale() : Vec3::One();
        // A world scale of 6 under a parent scale of 2 gives a local 3. Where the parent's scale
        // is almost 0, the world value is kept instead of dividing.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-12F ? a / b : a; };
        localScale_ = {div(wscale.x, ps.x), div(wscale.y, ps.y), div(wscale.z, ps.z)};
        localRotation_ = p ? (p->rotation().Inverse() * wrot).Normalized() : wrot;
        MarkPoseChanged();
        // Position goes last, through the new parent's matrix; the setter marks the subtree once
        // more.
        SetPosition(wpos);
    } else {
        MarkPoseChanged();
    }
    // `go` is still valid although `self` was moved from: only the owner changed. Activity is
    // settled once the new place in the tree is final.
    go.ApplyActiveChange();
}

}  // namespace engine
