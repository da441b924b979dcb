// Base of everything attached to a scene object. A component is owned by its object and lives
// exactly as long as it (or until destroyed on its own).
#pragma once

#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

class GameObject;
class Transform;
struct TypeInfo;

class Component : public Object {
  public:
    ~Component() override = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    // Name of the owning object.
    const std::string& name() const;
    // Registered type of this component (name used in scene files and in logs).
    const TypeInfo& type() const { return *type_; }

    template <class T>
    T* GetComponent() const;

  protected:
    Component() = default;

  private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
};

}  // namespace engine
