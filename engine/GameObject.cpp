/*
 * Builds scene objects and keeps their tree consistent. Ownership runs down through children_ and
 * components_, while parent_, owner_ and engine_ are plain back pointers set here. An active
 * change goes from SetActive through ApplyActiveChange to the whole subtree before the engine
 * hears of it. Structural changes bump a global version. DetachFromParent and AdoptChild only move
 * ownership, leaving active flags and engine_ to RefreshActive and SetWorld.
 */
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

GameObject::GameObject(std::string name, std::unique_ptr<Transform> transform)
    : name_(std::move(name)) {
    if (!transform) transform = std::make_unique<Transform>();
    const Transform& t = *transform;
    // typeid on a reference gives the dynamic type, so a registered subclass keeps its own type
    // info; an unregistered one is treated as a plain Transform.
    const TypeInfo* info = TypeRegistry::ForType(typeid(t));
    transform->owner_ = this;
    transform->type_ = info ? info : &TypeRegistry::Of<Transform>();
    transform_ = transform.get();
    components_.push_back(std::move(transform));
}

GameObject::~GameObject() {
    // Children first, then components (the transform last), so that nothing below outlives its
    // parent's transform.
    children_.clear();
    // Popping from the back fixes the order: the transform sits at index 0 and so goes last.
    while (!components_.empty())
        components_.pop_back();
}

GameObject& GameObject::Create(std::string name) {
    return Engine::current().AddToWorld(CreatePrototype(std::move(name)));
}

std::unique_ptr<GameObject> GameObject::CreatePrototype(std::string name,
                                                        std::unique_ptr<Transform> transform) {
    return std::unique_ptr<GameObject>(new GameObject(std::move(name), std::move(transform)));
}

bool GameObject::persistent() const {
    const GameObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return o->persistent_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    ApplyActiveChange();
}

void GameObject::RefreshActive(bool parentActive) {
    activeInHierarchy_ = activeSelf_ && parentActive;
    for (auto& c : children_)
        c->RefreshActive(activeInHierarchy_);
}

void GameObject::ApplyActiveChange() {
    // Under an inactive parent, SetActive(true) leaves the effective state false, so the engine
    // gets no call.
    bool was = activeInHierarchy_;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
    if (engine_ && was != activeInHierarchy_) engine_->OnActiveChanged(*this, activeInHierarchy_);
}

void GameObject::SetWorld(Engine* engine) {
    engine_ = engine;
    for (auto& c : children_)
        c->SetWorld(engine);
}

std::unique_ptr<GameObject> GameObject::DetachFromParent() {
    if (!parent_) return nullptr;
    auto& siblings = parent_->children_;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == this) {
            // Ownership must leave the slot before the erase, which would otherwise destroy this
            // object.
            std::unique_ptr<GameObject> self = std::move(*it);
            siblings.erase(it);
            parent_ = nullptr;
            HierarchyChanged();
            return self;
        }
    }
    return nullptr;
}

void GameObject::AdoptChild(std::unique_ptr<GameObject> child, int index) {
    child->parent_ = this;
    child->persistent_ = false;
    HierarchyChanged();
    // With three children, index 1 inserts before the second, while -1 and 3 both append.
    if (index < 0 || index >= static_cast<int>(children_.size()))
        children_.push_back(std::move(child));
    else
        children_.insert(children_.begin() + index, std::move(child));
}

Component& GameObject::AttachComponent(std::unique_ptr<Component> c, const TypeInfo& type) {
    if (type.isTransform) {
        Log::Error("Can't add a second transform (" + type.name + ") to '" + name_ + "'");
        return *transform_;
    }
    c->owner_ = this;
    c->type_ = &type;
    Component& ref = *c;
    components_.push_back(std::move(c));
    // Owner, type and list entry are in place before the engine is told, so its callback sees a
    // fully attached component.
    HierarchyChanged();
    if (auto* b = dynamic_cast<Behaviour*>(&ref); b && engine_ && activeInHierarchy_)
        engine_->OnBehaviourAttached(*b);
    return ref;
}

uint64_t GameObject::HierarchyRank(const Component& c) {
    const GameObject& owner = c.gameObject();
    if (owner.engine_) owner.engine_->CountHierarchy();
    uint64_t index = 0;
    while (index < owner.components_.size() && owner.components_[index].get() != &c)
        ++index;
    // The object's rank fills the high bits and the component index the low 20: rank 3, index 2
    // gives 3145730. The cap stops a huge index from spilling into the rank.
    return (uint64_t{owner.rank_} << 20) | std::min<uint64_t>(index, (1U << 20) - 1);
}

Component* GameObject::AddComponent(std::string_view typeName) {
    const TypeInfo* info = TypeRegistry::Find(typeName);
    if (!info || !info->create) {
        Log::Error("AddComponent: unknown component type '" + std::string(typeName) + "' on '" +
                   name_ + "'");
        return nullptr;
    }
    return &AttachComponent(info->create(), *info);
}

}  // namespace engine
