/*
 * Derives an element's rectangle from its parent's rectangle, and keeps the anchored position and
 * the plain local position in step. Sync reads a local position changed from outside into
 * anchoredPosition_, and Apply writes the anchored position back out; written_ remembers the last
 * agreed value, which is how Sync notices a change. Setters that alter the rectangle go through
 * ChangeRect, which syncs the element and its descendants before the change and applies them after
 * it.
 */
#include "engine/ui/RectTransform.h"

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Fields.h"

namespace engine {

RectTransform& RectTransform::Create(std::string name, Transform* parent) {
    auto proto = GameObject::CreatePrototype(std::move(name), std::make_unique<RectTransform>());
    GameObject& go = Engine::current().AddToWorld(std::move(proto), parent, false);
    // The cast relies on the object keeping the RectTransform handed to its prototype.
    return static_cast<RectTransform&>(go.transform());
}

Rect RectTransform::ParentRect() const {
    // Recurses up through rect() until a parent is missing or has a plain transform; a default
    // Rect then stands in.
    if (const auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
    return {};
}

Vec2 RectTransform::ParentSize() const {
    return ParentRect().size();
}

// The origin is the pivot. In a parent 200 wide, anchors 0.25 to 0.75 and sizeDelta 20 give 100 +
// 20 = 120, and pivot 0.5 puts the left edge at -60.
Rect RectTransform::rect() const {
    Vec2 ps = ParentSize();
    float w = ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x;
    float h = ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y;
    return {-pivot_.x * w, -pivot_.y * h, w, h};
}

// The point in the parent from which anchoredPosition_ is measured: for a parent from -100 to 100,
// anchors 0 and 1 with pivot 0.5 give 0.
Vec2 RectTransform::AnchorReference() const {
    Rect pr = ParentRect();
    return {pr.x + mathf::LerpUnclamped(anchorMin_.x, anchorMax_.x, pivot_.x) * pr.width,
            pr.y + mathf::LerpUnclamped(anchorMin_.y, anchorMax_.y, pivot_.y) * pr.height};
}

void RectTransform::Sync() const {
    Vec2 local = localPosition().xy();
    // Nothing moved since the last exchange, so the stored anchored position stands even if the
    // reference point has shifted.
    if (hasWritten_ && local == written_) return;
    anchoredPosition_ = local - AnchorReference();
    written_ = local;
    hasWritten_ = true;
}

void RectTransform::Apply() {
    Vec3 lp = localPosition();
    Vec2 target = AnchorReference() + anchoredPosition_;
    // Only x and y are laid out; z is kept, and an unchanged position is not written again.
    if (lp.x != target.x || lp.y != target.y) SetLocalPosition({target.x, target.y, lp.z});
    written_ = target;
    hasWritten_ = true;
}

// Stops at children with a plain transform, since rectangles below them do not depend on this one.
void RectTransform::SyncDescendants() const {
    for (const auto& child : gameObject().children())
        if (const auto* rt = dynamic_cast<const RectTransform*>(&child->transform())) {
            rt->Sync();
            rt->SyncDescendants();
        }
}

void RectTransform::ApplyDescendants() {
    for (const auto& child : gameObject().children())
        if (auto* rt = dynamic_cast<RectTransform*>(&child->transform())) {
            rt->Apply();
            rt->ApplyDescendants();
        }
}

// The order matters: AnchorReference uses the current anchors, pivot and sizes, so a Sync after
// the change would turn an outside move into a wrong offset. Applying afterwards moves the
// elements so that their anchored positions hold.
template <class F>
void RectTransform::ChangeRect(F&& change) {
    // Positions written through the plain transform are read against the old rectangles.
    Sync();
    SyncDescendants();
    change();
    Apply();
    ApplyDescendants();
}

void RectTransform::SetAnchorMin(Vec2 v) {
    if (v == anchorMin_) return;
    ChangeRect([&] { anchorMin_ = v; });
}

void RectTransform::SetAnchorMax(Vec2 v) {
    if (v == anchorMax_) return;
    ChangeRect([&] { anchorMax_ = v; });
}

void RectTransform::SetPivot(Vec2 v) {
    if (v == pivot_) return;
    ChangeRect([&] { pivot_ = v; });
}

void RectTransform::SetSizeDelta(Vec2 v) {
    if (v == sizeDelta_) return;
    ChangeRect([&] { sizeDelta_ = v; });
}

Vec2 RectTransform::anchoredPosition() const {
    Sync();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    Sync();
    anchoredPosition_ = v;
    Apply();
}

// Solves rect() for sizeDelta: size 150 in a parent 200 wide with anchors 0 to 0.5 gives 150 - 100
// = 50.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Vec2 ps = ParentSize();
    Vec2 d = sizeDelta_;
    if (axis == Axis::Horizontal)
        d.x = size - ps.x * (anchorMax_.x - anchorMin_.x);
    else
        d.y = size - ps.y * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(d);
}

std::array<Vec3, 4> RectTransform::GetLocalCorners() const {
    Rect r = rect();
    return {Vec3{r.xMin(), r.yMin(), 0}, Vec3{r.xMin(), r.yMax(), 0}, Vec3{r.xMax(), r.yMax(), 0},
            Vec3{r.xMax(), r.yMin(), 0}};
}

// Although const, this may move the element and its ancestors, hence the const_cast. The chain is
// gathered from the element upwards and walked back from the root.
void RectTransform::LayoutAncestors() const {
    std::vector<RectTransform*> chain;
    for (Transform* t = const_cast<RectTransform*>(this); t; t = t->parent())
        if (auto* rt = dynamic_cast<RectTransform*>(t)) chain.push_back(rt);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->Sync();
        (*it)->Apply();
    }
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    // Must come before the matrix is read, or the corners could reflect positions from an earlier
    // layout.
    LayoutAncestors();
    std::array<Vec3, 4> c = GetLocalCorners();
    const Mat4& m = localToWorldMatrix();
    for (Vec3& p : c)
        p = m.MultiplyPoint(p);
    return c;
}

void RectTransform::LayoutSubtree() {
    // Sync goes first so that a position set through the plain transform survives; Apply alone
    // would overwrite it with the old anchored one.
    Sync();
    Apply();
    for (const auto& child : gameObject().children())
        if (auto* rt = dynamic_cast<RectTransform*>(&child->transform())) rt->LayoutSubtree();
}

void RectTransform::Describe() {
    // Registered with setters, not as fields, because a bare write would leave the local position
    // out of step.
    engine::Describe<RectTransform>("RectTransform")
        .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
        .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
        .Property("anchoredPosition", &RectTransform::anchoredPosition,
                  &RectTransform::SetAnchoredPosition);
}

}  // namespace engine
