// Registry of component types: the name used in scene files and logs, a factory, the fields that
// scene files bind by name and that cloning copies, and methods callable by name (timed calls).
// Field descriptors are added with TypeBuilder (engine/Fields.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Behaviour.h"
#include "engine/Transform.h"

namespace engine {
struct LoadContext;
struct CloneContext;

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> load;
    std::function<void(const Component& src, Component& dst, CloneContext&)> copy;
};

enum CallbackBits : uint32_t {
    CallsFixedUpdate = 1U << 0,
    CallsUpdate = 1U << 1,
    CallsLateUpdate = 1U << 2,
    CallsOnGUI = 1U << 3,
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    // Null when the type has no default constructor (it then cannot come from scene files).
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<std::pair<std::string, std::function<void(Component&)>>> methods;
    uint32_t callbacks = 0;
    bool isTransform = false;
    bool described = false;  // TypeBuilder has run for it
    bool indexed = false;    // findable by name (scene files)

    const FieldInfo* FindField(std::string_view field) const;
    const std::function<void(Component&)>* FindMethod(std::string_view method) const;
};

namespace detail {

// Which per-frame callbacks T overrides: `&T::Update` names Behaviour's own member unless T or a
// base between them declares it. An inaccessible override counts as used.
// NOLINTNEXTLINE(bugprone-macro-parentheses): `fn` is a member name, not an expression.
#define ENGINE_CALLBACK_BIT(fn, bit)                                                        \
    if constexpr (requires { &T::fn; }) {                                                   \
        if constexpr (!std::is_same_v<decltype(&T::fn), void (Behaviour::*)()>) m |= (bit); \
    } else {                                                                                \
        m |= (bit);                                                                         \
    }

template <class T>
constexpr uint32_t CallbackMask() {
    uint32_t m = 0;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        ENGINE_CALLBACK_BIT(FixedUpdate, CallsFixedUpdate)
        ENGINE_CALLBACK_BIT(Update, CallsUpdate)
        ENGINE_CALLBACK_BIT(LateUpdate, CallsLateUpdate)
        ENGINE_CALLBACK_BIT(OnGUI, CallsOnGUI)
    }
    return m;
}
#undef ENGINE_CALLBACK_BIT

std::string DefaultTypeName(const std::type_info& t);

}  // namespace detail

class TypeRegistry {
  public:
    // The type's entry, made on first use (with its C++ class name) when not registered.
    template <class T>
    static TypeInfo& Of() {
        static TypeInfo* cached = nullptr;
        if (cached) return *cached;
        TypeInfo& info = Entry(typeid(T));
        if (info.name.empty()) {
            info.name = detail::DefaultTypeName(typeid(T));
            if constexpr (std::is_default_constructible_v<T>)
                info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
            info.callbacks = detail::CallbackMask<T>();
            info.isTransform = std::is_base_of_v<Transform, T>;
        }
        cached = &info;
        return info;
    }

    // Gives T the name used in scene files. Idempotent.
    template <class T>
    static TypeInfo& Name(std::string name) {
        TypeInfo& info = Of<T>();
        if (info.name != name || !info.indexed) {
            info.name = std::move(name);
            Index(info);
        }
        return info;
    }

    static const TypeInfo* Find(std::string_view name);
    // The entry of a C++ type, or null when it was never used or registered.
    static const TypeInfo* ForType(std::type_index type);

  private:
    static TypeInfo& Entry(std::type_index type);
    static void Index(TypeInfo& info);
};

}  // namespace engine
