// A scene object: a name, an active flag, a transform, ordered children and components.
//
// Ownership: the engine owns top-level objects, an object owns its children and its components.
// Hold other objects through Ref<> handles, never through raw pointers kept across frames.
// Objects that belong to a template (a prototype loaded from a layout file) are outside the
// world: they get no callbacks until instantiated.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

namespace engine {

class Engine;
class Behaviour;

class GameObject final : public Object {
  public:
    // A new active top-level object in the current scene of the running engine.
    static GameObject& Create(std::string name);
    // A new object outside the world (for templates). `transform` may be a subclass
    // (RectTransform); null gives a plain transform.
    static std::unique_ptr<GameObject> CreatePrototype(std::string name,
                                                       std::unique_ptr<Transform> transform = {});

    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Transform& transform() const { return *transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // The engine this object lives in; null for template objects.
    Engine* engine() const { return engine_; }
    bool inWorld() const { return engine_ != nullptr; }
    // Kept across scene loads (a property of the top-level object).
    bool persistent() const;
    // Hidden objects are left out of name searches over the scene (engine-internal hosts).
    bool hidden() const { return hidden_; }
    void SetHidden(bool hidden) { hidden_ = hidden; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        AttachComponent(std::move(c), TypeRegistry::Of<T>());
        return ref;
    }
    // Adds a component by registered type name; null (and logged) when the name is unknown.
    Component* AddComponent(std::string_view typeName);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object and its descendants in hierarchy order (depth first, children in order).
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        Visit(includeInactive, [&](const GameObject& o) {
            for (const auto& c : o.components_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            return true;
        });
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        Visit(includeInactive, [&](const GameObject& o) {
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    GameObject* parentObject() const { return parent_; }

    // Depth-first walk in hierarchy order; `fn` returns false to stop. Inactive subtrees are
    // skipped unless `includeInactive`.
    template <class Fn>
    bool Visit(bool includeInactive, Fn&& fn) const {
        if (!includeInactive && !activeInHierarchy_) return true;
        if (!fn(*this)) return false;
        for (const auto& child : children_)
            if (!child->Visit(includeInactive, fn)) return false;
        return true;
    }

    // Engine use: puts a component built elsewhere (scene loader, cloning) on this object.
    Component& AttachComponent(std::unique_ptr<Component> c, const TypeInfo& type);

    // Changes whenever an object or a component is added, removed or moved anywhere.
    static uint64_t hierarchyVersion() { return hierarchyVersion_; }
    static void HierarchyChanged() { ++hierarchyVersion_; }
    // Position of a component of the world in hierarchy order (depth first, children and
    // components in order; top-level objects in the engine's order). Recounted after a change.
    static uint64_t HierarchyRank(const Component& c);

  private:
    friend class Transform;
    friend class Engine;
    friend class SceneLoader;
    GameObject(std::string name, std::unique_ptr<Transform> transform);

    // Recomputes activeInHierarchy for this subtree (flags only).
    void RefreshActive(bool parentActive);
    // Recomputes the flags after a change and runs the callbacks of what changed.
    void ApplyActiveChange();
    void SetWorld(Engine* engine);
    std::unique_ptr<GameObject> DetachFromParent();
    void AdoptChild(std::unique_ptr<GameObject> child, int index);

    static inline uint64_t hierarchyVersion_ = 1;
    uint32_t rank_ = 0;  // place in hierarchy order, as of the engine's last count

    std::string name_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool hidden_ = false;
    bool persistent_ = false;  // meaningful on top-level objects
    bool destroying_ = false;
    Engine* engine_ = nullptr;
    GameObject* parent_ = nullptr;
    Transform* transform_ = nullptr;  // components_[0]
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
};

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

}  // namespace engine
