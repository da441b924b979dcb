// Base of every engine object (scene objects and their components) and the weak handle `Ref`.
//
// Each object takes a slot in a process-wide table; a handle is the slot index plus the slot's
// generation at the time the handle was made. Destroying an object bumps the generation, so every
// handle that still names it reads as absent instead of dangling. Handles are trivially copyable
// and main-thread only.
#pragma once

#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace engine {

struct ObjectId {
    uint32_t index = 0;       // 0 is never a live slot
    uint32_t generation = 0;  // generation of the slot when the handle was made
    constexpr bool operator==(const ObjectId&) const = default;
};

class Object {
  public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }

    // The live object of a handle's id, or null when it has been destroyed.
    static Object* Resolve(ObjectId id);
    // Number of live objects in the process (for leak checks in tests).
    static size_t LiveCount();

  protected:
    Object();

  private:
    ObjectId id_;
};

// Thrown when code dereferences a handle whose object is gone; the engine catches it around every
// callback and logs it, like any other fault of a behaviour.
class MissingReference : public std::runtime_error {
  public:
    explicit MissingReference(const std::string& type)
        : std::runtime_error("The object of type " + type +
                             " has been destroyed but you are still trying to access it") {}
};

// Readable class name of a type (without namespaces), for logs.
std::string DemangledName(const char* mangledName);
inline std::string DemangledName(const std::type_info& type) {
    return DemangledName(type.name());
}

// Weak handle to an object of type T (or a subclass). Reads as null once the object is destroyed.
// T may also be an interface that an object implements (a lower layer's listener, implemented a
// layer up): the handle then finds the interface on the object by dynamic_cast.
template <class T>
class Ref {
  public:
    constexpr Ref() = default;
    constexpr Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    Ref(T* p) : id_(IdOf(p)) {}       // NOLINT(google-explicit-constructor)
    Ref(T& p) : id_(IdOf(&p)) {}      // NOLINT(google-explicit-constructor)
    template <class U>
    requires std::derived_from<U, T> Ref(const Ref<U>& o)
        : Ref(o.get()) {}  // NOLINT(google-explicit-constructor)

    T* get() const {
        if (id_.index == 0) return nullptr;
        if constexpr (std::derived_from<T, Object>)
            return static_cast<T*>(Object::Resolve(id_));
        else
            return dynamic_cast<T*>(Object::Resolve(id_));
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }

    // Cast to a subclass; null when the object is gone or of another type.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    ObjectId id() const { return id_; }
    // Two handles are equal when they name the same live object, or are both absent.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

  private:
    static ObjectId IdOf(const T* p) {
        if constexpr (std::derived_from<T, Object>) {
            return p ? static_cast<const Object*>(p)->id() : ObjectId{};
        } else {
            const auto* object = dynamic_cast<const Object*>(p);
            return object ? object->id() : ObjectId{};
        }
    }

    T* Checked() const {
        T* p = get();
        if (!p) throw MissingReference(DemangledName(typeid(T)));
        return p;
    }

    ObjectId id_;
};

}  // namespace engine
